/*
 * Paints an owner-drawn push button entirely from the skin. WndProc lets the system button keep
 * press, capture and click, turns every event that changes the look into a stale mark on the
 * link's cache, and routes WM_PAINT, WM_PRINT and CN_DRAWITEM to PaintTo. PaintTo shapes the
 * window region and shows a fade frame while one runs; otherwise it rebuilds the cache through
 * PrepareCache only when the cache is stale or the wrong size, then copies it to the DC.
 * StateChanged starts a fade from the cache as it stands, so the cache must not be rebuilt before
 * that call. The nested TCommands answers the skin's commands, restarting the look on skin load,
 * removal or refresh.
 */
#include "controls/sBitBtnWin.h"

#include "controls/acGlow.h"
#include "framework/Forms.h"
#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"
#include "paint/sSkinPaintWin.h"
#include "skin/sMessages.h"

// Holds a reference to its button for as long as the link lives; the destructor resets the link
// before the button's own fields go away.
class TsBitBtn::TCommands : public TsLinkCommands {
public:
  TCommands(TsCommonData* link, TsBitBtn& b) : TsLinkCommands(link), B(b) {}

protected:
  // Unskinned or without a window the button is the system's.
  bool WantsWindowMessages() override { return Link->Skinned() && B.HandleAllocated(); }
  // The button answers it itself.
  bool OnUpdateUIState(TMessage&) override { return false; }
  // Focus makes the button hot: a change of look that fades from the
  // present cache, so getting it leaves the cache as it is.
  bool OnFocusChanged(TMessage& m, bool focused) override {
    if (!focused) return TsLinkCommands::OnFocusChanged(m, focused);
    NoteFocus(true);
    return false;
  }
  bool OnSkinLoaded(TMessage& m) override { return Reskin(m); }
  bool OnSkinRemoved(TMessage& m) override { return Reskin(m); }
  bool OnRefresh(TMessage& m) override { return Reskin(m); }
  bool OnIsSkinned(TMessage& m) override { return Answer(m, 1); }
  // The fade is over: the cache already holds the final look.
  bool OnStopAnimation(TMessage&) override { return Repaint(); }
  bool OnPrepareCache(TMessage& m) override { return Answer(m, B.PrepareCache() ? 0 : 1); }
  bool OnFadeFrame(TMessage& m, TBitmap*) override { return Answer(m, 0); }
  // A button has no children to tell.
  bool OnParentReady(TMessage&) override {
    // When the link is marked updating and CheckUpdating(true) returns false, the button is
    // invalidated so the postponed paint takes place.
    if (Link->Updating() && !Link->CheckUpdating(true)) Repaint();
    return true;
  }

private:
  // Order matters: the fade is stopped and the region dropped before the command changes the skin,
  // so neither a running fade nor a region cut for the old border mask survives. The glow then
  // gets the same message, and the whole button is invalidated.
  bool Reskin(TMessage& m) {
    StopFade(B.FadeTimer, Link);
    B.DropRegion();
    ::HandleSkinCommand(m, Link);
    LinkGlowMessage(m, Link);
    return Repaint();
  }
  // Invalidates without erasing, since WM_ERASEBKGND is swallowed and the cache covers every
  // pixel; always returns true, which the command handlers pass back.
  bool Repaint() {
    if (B.HandleAllocated()) InvalidateRect(B.Handle(), nullptr, FALSE);
    return true;
  }

  TsBitBtn& B;
};

// The link is created before its control kind is set; the default size is 75 x 25 at the current
// position.
TsBitBtn::TsBitBtn(TComponent* owner) : TButton(owner), DisabledKind(dkBlended) {
  FCommonData = MakeControlLink<TCommands>(this, *this);
  FCommonData->SetCOC(int(TControlKind::BitBtn));
  SetBounds(Left(), Top(), 75, 25);
}

// Teardown order: hints, fade and glow are released while the link still exists, then the window
// is destroyed, so messages sent during destruction still find the link in WndProc, and only then
// is the link freed.
TsBitBtn::~TsBitBtn() {
  ReleaseHints(this);
  StopFade(FadeTimer, FCommonData.get());
  HideLinkGlow(FCommonData.get());
  DestroyHandle();
  FCommonData.reset();
}

