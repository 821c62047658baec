// The kernels behind the tables of acCpuKernels.h, for the files that build
// the tables: the wider tiers end their rows with the SSE2 kernels and fall
// back on the plain fills and copies where those win.
#pragma once
#include "paint/acCpuKernels.h"

int BlendColorSse2(uint32_t* px, int n, uint32_t percent, uint32_t colour);
int BlendRectSse2(uint32_t* d, const uint32_t* s, int n, uint32_t a);
int BlendKeyedSse2(uint32_t* d, const uint32_t* s, int n, uint32_t key, uint32_t f);
int MaskedCopySse2(uint32_t* d, const uint32_t* s, const uint32_t* m, int n);
void FillPlain(uint32_t* p, size_t n, uint32_t value);
void FillRowsPlain(uint32_t* p, size_t width, ptrdiff_t stride, int rows, const uint32_t* colours);
void TileRowsPlain(uint32_t* d, ptrdiff_t dstStride, int rows, int n, const uint32_t* s, ptrdiff_t srcStride, int sh,
                   int ty, int sw, int phaseX);

#if QN_WIDE_KERNELS
extern const TRowKernels avx2Kernels;
extern const TRowKernels avx512Kernels;
#endif
