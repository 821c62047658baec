// The form skin provider: paints a top-level form's frame, title and caption
// buttons from one whole-window cache, answers the non-client messages and
// the skin commands of the form, and shows the skinned system menu.
#pragma once
#include "frames/acBorderForm.h"
#include "frames/acCaptionButtons.h"
#include "frames/sSysMenu.h"
#include "frames/sFramePaint.h"
#include "framework/Forms.h"
#include "paint/sCommonData.h"
#include "skin/sSkinManager.h"

#include <functional>
#include <memory>
#include <vector>

#include <windows.h>

class TsSystemMenu;
class TacThreadedTimer;
class TacCtrlAdapter;

// The desktop window manager calls, looked up at run time; tests replace
// them to run both branches (composition on and off).
struct TacDwmApi {
  HRESULT(WINAPI* IsCompositionEnabled)(BOOL* enabled) = nullptr;
  HRESULT(WINAPI* SetWindowAttribute)(HWND wnd, DWORD attribute, LPCVOID value, DWORD size) = nullptr;
};
// The functions in use (looked up in dwmapi.dll on first use unless set).
TacDwmApi& acDwm();
bool acCompositionEnabled();



class TsSkinProvider;
class TsTitleButtons;

// A user caption button; its hit code is 1000 + its index.
class TsTitleButton : public TPersistent {
public:
  explicit TsTitleButton(TsTitleButtons* collection) : FCollection(collection) {}
  bool Enabled = true;
  // 32-bit glyphs are alpha-blended, others keyed on their bottom-left pixel.
  TBitmap* Glyph() { return &FGlyph; }
  String Hint;
  String Name = "TsTitleButton";
  bool UseSkinData = true;  // the skin's "TITLEBUTTON" image behind the glyph
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  int Index() const;
  // The button's caption-button record in the provider's layout; nil before the first layout.
  TsCaptionButton* Data();
  THintWindow HintWnd;  // shows Hint while the button is hot

private:
  TsTitleButtons* FCollection;
  bool FVisible = true;
  TBitmap FGlyph;
};

class TsTitleButtons {
public:
  explicit TsTitleButtons(TsSkinProvider* owner) : FOwner(owner) {}
  TsTitleButton* Add();
  int Count() const { return int(FItems.size()); }
  TsTitleButton* Items(int index) const;  // nil outside 0..Count-1
  void Delete(int index);
  void Clear();
  TsSkinProvider* Owner() const { return FOwner; }
  // The frame is laid out and painted again.
  void Changed();

private:
  TsSkinProvider* FOwner;
  std::vector<std::unique_ptr<TsTitleButton>> FItems;
};

// Text drawn after the caption in its own font; the caption itself may go.
struct TacAddedTitle {
  String Text;
  TFont Font;
  bool ShowMainCaption = true;
};

// A picture shown in place of the window's icon, and the icon's size
// (0 takes the caption's small-icon size).
struct TacTitleIcon {
  TBitmap Glyph;
  int Width = 0;
  int Height = 0;
  bool Visible = true;
};

enum class TacResizeMode { rmStandard, rmBorder };
using TacAnimEventHandler = std::function<void(TObject* sender, TacAnimEvent animType)>;
using TacHitTestEvent = std::function<void(TMessage& msg)>;
// Starts with canBeAdded true; may veto or choose the section.
using TacSkinItemEvent = std::function<void(TObject* item, bool& canBeAdded, String& skinSection)>;

// A component on the form that lays out extra items in the middle of the
// title. This program shows none; the bar only narrows the caption text.
class TsTitleBar : public TComponent {
public:
  // Joins the form's provider when it has no title bar yet.
  explicit TsTitleBar(TComponent* owner);
};

class TsSkinProvider : public TComponent, public TacCaptionButtons {
public:
  // owner must be a form.
  explicit TsSkinProvider(TComponent* owner);
  // The automatic provider of the manager's hook.
  static TsSkinProvider* CreateRT(TCustomForm* form);
  ~TsSkinProvider() override;
  void BeforeDestruction() override;

  // ---- published properties (read whenever the frame is laid out and painted)
  TAlignment CaptionAlignment = taLeftJustify;
  bool AllowAnimation = true;
  bool AllowExtBorders = true;
  bool AllowBlendOnMoving = true;
  bool DrawClientArea = true;
  bool DrawNonClientArea() const { return FDrawNonClientArea; }
  void SetDrawNonClientArea(bool value);
  TacGripMode GripMode = TacGripMode::gmNone;
  bool MakeSkinMenu = false;
  String MenuLineSkin;  // empty means "MENULINE"
  String MenuLineSection() const { return MenuLineSkin.empty() ? String("MENULINE") : MenuLineSkin; }
  // rmBorder gives way to rmStandard while desktop composition is on.
  TacResizeMode ResizeMode() const;
  void SetResizeMode(TacResizeMode value) { FResizeMode = value; }
  TacSysSubMenu SysSubMenu;
  bool ScreenSnap = false;
  int SnapBuffer = 10;
  bool ShowAppIcon = true;
  bool UseGlobalColor = true;
  String TitleSkin;
  TsTitleButtons TitleButtons{this};
  // Read whenever the frame is painted again: call UpdateTitle after a change.
  TacAddedTitle AddedTitle;
  TacTitleIcon TitleIcon;
  void UpdateTitle();
  TsTitleBar* TitleBar() const { return FTitleBar; }
  void SetTitleBar(TsTitleBar* value);
  // Lays the title out again around the title bar (or without one).
  void UpdateTitleBar();
  // After a show, hide or skin-change animation of the form.
  TacAnimEventHandler OnAfterAnimation;
  // Asked first by the hit test of the extended-border window (LParam: the
  // point in that window); a non-zero Result is used.
  TacHitTestEvent OnExtHitTest;
  // Asked for each child control before an adapter skins it.
  TacSkinItemEvent OnSkinItem;
  TsCommonData* SkinData() const { return FSkinData.get(); }

