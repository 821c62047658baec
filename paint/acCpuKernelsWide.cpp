// The 256-bit (AVX2) and 512-bit (AVX-512) tiers, each function switched
// on by its target attribute so that the rest of the program stays
// SSE2-only. The 256-bit kernels end their rows with the SSE2 ones.
#include "paint/acCpuKernelsTiers.h"
#include "paint/acPixelView.h"

#if QN_WIDE_KERNELS
#include <algorithm>

namespace {

// ---- fills

// Short runs (a row of a gradient or a border band) cost more in the call to
// the C library than in the stores: 32 bytes a store, the last one
// overlapping the one before.
QN_WIDE void FillWide(uint32_t* p, size_t n, uint32_t value) {
  const __m256i v = _mm256_set1_epi32(int32_t(value));
  // One unaligned store, then 32-byte boundaries: no store splits a cache line.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  size_t i = 8 - ((reinterpret_cast<uintptr_t>(p) >> 2) & 7);
  for (; i + 32 <= n; i += 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i + 8), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i + 16), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i + 24), v);
  }
  for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), v);
  if (i < n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + n - 8), v);
}

QN_WIDE void FillRowsWide(uint32_t* p, size_t n, ptrdiff_t stride, int rows,
                                                  const uint32_t* colours) {
  for (int r = 0; r < rows; ++r, p += stride) {
    const __m256i v = _mm256_set1_epi32(int32_t(colours[r]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    size_t i = 8 - ((reinterpret_cast<uintptr_t>(p) >> 2) & 7);
    for (; i + 16 <= n; i += 16) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), v);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i + 8), v);
    }
    if (i + 8 <= n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), v), i += 8;
    if (i < n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + n - 8), v);
  }
}
// The same with 64-byte stores where the processor has them; a row shorter
// than one store is one masked store.
QN_WIDE_MASKED void FillRows512(uint32_t* p, size_t n, ptrdiff_t stride, int rows, const uint32_t* colours) {
  for (int r = 0; r < rows; ++r, p += stride) {
    const __m512i v = _mm512_set1_epi32(int32_t(colours[r]));
    if (n < 16) {
      _mm512_mask_storeu_epi32(p, __mmask16((1u << n) - 1), v);
      continue;
    }
    _mm512_storeu_si512(p, v);
    size_t i = 16 - ((reinterpret_cast<uintptr_t>(p) >> 2) & 15);
    for (; i + 16 <= n; i += 16) _mm512_storeu_si512(p + i, v);
    if (i < n) _mm512_storeu_si512(p + n - 16, v);
  }
}
// Rows of n >= 16 pixels one right after the other: every store is to one
// whole 64-byte line, the line where a row ends and the next begins a blend
// of the two colours. Every row fills the same count of lines and then the
// next one, which it covers or which the next row's blend writes again: the
// loop's count stays the same from row to row and no branch depends on
// where a row ends (a store with a mask of none costs more than a store).
QN_WIDE_MASKED void FillRunOfRows512(uint32_t* p, size_t n, int rows, const uint32_t* colours) {
  const size_t lead = (reinterpret_cast<uintptr_t>(p) >> 2) & 15;  // pixels of p's line before p
  uint32_t* const line = reinterpret_cast<uint32_t*>(reinterpret_cast<uintptr_t>(p) - 4 * lead);
  const size_t whole = n / 16 - 1;  // lines after the first that every row fills
  __m512i prev = _mm512_set1_epi32(int32_t(colours[0]));
  _mm512_mask_storeu_epi32(line, __mmask16(0xFFFFu << lead), prev);
  size_t lo = lead;  // where row r starts, from line
  for (int r = 1;; ++r) {
    // The lines after the one where the row starts.
    uint32_t* q = line + (lo & ~size_t(15)) + 16;
    // Unrolled: on rows of a few lines the count and branch of each store
    // cost as much as the store (129x26: 97 to 76 ns).
#pragma GCC unroll 4
    for (size_t k = 0; k < whole; ++k, q += 16) _mm512_store_si512(q, prev);
    lo += n;
    if (r == rows) {
      // The last row's next line only if the row covers it; the end is below.
      const unsigned covered = unsigned(std::min(int(line + lo - q), 16)) >> 4;
      _mm512_mask_store_epi32(q, __mmask16(0xFFFFu * covered), prev);
      break;
    }
    _mm512_store_si512(q, prev);
    const __m512i v = _mm512_set1_epi32(int32_t(colours[r]));
    _mm512_store_si512(line + (lo & ~size_t(15)), _mm512_mask_blend_epi32(__mmask16(0xFFFFu << (lo & 15)), prev, v));
    prev = v;
  }
  if (lo & 15) _mm512_mask_storeu_epi32(line + (lo & ~size_t(15)), FirstLanes(int(lo & 15)), prev);
}

