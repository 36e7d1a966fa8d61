// Small PNG files written byte by byte for the kit's tests. Stored (not
// compressed) deflate blocks keep the writer short, and any header can be
// forged.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace png_fixture {

constexpr int kGray = 0, kRgb = 2, kRgba = 6;

inline uint32_t crc32(const std::vector<uint8_t>& bytes, size_t from) {
  uint32_t crc = 0xffffffffu;
  for (size_t i = from; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

inline void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

inline void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  putBigEndian(out, uint32_t(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBigEndian(out, crc32(out, start));
}

// A zlib stream of stored blocks.
inline std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out{0x78, 0x01};
  size_t at = 0;
  do {
    const size_t length = std::min<size_t>(data.size() - at, 65535);
    const bool last = at + length == data.size();
    out.push_back(last ? 1 : 0);
    out.push_back(uint8_t(length));
    out.push_back(uint8_t(length >> 8));
    out.push_back(uint8_t(~length));
    out.push_back(uint8_t(~length >> 8));
    out.insert(out.end(), data.begin() + at, data.begin() + at + length);
    at += length;
  } while (at < data.size());
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : data) a = (a + byte) % 65521, b = (b + a) % 65521;
  putBigEndian(out, (b << 16) | a);
  return out;
}

// A PNG of 8-bit samples, row after row (1, 3 or 4 a pixel by colour type).
// The header may declare another size than the samples fill, to forge files.
inline std::vector<uint8_t> png(uint32_t width, uint32_t height, int colourType,
                                const std::vector<uint8_t>& samples, size_t rowBytes) {
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  putBigEndian(header, width);
  putBigEndian(header, height);
  header.insert(header.end(), {8, uint8_t(colourType), 0, 0, 0});
  chunk(out, "IHDR", header);
  std::vector<uint8_t> scanlines;
  for (size_t at = 0; at < samples.size(); at += rowBytes) {
    scanlines.push_back(0);  // no filter
    scanlines.insert(scanlines.end(), samples.begin() + at, samples.begin() + at + rowBytes);
  }
  chunk(out, "IDAT", zlibStored(scanlines));
  chunk(out, "IEND", {});
  return out;
}

inline std::vector<uint8_t> rgbPng(int width, int height, const std::vector<uint8_t>& rgb) {
  return png(width, height, kRgb, rgb, size_t(width) * 3);
}

// The same 8-bit RGB picture, interlaced: its seven Adam7 passes one after
// another, each a small picture of its own rows.
inline std::vector<uint8_t> interlacedRgbPng(int width, int height,
                                             const std::vector<uint8_t>& rgb) {
  struct Pass {
    int x, y, dx, dy;
  };
  const Pass passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::vector<uint8_t> scanlines;
  for (const Pass& pass : passes) {
    if (pass.x >= width) continue;  // a pass with no columns has no rows either
    for (int y = pass.y; y < height; y += pass.dy) {
      scanlines.push_back(0);  // no filter
      for (int x = pass.x; x < width; x += pass.dx) {
        const auto at = rgb.begin() + (ptrdiff_t(y) * width + x) * 3;
        scanlines.insert(scanlines.end(), at, at + 3);
      }
    }
  }
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  putBigEndian(header, uint32_t(width));
  putBigEndian(header, uint32_t(height));
  header.insert(header.end(), {8, uint8_t(kRgb), 0, 0, 1});
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", zlibStored(scanlines));
  chunk(out, "IEND", {});
  return out;
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh temporary directory, removed with everything in it at scope exit.
struct TempDir {
  std::string path = makeTempDir();
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace png_fixture
