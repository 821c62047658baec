// The form skin provider: paints a top-level form's frame, title and caption
// buttons from one whole-window cache, answers the non-client messages and
// the skin commands of the form, and shows the skinned system menu.
#pragma once
#include "frames/acBorderForm.h"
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
class TacSBAnimation;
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

class TsSkinProvider : public TComponent, public TacBorderOwner {
public:
  // owner must be a form.
  explicit TsSkinProvider(TComponent* owner);
  // The automatic provider of the manager's hook.
  static TsSkinProvider* CreateRT(TCustomForm* form);
  ~TsSkinProvider() override;
  void BeforeDestruction() override;

  // ---- published properties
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

  // ---- state
  TCustomForm* Form = nullptr;
  bool FormActive = true;
  bool RTInit = false;
  bool RTEmpty = false;
  bool FirstInitialized = false;
  bool RgnChanged = true;
  TsSystemMenu* SystemMenu = nullptr;
  int LockCount = 0;
  // The minimise and restore animation: 0x100 minimising, 0x400 restoring;
  // fAnimating while a run goes; FormTimer owned (freed with the provider).
  int FormState = 0;
  bool fAnimating = false;
  TacThreadedTimer* FormTimer = nullptr;
  // Frame geometry and button state (window-free half) and the cache painter.
  TacFrameLayout FLayout;
  TacFramePainter FPainter;
  TsCaptionButton& ButtonClose = FLayout.ButtonClose;
  TsCaptionButton& ButtonMax = FLayout.ButtonMax;
  TsCaptionButton& ButtonMin = FLayout.ButtonMin;
  TsCaptionButton& ButtonHelp = FLayout.ButtonHelp;
  int CurrentHT() const { return FLayout.CurrentHT; }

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
  void SetHotHT(int code, bool repaint = true);
  void SetPressedHT(int code);
  void HideTitleHint();
  void RepaintCaptionButton(int code);
  // The skin's glow around a hot minimise, maximise or close button; hidden
  // when the button is not hot.
  void UpdateButtonGlow(int code, TsCaptionButton& button);
  void HideButtonGlows();
  TsCaptionButton* ButtonByHT(int code);
  virtual void DropSysMenu(int x, int y);
  // A title button's OnMouseDown or OnMouseUp (p: the message's point).
  void UserButtonMouse(int code, bool down, TPoint p);
  void UpdateSysMenuStyle(bool skinned);
  // The window's system menu; made with the style bit lent when the system
  // has not made it yet (it makes one only for a window with that bit).
  HMENU SystemMenuHandle();
  // The window-procedure link; passes what it leaves on to OldWndProc.
  void NewWndProc(TMessage& m);

  // The form's standard controls, skinned from outside (nil until adopted).
  std::unique_ptr<TacCtrlAdapter> Adapter;
  // Creates the adapter and lets it adopt the form's controls.
  virtual void InitAdapter();
  // Adopts the controls under owner (the whole form when nil).
  void AdoptControls(TWinControl* owner);

  // Measures the real window into FLayout.Wnd.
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
  bool PendingPress() const;
  // The fade of a button (created on first use); nil for other codes.
  TacSBAnimation* Animation(int code, bool create);

protected:
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TacBorderForm;  // paints the frame at the skin's sizes with the form's hooks
  // ---- the owner of the extended border
  HWND ExOwnerHandle() const override;
  TsSkinManager* ExSkinManager() const override;
  bool ExCanShow() const override;
  const TacFrameLayout& ExMeasure() override;
  const TacFrameLayout& ExLayout() const override { return FLayout; }
  TacFrameHooks ExHooks() override { return Hooks(); }
  bool ExActive() const override { return FormActive; }
  uint8_t ExAlpha(uint8_t blend) const override;
  int ExHotHT() const override { return CurrentHT(); }
  void ExSetHotHT(int code) override { SetHotHT(code); }
  bool ExPendingPress() const override { return PendingPress(); }
  bool WantsExBorders() const;
  // A non-client message whose WParam is -1 takes its code from our own
  // border window; from anyone else it is refused (false).
  bool TakeBorderHitCode(TMessage& m);
  void Init(TCustomForm* form);
  class TCommands;  // the provider's answers to skin commands
  void CallOld(TMessage& m);
  bool HandleSkinCommand(TMessage& m);
  // Owner-drawn items of our popup menus; true when done.
  bool MenuMessage(TMessage& m);
  // Non-client mouse: one handler per message; true when the message is done.
  bool HandleMouse(TMessage& m);
  bool NCHitTest(TMessage& m);
  bool NCMouseMove(TMessage& m);
  bool NCLButtonDown(TMessage& m);
  bool NCLButtonDblClk(TMessage& m);
  bool LButtonUp(TMessage& m);  // WM_LBUTTONUP (captured) and WM_NCLBUTTONUP
  bool NCRButtonDown(TMessage& m);
  bool NCRButtonUp(TMessage& m);
  bool MouseLeave(TMessage& m);
  bool MouseMove(TMessage& m);  // the captured pointer of a pressed button
  bool SysCommand(TMessage& m);
  bool IconClickTimeout();
  void PressButton(int code, TPoint p);
  void ReleaseButton(int code, TPoint p);
  void CallOldWithSysMenu(TMessage& m);
  void Activate(TMessage& m);
  void CopyClientBackground(HDC dc);
  void PaintClient(HDC dc);
  void EraseClient(TMessage& m);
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

  std::unique_ptr<TsCommonData> FSkinData;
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
  bool FTrackingLeave = false;
  // The left button's press in this form's frame: a caption button held down
  // (captured), or a click on the icon waiting to see whether a second one
  // follows before the system menu drops.
  enum class TacNCPress { None, Button, Icon };
  TacNCPress FPress = TacNCPress::None;
  static constexpr UINT_PTR IconClickTimer = 0xAC01;
  static constexpr UINT IconClickWait = 200;  // ms
  TacSBAnimation* FAnims[4] = {};  // close, maximise, minimise, help
  TFont FCaptionFont;
  bool FCaptionFontSet = false;
  String FMeasuredCaption = "\x01";  // the caption last measured (none yet)
  TRect FLastClientRect;
  std::unique_ptr<TacBorderForm> FBorderForm;
  bool FInExBorders = false;
};

// The program file's icon as the shell shows it (large or small); nil when
// the shell has none. The title's fallback when neither the form nor the
// application has an icon.
HICON ProgramFileIcon(bool large);

// Lets the skin manager's hook give plain forms their automatic provider
// (acHooks' frames slots); part of InstallSkinEngineHooks.
void InstallFormSkinning();

// The skin's glow around a caption button that is hot (State 1) at a screen
// rectangle, owned by owner so that it stays above it and follows it;
// hidden otherwise. b.GlowID keeps the glow.
void ShowCaptionButtonGlow(TsSkinManager* sm, const TacFrameLayout& layout, int code, TsCaptionButton& b,
                           const TRect& onScreen, HWND owner);

// The working provider among the form's components; nil when none.
TsSkinProvider* ProviderOf(TCustomForm* form);
