#include "batch_fixture.h"

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

#include "output/file_id_diz.h"

namespace bw::test {
namespace {

using Words = std::vector<std::string>;

// Standard output of a program run from an argument vector.
std::string capture(const Words& argv) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, n);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return out;
}

// The names an archive holds, one a line.
Words archiveNames(const std::string& archive) {
    Words names;
    std::string text = capture({"unzip", "-Z1", archive});
    std::size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string archived(const std::string& archive, const std::string& member) {
    return capture({"unzip", "-p", archive, member});
}

class ZipBatch : public BatchTest {
  protected:
    void SetUp() override {
        if (access("/usr/bin/zip", X_OK) != 0 || access("/usr/bin/unzip", X_OK) != 0)
            GTEST_SKIP() << "zip is not installed";
        h.os.env["PATH"] = "/usr/local/bin:/usr/bin:/bin";
        h.p().settings.archiverProgram = "zip";
        h.p().settings.archiverOptions = "-q";
        h.p().settings.archiverTail = "";
    }
    std::vector<std::string> directory() const {
        Words names;
        for (const auto& e : std::filesystem::directory_iterator(h.modules.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ZipBatch, PacksEachModuleWithItsDescriptionAndDeletesOnlyMark2) {
    addModule("keep.mod", tagCompress);
    addModule("drop.s3m", tagCompressDelete);
    h.p().records[0].style = "Chip";
    h.p().records[1].comment = "Bye";
    EXPECT_FALSE(batch());
    EXPECT_EQ(directory(), (Words{"drop.zip", "keep.mod", "keep.zip"}));
    EXPECT_EQ(archiveNames("keep.zip"), (Words{"keep.mod", "FILE_ID.DIZ"}));
    EXPECT_EQ(archiveNames("drop.zip"), (Words{"drop.s3m", "FILE_ID.DIZ"}));
    const std::string pad(15, ' ');
    EXPECT_EQ(archived("keep.zip", "FILE_ID.DIZ"), "MOD<00>: \"Title of keep.mod" + pad +
                                                       "\"\r\n"
                                                       "         By Author of keep.mod\r\n"
                                                       "         Released :  \r\n"
                                                       "         Chip");
    EXPECT_EQ(archived("drop.zip", "FILE_ID.DIZ"), "S3M<00>: \"Title of drop.s3m" + pad +
                                                       "\"\r\n"
                                                       "         By Author of drop.s3m\r\n"
                                                       "         Bye\r\n");
    EXPECT_EQ(archived("drop.zip", "drop.s3m"), "module bytes of drop.s3m");
    EXPECT_EQ(recordFiles(), (Words{"keep.mod"}));
}

TEST_F(ZipBatch, NamesThatLookLikeOptionsOrShellCodeArePackedAsFiles) {
    addModule("-rf.mod", tagCompressDelete);
    addModule("a;b $(x).mod", tagCompressDelete);
    addModule("keep.mod", tagNone);
    EXPECT_FALSE(batch());
    EXPECT_EQ(directory(), (Words{"-rf.zip", "a;b $(x).zip", "keep.mod"}));
    EXPECT_EQ(archiveNames("./-rf.zip"), (Words{"-rf.mod", "FILE_ID.DIZ"}));
    EXPECT_EQ(archiveNames("a;b $(x).zip"), (Words{"a;b $(x).mod", "FILE_ID.DIZ"}));
    EXPECT_EQ(archived("a;b $(x).zip", "a;b $(x).mod"), "module bytes of a;b $(x).mod");
}

TEST_F(ZipBatch, ZipThatMovesTheFilesLeavesNothingBehind) {
    h.p().settings.archiverOptions = "-q -m";
    addModule("one.xm", tagCompressDelete);
    addModule("two.xm", tagCompress);
    EXPECT_FALSE(batch());
    EXPECT_EQ(directory(), (Words{"one.zip", "two.zip"}));
    EXPECT_EQ(archiveNames("two.zip"), (Words{"two.xm", "FILE_ID.DIZ"}));
    EXPECT_TRUE(h.terminal.messages.empty());
}

TEST_F(ZipBatch, AZipErrorKeepsTheModule) {
    h.p().settings.archiverOptions = "-q --no-such-option";
    addModule("bad.mod", tagCompressDelete);
    h.terminal.key(' ');
    EXPECT_FALSE(batch());
    ASSERT_EQ(h.terminal.messages.size(), 2u);
    EXPECT_EQ(h.terminal.messages[0].rfind("zip failed with exit code ", 0), 0u);
    EXPECT_EQ(h.terminal.messages[1], "Press any key to go on.");
    EXPECT_TRUE(exists("bad.mod"));
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
    EXPECT_EQ(recordFiles(), (Words{"bad.mod"}));
}

} // namespace
} // namespace bw::test
