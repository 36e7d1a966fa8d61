// The back buffer and the drawing state, shared with the kit's text, window
// and PNG files. Only platform/ includes this.
#pragma once

#include <cstdint>

namespace kit::detail {

constexpr int kWidth = 640;
constexpr int kHeight = 240;

// The back buffer, kWidth x kHeight RGB565, row after row (pitch kWidth).
uint16_t* backPixels();

int blendMode();   // 0 opaque, 1 alpha
int blendValue();  // 0..255

// Back to opaque drawing and a black back buffer.
void resetDrawing();

}  // namespace kit::detail
