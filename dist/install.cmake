# Installs the game in Debian's layout for games, under any prefix, and packs
# it as a Debian package that lintian accepts: the launcher in games/, the
# programs in lib/games/torvak/, the data in share/games/torvak/.
set(TORVAK_LAUNCHER_DIR games)
set(TORVAK_BIN_DIR lib/games/torvak)
set(TORVAK_DATA_DIR share/games/torvak)
# The component id of the software centres, and the desktop entry's name.
set(TORVAK_ID io.github.torvak.Torvak)
set(TORVAK_RELEASE_DATE 2026-12-13)

# The project has no domain of its own: .invalid is reserved never to resolve,
# so no stranger's mailbox or site stands in. Whoever publishes packages or
# screenshots sets real ones.
set(TORVAK_MAINTAINER "The Torvak developers <torvak@torvak.invalid>"
    CACHE STRING "Maintainer of the Debian package and its changelog, as Name <address>")
set(TORVAK_SCREENSHOT_URL "https://torvak.invalid/screenshots"
    CACHE STRING "Web folder serving dist/screenshots/, named in the AppStream entry")

install(TARGETS torvak torvak-sim RUNTIME DESTINATION ${TORVAK_BIN_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/src DESTINATION ${TORVAK_DATA_DIR})
configure_file(${CMAKE_SOURCE_DIR}/dist/torvak.in ${CMAKE_BINARY_DIR}/launcher/torvak @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/torvak DESTINATION ${TORVAK_LAUNCHER_DIR})

configure_file(${CMAKE_SOURCE_DIR}/dist/install_desktop_entry.cmake.in
               ${CMAKE_BINARY_DIR}/dist/install_desktop_entry.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/dist/install_desktop_entry.cmake)
configure_file(${CMAKE_SOURCE_DIR}/dist/torvak.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/dist/${TORVAK_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${TORVAK_ID}.metainfo.xml DESTINATION share/metainfo)
# Replays, *.torvak-replay, open with the game from a file manager.
install(FILES ${CMAKE_SOURCE_DIR}/dist/torvak-replay.xml DESTINATION share/mime/packages
        RENAME torvak.xml)
foreach(size 32 64 128)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/icons/torvak-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME torvak.png)
endforeach()

# The manual page and the changelog go in compressed, without gzip's time
# stamp, so two builds of one source give the same package.
configure_file(${CMAKE_SOURCE_DIR}/dist/changelog.in ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
set(compressed ${CMAKE_BINARY_DIR}/dist/torvak.6.gz ${CMAKE_BINARY_DIR}/dist/changelog.gz)
add_custom_command(OUTPUT ${compressed}
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/dist/torvak.6 > ${CMAKE_BINARY_DIR}/dist/torvak.6.gz
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/dist/changelog > ${CMAKE_BINARY_DIR}/dist/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/torvak.6 ${CMAKE_BINARY_DIR}/dist/changelog
  VERBATIM)
add_custom_target(torvak_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_BINARY_DIR}/dist/torvak.6.gz DESTINATION share/man/man6)
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz
              ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION share/doc/torvak)

set(CPACK_PACKAGE_NAME torvak)
set(CPACK_PACKAGE_VENDOR "The Torvak developers")
set(CPACK_PACKAGE_CONTACT "${TORVAK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game of a giant's last stand against an endless army")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
Torvak is a small single-player arcade game. A stone giant stands at the left
edge of the field and fights an endless stream of foot soldiers, flyers and
summoners and, once more than 500 enemies have fallen, a brute. Four keys
give it four attacks: a close blow that bats arrows back, a needle thrust, a
beam that sets off blasts along the ground and a clap that sends out a shock
wave.

A run is one life: when the giant falls, an epitaph tells how many days and
nights it fought and how many enemies it defeated.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# dpkg-shlibdeps works out the libraries and their versions from the programs;
# the font is looked up through fontconfig at run time, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
include(CPack)
