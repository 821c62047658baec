/*
 * Works out a skinned form's frame geometry from the TacFrameWindow snapshot and the skin model:
 * border, caption and header sizes, which caption buttons are visible and enabled, their images
 * and rectangles, and the hit code of any window point. UpdateIndexes looks up the section indexes
 * that FormColor and PaintState read. InitButtonImages sets each button's image index, alignment
 * flag and hit code. CalcItems places the icon, then the buttons from right to left, then the
 * title bar. ButtonsAreaWidth, CaptionHitTest and the painter all read the rectangles CalcItems
 * wrote, so it must run after any change to Wnd, Skin or UserButtons.
 */
#include "frames/sFrameLayout.h"

#include "paint/sGraphUtils.h"
#include "skin/acImageScale.h"

#include <algorithm>

namespace {

// Only bsSingle and bsSizeable count as big. They get large button images, button spacing and the
// title icon. Every other style uses the small images.
bool BigStyle(TacBorderStyle s) { return s == TacBorderStyle::bsSingle || s == TacBorderStyle::bsSizeable; }

}  // namespace

void TacFrameLayout::UpdateIndexes() {
  // All three indexes are reset first, so without a skin every later IsValidSkinIndex check fails
  // and the skin-dependent paths are skipped.
  FSkinIndex = FTitleSkinIndex = FCaptionSkinIndex = -1;
  if (!Skin) return;
  FSkinIndex = Skin->GetSkinIndex(SkinSection);
  FTitleSkinIndex = Skin->GetSkinIndex(TitleSkin.empty() ? String("FORMTITLE") : TitleSkin);
  FCaptionSkinIndex = Skin->GetSkinIndex("CAPTION");
}

// ---- metrics

int TacFrameLayout::Px(int size) const { return ScaleSize(size, Dpi()); }

// The flag is ignored, and both borders are the same sum, e.g. FrameWidth 4 + FormBorderWidth 2 =
// 6.
int TacFrameLayout::BorderWidth(bool) const { return Wnd.FrameWidth + Wnd.FormBorderWidth; }
int TacFrameLayout::BorderHeight(bool) const { return Wnd.FrameWidth + Wnd.FormBorderWidth; }

int TacFrameLayout::CaptionHeight(bool) const {
  // A minimised window always gets a caption height. Otherwise a window with no frame or no
  // caption bits has none.
  if (!Wnd.Minimized && (!HasFrame() || !Wnd.WsCaption)) return 0;
  const bool small =
      Wnd.BorderStyle == TacBorderStyle::bsToolWindow || Wnd.BorderStyle == TacBorderStyle::bsSizeToolWin;
  // Tool-window styles use the small caption height (15 with the defaults against 19), except
  // while minimised.
  return small && !Wnd.Minimized ? Wnd.CySmCaption : Wnd.CyCaption;
}

int TacFrameLayout::HeaderHeight() const {
  // outside is the combined height of everything above and below the client area.
  const int outside = Wnd.Height - Wnd.ClientRect.Height();
  // Removing the bottom border leaves the part above the client. Example: Height 300, client 260,
  // border 4: 40 - 4 = 36.
  int h = Wnd.WsCaption ? outside - BorderHeight() : outside - (Wnd.WsBorder ? BorderHeight() : 0);
  h = std::max(h, 0);
  // Added after the clamp, so a minimised window's header is at least its frame width.
  if (Wnd.Minimized) h += FrameWidth();
  return h;
}

// A minimised secondary form is drawn as a fixed 160-unit strip, scaled by Px. Every other form
// uses its full width.
int TacFrameLayout::CaptionWidth() const { return Wnd.Minimized && !Wnd.IsMainForm ? Px(160) : Wnd.Width; }

// Assumes the client area is centred horizontally, e.g. width 816 and client width 800 give 8.
int TacFrameLayout::OffsetX() const { return (Wnd.Width - Wnd.ClientRect.Width()) / 2; }

int TacFrameLayout::OffsetY() const {
  // Total non-client height minus the bottom border leaves the client's top. BorderWidth can stand
  // in here because it equals BorderHeight.
  return Wnd.Height - Wnd.ClientRect.Height() - (Wnd.WsBorder ? BorderWidth() : 0);
}

bool TacFrameLayout::HasFrame() const { return Wnd.BorderStyle != TacBorderStyle::bsNone || Wnd.IsChild; }

