// Painting of one skinned scroll bar and of the corner box between two bars
// into a bitmap of their size, from the skin model's cached scroll sections
// (tracks SCROLLBAR1H/2H/1V/2V, arrows SCROLLBTN*, thumb SCROLLSLIDERH/V,
// the grip image). Needs no window; the Win32 adapter copies the result.
#pragma once
#include "frames/acScrollMath.h"
#include "paint/acPixelView.h"
#include "skin/acSkinModel.h"

// What one bar shows. States: 0 normal, 1 hot, 2 pressed.
struct TacBarLook {
  int Kind = sbHorz;
  int Thickness = 0;
  TacBarLayout Layout;
  int ArrowBeforeState = 0, ArrowAfterState = 0;
  int PageBeforeState = 0, PageAfterState = 0;
  int ThumbState = 0;
  bool Enabled = true;
};

// The state every part shows: pressedPart (on this bar) gets 2, hoverPart 1.
void SetPartStates(TacBarLook& look, int pressedPart, int hoverPart);

// The bar's sections exist in the model (a bar without them is not painted).
bool ScrollSectionsPresent(const TacSkinModel& sm, int kind);

// Paints the bar into bmp (Length x Thickness, or Thickness x Length for a
// vertical bar); ci: the background under the bar's top-left. False, and
// nothing painted, when the sections are missing or bmp has another size.
bool PaintScrollBar(const TacSkinModel& sm, const TacBarLook& look, const TPixelView& bmp, const TCacheInfo& ci);

// The corner box (bmp thickness x thickness): the background, the global
// colour unless SCROLLBAR1H is fully transparent, and at the grip position
// the grip image at its bottom-right.
void PaintScrollCorner(const TacSkinModel& sm, const TPixelView& bmp, const TCacheInfo& ci, bool grip);
