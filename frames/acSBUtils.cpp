/*
 * Subclasses native windows and paints them from a skin. TacMainWnd attaches to an HWND, records
 * itself in a process-wide map, and sends every message through acWndProc, which derived classes
 * override to take paint and state messages. Painting goes through one cache bitmap per window.
 * PaintMessages rebuilds it with the class's PrepareCache when it is marked stale, when its size
 * differs from the window's, or when CurrentState differs from FPaintedState, and then copies it
 * to the window. Backgrounds come from the parent through background requests, and TCommands
 * answers skin commands. DPI-aware system metrics and optional uxtheme calls are provided
 * alongside.
 */
#include "frames/acSBUtils.h"

#include "controls/acGlow.h"
#include "framework/Forms.h"
#include "framework/WinUtils.h"
#include "frames/sSkinMenus.h"
#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"
#include "paint/sSkinPaint.h"
#include "paint/sSkinPaintWin.h"
#include "skin/acImageScale.h"
#include "skin/sMessages.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Property set on each attached window. It holds only HANDLE(1); the adapter itself is found
// through Adapters().
constexpr wchar_t AdapterProp[] = L"ACSBSC";

// The live adapters by window; the window property holds only a marker, so
// no other process can read an address from it.
std::unordered_map<HWND, TacMainWnd*>& Adapters() {
  // Allocated once and never freed, so lookups and erases still find the map late in process
  // shutdown.
  static auto* map = new std::unordered_map<HWND, TacMainWnd*>;
  return *map;
}

String WindowCaptionText(HWND wnd) {
  const int len = GetWindowTextLengthW(wnd);
  if (len <= 0) return String();
  // The buffer has room for the terminator. It is then cut to the count GetWindowTextW returns,
  // which is 0 on failure and may be shorter than len.
  std::wstring text(size_t(len) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(wnd, text.data(), len + 1)));
  return WideToUtf8(text);
}

}  // namespace

// Fills dst with the background colour, where clFuchsia means none and is replaced by the button
// face colour. Then it copies the part of the background bitmap under the item, offset by
// ci.X/ci.Y plus pos. Example: ci.X 10, pos.X 5, width 20 and a bitmap 30 wide give src 15..35,
// part 15..30 and a destination of 0..15; the rest keeps the fill.
void FillFromCacheInfo(const TPixelView& dst, const TCacheInfo& ci, TPoint pos) {
  if (dst.Empty()) return;
  FillRect32(dst, dst.Bounds(), ci.FillColor == clFuchsia ? ColorToRGB(clBtnFace) : ci.FillColor, 255);
  if (!ci.Ready || ci.Bmp.Empty()) return;
  // The part of the background under the item, clipped to the background.
  TRect src = Rect(ci.X + pos.X, ci.Y + pos.Y, ci.X + pos.X + dst.Width, ci.Y + pos.Y + dst.Height);
  TRect part = src;
  part.Left = std::max(part.Left, 0);
  part.Top = std::max(part.Top, 0);
  part.Right = std::min(part.Right, ci.Bmp.Width);
  part.Bottom = std::min(part.Bottom, ci.Bmp.Height);
  if (part.IsEmpty()) return;
  const TRect to = Rect(part.Left - src.Left, part.Top - src.Top, part.Right - src.Left, part.Bottom - src.Top);
  StretchCopy(dst, to, ci.Bmp, part);
}

TacThemeApi& acTheme() {
  // uxtheme is looked up once per process. If the library or its export is absent, SetWindowTheme
  // stays null and both helpers below return false.
  static TacThemeApi api = [] {
    TacThemeApi a;
    // uxtheme may be missing or inert (older systems, some Wine prefixes).
    if (HMODULE lib = LoadLibraryW(L"uxtheme.dll"))
      a.SetWindowTheme = reinterpret_cast<decltype(a.SetWindowTheme)>(
          reinterpret_cast<void*>(GetProcAddress(lib, "SetWindowTheme")));
    return a;
  }();
  return api;
}

bool acSetWindowThemeOff(HWND wnd) {
  auto set = acTheme().SetWindowTheme;
  // Empty strings turn visual styles off for the window. Null arguments in acSetWindowThemeDefault
  // return it to the default theme.
  return set && SUCCEEDED(set(wnd, L"", L""));
}

bool acSetWindowThemeDefault(HWND wnd) {
  auto set = acTheme().SetWindowTheme;
  return set && SUCCEEDED(set(wnd, nullptr, nullptr));
}

// ---- skin commands

bool TacMainWnd::TCommands::OnSkinLoaded(TMessage& m) {
  // Commands from another manager are ignored. For our own manager, the skin indexes are
  // refreshed, the cache is marked stale for the new skin, and the command goes on to the child
  // windows.
  if (!OurManager(m)) return false;
  Link->UpdateIndexes();
  Link->MarkStale(TStaleReason::Skin);
  A.PassToChildren(m);
  return Answer(m, 0);
}

bool TacMainWnd::TCommands::OnSkinRemoved(TMessage& m) {
  // Restores the standard colours only for our own manager. The result is false in both cases.
  if (OurManager(m)) A.RestoreStdParams();
  return false;
}

