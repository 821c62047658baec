/*
 * A windowless skinned speed button that draws itself from a cache bitmap held by its skin link.
 * Paint shows a running fade frame if there is one. Otherwise it copies the cache to the canvas,
 * first rebuilding it with PrepareCache when it is stale. Without a skin it draws a plain face
 * instead. PrepareCache fills the cache in layers: the section or the parent's background, the
 * drop-down arrow part, the caption and glyph, the disabled look, and then OnPaint. Mouse and
 * enter/leave messages update FPressed and FDown and start state fades through StateChanged. Skin
 * commands arrive as SM_SKINCMD and are answered by TCommands. DropDown runs a modal native popup
 * menu, and the shared FAlive flag tells it afterwards whether the button still exists.
 */
#include "controls/sSpeedButtonWin.h"

#include "controls/acGlow.h"
#include "framework/Forms.h"
#include "paint/sGraphUtils.h"
#include "paint/sSkinPaintWin.h"
#include "framework/WinUtils.h"
#include "paint/sGlyphUtils.h"
#include "paint/sMaskDraw.h"
#include "skin/acImageScale.h"
#include "skin/sMessages.h"

// Answers the link's skin commands for the button. Several answers go through Repainted, which
// invalidates the button and passes on whether the message was handled.
class TsSpeedButton::TCommands : public TsLinkCommands {
public:
  TCommands(TsCommonData* link, TsSpeedButton& b) : TsLinkCommands(link), B(b) {}

protected:
  // The button keeps its hover across a change of its enabled state: its
  // look asks Enabled() itself.
  bool OnEnabledChanged(TMessage&) override { return false; }
  bool OnSkinLoaded(TMessage& m) override { return Repainted(TsLinkCommands::OnSkinLoaded(m)); }
  bool OnRefresh(TMessage& m) override { return Repainted(TsLinkCommands::OnRefresh(m)); }
  // A running fade is stopped and the glow hidden before the base removal runs.
  bool OnSkinRemoved(TMessage& m) override {
    StopFade(B.FadeTimer, Link);
    HideLinkGlow(Link);
    return TsLinkCommands::OnSkinRemoved(m);
  }
  bool OnIsSkinned(TMessage& m) override { return Answer(m, 1); }
  bool OnIsUpdating(TMessage& m) override { return Answer(m, Link->CheckUpdating(false) ? 1 : 0); }
  bool OnSectionChanged(TMessage&) override { return Repainted(true); }
  bool OnStopAnimation(TMessage&) override { return Repainted(true); }
  // The answer is 0 when the cache was built and 1 when it could not be.
  bool OnPrepareCache(TMessage& m) override { return Answer(m, B.PrepareCache() ? 0 : 1); }
  // A windowless button shows a fade frame on its parent's DC.
  bool OnFadeFrame(TMessage& m, TBitmap* frame) override {
    TWinControl* parent = B.Parent();
    // With no frame or no parent window there is nothing to draw on, and the message counts as
    // handled without an answer.
    if (!frame || !parent || !parent->HandleAllocated()) return true;
    HDC dc = GetDC(parent->Handle());
    const TRect all = Rect(0, 0, frame->Width(), frame->Height());
    // The frame is placed at the button's position in the parent's client area.
    CopyCacheToDC(nullptr, Link, all, OffsetRect(all, B.Left(), B.Top()), dc, false, 0, 0, frame);
    ReleaseDC(parent->Handle(), dc);
    return Answer(m, 1);
  }

private:
  bool Repainted(bool handled) {
    B.Invalidate();
    return handled;
  }

  TsSpeedButton& B;
};

// The link is tagged with the speed-button kind. The button starts 23 by 22 and keeps its current
// position.
TsSpeedButton::TsSpeedButton(TComponent* owner) : TGraphicControl(owner), DisabledKind(dkBlended) {
  ControlStyle.Include(csCaptureMouse);
  ControlStyle.Include(csClickEvents);
  FCommonData = MakeControlLink<TCommands>(this, *this);
  FCommonData->SetCOC(int(TControlKind::SpeedButton));
  SetBounds(Left(), Top(), 23, 22);
}

TsSpeedButton::~TsSpeedButton() {
  *FAlive = false;
  // FAlive was cleared first, so a DropDown still waiting in its modal menu stops when the menu
  // returns. Hints, fade and glow are released while the link they use still exists.
  ReleaseHints(this);
  StopFade(FadeTimer, FCommonData.get());
  HideLinkGlow(FCommonData.get());
  FCommonData.reset();
}

