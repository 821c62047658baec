/*
 * Skins the system's standard dialogs (class #32770) and shows the engine's own message box.
 * acSkinSystemDialog is installed as a hook; it filters each new top-level dialog and keeps a
 * TacDialogProvider record holding a TacDialogWnd for the dialog plus child adapters chosen by the
 * class table. Records live in a process-wide list and are freed by acReleaseGoneDialogs once
 * their window is gone and no procedure of theirs is running. TacDialogWnd paints the skinned
 * frame into its cache on WM_NCPAINT and the client background on WM_ERASEBKGND, and applies
 * either a window region or an extended border window. It also drives the caption buttons, the
 * system menu and the show and hide animations. acMessageBoxAt and TacOwnDialogScope raise a flag
 * that marks the next dialog as the engine's own.
 */
#include "frames/acDialogs.h"

#include "controls/acGlow.h"
#include "frames/acAnimation.h"
#include "frames/sSkinProvider.h"
#include "framework/Forms.h"
#include "framework/WinUtils.h"
#include "paint/sSkinPaintWin.h"
#include "skin/acHooks.h"
#include "skin/acSkinColors.h"
#include "skin/sSkinManagerRules.h"
#include "skin/sMessages.h"

#include <algorithm>
#include <cwctype>

#include <windowsx.h>

namespace {

// The list is allocated once and never destroyed, so it stays usable during static destruction.
std::vector<std::unique_ptr<TacDialogProvider>>& Records() {
  static auto* list = new std::vector<std::unique_ptr<TacDialogProvider>>;
  return *list;
}

// Set by our own message box around its call: the next system dialog made
// on this thread is ours (skinned whatever its owner) and goes there.
TPoint gRequestedPos{-1, -1};
// Cleared by acSkinSystemDialog once it takes a dialog, and by acMessageBoxAt and
// TacOwnDialogScope on their way out. So each raise marks at most one dialog as ours.
bool gOwnBoxPending = false;
// A region is being applied: the WM_NCPAINT it causes does not rebuild it.
bool gRegionApplying = false;

// Asked by a window that keeps its own region.
constexpr UINT WM_ACKEEPREGION = 0xBC4D;
// A window keeps its own region by returning this same value for WM_ACKEEPREGION.
constexpr WPARAM KeepRegionAnswer = 0x41A2;

// Uses a 64-character buffer. A failed GetClassNameW, which returns 0, gives an empty string.
String LowerClassName(HWND wnd) {
  wchar_t name[64] = {};
  const int n = GetClassNameW(wnd, name, 64);
  std::wstring s(name, size_t(std::max(n, 0)));
  for (wchar_t& c : s) c = wchar_t(std::towlower(c));
  return WideToUtf8(s);
}

// Searches the whole subtree under parent, depth first, for a tool bar.
bool HasToolBar(HWND parent) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (LowerClassName(c) == "toolbarwindow32" || HasToolBar(c)) return true;
  return false;
}

// Counts the records whose adapter exists, is not Destroyed, and whose dialog is visible; this
// count is compared with acMaxSkinnedDialogs.
int VisibleDialogAdapters() {
  int n = 0;
  for (const auto& r : Records())
    if (r->ListSW && !r->ListSW->Destroyed && IsWindowVisible(r->CtrlHandle)) ++n;
  return n;
}

TacDialogProvider* RecordOf(HWND wnd) {
  for (const auto& r : Records())
    if (r->CtrlHandle == wnd) return r.get();
  return nullptr;
}

TRect WindowBox(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return Rect(r.left, r.top, r.right, r.bottom);
}

String WindowText(HWND wnd) {
  const int len = GetWindowTextLengthW(wnd);
  if (len <= 0) return String();
  std::wstring text(size_t(len) + 1, L'\0');
  // The string is resized to the count actually copied, since the text can change between the
  // length query and the copy.
  text.resize(size_t(GetWindowTextW(wnd, text.data(), len + 1)));
  return WideToUtf8(text);
}

// The class table chooses an adapter the provider builds for the window.
bool WantsAdapter(HWND wnd) {
  using A = TacDialogAdapter;
  switch (ChooseDialogAdapter(wnd).Adapter) {
    case A::Static: case A::Icon: case A::Edge: case A::TransPanel: case A::Panel: case A::GroupBox:
    case A::CheckBox: case A::Button: case A::Sizer: case A::ComboBox: case A::Edit: case A::ListBox:
      return true;
    default:
      return false;
  }
}

// Counts the nested procedure calls on a dialog adapter for as long as it is in scope. A record
// whose count is above zero is not freed.
struct TInProc {
  explicit TInProc(int& n) : N(n) { ++N; }
  ~TInProc() { --N; }
  int& N;
};

}  // namespace

// ---- records

TacDialogProvider::~TacDialogProvider() {
  // Unregistered first, so the manager's skin commands no longer reach a record that is being torn
  // down.
  UnregisterHookedWindow(CtrlHandle);
  // Children first, then the dialog gets its procedure back.
  RemoveAll();
  ListSW.reset();
}

