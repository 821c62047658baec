// The bridge between the framework's DIB bitmap and the pixel routines: the
// view of a bitmap's pixels, and the 32-bit bitmap that paint caches and
// off-screen pictures are made of.
#pragma once
#include "framework/Graphics.h"
#include "paint/acPixelView.h"

#include <memory>

// A view of a 32-bit bitmap's pixels (empty for other formats or an empty
// bitmap). Valid until the bitmap is resized or freed.
TPixelView PixelView(TBitmap& bmp);
// A 32-bit bitmap of w x h (negative sizes become 0; past the bitmap limit
// or out of memory, an empty one, on which painting paints nothing).
std::unique_ptr<TBitmap> CreateCacheBitmap(int w = 0, int h = 0);
