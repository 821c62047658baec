#include "colordialog/acScreenPickerMath.h"

#include <algorithm>
#include <limits>

namespace {

// Squared distance between two rectangles; 0 when they touch or overlap.
long long RectDistance2(const TRect& a, const TRect& b) {
  const long long dx = std::max({0LL, (long long)b.Left - a.Right, (long long)a.Left - b.Right});
  const long long dy = std::max({0LL, (long long)b.Top - a.Bottom, (long long)a.Top - b.Bottom});
  return dx * dx + dy * dy;
}

long long OverlapArea(const TRect& a, const TRect& b) {
  const TRect r = IntersectRect(a, b);
  return (long long)r.Width() * r.Height();
}

// True when the union of `areas` covers `r` whole: every cell of the grid
// made by all their edges inside `r` lies in one of them.
bool Covered(const TRect& r, const std::vector<TRect>& areas) {
  std::vector<int> xs{r.Left, r.Right}, ys{r.Top, r.Bottom};
  for (const TRect& a : areas) {
    for (int x : {a.Left, a.Right})
      if (x > r.Left && x < r.Right) xs.push_back(x);
    for (int y : {a.Top, a.Bottom})
      if (y > r.Top && y < r.Bottom) ys.push_back(y);
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    if (xs[i] == xs[i + 1]) continue;
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
      if (ys[j] == ys[j + 1]) continue;
      const TPoint cell = Point(xs[i], ys[j]);  // the cell's top-left pixel stands for it
      if (std::none_of(areas.begin(), areas.end(), [&](const TRect& a) { return a.Contains(cell); })) return false;
    }
  }
  return true;
}

// Moves [start, start + size) the least distance into [lo, hi); a span
// longer than the range keeps its start at lo.
int FitSpan(int start, int size, int lo, int hi) {
  if (start + size > hi) start = hi - size;
  return std::max(start, lo);
}

constexpr uint32_t GridPixel = 0xFF808080;
constexpr uint32_t OutlineOuter = 0xFFFFFFFF;
constexpr uint32_t OutlineInner = 0xFF000000;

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

TRect PlaceOnWorkAreas(const TRect& window, const std::vector<TRect>& workAreas) {
  std::vector<TRect> areas;
  for (const TRect& a : workAreas)
    if (!a.IsEmpty()) areas.push_back(a);
  if (areas.empty() || window.IsEmpty() || Covered(window, areas)) return window;
  const TRect* best = &areas.front();
  long long bestOverlap = -1, bestDistance = std::numeric_limits<long long>::max();
  for (const TRect& a : areas) {
    const long long overlap = OverlapArea(window, a), distance = RectDistance2(window, a);
    if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && distance < bestDistance)) {
      best = &a;
      bestOverlap = overlap;
      bestDistance = distance;
    }
  }
  const int left = FitSpan(window.Left, window.Width(), best->Left, best->Right);
  const int top = FitSpan(window.Top, window.Height(), best->Top, best->Bottom);
  return Rect(left, top, left + window.Width(), top + window.Height());
}

int ValidSampleSize(long long value) {
  return std::find(std::begin(SampleSizes), std::end(SampleSizes), value) != std::end(SampleSizes) ? int(value) : 1;
}

TColor AverageSample(const uint32_t* bits, int width, int height, TPoint at, int size) {
  if (!bits || width <= 0 || height <= 0) return clBlack;
  at.X = std::clamp(at.X, 0, width - 1);
  at.Y = std::clamp(at.Y, 0, height - 1);
  const int r = (std::max(size, 1) - 1) / 2;  // an even size counts as the odd one below it
  double sum[3] = {};
  int count = 0;
  for (int y = std::max(at.Y - r, 0); y <= std::min(at.Y + r, height - 1); ++y) {
    const uint32_t* row = bits + size_t(y) * size_t(width);
    for (int x = std::max(at.X - r, 0); x <= std::min(at.X + r, width - 1); ++x) {
      const uint32_t p = row[x];
      sum[0] += SrgbToLinear(uint8_t(p >> 16));
      sum[1] += SrgbToLinear(uint8_t(p >> 8));
      sum[2] += SrgbToLinear(uint8_t(p));
      ++count;
    }
  }
  return RGBColor(LinearToSrgb(sum[0] / count), LinearToSrgb(sum[1] / count), LinearToSrgb(sum[2] / count));
}

TRect PlaceMagnifier(TPoint cursor, const TMagnifierLayout& layout, const TRect& monitor) {
  constexpr int Gap = 16;  // clear of the cross cursor's arms
  const int w = layout.Width(), h = layout.Height();
  int left = cursor.X + Gap, top = cursor.Y + Gap;
  if (left + w > monitor.Right) left = cursor.X - Gap - w;
  if (top + h > monitor.Bottom) top = cursor.Y - Gap - h;
  left = FitSpan(left, w, monitor.Left, monitor.Right);
  top = FitSpan(top, h, monitor.Top, monitor.Bottom);
  return Rect(left, top, left + w, top + h);
}

void PaintMagnifier(TBitmap32& out, const uint32_t* bits, int width, int height, TPoint at, int sampleSize,
                    const TMagnifierLayout& layout) {
  const int grid = layout.GridSize(), zoom = layout.Zoom, half = layout.Cells / 2;
  out.SetSize(grid, grid);
  out.Fill(GridPixel);
  for (int cy = 0; cy < layout.Cells; ++cy) {
    const int sy = at.Y - half + cy;
    if (!bits || sy < 0 || sy >= height) continue;
    for (int cx = 0; cx < layout.Cells; ++cx) {
      const int sx = at.X - half + cx;
      if (sx < 0 || sx >= width) continue;
      const uint32_t pixel = bits[size_t(sy) * size_t(width) + size_t(sx)] | 0xFF000000;
      for (int y = cy * zoom + 1; y < (cy + 1) * zoom; ++y) std::fill_n(out.ScanLine(y) + cx * zoom + 1, zoom - 1, pixel);
    }
  }
  // The centre pixel, and a larger sampled square around it, outlined on
  // their grid lines (white) and just inside them (black).
  const int s = (std::clamp(sampleSize, 1, layout.Cells) - 1) / 2;
  for (int r : {s, 0}) {
    const TRect outer = Rect((half - r) * zoom, (half - r) * zoom, (half + r + 1) * zoom + 1, (half + r + 1) * zoom + 1);
    FrameRect(out, outer, OutlineOuter);
    FrameRect(out, Rect(outer.Left + 1, outer.Top + 1, outer.Right - 1, outer.Bottom - 1), OutlineInner);
  }
}
