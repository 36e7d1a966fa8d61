// The player's input, one set of rules for the desktop window and the page:
// the keyboard and the gamepads read as the game's keys, the fullscreen
// switch kept out of them, and the wait for "press any key". Only platform/
// includes this.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/window.h"

namespace kit::detail {

// Opens the gamepads plugged in now; later ones come as events.
void openInput();
void closeInput();
// Every event the window takes from the queue goes through here first.
void handleInputEvent(const SDL_Event& event);
#ifdef __EMSCRIPTEN__
// The page's presses and releases since the last call, each through
// handleInputEvent (web_input.cpp).
void handlePageInput();
#endif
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

// "Press any key" for both windows: first everything must be let go, so that
// a key still held from play does not count; then only a fresh press counts.
// False when the window closed meanwhile. The window gives how it waits a
// little, handling what comes meanwhile, and what of its own is held and how
// many presses of its own it has seen (the page's touch controls). A
// template, so that the page's waits are direct calls: the browser build has
// Asyncify prepare no call through a pointer for a sleep.
template <typename Idle, typename Held, typename Presses>
bool waitForAnyKey(Idle idle, Held windowHeld, Presses windowPresses) {
  while (pumpWindow() && (anythingHeld() || windowHeld())) idle();
  forgetPresses();
  const int presses = windowPresses();
  while (pumpWindow()) {
    if (pressedSinceForget() || windowPresses() != presses) return true;
    idle();
  }
  return false;
}

}  // namespace kit::detail
