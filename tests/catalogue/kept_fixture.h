#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/kept_descriptions.h"
#include "editor/edit_mode.h"
#include "support/harness.h"

namespace bw::test {

namespace fs = std::filesystem;

struct Typed {
    std::string author, style = " ", comment = " ", date = " ";
};

// A directory of modules with a table entry and a blank record per file, and the state
// directory of the harness.
class KeptDescriptions : public ::testing::Test {
  protected:
    // Writes the files into the current directory (a name twice gives two entries of one
    // file, as two patterns do).
    void addFiles(const std::vector<std::string>& names) { addFiles(h.p(), names); }
    void addFiles(Program& p, const std::vector<std::string>& names) {
        for (const auto& name : names) {
            if (!fs::exists(name)) std::ofstream(name) << "module bytes";
            int k = ++p.state.fileCount;
            p.table.resize(k);
            p.table[k] = FileEntry{};
            p.table[k].realName = name;
            SongRecord r;
            r.realName = name;
            p.records.push_back(r);
        }
        p.state.currentIndex = 1;
    }
    // Types the four fields of file k and stores them, as edit mode does.
    void store(int k, const Typed& t) { store(h.p(), k, t); }
    void store(Program& p, int k, const Typed& t) {
        p.state.currentIndex = k;
        // As moving to the file puts the record into the fields.
        const SongRecord& r = p.current();
        p.editFields[1].loaded = r.author.view();
        p.editFields[2].loaded = r.style.view();
        p.editFields[3].loaded = r.comment.view();
        p.editFields[4].loaded = r.date.view();
        p.editFields[1].text = t.author;
        p.editFields[2].text = t.style;
        p.editFields[3].text = t.comment;
        p.editFields[4].text = t.date;
        storeEditFields(p);
    }
    // A program started anew in the directory, its records given their kept descriptions.
    std::unique_ptr<Program> restarted(const std::vector<std::string>& names) {
        auto p = std::make_unique<Program>(h.os, h.terminal);
        addFiles(*p, names);
        restoreKeptDescriptions(*p);
        return p;
    }
    std::string keptPath() { return keptFilePath(h.os, h.modules.path().string()); }
    std::string kept() { return fileText(keptPath()); }
    static std::string fileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string stateDir() { return fs::path(keptPath()).parent_path().string(); }
    void writeKept(const std::string& bytes) {
        fs::create_directories(fs::path(keptPath()).parent_path());
        std::ofstream(keptPath(), std::ios::binary) << bytes;
    }
    std::string header() {
        return "Blurbwright descriptions of " + h.modules.path().string() + "\n";
    }

    Harness h;
};

} // namespace bw::test
