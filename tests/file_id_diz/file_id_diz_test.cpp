/*
 * Checks the text made for a FILE_ID.DIZ, its reading back and the creation of the file.
 * fileIdDizText turns a SongRecord into bytes, readFileIdDiz turns such bytes back into author,
 * style, comment and date, and clearBlankFields brings a record to the form in which the two
 * agree. The last tests call writeFileIdDiz on a real directory or on an Os that reports failure,
 * and catch ProgramExit, the exception by which a failed step ends the program.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "file_id_diz/described_record.h"
#include "file_id_diz/diz_reading.h"
#include "file_id_diz/diz_writing.h"
#include "platform/program_exit.h"
#include "support/harness.h"

namespace bw {
namespace {

// The title is padded to 32 characters, here 11 and 21 blanks, and the channels take at least two
// digits, so 4 is written as 04.
const std::string nightDriveLine = "MOD<04>: \"Night Drive                     \"\r\n";

// Fills the fields behind each optional line, so a case can blank one of them and show which part
// of the text goes with it.
SongRecord nightDrive() {
    SongRecord r;
    r.name = "NIGHT";
    r.ext = "MOD";
    r.realName = "night.mod";
    r.channels = 4;
    r.title = "Night Drive";
    r.author = "A. Composer";
    r.style = "Trance";
    r.date = "01-15-96";
    r.comment = "Enjoy";
    return r;
}

// Fields not set here keep the defaults of SongRecord, which are written as 00 channels and a
// title of 32 blanks.
SongRecord fresh() {
    SongRecord r;
    r.name = "SONG";
    r.ext = "MOD";
    r.realName = "song.mod";
    return r;
}

// Varies only what the first line shows. 9 channels give <09> and 128 give <128>, so the line is
// one character longer from 100 channels on.
SongRecord fresh(uint8_t channels, std::string_view title) {
    SongRecord r = fresh();
    r.channels = channels;
    r.title = title;
    return r;
}

TEST(FileIdDizText, BytesForEachShapeOfRecord) {
    // Up to three lines follow the first, each indented by nine blanks: the author, the date, then
    // style and comment together with nine blanks between them. An invisible author, style or
    // comment is left out, and the date goes out only with a style. A comment ends its line with
    // CR LF, while a style alone ends the text at its own last byte.
    const struct {
        const char* what;
        SongRecord record;
        std::string bytes;
    } cases[] = {
        {"the full example", nightDrive(),
         nightDriveLine + "         By A. Composer\r\n"
                          "         Released : 01-15-96\r\n"
                          "         Trance         Enjoy\r\n"},
        {"never edited: one line", fresh(), "MOD<00>: \" " + std::string(31, ' ') + "\"\r\n"},
        {"channels 9", fresh(9, ""), "MOD<09>: \"" + std::string(32, ' ') + "\"\r\n"},
        {"channels 10", fresh(10, "T"), "MOD<10>: \"T" + std::string(31, ' ') + "\"\r\n"},
        {"channels 128", fresh(128, "T"), "MOD<128>: \"T" + std::string(31, ' ') + "\"\r\n"},
        {"channels 255", fresh(255, "T"), "MOD<255>: \"T" + std::string(31, ' ') + "\"\r\n"},
        {"a title of 32 with a quote",
         [] {
             auto r = fresh();
             // The quotes inside the title are not escaped and no padding is added, so the title's
             // end can be told only by its width of 32, not by the next quote.
             r.title = "\"Quoted\" and exactly 32 chars!!!";
             return r;
         }(),
         "MOD<00>: \"\"Quoted\" and exactly 32 chars!!!\"\r\n"},
        {"empty ext",
         [] {
             auto r = fresh();
             r.ext = "";
             r.title = "T";
             return r;
         }(),
         "<00>: \"T" + std::string(31, ' ') + "\"\r\n"},
        {"blank-only author, style and comment",
         [] {
             // Blanks, a tab and the byte 0xFF all count as invisible. The date 01-15-96 goes with
             // the style, which leaves the first line alone.
             auto r = nightDrive();
             r.author = "   ";
             r.style = "\t";
             r.comment = "\xFF \xFF";
             return r;
         }(),
         nightDriveLine},
        {"code page 437 letters and shapes alone are written",
         [] {
             auto r = nightDrive();
             r.author = "\x8F\x8E\x99";
             r.style = "\xB0\xB1\xB2\xDB";
             r.comment = "\x80";
             return r;
         }(),
         nightDriveLine + "         By \x8F\x8E\x99\r\n"
                          "         Released : 01-15-96\r\n"
                          "         \xB0\xB1\xB2\xDB         \x80\r\n"},
        {"an author with blanks around a visible byte is kept whole",
         [] {
             // Nothing is trimmed: the blank after By and the author's own two make three before
             // the x, and two more follow it. The empty style keeps the date out.
             auto r = nightDrive();
             r.author = "  x  ";
             r.style = "";
             r.comment = "";
             return r;
         }(),
         nightDriveLine + "         By   x  \r\n"},
        {"code page 437 bytes go out as stored",
         [] {
             auto r = nightDrive();
             r.author = "J\x94rg \xCD\xCD";
             r.style = "";
             r.comment = "";
             return r;
         }(),
         nightDriveLine + "         By J\x94rg \xCD\xCD\r\n"},
        {"style without comment ends the file on the style",
         [] {
             auto r = nightDrive();
             // One blank counts as no comment, so no CR LF follows Trance.
             r.comment = " ";
             return r;
         }(),
         nightDriveLine + "         By A. Composer\r\n"
                          "         Released : 01-15-96\r\n"
                          "         Trance"},
        {"style with the date never edited",
         [] {
             auto r = nightDrive();
             r.author = "";
             // A blank date does not drop its line. The label's own blank and the date's blank
             // stand together before the CR LF.
             r.date = " ";
             r.comment = "";
             return r;
         }(),
         nightDriveLine + "         Released :  \r\n"
                          "         Trance"},
        {"date without style: no date anywhere",
         [] {
             auto r = nightDrive();
             // The comment now has the last line to itself, after the same nine blanks. Its CR LF
             // and the lack of a Released line tell it from a style alone.
             r.author = " ";
             r.style = " ";
             return r;
         }(),
         nightDriveLine + "         Enjoy\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fileIdDizText(c.record), c.bytes);
        // And what was written reads back as the record's fields, as a packed module's does
        // (a file of no kind is never a packed module).
        if (c.record.ext.empty()) continue;
        // The reader is told the kind it must find at the start of the first line, here the
        // record's ext.
        auto fields = readFileIdDiz(c.bytes, c.record.ext.view());
        // An assertion, not an expectation, because the lines below dereference the result.
        ASSERT_TRUE(fields);
        // A field of blanks is not written and comes back empty, so the copy is cleared before the
        // comparison: an author of three blanks has to match "".
        SongRecord cleared = c.record;
        clearBlankFields(cleared);
        EXPECT_EQ(fields->author, cleared.author.view());
        EXPECT_EQ(fields->style, cleared.style.view());
        EXPECT_EQ(fields->comment, cleared.comment.view());
        // Without a style the reader gives one blank as the date, even where the record held
        // 01-15-96.
        EXPECT_EQ(fields->date, cleared.style.empty() ? " " : cleared.date.view());
    }
}

TEST(FileIdDizText, FirstLineIs43CharactersForThreeLetterExtAndTwoDigitChannels) {
    std::string text = fileIdDizText(nightDrive());
    // MOD<04>: and its opening quote take 10 characters, the title 32 and the closing quote 1,
    // which puts the CR LF at position 43.
    EXPECT_EQ(text.find("\r\n"), 43u);
}

// What the writer writes for a packed module comes back field for field, in every shape the
// writer gives it: the style and comment sharing a line, each alone, none at all.
TEST(FileIdDizReading, GivesBackWhatTheWriterWrote) {
    // Some records are awkward on purpose. Fields that begin with By or Released look like labels,
    // so the reader has to go by position. An empty date beside a style must come back empty, not
    // as the single blank that stands for no date.
    const SongRecord cases[] = {
        described("Purple Motion", "Techno", "Assembly 93", "07/30/93"),
        described("Purple Motion", "", "", " "),
        described("", "Chip", "", "12/24/26"),
        described("", "", "Just a comment", " "),
        described("", "Chip", "with a comment", " "),
        described("A. Composer", "Trance", "", " ", 4),
        described("  spaced  author", "Style  ends  in blanks  ", "", "1/2/3", 128),
        described("", "", "  comment  ", " "),
        described("", "", "", " ", 0),
        described("Someone", "Chip", "", ""),
        described("By nobody", "Released : x", "Released : y", "01/01/99", 10),
    };
    for (const auto& r : cases) {
        const std::string text = fileIdDizText(r);
        SCOPED_TRACE(text);
        // The records have ZIP as ext and XM as memberKind. A packed module is written under its
        // member's kind, so XM is what the reader must be given.
        auto fields = readFileIdDiz(text, "XM");
        ASSERT_TRUE(fields);
        SongRecord cleared = r;
        clearBlankFields(cleared);
        EXPECT_EQ(fields->author, cleared.author.view());
        EXPECT_EQ(fields->style, cleared.style.view());
        EXPECT_EQ(fields->comment, cleared.comment.view());
        // The date goes out only with a style.
        EXPECT_EQ(fields->date, cleared.style.empty() ? " " : cleared.date.view());
    }
}

TEST(FileIdDizReading, AnyOtherFormIsNotRead) {
    // A full text, first shown to be readable, from which the altered forms are cut. Its first
    // line is 42 characters, one less than with MOD, so substr(0, 44) is that line with its CR LF,
    // while substr(6) drops XM<12>.
    const std::string written = fileIdDizText(described("Someone", "Chip", "Hello", "01/02/03"));
    ASSERT_TRUE(readFileIdDiz(written, "XM"));
    const std::string forms[] = {
        written + "\r\n",                                       // a line end more
        written.substr(0, written.size() - 1),                  // a byte less
        "MOD" + written.substr(2),                              // another kind than the member's
        "XM<5>" + written.substr(6),                            // channels not as the writer writes
        "XM<012>" + written.substr(6),                          //
        "XM<12>: \"Velvet Circuit\"\r\n",                       // a title not 32 wide
        "Velvet Circuit by Someone\r\n",                        // a scene archive's own text
        "",                                                     //
        written.substr(0, 44) + "        By Someone\r\n",       // eight blanks, not nine
        written + "         another line\r\n",                  // a line the writer never writes
        fileIdDizText(described("Someone", "", "", " ")) + "x", // a byte after the last line
    };
    for (const auto& text : forms) EXPECT_FALSE(readFileIdDiz(text, "XM")) << text;
}

TEST(ClearBlankFields, EmptiesOnlyInvisibleAuthorStyleAndCommentInTheRecord) {
    SongRecord r = nightDrive();
    r.author = "   ";
    r.style = "\xFF\xFF";
    // 0xFE is visible and 0xFF is not, so this comment stays whole while the style above is
    // emptied.
    r.comment = "\x80\xFE";
    r.title = " ";
    r.date = " ";
    clearBlankFields(r);
    EXPECT_EQ(r.author, "");
    EXPECT_EQ(r.style, "");
    EXPECT_EQ(r.comment, "\x80\xFE");
    EXPECT_EQ(r.title, " ");
    EXPECT_EQ(r.date, " ");
}

TEST(WriteFileIdDiz, WritesTheBytesAndEmptiesBlankFieldsInTheRecord) {
    test::Harness h;
    SongRecord r = nightDrive();
    r.author = "   ";
    // The record is passed to be changed: the blank author is missing from the file and is also
    // emptied in r, which the last check sees.
    writeFileIdDiz(h.p().os, r);
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ"), nightDriveLine + "         Released : 01-15-96\r\n"
                                                              "         Trance         Enjoy\r\n");
    EXPECT_EQ(r.author, "");
}

// The batch makes the name free first; the writer itself never opens what is there.
TEST(WriteFileIdDiz, NeverWritesOverOrThroughWhatHoldsTheName) {
    test::Harness h;
    h.modules.write("other.txt", "keep me");
    // The target is relative and resolves beside the link. Writing through the link would change
    // other.txt, and replacing the link would leave a plain file; the two checks at the end catch
    // either.
    std::filesystem::create_symlink("other.txt", h.modules.path() / "FILE_ID.DIZ");
    SongRecord r = fresh();
    try {
        writeFileIdDiz(h.p().os, r);
        // Reached only if the writer returns. FAIL leaves the test at once, so the checks on the
        // files are skipped.
        FAIL() << "the program went on";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.lines.at(0).text, "Runtime error 80 at creating FILE_ID.DIZ.");
    }
    EXPECT_EQ(h.modules.read("other.txt"), "keep me");
    EXPECT_TRUE(std::filesystem::is_symlink(h.modules.path() / "FILE_ID.DIZ"));
}

// An Os whose FILE_ID.DIZ cannot be written, as on a full disk or a read-only directory.
class FailingWriteOs : public test::TestOs {
  public:
    // Ignores its arguments and hands back the prepared result, so a failure of any step can be
    // played without bringing it about on disk.
    WriteResult writeNewFile(const std::string&, std::string_view) override { return failure; }
    WriteResult failure;
};

TEST(WriteFileIdDiz, AFailedStepEndsTheProgramWithTheRuntimeErrorReport) {
    // The failed step chooses the wording (writing, creating or closing) and the DOS error gives
    // the number: writeError is 101 and accessDenied is 5.
    const struct {
        WriteResult failure;
        const char* report;
    } cases[] = {
        {{WriteResult::write, OsError::ofDos(dos::writeError)},
         "Runtime error 101 at writing FILE_ID.DIZ."},
        {{WriteResult::create, OsError::ofDos(dos::accessDenied)},
         "Runtime error 5 at creating FILE_ID.DIZ."},
        {{WriteResult::close, OsError::ofDos(dos::writeError)},
         "Runtime error 101 at closing FILE_ID.DIZ."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        test::TempDir dir;
        FailingWriteOs os;
        os.failure = c.failure;
        ScriptedTerminal terminal;
        // The Program is built by hand so that it runs on the failing Os.
        Program p(os, terminal);
        SongRecord r = fresh();
        try {
            writeFileIdDiz(p.os, r);
            FAIL() << "the program went on";
        } catch (const ProgramExit& e) {
            // The program's exit code is the same DOS number that the report names.
            EXPECT_EQ(e.code, c.failure.error.dosCode());
            // Must hold before the next line takes the first element.
            ASSERT_EQ(e.lines.size(), 1u);
            EXPECT_EQ(e.lines[0].text, c.report);
            EXPECT_TRUE(e.toStderr);
        }
    }
}

} // namespace
} // namespace bw
