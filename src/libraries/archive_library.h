/*
 * Gathers the libarchive functions the program calls into one struct that is filled at run time
 * from the shared library. A single macro list names the functions, and the struct expands it
 * twice, once to declare its members and once to bind them, so the two cannot drift apart. Callers
 * get the struct from archiveLibrary(), must test the pointer for nullptr before the first call,
 * and then call through its members. The pointer leads to a static object, so it may be kept and
 * must not be deleted. The libarchive headers are included for their types and declarations.
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <string>

#include "platform/shared_library.h"

namespace bw {

// The functions of libarchive that the archive readers call, one line each.
#define BW_ARCHIVE_FUNCTIONS(X)                                                                    \
    X(archive_version_string)                                                                      \
    X(archive_read_new)                                                                            \
    X(archive_read_free)                                                                           \
    X(archive_read_support_filter_gzip)                                                            \
    X(archive_read_support_filter_bzip2)                                                           \
    X(archive_read_support_filter_xz)                                                              \
    X(archive_read_support_filter_lzma)                                                            \
    X(archive_read_support_filter_lzip)                                                            \
    X(archive_read_support_filter_zstd)                                                            \
    X(archive_read_support_filter_compress)                                                        \
    X(archive_read_support_format_zip)                                                             \
    X(archive_read_support_format_zip_seekable)                                                    \
    X(archive_read_support_format_7zip)                                                            \
    X(archive_read_support_format_rar)                                                             \
    X(archive_read_support_format_rar5)                                                            \
    X(archive_read_support_format_lha)                                                             \
    X(archive_read_support_format_tar)                                                             \
    X(archive_read_support_format_cpio)                                                            \
    X(archive_read_support_format_cab)                                                             \
    X(archive_read_support_format_ar)                                                              \
    X(archive_read_support_format_empty)                                                           \
    X(archive_read_support_format_raw)                                                             \
    X(archive_read_open_fd)                                                                        \
    X(archive_read_open_memory)                                                                    \
    X(archive_read_next_header)                                                                    \
    X(archive_read_data)                                                                           \
    X(archive_read_data_block)                                                                     \
    X(archive_read_data_skip)                                                                      \
    X(archive_read_has_encrypted_entries)                                                          \
    X(archive_error_string)                                                                        \
    X(archive_format)                                                                              \
    X(archive_filter_count)                                                                        \
    X(archive_filter_bytes)                                                                        \
    X(archive_entry_pathname)                                                                      \
    X(archive_entry_pathname_utf8)                                                                 \
    X(archive_entry_filetype)                                                                      \
    X(archive_entry_hardlink)                                                                      \
    X(archive_entry_symlink)                                                                       \
    X(archive_entry_is_data_encrypted)                                                             \
    X(archive_entry_size_is_set)                                                                   \
    X(archive_entry_size)                                                                          \
    X(archive_entry_mtime)

// Taken from libarchive.so.13 the first time a file that may be an archive is met.
struct ArchiveLibrary {
    // Gives the struct a member for each X line, called by the function's own name, as in
    // lib->archive_version_string(). In bindAll the expansions follow the word true with nothing
    // between them, so each BW_LIBRARY_BIND must itself begin with an operator such as && to make
    // one expression. To add a function, add one X line; if it goes last, the line before it needs
    // a closing backslash, or the macro ends early. Choose such functions with care: one that an
    // installed libarchive.so.13 lacks makes archiveLibrary() return nullptr, and every other
    // function is lost with it.
    BW_ARCHIVE_FUNCTIONS(BW_LIBRARY_FIELD)
    bool bindAll(const SharedLibrary& l) { return true BW_ARCHIVE_FUNCTIONS(BW_LIBRARY_BIND); }
};

// Loaded once, on the first call from any thread; nullptr when the library or one of its
// functions is not found.
const ArchiveLibrary* archiveLibrary();

// "libarchive 3.6.2" as loaded, or "libarchive not found".
std::string archiveLibraryText();

} // namespace bw