int TacFrameLayout::DefaultIconSize() const {
  // The steps of SmallIconSize, each at the layout's scale.
  const int h = CaptionHeight();
  // Example at 96 dpi: a caption of 19 gives 16, one of 12 gives 8, and one of 8 or less gives 1.
  return h <= Px(8) ? Px(1) : h <= Px(16) ? Px(8) : Px(16);
}

bool TacFrameLayout::IconVisible() const {
  // All four conditions are needed, so dialogs and tool windows never show the icon.
  return Wnd.TitleIconVisible && BigStyle(Wnd.BorderStyle) && Wnd.ShowAppIcon && Wnd.HasSystemMenu;
}

int TacFrameLayout::IconWidth() const {
  if (!IconVisible()) return 0;
  // An explicit size is scaled from 96 dpi; 0 or a negative value falls back to the
  // caption-derived size.
  return Wnd.TitleIconWidth > 0 ? Px(Wnd.TitleIconWidth) : DefaultIconSize();
}

int TacFrameLayout::IconHeight() const {
  if (!IconVisible()) return 0;
  return Wnd.TitleIconHeight > 0 ? Px(Wnd.TitleIconHeight) : DefaultIconSize();
}

TColor TacFrameLayout::FormColor() const {
  // The form's own colour is used when there is no skin, the section is invalid, or CustomColor is
  // set.
  if (Skin && Skin->IsValidSkinIndex(FSkinIndex) && !Wnd.CustomColor) {
    const TsGeneralData& gd = Skin->gd[size_t(FSkinIndex)];
    // HotColor is used only when the window is active and the section actually has a second state.
    return Wnd.Active && gd.States > 1 ? gd.HotColor : gd.Color;
  }
  return Wnd.Color;
}

int TacFrameLayout::PaintState() const {
  // An unknown section counts as one state, so PaintState then stays 0.
  const int states = Skin && Skin->IsValidSkinIndex(FSkinIndex) ? Skin->gd[size_t(FSkinIndex)].States : 1;
  return ClampState(Wnd.Active ? 1 : 0, states);
}

TPoint TacFrameLayout::CacheSize() const {
  const int w = CaptionWidth();
  const int h = Wnd.Minimized && !Wnd.IsMainForm ? FrameWidth() + CaptionHeight() + Px(2) : Wnd.Height;
  // A negative or zero side yields 0 x 0, which callers treat as nothing to cache.
  if (w <= 0 || h <= 0) return Point(0, 0);
  return Point(w, h);
}

// ---- button and menu rules

bool TacFrameLayout::VisibleClose() const {
  // VisibleClose needs biSystemMenu, whereas EnabledClose does not. EnabledClose instead also
  // needs SC_CLOSE to be enabled.
  return Wnd.BorderIcons.SystemMenu && Wnd.HasSystemMenu && Wnd.ScClosePresent;
}
bool TacFrameLayout::EnabledClose() const { return Wnd.HasSystemMenu && Wnd.ScClosePresent && !Wnd.ScCloseDisabled; }

bool TacFrameLayout::VisibleMax() const {
  if (!Wnd.BorderIcons.SystemMenu) return false;
  // A minimised window shows the maximise slot (drawn as maximise by ButtonImage) unless it is the
  // main form shown on the taskbar.
  if (Wnd.Minimized && !(Wnd.IsMainForm && Wnd.MainFormOnTaskBar)) return true;
  return BigStyle(Wnd.BorderStyle) && Wnd.BorderIcons.Maximize;
}
bool TacFrameLayout::EnabledMax() const { return BigStyle(Wnd.BorderStyle) && Wnd.BorderIcons.Maximize; }

bool TacFrameLayout::VisibleMin() const {
  if (!Wnd.BorderIcons.SystemMenu) return false;
  return Wnd.Minimized || (BigStyle(Wnd.BorderStyle) && Wnd.BorderIcons.Minimize);
}
// The minimise button of a minimised secondary form is not enabled here. ButtonEnabled and
// CaptionHitTest add the Minimized case themselves.
bool TacFrameLayout::EnabledMin() const { return Wnd.BorderIcons.Minimize && !(Wnd.Minimized && !Wnd.IsMainForm); }

