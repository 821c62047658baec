/*
 * Draws skin images into 32-bit pixel views: plain, keyed and masked row copies, border band
 * fills, a two-pass resampler, stretched masked pieces and nine-piece borders. DrawBorder and
 * DrawBorderCutRegion both go through DrawBorderPieces, which cuts the chosen state cell into
 * corners, sides and centre. Corners go to a callback, while sides and the centre are tiled
 * through TilePiece or stretched through StretchMasked. Every copy is clipped first by ClipCopy or
 * ClipMaskedCopy, so the row loops only index pixels that both views hold. The mask of an image
 * lies maskOffset rows below it in the same source, and composing reads ci.Bmp when ci.Ready, else
 * ci.FillColor.
 */
#include "paint/sMaskDraw.h"

#include "framework/core/SysUtils.h"
#include "paint/sGraphUtils.h"
#include "skin/acImageScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "paint/acCpuKernels.h"

namespace {

// Shifts 0, 8 and 16 give the three colour bytes, and 24 gives the top byte, which the code treats
// as alpha.
inline uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// The mask rule on the three colour bytes with one mask pixel per channel.
inline uint32_t MaskRulePixel(uint32_t d, uint32_t s, uint32_t m) {
  // The result's top byte is 0, so each caller either ORs in 0xFF000000 or keeps the destination's
  // top byte. Example: d 200, s 100, m 128 gives (200*128 + 100*128) >> 8 = 150.
  return MaskRule(Channel(d, 0), Channel(s, 0), Channel(m, 0)) |
         (MaskRule(Channel(d, 8), Channel(s, 8), Channel(m, 8)) << 8) |
         (MaskRule(Channel(d, 16), Channel(s, 16), Channel(m, 16)) << 16);
}

// The background pixel under destination (x, y), when there is one.
inline bool BackgroundPixel(const TCacheInfo& ci, int x, int y, uint32_t& out) {
  // ci.X and ci.Y move a destination coordinate into ci.Bmp's coordinates.
  const int bx = x + ci.X, by = y + ci.Y;
  // On false, out is left untouched, and the callers then leave the pixel alone or only raise its
  // alpha.
  if (ci.Bmp.Empty() || bx < 0 || by < 0 || bx >= ci.Bmp.Width || by >= ci.Bmp.Height) return false;
  out = ci.Bmp.At(bx, by);
  return true;
}

// Composition without a ready background uses the fill colour unless none;
// a composed pixel is opaque whichever way the background came.
inline bool FillPixel(const TCacheInfo& ci, uint32_t& out) {
  // clFuchsia works as the "no fill" value here.
  if (ci.FillColor == clFuchsia) return false;
  out = ColorToPixel(ci.FillColor);
  return true;
}

// Source rectangle limited so that its mask rows (maskOffset lower) exist too.
TCopyClip ClipMaskedCopy(const TPixelView& dst, int x, int y, const TPixelView& src, const TRect& srcRect,
                         int maskOffset) {
  // The height passed on is src.Height - maskOffset, so row SrcY + row + maskOffset stays inside
  // src. Example: with height 40 and offset 20, only rows 0 to 19 can be image rows.
  if (dst.Empty() || src.Empty() || maskOffset < 0 || maskOffset >= src.Height) return TCopyClip();
  return ClipCopy(dst.Width, dst.Height, x, y, src.Width, src.Height - maskOffset, srcRect);
}

// Tiles `piece` over `area` from its top-left, the last row and column cut.
// Only the copies that meet `clip` are made, so a huge area costs nothing.
template <typename Draw>
void TilePiece(const TRect& area, const TRect& piece, const TRect& clip, Draw&& draw) {
  const int pw = piece.Width(), ph = piece.Height();
  const TRect vis = IntersectRect(area, clip);
  if (vis.IsEmpty() || pw <= 0 || ph <= 0) return;
  // vis.Left >= area.Left, so the division floors, and x0 is the last tile origin at or before
  // vis.Left. Example: area.Left 10, pw 8, vis.Left 30 gives 10 + 16 = 26.
  const int x0 = area.Left + (vis.Left - area.Left) / pw * pw, y0 = area.Top + (vis.Top - area.Top) / ph * ph;
  // Each copy is cut to what is left of area. Example: area.Right 40 with a tile at x 34 and pw 8
  // gives a width of 6.
  for (int y = y0; y < vis.Bottom; y += ph)
    for (int x = x0; x < vis.Right; x += pw)
      draw(x, y,
           Rect(piece.Left, piece.Top, piece.Left + std::min(pw, area.Right - x),
                piece.Top + std::min(ph, area.Bottom - y)));
}

// Output i is the weighted sum of Count[i] source pixels from First[i], read at Index * step. Rows
// use step 1, and columns of the intermediate bitmap use step ww.
inline uint32_t ApplyTaps(const TacResampleTaps& t, int i, const uint32_t* line, ptrdiff_t step) {
  int64_t acc[4] = {0, 0, 0, 0};
  const int f = t.First[size_t(i)], n = t.Count[size_t(i)];
  for (int k = 0; k < n; ++k) {
    const uint32_t p = line[t.Index[size_t(f + k)] * step];
    const int64_t w = t.Weight[size_t(f + k)];
    for (int c = 0; c < 4; ++c) acc[c] += w * int64_t(Channel(p, c * 8));
  }
  uint32_t out = 0;
  // Weights are fixed point over 65536, so adding 32768 before the shift rounds to nearest. The
  // clamp catches negative lobes overshooting. All four bytes, alpha included, are resampled.
  for (int c = 0; c < 4; ++c) out |= uint32_t(std::clamp<int64_t>((acc[c] + 32768) >> 16, 0, 255)) << (c * 8);
  return out;
}

}  // namespace

