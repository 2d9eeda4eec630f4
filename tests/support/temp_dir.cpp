/*
 * Gives a test its own directory, made by mkdtemp and entered as the current directory, and
 * removes it on destruction. The current directory belongs to the whole process, so nested
 * instances must end in reverse order to restore the right one.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace bw::test {

TempDir::TempDir() {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "blurbwright-test-XXXXXX").string();
    // mkdtemp replaces the X's inside tmpl itself, so path_ is set from it afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // Steps out before the tree is removed; the error_code overloads keep a failure from throwing
    // out of the destructor.
    std::filesystem::current_path(previous_, ec);
    // Undo read-only modes a test may have left, so the tree can go.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeFileAt(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string.
std::string TempDir::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempDir::exists(const std::string& name) const {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing.
    return std::filesystem::symlink_status(path_ / name, ec).type() !=
           std::filesystem::file_type::not_found;
}

} // namespace bw::test