void TsSpeedButton::SetParent(TWinControl* value) {
  TGraphicControl::SetParent(value);
  // Windowless: no showing change tells the link, so it takes its section here.
  if (value && FCommonData) FCommonData->Loaded();
}

void TsSpeedButton::SetDown(bool value) {
  // Setting the same value does nothing, so the cache is not marked stale for nothing.
  if (value == FDown) return;
  FDown = value;
  FCommonData->MarkStale(TStaleReason::State);
  Invalidate();
}

// Down or pressed gives 2, and the pointer over an enabled button gives 1. Menu ownership is not
// passed here: DropDown shows it through FDown, for a button without OnClick.
int TsSpeedButton::CurrentState() {
  return SpeedButtonCurrentState(FDown || FPressed, false, FCommonData->MouseAbove() && Enabled(), false);
}

// Returns false when there is no parent, no section or an empty size. It also returns false, after
// marking the link updating, when the parent's background is not ready yet.
bool TsSpeedButton::PrepareCache() {
  TsCommonData* link = FCommonData.get();
  const TsGeneralData* gd = link->Section();
  if (!Parent() || !gd) return false;
  link->EnsureCacheBitmap();
  if (Width() <= 0 || Height() <= 0) return false;
  const TRect r = Rect(0, 0, Width(), Height());
  const TPoint pos = Point(Left(), Top());
  // Separators and dividers show only the parent's background. Each cache pixel is the opaque
  // pixel of the parent's cached picture under it, or the fill colour where that picture has none.
  // For example, with ci.X 2 and the button at Left 10, cache column 0 reads column 12 of the
  // parent's bitmap.
  if (ButtonStyle == TToolButtonStyle::tbsSeparator || ButtonStyle == TToolButtonStyle::tbsDivider) {
    TBGRequest req;
    RequestControlBG(req, Parent(), false);
    if (req.Kind == bgNotReady) {
      link->SetUpdating(true);
      return false;
    }
    TCacheInfo ci;
    BGRequestToCacheInfo(req, ci);
    const TPixelView v = link->CacheView();
    for (int y = 0; y < v.Height; ++y)
      for (int x = 0; x < v.Width; ++x)
        v.At(x, y) = ci.Ready && !ci.Bmp.Empty() && x + ci.X + pos.X < ci.Bmp.Width && y + ci.Y + pos.Y < ci.Bmp.Height &&
                             x + ci.X + pos.X >= 0 && y + ci.Y + pos.Y >= 0
                         ? ci.Bmp.At(x + ci.X + pos.X, y + ci.Y + pos.Y) | 0xFF000000u
                         : ColorToPixel(ColorToRGB(ci.FillColor), 0xFF);
  } else {
    const int s = SectionPaintState(CurrentState(), gd->States);
    // The arrow part's width scales with the link's DPI. A button no wider than that part is
    // painted as a plain button.
    const int partWidth = ScaleSize(DropDownPartWidth, link->Dpi());
    const bool dropDown = ButtonStyle == TToolButtonStyle::tbsDropDown && Width() > partWidth;
    const TRect main = dropDown ? Rect(0, 0, Width() - partWidth, Height()) : r;
    // For a drop-down, the whole area is first painted in the arrow part's state. The arrow is
    // drawn on its right, and then the main part, painted separately in the button's own state, is
    // copied over the left.
    if (dropDown && !PaintSectionFromParent(link, Parent(), SectionPaintState(DropDownArrowState(FDroppedDown, FDown || FPressed, link->IsHot() != 0), gd->States),
                                            r, pos, link->Cache(), true)) {
      link->SetUpdating(true);
      return false;
    }
    if (dropDown) PaintArrowPart(Rect(main.Right, 0, Width(), Height()), s);
    if (dropDown) {
      // The main part over the same background, then copied left of the arrow.
      auto part = std::make_unique<TBitmap>();
      part->SetSize(main.Width(), main.Height());
      if (!PaintSectionFromParent(link, Parent(), s, main, pos, part.get(), true)) {
        link->SetUpdating(true);
        return false;
      }
      // Only the main rectangle is copied, so the arrow part already drawn to its right stays.
      CopyRect32(link->CacheView(), 0, 0, PixelView(*part), main);
    } else if (!PaintSectionFromParent(link, Parent(), s, r, pos, link->Cache(), true)) {
      link->SetUpdating(true);
      return false;
    }
    // Hue and saturation are shifted on the painted section before the caption and glyph are
    // drawn, so these keep their own colours.
    ShiftHueAndSaturation(link->CacheView(), link->HUEOffset(), link->Saturation());
    PaintCaptionAndGlyph(main, s);
    PaintGlyph(s);
  }
  // The disabled look goes over everything drawn so far. It is blended against the parent's colour
  // and background at the button's position.
  if (!Enabled()) {
    TBGRequest req;
    RequestControlBG(req, Parent(), false);
    TCacheInfo ci;
    BGRequestToCacheInfo(req, ci);
    PaintDisabledLook(link->CacheView(), DisabledKind, ColorToRGB(Parent()->Color()), pos, ci);
  }
  // OnPaint draws on the finished cache, after the disabled look, and only then is the cache
  // marked fresh.
  if (OnPaint) OnPaint(this, link->Cache());
  link->MarkFresh();
  return true;
}

