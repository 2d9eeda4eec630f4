#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <optional>
#include <string>

namespace bw {

// The functions of libarchive the archive readers call, taken from libarchive.so.13 the first
// time a file that may be an archive is met.
struct ArchiveLibrary {
    decltype(&::archive_version_string) archive_version_string;
    decltype(&::archive_read_new) archive_read_new;
    decltype(&::archive_read_free) archive_read_free;
    decltype(&::archive_read_support_filter_gzip) archive_read_support_filter_gzip;
    decltype(&::archive_read_support_filter_bzip2) archive_read_support_filter_bzip2;
    decltype(&::archive_read_support_filter_xz) archive_read_support_filter_xz;
    decltype(&::archive_read_support_filter_lzma) archive_read_support_filter_lzma;
    decltype(&::archive_read_support_filter_lzip) archive_read_support_filter_lzip;
    decltype(&::archive_read_support_filter_zstd) archive_read_support_filter_zstd;
    decltype(&::archive_read_support_filter_compress) archive_read_support_filter_compress;
    decltype(&::archive_read_support_format_zip) archive_read_support_format_zip;
    decltype(&::archive_read_support_format_zip_seekable) archive_read_support_format_zip_seekable;
    decltype(&::archive_read_support_format_7zip) archive_read_support_format_7zip;
    decltype(&::archive_read_support_format_rar) archive_read_support_format_rar;
    decltype(&::archive_read_support_format_rar5) archive_read_support_format_rar5;
    decltype(&::archive_read_support_format_lha) archive_read_support_format_lha;
    decltype(&::archive_read_support_format_tar) archive_read_support_format_tar;
    decltype(&::archive_read_support_format_cpio) archive_read_support_format_cpio;
    decltype(&::archive_read_support_format_cab) archive_read_support_format_cab;
    decltype(&::archive_read_support_format_ar) archive_read_support_format_ar;
    decltype(&::archive_read_support_format_empty) archive_read_support_format_empty;
    decltype(&::archive_read_support_format_raw) archive_read_support_format_raw;
    decltype(&::archive_read_open_fd) archive_read_open_fd;
    decltype(&::archive_read_open_memory) archive_read_open_memory;
    decltype(&::archive_read_next_header) archive_read_next_header;
    decltype(&::archive_read_data) archive_read_data;
    decltype(&::archive_read_data_block) archive_read_data_block;
    decltype(&::archive_read_data_skip) archive_read_data_skip;
    decltype(&::archive_read_has_encrypted_entries) archive_read_has_encrypted_entries;
    decltype(&::archive_error_string) archive_error_string;
    decltype(&::archive_filter_bytes) archive_filter_bytes;
    decltype(&::archive_format) archive_format;
    decltype(&::archive_filter_count) archive_filter_count;
    decltype(&::archive_entry_pathname) archive_entry_pathname;
    decltype(&::archive_entry_pathname_utf8) archive_entry_pathname_utf8;
    decltype(&::archive_entry_filetype) archive_entry_filetype;
    decltype(&::archive_entry_hardlink) archive_entry_hardlink;
    decltype(&::archive_entry_symlink) archive_entry_symlink;
    decltype(&::archive_entry_is_data_encrypted) archive_entry_is_data_encrypted;
    decltype(&::archive_entry_size_is_set) archive_entry_size_is_set;
    decltype(&::archive_entry_size) archive_entry_size;
};

// Loaded once, on the first call from any thread; nullptr when the library or one of its
// functions is not found.
const ArchiveLibrary* archiveLibrary();

// The same from any soname, loaded anew (tests name one that does not exist).
std::optional<ArchiveLibrary> loadArchiveLibrary(const char* soname);

// "libarchive 3.6.2" as loaded, or "libarchive not found".
std::string archiveLibraryText();

} // namespace bw
