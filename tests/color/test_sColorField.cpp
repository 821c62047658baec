// Hue/saturation field and brightness bar: picture, picks and ramp.
#include <gtest/gtest.h>

#include "colordialog/sColorField.h"

namespace {

// Packs red into the low byte, green into the next and blue into the third, so Rgb(255, 128, 0) is
// 0x0080FF; every TColor comparison below uses this layout.
constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// The picture is 260 by 260 and hue runs across it, so column 130, halfway, is hue 180, which is
// cyan; the bottom row falls to grey, and the top byte of each pixel is the alpha, expected fully
// opaque.
TEST(ColorField, PictureRunsHueAcrossAndGreysDownwards) {
  TBitmap32 bmp;
  CreateExtBmp(bmp);
  ASSERT_EQ(bmp.Width(), 260);
  ASSERT_EQ(bmp.Height(), 260);
  EXPECT_EQ(PixelToColor(bmp.Pixel(0, 0)), Rgb(255, 0, 0));
  EXPECT_EQ(PixelToColor(bmp.Pixel(130, 0)), Rgb(0, 255, 255));
  EXPECT_EQ(PixelToColor(bmp.Pixel(0, 259)), Rgb(170, 170, 170));  // S 1/260, V 0.668
  EXPECT_EQ(bmp.Pixel(0, 0) >> 24, 0xFFu);
  // Called with 0 and 260 on a 3 by 3 bitmap, CreateExtBmp must leave the width at 3.
  TBitmap32 untouched(3, 3);
  CreateExtBmp(untouched, 0, 260);
  EXPECT_EQ(untouched.Width(), 3);
}

TEST(ColorField, PointToHueAndSaturationClampsIntoTheField) {
  // x and y are the pointer position in field pixels; h and s are the hue and saturation expected
  // back.
  struct Case { int x, y, h; double s; };
  const Case cases[] = {
      {259, 0, 359, 1.0},          // round(358.6)
      {130, 130, 180, 0.5},
      {13, 0, 18, 1.0},            // 13 * 360 / 260 = 18
      {-40, -3, 0, 1.0},           // dragged past the top-left
      {900, 900, 359, 1.0 - 259.0 / 260},  // past the bottom-right: S stays above 0
  };
  // Hue is the column scaled by 360 / 260 and rounded, and saturation is 1 minus the row over 260,
  // after clamping; (130, 130) gives 130 × 360 / 260 = 180 and 1 − 130 / 260 = 0.5, and points
  // beyond the field clamp to (0, 0) or (259, 259) first.
  for (const Case& c : cases) {
    TFieldPick p = FieldPointToHs(c.x, c.y);
    EXPECT_EQ(p.H, c.h) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(p.S, c.s) << c.x << "," << c.y;
  }
  // With both extra arguments zero the call must still answer hue 0.
  EXPECT_EQ(FieldPointToHs(5, 5, 0, 0).H, 0);
}

// The marker column is hue × 260 / 360 in integer division, so hue 180 lands on 130 and hue 1 on
// 0; the row is (1 − S) times the height, rounded half to even, which the height-2 cases show with
// 0.5 and 1.5.
TEST(ColorField, MarkerPositionUsesIntegerDivisionAndHalfToEven) {
  EXPECT_EQ(FieldMarkerPos(180, 0.5), Point(130, 130));
  EXPECT_EQ(FieldMarkerPos(359, 1.0), Point(259, 0));  // 259 * 360 div 360 - 1
  EXPECT_EQ(FieldMarkerPos(1, 1.0), Point(0, 0));      // 260 div 360
  EXPECT_EQ(FieldMarkerPos(0, 0.75, 260, 2), Point(0, 0));  // 0.5 -> 0
  EXPECT_EQ(FieldMarkerPos(0, 0.25, 260, 2), Point(0, 2));  // 1.5 -> 2
}

// One bar row: the base colour, the row index, the colour BarRampColors paints there and the
// colour GradToColor reports when that row is picked.
struct BarCase {
  TColor base;
  int row;
  TColor painted, picked;
};

// In the first half the picked colour may differ from the painted one, for example row 128 of base
// (255, 100, 0) paints blue 2 but picks blue 0, while from row 129 on both agree; the last rows
// reach black, and a white base stays white at the top.
TEST(BrightnessBar, PaintedAndPickedRows) {
  const BarCase cases[] = {
      {Rgb(255, 100, 0), 0, Rgb(255, 254, 253), Rgb(255, 255, 253)},
      {Rgb(255, 100, 0), 128, Rgb(255, 101, 2), Rgb(255, 101, 0)},
      {Rgb(255, 100, 0), 129, Rgb(253, 100, 2), Rgb(253, 100, 2)},  // second half is not snapped
      {Rgb(255, 100, 0), 258, Rgb(0, 0, 0), Rgb(0, 0, 0)},
      {Rgb(255, 100, 0), 259, Rgb(0, 0, 0), Rgb(0, 0, 0)},
      {Rgb(255, 0, 0), 0, Rgb(255, 253, 253), Rgb(255, 253, 253)},
      {Rgb(255, 0, 0), 128, Rgb(255, 2, 2), Rgb(255, 0, 0)},
      {Rgb(255, 255, 255), 0, Rgb(255, 255, 255), Rgb(255, 255, 255)},
  };
  for (const BarCase& c : cases) {
    // BarRampColors writes one colour per row, BarHeight rows, into this array.
    TColor rows[BarHeight];
    BarRampColors(c.base, BarHeight, rows);
    EXPECT_EQ(rows[c.row], c.painted) << std::hex << c.base << " row " << std::dec << c.row;
    EXPECT_EQ(GradToColor(c.base, c.row), c.picked) << std::hex << c.base << " row " << std::dec << c.row;
  }
}

// A row above or below the bar picks white whatever the base, black included.
TEST(BrightnessBar, RowsOutsideTheBarPickWhite) {
  EXPECT_EQ(GradToColor(Rgb(255, 0, 0), -1), clWhite);
  EXPECT_EQ(GradToColor(Rgb(255, 0, 0), 260), clWhite);
  EXPECT_EQ(GradToColor(Rgb(0, 0, 0), -3), clWhite);
}

// Every column of a row carries the same colour, the one BarRampColors gives for that row of a red
// base.
TEST(BrightnessBar, PaintFillsEveryColumnOfARow) {
  TBitmap32 bar(BarWidth, BarHeight);
  PaintBarRamp(bar, Rgb(255, 0, 0));
  for (int x = 0; x < BarWidth; ++x) {
    EXPECT_EQ(bar.Pixel(x, 0), ColorToPixel(Rgb(255, 253, 253)));
    EXPECT_EQ(bar.Pixel(x, 128), ColorToPixel(Rgb(255, 2, 2)));
    EXPECT_EQ(bar.Pixel(x, 259), ColorToPixel(0));
  }
}

// GetColorCoord answers the first row whose ramp colour is within 2 of the colour, so black from a
// red base gives row 257 although later rows are black too; a colour nowhere on the bar gives 0.
TEST(BrightnessBar, ColorToRowIsTheFirstRowWithinTwo) {
  struct Case { TColor base, color; int row; };
  const Case cases[] = {
      {Rgb(255, 0, 0), Rgb(255, 2, 2), 127},        // row 127 runs at 3.92, already within 2
      {Rgb(255, 0, 0), Rgb(0, 0, 0), 257},          // second half steps from the base colour
      {Rgb(251, 255, 255), Rgb(60, 61, 61), 226},
      {Rgb(255, 0, 0), Rgb(0, 255, 0), 0},          // not on the bar
      {Rgb(255, 0, 0), Rgb(255, 255, 255), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetColorCoord(c.base, c.color), c.row) << std::hex << c.color;
}

// Press and drag rows are held to the range 0 to 259.
TEST(BrightnessBar, PressAndDragRowsAreClampedIntoTheBar) {
  EXPECT_EQ(ClampBarRow(-3), 0);
  EXPECT_EQ(ClampBarRow(0), 0);
  EXPECT_EQ(ClampBarRow(259), 259);
  EXPECT_EQ(ClampBarRow(1000), 259);
}

// The arrow at Point(0, 10) puts its tip one column right of the point, at (1, 10), and widens
// rightwards to column 5 over rows 6 to 14; a row d away from the centre fills 5 − d columns, so
// the rows add up to 5 + 2 × (4 + 3 + 2 + 1) = 25.
TEST(BrightnessBar, ArrowHasTwentyFivePixelsPointingLeft) {
  TBitmap32 bmp(10, 20);
  DrawMarkerArrow(bmp, Point(0, 10), 1);
  int count = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) count += bmp.Pixel(x, y) == 1;
  EXPECT_EQ(count, 25);
  EXPECT_EQ(bmp.Pixel(0, 10), 0u);
  EXPECT_EQ(bmp.Pixel(1, 10), 1u);  // tip
  EXPECT_EQ(bmp.Pixel(2, 9), 1u);
  EXPECT_EQ(bmp.Pixel(1, 9), 0u);
  EXPECT_EQ(bmp.Pixel(5, 6), 1u);
  EXPECT_EQ(bmp.Pixel(5, 5), 0u);
  EXPECT_EQ(bmp.Pixel(5, 14), 1u);
  EXPECT_EQ(bmp.Pixel(6, 10), 0u);
  // With the point at (-3, 1) the tip falls at column −2, the wide end at column 2 and the rows at
  // −3 to 5; clipping keeps rows 0 to 5 with 3, 3, 3, 3, 2 and 1 pixels, 15 in all, and nothing
  // reaches column 3.
  TBitmap32 corner(10, 10);
  DrawMarkerArrow(corner, Point(-3, 1), 1);  // clipped, never written outside
  count = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) count += corner.Pixel(x, y) == 1;
  EXPECT_EQ(count, 15);
  EXPECT_EQ(corner.Pixel(2, 5), 1u);
  EXPECT_EQ(corner.Pixel(3, 1), 0u);
}

