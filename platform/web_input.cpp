// The keyboard and the gamepads in the page. The game runs in a worker of the
// page, which sees neither: the page passes on each key going down or up, by
// its place on the keyboard (the worker's script turns the browser's key
// codes into SDL's scancodes), each gamepad button pressed, and which of the
// gamepads' buttons are held. They reach the input rules (input.cpp) as the
// desktop's SDL events and key state do, so one set of rules reads both.
//
// The fields for this (torvakInput, torvakPadHeld, torvakPadAny) are in the
// page's protocol, dist/web/page_protocol.js.
#include <SDL.h>
#include <emscripten.h>

#include <array>
#include <cstdint>

#include "platform/gamepads.h"
#include "platform/input.h"
#include "platform/keymap.h"
#include "platform/page_calls.h"

namespace kit::detail {
namespace {

enum PageInput { kKeyDown = 1, kKeyUp = 2, kPadButtonDown = 3 };

std::array<uint8_t, SDL_NUM_SCANCODES> held{};

// The face buttons in the order of the page's bits, as the desktop's
// gamepads read them: by position, south, east, west, north.
constexpr SDL_Scancode kFaceKeys[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C,
                                      SDL_SCANCODE_V};

SDL_Keymod heldModifiers() {
  int mod = KMOD_NONE;
  if (held[SDL_SCANCODE_LALT]) mod |= KMOD_LALT;
  if (held[SDL_SCANCODE_RALT]) mod |= KMOD_RALT;
  if (held[SDL_SCANCODE_LCTRL]) mod |= KMOD_LCTRL;
  if (held[SDL_SCANCODE_RCTRL]) mod |= KMOD_RCTRL;
  if (held[SDL_SCANCODE_LSHIFT]) mod |= KMOD_LSHIFT;
  if (held[SDL_SCANCODE_RSHIFT]) mod |= KMOD_RSHIFT;
  return SDL_Keymod(mod);
}

}  // namespace

void handlePageInput() {
  std::array<int, 3> entry{};
  while (takePageInput(entry.data())) {
    SDL_Event event{};
    if (entry[0] == kPadButtonDown) {
      event.type = SDL_CONTROLLERBUTTONDOWN;
      event.cbutton.button = uint8_t(entry[1]);
      event.cbutton.state = SDL_PRESSED;
      handleInputEvent(event);
      continue;
    }
    const int code = entry[1];
    if (code <= SDL_SCANCODE_UNKNOWN || code >= SDL_NUM_SCANCODES) continue;
    const bool down = entry[0] == kKeyDown;
    // As SDL's keyboard: a release of a key not held, or a second press of
    // one held that the browser does not call a repeat, changes nothing.
    const bool wasHeld = held[size_t(code)] != 0;
    if (!down && !wasHeld) continue;
    held[size_t(code)] = down;
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = uint8_t(entry[2] != 0 || (down && wasHeld));
    event.key.keysym.scancode = SDL_Scancode(code);
    event.key.keysym.mod = uint16_t(heldModifiers());
    handleInputEvent(event);
  }
}

const uint8_t* windowKeyboardState(int* count) {
  if (count) *count = int(held.size());
  return held.data();
}

// The page has looked at the gamepads for the kit, so it has none to open.
void openGamepads() {}
void closeGamepads() {}
void handleGamepadEvent(const SDL_Event&) {}

void readGamepadKeys(uint8_t keys[256]) {
  const int bits = padHeld();
  for (int bit = 0; bit < 4; ++bit) {
    if (bits & (1 << bit)) keys[dikFromScancode(kFaceKeys[bit])] = 1;
  }
}

bool gamepadButtonHeld() { return padAny() != 0; }

}  // namespace kit::detail