// Each row moves W * 4 bytes, and memmove stays correct when the two views overlap.
void CopyRect32(const TPixelView& dst, int x, int y, const TPixelView& src, const TRect& srcRect) {
  const TCopyClip c = ClipCopy(dst, x, y, src, srcRect);
  for (int row = 0; row < c.H; ++row)
    std::memmove(dst.Row(c.DstY + row) + c.DstX, src.Row(c.SrcY + row) + c.SrcX, size_t(c.W) * 4);
}

void CopyKeyed(const TPixelView& dst, int x, int y, const TPixelView& src, const TRect& srcRect, bool compose,
               const TCacheInfo& ci) {
  const TCopyClip c = ClipCopy(dst, x, y, src, srcRect);
  for (int row = 0; row < c.H; ++row) {
    uint32_t* d = dst.Row(c.DstY + row) + c.DstX;
    const uint32_t* s = src.Row(c.SrcY + row) + c.SrcX;
    for (int i = 0; i < c.W; ++i) {
      // A non-key pixel always replaces the destination. A key pixel is changed only with compose,
      // and without a background or fill it is left as it is.
      if (s[i] != KeyPixel) {
        d[i] = s[i];
      } else if (compose) {
        uint32_t bg;
        if (ci.Ready) {
          // When the pixel falls outside ci.Bmp it is left unchanged, and a found background pixel
          // is made opaque.
          if (BackgroundPixel(ci, c.DstX + i, c.DstY + row, bg)) d[i] = bg | 0xFF000000;
        } else if (FillPixel(ci, bg)) {
          d[i] = bg;
        }
      }
    }
  }
}

void CopyMasked(const TPixelView& dst, int x, int y, const TPixelView& src, const TRect& srcRect, int maskOffset,
                bool compose, const TCacheInfo& ci) {
  const TCopyClip c = ClipMaskedCopy(dst, x, y, src, srcRect, maskOffset);
  // In the plain case only the last branch below applies: key pixels are skipped and the
  // destination alpha is kept, which is the case the row kernel handles.
  const bool plain = !compose && !ci.Ready;  // the common case of sides, centres and textures
  const TRowKernels& kernels = RowKernels();
  // Without background lookups, whole rows that follow each other in both
  // views are one run (the mask rows then follow each other too).
  int rows = c.H, run = c.W;
  // When both strides equal the clipped width, the block is contiguous in both views, and so is
  // the mask block in the same source. Example: width 64 by 10 rows becomes one run of 640. The
  // INT32_MAX test keeps run within an int.
  if (plain && c.W == dst.Stride && c.W == src.Stride && int64_t(c.W) * c.H <= INT32_MAX) rows = 1, run = c.W * c.H;
  for (int row = 0; row < rows; ++row) {
    uint32_t* d = dst.Row(c.DstY + row) + c.DstX;
    const uint32_t* s = src.Row(c.SrcY + row) + c.SrcX;
    const uint32_t* m = src.Row(c.SrcY + row + maskOffset) + c.SrcX;
    // The kernel returns how many pixels it finished, and the scalar loop resumes there. Outside
    // the plain case it starts at 0.
    int i = plain ? kernels.MaskedCopy(d, s, m, run) : 0;
    for (; i < run; ++i) {
      const uint32_t sv = s[i];
      if (compose && ci.Ready) {
        uint32_t bg;
        // A key pixel with no background under it keeps its colour but becomes opaque.
        if (sv != KeyPixel)
          d[i] = MaskRulePixel(d[i], sv, m[i]) | 0xFF000000;
        else if (BackgroundPixel(ci, c.DstX + i, c.DstY + row, bg))
          d[i] = bg | 0xFF000000;
        else
          d[i] |= 0xFF000000;
      } else if (compose) {
        uint32_t bg;
        // Same as the branch above, except the fill colour stands in for the background and is
        // written with its own top byte.
        if (sv != KeyPixel)
          d[i] = MaskRulePixel(d[i], sv, m[i]) | 0xFF000000;
        else if (FillPixel(ci, bg))
          d[i] = bg;
        else
          d[i] |= 0xFF000000;
      } else if (ci.Ready) {
        // With ci ready and no compose, key pixels are not tested, so every pixel takes the mask
        // rule.
        d[i] = MaskRulePixel(d[i], sv, m[i]) | 0xFF000000;
      } else if (sv != KeyPixel) {
        // The destination keeps its own top byte.
        d[i] = (d[i] & 0xFF000000) | MaskRulePixel(d[i], sv, m[i]);
      }
    }
  }
}

