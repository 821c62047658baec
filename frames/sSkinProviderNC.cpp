// The provider's caption buttons: images, layout, hit testing, the press and
// hover protocol and the repaint of a single button.
#include "frames/acBorderForm.h"
#include "frames/acMinAnim.h"
#include "frames/acSBAnimation.h"
#include "frames/sSkinProvider.h"
#include "frames/sSysMenu.h"
#include "controls/acGlow.h"
#include "framework/WinUtils.h"
#include "paint/sMaskDraw.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int NoImageSize = 21;

bool IsOwnButtonHT(int code) {
  return code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE || code == HTHELP;
}

bool IsUserButtonHT(int code) { return code >= acHTUDBTN && code <= acHTUDBTN + 100; }

TPoint MsgPoint(LPARAM lParam) { return TPoint(short(LOWORD(lParam)), short(HIWORD(lParam))); }

}  // namespace

// ---- hit testing

TsCaptionButton* TsSkinProvider::ButtonByHT(int code) { return FLayout.ButtonByHitCode(code); }

int TsSkinProvider::HitTest(TPoint screenPoint) {
  if (!SystemMenu) PrepareForm();
  // The layout must be current: the buttons are hit where they were drawn.
  if (FSkinData->IsStale() || FSkinData->Cache()->Empty()) PaintFrameCache();
  if (FBorderForm) {
    // The frame lies in the border window; what it leaves is the client.
    const int code = FBorderForm->HitTestScreen(screenPoint);
    return code < 0 ? HTCLIENT : code;
  }
  FillWnd();
  const TRect wr = WindowRectNow();
  return FLayout.CaptionHitTest(TPoint(screenPoint.X - wr.Left, screenPoint.Y - wr.Top));
}

// ---- hover and press

void TsSkinProvider::SetHotHT(int code, bool repaint) {
  if (code == FLayout.CurrentHT || !FDrawNonClientArea) return;
  if (FLayout.CurrentHT > 0) {
    HideTitleHint();
    if (TsCaptionButton* old = ButtonByHT(FLayout.CurrentHT); old && old->State != 0) {
      old->State = 0;
      // The repaint drops the glow too; without one it must go all the same.
      if (repaint)
        RepaintCaptionButton(FLayout.CurrentHT);
      else
        UpdateButtonGlow(FLayout.CurrentHT, *old);
    }
  }
  FLayout.CurrentHT = code;
  if (FPress != TacNCPress::Button && code >= 1)
    if (TsCaptionButton* b = ButtonByHT(code); b && b->State != 1) {
      b->State = 1;
      if (repaint) RepaintCaptionButton(code);
      if (TsTitleButton* t = TitleButtons.Items(code - acHTUDBTN); t && !t->Hint.empty()) {
        POINT p{};
        GetCursorPos(&p);
        t->HintWnd.ActivateHint(Point(p.x, p.y + 20), t->Hint);  // below the cursor
      }
    }
}

// A user button's hint goes when it stops being hot or is pressed.
void TsSkinProvider::HideTitleHint() {
  if (TsTitleButton* t = TitleButtons.Items(FLayout.CurrentHT - acHTUDBTN)) t->HintWnd.ReleaseHandle();
}

void TsSkinProvider::SetPressedHT(int code) {
  HideTitleHint();
  if (FLayout.CurrentHT != code && FLayout.CurrentHT > 0)
    if (TsCaptionButton* old = ButtonByHT(FLayout.CurrentHT)) {
      old->State = 0;
      RepaintCaptionButton(FLayout.CurrentHT);
    }
  FLayout.CurrentHT = code;
  TsCaptionButton* b = ButtonByHT(code);
  const bool allowed = b && (code != HTMAXBUTTON || FLayout.EnabledMax() ||
                             (IsZoomed(Form->Handle()) && FLayout.EnabledRestore())) &&
                       (code != HTCLOSE || FLayout.EnabledClose());
  if (!allowed) {
    FLayout.CurrentHT = 0;
    return;
  }
  b->State = 2;
  FPress = TacNCPress::Button;
  RepaintCaptionButton(code);
}

bool TsSkinProvider::PendingPress() const { return FPress == TacNCPress::Button; }

