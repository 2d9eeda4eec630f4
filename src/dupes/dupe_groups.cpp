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
    bool hasMusic = false;
    bool read = false;
};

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
void digest(Os& os, const DupeFile& file, Slot& slot, Digest& d, std::string& fault) {
    d = {};
    ModuleBytes bytes(os, file, slot.scratch);
    std::optional<TextFields> fields = bytes.textFields();
    alignas(64) XXH3_state_t bytesState, musicState;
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
    d.read = true;
    d.bytes = XXH3_128bits_digest(&bytesState);
    if (fields) {
        for (const TextField& f : *fields) {
            const uint64_t place[2] = {f.offset, f.length};
            XXH3_128bits_update(&musicState, place, sizeof place);
        }
        d.music = XXH3_128bits_digest(&musicState);
        d.hasMusic = true;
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

// Modules whose hashes say they may hold the same module: places among the hashed ones.
using Candidates = std::vector<std::size_t>;

// Confirms a set of candidates against its first, byte for byte; those that do not match it
// are tried again among themselves, so each set gives its groups in the order of their firsts.
void confirm(Os& os, const std::vector<DupeFile>& files, const KeptMembers& kept, Candidates set,
             Slot& slot, std::vector<DupeGroup>& groups,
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
    std::vector<std::size_t> up;
    explicit Sets(std::size_t n) : up(n) { std::iota(up.begin(), up.end(), 0); }
    std::size_t root(std::size_t i) {
        while (up[i] != i) i = up[i] = up[up[i]];
        return i;
    }
    void join(std::size_t a, std::size_t b) {
        a = root(a), b = root(b);
        if (a != b) up[std::max(a, b)] = std::min(a, b);
    }
};

} // namespace

bool groupDuplicates(Os& os, const std::vector<DupeFile>& files, WorkPool& pool,
                     const DupeNotice& notice, std::vector<DupeGroup>& groups) {
    bool whole = true;
    // Only modules of a size that another module has can be the same as another.
    std::vector<std::size_t> hashed(files.size());
    std::iota(hashed.begin(), hashed.end(), 0);
    std::stable_sort(hashed.begin(), hashed.end(),
                     [&](std::size_t a, std::size_t b) { return files[a].size < files[b].size; });
    {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < hashed.size(); ++k) {
            const int64_t size = files[hashed[k]].size;
            if ((k > 0 && files[hashed[k - 1]].size == size) ||
                (k + 1 < hashed.size() && files[hashed[k + 1]].size == size))
                hashed[kept++] = hashed[k];
        }
        hashed.resize(kept);
        std::sort(hashed.begin(), hashed.end()); // the walk's order
    }

    const std::size_t window = std::max<std::size_t>(
        1, std::min(aheadPerThread * static_cast<std::size_t>(pool.threads()), hashed.size()));
    Slots slots;
    std::vector<Digest> digests(hashed.size());
    std::vector<std::string> faults(window);
    KeptMembers kept;
    std::size_t keptBytesInAll = 0;
    std::mutex keeping;
    auto hash = [&](std::size_t i) {
        std::unique_ptr<Slot> slot = slots.take();
        const DupeFile& file = files[hashed[i]];
        std::string& fault = faults[i % window];
        fault.clear();
        digest(os, file, *slot, digests[i], fault);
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

    // Modules that hash alike as bytes, or as the music of one kind, form a set.
    Sets sets(hashed.size());
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < hashed.size(); ++i)
        if (digests[i].read) order.push_back(i);
    auto joinAlike = [&](auto key, auto has) {
        std::vector<std::size_t> by;
        for (std::size_t i : order)
            if (has(i)) by.push_back(i);
        std::sort(by.begin(), by.end(),
                  [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
        for (std::size_t k = 1; k < by.size(); ++k)
            if (key(by[k]) == key(by[k - 1])) sets.join(by[k], by[k - 1]);
    };
    joinAlike(
        [&](std::size_t i) {
            return std::make_tuple(files[hashed[i]].size, digests[i].bytes.high64,
                                   digests[i].bytes.low64);
        },
        [](std::size_t) { return true; });
    joinAlike(
        [&](std::size_t i) {
            return std::make_tuple(files[hashed[i]].size,
                                   reinterpret_cast<uintptr_t>(files[hashed[i]].kind),
                                   digests[i].music.high64, digests[i].music.low64);
        },
        [&](std::size_t i) { return digests[i].hasMusic; });
    std::vector<Candidates> candidates;
    {
        std::vector<std::size_t> setOf(hashed.size(), SIZE_MAX);
        std::vector<Candidates> byRoot;
        for (std::size_t i : order) {
            std::size_t r = sets.root(i);
            if (setOf[r] == SIZE_MAX) {
                setOf[r] = byRoot.size();
                byRoot.emplace_back();
            }
            byRoot[setOf[r]].push_back(i);
        }
        for (Candidates& c : byRoot)
            if (c.size() >= 2) candidates.push_back(std::move(c));
        // The packed modules that no set holds are let go before the comparisons.
        std::vector<bool> held(files.size());
        for (const Candidates& c : candidates)
            for (std::size_t i : c) held[hashed[i]] = true;
        std::erase_if(kept, [&](const auto& k) { return !held[k.first]; });
    }

    // Each set confirmed on the pool, in the order of its first.
    std::vector<std::vector<DupeGroup>> found(candidates.size());
    std::vector<std::vector<std::pair<std::size_t, std::string>>> setFaults(candidates.size());
    const std::size_t confirmWindow = std::max<std::size_t>(1, std::min(window, candidates.size()));
    auto check = [&](std::size_t c) {
        Candidates set;
        for (std::size_t i : candidates[c]) set.push_back(hashed[i]);
        std::unique_ptr<Slot> slot = slots.take();
        confirm(os, files, kept, std::move(set), *slot, found[c], setFaults[c]);
        slots.give(std::move(slot));
    };
    auto take = [&](std::size_t c) {
        for (const auto& [file, why] : setFaults[c]) {
            notice(dupeFileName(files[file]), why);
            whole = false;
        }
        for (DupeGroup& g : found[c]) groups.push_back(std::move(g));
        found[c].clear();
    };
    if (!candidates.empty()) pool.run(candidates.size(), confirmWindow, check, take);
    std::stable_sort(groups.begin(), groups.end(), [](const DupeGroup& a, const DupeGroup& b) {
        return a.members.front().file < b.members.front().file;
    });
    return whole;
}

} // namespace bw