bool TacFrameLayout::VisibleRestore() const { return Wnd.BorderIcons.SystemMenu && BigStyle(Wnd.BorderStyle); }
bool TacFrameLayout::EnabledRestore() const {
  // Restore is enabled whenever the window is minimised, or when it is maximised with biMaximize.
  return (Wnd.BorderIcons.Maximize && (Wnd.Maximized || Wnd.Minimized)) || Wnd.Minimized;
}

bool TacFrameLayout::VisibleSize() const {
  return Wnd.BorderStyle != TacBorderStyle::bsNone && Wnd.BorderStyle != TacBorderStyle::bsDialog &&
         Wnd.BorderStyle != TacBorderStyle::bsToolWindow;
}
bool TacFrameLayout::EnabledSize() const { return Wnd.BorderStyle != TacBorderStyle::bsSingle && !Wnd.Minimized; }
bool TacFrameLayout::EnabledMove() const { return !Wnd.Maximized; }

// Unlike VisibleClose, this ignores ScClosePresent. The button is therefore laid out even without
// SC_CLOSE, and CaptionHitTest then answers caption for it.
bool TacFrameLayout::CloseShown() const { return Wnd.HasSystemMenu && Wnd.BorderIcons.SystemMenu; }

bool TacFrameLayout::Sizeable() const { return Wnd.WsThickFrame; }

// ---- images and layout

int TacFrameLayout::ImageW(int index) const {
  // 0 for a missing skin or an invalid index. CalcItems treats 0 as a cue to use
  // DefaultButtonSize.
  return Skin && Skin->IsValidImgIndex(index) ? ImageWidth(Skin->ma[size_t(index)]) : 0;
}
int TacFrameLayout::ImageH(int index) const {
  return Skin && Skin->IsValidImgIndex(index) ? ImageHeight(Skin->ma[size_t(index)]) : 0;
}

void TacFrameLayout::InitButtonImages() {
  BigButtons = BigStyle(Wnd.BorderStyle) ? 1 : 0;
  ButtonMin.HitCode = acHTMINBUTTON;
  ButtonMax.HitCode = acHTMAXBUTTON;
  ButtonClose.HitCode = acHTCLOSE;
  ButtonHelp.HitCode = acHTHELP;
  // User button n gets hit code acHTUDBTN + n, so ButtonByHitCode can map it back by subtraction.
  for (size_t i = 0; i < UserButtons.size(); ++i) UserButtons[i].Data.HitCode = uint32_t(acHTUDBTN + int(i));
  // Hit codes are set even without a skin; image indexes are reset so a missing skin leaves every
  // button imageless.
  ButtonMin.ImageIndex = ButtonMax.ImageIndex = ButtonClose.ImageIndex = ButtonHelp.ImageIndex = UserBtnIndex = -1;
  if (!Skin) return;
  const TConstantSkinData& c = Skin->ConstData;
  auto large = [&] {
    ButtonMin.ImageIndex = c.MaskMinBtn;
    ButtonMax.ImageIndex = c.MaskMaxBtn;
    // The close-alone image is used only when neither maximise nor minimise shows and the skin
    // provides that image.
    ButtonClose.ImageIndex =
        !VisibleMax() && !VisibleMin() && Skin->IsValidImgIndex(c.MaskCloseAloneBtn) ? c.MaskCloseAloneBtn : c.MaskCloseBtn;
    ButtonHelp.ImageIndex = c.MaskHelpBtn;
  };
  if (BigButtons) {
    large();
    // Aligned buttons can be top-aligned by LayoutButton when the skin's BIVAlign is 1. Help is
    // never aligned in this branch.
    ButtonClose.HaveAlignment = ButtonMax.HaveAlignment = ButtonMin.HaveAlignment = true;
    ButtonHelp.HaveAlignment = false;
  } else {
    ButtonClose.ImageIndex = c.MaskCloseSmall;
    ButtonMin.ImageIndex = c.MaskMinSmall;
    ButtonMax.ImageIndex = c.MaskMaxSmall;
    // A skin without a small help image falls back to the large one.
    ButtonHelp.ImageIndex = Skin->IsValidImgIndex(c.MaskHelpSmall) ? c.MaskHelpSmall : c.MaskHelpBtn;
    ButtonClose.HaveAlignment = ButtonMax.HaveAlignment = ButtonMin.HaveAlignment = ButtonHelp.HaveAlignment = false;
  }
  // If the chosen close image does not exist, the whole large set replaces it, and here all four
  // buttons, help included, are marked aligned.
  if (!Skin->IsValidImgIndex(ButtonClose.ImageIndex)) {
    large();
    ButtonClose.HaveAlignment = ButtonMax.HaveAlignment = ButtonMin.HaveAlignment = ButtonHelp.HaveAlignment = true;
  }
  // The user-button mask is looked up under the global-info section and dropped to -1 if it names
  // no image.
  if (Skin->IsValidSkinIndex(Skin->ConstData.IndexGLobalInfo))
    UserBtnIndex = Skin->GetMaskIndex(Skin->ConstData.IndexGLobalInfo, "GLOBALINFO", "TITLEBUTTON");
  if (!Skin->IsValidImgIndex(UserBtnIndex)) UserBtnIndex = -1;
}