// Given only the right edge 541, the marker column runs from 522 to 541 and the bar starts at row
// 8, so (530, 8) becomes bar point (8, 0) and (522, 267) becomes (0, 259); rows −3 and 260
// relative to the bar, and column 521, are refused.
TEST(BrightnessBar, ArrowColumnForwardsOnlyBesideTheBar) {
  EXPECT_EQ(MarkerRect(541), Rect(522, 0, 541, 272));
  TPoint p;
  EXPECT_FALSE(MarkerColumnToBar(Point(530, 5), 541, p));  // Y - bar top = -3
  ASSERT_TRUE(MarkerColumnToBar(Point(530, 8), 541, p));
  EXPECT_EQ(p, Point(8, 0));
  ASSERT_TRUE(MarkerColumnToBar(Point(522, 267), 541, p));
  EXPECT_EQ(p, Point(0, 259));
  EXPECT_FALSE(MarkerColumnToBar(Point(530, 268), 541, p));
  EXPECT_FALSE(MarkerColumnToBar(Point(521, 100), 541, p));  // the bar itself
  // At 150 %: the bar where the dialog put it, the arrow half 6.
  const TRect bar = Rect(753, 12, 783, 402);
  // Given the bar, the column starts at the bar's right edge 783 and ends at the bar's bottom 402
  // plus the half 6, which is 408; the bar point is x − 783 and y − 12, so (790, 12) gives (7, 0),
  // while y 402 is row 390, one past the bar's 390 rows.
  EXPECT_EQ(MarkerRect(812, bar, 6), Rect(783, 0, 812, 408));
  ASSERT_TRUE(MarkerColumnToBar(Point(790, 12), 812, p, bar));
  EXPECT_EQ(p, Point(7, 0));
  EXPECT_FALSE(MarkerColumnToBar(Point(790, 402), 812, p, bar));
}

