// Loading pictures and strips: cutting, handles, alpha, and every kind of bad
// file, which must come back as -1 without touching the handle list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/images.h"
#include "platform/kit.h"
#include "platform/kit_control.h"
#include "tests/kit_images_fixture.h"
#include "tests/kit_png_fixture.h"
#include "tests/test_support.h"

namespace {

using png_fixture::writeFile;
using namespace kit_images_fixture;

TEST_F(KitImagesTest, StripsAreCutRowByRow) {
  writeStrip("strip.png", 3, 2, 4, 5);
  // Eight handles are requested from a strip of six cells. The last two start as 77, so any write
  // past the sixth shows up.
  int32_t handles[8] = {0, 0, 0, 0, 0, 0, 77, 77};
  ASSERT_EQ(LoadImageStrip("strip.png", 8, 3, 2, 4, 5, handles, 0), 0);
  for (int k = 0; k < 6; ++k) {
    EXPECT_NE(handles[k], 0);
    EXPECT_NE(handles[k], -1);
    int width = 0, height = 0;
    EXPECT_EQ(GetImageSize(handles[k], &width, &height), 0);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 5);
    // Cell k is filled with grey 8 * (k + 1), so the level identifies the cell: frame 3, the first
    // of the second row, must read 32. levelOf masks the low three bits, which reading back from
    // 16-bit storage can fill in.
    EXPECT_EQ(levelOf(handles[k]), 8 * (k + 1)) << "frame " << k;
    for (int other = 0; other < k; ++other) EXPECT_NE(handles[k], handles[other]);
  }
  // Frames beyond across x down are left as they were.
  EXPECT_EQ(handles[6], 77);
  EXPECT_EQ(handles[7], 77);
}

TEST_F(KitImagesTest, AShortCountCutsOnlyThatMany) {
  writeStrip("strip.png", 4, 1, 2, 2);
  int32_t handles[4] = {0, 0, 0, 0};
  ASSERT_EQ(LoadImageStrip("strip.png", 2, 4, 1, 2, 2, handles, 0), 0);
  // The second cell has level 16; the third handle keeps its 0 although the strip does contain
  // that cell.
  EXPECT_EQ(levelOf(handles[1]), 16);
  EXPECT_EQ(handles[2], 0);
}