// ---- blends

// The line 4 KB on from p asked for now: on rows longer than the caches the
// processor's own prefetching leaves the 512-bit kernels waiting on memory
// (masked copy 1920x1080: 1.0 to 0.5 ms); ahead of a row's end it is
// wasted, and costs next to nothing.
QN_WIDE_MASKED inline void Ahead(const uint32_t* p) {
  // Integer arithmetic: p may be null for an empty row, and a prefetch of
  // any address is harmless where pointer arithmetic on null is not.
  _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + 4096), _MM_HINT_T0);
}

QN_WIDE inline __m256i Round100Wide(__m256i n, bool ties) {
  if (!ties) {
    // (n + 50) div 100 for n <= 25500: y = (n x 41944) >> 16 is n x 0.64
    // plus less than 0.6 / 64, and (y x 512 + 2^14) >> 15 = (y + 32) >> 6.
    return _mm256_mulhrs_epi16(_mm256_mulhi_epu16(n, _mm256_set1_epi16(int16_t(41944))), _mm256_set1_epi16(512));
  }
  // As Div100Lanes: (n + 50) div 200 + (n + 149) div 200.
  const __m256i m = _mm256_set1_epi16(int16_t(41944));
  const __m256i a = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(n, _mm256_set1_epi16(50)), m), 7);
  const __m256i b = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(n, _mm256_set1_epi16(149)), m), 7);
  return _mm256_add_epi16(a, b);
}
QN_WIDE inline __m256i HalfBytesWide(__m256i a, __m256i b) {
  const __m256i up = _mm256_avg_epu8(a, b);
  return _mm256_sub_epi8(up, _mm256_and_si256(_mm256_and_si256(_mm256_xor_si256(a, b), up), _mm256_set1_epi8(1)));
}

// 50 %: the colour blend and the keyed blend as rounded byte means.
QN_WIDE int HalfColorRowWide(uint32_t* px, int n, uint32_t k) {
  const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000)), kv = _mm256_set1_epi32(int32_t(k));
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(px + x), _mm256_blendv_epi8(HalfBytesWide(v, kv), v, alpha));
  }
  return x;
}
QN_WIDE int HalfKeyedRowWide(uint32_t* d, const uint32_t* s, int n, uint32_t key) {
  const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000)), vk = _mm256_set1_epi32(int32_t(key));
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    const __m256i keep = _mm256_or_si256(_mm256_cmpeq_epi32(sv, vk), alpha);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_blendv_epi8(HalfBytesWide(sv, dv), dv, keep));
  }
  return x;
}

// The rows of BlendColorRect, BlendBitmapRect and BlendBitmapKeyed eight
// pixels at a time; each returns how many pixels it did.
// The alpha lanes are weighed 100 against nothing, so they come out as they
// went in without a blend.
QN_WIDE int BlendColorRowWide(uint32_t* px, int n, uint32_t p, uint32_t k, bool ties) {
  // Byte pairs (pixel, colour) against (p, 100 - p): one multiply-add gives
  // v x p + k x (100 - p); the alpha pair against (100, 0) keeps the alpha.
  const __m256i kv = _mm256_set1_epi32(int32_t(k));
  const int16_t wc = int16_t(((100 - p) << 8) | p), wa = 100;
  const __m256i w = _mm256_setr_epi16(wc, wc, wc, wa, wc, wc, wc, wa, wc, wc, wc, wa, wc, wc, wc, wa);
  int x = 0;
  if (ties) {
    for (; x + 8 <= n; x += 8) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + x));
      const __m256i lo = Round100Wide(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(v, kv), w), true);
      const __m256i hi = Round100Wide(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(v, kv), w), true);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(px + x), _mm256_packus_epi16(lo, hi));
    }
    return x;
  }
  for (; x + 8 <= n; x += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + x));
    const __m256i lo = Round100Wide(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(v, kv), w), false);
    const __m256i hi = Round100Wide(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(v, kv), w), false);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(px + x), _mm256_packus_epi16(lo, hi));
  }
  return x;
}

