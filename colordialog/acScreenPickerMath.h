#pragma once
// Geometry and sampling of the screen picker, without a window: the sample
// average and the magnifier's picture and place.
#include <vector>

#include "colormodel/sColorUtils.h"
#include "framework/core/Bitmap32.h"
#include "framework/core/Placement.h"
#include "framework/core/Types.h"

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

// The magnifier for a monitor of `dpi`: the same cells, each and the text
// band scaled from their 96-DPI sizes (grid lines stay one pixel).
TMagnifierLayout MagnifierLayoutForDpi(int dpi);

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
