// The window of the real game, called by the kit core (never headless).
// Only platform/ includes this.
#pragma once

#include <cstdint>
#include <string>

namespace kit::detail {

bool openWindow(const std::string& title, bool windowed);
void closeWindow();
void setWindowTitle(const std::string& title);
void presentWindow();  // shows the back buffer, paced to the display
bool pumpWindow();     // handles events, blocks while inactive; false once closed
void readWindowKeys(uint8_t keys[256]);
bool waitWindowAnyKey();  // false when the window closed meanwhile

}  // namespace kit::detail
