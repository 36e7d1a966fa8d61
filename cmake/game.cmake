# The game's one recipe, shared by the three builds: the native one
# (CMakeLists.txt), the browser's (dist/web/web.cmake) and Windows'
# (dist/windows/windows.cmake). Each build makes its kit first
# (torvak_add_kit() of cmake/kit.cmake), then calls torvak_add_game() and
# links its programs against torvak_program (the command line over the game)
# or torvak_game; the native and Windows builds make the runner with
# torvak_add_runner(). tools/check-game-flags
# reads this file and fails a build whose compile commands compile the game
# without these flags.

# What the game's arithmetic means wherever it is compiled. Its signed 32-bit
# fields wrap around on overflow, as two's-complement numbers do, whatever a
# scenario puts in them. No multiply and add is fused into one rounding, so
# every double is rounded where the code says: GCC in ISO mode already keeps
# them apart, clang fuses them where the machine has the instruction.
set(TORVAK_ARITHMETIC_FLAGS -fwrapv -ffp-contract=off)

# The game's folders, below the program: everything but the kit, the program
# and the drivers (the runner, the benchmark, the tests).
set(TORVAK_GAME_FOLDERS assets state input game giant enemies effects replay)

include(${CMAKE_CURRENT_LIST_DIR}/asset_manifest.cmake)

# Makes torvak_game (the game over the kit) and torvak_program (the program's
# command line over the game); program/main.cpp is each build's own program
# source, since Windows compiles it under another name.
function(torvak_add_game)
  set(game_sources "")
  foreach(folder IN LISTS TORVAK_GAME_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND game_sources ${found})
  endforeach()
  add_library(torvak_game STATIC ${game_sources})
  # The table of assets/manifest.csv, assets/manifest_files.h, is written here.
  torvak_write_asset_manifest(${CMAKE_BINARY_DIR}/generated)
  target_include_directories(torvak_game PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(torvak_game PUBLIC torvak_kit Boost::boost)
  # Public, so that the inline code of the game's headers means the same in
  # every program, the runner and the tests.
  target_compile_options(torvak_game PUBLIC ${TORVAK_ARITHMETIC_FLAGS})

  file(GLOB program_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/program/*.cpp)
  list(REMOVE_ITEM program_sources ${CMAKE_SOURCE_DIR}/program/main.cpp)
  add_library(torvak_program STATIC ${program_sources})
  target_link_libraries(torvak_program PUBLIC torvak_game PRIVATE CLI11::CLI11)
  target_compile_definitions(torvak_program PRIVATE TORVAK_VERSION="${PROJECT_VERSION}")
endfunction()

# Makes the headless runner, torvak-sim: its parts as torvak_sim_lib, which the
# tests and the fuzzers drive too, and its main in tools/sim/main.cpp with
# the build's own further sources (Windows' entry and resources).
function(torvak_add_runner)
  file(GLOB sim_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/sim/*.cpp)
  list(REMOVE_ITEM sim_sources ${CMAKE_SOURCE_DIR}/tools/sim/main.cpp)
  add_library(torvak_sim_lib STATIC ${sim_sources})
  target_link_libraries(torvak_sim_lib PUBLIC torvak_game nlohmann_json::nlohmann_json CLI11::CLI11)
  add_executable(torvak-sim ${CMAKE_SOURCE_DIR}/tools/sim/main.cpp ${ARGN})
  target_link_libraries(torvak-sim PRIVATE torvak_sim_lib)
endfunction()
