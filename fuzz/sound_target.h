// What the sound fuzzers run on each input: decoding by content, as the kit
// does at a load, and conversion to the two device rates met in practice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/decode.h"

inline void decodeAndConvert(const std::vector<unsigned char>& bytes) {
  const auto pcm = kit::detail::decodeSoundBytes(bytes);
  if (!pcm) return;
  kit::detail::convertToStereo(*pcm, 44100);
  kit::detail::convertToStereo(*pcm, 48000);
}
