// The kit's software drawing, checked pixel by pixel on the back buffer:
// rectangle edges, the colour key, rotation and mirroring, clipping, blending,
// circles and segments.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_control.h"
#include "tests/kit_png_fixture.h"
#include "tests/test_support.h"

namespace {

// Components of 0 and 255 survive the trip through 5 or 6 bits unchanged, so these colours can be
// compared exactly with what the buffer returns. Other levels shift: 128 is stored as 16 of 31 or
// 32 of 63 and reads back as 132 or 130.
const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0},
    kBlue{0, 0, 255}, kMagenta{255, 0, 255}, kYellow{255, 255, 0}, kCyan{0, 255, 255};
// White laid at 128/255 over black, in the 16-bit screen format.
const Rgb kHalfWhite{132, 130, 132};

using Pixels = std::set<std::pair<int, int>>;

// Scans the whole screen, so the size of the result also exposes stray pixels far from the shape
// under test.
Pixels pixelsOf(const Rgb& colour) {
  Pixels found;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (backBufferPixel(x, y) == colour) found.insert({x, y});
    }
  }
  return found;
}

// Blending goes off before the fill; with a leftover blend mode the old picture would show through
// the new background.
void clearTo(int colour) {
  SetBlendMode(0, 0);
  DrawRectangle(0, 0, 640, 240, colour, 1);
}

