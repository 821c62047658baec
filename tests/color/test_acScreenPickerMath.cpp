// The screen picker's portable rules: the linear-light sample, the
// magnifier's place and picture.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "colordialog/acScreenPickerMath.h"

namespace {

constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr uint32_t Px(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

TRect Sized(int left, int top, int w, int h) { return Rect(left, top, left + w, top + h); }

// ------------------------------------------------------------ sampling

TEST(ScreenSample, SrgbRoundTripsEveryByteAndEncodesTheLinearMidpoints) {
  // Every byte survives the trip into linear light and back. Values below 0 or NaN clamp to 0, and
  // values above 1 clamp to 255.
  for (int v = 0; v < 256; ++v) EXPECT_EQ(LinearToSrgb(SrgbToLinear(uint8_t(v))), v) << v;
  EXPECT_EQ(LinearToSrgb(0.5), 188);
  EXPECT_EQ(LinearToSrgb(-1.0), 0);
  EXPECT_EQ(LinearToSrgb(std::nan("")), 0);
  EXPECT_EQ(LinearToSrgb(2.0), 255);
}

// The expected colours are averages taken in linear light, then encoded. Six white and three black
// give 2/3 linear, which encodes to 0xD5. In the 5x5 case red is 22/25 = 0.88, giving 0xF1, and
// green and blue are 6/25 = 0.24, giving 0x86.
TEST(ScreenSample, AveragesTheSquareInLinearLight) {
  // 5x5 picture: a 3x3 block of six white and three black in the middle,
  // a red border around it.
  const uint32_t W = Px(255, 255, 255), K = 0, R = Px(255, 0, 0);
  const std::vector<uint32_t> bits{
      R, R, R, R, R,  //
      R, W, K, W, R,  //
      R, W, K, W, R,  //
      R, W, K, W, R,  //
      R, R, R, R, R,
  };
  struct Case {
    const char* Name;
    TPoint At;
    int Size;
    TColor Expected;
  } cases[] = {
      {"one pixel", Point(1, 1), 1, clWhite},
      {"3x3: six white, three black", Point(2, 2), 3, Rgb(0xD5, 0xD5, 0xD5)},
      {"5x5: sixteen red, six white, three black", Point(2, 2), 5, Rgb(0xF1, 0x86, 0x86)},
      {"corner: only the four pixels inside", Point(0, 0), 3, Rgb(0xFF, 0x89, 0x89)},
      {"point outside reads the nearest edge", Point(-7, 40), 1, Rgb(255, 0, 0)},
      {"a size that is not odd counts as its odd floor", Point(2, 2), 4, Rgb(0xD5, 0xD5, 0xD5)},
  };
  // At the corner, a 3x3 square around (0,0) covers only four pixels: three red and one white.
  // Green is then 1/4 linear, which encodes to 0x89. A point at (-7, 40) clamps to (0, 4), a red
  // border pixel. Size 4 samples like size 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AverageSample(bits.data(), 5, 5, c.At, c.Size), c.Expected);
  }
  // A null picture with zero width and height gives black rather than reading memory.
  EXPECT_EQ(AverageSample(nullptr, 0, 0, Point(0, 0), 3), clBlack);
}

TEST(ScreenSample, OnlyOneThreeAndFiveAreSampleSizes) {
  for (long long v : {1, 3, 5}) EXPECT_EQ(ValidSampleSize(v), v);
  // 0x100000003 has 3 in its low 32 bits, yet it yields 1. The check therefore sees the whole
  // 64-bit value and does not truncate it.
  for (long long v : {0LL, 2LL, 4LL, 7LL, -3LL, 0x100000003LL}) EXPECT_EQ(ValidSampleSize(v), 1) << v;
}

// ------------------------------------------------------------ magnifier

TEST(Magnifier, SitsBesideTheCursorAndStaysOnItsMonitor) {
  const TMagnifierLayout l;
  const int w = l.Width(), h = l.Height();
  // The monitor lies at negative coordinates, so the placement must not assume an origin of zero.
  const TRect monitor = Rect(-1280, -100, 0, 924);
  // The magnifier sits 16 pixels right of and below the cursor. It flips to the left or above when
  // it would cross the monitor's right or bottom edge.
  struct Case {
    const char* Name;
    TPoint Cursor;
    TPoint TopLeft;
  } cases[] = {
      {"below right", Point(-1000, 100), Point(-984, 116)},
      {"at the right edge: left of the cursor", Point(-5, 100), Point(-5 - 16 - w, 116)},
      {"at the bottom: above the cursor", Point(-1000, 920), Point(-984, 920 - 16 - h)},
      {"bottom right corner", Point(-1, 923), Point(-1 - 16 - w, 923 - 16 - h)},
      {"top left corner", Point(-1280, -100), Point(-1264, -84)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRect r = PlaceMagnifier(c.Cursor, l, monitor);
    EXPECT_EQ(r, Sized(c.TopLeft.X, c.TopLeft.Y, w, h));
    // The intersection equals the rectangle only when the magnifier lies wholly on the monitor.
    EXPECT_EQ(IntersectRect(r, monitor), r);
    EXPECT_FALSE(r.Contains(c.Cursor));
  }
  // A monitor smaller than the magnifier: its top-left corner.
  EXPECT_EQ(PlaceMagnifier(Point(10, 10), l, Rect(0, 0, 50, 50)), Sized(0, 0, w, h));
}

TEST(Magnifier, EnlargesTheCellsWithAGridAndOutlinesTheSample) {
  // A 20x20 picture whose pixel (x, y) is Px(x, y, 7).
  std::vector<uint32_t> bits(400);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) bits[size_t(y * 20 + x)] = Px(uint32_t(x), uint32_t(y), 7);
  // The default layout gives 11 cells of 10 pixels plus one closing grid line, so 11 x 10 + 1 =
  // 111 pixels.
  const TMagnifierLayout l;  // 11 cells of 10
  TBitmap32 out;
  PaintMagnifier(out, bits.data(), 20, 20, Point(3, 10), 1, l);
  ASSERT_EQ(out.Width(), 111);
  ASSERT_EQ(out.Height(), 111);
  // Cell (cx, cy) shows picture pixel (3 - 5 + cx, 10 - 5 + cy). Its centre is at cx x 10 + 5.
  auto cell = [&](int cx, int cy) { return out.Pixel(cx * 10 + 5, cy * 10 + 5) & 0xFFFFFF; };
  EXPECT_EQ(cell(5, 5), Px(3, 10, 7));  // centre
  EXPECT_EQ(cell(6, 5), Px(4, 10, 7));
  EXPECT_EQ(cell(5, 0), Px(3, 5, 7));
  EXPECT_EQ(cell(2, 5), Px(0, 10, 7));
  // Cell 1 maps to x = -1, outside the picture. Unlike AverageSample it is not clamped to the edge
  // but painted in the grid colour.
  EXPECT_EQ(cell(1, 5), 0x808080u) << "left of the picture: grid colour";
  EXPECT_EQ(out.Pixel(20, 5), 0xFF808080u) << "grid line";
  EXPECT_EQ(out.Pixel(0, 0), 0xFF808080u);
  // The centre cell 50..60 is framed: white on the grid lines, black inside.
  EXPECT_EQ(out.Pixel(50, 55), 0xFFFFFFFFu);
  EXPECT_EQ(out.Pixel(60, 55), 0xFFFFFFFFu);
  EXPECT_EQ(out.Pixel(51, 55), 0xFF000000u);
  EXPECT_EQ(out.Pixel(59, 55), 0xFF000000u);
  EXPECT_EQ(out.Pixel(52, 55) & 0xFFFFFF, Px(3, 10, 7));
  // A 5x5 sample is framed around cells 3..7, the centre cell still is.
  PaintMagnifier(out, bits.data(), 20, 20, Point(3, 10), 5, l);
  EXPECT_EQ(out.Pixel(30, 55), 0xFFFFFFFFu);
  EXPECT_EQ(out.Pixel(80, 55), 0xFFFFFFFFu);
  EXPECT_EQ(out.Pixel(31, 55), 0xFF000000u);
  EXPECT_EQ(out.Pixel(50, 55), 0xFFFFFFFFu);
  EXPECT_EQ(out.Pixel(40, 55), 0xFF808080u);
}

}  // namespace

