#include "frames/acScrollMath.h"

#include <algorithm>
#include <cstdlib>

int acMulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t n = int64_t(a) * int64_t(b);
  const int64_t an = std::llabs(n), ac = std::llabs(int64_t(c));
  int64_t q = (an + ac / 2) / ac;  // half away from zero
  if ((n < 0) != (c < 0)) q = -q;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return int(q);
}

int TacScrollData::LastPos() const {
  const int64_t last = int64_t(Max) - std::max<int64_t>(Page, 1) + 1;
  return int(std::max<int64_t>(last, Min));
}

int ArrowLength(int arrowLength, int thickness, bool arrowReserved, int arrowMaskSize, bool trackReserved) {
  if (trackReserved) return 0;
  if (arrowLength >= 0) return arrowLength;
  if (arrowReserved && arrowMaskSize > 0) return -arrowLength * (arrowMaskSize + thickness - 17);
  return thickness;
}

TacScrollNCCalc ScrollNCCalc(const TRect& client, bool hasHorz, bool hasVert, bool leftScrollbar, int thickness) {
  TacScrollNCCalc r;
  r.Client = client;
  if (thickness <= 0) return r;
  if (hasHorz && client.Height() >= thickness) {
    r.Client.Bottom -= thickness;
    r.HorzVisible = true;
  }
  if (hasVert && client.Width() >= thickness) {
    if (leftScrollbar)
      r.Client.Left += thickness;
    else
      r.Client.Right -= thickness;
    r.VertVisible = true;
  }
  return r;
}

TRect TacScrollFrame::HorzBar() const {
  if (!HorzVisible) return TRect();
  TRect r = Rect(Window.Left + LeftEdge, Window.Bottom - BottomEdge - Thickness, Window.Right - RightEdge,
                 Window.Bottom - BottomEdge);
  if (VertVisible && LeftScrollbar) r.Left += Thickness;
  if (VertVisible && !LeftScrollbar) r.Right -= Thickness;
  return r;
}

TRect TacScrollFrame::VertBar() const {
  if (!VertVisible) return TRect();
  TRect r = Rect(0, Window.Top + TopEdge, 0, Window.Bottom - BottomEdge - (HorzVisible ? Thickness : 0));
  if (LeftScrollbar) {
    r.Left = Window.Left + LeftEdge;
    r.Right = r.Left + Thickness;
  } else {
    r.Right = Window.Right - RightEdge;
    r.Left = r.Right - Thickness;
  }
  return r;
}

TRect TacScrollFrame::Corner() const {
  if (!HorzVisible || !VertVisible) return TRect();
  const TRect h = HorzBar(), v = VertBar();
  return Rect(v.Left, h.Top, v.Right, h.Bottom);
}

TacThumb CalcThumb(int barLength, int arrowLength, const TacScrollData& si, int minThumb, bool enabled) {
  TacThumb t;
  const int track = barLength - 2 * arrowLength;
  t.Track = track;
  const uint32_t range = si.Range();
  const bool hasArrows = arrowLength > 0;
  if (si.Page == 0) {
    t.Size = arrowLength;
  } else if (range <= acMaxThumbRange) {
    t.Size = acMulDiv(int(std::min<unsigned>(si.Page, INT32_MAX)), track, int(range) + 1);
    if (hasArrows || t.Size > 18)
      t.Size = std::max(t.Size, minThumb);
    else
      t.Size = 19;
  }
  if (range <= acMaxThumbRange && track > 0) {
    const int free = std::max(0, track - t.Size);
    const int64_t divisor = int64_t(range) - std::max<int64_t>(1, si.Page) + 1;
    const int off = divisor > 0 && divisor <= INT32_MAX
                        ? acMulDiv(int(int64_t(si.Pos) - si.Min), free, int(divisor))
                        : 0;
    t.Offset = std::clamp(off, 0, free);
  }
  t.Start = arrowLength + t.Offset;
  // The least thumb the track must hold: the proportional size over range + 1
  // items, as the size itself, so that a page covering the whole range shows
  // a thumb filling the track. A track the arrows overlap shows none.
  const int proportional = range <= acMaxThumbRange
                               ? acMulDiv(int(std::min<unsigned>(si.Page, INT32_MAX)), track, int(range) + 1)
                               : 0;
  const int need = std::max(proportional, minThumb);
  t.Drawn = enabled && track > 0 && need > 0 && track >= need;
  t.Hittable = track > 0 && t.Size < track;
  return t;
}