// A live adapter returns true at once. With no active manager, nothing is attached and true is
// still returned.
bool TacDialogProvider::InitSkin(HWND handle) {
  CtrlHandle = handle;
  if (ListSW && !ListSW->Destroyed) return true;
  if (!SkinManager || !SkinManager->Active()) return true;
  BiDiLeft = (GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
  ListSW = std::make_unique<TacDialogWnd>(handle, SkinManager);
  ListSW->Provider = this;
  // A dialog whose adapter cannot attach returns false with nothing kept.
  if (!ListSW->Attach()) {
    ListSW.reset();
    return false;
  }
  // The position requested by acMessageBoxAt is copied into the adapter, which places the box on
  // WM_INITDIALOG, because acMessageBoxAt resets the global when the box returns.
  ListSW->RequestedPos = gRequestedPos;
  // When a required child cannot be adopted, every child adapter goes and the dialog is detached,
  // so a dialog is skinned whole or not at all.
  if (!InitHwndControls(handle)) {
    RemoveAll();
    ListSW->Detach();
    return false;
  }
  ListSW->InitParams();
  // Tells the dialog its skin is loaded, passing the manager in LParam.
  SendSkinCommand(handle, SKC_SKINLOADED, 0, LPARAM(SkinManager));
  return true;
}

// Each direct child is offered to AddControl, which also walks its subtree. "wanted" is worked out
// before that call: a visible child window of a required family that had no adapter and is not
// skin-aware. If such a child still has no adapter afterwards, the walk stops with false.
bool TacDialogProvider::InitHwndControls(HWND handle) {
  std::vector<HWND> children;
  for (HWND c = GetWindow(handle, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children) {
    if (!IsWindow(c) || GetParent(c) != handle) continue;
    const bool wanted = IsWindowVisible(c) && (GetWindowLongW(c, GWL_STYLE) & WS_CHILD) && WantsAdapter(c) &&
                        !TacMainWnd::AdapterOf(c) && !IsSkinAware(c);
    AddControl(c);
    if (wanted && !TacMainWnd::AdapterOf(c)) return false;
  }
  return true;
}

// Frees the records whose window is gone, unless their dialog procedure is still running (InProc
// above 0). Those stay until a later sweep.
void acReleaseGoneDialogs() {
  auto& list = Records();
  for (size_t i = 0; i < list.size();) {
    TacDialogProvider* r = list[i].get();
    const bool running = r->ListSW && r->ListSW->InProc > 0;
    if (!IsWindow(r->CtrlHandle) && !running) {
      // The record leaves the list before its destructor runs, so code it triggers that walks
      // Records no longer finds it.
      std::unique_ptr<TacDialogProvider> gone = std::move(list[i]);
      list.erase(list.begin() + std::ptrdiff_t(i));
      gone.reset();
      continue;
    }
    ++i;
  }
}

// Handles the records of this manager only; the records of other managers are kept.
void acReleaseDialogsOf(TsSkinManager* manager) {
  auto& list = Records();
  for (size_t i = 0; i < list.size();) {
    TacDialogProvider* r = list[i].get();
    if (r->SkinManager != manager) {
      ++i;
      continue;
    }
    // A dialog whose procedure runs now is only given back; its record goes with its window.
    if (r->ListSW && r->ListSW->InProc > 0) {
      r->RemoveAll();
      r->ListSW->Detach();
      ++i;
      continue;
    }
    // Freed at the end of this iteration, after it has left the list; the index stays, since the
    // next record has moved into it.
    std::unique_ptr<TacDialogProvider> gone = std::move(list[i]);
    list.erase(list.begin() + std::ptrdiff_t(i));
  }
}

int acDialogRecordCount() { return int(Records().size()); }

// nullptr when no record exists or its adapter is Destroyed.
TacDialogWnd* acDialogAdapterOf(HWND wnd) {
  TacDialogProvider* r = RecordOf(wnd);
  return r && r->ListSW && !r->ListSW->Destroyed ? r->ListSW.get() : nullptr;
}

// Sums the GDI objects of every record that still holds an adapter, including destroyed adapters.
int acDialogGdiObjects() {
  int n = 0;
  for (const auto& r : Records())
    if (r->ListSW) n += r->ListSW->GdiObjects();
  return n;
}

void acSkinSystemDialog(TsSkinManager* sm, HWND wnd) {
  // Needs an active manager, and a live application that is not being destroyed.
  if (!sm || !sm->Active() || !Application || Application->IsDestroying() || !IsWindow(wnd)) return;
  // Records of gone windows are swept first, so a reused handle does not match a stale record in
  // RecordOf.
  acReleaseGoneDialogs();
  if (LowerClassName(wnd) != "#32770") return;
  // A window that already has a record, any adapter, or a framework control is not taken again.
  if (RecordOf(wnd) || TacMainWnd::AdapterOf(wnd) || FindControl(wnd)) return;
  const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
  // Child dialogs are skipped, and so are popups without a border.
  if (style & WS_CHILD) return;
  if ((style & WS_POPUP) && !(style & WS_BORDER)) return;
  // Our own message boxes are skinned whatever their owner; other code's
  // dialogs only without one (a dialog owned by a window is left to the system).
  const bool own = gOwnBoxPending;
  if (!own && (GetParent(wnd) || GetWindow(wnd, GW_OWNER))) return;
  if (!sm->SkinningRules().Contains(srStdDialogs)) return;
  // Once acMaxSkinnedDialogs visible dialogs are skinned, another dialog from other code is taken
  // only if it holds a tool bar somewhere in its subtree.
  if (!own && VisibleDialogAdapters() > acMaxSkinnedDialogs - 1 && !HasToolBar(wnd)) return;
  // The flag is used up by the first dialog that gets past every filter.
  gOwnBoxPending = false;
  auto record = std::make_unique<TacDialogProvider>(sm);
  if (!record->InitSkin(wnd)) return;  // nothing stays attached
  Records().push_back(std::move(record));
  // The manager's skin commands (a new skin, a repaint) reach it from now on.
  RegisterHookedWindow(wnd);
}

// ---- the engine's message box

TPoint acRequestedDialogPos() { return gRequestedPos; }

int acMessageBoxAt(const String& text, const String& caption, unsigned flags, TPoint pos, HWND owner) {
  // TReset puts both globals back and sweeps gone records whenever the function leaves, also when
  // an exception leaves it.
  struct TReset {
    ~TReset() {
      gRequestedPos = TPoint{-1, -1};
      gOwnBoxPending = false;
      acReleaseGoneDialogs();
    }
  } reset;
  gRequestedPos = pos;
  // Raised before the call, because the box's dialog is created inside MessageBoxIndirectW and
  // reaches the hook then.
  gOwnBoxPending = true;
  const std::wstring t = ToWide(text), c = ToWide(caption);
  MSGBOXPARAMSW p{};
  p.cbSize = sizeof(p);
  p.hwndOwner = owner;
  p.hInstance = GetModuleHandleW(nullptr);
  p.lpszText = t.c_str();
  p.lpszCaption = c.c_str();
  p.dwStyle = flags;
  // Returns the button id from MessageBoxIndirectW, or 0 if it failed.
  return MessageBoxIndirectW(&p);
}

// Marks the next qualifying dialog as the engine's own for as long as the scope lives, and sweeps
// gone records on exit.
TacOwnDialogScope::TacOwnDialogScope() { gOwnBoxPending = true; }

TacOwnDialogScope::~TacOwnDialogScope() {
  gOwnBoxPending = false;
  acReleaseGoneDialogs();
}

namespace {

int OwnMessageBox(const String& text, const String& caption, unsigned flags) {
  // Task-modal, owned by the active window, and at the position the system chooses.
  return acMessageBoxAt(text, caption, flags | MB_TASKMODAL, TPoint{-1, -1}, GetActiveWindow());
}

}  // namespace

void InstallDialogSkinning() {
  // Wires this file's functions into the engine's hook table. WindowDestroying ignores which
  // window is going and sweeps every gone record.
  acHooks.AutoSkinDialog = acSkinSystemDialog;
  acHooks.WindowDestroying = [](HWND) { acReleaseGoneDialogs(); };
  acHooks.ReleaseDialogs = acReleaseDialogsOf;
  acHooks.ShowMessage = OwnMessageBox;
}

// ---- system menu

bool TacSystemMenu::VisibleClose() const { return FOwner->VisibleClose(); }
bool TacSystemMenu::VisibleMax() const { return FOwner->VisibleMax(); }
bool TacSystemMenu::VisibleMin() const { return FOwner->VisibleMin(); }
bool TacSystemMenu::VisibleRestore() const { return FOwner->VisibleRestore(); }
// Size is hidden for dialog, borderless and tool-window frames.
bool TacSystemMenu::VisibleSize() const {
  const TacBorderStyle s = FOwner->BorderStyle;
  return s != TacBorderStyle::bsDialog && s != TacBorderStyle::bsNone && s != TacBorderStyle::bsToolWindow;
}
bool TacSystemMenu::EnabledMax() const { return FOwner->EnabledMax(); }
bool TacSystemMenu::EnabledMin() const { return FOwner->EnabledMin(); }
bool TacSystemMenu::EnabledMove() const { return !IsZoomed(FOwner->CtrlHandle); }
bool TacSystemMenu::EnabledRestore() const { return FOwner->EnabledRestore(); }
bool TacSystemMenu::EnabledSize() const {
  // Sizing is disabled for single borders and while the dialog is minimized.
  return FOwner->BorderStyle != TacBorderStyle::bsSingle && !IsIconic(FOwner->CtrlHandle);
}

// Move only changes its Enabled state and Close only its Visible state; the other items update
// both.
void TacSystemMenu::UpdateItems() {
  Items[ItemRestore].Visible = VisibleRestore();
  Items[ItemRestore].Enabled = EnabledRestore();
  Items[ItemMove].Enabled = EnabledMove();
  Items[ItemSize].Visible = VisibleSize();
  Items[ItemSize].Enabled = EnabledSize();
  Items[ItemMinimize].Visible = VisibleMin();
  Items[ItemMinimize].Enabled = EnabledMin();
  Items[ItemMaximize].Visible = VisibleMax();
  Items[ItemMaximize].Enabled = EnabledMax();
  Items[ItemClose].Visible = VisibleClose();
}

// A fresh menu is built from the visible items on every call; an item whose Command is 0 becomes a
// separator.
void TacSystemMenu::Popup(int x, int y) {
  UpdateItems();
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (const TItem& item : Items) {
    if (!item.Visible) continue;
    if (!item.Command) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    AppendMenuW(menu, MF_STRING | (item.Enabled ? 0 : MF_GRAYED), item.Command, ToWide(item.Caption).c_str());
  }
  const HWND wnd = FOwner->CtrlHandle;
  UINT chosen = 0;
  // When a TrackSysMenu hook is installed, it shows the menu instead of TrackPopupMenu. Either one
  // returns the chosen command, or 0 for none.
  if (acHooks.TrackSysMenu) {
    chosen = acHooks.TrackSysMenu(menu, x, y, wnd);
  } else {
    // The dialog is brought to the foreground first, so the menu is dismissed when the user clicks
    // elsewhere.
    SetForegroundWindow(wnd);
    // TPM_RETURNCMD with TPM_NONOTIFY returns the command rather than posting it; it is sent as
    // WM_SYSCOMMAND below.
    chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY, x, y, 0, wnd,
                                 nullptr));
  }
  DestroyMenu(menu);
  // The dialog may have gone while the menu was up.
  if (!chosen || !IsWindow(wnd)) return;
  SendMessageW(wnd, WM_SYSCOMMAND, chosen, 0);
  // Restore and maximize change which items apply, so the items are read again while the window
  // lives.
  if (IsWindow(wnd) && (chosen == SC_RESTORE || chosen == SC_MAXIMIZE)) UpdateItems();
}