void TsSkinProvider::RepaintCaptionButton(int code) {
  TsCaptionButton* b = ButtonByHT(code);
  if (b) UpdateButtonGlow(code, *b);
  if (b && FBorderForm) FBorderForm->UpdateExBordersPos(true);
  if (!b || !Form->HandleAllocated() || FSkinData->Cache()->Empty() || b->Rect.IsEmpty()) return;
  TsSkinManager* sm = FSkinData->SkinManager();
  // User buttons are not faded.
  if (TacSBAnimation* t = sm && sm->Effects.AllowGlowing && !Form->Parent() ? Animation(code, true) : nullptr) {
    t->MaxIterations = b->State == 2 ? 1 : 10;
    t->StartAnimation(b->State);
  }
  if (b->Rect.Left < FLayout.FIconRect.Right) return;
  FPainter.RepaintCaptionButton(FLayout, *b, FSkinData->CacheView(), Hooks(),
                                IsUserButtonHT(code) ? code - acHTUDBTN : -1);
  HDC dc = GetWindowDC(Form->Handle());
  if (!dc) return;
  CopyCacheToWindowDC(nullptr, FSkinData.get(), b->Rect, b->Rect, dc, false);
  ReleaseDC(Form->Handle(), dc);
}

void ShowCaptionButtonGlow(TsSkinManager* sm, const TacFrameLayout& layout, int code, TsCaptionButton& b,
                           const TRect& onScreen, HWND owner) {
  if (b.State != 1 || !sm || onScreen.IsEmpty()) {
    HideGlow(b.GlowID);
    return;
  }
  if (b.GlowID >= 0 || !sm->Effects.AllowGlowing) return;
  const TsSkinData& d = sm->CommonSkinData;
  const int size = code == HTCLOSE       ? d.BICloseGlow
                   : code == HTMAXBUTTON ? d.BIMaxGlow
                   : code == HTMINBUTTON ? d.BIMinGlow
                                         : 0;
  const int margin = code == HTCLOSE     ? d.BICloseGlowMargin
                     : code == HTMAXBUTTON ? d.BIMaxGlowMargin
                                           : d.BIMinGlowMargin;
  const int image = layout.ButtonImage(b);
  if (size <= 0 || !sm->IsValidImgIndex(image)) return;
  const TRect& s = onScreen;
  const TRect r = Rect(s.Left - margin, s.Top - margin, s.Right + margin, s.Bottom + margin);
  b.GlowID = ShowGlow(r, Rect(0, 0, r.Width(), r.Height()), "GLOBALINFO", sm, owner, 255, 0,
                      sm->ma[size_t(image)].PropertyName + "GLOW");
}

void TsSkinProvider::UpdateButtonGlow(int code, TsCaptionButton& b) {
  // With an extended border the button lies in the border window, and the
  // glow goes above that window and follows it.
  TRect s;
  if (Form->HandleAllocated() && b.State == 1) {
    const TRect wr = WindowRectNow();
    s = FBorderForm ? FBorderForm->ButtonOnScreen(code) : OffsetRect(b.Rect, wr.Left, wr.Top);
  }
  const HWND owner = FBorderForm ? FBorderForm->AForm : Form->HandleAllocated() ? Form->Handle() : nullptr;
  ShowCaptionButtonGlow(FSkinData->SkinManager(), FLayout, code, b, s, owner);
}

TacSBAnimation* TsSkinProvider::Animation(int code, bool create) {
  const int i = code == HTCLOSE ? 0 : code == HTMAXBUTTON ? 1 : code == HTMINBUTTON ? 2 : code == HTHELP ? 3 : -1;
  if (i < 0) return nullptr;
  if (!FAnims[i] && create) FAnims[i] = new TacSBAnimation(this, ButtonByHT(code));
  return FAnims[i];
}

// ---- mouse messages