int ScrollPartAt(int x, int barLength, int arrowLength, const TacThumb& thumb) {
  if (x < 0 || x >= barLength) return sbpNone;
  const int d = 2 * arrowLength < barLength ? arrowLength : barLength / 2;
  if (x < d) return sbpArrowBefore;
  if (x >= barLength - d) return sbpArrowAfter;
  if (thumb.Size >= thumb.Track) return sbpNone;
  if (x >= thumb.Start && x < thumb.Start + thumb.Size) return sbpThumb;
  if (x >= arrowLength && x < thumb.Start) return sbpPageBefore;
  if (x >= thumb.Start + thumb.Size && x < barLength - arrowLength) return sbpPageAfter;
  return sbpNone;
}

int ScrollHitTest(const TacScrollFrame& f, TPoint p, bool horzEnabled, bool vertEnabled, bool gripPosition) {
  if (f.HorzBar().Contains(p)) return horzEnabled ? acHTHSCROLL : acHTNOWHERE_SB;
  if (f.VertBar().Contains(p)) return vertEnabled ? acHTVSCROLL : acHTNOWHERE_SB;
  if (gripPosition && f.Corner().Contains(p)) return acHTBOTTOMRIGHT_SB;
  return acHTPASS;
}

TacThumbDrag DragThumb(int cursor, int grabOffset, int barLength, int arrowLength, int thumbSize,
                       const TacScrollData& si) {
  TacThumbDrag d;
  const int trackStart = arrowLength, trackEnd = barLength - arrowLength;
  const int free = trackEnd - trackStart - thumbSize;
  d.Start = std::clamp(cursor - grabOffset, trackStart, std::max(trackStart, trackEnd - thumbSize));
  const int px = d.Start - trackStart;
  const uint32_t range = si.Range();
  int64_t pos;
  if (range >= 1 && range <= acMaxThumbRange && free > 0) {
    // The same span as the thumb's offset rule (page 0 counts as 1), so the
    // thumb stays under the mouse for every page.
    const int64_t span = int64_t(range) - std::max<int64_t>(si.Page, 1) + 1;
    pos = int64_t(si.Min) + (span > 0 ? acMulDiv(px, int(std::min<int64_t>(span, INT32_MAX)), free) : 0);
  } else {
    pos = int64_t(si.Min) + px;
  }
  d.Pos = int(std::clamp<int64_t>(pos, si.Min, si.LastPos()));
  return d;
}

TacBarLayout LayoutBar(int barLength, int arrowLength, const TacThumb& thumb) {
  TacBarLayout b;
  b.Length = std::max(0, barLength);
  if (2 * arrowLength > b.Length) {
    const int half = b.Length / 2;
    b.Arrow = half;
    b.TrackBeforeStart = 0, b.TrackBeforeEnd = half;
    b.TrackAfterStart = half, b.TrackAfterEnd = b.Length;
    b.ArrowAfterStart = half;
    return b;
  }
  b.Arrow = std::max(0, arrowLength);
  const int trackStart = b.Arrow, trackEnd = b.Length - b.Arrow;
  const int middle = std::clamp(thumb.Start + thumb.Size / 2, trackStart, trackEnd);
  b.TrackBeforeStart = trackStart, b.TrackBeforeEnd = middle;
  b.TrackAfterStart = middle, b.TrackAfterEnd = trackEnd;
  b.ArrowAfterStart = trackEnd;
  if (thumb.Drawn) {
    b.ThumbDrawn = true;
    b.ThumbStart = std::clamp(thumb.Start, trackStart, trackEnd);
    b.ThumbSize = std::clamp(thumb.Size, 0, trackEnd - b.ThumbStart);
  }
  return b;
}
