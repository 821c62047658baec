#include "skin/acImageScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/core/SysUtils.h"

namespace {

constexpr uint32_t Key = 0x00FF00FF;  // the transparent key of skin pictures

inline uint32_t Channel(uint32_t p, int c) { return (p >> (c * 8)) & 0xFF; }

// ---- filters

constexpr double Pi = 3.14159265358979323846;

double FilterValue(int filter, double x) {
  x = std::fabs(x);
  switch (filter) {
    case rfBox: return x <= 0.5 ? 1.0 : 0.0;
    case rfTriangle: return x < 1 ? 1 - x : 0.0;
    case rfHermite: return x < 1 ? (2 * x - 3) * x * x + 1 : 0.0;
    case rfBell:
      if (x < 0.5) return 0.75 - x * x;
      if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
      return 0.0;
    case rfBSpline:
      if (x < 1) return 0.5 * x * x * x - x * x + 2.0 / 3;
      if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
      return 0.0;
    case rfLanczos: {
      if (x >= 3) return 0.0;
      if (x == 0) return 1.0;
      const double a = Pi * x, b = a / 3;
      return std::sin(a) / a * std::sin(b) / b;
    }
    default: {
      const double B = 1.0 / 3, C = 1.0 / 3;
      if (x < 1) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
      if (x < 2) return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
      return 0.0;
    }
  }
}

double FilterRadius(int filter) {
  static constexpr double radius[] = {0.51, 1, 1, 1.5, 2, 3, 2};
  return radius[std::clamp(filter, 0, 6)];
}

// ---- one axis of a cut: the pieces of a cell

struct TSegment {
  int From = 0, Size = 0;  // source
  int To = 0, ToSize = 0;  // scaled
};

bool BandsFit(int cell, int lead, int trail) { return lead >= 0 && trail >= 0 && lead + trail <= cell; }

// The pieces of one cell along an axis, empty ones left out.
int AxisSegments(int cell, int lead, int trail, int dpi, TSegment (&seg)[3]) {
  int n = 0;
  auto add = [&](int from, int size, int to, int toSize) {
    if (size > 0 && toSize > 0) seg[n++] = TSegment{from, size, to, toSize};
  };
  if (!BandsFit(cell, lead, trail)) {
    add(0, cell, 0, ScaleSize(cell, dpi));
    return n;
  }
  const int mid = cell - lead - trail;
  const int lead2 = ScaleSize(lead, dpi), mid2 = ScaleSize(mid, dpi);
  add(0, lead, 0, lead2);
  add(lead, mid, lead2, mid2);
  add(lead + mid, trail, lead2 + mid2, ScaleSize(trail, dpi));
  return n;
}

int ScaleAxis(int cell, int lead, int trail, int dpi) {
  if (!BandsFit(cell, lead, trail)) return ScaleSize(cell, dpi);
  return ScaleSize(lead, dpi) + ScaleSize(cell - lead - trail, dpi) + ScaleSize(trail, dpi);
}

// ---- pieces

struct TPiece {
  const uint32_t* Src;  // top-left source pixel
  int SrcStride, SrcW, SrcH;
  uint32_t* Dst;        // top-left output pixel
  int DstStride, DstW, DstH;
  const uint32_t* MaskSrc = nullptr;  // the mask row's piece, when there is one
  uint32_t* MaskDst = nullptr;
};

// The source pixels of each output along one axis: the box filter's taps
// that carry weight, all with the same weight. Output i is centred on the
// source position c = (i + 1/2) x old / new - 1/2 and takes the pixels j
// with |c - j| <= 1/2 (x old / new when shrinking), worked out in whole
// numbers so that a pixel exactly half-way takes both neighbours at every
// scale; positions past an edge are mirrored back.
struct TWindows {
  std::vector<int> First, Count, Index;
  std::vector<int> A, B;  // each output's first and last source pixel
  bool Pairs = true;      // every output has one or two
};

void BoxWindows(int oldSize, int newSize, TWindows& w) {
  w.First.resize(size_t(newSize));
  w.Count.resize(size_t(newSize));
  w.A.resize(size_t(newSize));
  w.B.resize(size_t(newSize));
  w.Index.clear();
  w.Pairs = true;
  const int64_t n2 = 2 * int64_t(newSize), half = std::max(oldSize, newSize);
  auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  for (int i = 0; i < newSize; ++i) {
    const int64_t centre = (2 * int64_t(i) + 1) * oldSize - newSize;  // c x 2 new
    const int lo = int(-floorDiv(-(centre - half), n2)), hi = int(floorDiv(centre + half, n2));
    w.First[size_t(i)] = int(w.Index.size());
    for (int j = lo; j <= hi; ++j)
      w.Index.push_back(std::clamp(j < 0 ? -j - 1 : j >= oldSize ? 2 * oldSize - j - 1 : j, 0, oldSize - 1));
    w.Count[size_t(i)] = hi - lo + 1;
    w.A[size_t(i)] = w.Index[size_t(w.First[size_t(i)])];
    w.B[size_t(i)] = w.Index.back();
    if (hi > lo + 1) w.Pairs = false;
  }
}

// Sums of up to four pixels, channel by channel, in 16-bit lanes:
// blue, red, green and alpha at bits 0, 16, 32 and 48.
inline uint64_t Lanes(uint32_t p) { return uint64_t(p & 0x00FF00FF) | (uint64_t(p & 0xFF00FF00) << 24); }
inline uint32_t Unlanes(uint64_t v) { return uint32_t(v & 0x00FF00FF) | uint32_t((v >> 24) & 0xFF00FF00); }

// The mean of n lanes sums (n = 1 .. 4), rounded half up: (sum + n / 2) / n.
inline uint32_t LanesMean(uint64_t sum, int n) {
  switch (n) {
    case 1: return Unlanes(sum);
    case 2: return Unlanes((sum + 0x0001000100010001) >> 1 & 0x00FF00FF00FF00FF);
    case 4: return Unlanes((sum + 0x0002000200020002) >> 2 & 0x00FF00FF00FF00FF);
    default: {
      uint64_t out = 0;
      for (int c = 0; c < 4; ++c) out |= (((sum >> (c * 16)) & 0xFFFF) + uint64_t(n / 2)) / uint64_t(n) << (c * 16);
      return Unlanes(out);
    }
  }
}

// Two pixels by the key rule below: one key gives the other pixel, two the
// key, none their mean. The mask pixels go with the pixels chosen.
inline uint32_t PairMean(uint32_t u, uint32_t v) {
  if (u == Key) return v;
  if (v == Key) return u;
  return u == v ? u : LanesMean(Lanes(u) + Lanes(v), 2);
}
inline uint32_t PairMask(uint32_t u, uint32_t v, uint32_t mu, uint32_t mv) {
  if ((u == Key) != (v == Key)) return u == Key ? mv : mu;
  return mu == mv ? mu : LanesMean(Lanes(mu) + Lanes(mv), 2);
}

// Four pixels by the key rule: at most two key gives the mean of the
// others, more the key; the mask goes with the pixels chosen.
template <bool Masked>
inline void Quad(const uint32_t (&q)[4], const uint32_t (&m)[4], uint32_t& d, uint32_t& md) {
  const int keys = (q[0] == Key) + (q[1] == Key) + (q[2] == Key) + (q[3] == Key);
  const bool isColour = keys <= 2;
  uint64_t colour = 0, part = 0;
  for (int k = 0; k < 4; ++k)
    if ((q[k] != Key) == isColour) {
      colour += Lanes(q[k]);
      if (Masked) part += Lanes(m[k]);
    }
  d = isColour ? LanesMean(colour, 4 - keys) : Key;
  if (Masked) md = LanesMean(part, isColour ? 4 - keys : keys);
}

// The source rows of one output row (the same row twice when it has one)
// and their mask rows.
struct TRowPair {
  const uint32_t* S0;
  const uint32_t* S1;
  const uint32_t* M0 = nullptr;
  const uint32_t* M1 = nullptr;
};

// One output row of an enlargement: each output takes one, two or four
// source pixels (columns xa[x] and xb[x] of one or both rows).
template <bool Masked>
void PairsRow(const TRowPair& r, bool oneRow, const int* xa, const int* xb, int w, uint32_t* d, uint32_t* md) {
  if (oneRow) {
    for (int x = 0; x < w; ++x) {
      const int a = xa[x], b = xb[x];
      if (a == b) {
        d[x] = r.S0[a];
        if (Masked) md[x] = r.M0[a];
      } else {
        d[x] = PairMean(r.S0[a], r.S0[b]);
        if (Masked) md[x] = PairMask(r.S0[a], r.S0[b], r.M0[a], r.M0[b]);
      }
    }
    return;
  }
  for (int x = 0; x < w; ++x) {
    const int a = xa[x], b = xb[x];
    if (a == b) {
      d[x] = PairMean(r.S0[a], r.S1[a]);
      if (Masked) md[x] = PairMask(r.S0[a], r.S1[a], r.M0[a], r.M1[a]);
      continue;
    }
    const uint32_t q[4] = {r.S0[a], r.S0[b], r.S1[a], r.S1[b]};
    uint32_t m[4] = {};
    if (Masked) m[0] = r.M0[a], m[1] = r.M0[b], m[2] = r.M1[a], m[3] = r.M1[b];
    uint32_t ignored;
    Quad<Masked>(q, m, d[x], Masked ? md[x] : ignored);
  }
}

// Sharp: each output is the mean of its window's pixels, rounded half up:
// c = (sum + n / 2) / n over the n pixels that are not key when they are
// at least half the window, else the key. The mask row takes the mean of
// the same pixels' mask (of the key pixels when the output is key).
// Windows of one or two pixels a side (every enlargement) take one, two or
// four pixels.
void SharpPiece(const TPiece& p, const TWindows& wx, const TWindows& wy) {
  // An output row made of the same source rows as the one above is a copy of it.
  auto sameRows = [&wy](int y) { return y > 0 && wy.A[size_t(y)] == wy.A[size_t(y - 1)] && wy.B[size_t(y)] == wy.B[size_t(y - 1)]; };
  auto copyRowAbove = [&p](int y) {
    std::memcpy(p.Dst + ptrdiff_t(y) * p.DstStride, p.Dst + ptrdiff_t(y - 1) * p.DstStride, size_t(p.DstW) * 4);
    if (p.MaskDst)
      std::memcpy(p.MaskDst + ptrdiff_t(y) * p.DstStride, p.MaskDst + ptrdiff_t(y - 1) * p.DstStride, size_t(p.DstW) * 4);
  };
  const bool pairs = wx.Pairs && wy.Pairs;
  for (int y = 0; y < p.DstH; ++y) {
    uint32_t* d = p.Dst + ptrdiff_t(y) * p.DstStride;
    uint32_t* md = p.MaskDst ? p.MaskDst + ptrdiff_t(y) * p.DstStride : nullptr;
    if (pairs && sameRows(y)) {
      copyRowAbove(y);
      continue;
    }
    if (pairs) {
      const int ra = wy.A[size_t(y)], rb = wy.B[size_t(y)];
      TRowPair r{p.Src + ptrdiff_t(ra) * p.SrcStride, p.Src + ptrdiff_t(rb) * p.SrcStride};
      if (md) {
        r.M0 = p.MaskSrc + ptrdiff_t(ra) * p.SrcStride;
        r.M1 = p.MaskSrc + ptrdiff_t(rb) * p.SrcStride;
      }
      if (md)
        PairsRow<true>(r, ra == rb, wx.A.data(), wx.B.data(), p.DstW, d, md);
      else
        PairsRow<false>(r, ra == rb, wx.A.data(), wx.B.data(), p.DstW, d, md);
      continue;
    }
    const int fy = wy.First[size_t(y)], ny = wy.Count[size_t(y)];
    for (int x = 0; x < p.DstW; ++x) {  // shrinking: windows of any size
      const int fx = wx.First[size_t(x)], nx = wx.Count[size_t(x)];
      uint32_t sum[2][4] = {}, maskSum[2][4] = {};
      int keys = 0, total = 0;
      for (int j = 0; j < ny; ++j) {
        const ptrdiff_t row = ptrdiff_t(wy.Index[size_t(fy + j)]) * p.SrcStride;
        for (int i = 0; i < nx; ++i) {
          const ptrdiff_t at = row + wx.Index[size_t(fx + i)];
          const uint32_t s = p.Src[at];
          const int key = s == Key;
          ++total;
          keys += key;
          for (int c = 0; c < 4; ++c) sum[key][c] += Channel(s, c);
          if (md)
            for (int c = 0; c < 4; ++c) maskSum[key][c] += Channel(p.MaskSrc[at], c);
        }
      }
      const int isKey = 2 * (total - keys) < total;
      const uint32_t n = uint32_t(isKey ? keys : total - keys);
      auto mean = [n](const uint32_t (&s)[4]) {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) out |= ((s[c] + n / 2) / n) << (c * 8);
        return out;
      };
      d[x] = isKey ? Key : mean(sum[0]);
      if (md) md[x] = mean(maskSum[isKey]);
    }
  }
}

