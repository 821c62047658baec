// Pictures of random pixels for the pixel benchmarks.
#pragma once
#include "framework/core/Bitmap32.h"

#include <cstdint>
#include <random>

inline TBitmap32 Noise(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  TBitmap32 b(w, h);
  for (size_t i = 0; i < b.PixelCount(); ++i) b.Bits()[i] = uint32_t(rng());
  return b;
}
