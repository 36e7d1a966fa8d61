# The Windows build, configured by tools/build-windows with MinGW-w64: the
# game and the runner, linked statically on the libraries that script builds
# from Debian's sources (cmake/kit.cmake says where they are found).

# First glibc's sin, cos, sincos and atan2, ahead of MinGW's own: the same
# doubles as on Linux. zlib is Debian's MinGW build, by path: beside it lies
# an import library that would need zlib1.dll. The rest is what a static SDL
# needs of Windows.
torvak_add_kit(FIRST glibcmath
  LAST ${MINGW_ROOT}/lib/libz.a
       shlwapi m dinput8 dxguid dxerr8 user32 gdi32 winmm imm32 ole32 oleaut32 shell32 setupapi
       version uuid)
# The kit has its own main: SDL's would replace it.
target_compile_definitions(torvak_kit PRIVATE SDL_MAIN_HANDLED TORVAK_DESKTOP_ID="torvak")

torvak_add_game()

# Each program's portable main is called by the kit's Windows entry. Linked
# with -static: no DLL beyond Windows' own (std::thread would otherwise want
# libwinpthread-1.dll).
set_source_files_properties(program/main.cpp tools/sim/main.cpp PROPERTIES
  COMPILE_DEFINITIONS main=torvakMain)
set_source_files_properties(platform/windows/entry.cpp PROPERTIES
  INCLUDE_DIRECTORIES "${TORVAK_KIT_INCLUDES}" COMPILE_DEFINITIONS SDL_MAIN_HANDLED)
foreach(program torvak torvak-sim)
  configure_file(dist/windows/${program}.rc.in ${CMAKE_BINARY_DIR}/generated/${program}.rc @ONLY)
endforeach()
add_executable(torvak program/main.cpp platform/windows/entry.cpp
  ${CMAKE_BINARY_DIR}/generated/torvak.rc)
target_link_libraries(torvak PRIVATE torvak_program)
torvak_add_runner(platform/windows/entry.cpp ${CMAKE_BINARY_DIR}/generated/torvak-sim.rc)
# The game is a windowed program: no console opens with it.
set_target_properties(torvak PROPERTIES WIN32_EXECUTABLE ON)
target_compile_definitions(torvak PRIVATE TORVAK_WINDOWED)
target_link_options(torvak PRIVATE -static -mwindows)
target_link_options(torvak-sim PRIVATE -static -mconsole)