// Without ties and below 100 %: the result is floor(q) for
// q = (v x p + k x (100 - p) + 50) / 100, whose fraction is at most 0.99.
// With v the high byte of a 16-bit lane, (v x 256 x A) >> 16 for
// A = ceil(p x 65536 / 100) plus C = ceil(256 x (k x (100 - p) + 50) / 100)
// has floor(q) as its high byte (checked for every such p, k and v). The
// alpha goes through as ((a x 256 x 65535) >> 16) + 1.
struct TColorBlend16 {
  __m512i AE, CE, AO, CO;
};
QN_WIDE_MASKED inline __m512i BlendColor16(__m512i v, const TColorBlend16& w) {
  // Byte moves as shuffles, which leave the port of the multiplies free.
  const __m512i down = _mm512_set4_epi32(0x0F0F0D0D, 0x0B0B0909, 0x07070505, 0x03030101);
  const __m512i e = _mm512_add_epi16(_mm512_mulhi_epu16(LowBytesUp(v), w.AE), w.CE);  // blue, red
  const __m512i o = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_and_si512(v, _mm512_set1_epi16(int16_t(0xFF00))), w.AO),
                                     w.CO);  // green, alpha
  // The even bytes from the high bytes of e.
  return _mm512_mask_shuffle_epi8(o, __mmask64(0x5555555555555555u), e, down);
}
QN_WIDE_MASKED int BlendColorRowWideMasked(uint32_t* px, int n, uint32_t p, uint32_t k) {
  const uint16_t a = uint16_t((p * 65536 + 99) / 100);
  auto bias = [&](int shift) { return uint16_t((256 * (((k >> shift) & 0xFF) * (100 - p) + 50) + 99) / 100); };
  const uint32_t cb = bias(0), cg = bias(8), cr = bias(16);
  struct {
    TColorBlend16 W;
    uint32_t* Px;
    QN_WIDE_MASKED void operator()(int i, __mmask16 m) const {
      Ahead(Px + i);
      Store16(Px + i, m, BlendColor16(Load16(Px + i, m), W));
    }
  } step{{_mm512_set1_epi16(int16_t(a)), _mm512_set1_epi32(int32_t(cb | cr << 16)),
          _mm512_set1_epi32(int32_t(0xFFFF0000u | a)), _mm512_set1_epi32(int32_t(0x00010000u | cg))},
         px};
  EachSixteen(px, n, step);
  return n;
}

QN_WIDE int BlendRectRowWide(uint32_t* d, const uint32_t* s, int n, uint32_t a) {
  const __m256i zero = _mm256_setzero_si256(), alpha = _mm256_set1_epi32(int32_t(0xFF000000));
  int x = 0;
  if (a >= 2 && a <= 254) {
    // a x d + (256 - a) x s as two byte multiply-adds of the pairs (d, s),
    // a = a1 + a2 with 1 <= a1, a2 <= 127: (a1, 128 - a1) and (a2, 128 - a2)
    // fit signed bytes and each sum stays below 2^15. An even a needs one.
    const uint32_t a1 = a / 2, a2 = a - a1;
    const __m256i w1 = _mm256_set1_epi16(int16_t(((128 - a1) << 8) | a1));
    const __m256i w2 = _mm256_set1_epi16(int16_t(((128 - a2) << 8) | a2));
    if (a1 == a2) {
      for (; x + 8 <= n; x += 8) {
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        const __m256i lo = _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(dv, sv), w1), 7);
        const __m256i hi = _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(dv, sv), w1), 7);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), dv, alpha));
      }
      return x;
    }
    for (; x + 8 <= n; x += 8) {
      const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
      const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
      const __m256i pl = _mm256_unpacklo_epi8(dv, sv), ph = _mm256_unpackhi_epi8(dv, sv);
      const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(pl, w1), _mm256_maddubs_epi16(pl, w2)), 8);
      const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(ph, w1), _mm256_maddubs_epi16(ph, w2)), 8);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), dv, alpha));
    }
    return x;
  }
  const __m256i va = _mm256_set1_epi16(int16_t(a)), vna = _mm256_set1_epi16(int16_t(256 - a));
  for (; x + 8 <= n; x += 8) {
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), va),
                                                          _mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), vna)), 8);
    const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), va),
                                                          _mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), vna)), 8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), dv, alpha));
  }
  return x;
}

