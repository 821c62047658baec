/*
 * Shared 32-bit pixel routines: fills, alpha setting, colour and bitmap blends, grey, tint,
 * colorize, stretching and texture tiling. Each routine clips its rectangle to the view once, then
 * walks rows. The blend routines first let the RowKernels() kernels handle a leading part of each
 * run, then finish the rest in scalar code with the same formula. The tiling routines paint part
 * of a rectangle w and hand back in w what is still left to fill, or NoRemainder, for the caller
 * to paint with the section colour.
 */
#include "paint/sGraphUtils.h"

#include "paint/sMaskDraw.h"
#include "skin/acSkinColors.h"
#include "skin/acSkinModel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "paint/acCpuKernels.h"

namespace {

// Whole rows of two views that follow each other without gaps are one run.
struct TRuns {
  int Rows, Length;
};
inline TRuns Runs(const TCopyClip& c, const TPixelView& dst, const TPixelView& src) {
  // When the clipped width equals both strides, each row ends where the next begins, so the whole
  // block is one run. The INT32_MAX check keeps that run's length inside an int.
  if (c.W == dst.Stride && c.W == src.Stride && int64_t(c.W) * c.H <= INT32_MAX) return {1, c.W * c.H};
  return {c.H, c.W};
}
inline TRuns Runs(const TRect& c, const TPixelView& v) {
  if (c.Width() == v.Stride && int64_t(c.Width()) * c.Height() <= INT32_MAX) return {1, c.Width() * c.Height()};
  return {c.Height(), c.Width()};
}

// n / 100 rounded, ties to even; n <= 25500 here.
inline uint32_t Div100(uint32_t n) { return DivRoundHalfEven(n, 100); }

inline uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// Tiles area (clipped to the view) with srcRect of src, the tile grid
// anchored at (originX, originY). srcRect must lie inside src.
void TileArea(const TPixelView& dst, const TRect& area, int originX, int originY, const TPixelView& src,
              const TRect& srcRect) {
  const int sw = srcRect.Width(), sh = srcRect.Height();
  if (sw <= 0 || sh <= 0) return;
  const TRect a = ClipRectToView(area, dst);
  if (a.IsEmpty()) return;
  // Keeps the tile phase in [0, m) when the clipped area starts above or left of the origin: top
  // 5, origin 10, tile height 8 gives -5 mod 8 = 3.
  auto mod = [](int v, int m) { v %= m; return v < 0 ? v + m : v; };
  RowKernels().TileRows(dst.Row(a.Top) + a.Left, dst.Stride, a.Height(), a.Width(), src.Row(srcRect.Top) + srcRect.Left,
                        src.Stride, sh, mod(a.Top - originY, sh), sw, mod(a.Left - originX, sw));
}

}  // namespace

TBitmap32 CreateBmp32(int width, int height) {
  TBitmap32 b;
  if (width > 0 && height > 0 && width <= TBitmap32::MaxDimension && height <= TBitmap32::MaxDimension) {
    b.SetSize(width, height);
    // Alpha 0, colour white.
    b.Fill(0x00FFFFFF);
  }
  return b;
}

void FillRect32(const TPixelView& bmp, const TRect& r, TColor color, uint8_t alpha) {
  const TRect c = ClipRectToView(r, bmp);
  if (c.IsEmpty()) return;
  const uint32_t v = ColorToPixel(color, alpha);
  // Left 0 and a width equal to the stride leave no gap between rows, so one FillPixels call
  // covers the block.
  if (c.Left == 0 && c.Width() == bmp.Stride) {  // whole rows of a contiguous view: one run
    FillPixels(bmp.Row(c.Top), size_t(c.Width()) * size_t(c.Height()), v);
    return;
  }
  for (int y = c.Top; y < c.Bottom; ++y) FillPixels(bmp.Row(y) + c.Left, size_t(c.Width()), v);
}

