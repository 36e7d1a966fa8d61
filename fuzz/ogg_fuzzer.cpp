// Ogg Vorbis decoding on hostile files, then conversion to the device's
// format.
#include <cstring>

#include "fuzz/sound_target.h"

namespace {

// Ogg's own CRC: polynomial 0x04C11DB7, not reflected, starting from 0.
uint32_t oggCrc(const unsigned char* data, size_t size) {
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= uint32_t{data[i]} << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc << 1) ^ (0x04C11DB7u & (0u - (crc >> 31)));
  }
  return crc;
}

// libogg drops every page whose checksum is wrong, so nearly every mutation
// would only test that; with the checksums made right they reach Vorbis.
void fixPageChecksums(std::vector<unsigned char>& ogg) {
  size_t at = 0;
  while (at + 27 <= ogg.size() && std::memcmp(&ogg[at], "OggS", 4) == 0) {
    const size_t segments = ogg[at + 26];
    if (at + 27 + segments > ogg.size()) return;
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += ogg[at + 27 + i];
    if (length > ogg.size() - at) return;
    std::memset(&ogg[at + 22], 0, 4);
    const uint32_t crc = oggCrc(&ogg[at], length);
    for (int i = 0; i < 4; ++i) ogg[at + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
    at += length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> bytes(data, data + size);
  fixPageChecksums(bytes);
  decodeAndConvert(bytes);
  return 0;
}
