/*
 * Composites captions, glows and button glyphs onto 32-bit pixel views. The glow path runs in
 * order: TextGlow renders text into a mask the caller keeps, and BlurMask8 blurs it with a
 * separable Gaussian. BlurKernel builds that Gaussian, BlurRow blurs each row in place, then
 * BlurColumns blurs the columns from a snapshot. WriteTextPass renders each caption pass into a
 * temporary white bitmap and mixes the pass colour into the target. The look builders only produce
 * pass lists for other drawing code. PaintButtonGlyph keys the glyph strip through KeyedGlyph and
 * hands the cell to DrawAlphaImage or DrawGlyph.
 */
#include "paint/sGlyphUtils.h"

#include "paint/sGraphUtils.h"
#include "skin/acSkinColors.h"
#include "skin/acSkinModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Shift 0, 8 and 16 give the three colour bytes and shift 24 gives the alpha byte.
inline uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// Taps of the glow blur: weights x 65536, summing to exactly 65536.
std::vector<int32_t> BlurKernel(int radius) {
  // Samples exp(-d²/2) at offsets -100..100 around index 100, with d = offset / radius. No kernel
  // ever reaches further than 100 taps on each side.
  float k[201];
  float sum = 0;
  for (int i = 0; i <= 200; ++i) {
    const float d = float(i - 100) / float(radius);
    k[i] = std::exp(-d * d / 2);
    sum += k[i];
  }
  for (float& v : k) v /= sum;
  // Cut the tails while what they hold stays under 1/510.
  int j = 100;
  float t = 0;
  // Walks in from offset 100, adding both symmetric tail samples to t and narrowing j, until t
  // reaches 1/510 or j is 1. Traced for radius 1, the loop stops at j = 2, giving five taps.
  while (t < 1.0f / 510 && j > 1) {
    t += 2 * k[100 + j];
    --j;
  }
  float cut = 0;
  // The mass kept after the cut. Dividing each tap by it makes the kept taps sum to 1 again.
  for (int i = 100 - j; i <= 100 + j; ++i) cut += k[i];
  std::vector<int32_t> taps(size_t(2 * j + 1));
  int32_t total = 0;
  for (int i = 0; i <= 2 * j; ++i) {
    taps[size_t(i)] = int32_t(std::lround(double(k[100 - j + i]) / cut * 65536));
    total += taps[size_t(i)];
  }
  // The rounding residue goes to the centre tap so the taps total exactly 65536. A flat 255 area
  // then sums to 255 x 65536, and shifting right by 16 gives back 255.
  taps[size_t(j)] += 65536 - total;
  return taps;
}

// acc[x] += t x s[x] along a row (the compiler vectorises it).
inline void AddTap(int32_t* acc, const uint8_t* s, int n, int32_t t) {
  // The largest product is 65536 x 255. Since the taps sum to 65536, a full sum stays within 255 x
  // 65536 and fits int32.
  for (int x = 0; x < n; ++x) acc[x] += t * s[x];
}
// The sums of 16.16 taps back to bytes.
inline void StoreSums(uint8_t* d, const int32_t* acc, int n) {
  // The shift drops the 16 fraction bits. The clamp keeps the result within a byte.
  for (int x = 0; x < n; ++x) d[x] = uint8_t(std::clamp(acc[x] >> 16, 0, 255));
}

// One row convolved in place. `line` holds its samples with j edge copies on
// each side, so the taps need no bounds test.
void BlurRow(uint8_t* p, int n, const std::vector<int32_t>& taps, std::vector<uint8_t>& line,
             std::vector<int32_t>& acc) {
  const int j = int(taps.size() / 2);
  line.resize(size_t(n + 2 * j));
  // Edge replication reads p[0] and p[n - 1], so n must be at least 1. BlurMask8 guarantees this
  // by returning early on an empty mask.
  std::fill_n(line.begin(), j, p[0]);
  std::copy_n(p, n, line.begin() + j);
  std::fill_n(line.begin() + j + n, j, p[n - 1]);
  acc.assign(size_t(n), 0);  // each sum at most 255 x 65536
  // Tap k reads line starting at offset k, so output x sums samples x - j .. x + j of the row.
  for (int k = 0; k <= 2 * j; ++k) AddTap(acc.data(), line.data() + k, n, taps[size_t(k)]);
  // The results are written back over p only after every read has gone through the copy in line,
  // so blurring in place is sound.
  StoreSums(p, acc.data(), n);
}