void SetAlpha32(const TPixelView& bmp, const TRect& r, uint8_t alpha, uint32_t key) {
  const TRect c = ClipRectToView(r, bmp);
  const uint32_t a = uint32_t(alpha) << 24;
  for (int y = c.Top; y < c.Bottom; ++y) {
    uint32_t* p = bmp.Row(y);
    for (int x = c.Left; x < c.Right; ++x)
      if (key == NoKey || p[x] != key) p[x] = (p[x] & 0x00FFFFFF) | a;
  }
}

void BlendColorRect(const TPixelView& bmp, const TRect& r, int percent, TColor color) {
  const TRect c = ClipRectToView(r, bmp);
  if (c.IsEmpty()) return;
  const uint32_t p = uint32_t(ClampPercent(percent));
  const uint32_t k = ColorToPixel(ColorToRGB(color), 0);  // system colours too
  // The colour's share of each channel does not depend on the pixel, so it is computed once.
  // Example: p 50, pixel 200, colour 100 gives (200 x 50 + 100 x 50) / 100 = 150.
  const uint32_t kb = Channel(k, 0) * (100 - p), kg = Channel(k, 8) * (100 - p), kr = Channel(k, 16) * (100 - p);
  const TRowKernels& kernels = RowKernels();
  const TRuns runs = Runs(c, bmp);
  for (int y = 0; y < runs.Rows; ++y) {
    uint32_t* px = bmp.Row(c.Top + y) + c.Left;
    const int n = runs.Length;
    // v = round((v x p + k x (100 - p)) / 100) per colour byte; alpha kept
    for (int x = kernels.BlendColor(px, n, p, k); x < n; ++x) {
      const uint32_t v = px[x];
      px[x] = (v & 0xFF000000) | Div100(Channel(v, 0) * p + kb) | (Div100(Channel(v, 8) * p + kg) << 8) |
              (Div100(Channel(v, 16) * p + kr) << 16);
    }
  }
}

void BlendBitmapRect(const TPixelView& dst, const TPixelView& src, int alpha, TPoint dstPoint, const TRect& srcRect) {
  const TCopyClip c = ClipCopy(dst, dstPoint.X, dstPoint.Y, src, srcRect);
  if (c.Empty()) return;
  // a x (d - s) + s x 256 == a x d + (256 - a) x s: no negative terms, so
  // red and blue share one multiply.
  const uint32_t a = uint32_t(std::clamp(alpha, 0, 255)), na = 256 - a;
  const TRowKernels& kernels = RowKernels();
  const TRuns runs = Runs(c, dst, src);
  for (int y = 0; y < runs.Rows; ++y) {
    uint32_t* d = dst.Row(c.DstY + y) + c.DstX;
    const uint32_t* s = src.Row(c.SrcY + y) + c.SrcX;
    const int n = runs.Length;
    // d = (a x d + (256 - a) x s) >> 8 per colour byte; alpha kept
    for (int x = kernels.BlendRect(d, s, n, a); x < n; ++x) {
      const uint32_t dv = d[x], sv = s[x];
      // Red and blue share one multiply because each lane's sum is at most 255 x (a + na) = 65280,
      // which fits in 16 bits and never carries into the other lane.
      const uint32_t rb = (((dv & 0xFF00FF) * a + (sv & 0xFF00FF) * na) >> 8) & 0xFF00FF;
      const uint32_t g = (((dv & 0xFF00) * a + (sv & 0xFF00) * na) >> 8) & 0xFF00;
      d[x] = (dv & 0xFF000000) | rb | g;
    }
  }
}

