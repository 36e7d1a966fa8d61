// The desktop's loading: every picture and sound decoded as it is loaded,
// none by the state-only kit, which draws and mixes nothing; the font found
// through fontconfig, or beside the program on Windows.
#include "platform/asset_loading.h"

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#endif

#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/kit_core.h"
#include "platform/sound.h"

namespace kit::detail {
namespace {

#ifdef _WIN32
// Windows has no fontconfig: the font comes in the program's folder.
constexpr const char* kBundledFont = "font/ipag.ttf";
#else
constexpr const char* kFontPattern = "monospace:lang=ja";

FontFile findFontThroughFontconfig() {
  FontFile found;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFontPattern));
  if (pattern != nullptr) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match != nullptr) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
        found.path = reinterpret_cast<const char*>(file);
      }
      int index = 0;
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return found;
}
#endif

}  // namespace

int loadFrames(const std::string& path, const Cells& cells, int32_t* handles) {
  if (!isStateOnly()) return loadFramesAtOnce(path, cells, handles);
  Cells sized = cells;
  return loadFrameSizes(path, sized, handles);
}

bool framePixelsIn(int) { return true; }

int loadSound(const std::string& path, int buffers) {
  if (!isStateOnly()) return loadSoundAtOnce(path, buffers);
  // A sound is then its handle and its path.
  if (!isRegularFile(assetPath(path))) return -1;
  return storeSound(path, std::make_shared<const std::vector<int16_t>>(2, int16_t{0}), buffers);
}

bool waitsForSamples(int, bool) { return false; }

FontFile fontFile() {
#ifdef _WIN32
  return {programFolder() + "/" + kBundledFont, 0};
#else
  // The fonts do not change while the program runs; ask fontconfig once.
  static const FontFile found = findFontThroughFontconfig();
  return found;
#endif
}

void checkGlyphs(TTF_Font*, const std::string&) {}

}  // namespace kit::detail
