#include "paint/acBitmapBridge.h"

#include <algorithm>

TPixelView PixelView(TBitmap& bmp) {
  if (bmp.Empty() || bmp.PixelFormat() != TPixelFormat::pf32bit) return TPixelView();
  // Top-down rows, one after the other.
  return TPixelView(bmp.ScanLine(0), bmp.Width(), bmp.Height(), bmp.Width());
}

std::unique_ptr<TBitmap> CreateCacheBitmap(int w, int h) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(TPixelFormat::pf32bit);
  try {
    bmp->SetSize(std::max(0, w), std::max(0, h));
  } catch (const Exception&) {
    // Left empty: see the header.
  }
  return bmp;
}