void BlendBitmapKeyed(const TPixelView& dst, int dstX, int dstY, uint32_t key, int factorPercent, const TRect& srcRect,
                      const TPixelView& src) {
  const TCopyClip c = ClipCopy(dst, dstX, dstY, src, srcRect);
  if (c.Empty()) return;
  const uint32_t f = uint32_t(ClampPercent(factorPercent)), nf = 100 - f;
  const TRowKernels& kernels = RowKernels();
  const TRuns runs = Runs(c, dst, src);
  for (int y = 0; y < runs.Rows; ++y) {
    uint32_t* d = dst.Row(c.DstY + y) + c.DstX;
    const uint32_t* s = src.Row(c.SrcY + y) + c.SrcX;
    const int n = runs.Length;
    // Source pixels equal to key are skipped and leave the destination as it is. The kernel
    // handles the leading part in the same way.
    for (int x = kernels.BlendKeyed(d, s, n, key, f); x < n; ++x) {
      const uint32_t sv = s[x];
      if (sv == key) continue;
      const uint32_t dv = d[x];
      // round(s - (s - d) x f / 100) == round((s x (100 - f) + d x f) / 100)
      d[x] = (dv & 0xFF000000) | Div100(Channel(sv, 0) * nf + Channel(dv, 0) * f) |
             (Div100(Channel(sv, 8) * nf + Channel(dv, 8) * f) << 8) |
             (Div100(Channel(sv, 16) * nf + Channel(dv, 16) * f) << 16);
    }
  }
}

TColor MixColors(TColor c1, TColor c2, int x1Percent) {
  // The result keeps the top byte of c1.
  const uint32_t x = uint32_t(ClampPercent(x1Percent)), nx = 100 - x;
  return (c1 & 0xFF000000) | Div100(Channel(c1, 0) * x + Channel(c2, 0) * nx) |
         (Div100(Channel(c1, 8) * x + Channel(c2, 8) * nx) << 8) |
         (Div100(Channel(c1, 16) * x + Channel(c2, 16) * nx) << 16);
}

TColor ShiftedColor(TColor c, int hueOffset, int saturation) {
  // A zero offset or saturation skips that change.
  if (hueOffset) c = ChangeHue(c, hueOffset);
  if (saturation) c = ChangeSaturation(c, saturation);
  return c;
}

void GrayBitmapKeyed(const TPixelView& bmp, uint32_t key) {
  ForEachPixel(
      bmp,
      [](uint32_t& p) {
        // Truncating mean: (10, 20, 31) gives 61 / 3 = 20.
        const uint32_t g = (Channel(p, 0) + Channel(p, 8) + Channel(p, 16)) / 3;
        p = (p & 0xFF000000) | g | (g << 8) | (g << 16);
      },
      key);
}

void GrayBitmap(const TPixelView& bmp) { GrayBitmapKeyed(bmp, NoKey); }

void TintBitmap(const TPixelView& bmp, TColor color, int factorPercent) {
  const uint32_t f = uint32_t(ClampPercent(factorPercent)), nf = 100 - f;
  const uint32_t k = ColorToPixel(color, 0);
  ForEachPixel(
      bmp,
      [&](uint32_t& p) {
        // round(f x (c - k) + k) == round((c x f + k x (100 - f)) / 100)
        p = (p & 0xFF000000) | Div100(Channel(p, 0) * f + Channel(k, 0) * nf) |
            (Div100(Channel(p, 8) * f + Channel(k, 8) * nf) << 8) |
            (Div100(Channel(p, 16) * f + Channel(k, 16) * nf) << 16);
      },
      KeyPixel);
}

void ColorizeByMask(const TPixelView& dst, const TPixelView& mask, TColor color) {
  if (dst.Empty() || mask.Empty()) return;
  // Only the top-left part that both views share is colorized.
  const int w = std::min(dst.Width, mask.Width), h = std::min(dst.Height, mask.Height);
  const uint32_t k = ColorToPixel(color, 0);
  for (int y = 0; y < h; ++y) {
    uint32_t* d = dst.Row(y);
    const uint32_t* m = mask.Row(y);
    for (int x = 0; x < w; ++x) {
      uint32_t out = d[x] & 0xFF000000;
      for (int sh = 0; sh < 24; sh += 8) {
        // round(k + m x (d - k) / 256) == round((k x (256 - m) + d x m) / 256)
        const uint32_t mc = Channel(m[x], sh);
        // Mask 0 gives the colour k, and mask 255 gives 255/256 of d plus 1/256 of k.
        out |= DivRoundHalfEven(Channel(k, sh) * (256 - mc) + Channel(d[x], sh) * mc, 256) << sh;
      }
      d[x] = out;
    }
  }
}