// BlendRectRowWide with sixteen pixels a step for a of 2..254. The pairs
// (d, s) give a x d + (256 - a) x s as there; the result is the high byte
// of that sum (doubled first when it is made of one half, a even), so one
// byte permute stands for two shifts and a pack. Alpha bytes keep d.
template <bool Even>
struct TRectBlend16 {
  uint32_t* D;
  const uint32_t* S;
  __m512i W1, W2;
  QN_WIDE_MASKED void operator()(int i, __mmask16 m) const {
    Ahead(D + i), Ahead(S + i);
    const __m512i dv = Load16(D + i, m), sv = Load16(S + i, m);
    const __m512i pl = _mm512_unpacklo_epi8(dv, sv), ph = _mm512_unpackhi_epi8(dv, sv);
    __m512i lo, hi;
    if (Even) {
      lo = _mm512_maddubs_epi16(pl, W1), hi = _mm512_maddubs_epi16(ph, W1);
      lo = _mm512_add_epi16(lo, lo), hi = _mm512_add_epi16(hi, hi);
    } else {
      lo = _mm512_add_epi16(_mm512_maddubs_epi16(pl, W1), _mm512_maddubs_epi16(pl, W2));
      hi = _mm512_add_epi16(_mm512_maddubs_epi16(ph, W1), _mm512_maddubs_epi16(ph, W2));
    }
    const __m512i out = _mm512_mask_blend_epi8(__mmask64(0x8888888888888888u), HighBytesInOrder(lo, hi), dv);
    Store16(D + i, m, out);
  }
};
// a = 128: (d + s) >> 1; alpha bytes keep d.
struct TRectMean16 {
  uint32_t* D;
  const uint32_t* S;
  QN_WIDE_MASKED void operator()(int i, __mmask16 m) const {
    Ahead(D + i), Ahead(S + i);
    const __m512i dv = Load16(D + i, m);
    Store16(D + i, m, FloorMeanBytes(dv, Load16(S + i, m), __mmask64(0x7777777777777777u)));
  }
};
QN_WIDE_MASKED int BlendRectRowWideMasked(uint32_t* d, const uint32_t* s, int n, uint32_t a) {
  if (a == 128) {
    EachSixteen(d, n, TRectMean16{d, s});
    return n;
  }
  const uint32_t a1 = a / 2, a2 = a - a1;
  const __m512i w1 = _mm512_set1_epi16(int16_t(((128 - a1) << 8) | a1));
  const __m512i w2 = _mm512_set1_epi16(int16_t(((128 - a2) << 8) | a2));
  if (a1 == a2)
    EachSixteen(d, n, TRectBlend16<true>{d, s, w1, w2});
  else
    EachSixteen(d, n, TRectBlend16<false>{d, s, w1, w2});
  return n;
}

// Byte pairs (src, dst) against (100 - f, f): one multiply-add gives
// s x (100 - f) + d x f; the alpha pair against (0, 100) keeps d.
QN_WIDE inline __m256i KeyedWeights(uint32_t f) {
  const int16_t wc = int16_t((f << 8) | (100 - f)), wa = int16_t(100 << 8);
  return _mm256_setr_epi16(wc, wc, wc, wa, wc, wc, wc, wa, wc, wc, wc, wa, wc, wc, wc, wa);
}
QN_WIDE inline __m256i KeyedEight(__m256i dv, __m256i sv, __m256i w, bool ties) {
  const __m256i lo = Round100Wide(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(sv, dv), w), ties);
  const __m256i hi = Round100Wide(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(sv, dv), w), ties);
  return _mm256_packus_epi16(lo, hi);
}

