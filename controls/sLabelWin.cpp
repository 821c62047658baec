/*
 * Implements a windowless label that draws its caption with a clear brush over whatever its parent
 * painted. Setters store a value, then re-measure through AdjustBounds, repaint, or both; every
 * size change passes through SetBounds, which clamps the width to MaxWidth. Paint sets a skin
 * section index for one paint only, optionally paints that section from the parent's background,
 * then draws the text in the colour CurrentFontColor picks.
 */
#include "controls/sLabelWin.h"

#include <algorithm>

#include "paint/sCommonData.h"
#include "paint/sGraphUtils.h"
#include "paint/sSkinPaintWin.h"
#include "skin/sMessages.h"
#include "skin/sSkinManager.h"

namespace {
// An inactive default manager counts as no manager, so callers treat both as unskinned.
TsSkinManager* ActiveManager() { return DefaultManager && DefaultManager->Active() ? DefaultManager : nullptr; }
}  // namespace

TsCustomLabel::TsCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  // FMaxWidth is already 0 here, so the clamp in SetBounds leaves 65 unchanged.
  SetBounds(0, 0, 65, 17);
}

void TsCustomLabel::SetAutoSize(bool value) {
  if (value == FAutoSize) return;
  FAutoSize = value;
  AdjustBounds();
}

void TsCustomLabel::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Invalidate();
}

void TsCustomLabel::SetWordWrap(bool value) {
  if (value == FWordWrap) return;
  FWordWrap = value;
  AdjustBounds();
  Invalidate();
}

void TsCustomLabel::SetShowAccelChar(bool value) {
  if (value == FShowAccelChar) return;
  FShowAccelChar = value;
  AdjustBounds();
  Invalidate();
}

void TsCustomLabel::SetMaxWidth(int value) {
  // A negative limit becomes 0, meaning no limit.
  value = std::max(value, 0);
  if (value == FMaxWidth) return;
  FMaxWidth = value;
  AdjustBounds();
  // Reapplies the current bounds so the new limit clamps the width even when AutoSize is off and
  // AdjustBounds returned early.
  SetBounds(Left(), Top(), Width(), Height());
}

void TsCustomLabel::SetBounds(int left, int top, int width, int height) {
  // Width 300 with MaxWidth 200 becomes 200; MaxWidth 0 passes any width.
  TGraphicControl::SetBounds(left, top, LabelWidthWithin(width, FMaxWidth), height);
}

void TsCustomLabel::SetSkinSection(const String& value) {
  if (value == FSkinSection) return;
  FSkinSection = value;
  Invalidate();
}

UINT TsCustomLabel::TextFlags() const {
  // With accelerators off, DT_NOPREFIX makes a '&' draw literally.
  UINT flags = FWordWrap ? DT_WORDBREAK : DT_SINGLELINE;
  flags |= DrawTextAlignment(FAlignment);
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  return flags | DT_EXPANDTABS;
}

TColor TsCustomLabel::ParentBGColor() const {
  TWinControl* parent = Parent();
  if (!parent) return clBtnFace;
  // The parent is asked only once its window exists; an answer of 0 falls back to the parent's own
  // Color.
  const TColor answer = parent->HandleAllocated() ? TColor(SendSkinCommand(parent, SKC_GETCOLOR)) : 0;
  return answer != 0 ? answer : ColorToRGB(parent->Color());
}

TColor TsCustomLabel::CurrentFontColor() {
  TsSkinManager* sm = ActiveManager();
  if (!sm) return Font()->Color();
  // FSkinIndex is non-negative only during Paint, just after the section's font colour was copied
  // into Font().
  const TColor c = FSkinIndex >= 0 ? Font()->Color() : sm->GetGlobalFontColor();
  // Disabled text is mixed with the parent background at weight 40.
  return Enabled() ? c : MixColors(ColorToRGB(c), ColorToRGB(ParentBGColor()), int(LabelDisabledMix * 100));
}

void TsLabel::SetUseSkinColor(bool value) {
  if (value == FUseSkinColor) return;
  FUseSkinColor = value;
  Invalidate();
}

TColor TsLabel::CurrentFontColor() {
  TsSkinManager* sm = ActiveManager();
  // With UseSkinColor off the font's own colour is kept, even under a skin.
  if (!FUseSkinColor || !sm) return Font()->Color();
  TColor c;
  if (FSkinIndex >= 0) {
    c = Font()->Color();
  } else {
    // Without a section of its own, the label uses the colour of the section found for it, or the
    // skin's global font colour when that index is invalid.
    const int index = FindFontSection(this, -1, sm, 0);
    c = sm->IsValidSkinIndex(index) ? sm->gd[size_t(index)].Props[0].FontColor.Color : sm->GetGlobalFontColor();
  }
  return Enabled() ? c : MixColors(ColorToRGB(c), ColorToRGB(ParentBGColor()), int(LabelDisabledMix * 100));
}

