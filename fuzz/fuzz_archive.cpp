// Any bytes as an archive, read through libarchive's memory reader: the look stays within
// its limits, a packed module is probed and its song text made, and nothing ends the program.
#include <cstdlib>
#include <span>

#include "archives/archive_members.h"
#include "archives/packed.h"
#include "formats/probe.h"
#include "model/song_text.h"

namespace {

// Reads the member through its reader, as the song text does.
void wholeMember(const bw::KindInfo& kind, bw::ByteView member) {
    static bw::SongTextBuffer scratch;
    kind.readText(member, scratch);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    // The name a single compressed file's member takes.
    const bw::ArchiveLook look = bw::lookIntoArchiveBytes(bytes, "song.mod.gz", wholeMember);
    if (look.memberBytes.size() > bw::moduleMemberLimit) std::abort();
    if (look.diz && look.diz->size() > bw::dizMemberLimit) std::abort();
    for (const auto& name : look.moduleMembers)
        if (bw::unsafeMemberName(name)) std::abort();
    bw::SongRecord record;
    record.ext = "ZIP";
    record.title = std::string(32, ' ');
    bw::takePackedLook(look, record);
    if (record.title.size() != 32) std::abort();
    if (look.packed() != !record.member.empty()) std::abort();
    static bw::SongTextBuffer buf;
    bw::readPackedSongText(look, buf);
    return 0;
}
