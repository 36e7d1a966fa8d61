// The page's loading. Once the page has started, a picture gets its handles
// and sizes at once, from its file's header, and its pixels later: a row at
// a time through png_io.cpp, each row made pixels as it is read, then its
// frames cut one at a time, between frames or at once when one of them is
// first drawn. The files the first frames do not need (the giant's attack
// strips, every sound) the page fetches after the battle has begun: such a
// strip draws nothing until its file is in, and such a sound's handle is
// silent until its file is in and decoded, a slice after each present. The
// font comes with the page's data. Plain C++ on the kit's own parts, so the
// desktop's tests can run it too.
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/asset_loading.h"
#include "platform/decode.h"
#include "platform/files.h"
#include "platform/png_io.h"
#include "platform/sound.h"

namespace kit::detail {
namespace {

// --- Pictures ---

// A picture whose frames have their handles and sizes but no pixels yet.
// A strip whose file the page brings later is checked against its cells once
// the file is in, and draws nothing until then.
struct LaterPicture {
  std::string path;
  uint16_t key = 0;
  Cells cells;
  std::vector<int> handles;
  bool fileAwaited = false;
  PngDecodingPtr decoding;       // once begun
  bool decoded = false;          // its rows are all in
  std::optional<Image> picture;  // then: empty for a picture that failed
  size_t cut = 0;                // frames given their pixels so far
};
bool decodeLater = false;
std::map<int, LaterPicture> laterPictures;  // by when they were loaded
std::unordered_map<int, int> laterHandles;  // a frame's handle -> its picture
int lastLaterPicture = 0;

// The time left of `seconds` from `start`.
double secondsLeft(std::chrono::steady_clock::time_point start, double seconds) {
  return seconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool fileIsIn(const LaterPicture& later) {
  return !later.fileAwaited || isRegularFile(assetPath(later.path));
}

// Takes a picture loaded for later as far as about `seconds` allow: its rows,
// then its frames one at a time. True once every frame has its pixels and the
// picture is gone from the list. A picture that turns out corrupt past its
// header takes its frames' handles with it, so they draw nothing, as a failed
// load's would.
bool advanceLaterPicture(std::map<int, LaterPicture>::iterator at, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  const auto left = [&] { return secondsLeft(start, seconds); };
  LaterPicture& later = at->second;
  if (!later.decoded && std::none_of(later.handles.begin(), later.handles.end(), isStored)) {
    for (const int handle : later.handles) laterHandles.erase(handle);
    laterPictures.erase(at);  // every frame freed already
    return true;
  }
  if (!later.decoded) {
    if (!later.decoding) later.decoding = startPngDecoding(later.path, later.key);
    if (later.decoding && !continuePngDecoding(*later.decoding, left())) return false;
    if (later.decoding) later.picture = finishPngDecoding(*later.decoding);
    later.decoding.reset();
    later.decoded = true;
    if (later.picture && !cellsFit(later.cells, later.picture->width, later.picture->height)) {
      later.picture.reset();
    }
  }
  // A frame at least each time, however short the time.
  while (later.cut < later.handles.size()) {
    const size_t i = later.cut++;
    const int handle = later.handles[i];
    laterHandles.erase(handle);
    if (later.picture) {
      replaceImage(handle, cutCell(*later.picture, int(i), later.cells));
    } else {
      dropImage(handle);
    }
    if (later.cut < later.handles.size() && left() <= 0) return false;
  }
  laterPictures.erase(at);
  return true;
}

// Lists frames stored without pixels for their pixels to come.
void loadLater(const std::string& path, const Cells& cells, const int32_t* handles,
               bool fileAwaited) {
  LaterPicture& later = laterPictures[++lastLaterPicture];
  later.path = path;
  later.fileAwaited = fileAwaited;
  later.key = currentColourKey();
  later.cells = cells;
  later.handles.assign(handles, handles + cells.count);
  for (const int handle : later.handles) laterHandles[handle] = lastLaterPicture;
}

// --- Sounds ---

// As much as decoding reads of any sound file.
constexpr size_t kMaxLaterBytes = 128u << 20;

// A sound the page brings after the battle has begun. Music started
// meanwhile starts once it is decoded, from its beginning; a short sound
// started meanwhile is not heard.
struct LaterSound {
  int handle = 0;
  std::string path;
  SlicedSoundPtr decoding;
  bool loopWhenReady = false;
};
std::vector<LaterSound> laterSounds;

// The page's data brings the font along.
constexpr const char* kBundledFont = "/font/ipag.ttf";

}  // namespace

int loadFrames(const std::string& path, const Cells& cells, int32_t* handles) {
  if (!decodeLater) return loadFramesAtOnce(path, cells, handles);
  if (cells.width != 0 && !isRegularFile(assetPath(path)) && pageBringsLater(path)) {
    storeFramesWithoutPixels(cells, handles);
    loadLater(path, cells, handles, true);
    return 0;
  }
  Cells cut = cells;
  if (loadFrameSizes(path, cut, handles) != 0) return -1;
  loadLater(path, cut, handles, false);
  return 0;
}

bool framePixelsIn(int handle) {
  const auto later = laterHandles.find(handle);
  if (later == laterHandles.end()) return true;
  if (!isStored(handle)) {  // freed
    laterHandles.erase(later);
    return true;
  }
  const auto picture = laterPictures.find(later->second);
  if (!fileIsIn(picture->second)) return false;
  advanceLaterPicture(picture, std::numeric_limits<double>::infinity());
  return true;
}

void setPicturesDecodedLater(bool later) { decodeLater = later; }

bool decodeLaterPictures(double seconds) {
  const auto start = std::chrono::steady_clock::now();
  for (auto next = laterPictures.begin();
       next != laterPictures.end() && secondsLeft(start, seconds) > 0;) {
    const auto at = next++;
    if (!fileIsIn(at->second)) continue;
    if (!advanceLaterPicture(at, secondsLeft(start, seconds))) return true;
  }
  return laterPicturesIn();
}

bool laterPicturesIn() {
  return std::any_of(laterPictures.begin(), laterPictures.end(),
                     [](const auto& later) { return fileIsIn(later.second); });
}

int loadSound(const std::string& path, int buffers) {
  if (isRegularFile(assetPath(path)) || !pageBringsLater(path)) {
    return loadSoundAtOnce(path, buffers);
  }
  const int handle = storeSound(path, nullptr, buffers);
  laterSounds.push_back(LaterSound{handle, path, nullptr, false});
  return handle;
}

bool waitsForSamples(int handle, bool looping) {
  for (LaterSound& sound : laterSounds) {
    if (sound.handle != handle) continue;
    if (looping) sound.loopWhenReady = true;
    return true;
  }
  return false;
}

void advanceLaterSounds(double seconds) {
  // Sounds freed meanwhile (or with the kit) are dropped unread.
  std::erase_if(laterSounds, [](const LaterSound& sound) { return !soundStored(sound.handle); });
  for (size_t i = 0; i < laterSounds.size();) {
    LaterSound& sound = laterSounds[i];
    if (!sound.decoding) {
      std::optional<std::vector<unsigned char>> bytes;
      if (isRegularFile(assetPath(sound.path))) {
        bytes = readWholeFile(assetPath(sound.path), kMaxLaterBytes);
      }
      if (!bytes) {
        ++i;  // not here yet
        continue;
      }
      sound.decoding = startSlicedSound(std::move(*bytes), mixRate());
    }
    if (!decodeSlice(*sound.decoding, seconds)) return;  // one slice a frame
    giveSamples(sound.handle,
                std::make_shared<const std::vector<int16_t>>(takeSlicedSamples(*sound.decoding)),
                sound.loopWhenReady);
    laterSounds.erase(laterSounds.begin() + long(i));
    return;
  }
}

bool laterSoundsIn() {
  return std::any_of(laterSounds.begin(), laterSounds.end(), [](const LaterSound& sound) {
    return sound.decoding || isRegularFile(assetPath(sound.path));
  });
}

FontFile fontFile() { return {kBundledFont, 0}; }

void checkGlyphs(TTF_Font* font, const std::string& line) {
  for (std::size_t at = 0; at < line.size();) {
    const auto lead = static_cast<unsigned char>(line[at]);
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra && at + i < line.size(); ++i) {
      code = (code << 6) | (static_cast<unsigned char>(line[at + i]) & 0x3F);
    }
    at += 1 + extra;
    if (!TTF_GlyphIsProvided32(font, code)) {
      std::fprintf(stderr, "text: the font has no glyph for U+%04X in \"%s\"\n", code,
                   line.c_str());
    }
  }
}

}  // namespace kit::detail
