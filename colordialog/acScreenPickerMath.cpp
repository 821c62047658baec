/*
 * Computes the eyedropper's sample colour and draws its magnifier from a raw top-down 32-bit pixel
 * buffer, with no window involved. AverageSample clamps the point into the picture and averages
 * the clipped square in linear light. MagnifierLayoutForDpi builds the layout that both
 * PlaceMagnifier and PaintMagnifier take, so the place and the picture always agree on size.
 * PlaceMagnifier puts the box beside the cursor inside the monitor, and PaintMagnifier fills a
 * grid-sized bitmap with enlarged cells and the two outlines.
 */
#include "colordialog/acScreenPickerMath.h"

#include <algorithm>
#include <limits>

namespace {

// The grey background. Grid lines, and cells lying outside the picture, keep this colour because
// only the inner pixels of a cell inside the picture are overwritten.
constexpr uint32_t GridPixel = 0xFF808080;
constexpr uint32_t OutlineOuter = 0xFFFFFFFF;
constexpr uint32_t OutlineInner = 0xFF000000;

// Draws a one-pixel border on the outermost rows and columns of r, whose right and bottom edges
// are exclusive. Rect(0, 0, 11, 11) draws on columns and rows 0 and 10.
void FrameRect(TBitmap32& bmp, const TRect& r, uint32_t pixel) {
  for (int x = r.Left; x < r.Right; ++x) {
    bmp.SetPixel(x, r.Top, pixel);
    bmp.SetPixel(x, r.Bottom - 1, pixel);
  }
  for (int y = r.Top; y < r.Bottom; ++y) {
    bmp.SetPixel(r.Left, y, pixel);
    bmp.SetPixel(r.Right - 1, y, pixel);
  }
}

}  // namespace

// The value is compared while still a long long, so an out-of-range stored number cannot wrap into
// a valid size. 4 becomes 1, and 4294967299 becomes 1 rather than the 3 a cast to int would give
// first.
int ValidSampleSize(long long value) {
  return std::find(std::begin(SampleSizes), std::end(SampleSizes), value) != std::end(SampleSizes) ? int(value) : 1;
}

TColor AverageSample(const uint32_t* bits, int width, int height, TPoint at, int size) {
  // Once the buffer is known to be non-empty, the point is clamped to the nearest edge pixel. That
  // keeps at least the centre pixel in the square, so count is never zero at the division.
  if (!bits || width <= 0 || height <= 0) return clBlack;
  at.X = std::clamp(at.X, 0, width - 1);
  at.Y = std::clamp(at.Y, 0, height - 1);
  const int r = (std::max(size, 1) - 1) / 2;  // an even size counts as the odd one below it
  double sum[3] = {};
  int count = 0;
  // The loop bounds clip the square to the picture. At (0, 0) with size 5, only the 3x3 corner is
  // averaged, giving count 9.
  for (int y = std::max(at.Y - r, 0); y <= std::min(at.Y + r, height - 1); ++y) {
    const uint32_t* row = bits + size_t(y) * size_t(width);
    for (int x = std::max(at.X - r, 0); x <= std::min(at.X + r, width - 1); ++x) {
      const uint32_t p = row[x];
      // Red comes from bits 16-23, green from 8-15 and blue from 0-7. The top byte is ignored, so
      // the DIB's unused alpha does not matter.
      sum[0] += SrgbToLinear(uint8_t(p >> 16));
      sum[1] += SrgbToLinear(uint8_t(p >> 8));
      sum[2] += SrgbToLinear(uint8_t(p));
      ++count;
    }
  }
  // Each channel's linear mean is encoded back to sRGB separately.
  return RGBColor(LinearToSrgb(sum[0] / count), LinearToSrgb(sum[1] / count), LinearToSrgb(sum[2] / count));
}

