// Which vector kernels the pixel routines use, chosen once per process: the
// widest tier the processor has (SSE2, 256-bit AVX2, 512-bit AVX-512 with
// masked loads and stores), or a lower one named by QN_KERNELS ("avx2",
// "sse2") so that the tests cover each tier on one machine. Every tier gives
// the same bytes.
//
// The routines clip once, walk rows and hand each row to the tier's kernel
// in RowKernels(); a kernel does what it can of the row and returns how far
// it got, and the routine finishes the row in plain C.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// 256- and 512-bit kernels are built where the compiler can switch them on
// per function. On Windows the stack is aligned to 16 bytes only and the
// compiler does not realign it for wider spills; the build makes the
// assembler encode every aligned vector move as an unaligned one, and where
// it cannot, QN_NARROW_KERNELS keeps the program to SSE2.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(QN_NARROW_KERNELS)
#define QN_WIDE_KERNELS 1
#include <immintrin.h>
#define QN_WIDE __attribute__((target("avx2")))
#define QN_WIDE_MASKED __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))
#endif

enum class TKernelTier { Sse2, Avx2, Avx512 };

// The processor's best tier, lowered by QN_KERNELS; asked once.
inline TKernelTier KernelTier() {
  static const TKernelTier tier = [] {
    TKernelTier best = TKernelTier::Sse2;
#if QN_WIDE_KERNELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) best = TKernelTier::Avx2;
    if (best == TKernelTier::Avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi"))
      best = TKernelTier::Avx512;
#endif
    const char* only = std::getenv("QN_KERNELS");
    TKernelTier cap = TKernelTier::Avx512;
    if (only && std::strcmp(only, "avx2") == 0) cap = TKernelTier::Avx2;
    if (only && std::strcmp(only, "sse2") == 0) cap = TKernelTier::Sse2;
    return best < cap ? best : cap;
  }();
  return tier;
}
inline bool HasWideKernels() { return KernelTier() >= TKernelTier::Avx2; }
inline bool HasMaskedWideKernels() { return KernelTier() == TKernelTier::Avx512; }

// One tier's row kernels. Those returning int return how many leading
// pixels of the row they did (0..n); the others do the whole job.
struct TRowKernels {
  TKernelTier Tier;
  const char* Name;
  // px[i] = round((px[i] x percent + colour x (100 - percent)) / 100) per
  // colour byte, ties to even; alpha kept. colour has alpha 0.
  int (*BlendColor)(uint32_t* px, int n, uint32_t percent, uint32_t colour);
  // d = (a x d + (256 - a) x s) >> 8 per colour byte; alpha kept (a 0..255).
  int (*BlendRect)(uint32_t* d, const uint32_t* s, int n, uint32_t a);
  // Where s is not key: d = round((s x (100 - f) + d x f) / 100) per colour
  // byte, ties to even; alpha kept (f 0..100).
  int (*BlendKeyed)(uint32_t* d, const uint32_t* s, int n, uint32_t key, uint32_t f);
  // Where s is not the key pixel: d = (d x m + s x (256 - m)) >> 8 per
  // colour byte, alpha kept.
  int (*MaskedCopy)(uint32_t* d, const uint32_t* s, const uint32_t* m, int n);
  // n copies of v from p on.
  void (*Fill)(uint32_t* p, size_t n, uint32_t v);
  // rows rows of width pixels, stride apart, row r filled with colours[r].
  void (*FillRows)(uint32_t* p, size_t width, ptrdiff_t stride, int rows, const uint32_t* colours);
  // rows rows of n pixels from d (dstStride apart), row y from tile row
  // (ty + y) mod sh of a tile of sw pixels (rows srcStride apart from s),
  // starting at tile column phaseX. The tile and the rows never overlap.
  void (*TileRows)(uint32_t* d, ptrdiff_t dstStride, int rows, int n, const uint32_t* s, ptrdiff_t srcStride, int sh,
                   int ty, int sw, int phaseX);
  // FillRows of whole rows that follow each other stores every cache line
  // once whatever the colours: runs of one colour gain nothing.
  bool RowRunsWhole;
};

// A weight w of 0..100 against a value whose other side is 100 - w:
// n = a x w + b x (100 - w) = 100 b + (a - b) x w, so n mod 100 can be 50
// (a tie to settle) only when w is not a multiple of 4.
constexpr bool TiesPossible(uint32_t w) { return w % 4 != 0; }

// The chosen tier's kernels; the table of any tier for the tests.
const TRowKernels& RowKernels();
const TRowKernels& RowKernelsOf(TKernelTier tier);

#if QN_WIDE_KERNELS
// Lanes 0..n - 1 of sixteen, for the last part of a row (0 < n < 16).
inline __mmask16 FirstLanes(int n) { return __mmask16((1u << n) - 1); }

// Sixteen pixels from p, those outside lanes read as 0.
QN_WIDE_MASKED inline __m512i Load16(const uint32_t* p, __mmask16 lanes) {
  __m512i v = lanes == 0xFFFF ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi32(lanes, p);
  // Otherwise the compiler may read the same line again for each use.
  asm("" : "+v"(v));
  return v;
}
QN_WIDE_MASKED inline void Store16(uint32_t* p, __mmask16 lanes, __m512i v) {
  if (lanes == 0xFFFF)
    _mm512_storeu_si512(p, v);
  else
    _mm512_mask_storeu_epi32(p, lanes, v);
}

// Each 16-bit lane's low byte moved up into its high byte (a left shift by
// 8) as a byte shuffle, which leaves the port of the multiplies free.
QN_WIDE_MASKED inline __m512i LowBytesUp(__m512i v) {
  return _mm512_shuffle_epi8(v, _mm512_set4_epi32(0x0E800C80, 0x0A800880, 0x06800480, 0x02800080));
}

// The high bytes of the 16-bit lanes of lo and hi, made from the low and
// high halves of each 128-bit block (the byte unpacks), back in pixel order:
// one byte permute for two shifts and a pack.
QN_WIDE_MASKED inline __m512i HighBytesInOrder(__m512i lo, __m512i hi) {
  alignas(64) static constexpr uint8_t order[64] = {
      1,  3,  5,  7,  9,  11, 13, 15, 65,  67,  69,  71,  73,  75,  77,  79,
      17, 19, 21, 23, 25, 27, 29, 31, 81,  83,  85,  87,  89,  91,  93,  95,
      33, 35, 37, 39, 41, 43, 45, 47, 97,  99,  101, 103, 105, 107, 109, 111,
      49, 51, 53, 55, 57, 59, 61, 63, 113, 115, 117, 119, 121, 123, 125, 127};
  return _mm512_permutex2var_epi8(lo, _mm512_loadu_si512(order), hi);
}

// (a + b) >> 1 in the bytes of `which` (the rounded-up mean less the odd
// bit), a's bytes elsewhere.
QN_WIDE_MASKED inline __m512i FloorMeanBytes(__m512i a, __m512i b, __mmask64 which) {
  // 0x28: (a ^ b) & c.
  const __m512i odd = _mm512_ternarylogic_epi32(a, b, _mm512_set1_epi8(1), 0x28);
  return _mm512_mask_sub_epi8(a, which, _mm512_avg_epu8(a, b), odd);
}

// Runs step(i, lanes) over pixels 0..n - 1 of a row sixteen at a time, the
// pieces split on the 64-byte lines of d: a store across two lines costs
// about twice one within a line, and the pieces at either end are masked.
template <typename Step>
QN_WIDE_MASKED inline void EachSixteen(const uint32_t* d, int n, const Step& step) {
  int i = int((0 - reinterpret_cast<uintptr_t>(d)) >> 2 & 15);
  if (i >= n) {
    step(0, FirstLanes(n));
    return;
  }
  if (i) step(0, FirstLanes(i));
  for (; i + 32 <= n; i += 32) step(i, __mmask16(0xFFFF)), step(i + 16, __mmask16(0xFFFF));
  if (i + 16 <= n) step(i, __mmask16(0xFFFF)), i += 16;
  if (i < n) step(i, FirstLanes(n - i));
}
#endif
