# shellcheck disable=SC2154 # root, out, jobs, cmake_wrapper, cmake_target and prefix: the caller's
# Shared by tools/build-web and tools/build-windows: a library built with its
# own CMake files, and the game built on the libraries with the game's
# recipe (cmake/game.cmake), then checked to be compiled with the flags of
# its arithmetic.
#
# Before sourcing, set:
#   root           the clone
#   out            the build folder; the game is built in $out/game
#   jobs           how many compilers run at once
#   cmake_wrapper  array: the command that runs CMake for the target system
#                  (emcmake), or empty
#   cmake_target   array: CMake's options for the target system (a toolchain
#                  file), or empty
# and before build_game, the libraries in the array prefix (as
# tools/lib/debian-sources.bash's library leaves it).
for needed in root out jobs cmake_wrapper cmake_target; do
  if ! declare -p "$needed" >/dev/null 2>&1; then
    echo "tools/lib/cross-build.bash: the script that sources it sets $needed" >&2
    exit 1
  fi
done

# cmake_lib DEST [OPTION...]: configures the CMake project in the current
# folder for the target system, builds it and installs it into DEST.
cmake_lib() {
  local dest=$1
  shift
  nice -n 10 "${cmake_wrapper[@]}" cmake -S . -B cross-build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "${cmake_target[@]}" -DCMAKE_INSTALL_PREFIX="$dest" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_FIND_ROOT_PATH="$(IFS=';'; echo "${prefix[*]}")" "$@"
  nice -n 10 cmake --build cross-build -j "$jobs"
  cmake --install cross-build
}

# build_game HEADERS [OPTION...]: builds the game in $out/game on the
# libraries, with the host's header-only libraries named in HEADERS (a
# space-separated list of folders of /usr/include) seen through a folder of
# their own, so no other host header can slip into the build.
build_game() {
  local headers=$1 name
  shift
  mkdir -p "$out/headers"
  for name in $headers; do ln -sfn "/usr/include/$name" "$out/headers/$name"; done
  nice -n 10 "${cmake_wrapper[@]}" cmake -S "$root" -B "$out/game" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release "${cmake_target[@]}" \
    -DTORVAK_LIBRARY_PREFIXES="$(IFS=';'; echo "${prefix[*]}")" \
    -DTORVAK_HEADERS="$out/headers" "$@" >/dev/null
  python3 "$root/tools/check-game-flags" "$out/game" "$root"
  nice -n 10 cmake --build "$out/game" -j "$jobs"
}