TMagnifierLayout MagnifierLayoutForDpi(int dpi) {
  TMagnifierLayout l;
  // A zero or negative DPI leaves the 96-DPI defaults untouched.
  if (dpi <= 0) return l;
  // Rounds to the nearest pixel. At 144 DPI the zoom 10 becomes (1440 + 48) / 96 = 15, and the
  // text band 34 becomes 4944 / 96 = 51.
  auto scale = [dpi](int v) { return (v * dpi + 48) / 96; };
  // A floor of 2 keeps at least one coloured pixel per cell between the grid lines, because a cell
  // fills only zoom - 1 pixels. At 10 DPI the zoom would otherwise round to 1.
  l.Zoom = std::max(scale(l.Zoom), 2);
  l.TextHeight = scale(l.TextHeight);
  return l;
}

TRect PlaceMagnifier(TPoint cursor, const TMagnifierLayout& layout, const TRect& monitor) {
  constexpr int Gap = 16;  // clear of the cross cursor's arms
  const int w = layout.Width(), h = layout.Height();
  int left = cursor.X + Gap, top = cursor.Y + Gap;
  // Flips to the cursor's left when the box would pass the right edge. With the cursor at x 1900,
  // a 111-wide box and a right edge of 1920, 1916 + 111 overflows, so left becomes 1900 - 16 - 111
  // = 1773.
  if (left + w > monitor.Right) left = cursor.X - Gap - w;
  if (top + h > monitor.Bottom) top = cursor.Y - Gap - h;
  // Only after any flip is each span fitted into the monitor, which covers the case where neither
  // side has room.
  left = FitSpan(left, w, monitor.Left, monitor.Right);
  top = FitSpan(top, h, monitor.Top, monitor.Bottom);
  return Rect(left, top, left + w, top + h);
}

void PaintMagnifier(TBitmap32& out, const uint32_t* bits, int width, int height, TPoint at, int sampleSize,
                    const TMagnifierLayout& layout) {
  // half is the centre cell's index (5 for 11 cells), so the cursor's pixel lands in the middle
  // cell.
  const int grid = layout.GridSize(), zoom = layout.Zoom, half = layout.Cells / 2;
  out.SetSize(grid, grid);
  out.Fill(GridPixel);
  for (int cy = 0; cy < layout.Cells; ++cy) {
    const int sy = at.Y - half + cy;
    // A null buffer, or a row outside the picture, leaves those cells grey.
    if (!bits || sy < 0 || sy >= height) continue;
    for (int cx = 0; cx < layout.Cells; ++cx) {
      const int sx = at.X - half + cx;
      if (sx < 0 || sx >= width) continue;
      // The top byte is forced to 0xFF so the cell is drawn opaque whatever the source's alpha
      // byte holds.
      const uint32_t pixel = bits[size_t(sy) * size_t(width) + size_t(sx)] | 0xFF000000;
      // Cell cx covers x from cx * zoom + 1 through (cx + 1) * zoom - 1, leaving column cx * zoom
      // as its grid line. With zoom 10 that is 9 pixels per cell.
      for (int y = cy * zoom + 1; y < (cy + 1) * zoom; ++y) std::fill_n(out.ScanLine(y) + cx * zoom + 1, zoom - 1, pixel);
    }
  }
  // The centre pixel, and a larger sampled square around it, outlined on
  // their grid lines (white) and just inside them (black).
  const int s = (std::clamp(sampleSize, 1, layout.Cells) - 1) / 2;
  // The sampled square is drawn first and the centre pixel last, so the centre outline stays on
  // top. With size 1 both passes draw the same frame.
  for (int r : {s, 0}) {
    const TRect outer = Rect((half - r) * zoom, (half - r) * zoom, (half + r + 1) * zoom + 1, (half + r + 1) * zoom + 1);
    FrameRect(out, outer, OutlineOuter);
    FrameRect(out, Rect(outer.Left + 1, outer.Top + 1, outer.Right - 1, outer.Bottom - 1), OutlineInner);
  }
}
