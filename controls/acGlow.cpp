/*
 * Keeps every glow in a process-wide id table. ShowGlow finds the section's mask, adds a
 * TacGlowEffect, and Show draws the mask border into a premultiplied bitmap pushed to a layered
 * popup owned by the form. ShowLinkGlow gathers the control's screen rectangle, its visible part
 * and the mouse state, then lets LinkGlowAction show, hide or do nothing; LinkGlowMessage calls it
 * from the control's messages. A thread hook moves glow windows with their form. HideGlow,
 * FreeAllGlows and the acHooks slots take glows out of the table and close their windows.
 */
#include "controls/acGlow.h"

#include "framework/Forms.h"
#include "framework/WinUtils.h"
#include "paint/sCommonData.h"
#include "paint/sMaskDraw.h"
#include "skin/sMessages.h"
#include "skin/acSkinColors.h"

#include <algorithm>
#include <utility>

bool acGlowDestroying = false;
bool acHotSuppressed = false;

namespace {

TacGlowTable<TacGlowEffect>& Glows() {
  static TacGlowTable<TacGlowEffect> table;
  return table;
}

constexpr wchar_t GlowClassName[] = L"TacGlowWnd";

// Click-through and never activated; the window forgets its glow when it goes.
LRESULT CALLBACK GlowWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCDESTROY:
      SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(wnd, msg, wParam, lParam);
}

bool RegisterGlowClass() {
  static bool registered = false;
  // A failed registration is tried again on the next call.
  if (!registered) registered = RegisterPlainClass(GlowClassName, GlowWndProc);
  return registered;
}

bool ManagerGoing(TsSkinManager* sm) {
  // HideGlow destroys windows at once when this holds, instead of posting WM_CLOSE.
  return (sm && sm->IsDestroying()) || (Application && Application->Terminated());
}

// Ids dropped by the painting layer (a new section, a link going away).
void HideGlowById(int id) noexcept {
  // The function is noexcept and runs through a hook slot, so exceptions stop here.
  try {
    HideGlow(id);
  } catch (...) {
  }
}

// A form's WM_MOVE reaches only the form, not the controls on it: watch the
// thread's sent messages while glows live so their windows go with the form.
HHOOK moveHook = nullptr;

LRESULT CALLBACK MoveHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    // The record is the system's own, not the message's payload.
    const auto* cwp = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (cwp && cwp->message == WM_MOVE) {
      try {
        auto& table = Glows();
        // Every slot is scanned because one owner can have several glows.
        for (size_t i = 0; i < table.Capacity(); ++i)
          if (TacGlowEffect* g = table.Get(int(i)); g && g->OwnerWnd() == cwp->hwnd) g->FollowOwner();
      } catch (...) {
      }
    }
  }
  // The hook always passes the message on.
  return CallNextHookEx(moveHook, code, wParam, lParam);
}

void WatchOwnerMoves() {
  // Installed once, for the current thread only; WH_CALLWNDPROCRET sees WM_MOVE after the form has
  // handled it.
  if (!moveHook) moveHook = SetWindowsHookExW(WH_CALLWNDPROCRET, MoveHookProc, nullptr, GetCurrentThreadId());
}

void StopWatchingOwnerMoves() {
  // FreeAllGlows removes the hook when the table is emptied.
  if (moveHook) UnhookWindowsHookEx(std::exchange(moveHook, nullptr));
}

}  // namespace

