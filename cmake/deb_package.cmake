# The Debian package (make deb): blurbwright_VERSION_ARCH.deb from the install rules, with
# its Depends read from the shared libraries the program links. libopenmpt, libarchive and
# ALSA are loaded when needed, so they are recommended, not depended on.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME blurbwright)
# The version the program itself reports.
set(CPACK_PACKAGE_VERSION 1.1b)
set(CPACK_PACKAGE_CONTACT "Blurbwright maintainers <maintainers@blurbwright.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "describe tracker modules and pack each with its FILE_ID.DIZ")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Blurbwright is a full-screen text-mode tool for people who collect and\n"
  "pass around tracker music modules. It lists the modules of a directory\n"
  "with each one's title, channel count and sample or instrument names,\n"
  "lets the user type an author, a style, a comment and a date per file,\n"
  "and writes a FILE_ID.DIZ for each marked file, packing it with the\n"
  "module through an external archiver (zip by default).\n"
  "MOD, S3M, STM, 669, MTM, XM, ULT, FAR and IT are read by its own readers,\n"
  "the other formats through libopenmpt, and modules packed in archives\n"
  "through libarchive.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zip, libopenmpt0, libarchive13, libasound2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "p7zip-full, lhasa")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
