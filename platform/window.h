// The window of the real game, called by the kit core (never headless).
// Only platform/ includes this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct SDL_Window;

namespace kit::detail {

bool openWindow(const std::string& title, bool windowed);
void closeWindow();
// The SDL window that openWindow opened, until closeWindow; else nullptr.
SDL_Window* sdlWindow();
void presentWindow();  // shows the back buffer, paced to the display
bool pumpWindow();     // handles events, blocks while inactive; false once closed
void readWindowKeys(uint8_t keys[256]);
// The keys held, by scancode, and how many scancodes there are: SDL's
// keyboard state on the desktop, the page's in the browser.
const uint8_t* windowKeyboardState(int* count);
bool waitWindowAnyKey();  // false when the window closed meanwhile
// While the game loads (from the window's opening to its first look at the
// events), hands the browser control when the work since it last had it has
// run for a while, so that loading is cut into short tasks and the page keeps
// answering; the desktop's window has nothing to hand over.
void yieldIfLong();
// A seed the window was given (the browser page's, for tests); else the
// game seeds from the clock.
std::optional<uint32_t> windowSeed();

}  // namespace kit::detail
