// Window adapters: a control without skin code of its own is skinned from
// outside. An adapter subclasses the control's window (a link of its
// procedure chain for a framework control, a stub for a foreign window),
// paints it from a skin section and passes everything else on.
//
// Life of an adapter: construct, then Attach (which runs the virtual
// SaveStdParams and SetSkinParams of the derived class); Detach gives the
// window back. The window's destruction detaches the adapter by itself
// (Destroyed is then true); whoever created the adapter frees the object.
#pragma once
#include "framework/Controls.h"
#include "paint/sCommonData.h"
#include "skin/sSkinManager.h"

#include <memory>

#include <windows.h>

class TacMainWnd : public TObject {
public:
  // dlgMode: created for a system dialog (the theme is left alone).
  // skinData: the link to use (nil: the adapter makes one and owns it);
  // its section, when empty, becomes skinSection.
  TacMainWnd(HWND wnd, TsCommonData* skinData, TsSkinManager* skinManager, const String& skinSection,
             bool dlgMode = false);
  ~TacMainWnd() override;
  TacMainWnd(const TacMainWnd&) = delete;
  TacMainWnd& operator=(const TacMainWnd&) = delete;

  // Subclasses the window and takes over its painting; false when the
  // window is gone or already has an adapter.
  bool Attach();
  // Gives the window back: control style, procedure (a foreign window's
  // only while our stub is still on top), theme, colours. Unless the whole
  // skin is being removed in one sweep.
  void Detach();

  // The live adapter of a window in this process (nil: none). The window
  // property "ACSBSC" only marks adapted windows; it never holds an address.
  static TacMainWnd* AdapterOf(HWND wnd);

  // ---- fields
  bool DlgMode = false;
  String Caption;
  TRect WndRect;
  TPoint WndSize;
  TPoint WndPos;
  TRect ParentRect;
  HWND ParentWnd = nullptr;
  TControlStyle OldCtrlStyle;
  HWND CtrlHandle = nullptr;
  TsSkinManager* SkinManager = nullptr;
  TsCommonData* SkinData = nullptr;
  bool DontRepaint = false;
  bool ParamsChanged = false;
  bool Destroyed = false;
  bool OwnSkinData = false;
  TColor StdColor = clFuchsia;
  TColor StdFontColor = clFuchsia;
  int Tag = 0;

  // The framework control of the window (nil for a foreign window).
  TWinControl* Control() const { return FControl; }
  bool Attached() const { return FSubclass.Attached(); }
  // A foreign window's previous procedure and our stub (nil otherwise).
  WNDPROC OldProc() const { return FSubclass.PreviousProc(); }
  WNDPROC NewWndProcInstance() const { return FSubclass.Proc(); }
  // The theme was switched off by Attach and is switched on again by Detach.
  bool ThemeSwitchedOff() const { return FThemeOff; }

  // The manager is there and active.
  bool SkinActive() const;
  // Refreshes WndRect, WndSize, WndPos, ParentRect and ParentWnd.
  void UpdateGeometry();

  virtual void SaveStdParams();
  virtual void RestoreStdParams();
  virtual void SetSkinParams();
  virtual void acWndProc(TMessage& m);
  // The message down the chain below us; its result is in m.Result.
  void CallPrevWndProc(TMessage& m);
  LRESULT CallPrevWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

protected:
  // The base's answers to skin commands; a family derives its own and
  // overrides HandleSkinCommand to dispatch through it.
  class TCommands : public TsLinkCommands {
  public:
    explicit TCommands(TacMainWnd& adapter) : TsLinkCommands(adapter.SkinData), A(adapter) {}

  protected:
    bool OnSkinLoaded(TMessage& m) override;
    bool OnSkinRemoved(TMessage& m) override;
    bool OnRefresh(TMessage& m) override;
    bool OnParentReady(TMessage& m) override;
    bool OnIsSkinned(TMessage& m) override { return Answer(m, 1); }
    bool OnIsUpdating(TMessage& m) override;
    bool OnIsPositionDependent(TMessage& m) override;
    bool OnGetColor(TMessage& m) override;
    bool OnPrepareCache(TMessage& m) override;
    bool OnGetBackground(TMessage& m, TBGRequest* req) override;

    TacMainWnd& A;
  };
  // Decodes a skin command through the adapter's command target; true when answered.
  virtual bool HandleSkinCommand(TMessage& m);
  // Sends a skin command to the window's child windows through our senders.
  void PassToChildren(TMessage& m);
  // Sends WM_PAINT with dc as WParam (WM_PRINT and printing).
  void PaintTo(HDC dc);
  // Sizes the cache to the window and fills it with the parent's
  // background at the window's place; false when the parent is not ready.
  bool FillCacheFromParent();

private:
  void Subclassed(TMessage& m);
  void SwitchThemeOff();
  void SwitchThemeOn();

  TWindowSubclass FSubclass;
  TWinControl* FControl = nullptr;
  std::unique_ptr<TsCommonData> FOwnedSkinData;
  WNDPROC FPrevProc = nullptr;
  bool FThemeOff = false;
  bool FCtrlStyleSaved = false;
};

// The scroll-capable adapters (edits, list boxes, combo boxes, scroll boxes,
// stand-alone scroll bars) live beside the skinned scroll bars.
enum class TacScrollKind { Edit, ListBox, ComboBox, ComboList, ScrollBox, ScrollBar };
// A new, not yet attached adapter of that kind; nil where none is built.
TacMainWnd* CreateScrollAdapter(TacScrollKind kind, HWND wnd, TsCommonData* skinData, TsSkinManager* skinManager,
                                const String& skinSection, bool dlgMode);

// The background a cache info describes under an item at pos, into dst
// (its fill colour where the picture does not reach).
void FillFromCacheInfo(const TPixelView& dst, const TCacheInfo& ci, TPoint pos);

// The visual theme of a window, through uxtheme when it is there: off
// (blank class lists) or back to the default.
bool acSetWindowThemeOff(HWND wnd);
bool acSetWindowThemeDefault(HWND wnd);
