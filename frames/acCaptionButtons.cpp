/*
 * Implements the caption buttons' screen side for a skinned frame. Non-client mouse messages, and
 * the client moves and release of a held pointer, are turned into screen points and hit codes and
 * fed to the caption model FCaption. The model answers through the TacCaptionOwner overrides here:
 * repaint a button, capture the pointer, or start the icon's click timer. A repaint either has the
 * border window redraw, or fades and draws the button into the window cache and copies it onto the
 * window DC. Either way the hot button's glow is shown or hidden first.
 */
#include "frames/acCaptionButtons.h"

#include "controls/acGlow.h"
#include "frames/acSBAnimation.h"
#include "paint/sCommonData.h"
#include "skin/sSkinManager.h"

namespace {

// Timer id set on the owner window for the icon's wait; a WM_TIMER with this id ends the wait
// through FCaption.IconTimeout.
constexpr UINT_PTR IconClickTimer = 0xAC01;
constexpr UINT IconClickWait = 200;  // ms

// Each 16-bit half is sign-extended, so points on monitors left of or above the primary one come
// out negative.
TPoint MsgPoint(LPARAM lParam) { return TPoint(short(LOWORD(lParam)), short(HIWORD(lParam))); }

TRect WindowBox(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return Rect(r.left, r.top, r.right, r.bottom);
}

// The slot in FAnims of a system button's fade: close 0, maximise 1, minimise 2, help 3. Any other
// code gives -1 and so gets no fade.
int FadeSlot(int code) {
  return code == HTCLOSE ? 0 : code == HTMAXBUTTON ? 1 : code == HTMINBUTTON ? 2 : code == HTHELP ? 3 : -1;
}

}  // namespace

// ---- glow, fade and repaint

void ShowCaptionButtonGlow(TsSkinManager* sm, const TacFrameLayout& layout, int code, TsCaptionButton& b,
                           const TRect& onScreen, HWND owner) {
  // A button that is not hot, has no manager or has no place on screen loses any glow it has.
  if (b.State != 1 || !sm || onScreen.IsEmpty()) {
    HideGlow(b.GlowID);
    return;
  }
  // A glow already shown (GlowID >= 0) is kept as it is, not made again.
  if (b.GlowID >= 0 || !sm->Effects.AllowGlowing) return;
  // Sizes and pictures of the window's scale.
  const TacSkinModel& skin = layout.Skin ? *layout.Skin : *sm;
  const TsSkinData& d = skin.CommonSkinData;
  // Help and user buttons get size 0 and so return below without a glow, whatever margin they
  // picked.
  const int size = code == HTCLOSE       ? d.BICloseGlow
                   : code == HTMAXBUTTON ? d.BIMaxGlow
                   : code == HTMINBUTTON ? d.BIMinGlow
                                         : 0;
  const int margin = code == HTCLOSE       ? d.BICloseGlowMargin
                     : code == HTMAXBUTTON ? d.BIMaxGlowMargin
                                           : d.BIMinGlowMargin;
  const int image = layout.ButtonImage(b);
  if (size <= 0 || !skin.IsValidImgIndex(image)) return;
  const TRect& s = onScreen;
  // The glow is the button grown by margin on each side. For example, a button at (100,5)-(130,25)
  // with margin 4 gives (96,1)-(134,29), a 38 by 28 picture.
  const TRect r = Rect(s.Left - margin, s.Top - margin, s.Right + margin, s.Bottom + margin);
  b.GlowID = ShowGlow(r, Rect(0, 0, r.Width(), r.Height()), "GLOBALINFO", sm, owner, 255, 0,
                      skin.ma[size_t(image)].PropertyName + "GLOW", skin.Dpi());
}

void TacCaptionButtons::UpdateButtonGlow(int code, TsCaptionButton& b) {
  // With an extended border the button lies in the border window, and the
  // glow goes above that window and follows it.
  const HWND wnd = ExOwnerHandle();
  TacBorderForm* border = CaptionBorder();
  TRect s;
  // s stays empty when the button is not hot or there is no window, so the call below hides the
  // glow.
  if (wnd && b.State == 1) {
    const TRect wr = WindowBox(wnd);
    // Without a border, b.Rect is in window coordinates and is shifted by the window's screen
    // top-left.
    s = border ? border->ButtonOnScreen(code) : OffsetRect(b.Rect, wr.Left, wr.Top);
  }
  ShowCaptionButtonGlow(ExSkinManager(), CaptionLayout(), code, b, s, border ? border->AForm : wnd);
}