TEST(Magnifier, CellsAndTextBandScaleWithTheMonitorGridLinesDoNot) {
  const struct {
    int Dpi, Zoom, TextHeight, Grid;
  } cases[] = {{96, 10, 34, 111}, {120, 13, 43, 144}, {144, 15, 51, 166}, {192, 20, 68, 221}, {0, 10, 34, 111}};
  for (const auto& c : cases) {
    const TMagnifierLayout l = MagnifierLayoutForDpi(c.Dpi);
    EXPECT_EQ(l.Cells, 11) << c.Dpi;
    EXPECT_EQ(l.Zoom, c.Zoom) << c.Dpi;
    EXPECT_EQ(l.TextHeight, c.TextHeight) << c.Dpi;
    EXPECT_EQ(l.GridSize(), c.Grid) << c.Dpi;
  }
  // The centre pixel is still outlined exactly on its grid lines at 144 DPI.
  const TMagnifierLayout l = MagnifierLayoutForDpi(144);
  // With a one-pixel picture, every cell except the centre lies outside it.
  const uint32_t bits[1] = {0x123456};
  TBitmap32 out;
  PaintMagnifier(out, bits, 1, 1, Point(0, 0), 1, l);
  // At zoom 15 the centre cell starts at 5 x 15 = 75. Row 75 + 7 lies inside that cell.
  EXPECT_EQ(out.Pixel(5 * 15, 5 * 15 + 7), 0xFFFFFFFFu);      // the centre cell's left grid line
  EXPECT_EQ(out.Pixel(5 * 15 + 1, 5 * 15 + 7), 0xFF000000u);  // just inside it
  EXPECT_EQ(out.Pixel(5 * 15 + 7, 5 * 15 + 7), 0xFF123456u);  // the pixel itself
}
