# The kit, torvak_kit, and the libraries under it, for the three builds: the
# native one finds the system's, the browser's and Windows' (configured by
# tools/lib/cross-build.bash) take those that tools/build-web and
# tools/build-windows build from Debian's sources:
#   TORVAK_LIBRARY_PREFIXES  their install folders (include/, lib/)
#   TORVAK_HEADERS           a folder holding the host's header-only libraries
#                            (boost/, CLI/, nlohmann/)
# Either way the game and the runner see the header-only libraries under the
# same names: Boost::boost, CLI11::CLI11 and nlohmann_json::nlohmann_json.
set(TORVAK_CROSS_BUILD OFF)
if(EMSCRIPTEN OR WIN32)
  set(TORVAK_CROSS_BUILD ON)
endif()

if(TORVAK_CROSS_BUILD)
  set(TORVAK_LIBRARY_PREFIXES "" CACHE STRING "Install folders of the libraries built for the build")
  set(TORVAK_HEADERS "" CACHE PATH "Folder that holds boost/, CLI/ and nlohmann/")
  foreach(library Boost::boost CLI11::CLI11 nlohmann_json::nlohmann_json)
    add_library(${library} INTERFACE IMPORTED)
    target_include_directories(${library} SYSTEM INTERFACE ${TORVAK_HEADERS})
  endforeach()
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
  pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
  pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
  find_package(Boost 1.74 REQUIRED)
  find_package(Threads REQUIRED)
  find_package(nlohmann_json REQUIRED)
  find_package(CLI11 REQUIRED)
endif()

if(NOT EMSCRIPTEN)
  include(${CMAKE_SOURCE_DIR}/tools/window_icon.cmake)
endif()

# Makes torvak_kit, the only code that sees SDL and the decoders: platform/
# but the page's files; in the browser the page's files in place of the
# desktop's window, gamepads, loading and sound output, its pictures and
# sounds coming as the page brings them (web_asset_loading.cpp) and the page
# playing what the kit mixes (web_audio_output.cpp). NAME makes the kit under
# another name, and WITH_PAGE_LOADING makes a desktop kit that loads as the
# page does, for the tests of that loading. A cross build links what it names
# FIRST ahead of SDL and the decoders, and what it names LAST (zlib, the
# system's libraries) after them. Sets TORVAK_KIT_INCLUDES, the libraries'
# include folders, for a source outside the kit that sees them too.
function(torvak_add_kit)
  cmake_parse_arguments(PARSE_ARGV 0 kit "WITH_PAGE_LOADING" "NAME" "FIRST;LAST")
  if(NOT kit_NAME)
    set(kit_NAME torvak_kit)
  endif()
  set(platform ${CMAKE_SOURCE_DIR}/platform)
  file(GLOB sources CONFIGURE_DEPENDS ${platform}/*.cpp)
  if(EMSCRIPTEN)
    # The page looks at the gamepads for the kit (web_input.cpp): SDL's look
    # at them needs the page, and the program runs in a worker.
    list(REMOVE_ITEM sources ${platform}/window.cpp ${platform}/gamepads.cpp
      ${platform}/asset_loading.cpp ${platform}/audio_output.cpp)
  else()
    list(FILTER sources EXCLUDE REGEX "/platform/web_[^/]*$")
    if(kit_WITH_PAGE_LOADING)
      list(REMOVE_ITEM sources ${platform}/asset_loading.cpp)
      list(APPEND sources ${platform}/web_asset_loading.cpp)
    endif()
    list(APPEND sources ${WINDOW_ICON_SOURCE})
  endif()
  add_library(${kit_NAME} STATIC ${sources})
  target_include_directories(${kit_NAME} PUBLIC ${CMAKE_SOURCE_DIR})

  if(NOT TORVAK_CROSS_BUILD)
    target_link_libraries(${kit_NAME}
      PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_TTF PkgConfig::FONTCONFIG PkgConfig::PNG
              PkgConfig::VORBISFILE PkgConfig::MPG123
      PUBLIC Threads::Threads)
    set(TORVAK_KIT_INCLUDES "" PARENT_SCOPE)
    return()
  endif()
  set(includes "")
  foreach(prefix IN LISTS TORVAK_LIBRARY_PREFIXES)
    list(APPEND includes ${prefix}/include)
    if(EXISTS ${prefix}/include/SDL2/SDL.h)
      list(APPEND includes ${prefix}/include/SDL2)
    endif()
    target_link_directories(${kit_NAME} PUBLIC ${prefix}/lib)
  endforeach()
  target_include_directories(${kit_NAME} PRIVATE ${includes})
  target_link_libraries(${kit_NAME} PUBLIC
    ${kit_FIRST} SDL2_ttf freetype SDL2 vorbisfile vorbis ogg mpg123 png16 ${kit_LAST})
  set(TORVAK_KIT_INCLUDES ${includes} PARENT_SCOPE)
endfunction()
