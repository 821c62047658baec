/*
 * Paints one skinned scroll bar, or the corner box between two bars, into a bitmap the size of
 * that area, with no window involved. SectionsOf picks the five skin sections (two track parts,
 * two arrows and the thumb) and three glyph images for the bar's kind from the model's constant
 * data. PaintScrollBar checks that the sections exist and that the bitmap matches the layout. It
 * then paints the pieces at the spans a TacBarLayout gives, dims a disabled bar and makes every
 * pixel opaque. SetPartStates turns the pressed and hovered parts into the 0/1/2 states the pieces
 * are painted in.
 */
#include "frames/acScrollPaint.h"

#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"
#include "paint/sSkinPaint.h"

#include <algorithm>

namespace {

// One painted piece: section, border mask, normal and hot texture.
struct TPiece {
  // Index is the skin section, Border its border mask, BG and HotBG its normal and hot textures;
  // Name is the section name handed on to the section painter.
  int Index, Border, BG, HotBG;
  const char* Name;
};

// Track1 is painted over the span before the thumb and Track2 over the span after it; the glyph
// fields are image indices, drawn only when the model accepts them as valid.
struct TBarSections {
  TPiece Track1, Track2, ArrowBefore, ArrowAfter, Thumb;
  int GlyphBefore, GlyphAfter, ThumbGlyph;
};

// sbVert gets the vertical set and any other kind the horizontal one, so a kind outside
// sbHorz/sbVert is painted as horizontal.
TBarSections SectionsOf(const TConstantSkinData& c, int kind) {
  if (kind == sbVert)
    return {{c.IndexScrollBar1V, c.MaskScrollBar1V, c.BGScrollBar1V, c.BGHotScrollBar1V, "SCROLLBAR1V"},
            {c.IndexScrollBar2V, c.MaskScrollBar2V, c.BGScrollBar2V, c.BGHotScrollBar2V, "SCROLLBAR2V"},
            {c.IndexScrollTop, c.MaskScrollTop, c.IndexBGScrollTop, c.IndexBGHotScrollTop, "SCROLLBTNTOP"},
            {c.IndexScrollBottom, c.MaskScrollBottom, c.IndexBGScrollBottom, c.IndexBGHotScrollBottom,
             "SCROLLBTNBOTTOM"},
            {c.IndexSliderVert, c.MaskSliderVert, c.ScrollSliderBGVert, c.ScrollSliderBGHotVert, "SCROLLSLIDERV"},
            c.MaskArrowTop,
            c.MaskArrowBottom,
            c.MaskSliderGlyphVert};
  return {{c.IndexScrollBar1H, c.MaskScrollBar1H, c.BGScrollBar1H, c.BGHotScrollBar1H, "SCROLLBAR1H"},
          {c.IndexScrollBar2H, c.MaskScrollBar2H, c.BGScrollBar2H, c.BGHotScrollBar2H, "SCROLLBAR2H"},
          {c.IndexScrollLeft, c.MaskScrollLeft, c.IndexBGScrollLeft, c.IndexBGHotScrollLeft, "SCROLLBTNLEFT"},
          {c.IndexScrollRight, c.MaskScrollRight, c.IndexBGScrollRight, c.IndexBGHotScrollRight, "SCROLLBTNRIGHT"},
          {c.IndexSliderHorz, c.MaskSliderHorz, c.ScrollSliderBGHorz, c.ScrollSliderBGHotHorz, "SCROLLSLIDERH"},
          c.MaskArrowLeft,
          c.MaskArrowRight,
          c.MaskSliderGlyphHorz};
}

// A span along the bar as a rectangle of the bar's bitmap.
TRect Span(int kind, int from, int to, int thickness) {
  // Along the bar means y for a vertical bar and x otherwise, and the cross direction covers 0 ...
  // thickness: Span(sbVert, 10, 30, 17) gives Rect(0, 10, 17, 30).
  return kind == sbVert ? Rect(0, from, thickness, to) : Rect(from, 0, to, thickness);
}

void PaintPiece(const TacSkinModel& sm, const TPiece& p, const TRect& r, int state, const TPixelView& bmp,
                const TCacheInfo& ci) {
  // LayoutBar can give zero-length spans (a track without room, a thumb of size 0); these are
  // skipped rather than handed to the painter.
  if (r.IsEmpty()) return;
  // ci addresses the bar's origin; the piece lies at r inside the bar.
  PaintSectionWithBorder(p.Index, p.Border, p.BG, &sm, bmp, Point(0, 0), r, state, ci, p.Name, p.HotBG);
}

// The glyph's state cell centred on r (integer division).
void PaintGlyph(const TacSkinModel& sm, int glyph, const TRect& r, int state, const TPixelView& bmp) {
  // Centred by integer division: a 9-pixel glyph on a 17-pixel arrow starts at (17 - 9) / 2 = 4,
  // and a glyph wider than r gets a negative offset and overhangs both sides.
  if (!sm.IsValidImgIndex(glyph) || r.IsEmpty()) return;
  const TsMaskData& md = sm.ma[size_t(glyph)];
  // The cache info given to DrawMaskImage is bmp itself, so the glyph is blended over the piece
  // already painted there.
  TCacheInfo self;
  self.Ready = true;
  self.Bmp = bmp;
  DrawMaskImage(bmp, Point(r.Left + (r.Width() - ImageWidth(md)) / 2, r.Top + (r.Height() - ImageHeight(md)) / 2),
                state, self, md, 1);
}

}  // namespace

