# What an install puts under DESTDIR + PREFIX, and nothing anywhere else: the program, its
# default settings (found from the program's own place, so any PREFIX works without a
# rebuild), the manual page and the shell completions. A user's own settings are the user's
# to copy; no install writes into a home directory.
include(GNUInstallDirs)

if(BW_DEB_PACKAGE)
  set(zsh_completions ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
else()
  set(zsh_completions ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
endif()

install(TARGETS blurbwright RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT blurbwright)
if(BW_DEB_PACKAGE)
  # Stripped as Debian strips: the toolchain's version strings go too.
  install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/blurbwright\")"
    COMPONENT blurbwright)
endif()
install(FILES config/BLURBWRT.CFG DESTINATION ${CMAKE_INSTALL_DATADIR}/blurbwright
        COMPONENT blurbwright)
install(FILES packaging/completions/blurbwright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT blurbwright)
install(FILES packaging/completions/_blurbwright DESTINATION ${zsh_completions}
        COMPONENT blurbwright)

if(BW_DEB_PACKAGE)
  # Debian's manual pages and changelogs are compressed, without a time stamp in the gzip
  # header, so a rebuild gives the same bytes.
  set(gzipped)
  foreach(pair "docs/blurbwright.1:blurbwright.1.gz" "packaging/deb/changelog:changelog.gz")
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 source)
    list(GET pair 1 target)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${target}
      COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/${source} > ${CMAKE_BINARY_DIR}/${target}
      DEPENDS ${CMAKE_SOURCE_DIR}/${source})
    list(APPEND gzipped ${CMAKE_BINARY_DIR}/${target})
  endforeach()
  add_custom_target(gzipped_docs ALL DEPENDS ${gzipped})
  install(FILES ${CMAKE_BINARY_DIR}/blurbwright.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT blurbwright)
  install(FILES ${CMAKE_BINARY_DIR}/changelog.gz packaging/deb/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT blurbwright)
else()
  install(FILES docs/blurbwright.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT blurbwright)
endif()
