#pragma once

#include <memory>
#include <utility>

namespace bw {

// A value most records leave at its default, held out of line so that a default one costs a
// pointer. It reads as the default while nothing is held, and setting the default lets go of
// what was held; a copy holds its own value.
template <class T> class Sparse {
  public:
    Sparse() = default;
    Sparse(const Sparse& other)
        : held_(other.held_ ? std::make_unique<T>(*other.held_) : nullptr) {}
    Sparse(Sparse&&) noexcept = default;
    Sparse& operator=(const Sparse& other) {
        if (this != &other) *this = other.get();
        return *this;
    }
    Sparse& operator=(Sparse&&) noexcept = default;
    Sparse& operator=(T value) {
        if (value == fallback())
            held_.reset();
        else if (held_)
            *held_ = std::move(value);
        else
            held_ = std::make_unique<T>(std::move(value));
        return *this;
    }

    const T& get() const { return held_ ? *held_ : fallback(); }
    operator const T&() const { return get(); }
    bool empty() const { return !held_; }
    void clear() { held_.reset(); }

    friend bool operator==(const Sparse& a, const T& b) { return a.get() == b; }

  private:
    static const T& fallback() {
        static const T value{};
        return value;
    }
    std::unique_ptr<T> held_;
};

} // namespace bw