void FillBorder32(const TPixelView& bmp, const TRect& r, int wl, TColor color, int wb, int wr, int wt) {
  // Clamping negatives to 0 keeps the bands from running backwards.
  wl = std::max(wl, 0), wb = std::max(wb, 0), wr = std::max(wr, 0), wt = std::max(wt, 0);
  // min keeps a top width larger than r from passing r.Bottom.
  FillRect32(bmp, Rect(r.Left, r.Top, r.Right, std::min(r.Bottom, r.Top + wt)), color, 0xFF);
  // Each band starts where the earlier ones end, so none overlap. Example: r 0,0,100,50 with all
  // widths 5 gives top 0..100 x 0..5, left 0..5 x 5..50, bottom 5..100 x 45..50 and right 95..100
  // x 5..45.
  FillRect32(bmp, Rect(r.Left, r.Top + wt, std::min(r.Right, r.Left + wl), r.Bottom), color, 0xFF);
  // max keeps the bottom band from rising above the top band.
  FillRect32(bmp, Rect(r.Left + wl, std::max(r.Top + wt, r.Bottom - wb), r.Right, r.Bottom), color, 0xFF);
  FillRect32(bmp, Rect(std::max(r.Left + wl, r.Right - wr), r.Top + wt, r.Right, r.Bottom - wb), color, 0xFF);
}

void CopyBorderBands(const TPixelView& dst, int x, int y, int width, int srcY, int srcX, const TPixelView& src, int h,
                     int w) {
  if (width <= 0 || w <= 0 || h <= 0) return;
  // These are the left, top, right and bottom bands. They overlap at the corners, but the overlap
  // is copied from the same source pixels.
  const TRect bands[] = {Rect(0, 0, width, h), Rect(0, 0, w, width), Rect(w - width, 0, w, h),
                         Rect(0, h - width, w, h)};
  for (const TRect& b : bands)
    CopyRect32(dst, x + b.Left, y + b.Top, src, OffsetRect(b, srcX, srcY));
}

namespace {
// r moved in by the four widths, empty at its middle rather than inverted.
TRect InsetNotInverted(const TRect& r, int l, int t, int rt, int b) {
  // Each edge is clamped so the rectangle cannot invert. Example: r 0..10 with left and right
  // insets of 8 gives left 8 and right max(8, 2) = 8, which is empty.
  const int left = std::min(r.Left + std::max(l, 0), r.Right), top = std::min(r.Top + std::max(t, 0), r.Bottom);
  return Rect(left, top, std::max(left, r.Right - std::max(rt, 0)), std::max(top, r.Bottom - std::max(b, 0)));
}
}  // namespace

TRect PaintBorderFastCache(const TPixelView& cache, const TRect& r, int borderWidth, const TsMaskData* mask, int state,
                           TColor color, const TCacheInfo& ci) {
  // Without a mask nothing is drawn, and only the client rectangle is worked out.
  if (!mask) return borderWidth > 0 ? InsetNotInverted(r, borderWidth, borderWidth, borderWidth, borderWidth) : r;
  const int wl = mask->WL, wt = mask->WT, wr = mask->WR, wb = mask->WB;
  if (mask->MaskType == 1) {
    // The background bands are read at r's position moved by ci's offset. Their width is the
    // widest side, so every side is covered.
    if (ci.Ready)
      CopyBorderBands(cache, r.Left, r.Top, std::max({wl, wt, wr, wb}), r.Top + ci.Y, r.Left + ci.X, ci.Bmp,
                      r.Height(), r.Width());
    else
      FillBorder32(cache, r, wl, color, wb, wr, wt);
  }
  // updateCorners is true, so corners compose against ci whenever the mask's CornerType is
  // positive.
  DrawBorder(cache, r, true, state, *mask, ci);
  if (borderWidth <= 0) return InsetNotInverted(r, wl, wt, wr, wb);
  const int w = r.Width(), h = r.Height();
  // gap is the part of borderWidth that the mask's own width on that side does not already cover.
  // It is limited by the extent left after the opposite side. Example: borderWidth 6, w 100, wr 3,
  // wl 2 gives min(6, 97) - 2 = 4.
  auto gap = [borderWidth](int extent, int opposite, int own) {
    return std::max(0, std::min(borderWidth, extent - opposite) - own);
  };
  // The gap bands go inside the mask's inset rectangle. FillBorder32 takes its widths in the order
  // left, bottom, right, top.
  FillBorder32(cache, InsetNotInverted(r, wl, wt, wr, wb), gap(w, wr, wl), color, gap(h, wt, wb), gap(w, wl, wr),
               gap(h, wb, wt));
  return InsetNotInverted(r, borderWidth, borderWidth, borderWidth, borderWidth);
}