void TsBitBtn::CreateParams(TCreateParams& p) {
  TButton::CreateParams(p);
  // The system button keeps press, capture and click; the picture is ours.
  p.Style = (p.Style & ~DWORD(0xF)) | BS_OWNERDRAW;
}

void TsBitBtn::CreateWnd() {
  TButton::CreateWnd();
  // Default is read once the window exists; later default switches arrive as BM_SETSTYLE and
  // update FIsDefault there.
  FIsDefault = Default();
  FCommonData->Loaded();
}

void TsBitBtn::SetDown(bool value) {
  if (value == FDown) return;
  FDown = value;
  FCommonData->Invalidate(false);
}

bool TsBitBtn::Animate(TacAnimatEvent event) const {
  return CanAnimate(event, AnimatEvents, ButtonAnimatEvents(FCommonData->SkinManager()));
}

// Gathers raw inputs and leaves the choice of state to BitBtnCurrentState. MouseAbove compares the
// cursor with the window rectangle on screen, so it stays right while capture hides leave
// messages. Without a window, Pushed and MouseAbove stay false.
int TsBitBtn::CurrentState() {
  TacBitBtnStateInput s;
  s.Pushed = HandleAllocated() && (SendMessageW(Handle(), BM_GETSTATE, 0, 0) & BST_PUSHED);
  s.ForcedPressed = FForcedPressed;
  if (HandleAllocated()) {
    POINT p{};
    GetCursorPos(&p);
    RECT r{};
    GetWindowRect(Handle(), &r);
    s.MouseAbove = PtInRect(&r, p) != 0;
  }
  s.LeftButtonHeld = GetKeyState(VK_LBUTTON) < 0;
  s.Down = FDown;
  s.IsHot = FCommonData->IsHot() != 0;
  s.IsDefault = FIsDefault;
  return BitBtnCurrentState(s);
}

// Rebuilds the whole cached picture in order: parent background for the painted state, hue shift,
// caption measured then laid out with the glyph, caption and focus rectangle, glyph, disabled
// overlay, then OnPaint. Returns false with no parent, no skin section or an empty size.
bool TsBitBtn::PrepareCache() {
  TsCommonData* link = FCommonData.get();
  const TsGeneralData* gd = link->Section();
  if (!Parent() || !gd) return false;
  link->EnsureCacheBitmap();
  if (Width() <= 0 || Height() <= 0) return false;
  const int s = SectionPaintState(CurrentState(), gd->States);
  const TRect r = Rect(0, 0, Width(), Height());
  // While the parent cannot give its background yet, the link is marked updating, and PaintTo
  // skips painting until that is cleared.
  if (!PaintSectionFromParent(link, Parent(), s, r, Point(Left(), Top()), link->Cache(), true)) {
    link->SetUpdating(true);
    return false;
  }
  TBitmap* bmp = link->Cache();
  ShiftHueAndSaturation(link->CacheView(), link->HUEOffset(), link->Saturation());
  const String caption = Caption();
  const bool showCaption = ShowCaption && !caption.empty();
  const TPoint glyphSize = GlyphSize();
  TPoint textSize{};
  const UINT align = DT_CENTER;
  if (showCaption) {
    TCanvas* canvas = bmp->Canvas();
    canvas->SetFont(Font());
    // Measured with DT_CALCRECT against the width left after margin, glyph and spacing; a Margin
    // of -1 counts as 0 here, and the zero height grows to the wrapped text's height.
    TRect m = Rect(0, 0, CaptionMeasureWidth(Width(), std::max(Margin, 0), glyphSize.X, Spacing, Layout), 0);
    canvas->DrawText(caption, m, DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK | align);
    textSize = Point(m.Width(), m.Height());
  }
  ButtonLayout(r, glyphSize, textSize, 0, CaptionRect, GlyphPos, Spacing, Margin, TacAlignment::taCenter, Layout);
  // Kept so ImgRect reports the glyph place of the state last painted, not of the state now.
  FPaintedPressed = s == 2;
  if (showCaption) {
    // The pressed caption moves one pixel right and down; a CaptionRect of (10,4,60,20) becomes
    // (11,5,61,21).
    TRect tr = FPaintedPressed ? OffsetRect(CaptionRect, 1, 1) : CaptionRect;
    WriteTextEx(bmp, caption, Enabled(), s != 0, link, align | DT_END_ELLIPSIS | DT_EXPANDTABS | DT_WORDBREAK, tr,
                Font());
    TsSkinManager* sm = link->SkinManager();
    if (Enabled() && sm && sm->ButtonsOptions.ShowFocusRect && HandleAllocated() && GetFocus() == Handle() &&
        gd->ShowFocus && ShowFocus) {
      const TRect f = FocusFrameRect(tr, FocusMargin);
      TCanvas* canvas = bmp->Canvas();
      // The colour comes from the section's state 1, or from state 0 when the section has one
      // state or none; min/max clamp the index to 0..1.
      canvas->Font()->SetColor(gd->Props[size_t(std::min(1, std::max(gd->States - 1, 0)))].FontColor.Color);
      RECT fr{f.Left, f.Top, f.Right, f.Bottom};
      ::DrawFocusRect(canvas->Handle(), &fr);
    }
  }
  PaintButtonGlyph(link->CacheView(), ImgRect(), *this, s, Enabled());
  // A disabled button is blended toward the parent's colour and its cached background at the
  // button's position, after glyph and caption are drawn.
  if (!Enabled()) {
    TBGRequest req;
    RequestControlBG(req, Parent(), false);
    TCacheInfo ci;
    BGRequestToCacheInfo(req, ci);
    PaintDisabledLook(link->CacheView(), DisabledKind, ColorToRGB(Parent()->Color()), Point(Left(), Top()), ci);
  }
  // OnPaint gets the finished cache and may draw on it before it is marked fresh.
  if (OnPaint) OnPaint(this, bmp);
  link->MarkFresh();
  return true;
}

