// Picture loading, strip cutting and drawing on hostile files. An input is
// nine little-endian signed 16-bit numbers followed by the file: the strip
// request (frame count, frames across, frames down, frame width, frame
// height) and where to draw (x, y, the angle in 1/256 radians, the scale in
// 1/256). The file is loaded whole and as that strip, and what was made is
// drawn upright and rotated, keyed and blended.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_control.h"

namespace {

constexpr size_t kRequestBytes = 18;
constexpr size_t kFramesDrawn = 16;  // drawing is not what is tested here

// The input as a file: one of its own, so fuzzing jobs side by side do not
// share it; removed at exit.
struct PictureFile {
  std::string path;
  ~PictureFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};
PictureFile picture;

int16_t readInt16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A mutated chunk would almost always fail its checksum and stop libpng at
// once; with the checksums made right the mutations reach the decoding and
// the cutting behind it.
void fixChunkChecksums(std::vector<uint8_t>& png) {
  size_t at = 8;  // past the signature
  while (at + 12 <= png.size()) {
    const size_t length = (size_t{png[at]} << 24) | (size_t{png[at + 1]} << 16) |
                          (size_t{png[at + 2]} << 8) | png[at + 3];
    if (length > png.size() - at - 12) return;
    const uint32_t crc = crc32(&png[at + 4], length + 4);
    uint8_t* stored = &png[at + 8 + length];
    stored[0] = uint8_t(crc >> 24), stored[1] = uint8_t(crc >> 16);
    stored[2] = uint8_t(crc >> 8), stored[3] = uint8_t(crc);
    at += length + 12;
  }
}

// The kit loads pictures by path: the input goes into a temporary file.
bool writePicture(const std::vector<uint8_t>& bytes) {
  std::ofstream file(picture.path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(file.flush());
}

struct Placement {
  int x, y;
  double angle, scale;
};

// Every way the game draws a picture: upright and rotated, colour-keyed,
// mirrored and blended.
void drawEveryWay(int handle, const Placement& at) {
  DrawImage(at.x, at.y, handle, 1);
  DrawImageRotated(at.x, at.y, at.scale, at.angle, handle, 1, 1);
  DrawImageRotated(at.x, at.y, 1.0, at.angle, handle, 1, 0);
  SetBlendMode(1, 128);
  DrawImage(at.x, at.y, handle, 0);
  DrawImageRotated(at.x, at.y, at.scale, at.angle, handle, 0, 0);
  DrawImageRotated(at.x, at.y, 1.0, 0.0, handle, 1, 1);
  SetBlendMode(0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kit::UseHeadless(true);
  InitKit();
  SetDrawTarget(-2);
  SetColorKey(255, 0, 255);
  picture.path = (std::filesystem::temp_directory_path() /
                  ("torvak-fuzz-picture-" + std::to_string(std::random_device{}())))
                     .string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kRequestBytes) return 0;
  const int count = readInt16(data), across = readInt16(data + 2), down = readInt16(data + 4);
  const int width = readInt16(data + 6), height = readInt16(data + 8);
  const Placement at{readInt16(data + 10), readInt16(data + 12), readInt16(data + 14) / 256.0,
                     readInt16(data + 16) / 256.0};
  std::vector<uint8_t> file(data + kRequestBytes, data + size);
  fixChunkChecksums(file);
  if (!writePicture(file)) return 0;

  const int whole = LoadImageFile(picture.path.c_str(), 0);
  drawEveryWay(whole, at);
  FreeImage(whole, 0);

  // The list holds exactly `count` entries, as the image cache gives it.
  std::vector<int32_t> frames(size_t(std::max(count, 1)), 0);
  if (LoadImageStrip(picture.path.c_str(), count, across, down, width, height, frames.data(), 0) ==
      0) {
    // Rotating is slow and the same for every frame; the cells differ.
    drawEveryWay(frames[0], at);
    for (size_t i = 1; i < frames.size() && i < kFramesDrawn; ++i) {
      DrawImage(at.x + int(i), at.y, frames[i], 1);
    }
  }
  for (int32_t handle : frames) FreeImage(handle, 0);
  return 0;
}