// Gives each test a running headless kit and a fresh folder, and turns small colour tables into
// PNG files that are loaded through the kit's own loader.
class KitDrawTest : public ::testing::Test {
 protected:
  // Loads a picture given as rows of colours.
  int load(const std::vector<std::vector<Rgb>>& rows) {
    // The width is taken from the first row, so rows must not be empty and all its rows need the
    // same length.
    std::vector<uint8_t> rgb;
    for (const auto& row : rows) {
      for (const Rgb& c : row) rgb.insert(rgb.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
    }
    // The counter gives every picture its own file name, so a test can load several without
    // overwriting an earlier one.
    const std::string path = "picture" + std::to_string(++files_) + ".png";
    png_fixture::writeFile(path, png_fixture::rgbPng(int(rows[0].size()), int(rows.size()), rgb));
    return LoadImageFile(path.c_str(), 0);
  }

  // A 4 x 2 picture with a different colour in every pixel.
  int loadFourByTwo() {
    return load({{kRed, kGreen, kBlue, kWhite}, {kYellow, kCyan, kMagenta, Rgb{128, 128, 128}}});
  }

  // Must stay declared before kit_, whose initialiser reads dir_.path; members are built in
  // declaration order and destroyed in reverse.
  png_fixture::TempDir dir_;
  HeadlessKit kit_{dir_.path};
  int files_ = 0;
};

TEST_F(KitDrawTest, ColoursPackIntoRgb565WithMinusOneWhite) {
  EXPECT_EQ(MakeColor(0, 0, 0), 0);
  EXPECT_EQ(MakeColor(255, 255, 255), 0xFFFF);
  EXPECT_EQ(MakeColor(255, 0, 255), 0xF81F);
  // The smallest step of each channel: 8 >> 3, 4 >> 2 and 8 >> 3 are all 1, giving 0x0800 + 0x0020
  // + 0x0001.
  EXPECT_EQ(MakeColor(8, 4, 8), 0x0821);
  DrawRectangle(0, 0, 1, 1, -1, 1);
  EXPECT_EQ(backBufferPixel(0, 0), kWhite);
}

TEST_F(KitDrawTest, RectanglesExcludeTheirRightAndBottomEdges) {
  struct Case {
    int x1, y1, x2, y2, filled;
    std::vector<std::pair<int, int>> white, black;
  };
  // The first rectangle, 10,20 to 15,23, owns columns 10 to 14 and rows 20 to 22. The white points
  // sit on its outermost pixels and the black ones just outside, so an edge wrong by one pixel
  // fails on either side.
  const Case cases[] = {
      {10, 20, 15, 23, 1, {{10, 20}, {14, 22}, {12, 21}}, {{15, 20}, {10, 23}, {9, 20}, {10, 19}}},
      {0, 0, 640, 240, 1, {{0, 0}, {639, 0}, {0, 239}, {639, 239}}, {}},
      {10, 20, 15, 23, 0, {{10, 20}, {14, 20}, {10, 22}, {14, 22}, {10, 21}}, {{12, 21}, {15, 21}}},
      {10, 20, 11, 21, 0, {{10, 20}}, {{11, 20}, {10, 21}}},
      {10, 20, 10, 30, 1, {}, {{10, 20}, {9, 20}}},  // x2 = x1: nothing
      {10, 20, 5, 30, 1, {}, {{7, 25}}},             // x2 < x1: nothing
      {10, 20, 20, 20, 0, {}, {{10, 20}}},           // y2 = y1: nothing
  };
  for (const Case& c : cases) {
    clearTo(0);
    DrawRectangle(c.x1, c.y1, c.x2, c.y2, -1, c.filled);
    const std::string name = std::to_string(c.x1) + "," + std::to_string(c.y1) + "-" +
                             std::to_string(c.x2) + "," + std::to_string(c.y2);
    for (auto [x, y] : c.white) EXPECT_EQ(backBufferPixel(x, y), kWhite) << name << " at " << x;
    for (auto [x, y] : c.black) EXPECT_EQ(backBufferPixel(x, y), kBlack) << name << " at " << x;
  }
  clearTo(0);
  DrawRectangle(10, 20, 15, 23, -1, 0);
  EXPECT_EQ(pixelsOf(kWhite).size(), 12u);  // 5 + 5 across, 1 + 1 between
}

TEST_F(KitDrawTest, ColourKeySkipsMagentaOnlyWhenTransparent) {
  // (250, 2, 250) stores as the same 16-bit value as magenta, so it is the key too.
  const int image = load({{kRed, kMagenta, Rgb{250, 2, 250}, kBlue}});
  ASSERT_GT(image, 0);
  clearTo(MakeColor(0, 255, 0));
  DrawImage(100, 50, image, 1);
  EXPECT_EQ(backBufferPixel(100, 50), kRed);
  EXPECT_EQ(backBufferPixel(101, 50), kGreen);
  EXPECT_EQ(backBufferPixel(102, 50), kGreen);
  EXPECT_EQ(backBufferPixel(103, 50), kBlue);
  DrawImage(100, 50, image, 0);
  // The background still showed here after the transparent draw; the opaque one stores the key
  // colour like any other.
  EXPECT_EQ(backBufferPixel(101, 50), kMagenta);
}

TEST_F(KitDrawTest, TheKeyIsTheOneSetWhenThePictureLoaded) {
  SetColorKey(255, 0, 0);
  const int image = load({{kRed, kMagenta}});
  // Changed after loading and before drawing. If the draw consulted the current key, red would
  // appear and magenta would vanish, the reverse of what is expected below.
  SetColorKey(255, 0, 255);
  clearTo(MakeColor(0, 255, 0));
  DrawImage(0, 0, image, 1);
  EXPECT_EQ(backBufferPixel(0, 0), kGreen);
  EXPECT_EQ(backBufferPixel(1, 0), kMagenta);
}

TEST_F(KitDrawTest, RotationAboutTheCentreClockwiseAndMirrored) {
  const int image = loadFourByTwo();
  // The grey of 128 is listed as it reads back from 16-bit storage, 132, 130, 132.
  const Rgb colours[2][4] = {{kRed, kGreen, kBlue, kWhite},
                             {kYellow, kCyan, kMagenta, Rgb{132, 130, 132}}};
  struct Case {
    double angle;
    int mirrored;
    // Where picture pixel (i, j) lands, for the centre (2, 1) at (100, 50).
    std::pair<int, int> (*place)(int i, int j);
  };
  const Case cases[] = {
      {0, 0,
       [](int i, int j) {
         // The centre (2, 1) sits on (100, 50), which puts the top-left pixel at (98, 49).
         return std::pair{98 + i, 49 + j};
       }},
      {0, 1,
       [](int i, int j) {
         // Mirroring swaps column i with 3 - i and leaves the rows and the centre alone.
         return std::pair{98 + (3 - i), 49 + j};
       }},
      // A quarter turn clockwise: the top row becomes the right-hand column.
      {M_PI / 2, 0,
       [](int i, int j) {
         // With y pointing down, a clockwise quarter turn sends an offset (dx, dy) to (-dy, dx).
         // Pixel (0, 0) has its middle at (-1.5, -0.5) from the centre, which turns into (0.5,
         // -1.5) and so lands on pixel (100, 48).
         return std::pair{100 - j, 48 + i};
       }},
      {M_PI / 2, 1,
       [](int i, int j) {
         // The mirror is applied to the picture before the turn, so the flip shows up along the
         // screen's vertical axis.
         return std::pair{100 - j, 48 + (3 - i)};
       }},
      {M_PI, 0,
       [](int i, int j) {
         // Both offsets change sign: pixel (0, 0) goes from the top left to the bottom right,
         // (101, 50).
         return std::pair{101 - i, 50 - j};
       }},
      {-M_PI / 2, 0,
       [](int i, int j) {
         // Anticlockwise, (dx, dy) becomes (dy, -dx), so pixel (0, 0) lands at the bottom left,
         // (99, 51).
         return std::pair{99 + j, 51 - i};
       }},
  };
  for (const Case& c : cases) {
    clearTo(0);
    DrawImageRotated(100, 50, 1.0, c.angle, image, 0, c.mirrored);
    Pixels expected;
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < 4; ++i) {
        const auto [x, y] = c.place(i, j);
        expected.insert({x, y});
        EXPECT_EQ(backBufferPixel(x, y), colours[j][i])
            << "angle " << c.angle << " mirrored " << c.mirrored << " pixel " << i << "," << j;
      }
    }
    // Collects everything drawn in a window around the picture. None of its eight colours is
    // black, so comparing the sets catches extra pixels that the loop above cannot see.
    Pixels drawn;
    for (int y = 40; y < 60; ++y) {
      for (int x = 90; x < 110; ++x) {
        if (!(backBufferPixel(x, y) == kBlack)) drawn.insert({x, y});
      }
    }
    EXPECT_EQ(drawn, expected) << "angle " << c.angle;
  }
}