// Smooth: separable, rows first into a float buffer of five values per
// pixel (colour x cover, then the cover of pixels that are not key), then
// columns. An output whose cover is under one half is the key; any other
// takes colour / cover clamped to 0..255, rounded half up and, when premultiplied,
// its colours to its alpha.
void SmoothPiece(const TPiece& p, bool wrap, bool premultiplied) {
  const TacResampleTaps tx = MakeResampleTaps(p.SrcW, p.DstW, rfMitchell, 0, p.DstW, wrap);
  const TacResampleTaps ty = MakeResampleTaps(p.SrcH, p.DstH, rfMitchell, 0, p.DstH, wrap);
  std::vector<float> mid(size_t(p.DstW) * size_t(p.SrcH) * 5);
  for (int y = 0; y < p.SrcH; ++y) {
    const uint32_t* s = p.Src + ptrdiff_t(y) * p.SrcStride;
    float* m = mid.data() + size_t(y) * size_t(p.DstW) * 5;
    for (int x = 0; x < p.DstW; ++x, m += 5) {
      const int f = tx.First[size_t(x)], n = tx.Count[size_t(x)];
      float acc[5] = {0, 0, 0, 0, 0};
      for (int k = 0; k < n; ++k) {
        const uint32_t px = s[tx.Index[size_t(f + k)]];
        if (px == Key) continue;
        const float w = float(tx.Weight[size_t(f + k)]) * (1.0f / 65536);
        for (int c = 0; c < 4; ++c) acc[c] += w * float(Channel(px, c));
        acc[4] += w;
      }
      std::memcpy(m, acc, sizeof acc);
    }
  }
  for (int y = 0; y < p.DstH; ++y) {
    const int f = ty.First[size_t(y)], n = ty.Count[size_t(y)];
    uint32_t* d = p.Dst + ptrdiff_t(y) * p.DstStride;
    for (int x = 0; x < p.DstW; ++x) {
      float acc[5] = {0, 0, 0, 0, 0};
      for (int k = 0; k < n; ++k) {
        const float* m = mid.data() + (size_t(ty.Index[size_t(f + k)]) * size_t(p.DstW) + size_t(x)) * 5;
        const float w = float(ty.Weight[size_t(f + k)]) * (1.0f / 65536);
        for (int c = 0; c < 5; ++c) acc[c] += w * m[c];
      }
      if (acc[4] < 0.5f) {
        d[x] = Key;
        continue;
      }
      int v[4];
      const float inv = 1.0f / acc[4];
      for (int c = 0; c < 4; ++c) v[c] = int(std::clamp(acc[c] * inv, 0.0f, 255.0f) + 0.5f);
      if (premultiplied)
        for (int c = 0; c < 3; ++c) v[c] = std::min(v[c], v[3]);
      d[x] = uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
    }
  }
}

