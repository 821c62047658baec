// Skinned scroll bars of adapted windows. A scroll-capable adapter hides the
// system's bars from the window's non-client size, reserves the same room,
// paints its bars there from the skin, answers their hit tests and turns
// mouse input into WM_HSCROLL / WM_VSCROLL, so the window scrolls as it
// would with the system's bars. The scroll data stays with the system.
//
// The family: TacScrollWnd (any window with scroll bars), TacBaseWnd (plain
// scrolling windows), TacEditWnd (edits and list boxes: border from the
// section), TacComboBoxWnd (border and button), TacScrollBoxWnd, and
// TacSBWnd (stand-alone scroll-bar controls, painted whole).
#pragma once
#include "frames/acSBUtils.h"
#include "frames/acScrollMath.h"
#include "frames/acScrollPaint.h"
#include "framework/WinUtils.h"

#include <cstdint>
#include <memory>

#include <windows.h>

class TacScrollWnd;

// One bar of a scroll-capable adapter.
class TacScrollBar {
public:
  TacScrollBar(TacScrollWnd* owner, uint16_t barType) : nBarType(barType), sw(owner) {}

  uint16_t fScrollFlags = 0;  // sfHasBar, sfArrow*Disabled, sfDisableNoScroll
  bool fScrollVisible = false;
  SCROLLINFO ScrollInfo{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
  int nArrowLength = -1;
  int nArrowWidth = -1;
  int nButSizeBefore = 0;
  int nButSizeAfter = 0;
  bool fButVisibleBefore = false;
  bool fButVisibleAfter = false;
  uint16_t nBarType = SB_HORZ;
  uint16_t fFlatScrollbar = 0;
  int nMinThumbSize = acMinThumbSize;
  TacScrollWnd* sw = nullptr;

  // Reads range, page and position from the system into ScrollInfo.
  void ReadInfo();
  TacScrollData Data() const;
};

// What one mouse is doing with the scroll bars of this process.
struct TacScrollTracking {
  HWND PressedWnd = nullptr;
  int PressedBar = -1;          // sbHorz, sbVert, -1 none
  int PressedPart = sbpNone;    // the part hit at button-down
  bool PressedShown = false;    // the pressed part is under the cursor (shown pressed, repeating)
  UINT ScrollMsg = 0;           // WM_HSCROLL or WM_VSCROLL
  UINT_PTR RepeatTimer = 0;
  HWND HoverWnd = nullptr;
  int HoverBar = -1;
  int HoverPart = sbpNone;
  int LastHoverPart = sbpNone;  // as last painted
  UINT_PTR HoverTimer = 0;
  TRect HoverBarRect;           // screen
  // Thumb drag: the thumb at the press, where it is now, the grab offset and
  // the last position sent (all along the bar, from the bar's start).
  int ThumbStartAtPress = 0;
  int ThumbSize = 0;
  int ThumbStart = 0;
  int GrabOffset = 0;
  int LastPos = 0;
};
const TacScrollTracking& ScrollTracking();

class TacScrollWnd : public TacMainWnd {
public:
  TacScrollWnd(HWND wnd, TsCommonData* skinData, TsSkinManager* skinManager, const String& skinSection,
               bool dlgMode = false);
  ~TacScrollWnd() override;

  uint16_t bars = 0;  // bit 0: the window has a horizontal bar, bit 1: a vertical one
  TacScrollBar sBarHorz{this, SB_HORZ};
  TacScrollBar sBarVert{this, SB_VERT};
  bool fThumbTracking = false;
  bool fLeftScrollbar = false;
  int cxLeftEdge = 0;
  int cxRightEdge = 0;
  int cyTopEdge = 0;
  int cyBottomEdge = 0;
  bool bPreventStyleChange = false;

  void acWndProc(TMessage& m) override;
  void SetSkinParams() override;