// The columns convolved a whole row at a time, samples beyond the top and
// bottom taking the edge rows: every tap runs along a row, as in BlurRow.
void BlurColumns(TCoverage8& mask, const std::vector<int32_t>& taps) {
  const int w = mask.Width(), h = mask.Height(), j = int(taps.size() / 2);
  // A snapshot is needed because rows are overwritten top-down while later rows still read earlier
  // ones. It copies w x h bytes from row 0, so it expects the mask's rows to lie back to back with
  // a stride equal to the width.
  const std::vector<uint8_t> src(mask.Row(0), mask.Row(0) + size_t(w) * size_t(h));
  std::vector<int32_t> acc(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    std::fill(acc.begin(), acc.end(), 0);
    for (int k = 0; k <= 2 * j; ++k)
      AddTap(acc.data(), src.data() + size_t(std::clamp(y + k - j, 0, h - 1)) * size_t(w), w, taps[size_t(k)]);
    StoreSums(mask.Row(y), acc.data(), w);
  }
}

// Red and blue are blended in one multiply and green in another. The alpha byte of the result is
// 0, so callers OR in their own alpha. For example, s = 255, d = 0, a = 128 gives 127 per channel.
inline uint32_t BlendByAlpha(uint32_t d, uint32_t s, uint32_t a) {
  // ((s - d) x a + d x 256) >> 8 == (s x a + d x (256 - a)) >> 8
  const uint32_t na = 256 - a;
  return ((((s & 0xFF00FF) * a + (d & 0xFF00FF) * na) >> 8) & 0xFF00FF) |
         ((((s & 0xFF00) * a + (d & 0xFF00) * na) >> 8) & 0xFF00);
}

// Source and destination rectangles of an image copy, cut to both views.
TCopyClip ClipImage(const TRect& dstRect, const TRect& srcRect, const TPixelView& dst, const TPixelView& src) {
  // Both rectangles are trimmed to the smaller width and height from their own top-left corners.
  // ClipCopy then cuts the result to the two views.
  const int w = std::min(dstRect.Width(), srcRect.Width()), h = std::min(dstRect.Height(), srcRect.Height());
  if (w <= 0 || h <= 0) return TCopyClip();
  return ClipCopy(dst, dstRect.Left, dstRect.Top, src, Rect(srcRect.Left, srcRect.Top, srcRect.Left + w, srcRect.Top + h));
}

// Maps a destination position into the cache bitmap through ci's offset. When the bitmap is empty
// or the point falls outside it, out is left untouched and the function returns false.
inline bool Background(const TCacheInfo& ci, int x, int y, uint32_t& out) {
  const int bx = x + ci.X, by = y + ci.Y;
  if (ci.Bmp.Empty() || bx < 0 || by < 0 || bx >= ci.Bmp.Width || by >= ci.Bmp.Height) return false;
  out = ci.Bmp.At(bx, by);
  return true;
}

}  // namespace

void BlurMask8(TCoverage8& mask, int radius) {
  // A radius of 0 or less, or an empty mask, is a no-op. The line and acc buffers are shared by
  // every row so they are allocated once.
  if (radius <= 0 || mask.Empty()) return;
  const std::vector<int32_t> taps = BlurKernel(radius);
  std::vector<uint8_t> line;
  std::vector<int32_t> acc;
  for (int y = 0; y < mask.Height(); ++y) BlurRow(mask.Row(y), mask.Width(), taps, line, acc);
  BlurColumns(mask, taps);
}

