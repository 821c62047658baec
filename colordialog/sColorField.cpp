/*
 * Builds the dialog's picture data: the colour field (hue across, saturation falling downward,
 * value dimming by a third), the brightness bar's ramp from white through the base colour to
 * black, the bar's arrow marker, and the checkerboard under translucent colours and the alpha bar.
 * Point-to-value functions go with the painters: FieldPointToHs and FieldMarkerPos convert between
 * field points and hue/saturation. GradToColor and GetColorCoord step a ramp from white to map a
 * bar row to a colour and back. AlphaBarValue and AlphaBarColumn convert between alpha and bar
 * columns.
 */
#include "colordialog/sColorField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "colordialog/sContrast.h"

namespace {

// Round half to even, then clamp to a channel; NaN reads as 0.
int RoundClamp(double value) {
  // Negative values and NaN both fail this test and give 0. Otherwise, 2.5 rounds to 2 and 3.5 to
  // 4.
  if (!(value > 0.0)) return 0;
  double r = std::nearbyint(value);
  return r > 255.0 ? 255 : int(r);
}

TColor RoundedColor(double r, double g, double b) {
  return RGBColor(uint8_t(RoundClamp(r)), uint8_t(RoundClamp(g)), uint8_t(RoundClamp(b)));
}

// A pick near the top of the bar lands exactly on white-ish or pure values.
int Snap(int channel) { return channel < 3 ? 0 : channel > 253 ? 255 : channel; }

// Running values of the ramp: start at white, step down row by row.
struct TRamp {
  double R = 255.0, G = 255.0, B = 255.0;
  double StepR = 0.0, StepG = 0.0, StepB = 0.0;
  // Phase-two steps take colour c to black in `half` rows.
  void SetSteps(TColor c, double half) {
    StepR = GetRValue(c) / half;
    StepG = GetGValue(c) / half;
    StepB = GetBValue(c) / half;
  }
  void Next() {
    R -= StepR;
    G -= StepG;
    B -= StepB;
  }
  TColor Color() const { return RoundedColor(R, G, B); }
};

// Phase one walks from white to the base colour: steps are its distance to white.
void SetWhiteSteps(TRamp& ramp, TColor base, double half) {
  ramp.StepR = (255 - GetRValue(base)) / half;
  ramp.StepG = (255 - GetGValue(base)) / half;
  ramp.StepB = (255 - GetBValue(base)) / half;
}

// Height 9 gives 4 white-to-base rows and a divisor of 4. For pure red, rows 0 to 3 run from
// (255,191,191) to (255,0,0). Rows 4 to 8 then step down by 63.75. Row 8 goes below zero and
// RoundClamp makes it 0.
int FirstHalfRows(int height) { return (height - 1) / 2; }
int HalfDiv(int height) { return std::max(height / 2, 1); }

}  // namespace

TFieldPick FieldPointToHs(int x, int y, int width, int height) {
  TFieldPick pick;
  if (width <= 0 || height <= 0) return pick;
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  // x * 360 is an integer product, the division real.
  pick.H = std::min(int(std::nearbyint(double(x * 360) / width)), 359);
  // Row 0 is full saturation. The last row stays just above 0.
  pick.S = 1.0 - double(y) / height;
  return pick;
}

TPoint FieldMarkerPos(int h, double s, int width, int height) {
  // The hue's x truncates and the saturation's y rounds, so a marker can sit a pixel off the point
  // that picked it.
  return Point(width * h / 360, int(std::nearbyint((1.0 - s) * height)));
}

void CreateExtBmp(TBitmap32& bmp, int width, int height) {
  if (width <= 0 || height <= 0) return;
  bmp.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    double s = 1.0 - double(y) / height;
    // v falls from 1 at the top to just above 2/3 at the bottom row.
    double v = 1.0 - double(y) / (3.0 * height);
    uint32_t* row = bmp.ScanLine(y);
    for (int x = 0; x < width; ++x) row[x] = ColorToPixel(HsvToColor(x * 360.0 / width, s, v));
  }
}

void BarRampColors(TColor baseColor, int height, TColor* rows) {
  if (height <= 0) return;
  double half = HalfDiv(height);
  int firstRows = FirstHalfRows(height);
  TRamp ramp;
  SetWhiteSteps(ramp, baseColor, half);
  TColor last = baseColor;
  int y = 0;
  for (; y < firstRows; ++y) {
    ramp.Next();
    rows[y] = last = ramp.Color();
  }
  // Phase two darkens from the last painted colour down to black.
  ramp.SetSteps(last, half);
  for (; y < height; ++y) {
    ramp.Next();
    rows[y] = ramp.Color();
  }
}

void PaintBarRamp(TBitmap32& bmp, TColor baseColor) {
  int height = bmp.Height();
  if (bmp.Empty()) return;
  std::vector<TColor> rows(size_t(height), 0);
  BarRampColors(baseColor, height, rows.data());
  for (int y = 0; y < height; ++y) {
    uint32_t pixel = ColorToPixel(rows[size_t(y)]);
    std::fill_n(bmp.ScanLine(y), bmp.Width(), pixel);
  }
}

