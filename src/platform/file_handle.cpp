/*
 * Closes the held descriptor before storing its replacement; negative means none.
 */
#include "platform/file_handle.h"

#include <unistd.h>

namespace bw {

void FileHandle::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

} // namespace bw
