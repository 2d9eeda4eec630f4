#pragma once

#include <cstdint>
#include <string>

namespace bw {

// Why an operating system service failed: nothing (it did not), an errno value, a DOS error
// code, a file that is there but is not a regular file, or a directory that is not the user's.
class [[nodiscard]] OsError {
  public:
    enum class Kind : uint8_t { none, errnoValue, dosCode, notRegularFile, notYours };

    constexpr OsError() = default;
    static constexpr OsError ofErrno(int err) {
        return err == 0 ? OsError() : OsError(Kind::errnoValue, err);
    }
    static constexpr OsError ofDos(int code) {
        return code == 0 ? OsError() : OsError(Kind::dosCode, code);
    }
    static constexpr OsError notRegular() { return OsError(Kind::notRegularFile, 0); }
    // A directory of the program's that another user owns or that is a symbolic link.
    static constexpr OsError notYours() { return OsError(Kind::notYours, 0); }

    constexpr explicit operator bool() const { return kind_ != Kind::none; }
    constexpr Kind kind() const { return kind_; }
    // The errno value held, 0 for every other kind.
    constexpr int errnoValue() const { return kind_ == Kind::errnoValue ? code_ : 0; }
    constexpr bool is(int err) const { return errnoValue() == err && err != 0; }
    // The DOS code of the runtime error report, converted when errno is held.
    int dosCode() const;
    // The reason in a few words, as the user reads it.
    std::string text() const;
    constexpr bool operator==(const OsError&) const = default;

  private:
    constexpr OsError(Kind kind, int code) : kind_(kind), code_(code) {}
    Kind kind_ = Kind::none;
    int code_ = 0;
};

} // namespace bw
