# Desktop integration and the Debian package. The executables install themselves into games/;
# the read-only resources go to share/tolvane-u, the directory the packaged-run detection looks
# for beside games/.
set(TOLVANE_APP_ID org.tolvane.tolvane_u)
set(TOLVANE_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

install(FILES ${TOLVANE_PACKAGING_DIR}/${TOLVANE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TOLVANE_PACKAGING_DIR}/${TOLVANE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${TOLVANE_PACKAGING_DIR}/${TOLVANE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/locales/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvane-u/locales)

# The licence and the changelog in the package's doc folder, the manual pages in section 6,
# compressed the way Debian asks (gzip -9, no name or time stamp inside).
install(FILES ${TOLVANE_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolvane-u)
find_program(TOLVANE_GZIP gzip REQUIRED)
set(tolvane_gzipped "")
foreach(source changelog tolvane-u.6 tolvane-engine.6)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/packaging/${source}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND ${TOLVANE_GZIP} -9 -n -c ${TOLVANE_PACKAGING_DIR}/${source} > ${output}
    DEPENDS ${TOLVANE_PACKAGING_DIR}/${source})
  list(APPEND tolvane_gzipped ${output})
endforeach()
add_custom_target(tolvane_packaging_docs ALL DEPENDS ${tolvane_gzipped})
list(GET tolvane_gzipped 0 tolvane_changelog_gz)
install(FILES ${tolvane_changelog_gz} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolvane-u)
list(REMOVE_AT tolvane_gzipped 0)
install(FILES ${tolvane_gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_PACKAGE_NAME tolvane-u)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tolvane-U developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "number game of divisors and multiples against the computer")
# Lines of at most 80 characters, as Debian asks of a description.
set(CPACK_PACKAGE_DESCRIPTION
    "Tolvane-U is a desktop number game for one player against the computer.
The players take turns playing numbers from a board of 1 to N; every number
must divide, or be a multiple of, the one played before it, and the side left
without a move loses. The computer keeps what it analyses in a knowledge base
that grows from one run to the next.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Tolvane-U developers <tolvane-u@example.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies (libtcl8.6, libtk8.6, libstdc++6, ...) come from dpkg-shlibdeps; the
# fonts are needed for the look: colour emoji in the texts, "Arial" metrics for the board.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-color-emoji, fonts-liberation2")
# The help pages open through xdg-open, else sensible-browser.
# The spoken game needs the speech service; its library (libspeechd2) comes through shlibs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, sensible-utils, speech-dispatcher")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/knowledge/sequences_" "\\\\.swp$")
include(CPack)
