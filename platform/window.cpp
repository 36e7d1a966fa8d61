// The game's window: SDL renderer with a streaming RGB565 texture of the back
// buffer, scaled with its aspect kept, in whole steps where the window is big
// enough, with crisp pixels and black bars. Events (input.cpp reads the keys
// and gamepads), the fullscreen switch, and pacing.
#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/draw.h"
#include "platform/input.h"
#include "platform/window_icon.h"

namespace kit::detail {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFramePeriod = std::chrono::nanoseconds(16'666'667);
// A present that returns this much before the next 60 Hz tick did not wait
// for the display.
constexpr auto kEarly = std::chrono::milliseconds(2);

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool closed = false;
  bool minimised = false;
  bool hidden = false;
  bool focused = false;
  // A window that never got focus (a bare X server without a window
  // manager) still runs; only losing focus it had makes it inactive.
  bool hadFocus = false;
  bool ticking = false;
  Clock::time_point nextTick;
};

Window w;

bool inactive() { return w.minimised || w.hidden || (w.hadFocus && !w.focused); }

// SDL's own blocking wait wakes itself with a message to the window sent on
// a second X connection; when the window is destroyed before the server
// takes that message, Xlib ends the program on the error at shutdown.
// Polling sends nothing, and a few milliseconds of sleep keep it idle.
bool waitEvent(SDL_Event& event, std::chrono::milliseconds timeout) {
  const Clock::time_point until = Clock::now() + timeout;
  while (!SDL_PollEvent(&event)) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  return true;
}

// Whole-step scaling needs room for at least one step; a smaller window
// gets the picture shrunk with its aspect kept instead of cropped.
void fitPicture() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(w.renderer, &width, &height);
  const bool room = width >= kWidth && height >= kHeight;
  SDL_RenderSetIntegerScale(w.renderer, room ? SDL_TRUE : SDL_FALSE);
}

void redraw() {
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
  SDL_RenderPresent(w.renderer);
}

// Desktop fullscreen keeps the display's mode; the picture is fitted again in
// whole steps, and leaving gives the window its earlier size back.
void switchFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(w.window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  fitPicture();
  redraw();
}

void handle(const SDL_Event& event) {
  handleInputEvent(event);
  if (event.type == SDL_QUIT) {
    w.closed = true;
    return;
  }
  if (event.type == SDL_KEYDOWN && !event.key.repeat && isFullscreenSwitch(event.key)) {
    switchFullscreen();
    return;
  }
  if (event.type != SDL_WINDOWEVENT) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      w.closed = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      w.minimised = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      w.minimised = false;
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      w.hidden = true;
      break;
    case SDL_WINDOWEVENT_SHOWN:
      w.hidden = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      w.focused = w.hadFocus = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      w.focused = false;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      fitPicture();
      redraw();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      redraw();
      break;
    default:
      break;
  }
}

// After a present: if it came back well before the next 60 Hz tick the
// display gave no vertical sync (or refreshes faster), so sleep to the tick.
void pace() {
  const Clock::time_point now = Clock::now();
  if (w.ticking && now < w.nextTick - kEarly) {
    std::this_thread::sleep_until(w.nextTick);
    w.nextTick += kFramePeriod;
  } else {
    w.nextTick = now + kFramePeriod;
    w.ticking = true;
  }
}

void destroy() {
  if (w.texture) SDL_DestroyTexture(w.texture);
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  if (w.window) SDL_DestroyWindow(w.window);
  w = Window{};
}

// SDL falls back to drawing nowhere when no display answers; unless asked for
// by name, that is no display at all.
bool displayless() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  if (!driver) return true;
  if (wanted && SDL_strcasecmp(wanted, driver) == 0) return false;
  return SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0;
}

// The first window shows the picture in the largest whole step that fits in
// two thirds of the display's usable width and height, and at least in the
// display's own scale. On Windows the window is sized in points already
// scaled by the monitor's setting; elsewhere the scale is the display's DPI
// over 96.
int firstStep() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int step = std::min(usable.w * 2 / 3 / kWidth, usable.h * 2 / 3 / kHeight);
#ifndef _WIN32
  float dpi = 0;
  if (SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) == 0 && dpi >= 96) {
    // A reported DPI is not always the truth: the window still fits.
    const int fits = std::min(usable.w / kWidth, usable.h / kHeight);
    step = std::max(step, std::min(int(dpi / 96), fits));
  }
#endif
  return std::max(step, 1);
}

}  // namespace

std::optional<uint32_t> windowSeed() { return std::nullopt; }

void yieldIfLong() {}

bool openWindow(const std::string& title, bool windowed) {
  // The desktop entry's StartupWMClass under X11, whatever the program file
  // is called, and its file name under Wayland; SDL reads them when its video
  // starts, and the player's own settings win.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", "torvak", 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", TORVAK_DESKTOP_ID, 0);
#ifdef _WIN32
  // The manifest makes the program aware of each monitor's scale; the window
  // is then sized in points, so it is as large on a 200 % monitor, and the
  // picture fills it in whole steps of real pixels.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  if (displayless()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A small window should not switch the desktop's compositor off.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  const int step = firstStep();
  w.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kWidth * step, kHeight * step, flags);
  if (w.window) {
    setWindowIcon(w.window);
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (w.renderer) {
    SDL_RenderSetLogicalSize(w.renderer, kWidth, kHeight);
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                  kWidth, kHeight);
  }
  if (!w.texture) {
    destroy();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  fitPicture();
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  SDL_RenderPresent(w.renderer);
  openInput();
  return true;
}

void closeWindow() {
  if (!w.window) return;
  closeInput();
  destroy();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SDL_Window* sdlWindow() { return w.window; }

const uint8_t* windowKeyboardState(int* count) { return SDL_GetKeyboardState(count); }

void presentWindow() {
  if (!w.window) return;
  SDL_UpdateTexture(w.texture, nullptr, backPixels(), kWidth * sizeof(uint16_t));
  redraw();
  pace();
}

bool pumpWindow() {
  if (!w.window) return false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
  while (!w.closed && inactive()) {
    if (waitEvent(event, std::chrono::milliseconds(100))) handle(event);
  }
  return !w.closed;
}

void readWindowKeys(uint8_t keys[256]) { readInputKeys(keys); }

bool waitWindowAnyKey() {
  const auto idle = [] {
    SDL_Event event;
    if (waitEvent(event, std::chrono::milliseconds(50))) handle(event);
  };
  return waitForAnyKey(
      idle, [] { return false; }, [] { return 0; });
}

}  // namespace kit::detail
