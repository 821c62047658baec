#include "frames/acSBUtils.h"

#include "framework/Forms.h"
#include "paint/sGraphUtils.h"
#include "skin/sMessages.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr wchar_t AdapterProp[] = L"ACSBSC";

// The live adapters by window; the window property holds only a marker, so
// no other process can read an address from it.
std::unordered_map<HWND, TacMainWnd*>& Adapters() {
  static auto* map = new std::unordered_map<HWND, TacMainWnd*>;
  return *map;
}

void LinkStale(TsCommonData* link) { link->BGChanged = true; }

using TSetWindowTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);

// uxtheme may be missing or inert (older systems, some Wine prefixes).
TSetWindowTheme SetWindowThemeProc() {
  static TSetWindowTheme proc = [] {
    HMODULE lib = LoadLibraryW(L"uxtheme.dll");
    return lib ? reinterpret_cast<TSetWindowTheme>(reinterpret_cast<void*>(GetProcAddress(lib, "SetWindowTheme")))
               : nullptr;
  }();
  return proc;
}

String WindowCaption(HWND wnd) {
  const int len = GetWindowTextLengthW(wnd);
  if (len <= 0) return String();
  std::wstring text(size_t(len) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(wnd, text.data(), len + 1)));
  return WideToUtf8(text);
}

}  // namespace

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

bool acSetWindowThemeOff(HWND wnd) {
  TSetWindowTheme set = SetWindowThemeProc();
  return set && SUCCEEDED(set(wnd, L"", L""));
}

bool acSetWindowThemeDefault(HWND wnd) {
  TSetWindowTheme set = SetWindowThemeProc();
  return set && SUCCEEDED(set(wnd, nullptr, nullptr));
}

__attribute__((weak)) TacMainWnd* CreateScrollAdapter(TacScrollKind, HWND, TsCommonData*, TsSkinManager*,
                                                      const String&, bool) {
  return nullptr;
}

// ---- skin commands

bool TacMainWnd::TCommands::OnSkinLoaded(TMessage& m) {
  if (!OurManager(m)) return false;
  Link->UpdateIndexes();
  LinkStale(Link);
  A.PassToChildren(m);
  return Answer(m, 0);
}

bool TacMainWnd::TCommands::OnSkinRemoved(TMessage& m) {
  if (OurManager(m)) A.RestoreStdParams();
  return false;
}

