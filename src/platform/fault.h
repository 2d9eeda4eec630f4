#pragma once

#include <optional>
#include <string>
#include <utility>

namespace bw {

// Why a step above the operating system failed, in the words a message shows: what failed
// (may be empty where the caller names it) and why. A default Fault is no fault.
class [[nodiscard]] Fault {
  public:
    Fault() = default;
    explicit Fault(std::string why) : why_(std::move(why)) {}
    Fault(std::string what, std::string why) : what_(std::move(what)), why_(std::move(why)) {}

    explicit operator bool() const { return !why_.empty(); }
    const std::string& what() const { return what_; }
    const std::string& why() const { return why_; }
    // "what: why", or the reason alone.
    std::string text() const { return what_.empty() ? why_ : what_ + ": " + why_; }

  private:
    std::string what_, why_;
};

// A value, or the fault that kept it from being had.
template <class T> class [[nodiscard]] Outcome {
  public:
    Outcome(T value) : value_(std::move(value)) {}
    Outcome(Fault fault) : fault_(std::move(fault)) {}

    explicit operator bool() const { return value_.has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const Fault& fault() const { return fault_; }

  private:
    std::optional<T> value_;
    Fault fault_;
};

} // namespace bw
