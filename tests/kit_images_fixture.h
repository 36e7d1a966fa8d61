// Strips of grey cells, and the kit running headless in a fresh folder, for
// the tests of the image store and of the page's loading.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "tests/kit_png_fixture.h"
#include "tests/test_support.h"

namespace kit_images_fixture {

// RGB samples of a strip of equal cells, cell k filled with grey level 8 * (k + 1),
// laid out across x down cells of width x height.
inline std::vector<uint8_t> stripSamples(int across, int down, int width, int height) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < down * height; ++y) {
    for (int x = 0; x < across * width; ++x) {
      const int cell = (y / height) * across + x / width;
      const uint8_t level = uint8_t(8 * (cell + 1));
      rgb.insert(rgb.end(), {level, level, level});
    }
  }
  return rgb;
}

inline void writeStrip(const std::string& path, int across, int down, int width, int height) {
  png_fixture::writeFile(path, png_fixture::rgbPng(across * width, down * height,
                                                   stripSamples(across, down, width, height)));
}

// The grey level of the top-left pixel of an image, drawn at the origin.
inline int levelOf(int handle) {
  DrawRectangle(0, 0, 640, 240, 0, 1);
  DrawImage(0, 0, handle, 0);
  return backBufferPixel(0, 0).r & ~7;
}

class KitImagesTest : public ::testing::Test {
 protected:
  png_fixture::TempDir dir_;
  HeadlessKit kit_{dir_.path};
};

}  // namespace kit_images_fixture