QN_WIDE int BlendKeyedRowWide(uint32_t* d, const uint32_t* s, int n, uint32_t key, uint32_t f, bool ties) {
  const __m256i vk = _mm256_set1_epi32(int32_t(key)), w = KeyedWeights(f);
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                        _mm256_blendv_epi8(KeyedEight(dv, sv, w, ties), dv, _mm256_cmpeq_epi32(sv, vk)));
  }
  return x;
}

// How the 512-bit keyed blend divides: by 100 where ties cannot come up, by
// 100 rounding ties to even, or by 5 (a factor that is a multiple of 20 has
// weights of fifths: (s x (5 - f / 20) + d x f / 20) / 5, never a tie).
enum class TKeyedDivide { Hundred, HundredTies, Five };

// As BlendKeyedRowWide sixteen pixels a step, key pixels left out of the store.
template <TKeyedDivide Divide>
struct TKeyedBlend16 {
  uint32_t* D;
  const uint32_t* S;
  __m512i Key, W;
  QN_WIDE_MASKED static __m512i RoundedQuotient(__m512i n) {
    // n <= 1275: (n x 6554 + 2^14) >> 15 is n / 5 + 1 / 2 off by under 1 / 60.
    if constexpr (Divide == TKeyedDivide::Five) return _mm512_mulhrs_epi16(n, _mm512_set1_epi16(6554));
    const __m512i m = _mm512_set1_epi16(int16_t(41944));
    if constexpr (Divide == TKeyedDivide::Hundred) return _mm512_mulhrs_epi16(_mm512_mulhi_epu16(n, m), _mm512_set1_epi16(512));
    const __m512i a = _mm512_srli_epi16(_mm512_mulhi_epu16(_mm512_add_epi16(n, _mm512_set1_epi16(50)), m), 7);
    const __m512i b = _mm512_srli_epi16(_mm512_mulhi_epu16(_mm512_add_epi16(n, _mm512_set1_epi16(149)), m), 7);
    return _mm512_add_epi16(a, b);
  }
  QN_WIDE_MASKED void operator()(int i, __mmask16 m) const {
    Ahead(D + i), Ahead(S + i);
    const __m512i dv = Load16(D + i, m), sv = Load16(S + i, m);
    const __m512i lo = RoundedQuotient(_mm512_maddubs_epi16(_mm512_unpacklo_epi8(sv, dv), W));
    const __m512i hi = RoundedQuotient(_mm512_maddubs_epi16(_mm512_unpackhi_epi8(sv, dv), W));
    _mm512_mask_storeu_epi32(D + i, _mm512_mask_cmpneq_epi32_mask(m, sv, Key), _mm512_packus_epi16(lo, hi));
  }
};
QN_WIDE_MASKED int BlendKeyedRowWideMasked(uint32_t* d, const uint32_t* s, int n, uint32_t key, uint32_t f,
                                           bool ties) {
  const uint32_t unit = f % 20 == 0 ? 20 : 1;  // weights in fifths where they can be
  const int16_t wc = int16_t((f / unit << 8) | (100 - f) / unit), wa = int16_t(100 / unit << 8);
  const __m512i w = _mm512_set4_epi32(wa << 16 | uint16_t(wc), wc << 16 | uint16_t(wc), wa << 16 | uint16_t(wc),
                                      wc << 16 | uint16_t(wc));
  const __m512i k = _mm512_set1_epi32(int32_t(key));
  if (unit == 20)
    EachSixteen(d, n, TKeyedBlend16<TKeyedDivide::Five>{d, s, k, w});
  else if (ties)
    EachSixteen(d, n, TKeyedBlend16<TKeyedDivide::HundredTies>{d, s, k, w});
  else
    EachSixteen(d, n, TKeyedBlend16<TKeyedDivide::Hundred>{d, s, k, w});
  return n;
}