TEST_F(KitDrawTest, AFullTurnAndTheFastPathAgree) {
  const int image = loadFourByTwo();
  clearTo(0);
  DrawImageRotated(300, 100, 1.0, 0.0, image, 1, 1);
  const std::vector<uint16_t> fast(kit::BackBuffer(), kit::BackBuffer() + 640 * 240);
  clearTo(0);
  // The sine of the double 2 * M_PI is about -2.4e-16, not zero, so this also shows that a tiny
  // rounding error does not push a sample into the neighbouring pixel.
  DrawImageRotated(300, 100, 1.0, 2 * M_PI, image, 1, 1);
  EXPECT_EQ(std::vector<uint16_t>(kit::BackBuffer(), kit::BackBuffer() + 640 * 240), fast);
}

TEST_F(KitDrawTest, ScaleTwoDoublesEveryPixelAboutTheCentre) {
  const int image = loadFourByTwo();
  clearTo(0);
  // The angle is not quite zero, yet at the picture's edge, 4 pixels from the centre, it moves
  // things by only about 0.0004 of a pixel, and the exact positions below still hold.
  DrawImageRotated(100, 50, 2.0, 0.0001, image, 0, 0);
  EXPECT_EQ(backBufferPixel(96, 48), kRed);
  EXPECT_EQ(backBufferPixel(97, 49), kRed);
  EXPECT_EQ(backBufferPixel(103, 51), Rgb(132, 130, 132));
  EXPECT_EQ(backBufferPixel(95, 48), kBlack);
  EXPECT_EQ(backBufferPixel(104, 50), kBlack);
  // The 4 x 2 picture becomes 8 x 4, which is 32 pixels, covering x 96 to 103 and y 48 to 51.
  EXPECT_EQ(pixelsOf(kBlack).size(), 640u * 240 - 32);
}