// The caption is measured in the width left beside the glyph, then glyph and caption are laid out
// in main and drawn. The layout is kept in FCaptionRect and FGlyphPos for CaptionRect and ImgRect.
void TsSpeedButton::PaintCaptionAndGlyph(const TRect& main, int state) {
  TsCommonData* link = FCommonData.get();
  TBitmap* bmp = link->Cache();
  const String caption = Caption();
  const bool showCaption = ShowCaption && !caption.empty();
  const TPoint glyphSize = GlyphSize();
  TPoint textSize{};
  if (showCaption) {
    TCanvas* canvas = bmp->Canvas();
    canvas->SetFont(Font());
    TRect m = Rect(0, 0, CaptionMeasureWidth(main.Width(), std::max(Margin, 0), glyphSize.X, Spacing, Layout), 0);
    // DT_CALCRECT only measures, setting m to the single line's size. The width is then capped at
    // main's width, and never below 0.
    canvas->DrawText(caption, m, DT_CALCRECT | DT_SINGLELINE | DT_CENTER);
    textSize = Point(std::min(m.Width(), std::max(main.Width(), 0)), m.Height());
  }
  ButtonLayout(main, glyphSize, textSize, 0, FCaptionRect, FGlyphPos, Spacing, Margin, TacAlignment::taCenter, Layout);
  // Recorded so that ImgRect gives the glyph place of the state last painted. A pressed state
  // moves the caption by (1, 1).
  FPaintedPressed = state == 2;
  if (showCaption) {
    const TRect tr = FPaintedPressed ? OffsetRect(FCaptionRect, 1, 1) : FCaptionRect;
    WriteTextEx(bmp, caption, Enabled(), state != 0, link, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, tr,
                Font());
  }
  PaintButtonGlyph(link->CacheView(), ImgRect(), *this, state, Enabled());
}

TRect TsSpeedButton::ImgRect() const { return ButtonImgRect(FGlyphPos, GlyphSize(), FPaintedPressed, Reflected); }

