// Where the mixed sound goes. Two backends, as the window has: the desktop's
// SDL audio device, whose callback mixes on SDL's audio thread
// (audio_output.cpp); the page's worker has no device, and the page plays
// what it asks the kit to mix (web_audio_output.cpp). Only platform/
// includes this.
#pragma once

#include <cstdint>

namespace kit::detail {

// Opens the output for the window: the device to lock around the mixer (0
// when there is none, and so no audio thread), and in `rate` the rate it
// plays at, which `rate` asks for. Without a device the game runs silently.
uint32_t openOutput(int& rate);
void closeOutput(uint32_t device);  // the device's callback has stopped after it

// The page's window only (web_window.cpp): the kit mixes for the page once
// it has made its audio context, at the player's first gesture.
void openAudioWhenAllowed();

}  // namespace kit::detail