namespace {

// The window part (in output coordinates) of src scaled to newWidth x
// newHeight, into out of the window's size. Rows first, then columns.
void ResampleWindow(const TPixelView& src, int newWidth, int newHeight, int filter, const TRect& window,
                    TBitmap32& out) {
  const int ww = window.Width(), wh = window.Height();
  out.SetSize(ww, wh);
  // mid holds the horizontally resampled window columns for every source row. It is ww wide and as
  // tall as the source.
  TBitmap32 mid(ww, src.Height);
  // Only the ww output columns starting at window.Left get taps, so pixels outside the window are
  // never computed.
  const TacResampleTaps tx = MakeResampleTaps(src.Width, newWidth, filter, window.Left, ww);
  for (int y = 0; y < src.Height; ++y) {
    uint32_t* row = mid.ScanLine(y);
    for (int x = 0; x < ww; ++x) row[x] = ApplyTaps(tx, x, src.Row(y), 1);
  }
  const TacResampleTaps ty = MakeResampleTaps(src.Height, newHeight, filter, window.Top, wh);
  for (int y = 0; y < wh; ++y) {
    uint32_t* row = out.ScanLine(y);
    // Stepping ww pixels from mid.ScanLine(0) + x walks down column x of mid.
    for (int x = 0; x < ww; ++x) row[x] = ApplyTaps(ty, y, mid.ScanLine(0) + x, ww);
  }
}

}  // namespace

void ResampleBitmap(const TPixelView& src, TBitmap32& dst, int newWidth, int filter, int newHeight) {
  // A source under 2 x 2 throws. Any other bad size returns quietly, leaving dst as it is.
  if (src.Width < 2 || src.Height < 2) throw EInvalidArgument("Source bitmap is too small");
  if (newHeight <= 0 || newWidth <= 0 || newWidth > TBitmap32::MaxDimension || newHeight > TBitmap32::MaxDimension)
    return;
  // A filter outside 0..6 is moved to the nearest end of that range.
  filter = std::clamp(filter, 0, 6);
  // When the size is the same, rows are copied byte for byte with no filtering.
  if (newWidth == src.Width && newHeight == src.Height) {
    dst.SetSize(newWidth, newHeight);
    for (int y = 0; y < newHeight; ++y) std::memcpy(dst.ScanLine(y), src.Row(y), size_t(newWidth) * 4);
    return;
  }
  ResampleWindow(src, newWidth, newHeight, filter, Rect(0, 0, newWidth, newHeight), dst);
}