TRect TsBitBtn::ImgRect() const { return ButtonImgRect(GlyphPos, GlyphSize(), FPaintedPressed, Reflected); }

// FHasRegion false makes the next UpdateRegion redraw when it sets the region, and FRegionChanged
// asks for that rebuild.
void TsBitBtn::DropRegion() {
  if (FHasRegion && HandleAllocated()) SetWindowRgn(Handle(), nullptr, TRUE);
  FHasRegion = false;
  FRegionChanged = true;
}

void TsBitBtn::UpdateRegion() {
  TsCommonData* link = FCommonData.get();
  const TacSkinModel* sm = link->Model();
  const TsGeneralData* gd = link->Section();
  // The early returns before the flag is cleared keep FRegionChanged set, so a later paint tries
  // again once a mask exists and no form animation or fade runs. Past them the flag is cleared
  // even when this mask needs no region.
  if (!FRegionChanged || !gd || !sm || !sm->IsValidImgIndex(link->BorderIndex()) || acFormAnimating) return;
  if (FadeTimer && FadeTimer->Enabled()) return;
  const TsMaskData& mask = sm->ma[size_t(link->BorderIndex())];
  FRegionChanged = false;
  // Only corner type 2 shapes the window; any other type leaves the present region as it is.
  if (mask.CornerType != 2 || Width() <= 0 || Height() <= 0) return;
  TBitmap32 scratch(Width(), Height());
  std::vector<TRegionCut> cuts;
  // The border is drawn into a scratch bitmap only to collect the cuts for the current state; each
  // cut is removed from the full rectangle, or XORed when flagged.
  DrawBorderCutRegion(TPixelView(scratch), cuts, false, SectionPaintState(CurrentState(), gd->States), mask);
  HRGN rgn = CreateRectRgn(0, 0, Width(), Height());
  for (const TRegionCut& cut : cuts) {
    HRGN part = CreateRectRgn(cut.R.Left, cut.R.Top, cut.R.Right, cut.R.Bottom);
    CombineRgn(rgn, rgn, part, cut.Xor ? RGN_XOR : RGN_DIFF);
    // Each part region is deleted once combined; only rgn passes to the system.
    DeleteObject(part);
  }
  // The system owns the region from here on; redrawn only the first time.
  SetWindowRgn(Handle(), rgn, !FHasRegion);
  FHasRegion = true;
}