bool TacMainWnd::TCommands::OnRefresh(TMessage& m) {
  if (!OurManager(m)) return false;
  Link->UpdateIndexes();
  Link->MarkStale(TStaleReason::Skin);
  // Painting was suspended while the skin changed. It is allowed again before the window is
  // redrawn synchronously, and the command reaches children only when the window is visible.
  Link->SetUpdating(false);
  if (IsWindowVisible(A.CtrlHandle)) {
    RedrawWindow(A.CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    A.PassToChildren(m);
  }
  return Answer(m, 0);
}

bool TacMainWnd::TCommands::OnParentReady(TMessage& m) {
  // After the parent is ready, a pending update ends with a forced frame paint and a redraw of
  // this window and all its children. Child controls without their own window are invalidated in
  // either case, because they draw on this window.
  if (Link->Updating()) {
    Link->SetUpdating(false);
    SendMessageW(A.CtrlHandle, WM_NCPAINT, 1, 0);
    RedrawWindow(A.CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  if (TWinControl* c = A.Control())
    for (int i = 0; i < c->ControlCount(); ++i)
      if (!dynamic_cast<TWinControl*>(c->Controls(i))) c->Controls(i)->Invalidate();
  return Answer(m, 0);
}

bool TacMainWnd::TCommands::OnIsUpdating(TMessage& m) { return Answer(m, Link->Updating() ? 1 : 0); }

// Only a link owned by a control knows where that control sits.
bool TacMainWnd::TCommands::OnIsPositionDependent(TMessage& m) {
  return Link->OwnerControl() && TsLinkCommands::OnIsPositionDependent(m);
}

// The window's own answer first (a colour it was given); else the section's.
bool TacMainWnd::TCommands::OnGetColor(TMessage& m) {
  // The window's previous procedure answers first. A nonzero result is kept as it is.
  A.CallPrevWndProc(m);
  if (m.Result != 0) return true;
  const TsGeneralData* gd = Link->Section();
  return Answer(m, gd ? LRESULT(ColorToRGB(gd->Color)) : 0);
}

bool TacMainWnd::TCommands::OnPrepareCache(TMessage&) {
  // Only fills the cache from the parent's background. The result is false either way.
  A.FillCacheFromParent();
  return false;
}

// A child's background comes from our picture: brought up to date first.
bool TacMainWnd::TCommands::OnGetBackground(TMessage& m, TBGRequest* req) {
  // A null request is answered 0 without any work.
  if (!req) return Answer(m, 0);
  A.UpdateGeometry();
  const TBitmap* cache = Link->Cache();
  const bool stale = Link->IsStale() || !cache || cache->Width() != A.WndSize.X || cache->Height() != A.WndSize.Y;
  // The cache is rebuilt only when no skin update is in progress. A failed rebuild reports
  // bgNotReady to the child instead of a partial picture.
  if (stale && !Link->Updating()) {
    if (!A.PrepareCache()) {
      req->Kind = bgNotReady;
      return Answer(m, 0);
    }
    // Records the painted state as PaintMessages does, so the next paint does not rebuild the same
    // picture again.
    A.FPaintedState = A.CurrentState();
    Link->MarkFresh();
  }
  Link->FillBGRequest(*req, A.CurrentState(), A.CtrlHandle);
  return Answer(m, 0);
}

// ---- the adapter

TacMainWnd::TacMainWnd(HWND wnd, TsCommonData* skinData, TsSkinManager* skinManager, const String& skinSection,
                       bool dlgMode)
    : DlgMode(dlgMode), CtrlHandle(wnd), FSubclass([this](TMessage& m) { Subclassed(m); }) {
  // Shared skin data comes with its own manager unless one is passed. Otherwise the adapter
  // creates its own data, owned by the control when there is one and by the adapter when there is
  // not, and marks it as an adapted control.
  FControl = FindControl(wnd);
  if (skinData) {
    SkinData = skinData;
    if (!skinManager) skinManager = skinData->SkinManager();
  } else {
    FOwnedSkinData = std::make_unique<TsCommonData>(FControl ? static_cast<TObject*>(FControl) : this, true);
    FOwnedSkinData->SetCOC(int(TControlKind::AdaptedControl));
    SkinData = FOwnedSkinData.get();
    OwnSkinData = true;
    if (skinManager) SkinData->SetSkinManager(skinManager);
  }
  // With no manager from either source, DefaultManager is used.
  SkinManager = skinManager ? skinManager : DefaultManager;
  // A section already set on the skin data wins over the skinSection argument.
  if (SkinData->SkinSection().empty()) SkinData->SetSkinSection(skinSection);
  // Only private data for a window with no control takes its DPI here. Otherwise the DPI comes
  // from the control or the shared data.
  if (OwnSkinData && !FControl) SkinData->SetDpi(AdoptedWindowDpi(wnd));
}

namespace {
// The DPI the system's plain metrics are for.
int SystemDpi() {
  // Computed once. If there is no screen DC or the value is not positive, 96 is used.
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    const int v = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return v > 0 ? v : 96;
  }();
  return dpi;
}

template <typename Fn>
Fn User32Function(const char* name) {
  // Gives null when user32 does not export the name. Callers test for that.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}
}  // namespace

int SystemMetricAt(int index, int dpi) {
  // Windows 10's per-DPI call, looked up once; before it, the system DPI's value scaled.
  using Fn = int(WINAPI*)(int, UINT);
  static const Fn forDpi = User32Function<Fn>("GetSystemMetricsForDpi");
  // A DPI of zero or below is treated as 96.
  if (dpi <= 0) dpi = 96;
  // At the system's own DPI both calls answer alike; the plain one is everywhere.
  if (dpi == SystemDpi()) return GetSystemMetrics(index);
  if (forDpi) return forDpi(index, UINT(dpi));
  // Fallback scaling. For example, a metric of 20 at a system DPI of 96, asked for at 144, gives
  // MulDiv(20, 144, 96) = 30.
  return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

bool NonClientMetricsAt(NONCLIENTMETRICSW& ncm, int dpi) {
  using Fn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const Fn forDpi = User32Function<Fn>("SystemParametersInfoForDpi");
  if (dpi <= 0) dpi = 96;
  // Zeroed with cbSize set before either call, as SPI_GETNONCLIENTMETRICS requires.
  ncm = NONCLIENTMETRICSW{};
  ncm.cbSize = sizeof(ncm);
  // The per-DPI call is tried only for a foreign DPI. If it is missing or fails, the system values
  // are read and scaled below.
  if (dpi != SystemDpi() && forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0, UINT(dpi))) return true;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) return false;
  const int system = SystemDpi();
  // Only the five font heights are scaled. MulDiv keeps the sign, so -12 at 96 becomes -18 at 144.
  // The other metrics stay at the system DPI.
  if (dpi != system)
    for (LOGFONTW* lf : {&ncm.lfCaptionFont, &ncm.lfSmCaptionFont, &ncm.lfMenuFont, &ncm.lfStatusFont, &ncm.lfMessageFont})
      lf->lfHeight = MulDiv(lf->lfHeight, dpi, system);
  return true;
}

int AdoptedWindowDpi(HWND wnd) {
  // Inside one of our forms the form's scale rules, else the system's word.
  if (TWinControl* form = FindControl(GetAncestor(wnd, GA_ROOT))) return form->CurrentPPI();
  return WindowDpi(wnd);
}

TacMainWnd::~TacMainWnd() { Detach(); }

// Returns the adapter registered for the handle, or null.
TacMainWnd* TacMainWnd::AdapterOf(HWND wnd) {
  auto it = Adapters().find(wnd);
  return it == Adapters().end() ? nullptr : it->second;
}

bool TacMainWnd::SkinActive() const { return SkinManager && SkinManager->Active(); }

// Scales a size given at the base DPI to the skin data's DPI. It uses BaseDpi when there is no
// skin data.
int TacMainWnd::Px(int size) const { return ScaleSize(size, SkinData ? SkinData->Dpi() : BaseDpi); }

const TacSkinModel* TacMainWnd::Skin() const {
  return SkinManager ? &SkinManager->ForDpi(SkinData ? SkinData->Dpi() : BaseDpi) : nullptr;
}

// Refuses a destroyed adapter, a second attach, a dead handle, or a handle that another adapter
// already holds. Theme, colours and caption are saved or changed before subclassing. If
// subclassing fails, the theme is switched back on.
bool TacMainWnd::Attach() {
  if (Destroyed || Attached() || !IsWindow(CtrlHandle) || AdapterOf(CtrlHandle)) return false;
  // Visual styles are turned off unless the adapter is in dialog mode or the section is DIALOG.
  if (!DlgMode && UpperCase(SkinData->SkinSection()) != "DIALOG") SwitchThemeOff();
  SaveStdParams();
  Caption = WindowCaptionText(CtrlHandle);
  if (!FSubclass.Attach(CtrlHandle)) {
    SwitchThemeOn();
    return false;
  }
  // The previous procedure is kept so that CallPrevWndProc can still reach it after the subclass
  // is removed inside a message.
  FPrevProc = FSubclass.PreviousProc();
  Adapters()[CtrlHandle] = this;
  SetPropW(CtrlHandle, AdapterProp, HANDLE(1));
  // The control is made opaque while skinned. Its old style is saved so Detach can restore it.
  if (FControl) {
    OldCtrlStyle = FControl->ControlStyle;
    FCtrlStyleSaved = true;
    FControl->ControlStyle.Include(csOpaque);
  }
  SkinData->UpdateIndexes();
  // Marked stale so that the first paint builds the cache.
  SkinData->MarkStale(TStaleReason::Created);
  SetSkinParams();
  return true;
}

void TacMainWnd::Detach() {
  // Destroyed makes Detach run once only, and from then on Subclassed passes every message
  // straight through.
  if (Destroyed) return;
  Destroyed = true;
  // The style is restored only if the control still owns this handle.
  if (FControl && FCtrlStyleSaved && FindControl(CtrlHandle) == FControl) FControl->ControlStyle = OldCtrlStyle;
  // The procedure is given back also while the skin goes away in one sweep:
  // a stub left on a living window would call into a freed adapter.
  if (FSubclass.Attached()) {
    FSubclass.Detach();
    auto it = Adapters().find(CtrlHandle);
    // The map entry is removed only if it still names this adapter.
    if (it != Adapters().end() && it->second == this) Adapters().erase(it);
    if (IsWindow(CtrlHandle)) {
      RemovePropW(CtrlHandle, AdapterProp);
      RestoreStdParams();
    }
  }
  // The theme is switched back on even if the subclass was never attached.
  SwitchThemeOn();
}

void TacMainWnd::SwitchThemeOff() { FThemeOff = acSetWindowThemeOff(CtrlHandle); }

void TacMainWnd::SwitchThemeOn() {
  if (FThemeOff && IsWindow(CtrlHandle)) acSetWindowThemeDefault(CtrlHandle);
  FThemeOff = false;
}

void TacMainWnd::SaveStdParams() {
  if (FControl) {
    StdColor = FControl->Color();
    StdFontColor = FControl->Font()->Color();
  }
}

// Colours go back only to a control that still owns the handle, and a clFuchsia value is skipped.
// The window is then invalidated with erase.
void TacMainWnd::RestoreStdParams() {
  if (FControl && FindControl(CtrlHandle) == FControl) {
    if (StdColor != clFuchsia) FControl->SetColor(StdColor);
    if (StdFontColor != clFuchsia) FControl->Font()->SetColor(StdFontColor);
  }
  if (IsWindow(CtrlHandle)) InvalidateRect(CtrlHandle, nullptr, TRUE);
}

void TacMainWnd::SetSkinParams() { ParamsChanged = false; }

// WndRect is in screen coordinates and WndPos in the parent's client coordinates. Without a
// parent, ParentRect is empty and WndPos stays at the screen position.
void TacMainWnd::UpdateGeometry() {
  RECT r{};
  GetWindowRect(CtrlHandle, &r);
  WndRect = Rect(r.left, r.top, r.right, r.bottom);
  WndSize = TPoint{WndRect.Width(), WndRect.Height()};
  ParentWnd = GetParent(CtrlHandle);
  RECT pr{};
  if (ParentWnd) GetWindowRect(ParentWnd, &pr);
  ParentRect = Rect(pr.left, pr.top, pr.right, pr.bottom);
  POINT p{r.left, r.top};
  if (ParentWnd) ScreenToClient(ParentWnd, &p);
  WndPos = TPoint{p.x, p.y};
}

// The cache is sized to the window first. The method fails for a zero-size window or when the
// parent's background is not ready.
bool TacMainWnd::FillCacheFromParent() {
  TBitmap* cache = SizedCache();
  TCacheInfo ci;
  if (!cache || !ParentCacheInfo(ci)) return false;
  FillFromCacheInfo(PixelView(*cache), ci, WndPos);
  return true;
}

bool TacMainWnd::ParentCacheInfo(TCacheInfo& ci) {
  // Fails only when the request ends as bgNotReady. With no parent, the request built by default
  // is converted as it is.
  ci = TCacheInfo();
  TBGRequest req;
  if (ParentWnd) RequestWindowBG(req, ParentWnd, false);
  if (req.Kind == bgNotReady) return false;
  BGRequestToCacheInfo(req, ci);
  return true;
}

TFont* TacMainWnd::WindowFont() {
  // A framework control's font is used directly. Otherwise the handle from WM_GETFONT is wrapped,
  // or the stock GUI font when the window has none.
  if (FControl) return FControl->Font();
  HFONT font = HFONT(SendMessageW(CtrlHandle, WM_GETFONT, 0, 0));
  FFont.SetHandle(font ? font : HFONT(GetStockObject(DEFAULT_GUI_FONT)));
  return &FFont;
}

TBitmap* TacMainWnd::SizedCache() {
  UpdateGeometry();
  // Null for a zero or negative size, so no empty bitmap is made.
  if (WndSize.X <= 0 || WndSize.Y <= 0) return nullptr;
  SkinData->EnsureCacheBitmap();
  TBitmap* cache = SkinData->Cache();
  // Resized only when the size differs, so an unchanged cache keeps its pixels.
  if (cache && (cache->Width() != WndSize.X || cache->Height() != WndSize.Y)) cache->SetSize(WndSize.X, WndSize.Y);
  return cache;
}

void TacMainWnd::CopyToWindow(HDC dc) {
  const TRect all = Rect(0, 0, WndSize.X, WndSize.Y);
  // A DC passed with the message (printing) is used as it is. Otherwise the paint happens between
  // BeginPaint and EndPaint, which also validates the window.
  if (dc) {
    CopyCacheToWindowDC(CtrlHandle, SkinData, all, all, dc, false);
    return;
  }
  PAINTSTRUCT ps;
  HDC paint = BeginPaint(CtrlHandle, &ps);
  if (paint) CopyCacheToWindowDC(CtrlHandle, SkinData, all, all, paint, false);
  EndPaint(CtrlHandle, &ps);
}

void TacMainWnd::CallPrevWithoutRedraw(TMessage& m) {
  const bool visible = IsWindowVisible(CtrlHandle);
  // Redraw is turned off only for a visible window, so the previous procedure can change state
  // without drawing its own picture over the skinned one.
  if (visible) SendMessageW(CtrlHandle, WM_SETREDRAW, FALSE, 0);
  CallPrevWndProc(m);
  if (visible) SendMessageW(CtrlHandle, WM_SETREDRAW, TRUE, 0);
}

void TacMainWnd::Subclassed(TMessage& m) {
  // The adapter may be gone from under a message in flight (detached inside it).
  if (Destroyed) {
    CallPrevWndProc(m);
    return;
  }
  acWndProc(m);
}

bool TacMainWnd::HandleSkinCommand(TMessage& m) { return TCommands(*this).DispatchSkinCommand(m); }

void TacMainWnd::PassToChildren(TMessage& m) { SendToChildWindows(CtrlHandle, m); }

void TacMainWnd::PaintTo(HDC dc) { SendMessageW(CtrlHandle, WM_PAINT, WPARAM(dc), 0); }

void TacMainWnd::acWndProc(TMessage& m) {
  // The window's own destroy handling runs first, then the adapter detaches. An exception from
  // Detach is stopped here and gives the result 1.
  if (m.Msg == WM_DESTROY || m.Msg == WM_NCDESTROY) {
    CallPrevWndProc(m);
    try {
      Detach();
    } catch (...) {
      m.Result = 1;
    }
    return;
  }
  // With the skin inactive, every message passes through unchanged.
  if (!SkinActive()) {
    CallPrevWndProc(m);
    return;
  }
  switch (m.Msg) {
    case WM_UPDATEUISTATE:
      // Swallowed, not passed on, so the native control does not redraw itself for focus or
      // accelerator cues.
      m.Result = 0;
      return;
    case WM_SIZE:
      SkinData->MarkStale(TStaleReason::Size);
      break;
    case CM_DPICHANGED:
    case acWM_DPICHANGED:
    case acWM_DPICHANGED_AFTERPARENT:
      // A foreign window follows the scale the system gives it, ours their control's.
      if (OwnSkinData && !FControl)
        SkinData->SetDpi(m.Msg == acWM_DPICHANGED ? int(LOWORD(m.WParam)) : AdoptedWindowDpi(CtrlHandle));
      SkinData->DropCache();
      break;
    case WM_SETTEXT:
      // The text goes in first, then the stored caption is read back from the window.
      CallPrevWndProc(m);
      Caption = WindowCaptionText(CtrlHandle);
      return;
    case WM_CONTEXTMENU:
      // Shown skinned only while the control still owns the handle. The message still reaches the
      // previous procedure afterwards.
      if (FControl && FindControl(CtrlHandle) == FControl) SkinPopupMenu(SkinManager, FControl->PopupMenu());
      break;
    case WM_MOUSEMOVE:
      if (IsWindowEnabled(CtrlHandle)) SkinManager->SetActiveControl(CtrlHandle);
      break;
    case WM_PRINT:
      // Sends WM_PAINT with the DC in WParam, which PaintMessages treats as printing into that DC.
      PaintTo(HDC(m.WParam));
      m.Result = 0;
      return;
    case SM_SKINCMD:
      if (HandleSkinCommand(m)) return;
      break;
  }
  CallPrevWndProc(m);
}

void TacMainWnd::CallPrevWndProc(TMessage& m) {
  // Prefers the live subclass. After detaching inside a message, the control's own WndProc is
  // tried next, then the saved procedure, and 0 when neither is usable.
  if (FSubclass.Attached())
    FSubclass.CallPrevious(m);
  else if (FControl && FindControl(CtrlHandle) == FControl)
    FControl->WndProc(m);  // detached inside the message: what lay below us
  else if (FPrevProc && IsWindow(CtrlHandle))
    m.Result = CallWindowProcW(FPrevProc, CtrlHandle, m.Msg, m.WParam, m.LParam);
  else
    m.Result = 0;
}

LRESULT TacMainWnd::CallPrevWndProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  CallPrevWndProc(m);
  return m.Result;
}

// ---- shared painting and state handling

bool TacMainWnd::PaintMessages(TMessage& m) {
  switch (m.Msg) {
    // Background erase and frame paint are answered here and never reach the native control, so
    // the cache alone paints the window.
    case WM_ERASEBKGND:
      m.Result = 1;
      return true;
    case WM_NCPAINT:
      m.Result = 0;
      return true;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      break;
    default:
      return false;
  }
  const HDC dc = HDC(m.WParam);
  m.Result = 0;
  // Painting waits while the skin changes, unless printing.
  if (SkinData->Updating() && !dc) {
    ValidateRect(CtrlHandle, nullptr);
    return true;
  }
  UpdateGeometry();
  const TBitmap* cache = SkinData->Cache();
  // A state number different from the last one painted also forces a rebuild. For example, a
  // button going from 0 (normal) to 1 (hot) repaints even when nothing is marked stale.
  const bool stale = SkinData->IsStale() || FPaintedState != CurrentState() || !cache ||
                     cache->Width() != WndSize.X || cache->Height() != WndSize.Y;
  if (stale) {
    if (!PrepareCache()) {
      // On a failed rebuild the window is validated, so WM_PAINT is not sent again and again. The
      // old picture is not copied.
      if (!dc) ValidateRect(CtrlHandle, nullptr);
      return true;
    }
    FPaintedState = CurrentState();
    SkinData->MarkFresh();
  }
  CopyToWindow(dc);
  return true;
}

namespace {

// Messages after which a native control may look different and so needs a skinned repaint.
// WM_USER..WM_APP covers the control's own class messages.
bool MayChangeLook(UINT msg) {
  switch (msg) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_CHAR:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MOUSEMOVE: case WM_MOUSELEAVE: case WM_MOUSEWHEEL: case WM_CAPTURECHANGED: case WM_CANCELMODE:
    case WM_SETFOCUS: case WM_KILLFOCUS: case WM_ENABLE: case WM_SETTEXT: case WM_SETFONT: case WM_TIMER:
    case WM_SIZE: case WM_STYLECHANGED: case WM_NOTIFY:
      return true;
    default:
      // The control's own messages (positions, ranges, items, texts).
      return msg >= WM_USER && msg < WM_APP;
  }
}

}  // namespace

