#include "dupes/dupe_groups.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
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

// A class of one size this small is held by one thread whatever its share of the work: it
// takes no more than a few milliseconds.
constexpr uint64_t smallClass = 256 << 10;
// Modules hashed or compared ahead of the one taken in, for each thread.
constexpr std::size_t aheadPerThread = 16;
// Packed modules are kept from their hashing to their comparison up to this many bytes in
// all, so that most are unpacked once; the others are unpacked again.
constexpr std::size_t keptPackedBytes = 64u << 20;

// The bytes of modules kept since their hashing, by their place among the files; modules of
// the same bytes may share them.
using KeptBytes = std::shared_ptr<const std::vector<uint8_t>>;
using KeptMembers = std::unordered_map<std::size_t, KeptBytes>;

const std::vector<uint8_t>* keptBytes(const KeptMembers& kept, std::size_t file) {
    auto it = kept.find(file);
    return it == kept.end() ? nullptr : it->second.get();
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

// Walks the `length` bytes at `at` in spans wholly inside or wholly outside the text fields,
// giving each span's start among them, its length and whether it is a field's, until `span`
// answers false; `next` is the first field that may still lie ahead. False when it stopped.
template <class Span>
bool eachSpan(std::size_t at, std::size_t length, const TextFields& fields, std::size_t& next,
              Span span) {
    const std::size_t end = at + length;
    for (std::size_t pos = at; pos < end;) {
        while (next < fields.size() && fields[next].offset + fields[next].length <= pos) ++next;
        const bool inField = next < fields.size() && fields[next].offset <= pos;
        std::size_t spanEnd = end;
        if (next < fields.size())
            spanEnd = std::min(end, fields[next].offset + (inField ? fields[next].length : 0));
        if (!span(pos - at, spanEnd - pos, inField)) return false;
        pos = spanEnd;
    }
    return true;
}

// Feeds the hash the piece at `at` with every byte of a text field as zero, as if the fields
// were blanked in a copy.
void updateBlanked(XXH3_state_t* state, std::span<const uint8_t> piece, std::size_t at,
                   const TextFields& fields, std::size_t& next) {
    eachSpan(at, piece.size(), fields, next, [&](std::size_t from, std::size_t n, bool inField) {
        if (!inField)
            XXH3_128bits_update(state, piece.data() + from, n);
        else
            for (std::size_t k; n > 0; n -= k) {
                k = std::min(n, zeros.size());
                XXH3_128bits_update(state, zeros.data(), k);
            }
        return true;
    });
}

// What the hash of a module leaves for comparing it in memory: its bytes, in a buffer of their
// own (a packed module's, or a loose one larger than a piece), else as the piece the whole
// module was read in, which holds them until the slot reads again.
struct ReadBytes {
    std::vector<uint8_t> own;
    std::span<const uint8_t> view;
};

// The hash of a module's bytes and, where its kind keeps text at known places, of its music:
// its bytes with the fields blanked, then the fields' places, under a seed of its kind. With
// `keep`, the bytes read are left there for the comparisons.
void digest(Os& os, const DupeFile& file, Slot& slot, Digest& d, uint8_t& flags, std::string& fault,
            ReadBytes* keep = nullptr) {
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
    const bool loose = file.member.empty(), inPieces = loose && bytes.size() > dupeReadPiece;
    if (keep && inPieces) keep->own.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size(); at += piece.size()) {
        if (!bytes.read(at, std::min(dupeReadPiece, bytes.size() - at), piece)) break;
        XXH3_128bits_update(&bytesState, piece.data(), piece.size());
        if (fields) updateBlanked(&musicState, piece, at, *fields, next);
        if (keep && inPieces) keep->own.insert(keep->own.end(), piece.begin(), piece.end());
    }
    if (!bytes.unchanged()) {
        fault = bytes.fault();
        return;
    }
    if (keep) {
        // A packed module was unpacked into a buffer of its own: kept as it is.
        if (!loose) keep->own = std::move(slot.scratch.member);
        if (!loose || inPieces)
            keep->view = keep->own;
        else if (!bytes.read(0, bytes.size(), keep->view)) // the piece it was read in
            return void(fault = bytes.fault());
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
    return eachSpan(at, a.size(), fields, next, [&](std::size_t from, std::size_t n, bool inField) {
        return inField || std::memcmp(a.data() + from, b.data() + from, n) == 0;
    });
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
                 Recheck recheck, Slot& slot, std::string& fault, BoundedString<32>& title) {
    ModuleBytes bytes(os, file, slot.scratch, known, recheck);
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
        // Copies held in memory share their bytes with the first: equal without a look.
        sameBytes = sameBytes && (mine.data() == theirs.data() ||
                                  std::memcmp(mine.data(), theirs.data(), n) == 0);
        sameMusic = sameMusic && (sameBytes || equalOutsideFields(mine, theirs, at, *fields, next));
    }
    if (!bytes.unchanged()) {
        fault = bytes.fault();
        return Sameness::none;
    }
    return sameBytes ? Sameness::file : sameMusic ? Sameness::music : Sameness::none;
}

