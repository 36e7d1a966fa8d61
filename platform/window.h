// The window of the real game, called by the kit core (never headless).
// Only platform/ includes this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kit::detail {

bool openWindow(const std::string& title, bool windowed);
void closeWindow();
void setWindowTitle(const std::string& title);
void presentWindow();  // shows the back buffer, paced to the display
bool pumpWindow();     // handles events, blocks while inactive; false once closed
void readWindowKeys(uint8_t keys[256]);
bool waitWindowAnyKey();  // false when the window closed meanwhile
// A seed the window was given (the browser page's, for tests); else the
// game seeds from the clock.
std::optional<uint32_t> windowSeed();

}  // namespace kit::detail
