/*
 * Small pixel-buffer helpers: an 8-bit coverage grid sized under a dimension cap, row and span
 * fills passed to the kernels from RowKernels(), and copy clipping that fits a source rectangle
 * into both bitmaps and returns matching origins and one shared size.
 */
#include "paint/acPixelView.h"

#include <algorithm>

#include "paint/acCpuKernels.h"

void TCoverage8::SetSize(int width, int height, uint8_t value) {
  // Any non-positive side, or one above TBitmap32::MaxDimension, makes both sides zero, so the
  // grid is empty rather than half-sized; the product is taken in size_t.
  if (width <= 0 || height <= 0 || width > TBitmap32::MaxDimension || height > TBitmap32::MaxDimension)
    width = height = 0;
  FWidth = width;
  FHeight = height;
  FData.assign(size_t(width) * size_t(height), value);
}

void FillRowsOfColours(uint32_t* p, size_t width, ptrdiff_t stride, int rows, const uint32_t* colours) {
  if (rows <= 0 || width == 0) return;  // the line-by-line fill writes its first line before looking
  RowKernels().FillRows(p, width, stride, rows, colours);
}

void FillPixels(uint32_t* p, size_t n, uint32_t value) { RowKernels().Fill(p, n, value); }

void TCoverage8::Fill(uint8_t value) { std::fill(FData.begin(), FData.end(), value); }

TCopyClip ClipCopy(int dstW, int dstH, int dstX, int dstY, int srcW, int srcH, const TRect& srcRect) {
  TCopyClip c;
  TRect s = IntersectRect(srcRect, Rect(0, 0, srcW, srcH));
  if (s.IsEmpty()) return c;
  // What clipping removed from the source moves the destination too.
  int64_t x = int64_t(dstX) + (s.Left - srcRect.Left), y = int64_t(dstY) + (s.Top - srcRect.Top);
  // Worked case: srcRect (-5,0,20,10) in a 30x10 source clips to s=(0,0,20,10), so x=dstX+5; with
  // dstX=0 and dstW=15, l=5 and r=min(25,15)=15, giving DstX=5, SrcX=0, W=10. The sums are done in
  // int64_t so large offsets cannot overflow int.
  int64_t l = std::max<int64_t>(x, 0), t = std::max<int64_t>(y, 0);
  int64_t r = std::min<int64_t>(x + s.Width(), dstW), b = std::min<int64_t>(y + s.Height(), dstH);
  if (r <= l || b <= t) return c;
  c.DstX = int(l);
  c.DstY = int(t);
  c.SrcX = int(s.Left + (l - x));
  c.SrcY = int(s.Top + (t - y));
  c.W = int(r - l);
  c.H = int(b - t);
  return c;
}

TCopyClip ClipCopy(const TPixelView& dst, int dstX, int dstY, const TPixelView& src, const TRect& srcRect) {
  if (dst.Empty() || src.Empty()) return TCopyClip();
  return ClipCopy(dst.Width, dst.Height, dstX, dstY, src.Width, src.Height, srcRect);
}
