// What the kit's own files share: the back buffer, the drawing state and the
// hooks between the core, sound and text. Only platform/ includes this.
#pragma once

#include <cstdint>

namespace kit::detail {

constexpr int kWidth = 640;
constexpr int kHeight = 240;

// The back buffer, kWidth x kHeight RGB565, row after row (pitch kWidth).
uint16_t* backPixels();

bool isHeadless();
bool isRunning();  // between a successful InitKit and EndKit

int blendMode();   // 0 opaque, 1 alpha
int blendValue();  // 0..255
uint16_t colourKey565();

// Sound side (sound files), called by the core.
void openAudio(bool headless);  // a missing device leaves the game silent
void closeAudio();              // frees every sound
void mixHeadlessFrame();        // headless PresentFrame: mix one frame's samples

// Text side, called by the core at EndKit.
void closeText();

}  // namespace kit::detail
