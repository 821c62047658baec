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
#include "framework/StdCtrls.h"
#include "paint/sCommonData.h"
#include "skin/sSkinManager.h"

#include <memory>

#include <windows.h>

// The window messages of a scale change (newer than some headers).
constexpr UINT acWM_DPICHANGED = 0x02E0;             // WParam: new DPI (low word x, high y)
constexpr UINT acWM_DPICHANGED_AFTERPARENT = 0x02E3;

// The dots per inch an adopted window is painted for: its form's CurrentPPI
// when it lies in one of our forms, else what the system says of it.
int AdoptedWindowDpi(HWND wnd);
// A system metric for a window of dpi dots per inch.
int SystemMetricAt(int index, int dpi);
// The system's non-client fonts and sizes for dpi; false when unknown.
bool NonClientMetricsAt(NONCLIENTMETRICSW& ncm, int dpi);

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
  // only while our stub is still on top), theme, colours; also while the
  // whole skin goes, as a stub left behind would call a freed adapter.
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
  // The skin to paint with: the manager's model at the window's scale
  // (SkinData's Dpi); nil without a manager.
  const TacSkinModel* Skin() const;
  // A size given at 96 dots per inch, at the window's scale.
  int Px(int size) const;
  // Refreshes WndRect, WndSize, WndPos, ParentRect and ParentWnd.
  void UpdateGeometry();

  virtual void SaveStdParams();
  virtual void RestoreStdParams();
  virtual void SetSkinParams();
  virtual void acWndProc(TMessage& m);
  // The state the picture is painted in: 0 normal, 1 hot, 2 pressed.
  virtual int CurrentState() const { return 0; }
  // Rebuilds the cache (the base: the parent's background); false when it
  // cannot yet.
  virtual bool PrepareCache() { return FillCacheFromParent(); }
  // The pointer is over the window.
  bool FMouseAbove = false;
  // The state the cache was last painted in (-1: never).
  int PaintedState() const { return FPaintedState; }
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
  // The background under the window, from its parent (false: not ready).
  bool ParentCacheInfo(TCacheInfo& ci);
  // The font the window draws its text in: a framework control's own, else
  // the one the window was given (WM_GETFONT), else the system's.
  TFont* WindowFont();
  // The cache sized to the window (UpdateGeometry first); nil when empty.
  TBitmap* SizedCache();
  // The cache to the window: into dc when given (printing), else inside
  // BeginPaint/EndPaint.
  void CopyToWindow(HDC dc);
  // Runs the previous procedure with the window's redraw switched off, so
  // that the system's own drawing in it does not reach the screen.
  void CallPrevWithoutRedraw(TMessage& m);
  // WM_PAINT, WM_PRINTCLIENT, WM_ERASEBKGND and WM_NCPAINT from the cache,
  // rebuilt by PrepareCache when stale, resized or in another state; true
  // when m was one of them.
  bool PaintMessages(TMessage& m);
  // Focus, enabling, button state, mouse and key messages of a button-like
  // window: the system's drawing hidden, then the picture repainted; true
  // when m was one of them.
  bool ButtonStateMessages(TMessage& m);
  // Common controls that keep their data to themselves (track bars,
  // up-downs, tabs, status bars): every paint is built from the control's
  // present data, and what may change the look (input, focus, the
  // control's own messages) is passed on and then repainted; true when m
  // was handled. Messages the adapter sends while it paints repaint nothing.
  bool ControlLookMessages(TMessage& m);
  // Marks the cache stale and repaints the visible window now.
  void Repaint();
  // The pointer left: normal look, the manager's active control cleared.
  void MouseLeft();
  int FPaintedState = -1;
  // Inside PrepareCache of ControlLookMessages (the adapter asks the control).
  int FReading = 0;

private:
  void Subclassed(TMessage& m);
  void SwitchThemeOff();
  void SwitchThemeOn();

  TWindowSubclass FSubclass;
  TWinControl* FControl = nullptr;
  std::unique_ptr<TsCommonData> FOwnedSkinData;
  WNDPROC FPrevProc = nullptr;
  TFont FFont;
  bool FThemeOff = false;
  bool FCtrlStyleSaved = false;
};

// ---- the button family

// Push buttons: section states from the button's state, caption in the
// state's font colour, focus rectangle, the default button hot.
class TacBtnWnd : public TacMainWnd {
public:
  using TacMainWnd::TacMainWnd;
  // 2 pressed, 0 disabled, 1 focused or under the mouse, else 1 for the
  // default button and 0 for others.
  int CurrentState() const override;

  void acWndProc(TMessage& m) override;
  void SetSkinParams() override;
  virtual void DrawCaption();
  virtual void DrawGlyph() {}
  virtual TPoint GlyphSize() { return TPoint{}; }
  // Draws the caption's text into the cache with flags (DT_CALCRECT measures).
  virtual void DoDrawText(const String& text, TRect& r, UINT flags);
  virtual TRect CaptionRect();
  virtual int MaxCaptionWidth();
  virtual TPoint TextRectSize();
  bool PrepareCache() override;

protected:
  class TBtnCommands;
  bool HandleSkinCommand(TMessage& m) override;
  UINT TextFlags() const;
};