void TsSpeedButton::Paint() {
  TsCommonData* link = FCommonData.get();
  if (Width() <= 0 || Height() <= 0 || FPainting) return;
  // When unskinned, the button first tries to take an index from an active default manager.
  // Failing that, it draws a plain face with a raised or sunken edge and the caption.
  if (!link->Skinned()) {
    if (DefaultManager && DefaultManager->Active() && link->SkinIndex() <= 0) link->UpdateIndexes();
    if (!link->Skinned()) {
      TCanvas* c = Canvas();
      c->Brush()->SetColor(clBtnFace);
      c->FillRect(ClientRect());
      RECT rr{0, 0, Width(), Height()};
      DrawEdge(c->Handle(), &rr, FDown || FPressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
      TRect tr = ClientRect();
      c->Brush()->SetStyle(TBrushStyle::bsClear);
      c->DrawText(Caption(), tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      return;
    }
  }
  // FPainting makes a Paint that starts while this one runs return at once.
  FPainting = true;
  // While a fade runs, its current frame is drawn and the cache is left alone.
  if (PaintFadeFrame(FadeTimer, Canvas()->Handle(), Width(), Height())) {
    FPainting = false;
    return;
  }
  const bool animating = FadeTimer && FadeTimer->Enabled();
  // The cache is rebuilt when the button is hot or pressed, marked stale, not half visible, or
  // sized unlike the button. During an animation or urgent painting the existing cache is shown as
  // it is. If PrepareCache fails, nothing is drawn this time.
  const bool stale = CurrentState() > 0 || link->IsStale() || !link->HalfVisible() ||
                     link->CacheView().Width != Width() || link->CacheView().Height != Height();
  if (animating || !stale || link->UrgentPainting() || PrepareCache()) {
    const TRect all = Rect(0, 0, Width(), Height());
    CopyCacheToDC(this, link, all, all, Canvas()->Handle(), false);
  }
  FPainting = false;
}

// The cache still holds the old look: the fade starts from it.
void TsSpeedButton::StateChanged(TacAnimatEvent event, bool clicked) {
  TsCommonData* link = FCommonData.get();
  // CanAnimate decides from the event, the button's AnimatEvents and the manager's button events
  // whether a fade runs.
  StartStateChange(FadeTimer, link, clicked,
                   CanAnimate(event, AnimatEvents, ButtonAnimatEvents(link->SkinManager())));
}

// The arrow in the font colour of the part's state, moved by (1, 1) when pressed.
void TsSpeedButton::PaintArrowPart(const TRect& part, int mainState) {
  TsCommonData* link = FCommonData.get();
  const TsGeneralData* gd = link->Section();
  if (!gd) return;
  const int s = DropDownArrowState(FDroppedDown, FDown || FPressed, link->IsHot() != 0);
  // The state index is clamped to 1, so a pressed arrow takes the font colour of entry 1.
  const TColor color = gd->Props[size_t(std::min(SectionPaintState(s, gd->States), 1))].FontColor.Color;
  const int size = ScaleSize(DropDownArrowSize, link->Dpi());
  // The arrow box is size wide, centred in the part and full height. For example, a part 16 wide
  // at Left 100 with size 8 gives Left 104 and Right 112.
  TRect a = Rect(part.Left + (part.Width() - size) / 2, part.Top, part.Left + (part.Width() + size) / 2, part.Bottom);
  if (s == 2 || mainState == 2) a = OffsetRect(a, 1, 1);
  DrawArrow(link->CacheView(), color, a, adDown);
}

// Shows DropdownMenu as a native popup under the button and runs the chosen item's OnClick. A
// button without OnClick looks down while the menu is open and gets its old Down back afterwards.
void TsSpeedButton::DropDown() {
  TsCommonData* link = FCommonData.get();
  const std::weak_ptr<bool> alive = FAlive;
  const bool owned = !OnClick, oldDown = FDown;
  FDroppedDown = true;
  link->MarkStale(TStaleReason::State);
  if (owned) FDown = true;
  Invalidate();
  // The parent is repainted at once, so the dropped look shows before the modal menu blocks.
  if (Parent() && Parent()->HandleAllocated()) UpdateWindow(Parent()->Handle());

  HMENU menu = CreatePopupMenu();
  // Command ids are the item index plus 1, because TrackPopupMenu with TPM_RETURNCMD returns 0
  // when nothing was chosen.
  for (size_t i = 0; i < DropdownMenu.size(); ++i) {
    if (DropdownMenu[i].Caption == "-")
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else
      AppendMenuW(menu, MF_STRING, UINT_PTR(i + 1), ToWide(DropdownMenu[i].Caption).c_str());
  }
  const TPoint at = ClientToScreen(Point(0, Height() + 1));
  // The menu is owned by the parent's top-level window. With no parent window, or no menu, cmd
  // stays 0 and no item runs.
  HWND owner = Parent() && Parent()->HandleAllocated() ? GetAncestor(Parent()->Handle(), GA_ROOT) : nullptr;
  // The menu takes the press: no click and no capture are left behind.
  ControlState.Exclude(csClicked);
  ControlState.Exclude(csLButtonDown);
  if (MouseCapture()) SetMouseCapture(false);
  const int cmd = menu && owner ? int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON,
                                                     at.X, at.Y, 0, owner, nullptr))
                                : 0;
  if (menu) DestroyMenu(menu);
  if (alive.expired() || !*alive.lock()) return;  // freed while the menu was open

  // Once the menu returns, the dropped and pressed states are cleared. A mouse-leave is sent if
  // the pointer is now outside, so the hot look does not stay.
  FDroppedDown = false;
  FPressed = false;
  ReleaseHints(this);
  if (owned) FDown = oldDown;
  link->MarkStale(TStaleReason::State);
  POINT p{};
  GetCursorPos(&p);
  const TPoint local = ScreenToClient(Point(p.x, p.y));
  if (!ClientRect().Contains(local)) Perform(CM_MOUSELEAVE, 0, LPARAM(this));
  Invalidate();
  if (cmd > 0 && size_t(cmd) <= DropdownMenu.size()) {
    const TNotifyEvent handler = DropdownMenu[size_t(cmd - 1)].OnClick;  // may change the menu
    if (handler) handler(this);
  }
}

