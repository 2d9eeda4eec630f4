/*
 * Checks the error value the system services hand back, built from an errno, from a DOS code or
 * from one of the named refusals. A table sends each kind of failure through the conversion to
 * bool, the DOS code and the text. The second test covers zero and keeps errno numbers and DOS
 * numbers apart.
 */
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/os.h"

namespace bw {
namespace {

// The code a runtime error report gives and the reason a message shows, for each kind of
// failure the system services report.
TEST(OsError, EachFailureGivesItsDosCodeAndItsText) {
    // The errno rows take their text from strerror in the same process, so they hold whatever
    // wording the C library uses.
    const struct {
        const char* name;
        OsError error;
        int dosCode;
        std::string text;
    } cases[] = {
        {"no such file", OsError::ofErrno(ENOENT), dos::fileNotFound, std::strerror(ENOENT)},
        {"no such directory", OsError::ofErrno(ENOTDIR), dos::pathNotFound, std::strerror(ENOTDIR)},
        {"too many open files", OsError::ofErrno(EMFILE), dos::tooManyOpenFiles,
         std::strerror(EMFILE)},
        {"read-only file system", OsError::ofErrno(EROFS), dos::accessDenied, std::strerror(EROFS)},
        {"a directory", OsError::ofErrno(EISDIR), dos::accessDenied, std::strerror(EISDIR)},
        {"full disk", OsError::ofErrno(ENOSPC), dos::writeError, std::strerror(ENOSPC)},
        {"quota", OsError::ofErrno(EDQUOT), dos::writeError, std::strerror(EDQUOT)},
        {"taken name", OsError::ofErrno(EEXIST), dos::alreadyExists, std::strerror(EEXIST)},
        {"disk error", OsError::ofErrno(EIO), dos::readError, std::strerror(EIO)},
        {"a DOS code", OsError::ofDos(dos::accessDenied), dos::accessDenied, "DOS error 5"},
        {"a pipe or a device", OsError::notRegular(), dos::accessDenied, "not a regular file"},
        {"another user's directory", OsError::notYours(), dos::accessDenied, "not yours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.error);
        EXPECT_EQ(c.error.dosCode(), c.dosCode);
        // Several errnos share one DOS code, as EROFS and EISDIR both give accessDenied, so the
        // text is what still tells them apart.
        EXPECT_EQ(c.error.text(), c.text);
    }
}

TEST(OsError, ZeroIsNoFailureWhicheverWayItCame) {
    for (OsError none : {OsError(), OsError::ofErrno(0), OsError::ofDos(0)}) {
        EXPECT_FALSE(none);
        EXPECT_EQ(none.dosCode(), 0);
        EXPECT_EQ(none.text(), "");
    }
    // A DOS code never reads as the errno of the same number.
    EXPECT_FALSE(OsError::ofDos(ENOENT).is(ENOENT));
    // Made from an errno, the same number does match, so the check above turns on where the number
    // came from.
    EXPECT_TRUE(OsError::ofErrno(ENOENT).is(ENOENT));
}

} // namespace
} // namespace bw
