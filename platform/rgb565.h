// The back buffer's 16-bit colours at 8 bits a channel, for the PNG writer,
// the browser's canvas and the tests.
#pragma once

#include <cstdint>

namespace kit {

struct Rgb888 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// Each field's top bits repeat into the bits below, so black stays 0 and
// white becomes 255.
constexpr Rgb888 ExpandRgb565(uint16_t pixel) {
  const int r = pixel >> 11, g = (pixel >> 5) & 63, b = pixel & 31;
  return {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
          static_cast<uint8_t>((b << 3) | (b >> 2))};
}

}  // namespace kit
