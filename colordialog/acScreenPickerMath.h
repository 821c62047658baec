#pragma once
// Screen geometry without a window: the rule that brings a window back onto
// the monitors (the tool window's stored position uses it).
#include <vector>

#include "framework/core/Types.h"

// ---- placing windows on the monitors

// Where a window of rectangle `window` opens on monitors with work areas
// `workAreas`. A window that lies wholly within the work areas keeps its
// place; any other is moved the least distance into the work area it
// overlaps most (with none overlapping, the nearest; ties go to the first
// listed). A window larger than that work area keeps its left or top edge on
// the work area's. No work areas: unchanged.
TRect PlaceOnWorkAreas(const TRect& window, const std::vector<TRect>& workAreas);
