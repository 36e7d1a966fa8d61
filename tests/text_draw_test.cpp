// Text drawing: the 16-pixel grid of the default font, colours, the blend
// mode, clipping, and the quiet path without a usable font.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_control.h"
#include "tests/test_support.h"

namespace {

constexpr int kBlue = 0x001F;  // RGB565 pure blue: neither black nor white

void fillScreen(int colour) { DrawRectangle(0, 0, 640, 240, colour, 1); }

// Returns a copy, so a screen kept from one drawing can be compared with a later one after the
// buffer is overwritten.
std::vector<uint16_t> screen() {
  const uint16_t* pixels = kit::BackBuffer();
  return {pixels, pixels + 640 * 240};
}

// Pixels of the screen that differ from the fill colour.
int inkCount(int fill) {
  int count = 0;
  // The cast brings a fill such as -1 to 0xFFFF, the form in which the buffer holds it.
  for (uint16_t pixel : screen()) count += pixel != static_cast<uint16_t>(fill);
  return count;
}

// Starts inverted, so a screen without ink leaves left greater than right; the tests check for
// that before they use the edges.
struct InkBox {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // inclusive
};
InkBox inkBox(int fill) {
  InkBox box;
  const std::vector<uint16_t> pixels = screen();
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (pixels[y * 640 + x] == static_cast<uint16_t>(fill)) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// Sets or clears TORVAK_FONT for one scope.
struct FontOverride {
  explicit FontOverride(const std::optional<std::string>& value) {
    // Copied into a string at once, because the pointer from getenv may not survive the setenv or
    // unsetenv that follows.
    if (const char* old = std::getenv("TORVAK_FONT")) previous = old;
    if (value) {
      setenv("TORVAK_FONT", value->c_str(), 1);
    } else {
      unsetenv("TORVAK_FONT");
    }
  }
  ~FontOverride() {
    if (previous) {
      setenv("TORVAK_FONT", previous->c_str(), 1);
    } else {
      unsetenv("TORVAK_FONT");
    }
  }
  std::optional<std::string> previous;
};

class TextDraw : public ::testing::Test {
 protected:
  // Declared before the kit: members are built in order and destroyed in reverse, so the variable
  // is already cleared when the kit is constructed and comes back only after it is gone.
  FontOverride defaultFont{std::nullopt};
  HeadlessKit kit;
};

// Draws each line once in pieces at hand-computed offsets and once whole, and wants identical
// screens. In "A日A" the second A sits at 8 + 16 = 24. In the fourth case the full-width space
// takes 48 to 63, so 果 begins at 64.
TEST_F(TextDraw, HalfWidthCharactersAdvanceEightPixelsAndFullWidthSixteen) {
  struct Piece {
    const char* text;
    int offset;
  };
  struct Case {
    const char* line;
    std::vector<Piece> pieces;
  };
  const Case cases[] = {
      {"AA", {{"A", 0}, {"A", 8}}},
      {"日日", {{"日", 0}, {"日", 16}}},
      {"A日A", {{"A", 0}, {"日", 8}, {"A", 24}}},
      {"0日0晩　果", {{"0", 0}, {"日", 8}, {"0", 24}, {"晩", 32}, {"果", 64}}},
      {"Killed : 1", {{"Killed", 0}, {":", 56}, {"1", 72}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    fillScreen(0);
    for (const Piece& piece : c.pieces) DrawTextLine(100 + piece.offset, 50, piece.text, -1, 0);
    const std::vector<uint16_t> separate = screen();
    fillScreen(0);
    DrawTextLine(100, 50, c.line, -1, 0);
    // Two blank screens would also be equal, so some ink is required first.
    EXPECT_GT(inkCount(0), 0);
    EXPECT_EQ(screen(), separate);
  }
}

TEST_F(TextDraw, GlyphsStayInsideTheirCellBelowAndRightOfThePosition) {
  struct Case {
    const char* text;
    int cellWidth;
  };
  const Case cases[] = {{"A", 8}, {"g", 8}, {"|", 8}, {"_", 8}, {"日", 16}, {"眠", 16}, {"る", 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    fillScreen(0);
    DrawTextLine(200, 100, c.text, -1, 0);
    const InkBox box = inkBox(0);
    ASSERT_LE(box.left, box.right);
    EXPECT_GE(box.left, 200);
    // The box is inclusive, hence the strict comparison: an 8-pixel cell at 200 ends at column
    // 207.
    EXPECT_LT(box.right, 200 + c.cellWidth);
    EXPECT_GE(box.top, 100);
    EXPECT_LT(box.bottom, 100 + 16);
  }
}

// The last case sets bits above the low sixteen and must still give plain red. Each pixel that
// differs from the background must have exactly the ink colour, so a softened glyph edge with an
// in-between shade would fail.
TEST_F(TextDraw, InkTakesTheLowSixteenBitsOfTheColour) {
  const int red = MakeColor(255, 0, 0);
  struct Case {
    int colour;
    int background;
    Rgb ink;
  };
  const Case cases[] = {
      {-1, 0, {255, 255, 255}},
      {0, -1, {0, 0, 0}},
      {red, 0, {255, 0, 0}},
      {static_cast<int>(0x7ABC0000u) | red, 0, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    fillScreen(c.background);
    DrawTextLine(10, 10, "M", c.colour, 0);
    const InkBox box = inkBox(c.background);
    ASSERT_LE(box.left, box.right);
    const uint16_t background = static_cast<uint16_t>(c.background);
    for (int y = box.top; y <= box.bottom; ++y) {
      for (int x = box.left; x <= box.right; ++x) {
        if (kit::BackBuffer()[y * 640 + x] != background) {
          ASSERT_EQ(backBufferPixel(x, y), c.ink) << "at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(TextDraw, TheDefaultFontHasNoEdgeSoTheEdgeColourDrawsNothing) {
  // Blue differs from both the black ink and the red edge colour, so either would show against it.
  fillScreen(kBlue);
  DrawTextLine(10, 10, "GAME OVER", 0, 0);
  const std::vector<uint16_t> plain = screen();
  fillScreen(kBlue);
  DrawTextLine(10, 10, "GAME OVER", 0, MakeColor(255, 0, 0));
  EXPECT_EQ(screen(), plain);
}

TEST_F(TextDraw, FormattedTextDrawsLikeTheFormattedLine) {
  fillScreen(0);
  // 4294967295 is the largest 32-bit unsigned value; read as signed it would print as -1 and the
  // screens would differ.
  DrawTextLine(30, 90, "3日3晩　倒した 4294967295 体 -7 ok", -1, 0);
  const std::vector<uint16_t> line = screen();
  fillScreen(0);
  EXPECT_EQ(
      DrawTextFormatted(30, 90, -1, "%d日%d晩　倒した %u 体 %d %s", 3, 3, 4294967295u, -7, "ok"),
      0);
  EXPECT_EQ(screen(), line);

  // Longer than any fixed buffer a formatter might start with.
  const std::string longText(600, 'W');
  fillScreen(0);
  DrawTextLine(0, 0, longText.c_str(), -1, 0);
  const std::vector<uint16_t> longLine = screen();
  fillScreen(0);
  DrawTextFormatted(0, 0, -1, "%s", longText.c_str());
  EXPECT_EQ(screen(), longLine);
  EXPECT_GT(inkCount(0), 0);
}

TEST_F(TextDraw, TextIsClippedAtEveryEdge) {
  const char* text = "Killed : 000000";
  // Fifteen half-width characters at 8 pixels make 120, and the cell is 16 high.
  const int width = 120, height = 16;
  fillScreen(0);
  DrawTextLine(300, 100, text, -1, 0);
  const std::vector<uint16_t> whole = screen();
  // Positions that cut the text on each side; every visible pixel must match
  // the unclipped text moved to the same place, and nothing else is drawn.
  const struct {
    int x, y;
  } positions[] = {{-5, 100}, {630, 100}, {300, -7}, {300, 235}, {-100, -10}, {600, 230}};
  for (const auto& p : positions) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    fillScreen(0);
    DrawTextLine(p.x, p.y, text, -1, 0);
    const std::vector<uint16_t> clipped = screen();
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 640; ++x) {
        // tx and ty are the pixel's place within the text. With the text at x = -5, screen column
        // 0 has tx = 5 and is compared with column 305 of the unclipped screen.
        const int tx = x - p.x, ty = y - p.y;
        const bool inside = tx >= 0 && tx < width && ty >= 0 && ty < height;
        const uint16_t expected = inside ? whole[(100 + ty) * 640 + 300 + tx] : 0;
        ASSERT_EQ(clipped[y * 640 + x], expected) << "at " << x << "," << y;
      }
    }
  }
  // Far off the screen nothing is drawn and nothing breaks.
  fillScreen(0);
  // The values 640, 240 and -16 lie just outside an edge, and INT_MAX would overflow in a plain
  // sum of position and glyph offset.
  for (int x : {INT_MIN, -1000000, 640, 1000000, INT_MAX}) {
    for (int y : {INT_MIN, -16, 240, INT_MAX}) DrawTextLine(x, y, text, -1, 0);
  }
  EXPECT_EQ(inkCount(0), 0);
}

TEST_F(TextDraw, BlendModeMixesTheInkLikeOtherDrawing) {
  for (int opacity : {0, 1, 128, 254, 255, 300}) {
    SCOPED_TRACE(opacity);
    // What a rectangle of the same colour gives on the same background.
    fillScreen(kBlue);
    SetBlendMode(1, opacity);
    DrawRectangle(0, 0, 1, 1, -1, 1);
    // Blending is switched off before the next fill, which would otherwise be mixed with the old
    // screen too.
    SetBlendMode(0, 0);
    const uint16_t blended = kit::BackBuffer()[0];

    fillScreen(kBlue);
    SetBlendMode(1, opacity);
    DrawTextLine(10, 10, "M", -1, 0);
    SetBlendMode(0, 0);
    for (uint16_t pixel : screen()) {
      if (pixel != kBlue) {
        ASSERT_EQ(pixel, blended);
      }
    }
    // An opacity low enough to leave the background unchanged gives no visible ink, so ink is
    // demanded only when the rectangle showed some.
    if (blended != kBlue) {
      EXPECT_GT(inkCount(kBlue), 0);
    }
  }
}

TEST_F(TextDraw, EmptyTextDrawsNothing) {
  fillScreen(0);
  EXPECT_EQ(DrawTextLine(10, 10, "", -1, 0), 0);
  EXPECT_EQ(DrawTextFormatted(10, 10, -1, "%s", ""), 0);
  EXPECT_EQ(inkCount(0), 0);
}

// Draws 300 other numbers between two drawings of the same text, so anything kept from earlier
// texts must not alter the later result.
TEST_F(TextDraw, ManyDifferentTextsStillDrawCorrectly) {
  fillScreen(0);
  DrawTextFormatted(0, 0, -1, "Killed : %06u", 0u);
  const std::vector<uint16_t> first = screen();
  for (unsigned count = 1; count <= 300; ++count)
    DrawTextFormatted(0, 0, -1, "Killed : %06u", count);
  fillScreen(0);
  DrawTextFormatted(0, 0, -1, "Killed : %06u", 0u);
  EXPECT_EQ(screen(), first);
}

// Asks fc-match for the file it picks for Japanese monospace text. The result is empty if the
// command cannot start or prints nothing, which the caller must check.
std::string fontconfigDefaultFile() {
  std::string path;
  if (FILE* pipe = popen("fc-match -f '%{file}' 'monospace:lang=ja' 2>/dev/null", "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) path += buffer;
    pclose(pipe);
  }
  return path;
}

TEST(TextFont, WithoutAUsableFontTextDrawsNothingAndTheKitRunsOn) {
  const std::string dir = makeTempDir();
  const std::string notAFont = dir + "/not-a-font.ttf";
  std::ofstream(notAFont) << "just some words\n";
  for (const std::string& font : {std::string(), dir + "/missing.ttf", notAFont}) {
    SCOPED_TRACE(font);
    // Both live for one pass of the loop: the variable is set before the kit is built and restored
    // after it is destroyed.
    FontOverride override(font);
    HeadlessKit kit;
    fillScreen(kBlue);
    EXPECT_EQ(DrawTextLine(10, 10, "GAME OVER", -1, 0), 0);
    EXPECT_EQ(DrawTextFormatted(480, 2, -1, "Killed : %06u", 12u), 0);
    EXPECT_EQ(inkCount(kBlue), 0);
    EXPECT_EQ(PresentFrame(), 0);
  }
  // The next session finds its font again.
  FontOverride normal(std::nullopt);
  HeadlessKit kit;
  fillScreen(kBlue);
  DrawTextLine(10, 10, "GAME OVER", -1, 0);
  EXPECT_GT(inkCount(kBlue), 0);
}

TEST(TextFont, TheOverrideNamesTheFontFile) {
  std::vector<uint16_t> byFontconfig;
  {
    FontOverride normal(std::nullopt);
    HeadlessKit kit;
    fillScreen(0);
    DrawTextLine(10, 10, "Killed : 日晩", -1, 0);
    byFontconfig = screen();
  }
  const std::string file = fontconfigDefaultFile();
  ASSERT_FALSE(file.empty());
  FontOverride override(file);
  HeadlessKit kit;
  fillScreen(0);
  DrawTextLine(10, 10, "Killed : 日晩", -1, 0);
  EXPECT_EQ(screen(), byFontconfig);
}

TEST(TextFont, TextOutsideARunningKitDrawsNothingAndDoesNotCrash) {
  { HeadlessKit kit; }
  // The kit above has already been destroyed, so these calls run with none alive; the later kit
  // shows that they did no lasting harm.
  DrawTextLine(0, 0, "GAME OVER", -1, 0);
  DrawTextFormatted(0, 0, -1, "Killed : %06u", 1u);
  HeadlessKit kit;
  fillScreen(0);
  DrawTextLine(0, 0, "GAME OVER", -1, 0);
  EXPECT_GT(inkCount(0), 0);
}

}  // namespace
