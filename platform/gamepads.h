// Gamepads through SDL's game controller mappings: the four face buttons
// stand for the four attack keys. Only platform/ includes this; the input
// module (input.cpp) opens and closes them and passes them the window's
// events.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace kit::detail {

// Without gamepad support or access to input devices nothing happens, and the
// keyboard plays alone.
void openGamepads();
void closeGamepads();
// Picks up a gamepad plugged in, drops one pulled out.
void handleGamepadEvent(const SDL_Event& event);
// Marks each face button held on any gamepad at its key's DirectInput code.
void readGamepadKeys(uint8_t keys[256]);
// Any button of any gamepad is down.
bool gamepadButtonHeld();

}  // namespace kit::detail
