#pragma once

#include <cstddef>

namespace bw {

// A mapped module that another program cuts short while it is read would end the program
// with SIGBUS at the first page past the file's new end. While a mapping is guarded, such a
// page is replaced by one of zeros instead, so the module reads as if it ended in zeros there.
void guardMapping(const void* start, std::size_t length);
void unguardMapping(const void* start);
// For a SIGBUS handler: replaces the page of `address` when it lies in a guarded mapping, so
// the handler may return; false for any other fault. Safe in a signal handler.
bool zeroGuardedPage(const void* address);

} // namespace bw