int DrawModeTable(int drawMode) {
  // Modes 0..14 map to themselves, so 15 reaches the default branch and becomes 0.
  if (drawMode >= 0 && drawMode <= 14) return drawMode;
  switch (drawMode) {
    case 16: return 1;
    case 17: return 2;
    case 18:
    case 19: return 3;
    default: return 0;
  }
}

int ImageWidth(const TsMaskData& md) {
  const int w = std::max(0, md.R.Width());
  // A count of one keeps the whole width; otherwise the width is divided evenly between the
  // images.
  if (md.ImageCount <= 0) return 0;
  return md.ImageCount == 1 ? w : w / md.ImageCount;
}

int ImageHeight(const TsMaskData& md) {
  const int h = std::max(0, md.R.Height());
  if (md.MaskType < 0) return 0;
  // MaskType 0 keeps the whole height; MaskType 1 with a height of 40 gives cells of 20.
  return md.MaskType == 0 ? h : h / (md.MaskType + 1);
}

void StretchCopy(const TPixelView& dst, const TRect& dstRect, const TPixelView& src, const TRect& srcRect) {
  StretchCopy(dst, dstRect, src, srcRect, dstRect);
}

void StretchSpan(int dstLen, int srcStart, int srcLen, int availLo, int availHi, int& lo, int& hi) {
  // Destination i takes source srcStart + floor((2i + 1) x srcLen / (2 x dstLen));
  // the first i reaching source srcStart + k is ceil((2 x dstLen x k - srcLen) / (2 x srcLen)).
  auto first = [&](int64_t k) -> int {
    if (k <= 0) return 0;
    const int64_t n = 2 * int64_t(dstLen) * k - srcLen, d = 2 * int64_t(srcLen);
    // Example: dstLen 4, srcLen 2, k 1: ceil((8 - 2) / 4) = 2, and destination 2 maps to floor(5 x
    // 2 / 8) = 1. The result is capped at dstLen.
    return int(std::min<int64_t>((n + d - 1) / d, dstLen));
  };
  lo = hi = 0;
  if (dstLen <= 0 || srcLen <= 0 || availLo >= availHi) return;
  // With availLo 1 and availHi 2 from source start 0, the span is [2, 4): the destination pixels
  // that read source pixel 1.
  lo = first(int64_t(availLo) - srcStart);
  hi = first(int64_t(availHi) - srcStart);
}

void StretchCopy(const TPixelView& dst, const TRect& dstRect, const TPixelView& src, const TRect& srcRect,
                 const TRect& clip) {
  const TRect s = ClipRectToView(srcRect, src);
  // Scaling uses the unclipped srcRect sizes, so clipping the source does not move or rescale the
  // picture.
  const int dw = dstRect.Width(), dh = dstRect.Height(), fullW = srcRect.Width(), fullH = srcRect.Height();
  if (s.IsEmpty() || dw <= 0 || dh <= 0) return;
  // Only the destination part whose source exists: the picture keeps its place.
  int x0, x1, y0, y1;
  StretchSpan(dw, srcRect.Left, fullW, s.Left, s.Right, x0, x1);
  StretchSpan(dh, srcRect.Top, fullH, s.Top, s.Bottom, y0, y1);
  const TRect d = IntersectRect(IntersectRect(ClipRectToView(dstRect, dst), clip),
                                Rect(dstRect.Left + x0, dstRect.Top + y0, dstRect.Left + x1, dstRect.Top + y1));
  if (d.IsEmpty()) return;
  const int64_t sw = fullW, sh = fullH;
  std::vector<int> xs(size_t(d.Width()));
  for (int x = d.Left; x < d.Right; ++x)
    xs[size_t(x - d.Left)] = srcRect.Left + int((2 * int64_t(x - dstRect.Left) + 1) * sw / (2 * int64_t(dw)));
  int lastRow = -1;
  for (int y = d.Top; y < d.Bottom; ++y) {
    const int sy = srcRect.Top + int((2 * int64_t(y - dstRect.Top) + 1) * sh / (2 * int64_t(dh)));
    uint32_t* dr = dst.Row(y);
    // An enlarged row repeats the one above it: copy that instead of gathering again.
    if (sy == lastRow && (dst.Bits != src.Bits)) {
      std::memcpy(dr + d.Left, dst.Row(y - 1) + d.Left, size_t(d.Width()) * 4);
      continue;
    }
    const uint32_t* sr = src.Row(sy);
    for (int x = d.Left; x < d.Right; ++x) dr[x] = sr[xs[size_t(x - d.Left)]];
    lastRow = sy;
  }
}

