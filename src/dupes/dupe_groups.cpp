#include "dupes/dupe_groups.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <numeric>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "dupes/module_bytes.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace bw {

namespace {

// Modules hashed or compared ahead of the one taken in, for each thread.
constexpr std::size_t aheadPerThread = 16;
// Packed modules are kept from their hashing to their comparison up to this many bytes in
// all, so that most are unpacked once; the others are unpacked again.
constexpr std::size_t keptPackedBytes = 64u << 20;

// The bytes of packed modules kept since their hashing, by their place among the files.
using KeptMembers = std::unordered_map<std::size_t, std::vector<uint8_t>>;

const std::vector<uint8_t>* keptBytes(const KeptMembers& kept, std::size_t file) {
    auto it = kept.find(file);
    return it == kept.end() ? nullptr : &it->second;
}

// What the hash of one module gave.
struct Digest {
    XXH128_hash_t bytes{};
    XXH128_hash_t music{};
};
// Beside each digest, so that the digests take no room for them: the module was read
// whole, and its music was hashed.
constexpr uint8_t digestRead = 1, digestHasMusic = 2;

// What a thread needs while it hashes or compares a module.
struct Slot {
    DupeScratch scratch;
    DupeScratch other; // the group's first, while a module is compared with it
};

// One slot for each thread at work, taken and given back around each module, so that the
// pieces read are few and stay in memory.
class Slots {
  public:
    std::unique_ptr<Slot> take() {
        std::lock_guard lock(mutex_);
        if (free_.empty()) return std::make_unique<Slot>();
        std::unique_ptr<Slot> slot = std::move(free_.back());
        free_.pop_back();
        return slot;
    }
    void give(std::unique_ptr<Slot> slot) {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(slot));
    }

  private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Slot>> free_;
};

constexpr std::array<uint8_t, 4096> zeros{};

// Feeds the hash the piece at `at` with every byte of a text field as zero, as if the fields
// were blanked in a copy; `next` is the first field that may still lie ahead.
void updateBlanked(XXH3_state_t* state, std::span<const uint8_t> piece, std::size_t at,
                   const TextFields& fields, std::size_t& next) {
    const std::size_t end = at + piece.size();
    std::size_t pos = at;
    while (pos < end) {
        while (next < fields.size() && fields[next].offset + fields[next].length <= pos) ++next;
        if (next < fields.size() && fields[next].offset <= pos) {
            const std::size_t blankEnd = std::min(end, fields[next].offset + fields[next].length);
            for (std::size_t n; pos < blankEnd; pos += n) {
                n = std::min(blankEnd - pos, zeros.size());
                XXH3_128bits_update(state, zeros.data(), n);
            }
            continue;
        }
        const std::size_t plainEnd =
            next < fields.size() ? std::min(end, fields[next].offset) : end;
        XXH3_128bits_update(state, piece.data() + (pos - at), plainEnd - pos);
        pos = plainEnd;
    }
}

// The hash of a module's bytes and, where its kind keeps text at known places, of its music:
// its bytes with the fields blanked, then the fields' places, under a seed of its kind.
void digest(Os& os, const DupeFile& file, Slot& slot, Digest& d, uint8_t& flags,
            std::string& fault) {
    d = {};
    flags = 0;
    ModuleBytes bytes(os, file, slot.scratch);
    std::optional<TextFields> fields = bytes.textFields();
    alignas(64) XXH3_state_t bytesState, musicState;
    // A state on the stack holds whatever the last one there left: a seeded reset that finds
    // the same seed in it would keep that one's secret, clobbered since or not.
    XXH3_INITSTATE(&bytesState);
    XXH3_INITSTATE(&musicState);
    XXH3_128bits_reset(&bytesState);
    if (fields) XXH3_128bits_reset_withSeed(&musicState, reinterpret_cast<uintptr_t>(file.kind));
    std::size_t next = 0;
    std::span<const uint8_t> piece;
    for (std::size_t at = 0; at < bytes.size(); at += piece.size()) {
        if (!bytes.read(at, std::min(dupeReadPiece, bytes.size() - at), piece)) break;
        XXH3_128bits_update(&bytesState, piece.data(), piece.size());
        if (fields) updateBlanked(&musicState, piece, at, *fields, next);
    }
    if (!bytes.unchanged()) {
        fault = bytes.fault();
        return;
    }
    flags |= digestRead;
    d.bytes = XXH3_128bits_digest(&bytesState);
    if (fields) {
        for (const TextField& f : *fields) {
            const uint64_t place[2] = {f.offset, f.length};
            XXH3_128bits_update(&musicState, place, sizeof place);
        }
        d.music = XXH3_128bits_digest(&musicState);
        flags |= digestHasMusic;
    }
}

