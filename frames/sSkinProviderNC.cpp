// The provider's caption: hit testing, the caption buttons' rules and
// commands, the user title buttons, window commands and the system menu.
#include "frames/acMinAnim.h"
#include "frames/sSkinProvider.h"
#include "frames/sSysMenu.h"
#include "framework/WinUtils.h"

#include <optional>

namespace {
bool IsOwnButtonHT(int code) {
  return code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE || code == HTHELP;
}
TPoint MsgPoint(LPARAM lParam) { return TPoint(short(LOWORD(lParam)), short(HIWORD(lParam))); }
}  // namespace

// ---- hit testing

int TsSkinProvider::HitTest(TPoint screenPoint) {
  if (!FSystemMenu) PrepareForm();
  FLayout.Skin = FSkinData->Model();  // a copy at a scale may have gone with a shadow change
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

bool TsSkinProvider::NCHitTest(TMessage& m) {
  if (FLayout.CaptionHeight() == 0 || !FDrawNonClientArea) return false;
  const int code = HitTest(MsgPoint(m.LParam));
  // The grip lies over the client area, where the system would answer "client".
  if (code == HTBOTTOMRIGHT && (GetWindowLongW(FForm->Handle(), GWL_STYLE) & WS_THICKFRAME)) {
    m.Result = code;
    return true;
  }
  if (code == HTCLIENT || code == HTCAPTION || code == HTMENU || (code >= HTLEFT && code <= HTBOTTOMRIGHT)) {
    CallOld(m);
    // The system's answer stands unless it points at buttons it no longer draws.
    if (IsOwnButtonHT(int(m.Result)) || m.Result == HTSYSMENU) m.Result = code;
    return true;
  }
  m.Result = code;
  return true;
}

// ---- the caption buttons' owner

bool TsSkinProvider::CaptionButtonEnabled(int code) {
  switch (code) {
    case HTMAXBUTTON: return FLayout.EnabledMax() || (IsZoomed(FForm->Handle()) && FLayout.EnabledRestore());
    case HTCLOSE: return FLayout.EnabledClose();
    case HTMINBUTTON:
    case HTHELP: return true;
    default: {
      const TsTitleButton* t = TitleButtons.Items(code - acHTUDBTN);
      return t && t->Enabled;
    }
  }
}

void TsSkinProvider::CaptionButtonChanged(int code, bool repaint) {
  TacCaptionButtons::CaptionButtonChanged(code, repaint);
  UserButtonHint(code);
}

// A user button's hint shows while it is hot, below the cursor.
void TsSkinProvider::UserButtonHint(int code) {
  TsTitleButton* t = TitleButtons.Items(code - acHTUDBTN);
  TsCaptionButton* b = ButtonByHT(code);
  if (!t || !b) return;
  if (b->State != 1 || t->Hint.empty()) {
    t->HintWnd.ReleaseHandle();
    return;
  }
  POINT p{};
  GetCursorPos(&p);
  t->HintWnd.ActivateHint(Point(p.x, p.y + 20), t->Hint);
}

void TsSkinProvider::CaptionCommand(TacCaptionCommand command, int code) {
  const HWND wnd = FForm->Handle();
  switch (command) {
    case TacCaptionCommand::Minimize: return Click(code, IsIconic(wnd) ? SC_RESTORE : SC_MINIMIZE);
    case TacCaptionCommand::Maximize: return Click(code, IsZoomed(wnd) ? SC_RESTORE : SC_MAXIMIZE);
    case TacCaptionCommand::Close: return Click(code, SC_CLOSE);
    case TacCaptionCommand::Help: return Click(code, SC_CONTEXTHELP);
    case TacCaptionCommand::UserUp: return Click(code, 0);
    case TacCaptionCommand::UserDown: return UserButtonMouse(code, true);
    case TacCaptionCommand::TitleDoubleClick:
      if (FForm->BorderIcons().Contains(biSystemMenu) && (FLayout.EnabledMax() || FLayout.EnabledRestore()))
        SendMessageW(wnd, WM_SYSCOMMAND, IsZoomed(wnd) || IsIconic(wnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
      else if (IsIconic(wnd))
        SendMessageW(wnd, WM_SYSCOMMAND, SC_RESTORE, 0);
      return;
    case TacCaptionCommand::IconDoubleClick:
      FForm->Close();
      return;
    case TacCaptionCommand::SystemMenu: {
      if (FForm->IsDestroying() || !IsWindowVisible(wnd)) return;
      const TRect wr = WindowRectNow();
      DropSysMenu(wr.Left + FLayout.FrameWidth(),
                  wr.Top + FLayout.BorderHeight() + FLayout.IconHeight() + FLayout.FrameWidth());
      return;
    }
  }
}

// A button's click: its window command (or a user button's event), then the
// frame again unless the form went with it.
void TsSkinProvider::Click(int code, UINT command) {
  TFreeWatch watch(FForm), self(this);
  if (command)
    SendMessageW(FForm->Handle(), WM_SYSCOMMAND, command, 0);
  else
    UserButtonMouse(code, false);
  if (watch.Gone() || self.Gone() || !FForm->HandleAllocated()) return;
  FSkinData->MarkStale(TStaleReason::State);
  FRgnChanged = true;
  SendFrameRepaint();
}

void TsSkinProvider::UserButtonMouse(int code, bool down) {
  TsTitleButton* t = TitleButtons.Items(code - acHTUDBTN);
  if (!t) return;
  const TMouseEvent& handler = down ? t->OnMouseDown : t->OnMouseUp;
  const TPoint p = CaptionPoint();
  if (handler) handler(t, mbLeft, TShiftState(), p.X, p.Y);
}

// ---- title buttons

void TsTitleButton::SetVisible(bool value) {
  if (FVisible == value) return;
  FVisible = value;
  FCollection->Changed();
}

int TsTitleButton::Index() const {
  for (int i = 0; i < FCollection->Count(); ++i)
    if (FCollection->Items(i) == this) return i;
  return -1;
}

TsCaptionButton* TsTitleButton::Data() {
  const int i = Index();
  auto& list = FCollection->Owner()->CaptionLayout().UserButtons;
  return i >= 0 && size_t(i) < list.size() ? &list[size_t(i)].Data : nullptr;
}

TsTitleButton* TsTitleButtons::Add() {
  FItems.push_back(std::make_unique<TsTitleButton>(this));
  Changed();
  return FItems.back().get();
}

TsTitleButton* TsTitleButtons::Items(int index) const {
  return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

void TsTitleButtons::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  FItems.erase(FItems.begin() + index);
  Changed();
}

void TsTitleButtons::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  Changed();
}

void TsTitleButtons::Changed() {
  TsSkinProvider* p = FOwner;
  if (!p || p->FIdle || !p->SkinData()) return;
  // The records behind the hover and the press may have moved.
  p->FLayout.UserButtons.resize(size_t(Count()));
  p->CaptionModel().ForgetUserButtons();
  for (TacUserButton& u : p->FLayout.UserButtons) u.Data.State = 0;
  p->SkinData()->MarkStale(TStaleReason::Content);
  p->UpdateTitle();
}

// ---- window commands and the system menu

void TsSkinProvider::SysCommand(TMessage& m) {
  const HWND wnd = FForm->Handle();
  const UINT cmd = UINT(m.WParam & 0xFFF0);
  if (cmd == SC_KEYMENU && m.LParam == VK_SPACE && FForm->BorderIcons().Contains(biSystemMenu)) {
    const TRect wr = WindowRectNow();
    DropSysMenu(wr.Left + FLayout.FrameWidth(),
                wr.Top + FLayout.BorderHeight() + FLayout.IconHeight() + FLayout.FrameWidth() - (IsIconic(wnd) ? 16 : 0));
    m.Result = 0;
    return;
  }
  // Minimising and restoring are animated, the system's own animation off
  // around the command only.
  const TacMinAnimRun run = MinAnimTrigger(this, cmd);
  if (run == TacMinAnimRun::Application && MinAnimApplication(cmd != SC_MINIMIZE)) {
    m.Result = 0;
    return;
  }
  std::optional<TacSysAnimationOff> systemAnimationOff;
  if (run == TacMinAnimRun::Minimize || run == TacMinAnimRun::Restore) systemAnimationOff.emplace();
  if (run == TacMinAnimRun::Minimize) StartMinimizing(this);
  if (run == TacMinAnimRun::Restore) StartRestoring(this);
  TFreeWatch self(this);
  CallOldWithSysMenu(m);
  systemAnimationOff.reset();
  if (self.Gone()) return;
  if (cmd == SC_MAXIMIZE || cmd == SC_RESTORE) {
    if (!FForm->HandleAllocated()) return;
    SetHotHT(0, false);
    FSkinData->MarkStale(TStaleReason::Size);
    FRgnChanged = true;
    SendFrameRepaint();
    if (FSystemMenu) FSystemMenu->UpdateItems(false);
  }
}

// The system carries out window commands only for a window with a system
// menu: the style bit is lent for the call when the skin took it away.
void TsSkinProvider::CallOldWithSysMenu(TMessage& m) {
  const HWND wnd = FForm->Handle();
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

void TsSkinProvider::UpdateSysMenuStyle(bool skinned) {
  if (!FForm->HandleAllocated()) return;
  const HWND wnd = FForm->Handle();
  const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
  if (skinned && FDrawNonClientArea) {
    if (style & WS_SYSMENU) {
      SetWindowLongPtrW(wnd, GWL_STYLE, style & ~LONG_PTR(WS_SYSMENU));
      FSysMenuRemoved = true;
    }
  } else if (FSysMenuRemoved || (!(style & WS_SYSMENU) && FForm->BorderIcons().Contains(biSystemMenu))) {
    FSysMenuRemoved = false;
    SetWindowLongPtrW(wnd, GWL_STYLE, style | WS_SYSMENU);
    if (HICON icon = HICON(SendMessageW(wnd, WM_GETICON, ICON_SMALL, 0)))
      SendMessageW(wnd, WM_SETICON, ICON_SMALL, LPARAM(icon));
  }
}

HMENU TsSkinProvider::SystemMenuHandle() {
  if (!FForm->HandleAllocated()) return nullptr;
  const HWND wnd = FForm->Handle();
  if (HMENU menu = GetSystemMenu(wnd, FALSE)) return menu;
  const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
  if (!FSysMenuRemoved || (style & WS_SYSMENU)) return nullptr;
  // Lent without notifications: only the system's menu bookkeeping looks at it.
  SetWindowLongPtrW(wnd, GWL_STYLE, style | WS_SYSMENU);
  HMENU menu = GetSystemMenu(wnd, FALSE);
  SetWindowLongPtrW(wnd, GWL_STYLE, GetWindowLongPtrW(wnd, GWL_STYLE) & ~LONG_PTR(WS_SYSMENU));
  return menu;
}

void TsSkinProvider::DropSysMenu(int x, int y) {
  if (!FSystemMenu || !FForm->HandleAllocated()) return;
  // A menu of a form in the background would act on the wrong window.
  if (!(Screen && Screen->ActiveForm() == FForm) && GetActiveWindow() != FForm->Handle()) return;
  FSystemMenu->UpdateItems(FSystemMenu->ItemsMayBeStale());
  FSystemMenu->Popup(x, y);
}