void TextGlow(const TPixelView& bmp, const TRect& r, TCoverage8& glowMask, TColor color, int size, int sides,
              const TMaskTextRenderer& render) {
  if (bmp.Empty() || r.IsEmpty()) return;
  // A negative size is treated as 0. The margin is then 4 and BlurMask8 leaves the mask unblurred.
  size = std::max(size, 0);
  const TRect r1 = OffsetRect(r, 1, 1);
  const int m = size + 4;
  const int w2 = r1.Width() + 2 * m, h2 = r1.Height() + 2 * m;
  // A glow box wholly outside the bitmap shows nothing: no mask is made for it.
  if (IntersectRect(Rect(r1.Left - m, r1.Top - m, r1.Right + m, r1.Bottom + m), bmp.Bounds()).IsEmpty()) return;
  // The mask is rebuilt only when its size differs. If the text changes but the size stays the
  // same, the old mask is reused.
  if (glowMask.Width() != w2 || glowMask.Height() != h2) {
    // The mask is filled with 255 (white), which means no coverage. The renderer then darkens it
    // where text falls.
    glowMask.SetSize(w2, h2, 255);
    if (glowMask.Empty()) return;
    const TRect at = Rect(m, m, m + r1.Width(), m + r1.Height());
    if (render) {
      // Each flagged side adds a copy of the text shifted one pixel that way, which widens the
      // glow on that side.
      if (sides & gsLeft) render(glowMask, OffsetRect(at, -1, 0));
      if (sides & gsTop) render(glowMask, OffsetRect(at, 0, -1));
      if (sides & gsRight) render(glowMask, OffsetRect(at, 1, 0));
      if (sides & gsBottom) render(glowMask, OffsetRect(at, 0, 1));
      render(glowMask, at);
    }
    BlurMask8(glowMask, size);
  }
  const int glow[3] = {int(Channel(ColorToPixel(color), 0)), int(Channel(ColorToPixel(color), 8)),
                       int(Channel(ColorToPixel(color), 16))};
  for (int y = 0; y < glowMask.Height(); ++y) {
    const int ty = r1.Top + y - m;
    if (ty < 0 || ty >= bmp.Height) continue;
    const uint8_t* mv = glowMask.Row(y);
    uint32_t* d = bmp.Row(ty);
    for (int x = 0; x < glowMask.Width(); ++x) {
      const int tx = r1.Left + x - m, v = mv[x];
      // A value of 255 means no glow reaches this pixel, and pixels outside the bitmap are
      // skipped.
      if (v == 255 || tx < 0 || tx >= bmp.Width) continue;
      const uint32_t p = d[tx];
      uint32_t out = 0;
      for (int c = 0; c < 3; ++c) {
        // glow + (c - glow) x v div 255, truncating toward zero
        const int ch = int(Channel(p, c * 8));
        // v = 0 gives the glow colour and v = 255 keeps the pixel's colour. For example, glow 200,
        // channel 0, v 128 gives 200 - 25600 / 255 = 100.
        out |= uint32_t(glow[c] + (ch - glow[c]) * v / 255) << (c * 8);
      }
      const uint32_t a = p >> 24;
      // Alpha rises toward 255 as coverage grows. For example, a = 0 with v = 0 gives 255, and a =
      // 100 with v = 128 gives 100 + 155 x 127 / 255 = 177.
      d[tx] = out | ((a + (255 - a) * uint32_t(255 - v) / 255) << 24);
    }
  }
}