  TacScrollBar& Bar(int kind) { return kind == sbVert ? sBarVert : sBarHorz; }
  // Thickness of both bars and the arrow length of a bar.
  int Thickness() const;
  int ArrowLength(const TacScrollBar& bar) const;
  // The window with its edges and visible bars, in window coordinates.
  TacScrollFrame Frame() const;
  bool BarEnabled(TacScrollBar& bar);
  // The window's bottom-right corner is the bottom-right of its top-level
  // window's client area (the corner box shows the grip there).
  bool AtGripPosition() const;
  // The window hit code of a screen point (acHTPASS: not ours).
  int HitTest(TPoint screen);
  // Paints the visible bars and the corner box (withFrame: the family's
  // border first) into the cache and copies each to the window.
  void PaintBars(bool withFrame = false);
  // The bar's paint look as it would be painted now.
  TacBarLook BarLook(TacScrollBar& bar, int length);

protected:
  // The family's border, painted into the cache (window coordinates) and
  // copied to the window's DC before the bars, at every non-client paint.
  virtual void PaintFrame(HDC, const TPixelView&) {}
  bool HandleSkinCommand(TMessage& m) override;
  // The skin's room for the bars changed: the window recomputes its frame.
  void FrameChanged();

private:
  void NCCalcSize(TMessage& m);
  void CallPrevWithoutBars(TMessage& m);
  bool Press(int kind, TPoint screen);
  void StartRepeat();
  void RepeatTick();
  void HoverTick();
  // The window procedure's handlers; true when m is done.
  bool BarMessage(TMessage& m);    // the bars in the frame: size, paint, hit test, hover, presses
  bool PressMessage(TMessage& m);  // a held bar part: the pointer, a lost capture, the timers
  bool TimerTick(TMessage& m, bool pressedHere);
  // The pointer over bar kind (-1 none): that bar shows its hover.
  void HoverBar(int kind);
  void MouseMove(TPoint screen);
  void Release(bool cancelled);
  void DragTo(int along);
  void SendScroll(TacScrollBar& bar, int code, int thumbPos = -1);
  int PartAt(int kind, TPoint screen);
  void RepaintIfScrolled();
  bool SkinnedNow() const;
  bool PhantomBars() const;

  int FSuppressPaint = 0;
  LONG_PTR FStrippedBits = 0;  // style bits taken off for a call below us
  TacScrollData FPainted[2];
  bool FPaintedValid = false;
};

// Plain scrolling windows.
class TacBaseWnd : public TacScrollWnd {
public:
  using TacScrollWnd::TacScrollWnd;
};

// Edits and list boxes: the border from the section (hot while focused),
// the client left to the control.
class TacEditWnd : public TacBaseWnd {
public:
  using TacBaseWnd::TacBaseWnd;
  TRect FClientRect;
  bool SingleLineEdit = false;
  TColor Color = clFuchsia;
  TColor FocusColor = clFuchsia;
  TColor FrameColor = clFuchsia;
  void acWndProc(TMessage& m) override;
  void SetSkinParams() override;

protected:
  void PaintFrame(HDC dc, const TPixelView& cache) override;

private:
  int FFrameState = -1;  // the state the border in the cache was painted in
};

// Combo boxes: border and button from the section; the bars of its list.
class TacComboBoxWnd : public TacEditWnd {
public:
  using TacEditWnd::TacEditWnd;
  ~TacComboBoxWnd() override;
  void acWndProc(TMessage& m) override;
  void SetSkinParams() override;

  // The drop-down button in client coordinates, and its state: 2 while
  // dropped down, 1 under the pointer.
  TRect ButtonRect() const;
  int ButtonState() const;

private:
  void PaintCombo(HDC dc);
  std::unique_ptr<TacEditWnd> FList;  // the adapter of its drop-down list
  bool FButtonHot = false;
  TBrushHandle FListBrush;  // the list's background
  COLORREF FListBrushColor = 0;
};

// List views, tree views and grids: the border and scroll bars of the edit
// family; the items stay the control's. A list view's column header gets
// an adapter of its own, owned by the list view's.
class TacListViewWnd : public TacEditWnd {
public:
  using TacEditWnd::TacEditWnd;
  ~TacListViewWnd() override;
  void SetSkinParams() override;
  // The header's adapter (nil: the list view shows no header).
  TacMainWnd* Header() const { return FHeader.get(); }

private:
  std::unique_ptr<TacMainWnd> FHeader;
};
class TacTreeViewWnd : public TacEditWnd {
public:
  using TacEditWnd::TacEditWnd;
};
class TacGridWnd : public TacEditWnd {
public:
  using TacEditWnd::TacEditWnd;
};

// Scroll boxes.
class TacScrollBoxWnd : public TacScrollWnd {
public:
  using TacScrollWnd::TacScrollWnd;
};

// A stand-alone scroll-bar control, painted whole from the bar sections.
// The system's control keeps the mouse (with its drawing locked) and the
// picture follows afterwards.
class TacSBWnd : public TacMainWnd {
public:
  using TacMainWnd::TacMainWnd;
  SCROLLINFO FSI{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
  TRect FBtn1Rect, FBtn2Rect, FBar1Rect, FBar2Rect, FSliderRect;
  int FBtn1State = 0, FBtn2State = 0, FBar1State = 0, FBar2State = 0, FSliderState = 0;
  void acWndProc(TMessage& m) override;
  void SetSkinParams() override;
  void PaintControl(HDC dc);

private:
  int Kind() const;
  void UpdateStates(int pressed, int hover);
  bool FPressed = false;
};
