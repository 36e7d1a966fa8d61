# The browser build, configured by tools/build-web with emscripten: the game
# alone, on the libraries that script builds from Debian's sources
# (cmake/kit.cmake says where they are found).
#   TORVAK_WEB_FONT          the font file the page brings along
set(TORVAK_WEB_FONT "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf" CACHE FILEPATH
    "Font bundled with the page")

torvak_add_kit(LAST z)
# Its drawing works eight pixels at a time in vector types, which
# WebAssembly's SIMD does in one instruction each and plain WebAssembly lane
# by lane.
target_compile_options(torvak_kit PRIVATE -msimd128)

torvak_add_game()
add_executable(torvak program/main.cpp)
target_link_libraries(torvak PRIVATE torvak_program)
# A frame's time is the kit's drawing; the game's rules and the command line
# take little of it, so they are optimised for size: a smaller download
# before the first frame (CLI11's parsing alone was 224 KB of code at -O3).
foreach(target IN ITEMS torvak torvak_program torvak_game)
  target_compile_options(${target} PRIVATE -Os)
endforeach()
# A malformed replay opened in the page, or a bad option, is an exception
# that the program catches and says, and the page plays on. Only files that
# never reach a sleep are compiled for it (JavaScript-based unwinding, whose
# calls Asyncify cannot sleep through); the page checks a replay with
# replay_check.cpp before the session, which sleeps, opens it.
set_source_files_properties(program/command_line.cpp program/key_positions.cpp
  program/settings.cpp input/input_file.cpp input/key_script.cpp replay/replay_file.cpp
  replay/replay_check.cpp PROPERTIES COMPILE_OPTIONS -fexceptions)

# The loop keeps its shape: the kit sleeps at each present and in the waits,
# and Asyncify hands the browser control meanwhile. No sleep is reached
# through a function pointer, so Asyncify need not prepare every indirect
# call for one; that and optimising for size keep the download small.
# What the first frames need not is left out of the preloaded data, which the
# first frame waits for: the files assets/manifest.csv marks "later" (the
# giant's attack strips and the blast, then the sounds, the short ones before
# the music). The page fetches them in the manifest's order once the battle
# has begun (tools/build-web reads the list from later-files.txt); a picture
# not yet in draws nothing, a sound is silent.
torvak_read_asset_manifest()
list(JOIN TORVAK_LATER_FILES "\n" later_lines)
file(WRITE ${CMAKE_BINARY_DIR}/later-files.txt "${later_lines}\n")
set(left_out "")
foreach(path IN LISTS TORVAK_LATER_FILES)
  get_filename_component(name ${path} NAME)
  list(APPEND left_out "SHELL:--exclude-file */${name}")
endforeach()

set(web_link_options
  -sASYNCIFY -sASYNCIFY_IMPORTS=['waitForGameTick','handOver'] -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_IGNORE_INDIRECT -Os -msimd128 -sDISABLE_EXCEPTION_CATCHING=0
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/dist/web/sdl_needs.js"
  # The kit's calls to the page, checked against the page's protocol.
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/dist/web/page_library.js"
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['torvak_sdl_needs']"
  # The worker's script writes the files the page brings and reads the
  # replays recorded in the page.
  "-sEXPORTED_RUNTIME_METHODS=['FS']"
  # The program runs in a worker of the page (dist/web/game_worker.js).
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sENVIRONMENT=worker
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data/src@/src" ${left_out}
  "SHELL:--preload-file ${TORVAK_WEB_FONT}@/font/ipag.ttf")
target_link_options(torvak PRIVATE ${web_link_options})
set_target_properties(torvak PROPERTIES SUFFIX ".js")
# The page's list of the player's options (options.js), from the game's table
# of them, written by the generator run under Node straight into the build
# folder; tools/build-web puts it in the site. Node is called by itself, not
# as emcmake's emulator, whose flag today's Node refuses.
find_program(TORVAK_NODE NAMES node nodejs REQUIRED NO_CMAKE_FIND_ROOT_PATH)
add_executable(torvak-page-options tools/page_options/main.cpp)
target_link_libraries(torvak-page-options PRIVATE torvak_program)
# Its WebAssembly inside its script: Node would fetch a file beside it as a URL.
target_link_options(torvak-page-options PRIVATE -sNODERAWFS=1 -sSINGLE_FILE=1)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/options.js
  COMMAND ${TORVAK_NODE} $<TARGET_FILE:torvak-page-options> ${CMAKE_BINARY_DIR}/options.js
  DEPENDS torvak-page-options VERBATIM)
add_custom_target(page_options ALL DEPENDS ${CMAKE_BINARY_DIR}/options.js)
# The packed data is made at link time: new assets mean a new link.
file(GLOB web_data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/src/*)
set_property(TARGET torvak APPEND PROPERTY LINK_DEPENDS ${web_data} ${TORVAK_WEB_FONT}
  ${CMAKE_SOURCE_DIR}/dist/web/sdl_needs.js ${CMAKE_SOURCE_DIR}/dist/web/page_library.js
  ${CMAKE_SOURCE_DIR}/dist/web/page_protocol.js)
