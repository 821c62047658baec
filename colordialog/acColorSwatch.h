#pragma once
// A colour drawn as the user sees it: an opaque colour plain, a translucent
// one over the checkerboard (sColorField), so its opacity shows.
#include <windows.h>

#include "colordialog/sCssColor.h"
#include "framework/core/Bitmap32.h"
#include "framework/core/Types.h"

// Copies a 32-bit picture to (x, y) of a device context.
void DrawBitmap32(HDC dc, int x, int y, const TBitmap32& bmp);
// Fills r with the colour; the checkerboard starts at r's corner.
void PaintColorSwatch(HDC dc, const TRect& r, TCssColor color);