void StretchMasked(int dstX, int dstY, int dstW, int dstH, bool isCentre, int maskOffset, const TPixelView& src,
                   int srcX, int srcY, int srcW, int srcH, const TPixelView& dst) {
  // A negative destination origin, an empty size or a destination view under 2 x 2 draws nothing.
  if (dstX < 0 || dstY < 0 || dstW <= 0 || dstH <= 0 || dst.Width < 2 || dst.Height < 2 || src.Empty()) return;
  // Pieces beyond the largest bitmap (their scaled copies could not be made) paint nothing.
  if (dstW > TBitmap32::MaxDimension || dstH > TBitmap32::MaxDimension) return;
  const TRect dr = Rect(dstX, dstY, dstX + dstW, dstY + dstH);
  const TRect sr = Rect(srcX, srcY, srcX + srcW, srcY + srcH);
  // maskOffset 0 means there are no mask rows, so the piece is stretched without the mask rule.
  if (maskOffset == 0) {
    StretchCopy(dst, dr, src, sr);
    return;
  }
  if (srcW <= 0 || srcH <= 0 || maskOffset < 0 || maskOffset >= src.Height) return;
  // A piece reaching past the picture paints the part whose image and mask
  // pixels exist, at the place and scale of the whole piece.
  const TRect avail = IntersectRect(sr, Rect(0, 0, src.Width, src.Height - maskOffset));
  // avail is the part of the piece whose image and mask rows both exist in src.
  if (avail.IsEmpty()) return;
  int x0, x1, y0, y1;
  // x0..x1 and y0..y1 are used below as offsets from dstX and dstY, giving the destination span
  // that the available source covers.
  StretchSpan(dstW, srcX, srcW, avail.Left, avail.Right, x0, x1);
  StretchSpan(dstH, srcY, srcH, avail.Top, avail.Bottom, y0, y1);
  // The final clip is that span, cut to the whole piece inside the view.
  const TRect clip = IntersectRect(ClipRectToView(dr, dst), Rect(dstX + x0, dstY + y0, dstX + x1, dstY + y1));
  if (clip.IsEmpty()) return;
  // A 1 x 1 centre uses a single mask value from byte 16 of its mask pixel. 255 leaves the
  // destination, 0 fills with the image colour, and any other value applies the rule with that
  // value on every channel, keeping alpha. Example: with e = 64 each channel becomes (d*64 +
  // s*192) >> 8.
  if (isCentre && srcW == 1 && srcH == 1) {
    const uint32_t e = Channel(src.At(srcX, srcY + maskOffset), 16);
    const uint32_t s = src.At(srcX, srcY);
    if (e == 255) return;
    if (e == 0) {
      FillRect32(dst, clip, PixelToColor(s), 0xFF);
      return;
    }
    const uint32_t m = e | (e << 8) | (e << 16);
    for (int y = clip.Top; y < clip.Bottom; ++y) {
      uint32_t* d = dst.Row(y);
      for (int x = clip.Left; x < clip.Right; ++x) d[x] = (d[x] & 0xFF000000) | MaskRulePixel(d[x], s, m);
    }
    return;
  }
  // Image and mask pieces scaled to the destination size; only the part
  // that lands inside the target is computed.
  const bool smooth = ((dstW < srcW && dstH == srcH) || (dstW == srcW && dstH < srcH) || isCentre) && dstW > 1 &&
                      dstH > 1;
  // window is the clip in the piece's own destination coordinates, where (0, 0) is (dstX, dstY).
  const TRect window = OffsetRect(clip, -dstX, -dstY);
  TBitmap32 image, mask;
  for (int part = 0; part < 2; ++part) {
    TBitmap32& out = part == 0 ? image : mask;
    // Part 0 reads the image rows and part 1 the mask rows, maskOffset lower.
    const int top = srcY + (part == 0 ? 0 : maskOffset);
    if (smooth) {
      // A piece 1 pixel wide or high is widened to 2 by repeating it; its
      // missing pixels repeat the nearest existing ones.
      if (int64_t(srcW) * srcH > (int64_t(1) << 22)) return;
      TBitmap32 piece(std::max(srcW, 2), std::max(srcH, 2));
      const int dy = top - srcY;
      for (int y = 0; y < piece.Height(); ++y) {
        // min repeats the last row of a 1-high piece. The clamp to avail keeps every read on an
        // existing pixel. dy moves the read down to the mask rows for part 1.
        const int sy = std::clamp(srcY + std::min(y, srcH - 1), avail.Top, avail.Bottom - 1) + dy;
        for (int x = 0; x < piece.Width(); ++x)
          piece.SetPixel(x, y, src.At(std::clamp(srcX + std::min(x, srcW - 1), avail.Left, avail.Right - 1), sy));
      }
      // Filter 6 is always used here, and only the window is resampled.
      ResampleWindow(TPixelView(piece), dstW, dstH, 6, window, out);
    } else {
      out.SetSize(window.Width(), window.Height());
      // Shifting the whole destination rectangle by the window's corner makes the window land at
      // out's origin.
      StretchCopy(TPixelView(out), OffsetRect(Rect(0, 0, dstW, dstH), -window.Left, -window.Top), src,
                  Rect(srcX, top, srcX + srcW, top + srcH));
    }
  }
  // The scanlines are shifted by -clip.Left, so s, m and d are all indexed by the same x. Every
  // written pixel becomes opaque.
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    uint32_t* d = dst.Row(y);
    const uint32_t* s = image.ScanLine(y - clip.Top) - clip.Left;
    const uint32_t* m = mask.ScanLine(y - clip.Top) - clip.Left;
    for (int x = clip.Left; x < clip.Right; ++x) d[x] = MaskRulePixel(d[x], s[x], m[x]) | 0xFF000000;
  }
}

