/*
 * Sizing, filling and rectangle copying for TBitmap32, whose pixels are one row-major vector of
 * Width times Height values.
 */
#include "framework/core/Bitmap32.h"
#include "framework/core/SysUtils.h"

#include <algorithm>
#include <cstring>

void TBitmap32::SetSize(int width, int height) {
  Allocate(width, height);
  // Allocate leaves the pixels undefined, so they are cleared here.
  std::fill(FPixels.begin(), FPixels.end(), 0u);
}

void TBitmap32::Allocate(int width, int height) {
  if (width < 0 || height < 0 || width > MaxDimension || height > MaxDimension)
    throw EInvalidArgument(Format("Invalid bitmap size %d x %d", width, height));
  // A zero on either side gives a 0 x 0 bitmap, so 5 x 0 holds no pixels.
  if (width == 0 || height == 0) width = height = 0;
  FWidth = width;
  FHeight = height;
  FPixels.resize(size_t(width) * size_t(height));
}

void TBitmap32::Fill(uint32_t value) { std::fill(FPixels.begin(), FPixels.end(), value); }

void TBitmap32::CopyRect(int x, int y, const TBitmap32& src, const TRect& srcRect) {
  TRect s = IntersectRect(srcRect, Rect(0, 0, src.Width(), src.Height()));
  if (s.IsEmpty()) return;
  // Shift the destination by what clipping removed from the source.
  x += s.Left - srcRect.Left;
  y += s.Top - srcRect.Top;
  TRect d = IntersectRect(Rect(x, y, x + s.Width(), y + s.Height()), Rect(0, 0, FWidth, FHeight));
  if (d.IsEmpty()) return;
  // With src 8 x 8, srcRect (-2, -3, 6, 5) and (x, y) = (5, 0), s is (0, 0, 6, 5) and (x, y)
  // becomes (7, 3); in a 10 x 10 target d is (7, 3, 10, 8), so sx = sy = 0 and 3 pixels are copied
  // on each of 5 rows.
  const int sx = s.Left + (d.Left - x), sy = s.Top + (d.Top - y);
  for (int row = 0; row < d.Height(); ++row)
    std::memcpy(ScanLine(d.Top + row) + d.Left, src.ScanLine(sy + row) + sx, size_t(d.Width()) * 4);
}