bool TsSkinProvider::HandleMouse(TMessage& m) {
  const bool borderCode = m.Msg == WM_NCLBUTTONDOWN || m.Msg == WM_NCLBUTTONUP || m.Msg == WM_NCRBUTTONUP ||
                          m.Msg == WM_NCLBUTTONDBLCLK || m.Msg == WM_NCRBUTTONDOWN || m.Msg == WM_NCMOUSEMOVE;
  if (borderCode && m.WParam == WPARAM(-1) && !TakeBorderHitCode(m)) {
    m.Result = 0;  // not from our border window: no code to take
    return true;
  }
  switch (m.Msg) {
    case WM_NCHITTEST: return NCHitTest(m);
    case WM_NCMOUSEMOVE: return NCMouseMove(m);
    case WM_NCLBUTTONDOWN: return NCLButtonDown(m);
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: return LButtonUp(m);
    case WM_NCLBUTTONDBLCLK: return NCLButtonDblClk(m);
    case WM_NCRBUTTONDOWN: return NCRButtonDown(m);
    case WM_NCRBUTTONUP: return NCRButtonUp(m);
    case WM_NCMOUSELEAVE:
    case WM_MOUSELEAVE:
    case CM_MOUSELEAVE: return MouseLeave(m);
    case WM_MOUSEMOVE: return MouseMove(m);
    case WM_TIMER: return m.WParam == IconClickTimer && IconClickTimeout();
    case WM_SYSCOMMAND: return SysCommand(m);
    case WM_POPUPSYSTEMMENU:
      DropSysMenu(short(LOWORD(m.LParam)), short(HIWORD(m.LParam)));
      m.Result = 0;
      return true;
    default:
      return false;
  }
}

bool TsSkinProvider::NCHitTest(TMessage& m) {
  if (FLayout.CaptionHeight() == 0 || !FDrawNonClientArea) return false;
  const int code = HitTest(MsgPoint(m.LParam));
  if (code == HTCLIENT || code == HTCAPTION || code == HTMENU || (code >= HTLEFT && code <= HTBOTTOMRIGHT)) {
    CallOld(m);
    // The system's answer stands unless it points at buttons it no longer draws.
    if (IsOwnButtonHT(int(m.Result)) || m.Result == HTSYSMENU) m.Result = code;
    return true;
  }
  m.Result = code;
  return true;
}

bool TsSkinProvider::NCMouseMove(TMessage& m) {
  if (!Form->Enabled()) return false;
  const HWND wnd = Form->Handle();
  if (TsSkinManager* sm = FSkinData->SkinManager()) sm->SetActiveControl(wnd);
  // Armed on every move: a capture in between cancels the tracking silently.
  TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE | TME_NONCLIENT, wnd, 0};
  FTrackingLeave = TrackMouseEvent(&t) != FALSE;
  const int code = HitTest(MsgPoint(m.LParam));
  if (IsOwnButtonHT(code) || IsUserButtonHT(code)) {
    SetHotHT(code);
    m.Result = 0;
    return true;
  }
  SetHotHT(0);
  return false;
}

bool TsSkinProvider::NCLButtonDown(TMessage& m) {
  const int code = int(m.WParam);
  if (code == HTSYSMENU) {
    SetHotHT(0);
    // The menu waits a moment: a second click on the icon closes the form instead.
    FPress = TacNCPress::Icon;
    SetTimer(Form->Handle(), IconClickTimer, IconClickWait, nullptr);
    return true;
  }
  if (IsOwnButtonHT(code) || IsUserButtonHT(code)) {
    PressButton(code, MsgPoint(m.LParam));
    m.Result = 0;
    return true;
  }
  SetHotHT(0);
  return false;
}

void TsSkinProvider::PressButton(int code, TPoint p) {
  SetPressedHT(code);
  if (FPress != TacNCPress::Button) return;
  SetCapture(Form->Handle());
  if (IsUserButtonHT(code)) UserButtonMouse(code, true, p);
}

bool TsSkinProvider::IconClickTimeout() {
  const HWND wnd = Form->Handle();
  KillTimer(wnd, IconClickTimer);
  if (FPress != TacNCPress::Icon) return true;
  FPress = TacNCPress::None;
  if (Form->IsDestroying() || !Form->HandleAllocated() || !IsWindowVisible(wnd)) return true;
  const TRect wr = WindowRectNow();
  DropSysMenu(wr.Left + FLayout.FrameWidth(), wr.Top + FLayout.BorderHeight() + FLayout.IconHeight() + FLayout.FrameWidth());
  return true;
}