void TsBitBtn::PaintTo(HDC dc) {
  TsCommonData* link = FCommonData.get();
  // Nothing is painted during form animation or while the link waits on updating; the region is
  // brought up to date before any pixels are copied.
  if (!dc || acFormAnimating || link->CheckUpdating(false)) return;
  UpdateRegion();
  const bool animating = FadeTimer && FadeTimer->Enabled();
  // While a fade runs, the timer paints its own frame, and the cache is left untouched.
  if (PaintFadeFrame(FadeTimer, dc, Width(), Height())) return;
  // Only a stale cache is rebuilt: the system's own redraws around a press
  // must not replace the picture a fade is about to start from.
  const TPixelView cache = link->CacheView();
  const bool stale = link->IsStale() || cache.Width != Width() || cache.Height != Height();
  if (!animating && stale && !PrepareCache()) return;
  // A fade with no cache yet has nothing to copy from.
  if (animating && cache.Empty()) return;
  const TRect all = Rect(0, 0, Width(), Height());
  CopyCacheToDC(this, link, all, all, dc, false);
}

// The cache still holds the old look: the fade starts from it.
void TsBitBtn::StateChanged(TacAnimatEvent event, bool clicked) {
  StartStateChange(FadeTimer, FCommonData.get(), clicked, Animate(event));
}