void TsCustomLabel::DoDrawText(TRect& r, UINT flags) {
  TCanvas* canvas = Canvas();
  const bool measuring = (flags & DT_CALCRECT) != 0;
  // The padding keeps DT_CALCRECT returning one line's height for an empty caption.
  const String text = LabelDrawText(Caption(), measuring, FShowAccelChar);
  canvas->SetFont(Font());
  if (!ActiveManager()) {
    canvas->Font()->SetColor(Enabled() ? Font()->Color() : TColor(clGrayText));
  } else {
    // Callers' flags may lack DT_NOPREFIX, so it is forced here when accelerators are off.
    if (!FShowAccelChar) flags |= DT_NOPREFIX;
    canvas->Font()->SetColor(CurrentFontColor());
  }
  canvas->Brush()->SetStyle(TBrushStyle::bsClear);
  canvas->DrawText(text, r, flags);
}

TRect TsCustomLabel::MeasureText(bool wrap, int wrapWidth) const {
  // A screen DC lets the label measure before it has a window; the canvas lets go of it before it
  // is released.
  HDC screen = GetDC(nullptr);
  TCanvas canvas;
  canvas.SetHandle(screen);
  canvas.SetFont(Font());
  // Width 0 with single-line flags lets DT_CALCRECT widen the rectangle to fit the text.
  TRect r = Rect(0, 0, wrap ? wrapWidth : 0, 0);
  const String text = LabelDrawText(Caption(), true, FShowAccelChar);
  UINT flags = TextFlags() | DT_CALCRECT;
  if (!wrap) flags = (flags & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE;
  canvas.DrawText(text, r, flags);
  canvas.SetHandle(nullptr);
  ReleaseDC(nullptr, screen);
  return r;
}

int TsCustomLabel::SingleLineWidth() const { return MeasureText(false, 0).Width(); }

void TsCustomLabel::AdjustBounds() {
  // AutoSize off, loading, or no parent: nothing is re-measured.
  if (!FAutoSize || IsLoading() || !Parent()) return;
  // With a maximum width a wrapping label fills its lines up to it.
  const TRect r = MeasureText(FWordWrap, FWordWrap && FMaxWidth > 0 ? FMaxWidth : Width());
  const int width = LabelWidthWithin(r.Width(), FMaxWidth);
  int left = Left();
  // A right-justified label keeps its right edge: width 100 shrinking to 60 moves Left by 40.
  if (FAlignment == taRightJustify) left += Width() - width;
  SetBounds(left, Top(), width, r.Height());
}

void TsCustomLabel::SetParent(TWinControl* value) {
  TGraphicControl::SetParent(value);
  // Measuring needs a parent, so auto-sizing first takes effect here.
  AdjustBounds();
}

void TsCustomLabel::Paint() {
  // Reset before the guard so a skipped paint leaves no section index behind.
  FSkinIndex = -1;
  if (IsDestroying() || FPainting) return;
  // While set, WndProc lets font changes made here, such as the colour below, pass without
  // re-measuring.
  FPainting = true;
  TsSkinManager* sm = ActiveManager();
  if (sm && !FSkinSection.empty()) {
    const int index = sm->GetSkinIndex(FSkinSection);
    if (sm->IsValidSkinIndex(index)) {
      FSkinIndex = index;
      Font()->SetColor(sm->gd[size_t(index)].Props[0].FontColor.Color);
    }
  }
  if (FSkinIndex > 0 && Parent()) {
    TBGRequest req;
    // The section is painted against the parent's background, offset by the label's position.
    RequestControlBG(req, Parent(), false);
    TCacheInfo ci;
    BGRequestToCacheInfo(req, ci);
    PaintSectionToDC(FSkinIndex, FSkinSection, ci, sm, Canvas()->Handle(), Point(Left(), Top()),
                     Rect(0, 0, Width(), Height()), 0, true);
  }
  TRect r = ClientRect();
  DoDrawText(r, TextFlags());
  FSkinIndex = -1;
  FPainting = false;
}

namespace {
// A new or removed skin repaints the label.
class TRepaintOnSkin : public TSkinCommandTarget {
public:
  explicit TRepaintOnSkin(TControl& c) : C(c) {}

protected:
  bool OnSkinRemoved(TMessage&) override { return Repaint(); }
  bool OnRefresh(TMessage&) override { return Repaint(); }

private:
  // False lets the framework handle the command after the repaint is queued.
  bool Repaint() {
    C.Invalidate();
    return false;
  }
  TControl& C;
};
}  // namespace

void TsCustomLabel::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
      if (!IsLoading() && !IsDestroying() && !FPainting) {
        TGraphicControl::WndProc(m);
        AdjustBounds();
        Invalidate();
        return;
      }
      break;
    case SM_SKINCMD: {
      // The target works on a copy, so nothing it writes reaches m.
      TMessage seen = m;  // watched, not answered
      TRepaintOnSkin(*this).DispatchSkinCommand(seen);
      break;
    }
    default:
      break;
  }
  TGraphicControl::WndProc(m);
}