bool TsSkinProvider::LButtonUp(TMessage& m) {
  const HWND wnd = Form->Handle();
  if (FPress != TacNCPress::Button) {
    if (m.Msg == WM_NCLBUTTONUP) SetHotHT(0);
    return false;
  }
  // WM_LBUTTONUP carries key flags: the release point decides.
  POINT pt{short(LOWORD(m.LParam)), short(HIWORD(m.LParam))};
  if (m.Msg == WM_LBUTTONUP) ClientToScreen(wnd, &pt);
  const int code = HitTest(TPoint(pt.x, pt.y));
  const int pressed = FLayout.CurrentHT;
  FPress = TacNCPress::None;
  if (GetCapture() == wnd) ReleaseCapture();
  TsCaptionButton* b = ButtonByHT(pressed);
  if (b) b->State = 0;
  m.Result = 0;
  if (code != pressed || !b) {
    SetHotHT(code == pressed ? code : 0);
    if (b) RepaintCaptionButton(pressed);
    return true;
  }
  TFreeWatch watch(Form), self(this);
  ReleaseButton(pressed, TPoint(pt.x, pt.y));
  if (!watch.Gone() && !self.Gone() && Form->HandleAllocated()) {
    FLayout.CurrentHT = 0;
    FSkinData->MarkStale(TStaleReason::State);
    RgnChanged = true;
    SendFrameRepaint();
  }
  return true;
}

