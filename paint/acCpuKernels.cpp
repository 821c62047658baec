// The SSE2 tier (four pixels a step) and the choice of the table. Without
// SSE2 the blend kernels do nothing and the routines' plain C does the rows.
#include "paint/acCpuKernels.h"

#include "paint/acCpuKernelsTiers.h"
#include "paint/acPixelView.h"

#include <algorithm>
#include <cwchar>

#if defined(__SSE2__)
namespace {

// floor(t / 100) of 16-bit lanes t <= 43690: (t x 41944) >> 22 is exact there.
inline __m128i Floor100Lanes(__m128i t) {
  return _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(int16_t(41944))), 6);
}
// Eight 16-bit lanes n <= 25500 divided by 100, rounded half to even.
inline __m128i Div100Lanes(__m128i n) {
  // With t = n + 50 = 200 a + b (0 <= b < 200) the result is 2 a + [b > 100],
  // that is t div 200 + (t + 99) div 200; x div 200 = (x x 41944) >> 23 for
  // x <= 43690.
  const __m128i m = _mm_set1_epi16(int16_t(41944));
  const __m128i a = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(n, _mm_set1_epi16(50)), m), 7);
  const __m128i b = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(n, _mm_set1_epi16(149)), m), 7);
  return _mm_add_epi16(a, b);
}
// round((a + b) / 2) per byte, ties to even: the rounded-up mean, one less
// where the sum is odd and that mean is odd. The 50 % blends are all this.
inline __m128i HalfBytes(__m128i a, __m128i b) {
  const __m128i up = _mm_avg_epu8(a, b);
  return _mm_sub_epi8(up, _mm_and_si128(_mm_and_si128(_mm_xor_si128(a, b), up), _mm_set1_epi8(1)));
}
// Lanes n with no possible tie: (n + 50) div 100.
inline __m128i Round100Lanes(__m128i n, bool ties) {
  return ties ? Div100Lanes(n) : Floor100Lanes(_mm_add_epi16(n, _mm_set1_epi16(50)));
}

inline __m128i Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace

int BlendColorSse2(uint32_t* px, int n, uint32_t p, uint32_t k) {
  int x = 0;
  if (p == 50) {
    const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000)), kv = _mm_set1_epi32(int32_t(k));
    for (; x + 4 <= n; x += 4) {
      const __m128i v = Load4(px + x);
      Store4(px + x, _mm_or_si128(_mm_and_si128(v, alpha), _mm_andnot_si128(alpha, HalfBytes(v, kv))));
    }
    return x;
  }
  // Alpha lanes weighed 100 against nothing come out unchanged; without
  // ties the rounding 50 goes into the colour term.
  const bool ties = TiesPossible(p);
  const __m128i zero = _mm_setzero_si128();
  const int16_t m = int16_t(p), h = ties ? 0 : 50;
  const int16_t b = int16_t((k & 0xFF) * (100 - p) + h), g = int16_t((k >> 8 & 0xFF) * (100 - p) + h),
                r = int16_t((k >> 16 & 0xFF) * (100 - p) + h);
  const __m128i mul = _mm_setr_epi16(m, m, m, 100, m, m, m, 100);
  const __m128i add = _mm_setr_epi16(b, g, r, h, b, g, r, h);
  for (; x + 4 <= n; x += 4) {
    const __m128i v = Load4(px + x);
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), mul), add);
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), mul), add);
    Store4(px + x, ties ? _mm_packus_epi16(Div100Lanes(lo), Div100Lanes(hi))
                        : _mm_packus_epi16(Floor100Lanes(lo), Floor100Lanes(hi)));
  }
  return x;
}

int BlendRectSse2(uint32_t* d, const uint32_t* s, int n, uint32_t a) {
  const __m128i zero = _mm_setzero_si128();
  // The alpha lanes weighed 256 against 0 come out unchanged.
  const int16_t wa = int16_t(a), wn = int16_t(256 - a);
  const __m128i va = _mm_setr_epi16(wa, wa, wa, 256, wa, wa, wa, 256);
  const __m128i vna = _mm_setr_epi16(wn, wn, wn, 0, wn, wn, wn, 0);
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    const __m128i dv = Load4(d + x), sv = Load4(s + x);
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), va),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), vna)), 8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), va),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), vna)), 8);
    Store4(d + x, _mm_packus_epi16(lo, hi));
  }
  return x;
}

int BlendKeyedSse2(uint32_t* d, const uint32_t* s, int n, uint32_t key, uint32_t f) {
  const __m128i vk = _mm_set1_epi32(int32_t(key));
  int x = 0;
  if (f == 50) {
    const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000));
    for (; x + 4 <= n; x += 4) {
      const __m128i dv = Load4(d + x), sv = Load4(s + x);
      const __m128i keep = _mm_or_si128(_mm_cmpeq_epi32(sv, vk), alpha);
      Store4(d + x, _mm_or_si128(_mm_and_si128(dv, keep), _mm_andnot_si128(keep, HalfBytes(sv, dv))));
    }
    return x;
  }
  const bool ties = TiesPossible(f);
  const __m128i zero = _mm_setzero_si128();
  // The alpha lanes weighed 100 on the destination come out unchanged.
  const int16_t wf = int16_t(f), wn = int16_t(100 - f);
  const __m128i vf = _mm_setr_epi16(wf, wf, wf, 100, wf, wf, wf, 100);
  const __m128i vnf = _mm_setr_epi16(wn, wn, wn, 0, wn, wn, wn, 0);
  for (; x + 4 <= n; x += 4) {
    const __m128i dv = Load4(d + x), sv = Load4(s + x);
    const __m128i lo = Round100Lanes(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), vnf),
                                                   _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), vf)), ties);
    const __m128i hi = Round100Lanes(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), vnf),
                                                   _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), vf)), ties);
    // Destination kept where the source is the key.
    const __m128i keep = _mm_cmpeq_epi32(sv, vk);
    Store4(d + x, _mm_or_si128(_mm_and_si128(dv, keep), _mm_andnot_si128(keep, _mm_packus_epi16(lo, hi))));
  }
  return x;
}