void TileGraphic(const TPixelView& dst, const TRect& r, const TPixelView& src) {
  if (src.Empty()) return;
  TileArea(dst, r, r.Left, r.Top, src, src.Bounds());
}

void TileTexture(const TPixelView& dst, TRect& w, const TPixelView& src, const TRect& srcRect, int tileType) {
  const TRect s = ClipRectToView(srcRect, src);
  const int tw = s.Width(), th = s.Height();
  if (s.IsEmpty() || w.IsEmpty()) return;
  // W keeps the original rectangle, because rest overwrites w while the cases still read W.
  const TRect W = w;
  // An empty remainder is reported as NoRemainder.
  auto rest = [&](const TRect& r) { w = r.IsEmpty() ? NoRemainder : r; };
  switch (tileType) {
    case 0:
      TileArea(dst, W, W.Left, W.Top, src, s);
      w = NoRemainder;
      break;
    case 1:
      StretchCopy(dst, W, src, s);
      w = NoRemainder;
      break;
    case 2:
      // Tiles one tile-high strip at the top; the rows below are returned as the remainder.
      TileArea(dst, Rect(W.Left, W.Top, W.Right, std::min(W.Bottom, W.Top + th)), W.Left, W.Top, src, s);
      rest(Rect(W.Left, W.Top + th, W.Right, W.Bottom));
      break;
    case 3:
      TileArea(dst, Rect(W.Left, W.Top, std::min(W.Right, W.Left + tw), W.Bottom), W.Left, W.Top, src, s);
      rest(Rect(W.Left + tw, W.Top, W.Right, W.Bottom));
      break;
    case 4:
      // The clip W keeps the stretched strip inside w when the tile is taller than w.
      StretchCopy(dst, Rect(W.Left, W.Top, W.Right, W.Top + th), src, s, W);
      rest(Rect(W.Left, W.Top + th, W.Right, W.Bottom));
      break;
    case 5:
      StretchCopy(dst, Rect(W.Left, W.Top, W.Left + tw, W.Bottom), src, s, W);
      rest(Rect(W.Left + tw, W.Top, W.Right, W.Bottom));
      break;
    case 6:
      // The tile grid is anchored at Bottom - th, so one tile row sits flush with the bottom. The
      // remainder is the part above it.
      TileArea(dst, Rect(W.Left, std::max(W.Top, W.Bottom - th), W.Right, W.Bottom), W.Left, W.Bottom - th, src, s);
      rest(Rect(W.Left, W.Top, W.Right, W.Bottom - th));
      break;
    case 7:
      TileArea(dst, W, W.Left, W.Top, src, s);
      rest(Rect(W.Left, W.Top, W.Right - tw, W.Bottom));
      break;
    case 10: {
      // Rows while y < Bottom - h: the strip below the last row keeps its pixels.
      const int rows = W.Height() > th ? (W.Height() - 1) / th : 0;
      TileArea(dst, Rect(W.Left, W.Top, W.Right, W.Top + rows * th), W.Left, W.Top, src, s);
      w = NoRemainder;
      break;
    }
    default:  // 8, 9, 11 to 14
      TileArea(dst, W, W.Left, W.Top, src, s);
      // The remainder is the rightmost tw columns, cut to W.
      rest(Rect(std::max(W.Left, W.Right - tw), W.Top, W.Right, W.Bottom));
      break;
  }
}

TPixelView MaskSource(const TsMaskData& md) {
  // The record's own picture is used before the master bitmap of its manager.
  if (md.Bmp) return TPixelView::ReadOnly(*md.Bmp);
  if (md.Manager) return TPixelView::ReadOnly(md.Manager->MasterBitmap);
  return TPixelView();
}