// For half heights 4, 6 and 8 the arrow covers 2 × half + 1 rows and (half + 1)² pixels, 49 at
// half 6, with the tip still at column 1 and the centre row empty at column half + 2.
TEST(BrightnessBar, ArrowScalesWithItsHalfHeight) {
  for (int half : {4, 6, 8}) {
    TBitmap32 bmp(20, 40);
    DrawMarkerArrow(bmp, Point(0, 20), 1, half);
    int count = 0, rows = 0;
    for (int y = 0; y < 40; ++y) {
      int inRow = 0;
      for (int x = 0; x < 20; ++x) inRow += bmp.Pixel(x, y) == 1;
      count += inRow;
      rows += inRow > 0;
    }
    EXPECT_EQ(rows, 2 * half + 1) << half;
    EXPECT_EQ(count, (half + 1) * (half + 1)) << half;  // 25 at 96 DPI
    EXPECT_EQ(bmp.Pixel(1, 20), 1u) << "the tip";
    EXPECT_EQ(bmp.Pixel(half + 2, 20), 0u);
  }
}

}  // namespace

// ------------------------------------------------------------ opacity pictures

TEST(Checker, TranslucentColoursLieOverWhiteAndGreySquares) {
  // Squares of CheckerSize alternate white and 0xCC grey, white at the origin and again white one
  // square along the diagonal.
  EXPECT_EQ(CheckerColor(0, 0), clWhite);
  EXPECT_EQ(CheckerColor(CheckerSize, 0), RGBColor(0xCC, 0xCC, 0xCC));
  EXPECT_EQ(CheckerColor(CheckerSize, CheckerSize), clWhite);
  TBitmap32 bmp(12, 12);
  // Black at opacity 128 over the squares: white gives 255 × 127 / 255 = 127, and grey gives 204 ×
  // 127 / 255 = 101.6, rounded to 102.
  PaintOverChecker(bmp, {clBlack, 128});
  EXPECT_EQ(PixelToColor(bmp.Pixel(0, 0)), RGBColor(127, 127, 127));
  EXPECT_EQ(PixelToColor(bmp.Pixel(CheckerSize, 0)), RGBColor(102, 102, 102));
  // Red given with no opacity covers the grey square completely.
  PaintOverChecker(bmp, {clRed});
  EXPECT_EQ(PixelToColor(bmp.Pixel(CheckerSize, 0)), clRed);
}