// Faults by the module they are about: its place among the files, and why.
using Faults = std::vector<std::pair<std::size_t, std::string>>;

// Modules whose hashes say they may hold the same module: their places among the files.
using Candidates = std::vector<uint32_t>;

// Confirms a set of candidates against its first, byte for byte; those that do not match it
// are tried again among themselves, so each set gives its groups in the order of their firsts.
void confirm(Os& os, const DupeFiles& files, const KeptMembers& kept, Recheck recheck,
             Candidates set, Slot& slot, std::vector<DupeGroup>& groups, Faults& faults) {
    while (set.size() >= 2) {
        const DupeFile& firstFile = files[set.front()];
        ModuleBytes firstBytes(os, firstFile, slot.other, keptBytes(kept, set.front()), recheck);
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
            Sameness same = compare(os, first, files[set[k]], keptBytes(kept, set[k]), recheck,
                                    slot, fault, title);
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

// The modules whose size another module has, in classes of one size, each class in the walk's
// order: `order` holds them class after class, and class c is [starts[c], starts[c + 1]).
struct SizeClasses {
    std::vector<uint32_t> order;
    std::vector<uint32_t> starts;
    std::size_t count() const { return starts.empty() ? 0 : starts.size() - 1; }
    std::span<const uint32_t> of(std::size_t c) const {
        return std::span(order).subspan(starts[c], starts[c + 1] - starts[c]);
    }
};

SizeClasses sizeClasses(const DupeFiles& files) {
    SizeClasses classes;
    classes.order.resize(files.size());
    std::iota(classes.order.begin(), classes.order.end(), 0);
    std::stable_sort(classes.order.begin(), classes.order.end(),
                     [&](uint32_t a, uint32_t b) { return files[a].size < files[b].size; });
    std::size_t held = 0;
    for (std::size_t k = 0; k < classes.order.size();) {
        std::size_t end = k + 1;
        while (end < classes.order.size() &&
               files[classes.order[end]].size == files[classes.order[k]].size)
            ++end;
        if (end - k >= 2) {
            classes.starts.push_back(static_cast<uint32_t>(held));
            for (; k < end; ++k) classes.order[held++] = classes.order[k];
        }
        k = end;
    }
    classes.starts.push_back(static_cast<uint32_t>(held));
    classes.order.resize(held);
    classes.order.shrink_to_fit();
    return classes;
}

// The sets of the hashed modules that hash alike as bytes, or as the music of one kind, each
// in the order of `hashed` (the walk's), the sets in the order of their firsts.
std::vector<Candidates> alikeSets(const DupeFiles& files, std::span<const uint32_t> hashed,
                                  const std::vector<Digest>& digests,
                                  const std::vector<uint8_t>& flags) {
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
    return candidates;
}

// What one class of a size gave, read and compared in memory.
struct ClassFound {
    std::vector<DupeGroup> groups;
    Faults readFaults, compareFaults;
};

// A class whose modules all fit in memory at once, on one thread: each module read once,
// hashed, and compared from its bytes held since, so nothing is read twice.
void groupInMemory(Os& os, const DupeFiles& files, std::span<const uint32_t> members, Slot& slot,
                   ClassFound& found) {
    std::vector<Digest> digests(members.size());
    std::vector<uint8_t> flags(members.size());
    KeptMembers kept;
    // The modules held so far by their hash: one that has the bytes and the kind of one of
    // them shares its bytes, so that copies cost no memory.
    std::unordered_multimap<uint64_t, std::size_t> heldByHash;
    for (std::size_t k = 0; k < members.size(); ++k) {
        std::string fault;
        ReadBytes bytes;
        const DupeFile& file = files[members[k]];
        digest(os, file, slot, digests[k], flags[k], fault, &bytes);
        if (!fault.empty()) {
            found.readFaults.emplace_back(members[k], std::move(fault));
            continue;
        }
        KeptBytes shared;
        auto [from, to] = heldByHash.equal_range(digests[k].bytes.low64);
        for (auto it = from; it != to && !shared; ++it) {
            const std::size_t j = it->second;
            const KeptBytes& other = kept.at(members[j]);
            if (files[members[j]].kind == file.kind &&
                std::equal(other->begin(), other->end(), bytes.view.begin(), bytes.view.end()))
                shared = other;
        }
        if (!shared) {
            shared = bytes.own.empty()
                         ? std::make_shared<const std::vector<uint8_t>>(bytes.view.begin(),
                                                                        bytes.view.end())
                         : std::make_shared<const std::vector<uint8_t>>(std::move(bytes.own));
            heldByHash.emplace(digests[k].bytes.low64, k);
        }
        kept.emplace(members[k], std::move(shared));
    }
    for (Candidates& set : alikeSets(files, members, digests, flags))
        confirm(os, files, kept, Recheck::no, std::move(set), slot, found.groups,
                found.compareFaults);
}

// Hashes the modules of the classes too large to hold, on every thread, and answers their
// sets; each packed module of a set is kept in `kept` while the bound allows. Everything
// else it needed is let go on return, before the comparisons.
std::vector<Candidates> hashedSets(Os& os, const DupeFiles& files, std::vector<uint32_t> hashed,
                                   WorkPool& pool, Slots& slots, KeptMembers& kept,
                                   Faults& readFaults) {
    std::sort(hashed.begin(), hashed.end()); // the walk's order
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
            // Each read unpacks into a buffer of its own: kept as it is, not copied.
            std::vector<uint8_t>& read = slot->scratch.member;
            std::lock_guard lock(keeping);
            if (keptBytesInAll + read.size() <= keptPackedBytes) {
                keptBytesInAll += read.size();
                kept.emplace(hashed[i],
                             std::make_shared<const std::vector<uint8_t>>(std::move(read)));
                read = {};
            }
        }
        slots.give(std::move(slot));
    };
    auto tell = [&](std::size_t i) {
        if (!faults[i % window].empty()) readFaults.emplace_back(hashed[i], faults[i % window]);
    };
    if (!hashed.empty()) pool.run(hashed.size(), window, hash, tell);

    std::vector<Candidates> candidates = alikeSets(files, hashed, digests, flags);
    // The packed modules that no set holds are let go before the comparisons.
    std::vector<bool> inSet(files.size());
    for (const Candidates& c : candidates)
        for (uint32_t f : c) inSet[f] = true;
    std::erase_if(kept, [&](const auto& k) { return !inSet[k.first]; });
    return candidates;
}

} // namespace

