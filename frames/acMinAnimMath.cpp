/*
 * Computes the geometry and opacity of every animation step without calling any window function:
 * step counts, the task bar's side and target point, and per-step deltas applied to a current
 * rectangle held in doubles. SetRectFrom must come before SetRectTo, which derives its deltas from
 * RectFrom and StepCount. Values are rounded to pixels and opacity half to even.
 */
#include "frames/acMinAnimMath.h"

#include <algorithm>
#include <cmath>

// A time of 300 ms gives 20 steps; 0, or anything under 15, gives 1.
int MinAnimStepCount(unsigned time) { return std::max(int(time / 15), 1); }

unsigned TaskBarSide(const TRect& tray) {
  // A bar away from the top edge is the bottom bar when its left edge lies between -4 and 0,
  // otherwise the right bar.
  if (tray.Top != 0) return tray.Left >= -4 && tray.Left <= 0 ? acTBBottom : acTBRight;
  // A bar at the top-left corner is the left bar when it is taller than wide, otherwise the top
  // bar.
  if (tray.Left == 0) return tray.Height() > tray.Width() ? acTBLeft : acTBTop;
  return acTBRight;
}

TRect TaskBarTarget(const TRect& tray, int xFrom, int yFrom) {
  if (tray.IsEmpty()) return Rect(0, 0, 0, 0);  // a bar of no size is no bar
  switch (TaskBarSide(tray)) {
    case acTBLeft: return Rect(tray.Right, yFrom, tray.Right, yFrom);
    case acTBRight: return Rect(tray.Left, yFrom, tray.Left, yFrom);
    case acTBTop: return Rect(xFrom, tray.Bottom, xFrom, tray.Bottom);
    default: return Rect(xFrom, tray.Top, xFrom, tray.Top);
  }
}

namespace {
// Rounds half to even, as the opacity steps are defined.
int RoundEven(double v) { return int(std::nearbyint(v)); }
}  // namespace

void TacMinAnimData::SetRectFrom(const TRect& r) {
  RectFrom = r;
  XFrom = r.Left + r.Width() / 2;
  YFrom = r.Top + r.Height() / 2;
  CurrentAt(r);
}

void TacMinAnimData::SetRectTo(const TRect& r) {
  RectTo = r;
  XTo = r.Left + r.Width() / 2;
  YTo = r.Top + r.Height() / 2;
  const int n = std::max(StepCount, 1);
  DeltaX = double(XTo - XFrom) / n;
  DeltaY = double(YTo - YFrom) / n;
  // Each side moves by half the size difference per step: 800 wide shrinking to 0 over 20 steps
  // gives DeltaW 20, so the width drops by 40 per step.
  DeltaW = double(RectFrom.Width() - r.Width()) / (2.0 * n);
  DeltaH = double(RectFrom.Height() - r.Height()) / (2.0 * n);
  AlphaTo = 0;
}

void TacMinAnimData::UpdateBlendStep() {
  // Divides by StepCount-1, so AlphaFrom 255 over 20 steps gives about 13.42 per step.
  BlendStep = double(int(AlphaFrom) - int(AlphaTo)) / std::max(1, StepCount - 1);
}

void TacMinAnimData::CurrentAt(const TRect& r) {
  CurLeft = r.Left;
  CurTop = r.Top;
  CurRight = r.Right;
  CurBottom = r.Bottom;
}

bool TacMinAnimData::MinimizeStep() {
  CurLeft += DeltaX + DeltaW;
  CurRight += DeltaX - DeltaW;
  CurTop += DeltaY + DeltaH;
  CurBottom += DeltaY - DeltaH;
  // The opacity is rounded back to a whole uint8 on every step and clamped at 0, where the run
  // ends.
  CurrentAlpha = uint8_t(std::max(RoundEven(CurrentAlpha - BlendStep), 0));
  return CurrentAlpha > 0;
}

bool TacMinAnimData::RestoreStep() {
  CurLeft -= DeltaX + DeltaW;
  CurRight += DeltaW - DeltaX;
  CurTop -= DeltaY + DeltaH;
  CurBottom += DeltaH - DeltaY;
  CurrentAlpha = uint8_t(std::min(RoundEven(CurrentAlpha + BlendStep), 255));
  return CurrentAlpha < AlphaFrom;
}

TRect TacMinAnimData::CurrentRect() const {
  const int l = RoundEven(CurLeft), t = RoundEven(CurTop);
  return Rect(l, t, std::max(l, RoundEven(CurRight)), std::max(t, RoundEven(CurBottom)));
}

TRect TacMinAnimData::PictureRect() const {
  const int fw = RectFrom.Width(), fh = RectFrom.Height();
  const int w = std::clamp(RoundEven(CurRight - CurLeft), 0, std::max(fw, 0));
  const int h = std::clamp(RoundEven(CurBottom - CurTop), 0, std::max(fh, 0));
  const int l = (fw - w) / 2, t = (fh - h) / 2;
  return Rect(l, t, l + w, t + h);
}

TPoint TacMinAnimData::FramePos() const {
  const int cx = RoundEven((CurLeft + CurRight) / 2), cy = RoundEven((CurTop + CurBottom) / 2);
  return Point(cx - RectFrom.Width() / 2, cy - RectFrom.Height() / 2);
}