// A left press on an enabled drop-down button that DropDownPressOpensMenu accepts opens the menu
// and skips the normal press. Any other left press marks the button pressed before the base
// handling and starts the mouse-down fade after it.
void TsSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  HoldHints(this);
  UpdateHint(false);
  if (button == mbLeft && Enabled() && ButtonStyle == TToolButtonStyle::tbsDropDown &&
      DropDownPressOpensMenu(x, Width(), !DropdownMenu.empty(), bool(OnClick), ScaleSize(DropDownPartWidth, CurrentPPI()))) {
    DropDown();
    return;
  }
  if (button == mbLeft && Enabled()) FPressed = true;
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button == mbLeft && Enabled()) StateChanged(aeMouseDown, true);
}

// A check-style button toggles Down only when a release that ends a press lands inside it. A
// running fade is stopped first, so the mouse-up fade starts from the current look.
void TsSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const bool was = FPressed;
  ReleaseHints(this);
  if (button == mbLeft) FPressed = false;
  if (was && ButtonStyle == TToolButtonStyle::tbsCheck && ClientRect().Contains(Point(x, y))) FDown = !FDown;
  TGraphicControl::MouseUp(button, shift, x, y);
  if (was) {
    if (FadeTimer && FadeTimer->Enabled()) StopFade(FadeTimer, FCommonData.get());
    StateChanged(aeMouseUp, true);
  }
}

void TsSpeedButton::UpdateHint(bool show) {
  // Any case that forbids a hint releases one already shown. Otherwise the hint appears 20 pixels
  // below the pointer.
  if (!show || Hint.empty() || !HintsAllowed() || !Visible()) {
    FHintWnd.ReleaseHandle();
    return;
  }
  POINT p{};
  GetCursorPos(&p);
  FHintWnd.ActivateHint(Point(p.x, p.y + 20), Hint);
}

void TsSpeedButton::WndProc(TMessage& m) {
  TsCommonData* link = FCommonData.get();
  if (!link) {
    TGraphicControl::WndProc(m);
    return;
  }
  // A skin command reaches the base handler only when TCommands does not handle it.
  if (m.Msg == SM_SKINCMD) {
    if (!link->Commands()->DispatchSkinCommand(m)) TGraphicControl::WndProc(m);
    return;
  }
  switch (m.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      // An enter or leave that names another control in LParam goes only to the base handler.
      if (m.LParam && m.LParam != LPARAM(this)) break;
      const bool enter = m.Msg == CM_MOUSEENTER;
      TGraphicControl::WndProc(m);
      UpdateHint(enter);
      // When unskinned, leaving releases a plain button's Down, and no fade runs.
      if (!link->Skinned()) {
        if (!enter && FDown && ButtonStyle == TToolButtonStyle::tbsButton) FDown = false;
        return;
      }
      if (Enabled()) StateChanged(enter ? aeMouseEnter : aeMouseLeave, false);
      if (!enter) HideLinkGlow(link);
      return;
    }
    // Enabled and visible changes drop the hint. A visible change only marks the cache stale. An
    // enabled change falls through to a content refresh and a repaint.
    case CM_ENABLEDCHANGED:
    case CM_VISIBLECHANGED:
      ReleaseHints(this);
      UpdateHint(false);
      if (m.Msg == CM_VISIBLECHANGED) {
        link->MarkStale(TStaleReason::Visible);
        break;
      }
      [[fallthrough]];
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      link->MarkStale(TStaleReason::Content);
      TGraphicControl::WndProc(m);
      Invalidate();
      return;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
      // A size or position change leaves the cache the wrong size, so it is marked stale.
      link->MarkStale(TStaleReason::Size);
      break;
    default:
      break;
  }
  TGraphicControl::WndProc(m);
}
