# The Windows build, configured by tools/build-windows with MinGW-w64: the
# game and the runner, linked statically on the libraries that script builds
# from Debian's sources.
#   TORVAK_WINDOWS_PREFIXES  their install folders (include/, lib/)
#   TORVAK_WINDOWS_HEADERS   a folder holding the host's header-only libraries
#                            (boost/, CLI/, nlohmann/)
set(TORVAK_WINDOWS_PREFIXES "" CACHE STRING "Install folders of the libraries built for Windows")
set(TORVAK_WINDOWS_HEADERS "" CACHE PATH "Folder that holds boost/, CLI/ and nlohmann/")

file(GLOB KIT_SOURCES CONFIGURE_DEPENDS platform/*.cpp)
list(FILTER KIT_SOURCES EXCLUDE REGEX "/platform/web_[^/]*$")
include(tools/window_icon.cmake)

# Only the kit, and its Windows entry, see the libraries.
set(library_includes "")
foreach(prefix IN LISTS TORVAK_WINDOWS_PREFIXES)
  list(APPEND library_includes ${prefix}/include)
  if(EXISTS ${prefix}/include/SDL2/SDL.h)
    list(APPEND library_includes ${prefix}/include/SDL2)
  endif()
endforeach()
add_library(torvak_kit STATIC ${KIT_SOURCES} ${WINDOW_ICON_SOURCE})
target_include_directories(torvak_kit PUBLIC ${CMAKE_SOURCE_DIR} PRIVATE ${library_includes})
foreach(prefix IN LISTS TORVAK_WINDOWS_PREFIXES)
  target_link_directories(torvak_kit PUBLIC ${prefix}/lib)
endforeach()
# The kit has its own main: SDL's would replace it.
target_compile_definitions(torvak_kit PRIVATE SDL_MAIN_HANDLED TORVAK_DESKTOP_ID="torvak")
# First glibc's sin, cos, sincos and atan2, ahead of MinGW's own: the same
# doubles as on Linux. zlib is Debian's MinGW build, by path: beside it lies
# an import library that would need zlib1.dll. The rest is what a static SDL
# needs of Windows.
target_link_libraries(torvak_kit PUBLIC
  glibcmath
  SDL2_ttf freetype SDL2 vorbisfile vorbis ogg mpg123 png16
  ${MINGW_ROOT}/lib/libz.a
  shlwapi m dinput8 dxguid dxerr8 user32 gdi32 winmm imm32 ole32 oleaut32 shell32 setupapi
  version uuid)

file(GLOB GAME_SOURCES CONFIGURE_DEPENDS
  assets/*.cpp state/*.cpp input/*.cpp game/*.cpp giant/*.cpp enemies/*.cpp effects/*.cpp
  replay/*.cpp program/*.cpp)
list(REMOVE_ITEM GAME_SOURCES ${CMAKE_SOURCE_DIR}/program/main.cpp)
add_library(torvak_game STATIC ${GAME_SOURCES})
target_include_directories(torvak_game PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(torvak_game SYSTEM PUBLIC ${TORVAK_WINDOWS_HEADERS})
target_link_libraries(torvak_game PUBLIC torvak_kit)
set_source_files_properties(program/command_line.cpp PROPERTIES
  COMPILE_DEFINITIONS TORVAK_VERSION="${PROJECT_VERSION}")
target_compile_options(torvak_game PUBLIC -fwrapv)

# Each program's portable main is called by the kit's Windows entry. Linked
# with -static: no DLL beyond Windows' own (std::thread would otherwise want
# libwinpthread-1.dll).
set_source_files_properties(program/main.cpp tools/sim/main.cpp PROPERTIES
  COMPILE_DEFINITIONS main=torvakMain)
set_source_files_properties(platform/windows/entry.cpp PROPERTIES
  INCLUDE_DIRECTORIES "${library_includes}" COMPILE_DEFINITIONS SDL_MAIN_HANDLED)
file(GLOB SIM_SOURCES CONFIGURE_DEPENDS tools/sim/*.cpp)
set(windows_sources_torvak program/main.cpp platform/windows/entry.cpp)
set(windows_sources_torvak-sim ${SIM_SOURCES} platform/windows/entry.cpp)
foreach(program torvak torvak-sim)
  configure_file(dist/windows/${program}.rc.in ${CMAKE_BINARY_DIR}/generated/${program}.rc @ONLY)
  add_executable(${program} ${windows_sources_${program}} ${CMAKE_BINARY_DIR}/generated/${program}.rc)
  target_link_libraries(${program} PRIVATE torvak_game)
endforeach()
# The game is a windowed program: no console opens with it.
set_target_properties(torvak PROPERTIES WIN32_EXECUTABLE ON)
target_compile_definitions(torvak PRIVATE TORVAK_WINDOWED)
target_link_options(torvak PRIVATE -static -mwindows)
target_link_options(torvak-sim PRIVATE -static -mconsole)