TEST_F(KitDrawTest, ImagesAreClippedAtEveryEdge) {
  const int image = loadFourByTwo();
  clearTo(0);
  DrawImage(-2, 10, image, 0);    // left: only columns 2 and 3 show
  DrawImage(638, 20, image, 0);   // right: only columns 0 and 1
  DrawImage(100, -1, image, 0);   // top: only the second row
  DrawImage(200, 239, image, 0);  // bottom: only the first row
  EXPECT_EQ(backBufferPixel(0, 10), kBlue);
  EXPECT_EQ(backBufferPixel(0, 11), kMagenta);
  EXPECT_EQ(backBufferPixel(638, 20), kRed);
  EXPECT_EQ(backBufferPixel(639, 21), kCyan);
  EXPECT_EQ(backBufferPixel(100, 0), kYellow);
  EXPECT_EQ(backBufferPixel(200, 239), kRed);
  // Each of the four draws leaves 4 pixels visible: 2 x 2 at the left and right, 4 x 1 at the top
  // and bottom.
  EXPECT_EQ(pixelsOf(kBlack).size(), 640u * 240 - 16);

  // Far off or at the limits of int: nothing drawn, nothing broken.
  const std::vector<uint16_t> before(kit::BackBuffer(), kit::BackBuffer() + 640 * 240);
  // -5 and 642 miss the screen by a little, so they test the clipping itself; near the limits of
  // int, adding the picture's width or height to the position would overflow.
  for (const int far : {INT_MIN, INT_MIN + 1, -5, 642, 100000, INT_MAX - 1, INT_MAX}) {
    DrawImage(far, 0, image, 1);
    DrawImage(0, far, image, 0);
    DrawImageRotated(far, far, 1.0, 0.5, image, 1, 1);
    DrawImageRotated(far, 100, 1.0, 0.0, image, 1, 0);
  }
  // Repeats the extreme position with blending on, where a pixel has to be read from the buffer as
  // well as written.
  SetBlendMode(1, 100);
  DrawImage(INT_MAX, INT_MAX, image, 0);
  SetBlendMode(0, 0);
  EXPECT_EQ(std::vector<uint16_t>(kit::BackBuffer(), kit::BackBuffer() + 640 * 240), before);
}

TEST_F(KitDrawTest, HugeShapesAreClippedWithoutOverflow) {
  clearTo(0);
  // The distance between these corners is 2^32 - 1, too large for an int, so the shape has to be
  // clipped before its size is used.
  DrawRectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX, -1, 1);
  EXPECT_TRUE(pixelsOf(kBlack).empty());

  clearTo(0);
  DrawRectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX, -1, 0);  // its edges are all off screen
  // The screen lies wholly inside this outline, so nothing shows; the filled circle of the same
  // size further down must cover every pixel.
  DrawCircleShape(320, 120, INT_MAX, -1, 0);
  DrawCircleShape(INT_MAX, INT_MIN, 1000, -1, 1);
  EXPECT_TRUE(pixelsOf(kWhite).empty());
  DrawCircleShape(320, 120, INT_MAX, -1, 1);
  EXPECT_TRUE(pixelsOf(kBlack).empty());

  clearTo(0);
  DrawSegment(INT_MIN, INT_MIN, INT_MAX, INT_MAX, -1, 1);  // the diagonal through the origin
  EXPECT_EQ(backBufferPixel(0, 0), kWhite);
  EXPECT_EQ(backBufferPixel(200, 200), kWhite);
  EXPECT_EQ(backBufferPixel(201, 200), kBlack);
  // Only the points where x equals y from 0 to 239 are on screen, one for each row.
  EXPECT_EQ(pixelsOf(kWhite).size(), 240u);
  DrawImageRotated(320, 120, 1e300, 1.0, 12345, 1, 0);  // no such image
  DrawImageRotated(320, 120, NAN, 1.0, 12345, 1, 0);
}

TEST_F(KitDrawTest, ExtremeScalesAndAnglesDrawSafely) {
  const int image = loadFourByTwo();
  clearTo(0);
  // Each of these scales gives the picture no usable size, and the draw must leave the screen
  // alone.
  for (const double scale : {0.0, -1.0, double(NAN), double(INFINITY)}) {
    DrawImageRotated(320, 120, scale, 0.3, image, 0, 0);
  }
  DrawImageRotated(320, 120, 1.0, NAN, image, 0, 0);
  EXPECT_TRUE(pixelsOf(kBlack).size() == 640u * 240);
  DrawImageRotated(320, 120, 1e300, 0.3, image, 0, 0);  // covers the screen
  // No colour of the picture is black, so having no black left means that every screen pixel was
  // painted.
  EXPECT_TRUE(pixelsOf(kBlack).empty());
  // No pixel is checked after this one; the call only has to return for a scale whose inverse is
  // enormous.
  DrawImageRotated(320, 120, 1e-300, 0.3, image, 0, 0);
}