bool groupDuplicates(Os& os, const DupeFiles& files, WorkPool& pool, const DupeNotice& notice,
                     std::vector<DupeGroup>& groups, std::size_t heldPerThread) {
    bool whole = true;
    auto tellAll = [&](Faults& faults) {
        std::stable_sort(faults.begin(), faults.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [file, why] : faults) {
            notice(dupeFileName(files[file]), why);
            whole = false;
        }
        faults = {};
    };
    Slots slots;
    const SizeClasses classes = sizeClasses(files);

    // The classes that fit in memory and are no more than a thread's share of all the bytes
    // (or small anyway), so that no one thread is left with most of the work; the largest
    // first, so that none is left with a large one at the end. The others' modules are hashed
    // on every thread below.
    auto classBytes = [&](uint32_t c) {
        return static_cast<uint64_t>(files[classes.of(c).front()].size) * classes.of(c).size();
    };
    uint64_t allBytes = 0;
    for (uint32_t c = 0; c < classes.count(); ++c) allBytes += classBytes(c);
    const uint64_t share =
        std::max<uint64_t>(allBytes / static_cast<uint64_t>(pool.threads()), smallClass);
    std::vector<uint32_t> held, hashed;
    for (uint32_t c = 0; c < classes.count(); ++c) {
        if (classBytes(c) <= heldPerThread && classBytes(c) <= share) {
            held.push_back(c);
        } else {
            const std::span<const uint32_t> members = classes.of(c);
            hashed.insert(hashed.end(), members.begin(), members.end());
        }
    }
    std::stable_sort(held.begin(), held.end(),
                     [&](uint32_t a, uint32_t b) { return classBytes(a) > classBytes(b); });
    std::vector<ClassFound> inMemory(held.size());
    if (!held.empty())
        pool.run(held.size(), [&](std::size_t k) {
            std::unique_ptr<Slot> slot = slots.take();
            groupInMemory(os, files, classes.of(held[k]), *slot, inMemory[k]);
            slots.give(std::move(slot));
        });

    KeptMembers kept;
    Faults readFaults, compareFaults;
    std::vector<Candidates> candidates =
        hashedSets(os, files, std::move(hashed), pool, slots, kept, readFaults);
    for (ClassFound& f : inMemory) {
        readFaults.insert(readFaults.end(), f.readFaults.begin(), f.readFaults.end());
        compareFaults.insert(compareFaults.end(), f.compareFaults.begin(), f.compareFaults.end());
        for (DupeGroup& g : f.groups) groups.push_back(std::move(g));
    }
    inMemory = {};
    tellAll(readFaults);

    // Each set of the large classes confirmed on the pool, in the order of its first.
    std::vector<std::vector<DupeGroup>> found(candidates.size());
    std::vector<Faults> setFaults(candidates.size());
    const std::size_t window = std::max<std::size_t>(
        1, std::min(aheadPerThread * static_cast<std::size_t>(pool.threads()), candidates.size()));
    auto check = [&](std::size_t c) {
        std::unique_ptr<Slot> slot = slots.take();
        confirm(os, files, kept, Recheck::yes, std::move(candidates[c]), *slot, found[c],
                setFaults[c]);
        slots.give(std::move(slot));
    };
    auto take = [&](std::size_t c) {
        compareFaults.insert(compareFaults.end(), setFaults[c].begin(), setFaults[c].end());
        setFaults[c] = {};
        for (DupeGroup& g : found[c]) groups.push_back(std::move(g));
        found[c] = {};
    };
    if (!candidates.empty()) pool.run(candidates.size(), window, check, take);
    tellAll(compareFaults);
    std::stable_sort(groups.begin(), groups.end(), [](const DupeGroup& a, const DupeGroup& b) {
        return a.members.front().file < b.members.front().file;
    });
    return whole;
}

} // namespace bw
