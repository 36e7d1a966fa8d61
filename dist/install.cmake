# Installs the game in the usual layout and packs it as a Debian package.
set(TORVAK_BIN_DIR lib/torvak)
set(TORVAK_DATA_DIR share/torvak)

install(TARGETS torvak torvak-sim RUNTIME DESTINATION ${TORVAK_BIN_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/src DESTINATION ${TORVAK_DATA_DIR})
configure_file(${CMAKE_SOURCE_DIR}/dist/torvak.in ${CMAKE_BINARY_DIR}/launcher/torvak @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/torvak DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/dist/torvak.desktop DESTINATION share/applications)
foreach(size 32 64 128)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/icons/torvak-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME torvak.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/dist/torvak.6 DESTINATION share/man/man6)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION share/doc/torvak)

set(CPACK_PACKAGE_NAME torvak)
set(CPACK_PACKAGE_VENDOR "The Torvak developers")
set(CPACK_PACKAGE_CONTACT "The Torvak developers <torvak@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "a giant's last stand, a small arcade game")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libsdl2-2.0-0, libsdl2-ttf-2.0-0, libfontconfig1, fonts-ipafont-gothic, libpng16-16, libvorbisfile3, libmpg123-0")
include(CPack)