TEST_F(KitImagesTest, AStripTooSmallForItsCellsFailsAndKeepsNothing) {
  writeStrip("strip.png", 4, 1, 2, 2);  // 8 x 2 pixels
  struct Case {
    int count, across, down, width, height;
  };
  // Each case needs more than the 8 x 2 pixels present: 6 * 2 = 12 wide, 3 high, 2 * 2 = 4 high,
  // and 4 * 3 = 12 wide.
  const Case cases[] = {
      {6, 6, 1, 2, 2},  // too narrow
      {4, 4, 1, 2, 3},  // too low
      {8, 4, 2, 2, 2},  // a second row that is not there
      {4, 4, 1, 3, 2},  // cells wider than the frames drawn
  };
  for (const Case& c : cases) {
    int32_t handles[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(LoadImageStrip("strip.png", c.count, c.across, c.down, c.width, c.height, handles, 0),
              -1);
    // Some of the cells would fit, yet none may be handed out: a caller sees either a full cut or
    // an untouched array.
    for (const int32_t handle : handles) EXPECT_EQ(handle, 0);
  }
  // A good cut afterwards gets fresh handles that work.
  int32_t handles[4] = {0, 0, 0, 0};
  ASSERT_EQ(LoadImageStrip("strip.png", 4, 4, 1, 2, 2, handles, 0), 0);
  EXPECT_EQ(levelOf(handles[3]), 32);
}

TEST_F(KitImagesTest, NonsenseStripArgumentsFail) {
  writeStrip("strip.png", 4, 1, 2, 2);
  int32_t handles[4] = {0, 0, 0, 0};
  EXPECT_EQ(LoadImageStrip("strip.png", 0, 4, 1, 2, 2, handles, 0), -1);
  EXPECT_EQ(LoadImageStrip("strip.png", 4, 0, 1, 2, 2, handles, 0), -1);
  EXPECT_EQ(LoadImageStrip("strip.png", 4, 4, -1, 2, 2, handles, 0), -1);
  EXPECT_EQ(LoadImageStrip("strip.png", 4, 4, 1, 0, 2, handles, 0), -1);
  EXPECT_EQ(LoadImageStrip("strip.png", 4, 4, 1, 2, -2, handles, 0), -1);
  EXPECT_EQ(LoadImageStrip("strip.png", 4, 4, 1, 2, 2, nullptr, 0), -1);
  EXPECT_EQ(LoadImageStrip(nullptr, 4, 4, 1, 2, 2, handles, 0), -1);
  // Across times width and across times down are each about 4.6e18 here, so a size check done in
  // 32 bits would wrap and might accept the strip.
  EXPECT_EQ(LoadImageStrip("strip.png", 4, INT32_MAX, INT32_MAX, INT32_MAX, 2, handles, 0), -1);
  EXPECT_EQ(LoadImageFile(nullptr, 0), -1);
  for (const int32_t handle : handles) EXPECT_EQ(handle, 0);
}

TEST_F(KitImagesTest, BadFilesFailWithMinusOne) {
  const std::vector<uint8_t> good = png_fixture::rgbPng(8, 2, stripSamples(4, 1, 2, 2));
  writeFile("good.png", good);
  writeFile("empty.png", {});
  writeFile("text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  // Just the 8 signature bytes, with no chunk after them.
  writeFile("signature.png", std::vector<uint8_t>(good.begin(), good.begin() + 8));
  writeFile("truncated.png", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
  // The closing IEND chunk takes 12 bytes: length, name and checksum, with no data. All the pixels
  // are still there, but the file counts as incomplete.
  writeFile("no-end.png", std::vector<uint8_t>(good.begin(), good.end() - 12));
  std::vector<uint8_t> corrupt = good;
  corrupt[good.size() - 30] ^= 0x55;  // inside the picture data: its checksum fails
  writeFile("corrupt.png", corrupt);
  std::vector<uint8_t> badHeader = good;
  // Byte 24 follows the signature (8), the chunk's length and name (8) and the width and height
  // (8).
  badHeader[24] = 7;  // a bit depth that does not exist
  writeFile("bad-header.png", badHeader);
  // Headers that claim pictures of billions of pixels, with a little data.
  writeFile("huge.png", png_fixture::png(65535, 65535, png_fixture::kRgb,
                                         std::vector<uint8_t>(65535 * 3), 65535 * 3));
  // About 2.1 billion pixels in a single row, backed by only 3000 bytes; the claimed size must not
  // be trusted when memory is set aside.
  writeFile("wide.png", png_fixture::png(0x7fffffff, 1, png_fixture::kRgb,
                                         std::vector<uint8_t>(3 * 1000), 3 * 1000));
  writeFile("zero.png", png_fixture::png(0, 5, png_fixture::kRgb, {}, 3));
  std::filesystem::create_directory("folder.png");

  // The undamaged file has to load first, otherwise the failures below could come from the way the
  // fixture writes its files.
  ASSERT_GT(LoadImageFile("good.png", 0), 0);
  for (const char* path :
       {"missing.png", "empty.png", "text.png", "signature.png", "truncated.png", "no-end.png",
        "corrupt.png", "bad-header.png", "huge.png", "wide.png", "zero.png", "folder.png", ""}) {
    EXPECT_EQ(LoadImageFile(path, 0), -1) << path;
    int32_t handles[4] = {0, 0, 0, 0};
    EXPECT_EQ(LoadImageStrip(path, 4, 4, 1, 2, 2, handles, 0), -1) << path;
    for (const int32_t handle : handles) EXPECT_EQ(handle, 0) << path;
  }
}

TEST_F(KitImagesTest, AlphaBelowHalfBecomesTheKey) {
  // Five pixels with alpha 255, 0, 127, 128 and 200. The pair 127 and 128 pins the exact place of
  // the cut.
  const std::vector<uint8_t> rgba = {255, 0,   0, 255, 0,   0,   255, 0,   0, 0,
                                     255, 127, 0, 0,   255, 128, 0,   255, 0, 200};
  writeFile("alpha.png", png_fixture::png(5, 1, png_fixture::kRgba, rgba, 5 * 4));
  const int image = LoadImageFile("alpha.png", 0);
  ASSERT_GT(image, 0);
  DrawRectangle(0, 0, 640, 240, -1, 1);
  DrawImage(0, 0, image, 1);
  EXPECT_EQ(backBufferPixel(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(backBufferPixel(1, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(backBufferPixel(2, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(backBufferPixel(3, 0), (Rgb{0, 0, 255}));
  // Alpha 200 gives pure green over the white background: alpha decides between shown and hidden
  // and is never mixed in.
  EXPECT_EQ(backBufferPixel(4, 0), (Rgb{0, 255, 0}));
  DrawImage(0, 0, image, 0);
  // Drawn opaquely, the hidden pixel shows magenta, the key colour that replaced its original
  // blue.
  EXPECT_EQ(backBufferPixel(1, 0), (Rgb{255, 0, 255}));
}

TEST_F(KitImagesTest, GreyPicturesLoadAsGrey) {
  writeFile("grey.png", png_fixture::png(2, 1, png_fixture::kGray, {0, 255}, 2));
  const int image = LoadImageFile("grey.png", 0);
  ASSERT_GT(image, 0);
  DrawImage(0, 0, image, 0);
  // The file holds a single sample per pixel, which has to be spread to all three channels.
  EXPECT_EQ(backBufferPixel(0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(backBufferPixel(1, 0), (Rgb{255, 255, 255}));
}

TEST_F(KitImagesTest, FreedHandlesStayInvalid) {
  writeStrip("one.png", 1, 1, 3, 3);
  const int first = LoadImageFile("one.png", 0);
  ASSERT_GT(first, 0);
  EXPECT_EQ(FreeImage(first, 0), 0);
  // A second free reports failure instead of releasing something else.
  EXPECT_EQ(FreeImage(first, 0), -1);
  EXPECT_EQ(GetImageSize(first, nullptr, nullptr), -1);
  const int second = LoadImageFile("one.png", 0);
  EXPECT_GT(second, 0);
  // Numbers are not handed out again, so a stale handle cannot come to mean a newer picture.
  EXPECT_NE(second, first);
  EXPECT_EQ(FreeImage(0, 0), -1);
  EXPECT_EQ(FreeImage(-1, 0), -1);
  // Both outputs may be null, which makes this call a plain check that a handle is valid.
  EXPECT_EQ(GetImageSize(second, nullptr, nullptr), 0);
}

// Uses a bare TEST because the fixture would already have a kit running, and the first load has to
// happen without one.
TEST(KitImagesLifetimeTest, EndKitFreesEveryHandleAndLoadsNeedARunningKit) {
  png_fixture::TempDir dir;
  // A full path, so that the loads outside a run fail for want of a kit and not because the file
  // cannot be found.
  const std::string path = (std::filesystem::path(dir.path) / "one.png").string();
  writeStrip(path, 1, 1, 3, 3);
  EXPECT_EQ(LoadImageFile(path.c_str(), 0), -1);  // before the kit starts
  int handle = 0;
  {
    HeadlessKit kit(dir.path);
    handle = LoadImageFile("one.png", 0);
    ASSERT_GT(handle, 0);
  }
  EXPECT_EQ(LoadImageFile(path.c_str(), 0), -1);  // after it ended
  EXPECT_EQ(FreeImage(handle, 0), -1);
  HeadlessKit again(dir.path);
  // The new run has loaded nothing yet, so a handle from the previous run must not be taken for
  // one of its own.
  EXPECT_EQ(GetImageSize(handle, nullptr, nullptr), -1);
  EXPECT_EQ(FreeImage(handle, 0), -1);
  const int fresh = LoadImageFile("one.png", 0);
  EXPECT_GT(fresh, 0);
  // Numbering does not begin again with a new run; if it did, the first picture here could get the
  // old handle's number and bring it back to life.
  EXPECT_NE(fresh, handle);
}

}  // namespace
