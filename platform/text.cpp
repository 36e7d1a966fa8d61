// Text in the default font: a Japanese-capable gothic face, found where the
// loading says (asset_loading.h), drawn like a classic 16-pixel screen font
// (half-width 8 pixels, full-width 16, no antialiasing). Each distinct text is rendered once into
// an ink mask that is cached apart from its colour and painted onto the back buffer. Without a
// usable font text draws nothing.
#include "platform/text.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/asset_loading.h"
#include "platform/draw.h"
#include "platform/kit.h"
#include "platform/kit_core.h"
#include "platform/window.h"

namespace {

constexpr int kLargestPointSize = 16;
constexpr int kSmallestPointSize = 8;
constexpr int kHalfWidth = 8;
constexpr int kCellHeight = 16;
// Marks that reach the top and the bottom of a gothic face's cell.
constexpr const char* kTallestMarks = "|_gy日";
// The HUD and the epitaph need two texts a frame; a new kill count brings a
// new one, so a few dozen entries are plenty.
constexpr std::size_t kMaskCacheLimit = 64;

// Pixels [start, start + length) of row `row` have ink.
struct InkRun {
  int row = 0;
  int start = 0;
  int length = 0;
};

// Where the text has ink, as runs row after row, and as a mask of all-ones
// pixels row after row: opaque text on screen is painted eight pixels to a
// store through the mask, anything else run by run.
struct TextMask {
  int width = 0;
  int height = 0;
  std::vector<InkRun> runs;
  std::vector<uint16_t> ink;  // 0xFFFF where the text has ink, else 0
};

using EightPixels = uint16_t __attribute__((vector_size(16)));

struct TextState {
  bool openTried = false;  // once per kit session
  bool ttfStarted = false;
  TTF_Font* font = nullptr;
  int firstRow = 0;  // row of the rendered text that goes at the text's y
  std::unordered_map<std::string, TextMask> masks;
};

TextState text;

// TORVAK_FONT, when set, names the font file instead (empty: no font).
kit::detail::FontFile defaultFontFile() {
  if (const char* overridePath = std::getenv("TORVAK_FONT")) return {overridePath, 0};
  return kit::detail::fontFile();
}

// The largest size up to 16 whose half-width characters are at most 8 pixels
// wide, so the game's text positions keep their 8-pixel grid. `between` runs
// before each step: the page's start hands the browser control there.
template <typename Between>
TTF_Font* openOnGrid(const kit::detail::FontFile& file, Between between) {
  for (int size = kLargestPointSize; size >= kSmallestPointSize; --size) {
    between();
    TTF_Font* font = TTF_OpenFontIndex(file.path.c_str(), size, file.index);
    if (font == nullptr) return nullptr;
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    TTF_SetFontKerning(font, 0);
    int width = 0, height = 0;
    if (TTF_SizeUTF8(font, "A", &width, &height) == 0 && width <= kHalfWidth) return font;
    if (size == kSmallestPointSize) return font;
    TTF_CloseFont(font);
  }
  return nullptr;
}

// The rendered text from its row firstRow down.
TextMask renderMask(TTF_Font* font, const std::string& line, int firstRow) {
  TextMask mask;
  // The solid renderer gives an 8-bit surface: index 0 is the background.
  SDL_Surface* surface = TTF_RenderUTF8_Solid(font, line.c_str(), SDL_Color{255, 255, 255, 255});
  if (surface == nullptr) return mask;
  if (surface->format->BytesPerPixel == 1 && surface->h > firstRow) {
    mask.width = surface->w;
    mask.height = surface->h - firstRow;
    mask.ink.assign(static_cast<std::size_t>(mask.width) * mask.height, 0);
    SDL_LockSurface(surface);
    for (int row = 0; row < mask.height; ++row) {
      const auto* source =
          static_cast<const uint8_t*>(surface->pixels) + (firstRow + row) * surface->pitch;
      for (int column = 0; column < mask.width;) {
        if (source[column] == 0) {
          ++column;
          continue;
        }
        const int start = column;
        while (column < mask.width && source[column] != 0) ++column;
        mask.runs.push_back(InkRun{row, start, column - start});
        std::fill_n(mask.ink.begin() + row * mask.width + start, column - start, 0xFFFF);
      }
    }
    SDL_UnlockSurface(surface);
  }
  SDL_FreeSurface(surface);
  return mask;
}

// The hinted ascent of a face may round up, leaving the top row empty and
// pushing descenders one row below a 16-row cell (IPAGothic does). Lift the
// text by the rows it overhangs, but never past its first inked row.
int cellFirstRow(TTF_Font* font) {
  const TextMask probe = renderMask(font, kTallestMarks, 0);
  if (probe.runs.empty()) return 0;
  const int first = probe.runs.front().row, last = probe.runs.back().row;
  return std::min(first, std::max(0, last + 1 - kCellHeight));
}

// A template, so that only openText's copy, whose steps may hand over, is
// one Asyncify has to prepare for sleeping, and not every text drawn.
template <typename Between>
TTF_Font* openDefaultFont(Between between) {
  if (text.openTried) return text.font;
  text.openTried = true;
  const kit::detail::FontFile file = defaultFontFile();
  if (file.path.empty()) return nullptr;
  if (TTF_Init() != 0) return nullptr;
  text.ttfStarted = true;
  text.font = openOnGrid(file, between);
  between();
  if (text.font != nullptr) text.firstRow = cellFirstRow(text.font);
  return text.font;
}

TTF_Font* defaultFont() {
  return openDefaultFont([] {});
}

const TextMask& maskOf(TTF_Font* font, const std::string& line) {
  auto found = text.masks.find(line);
  if (found != text.masks.end()) return found->second;
  kit::detail::checkGlyphs(font, line);
  if (text.masks.size() >= kMaskCacheLimit) text.masks.clear();
  return text.masks.emplace(line, renderMask(font, line, text.firstRow)).first->second;
}

// Mixes two RGB565 colours channel by channel, rounded as the other drawing
// rounds, alpha of 255 giving the source.
uint16_t blend565(uint16_t destination, uint16_t source, int alpha) {
  const auto mix = [alpha](int d, int s) { return (s * alpha + d * (255 - alpha) + 127) / 255; };
  const int r = mix(destination >> 11, source >> 11);
  const int g = mix((destination >> 5) & 63, (source >> 5) & 63);
  const int b = mix(destination & 31, source & 31);
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

void paintMask(int x, int y, const TextMask& mask, int colour) {
  using kit::detail::kHeight;
  using kit::detail::kWidth;
  const auto colour565 = static_cast<uint16_t>(colour & 0xFFFF);
  const bool blended = kit::detail::blendMode() == kBlendAlpha;
  const int alpha = kit::detail::blendValue();
  if (blended && alpha <= 0) return;
  uint16_t* pixels = kit::detail::backPixels();
  // The usual case: opaque text wholly on screen, painted through the mask;
  // the last eight of a row may overlap the ones before, to the same effect.
  if (!blended && mask.width >= 8 && x >= 0 && y >= 0 && x <= kWidth - mask.width &&
      y <= kHeight - mask.height) {
    const EightPixels colours = {colour565, colour565, colour565, colour565,
                                 colour565, colour565, colour565, colour565};
    const auto paintEight = [&colours](uint16_t* target, const uint16_t* ink) {
      EightPixels on, under;
      std::memcpy(&on, ink, sizeof on);
      std::memcpy(&under, target, sizeof under);
      under = (under & ~on) | (colours & on);
      std::memcpy(target, &under, sizeof under);
    };
    for (int row = 0; row < mask.height; ++row) {
      uint16_t* line = pixels + (y + row) * kWidth + x;
      const uint16_t* ink = mask.ink.data() + row * mask.width;
      for (int i = 0; i + 8 <= mask.width; i += 8) paintEight(line + i, ink + i);
      if (mask.width % 8 != 0) paintEight(line + mask.width - 8, ink + mask.width - 8);
    }
    return;
  }
  for (const InkRun& run : mask.runs) {
    // Clip in 64 bits so far-off positions cannot overflow.
    const long long row = static_cast<long long>(y) + run.row;
    if (row < 0 || row >= kHeight) continue;
    const long long from = std::max(0LL, static_cast<long long>(x) + run.start);
    const long long to =
        std::min<long long>(kWidth, static_cast<long long>(x) + run.start + run.length);
    uint16_t* line = pixels + row * kWidth;
    if (!blended) {
      std::fill(line + from, line + std::max(from, to), colour565);
      continue;
    }
    for (long long column = from; column < to; ++column) {
      line[column] = blend565(line[column], colour565, alpha);
    }
  }
}

// The font while the kit runs, or null: then text draws nothing.
// The state-only kit draws no text, so it never opens the font.
TTF_Font* usableFont() {
  return kit::detail::isRunning() && !kit::detail::isStateOnly() ? defaultFont() : nullptr;
}

void drawText(TTF_Font* font, int x, int y, const std::string& line, int colour) {
  if (line.empty()) return;
  paintMask(x, y, maskOf(font, line), colour);
}

}  // namespace

namespace kit::detail {

void openText() {
  openDefaultFont([] { yieldIfLong(); });
}

void closeText() {
  text.masks.clear();
  if (text.font != nullptr) TTF_CloseFont(text.font);
  text.font = nullptr;
  if (text.ttfStarted) TTF_Quit();
  text.ttfStarted = false;
  text.openTried = false;
  text.firstRow = 0;
}

}  // namespace kit::detail

// The format is always one of the game's constants, never outside text.
int DrawTextFormatted(int x, int y, int colour, const char* format, ...) {
  if (format == nullptr) return -1;
  TTF_Font* font = usableFont();
  if (font == nullptr) return 0;
  char small[256];
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(small, sizeof small, format, arguments);
  va_end(arguments);
  std::string line;
  if (length >= 0 && static_cast<std::size_t>(length) < sizeof small) {
    line.assign(small, static_cast<std::size_t>(length));
  } else if (length >= 0) {
    line.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(line.data(), line.size(), format, again);
    line.resize(static_cast<std::size_t>(length));
  }
  va_end(again);
  if (length < 0) return -1;
  drawText(font, x, y, line, colour);
  return 0;
}

// The default font has no edge, so the edge colour draws nothing.
int DrawTextLine(int x, int y, const char* line, int colour, int /*edgeColour*/) {
  if (line == nullptr) return -1;
  if (TTF_Font* font = usableFont()) drawText(font, x, y, line, colour);
  return 0;
}