// ---- the dialog adapter

class TacDialogWnd::TDlgCommands : public TacMainWnd::TCommands {
public:
  explicit TDlgCommands(TacDialogWnd& d) : TCommands(d), D(d) {}

protected:
  // Commands from other managers are left to the next handler. Indexes, layout and button images
  // are rebuilt, the cache is marked stale and the region rebuilt, and the command is then passed
  // on to the child adapters.
  bool OnSkinLoaded(TMessage& m) override {
    if (!OurManager(m)) return false;
    Link->UpdateIndexes();
    D.FillLayout();
    D.Layout.UpdateIndexes();
    D.Layout.InitButtonImages();
    Link->MarkStale(TStaleReason::Skin);
    D.RgnChanged = true;
    D.PassToChildren(m);
    return Answer(m, 0);
  }
  // Runs the same reload, ends the updating state, and repaints the visible dialog with its frame
  // and children synchronously.
  bool OnRefresh(TMessage& m) override {
    if (!OurManager(m)) return false;
    OnSkinLoaded(m);
    Link->SetUpdating(false);
    if (IsWindowVisible(D.CtrlHandle))
      RedrawWindow(D.CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return Answer(m, 0);
  }
  // Answers 1 when the section's background has a gradient or an image, that is, when the
  // background depends on position.
  bool OnIsPositionDependent(TMessage& m) override {
    const TsGeneralData* gd = Link->Section();
    return Answer(m, gd && gd->GradientPercent + gd->ImagePercent > 0 ? 1 : 0);
  }
  // If the frame cannot be painted, children get the global colour. Otherwise the cache covers the
  // whole window, so the child's client-relative offset is shifted by the client area's corner.
  // DrawNow false hands over the cache bitmap, and true copies the rectangle straight into
  // TargetDC.
  bool OnGetBackground(TMessage& m, TBGRequest* req) override {
    m.Result = 0;
    if (!req) return true;
    if (!D.PaintAll()) {
      req->Kind = bgColor;
      req->Color = ColorToRGB(D.SkinManager->GetGlobalColor());
      return true;
    }
    req->Offset.X += D.Layout.Wnd.ClientRect.Left;
    req->Offset.Y += D.Layout.Wnd.ClientRect.Top;
    req->Kind = bgBitmap;
    if (!req->DrawNow) {
      req->Bmp = Link->Cache();
    } else if (req->TargetDC) {
      const TRect src = Rect(req->Offset.X, req->Offset.Y, req->Offset.X + req->R.Width(), req->Offset.Y + req->R.Height());
      CopyCacheToWindowDC(nullptr, Link, src, req->R, req->TargetDC, false);
    }
    return true;
  }
  bool OnGetOffset(TMessage& m) override {
    D.FillLayout();
    const TRect& c = D.Layout.Wnd.ClientRect;
    // The client corner is packed as MAKELONG(left, top), so each coordinate is truncated to 16
    // bits.
    return Answer(m, LRESULT(MAKELONG(c.Left, c.Top)));
  }

private:
  TacDialogWnd& D;
};

TacDialogWnd::TacDialogWnd(HWND wnd, TsSkinManager* skinManager)
    : TacScrollWnd(wnd, nullptr, skinManager, "DIALOG", true) {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof(v);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // WM_PAINT is swallowed only when the system's major version is above 5.
  FWMPaintForbidden = GetVersionExW(&v) && v.dwMajorVersion > 5;
#pragma GCC diagnostic pop
  Layout.Skin = SkinData->Model();
  Layout.SkinSection = "DIALOG";
  // The adapter starts in the updating state; the first frame or client paint ends it.
  SkinData->SetUpdating(true);
  SystemMenu.UpdateItems();
}

TacDialogWnd::~TacDialogWnd() {
  FreeCaptionButtons();
  FBorderForm.reset();
  Detach();
}

// The brush is created again only when the global colour changes. The adapter keeps ownership, and
// the brush is handed to the dialog for WM_CTLCOLORDLG.
HBRUSH TacDialogWnd::DialogBrush() {
  const TColor c = SkinManager ? ColorToRGB(SkinManager->GetGlobalColor()) : ColorToRGB(clBtnFace);
  if (FBrush && c == FBrushColor) return FBrush.Get();
  FBrush.Reset(CreateSolidBrush(COLORREF(c)));
  FBrushColor = c;
  return FBrush.Get();
}

bool TacDialogWnd::VisibleRestore() const {
  return (BorderStyle == TacBorderStyle::bsSingle || BorderStyle == TacBorderStyle::bsSizeable) && VisibleClose();
}
bool TacDialogWnd::EnabledClose() const {
  // A class with CS_NOCLOSE has Close disabled even when it is visible.
  return VisibleClose() && !(GetClassLongPtrW(CtrlHandle, GCL_STYLE) & CS_NOCLOSE);
}
bool TacDialogWnd::EnabledMax() const {
  return VisibleMax() && !IsZoomed(CtrlHandle) &&
         (BorderStyle == TacBorderStyle::bsSingle || BorderStyle == TacBorderStyle::bsSizeable ||
          BorderStyle == TacBorderStyle::bsSizeToolWin);
}
bool TacDialogWnd::EnabledMin() const { return VisibleMin() && !IsIconic(CtrlHandle); }
bool TacDialogWnd::EnabledRestore() const {
  return VisibleMax() && (IsIconic(CtrlHandle) || IsZoomed(CtrlHandle));
}

void TacDialogWnd::InitParams() {
  dwStyle = DWORD(GetWindowLongPtrW(CtrlHandle, GWL_STYLE));
  dwExStyle = DWORD(GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE));
  // A popup without a full caption counts as borderless, a thick frame as sizeable, and a modal
  // frame as a dialog frame; anything else counts as sizeable.
  if ((dwStyle & WS_POPUP) && (dwStyle & WS_CAPTION) != WS_CAPTION)
    BorderStyle = TacBorderStyle::bsNone;
  else if (dwStyle & WS_THICKFRAME)
    BorderStyle = TacBorderStyle::bsSizeable;
  else if (dwStyle & DS_MODALFRAME)
    BorderStyle = TacBorderStyle::bsDialog;
  else
    BorderStyle = TacBorderStyle::bsSizeable;
  PrepareTitleGlyph();
  LoadCaptionFont(FTitleFont, SkinData->Dpi());
  FTitleFontDpi = SkinData->Dpi();
  FillLayout();
  Layout.UpdateIndexes();
  Layout.InitButtonImages();
  SystemMenu.UpdateItems();
  // The system draws no caption buttons of its own; the saved style keeps the bit.
  if (dwStyle & WS_SYSMENU) SetWindowLongPtrW(CtrlHandle, GWL_STYLE, LONG_PTR(dwStyle & ~DWORD(WS_SYSMENU)));
}

