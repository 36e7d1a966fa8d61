// Picture loading and strip cutting on hostile files. An input is a strip
// request of five little-endian signed 16-bit numbers (frame count, frames
// across, frames down, frame width, frame height) followed by the file. The
// file is loaded whole and as that strip, and what was made is drawn.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_control.h"

namespace {

constexpr size_t kRequestBytes = 10;
constexpr size_t kFramesDrawn = 16;  // drawing is not what is tested here

int pictureFile = -1;
std::string picturePath;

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

// The kit loads pictures by path: the input goes into a file in memory.
bool writePicture(const std::vector<uint8_t>& bytes) {
  if (ftruncate(pictureFile, 0) != 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(pictureFile, bytes.data() + done, bytes.size() - done, off_t(done));
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Every way the game draws a picture: upright, rotated and mirrored,
// blended, over the screen's edges.
void drawEveryWay(int handle) {
  DrawImage(-3, 5, handle, 1);
  DrawImageRotated(320, 120, 1.0, 0.7, handle, 1, 1);
  SetBlendMode(1, 128);
  DrawImage(600, 200, handle, 0);
  DrawImageRotated(10, 230, 1.0, 0.0, handle, 1, 1);
  SetBlendMode(0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kit::UseHeadless(true);
  InitKit();
  SetDrawTarget(-2);
  SetColorKey(255, 0, 255);
  pictureFile = memfd_create("picture", 0);
  if (pictureFile < 0) abort();
  picturePath = "/proc/self/fd/" + std::to_string(pictureFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kRequestBytes) return 0;
  const int count = readInt16(data), across = readInt16(data + 2), down = readInt16(data + 4);
  const int width = readInt16(data + 6), height = readInt16(data + 8);
  std::vector<uint8_t> file(data + kRequestBytes, data + size);
  fixChunkChecksums(file);
  if (!writePicture(file)) return 0;

  const int whole = LoadImageFile(picturePath.c_str(), 0);
  drawEveryWay(whole);
  FreeImage(whole, 0);

  // The list holds exactly `count` entries, as the image cache gives it.
  std::vector<int32_t> frames(size_t(std::max(count, 1)), 0);
  if (LoadImageStrip(picturePath.c_str(), count, across, down, width, height, frames.data(), 0) ==
      0) {
    // Rotating is slow and the same for every frame; the cells differ.
    drawEveryWay(frames[0]);
    for (size_t i = 1; i < frames.size() && i < kFramesDrawn; ++i)
      DrawImage(int(i), 0, frames[i], 1);
  }
  for (int32_t handle : frames) FreeImage(handle, 0);
  return 0;
}
