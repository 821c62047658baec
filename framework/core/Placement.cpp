/*
 * Decides where a window rectangle opens given the monitors' work areas. PlaceOnWorkAreas drops
 * empty work areas and returns the window unchanged when Covered finds their union holds it whole.
 * Otherwise it scores each area by OverlapArea, using RectDistance2 only when nothing overlaps,
 * and FitSpan slides the window into the chosen area one axis at a time. The helpers are pure
 * functions on rectangles and share no state.
 */
#include "framework/core/Placement.h"

#include <algorithm>
#include <limits>

namespace {

// Squared distance between two rectangles; 0 when they touch or overlap.
long long RectDistance2(const TRect& a, const TRect& b) {
  // Each coordinate is widened before subtracting, so far-apart edges cannot overflow int. For
  // example, a spanning x 0..100 and b spanning 130..200 give dx = max(0, 30, -200) = 30; spans
  // that share any x give dx 0.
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
  // The grid is seeded with r's own edges so it spans r even when no area edge falls inside it.
  // Area edges outside r are dropped because only cells within r matter.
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
    // Equal neighbours after sorting would make a zero-width cell, which holds no pixel and is
    // skipped.
    if (xs[i] == xs[i + 1]) continue;
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
      if (ys[j] == ys[j + 1]) continue;
      const TPoint cell = Point(xs[i], ys[j]);  // the cell's top-left pixel stands for it
      if (std::none_of(areas.begin(), areas.end(), [&](const TRect& a) { return a.Contains(cell); })) return false;
    }
  }
  return true;
}

}  // namespace

int FitSpan(int start, int size, int lo, int hi) {
  // Example: start 1900, size 400, lo 0, hi 1920 overruns (2300 > 1920), so start becomes 1520.
  // With size 2500 it becomes -580, and the max below raises it to lo 0.
  if (start + size > hi) start = hi - size;
  return std::max(start, lo);
}

TRect PlaceOnWorkAreas(const TRect& window, const std::vector<TRect>& workAreas) {
  std::vector<TRect> areas;
  for (const TRect& a : workAreas)
    if (!a.IsEmpty()) areas.push_back(a);
  // A window lying in the union, even one spread over several monitors, keeps its place.
  if (areas.empty() || window.IsEmpty() || Covered(window, areas)) return window;
  const TRect* best = &areas.front();
  long long bestOverlap = -1, bestDistance = std::numeric_limits<long long>::max();
  for (const TRect& a : areas) {
    const long long overlap = OverlapArea(window, a), distance = RectDistance2(window, a);
    // bestOverlap starts at -1, so the first area is always taken. A larger overlap wins after
    // that, and distance only decides between areas with zero overlap. Strict comparisons leave
    // ties with the earlier area.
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