// No colour above its alpha in any pixel that is not key.
bool IsPremultiplied(const TBitmap32& src, const TRect& area) {
  for (int y = area.Top; y < area.Bottom; ++y) {
    const uint32_t* row = src.ScanLine(y);
    for (int x = area.Left; x < area.Right; ++x) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      if (p != Key && (Channel(p, 0) > a || Channel(p, 1) > a || Channel(p, 2) > a)) return false;
    }
  }
  return true;
}

}  // namespace

int ScaleSize(int size, int dpi) {
  if (size == 0 || dpi == BaseDpi) return size;
  const int64_t magnitude = std::max<int64_t>(1, (2 * int64_t(std::abs(size)) * dpi + BaseDpi) / (2 * BaseDpi));
  const int64_t clamped = std::min<int64_t>(magnitude, INT32_MAX);
  return size < 0 ? -int(clamped) : int(clamped);
}

TacResampleTaps MakeResampleTaps(int oldSize, int newSize, int filter, int first0, int count0, bool wrap) {
  TacResampleTaps t;
  const double ratio = double(newSize) / oldSize;
  const double scale = ratio < 1 ? ratio : 1;
  const double support = FilterRadius(filter) / scale;
  std::vector<double> w;
  for (int i = first0; i < first0 + count0; ++i) {
    const double centre = (i + 0.5) / ratio - 0.5;
    const int lo = int(std::ceil(centre - support)), hi = int(std::floor(centre + support));
    w.clear();
    double sum = 0;
    for (int j = lo; j <= hi; ++j) {
      w.push_back(FilterValue(filter, (centre - j) * scale) * scale);
      sum += w.back();
    }
    t.First.push_back(int(t.Index.size()));
    int32_t total = 0, best = 0;
    const int first = int(t.Index.size());
    for (int j = lo; j <= hi; ++j) {
      int k;
      if (wrap)
        k = (j % oldSize + oldSize) % oldSize;
      else
        k = j < 0 ? -j - 1 : j >= oldSize ? 2 * oldSize - j - 1 : j;
      k = std::clamp(k, 0, oldSize - 1);
      const int32_t fw = sum != 0 ? int32_t(std::lround(w[size_t(j - lo)] / sum * 65536)) : 0;
      t.Index.push_back(k);
      t.Weight.push_back(fw);
      total += fw;
      if (std::abs(fw) > std::abs(t.Weight[size_t(first + best)])) best = int(t.Index.size()) - 1 - first;
    }
    if (t.Index.size() == size_t(first)) {  // no tap: take the nearest pixel
      t.Index.push_back(std::clamp(int(std::lround(centre)), 0, oldSize - 1));
      t.Weight.push_back(0);
      total = 0;
      best = 0;
    }
    t.Weight[size_t(first + best)] += 65536 - total;
    t.Count.push_back(int(t.Index.size()) - first);
  }
  return t;
}

