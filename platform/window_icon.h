// The window's icon: the desktop entry's picture, built into the program so
// it shows wherever the game runs from. Only platform/ includes this.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace kit::detail {

// The PNG file's bytes, generated from dist/icons/ at build time.
extern const uint8_t kWindowIconPng[];
extern const size_t kWindowIconPngSize;

// A picture that does not decode leaves the desktop's default icon.
void setWindowIcon(SDL_Window* window);

}  // namespace kit::detail
