// The names the player's keyboard layout gives to key positions, from SDL's
// key map of the display, for the help.
#include <SDL.h>

#include <cstdlib>

#include "platform/keymap.h"
#include "platform/kit_control.h"

namespace kit {

std::vector<std::string> KeyNamesByLayout(const std::vector<int>& codes) {
  std::vector<std::string> names(codes.size());
#ifndef __EMSCRIPTEN__  // the page names its keys itself
#ifndef _WIN32
  // Only a display that is named is asked: without one SDL would try every
  // driver in turn, and some complain on standard error.
  const auto named = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
  };
  if (!named("WAYLAND_DISPLAY") && !named("DISPLAY")) return names;
  if (!named("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!started) return names;
  // Without a display SDL falls back to drivers that know no layout.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0) {
    for (size_t i = 0; i < codes.size(); ++i) {
      const int scancode = detail::scancodeFromDik(codes[i]);
      if (scancode == 0) continue;
      const SDL_Keycode key = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
      if (key != SDLK_UNKNOWN) names[i] = SDL_GetKeyName(key);
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
#endif
  return names;
}

}  // namespace kit