TacCellCut ScaleCut(const TacCellCut& cut, int dpi) {
  TacCellCut s = cut;
  s.CellW = ScaleAxis(cut.CellW, cut.WL, cut.WR, dpi);
  s.CellH = ScaleAxis(cut.CellH, cut.WT, cut.WB, dpi);
  s.WL = ScaleSize(cut.WL, dpi);
  s.WT = ScaleSize(cut.WT, dpi);
  s.WR = ScaleSize(cut.WR, dpi);
  s.WB = ScaleSize(cut.WB, dpi);
  return s;
}

void ScaleCellsInto(const TBitmap32& src, TPoint origin, const TacCellCut& cut, int dpi, const TacScaleStyle& style,
                    TBitmap32& dst, TPoint at) {
  if (cut.Cols <= 0 || cut.Rows <= 0 || cut.CellW <= 0 || cut.CellH <= 0) return;
  const TacCellCut to = ScaleCut(cut, dpi);
  if (at.X < 0 || at.Y < 0 || at.X + to.Width() > dst.Width() || at.Y + to.Height() > dst.Height())
    throw EInvalidArgument("The scaled cells do not fit their picture");
  const TRect area = Rect(origin.X, origin.Y, origin.X + cut.Width(), origin.Y + cut.Height());
  if (IntersectRect(area, Rect(0, 0, src.Width(), src.Height())) != area) {
    TBitmap32 inside(cut.Width(), cut.Height());
    inside.Fill(Key);
    inside.CopyRect(0, 0, src, area);
    ScaleCellsInto(inside, Point(0, 0), cut, dpi, style, dst, at);
    return;
  }
  TSegment xs[3], ys[3];
  const int nx = AxisSegments(cut.CellW, cut.WL, cut.WR, dpi, xs);
  const int ny = AxisSegments(cut.CellH, cut.WT, cut.WB, dpi, ys);
  const bool maskRow = style.MaskRow && cut.Rows == 2;
  const bool smooth = style.Filter == TacScaleFilter::Smooth && !maskRow;
  const bool premultiplied = smooth && IsPremultiplied(src, area);
  thread_local TWindows wx[3], wy[3];  // the same for every cell and row; kept for the next call
  for (int i = 0; i < nx; ++i) BoxWindows(xs[i].Size, xs[i].ToSize, wx[i]);
  for (int j = 0; j < ny; ++j) BoxWindows(ys[j].Size, ys[j].ToSize, wy[j]);
  for (int row = 0; row < (maskRow ? 1 : cut.Rows); ++row)
    for (int col = 0; col < cut.Cols; ++col)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          const int sx = origin.X + col * cut.CellW + xs[i].From, sy = origin.Y + row * cut.CellH + ys[j].From;
          const int dx = at.X + col * to.CellW + xs[i].To, dy = at.Y + row * to.CellH + ys[j].To;
          TPiece p{src.ScanLine(sy) + sx, src.Width(), xs[i].Size, ys[j].Size,
                   dst.ScanLine(dy) + dx, dst.Width(), xs[i].ToSize, ys[j].ToSize};
          if (maskRow) {
            p.MaskSrc = src.ScanLine(sy + cut.CellH) + sx;
            p.MaskDst = dst.ScanLine(dy + to.CellH) + dx;
          }
          if (smooth)
            SmoothPiece(p, style.Wrap, premultiplied);
          else
            SharpPiece(p, wx[i], wy[j]);
        }
}

TBitmap32 ScaleCells(const TBitmap32& src, TPoint origin, const TacCellCut& cut, int dpi, const TacScaleStyle& style) {
  TBitmap32 out;
  if (cut.Cols <= 0 || cut.Rows <= 0 || cut.CellW <= 0 || cut.CellH <= 0) return out;
  const TacCellCut to = ScaleCut(cut, dpi);
  out.SetSize(to.Width(), to.Height());
  ScaleCellsInto(src, origin, cut, dpi, style, out, Point(0, 0));
  return out;
}