void WriteTextPass(const TPixelView& bmp, const TRect& r, TColor color, const TTextRenderer& render) {
  if (bmp.Empty() || r.IsEmpty() || !render) return;
  TBitmap32 temp = CreateBmp32(r.Width(), r.Height());
  if (temp.Empty()) return;
  render(TPixelView(temp), temp.Width() ? Rect(0, 0, temp.Width(), temp.Height()) : TRect());
  const uint32_t k = ColorToPixel(color);
  for (int y = 0; y < temp.Height(); ++y) {
    const int ty = r.Top + y;
    if (ty < 0 || ty >= bmp.Height) continue;
    const uint32_t* t = temp.ScanLine(y);
    uint32_t* d = bmp.Row(ty);
    for (int x = 0; x < temp.Width(); ++x) {
      const int tx = r.Left + x;
      // Pure white, compared on colour bytes only, is background and is skipped.
      if ((t[x] & 0xFFFFFF) == 0xFFFFFF || tx < 0 || tx >= bmp.Width) continue;
      uint32_t out = 0xFF000000;
      for (int c = 0; c < 24; c += 8) {
        // ((target - colour) x t + colour x 256) >> 8
        const uint32_t tc = Channel(t[x], c);
        // A picture channel of 0 (black text) gives the pass colour exactly. For example, d = 100,
        // colour 200, t = 128 gives (12800 + 25600) >> 8 = 150.
        out |= ((Channel(d[tx], c) * tc + Channel(k, c) * (256 - tc)) >> 8) << c;
      }
      d[tx] = out;
    }
  }
}

namespace {

// A font colour's outlines, each with the way it moves the caption.
struct TOutline {
  // A pointer to member that selects which of the font colour's fields this outline reads.
  TColor TsFontColor::*Color;
  int Dx, Dy;
};
// The order left, top, right, bottom fixes the order in which outline passes are drawn.
constexpr TOutline Outlines[] = {
    {&TsFontColor::Left, -1, 0}, {&TsFontColor::Top, 0, -1}, {&TsFontColor::Right, 1, 0}, {&TsFontColor::Bottom, 0, 1}};

// The outlines that are given, then the main colour drawn unclipped.
void AddOutlinedPasses(TacTextLook& look, const TsFontColor& fc, int hueOffset, int saturation) {
  // Outlines set to NoColor add no pass. The main colour pass is always added last and is the only
  // pass flagged acDT_NOCLIP.
  for (const TOutline& o : Outlines)
    if (fc.*o.Color != NoColor)
      look.Passes.push_back({ShiftedColor(fc.*o.Color, hueOffset, saturation), o.Dx, o.Dy, 0});
  look.Passes.push_back({ShiftedColor(fc.Color, hueOffset, saturation), 0, 0, acDT_NOCLIP});
}

}  // namespace

void WriteText32(const TPixelView& bmp, bool enabled, const TacSkinModel* model, bool state, int skinIndex,
                 const TRect& r, TColor fontColor, const TTextRenderer& render) {
  // Without a model or a valid section, the caller's colour is used for a single pass.
  if (!model || !model->IsValidSkinIndex(skinIndex)) {
    WriteTextPass(bmp, r, fontColor, render);
    return;
  }
  const TsGeneralData& gd = model->gd[size_t(skinIndex)];
  // The second state's colours apply only when state is set and the section has more than one
  // state.
  const TsFontColor& fc = gd.Props[state && gd.States > 1 ? 1 : 0].FontColor;
  // Outline passes are drawn only for enabled text.
  if (enabled)
    for (const TOutline& o : Outlines)
      if (fc.*o.Color != NoColor) WriteTextPass(bmp, OffsetRect(r, o.Dx, o.Dy), fc.*o.Color, render);
  WriteTextPass(bmp, r, fc.Color, render);
}

TacTextLook CaptionTextLook(const TacSkinModel* model, int section, bool skinned, bool enabled, bool state,
                            TColor canvasColor, int hueOffset, int saturation) {
  TacTextLook look;
  // The unskinned path never reads the model.
  if (!skinned) {
    if (enabled) {
      look.Passes.push_back({canvasColor, 0, 0, 0});
    } else {
      look.Passes.push_back({acBtnHighlight, 1, 1, 0});
      look.Passes.push_back({acBtnShadow, 0, 0, 0});
    }
    return look;
  }
  if (!model || !model->IsValidSkinIndex(section)) {
    look.Passes.push_back({canvasColor, 0, 0, 0});
    return look;
  }
  const auto shift = [&](TColor c) { return ShiftedColor(c, hueOffset, saturation); };
  const TsGeneralData& gd = model->gd[size_t(section)];
  const TsGenState& props = gd.Props[size_t(PropsIndex(state ? 1 : 0, gd.States))];
  // With GlowSize 0, the look keeps its default of no glow.
  if (props.GlowSize != 0) {
    look.GlowColor = shift(props.GlowColor);
    look.GlowSize = props.GlowSize;
  }
  if (enabled)
    AddOutlinedPasses(look, props.FontColor, hueOffset, saturation);
  else
    look.Passes.push_back({shift(MixColors(gd.FontColor.Color, model->GetGlobalColor(), 40)), 0, 0, 0});
  return look;
}