int TacFrameLayout::ButtonImage(const TsCaptionButton& button) const {
  if (!Skin) return -1;
  const TConstantSkinData& c = Skin->ConstData;
  // The ImageIndex >= 0 test keeps an unset button from matching a small-mask constant that is
  // also -1.
  const bool small = button.ImageIndex >= 0 && (button.ImageIndex == c.MaskMaxSmall || button.ImageIndex == c.MaskMinSmall);
  const int norm = small && Skin->IsValidImgIndex(c.MaskNormSmall) ? c.MaskNormSmall : c.MaskNormBtn;
  // A maximised window's maximise button shows the restore image.
  if (&button == &ButtonMax && Wnd.Maximized && !Wnd.Minimized && Skin->IsValidImgIndex(norm)) return norm;
  // A minimised secondary form's minimise button shows the restore image.
  if (&button == &ButtonMin && Wnd.Minimized && !Wnd.IsMainForm && Skin->IsValidImgIndex(norm)) return norm;
  // While minimised, the maximise button keeps the maximise image, falling back to the stored
  // index if that image is invalid.
  if (&button == &ButtonMax && Wnd.Minimized) {
    const int max = small ? c.MaskMaxSmall : c.MaskMaxBtn;
    if (Skin->IsValidImgIndex(max)) return max;
  }
  // User buttons are matched by address. One that does not use skin data gets no image, and only
  // its glyph is drawn.
  for (const TacUserButton& u : UserButtons)
    if (&button == &u.Data) return u.UseSkinData ? UserBtnIndex : -1;
  return Skin->IsValidImgIndex(button.ImageIndex) ? button.ImageIndex : -1;
}

bool TacFrameLayout::ButtonEnabled(const TsCaptionButton& button) const {
  if (&button == &ButtonClose) return VisibleClose() && EnabledClose();
  // Enabled when maximise is allowed, or when the window is maximised and restore is enabled.
  if (&button == &ButtonMax) return EnabledMax() || (Wnd.Maximized && EnabledRestore());
  if (&button == &ButtonMin) return EnabledMin() || Wnd.Minimized;
  if (&button == &ButtonHelp) return true;
  for (const TacUserButton& u : UserButtons)
    if (&button == &u.Data) return u.Enabled;
  return false;
}

TsCaptionButton* TacFrameLayout::ButtonByHitCode(int code) {
  switch (code) {
    case acHTCLOSE: return &ButtonClose;
    case acHTMAXBUTTON: return &ButtonMax;
    case acHTMINBUTTON: return &ButtonMin;
    case acHTHELP: return &ButtonHelp;
    default: break;
  }
  // Codes from acHTUDBTN up map to user buttons by subtraction. A code past the last button, or
  // any unknown code, gives nullptr.
  if (code >= acHTUDBTN && code - acHTUDBTN < int(UserButtons.size())) return &UserButtons[size_t(code - acHTUDBTN)].Data;
  return nullptr;
}

void TacFrameLayout::LayoutButton(TsCaptionButton& b, bool shown, int& right, int width, int height,
                                  int topMargin) const {
  // A hidden button gets a zero-width rectangle at the current edge, so it tests empty and leaves
  // right unchanged.
  if (!shown) {
    b.Rect = Rect(right, 0, right, 0);
    return;
  }
  const int bivalign = Skin ? Skin->CommonSkinData.BIVAlign : 0;
  const int spacing = Skin ? Skin->CommonSkinData.BISpacing : 0;
  // Aligned buttons sit at topMargin when the skin asks for top alignment. All others are centred
  // on VCenter.
  const int top = b.HaveAlignment && bivalign == 1 ? topMargin : VCenter - height / 2;
  b.Rect = Rect(right - width, top, right, top + height);
  // Spacing applies only to big buttons. Example: right 500, width 21, spacing 2 gives a rect from
  // 479 to 500 and moves right to 477.
  right = b.Rect.Left - spacing * BigButtons;
}