bool TacMainWnd::ControlLookMessages(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      // The control's data may have moved since the last picture.
      SkinData->MarkStale(TStaleReason::Content);
      // FReading stays raised for the whole paint, including when it throws. Messages sent to the
      // control during the paint therefore come back unhandled instead of invalidating it again.
      ++FReading;
      try {
        PaintMessages(m);
      } catch (...) {
        --FReading;
        throw;
      }
      --FReading;
      return true;
    }
    case WM_ERASEBKGND:
    case WM_NCPAINT:
      return PaintMessages(m);
    case WM_MOUSEMOVE: {
      // Leave tracking, so that a hot part goes back to normal.
      TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, CtrlHandle, 0};
      TrackMouseEvent(&t);
      break;
    }
  }
  if (FReading > 0 || !MayChangeLook(m.Msg)) return false;
  // The native control handles the message first. The window is then invalidated without erase,
  // unless the adapter was destroyed meanwhile or the window is hidden.
  CallPrevWndProc(m);
  if (!Destroyed && IsWindowVisible(CtrlHandle)) InvalidateRect(CtrlHandle, nullptr, FALSE);
  return true;
}

void TacMainWnd::Repaint() {
  // Marked stale whether the window is visible or not, so a hidden window is rebuilt when it is
  // next shown. A visible one is repainted at once.
  SkinData->MarkStale(TStaleReason::State);
  if (!IsWindowVisible(CtrlHandle)) return;
  InvalidateRect(CtrlHandle, nullptr, FALSE);
  UpdateWindow(CtrlHandle);
}