TacTextLook IndexTextLook(const TacSkinModel* model, int section, bool enabled, int state, TColor canvasColor) {
  TacTextLook look;
  if (!model || !model->IsValidSkinIndex(section)) {
    look.Passes.push_back({canvasColor, 0, 0, 0});
    return look;
  }
  const TsGeneralData& gd = model->gd[size_t(section)];
  if (enabled)
    AddOutlinedPasses(look, gd.Props[size_t(PropsIndex(std::clamp(state, 0, 1), gd.States))].FontColor, 0, 0);
  else
    look.Passes.push_back({MixColors(gd.Props[0].FontColor.Color, gd.Color, 40), 0, 0, 0});
  return look;
}

void CopyTransparent(const TPixelView& dst, const TPixelView& src, int x, uint32_t transparent, int y) {
  const TCopyClip c = ClipCopy(dst, x, y, src, src.Bounds());
  // Only the colour bytes are compared, because a 24-bit source's alpha byte carries no meaning.
  const uint32_t key = transparent & 0xFFFFFF;
  for (int row = 0; row < c.H; ++row) {
    uint32_t* d = dst.Row(c.DstY + row) + c.DstX;
    const uint32_t* s = src.Row(c.SrcY + row) + c.SrcX;
    for (int i = 0; i < c.W; ++i)
      if ((s[i] & 0xFFFFFF) != key) d[i] = s[i] | 0xFF000000;
  }
}

void DrawGlyph(const TPixelView& glyph, bool fourBit, const TPixelView& dst, const TRect& r, int index, int blend,
               int glyphState, unsigned disabledKind, bool enabled, int numGlyphs) {
  if (glyph.Empty() || dst.Empty() || numGlyphs < 1) return;
  // Cells are the strip width divided evenly, so leftover columns go unused. For example, a
  // 50-pixel strip of 3 glyphs gives 16-pixel cells and 2 spare columns.
  const int cw = glyph.Width / numGlyphs, ch = glyph.Height;
  if (cw <= 0) return;
  // Points into the glyph's own pixels at the cell's column offset, keeping the glyph's stride.
  auto cellView = [&](int i) { return TPixelView(glyph.Row(0) + i * cw, cw, ch, glyph.Stride); };
  if (numGlyphs == 1) {
    // A private copy: greying must not change the caller's glyph.
    TBitmap32 copy(cw, ch);
    for (int y = 0; y < ch; ++y) std::copy_n(glyph.Row(y), cw, copy.ScanLine(y));
    const TPixelView cv(copy);
    // The key is the bottom-left pixel of the glyph.
    const uint32_t transparent = copy.Pixel(0, ch - 1);
    if (enabled) {
      // A plain keyed copy is used unless the state is 0 and a blend of at least 1 is asked for.
      if (glyphState != 0 || blend < 1)
        CopyTransparent(dst, cv, r.Left, transparent, r.Top);
      else
        BlendBitmapKeyed(dst, r.Left, r.Top, KeyPixel, blend, cv.Bounds(), cv);
      return;
    }
    // Greying happens before blending or copying, so what is drawn is the grey version.
    if (disabledKind & dgGrayed) GrayBitmapKeyed(cv, transparent);
    if (disabledKind & dgBlended)
      BlendBitmapKeyed(dst, r.Left, r.Top, transparent, 50, cv.Bounds(), cv);
    else
      CopyTransparent(dst, cv, r.Left, transparent, r.Top);
    return;
  }
  int cell = 0;
  if (enabled) {
    switch (glyphState) {
      // The hot state uses cell 1, or cell 0 for a 4-bit glyph.
      case 1: cell = fourBit ? 0 : 1; break;
      case 2:
        // For a 3-cell strip, index 0 gives cell 2. Index 1 gives cell 3, which is out of range,
        // so it falls back to cell 1.
        cell = index + 2;
        if (index < 0 || cell >= numGlyphs) cell = fourBit ? 0 : std::min(1, numGlyphs - 1);
        break;
      // With 3 cells this picks cell 2, and with 4 or more it picks cell 3.
      case 3: cell = numGlyphs >= 3 ? std::min(3, numGlyphs - 1) : 0; break;
      default: cell = 0; break;
    }
  }
  // Disabled text in state 0 with a blend draws the first cell blended. Any other disabled case
  // keeps cell 0 and uses a keyed copy.
  if (!enabled && glyphState == 0 && blend > 0) {
    const TPixelView first = cellView(0);
    BlendBitmapKeyed(dst, r.Left, r.Top, KeyPixel, blend, first.Bounds(), first);
    return;
  }
  const TPixelView cv = cellView(cell);
  // The key is the bottom-left pixel of the cell drawn. A disabled glyph reads it from cell 0.
  const uint32_t transparent = (enabled ? cv : cellView(0)).At(0, ch - 1);
  CopyTransparent(dst, cv, r.Left, transparent, r.Top);
}

