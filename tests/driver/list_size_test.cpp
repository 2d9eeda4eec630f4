#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "driver/list_command.h"
#include "driver/no_terminal.h"
#include "support/harness.h"
#include "support/peak_memory.h"
#include "support/sanitizer.h"

#include "driver/list_reading.h"
#include "driver/program_run.h"
#include "formats/module_fixtures.h"
#include "model/song_record.h"
#include "model/song_text.h"

namespace bw {
namespace {

// Module i is a MOD or an XM named so that the directory's byte order differs from the list's
// (by kind, then name), with a title of its own.
std::string nameOf(int i) {
    // 7919 and 10000 share no factor, so the numbers are distinct for indexes below 10,000; from
    // there on names repeat. Index 1 gives T7919.mod and index 2 gives T5838.xm: byte order puts
    // the second first, the list's order puts the first first.
    char name[16];
    std::snprintf(name, sizeof name, "T%04d.%s", (i * 7919) % 10000, i % 2 ? "mod" : "xm");
    return name;
}

std::string titleOf(int i) {
    return "title " + std::to_string(i);
}

void writeModules(test::ProgramRun& program, int count) {
    test::Bytes mod = test::modFixture().bytes, xm = test::xmFixture().bytes;
    for (int i = 0; i < count; ++i) {
        test::Bytes& b = i % 2 ? mod : xm;
        std::string title = titleOf(i);
        // Padding to the 20 bytes of the title field overwrites all of the title left by the
        // fixture or the previous pass. The field starts at byte 0 in a MOD and at byte 17 in an
        // XM.
        title.resize(20, ' ');
        b.put(i % 2 ? 0 : 17, title);
        program.modules.write(nameOf(i), b.str());
    }
}

// How far the resident size rises while the directory is listed.
long listGrowthKb(test::ProgramRun& program) {
    std::filesystem::current_path(program.modules.path());
    return test::peakGrowthKb([&] {
        test::TestOs os;
        os.exePath = (program.programDir() / "blurbwright").string();
        NoTerminal terminal;
        std::FILE* out = std::fopen("/dev/null", "w");
        Program p(os, terminal);
        listModules(p, ListForm::tsv, out);
    });
}

constexpr int manyFiles = 5000, fewFiles = 50;

TEST(ListSize, FiveThousandFilesComeInTheOrderOfTheList) {
    test::ProgramRun program;
    program.writeDefaultSettings();
    writeModules(program, manyFiles);

    test::RunResult r = program.run({"--list"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = test::linesOf(r.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(manyFiles));

    std::vector<int> order(manyFiles);
    for (int i = 0; i < manyFiles; ++i) order[i] = i;
    // Turns T7919.mod into MOD.T7919, so that comparing plain strings sorts by kind first. The
    // numbers have a fixed width of four digits, so their byte order is also their numeric order.
    auto key = [](int i) {
        std::string n = nameOf(i);
        std::size_t dot = n.find('.');
        std::string ext = n.substr(dot + 1), base = n.substr(0, dot);
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return ext + "." + base;
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    for (int k = 0; k < manyFiles; ++k) {
        std::vector<std::string> fields = test::tsvFields(lines[k]);
        ASSERT_EQ(fields.size(), 6u) << lines[k];
        ASSERT_EQ(fields[0], nameOf(order[k])) << "line " << k + 1;
        ASSERT_EQ(fields[4], titleOf(order[k])) << "line " << k + 1;
    }
}

TEST(ListSize, FiveThousandFilesTakeLittleMemory) {
    if (test::addressSanitizer)
        GTEST_SKIP() << "AddressSanitizer keeps freed memory back, so the peak says nothing here";
    test::ProgramRun small, large;
    small.writeDefaultSettings();
    large.writeDefaultSettings();
    writeModules(small, fewFiles);
    writeModules(large, manyFiles);
    // What 4,950 more files cost at the peak, beside what holding a record for each of them
    // would take (their song texts would take more again): only their names are held.
    long fewKb = listGrowthKb(small), manyKb = listGrowthKb(large);
    ASSERT_GE(fewKb, 0);
    ASSERT_GE(manyKb, 0);
    const long recordsKb = static_cast<long>((manyFiles - fewFiles) * sizeof(SongRecord) / 1024);
    std::printf("peak grows by %ld KiB listing %d files, %ld KiB for %d; for the difference the "
                "records alone would take %ld KiB\n",
                manyKb, manyFiles, fewKb, fewFiles, recordsKb);
    EXPECT_LT(manyKb - fewKb, recordsKb);
}

} // namespace
} // namespace bw
