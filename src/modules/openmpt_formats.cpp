/*
 * Reads titles, channel counts and song texts through libopenmpt for the extensions it reports as
 * supported. The probe and the text reader each load the module anew through loadHeaders, which
 * gives an empty pointer on failure, and they then fall back to a blank title or a notice. Text
 * from the library is converted to code page 437 before it reaches a record or a line, and the
 * strings it hands out are freed here after use.
 */
#include "modules/openmpt_formats.h"

#include <algorithm>
#include <cctype>
#include <libopenmpt/libopenmpt.h>
#include <memory>
#include <set>
#include <string>

#include "modules/song_text_lines.h"
#include "platform/cp437.h"

namespace bw {

namespace {

std::string lowerCase(std::string_view text) {
    std::string s(text);
    // tolower is undefined for negative values other than EOF, so bytes above 127 go through
    // unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::set<std::string> supportedExtensions() {
    std::set<std::string> exts;
    const char* list = openmpt_get_supported_extensions();
    std::string_view rest = list ? list : "";
    while (!rest.empty()) {
        std::size_t cut = std::min(rest.find(';'), rest.size());
        if (cut > 0) exts.insert(lowerCase(rest.substr(0, cut)));
        // The last entry may have no semicolon after it, so the step is held to what is left:
        // "mod;xm" drops 4 bytes, then 2.
        rest.remove_prefix(std::min(cut + 1, rest.size()));
    }
    if (list) openmpt_free_string(list);
    return exts;
}

struct ModuleRelease {
    void operator()(openmpt_module* m) const { openmpt_module_destroy(m); }
};
using LoadedModule = std::unique_ptr<openmpt_module, ModuleRelease>;

// The song's header, names and patterns; no sample data, no walk through its subsongs.
LoadedModule loadHeaders(ByteView bytes) {
    bytes.seek(0);
    std::span<const uint8_t> data = bytes.rest();
    data = data.first(std::min(data.size(), openmptReach));
    static constexpr openmpt_module_initial_ctl controls[] = {
        {"load.skip_samples", "1"}, {"load.skip_subsongs_init", "1"}, {nullptr, nullptr}};
    int error = 0;
    return LoadedModule(openmpt_module_create_from_memory2(
        data.data(), data.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
        nullptr, &error, nullptr, controls));
}

// libopenmpt's UTF-8 text as code page 437 bytes, as a file name is shown.
std::string shownText(const char* utf8) {
    std::string text = utf8 ? cp437FromUtf8(utf8, '?') : std::string();
    if (utf8) openmpt_free_string(utf8);
    return text;
}

// One name into the next line, through the name filter and cut at 32; false once full.
bool addLine(SongTextBuffer& buf, int& line, std::string_view text) {
    // The check comes before the write, so a full buffer leaves line at mostNames + 1, where the
    // end marks then start.
    if (line > mostNames) return false;
    text = text.substr(0, BoundedString<32>::maxLength);
    writeName(buf, line++, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    return true;
}

} // namespace

bool openmptReadsExtension(std::string_view ext) {
    static const std::set<std::string> exts = supportedExtensions();
    return !ext.empty() && exts.count(lowerCase(ext)) != 0;
}

// A module that fails to load gets a blank title and keeps its channel count; the answer is true
// even then, so it never asks for more bytes.
bool probeOpenmpt(ByteView bytes, const KindInfo&, SongRecord& record) {
    std::string title(titleWidth, ' ');
    if (LoadedModule module = loadHeaders(bytes)) {
        std::string shown = shownText(openmpt_module_get_metadata(module.get(), "title"));
        std::copy_n(shown.begin(), std::min(shown.size(), titleWidth), title.begin());
        // Clamped before the cast, so 300 would become 255 and not wrap to 44.
        record.channels =
            static_cast<uint8_t>(std::clamp(openmpt_module_get_num_channels(module.get()), 0, 255));
    }
    record.title = title;
    return true;
}

void readOpenmptText(ByteView& bytes, SongTextBuffer& buf) {
    LoadedModule module = loadHeaders(bytes);
    if (!module) {
        putEndMarks(buf, writeWrapped(buf, "(not a module libopenmpt can read)"));
        return;
    }
    int line = 1;
    openmpt_module* m = module.get();
    bool room = true;
    if (const char* raw = openmpt_module_get_metadata(m, "message_raw")) {
        // Split before the text becomes code page 437, where a line break has no place.
        std::string_view rest = raw;
        while (room && !rest.empty()) {
            std::size_t cut = std::min(rest.find_first_of("\r\n"), rest.size());
            room = addLine(buf, line, cp437FromUtf8(rest.substr(0, cut), '?'));
            // A CR LF pair is one break: in "a\r\nb" cut goes from 1 to 2 and three bytes are
            // dropped, leaving "b".
            if (cut < rest.size() && rest.substr(cut, 2) == "\r\n") ++cut;
            rest.remove_prefix(std::min(cut + 1, rest.size()));
        }
        // rest points into raw, so the string is freed only after the loop.
        openmpt_free_string(raw);
    }
    for (int32_t i = 0, n = openmpt_module_get_num_samples(m); room && i < n; ++i)
        room = addLine(buf, line, shownText(openmpt_module_get_sample_name(m, i)));
    for (int32_t i = 0, n = openmpt_module_get_num_instruments(m); room && i < n; ++i)
        room = addLine(buf, line, shownText(openmpt_module_get_instrument_name(m, i)));
    putEndMarks(buf, line);
}

} // namespace bw