namespace {

// The nine pieces of a border mask around r: corners through `corner`
// (x, y, piece, source, mask offset, masked), sides and centre tiled or
// stretched here. imageCount is the count of state cells used.
template <typename Corner>
void DrawBorderPieces(const TPixelView& bmp, const TRect& r, int state, const TsMaskData& mask, int imageCount,
                      bool withCentre, Corner&& corner) {
  // Too small an r, no manager, or an empty bitmap draws nothing.
  if (r.Width() < 2 || r.Height() < 2 || !mask.Manager || bmp.Empty()) return;
  const TPixelView src = MaskSource(mask);
  const int rw = std::max(0, mask.R.Width());
  // w is one state cell's width. Example: R 90 wide with ImageCount 3 gives 30, and an ImageCount
  // of 0 or less gives 0, which ends the call.
  const int w = imageCount <= 0 ? 0 : imageCount == 1 ? rw : rw / imageCount, h = ImageHeight(mask);
  if (src.Empty() || w <= 0 || h <= 0) return;
  // Pieces that do not fit give up half the excess each, the right and
  // bottom one pixel more when it is odd.
  int l = std::max<int>(mask.WL, 0), rr = std::max<int>(mask.WR, 0);
  int t = std::max<int>(mask.WT, 0), b = std::max<int>(mask.WB, 0);
  // Example: r width 10 with l 8 and rr 7 gives d 5, l = 8 - 2 = 6 and rr = 7 - 2 - 1 = 4, which
  // adds up to 10.
  if (r.Width() < l + rr) {
    const int d = l + rr - r.Width();
    l = std::max(0, l - d / 2);
    rr = std::max(0, rr - d / 2 - (d & 1));
  }
  if (r.Height() < t + b) {
    const int d = t + b - r.Height();
    t = std::max(0, t - d / 2);
    b = std::max(0, b - d / 2 - (d & 1));
  }
  const int s = ClampState(state, imageCount);
  // cw and ch are the middle parts of the source cell, taken from the widths after shrinking.
  const int cw = w - l - rr, ch = h - t - b;
  if (cw < 0 || ch < 0) return;
  // The state picks a cell along R. Example: state 2 with w 30 starts 60 pixels right of R.Left.
  const int ox = mask.R.Left + s * w, oy = mask.R.Top;
  const bool masked = mask.MaskType != 0;
  const int maskOffset = masked ? h : 0;
  const bool stretch = (mask.DrawMode & dmStretchSides) != 0;
  // Tiled sides and centre use this default ci with compose false, so only corners ever compose.
  const TCacheInfo none;

  auto cornerPiece = [&](int x, int y, const TRect& piece) {
    if (!piece.IsEmpty()) corner(x, y, piece, src, maskOffset, masked);
  };
  auto middle = [&](const TRect& area, const TRect& piece, bool isCentre) {
    if (area.IsEmpty() || piece.IsEmpty()) return;
    if (stretch) {
      if (masked)
        StretchMasked(area.Left, area.Top, area.Width(), area.Height(), isCentre, maskOffset, src, piece.Left,
                      piece.Top, piece.Width(), piece.Height(), bmp);
      else
        StretchCopy(bmp, area, src, piece);
      return;
    }
    // Tiling is limited to the bitmap's bounds, so only visible copies are drawn.
    TilePiece(area, piece, bmp.Bounds(), [&](int x, int y, const TRect& p) {
      if (masked)
        CopyMasked(bmp, x, y, src, p, maskOffset, false, none);
      else
        CopyRect32(bmp, x, y, src, p);
    });
  };

  // The order is: top-left corner, left side, top side, bottom-left, bottom side, bottom-right,
  // top-right, right side, then the centre. Later pieces draw over earlier ones wherever they
  // meet.
  cornerPiece(r.Left, r.Top, Rect(ox, oy, ox + l, oy + t));
  middle(Rect(r.Left, r.Top + t, r.Left + l, r.Bottom - b), Rect(ox, oy + t, ox + l, oy + t + ch), false);
  middle(Rect(r.Left + l, r.Top, r.Right - rr, r.Top + t), Rect(ox + l, oy, ox + l + cw, oy + t), false);
  cornerPiece(r.Left, r.Bottom - b, Rect(ox, oy + h - b, ox + l, oy + h));
  middle(Rect(r.Left + l, r.Bottom - b, r.Right - rr, r.Bottom), Rect(ox + l, oy + h - b, ox + l + cw, oy + h), false);
  cornerPiece(r.Right - rr, r.Bottom - b, Rect(ox + w - rr, oy + h - b, ox + w, oy + h));
  cornerPiece(r.Right - rr, r.Top, Rect(ox + w - rr, oy, ox + w, oy + t));
  middle(Rect(r.Right - rr, r.Top + t, r.Right, r.Bottom - b), Rect(ox + w - rr, oy + t, ox + w, oy + t + ch), false);
  if (withCentre)
    middle(Rect(r.Left + l, r.Top + t, r.Right - rr, r.Bottom - b), Rect(ox + l, oy + t, ox + l + cw, oy + t + ch),
           true);
}

}  // namespace