// How a module compares with the group's first.
enum class Sameness { none, music, file };

// Compares two pieces at the same place outside the text fields.
bool equalOutsideFields(std::span<const uint8_t> a, std::span<const uint8_t> b, std::size_t at,
                        const TextFields& fields, std::size_t& next) {
    const std::size_t end = at + a.size();
    std::size_t pos = at;
    while (pos < end) {
        while (next < fields.size() && fields[next].offset + fields[next].length <= pos) ++next;
        if (next < fields.size() && fields[next].offset <= pos) {
            pos = std::min(end, fields[next].offset + fields[next].length);
            continue;
        }
        const std::size_t plainEnd =
            next < fields.size() ? std::min(end, fields[next].offset) : end;
        if (std::memcmp(a.data() + (pos - at), b.data() + (pos - at), plainEnd - pos) != 0)
            return false;
        pos = plainEnd;
    }
    return true;
}

// The first module of a group, opened once for all the comparisons with it.
struct First {
    const DupeFile& file;
    ModuleBytes& bytes;
    const std::optional<TextFields>& fields;
};

// Compares a module with the group's first byte for byte; a module that cannot be read, or
// that changed, gives its fault.
Sameness compare(Os& os, First& first, const DupeFile& file, const std::vector<uint8_t>* known,
                 Slot& slot, std::string& fault, BoundedString<32>& title) {
    ModuleBytes bytes(os, file, slot.scratch, known);
    std::optional<TextFields> fields = bytes.textFields();
    title = bytes.title();
    bool sameBytes = bytes.size() == first.bytes.size();
    bool sameMusic = sameBytes && file.kind == first.file.kind && fields && first.fields &&
                     *fields == *first.fields;
    std::size_t next = 0;
    std::span<const uint8_t> mine, theirs;
    for (std::size_t at = 0; at < bytes.size() && (sameBytes || sameMusic); at += mine.size()) {
        const std::size_t n = std::min(dupeReadPiece, bytes.size() - at);
        if (!bytes.read(at, n, mine) || !first.bytes.read(at, n, theirs)) break;
        sameBytes = sameBytes && std::memcmp(mine.data(), theirs.data(), n) == 0;
        sameMusic = sameMusic && (sameBytes || equalOutsideFields(mine, theirs, at, *fields, next));
    }
    if (!bytes.unchanged()) {
        fault = bytes.fault();
        return Sameness::none;
    }
    return sameBytes ? Sameness::file : sameMusic ? Sameness::music : Sameness::none;
}

// Modules whose hashes say they may hold the same module: their places among the files.
using Candidates = std::vector<uint32_t>;