void DrawAlphaImage(const TRect& dstRect, const TRect& srcRect, const TPixelView& dst, bool reflection, int blend,
                    TColor color, bool fillKey, const TCacheInfo& ci, const TPixelView& src) {
  const TCopyClip c = ClipImage(dstRect, srcRect, dst, src);
  if (c.Empty()) return;
  // keep is the share, in percent, of each source pixel's alpha that is applied. For example,
  // alpha 200 with blend 25 gives 200 x 75 / 100 = 150.
  const uint32_t keep = uint32_t(100 - ClampPercent(blend));
  const bool tint = color != NoTint;
  const uint32_t k = ColorToPixel(color);
  // The source pixel as drawn: greyed and coloured when a colour is given.
  auto shade = [&](uint32_t s) {
    if (!tint) return s;
    // round((r + g + b) / 3 x colour / 255)
    const uint32_t sum = Channel(s, 0) + Channel(s, 8) + Channel(s, 16);
    uint32_t out = s & 0xFF000000;
    // Each channel is round(sum x colour / 765), which is the pixel's grey level scaled by the
    // tint. White gives the tint exactly and black gives 0.
    for (int sh = 0; sh < 24; sh += 8) out |= std::min<uint32_t>(DivRoundHalfEven(sum * Channel(k, sh), 765), 255) << sh;
    return out;
  };
  auto put = [&](uint32_t& d, uint32_t s, uint32_t a) {
    // The destination alpha becomes the larger of its own alpha and the applied alpha.
    d = BlendByAlpha(d, s, a) | (std::max(d >> 24, a) << 24);
  };
  for (int row = 0; row < c.H; ++row) {
    uint32_t* d = dst.Row(c.DstY + row) + c.DstX;
    const uint32_t* s = src.Row(c.SrcY + row) + c.SrcX;
    for (int i = 0; i < c.W; ++i) {
      uint32_t bg;
      // Key pixels are never blended. With fillKey and a ready cache, they take the cache's
      // background instead.
      if (s[i] == KeyPixel) {
        if (fillKey && ci.Ready && Background(ci, c.DstX + i, c.DstY + row, bg)) d[i] = bg;
        continue;
      }
      put(d[i], shade(s[i]), (s[i] >> 24) * keep / 100);
    }
  }
  if (!reflection) return;
  // The lower rows mirrored below, from half opacity fading to nothing.
  const int rh = std::min(c.H / 2, dst.Height - (c.DstY + c.H));
  for (int k2 = 0; k2 < rh; ++k2) {
    uint32_t* d = dst.Row(c.DstY + c.H + k2) + c.DstX;
    const uint32_t* s = src.Row(c.SrcY + c.H - 1 - k2) + c.SrcX;
    // fade / (2 x rh) runs from 1/2 down to 1 / (2 x rh). With rh = 10 that is 0.50, 0.45, … 0.05.
    const uint32_t fade = uint32_t(rh - k2);
    for (int i = 0; i < c.W; ++i)
      if (s[i] != KeyPixel) put(d[i], shade(s[i]), (s[i] >> 24) * keep / 100 * fade / uint32_t(2 * rh));
  }
}

