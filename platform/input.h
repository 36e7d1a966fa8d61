// The player's input, one set of rules for the desktop window and the page:
// the keyboard and the gamepads read as the game's keys, the fullscreen
// switch kept out of them, which presses answer "press any key", and whether
// anything is still held. Only platform/ includes this.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace kit::detail {

// Opens the gamepads plugged in now; later ones come as events.
void openInput();
void closeInput();
// Every event the window takes from the queue goes through here first.
void handleInputEvent(const SDL_Event& event);
// Alt+Enter (also keypad Enter), as on other desktop programs, and F11, as in
// browsers.
bool isFullscreenSwitch(const SDL_KeyboardEvent& key);
// Marks the held keys and gamepad face buttons at their DirectInput codes.
void readInputKeys(uint8_t keys[256]);
// A key, mouse button or gamepad button is down.
bool anythingHeld();
// Forgets earlier presses; then pressedSinceForget() tells whether a fresh
// press that answers "press any key" has come since.
void forgetPresses();
bool pressedSinceForget();

}  // namespace kit::detail
