#pragma once
// Placing windows on the monitors, as rectangles only.
#include <vector>

#include "framework/core/Types.h"

// Moves [start, start + size) the least distance into [lo, hi); a span
// longer than the range keeps its start at lo.
int FitSpan(int start, int size, int lo, int hi);

// Where a window of rectangle `window` opens on monitors with work areas
// `workAreas`. A window that lies wholly within the work areas keeps its
// place; any other is moved the least distance into the work area it
// overlaps most (with none overlapping, the nearest; ties go to the first
// listed). A window larger than that work area keeps its left or top edge on
// the work area's. No work areas: unchanged.
TRect PlaceOnWorkAreas(const TRect& window, const std::vector<TRect>& workAreas);
