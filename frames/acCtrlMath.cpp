/*
 * Window-free geometry for the common-control adapters: it splits an up-down into two buttons,
 * maps a track-bar value to a pixel, and lays out status-bar panels from their right edges.
 */
#include "frames/acCtrlMath.h"

#include <algorithm>
#include <cstdint>

// Negative sizes are treated as 0. For example, a vertical height of 9 gives First rows 0..4 and
// Second rows 4..9.
TacSpinHalves SpinHalves(int width, int height, bool horizontal) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  TacSpinHalves h;
  if (horizontal) {
    const int mid = width / 2;
    h.First = Rect(0, 0, mid, height);
    h.Second = Rect(mid, 0, width, height);
  } else {
    const int mid = height / 2;
    h.First = Rect(0, 0, width, mid);
    h.Second = Rect(0, mid, width, height);
  }
  return h;
}

int SpinHalfAt(const TacSpinHalves& halves, TPoint p) {
  if (halves.First.Contains(p)) return 0;
  if (halves.Second.Contains(p)) return 1;
  return -1;
}

// For example, value 1 in 0..2 mapped onto 0..3 gives num 3 and (3+1)/2 = 2, so 1.5 rounds to 2.
int TrackTickAt(int value, int min, int max, int from, int to) {
  if (max <= min) return from;
  value = std::clamp(value, min, max);
  // 64 bits: the range and the span may each be near 2^31.
  const int64_t range = int64_t(max) - min;
  const int64_t num = (int64_t(value) - min) * (int64_t(to) - from);
  const int64_t q = (num >= 0 ? num + range / 2 : num - range / 2) / range;
  return int(from + q);
}

// For example, rights {100, -1}, width 300 and gap 2 give the panels 0..100 and 102..300. A right
// edge of -1 also moves every later panel to end.
std::vector<TRect> StatusPanelRects(const std::vector<int>& rights, int width, int height, int gap, int limit) {
  std::vector<TRect> out;
  out.reserve(rights.size());
  const int end = limit > 0 ? std::min(limit, width) : width;
  int left = 0;
  for (int right : rights) {
    int r = right < 0 ? end : std::min(right, end);
    const int l = std::min(left, end);
    if (r < l) r = l;
    out.push_back(Rect(l, 0, r, std::max(height, 0)));
    if (right < 0) {
      left = end;
    } else {
      left = std::max(left, right + gap);
    }
  }
  return out;
}
