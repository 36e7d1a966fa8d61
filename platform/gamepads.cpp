// SDL reads its mapping database, SDL_GAMECONTROLLERCONFIG and
// SDL_GAMECONTROLLERCONFIG_FILE itself when the subsystem starts; a joystick
// it has no mapping for is not a gamepad here.
#include "platform/gamepads.h"

#include <vector>

#include "platform/keymap.h"

namespace kit::detail {
namespace {

struct Gamepad {
  SDL_JoystickID id = -1;
  SDL_GameController* controller = nullptr;
};

struct FaceButton {
  SDL_GameControllerButton button;
  SDL_Scancode key;
};

// By position, so every pad's layout plays alike: south, east, west, north.
constexpr FaceButton kFaceButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, SDL_SCANCODE_Z},
    {SDL_CONTROLLER_BUTTON_B, SDL_SCANCODE_X},
    {SDL_CONTROLLER_BUTTON_X, SDL_SCANCODE_C},
    {SDL_CONTROLLER_BUTTON_Y, SDL_SCANCODE_V},
};

bool started = false;
std::vector<Gamepad> gamepads;

bool isOpen(SDL_JoystickID id) {
  for (const Gamepad& pad : gamepads) {
    if (pad.id == id) return true;
  }
  return false;
}

void add(int deviceIndex) {
  if (isOpen(SDL_JoystickGetDeviceInstanceID(deviceIndex))) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  gamepads.push_back({id, controller});
}

void remove(SDL_JoystickID id) {
  for (auto pad = gamepads.begin(); pad != gamepads.end(); ++pad) {
    if (pad->id == id) {
      SDL_GameControllerClose(pad->controller);
      gamepads.erase(pad);
      return;
    }
  }
}

}  // namespace

void openGamepads() {
  // Nintendo's pads print A on the east button; SDL would follow the print.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  // SDL announces the gamepads already plugged in as if plugged in now.
  started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void closeGamepads() {
  for (const Gamepad& pad : gamepads) SDL_GameControllerClose(pad.controller);
  gamepads.clear();
  if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started = false;
}

void handleGamepadEvent(const SDL_Event& event) {
  if (!started) return;
  if (event.type == SDL_CONTROLLERDEVICEADDED) add(event.cdevice.which);
  if (event.type == SDL_CONTROLLERDEVICEREMOVED) remove(event.cdevice.which);
}

void readGamepadKeys(uint8_t keys[256]) {
  for (const Gamepad& pad : gamepads) {
    for (const FaceButton& face : kFaceButtons) {
      if (SDL_GameControllerGetButton(pad.controller, face.button)) {
        keys[dikFromScancode(face.key)] = 1;
      }
    }
  }
}

bool gamepadButtonHeld() {
  for (const Gamepad& pad : gamepads) {
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
      if (SDL_GameControllerGetButton(pad.controller, SDL_GameControllerButton(button))) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace kit::detail