void TileTexture(const TPixelView& dst, TRect& w, const TsMaskData& mask, int tileType) {
  // A record's own picture is tiled whole from w's top-left, whatever tileType and R are.
  if (mask.Bmp && !mask.Bmp->Empty()) {
    TileGraphic(dst, w, TPixelView::ReadOnly(*mask.Bmp));
    w = NoRemainder;
    return;
  }
  if (!mask.Manager) return;
  TileTexture(dst, w, TPixelView::ReadOnly(mask.Manager->MasterBitmap), mask.R, tileType);
}

void TileMaskedTexture(const TPixelView& dst, TRect& w, const TCacheInfo& ci, int tileType, const TsMaskData& mask) {
  if (tileType != 0 && tileType != 10) return;
  const TPixelView src = MaskSource(mask);
  // Cell height is half of R, because the lower half of R holds the mask.
  const int cw = ImageWidth(mask), ch = std::max(0, mask.R.Height()) / 2;
  if (src.Empty() || cw <= 0 || ch <= 0 || w.IsEmpty()) return;
  const TRect W = w;
  // Cells while x < Right - cw and y < Bottom - ch.
  const int cols = W.Width() > cw ? (W.Width() - 1) / cw : 0;
  const int rows = W.Height() > ch ? (W.Height() - 1) / ch : 0;
  const int lastW = tileType == 0 ? W.Width() - cols * cw : 0;  // cropped last column (type 0)
  const TCacheInfo none;
  // Only the cells that meet the view are composed.
  const TRect vis = ClipRectToView(W, dst);
  if (vis.IsEmpty()) return;
  // vis lies inside W, so these indices are never negative. The loops start at the first cell that
  // meets the view and stop past its bottom and right edges.
  const int row0 = (vis.Top - W.Top) / ch, col0 = (vis.Left - W.Left) / cw;
  for (int row = row0; row < rows && W.Top + row * ch < vis.Bottom; ++row) {
    const int y = W.Top + row * ch;
    for (int col = col0; col <= cols && W.Left + col * cw < vis.Right; ++col) {
      const int cellW = col < cols ? cw : lastW;
      if (cellW <= 0) continue;
      CopyMasked(dst, W.Left + col * cw, y, src, Rect(mask.R.Left, mask.R.Top, mask.R.Left + cellW, mask.R.Top + ch),
                 ch, false, none);
    }
  }
  if (tileType == 10) {
    // The right strip spans only the full rows; the strip below spans the whole width.
    const TRect right = Rect(W.Left + cols * cw, W.Top, W.Right, W.Top + rows * ch);
    const TRect below = Rect(W.Left, W.Top + rows * ch, W.Right, W.Bottom);
    for (const TRect& r : {right, below}) {
      if (r.IsEmpty()) continue;
      if (ci.Ready)
        CopyRect32(dst, r.Left, r.Top, ci.Bmp, OffsetRect(r, ci.X, ci.Y));
      else if (ci.FillColor != clFuchsia)  // no colour behind: the strips keep their pixels
        FillRect32(dst, r, ci.FillColor, 0xFF);
    }
  }
  w = NoRemainder;
}

void PaintDisabledLook(const TPixelView& bmp, unsigned disabledKind, TColor parentColor, TPoint pos,
                       const TCacheInfo& ci) {
  if (bmp.Empty()) return;
  // Greying runs first, so the background blend is laid over the grey picture.
  if (disabledKind & dkGrayed) GrayBitmap(bmp);
  if (!(disabledKind & dkBlended)) return;
  if (ci.Ready) {
    const int x = ci.X + pos.X, y = ci.Y + pos.Y;
    // Factor 40 keeps 40 % of the picture and takes 60 % from the cached background under it. Key
    // pixels are left unchanged.
    BlendBitmapKeyed(bmp, 0, 0, KeyPixel, 40, Rect(x, y, x + bmp.Width, y + bmp.Height), ci.Bmp);
  } else {
    BlendColorRect(bmp, bmp.Bounds(), 50, ci.FillColor == clFuchsia ? parentColor : ci.FillColor);
  }
}