void TacMainWnd::MouseLeft() {
  FMouseAbove = false;
  // Clears the manager's active control only if that control is this window.
  if (SkinManager && SkinManager->ActiveControl() == CtrlHandle) SkinManager->SetActiveControl(nullptr);
  Repaint();
}

bool TacMainWnd::ButtonStateMessages(TMessage& m) {
  switch (m.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Focus changes repaint only an enabled button.
      CallPrevWithoutRedraw(m);
      if (IsWindowEnabled(CtrlHandle)) Repaint();
      return true;
    case WM_ENABLE:
    case BM_SETSTATE:
    case BM_SETSTYLE:
    case BM_SETCHECK:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_UPDATEUISTATE:
      if (m.Msg == WM_UPDATEUISTATE) {
        m.Result = 0;
        return true;
      }
      CallPrevWithoutRedraw(m);
      // A click or a capture change ends the leave tracking. If the pointer is still over the
      // button, tracking is asked for again; otherwise the button leaves its hot state now.
      if (FMouseAbove && (m.Msg == WM_LBUTTONUP || m.Msg == WM_CAPTURECHANGED)) {
        // The capture ended the leave tracking: ask again, or leave now.
        POINT p{};
        GetCursorPos(&p);
        if (WindowFromPoint(p) == CtrlHandle) {
          TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, CtrlHandle, 0};
          TrackMouseEvent(&t);
        } else {
          MouseLeft();
          return true;
        }
      }
      Repaint();
      return true;
    case WM_SETTEXT:
      CallPrevWithoutRedraw(m);
      Caption = WindowCaptionText(CtrlHandle);
      Repaint();
      return true;
    case WM_MOVE:
      // WM_MOVE still goes on to the native control (false). Only a transparent section needs a
      // new background after a move.
      if (const TsGeneralData* gd = SkinData->Section(); gd && gd->Transparency > 0)
        SkinData->MarkStale(TStaleReason::Parent);
      return false;
    case WM_MOUSEMOVE:
      if (!IsWindowEnabled(CtrlHandle)) return false;
      {
        // Asked again on every move: a capture in between ends the tracking.
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, CtrlHandle, 0};
        TrackMouseEvent(&t);
      }
      // Only the first move over the button sets the hot state. Later moves just renew the
      // tracking.
      if (FMouseAbove) return false;
      FMouseAbove = true;
      SkinManager->SetActiveControl(CtrlHandle);
      // Not hidden: a window without its visible bit loses the pointer.
      CallPrevWndProc(m);
      Repaint();
      return true;
    case WM_MOUSELEAVE:
      // Leaving is handled after the native control has seen the message.
      CallPrevWndProc(m);
      MouseLeft();
      return true;
  }
  return false;
}

