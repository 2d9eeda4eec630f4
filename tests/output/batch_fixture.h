#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "output/batch.h"
#include "platform/program_exit.h"
#include "support/add_file.h"
#include "support/harness.h"
#include "support/program_end.h"

namespace bw::test {

inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An archiver body that packs the module and FILE_ID.DIZ (the two words before FILE_ID.DIZ
// are the archive and the module) into a zip of exactly the archive's name, as an archiver
// that adds no extension would; where the archive's name is the module's it packs nothing.
inline const std::string packsIntoArchive =
    "for a; do [ \"$a\" = FILE_ID.DIZ ] && break; b=$m; m=$a; done\n"
    "[ \"$b\" = \"$m\" ] || { zip -q -X \"$b.zip\" \"$m\" FILE_ID.DIZ && mv \"$b.zip\" \"$b\"; }";

// A program over a directory of modules, marked by hand, with archivers written as shell
// scripts into a bin directory that is the whole PATH.
class BatchTest : public ::testing::Test {
  protected:
    BatchTest() {
        bin = h.configDir / "bin";
        std::filesystem::create_directories(bin);
        argsLog = h.configDir / "args.log";
        dizLog = h.configDir / "diz.log";
        h.os.env["PATH"] = bin.string();
        useArchiver("fakearc", packsIntoArchive);
    }

    // A module file and its table entry and record; the record's author names the file.
    void addModule(const std::string& realName, TagMark tag) {
        h.modules.write(realName, "module bytes of " + realName);
        addFile(h.p(), realName, tag);
        SongRecord& r = h.p().records.back();
        r.title = "Title of " + realName;
        r.author = "Author of " + realName;
    }
    void addModules(std::initializer_list<TagMark> tags) {
        int n = 0;
        for (TagMark t : tags) addModule("song" + std::to_string(++n) + ".mod", t);
    }
    // No file listed, for the next case to add its own.
    void forgetFiles() {
        h.p().records.clear();
        h.p().state.fileCount = 0;
        h.p().state.currentIndex = 0;
    }

    // An archiver that logs its arguments and the FILE_ID.DIZ it finds, then runs `body`.
    void writeArchiver(const std::string& name, const std::string& body) {
        std::filesystem::path file = bin / name;
        std::ofstream(file) << "#!/bin/sh\n"
                            << "printf 'RUN\\0' >> '" << argsLog.string() << "'\n"
                            << "printf '%s\\0' \"$@\" >> '" << argsLog.string() << "'\n"
                            << "{ cat FILE_ID.DIZ; printf '\\0'; } >> '" << dizLog.string() << "'\n"
                            << body << "\n";
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    void useArchiver(const std::string& name, const std::string& body,
                     const std::string& options = "-a", const std::string& tail = "") {
        writeArchiver(name, body);
        h.p().settings.archiverProgram = name;
        h.p().settings.archiverOptions = options;
        h.p().settings.archiverTail = tail;
    }

    // Each run's argument vector, in order.
    std::vector<std::vector<std::string>> runs() const {
        std::vector<std::vector<std::string>> all;
        for (const auto& word : split(fileBytes(argsLog))) {
            if (word == "RUN")
                all.emplace_back();
            else if (!all.empty())
                all.back().push_back(word);
        }
        return all;
    }
    // The FILE_ID.DIZ each run found.
    std::vector<std::string> dizSeen() const { return split(fileBytes(dizLog)); }

    std::vector<std::string> recordFiles() const {
        std::vector<std::string> names;
        for (const auto& r : program().records) names.push_back(r.realName);
        return names;
    }
    bool exists(const std::string& name) const { return h.modules.exists(name); }

    // Gives a program over another Os the harness's settings, files and marks.
    void takeMarks(Program& p) const {
        p.settings = h.program->settings;
        p.table = h.program->table;
        p.records = h.program->records;
        p.state.fileCount = h.program->state.fileCount;
    }

    // Runs the batch; the ProgramExit it ends with, or none when it returned.
    std::optional<ProgramExit> batch() {
        return endOf(h.p(), [&] { executeBatch(h.p()); });
    }

    static std::vector<std::string> split(const std::string& text) {
        std::vector<std::string> words;
        std::size_t start = 0, end;
        while ((end = text.find('\0', start)) != std::string::npos) {
            words.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return words;
    }
    const Program& program() const { return *h.program; }

    Harness h;
    std::filesystem::path bin, argsLog, dizLog;
};

} // namespace bw::test