void CopyAlpha32(const TRect& dstRect, const TRect& srcRect, const TPixelView& dst, bool fillKey, const TCacheInfo& ci,
                 const TPixelView& src) {
  const TCopyClip c = ClipImage(dstRect, srcRect, dst, src);
  for (int row = 0; row < c.H; ++row) {
    uint32_t* d = dst.Row(c.DstY + row) + c.DstX;
    const uint32_t* s = src.Row(c.SrcY + row) + c.SrcX;
    for (int i = 0; i < c.W; ++i) {
      const uint32_t sv = s[i];
      // Key pixels are treated specially only when the cache is ready. Otherwise they blend by
      // their own alpha like any other pixel.
      if (ci.Ready && sv == KeyPixel) {
        uint32_t bg;
        if (fillKey && Background(ci, c.DstX + i, c.DstY + row, bg)) d[i] = bg | 0xFF000000;
        continue;
      }
      const uint32_t a = sv >> 24, da = d[i] >> 24;
      // Alpha 0 leaves the destination alpha unchanged. For example, da = 128 with a = 128 gives
      // 128 + 128 x 127 / 255 = 191.
      d[i] = BlendByAlpha(d[i], sv, a) | ((a ? da + a * (255 - da) / 255 : da) << 24);
    }
  }
}

int TacImageList::Add(const TBitmap32& image) {
  // An empty picture or one of another size is rejected with -1. An accepted one is appended, so
  // its index is the new last position.
  if (image.Width() != FWidth || image.Height() != FHeight || image.Empty()) return -1;
  FImages.push_back(image);
  return Count() - 1;
}

const TBitmap32* TacImageList::Image(int index) const {
  return index >= 0 && index < Count() ? &FImages[size_t(index)] : nullptr;
}

TPoint TacButtonGlyph::GlyphSize() const {
  // A valid image index takes precedence over the strip. The strip's cell width divides by at
  // least 1.
  if (FromImages()) return Point(Images->Width(), Images->Height());
  if (Glyph.Empty()) return TPoint{};
  return Point(Glyph.Width() / std::max(NumGlyphs, 1), Glyph.Height());
}

namespace {

// The strip with its transparent colour (compared on red, green, blue) made
// KeyPixel and every other pixel opaque, so keyed routines and the alpha
// image routine read it alike.
TBitmap32 KeyedGlyph(const TBitmap32& glyph) {
  TBitmap32 out = glyph;
  // The key is the strip's bottom-left pixel, which is also the bottom-left pixel of the first
  // cell.
  const uint32_t key = glyph.Pixel(0, glyph.Height() - 1) & 0xFFFFFF;
  for (size_t i = 0; i < out.PixelCount(); ++i) {
    uint32_t& p = out.Bits()[i];
    p = (p & 0xFFFFFF) == key ? KeyPixel : p | 0xFF000000;
  }
  return out;
}

}  // namespace