// ---- the button family

class TacBtnWnd::TBtnCommands : public TacMainWnd::TCommands {
public:
  explicit TBtnCommands(TacBtnWnd& b) : TCommands(b), B(b) {}

protected:
  // Ends the hot state only if the button still thinks the pointer is above it.
  bool OnMouseLeave(TMessage& m) override {
    if (B.FMouseAbove) B.MouseLeft();
    return Answer(m, 0);
  }
  // Answers 1 when the cache could not be built.
  bool OnPrepareCache(TMessage& m) override { return Answer(m, B.PrepareCache() ? 0 : 1); }

  TacBtnWnd& B;
};

bool TacBtnWnd::HandleSkinCommand(TMessage& m) { return TBtnCommands(*this).DispatchSkinCommand(m); }

// State numbers: 2 pressed, 0 disabled, 1 focused, hot or active. An idle enabled button is 1 only
// when it is the default push button, and 0 otherwise.
int TacBtnWnd::CurrentState() const {
  if (SendMessageW(CtrlHandle, BM_GETSTATE, 0, 0) & BST_PUSHED) return 2;
  if (!IsWindowEnabled(CtrlHandle)) return 0;
  if (GetFocus() == CtrlHandle || FMouseAbove || (SkinManager && SkinManager->ActiveControl() == CtrlHandle))
    return 1;
  return (GetWindowLongW(CtrlHandle, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? 1 : 0;
}

void TacBtnWnd::SetSkinParams() {
  TacMainWnd::SetSkinParams();
  // -1 matches no state, so the next paint rebuilds the cache after the skin parameters change.
  FPaintedState = -1;
}

UINT TacBtnWnd::TextFlags() const {
  UINT flags = DT_CENTER | DT_NOCLIP | DT_EXPANDTABS;
  // Word breaks only with BS_MULTILINE, and right-to-left reading order follows the extended
  // style.
  if (GetWindowLongW(CtrlHandle, GWL_STYLE) & BS_MULTILINE) flags |= DT_WORDBREAK;
  if (GetWindowLongW(CtrlHandle, GWL_EXSTYLE) & WS_EX_RTLREADING) flags |= DT_RTLREADING;
  return flags;
}

// The window width less 8 scaled pixels of padding, never below 0.
int TacBtnWnd::MaxCaptionWidth() { return std::max(WndSize.X - Px(8), 0); }

void TacBtnWnd::DoDrawText(const String& text, TRect& r, UINT flags) {
  TBitmap* bmp = SkinData->Cache();
  if (!bmp) return;
  // DT_CALCRECT only measures, on the cache canvas with the window font. The skinned text writer
  // is used only for real drawing.
  if (flags & DT_CALCRECT) {
    TCanvas* canvas = bmp->Canvas();
    canvas->SetFont(WindowFont());
    canvas->DrawText(text, r, flags);
    return;
  }
  WriteTextEx(bmp, text, IsWindowEnabled(CtrlHandle) != FALSE, CurrentState() != 0, SkinData, flags, r,
              WindowFont());
}

TPoint TacBtnWnd::TextRectSize() {
  // Zero height with a width limit, so DrawText grows r to the text's wrapped size.
  TRect r = Rect(0, 0, MaxCaptionWidth(), 0);
  DoDrawText(Caption, r, TextFlags() | DT_CALCRECT);
  return TPoint{r.Width(), r.Height()};
}

// Centred in the window; pressed, one pixel down and right.
TRect TacBtnWnd::CaptionRect() {
  const TPoint size = TextRectSize();
  // Example: a window of 80x24 with text of 40x16 gives a rect from (20,4) to (60,20), or from
  // (21,5) to (61,21) when pressed.
  TRect r = Rect((WndSize.X - size.X) / 2, (WndSize.Y - size.Y) / 2, 0, 0);
  r.Right = r.Left + size.X;
  r.Bottom = r.Top + size.Y;
  return CurrentState() == 2 ? OffsetRect(r, 1, 1) : r;
}

namespace {

// A dotted rectangle in color, every other pixel of its outline.
void DrawFocusFrame(const TPixelView& bmp, const TRect& f, TColor color) {
  // The frame is clipped to the bitmap first, so every dot stays inside it.
  const TRect r = IntersectRect(f, bmp.Bounds());
  if (r.IsEmpty()) return;
  const uint32_t pixel = ColorToPixel(ColorToRGB(color), 255);
  auto dot = [&](int x, int y) {
    // Only pixels with an even x + y are set, which gives the dotted checkerboard look.
    if (((x + y) & 1) == 0) bmp.At(x, y) = pixel;
  };
  for (int x = r.Left; x < r.Right; ++x) {
    dot(x, r.Top);
    dot(x, r.Bottom - 1);
  }
  for (int y = r.Top; y < r.Bottom; ++y) {
    dot(r.Left, y);
    dot(r.Right - 1, y);
  }
}

bool FocusShown(TacMainWnd& a, const TsGeneralData* gd) {
  // Shown only when the section and the manager options allow it, the window is enabled and
  // focused, and its UI state does not hide focus cues.
  return gd && gd->ShowFocus && a.SkinManager && a.SkinManager->ButtonsOptions.ShowFocusRect &&
         IsWindowEnabled(a.CtrlHandle) && GetFocus() == a.CtrlHandle &&
         !(SendMessageW(a.CtrlHandle, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
}

TColor StateFontColor(const TsGeneralData* gd, int state) {
  // gd must not be null. The index comes from the state and the section's state count.
  return gd->Props[size_t(PropsIndex(state, gd->States))].FontColor.Color;
}

}  // namespace

void TacBtnWnd::DrawCaption() {
  if (Caption.empty()) return;
  TRect r = CaptionRect();
  DoDrawText(Caption, r, TextFlags());
  const TsGeneralData* gd = SkinData->Section();
  if (!FocusShown(*this, gd)) return;
  // The frame grows around the text by 2 scaled pixels sideways and 1 scaled pixel up and down. It
  // is held at least 3 scaled pixels inside the top and bottom edges.
  const TRect f = Rect(r.Left - Px(2), std::max(r.Top - Px(1), Px(3)), r.Right + Px(2),
                       std::min(r.Bottom + Px(1), WndSize.Y - Px(3)));
  DrawFocusFrame(SkinData->CacheView(), f, StateFontColor(gd, CurrentState()));
}

bool TacBtnWnd::PrepareCache() {
  TBitmap* cache = SizedCache();
  const TsGeneralData* gd = SkinData->Section();
  TCacheInfo ci;
  if (!cache || !gd || !ParentCacheInfo(ci)) return false;
  const int state = CurrentState();
  // The section is painted over the parent's background first, then the caption and the glyph. A
  // disabled button gets the blended disabled look last.
  PaintSection(SkinData, ci, true, state, Rect(0, 0, WndSize.X, WndSize.Y), WndPos, cache, false);
  DrawCaption();
  DrawGlyph();
  if (!IsWindowEnabled(CtrlHandle))
    PaintDisabledLook(SkinData->CacheView(), dkBlended,
                      ci.FillColor == clFuchsia ? ColorToRGB(clBtnFace) : ci.FillColor, WndPos, ci);
  return true;
}

void TacBtnWnd::acWndProc(TMessage& m) {
  // The glow is hidden on destroy before anything else runs.
  if (m.Msg == WM_DESTROY || m.Msg == WM_NCDESTROY) HideLinkGlow(SkinData);
  // Without an active skin, with a destroyed adapter, or with no section, the message gets only
  // the base handling.
  if (!SkinActive() || Destroyed || !SkinData->Section()) {
    TacMainWnd::acWndProc(m);
    return;
  }
  // The hot flag is sampled before the message, so the glow is shown or hidden only when the flag
  // changes, or while the button is held.
  const bool above = FMouseAbove;
  if (!PaintMessages(m) && !ButtonStateMessages(m)) TacMainWnd::acWndProc(m);
  // The message may have destroyed the adapter, and then the glow is not touched.
  if (Destroyed) return;
  // The glow follows the pointer, and goes while the button is held.
  if (FMouseAbove && !above)
    ShowLinkGlow(SkinData, false, CtrlHandle);
  else if ((above && !FMouseAbove) || (FMouseAbove && CurrentState() == 2))
    HideLinkGlow(SkinData);
}

TacButtonWnd::TacButtonWnd(HWND wnd, TsCommonData* skinData, TsSkinManager* skinManager, const String& skinSection,
                           bool dlgMode)
    : TacBtnWnd(wnd, skinData, skinManager, skinSection, dlgMode) {
  // Null when the control is not a TButton.
  Btn = dynamic_cast<TButton*>(Control());
}

// ---- statics

bool TacStaticWnd::LeftAlone() const {
  // Statics with this style bit or a static edge are left to the base handling.
  return (GetWindowLongW(CtrlHandle, GWL_STYLE) & 0x10000) ||
         (GetWindowLongW(CtrlHandle, GWL_EXSTYLE) & WS_EX_STATICEDGE);
}

void TacStaticWnd::PaintText() {
  if (Caption.empty()) return;
  TBitmap* bmp = SkinData->Cache();
  // The text is drawn over the whole window with word breaks. The style and extended style decide
  // prefix handling, right alignment and reading order.
  UINT flags = DT_WORDBREAK | DT_EXPANDTABS | DT_TABSTOP | (8 << 8) | DT_NOCLIP;
  const LONG style = GetWindowLongW(CtrlHandle, GWL_STYLE);
  if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
  if (GetWindowLongW(CtrlHandle, GWL_EXSTYLE) & WS_EX_RIGHT) flags |= DT_RIGHT;
  if (GetWindowLongW(CtrlHandle, GWL_EXSTYLE) & WS_EX_RTLREADING) flags |= DT_RTLREADING;
  TRect r = Rect(0, 0, WndSize.X, WndSize.Y);
  WriteTextEx(bmp, Caption, IsWindowEnabled(CtrlHandle) != FALSE, false, SkinData, flags, r, WindowFont());
}

bool TacStaticWnd::PrepareCache() {
  if (!FillCacheFromParent()) return false;
  PaintText();
  return true;
}

void TacStaticWnd::acWndProc(TMessage& m) {
  // Statics that are left alone, and any static while the skin is off or the adapter is destroyed,
  // get only the base handling.
  if (!SkinActive() || Destroyed || LeftAlone()) {
    TacMainWnd::acWndProc(m);
    return;
  }
  const bool visible = IsWindowVisible(CtrlHandle);
  switch (m.Msg) {
    case WM_PAINT:
      // While the window is hidden, these messages fall through to the base handling.
      // WM_PRINTCLIENT and WM_NCPAINT are handled here even while hidden.
      if (!visible) break;
      PaintMessages(m);
      return;
    case WM_PRINTCLIENT:
    case WM_NCPAINT:
      PaintMessages(m);
      return;
    case WM_ERASEBKGND:
      if (!visible) break;
      m.Result = 1;
      return;
    case WM_SETTEXT:
      if (!visible) break;
      CallPrevWithoutRedraw(m);
      Caption = WindowCaptionText(CtrlHandle);
      SkinData->MarkStale(TStaleReason::Text);
      // A text change or state change redraws and erases at once, so the cache is rebuilt
      // immediately.
      RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return;
    case WM_MOVE:
    case WM_ENABLE:
      if (!visible) break;
      SkinData->MarkStale(TStaleReason::State);
      CallPrevWithoutRedraw(m);
      RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return;
  }
  TacMainWnd::acWndProc(m);
}

TacIconWnd::TacIconWnd(HWND wnd, TsCommonData* skinData, TsSkinManager* skinManager, const String& skinSection,
                       bool dlgMode)
    : TacStaticWnd(wnd, skinData, skinManager, skinSection, dlgMode) {
  // Any static type other than SS_ICON is drawn as a bitmap.
  IsBmp = (GetWindowLongW(wnd, GWL_STYLE) & SS_TYPEMASK) != SS_ICON;
}

TacIconWnd::~TacIconWnd() = default;

bool TacIconWnd::DrawImage() {
  TBitmap* cache = SkinData->Cache();
  if (!cache) return false;
  TCanvas* canvas = cache->Canvas();
  if (!IsBmp) {
    HICON icon = HICON(SendMessageW(CtrlHandle, STM_GETICON, 0, 0));
    if (!icon) return false;
    ICONINFO ii{};
    // 32x32 is the size used when the icon's bitmaps cannot be read.
    int w = 32, h = 32;
    if (GetIconInfo(icon, &ii)) {
      BITMAP b{};
      // The icon's bitmaps are copies made for us.
      const TBitmapHandle color(ii.hbmColor), mask(ii.hbmMask);
      if (GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof(b), &b)) {
        w = b.bmWidth;
        // A mask-only icon stores its AND and XOR masks stacked, so its height is half the
        // bitmap's.
        h = ii.hbmColor ? b.bmHeight : b.bmHeight / 2;
      }
    }
    DrawIconEx(canvas->Handle(), 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
    return true;
  }
  HBITMAP source = HBITMAP(SendMessageW(CtrlHandle, STM_GETIMAGE, IMAGE_BITMAP, 0));
  if (!source) return false;
  // The control's bitmap is copied once as a DIB section, on the first draw, and the copy is
  // reused afterwards.
  if (!FBmp) FBmp.Reset(HBITMAP(CopyImage(source, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  BITMAP b{};
  if (!FBmp || !GetObjectW(FBmp.Get(), sizeof(b), &b)) return false;
  HDC mem = CreateCompatibleDC(canvas->Handle());
  HGDIOBJ old = SelectObject(mem, FBmp.Get());
  // The image is clipped to the window and drawn from its top-left corner.
  const int w = std::min<int>(b.bmWidth, WndSize.X), h = std::min<int>(b.bmHeight, WndSize.Y);
  // 32-bit images are blended by their own alpha. Other depths are copied as they are.
  if (b.bmBitsPixel == 32) {
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(canvas->Handle(), 0, 0, w, h, mem, 0, 0, w, h, bf);
  } else {
    BitBlt(canvas->Handle(), 0, 0, w, h, mem, 0, 0, SRCCOPY);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  return true;
}

bool TacIconWnd::PrepareCache() { return FillCacheFromParent() && DrawImage(); }

bool TacEdgeWnd::PrepareCache() {
  TBitmap* cache = SizedCache();
  TCacheInfo ci;
  if (!cache || !SkinData->Section() || !ParentCacheInfo(ci)) return false;
  // State 0 always, since an edge has no hot or pressed look. The content then follows the static
  // type.
  PaintSection(SkinData, ci, true, 0, Rect(0, 0, WndSize.X, WndSize.Y), WndPos, cache, false);
  const LONG type = GetWindowLongW(CtrlHandle, GWL_STYLE) & SS_TYPEMASK;
  if (type == SS_ICON || type == SS_BITMAP)
    DrawImage();
  else
    PaintText();
  return true;
}

// ---- check boxes and radio buttons

bool TacCheckBoxWnd::IsRadio() const {
  const LONG type = GetWindowLongW(CtrlHandle, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

int TacCheckBoxWnd::CurrentState() const {
  // The same as the button rule, except that the default-button style and the manager's active
  // control do not count.
  if (SendMessageW(CtrlHandle, BM_GETSTATE, 0, 0) & BST_PUSHED) return 2;
  if (!IsWindowEnabled(CtrlHandle)) return 0;
  return GetFocus() == CtrlHandle || FMouseAbove ? 1 : 0;
}

int TacCheckBoxWnd::GlyphMask() const {
  // -1 when there is no manager. Otherwise the check state picks the skin's mask, with
  // BST_INDETERMINATE giving the grayed box for check boxes only.
  if (!SkinManager) return -1;
  const TConstantSkinData& c = Skin()->ConstData;
  const LRESULT check = SendMessageW(CtrlHandle, BM_GETCHECK, 0, 0);
  if (IsRadio()) return check == BST_CHECKED ? c.RadioButtonChecked : c.RadioButtonUnChecked;
  return check == BST_CHECKED ? c.CheckBoxChecked : check == BST_INDETERMINATE ? c.CheckBoxGrayed : c.CheckBoxUnChecked;
}

bool TacCheckBoxWnd::PrepareCache() {
  TBitmap* cache = SizedCache();
  const TsGeneralData* gd = SkinData->Section();
  TCacheInfo ci;
  if (!cache || !gd || !ParentCacheInfo(ci)) return false;
  const int state = CurrentState();
  const TRect all = Rect(0, 0, WndSize.X, WndSize.Y);
  FillFromCacheInfo(PixelView(*cache), ci, WndPos);
  // Only a hot or pressed look paints the section behind the control.
  if (state > 0) PaintSection(SkinData, ci, true, state, all, WndPos, cache, false);
  const bool leftText = GetWindowLongW(CtrlHandle, GWL_STYLE) & BS_LEFTTEXT;
  // 13x13 is used for text layout when the skin has no valid glyph mask.
  int glyphW = 13, glyphH = 13;
  const int mask = GlyphMask();
  TCacheInfo glyphCi;
  glyphCi.Bmp = PixelView(*cache);
  glyphCi.Ready = true;
  if (Skin()->IsValidImgIndex(mask)) {
    const TsMaskData& md = Skin()->ma[size_t(mask)];
    glyphW = MaskFrameWidth(md);
    glyphH = MaskFrameHeight(md);
    // With BS_LEFTTEXT the glyph goes to the right edge, otherwise to the left. In both cases it
    // is centred vertically.
    const TPoint pos{leftText ? WndSize.X - glyphW : 0, (WndSize.Y - glyphH) / 2};
    // A disabled control draws the glyph in state 0.
    DrawMaskImage(PixelView(*cache), pos, IsWindowEnabled(CtrlHandle) ? state : 0, glyphCi, md, 1);
  }
  if (Caption.empty()) return true;
  const int gap = Px(4);
  // The text area sits beside the glyph, with a gap of 4 scaled pixels.
  TRect r = leftText ? Rect(0, 0, WndSize.X - glyphW - gap, WndSize.Y) : Rect(glyphW + gap, 0, WndSize.X, WndSize.Y);
  TRect measured = Rect(0, 0, r.Width(), 0);
  TCanvas* canvas = cache->Canvas();
  canvas->SetFont(WindowFont());
  const UINT flags = DT_EXPANDTABS | (GetWindowLongW(CtrlHandle, GWL_STYLE) & BS_MULTILINE ? DT_WORDBREAK : 0) |
                     (leftText ? DT_RIGHT : DT_LEFT);
  canvas->DrawText(Caption, measured, flags | DT_CALCRECT);
  // Centred vertically with one extra pixel at the bottom. For example, a window 20 high with text
  // 13 high gives a band from 3 to 11.
  TRect tr = Rect(r.Left, (WndSize.Y - measured.Height()) / 2, r.Right, (WndSize.Y + measured.Height()) / 2 + 1);
  WriteTextEx(cache, Caption, IsWindowEnabled(CtrlHandle) != FALSE, state != 0, SkinData, flags | DT_NOCLIP, tr,
              WindowFont());
  if (FocusShown(*this, gd)) {
    // With right-aligned text, the focus frame starts at the measured width back from the right
    // edge.
    const int left = leftText ? tr.Right - measured.Width() : tr.Left;
    DrawFocusFrame(PixelView(*cache), Rect(left - Px(2), std::max(tr.Top - Px(1), 0), left + measured.Width() + Px(2),
                                           std::min(tr.Top + measured.Height() + Px(1), WndSize.Y)),
                   StateFontColor(gd, state));
  }
  return true;
}

void TacCheckBoxWnd::acWndProc(TMessage& m) {
  if (SkinActive() && !Destroyed && SkinData->Section() && (PaintMessages(m) || ButtonStateMessages(m))) return;
  TacMainWnd::acWndProc(m);
}

// ---- group boxes

int TacGroupBoxWnd::CaptionHeight() {
  TBitmap* cache = SkinData->Cache();
  if (!cache) return 0;
  TCanvas* canvas = cache->Canvas();
  canvas->SetFont(WindowFont());
  TRect r = Rect(0, 0, 100, 0);
  // "Ag" gives a caption height even when there is no text, so the frame still starts at half a
  // line down.
  canvas->DrawText(Caption.empty() ? String("Ag") : Caption, r, DT_CALCRECT | DT_SINGLELINE);
  return r.Height();
}

bool TacGroupBoxWnd::PrepareCache() {
  TBitmap* cache = SizedCache();
  TCacheInfo ci;
  if (!cache || !SkinData->Section() || !ParentCacheInfo(ci)) return false;
  FillFromCacheInfo(PixelView(*cache), ci, WndPos);
  const int ch = CaptionHeight();
  // The frame starts at the middle of the caption line. A window no taller than that keeps only
  // the parent's background.
  const TRect box = Rect(0, ch / 2, WndSize.X, WndSize.Y);
  if (box.IsEmpty()) return true;
  // The frame over the background below the caption's middle.
  PaintSectionByIndex(SkinData->SkinIndex(), SkinData->SkinSection(), ci, 0, box, TPoint{WndPos.X, WndPos.Y + box.Top},
                      PixelView(*cache), Skin(),
                      SkinData->Texture(), SkinData->HotTexture());
  if (Caption.empty()) return true;
  TCanvas* canvas = cache->Canvas();
  canvas->SetFont(WindowFont());
  TRect measured = Rect(0, 0, WndSize.X, 0);
  canvas->DrawText(Caption, measured, DT_CALCRECT | DT_SINGLELINE);
  // The caption band starts 6 scaled pixels in and is as wide as the text plus 4 scaled pixels,
  // but no wider than the window.
  const TRect band = Rect(Px(6), 0, std::min(Px(6) + measured.Width() + Px(4), WndSize.X), ch);
  if (band.IsEmpty()) return true;
  // The caption sits on the parent's background, cutting the frame.
  TBitmap32 under(band.Width(), band.Height());
  // The parent's background is rebuilt for the band alone and copied over the frame, so the
  // caption cuts through the frame line.
  FillFromCacheInfo(TPixelView(under), ci, TPoint{WndPos.X + band.Left, WndPos.Y + band.Top});
  StretchCopy(PixelView(*cache), band, TPixelView(under), TPixelView(under).Bounds());
  TRect tr = Rect(band.Left + Px(2), 0, band.Right, ch);
  WriteTextEx(cache, Caption, IsWindowEnabled(CtrlHandle) != FALSE, false, SkinData, DT_SINGLELINE | DT_LEFT, tr,
              WindowFont());
  return true;
}

void TacGroupBoxWnd::acWndProc(TMessage& m) {
  if (SkinActive() && !Destroyed && SkinData->Section()) {
    if (PaintMessages(m)) return;
    if (m.Msg == WM_SETTEXT || m.Msg == WM_ENABLE) {
      CallPrevWithoutRedraw(m);
      Caption = WindowCaptionText(CtrlHandle);
      Repaint();
      return;
    }
  }
  TacMainWnd::acWndProc(m);
}

// ---- panels, containers, grips

TacPanelWnd::TacPanelWnd(HWND wnd, TsCommonData* skinData, TsSkinManager* skinManager, const String& skinSection,
                         bool dlgMode)
    : TacMainWnd(wnd, skinData, skinManager, skinSection, dlgMode) {
  // Null when the window has no framework control.
  Panel = Control();
}

bool TacPanelWnd::PrepareCache() {
  TBitmap* cache = SizedCache();
  TCacheInfo ci;
  if (!cache || !SkinData->Section() || !ParentCacheInfo(ci)) return false;
  PaintSection(SkinData, ci, true, 0, Rect(0, 0, WndSize.X, WndSize.Y), WndPos, cache, false);
  if (!Caption.empty()) {
    TRect r = Rect(0, 0, WndSize.X, WndSize.Y);
    WriteTextEx(cache, Caption, IsWindowEnabled(CtrlHandle) != FALSE, false, SkinData,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE, r, WindowFont());
  }
  return true;
}

void TacPanelWnd::acWndProc(TMessage& m) {
  if (SkinActive() && !Destroyed && SkinData->Section()) {
    if (PaintMessages(m)) return;
    if (m.Msg == WM_SETTEXT) {
      CallPrevWithoutRedraw(m);
      Caption = WindowCaptionText(CtrlHandle);
      Repaint();
      return;
    }
  }
  TacMainWnd::acWndProc(m);
}

void TacTransPanelWnd::acWndProc(TMessage& m) {
  // Needs no section, because the panel is painted only from the parent's background (by its
  // PrepareCache, which is not among these lines).
  if (SkinActive() && !Destroyed && PaintMessages(m)) return;
  TacMainWnd::acWndProc(m);
}

bool TacSizerWnd::PrepareCache() {
  if (!FillCacheFromParent()) return false;
  // The right-bottom grip mask is drawn in the corner only when the skin has a valid one.
  // Otherwise only the parent's background is shown.
  const int grip = Skin()->ConstData.GripRightBottom;
  if (Skin()->IsValidImgIndex(grip)) {
    TBitmap* cache = SkinData->Cache();
    const TsMaskData& md = Skin()->ma[size_t(grip)];
    TCacheInfo ci;
    ci.Bmp = PixelView(*cache);
    ci.Ready = true;
    DrawMaskImage(PixelView(*cache), TPoint{WndSize.X - MaskFrameWidth(md), WndSize.Y - MaskFrameHeight(md)}, 0, ci,
                  md, 1);
  }
  return true;
}

void TacSizerWnd::acWndProc(TMessage& m) {
  if (SkinActive() && !Destroyed && PaintMessages(m)) return;
  TacMainWnd::acWndProc(m);
}
