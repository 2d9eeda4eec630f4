#include "libraries/archive_library.h"

#include "platform/shared_library.h"

namespace bw {

std::optional<ArchiveLibrary> loadArchiveLibrary(const char* soname) {
    return loadFunctions<ArchiveLibrary>(soname, [](const SharedLibrary& lib, ArchiveLibrary& f) {
        return BW_BIND(lib, f, archive_version_string) && BW_BIND(lib, f, archive_read_new) &&
               BW_BIND(lib, f, archive_read_free) &&
               BW_BIND(lib, f, archive_read_support_filter_gzip) &&
               BW_BIND(lib, f, archive_read_support_filter_bzip2) &&
               BW_BIND(lib, f, archive_read_support_filter_xz) &&
               BW_BIND(lib, f, archive_read_support_filter_lzma) &&
               BW_BIND(lib, f, archive_read_support_filter_lzip) &&
               BW_BIND(lib, f, archive_read_support_filter_zstd) &&
               BW_BIND(lib, f, archive_read_support_filter_compress) &&
               BW_BIND(lib, f, archive_read_support_format_zip) &&
               BW_BIND(lib, f, archive_read_support_format_zip_seekable) &&
               BW_BIND(lib, f, archive_read_support_format_7zip) &&
               BW_BIND(lib, f, archive_read_support_format_rar) &&
               BW_BIND(lib, f, archive_read_support_format_rar5) &&
               BW_BIND(lib, f, archive_read_support_format_lha) &&
               BW_BIND(lib, f, archive_read_support_format_tar) &&
               BW_BIND(lib, f, archive_read_support_format_cpio) &&
               BW_BIND(lib, f, archive_read_support_format_cab) &&
               BW_BIND(lib, f, archive_read_support_format_ar) &&
               BW_BIND(lib, f, archive_read_support_format_empty) &&
               BW_BIND(lib, f, archive_read_support_format_raw) &&
               BW_BIND(lib, f, archive_read_open_fd) && BW_BIND(lib, f, archive_read_open_memory) &&
               BW_BIND(lib, f, archive_read_next_header) && BW_BIND(lib, f, archive_read_data) &&
               BW_BIND(lib, f, archive_read_data_block) &&
               BW_BIND(lib, f, archive_read_data_skip) &&
               BW_BIND(lib, f, archive_read_has_encrypted_entries) &&
               BW_BIND(lib, f, archive_error_string) && BW_BIND(lib, f, archive_filter_bytes) &&
               BW_BIND(lib, f, archive_format) && BW_BIND(lib, f, archive_filter_count) &&
               BW_BIND(lib, f, archive_entry_pathname) &&
               BW_BIND(lib, f, archive_entry_pathname_utf8) &&
               BW_BIND(lib, f, archive_entry_filetype) && BW_BIND(lib, f, archive_entry_hardlink) &&
               BW_BIND(lib, f, archive_entry_symlink) &&
               BW_BIND(lib, f, archive_entry_is_data_encrypted) &&
               BW_BIND(lib, f, archive_entry_size_is_set) && BW_BIND(lib, f, archive_entry_size);
    });
}

const ArchiveLibrary* archiveLibrary() {
    static const std::optional<ArchiveLibrary> lib = loadArchiveLibrary("libarchive.so.13");
    return lib ? &*lib : nullptr;
}

std::string archiveLibraryText() {
    const ArchiveLibrary* lib = archiveLibrary();
    return lib ? lib->archive_version_string() : "libarchive not found";
}

} // namespace bw
