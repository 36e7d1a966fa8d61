// The page's loading of pictures (platform/web_asset_loading.cpp), run in the
// kit that takes it for the desktop's.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <vector>

#include "platform/asset_loading.h"
#include "platform/images.h"
#include "platform/kit.h"
#include "tests/kit_images_fixture.h"
#include "tests/kit_png_fixture.h"
#include "tests/test_support.h"

namespace {

using namespace kit_images_fixture;
using png_fixture::writeFile;

// The page's start: handles and sizes at once, the pixels later, whether a
// frame is drawn first or the decoding between frames comes to it first,
// and in parts however small. They must be the pixels of loading at once.
class KitImagesDecodedLaterTest : public KitImagesTest {
 protected:
  ~KitImagesDecodedLaterTest() override { kit::detail::setPicturesDecodedLater(false); }

  static void expectSame(int now, int later) {
    const kit::detail::Image* a = kit::detail::findImage(now);
    const kit::detail::Image* b = kit::detail::findImage(later);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->width, b->width);
    EXPECT_EQ(a->height, b->height);
    EXPECT_EQ(a->key, b->key);
    EXPECT_EQ(a->pixels, b->pixels);
    EXPECT_EQ(a->rowRuns, b->rowRuns);
    EXPECT_EQ(a->runs.size(), b->runs.size());
    EXPECT_EQ(std::tie(a->inkLeft, a->inkTop, a->inkRight, a->inkBottom, a->shortRuns),
              std::tie(b->inkLeft, b->inkTop, b->inkRight, b->inkBottom, b->shortRuns));
  }
};

TEST_F(KitImagesDecodedLaterTest, PixelsAreThoseOfLoadingAtOnce) {
  writeStrip("strip.png", 3, 2, 4, 5);
  writeStrip("tall.png", 1, 6, 4, 8);  // 48 rows: decoded in several parts
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 127, 0, 0, 255, 128};
  writeFile("alpha.png", png_fixture::png(4, 1, png_fixture::kRgba, rgba, 4 * 4));
  int32_t now[6], drawn[6], tallNow[6], tallLater[6];
  ASSERT_EQ(LoadImageStrip("strip.png", 6, 3, 2, 4, 5, now, 0), 0);
  ASSERT_EQ(LoadImageStrip("tall.png", 6, 1, 6, 4, 8, tallNow, 0), 0);
  const int alphaNow = LoadImageFile("alpha.png", 0);

  kit::detail::setPicturesDecodedLater(true);
  ASSERT_EQ(LoadImageStrip("strip.png", 6, 3, 2, 4, 5, drawn, 0), 0);
  ASSERT_EQ(LoadImageStrip("tall.png", 6, 1, 6, 4, 8, tallLater, 0), 0);
  const int alphaLater = LoadImageFile("alpha.png", 0);
  ASSERT_GT(alphaLater, 0);
  EXPECT_EQ(FreeImage(tallLater[1], 0), 0);  // freed before its pixels came

  EXPECT_EQ(levelOf(drawn[4]), 8 * 5);  // drawing decodes the strip it needs
  for (int part = 0; part < 20; ++part) kit::detail::decodeLaterPictures(1e-9);
  kit::detail::decodeLaterPictures(1e9);
  for (int k = 0; k < 6; ++k) {
    expectSame(now[k], drawn[k]);
    if (k != 1) expectSame(tallNow[k], tallLater[k]);
  }
  expectSame(alphaNow, alphaLater);
  EXPECT_EQ(GetImageSize(tallLater[1], nullptr, nullptr), -1);
}

// Each row becomes pixels when its last pass is read; 13 x 11 gives every
// one of the seven passes rows, some of them short.
TEST_F(KitImagesDecodedLaterTest, AnInterlacedPictureIsThePlainOne) {
  std::vector<uint8_t> rgb(13 * 11 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 37 + 11);
  writeFile("plain.png", png_fixture::rgbPng(13, 11, rgb));
  writeFile("interlaced.png", png_fixture::interlacedRgbPng(13, 11, rgb));
  const int plain = LoadImageFile("plain.png", 0);
  const int interlacedNow = LoadImageFile("interlaced.png", 0);
  kit::detail::setPicturesDecodedLater(true);
  const int interlacedLater = LoadImageFile("interlaced.png", 0);
  ASSERT_GT(interlacedLater, 0);
  int parts = 0;
  while (kit::detail::decodeLaterPictures(1e-9) && parts < 1000) ++parts;
  EXPECT_GT(parts, 7) << "a row at a time";
  expectSame(plain, interlacedNow);
  expectSame(plain, interlacedLater);
}

TEST_F(KitImagesDecodedLaterTest, APictureCorruptPastItsHeaderDrawsNothing) {
  std::vector<uint8_t> corrupt = png_fixture::rgbPng(8, 2, stripSamples(4, 1, 2, 2));
  corrupt[corrupt.size() - 30] ^= 0x55;  // inside the picture data: its checksum fails
  writeFile("corrupt.png", corrupt);
  kit::detail::setPicturesDecodedLater(true);
  int32_t handles[4] = {0, 0, 0, 0};
  ASSERT_EQ(LoadImageStrip("corrupt.png", 4, 4, 1, 2, 2, handles, 0), 0);  // its header is good
  EXPECT_EQ(LoadImageFile("missing.png", 0), -1);
  for (const int32_t handle : handles) EXPECT_EQ(GetImageSize(handle, nullptr, nullptr), -1);
  DrawRectangle(0, 0, 640, 240, -1, 1);
  DrawImage(0, 0, handles[0], 0);
  EXPECT_EQ(backBufferPixel(0, 0), (Rgb{255, 255, 255}));
}

// The page plays again on a new kit: a strip left undecoded when the last
// game ended is dropped unread, and the next game's own frames come whole.
TEST(KitImagesDecodedLaterLifetimeTest, PicturesLeftAtTheEndGoWithTheKit) {
  png_fixture::TempDir dir;
  writeStrip((std::filesystem::path(dir.path) / "strip.png").string(), 3, 2, 4, 5);
  kit::detail::setPicturesDecodedLater(true);
  int32_t before[6], after[6];
  {
    HeadlessKit kit(dir.path);
    ASSERT_EQ(LoadImageStrip("strip.png", 6, 3, 2, 4, 5, before, 0), 0);
  }
  {
    HeadlessKit kit(dir.path);
    EXPECT_EQ(GetImageSize(before[0], nullptr, nullptr), -1);
    EXPECT_FALSE(kit::detail::decodeLaterPictures(1e9));
    ASSERT_EQ(LoadImageStrip("strip.png", 6, 3, 2, 4, 5, after, 0), 0);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(levelOf(after[k]), 8 * (k + 1)) << "frame " << k;
  }
  kit::detail::setPicturesDecodedLater(false);
}

}  // namespace
