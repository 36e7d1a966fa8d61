// The game's window in the browser: a canvas of the page, exactly 640 x 240,
// which the page scales with CSS. The program runs in a worker of the page
// (dist/web/game_worker.js), so that neither its start nor its frames hold
// the page still; it draws on the canvas through the OffscreenCanvas the page
// hands the worker. The loop stays the desktop's: at each present and in the
// waits the kit hands control back to the worker's event loop through
// emscripten's Asyncify, and presents follow the page's animation frames,
// which the page passes on as ticks, at 60 game frames a second. Keys and
// gamepads follow the desktop's rules (input.cpp, web_input.cpp); the page's
// touch controls hold keys too.
//
// What passes between the page, the worker and the program is the table in
// dist/web/page_protocol.js; the kit's side of it is platform/page_calls.h.
#include "platform/window.h"

#include <SDL.h>  // the scancodes
#include <emscripten.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/asset_loading.h"
#include "platform/audio_output.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/keymap.h"
#include "platform/kit_control.h"
#include "platform/page_calls.h"
#include "platform/rgb565.h"
#include "platform/text.h"

namespace kit::detail {
namespace {

constexpr int kPollMs = 10;
// The longest the kit works before it hands the worker's event loop control
// while it opens the window and the font: the page's ticks, keys and the
// program's arriving files are taken meanwhile, as they are between frames.
constexpr double kWorkMs = 8;
// What a frame gives to decoding the pictures the first frames did not draw,
// sixteen rows at a time.
constexpr double kLaterPictureSeconds = 0.004;
// What a frame gives to decoding the sounds that arrive after the start: a
// phone four times slower than a desktop still keeps its 60 frames.
constexpr double kLaterSoundSeconds = 0.005;

struct Window {
  bool open = false;
  // Every RGB565 value as the canvas's RGBA pixel: the channels widened the
  // way the runner's shots are, so both show the same colours.
  std::array<uint32_t, 65536> colours{};
  std::vector<uint32_t> pixels;  // the canvas's, kWidth x kHeight
  bool closed = false;
  int presented = 0;
  int stopAt = -1;
  double handedOverAt = 0;  // when the event loop last had control, in ms
  // From the window's opening to the game's first look at its events. The
  // kit hands over only in its own opening of the window and the font, and
  // at that first look, all reached from main through direct calls, which
  // Asyncify can sleep through.
  bool loading = false;
};

Window w;

void fillColours() {
  for (int v = 0; v < 65536; ++v) {
    const kit::Rgb888 c = kit::ExpandRgb565(static_cast<uint16_t>(v));
    // Red, green, blue and an opaque alpha, in that order in memory.
    w.colours[size_t(v)] =
        uint32_t{c.red} | uint32_t{c.green} << 8 | uint32_t{c.blue} << 16 | uint32_t{0xFF} << 24;
  }
}

void show() {
  const uint16_t* from = backPixels();
  for (uint32_t& pixel : w.pixels) pixel = w.colours[*from++];
  putPicture(w.pixels.data(), kWidth, kHeight);
}

void handleAll() {
  handlePageInput();
  if (pageCloses()) w.closed = true;
}

// The touch controls in the order of the page's bits.
constexpr SDL_Scancode kTouchKeys[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C,
                                       SDL_SCANCODE_V};

// The font opens while the page loads rather than in the first frame.
void openTextBetweenHandOvers() {
  yieldIfLong();
  openText();
}

}  // namespace

std::optional<uint32_t> windowSeed() {
  const double seed = pageSeed();
  if (seed < 0) return std::nullopt;
  return static_cast<uint32_t>(seed);
}

// The page's title is its own.
bool openWindow(const std::string&, bool) {
  if (w.open) {
    // A new game in the page, on the same canvas.
    w.closed = false;
    w.loading = true;
    w.presented = 0;
    pageCloses();  // an ask left from the game before
    publishNewGame();
    openInput();
    openTextBetweenHandOvers();
    return true;
  }
  setPicturesDecodedLater(true);  // their pixels come between frames
  w.open = true;
  w.loading = true;
  yieldIfLong();  // after what the game did before it opened its window
  fillColours();
  yieldIfLong();
  openInput();
  yieldIfLong();
  const double stopAt = pageStopAt();
  w.stopAt = stopAt < 0 ? -1 : int(stopAt);
  w.pixels.assign(size_t(kWidth) * kHeight, w.colours[0]);
  putPicture(w.pixels.data(), kWidth, kHeight);
  openTextBetweenHandOvers();
  return true;
}

// The canvas keeps the last frame.
void closeWindow() {
  if (!w.open) return;
  announceEnd();
}

SDL_Window* sdlWindow() { return nullptr; }

void presentWindow() {
  if (!w.open) return;
  show();
  ++w.presented;
  const bool stop = w.presented == w.stopAt;
  publishFrame(w.presented, stop);
  if (stop) {
    for (;;) emscripten_sleep(1000);
  }
  openAudioWhenAllowed();
  // What arrived after the start is decoded after the frame, the pictures
  // and the sounds each in a task of their own, so that none grows long.
  if (laterPicturesIn()) {
    kit::HandOverToPage();
    decodeLaterPictures(kLaterPictureSeconds);
  }
  if (laterSoundsIn()) {
    kit::HandOverToPage();
    advanceLaterSounds(kLaterSoundSeconds);
  }
  waitForGameTick();
  w.handedOverAt = emscripten_get_now();
}

void yieldIfLong() {
  if (w.loading && emscripten_get_now() - w.handedOverAt >= kWorkMs) kit::HandOverToPage();
}

// While the page is away the game holds still, as the desktop's window does
// while inactive.
bool pumpWindow() {
  if (!w.open) return false;
  if (w.loading) {
    // The game has loaded and looks at its events before its first frame:
    // the pictures it loaded are decoded now, in parts between hand-overs,
    // rather than all in the first frame.
    while (decodeLaterPictures(kWorkMs / 1000)) yieldIfLong();
    w.loading = false;
  }
  handleAll();
  if (!w.closed && pageAway()) {
    publishHeld(1);
    while (!w.closed && pageAway()) {
      emscripten_sleep(50);
      handleAll();
    }
    publishHeld(0);
  }
  return !w.closed;
}

// A touch control held is its key held, as a gamepad's button is.
void readWindowKeys(uint8_t keys[256]) {
  readInputKeys(keys);
  const int held = touchHeld();
  for (int bit = 0; bit < 4; ++bit) {
    if (held & (1 << bit)) keys[dikFromScancode(kTouchKeys[bit])] = 1;
  }
}

// A touch control held is a key held, and a tap on the page a press.
bool waitWindowAnyKey() {
  publishWaiting(1);
  const bool pressed = waitForAnyKey([] { emscripten_sleep(kPollMs); },
                                     [] { return touchHeld() != 0; }, [] { return touchTaps(); });
  publishWaiting(0);
  return pressed;
}

}  // namespace kit::detail

namespace kit {

std::vector<std::string> AwaitNextStart(int exitStatus) {
  announceGameOver(exitStatus);
  std::vector<char> text(256);
  int length;
  while ((length = takeNextStart(text.data(), int(text.size()))) < 0) emscripten_sleep(50);
  if (length >= int(text.size())) {
    text.resize(size_t(length) + 1);
    takeNextStart(text.data(), int(text.size()));
  }
  std::vector<std::string> arguments{"torvak"};
  if (text[0] == 0) return arguments;
  arguments.emplace_back();
  for (const char* c = text.data(); *c; ++c) {
    if (*c == '\n') {
      arguments.emplace_back();
    } else {
      arguments.back() += *c;
    }
  }
  return arguments;
}

void HandOverToPage() {
  handOver();
  detail::w.handedOverAt = emscripten_get_now();
}

}  // namespace kit

// The page's settings panel sets the volumes live.
extern "C" {
EMSCRIPTEN_KEEPALIVE void torvak_set_music_volume(int percent) { kit::SetMusicVolume(percent); }
EMSCRIPTEN_KEEPALIVE void torvak_set_sound_volume(int percent) { kit::SetSoundVolume(percent); }
}