// Confirms a set of candidates against its first, byte for byte; those that do not match it
// are tried again among themselves, so each set gives its groups in the order of their firsts.
void confirm(Os& os, const DupeFiles& files, const KeptMembers& kept, Candidates set, Slot& slot,
             std::vector<DupeGroup>& groups,
             std::vector<std::pair<std::size_t, std::string>>& faults) {
    while (set.size() >= 2) {
        const DupeFile& firstFile = files[set.front()];
        ModuleBytes firstBytes(os, firstFile, slot.other, keptBytes(kept, set.front()));
        std::optional<TextFields> firstFields = firstBytes.textFields();
        First first{firstFile, firstBytes, firstFields};
        if (!firstBytes.fault().empty()) {
            faults.emplace_back(set.front(), firstBytes.fault());
            set.erase(set.begin());
            continue;
        }
        DupeGroup group;
        group.members.reserve(set.size());
        group.members.push_back({set.front(), true, {}});
        Candidates rest;
        for (std::size_t k = 1; k < set.size(); ++k) {
            std::string fault;
            BoundedString<32> title;
            Sameness same =
                compare(os, first, files[set[k]], keptBytes(kept, set[k]), slot, fault, title);
            if (!fault.empty())
                faults.emplace_back(set[k], fault);
            else if (same == Sameness::none)
                rest.push_back(set[k]);
            else
                group.members.push_back({set[k], same == Sameness::file, title});
        }
        // The first changed while the others were compared with it: nothing is confirmed.
        if (!firstBytes.unchanged()) {
            faults.emplace_back(set.front(), firstBytes.fault());
            set.erase(set.begin());
            continue;
        }
        group.members.front().title = firstBytes.title();
        if (group.members.size() >= 2) groups.push_back(std::move(group));
        set = std::move(rest);
    }
}

// Joins sets of places: each place's root is the smallest place of its set.
struct Sets {
    std::vector<uint32_t> up;
    explicit Sets(std::size_t n) : up(n) { std::iota(up.begin(), up.end(), 0); }
    uint32_t root(uint32_t i) {
        while (up[i] != i) i = up[i] = up[up[i]];
        return i;
    }
    void join(uint32_t a, uint32_t b) {
        a = root(a), b = root(b);
        if (a != b) up[std::max(a, b)] = std::min(a, b);
    }
};