// A framework button; Btn is the control.
class TacButtonWnd : public TacBtnWnd {
public:
  TacButtonWnd(HWND wnd, TsCommonData* skinData, TsSkinManager* skinManager, const String& skinSection,
               bool dlgMode = false);
  TButton* Btn = nullptr;
};

// A button with a glyph of its own; without one it paints as a push button.
class TacBitBtnWnd : public TacButtonWnd {
public:
  using TacButtonWnd::TacButtonWnd;
};

// ---- statics, panels and the rest

// Static text over the parent's background in the section's font colour,
// always left-aligned (WS_EX_RIGHT: right-aligned); statics with an edge
// are left to the base.
class TacStaticWnd : public TacMainWnd {
public:
  using TacMainWnd::TacMainWnd;
  void acWndProc(TMessage& m) override;
  bool PrepareCache() override;
  virtual void PaintText();

protected:
  // A static this family leaves to the base handling.
  virtual bool LeftAlone() const;
};

// A static with an icon or bitmap at its natural size, top-left.
class TacIconWnd : public TacStaticWnd {
public:
  TacIconWnd(HWND wnd, TsCommonData* skinData, TsSkinManager* skinManager, const String& skinSection,
             bool dlgMode = false);
  ~TacIconWnd() override;
  bool IsBmp = false;
  bool PrepareCache() override;

protected:
  bool LeftAlone() const override { return false; }
  // The picture into the cache; false when the static has none.
  bool DrawImage();
  TBitmapHandle FBmp;  // a copy of the static's bitmap, made once
};

// A static with an edge: the section's background and border, then its
// picture or text.
class TacEdgeWnd : public TacIconWnd {
public:
  using TacIconWnd::TacIconWnd;
  bool PrepareCache() override;
};

// Check boxes and radio buttons: the GLOBALINFO glyph of the check state,
// the caption beside it.
class TacCheckBoxWnd : public TacMainWnd {
public:
  using TacMainWnd::TacMainWnd;
  int CurrentState() const override;
  void acWndProc(TMessage& m) override;
  bool PrepareCache() override;
  bool IsRadio() const;
  // The mask index of the glyph for the check state (-1: none in the skin).
  int GlyphMask() const;
};

// Group boxes: the section's frame below half the caption's height, the
// caption over the parent's background.
class TacGroupBoxWnd : public TacMainWnd {
public:
  using TacMainWnd::TacMainWnd;
  void acWndProc(TMessage& m) override;
  bool PrepareCache() override;
  int CaptionHeight();
};

// Panels: the whole section, the caption centred. Panel is the control.
class TacPanelWnd : public TacMainWnd {
public:
  TacPanelWnd(HWND wnd, TsCommonData* skinData, TsSkinManager* skinManager, const String& skinSection,
              bool dlgMode = false);
  void acWndProc(TMessage& m) override;
  bool PrepareCache() override;
  TWinControl* Panel = nullptr;
};

// Containers that show their parent's background.
class TacTransPanelWnd : public TacMainWnd {
public:
  using TacMainWnd::TacMainWnd;
  void acWndProc(TMessage& m) override;
};

// Framework static-text controls: their text over the parent's background.
class TacStaticTextWnd : public TacStaticWnd {
public:
  using TacStaticWnd::TacStaticWnd;

protected:
  bool LeftAlone() const override { return false; }
};

// Size grips: the skin's grip picture in the bottom-right corner.
class TacSizerWnd : public TacMainWnd {
public:
  using TacMainWnd::TacMainWnd;
  void acWndProc(TMessage& m) override;
  bool PrepareCache() override;
};

// The scroll-capable adapters (edits, list boxes, combo boxes, scroll boxes,
// stand-alone scroll bars) live beside the skinned scroll bars.
enum class TacScrollKind { Edit, ListBox, ComboBox, ComboList, ScrollBox, ScrollBar, ListView, TreeView, Grid };
// A new, not yet attached adapter of that kind; nil where none is built.
TacMainWnd* CreateScrollAdapter(TacScrollKind kind, HWND wnd, TsCommonData* skinData, TsSkinManager* skinManager,
                                const String& skinSection, bool dlgMode);

// The background a cache info describes under an item at pos, into dst
// (its fill colour where the picture does not reach).
void FillFromCacheInfo(const TPixelView& dst, const TCacheInfo& ci, TPoint pos);

// The theme call, looked up in uxtheme on first use unless set (tests
// replace it; nil where the system has none).
struct TacThemeApi {
  HRESULT(WINAPI* SetWindowTheme)(HWND wnd, LPCWSTR subAppName, LPCWSTR subIdList) = nullptr;
};
TacThemeApi& acTheme();
// The visual theme of a window: off (blank class lists) or back to the
// default; false when the system refused or has no themes.
bool acSetWindowThemeOff(HWND wnd);
bool acSetWindowThemeDefault(HWND wnd);
