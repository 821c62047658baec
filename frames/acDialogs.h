// Skinned system dialogs: windows of the system's dialog class that no form
// of the program owns (the system's message boxes, colour, file and folder
// dialogs). The window-creation hook gives each admitted one a record
// (TacDialogProvider) holding the dialog's adapter (TacDialogWnd: frame,
// title, caption buttons and client background from the "DIALOG" section,
// a skinned system menu) and the adapters of its child windows.
//
// Records live in one process-wide list. A record is freed only when its
// window is gone and none of its adapter's procedure is running, so the
// adapter is never freed under its own message.
#pragma once
#include "frames/acBorderForm.h"
#include "frames/acCaptionButtons.h"
#include "frames/acCtrlAdapter.h"
#include "frames/acScrollWnd.h"
#include "frames/sFrameLayout.h"
#include "frames/sFramePaint.h"
#include "framework/WinUtils.h"

#include <memory>
#include <vector>

#include <windows.h>

class TacDialogWnd;

// The dialog's system menu: the system commands with the dialog's rules.
class TacSystemMenu {
public:
  explicit TacSystemMenu(TacDialogWnd* owner) : FOwner(owner) {}

  struct TItem {
    const char* Name;
    const char* Caption;
    UINT Command;  // 0: separator
    bool Visible = true;
    bool Enabled = true;
  };
  // miRestore, miMove, miSize, miMinimize, miMaximize, a separator, miClose.
  TItem Items[7] = {{"miRestore", "Restore", SC_RESTORE},   {"miMove", "Move", SC_MOVE},
                    {"miSize", "Size", SC_SIZE},            {"miMinimize", "Minimize", SC_MINIMIZE},
                    {"miMaximize", "Maximize", SC_MAXIMIZE}, {"", "", 0},
                    {"miClose", "Close\tAlt+F4", SC_CLOSE}};
  static constexpr int ItemRestore = 0, ItemMove = 1, ItemSize = 2, ItemMinimize = 3, ItemMaximize = 4,
                       ItemClose = 6;

  bool VisibleClose() const;
  bool VisibleMax() const;
  bool VisibleMin() const;
  bool VisibleRestore() const;
  bool VisibleSize() const;
  bool EnabledMax() const;
  bool EnabledMin() const;
  bool EnabledMove() const;
  bool EnabledRestore() const;
  bool EnabledSize() const;
  void UpdateItems();
  // Shows the visible items at a screen point; the chosen command is sent
  // to the dialog as WM_SYSCOMMAND.
  void Popup(int x, int y);

private:
  TacDialogWnd* FOwner;
};

class TacDialogProvider;

// An icon the adapter made (the title's copy at the small-icon size),
// destroyed with its holder. Move-only.
class TacIconCopy {
public:
  TacIconCopy() = default;
  ~TacIconCopy() { Reset(); }
  TacIconCopy(const TacIconCopy&) = delete;
  TacIconCopy& operator=(const TacIconCopy&) = delete;
  HICON Get() const { return FIcon; }
  explicit operator bool() const { return FIcon != nullptr; }
  // Destroys the icon held and takes icon.
  void Reset(HICON icon = nullptr) {
    if (FIcon) DestroyIcon(FIcon);
    FIcon = icon;
  }

private:
  HICON FIcon = nullptr;
};

class TacDialogWnd : public TacScrollWnd, public TacCaptionButtons {
public:
  TacDialogWnd(HWND wnd, TsSkinManager* skinManager);
  ~TacDialogWnd() override;

  void acWndProc(TMessage& m) override;
  void RestoreStdParams() override;

  // Styles saved, border style decided, title font and icon copy made once,
  // WS_SYSMENU taken off the window (the saved style keeps it).
  void InitParams();
  // The title icon's copy at the small-icon size, when the dialog has an icon and no copy yet.
  void PrepareTitleGlyph();
  // The window cache rebuilt when stale or resized; false when it cannot be painted.
  bool PaintAll();
  // The frame (and region when stale) onto the window.
  void Ac_WMNCPaint();
  // The client background from the cache onto dc.
  void Ac_WMPaint(HDC dc);
  // The hit code of a point in window coordinates (0: the dialog's own procedure answers).
  int HTProcess(TPoint p);
  void DropSysMenu(int x, int y) override;

  // Button rules, from the saved styles.
  bool VisibleClose() const { return (dwStyle & WS_SYSMENU) != 0; }
  bool VisibleMax() const { return (dwStyle & WS_MAXIMIZEBOX) != 0; }
  bool VisibleMin() const { return (dwStyle & WS_MINIMIZEBOX) != 0; }
  bool VisibleHelp() const { return (dwExStyle & WS_EX_CONTEXTHELP) != 0; }
  bool VisibleRestore() const;
  bool EnabledClose() const;
  bool EnabledMax() const;
  bool EnabledMin() const;
  bool EnabledRestore() const;

  TacDialogProvider* Provider = nullptr;
  DWORD dwStyle = 0;
  DWORD dwExStyle = 0;
  TacBorderStyle BorderStyle = TacBorderStyle::bsSingle;
  bool FFormActive = true;
  bool FWMPaintForbidden = false;
  bool Initialized = false;
  bool RgnChanged = true;
  TPoint RequestedPos{-1, -1};  // where our own message box asked to be
  TacFrameLayout Layout;
  TacFramePainter Painter;
  TacSystemMenu SystemMenu{this};
  // How deep this adapter's procedure is running now.
  int InProc = 0;
  // The cut-outs of the applied region (empty: no region).
  const std::vector<TRect>& AppliedCuts() const { return FAppliedCuts; }
  // The brush WM_CTLCOLORDLG answers (made once per colour).
  HBRUSH DialogBrush();
  // GDI objects held now: the brush and the icon copy.
  int GdiObjects() const { return (FBrush ? 1 : 0) + (FIconCopy ? 1 : 0); }

