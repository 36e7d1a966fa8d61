# The window's icon is the desktop entry's picture, built into the kit: sets
# WINDOW_ICON_SOURCE, the generated source that the kit's library takes in.
set(WINDOW_ICON ${CMAKE_SOURCE_DIR}/dist/icons/torvak-128.png)
set(WINDOW_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/window_icon_png.cpp)
add_custom_command(OUTPUT ${WINDOW_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${WINDOW_ICON} -DOUTPUT=${WINDOW_ICON_SOURCE}
          -DHEADER=platform/window_icon.h -DNAME=kit::detail::kWindowIconPng
          -P ${CMAKE_SOURCE_DIR}/tools/embed_file.cmake
  DEPENDS ${WINDOW_ICON} ${CMAKE_SOURCE_DIR}/tools/embed_file.cmake
  COMMENT "Building the window's icon into the kit")
