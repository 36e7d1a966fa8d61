#include "platform/input.h"

#include <array>

#include "platform/gamepads.h"
#include "platform/keymap.h"
#include "platform/kit.h"

namespace kit::detail {
namespace {

struct Input {
  // Keys of the fullscreen switch, hidden from the key read until let go.
  std::array<bool, SDL_NUM_SCANCODES> switchKeys{};
  // A press that would answer "press any key" was handled, by whichever
  // loop took it from the queue.
  bool pressed = false;
};

Input input;

constexpr std::array<int, 4> kAttackCodes = {kKeyZ, kKeyX, kKeyC, kKeyV};
std::array<int, 4> attackKeys = kAttackCodes;  // kept from run to run

bool isAlt(SDL_Scancode key) { return key == SDL_SCANCODE_LALT || key == SDL_SCANCODE_RALT; }

// A fresh press that answers "press any key": not a mode key, not the
// fullscreen switch, nor the Alt that may begin it.
bool answersAnyKey(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN) {
    const SDL_Scancode code = event.key.keysym.scancode;
    return !event.key.repeat && !isModeKey(code) && !isAlt(code) && !isFullscreenSwitch(event.key);
  }
  return event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONDOWN;
}

// The switch is no key of the game's: its key, and the Alt held with it,
// stay out of the key read until they are let go.
void hideSwitchKeys(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (key.type == SDL_KEYUP) {
    input.switchKeys[code] = false;
    return;
  }
  if (!isFullscreenSwitch(key)) return;
  input.switchKeys[code] = true;
  if (key.keysym.mod & KMOD_ALT) {
    const uint8_t* state = windowKeyboardState(nullptr);
    for (const SDL_Scancode alt : {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT}) {
      if (state[alt]) input.switchKeys[alt] = true;
    }
  }
}

}  // namespace

void openInput() {
  input = Input{};
  openGamepads();
}

void closeInput() { closeGamepads(); }

void handleInputEvent(const SDL_Event& event) {
  handleGamepadEvent(event);
  if (answersAnyKey(event)) input.pressed = true;
  if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) hideSwitchKeys(event.key);
}

bool isFullscreenSwitch(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (code == SDL_SCANCODE_F11) return true;
  const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
  return enter && (key.keysym.mod & KMOD_ALT) != 0;
}

void readInputKeys(uint8_t keys[256]) {
  int count = 0;
  const uint8_t* state = windowKeyboardState(&count);
  std::array<uint8_t, 256> held{};
  for (int scancode = 0; scancode < count; ++scancode) {
    // A key let go while the window was not looking has no key-up to come.
    if (!state[scancode]) input.switchKeys[scancode] = false;
    const int dik = dikFromScancode(scancode);
    if (state[scancode] && dik && !input.switchKeys[scancode]) held[size_t(dik)] = 1;
  }
  // The attacks come from their keys' positions, wherever those are, and
  // those keys read as nothing else.
  std::array<uint8_t, 4> attacks{};
  for (size_t i = 0; i < 4; ++i) attacks[i] = held[size_t(attackKeys[i])];
  for (size_t i = 0; i < 4; ++i) held[size_t(attackKeys[i])] = held[size_t(kAttackCodes[i])] = 0;
  for (size_t i = 0; i < 4; ++i) held[size_t(kAttackCodes[i])] = attacks[i];
  for (size_t dik = 0; dik < held.size(); ++dik) {
    if (held[dik]) keys[dik] = 1;
  }
  readGamepadKeys(keys);
}

bool anythingHeld() {
  int count = 0;
  const uint8_t* state = windowKeyboardState(&count);
  for (int scancode = 0; scancode < count; ++scancode) {
    if (state[scancode] && !isModeKey(scancode)) return true;
  }
  return SDL_GetMouseState(nullptr, nullptr) != 0 || gamepadButtonHeld();
}

void forgetPresses() { input.pressed = false; }

bool pressedSinceForget() { return input.pressed; }

}  // namespace kit::detail

namespace kit {

void SetAttackKeys(const std::array<int, 4>& codes) {
  for (size_t i = 0; i < 4; ++i) {
    detail::attackKeys[i] = codes[i] > 0 && codes[i] < 256 ? codes[i] : detail::kAttackCodes[i];
  }
}

}  // namespace kit
