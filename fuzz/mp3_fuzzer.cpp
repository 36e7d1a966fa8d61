// MP3 decoding on hostile files (and whatever else the first bytes make of
// them), then conversion to the device's format.
#include "fuzz/sound_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  decodeAndConvert(std::vector<unsigned char>(data, data + size));
  return 0;
}