void DrawBorder(const TPixelView& bmp, const TRect& r, bool updateCorners, int state, const TsMaskData& mask,
                const TCacheInfo& ci) {
  // In state 0 a hot-only border is not drawn.
  if (state == 0 && (mask.DrawMode & dmHotOnly)) return;
  // compose applies only to the corner callback, since sides and centre go through the tiled or
  // stretched path.
  const bool compose = updateCorners && mask.CornerType > 0;
  DrawBorderPieces(bmp, r, state, mask, mask.ImageCount, (mask.DrawMode & dmDrawCentre) != 0,
                   [&](int x, int y, const TRect& piece, const TPixelView& src, int maskOffset, bool masked) {
                     // Masked corners use the mask rule, and unmasked ones are copied with their
                     // key pixels.
                     if (masked)
                       CopyMasked(bmp, x, y, src, piece, maskOffset, compose, ci);
                     else
                       CopyKeyed(bmp, x, y, src, piece, compose, ci);
                   });
}

void DrawBorderCutRegion(const TPixelView& bmp, std::vector<TRegionCut>& cuts, bool filling, int state,
                         const TsMaskData& mask) {
  if (mask.MaskType == 0) return;  // the mask rule needs a mask part
  const bool centre = filling && (mask.DrawMode & dmDrawCentre);
  // The border covers the whole bitmap, and an ImageCount under 1 is taken as one cell.
  DrawBorderPieces(bmp, bmp.Bounds(), state, mask, std::max<int>(mask.ImageCount, 1), centre,
                   [&](int x, int y, const TRect& piece, const TPixelView& src, int maskOffset, bool) {
                     CopyMasked(bmp, x, y, src, piece, maskOffset, false, TCacheInfo());
                     // Runs of key pixels leave the window's shape.
                     const TCopyClip c = ClipCopy(bmp, x, y, src, piece);
                     for (int row = 0; row < c.H; ++row) {
                       const uint32_t* s = src.Row(c.SrcY + row) + c.SrcX;
                       // rowEnd is the unclipped right edge of the piece in the destination.
                       const int rowEnd = x + piece.Width();
                       for (int i = 0; i < c.W;) {
                         if (s[i] != KeyPixel) {
                           ++i;
                           continue;
                         }
                         int j = i;
                         while (j < c.W && s[j] == KeyPixel) ++j;
                         const int x0 = c.DstX + i, x1 = c.DstX + j;
                         // Example: a piece at x 0, 6 wide, with key pixels at 3..5 gives the run
                         // 3..6, which reaches rowEnd, so Xor is false and the run is subtracted.
                         cuts.push_back({Rect(x0, c.DstY + row, x1, c.DstY + row + 1), x1 != rowEnd});
                         i = j;
                       }
                     }
                   });
}