void TacGlowEffect::FollowOwner() {
  if (!FWnd || !FOwner || !IsWindow(FOwner)) return;
  // A minimised owner hides the glow rather than moving it; nothing here shows it again.
  if (IsIconic(FOwner)) {
    ShowWindow(FWnd, SW_HIDE);
    return;
  }
  RECT o{};
  GetWindowRect(FOwner, &o);
  // An owner at (100, 50) with offset (-8, -8) puts the glow at (92, 42); size and z-order stay as
  // they are.
  SetWindowPos(FWnd, nullptr, o.left + FOffset.x, o.top + FOffset.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

TacGlowEffect::TacGlowEffect(TsSkinManager* skinManager, int maskIndex, int margin, int dpi)
    : SkinManager(skinManager ? skinManager : DefaultManager), MaskIndex(maskIndex), Margin(margin), Dpi(dpi) {}

TacGlowEffect::~TacGlowEffect() { CloseWindow(true); }

void TacGlowEffect::CloseWindow(bool now) {
  // FWnd is cleared before destroying, so a second call, such as the destructor's after HideGlow,
  // does nothing.
  HWND wnd = std::exchange(FWnd, nullptr);
  if (!wnd || !IsWindow(wnd)) return;
  // The flag is saved and restored, so a nested close keeps the outer setting.
  const bool was = acGlowDestroying;
  acGlowDestroying = true;
  // Hidden first, so the glow vanishes at once even when only WM_CLOSE is posted.
  ShowWindow(wnd, SW_HIDE);
  if (now)
    DestroyWindow(wnd);
  else
    PostMessageW(wnd, WM_CLOSE, 0, 0);
  acGlowDestroying = was;
}

bool TacGlowEffect::CreateAlphaBmp(TBitmap32& bmp, int w, int h) const {
  if (w <= 0 || h <= 0 || w > TBitmap32::MaxDimension || h > TBitmap32::MaxDimension) return false;
  const TacSkinModel* sm = Model();
  if (!sm || !sm->IsValidImgIndex(MaskIndex)) return false;
  bmp.SetSize(w, h);  // transparent black
  TCacheInfo ci;
  // Draws the mask's border over the whole picture with a fresh cache info.
  DrawBorder(TPixelView(bmp), Rect(0, 0, w, h), false, 0, sm->ma[size_t(MaskIndex)], ci);
  return true;
}

void TacGlowEffect::Show(const TRect& r, const TRect& clipRect, HWND ownerWnd, int /*alpha*/) {
  // A glow is shown at most once; hiding it means taking it from the table and deleting it.
  if (FWnd || !SkinManager || !SkinManager->IsValidImgIndex(MaskIndex)) return;
  SkinManager->MaskWidthLeft(MaskIndex);  // an ImageCount of 0 becomes 1 first
  const TacSkinModel& sm = *Model();
  const TsMaskData& md = sm.ma[size_t(MaskIndex)];
  TacGlowMaskWidths w;
  // The copy at another scale may have been made before that.
  w.Left = md.WL > 0 ? md.WL : md.BorderWidth > 0 ? md.BorderWidth : md.R.Width() / std::max<int>(md.ImageCount, 1);
  w.Top = sm.MaskWidthTop(MaskIndex);
  w.Right = sm.MaskWidthRight(MaskIndex);
  w.Bottom = sm.MaskWidthBottom(MaskIndex);
  const TacGlowPlacement p = GlowPlacement(r, clipRect, w, Margin);
  if (p.Empty() || !RegisterGlowClass()) return;
  TBitmap32 full;
  // The full picture has the mask drawn on it; Source cuts out the part that is shown.
  if (!CreateAlphaBmp(full, p.FullWidth, p.FullHeight)) return;
  const int cw = p.Source.Width(), ch = p.Source.Height();

  // Owned by the owner window: above it in z-order and destroyed with it.
  if (ownerWnd && !IsWindow(ownerWnd)) ownerWnd = nullptr;
  FWnd = CreateWindowExW(GlowWindowExStyle, GlowClassName, L"", WS_POPUP, p.Pos.X, p.Pos.Y, cw, ch, ownerWnd,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!FWnd) return;
  FOwner = ownerWnd;
  if (ownerWnd) {
    RECT o{};
    GetWindowRect(ownerWnd, &o);
    // The offset from the owner's top-left lets FollowOwner restore the position; the first owned
    // glow starts the move hook.
    FOffset = POINT{p.Pos.X - o.left, p.Pos.Y - o.top};
    WatchOwnerMoves();
  }
  HWND after = HWND_TOP;
  // A topmost owner makes the glow topmost. Otherwise the glow is inserted after the window just
  // above the owner, so it sits directly over the owner.
  if (ownerWnd && (GetWindowLongW(ownerWnd, GWL_EXSTYLE) & WS_EX_TOPMOST))
    after = HWND_TOPMOST;
  else if (ownerWnd) {
    HWND prev = GetWindow(ownerWnd, GW_HWNDPREV);
    after = prev && prev != FWnd ? prev : HWND_TOP;
  }
  SetWindowPos(FWnd, after, p.Pos.X, p.Pos.Y, cw, ch, SWP_NOACTIVATE | SWP_NOOWNERZORDER);

  // Premultiplied top-down DIB of the shown part.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = cw;
  // A negative height makes the DIB top-down, so row y is scanline y of the source.
  bi.bmiHeader.biHeight = -ch;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib && bits) {
    auto* dst = static_cast<uint32_t*>(bits);
    for (int y = 0; y < ch; ++y) {
      const uint32_t* src = full.ScanLine(p.Source.Top + y) + p.Source.Left;
      for (int x = 0; x < cw; ++x) {
        const uint32_t c = src[x], a = c >> 24;
        // Premultiplied by alpha; 0x80FF0000 has a = 128 and red 255 * 128 / 255 = 128, giving
        // 0x80800000.
        const uint32_t rr = ((c >> 16) & 0xFF) * a / 255, gg = ((c >> 8) & 0xFF) * a / 255, bb = (c & 0xFF) * a / 255;
        dst[size_t(y) * size_t(cw) + size_t(x)] = (a << 24) | (rr << 16) | (gg << 8) | bb;
      }
    }
    HGDIOBJ old = SelectObject(mem, dib);
    POINT srcPt{0, 0}, dstPt{p.Pos.X, p.Pos.Y};
    SIZE size{cw, ch};
    // Per-pixel alpha at full constant opacity.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(FWnd, screen, &dstPt, &size, mem, &srcPt, 0, &bf, ULW_ALPHA);
    // The DIB is deselected before it is deleted.
    SelectObject(mem, old);
    DeleteObject(dib);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  ShowWindow(FWnd, SW_SHOWNOACTIVATE);
}

int ShowGlow(const TRect& r, const TRect& clipRect, const String& skinSection, TsSkinManager* skinManager,
             HWND ownerWnd, int alpha, int margin, const String& maskName, int dpi) {
  // -1 means no glow: no layered windows, no manager or no valid mask.
  if (!SkinPlatform().LayeredWindows()) return -1;
  TsSkinManager* sm = skinManager ? skinManager : DefaultManager;
  if (!sm) return -1;
  // "0" is appended to the name, so the default looks up "GLOW0".
  const int mask = sm->GetMaskIndex(skinSection, maskName + "0");
  if (!sm->IsValidImgIndex(mask)) return -1;
  auto* glow = new TacGlowEffect(sm, mask, margin, dpi);
  // The glow stays in the table even when Show makes no window, so the id is valid until it is
  // hidden.
  const int id = Glows().Add(glow);
  try {
    glow->Show(r, clipRect, ownerWnd, alpha);
  } catch (...) {
    // A copy is used because Take resets its argument; the glow is freed and the exception
    // rethrown.
    int dead = id;
    delete Glows().Take(dead);
    throw;
  }
  return id;
}

void HideGlow(int& glowID) {
  // Take resets the id to -1 even when nothing was found.
  TacGlowEffect* glow = Glows().Take(glowID);
  if (!glow) return;
  glow->CloseWindow(ManagerGoing(glow->SkinManager));
  delete glow;
}

void HideLinkGlow(TsCommonData* link) {
  if (!link) return;
  int id = link->GlowID();
  // Cleared on the link before hiding, so the link never keeps an id whose glow is gone.
  link->SetGlowID(-1);
  HideGlow(id);
}

void FreeAllGlows(bool destroyWindows) noexcept {
  // The hook goes first, so no WM_MOVE scan runs while glows are deleted.
  StopWatchingOwnerMoves();
  for (TacGlowEffect* glow : Glows().TakeAll()) {
    if (!glow) continue;
    glow->CloseWindow(destroyWindows);
    delete glow;
  }
}

TacGlowEffect* GlowOf(int glowID) { return Glows().Get(glowID); }
size_t GlowTableCapacity() { return Glows().Capacity(); }
size_t LiveGlowCount() {
  size_t n = 0;
  // Counts occupied slots; Capacity also counts freed ones.
  for (size_t i = 0; i < Glows().Capacity(); ++i) n += Glows().Get(int(i)) != nullptr;
  return n;
}

void ShowLinkGlow(TsCommonData* link, bool repeat, HWND handle) {
  if (!link) return;
  TsSkinManager* sm = link->SkinManager();
  const TsGeneralData* gd = link->Section();
  TControl* c = link->OwnerControl();
  auto* w = dynamic_cast<TWinControl*>(c);
  // A windowed control uses its handle if one is allocated; a graphic control uses none; with no
  // control, the handle passed in.
  HWND wnd = w ? (w->HandleAllocated() ? w->Handle() : nullptr) : (c ? nullptr : handle);
  if (c && !w && c->Parent() && c->Parent()->HandleAllocated()) wnd = nullptr;

  TacGlowConditions gc;
  gc.EffectsAllowGlow = sm && sm->Effects.AllowGlowing;
  gc.SectionValid = gd != nullptr;
  gc.HotSuppressed = acHotSuppressed;
  gc.GlowCount = gd ? gd->GlowCount : 0;
  // Ids made stale by FreeAllGlows read as no glow.
  gc.GlowExists = GlowOf(link->GlowID()) != nullptr;
  gc.Repeat = repeat;

  // Where the owner sits on the screen, and which part of it can be seen.
  TRect r, clip;
  // Windowed: the window rectangle on screen, with the DC's clip box limited to the window's size.
  if (w && wnd) {
    RECT wr{};
    GetWindowRect(wnd, &wr);
    r = Rect(wr.left, wr.top, wr.right, wr.bottom);
    HDC dc = GetWindowDC(wnd);
    RECT cb{};
    GetClipBox(dc, &cb);
    ReleaseDC(wnd, dc);
    clip = IntersectRect(Rect(cb.left, cb.top, cb.right, cb.bottom), Rect(0, 0, r.Width(), r.Height()));
  } else if (c && c->Parent()) {
    const TPoint o = c->ClientToScreen(Point(0, 0));
    r = Rect(o.X, o.Y, o.X + c->Width(), o.Y + c->Height());
    const TRect pc = c->Parent()->ClientRect();
    clip = OffsetRect(IntersectRect(c->BoundsRect(), pc), -c->Left(), -c->Top());
  } else if (handle && IsWindow(handle)) {
    RECT wr{};
    GetWindowRect(handle, &wr);
    r = Rect(wr.left, wr.top, wr.right, wr.bottom);
    // Any other window counts as fully visible.
    clip = Rect(0, 0, r.Width(), r.Height());
  }
  POINT cur{};
  GetCursorPos(&cur);
  // The right and bottom edges are excluded, and an empty rectangle never has the mouse above it.
  gc.MouseAbove = !r.IsEmpty() && cur.x >= r.Left && cur.x < r.Right && cur.y >= r.Top && cur.y < r.Bottom;
  // A negative GetKeyState means the left button is held; it counts only with the mouse above.
  gc.LeftButtonDown = gc.MouseAbove && (GetKeyState(VK_LBUTTON) < 0);

  HWND ownerWnd = nullptr;
  if (c) {
    // The owner is the control's form, or the form that hosts it when that form is embedded in
    // another.
    if (TCustomForm* form = GetParentForm(c)) {
      TCustomForm* host = form->Parent() ? GetParentForm(form->Parent()) : nullptr;
      TWinControl* ow = host ? static_cast<TWinControl*>(host) : static_cast<TWinControl*>(form);
      if (ow->HandleAllocated()) ownerWnd = ow->Handle();
    }
  } else if (handle) {
    ownerWnd = GetAncestor(handle, GA_ROOT);
  }
  gc.HasOwnerForm = ownerWnd != nullptr;

  switch (LinkGlowAction(gc)) {
    case TacGlowAction::gaHide:
      HideLinkGlow(link);
      return;
    case TacGlowAction::gaShow:
      // Shows the "GLOW" mask at full alpha with the section's margin and the link's dpi; -1 is
      // stored when no glow could be made.
      link->SetGlowID(ShowGlow(r, clip, link->SkinSection(), sm, ownerWnd, 255, gd->GlowMargin, "GLOW", link->Dpi()));
      return;
    case TacGlowAction::gaNone:
      return;
  }
}

namespace {
// The glow goes with the skin.
class TGlowCommands : public TSkinCommandTarget {
public:
  explicit TGlowCommands(TsCommonData* link) : Link(link) {}

protected:
  bool OnSkinRemoved(TMessage&) override {
    // Skin removal hides this link's glow.
    HideLinkGlow(Link);
    return false;
  }

private:
  TsCommonData* const Link;
};
}  // namespace

void LinkGlowMessage(const TMessage& m, TsCommonData* link) {
  if (!link) return;
  TControl* c = link->OwnerControl();
  switch (m.Msg) {
    case CM_MOUSEENTER:
      // LParam 0 or the control itself; notices about other controls are ignored.
      if (!m.LParam || m.LParam == LPARAM(c)) ShowLinkGlow(link, false);
      return;
    case CM_MOUSELEAVE:
      if (!m.LParam || m.LParam == LPARAM(c)) HideLinkGlow(link);
      return;
    case WM_MOVE:
    case WM_SIZE:
    case CM_ENABLEDCHANGED:
    case WM_DESTROY:
      HideLinkGlow(link);
      return;
    case CM_VISIBLECHANGED:
      // The glow is hidden only when visibility turns off (WParam 0).
      if (!m.WParam) HideLinkGlow(link);
      return;
    case WM_WINDOWPOSCHANGED: {
      const auto* wp = reinterpret_cast<const WINDOWPOS*>(m.LParam);
      // A real move, resize or hide hides the glow; z-order-only changes keep it.
      if (wp && (!(wp->flags & SWP_NOMOVE) || !(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_HIDEWINDOW)))
        HideLinkGlow(link);
      return;
    }
    case SM_SKINCMD: {
      TMessage seen = m;  // watched, not answered
      // A temporary target whose only reaction is to skin removal.
      TGlowCommands(link).DispatchSkinCommand(seen);
      return;
    }
    default:
      return;
  }
}

void InstallGlowHooks() {
  // Lets the painting layer hide one glow or free all through acHooks.
  acHooks.HideGlow = HideGlowById;
  acHooks.FreeAllGlows = FreeAllGlows;
}