// Skin commands go to TCommands first and reach the base only when unhandled. Without a link, skin
// or window, every message is the system button's. Cases that return handle the message fully;
// those that break fall through to the base, the glow, and an invalidation for text, enabled and
// font changes.
void TsBitBtn::WndProc(TMessage& m) {
  TsCommonData* link = FCommonData.get();
  if (!link) {
    TButton::WndProc(m);
    return;
  }
  if (m.Msg == SM_SKINCMD) {
    if (!link->Commands()->DispatchSkinCommand(m)) TButton::WndProc(m);
    return;
  }
  if (!link->Skinned() || !HandleAllocated()) {
    TButton::WndProc(m);
    return;
  }
  switch (m.Msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // A DC passed in WParam is painted directly, without BeginPaint and EndPaint.
      HDC dc = m.WParam ? reinterpret_cast<HDC>(m.WParam) : BeginPaint(Handle(), &ps);
      PaintTo(dc);
      if (!m.WParam) EndPaint(Handle(), &ps);
      m.Result = 0;
      return;
    }
    case WM_PRINT:
    case WM_PRINTCLIENT:
      // Updating is cleared so PaintTo does not skip a print request.
      link->SetUpdating(false);
      PaintTo(reinterpret_cast<HDC>(m.WParam));
      m.Result = 0;
      return;
    case CN_DRAWITEM: {
      // Any program can send this value: its LParam is never read; the
      // button draws on its own window DC.
      HDC dc = GetDC(Handle());
      PaintTo(dc);
      ReleaseDC(Handle(), dc);
      m.Result = 1;
      return;
    }
    case WM_ERASEBKGND:
      m.Result = 1;
      return;
    case WM_ENABLE:
      // Swallowed here; enabled changes are handled through CM_ENABLEDCHANGED.
      return;
    case WM_UPDATEUISTATE:
      m.Result = 0;
      return;
    case BM_SETSTYLE:
      // The default-button switch: keep drawing ourselves, remember the default look.
      FIsDefault = (m.WParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
      // For example, BS_DEFPUSHBUTTON in WParam sets FIsDefault and is then replaced by
      // BS_OWNERDRAW, so the system never draws a push button over the cache.
      m.WParam = (m.WParam & ~WPARAM(BS_TYPEMASK)) | BS_OWNERDRAW;
      TButton::WndProc(m);
      link->MarkStale(TStaleReason::State);
      InvalidateRect(Handle(), nullptr, FALSE);
      return;
    case WM_SETFOCUS:
      TButton::WndProc(m);
      // Gaining focus fades to the hot look the same way a mouse enter does, but only when enabled
      // and visible.
      if (Enabled() && IsWindowVisible(Handle())) StateChanged(aeMouseEnter, false);
      return;
    case WM_KILLFOCUS:
      // The fade is stopped before the base handles the focus loss, so the unfocused look is
      // rebuilt instead of fading.
      StopFade(FadeTimer, link);
      TButton::WndProc(m);
      link->MarkStale(TStaleReason::Focus);
      InvalidateRect(Handle(), nullptr, FALSE);
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      // An enter or leave whose LParam names another control takes the default path.
      if (m.LParam && m.LParam != LPARAM(this)) break;
      const bool enter = m.Msg == CM_MOUSEENTER;
      TButton::WndProc(m);
      if (Enabled()) {
        if (enter && OnMouseEnter) OnMouseEnter(this);
        if (!enter && OnMouseLeave) OnMouseLeave(this);
        StateChanged(enter ? aeMouseEnter : aeMouseLeave, false);
      }
      // The glow is hidden on every leave, enabled or not.
      if (!enter) HideLinkGlow(link);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      HoldHints(this);
      link->SetUpdating(false);
      // FMouseClicked records that the press started here, for WM_LBUTTONUP and WM_MOUSEMOVE; a
      // Down button skips the press fade.
      FMouseClicked = true;
      TButton::WndProc(m);
      if (!FDown && Enabled()) StateChanged(aeMouseDown, true);
      return;
    case WM_KEYDOWN:
    case WM_KEYUP:
      // The system button shows Space's press and release itself.
      if (m.WParam == VK_SPACE) {
        // The region and look are rebuilt for the system's own Space press, with no mouse fade.
        FRegionChanged = true;
        link->MarkStale(TStaleReason::State);
      }
      break;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      ReleaseHints(this);
      break;
    case WM_LBUTTONUP:
      ReleaseHints(this);
      if (FMouseClicked) {
        FMouseClicked = false;
        if (FadeTimer && FadeTimer->Enabled()) {
          // A quick click still shows the pressed look for a moment.
          StopFade(FadeTimer, link);
          // FForcedPressed makes CurrentState report pressed for one immediate redraw, which stays
          // 30 ms before the click and release fade starts.
          FForcedPressed = true;
          link->MarkStale(TStaleReason::State);
          RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
          Sleep(30);
          FForcedPressed = false;
        }
        TButton::WndProc(m);
        if (HandleAllocated()) StateChanged(aeMouseUp, true);
        return;
      }
      // A release of a press that did not start here only stops any fade.
      StopFade(FadeTimer, link);
      break;
    case WM_MOUSEMOVE:
      TButton::WndProc(m);
      // Dragging a press off and back changes the look.
      if (FMouseClicked && HandleAllocated()) {
        // Held capture hides the leave: the pointer's place decides.
        POINT p{};
        GetCursorPos(&p);
        RECT r{};
        GetWindowRect(Handle(), &r);
        link->SetMouseAbove(PtInRect(&r, p) != 0);
        link->MarkStale(TStaleReason::State);
        InvalidateRect(Handle(), nullptr, FALSE);
      }
      return;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
      // A size or position change rebuilds both the region and the cache.
      FRegionChanged = true;
      link->MarkStale(TStaleReason::Size);
      break;
    case CM_ENABLEDCHANGED:
      if (!Enabled()) StopFade(FadeTimer, link);
      // Clearing updating keeps the next paint from being skipped after this change.
      link->SetUpdating(false);
      link->MarkStale(TStaleReason::State);
      break;
    case CM_TEXTCHANGED:
    case WM_SETFONT:
    case CM_VISIBLECHANGED:
      link->SetUpdating(false);
      link->MarkStale(TStaleReason::Text);
      break;
    default:
      break;
  }
  TButton::WndProc(m);
  LinkGlowMessage(m, link);
  // Invalidated after the base has applied the change, so the rebuilt cache shows the new text,
  // font or enabled state.
  if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_ENABLEDCHANGED || m.Msg == WM_SETFONT) InvalidateRect(Handle(), nullptr, FALSE);
}