TColor GradToColor(TColor baseColor, int coord, int height) {
  // Rows outside the bar read as white.
  if (coord < 0 || coord >= height) return clWhite;
  double half = height / 2.0;
  int firstRows = FirstHalfRows(height);
  TRamp ramp;
  SetWhiteSteps(ramp, baseColor, half);
  TColor last = baseColor;
  for (int y = 0; y < firstRows; ++y) {
    ramp.Next();
    last = ramp.Color();
    // Only phase-one rows snap, so a pick near the top lands on exact 0 or 255 channels.
    if (y == coord)
      return RGBColor(uint8_t(Snap(GetRValue(last))), uint8_t(Snap(GetGValue(last))), uint8_t(Snap(GetBValue(last))));
  }
  ramp.SetSteps(last, half);
  // The loop continues phase two row by row up to coord itself.
  for (int y = firstRows; y <= coord; ++y) ramp.Next();
  return ramp.Color();
}

int GetColorCoord(TColor baseColor, TColor color, int height) {
  double half = HalfDiv(height);
  int firstRows = FirstHalfRows(height);
  double r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  TRamp ramp;
  SetWhiteSteps(ramp, baseColor, half);
  for (int y = 0; y < height; ++y) {
    // Phase two steps come from the base colour itself, not the last row.
    if (y == firstRows) ramp.SetSteps(baseColor, half);
    ramp.Next();
    // The unrounded running values are compared. The first row within 2 on every channel wins, and
    // a colour on no row gives row 0.
    if (std::fabs(r - ramp.R) < 2 && std::fabs(g - ramp.G) < 2 && std::fabs(b - ramp.B) < 2) return y;
  }
  return 0;
}

// A height of 0 or less gives row 0.
int ClampBarRow(int y, int height) { return std::clamp(y, 0, std::max(height - 1, 0)); }

void DrawMarkerArrow(TBitmap32& bmp, TPoint at, uint32_t pixel, int half) {
  half = std::max(half, 1);
  for (int dy = -half; dy <= half; ++dy) {
    int y = at.Y + dy;
    if (y < 0 || y >= bmp.Height()) continue;
    uint32_t* row = bmp.ScanLine(y);
    // Each row starts |dy| pixels further right. This draws a triangle whose widest row (half + 1
    // pixels) points at at.X and whose tips are one pixel wide. Pixels off the bitmap are skipped.
    for (int x = at.X + 1 + std::abs(dy); x <= at.X + 1 + half; ++x)
      if (x >= 0 && x < bmp.Width()) row[x] = pixel;
  }
}

TRect MarkerRect(int formWidth, const TRect& bar, int half) {
  // The rectangle extends `half` below the bar so that an arrow on the last row is fully covered.
  return Rect(bar.Right, 0, formWidth, bar.Bottom + half);
}

bool MarkerColumnToBar(TPoint formPoint, int formWidth, TPoint& barPoint, const TRect& bar) {
  if (!Rect(bar.Right, bar.Top, formWidth, bar.Bottom).Contains(formPoint)) return false;
  barPoint = Point(formPoint.X - bar.Right, formPoint.Y - bar.Top);
  return true;
}

TColor CheckerColor(int x, int y) {
  // The squares are CheckerSize pixels on a side and alternate white and light grey.
  return ((x / CheckerSize) + (y / CheckerSize)) % 2 == 0 ? clWhite : RGBColor(0xCC, 0xCC, 0xCC);
}

void PaintOverChecker(TBitmap32& bmp, TCssColor color) {
  for (int y = 0; y < bmp.Height(); ++y) {
    uint32_t* row = bmp.ScanLine(y);
    for (int x = 0; x < bmp.Width(); ++x) row[x] = ColorToPixel(CompositeOver(color, CheckerColor(x, y)));
  }
}

int AlphaBarColumn(uint8_t alpha, int width) {
  const int last = std::max(width - 1, 0);
  // The column rounds to nearest: alpha 128 on a 101-pixel bar gives (12800 + 127) / 255 = 50.
  return (alpha * last + 127) / 255;
}

uint8_t AlphaBarValue(int x, int width) {
  const int last = std::max(width - 1, 1);
  // last is at least 1 so that a one-pixel bar does not divide by zero. On a 101-pixel bar, x = 50
  // gives (12750 + 50) / 100 = 128.
  return uint8_t((std::clamp(x, 0, last) * 255 + last / 2) / last);
}

void PaintAlphaRamp(TBitmap32& bmp, TColor color, uint8_t alpha) {
  const int w = bmp.Width();
  for (int y = 0; y < bmp.Height(); ++y) {
    uint32_t* row = bmp.ScanLine(y);
    for (int x = 0; x < w; ++x) row[x] = ColorToPixel(CompositeOver({color, AlphaBarValue(x, w)}, CheckerColor(x, y)));
  }
  // The current alpha is marked by a black column with white on either side. Columns off the bar
  // are dropped.
  const int at = AlphaBarColumn(alpha, w);
  for (int y = 0; y < bmp.Height(); ++y) {
    uint32_t* row = bmp.ScanLine(y);
    for (int dx = -1; dx <= 1; ++dx)
      if (at + dx >= 0 && at + dx < w) row[at + dx] = ColorToPixel(dx == 0 ? clBlack : clWhite);
  }
}
