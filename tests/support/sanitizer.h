#pragma once

namespace bw::test {

// Whether this build runs under AddressSanitizer, which keeps freed memory back and needs
// address space of its own: a peak or a limit of memory says nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
constexpr bool addressSanitizer = false;
#endif

} // namespace bw::test