void TacDialogWnd::PrepareTitleGlyph() {
  if (FIconCopy) return;
  // The copy at the small-icon size is made once; a new icon (WM_SETICON) drops it.
  HICON icon = HICON(SendMessageW(CtrlHandle, WM_GETICON, ICON_SMALL, 0));
  // Falls back to the big icon. With neither icon, FIconCopy stays empty and the title uses the
  // default icon.
  if (!icon) icon = HICON(SendMessageW(CtrlHandle, WM_GETICON, ICON_BIG, 0));
  if (!icon) return;
  const int dpi = SkinData->Dpi();
  FIconCopy.Reset(
      HICON(CopyImage(icon, IMAGE_ICON, SystemMetricAt(SM_CXSMICON, dpi), SystemMetricAt(SM_CYSMICON, dpi), 0)));
}

// Undoes what InitParams and the region code changed: WS_SYSMENU returns if the dialog had it and
// the region is cleared. SWP_FRAMECHANGED then makes the system recompute and repaint its own
// frame.
void TacDialogWnd::RestoreStdParams() {
  FreeCaptionButtons();
  FBorderForm.reset();
  FClientClip = TRect();
  if (IsWindow(CtrlHandle)) {
    if (dwStyle & WS_SYSMENU)
      SetWindowLongPtrW(CtrlHandle, GWL_STYLE, GetWindowLongPtrW(CtrlHandle, GWL_STYLE) | WS_SYSMENU);
    if (FRegionSet) SetWindowRgn(CtrlHandle, nullptr, TRUE);
    FRegionSet = false;
    FAppliedCuts.clear();
    SetWindowPos(CtrlHandle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  TacScrollWnd::RestoreStdParams();
}

void TacDialogWnd::FillLayout() {
  TacFrameWindow& w = Layout.Wnd;
  Layout.Skin = SkinData->Model();
  if (FTitleFontDpi != Layout.Dpi()) {
    // Moved to a monitor of another scale.
    LoadCaptionFont(FTitleFont, Layout.Dpi());
    FTitleFontDpi = Layout.Dpi();
  }
  const bool big = BorderStyle == TacBorderStyle::bsSingle || BorderStyle == TacBorderStyle::bsSizeable;
  // DIALOGTITLE is used only for frames other than single and sizeable, and only if the skin has
  // that section. A change of title section resolves the indexes again.
  const String title = !big && SkinManager && SkinManager->GetSkinIndex("DIALOGTITLE") >= 0 ? "DIALOGTITLE" : "";
  if (title != Layout.TitleSkin) {
    Layout.TitleSkin = title;
    Layout.UpdateIndexes();
  }
  w.BorderStyle = BorderStyle;
  w.BorderIcons = {VisibleClose(), VisibleMin(), VisibleMax(), VisibleHelp()};
  w.HasSystemMenu = VisibleClose();
  w.ScClosePresent = true;
  w.ScCloseDisabled = !EnabledClose();
  w.Active = FFormActive;
  w.TitleIconVisible = bool(FIconCopy);
  MeasureFrameWindow(CtrlHandle, w, Layout.Dpi());
  w.IsChild = false;
  w.RightToLeft = (dwExStyle & (WS_EX_RTLREADING | WS_EX_LAYOUTRTL)) != 0;
  w.CaptionAlignment = TacAlignment::taLeftJustify;
  // The caption is read again at every paint.
  const String text = WindowText(CtrlHandle);
  // The text is measured again only when it changed or was never measured, and glows drawn for the
  // old text are dropped.
  if (text != Caption || w.CaptionTextHeight == 0) {
    Caption = text;
    const SIZE size = SingleLineTextSize(FTitleFont.Handle(), ToWide(text));
    w.CaptionTextWidth = int(size.cx);
    w.CaptionTextHeight = int(size.cy);
    Painter.DropGlows();
  }
}

TacFrameHooks TacDialogWnd::Hooks() {
  TacFrameHooks h;
  h.DrawCaptionText = [this](const TPixelView& picture, const TRect& rect, uint32_t flags, bool added) {
    // Draws the caption text only for calls whose added flag is false.
    if (!added) RenderTextBlack(picture, rect, Caption, &FTitleFont, flags);
  };
  h.DrawTitleIcon = [this](const TPixelView&, const TRect& r) {
    // A copy that could not be made is replaced by the system's default icon.
    HICON icon = FIconCopy ? FIconCopy.Get() : LoadIconW(nullptr, IDI_APPLICATION);
    TBitmap& cache = *SkinData->Cache();
    // The canvas is locked around DrawIconEx. GdiFlush then completes the pending GDI work before
    // the cache pixels are read.
    cache.Canvas()->Lock();
    DrawIconEx(cache.Canvas()->Handle(), r.Left, r.Top, icon, r.Width(), r.Height(), 0, nullptr, DI_NORMAL);
    cache.Canvas()->Unlock();
    GdiFlush();
  };
  return h;
}

bool TacDialogWnd::PaintAll() {
  if (!SkinActive()) return false;
  FillLayout();
  const TPoint size = Layout.CacheSize();
  // An empty layout, or no cache bitmap, means nothing is painted and the callers fall back to the
  // system's drawing.
  if (size.X <= 0 || size.Y <= 0) return false;
  SkinData->EnsureCacheBitmap();
  TBitmap* cache = SkinData->Cache();
  if (!cache) return false;
  // A size change resizes the cache and marks it stale.
  if (cache->Width() != size.X || cache->Height() != size.Y) {
    cache->SetSize(size.X, size.Y);
    SkinData->MarkStale(TStaleReason::Size);
  }
  // A fresh cache is reused. Only a stale cache is repainted, and each repaint marks the region to
  // be rebuilt.
  if (!SkinData->IsStale()) return true;
  Painter.BGChanged = true;
  if (!Painter.PaintFrameCache(Layout, SkinData->CacheView(), Hooks())) return false;
  SkinData->MarkFresh();
  RgnChanged = true;
  return true;
}

void TacDialogWnd::CopyFrame(HDC dc) {
  const TRect& c = Layout.Wnd.ClientRect;
  // Only the frame strips are copied, with the client corner passed along so they line up in
  // window coordinates.
  for (const TRect& r : CopyFrameStrips(Layout))
    if (!r.IsEmpty()) CopyCacheToWindowDC(CtrlHandle, SkinData, r, r, dc, false, c.Left, c.Top);
}

void TacDialogWnd::UpdateRegion() {
  if (FBorderForm) {
    // The border window shows the frame: the dialog keeps only its client area.
    const TRect& c = Layout.Wnd.ClientRect;
    // gRegionApplying is set here and cleared by PaintMessage after Ac_WMNCPaint. So the
    // WM_NCPAINT that SetWindowRgn causes does not apply another region.
    if (c == FClientClip || gRegionApplying) return;
    gRegionApplying = true;
    SetWindowRgn(CtrlHandle, CreateRectRgn(c.Left, c.Top, c.Right, c.Bottom), FALSE);
    FClientClip = c;
    FRegionSet = true;
    FAppliedCuts.clear();
    return;
  }
  if (!RgnChanged || gRegionApplying) return;
  // A borderless dialog without a thick frame keeps whatever region it has unless it is minimized.
  if (BorderStyle == TacBorderStyle::bsNone && !(dwStyle & WS_THICKFRAME) && !IsIconic(CtrlHandle)) return;
  RgnChanged = false;
  // RgnChanged is already cleared, so a window that keeps its own region is not asked again until
  // the next change.
  if (SendMessageW(CtrlHandle, WM_ACKEEPREGION, KeepRegionAnswer, 0) == LRESULT(KeepRegionAnswer)) return;
  const TacFrameRegion r = MakeFrameRegion(Layout);
  if (r.Keep) return;
  // A mask without magenta corners cuts nothing: then the window keeps no region at all.
  const std::vector<TRect> cuts = r.Remove ? std::vector<TRect>() : r.Cuts;
  // Nothing is done when there are no cuts and no region is set, or when the cuts equal those
  // already applied.
  if (cuts.empty() && !FRegionSet) return;
  if (FRegionSet && cuts == FAppliedCuts) return;
  gRegionApplying = true;
  if (cuts.empty()) {
    SetWindowRgn(CtrlHandle, nullptr, FALSE);
    FRegionSet = false;
  } else {
    SetWindowRgn(CtrlHandle, MakeCutRegion(r.Bounds, cuts), FALSE);
    FRegionSet = true;
  }
  FAppliedCuts = cuts;
}

void TacDialogWnd::Ac_WMNCPaint() {
  // The steps run in this order: cache, extended borders, region, then the frame copied into the
  // window's DC unless the border window shows it.
  if (!PaintAll()) return;
  UpdateExBorders(true);
  UpdateRegion();
  if (!FBorderForm)
    if (HDC dc = GetWindowDC(CtrlHandle)) {
      CopyFrame(dc);
      ReleaseDC(CtrlHandle, dc);
    }
  SkinData->SetUpdating(false);
}

// ---- extended borders

bool TacDialogWnd::ExCanShow() const { return !Destroyed && SkinActive() && IsWindow(CtrlHandle); }

const TacFrameLayout& TacDialogWnd::ExMeasure() {
  FillLayout();
  return Layout;
}

bool TacDialogWnd::WantsExBorders() const {
  if (!SkinManager || !SkinManager->ExtendedBordersInEffect() || !ExCanShow()) return false;
  // Extended borders need the manager's setting, a frame, a top-level window, and a visible dialog
  // that is neither minimized nor maximized.
  if (BorderStyle == TacBorderStyle::bsNone || (GetWindowLongPtrW(CtrlHandle, GWL_STYLE) & WS_CHILD)) return false;
  return IsWindowVisible(CtrlHandle) && !IsIconic(CtrlHandle) && !IsZoomed(CtrlHandle);
}

void TacDialogWnd::DropExBorders() {
  if (!FBorderForm) return;
  FBorderForm.reset();
  FClientClip = TRect();
  if (!IsWindow(CtrlHandle)) return;
  // The dialog's own frame comes back, with the skin's cuts if it has any.
  SetWindowRgn(CtrlHandle, nullptr, FALSE);
  FRegionSet = false;
  FAppliedCuts.clear();
  RgnChanged = true;
}

void TacDialogWnd::UpdateExBorders(bool redraw) {
  // The flag scope blocks re-entry while the border window is created or moved.
  if (FInExBorders) return;
  TFlagScope inBorders(FInExBorders);
  if (!WantsExBorders()) {
    if (!FBorderForm) return;
    DropExBorders();
    if (IsWindowVisible(CtrlHandle))
      RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
    return;
  }
  if (!FBorderForm) {
    FBorderForm = std::make_unique<TacBorderForm>(static_cast<TacBorderOwner*>(this));
    // The hot caption button is cleared when a border window is first made.
    SetHotHT(0, false);
    redraw = true;
  }
  FBorderForm->UpdateExBordersPos(redraw, 255);
  // A border window that got no form is dropped again, and the dialog draws its own frame.
  if (!FBorderForm->AForm) DropExBorders();
}

// ---- show animation

void TacDialogWnd::PrepareShowAnimation() {
  // Still prepared from a show that did not happen: the layering is ours.
  if (FShowAnimPending) return;
  // Needs layered-window support and an active DialogShow effect with at least one fade step.
  if (!SkinManager || !SkinPlatform().LayeredWindows()) return;
  const TacFormAnimation& a = SkinManager->AnimEffects.DialogShow;
  const LONG ex = GetWindowLongW(CtrlHandle, GWL_EXSTYLE);
  // A dialog layered by its own code keeps its opacity: no animation.
  if (!a.Active || FadeSteps(a.Time) <= 0 || (ex & WS_EX_LAYERED)) return;
  // The dialog is layered at alpha 1 of 255 before it shows, so it appears only through the
  // animation.
  SetWindowLongW(CtrlHandle, GWL_EXSTYLE, ex | WS_EX_LAYERED);
  SetLayeredWindowAttributes(CtrlHandle, 0, 1, LWA_ALPHA);
  FShowAnimPending = true;
}

void TacDialogWnd::PlayShowAnimation() {
  FShowAnimPending = false;
  const HWND wnd = CtrlHandle;
  const TacFormAnimation& a = SkinManager->AnimEffects.DialogShow;
  // Nothing of the dialog reaches the screen before its finished picture.
  if (GetWindowLongW(wnd, GWL_STYLE) & WS_VISIBLE) SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
  AnimShowWindow(wnd, a.Time, 255, a.Mode, [wnd] {
    if (!IsWindow(wnd)) return;
    if (!(GetWindowLongW(wnd, GWL_STYLE) & WS_VISIBLE)) SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
    SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) & ~LONG(WS_EX_LAYERED));
  });
}