  // The extended border (nil while the manager's extended borders are off
  // or the dialog is hidden, minimised or frameless).
  TacBorderForm* BorderForm() const { return FBorderForm.get(); }
  // Makes, repaints and places the extended border, or drops it when the
  // dialog no longer takes one.
  void UpdateExBorders(bool redraw);

  // ---- the owner of the extended border
  HWND ExOwnerHandle() const override { return CtrlHandle; }
  TsSkinManager* ExSkinManager() const override { return SkinManager; }
  bool ExCanShow() const override;
  const TacFrameLayout& ExMeasure() override;
  const TacFrameLayout& ExLayout() const override { return Layout; }
  TacFrameHooks ExHooks() override { return Hooks(); }
  bool ExActive() const override { return FFormActive; }

  // ---- where the caption buttons are drawn
  TacFrameLayout& CaptionLayout() override { return Layout; }
  TacFramePainter& CaptionPainter() override { return Painter; }
  TsCommonData* CaptionLink() const override { return SkinData; }
  TacBorderForm* CaptionBorder() const override { return FBorderForm.get(); }

protected:
  class TDlgCommands;
  bool HandleSkinCommand(TMessage& m) override;

private:
  // ---- the caption buttons' owner
  bool CaptionButtonEnabled(int code) override;
  void CaptionCommand(TacCaptionCommand command, int code) override;
  int CaptionHitCode(TPoint screen) override;
  // The window procedure's handlers; true when m is done.
  bool PaintMessage(TMessage& m);   // frame, client background, activation, text, icon
  bool WindowMessage(TMessage& m);  // placement, the show animation, setup, window commands
  bool CaptionInput(TMessage& m);   // hit test and the caption's pointer
  void Activated(TMessage& m);
  void WindowPosChanged(TMessage& m);
  void FillLayout();
  TacFrameHooks Hooks();
  void UpdateRegion();
  void CopyFrame(HDC dc);
  void Adopt();
  TPoint CursorToPoint(LPARAM lParam) const;
  bool WantsExBorders() const;
  void DropExBorders();
  // The show animation: the dialog made practically invisible before the
  // system shows it, then shown through a cover once it is visible.
  void PrepareShowAnimation();
  void PlayShowAnimation();

  TFont FTitleFont;
  int FTitleFontDpi = 0;  // the scale FTitleFont was made for
  TacIconCopy FIconCopy;
  TBrushHandle FBrush;
  TColor FBrushColor = clFuchsia;
  bool FRegionSet = false;
  std::vector<TRect> FAppliedCuts;
  std::unique_ptr<TacBorderForm> FBorderForm;
  bool FInExBorders = false;
  bool FShowAnimPending = false;
  TRect FClientClip;  // the region while the border shows the frame (empty: none)
};

// One skinned system dialog: its adapter and the adapters of its children.
class TacDialogProvider : public TacProvider {
public:
  explicit TacDialogProvider(TsSkinManager* skinManager) : TacProvider(skinManager) {}
  ~TacDialogProvider() override;
  // Attaches the dialog's adapter and adopts its children; false (nothing
  // left attached) when that fails.
  bool InitSkin(HWND handle);
  // Adopts the child windows of handle; false when one the class table
  // gives an adapter to could not be adopted.
  bool InitHwndControls(HWND handle);

  HWND CtrlHandle = nullptr;
  bool BiDiLeft = false;
  std::unique_ptr<TacDialogWnd> ListSW;
};

// At most this many skinned system dialogs are shown at once.
constexpr int acMaxSkinnedDialogs = 2;

// The hook's entry: skins wnd when it is a system dialog the rules admit.
void acSkinSystemDialog(TsSkinManager* manager, HWND wnd);
// Frees the records whose window is gone and whose procedure is not running.
void acReleaseGoneDialogs();
// Gives every dialog skinned by manager its procedure back and frees its
// record (a record whose procedure runs now goes with its window).
void acReleaseDialogsOf(TsSkinManager* manager);
// The record count, and the live adapter of a skinned dialog (nil: none).
int acDialogRecordCount();
TacDialogWnd* acDialogAdapterOf(HWND wnd);
// GDI objects (brushes, icon copies) the dialog adapters hold now.
int acDialogGdiObjects();

// The skin engine's message box: skinned whether or not it has an owner;
// at the given top-left corner of the screen when pos is not (-1, -1).
int acMessageBoxAt(const String& text, const String& caption, unsigned flags, TPoint pos = TPoint{-1, -1},
                   HWND owner = nullptr);
// The position asked for by a message box being made; (-1, -1) none.
TPoint acRequestedDialogPos();

// While one lives, the next system dialog this thread makes (a file dialog
// the program opens for its own window) is the program's own: skinned
// whatever its owner, as the engine's message boxes are.
class TacOwnDialogScope {
public:
  TacOwnDialogScope();
  ~TacOwnDialogScope();
  TacOwnDialogScope(const TacOwnDialogScope&) = delete;
  TacOwnDialogScope& operator=(const TacOwnDialogScope&) = delete;
};

// Fills the hook slots of system dialogs and of the engine's message boxes.
void InstallDialogSkinning();
