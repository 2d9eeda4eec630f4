/*
 * Builds a module archive wholly in memory through libarchive, so callers get the zip as a byte
 * string and no file is written.
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace bw::bench {

// A zip of one module and its FILE_ID.DIZ, deflated as zip does by default.
inline std::string zipOfModule(const std::string& member, const std::string& bytes,
                               const std::string& diz) {
    // libarchive writes straight into this fixed buffer, so it must not be resized or moved before
    // the close. The extra 4096 bytes leave room for the zip's headers and directory: 1000 bytes
    // of module and 200 of text give 5296.
    std::string out(bytes.size() + diz.size() + 4096, '\0');
    std::size_t used = 0;
    std::unique_ptr<archive, decltype(&archive_write_free)> w(archive_write_new(),
                                                              archive_write_free);
    archive_write_set_format_zip(w.get());
    if (archive_write_open_memory(w.get(), out.data(), out.size(), &used) != ARCHIVE_OK)
        throw std::runtime_error("cannot make a zip");
    const std::string dizName = "FILE_ID.DIZ";
    // The pairs hold pointers, so no contents are copied; dizName is a named variable because its
    // address is taken.
    for (const auto& [name, data] : {std::pair{&member, &bytes}, std::pair{&dizName, &diz}}) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(),
                                                                        archive_entry_free);
        archive_entry_set_pathname(e.get(), name->c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        archive_entry_set_size(e.get(), static_cast<la_int64_t>(data->size()));
        archive_write_header(w.get(), e.get());
        archive_write_data(w.get(), data->data(), data->size());
    }
    // Closing writes the zip's central directory and brings used to its final value, so it must
    // precede the resize.
    archive_write_close(w.get());
    out.resize(used);
    return out;
}

} // namespace bw::bench
