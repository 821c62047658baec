// Window-free arithmetic of the common-control adapters: the two buttons of
// an up-down, where a track bar's tick stands, and the panels of a status
// bar. The Win32 adapters (acCommonCtrls) measure the window and ask here.
#pragma once
#include "framework/core/Types.h"

#include <vector>

// The two buttons of an up-down: First is the up (vertical) or left
// (horizontal) one. An odd length gives the extra pixel to Second.
struct TacSpinHalves {
  TRect First, Second;
};
TacSpinHalves SpinHalves(int width, int height, bool horizontal);
// The button a client point lies on: 0 First, 1 Second, -1 none.
int SpinHalfAt(const TacSpinHalves& halves, TPoint p);

// The pixel along a track bar where value stands, the thumb's centre being
// at from for min and at to for max (to may be less than from: a reversed
// bar). Values outside min..max are clamped; an empty range gives from.
// Rounded to the nearest pixel, half away from from.
int TrackTickAt(int value, int min, int max, int from, int to);

// The panels of a status bar of width x height: rights[i] is the right edge
// of panel i (-1: up to the end), as the system keeps them. A panel starts
// gap pixels after the previous one's right edge (the first at 0), ends at
// its own right edge clipped to limit (limit <= 0: width), and is empty
// when nothing of it is left.
std::vector<TRect> StatusPanelRects(const std::vector<int>& rights, int width, int height, int gap, int limit);