TEST_F(KitDrawTest, BlendingLaysColourAtValueOver255) {
  struct Case {
    int value;
    Rgb expected;
  };
  // Strengths outside 0..255 act like the nearest end: -40 like 0 and 999 like 255.
  const Case cases[] = {
      {0, kBlack}, {-40, kBlack}, {128, kHalfWhite}, {255, kWhite}, {999, kWhite}};
  const int image = load({{kWhite, kMagenta}});
  for (const Case& c : cases) {
    clearTo(0);
    SetBlendMode(1, c.value);
    DrawRectangle(0, 0, 10, 10, -1, 1);
    DrawRectangle(20, 0, 30, 10, -1, 0);
    DrawImage(40, 0, image, 1);
    // Mirrored, the white pixel falls on x = 51 and the key on x = 50, the reverse of the plain
    // draw at 40 and 41.
    DrawImageRotated(51, 0, 1.0, 0.0, image, 1, 1);
    DrawCircleShape(70, 5, 3, -1, 1);
    DrawSegment(80, 0, 90, 9, -1, 2);
    SetBlendMode(0, 0);
    for (const auto& [x, y] :
         {std::pair{0, 0}, {9, 9}, {20, 0}, {29, 9}, {40, 0}, {51, 0}, {70, 5}, {80, 0}, {90, 9}}) {
      EXPECT_EQ(backBufferPixel(x, y), c.expected) << "value " << c.value << " at " << x;
    }
    EXPECT_EQ(backBufferPixel(41, 0), kBlack);  // the key stays clear
    EXPECT_EQ(backBufferPixel(50, 0), kBlack);
  }
  clearTo(0);
  SetBlendMode(1, 128);
  DrawRectangle(0, 0, 10, 10, -1, 1);
  DrawRectangle(0, 0, 10, 10, -1, 1);
  SetBlendMode(0, 0);
  // The second layer covers half of what remains: the 5-bit level goes 0, 16, 24 and the 6-bit one
  // 0, 32, 48, which read back as 198 and 195.
  EXPECT_EQ(backBufferPixel(5, 5), Rgb(198, 195, 198));  // twice half: three quarters
  EXPECT_EQ(SetBlendMode(7, 100), -1);
}

// A pixel laid twice would be brighter than half white and belong to neither set. Corners of
// outlines, joins between circle arcs and the overlapping steps of thick lines are where that
// could happen.
TEST_F(KitDrawTest, BlendedShapesCoverEachPixelOnce) {
  clearTo(0);
  SetBlendMode(1, 128);
  DrawRectangle(100, 100, 120, 110, -1, 0);
  DrawCircleShape(200, 100, 17, -1, 0);
  DrawCircleShape(300, 100, 17, -1, 1);
  DrawSegment(400, 50, 470, 90, -1, 3);
  DrawSegment(500, 50, 510, 150, -1, 1);
  SetBlendMode(0, 0);
  // Guards the sum below, which an empty screen would satisfy too.
  EXPECT_FALSE(pixelsOf(kHalfWhite).empty());
  EXPECT_EQ(pixelsOf(kHalfWhite).size() + pixelsOf(kBlack).size(), 640u * 240);
}