void TacCaptionButtons::HideButtonGlows() {
  TacFrameLayout& l = CaptionLayout();
  for (TsCaptionButton* b : {&l.ButtonClose, &l.ButtonMax, &l.ButtonMin, &l.ButtonHelp}) HideGlow(b->GlowID);
}

TacSBAnimation* TacCaptionButtons::Animation(int code, bool create) {
  const int i = FadeSlot(code);
  if (i < 0) return nullptr;
  // The fade is made only on a request with create, once per slot, and is kept in FAnims until
  // FreeCaptionButtons.
  if (!FAnims[i] && create) FAnims[i] = new TacSBAnimation(this, CaptionButton(code));
  return FAnims[i];
}

void TacCaptionButtons::FreeCaptionButtons() {
  HideButtonGlows();
  // Each slot is handed by reference to FreeAnimation.
  for (TacSBAnimation*& a : FAnims) FreeAnimation(a);
}

void TacCaptionButtons::RepaintCaptionButton(int code) {
  TsCaptionButton* b = CaptionButton(code);
  if (!b) return;
  UpdateButtonGlow(code, *b);
  if (TacBorderForm* border = CaptionBorder()) {
    // The border window shows the buttons: it paints them in their states.
    border->UpdateExBordersPos(true);
    return;
  }
  const HWND wnd = ExOwnerHandle();
  TsCommonData* link = CaptionLink();
  // Nothing is drawn without a filled cache to draw into or a place for the button.
  if (!wnd || !link || !link->Cache() || link->Cache()->Empty() || b->Rect.IsEmpty()) return;
  TsSkinManager* sm = ExSkinManager();
  // A top-level window's system buttons fade; user buttons do not.
  const bool fades = sm && sm->Effects.AllowGlowing && !(GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CHILD);
  if (TacSBAnimation* t = fades ? Animation(code, true) : nullptr) {
    // A pressed button (State 2) changes in a single step; other states fade over ten.
    t->MaxIterations = b->State == 2 ? 1 : 10;
    t->StartAnimation(b->State);
  }
  TacFrameLayout& layout = CaptionLayout();
  // A button lying left of the icon's right edge is not drawn here.
  if (b->Rect.Left < layout.FIconRect.Right) return;
  // User buttons are passed to the painter by their index from acHTUDBTN; system buttons pass -1.
  const int user = TacCaptionModel::IsUserButton(code) ? code - acHTUDBTN : -1;
  CaptionPainter().RepaintCaptionButton(layout, *b, link->CacheView(), ExHooks(), user);
  HDC dc = GetWindowDC(wnd);
  if (!dc) return;
  // The button's rectangle goes from the cache onto the window DC at the same place.
  CopyCacheToWindowDC(nullptr, link, b->Rect, b->Rect, dc, false);
  ReleaseDC(wnd, dc);
}

// ---- the model's owner

void TacCaptionButtons::CaptionButtonChanged(int code, bool repaint) {
  if (repaint) {
    RepaintCaptionButton(code);
  } else if (TsCaptionButton* b = CaptionButton(code)) {
    // The repaint drops the glow too; without one it must go all the same.
    UpdateButtonGlow(code, *b);
  }
}

void TacCaptionButtons::HoldCaptionPointer(bool hold) {
  const HWND wnd = ExOwnerHandle();
  // A release drops the capture only when this window holds it, so a capture taken by another
  // window is left alone.
  if (hold && wnd)
    SetCapture(wnd);
  else if (!hold && wnd && GetCapture() == wnd)
    ReleaseCapture();
}

void TacCaptionButtons::WaitForSecondClick(bool wait) {
  const HWND wnd = ExOwnerHandle();
  if (!wnd) return;
  if (wait)
    SetTimer(wnd, IconClickTimer, IconClickWait, nullptr);
  else
    KillTimer(wnd, IconClickTimer);
}