void SetPartStates(TacBarLook& look, int pressedPart, int hoverPart) {
  // Pressed wins when the pressed and hovered part are the same; sbpNone (-1) matches no part, so
  // passing it for both leaves every part at 0.
  auto state = [&](int part) { return part == pressedPart ? 2 : part == hoverPart ? 1 : 0; };
  look.ArrowBeforeState = state(sbpArrowBefore);
  look.ArrowAfterState = state(sbpArrowAfter);
  look.PageBeforeState = state(sbpPageBefore);
  look.PageAfterState = state(sbpPageAfter);
  look.ThumbState = state(sbpThumb);
}

bool ScrollSectionsPresent(const TacSkinModel& sm, int kind) {
  const TBarSections s = SectionsOf(sm.ConstData, kind);
  // Only the five sections are checked; missing glyphs are skipped by PaintGlyph rather than
  // stopping the bar.
  for (const TPiece* p : {&s.Track1, &s.Track2, &s.ArrowBefore, &s.ArrowAfter, &s.Thumb})
    if (!sm.IsValidSkinIndex(p->Index)) return false;
  return true;
}

bool PaintScrollBar(const TacSkinModel& sm, const TacBarLook& look, const TPixelView& bmp, const TCacheInfo& ci) {
  const TacBarLayout& l = look.Layout;
  const bool vert = look.Kind == sbVert;
  if (bmp.Empty() || !ScrollSectionsPresent(sm, look.Kind)) return false;
  // The bitmap must be exactly Length along the bar and Thickness across it; otherwise false comes
  // back before any pixel is touched, and the caller leaves that area as it was.
  if ((vert ? bmp.Height : bmp.Width) != l.Length || (vert ? bmp.Width : bmp.Height) != look.Thickness) return false;
  const TBarSections s = SectionsOf(sm.ConstData, look.Kind);
  const int t = look.Thickness;
  // Track parts go first and the arrows, glyphs and thumb over them, so where a short bar's pieces
  // overlap the arrows stay on top.
  PaintPiece(sm, s.Track1, Span(look.Kind, l.TrackBeforeStart, l.TrackBeforeEnd, t), look.PageBeforeState, bmp, ci);
  PaintPiece(sm, s.Track2, Span(look.Kind, l.TrackAfterStart, l.TrackAfterEnd, t), look.PageAfterState, bmp, ci);
  const TRect before = Span(look.Kind, 0, l.Arrow, t);
  const TRect after = Span(look.Kind, l.ArrowAfterStart, l.ArrowAfterStart + l.Arrow, t);
  PaintPiece(sm, s.ArrowBefore, before, look.ArrowBeforeState, bmp, ci);
  PaintPiece(sm, s.ArrowAfter, after, look.ArrowAfterState, bmp, ci);
  PaintGlyph(sm, s.GlyphBefore, before, look.ArrowBeforeState, bmp);
  PaintGlyph(sm, s.GlyphAfter, after, look.ArrowAfterState, bmp);
  // ThumbDrawn is false for a disabled bar or a track without room; the track parts alone then
  // fill the space between the arrows.
  if (l.ThumbDrawn && l.ThumbSize > 0) {
    const TRect thumb = Span(look.Kind, l.ThumbStart, l.ThumbStart + l.ThumbSize, t);
    PaintPiece(sm, s.Thumb, thumb, look.ThumbState, bmp, ci);
    PaintGlyph(sm, s.ThumbGlyph, thumb, look.ThumbState, bmp);
  }
  if (!look.Enabled) {
    // 60 % of the background comes back over a disabled bar.
    if (ci.Ready)
      PaintDisabledLook(bmp, dkBlended, ci.FillColor, Point(0, 0), ci);
    else if (ci.FillColor != clFuchsia)
      BlendColorRect(bmp, bmp.Bounds(), 40, ci.FillColor);
  }
  // Every pixel ends at alpha 255, whatever alpha the sections and glyphs left, before the adapter
  // copies the bitmap to the window.
  SetAlpha32(bmp, bmp.Bounds(), 255);
  return true;
}

void PaintScrollCorner(const TacSkinModel& sm, const TPixelView& bmp, const TCacheInfo& ci, bool grip) {
  if (bmp.Empty()) return;
  // The box first gets the background: the cached pixels at (ci.X, ci.Y) when a cache is ready,
  // else the fill colour unless it is clFuchsia.
  if (ci.Ready && !ci.Bmp.Empty())
    CopyRect32(bmp, 0, 0, ci.Bmp, Rect(ci.X, ci.Y, ci.X + bmp.Width, ci.Y + bmp.Height));
  else if (ci.FillColor != clFuchsia)
    FillRect32(bmp, bmp.Bounds(), ci.FillColor, 255);
  const int track = sm.ConstData.IndexScrollBar1H;
  // SCROLLBAR1H decides for both bars: with a transparency of 100 or more the background stays
  // visible, otherwise the global colour covers the whole box.
  const bool transparent = sm.IsValidSkinIndex(track) && sm.gd[size_t(track)].Transparency >= 100;
  if (!transparent) FillRect32(bmp, bmp.Bounds(), sm.GetGlobalColor(), 255);
  const int g = sm.ConstData.GripRightBottom;
  if (grip && sm.IsValidImgIndex(g)) {
    const TsMaskData& md = sm.ma[size_t(g)];
    TCacheInfo self;
    self.Ready = true;
    self.Bmp = bmp;
    // The grip uses its first state cell, aligned to the bottom-right; a grip larger than the box
    // starts at a negative offset and is cut at the top-left.
    DrawMaskImage(bmp, Point(bmp.Width - ImageWidth(md), bmp.Height - ImageHeight(md)), 0, self, md, 1);
  }
  SetAlpha32(bmp, bmp.Bounds(), 255);
}