// ---- masked copy


// Eight pixels of the plain masked copy: d = (d x m + s x (256 - m)) >> 8.
// d x m + s x (256 - m) = (d - s) x m + s x 256, exact modulo 2^16 as the
// result lies in 0..65280. Blue and red in the low bytes of the 16-bit
// lanes, green and alpha moved there: no byte unpacking. Gives blue and red
// in the low bytes of rb, green and alpha in the high bytes of ga.
QN_WIDE inline void MaskRuleEight(__m256i dv, __m256i sv, __m256i mv, __m256i& rb, __m256i& ga) {
  const __m256i low = _mm256_set1_epi32(0x00FF00FF), high = _mm256_set1_epi32(int32_t(0xFF00FF00));
  rb = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_and_si256(dv, low), _mm256_and_si256(sv, low)),
                                          _mm256_and_si256(mv, low)),
                       _mm256_slli_epi16(sv, 8)), 8);
  ga = _mm256_add_epi16(
      _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_srli_epi16(dv, 8), _mm256_srli_epi16(sv, 8)), _mm256_srli_epi16(mv, 8)),
      _mm256_and_si256(sv, high));
}

// A row of the plain masked copy (no composition, no background), eight
// pixels at a time; key pixels and the alpha bytes keep d. Returns how many
// pixels it did.
QN_WIDE int MaskedRowWide(uint32_t* d, const uint32_t* s, const uint32_t* m, int n) {
  const __m256i high = _mm256_set1_epi32(int32_t(0xFF00FF00));
  const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000)), key = _mm256_set1_epi32(int32_t(KeyPixel));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i rb, ga;
    MaskRuleEight(dv, sv, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + i)), rb, ga);
    const __m256i out = _mm256_or_si256(rb, _mm256_and_si256(ga, high));
    const __m256i keep = _mm256_or_si256(_mm256_cmpeq_epi32(sv, key), alpha);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(out, dv, keep));
  }
  return i;
}

// As MaskedRowWide sixteen pixels a step, key pixels left out of the store.
// The moves by a byte are shuffles, which leave the port of the multiplies
// free; the high bytes of the blue/red lanes go down by a masked shuffle
// into the green/alpha result, and the alpha lane is weighed 256 against 0
// so that it comes out as d.
struct TMaskedCopy16 {
  uint32_t* D;
  const uint32_t *S, *M;
  QN_WIDE_MASKED void operator()(int i, __mmask16 lanes) const {
    const __m512i low = _mm512_set1_epi32(0x00FF00FF), high = _mm512_set1_epi32(int32_t(0xFF00FF00));
    const __m512i down = _mm512_set4_epi32(int32_t(0x800F800D), int32_t(0x800B8009), int32_t(0x80078005),
                                           int32_t(0x80038001));  // lanes >> 8
    Ahead(S + i), Ahead(M + i), Ahead(D + i);
    const __m512i dv = Load16(D + i, lanes), sv = Load16(S + i, lanes), mv = Load16(M + i, lanes);
    const __m512i rb = _mm512_add_epi16(
        _mm512_mullo_epi16(_mm512_sub_epi16(_mm512_and_si512(dv, low), _mm512_and_si512(sv, low)),
                           _mm512_and_si512(mv, low)),
        LowBytesUp(sv));
    // 0xF8: a | (b & c); the alpha lane of the mask becomes 256.
    const __m512i mo = _mm512_ternarylogic_epi32(_mm512_set1_epi32(0x01000000), _mm512_shuffle_epi8(mv, down),
                                                 _mm512_set1_epi32(0x000000FF), 0xF8);
    const __m512i ga = _mm512_add_epi16(
        _mm512_mullo_epi16(_mm512_sub_epi16(_mm512_shuffle_epi8(dv, down), _mm512_shuffle_epi8(sv, down)), mo),
        _mm512_and_si512(sv, high));
    const __m512i out = _mm512_mask_shuffle_epi8(ga, __mmask64(0x5555555555555555u), rb, down);
    const __mmask16 store = _mm512_mask_cmpneq_epi32_mask(lanes, sv, _mm512_set1_epi32(int32_t(KeyPixel)));
    _mm512_mask_storeu_epi32(D + i, store, out);
  }
};
QN_WIDE_MASKED int MaskedCopyAvx512(uint32_t* d, const uint32_t* s, const uint32_t* m, int n) {
  EachSixteen(d, n, TMaskedCopy16{d, s, m});
  return n;
}