// Each listed column, turned into an opacity by AlphaBarValue and back by AlphaBarColumn, lands on
// itself on a bar 131 columns wide.
TEST(AlphaBar, RampsFromTransparentToOpaqueWithAMarkedColumn) {
  for (int x : {0, 1, 64, 65, 129, 130}) EXPECT_EQ(AlphaBarColumn(AlphaBarValue(x, 131), 131), x) << x;
  // Columns outside the bar clamp to opacity 0 and 255.
  EXPECT_EQ(AlphaBarValue(-9, 131), 0);
  EXPECT_EQ(AlphaBarValue(900, 131), 255);
  TBitmap32 bar(131, 19);
  // Painted for black at opacity 128, the ramp is white at its transparent end and black at its
  // opaque end, with a black mark in column 65 whose neighbours at row 7 stay white.
  PaintAlphaRamp(bar, clBlack, 128);
  EXPECT_EQ(PixelToColor(bar.Pixel(0, 0)), clWhite);  // transparent over the white square
  EXPECT_EQ(PixelToColor(bar.Pixel(130, 3)), clBlack);
  EXPECT_EQ(PixelToColor(bar.Pixel(65, 7)), clBlack);  // the marker
  EXPECT_EQ(PixelToColor(bar.Pixel(64, 7)), clWhite);
  EXPECT_EQ(PixelToColor(bar.Pixel(66, 7)), clWhite);
}
