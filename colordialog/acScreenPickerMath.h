#pragma once
// Geometry and sampling of the screen picker, without a window: the sample
// average, the magnifier's picture and place, and the rule that brings a
// window back onto the monitors (the tool window's stored position uses it).
#include <vector>

#include "colordialog/sColorUtils.h"
#include "framework/core/Bitmap32.h"
#include "framework/core/Types.h"

// ---- placing windows on the monitors

// Where a window of rectangle `window` opens on monitors with work areas
// `workAreas`. A window that lies wholly within the work areas keeps its
// place; any other is moved the least distance into the work area it
// overlaps most (with none overlapping, the nearest; ties go to the first
// listed). A window larger than that work area keeps its left or top edge on
// the work area's. No work areas: unchanged.
TRect PlaceOnWorkAreas(const TRect& window, const std::vector<TRect>& workAreas);

// ---- sampling

// Sample sizes the picker offers: one pixel, or the square of 3 or 5 around it.
constexpr int SampleSizes[] = {1, 3, 5};
// A stored or typed sample size; anything but 1, 3 or 5 is 1.
int ValidSampleSize(long long value);

// The colour of the size x size square centred on `at` in a top-down 32-bit
// picture (pixels 0x00RRGGBB, as a DIB holds them), averaged in linear
// light: each channel is decoded from sRGB, averaged and encoded again, so
// six white and three black pixels give 0xD5, not the gamma average 0xAA.
// Pixels of the square outside the picture take no part; a point outside
// it reads its nearest edge pixel. An empty picture gives black.
TColor AverageSample(const uint32_t* bits, int width, int height, TPoint at, int size);

// ---- the magnifier

// Layout of the magnifier: `Cells` x `Cells` screen pixels, each drawn as a
// `Zoom` x `Zoom` square, one-pixel grid lines between and around them, and
// a text band below for the code and the coordinates.
struct TMagnifierLayout {
  int Cells = 11;
  int Zoom = 10;
  int TextHeight = 34;
  int GridSize() const { return Cells * Zoom + 1; }
  int Width() const { return GridSize(); }
  int Height() const { return GridSize() + TextHeight; }
};

// Where the magnifier goes for a cursor at `cursor`: below right of it with
// a gap, flipped to the other side of the cursor where it would leave
// `monitor`, and finally kept inside `monitor`.
TRect PlaceMagnifier(TPoint cursor, const TMagnifierLayout& layout, const TRect& monitor);

// Paints the magnifier's grid part into `out` (resized to the layout): the
// picture's pixels around `at` enlarged, grey grid lines, and the centre
// pixel and the sampled square (`sampleSize` cells around the centre)
// outlined black inside white.
// Cells outside the picture are drawn in the grid colour.
void PaintMagnifier(TBitmap32& out, const uint32_t* bits, int width, int height, TPoint at, int sampleSize,
                    const TMagnifierLayout& layout);
