# Shared by tools/build-web and tools/build-windows: the recipes for the
# libraries that both compile straight from their C files, with no configure
# step. Each recipe runs in the unpacked sources with the install folder as
# argument, as tools/lib/debian-sources.bash's library calls it.
#
# Before sourcing, define:
#   compile_library LIBRARY FLAGS FILE...
#                  compiles the C files (absolute paths) with the target's C
#                  compiler, -O2 and FLAGS (one word list), into the static
#                  library LIBRARY
# Before the libraries are built, set:
#   zlib_include   the folder with the zlib.h that FreeType compiles against
#   vorbis_flags   libvorbis's compiler flags beyond its include folders
#                  (may be empty)
if ! declare -F compile_library >/dev/null; then
  echo "tools/lib/c-recipes.bash: the script that sources it defines compile_library" >&2
  exit 1
fi

# libogg and libvorbis are plain C without a configured header but libogg's
# sized types: compiled straight, their checks would take longer than the
# build.
build_libogg() {
  mkdir -p "$1/lib" "$1/include/ogg"
  sed -e 's/@INCLUDE_INTTYPES_H@/0/; s/@INCLUDE_STDINT_H@/1/; s/@INCLUDE_SYS_TYPES_H@/0/' \
    -e 's/@SIZE16@/int16_t/; s/@USIZE16@/uint16_t/; s/@SIZE32@/int32_t/; s/@USIZE32@/uint32_t/' \
    -e 's/@SIZE64@/int64_t/; s/@USIZE64@/uint64_t/' \
    include/ogg/config_types.h.in >"$1/include/ogg/config_types.h"
  cp include/ogg/ogg.h include/ogg/os_types.h "$1/include/ogg/"
  compile_library "$1/lib/libogg.a" "-I$1/include" "$PWD/src/bitwise.c" "$PWD/src/framing.c"
}

build_libvorbis() {
  mkdir -p "$1/lib" "$1/include"
  local sources=() file
  for file in lib/*.c; do
    case $file in
      lib/barkmel.c | lib/psytune.c | lib/tone.c | lib/vorbisfile.c) ;;  # programs, and the next
      *) sources+=("$PWD/$file") ;;
    esac
  done
  local flags="${vorbis_flags?set by the script that builds the libraries} -I$PWD/include -I$PWD/lib -I${prefix[libogg]}/include"
  compile_library "$1/lib/libvorbis.a" "$flags" "${sources[@]}"
  compile_library "$1/lib/libvorbisfile.a" "$flags" "$PWD/lib/vorbisfile.c"
  cp -r include/vorbis "$1/include/"
}

# FreeType the way its INSTALL.ANY describes: the base files and one file per
# module, with its default options (no HarfBuzz, PNG, Brotli or bzip2) but
# the system's zlib, which its own copy would clash with at link time.
build_freetype() {
  local base=(ftsystem ftinit ftdebug ftbase ftbbox ftglyph ftbdf ftbitmap ftcid ftfstype ftgasp
    ftgxval ftmm ftotval ftpatent ftpfr ftstroke ftsynth fttype1 ftwinfnt)
  local modules=(autofit/autofit bdf/bdf cff/cff cid/type1cid gzip/ftgzip lzw/ftlzw pcf/pcf
    pfr/pfr psaux/psaux pshinter/pshinter psnames/psnames raster/raster sdf/sdf sfnt/sfnt
    smooth/smooth svg/svg truetype/truetype type1/type1 type42/type42 winfonts/winfnt)
  local sources=() name flags="-DFT2_BUILD_LIBRARY -DFT_CONFIG_OPTION_SYSTEM_ZLIB"
  # freetype_modules, when set, names the modules to build (as in the list
  # above) and freetype_classes their classes, as ftmodule.h names them: the
  # rest are neither compiled nor registered, so none is linked in.
  if [ -n "${freetype_modules:-}" ]; then
    local classes
    read -r -a modules <<<"$(tr '\n' ' ' <<<"$freetype_modules")"
    read -r -a classes <<<"$(tr '\n' ' ' <<<"$freetype_classes")"
    grep -wE "$(IFS='|' && echo "${classes[*]}")" include/freetype/config/ftmodule.h \
      >picked_modules.h
    flags+=" -DFT_CONFIG_MODULES_H=\"$PWD/picked_modules.h\""
  fi
  for name in "${base[@]}"; do sources+=("$PWD/src/base/$name.c"); done
  for name in "${modules[@]}"; do sources+=("$PWD/src/$name.c"); done
  mkdir -p "$1/lib" "$1/include/freetype2"
  compile_library "$1/lib/libfreetype.a" \
    "$flags -I$PWD/include -I${zlib_include:?set by the script that builds the libraries}" \
    "${sources[@]}"
  cp -r include/ft2build.h include/freetype "$1/include/freetype2/"
}

# FreeType with only what the game's one TrueType font needs (the TrueType
# driver and its tables, the two renderers, the auto-hinter, glyph names and
# the gzip reader that WOFF's tables call): smaller programs, the same glyphs.
# The script builds it under a flavour of its own, apart from a full build.
build_freetype_truetype() {
  freetype_modules="autofit/autofit gzip/ftgzip psnames/psnames raster/raster sfnt/sfnt
    smooth/smooth truetype/truetype" \
    freetype_classes="autofit_module_class psnames_module_class ft_raster1_renderer_class
    sfnt_module_class ft_smooth_renderer_class tt_driver_class" \
    build_freetype "$1"
}

# SDL2_ttf is one file over FreeType.
build_libsdl2_ttf() {
  mkdir -p "$1/lib" "$1/include/SDL2"
  compile_library "$1/lib/libSDL2_ttf.a" \
    "-I${prefix[libsdl2]}/include/SDL2 -I${prefix[freetype]}/include/freetype2" "$PWD/SDL_ttf.c"
  cp SDL_ttf.h "$1/include/SDL2/"
}
