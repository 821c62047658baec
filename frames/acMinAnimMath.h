// The window-free half of the minimise and restore animation: the picture's
// rectangle and opacity per step, and the point on the task bar it flies to
// when the task-bar button itself cannot be found.
#pragma once
#include "framework/core/Types.h"

#include <cstdint>

// Side of the screen the task bar is on.
enum : unsigned { acTBLeft = 1, acTBTop = 2, acTBRight = 4, acTBBottom = 8 };

// Number of 15 ms steps of a run of time ms: never fewer than one.
int MinAnimStepCount(unsigned time);
// The side the task bar with window rectangle tray is on.
unsigned TaskBarSide(const TRect& tray);
// The point (an empty rectangle) on the task bar's inner edge, across from
// the picture's centre (xFrom, yFrom); the origin for a bar of no size.
TRect TaskBarTarget(const TRect& tray, int xFrom, int yFrom);

// The state of a run; a minimising run goes from RectFrom to RectTo and
// from AlphaFrom to AlphaTo, a restoring run the same way back.
struct TacMinAnimData {
  TRect RectFrom;
  TRect RectTo;
  double CurLeft = 0, CurTop = 0, CurRight = 0, CurBottom = 0;
  double DeltaX = 0, DeltaY = 0;
  double DeltaW = 0, DeltaH = 0;
  int XFrom = 0, YFrom = 0, XTo = 0, YTo = 0;
  uint8_t AlphaOrigin = 255, AlphaFrom = 255, AlphaTo = 0, CurrentAlpha = 255;
  double BlendStep = 0;
  int StepCount = 1;
  bool Minimized = false;

  // The run starts from the form's rectangle: centre and current rectangle.
  void SetRectFrom(const TRect& r);
  // The target and the movement per step toward it.
  void SetRectTo(const TRect& r);
  // The opacity change per step for the current AlphaFrom, AlphaTo and StepCount.
  void UpdateBlendStep();
  // Puts the current rectangle at RectFrom (at rest) or RectTo (minimised).
  void CurrentAt(const TRect& r);
  // One step toward the target; true while the picture is still shown
  // (opacity above 0), false at the end.
  bool MinimizeStep();
  // One step back; true while the opacity is still below AlphaFrom.
  bool RestoreStep();
  // The current picture rectangle, rounded, width and height not below 0.
  TRect CurrentRect() const;
  // Where the picture lies inside a RectFrom-sized frame: centred, at the
  // current size, never larger than the frame.
  TRect PictureRect() const;
  // The frame's top-left corner on the screen: its centre is the current
  // rectangle's centre.
  TPoint FramePos() const;
};