void DrawMaskImage(const TPixelView& bmp, TPoint pos, int state, const TCacheInfo& ci, const TsMaskData& mask,
                   int mode) {
  const int w = ImageWidth(mask), h = ImageHeight(mask);
  if (w <= 0 || h <= 0 || bmp.Empty()) return;
  // The state picks the cell across R, w pixels per state.
  const int sx = mask.R.Left + w * ClampState(state, mask.ImageCount);
  const TRect cell = Rect(sx, mask.R.Top, sx + w, mask.R.Top + h);
  const TPixelView src = MaskSource(mask);
  // With its own bitmap, R must lie wholly inside the source. Without one, a manager and at least
  // one image are needed.
  if (mask.Bmp) {
    const TRect in = IntersectRect(mask.R, src.Bounds());
    if (in.IsEmpty() || !(in == mask.R)) return;
  } else if (!mask.Manager || mask.ImageCount == 0) {
    return;
  }
  if (src.Empty()) return;
  if (mask.MaskType > 0) {
    // Glyph masked copy; modes other than 1 draw fainter.
    const TCopyClip c = ClipMaskedCopy(bmp, pos.X, pos.Y, src, cell, h);
    for (int row = 0; row < c.H; ++row) {
      uint32_t* d = bmp.Row(c.DstY + row) + c.DstX;
      const uint32_t* s = src.Row(c.SrcY + row) + c.SrcX;
      const uint32_t* m = src.Row(c.SrcY + row + h) + c.SrcX;
      for (int i = 0; i < c.W; ++i) {
        // Byte 16 of the mask decides what is skipped: key pixels and a value of 255 leave the
        // destination untouched.
        const uint32_t mr = Channel(m[i], 16);
        if (s[i] == KeyPixel || mr == 255) continue;
        uint32_t mm = m[i];
        // Fainter modes add 100 to each mask byte, capped at 255, so more of the destination shows
        // through.
        if (mode != 1)
          mm = std::min<uint32_t>(Channel(mm, 0) + 100, 255) | (std::min<uint32_t>(Channel(mm, 8) + 100, 255) << 8) |
               (std::min<uint32_t>(Channel(mm, 16) + 100, 255) << 16);
        const uint32_t a = d[i] >> 24;
        // Alpha rises toward 255 by the image's cover. Example: alpha 0 with mask 0 gives
        // (255*255) >> 8 = 254, and alpha 255 stays 255.
        d[i] = ((a + (((255 - a) * (255 - mr)) >> 8)) << 24) | MaskRulePixel(d[i], s[i], mm);
      }
    }
  } else if (mask.Bmp) {
    // A cell from the mask's own bitmap is copied keyed, without composing.
    CopyKeyed(bmp, pos.X, pos.Y, src, cell, false, TCacheInfo());
  } else if (mode == 1) {
    CopyKeyed(bmp, pos.X, pos.Y, src, cell, true, ci);
  } else {
    // Any mode other than 1 blends the keyed cell at 50.
    BlendBitmapKeyed(bmp, pos.X, pos.Y, KeyPixel, 50, cell, src);
  }
}

void UpdateCornerPixels(const TPixelView& cache, const TsMaskData& mask, int state, int corners, const TCacheInfo& ci) {
  if (cache.Empty() || !mask.Manager) return;
  const TPixelView src = MaskSource(mask);
  if (src.Empty()) return;
  TRect r = mask.R;
  int count = mask.ImageCount, maskType = mask.MaskType;
  // A picture with no cell count is taken as three cells with a mask part, laid out over its whole
  // bounds.
  if (mask.Bmp && count == 0) {  // a whole picture of three cells with a mask part
    r = src.Bounds();
    count = 3;
    maskType = 1;
  }
  // A scratch TsMaskData carries the adjusted geometry so ImageWidth and ImageHeight give the cell
  // size.
  TsMaskData geometry;
  geometry.R = r;
  geometry.ImageCount = int16_t(count);
  geometry.MaskType = int16_t(maskType);
  const int w = ImageWidth(geometry), h = ImageHeight(geometry);
  if (w <= 0 || h <= 0) return;
  const int ox = r.Left + w * ClampState(state, count), oy = r.Top;
  const int wl = std::max<int>(mask.WL, 0), wt = std::max<int>(mask.WT, 0);
  const int wr = std::max<int>(mask.WR, 0), wb = std::max<int>(mask.WB, 0);
  const int cw = cache.Width, chh = cache.Height;
  struct TCorner {
    int Flag, W, H, ImgX, ImgY, CacheX, CacheY;
  };
  // Each corner's image area is taken from the cell's matching corner, and it lands on the
  // matching corner of the cache.
  const TCorner list[] = {{crTopLeft, wl, wt, ox, oy, 0, 0},
                          {crBottomLeft, wl, wb, ox, oy + h - wb, 0, chh - wb},
                          {crBottomRight, wr, wb, ox + w - wr, oy + h - wb, cw - wr, chh - wb},
                          {crTopRight, wr, wt, ox + w - wr, oy, cw - wr, 0}};
  for (const TCorner& k : list) {
    if (!(corners & k.Flag)) continue;
    const TCopyClip c = ClipCopy(cache, k.CacheX, k.CacheY, src, Rect(k.ImgX, k.ImgY, k.ImgX + k.W, k.ImgY + k.H));
    for (int row = 0; row < c.H; ++row) {
      uint32_t* d = cache.Row(c.DstY + row) + c.DstX;
      const uint32_t* s = src.Row(c.SrcY + row) + c.SrcX;
      for (int i = 0; i < c.W; ++i) {
        // Only key pixels are touched. Other cache pixels keep what the border drew.
        if (s[i] != KeyPixel) continue;
        uint32_t bg;
        if (ci.Ready) {
          // A background pixel is written opaque, and a pixel outside ci.Bmp is left unchanged.
          if (BackgroundPixel(ci, c.DstX + i, c.DstY + row, bg)) d[i] = bg | 0xFF000000;
        } else if (FillPixel(ci, bg)) {
          d[i] = bg;
        }
      }
    }
  }
}