TEST_F(KitDrawTest, CirclesOutlineAndFill) {
  clearTo(0);
  DrawCircleShape(100, 100, 0, -1, 0);
  EXPECT_EQ(pixelsOf(kWhite), (Pixels{{100, 100}}));
  clearTo(0);
  DrawCircleShape(100, 100, 0, -1, 1);
  EXPECT_EQ(pixelsOf(kWhite), (Pixels{{100, 100}}));
  clearTo(0);
  // Radius 0 is still one pixel, while a negative radius draws nothing at all.
  DrawCircleShape(100, 100, -1, -1, 1);
  EXPECT_TRUE(pixelsOf(kWhite).empty());

  for (const int radius : {1, 5, 18, 40}) {
    clearTo(0);
    DrawCircleShape(300, 120, radius, -1, 0);
    const Pixels ring = pixelsOf(kWhite);
    clearTo(0);
    DrawCircleShape(300, 120, radius, -1, 1);
    const Pixels disc = pixelsOf(kWhite);
    // The ring is the disc's edge: extreme points at the radius, the centre
    // open, everything symmetric in both axes and the diagonal.
    for (const auto& [x, y] : {std::pair{300 + radius, 120},
                               {300 - radius, 120},
                               {300, 120 + radius},
                               {300, 120 - radius}}) {
      EXPECT_TRUE(ring.count({x, y})) << radius;
      EXPECT_TRUE(disc.count({x, y})) << radius;
    }
    EXPECT_FALSE(ring.count({301 + radius, 120})) << radius;
    EXPECT_FALSE(disc.count({301 + radius, 120})) << radius;
    EXPECT_EQ(ring.count({300, 120}), radius == 0 ? 1u : 0u);
    EXPECT_TRUE(disc.count({300, 120}));
    for (const auto& [x, y] : ring) {
      const int dx = x - 300, dy = y - 120;
      EXPECT_TRUE(disc.count({x, y}));
      // Two mirror images and one swap of the axes are enough: checked for every ring pixel,
      // together they imply all eight symmetric positions.
      EXPECT_TRUE(ring.count({300 - dx, 120 + dy}) && ring.count({300 + dx, 120 - dy}) &&
                  ring.count({300 + dy, 120 + dx}))
          << radius;
    }
    // Every disc pixel not on the ring is surrounded by disc pixels.
    for (const auto& [x, y] : disc) {
      // An inner pixel with a missing neighbour would mean a hole in the disc or a gap between the
      // disc's rim and the ring.
      if (ring.count({x, y})) continue;
      EXPECT_TRUE(disc.count({x + 1, y}) && disc.count({x - 1, y}) && disc.count({x, y + 1}) &&
                  disc.count({x, y - 1}));
    }
  }
}

TEST_F(KitDrawTest, SegmentsIncludeBothEnds) {
  struct Case {
    int x1, y1, x2, y2, thickness;
    size_t count;
  };
  // The longer axis sets the count, both ends included: x from 10 to 20 gives 11 pixels, y from 10
  // to 40 gives 31, and 21 columns at thickness 3 give 63.
  const Case cases[] = {
      {10, 10, 20, 15, 1, 11},    // one pixel a column
      {20, 15, 10, 10, 1, 11},    // drawn backwards
      {50, 10, 52, 40, 1, 31},    // one pixel a row
      {60, 60, 60, 60, 1, 1},     // a point
      {70, 70, 90, 70, 3, 63},    // three rows thick
      {70, 100, 90, 100, 0, 21},  // thickness at least one
  };
  for (const Case& c : cases) {
    clearTo(0);
    DrawSegment(c.x1, c.y1, c.x2, c.y2, -1, c.thickness);
    EXPECT_EQ(backBufferPixel(c.x1, c.y1), kWhite) << c.x1 << "," << c.y1;
    EXPECT_EQ(backBufferPixel(c.x2, c.y2), kWhite) << c.x2 << "," << c.y2;
    EXPECT_EQ(pixelsOf(kWhite).size(), c.count) << c.x1 << "," << c.y1;
  }
  clearTo(0);
  DrawSegment(-10, 5, 5, 5, -1, 1);  // starts off screen
  // Columns 0 to 5 remain. A negative x written without clipping could land at the end of the row
  // above, which this whole-screen count would catch.
  EXPECT_EQ(pixelsOf(kWhite).size(), 6u);
  EXPECT_EQ(backBufferPixel(639, 239), kBlack);
}

TEST_F(KitDrawTest, InvalidHandlesDrawNothing) {
  clearTo(0);
  // Covers zero, the loaders' own failure value and a number never handed out, so the result of a
  // failed load can be drawn without harm.
  for (const int handle : {0, -1, 99999}) {
    EXPECT_EQ(DrawImage(0, 0, handle, 0), -1);
    EXPECT_EQ(DrawImageRotated(100, 100, 1.0, 0.5, handle, 0, 0), -1);
  }
  EXPECT_TRUE(pixelsOf(kWhite).empty() && pixelsOf(kBlack).size() == 640u * 240);
}

}  // namespace