// Hashes the modules of a size that another module has, and answers the sets of those that
// hash alike as bytes, or as the music of one kind, in the order of their firsts; each packed
// module of a set is kept in `kept` while the bound allows. Everything else it needed is let
// go on return, before the comparisons.
std::vector<Candidates> hashedSets(Os& os, const DupeFiles& files, WorkPool& pool,
                                   const DupeNotice& notice, Slots& slots, KeptMembers& kept,
                                   bool& whole) {
    std::vector<uint32_t> hashed(files.size());
    std::iota(hashed.begin(), hashed.end(), 0);
    std::stable_sort(hashed.begin(), hashed.end(),
                     [&](uint32_t a, uint32_t b) { return files[a].size < files[b].size; });
    {
        std::size_t held = 0;
        for (std::size_t k = 0; k < hashed.size(); ++k) {
            const int64_t size = files[hashed[k]].size;
            if ((k > 0 && files[hashed[k - 1]].size == size) ||
                (k + 1 < hashed.size() && files[hashed[k + 1]].size == size))
                hashed[held++] = hashed[k];
        }
        hashed.resize(held);
        hashed.shrink_to_fit();
        std::sort(hashed.begin(), hashed.end()); // the walk's order
    }

    const std::size_t window = std::max<std::size_t>(
        1, std::min(aheadPerThread * static_cast<std::size_t>(pool.threads()), hashed.size()));
    std::vector<Digest> digests(hashed.size());
    std::vector<uint8_t> flags(hashed.size());
    std::vector<std::string> faults(window);
    std::size_t keptBytesInAll = 0;
    std::mutex keeping;
    auto hash = [&](std::size_t i) {
        std::unique_ptr<Slot> slot = slots.take();
        const DupeFile& file = files[hashed[i]];
        std::string& fault = faults[i % window];
        fault.clear();
        digest(os, file, *slot, digests[i], flags[i], fault);
        if (fault.empty() && !file.member.empty()) {
            // A copy of its own size, as the read's buffer grows in large steps and stays
            // with the slot for the next one.
            const std::vector<uint8_t>& read = slot->scratch.member;
            std::vector<uint8_t> copy(read.begin(), read.end());
            std::lock_guard lock(keeping);
            if (keptBytesInAll + copy.size() <= keptPackedBytes) {
                keptBytesInAll += copy.size();
                kept.emplace(hashed[i], std::move(copy));
            }
        }
        slots.give(std::move(slot));
    };
    auto tell = [&](std::size_t i) {
        if (faults[i % window].empty()) return;
        notice(dupeFileName(files[hashed[i]]), faults[i % window]);
        whole = false;
    };
    if (!hashed.empty()) pool.run(hashed.size(), window, hash, tell);

    Sets sets(hashed.size());
    std::vector<uint32_t> read;
    for (uint32_t i = 0; i < hashed.size(); ++i)
        if (flags[i] & digestRead) read.push_back(i);
    auto joinAlike = [&](auto key, auto has) {
        std::vector<uint32_t> by;
        for (uint32_t i : read)
            if (has(i)) by.push_back(i);
        std::sort(by.begin(), by.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
        for (std::size_t k = 1; k < by.size(); ++k)
            if (key(by[k]) == key(by[k - 1])) sets.join(by[k], by[k - 1]);
    };
    joinAlike(
        [&](uint32_t i) {
            return std::make_tuple(files[hashed[i]].size, digests[i].bytes.high64,
                                   digests[i].bytes.low64);
        },
        [](uint32_t) { return true; });
    joinAlike(
        [&](uint32_t i) {
            return std::make_tuple(files[hashed[i]].size,
                                   reinterpret_cast<uintptr_t>(files[hashed[i]].kind),
                                   digests[i].music.high64, digests[i].music.low64);
        },
        [&](uint32_t i) { return (flags[i] & digestHasMusic) != 0; });
    std::vector<Candidates> candidates;
    std::vector<uint32_t> setOf(hashed.size(), UINT32_MAX);
    for (uint32_t i : read) {
        const uint32_t r = sets.root(i);
        if (setOf[r] == UINT32_MAX) {
            setOf[r] = static_cast<uint32_t>(candidates.size());
            candidates.emplace_back();
        }
        candidates[setOf[r]].push_back(hashed[i]);
    }
    std::erase_if(candidates, [](const Candidates& c) { return c.size() < 2; });
    // The packed modules that no set holds are let go before the comparisons.
    std::vector<bool> inSet(files.size());
    for (const Candidates& c : candidates)
        for (uint32_t f : c) inSet[f] = true;
    std::erase_if(kept, [&](const auto& k) { return !inSet[k.first]; });
    return candidates;
}

} // namespace

bool groupDuplicates(Os& os, const DupeFiles& files, WorkPool& pool, const DupeNotice& notice,
                     std::vector<DupeGroup>& groups) {
    bool whole = true;
    Slots slots;
    KeptMembers kept;
    std::vector<Candidates> candidates = hashedSets(os, files, pool, notice, slots, kept, whole);

    // Each set confirmed on the pool, in the order of its first.
    std::vector<std::vector<DupeGroup>> found(candidates.size());
    std::vector<std::vector<std::pair<std::size_t, std::string>>> setFaults(candidates.size());
    const std::size_t window = std::max<std::size_t>(
        1, std::min(aheadPerThread * static_cast<std::size_t>(pool.threads()), candidates.size()));
    auto check = [&](std::size_t c) {
        std::unique_ptr<Slot> slot = slots.take();
        confirm(os, files, kept, std::move(candidates[c]), *slot, found[c], setFaults[c]);
        slots.give(std::move(slot));
    };
    auto take = [&](std::size_t c) {
        for (const auto& [file, why] : setFaults[c]) {
            notice(dupeFileName(files[file]), why);
            whole = false;
        }
        setFaults[c] = {};
        for (DupeGroup& g : found[c]) groups.push_back(std::move(g));
        found[c] = {};
    };
    if (!candidates.empty()) pool.run(candidates.size(), window, check, take);
    std::stable_sort(groups.begin(), groups.end(), [](const DupeGroup& a, const DupeGroup& b) {
        return a.members.front().file < b.members.front().file;
    });
    return whole;
}

} // namespace bw