bool TacMainWnd::TCommands::OnRefresh(TMessage& m) {
  if (!OurManager(m)) return false;
  Link->UpdateIndexes();
  LinkStale(Link);
  Link->FUpdating = false;
  if (IsWindowVisible(A.CtrlHandle)) {
    RedrawWindow(A.CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    A.PassToChildren(m);
  }
  return Answer(m, 0);
}

bool TacMainWnd::TCommands::OnParentReady(TMessage& m) {
  if (Link->FUpdating) {
    Link->FUpdating = false;
    SendMessageW(A.CtrlHandle, WM_NCPAINT, 1, 0);
    RedrawWindow(A.CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  if (TWinControl* c = A.Control())
    for (int i = 0; i < c->ControlCount(); ++i)
      if (!dynamic_cast<TWinControl*>(c->Controls(i))) c->Controls(i)->Invalidate();
  return Answer(m, 0);
}

bool TacMainWnd::TCommands::OnIsUpdating(TMessage& m) { return Answer(m, Link->FUpdating ? 1 : 0); }

// Only a link owned by a control knows where that control sits.
bool TacMainWnd::TCommands::OnIsPositionDependent(TMessage& m) {
  return Link->FOwnerControl && TsLinkCommands::OnIsPositionDependent(m);
}

// The window's own answer first (a colour it was given); else the section's.
bool TacMainWnd::TCommands::OnGetColor(TMessage& m) {
  A.CallPrevWndProc(m);
  if (m.Result != 0) return true;
  const TsGeneralData* gd = Link->Section();
  return Answer(m, gd ? LRESULT(ColorToRGB(gd->Color)) : 0);
}

bool TacMainWnd::TCommands::OnPrepareCache(TMessage&) {
  A.FillCacheFromParent();
  return false;
}

bool TacMainWnd::TCommands::OnGetBackground(TMessage& m, TBGRequest* req) {
  if (req) Link->FillBGRequest(*req, 0, A.CtrlHandle);
  return Answer(m, 0);
}

// ---- the adapter

TacMainWnd::TacMainWnd(HWND wnd, TsCommonData* skinData, TsSkinManager* skinManager, const String& skinSection,
                       bool dlgMode)
    : DlgMode(dlgMode), CtrlHandle(wnd), FSubclass([this](TMessage& m) { Subclassed(m); }) {
  FControl = FindControl(wnd);
  if (skinData) {
    SkinData = skinData;
    if (!skinManager) skinManager = skinData->SkinManager();
  } else {
    FOwnedSkinData = std::make_unique<TsCommonData>(FControl ? static_cast<TObject*>(FControl) : this, true);
    FOwnedSkinData->COC = int(TControlKind::AdaptedControl);
    SkinData = FOwnedSkinData.get();
    OwnSkinData = true;
    if (skinManager) SkinData->SetSkinManager(skinManager);
  }
  SkinManager = skinManager ? skinManager : DefaultManager;
  if (SkinData->SkinSection().empty()) SkinData->SetSkinSection(skinSection);
}

TacMainWnd::~TacMainWnd() { Detach(); }

TacMainWnd* TacMainWnd::AdapterOf(HWND wnd) {
  auto it = Adapters().find(wnd);
  return it == Adapters().end() ? nullptr : it->second;
}

bool TacMainWnd::SkinActive() const { return SkinManager && SkinManager->Active(); }

bool TacMainWnd::Attach() {
  if (Destroyed || Attached() || !IsWindow(CtrlHandle) || AdapterOf(CtrlHandle)) return false;
  if (!DlgMode && UpperCase(SkinData->SkinSection()) != "DIALOG") SwitchThemeOff();
  SaveStdParams();
  Caption = WindowCaption(CtrlHandle);
  if (!FSubclass.Attach(CtrlHandle)) {
    SwitchThemeOn();
    return false;
  }
  FPrevProc = FSubclass.PreviousProc();
  Adapters()[CtrlHandle] = this;
  SetPropW(CtrlHandle, AdapterProp, HANDLE(1));
  if (FControl) {
    OldCtrlStyle = FControl->ControlStyle;
    FCtrlStyleSaved = true;
    FControl->ControlStyle.Include(csOpaque);
  }
  SkinData->UpdateIndexes();
  LinkStale(SkinData);
  SetSkinParams();
  return true;
}

void TacMainWnd::Detach() {
  if (Destroyed) return;
  Destroyed = true;
  if (FControl && FCtrlStyleSaved && FindControl(CtrlHandle) == FControl) FControl->ControlStyle = OldCtrlStyle;
  // The procedure is given back also while the skin goes away in one sweep:
  // a stub left on a living window would call into a freed adapter.
  if (FSubclass.Attached()) {
    FSubclass.Detach();
    auto it = Adapters().find(CtrlHandle);
    if (it != Adapters().end() && it->second == this) Adapters().erase(it);
    if (IsWindow(CtrlHandle)) {
      RemovePropW(CtrlHandle, AdapterProp);
      RestoreStdParams();
    }
  }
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

void TacMainWnd::RestoreStdParams() {
  if (FControl && FindControl(CtrlHandle) == FControl) {
    if (StdColor != clFuchsia) FControl->SetColor(StdColor);
    if (StdFontColor != clFuchsia) FControl->Font()->SetColor(StdFontColor);
  }
  if (IsWindow(CtrlHandle)) InvalidateRect(CtrlHandle, nullptr, TRUE);
}

void TacMainWnd::SetSkinParams() { ParamsChanged = false; }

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

bool TacMainWnd::FillCacheFromParent() {
  UpdateGeometry();
  SkinData->EnsureCacheBitmap();
  TBitmap* cache = SkinData->FCacheBmp.get();
  if (!cache) return false;
  cache->SetSize(WndSize.X, WndSize.Y);
  TBGRequest req;
  if (ParentWnd) RequestWindowBG(req, ParentWnd, false);
  if (req.Kind == bgNotReady) return false;
  TCacheInfo ci;
  BGRequestToCacheInfo(req, ci);
  FillFromCacheInfo(PixelView(*cache), ci, WndPos);
  return true;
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
  if (m.Msg == WM_DESTROY || m.Msg == WM_NCDESTROY) {
    CallPrevWndProc(m);
    try {
      Detach();
    } catch (...) {
      m.Result = 1;
    }
    return;
  }
  if (!SkinActive()) {
    CallPrevWndProc(m);
    return;
  }
  switch (m.Msg) {
    case WM_UPDATEUISTATE:
      m.Result = 0;
      return;
    case WM_SIZE:
      LinkStale(SkinData);
      break;
    case WM_SETTEXT:
      CallPrevWndProc(m);
      Caption = WindowCaption(CtrlHandle);
      return;
    case WM_MOUSEMOVE:
      if (IsWindowEnabled(CtrlHandle)) SkinManager->SetActiveControl(CtrlHandle);
      break;
    case WM_PRINT:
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