  // ---- the form and what the provider holds for it
  // Nil once the form has gone.
  TCustomForm* Form() const { return FForm; }
  bool FormActive() const { return FFormActive; }
  // A second provider of a form gives way to the first and does nothing.
  bool Idle() const { return FIdle; }
  // The automatic provider sets the form up at its first frame message.
  bool InitPending() const { return FInitPending; }
  TsSystemMenu* SystemMenu() const { return FSystemMenu; }
  // The form's standard controls, skinned from outside (nil until adopted).
  TacCtrlAdapter* Adapter() const { return FAdapter.get(); }

  // ---- the minimise animation's state: acFS_MINIMIZING while a minimising
  // run goes, acFS_RESTORING while a restore is pending; the frame waits
  // while either is set.
  int FormState() const { return FFormState; }
  bool Animating() const;
  void EnterMinimizing();
  void EnterRestoring();
  void LeaveAnimation(int bits);
  // The animation's timer, owned: a new one frees the one before.
  TacThreadedTimer* FormTimer() const { return FFormTimer; }
  void SetFormTimer(TacThreadedTimer* timer);

  // ---- operations
  void PrepareForm();
  void LoadInit();
  bool Skinned() const;
  // Client offsets in the window, from the real window and client rectangles.
  int OffsetX() const;
  int OffsetY() const;
  // Repaints the cache when stale; true when it holds the whole window.
  // *measured tells whether it measured the window anew for that.
  bool PaintFrameCache(bool* measured = nullptr);
  void PaintNonClient(HDC dc = nullptr);
  void CopyFrameToWindow(HDC dc);
  // The window's region (nil: none).
  HRGN MakeFrameRegion();
  // measured: the window's measure is current (a cache repaint just made it).
  void UpdateRegion(bool measured = false);
  int HitTest(TPoint screenPoint);
  TsCaptionButton* ButtonByHT(int code) { return FLayout.ButtonByHitCode(code); }
  void DropSysMenu(int x, int y) override;
  void UpdateSysMenuStyle(bool skinned);
  // The window's system menu; made with the style bit lent when the system
  // has not made it yet (it makes one only for a window with that bit).
  HMENU SystemMenuHandle();
  // The window-procedure link; passes what it leaves on to the form.
  void NewWndProc(TMessage& m);
  // Creates the adapter and lets it adopt the form's controls.
  virtual void InitAdapter();
  // Adopts the controls under owner (the whole form when nil).
  void AdoptControls(TWinControl* owner);
  // Measures the real window into the layout.
  void FillWnd();

  // The extended border around the form (nil while the manager's extended
  // borders are off or the form is hidden, maximised, minimised or a child).
  TacBorderForm* BorderForm() const { return FBorderForm.get(); }
  // Makes, repaints and places the extended border, or drops it when the
  // form no longer takes one.
  void UpdateExBorders(bool redraw);
  // The skin change's fade through the extended border: a new border window
  // with the new look fades in over the old one showing the captured look.
  // False (nothing done) without a captured border.
  bool PlayExBorderFade(int time, TacAnimType mode, uint8_t blend);

  // Region rows currently cut out (window coordinates), for tests.
  const std::vector<TRect>& ArOR() const { return FArOR; }
  int RegionApplyCount() const { return FRegionApplies; }

  // ---- where the caption buttons are drawn
  TacFrameLayout& CaptionLayout() override { return FLayout; }
  TacFramePainter& CaptionPainter() override { return FPainter; }
  TsCommonData* CaptionLink() const override { return FSkinData.get(); }
  TacBorderForm* CaptionBorder() const override { return FBorderForm.get(); }

protected:
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TsTitleButtons;  // remade buttons reset their records and hover
  // ---- the owner of the extended border
  HWND ExOwnerHandle() const override;
  TsSkinManager* ExSkinManager() const override;
  bool ExCanShow() const override;
  const TacFrameLayout& ExMeasure() override;
  const TacFrameLayout& ExLayout() const override { return FLayout; }
  TacFrameHooks ExHooks() override { return Hooks(); }
  bool ExActive() const override { return FFormActive; }
  uint8_t ExAlpha(uint8_t blend) const override;
  int ExHitTest(TPoint p) override;
  bool WantsExBorders() const;
  // ---- the caption buttons' owner
  bool CaptionButtonEnabled(int code) override;
  void CaptionButtonChanged(int code, bool repaint) override;
  void CaptionCommand(TacCaptionCommand command, int code) override;
  int CaptionHitCode(TPoint screen) override { return HitTest(screen); }
  // A button's click: its window command (0: a user button's event).
  void Click(int code, UINT command);
  // A title button's OnMouseDown or OnMouseUp at the message's point.
  void UserButtonMouse(int code, bool down);
  // A user button's hint shows while it is hot.
  void UserButtonHint(int code);