// ---- messages

bool TacCaptionButtons::CaptionMessage(TMessage& m) {
  const HWND wnd = ExOwnerHandle();
  if (!wnd) return false;
  switch (m.Msg) {
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
      FPoint = MsgPoint(m.LParam);
      // A WParam of -1 marks a press handed on by a border window; the hit code is worked out here
      // from the screen point, and -1 becomes HTNOWHERE.
      if (m.WParam == WPARAM(-1)) {
        // Only our own border window hands on a press whose code it knows.
        TacBorderForm* b = CaptionBorder();
        // Refused when there is no border, when it is not forwarding, or when the message was sent
        // from another thread.
        if (!b || !b->Forwarding() || InSendMessage()) {
          m.Result = 0;
          return true;
        }
        const int code = b->HitTestScreen(FPoint);
        m.WParam = WPARAM(code < 0 ? HTNOWHERE : code);
      }
      return ButtonMessage(m, FPoint);
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      // Client messages of the held pointer: the release point decides.
      POINT pt{short(LOWORD(m.LParam)), short(HIWORD(m.LParam))};
      ClientToScreen(wnd, &pt);
      FPoint = TPoint(pt.x, pt.y);
      // A press whose capture has gone elsewhere is dropped before the move or release is judged.
      if (FCaption.Pressed() && GetCapture() != wnd) FCaption.CaptureLost();
      if (!FCaption.Pressed()) {
        // With no press, a client move clears a hot button and leaves the message to the window.
        if (m.Msg == WM_MOUSEMOVE && FCaption.Hot() > 0) FCaption.SetHot(0);
        return false;
      }
      if (m.Msg == WM_MOUSEMOVE)
        FCaption.Move(CaptionHitCode(FPoint));
      else
        FCaption.Release(CaptionHitCode(FPoint));
      m.Result = 0;
      return true;
    }
    case WM_NCMOUSELEAVE:
    case WM_MOUSELEAVE:
    case CM_MOUSELEAVE:
      if (FCaption.Pressed() && GetCapture() != wnd) FCaption.CaptureLost();
      FCaption.Leave();
      return false;
    case WM_CAPTURECHANGED:
      // LParam names the window that now holds the capture; any other window ends the press.
      if (HWND(m.LParam) != wnd) FCaption.CaptureLost();
      return false;
    case WM_TIMER:
      if (m.WParam != IconClickTimer) return false;
      FCaption.IconTimeout();
      m.Result = 0;
      return true;
    case WM_POPUPSYSTEMMENU:
      DropSysMenu(short(LOWORD(m.LParam)), short(HIWORD(m.LParam)));
      m.Result = 0;
      return true;
    default:
      return false;
  }
}

bool TacCaptionButtons::ButtonMessage(TMessage& m, TPoint screen) {
  const int code = int(m.WParam);
  bool taken = false;
  switch (m.Msg) {
    case WM_NCMOUSEMOVE: {
      // Armed on every move: a capture in between cancels the tracking silently.
      TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE | TME_NONCLIENT, ExOwnerHandle(), 0};
      TrackMouseEvent(&t);
      taken = FCaption.Move(CaptionHitCode(screen));
      break;
    }
    case WM_NCLBUTTONDOWN: taken = FCaption.Press(code); break;
    case WM_NCLBUTTONUP: taken = FCaption.Release(CaptionHitCode(screen)); break;
    case WM_NCLBUTTONDBLCLK: taken = FCaption.DoubleClick(code); break;
    // A right press is taken only for codes the model claims. Every right release is taken, and
    // the menu drops only when the model says so.
    case WM_NCRBUTTONDOWN: taken = TacCaptionModel::TakesRightPress(code); break;
    case WM_NCRBUTTONUP:
      // The system menu comes from us alone.
      if (FCaption.RightRelease(CaptionHitCode(screen))) DropSysMenu(screen.X, screen.Y);
      taken = true;
      break;
    default: break;
  }
  if (taken) m.Result = 0;
  return taken;
}