int MaskedCopySse2(uint32_t* d, const uint32_t* s, const uint32_t* m, int n) {
  // (d - s) x m + s x 256 modulo 2^16 in the 16-bit lanes of blue/red and
  // of green/alpha: exact, as the result lies in 0..65280.
  const __m128i low = _mm_set1_epi32(0x00FF00FF), high = _mm_set1_epi32(int32_t(0xFF00FF00));
  const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000)), key = _mm_set1_epi32(int32_t(KeyPixel));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i dv = Load4(d + i), sv = Load4(s + i), mv = Load4(m + i);
    const __m128i rb = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(dv, low), _mm_and_si128(sv, low)),
                                      _mm_and_si128(mv, low)),
                      _mm_slli_epi16(sv, 8)), 8);
    const __m128i ga = _mm_add_epi16(
        _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(dv, 8), _mm_srli_epi16(sv, 8)), _mm_srli_epi16(mv, 8)),
        _mm_and_si128(sv, high));
    const __m128i out = _mm_or_si128(rb, _mm_and_si128(ga, high));
    const __m128i keep = _mm_or_si128(_mm_cmpeq_epi32(sv, key), alpha);
    Store4(d + i, _mm_or_si128(_mm_and_si128(dv, keep), _mm_andnot_si128(keep, out)));
  }
  return i;
}
#else
int BlendColorSse2(uint32_t*, int, uint32_t, uint32_t) { return 0; }
int BlendRectSse2(uint32_t*, const uint32_t*, int, uint32_t) { return 0; }
int BlendKeyedSse2(uint32_t*, const uint32_t*, int, uint32_t, uint32_t) { return 0; }
int MaskedCopySse2(uint32_t*, const uint32_t*, const uint32_t*, int) { return 0; }
#endif

void FillPlain(uint32_t* p, size_t n, uint32_t value) {
  if constexpr (sizeof(wchar_t) == sizeof(uint32_t)) {
    // The C library's wide fill uses the widest stores the processor has.
    std::wmemset(reinterpret_cast<wchar_t*>(p), wchar_t(value), n);
  } else {
#if defined(__x86_64__) && defined(__GNUC__)
#if defined(__SSE2__)
    // Short rows: the string store's start costs more than 16-byte stores.
    if (n >= 4 && n <= 512) {
      const __m128i v = _mm_set1_epi32(int32_t(value));
      size_t i = 0;
      for (; i + 16 <= n; i += 16) {
        Store4(p + i, v), Store4(p + i + 4, v);
        Store4(p + i + 8, v), Store4(p + i + 12, v);
      }
      for (; i + 4 <= n; i += 4) Store4(p + i, v);
      if (i < n) Store4(p + n - 4, v);
      return;
    }
#endif
    // 16-bit wchar_t (Windows): the string store is the fastest fill there
    // (about twice a vectorised loop on wide rows).
    asm volatile("rep stosl" : "+D"(p), "+c"(n) : "a"(value) : "memory");
#else
    std::fill_n(p, n, value);
#endif
  }
}

void FillRowsPlain(uint32_t* p, size_t width, ptrdiff_t stride, int rows, const uint32_t* colours) {
  for (int r = 0; r < rows; ++r) FillPlain(p + r * stride, width, colours[r]);
}

void TileRowsPlain(uint32_t* d, ptrdiff_t dstStride, int rows, int n, const uint32_t* s, ptrdiff_t srcStride, int sh,
                   int ty, int sw, int phaseX) {
  for (int y = 0; y < rows; ++y, d += dstStride, ty = ty + 1 == sh ? 0 : ty + 1) {
    const uint32_t* tile = s + ty * srcStride;
    for (int x = 0, sx = phaseX; x < n; sx = 0) {
      const int k = std::min(sw - sx, n - x);
      std::memcpy(d + x, tile + sx, size_t(k) * 4);
      x += k;
    }
  }
}

namespace {
const TRowKernels sse2Kernels = {
    .Tier = TKernelTier::Sse2,
    .Name = "sse2",
    .BlendColor = BlendColorSse2,
    .BlendRect = BlendRectSse2,
    .BlendKeyed = BlendKeyedSse2,
    .MaskedCopy = MaskedCopySse2,
    .Fill = FillPlain,
    .FillRows = FillRowsPlain,
    .TileRows = TileRowsPlain,
    .RowRunsWhole = false,
};
}  // namespace

const TRowKernels& RowKernelsOf(TKernelTier tier) {
#if QN_WIDE_KERNELS
  if (tier == TKernelTier::Avx512) return avx512Kernels;
  if (tier == TKernelTier::Avx2) return avx2Kernels;
#endif
  return sse2Kernels;
}

const TRowKernels& RowKernels() {
  static const TRowKernels& chosen = RowKernelsOf(KernelTier());
  return chosen;
}