void PaintButtonGlyph(const TPixelView& cache, const TRect& r, const TacButtonGlyph& g, int state, bool enabled) {
  const TPoint size = g.GlyphSize();
  if (cache.Empty() || size.X <= 0 || size.Y <= 0) return;
  // State 1 (hot) and state 2 (pressed) both count as hot.
  const bool hot = state == 1 || state == 2;
  const bool gray = enabled ? g.Grayed && !hot : (g.DisabledGlyphKind & dgGrayed) != 0;
  // Enabled glyphs blend only when not hot. Disabled glyphs blend at 50 only when dgBlended is
  // set.
  const int blend = enabled ? (hot ? 0 : ClampPercent(g.Blend)) : ((g.DisabledGlyphKind & dgBlended) ? 50 : 0);
  if (g.FromImages()) {
    TBitmap32 image = *g.Images->Image(g.ImageIndex);
    if (gray) GrayBitmap(TPixelView(image));
    DrawAlphaImage(Rect(r.Left, r.Top, r.Left + size.X, r.Top + size.Y), Rect(0, 0, size.X, size.Y), cache,
                   g.Reflected, blend, NoTint, false, TCacheInfo(), TPixelView(image));
    return;
  }
  // Keying first lets the grey routine and the cell drawers find transparency through KeyPixel.
  TBitmap32 strip = KeyedGlyph(g.Glyph);
  if (gray) GrayBitmapKeyed(TPixelView(strip), KeyPixel);
  const int cells = std::max(g.NumGlyphs, 1);
  if (g.Reflected) {
    // The cell of the state as an alpha image, drawn with its mirror below.
    const int cell = !enabled || cells == 1 ? 0 : (state == 2 && cells > 2 ? 2 : 0);
    const TPixelView sv(strip);
    DrawAlphaImage(Rect(r.Left, r.Top, r.Left + size.X, r.Top + size.Y),
                   Rect(cell * size.X, 0, (cell + 1) * size.X, size.Y), cache, true, blend, NoTint, false, TCacheInfo(),
                   sv);
    return;
  }
  // Pressed becomes glyph state 2, and with index 0 that picks cell 2 where the strip has one. The
  // disabled kind is passed only for a disabled glyph.
  DrawGlyph(TPixelView(strip), false, cache, r, 0, enabled ? blend : 0, state == 2 ? 2 : 0,
            enabled ? 0u : g.DisabledGlyphKind, enabled, cells);
}

void DrawArrow(const TPixelView& bmp, TColor color, const TRect& r, int direction) {
  const uint32_t p = ColorToPixel(color);
  // Points outside the bitmap are dropped, so an arrow near an edge is cut off rather than
  // refused.
  auto put = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < bmp.Width && y < bmp.Height) bmp.At(x, y) = p;
  };
  const int w = r.Width(), h = r.Height();
  if (direction == adDown) {
    const int x0 = r.Left + (w - 6) / 2 - 1, y0 = r.Top + (h - 3) / 2 - 1;
    // Row k covers x0 + k .. x0 + 3 and x0 + 4 .. x0 + 7 - k. That gives 8 pixels on row 0
    // narrowing to 2 on row 3: a triangle 8 wide and 4 tall.
    for (int k = 0; k <= 3; ++k)
      for (int j = k; j <= 3; ++j) {
        put(x0 + j, y0 + k);
        put(x0 + 7 - j, y0 + k);
      }
  } else if (direction == adRight) {
    const int x0 = r.Left + (w - 3) / 2, y0 = r.Top + (h - 6) / 2;
    // Column k covers y0 + k .. y0 + 6 - k. That gives 7 pixels in column 0 narrowing to 1 in
    // column 3: a right-pointing triangle 4 wide and 7 tall.
    for (int k = 0; k <= 3; ++k)
      for (int y = y0 + k; y <= y0 + 3; ++y) {
        put(x0 + k, y);
        put(x0 + k, y + 3 - k);
      }
  }
}

std::string CutText(const TTextWidth& width, const std::string& text, int maxWidth) {
  if (maxWidth <= 0) return std::string();
  // Without a width function, the text is returned uncut.
  if (!width || width(text) <= maxWidth) return text;
  std::string result = text;
  while (!result.empty()) {
    // Off the end goes one whole code point: its lead byte and continuations.
    size_t n = result.size() - 1;
    while (n > 0 && (uint8_t(result[n]) & 0xC0) == 0x80) --n;
    result.resize(n);
    // Each candidate is measured with its ellipsis, so the returned text fits including it.
    if (width(result + "...") <= maxWidth) break;
  }
  // When nothing fits, the result is empty with no ellipsis.
  return result.empty() ? result : result + "...";
}