  void Init(TCustomForm* form);
  // The form now has another scale: frame, fonts and buttons are made anew.
  void DpiChanged();
  class TCommands;  // the provider's answers to skin commands
  void CallOld(TMessage& m);
  bool HandleSkinCommand(TMessage& m);
  // The window procedure's handlers, one per concern; true when m is done.
  bool FrameMessage(TMessage& m);     // non-client painting, activation, text, icon, hit test
  bool PlacementMessage(TMessage& m); // size, position, snapping, limits, region queries
  bool ClientMessage(TMessage& m);    // the client background, printing, redraw locks
  bool SessionMessage(TMessage& m);   // fades end before the session does
  bool MenuMessage(TMessage& m);      // owner-drawn items and our popup menus
  bool ChildMessage(TMessage& m);     // adoption of controls, the show and hide animations
  bool CaptionInput(TMessage& m);     // the caption buttons, hit test and system menu
  void SysCommand(TMessage& m);
  bool NCHitTest(TMessage& m);
  // The old window went: what was bound to it goes too.
  void WindowGone();
  // WM_PRINT: the frame from the cache, the client and its children.
  bool Print(TMessage& m);
  // The visible child windows printed into dc, each at its place in the client.
  void PrintChildren(HDC dc, TPoint client, const TMessage& m);
  void CallOldWithSysMenu(TMessage& m);
  void Activate(TMessage& m);
  void CopyClientBackground(HDC dc);
  void PaintClient(HDC dc);
  void WmPaint(TMessage& m);
  void Resized(TMessage& m);
  void WindowPosChanging(TMessage& m);
  void MinMaxInfo(TMessage& m);
  void PaintFormOnPaint(HDC dc, TPoint origin);
  // Default handling with the window invisible to the system painter.
  void CallOldHidden(TMessage& m);
  void SendFrameRepaint();
  void SnapTo(WINDOWPOS& pos);
  TRect WindowRectNow() const;
  TacFrameHooks Hooks();

  TCustomForm* FForm = nullptr;
  std::unique_ptr<TsCommonData> FSkinData;
  TacFrameLayout FLayout;
  TacFramePainter FPainter;
  bool FFormActive = true;
  bool FIdle = false;
  bool FInitPending = false;
  bool FRgnChanged = true;
  TsSystemMenu* FSystemMenu = nullptr;
  std::unique_ptr<TacCtrlAdapter> FAdapter;
  int FFormState = 0;
  TacThreadedTimer* FFormTimer = nullptr;
  bool FDrawNonClientArea = true;
  TacResizeMode FResizeMode = TacResizeMode::rmStandard;
  TsTitleBar* FTitleBar = nullptr;
  bool FRunTime = false;
  int FLinkId = 0;
  bool FSysMenuRemoved = false;
  bool FInBeginPaint = false;
  std::vector<TRect> FArOR;
  std::vector<TRect> FAppliedRgn;
  bool FRegionSet = false;
  int FRegionApplies = 0;
  TFont FCaptionFont;
  bool FCaptionFontSet = false;
  int FCaptionFontDpi = 0;  // the scale FCaptionFont was made for
  String FMeasuredCaption = "\x01";  // the caption last measured (none yet)
  TRect FLastClientRect;
  std::unique_ptr<TacBorderForm> FBorderForm;
  bool FInExBorders = false;
};

// The program file's icon as the shell shows it (large or small); nil when
// the shell has none. The title's fallback when neither the form nor the
// application has an icon.
HICON ProgramFileIcon(bool large);

// The window's size, client place, frame styles and state, and the
// system's frame metrics, as a frame layout needs them (metrics only
// without a window).
// The metrics are the system's for dpi (the layout's scale).
void MeasureFrameWindow(HWND wnd, TacFrameWindow& w, int dpi = 96);
// font becomes the system's caption font at dpi. The skin itself names no
// font sizes: the caption and menu fonts are the system's, whose sizes are
// pixels at the system's DPI, made again for each window's DPI.
void LoadCaptionFont(TFont& font, int dpi = 96);

// Lets the skin manager's hook give plain forms their automatic provider
// (acHooks' frames slots); part of InstallSkinEngineHooks.
void InstallFormSkinning();

// The working provider among the form's components; nil when none.
TsSkinProvider* ProviderOf(TCustomForm* form);
