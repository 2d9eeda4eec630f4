#include "formats/openmpt_formats.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>

#include "formats/song_text_lines.h"
#include "libraries/openmpt_library.h"
#include "platform/cp437.h"

namespace bw {

namespace {

std::string lowerCase(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// None where libopenmpt is not found: then no file is taken for one of its formats.
std::set<std::string> supportedExtensions(const OpenmptLibrary* lib) {
    std::set<std::string> exts;
    if (!lib) return exts;
    const char* list = lib->openmpt_get_supported_extensions();
    std::string_view rest = list ? list : "";
    while (!rest.empty()) {
        std::size_t cut = std::min(rest.find(';'), rest.size());
        if (cut > 0) exts.insert(lowerCase(rest.substr(0, cut)));
        rest.remove_prefix(std::min(cut + 1, rest.size()));
    }
    if (list) lib->openmpt_free_string(list);
    return exts;
}

// A module, let go by the library that made it.
using LoadedModule = std::unique_ptr<openmpt_module, decltype(&::openmpt_module_destroy)>;

// The song's header, names and patterns; no sample data, no walk through its subsongs. Given
// stream callbacks, libopenmpt reads the whole stream, 64 KiB at a time, into memory of its own
// before it looks at it, whatever it then skips; so the module's first 64 MiB are read here in
// one read and handed to it in memory: the same bytes, one copy fewer. Without the library,
// nothing is loaded.
LoadedModule loadHeaders(const OpenmptLibrary* lib, ByteView bytes) {
    if (!lib) return LoadedModule(nullptr, nullptr);
    static constexpr openmpt_module_initial_ctl controls[] = {
        {"load.skip_samples", "1"}, {"load.skip_subsongs_init", "1"}, {nullptr, nullptr}};
    int error = 0;
    bytes.seek(0);
    const std::span<const uint8_t> start = bytes.rest(openmptReach);
    return LoadedModule(lib->openmpt_module_create_from_memory2(
                            start.data(), start.size(), lib->openmpt_log_func_silent, nullptr,
                            lib->openmpt_error_func_ignore, nullptr, &error, nullptr, controls),
                        lib->openmpt_module_destroy);
}

// libopenmpt's UTF-8 text as code page 437 bytes, as a file name is shown.
std::string shownText(const OpenmptLibrary& lib, const char* utf8) {
    std::string text = utf8 ? cp437FromUtf8(utf8, '?') : std::string();
    if (utf8) lib.openmpt_free_string(utf8);
    return text;
}

// One name into the next line, through the name filter and cut at 32; false once full.
bool addLine(SongTextBuffer& buf, int& line, std::string_view text) {
    if (line > mostNames) return false;
    text = text.substr(0, BoundedString<32>::maxLength);
    writeName(buf, line++, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    return true;
}

constexpr std::string_view cannotReadText = "(not a module libopenmpt can read)";

// The title and channels of a loaded module; a blank title where none was loaded.
void takeRecord(const OpenmptLibrary* lib, openmpt_module* module, SongRecord& record) {
    std::string title(titleWidth, ' ');
    if (module) {
        std::string shown = shownText(*lib, lib->openmpt_module_get_metadata(module, "title"));
        std::copy_n(shown.begin(), std::min(shown.size(), titleWidth), title.begin());
        record.channels =
            static_cast<uint8_t>(std::clamp(lib->openmpt_module_get_num_channels(module), 0, 255));
    }
    record.title = title;
}

// The message's lines, the sample names and the instrument names of a loaded module; where none
// was loaded, a line that says so.
void writeSongText(const OpenmptLibrary* lib, openmpt_module* m, SongTextBuffer& buf) {
    if (!m) return buf.endAt(writeWrapped(buf, cannotReadText));
    int line = 1;
    bool room = true;
    if (const char* raw = lib->openmpt_module_get_metadata(m, "message_raw")) {
        // Split before the text becomes code page 437, where a line break has no place.
        std::string_view rest = raw;
        while (room && !rest.empty()) {
            std::size_t cut = std::min(rest.find_first_of("\r\n"), rest.size());
            room = addLine(buf, line, cp437FromUtf8(rest.substr(0, cut), '?'));
            if (cut < rest.size() && rest.substr(cut, 2) == "\r\n") ++cut;
            rest.remove_prefix(std::min(cut + 1, rest.size()));
        }
        lib->openmpt_free_string(raw);
    }
    for (int32_t i = 0, n = lib->openmpt_module_get_num_samples(m); room && i < n; ++i)
        room = addLine(buf, line, shownText(*lib, lib->openmpt_module_get_sample_name(m, i)));
    for (int32_t i = 0, n = lib->openmpt_module_get_num_instruments(m); room && i < n; ++i)
        room = addLine(buf, line, shownText(*lib, lib->openmpt_module_get_instrument_name(m, i)));
    buf.endAt(line);
}

} // namespace

bool openmptReadsExtension(std::string_view ext) {
    if (ext.empty()) return false;
    static const std::set<std::string> exts = supportedExtensions(openmptLibrary());
    return exts.count(lowerCase(ext)) != 0;
}

bool probeOpenmpt(ByteView bytes, const KindInfo&, SongRecord& record) {
    probeOpenmptWith(openmptLibrary(), bytes, record);
    return true;
}

void readOpenmptText(ByteView& bytes, SongTextBuffer& buf) {
    readOpenmptTextWith(openmptLibrary(), bytes, buf);
}

void readOpenmptModule(ByteView bytes, const KindInfo&, SongRecord& record, SongTextBuffer& buf) {
    readOpenmptModuleWith(openmptLibrary(), bytes, record, buf);
}

void probeOpenmptWith(const OpenmptLibrary* lib, ByteView bytes, SongRecord& record) {
    LoadedModule module = loadHeaders(lib, bytes);
    takeRecord(lib, module.get(), record);
}

void readOpenmptTextWith(const OpenmptLibrary* lib, ByteView& bytes, SongTextBuffer& buf) {
    LoadedModule module = loadHeaders(lib, bytes);
    writeSongText(lib, module.get(), buf);
}

void readOpenmptModuleWith(const OpenmptLibrary* lib, ByteView bytes, SongRecord& record,
                           SongTextBuffer& buf) {
    LoadedModule module = loadHeaders(lib, bytes);
    takeRecord(lib, module.get(), record);
    writeSongText(lib, module.get(), buf);
}

} // namespace bw