// ---- tiling

// n pixels of a row from a tile row of sw pixels starting at column sx: a
// call to the C library per tile costs more than the copy itself at the
// widths of controls. The tile and the row never overlap.
QN_WIDE void TileRowWide(uint32_t* d, int n, const uint32_t* s, int sw, int sx) {
  int x = 0;
  while (x < n) {
    const int k = std::min(sw - sx, n - x);
    const uint32_t* from = s + sx;
    uint32_t* to = d + x;
    if (k >= 8) {
      // One unaligned store, then stores on 32-byte boundaries of the row.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
      int i = 8 - int((reinterpret_cast<uintptr_t>(to) >> 2) & 7);
      for (; i + 8 <= k; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
      if (i < k)  // the last eight again, overlapping what is done
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + k - 8),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + k - 8)));
    } else {
      for (int i = 0; i < k; ++i) to[i] = from[i];
    }
    x += k;
    sx = 0;
  }
}

// TileRowWide over the rows of an area with 64-byte copies: row y takes tile
// row ty, which goes round after sh. A piece shorter than one copy is one
// masked copy, which the rows of a narrow area or the last pixel of a row
// after the last whole tile take.
QN_WIDE_MASKED void TileRows512(uint32_t* d, ptrdiff_t dstStride, int rows, int n, const uint32_t* s,
                                ptrdiff_t srcStride, int sh, int ty, int sw, int phaseX) {
  for (int y = 0; y < rows; ++y, d += dstStride, ty = ty + 1 == sh ? 0 : ty + 1) {
    const uint32_t* tile = s + ty * srcStride;
    for (int x = 0, sx = phaseX; x < n; sx = 0) {
      const int k = std::min(sw - sx, n - x);
      const uint32_t* from = tile + sx;
      uint32_t* to = d + x;
      if (k >= 16) {
        int i = 0;
        for (; i + 16 <= k; i += 16) _mm512_storeu_si512(to + i, _mm512_loadu_si512(from + i));
        if (i < k)  // the last sixteen again, overlapping what is done
          _mm512_storeu_si512(to + k - 16, _mm512_loadu_si512(from + k - 16));
      } else {
        const __mmask16 m = FirstLanes(k);
        _mm512_mask_storeu_epi32(to, m, _mm512_maskz_loadu_epi32(m, from));
      }
      x += k;
    }
  }
}

// ---- the tables

QN_WIDE int BlendColorAvx2(uint32_t* px, int n, uint32_t p, uint32_t k) {
  const int x = p == 50 ? HalfColorRowWide(px, n, k) : BlendColorRowWide(px, n, p, k, TiesPossible(p));
  return x + BlendColorSse2(px + x, n - x, p, k);
}
QN_WIDE int BlendRectAvx2(uint32_t* d, const uint32_t* s, int n, uint32_t a) {
  const int x = BlendRectRowWide(d, s, n, a);
  return x + BlendRectSse2(d + x, s + x, n - x, a);
}
QN_WIDE int BlendKeyedAvx2(uint32_t* d, const uint32_t* s, int n, uint32_t key, uint32_t f) {
  const int x = f == 50 ? HalfKeyedRowWide(d, s, n, key) : BlendKeyedRowWide(d, s, n, key, f, TiesPossible(f));
  return x + BlendKeyedSse2(d + x, s + x, n - x, key, f);
}
QN_WIDE int MaskedCopyAvx2(uint32_t* d, const uint32_t* s, const uint32_t* m, int n) {
  const int x = MaskedRowWide(d, s, m, n);
  return x + MaskedCopySse2(d + x, s + x, m + x, n - x);
}
void FillAvx2(uint32_t* p, size_t n, uint32_t v) {
  if (n >= 8 && n <= 4096)
    FillWide(p, n, v);
  else
    FillPlain(p, n, v);
}
void FillRowsAvx2(uint32_t* p, size_t width, ptrdiff_t stride, int rows, const uint32_t* colours) {
  if (width >= 8 && width <= 4096)
    FillRowsWide(p, width, stride, rows, colours);
  else
    FillRowsPlain(p, width, stride, rows, colours);
}
void TileRowsAvx2(uint32_t* d, ptrdiff_t dstStride, int rows, int n, const uint32_t* s, ptrdiff_t srcStride, int sh,
                  int ty, int sw, int phaseX) {
  for (int y = 0; y < rows; ++y, d += dstStride, ty = ty + 1 == sh ? 0 : ty + 1)
    TileRowWide(d, n, s + ty * srcStride, sw, phaseX);
}

