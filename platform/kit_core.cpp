// The kit's life cycle and settings, the random generator, and the per-frame
// operations, which go to the window or, headless, to the runner's controls.
#include "platform/kit_core.h"

#include <SDL.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "platform/draw.h"
#include "platform/images.h"
#include "platform/kit.h"
#include "platform/kit_control.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/window.h"

namespace kit::detail {
namespace {

struct Settings {
  std::string title = "Torvak";
  bool windowed = true;
};

Settings settings;
bool headless = false;
bool stateOnlyAsked = false;
bool stateOnly = false;  // from InitKit to EndKit: headless and asked
bool running = false;
bool closed = false;  // headless: set by kit::CloseWindow
uint32_t seed = 1;
bool seedGiven = false;  // the windowed kit then takes it instead of the clock
std::mt19937 generator{1};
std::function<void(uint8_t keys[256])> keyboardSource;

}  // namespace

bool isHeadless() { return headless; }
bool isRunning() { return running; }
bool isStateOnly() { return stateOnly; }

}  // namespace kit::detail

namespace kit {

void UseHeadless(bool headless) {
  if (!detail::running) detail::headless = headless;
}

void UseStateOnly(bool stateOnly) {
  if (!detail::running) detail::stateOnlyAsked = stateOnly;
}

void SetRandomSeed(uint32_t seed) {
  detail::seed = seed;
  detail::seedGiven = true;
  if (detail::running && detail::headless) detail::generator.seed(seed);
}

uint32_t RandomSeed() { return detail::seed; }

void ForgetRandomSeed() { detail::seedGiven = false; }

void SetKeyboardSource(std::function<void(uint8_t keys[256])> source) {
  detail::keyboardSource = std::move(source);
}

void CloseWindow() { detail::closed = true; }

}  // namespace kit

namespace detail = kit::detail;

// The kit writes no log file either way.
int SetLogFileOutput(int) { return 0; }

int SetWindowTitle(const char* title) {
  if (!title) return -1;
  detail::settings.title = title;
  if (detail::running && !detail::headless && detail::sdlWindow()) {
    SDL_SetWindowTitle(detail::sdlWindow(), title);
  }
  return 0;
}

int ChangeWindowMode(int windowed) {
  if (detail::running) return -1;  // applied by InitKit only
  detail::settings.windowed = windowed != 0;
  return 0;
}

int SetScreenMode(int width, int height, int bits, int) {
  // The back buffer is fixed; any other mode cannot be had.
  return width == kScreenWidth && height == kScreenHeight && bits == 16 ? 0 : -1;
}

int InitKit() {
  if (detail::running) return 0;
  if (detail::headless) {
    detail::generator.seed(detail::seed);
  } else {
    if (!detail::openWindow(detail::settings.title, detail::settings.windowed)) return -1;
    if (!detail::seedGiven) {
      const auto now = std::chrono::system_clock::now().time_since_epoch().count();
      detail::seed = detail::windowSeed().value_or(static_cast<uint32_t>(now ^ (now >> 32)));
    }
    detail::generator.seed(detail::seed);
  }
  detail::resetDrawing();
  detail::resetColourKey();
  // Pictures then take their sizes from their headers and never their
  // pixels, since nothing draws (asset_loading.cpp).
  detail::stateOnly = detail::headless && detail::stateOnlyAsked;
  detail::running = true;
  detail::openAudio(detail::headless);
  return 0;
}

int SetDrawTarget(int target) { return detail::running && target == kBackBuffer ? 0 : -1; }

// PresentFrame adds no wait of its own for the vertical blank: the window's
// presentation shows one frame per refresh either way.
int SetPresentSync(int) { return 0; }

int EndKit() {
  if (!detail::running) return 0;
  detail::freeAllImages();
  detail::closeAudio();
  detail::closeText();
  if (!detail::headless) detail::closeWindow();
  detail::stateOnly = false;
  detail::running = false;
  detail::closed = false;
  return 0;
}

int PresentFrame() {
  if (!detail::running) return -1;
  if (detail::headless) {
    if (!detail::stateOnly) detail::mixHeadlessFrame();
  } else {
    detail::presentWindow();
  }
  return 0;
}

int ReadKeyboardState(uint8_t keys[256]) {
  if (!keys) return -1;
  std::memset(keys, 0, 256);
  if (!detail::running) return -1;
  if (detail::headless) {
    if (detail::keyboardSource) detail::keyboardSource(keys);
  } else {
    detail::pumpWindow();
    // A replay shown in the window feeds the game its recorded keys.
    if (detail::keyboardSource) {
      detail::keyboardSource(keys);
    } else {
      detail::readWindowKeys(keys);
    }
  }
  return 0;
}

int PumpMessages() {
  if (!detail::running || detail::closed) return -1;
  if (!detail::headless && !detail::pumpWindow()) return -1;
  return 0;
}

int WaitForAnyKey() {
  if (!detail::running) return -1;
  if (detail::headless || detail::closed) return 0;
  return detail::waitWindowAnyKey() ? 0 : -1;
}

int RandomUpTo(int n) {
  const uint64_t r = detail::generator();
  if (n < 0) return 0;
  return static_cast<int>((r * (uint64_t(n) + 1)) >> 32);
}
