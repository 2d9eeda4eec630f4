/*
 * Builds the word lists an archiver is run with, works out which archive it will write, and looks
 * the program up in PATH. Settings text goes through splitWords; the name handed over and the name
 * looked for afterwards both start from baseName, so they stay in step. Only findProgram asks the
 * system anything; the rest is plain string work.
 */
#include "output/archiver_command.h"
#include "file_id_diz/diz_writing.h"
#include "platform/program_exit.h"

namespace bw {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string asFileArgument(const std::string& name) {
    return !name.empty() && name[0] == '-' ? "./" + name : name;
}

} // namespace

std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    // inWord is kept apart from the word's text, so a run of blanks gives no word while "" gives
    // an empty one. Quotes may sit inside a word: -a"b c"d becomes the single word -ab cd. An
    // unclosed quote takes everything to the end.
    bool inWord = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true; // "" alone is an empty word
        } else if (isBlank(c) && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

std::string baseName(const std::string& realName) {
    auto dot = realName.rfind('.');
    // A leading point starts the name rather than an extension.
    if (dot == std::string::npos || dot == 0) return realName;
    return realName.substr(0, dot);
}

std::string_view archiveExtension(std::string_view program) {
    // Without a '/', rfind gives npos, and npos + 1 wraps to 0, so the whole string is the file
    // name.
    std::string_view file = program.substr(program.rfind('/') + 1);
    if (file == "zip") return ".zip";
    if (file == "7z" || file == "7za" || file == "7zr") return ".7z";
    if (file == "lha") return ".lzh";
    if (file == "arj") return ".arj";
    if (file == "rar") return ".rar";
    return "";
}

std::string archiveName(std::string_view program, const std::string& realName) {
    std::string base = baseName(realName);
    // With zip, song.mod is handed over as song, but my.song.mod as my.song.zip. For an unknown
    // archiver the extension is empty and my.song stays.
    if (base.find('.') != std::string::npos) base += archiveExtension(program);
    return base;
}

std::string archiveFile(std::string_view program, const std::string& realName) {
    std::string_view extension = archiveExtension(program);
    // Given a plain base, the archiver adds its extension itself.
    return extension.empty() ? "" : baseName(realName) + std::string(extension);
}

std::string packedArchive(std::string_view program, const std::string& realName) {
    std::string known = archiveFile(program, realName);
    return known.empty() ? archiveName(program, realName) : known;
}

std::vector<std::string> archiverArguments(std::string_view program, std::string_view options,
                                           std::string_view tail, const std::string& realName) {
    std::vector<std::string> args = splitWords(options);
    args.push_back(asFileArgument(archiveName(program, realName)));
    args.push_back(asFileArgument(realName));
    args.push_back(fileIdDiz);
    for (auto& word : splitWords(tail)) args.push_back(std::move(word));
    return args;
}

std::vector<std::string> dizIntoArchiveArguments(std::string_view options, std::string_view tail,
                                                 const std::string& archive) {
    std::vector<std::string> args = splitWords(options);
    args.push_back(asFileArgument(archive));
    args.push_back(fileIdDiz);
    for (auto& word : splitWords(tail)) args.push_back(std::move(word));
    return args;
}

FoundProgram findProgram(Os& os, const std::string& program) {
    if (program.empty()) return {"", OsError::ofDos(dos::fileNotFound)};
    // Not checked here: a path that cannot be run shows up only when it is started.
    if (program.find('/') != std::string::npos) return {program, {}};
    std::string path = os.getEnv("PATH");
    OsError reason = OsError::ofDos(dos::fileNotFound);
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find(':', start);
        std::string dir = path.substr(start, end == std::string::npos ? end : end - start);
        // Empty and relative entries name the current directory, which holds files from
        // anywhere: they are not searched.
        if (!dir.empty() && dir[0] == '/') {
            std::string candidate = dir.back() == '/' ? dir + program : dir + "/" + program;
            OsError access = os.programAccess(candidate);
            if (!access) return {candidate, {}};
            // Remembered while the search goes on: a later directory may still hold one that runs,
            // and a later "not found" does not overwrite the denial.
            if (access.dosCode() == dos::accessDenied) reason = access;
        }
        // Tested after the entry was tried, since the last one has no colon behind it; an empty
        // PATH ends here too.
        if (end == std::string::npos) return {"", reason};
        start = end + 1;
    }
}

} // namespace bw