// The client part of the cache is copied to 0,0 of the given DC, or of the window's own DC when
// none is given.
void TacDialogWnd::Ac_WMPaint(HDC dc) {
  if (!PaintAll()) return;
  SkinData->SetUpdating(false);
  const TRect& c = Layout.Wnd.ClientRect;
  const TRect dst = Rect(0, 0, c.Width(), c.Height());
  const TRect src = Rect(c.Left, c.Top, c.Right, c.Bottom);
  HDC own = dc ? dc : GetDC(CtrlHandle);
  if (own) {
    // The caller's DC state is saved and restored around the copy.
    const int saved = SaveDC(own);
    CopyCacheToWindowDC(CtrlHandle, SkinData, src, dst, own, false);
    RestoreDC(own, saved);
  }
  if (!dc && own) ReleaseDC(CtrlHandle, own);
  // Every direct child is then told its parent's picture is ready.
  for (HWND child = GetWindow(CtrlHandle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    SendSkinCommand(child, SKC_PARENTREADY);
}

void TacDialogWnd::Adopt() {
  // Runs once per adapter, on the first WM_NCPAINT or WM_ERASEBKGND.
  if (Initialized) return;
  Initialized = true;
  // The dialog's own code may have given the bit back while it set itself up.
  const LONG_PTR style = GetWindowLongPtrW(CtrlHandle, GWL_STYLE);
  if (style & WS_SYSMENU) SetWindowLongPtrW(CtrlHandle, GWL_STYLE, style & ~LONG_PTR(WS_SYSMENU));
  // Dialogs set their icon while they set themselves up, after the creation.
  PrepareTitleGlyph();
  // On failure, Detach marks the adapter Destroyed, so the paint handlers then leave the message
  // to the system.
  if (Provider && !Provider->InitHwndControls(CtrlHandle)) {
    // Stays unskinned; the record goes once the window has gone.
    Provider->RemoveAll();
    Detach();
  }
}

TPoint TacDialogWnd::CursorToPoint(LPARAM lParam) const {
  const TRect wr = WindowBox(CtrlHandle);
  // Turns a screen point from LParam into window-relative coordinates.
  return Point(GET_X_LPARAM(lParam) - wr.Left, GET_Y_LPARAM(lParam) - wr.Top);
}

int TacDialogWnd::HTProcess(TPoint p) {
  if (Layout.Wnd.Width <= 0) FillLayout();
  Layout.Skin = SkinData->Model();  // a copy at a scale may have gone with a shadow change
  const int code = Layout.CaptionHitTest(p);
  // Close is reported only when enabled. Minimize, maximize and help are reported as found.
  switch (code) {
    case acHTCLOSE:
      return EnabledClose() ? code : 0;
    case acHTMINBUTTON:
    case acHTMAXBUTTON:
    case acHTHELP:
      return code;
    default:
      break;
  }
  const int frame = Layout.FrameWidth();
  const int bh = Layout.ButtonClose.Rect.IsEmpty() ? DefaultButtonSize : Layout.ButtonClose.Rect.Height();
  // The system-menu zone is centred on the caption like the close button. For example, frame 4,
  // caption 24 and button 18 give top (4+24-18)/2 = 5, so rows 5..23 and columns from 4 to 4 plus
  // the small icon width.
  const int top = (frame + Layout.CaptionHeight() - bh) / 2;
  if (Layout.CaptionHeight() > 0 && p.Y >= top && p.Y <= top + bh && p.X >= frame &&
      p.X <= frame + SystemMetricAt(SM_CXSMICON, Layout.Dpi()))
    return acHTSYSMENU;
  return 0;
}

bool TacDialogWnd::HandleSkinCommand(TMessage& m) {
  // The dialog's own command handlers are tried first, then those of the scroll-window base.
  if (TDlgCommands(*this).DispatchSkinCommand(m)) return true;
  return TacScrollWnd::HandleSkinCommand(m);
}

// ---- the caption buttons' owner

int TacDialogWnd::CaptionHitCode(TPoint screen) {
  if (!FBorderForm) {
    const TRect wr = WindowBox(CtrlHandle);
    return HTProcess(Point(screen.X - wr.Left, screen.Y - wr.Top));
  }
  // A negative code from the border window means no button.
  const int code = FBorderForm->HitTestScreen(screen);
  return code < 0 ? 0 : code;
}

bool TacDialogWnd::CaptionButtonEnabled(int code) {
  switch (code) {
    // Maximize also counts as enabled while the dialog is zoomed and can be restored.
    case acHTMAXBUTTON: return EnabledMax() || (IsZoomed(CtrlHandle) && EnabledRestore());
    case acHTCLOSE: return EnabledClose();
    default: return true;
  }
}

void TacDialogWnd::CaptionCommand(TacCaptionCommand command, int) {
  const HWND wnd = CtrlHandle;
  // The record outlives this call: it goes only once no procedure of ours runs.
  switch (command) {
    case TacCaptionCommand::Minimize:
      SendMessageW(wnd, WM_SYSCOMMAND, IsIconic(wnd) ? SC_RESTORE : SC_MINIMIZE, 0);
      return;
    case TacCaptionCommand::Maximize:
      // Maximize toggles between maximized and restored, like minimize.
      SendMessageW(wnd, WM_SYSCOMMAND, IsZoomed(wnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
      break;
    case TacCaptionCommand::Close:
    case TacCaptionCommand::IconDoubleClick:
      SendMessageW(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    case TacCaptionCommand::Help:
      SendMessageW(wnd, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
      break;
    case TacCaptionCommand::TitleDoubleClick:
      if (EnabledMax() || EnabledRestore())
        SendMessageW(wnd, WM_SYSCOMMAND, IsZoomed(wnd) || IsIconic(wnd) ? SC_RESTORE : SC_MAXIMIZE, 0);
      break;
    case TacCaptionCommand::SystemMenu: {
      if (!IsWindowVisible(wnd)) return;
      const TRect wr = WindowBox(wnd);
      const int frame = Layout.FrameWidth();
      // The menu drops at the frame corner, one small-icon height below the top.
      DropSysMenu(wr.Left + frame, wr.Top + frame + SystemMetricAt(SM_CYSMICON, Layout.Dpi()));
      return;
    }
    case TacCaptionCommand::UserDown:
    case TacCaptionCommand::UserUp:
      return;
  }
  // Only maximize, help and title double-click reach this point; the other commands return above.
  if (IsWindow(wnd)) SystemMenu.UpdateItems();
}

void TacDialogWnd::DropSysMenu(int x, int y) { SystemMenu.Popup(x, y); }

// ---- the window procedure

void TacDialogWnd::acWndProc(TMessage& m) {
  // InProc counts this call for its whole duration, so acReleaseGoneDialogs keeps the record while
  // it runs.
  TInProc inProc(InProc);
  if (m.Msg == WM_DESTROY) {
    // The handle may soon name another program's window: no more commands.
    UnregisterHookedWindow(CtrlHandle);
    // On WM_DESTROY, the caption buttons and the border window go before the base handles the
    // message.
    FreeCaptionButtons();
    FBorderForm.reset();
  }
  if (m.Msg == WM_DESTROY || m.Msg == WM_NCDESTROY || !SkinActive()) {
    TacScrollWnd::acWndProc(m);
    return;
  }
  // The three handler groups are tried in order, and the first one that handles the message ends
  // the call.
  if (PaintMessage(m) || WindowMessage(m) || CaptionInput(m)) return;
  TacScrollWnd::acWndProc(m);
}

bool TacDialogWnd::PaintMessage(TMessage& m) {
  const HWND wnd = CtrlHandle;
  switch (m.Msg) {
    case WM_NCPAINT:
      // A hidden dialog's frame is left to the default handling.
      if (!IsWindowVisible(wnd)) return false;
      Adopt();
      // Adopt can detach the adapter, and then the message goes on to the base.
      if (Destroyed) return false;
      Ac_WMNCPaint();
      gRegionApplying = false;
      m.Result = 0;
      return true;
    case WM_ERASEBKGND:
      Adopt();
      if (Destroyed) return false;
      // WParam is a device context: a bad one only makes the copy fail.
      Ac_WMPaint(HDC(m.WParam));
      // Returning 1 tells the system the background is already erased.
      m.Result = 1;
      return true;
    case WM_PAINT:
      // When WM_PAINT is not forbidden, it goes on to the base.
      if (!FWMPaintForbidden) return false;
      {
        // Validates the dialog alone: a plain validation would take its
        // children's update regions too (the dialog does not clip them).
        PAINTSTRUCT ps;
        BeginPaint(wnd, &ps);
        EndPaint(wnd, &ps);
      }
      m.Result = 0;
      return true;
    case WM_NCACTIVATE:
      if (!IsWindowVisible(wnd)) return false;
      Activated(m);
      return true;
    case WM_SETTEXT:
    case WM_ENABLE:
      // The default handler runs first. Then the whole frame is repainted (WM_NCPAINT with wParam
      // 1) with the new text or enabled state.
      CallPrevWndProc(m);
      if (IsWindow(wnd) && IsWindowVisible(wnd)) {
        SkinData->MarkStale(TStaleReason::Text);
        SendMessageW(wnd, WM_NCPAINT, 1, 0);
      }
      return true;
    case WM_SETICON:
      CallPrevWndProc(m);
      // The old icon copy is dropped so PrepareTitleGlyph copies the new one.
      FIconCopy.Reset();
      if (!IsWindow(wnd)) return true;
      PrepareTitleGlyph();
      SkinData->MarkStale(TStaleReason::Content);
      if (IsWindowVisible(wnd)) SendMessageW(wnd, WM_NCPAINT, 1, 0);
      return true;
    case WM_CTLCOLORDLG:
      m.Result = LRESULT(DialogBrush());
      return true;
    default:
      return false;
  }
}

void TacDialogWnd::Activated(TMessage& m) {
  const HWND wnd = CtrlHandle;
  // Redraw is off while the default handler runs, so its own caption drawing does not reach the
  // screen.
  SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
  CallPrevWndProc(m);
  if (!IsWindow(wnd)) return;
  SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
  // The new active state comes from WParam; the frame and children are then repainted at once.
  FFormActive = m.WParam != 0;
  SkinData->MarkStale(TStaleReason::State);
  InvalidateRect(wnd, nullptr, FALSE);
  RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

bool TacDialogWnd::WindowMessage(TMessage& m) {
  const HWND wnd = CtrlHandle;
  switch (m.Msg) {
    case WM_WINDOWPOSCHANGING:
      if (const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.LParam)) {
        if ((pos->flags & SWP_SHOWWINDOW) && !IsWindowVisible(wnd)) {
          PrepareShowAnimation();
        } else if ((pos->flags & SWP_HIDEWINDOW) && IsWindowVisible(wnd) && SkinManager) {
          // The picture fades out in a cover of its own after the dialog is gone.
          const TacFormAnimation& a = SkinManager->AnimEffects.DialogHide;
          if (a.Active) AnimHideWindow(wnd, a.Time, a.Mode);
        }
      }
      // Returning false lets the base handle the message after the animation has been prepared or
      // started.
      return false;
    case WM_WINDOWPOSCHANGED:
      WindowPosChanged(m);
      return true;
    case WM_SIZE:
      // The cache and region are marked stale before the default handling. The updating state
      // covers it, and a full synchronous repaint follows.
      SkinData->MarkStale(TStaleReason::Size);
      RgnChanged = true;
      SkinData->SetUpdating(true);
      CallPrevWndProc(m);
      SkinData->SetUpdating(false);
      if (IsWindow(wnd) && IsWindowVisible(wnd))
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      return true;
    case WM_INITDIALOG:
      CallPrevWndProc(m);
      // Our own message box goes where it was asked to (after the system placed it).
      if (RequestedPos.X != -1 || RequestedPos.Y != -1)
        SetWindowPos(wnd, nullptr, RequestedPos.X, RequestedPos.Y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
      return true;
    case WM_GETDLGCODE:
      // WM_GETDLGCODE answers 0 without calling the dialog's procedure.
      m.Result = 0;
      return true;
    case 0x401:
    case 0x52E:
      // After the dialog handles these two message numbers, its children are walked again. Any
      // child without an adapter gets one, and the dialog is repainted; the walk's result is
      // ignored here.
      CallPrevWndProc(m);
      if (!IsWindow(wnd) || !Provider) return true;
      Provider->InitHwndControls(wnd);
      RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      return true;
    case WM_SYSCOMMAND: {
      // The low four bits of a system command are used by the system itself, so they are masked
      // before comparing.
      const WPARAM cmd = m.WParam & 0xFFF0;
      CallPrevWndProc(m);
      // After a maximize or restore, the hot caption button is cleared.
      if ((cmd == SC_MAXIMIZE || cmd == SC_RESTORE) && IsWindow(wnd)) CaptionModel().SetHot(0, false);
      return true;
    }
    default:
      return false;
  }
}

void TacDialogWnd::WindowPosChanged(TMessage& m) {
  const HWND wnd = CtrlHandle;
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.LParam);
  // Whether the window is being shown is read before the default handling runs.
  const bool shown = pos && (pos->flags & SWP_SHOWWINDOW);
  CallPrevWndProc(m);
  if (!IsWindow(wnd)) return;
  // The show animation plays only if it was prepared and the dialog is now visible. The border
  // window is then moved with the dialog.
  if (shown && FShowAnimPending && IsWindowVisible(wnd)) PlayShowAnimation();
  UpdateExBorders(false);
}

bool TacDialogWnd::CaptionInput(TMessage& m) {
  switch (m.Msg) {
    case WM_NCHITTEST: {
      // Only skinned caption buttons and the system-menu zone get our code.
      const int code = HTProcess(CursorToPoint(m.LParam));
      // The title, the frame and the client: the dialog's own answer.
      if (code == 0 || code == HTCAPTION)
        CallPrevWndProc(m);
      else
        m.Result = code;
      return true;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
      // What the caption leaves goes to the dialog itself.
      if (!CaptionMessage(m)) CallPrevWndProc(m);
      return true;
    default:
      // Other messages are handled only if the caption model takes them.
      return CaptionMessage(m);
  }
}