void TacFrameLayout::CalcItems() {
  const int frame = FrameWidth();
  const TsSkinData* sd = Skin ? &Skin->CommonSkinData : nullptr;
  // Example: caption 19, frame 4, not maximised gives 9 + 2 = 11.
  VCenter = CaptionHeight() / 2 + frame / 2 + (Wnd.Maximized ? Px(2) : 0);
  const int left = frame + (sd ? sd->BILeftMargin : 0);
  if (IconVisible()) {
    const int top = VCenter - IconHeight() / 2;
    FIconRect = Rect(left, top, left + IconWidth(), top + IconHeight());
  } else {
    // A hidden icon still gets a zero-width rect at the left margin, so FIconRect.Right marks
    // where the title area begins.
    FIconRect = Rect(left, VCenter, left, VCenter);
  }
  FHeaderHeight = frame + CaptionHeight();

  auto widthOf = [&](const TsCaptionButton& b) {
    const int w = ImageW(ButtonImage(b));
    return w > 0 ? w : Px(DefaultButtonSize);
  };
  // Every button shares the close image's height, so buttons in one row line up.
  int height = ImageH(ButtonImage(ButtonClose));
  if (height <= 0) height = Px(DefaultButtonSize);
  const int topMargin = Wnd.Maximized ? Wnd.CxFrame - 1 : 0;
  // Buttons are placed right to left, starting inside the right margin and frame: close, maximise,
  // minimise, help, then the user buttons.
  int right = CaptionWidth() - (sd ? sd->BIRightMargin : 0) - frame;
  LayoutButton(ButtonClose, CloseShown(), right, widthOf(ButtonClose), height, topMargin);
  LayoutButton(ButtonMax, VisibleMax(), right, widthOf(ButtonMax), height, topMargin);
  LayoutButton(ButtonMin, VisibleMin(), right, widthOf(ButtonMin), height, topMargin);
  if (HelpShown()) right -= Px(6);
  LayoutButton(ButtonHelp, HelpShown(), right, widthOf(ButtonHelp), height, topMargin);
  bool first = true;
  for (size_t i = 0; i < UserButtons.size(); ++i) {
    TacUserButton& u = UserButtons[i];
    // Hit codes are renumbered here too, so they match the current list order even if UserButtons
    // changed since InitButtonImages.
    u.Data.HitCode = uint32_t(acHTUDBTN + int(i));
    if (u.Visible && first) {
      right -= Px(6);
      first = false;
    }
    int w = ImageW(UserBtnIndex);
    if (w <= 0) w = Px(DefaultButtonSize);
    // A user button is at least its glyph plus 2 units wide, or the mask width if that is larger.
    LayoutButton(u.Data, u.Visible, right, std::max(u.GlyphWidth + Px(2), w), height, topMargin);
  }
  TitleBarRect = TRect();
  if (HasTitleBar) {
    int leftmost = CaptionWidth() - (sd ? sd->BIRightMargin : 0) - frame;
    auto take = [&](const TsCaptionButton& b) {
      // Hidden buttons have empty rectangles and so do not move the left limit.
      if (!b.Rect.IsEmpty()) leftmost = std::min(leftmost, b.Rect.Left);
    };
    for (const TsCaptionButton* b : {&ButtonClose, &ButtonMax, &ButtonMin, &ButtonHelp}) take(*b);
    for (const TacUserButton& u : UserButtons) take(u.Data);
    const int barLeft = FIconRect.Right + (IconVisible() ? Px(6) : 0);
    // The bar is set only if at least one pixel remains between the icon gap and the 6-unit gap
    // before the leftmost button.
    if (leftmost - Px(6) > barLeft) TitleBarRect = Rect(barLeft, frame, leftmost - Px(6), frame + CaptionHeight());
  }
}

