// The back buffer and the drawing state, shared with the kit's text, window
// and PNG files. Only platform/ includes this.
#pragma once

#include <cstdint>

#include "platform/kit.h"

namespace kit::detail {

constexpr int kWidth = kScreenWidth;
constexpr int kHeight = kScreenHeight;

// The back buffer, kWidth x kHeight RGB565, row after row (pitch kWidth).
uint16_t* backPixels();

int blendMode();   // kBlendOpaque or kBlendAlpha
int blendValue();  // 0..255

// Back to opaque drawing and a black back buffer.
void resetDrawing();

}  // namespace kit::detail