int BlendColorAvx512(uint32_t* px, int n, uint32_t p, uint32_t k) {
  if (!TiesPossible(p) && p < 100) return BlendColorRowWideMasked(px, n, p, k);
  return BlendColorAvx2(px, n, p, k);
}
int BlendRectAvx512(uint32_t* d, const uint32_t* s, int n, uint32_t a) {
  if (a >= 2 && a <= 254) return BlendRectRowWideMasked(d, s, n, a);
  return BlendRectAvx2(d, s, n, a);
}
int BlendKeyedAvx512(uint32_t* d, const uint32_t* s, int n, uint32_t key, uint32_t f) {
  if (f == 50) return BlendKeyedAvx2(d, s, n, key, f);
  return BlendKeyedRowWideMasked(d, s, n, key, f, TiesPossible(f));
}
void FillAvx512(uint32_t* p, size_t n, uint32_t v) {
  if (n >= 1 && n <= 4096)
    FillRows512(p, n, 0, 1, &v);
  else
    FillPlain(p, n, v);
}
void FillRowsAvx512(uint32_t* p, size_t width, ptrdiff_t stride, int rows, const uint32_t* colours) {
  if (width >= 16 && ptrdiff_t(width) == stride)
    FillRunOfRows512(p, width, rows, colours);
  else if (width >= 1 && width <= 4096)
    FillRows512(p, width, stride, rows, colours);
  else
    FillRowsPlain(p, width, stride, rows, colours);
}
void TileRowsAvx512(uint32_t* d, ptrdiff_t dstStride, int rows, int n, const uint32_t* s, ptrdiff_t srcStride, int sh,
                    int ty, int sw, int phaseX) {
  // The 64-byte copies win while the area stays in the first-level cache
  // (32 KB); past it, stores across two lines that are not there cost more
  // than twice the 32-byte stores on line boundaries of TileRowWide.
  if (int64_t(n) * rows <= 8192)
    TileRows512(d, dstStride, rows, n, s, srcStride, sh, ty, sw, phaseX);
  else
    TileRowsAvx2(d, dstStride, rows, n, s, srcStride, sh, ty, sw, phaseX);
}

}  // namespace

const TRowKernels avx2Kernels = {
    .Tier = TKernelTier::Avx2,
    .Name = "avx2",
    .BlendColor = BlendColorAvx2,
    .BlendRect = BlendRectAvx2,
    .BlendKeyed = BlendKeyedAvx2,
    .MaskedCopy = MaskedCopyAvx2,
    .Fill = FillAvx2,
    .FillRows = FillRowsAvx2,
    .TileRows = TileRowsAvx2,
    .RowRunsWhole = false,
};
const TRowKernels avx512Kernels = {
    .Tier = TKernelTier::Avx512,
    .Name = "avx512",
    .BlendColor = BlendColorAvx512,
    .BlendRect = BlendRectAvx512,
    .BlendKeyed = BlendKeyedAvx512,
    .MaskedCopy = MaskedCopyAvx512,
    .Fill = FillAvx512,
    .FillRows = FillRowsAvx512,
    .TileRows = TileRowsAvx512,
    .RowRunsWhole = true,
};
#endif