// This reads the rectangles from CalcItems, so it is valid only after that call. Example: margin
// 2, close 21, maximise and minimise 21 each with spacing 2 gives 2 + 21 + 23 + 23 = 69.
int TacFrameLayout::ButtonsAreaWidth() const {
  const int spacing = Skin ? Skin->CommonSkinData.BISpacing : 0;
  int w = Skin ? Skin->CommonSkinData.BIRightMargin : 0;
  if (CloseShown()) w += ButtonClose.Rect.Width();
  if (VisibleMax()) w += ButtonMax.Rect.Width() + BigButtons * spacing;
  if (VisibleMin()) w += ButtonMin.Rect.Width() + BigButtons * spacing;
  if (HelpShown()) w += ButtonHelp.Rect.Width() + BigButtons * spacing;
  bool any = false;
  for (const TacUserButton& u : UserButtons) {
    if (!u.Visible) continue;
    if (!any) w += Px(6);
    any = true;
    w += u.Data.Rect.Width() + BigButtons * spacing;
  }
  return w;
}

TRect TacFrameLayout::GripRect() const {
  // No grip is shown unless the mode is right-bottom, the window is sizeable and not maximised,
  // and a skin is present.
  if (Wnd.GripMode != TacGripMode::gmRightBottom || Wnd.Maximized || !Sizeable() || !Skin) return TRect();
  const int index = Skin->ConstData.GripRightBottom;
  const int w = ImageW(index), h = ImageH(index);
  if (w <= 0 || h <= 0) return TRect();
  const int frame = FrameWidth();
  return Rect(Wnd.Width - frame - w, Wnd.Height - frame - h, Wnd.Width - frame, Wnd.Height - frame);
}

int TacFrameLayout::CaptionHitTest(TPoint p) const {
  // Points outside the window answer nowhere.
  if (p.X < 0 || p.Y < 0 || p.X >= Wnd.Width || p.Y >= Wnd.Height) return acHTNOWHERE;
  // 1-2. Buttons, each by its own rule (a disabled one answers as the caption).
  if (CloseShown() && ButtonClose.Rect.Contains(p)) return EnabledClose() ? acHTCLOSE : acHTCAPTION;
  // While minimised, only EnabledMax counts, because the restore case is excluded.
  if (VisibleMax() && ButtonMax.Rect.Contains(p))
    return EnabledMax() || (EnabledRestore() && !Wnd.Minimized) ? acHTMAXBUTTON : acHTCAPTION;
  if (VisibleMin() && ButtonMin.Rect.Contains(p)) return Wnd.Minimized || EnabledMin() ? acHTMINBUTTON : acHTCAPTION;
  if (HelpShown() && ButtonHelp.Rect.Contains(p)) return acHTHELP;
  for (size_t i = 0; i < UserButtons.size(); ++i) {
    const TacUserButton& u = UserButtons[i];
    if (u.Visible && u.Data.Rect.Contains(p)) {
      // A disabled user button is no button; the provider passes the client code on.
      return u.Enabled ? acHTUDBTN + int(i) : acHTCLIENT;
    }
  }
  // 3. Sizing border.
  if (!Wnd.Maximized && Wnd.WsThickFrame) {
    // Corners combine both tests. Example: a point within b of the left edge and within c of the
    // top gives top-left.
    const int b = BorderWidth(), c = BorderHeight();
    int v = acHTCLIENT;
    if (p.Y >= Wnd.Height - b) v = acHTBOTTOM;
    else if (p.Y < c) v = acHTTOP;
    if (p.X < b) return v == acHTTOP ? acHTTOPLEFT : v == acHTBOTTOM ? acHTBOTTOMLEFT : acHTLEFT;
    if (p.X >= Wnd.Width - b) return v == acHTTOP ? acHTTOPRIGHT : v == acHTBOTTOM ? acHTBOTTOMRIGHT : acHTRIGHT;
    if (v != acHTCLIENT) return v;
  }
  // 4. Caption band, then the menu rows below it.
  const int captionBottom = FrameWidth() + CaptionHeight();
  // Within the caption band, the icon rectangle acts as the system menu.
  if (p.Y < captionBottom) return FIconRect.Contains(p) ? acHTSYSMENU : acHTCAPTION;
  // MenuHeight returns 0, so this band is empty and the test never matches.
  if (p.Y < captionBottom + MenuHeight()) return acHTMENU;
  // 5. Size grip.
  const TRect grip = GripRect();
  // Only the grip's top-left corner is checked. Points beyond it toward the window edge fall to
  // the border test first.
  if (!grip.IsEmpty() && p.X >= grip.Left && p.Y >= grip.Top) return acHTBOTTOMRIGHT;
  return acHTCLIENT;
}