// A button released where it was pressed: its command (which may free the form).
void TsSkinProvider::ReleaseButton(int code, TPoint p) {
  const HWND wnd = Form->Handle();
  switch (code) {
    case HTMINBUTTON:
      SetHotHT(0, false);
      RepaintCaptionButton(code);
      SendMessageW(wnd, WM_SYSCOMMAND, IsIconic(wnd) ? SC_RESTORE : SC_MINIMIZE, 0);
      break;
    case HTMAXBUTTON:
      SetHotHT(0, false);
      RepaintCaptionButton(code);
      SendMessageW(wnd, WM_SYSCOMMAND, IsZoomed(wnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
      break;
    case HTCLOSE:
      if (FLayout.EnabledClose()) SendMessageW(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case HTHELP:
      SendMessageW(wnd, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
      break;
    default:
      if (IsUserButtonHT(code)) UserButtonMouse(code, false, p);
      break;
  }
}

bool TsSkinProvider::NCLButtonDblClk(TMessage& m) {
  const HWND wnd = Form->Handle();
  const int code = int(m.WParam);
  if (IsOwnButtonHT(code) || IsUserButtonHT(code)) {
    // A quick second click on a button is a press of its own.
    PressButton(code, MsgPoint(m.LParam));
  } else if (code == HTCAPTION) {
    if (Form->BorderIcons().Contains(biSystemMenu) && (FLayout.EnabledMax() || FLayout.EnabledRestore()))
      SendMessageW(wnd, WM_SYSCOMMAND, IsZoomed(wnd) || IsIconic(wnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
    else if (IsIconic(wnd))
      SendMessageW(wnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  } else if (code == HTSYSMENU) {
    if (FPress == TacNCPress::Icon) FPress = TacNCPress::None;  // no menu after all
    KillTimer(wnd, IconClickTimer);
    Form->Close();
  } else {
    return false;
  }
  m.Result = 0;
  return true;
}

bool TsSkinProvider::NCRButtonDown(TMessage& m) {
  if (m.WParam != HTCAPTION && m.WParam != HTSYSMENU) return false;
  m.Result = 0;
  return true;
}

bool TsSkinProvider::NCRButtonUp(TMessage& m) {
  const int code = HitTest(MsgPoint(m.LParam));
  if (code == HTCAPTION || code == HTSYSMENU) {
    SetHotHT(0);
    FPress = TacNCPress::None;
    DropSysMenu(short(LOWORD(m.LParam)), short(HIWORD(m.LParam)));
  }
  m.Result = 0;
  return true;
}

bool TsSkinProvider::MouseLeave(TMessage& m) {
  const HWND wnd = Form->Handle();
  if (m.Msg == WM_NCMOUSELEAVE) FTrackingLeave = false;
  const bool pressed = FPress == TacNCPress::Button;
  if (!pressed || m.Msg != WM_MOUSELEAVE || GetCapture() != wnd) {
    SetHotHT(-1);
    if (pressed && GetCapture() != wnd) FPress = TacNCPress::None;
  }
  return false;
}

bool TsSkinProvider::MouseMove(TMessage& m) {
  const HWND wnd = Form->Handle();
  if (FPress != TacNCPress::Button || GetCapture() != wnd) {
    if (FLayout.CurrentHT > 0) SetHotHT(0);
    return false;
  }
  // Pressed look only while the pointer stays over the pressed button.
  POINT pt{short(LOWORD(m.LParam)), short(HIWORD(m.LParam))};
  ClientToScreen(wnd, &pt);
  if (TsCaptionButton* b = ButtonByHT(FLayout.CurrentHT)) {
    const int want = HitTest(TPoint(pt.x, pt.y)) == FLayout.CurrentHT ? 2 : 0;
    if (b->State != want) {
      b->State = want;
      RepaintCaptionButton(FLayout.CurrentHT);
    }
  }
  m.Result = 0;
  return true;
}

bool TsSkinProvider::SysCommand(TMessage& m) {
  const HWND wnd = Form->Handle();
  const UINT cmd = UINT(m.WParam & 0xFFF0);
  if (cmd == SC_KEYMENU && m.LParam == VK_SPACE && Form->BorderIcons().Contains(biSystemMenu)) {
    const TRect wr = WindowRectNow();
    DropSysMenu(wr.Left + FLayout.FrameWidth(),
                wr.Top + FLayout.BorderHeight() + FLayout.IconHeight() + FLayout.FrameWidth() - (IsIconic(wnd) ? 16 : 0));
    m.Result = 0;
    return true;
  }
  // Minimising and restoring are animated, the system's own animation off
  // around the command only.
  const TacMinAnimRun run = MinAnimTrigger(this, cmd);
  if (run == TacMinAnimRun::Application && MinAnimApplication(cmd != SC_MINIMIZE)) {
    m.Result = 0;
    return true;
  }
  std::optional<TacSysAnimationOff> systemAnimationOff;
  if (run == TacMinAnimRun::Minimize || run == TacMinAnimRun::Restore) systemAnimationOff.emplace();
  if (run == TacMinAnimRun::Minimize) StartMinimizing(this);
  if (run == TacMinAnimRun::Restore) StartRestoring(this);
  TFreeWatch self(this);
  CallOldWithSysMenu(m);
  systemAnimationOff.reset();
  if (self.Gone()) return true;
  if (cmd == SC_MAXIMIZE || cmd == SC_RESTORE) {
    if (!Form->HandleAllocated()) return true;
    SetHotHT(0, false);
    FSkinData->MarkStale(TStaleReason::Size);
    RgnChanged = true;
    SendFrameRepaint();
    if (SystemMenu) SystemMenu->UpdateItems(false);
  }
  return true;
}

// The system carries out window commands only for a window with a system
// menu: the style bit is lent for the call when the skin took it away.
void TsSkinProvider::CallOldWithSysMenu(TMessage& m) {
  const HWND wnd = Form->Handle();
  const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
  const bool lend = FSysMenuRemoved && !(style & WS_SYSMENU);
  if (lend) SetWindowLongPtrW(wnd, GWL_STYLE, style | WS_SYSMENU);
  TFreeWatch self(this);
  try {
    CallOld(m);
  } catch (...) {
    if (lend && !self.Gone() && IsWindow(wnd))
      SetWindowLongPtrW(wnd, GWL_STYLE, GetWindowLongPtrW(wnd, GWL_STYLE) & ~LONG_PTR(WS_SYSMENU));
    throw;
  }
  if (self.Gone()) return;
  if (lend && IsWindow(wnd) && FSysMenuRemoved)
    SetWindowLongPtrW(wnd, GWL_STYLE, GetWindowLongPtrW(wnd, GWL_STYLE) & ~LONG_PTR(WS_SYSMENU));
}

void TsSkinProvider::UserButtonMouse(int code, bool down, TPoint p) {
  TsTitleButton* t = TitleButtons.Items(code - acHTUDBTN);
  if (!t) return;
  const TMouseEvent& handler = down ? t->OnMouseDown : t->OnMouseUp;
  if (handler) handler(t, mbLeft, TShiftState(), p.X, p.Y);
}

void TsSkinProvider::DropSysMenu(int x, int y) {
  if (!SystemMenu || !Form->HandleAllocated()) return;
  // A menu of a form in the background would act on the wrong window.
  if (!(Screen && Screen->ActiveForm() == Form) && GetActiveWindow() != Form->Handle()) return;
  SystemMenu->UpdateItems(SystemMenu->ItemsMayBeStale());
  SystemMenu->Popup(x, y);
}
