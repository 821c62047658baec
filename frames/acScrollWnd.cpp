/*
 * Connects the window-free scroll arithmetic and painting to real Win32 windows. TacScrollWnd
 * takes the WS_HSCROLL/WS_VSCROLL bits off around calls to the previous window procedure, so the
 * system neither reserves room for its own bars nor draws them. It reserves that room itself at
 * WM_NCCALCSIZE, answers hit tests, and turns presses, drags, timer repeats and hovering into
 * WM_HSCROLL/WM_VSCROLL messages and repaints. One process-wide TacScrollTracking record holds the
 * single pressed bar and the single hovered bar, so pressing or hovering in one window ends that
 * state in another. Derived adapters paint edit frames and combo boxes, attach header and
 * drop-down list adapters, and draw scroll-bar controls while the system does their tracking.
 */
#include "frames/acScrollWnd.h"

#include "frames/acCommonCtrls.h"
#include "paint/sCommonData.h"
#include "skin/acImageScale.h"
#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"
#include "paint/sSkinPaint.h"
#include "skin/sMessages.h"

#include <algorithm>
#include <utility>

#include <commctrl.h>

#include <windowsx.h>

namespace {

TacScrollTracking& Tracking() {
  // A function-local static: every adapter in the process shares this one record, created on first
  // use.
  static TacScrollTracking t;
  return t;
}

// The link's cache at the given size (the bars are painted into their own
// rectangles of it; nothing else of it is read here).
TBitmap* CacheOfSize(TsCommonData* link, int w, int h) {
  link->EnsureCacheBitmap();
  TBitmap* cache = link->Cache();
  // The cache follows the window's size; after a resize it is marked stale so PaintFrame repaints
  // the border instead of copying old pixels.
  if (cache && (cache->Width() != w || cache->Height() != h)) {
    cache->SetSize(w, h);
    link->MarkStale(TStaleReason::Size);
  }
  return cache;
}

// Any nBarType other than SB_VERT counts as the horizontal kind.
int KindOf(const TacScrollBar& bar) { return bar.nBarType == SB_VERT ? sbVert : sbHorz; }
// -1 for any hit code off the bars; callers then leave the message to the window.
int HitKind(WPARAM hit) { return hit == HTVSCROLL ? sbVert : hit == HTHSCROLL ? sbHorz : -1; }

TRect WindowBox(HWND wnd) {
  RECT r{};
  // Screen coordinates of the whole window, frame included; callers subtract Left/Top to get the
  // window-relative points TacScrollFrame works in.
  GetWindowRect(wnd, &r);
  return Rect(r.left, r.top, r.right, r.bottom);
}

// Along the bar: x for a horizontal bar, y for a vertical one.
int Along(int kind, TPoint p, const TRect& bar) { return kind == sbVert ? p.Y - bar.Top : p.X - bar.Left; }
int LengthOf(int kind, const TRect& bar) { return kind == sbVert ? bar.Height() : bar.Width(); }

TPixelView SubView(const TPixelView& v, const TRect& r) {
  // A sub-view is made only for a rectangle wholly inside the view, sharing its pixels and stride;
  // one that sticks out gives an empty view rather than a clipped one, and that area is skipped.
  const TRect c = IntersectRect(r, v.Bounds());
  if (c.IsEmpty() || !(c == r)) return TPixelView();
  return TPixelView(v.Row(r.Top) + r.Left, r.Width(), r.Height(), v.Stride);
}

// Messages after which the window's own scrolling may have moved its bars
// (the system then draws its bars over ours: they are painted again).
bool MayScroll(UINT msg) {
  // The listed messages only query, paint, size or tear down, so no check follows them; every
  // other message, unknown ones included, leads to RepaintIfScrolled.
  switch (msg) {
    case WM_NCHITTEST: case WM_SETCURSOR: case WM_GETTEXT: case WM_GETTEXTLENGTH: case WM_GETDLGCODE:
    case WM_PAINT: case WM_ERASEBKGND: case WM_NCCALCSIZE: case WM_NCPAINT: case WM_WINDOWPOSCHANGING:
    case WM_GETMINMAXINFO: case WM_STYLECHANGING: case WM_STYLECHANGED: case WM_GETFONT: case WM_GETOBJECT:
    case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORSCROLLBAR: case WM_NCMOUSEMOVE:
    case WM_DESTROY: case WM_NCDESTROY: case SM_SKINCMD:
      return false;
    default:
      return true;
  }
}

bool SameData(const TacScrollData& a, const TacScrollData& b) {
  // TrackPos is left out, so a changed track position alone does not count as a scroll.
  return a.Min == b.Min && a.Max == b.Max && a.Page == b.Page && a.Pos == b.Pos;
}

// A style change of our own making stays unseen by the window.
// While the bits are off the system neither reserves room for its bars nor
// draws them; `stripped` tells the size calculation which bits the window has.
class TStyleBitsOff {
public:
  TStyleBitsOff(HWND wnd, bool& flag, LONG_PTR& stripped)
      : FWnd(wnd), FFlag(flag), FStripped(stripped), FOuter(stripped) {
    const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
    FBits = style & (WS_HSCROLL | WS_VSCROLL);
    // Nothing to take off, which includes the case where an enclosing strip already removed the
    // bits; the destructor then changes nothing.
    if (!FBits) return;
    // The flag (bPreventStyleChange) makes acWndProc swallow the style-change messages this
    // SetWindowLongPtrW sends, and keeps PaintBars from painting while the bits are off.
    FFlag = true;
    // FStripped lets NCCalcSize and PhantomBars see the bits the window really has while they are
    // off its style.
    FStripped |= FBits;
    SetWindowLongPtrW(wnd, GWL_STYLE, style & ~FBits);
  }
  ~TStyleBitsOff() {
    if (!FBits) return;
    // Only our bits go back: the procedure may have changed others meanwhile.
    if (IsWindow(FWnd)) SetWindowLongPtrW(FWnd, GWL_STYLE, GetWindowLongPtrW(FWnd, GWL_STYLE) | FBits);
    // An outer strip (this one nested inside a call it made) keeps its bits off.
    FStripped = FOuter;
    // The flag stays set as long as an enclosing strip still holds bits.
    FFlag = FOuter != 0;
    if (FOuter && IsWindow(FWnd)) SetWindowLongPtrW(FWnd, GWL_STYLE, GetWindowLongPtrW(FWnd, GWL_STYLE) & ~FOuter);
  }
  TStyleBitsOff(const TStyleBitsOff&) = delete;
  TStyleBitsOff& operator=(const TStyleBitsOff&) = delete;

private:
  HWND FWnd;
  bool& FFlag;
  LONG_PTR& FStripped;
  LONG_PTR FOuter;
  LONG_PTR FBits = 0;
};

// Counts nested suppressions in a shared counter (FSuppressPaint); PaintBars paints nothing while
// it is above zero, and the destructor takes the count back down even when the wrapped call leaves
// early.
class TSuppress {
public:
  explicit TSuppress(int& count) : FCount(count) { ++FCount; }
  ~TSuppress() { --FCount; }
  TSuppress(const TSuppress&) = delete;
  TSuppress& operator=(const TSuppress&) = delete;

private:
  int& FCount;
};

}  // namespace

const TacScrollTracking& ScrollTracking() { return Tracking(); }

// ---- TacScrollBar

void TacScrollBar::ReadInfo() {
  // Without sw the bar keeps the data it last read.
  if (!sw) return;
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  // When the system gives no data, every field becomes 0 with an empty mask, so Data() has min =
  // max = 0 and HasRange() is false.
  if (GetScrollInfo(sw->CtrlHandle, nBarType, &si))
    ScrollInfo = si;
  else
    ScrollInfo = SCROLLINFO{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
}

TacScrollData TacScrollBar::Data() const {
  TacScrollData d;
  d.Min = ScrollInfo.nMin;
  d.Max = ScrollInfo.nMax;
  d.Page = ScrollInfo.nPage;
  d.Pos = ScrollInfo.nPos;
  d.TrackPos = ScrollInfo.nTrackPos;
  return d;
}

// ---- TacScrollWnd

TacScrollWnd::TacScrollWnd(HWND wnd, TsCommonData* skinData, TsSkinManager* skinManager, const String& skinSection,
                           bool dlgMode)
    : TacMainWnd(wnd, skinData, skinManager, skinSection, dlgMode) {
  // A null handle counts as a window with neither bar; bars keeps bit 1 for the horizontal bar and
  // bit 2 for the vertical one.
  const LONG_PTR style = wnd ? GetWindowLongPtrW(wnd, GWL_STYLE) : 0;
  sBarHorz.fScrollFlags = (style & WS_HSCROLL) ? sfHasBar : 0;
  sBarVert.fScrollFlags = (style & WS_VSCROLL) ? sfHasBar : 0;
  bars = uint16_t(((style & WS_HSCROLL) ? 1 : 0) | ((style & WS_VSCROLL) ? 2 : 0));
}

TacScrollWnd::~TacScrollWnd() {
  TacScrollTracking& t = Tracking();
  // Only the shared state that names this window is cleared; timers and capture are touched only
  // while the window still exists and was not destroyed.
  const bool alive = !Destroyed && IsWindow(CtrlHandle);
  if (t.PressedWnd == CtrlHandle) {
    const UINT_PTR timer = t.RepeatTimer;
    t.PressedWnd = nullptr, t.PressedBar = -1, t.PressedPart = sbpNone, t.PressedShown = false, t.RepeatTimer = 0;
    if (alive && timer) KillTimer(CtrlHandle, timer);
    if (alive && GetCapture() == CtrlHandle) ReleaseCapture();
  }
  if (t.HoverWnd == CtrlHandle) {
    t.HoverWnd = nullptr, t.HoverBar = -1, t.HoverPart = sbpNone, t.HoverTimer = 0;
    if (alive) KillTimer(CtrlHandle, acScrollHoverTimer);
  }
  Detach();
  if (alive) FrameChanged();  // the system's own bars come back
}

bool TacScrollWnd::SkinnedNow() const { return SkinActive() && !Destroyed; }

void TacScrollWnd::SetSkinParams() {
  TacMainWnd::SetSkinParams();
  // The frame is recalculated so that a new thickness takes effect through NCCalcSize.
  FrameChanged();
}

void TacScrollWnd::FrameChanged() {
  // SWP_FRAMECHANGED sends WM_NCCALCSIZE and redraws the frame without moving, sizing or
  // reordering the window.
  if (IsWindow(CtrlHandle))
    SetWindowPos(CtrlHandle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

bool TacScrollWnd::HandleSkinCommand(TMessage& m) {
  const int code = SkinCommandCode(m);
  // The base handles the command first, so the frame change that follows sees the newly loaded
  // skin.
  const bool answered = TacMainWnd::HandleSkinCommand(m);
  // A new skin may bring another bar thickness.
  if (code == SKC_SKINLOADED || code == SKC_REFRESH) FrameChanged();
  return answered;
}

int TacScrollWnd::Thickness() const {
  // The skin's size is at 96 dots per inch, the system's at the window's scale.
  const int dpi = SkinData ? SkinData->Dpi() : BaseDpi;
  // Without a skin manager the system's width at the window's dpi is the thickness.
  const int system = SystemMetricAt(SM_CXVSCROLL, dpi);
  if (!SkinManager) return system;
  const int own = SkinManager->ScrollsOptions.ScrollSize();
  // A negative skin size selects the system width; a size of 0 or more is scaled to the window's
  // dpi first.
  return ScrollThickness(own >= 0 ? ScaleSize(own, dpi) : own, system);
}

int TacScrollWnd::ArrowLength(const TacScrollBar& bar) const {
  const int s = Thickness();
  // Without a skin manager no sections are read: a non-negative nArrowLength is used as it is, a
  // negative one gives the thickness.
  if (!SkinManager) return bar.nArrowLength >= 0 ? bar.nArrowLength : s;
  const TacSkinModel& sm = *Skin();
  const TConstantSkinData& c = sm.ConstData;
  // Only the left arrow and first horizontal track sections decide, for vertical bars as well.
  const bool arrowReserved = sm.IsValidSkinIndex(c.IndexScrollLeft) && sm.gd[size_t(c.IndexScrollLeft)].ReservedBoolean;
  const bool trackReserved =
      sm.IsValidSkinIndex(c.IndexScrollBar1H) && sm.gd[size_t(c.IndexScrollBar1H)].ReservedBoolean;
  const int arrowMask = sm.IsValidImgIndex(c.MaskArrowLeft) ? ImageWidth(sm.ma[size_t(c.MaskArrowLeft)]) : 0;
  return ::ArrowLength(bar.nArrowLength, s, arrowReserved, arrowMask, trackReserved);
}

TacScrollFrame TacScrollWnd::Frame() const {
  const TRect w = WindowBox(CtrlHandle);
  TacScrollFrame f;
  // The rectangle is moved to (0, 0), so the bars come out in window coordinates, the space of
  // both the cache and the window DC; the edges are the ones the last NCCalcSize measured.
  f.Window = Rect(0, 0, w.Width(), w.Height());
  f.LeftEdge = cxLeftEdge, f.TopEdge = cyTopEdge, f.RightEdge = cxRightEdge, f.BottomEdge = cyBottomEdge;
  f.Thickness = Thickness();
  f.HorzVisible = sBarHorz.fScrollVisible;
  f.VertVisible = sBarVert.fScrollVisible;
  f.LeftScrollbar = fLeftScrollbar;
  return f;
}

bool TacScrollWnd::BarEnabled(TacScrollBar& bar) {
  SCROLLBARINFO sbi{};
  sbi.cbSize = sizeof(sbi);
  // A failed query counts as disabled and leaves the arrow flags as they were; index 0 of rgstate
  // is the bar itself, 1 and 5 its two arrow buttons.
  if (!GetScrollBarInfo(CtrlHandle, KindOf(bar) == sbVert ? LONG(OBJID_VSCROLL) : LONG(OBJID_HSCROLL), &sbi))
    return false;
  bar.fScrollFlags &= uint16_t(~(sfArrowBeforeDisabled | sfArrowAfterDisabled));
  if (sbi.rgstate[1] & STATE_SYSTEM_UNAVAILABLE) bar.fScrollFlags |= sfArrowBeforeDisabled;
  if (sbi.rgstate[5] & STATE_SYSTEM_UNAVAILABLE) bar.fScrollFlags |= sfArrowAfterDisabled;
  const uint16_t both = sfArrowBeforeDisabled | sfArrowAfterDisabled;
  // Both arrows disabled makes the bar disabled, and so does sfDisableNoScroll with nothing to
  // scroll.
  if ((bar.fScrollFlags & both) == both) return false;
  if ((bar.fScrollFlags & sfDisableNoScroll) && !bar.Data().HasRange()) return false;
  return !(sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
}

bool TacScrollWnd::AtGripPosition() const {
  HWND root = GetAncestor(CtrlHandle, GA_ROOT);
  // A top-level window never gets the grip; a child gets it only when its bottom-right corner
  // lands exactly on the bottom-right of its root's client area, in screen pixels.
  if (!root || root == CtrlHandle) return false;
  RECT cr{};
  GetClientRect(root, &cr);
  POINT br{cr.right, cr.bottom};
  ClientToScreen(root, &br);
  const TRect w = WindowBox(CtrlHandle);
  return w.Right == br.x && w.Bottom == br.y;
}

int TacScrollWnd::HitTest(TPoint screen) {
  const TacScrollFrame f = Frame();
  if (!f.HorzVisible && !f.VertVisible) return acHTPASS;
  const TRect w = WindowBox(CtrlHandle);
  const TPoint p = Point(screen.X - w.Left, screen.Y - w.Top);
  const bool horz = f.HorzVisible && f.HorzBar().Contains(p);
  const bool vert = f.VertVisible && f.VertBar().Contains(p);
  // Data is read, and the enabled state asked for, only for the bar under the point, so a point
  // off both bars costs no scroll-info query.
  if (horz) sBarHorz.ReadInfo();
  if (vert) sBarVert.ReadInfo();
  return ScrollHitTest(f, p, horz && BarEnabled(sBarHorz), vert && BarEnabled(sBarVert),
                       f.HorzVisible && f.VertVisible && AtGripPosition());
}

TacBarLook TacScrollWnd::BarLook(TacScrollBar& bar, int length) {
  const int kind = KindOf(bar);
  const TacScrollTracking& t = Tracking();
  const int arrow = ArrowLength(bar);
  TacBarLook look;
  look.Kind = kind;
  look.Thickness = Thickness();
  look.Enabled = BarEnabled(bar);
  TacThumb thumb = CalcThumb(length, arrow, bar.Data(), bar.nMinThumbSize, look.Enabled);
  const bool pressedHere = t.PressedWnd == CtrlHandle && t.PressedBar == kind;
  // During a drag the thumb is drawn at the dragged start with the size taken at the press, so it
  // follows the cursor rather than the position the window reports.
  if (pressedHere && fThumbTracking) {
    thumb.Start = t.ThumbStart;
    thumb.Size = t.ThumbSize;
  }
  look.Layout = LayoutBar(length, arrow, thumb);
  // An arrow or page press looks pressed only while the cursor is over the pressed part
  // (PressedShown); a dragged thumb stays pressed wherever the cursor goes.
  const int pressed = pressedHere && (t.PressedShown || fThumbTracking) ? t.PressedPart : sbpNone;
  const int hover = t.HoverWnd == CtrlHandle && t.HoverBar == kind ? t.HoverPart : sbpNone;
  SetPartStates(look, pressed, hover);
  return look;
}

void TacScrollWnd::PaintBars(bool withFrame) {
  // Nothing is painted while the style bits are off, while SendScroll suppresses painting, or
  // while the window is hidden.
  if (!SkinnedNow() || FSuppressPaint || bPreventStyleChange || !IsWindowVisible(CtrlHandle)) return;
  if (!SkinData || SkinData->Updating()) return;
  const TacScrollFrame f = Frame();
  const TacSkinModel& sm = *Skin();
  // One cache of the whole window's size; each bar, the corner and the frame are painted into
  // their own rectangles of it.
  TBitmap* cache = CacheOfSize(SkinData, f.Window.Width(), f.Window.Height());
  if (!cache) return;
  const TPixelView view = PixelView(*cache);
  if (view.Empty()) return;
  // The parent's background under the window's origin.
  TCacheInfo ci;
  GetWindowCacheInfo(CtrlHandle, ci);
  // UpdateGeometry refreshes WndPos, which then moves the background offsets from the parent's
  // origin to this window's.
  UpdateGeometry();
  ci.X += WndPos.X, ci.Y += WndPos.Y;
  HDC dc = GetWindowDC(CtrlHandle);
  if (!dc) return;
  // The frame goes into the cache first; the bars and corner are painted after it.
  if (withFrame) PaintFrame(dc, view);
  // At most three areas: the two bars and the corner box.
  TRect painted[3];
  int count = 0;
  for (TacScrollBar* bar : {&sBarHorz, &sBarVert}) {
    const int kind = KindOf(*bar);
    const TRect r = f.Bar(kind);
    // A bar without room or sections stays unpainted (its room stays reserved).
    if (r.Width() <= 1 || r.Height() <= 1) continue;
    bar->ReadInfo();
    // The data is recorded when the bar is about to be painted, so RepaintIfScrolled compares
    // against what was last drawn for that bar.
    FPainted[kind] = bar->Data();
    const TPixelView sub = SubView(view, r);
    TCacheInfo bci = ci;
    bci.X += r.Left, bci.Y += r.Top;
    // Only rectangles that were really painted are copied to the window; a bar that failed keeps
    // whatever is on screen.
    if (!sub.Empty() && PaintScrollBar(sm, BarLook(*bar, LengthOf(kind, r)), sub, bci)) painted[count++] = r;
  }
  // From here RepaintIfScrolled compares data instead of repainting unconditionally; NCCalcSize
  // clears this again.
  FPaintedValid = true;
  const TRect corner = f.Corner();
  if (!corner.IsEmpty()) {
    const TPixelView sub = SubView(view, corner);
    TCacheInfo bci = ci;
    bci.X += corner.Left, bci.Y += corner.Top;
    if (!sub.Empty()) {
      PaintScrollCorner(sm, sub, bci, AtGripPosition());
      painted[count++] = corner;
    }
  }
  // Source and destination are the same rectangle, since the cache and the window DC share window
  // coordinates.
  for (int i = 0; i < count; ++i) CopyCacheToWindowDC(CtrlHandle, SkinData, painted[i], painted[i], dc, false);
  ReleaseDC(CtrlHandle, dc);
}

void TacScrollWnd::RepaintIfScrolled() {
  // Repaints when a visible bar's min, max, page or position differs from what was last painted,
  // and always when nothing valid was painted yet. Example: a list scrolled by the keyboard moves
  // Pos from 3 to 4, the comparison fails and both bars are painted again.
  if (!sBarHorz.fScrollVisible && !sBarVert.fScrollVisible) return;
  if (FPaintedValid) {
    bool same = true;
    for (TacScrollBar* bar : {&sBarHorz, &sBarVert}) {
      if (!bar->fScrollVisible) continue;
      bar->ReadInfo();
      same = same && SameData(bar->Data(), FPainted[KindOf(*bar)]);
    }
    if (same) return;
  }
  PaintBars();
}

void TacScrollWnd::CallPrevWithoutBars(TMessage& m) {
  // The bits come back when off leaves scope, also if the previous procedure returns early.
  TStyleBitsOff off(CtrlHandle, bPreventStyleChange, FStrippedBits);
  CallPrevWndProc(m);
}

bool TacScrollWnd::PhantomBars() const {
  // The system still answers hit tests for a bar whose style bit is set when the skin thickness
  // differs from the system width (its bar would lie elsewhere) or when NCCalcSize gave that bar
  // no room.
  const LONG_PTR style = GetWindowLongPtrW(CtrlHandle, GWL_STYLE) | FStrippedBits;
  if (!(style & (WS_HSCROLL | WS_VSCROLL))) return false;
  if (Thickness() != SystemMetricAt(SM_CXVSCROLL, SkinData ? SkinData->Dpi() : BaseDpi)) return true;
  return ((style & WS_HSCROLL) && !sBarHorz.fScrollVisible) || ((style & WS_VSCROLL) && !sBarVert.fScrollVisible);
}

void TacScrollWnd::NCCalcSize(TMessage& m) {
  auto* rc = reinterpret_cast<RECT*>(m.LParam);
  // Without a rectangle the message goes on unchanged.
  if (!rc) {
    CallPrevWndProc(m);
    return;
  }
  // The border thicknesses come out as the difference between this and what the previous procedure
  // leaves: a proposed left of 100 that becomes 102 gives cxLeftEdge = 2.
  const RECT proposed = *rc;
  // FStrippedBits is added because an enclosing strip may already have taken the bits off the
  // style.
  const LONG_PTR style = GetWindowLongPtrW(CtrlHandle, GWL_STYLE) | FStrippedBits;
  fLeftScrollbar = (GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
  // The flags start again from the style at every size calculation.
  sBarHorz.fScrollFlags = (style & WS_HSCROLL) ? sfHasBar : 0;
  sBarVert.fScrollFlags = (style & WS_VSCROLL) ? sfHasBar : 0;
  bars = uint16_t(((style & WS_HSCROLL) ? 1 : 0) | ((style & WS_VSCROLL) ? 2 : 0));
  // Without the bits the system subtracts only the border; the bars' room at the skin's thickness
  // is taken by ScrollNCCalc below.
  CallPrevWithoutBars(m);
  const RECT client = *rc;
  cxLeftEdge = client.left - proposed.left;
  cyTopEdge = client.top - proposed.top;
  cxRightEdge = proposed.right - client.right;
  cyBottomEdge = proposed.bottom - client.bottom;
  const TacScrollNCCalc nc = ScrollNCCalc(Rect(client.left, client.top, client.right, client.bottom),
                                          (style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0, fLeftScrollbar,
                                          Thickness());
  rc->left = nc.Client.Left, rc->top = nc.Client.Top, rc->right = nc.Client.Right, rc->bottom = nc.Client.Bottom;
  sBarHorz.fScrollVisible = nc.HorzVisible;
  sBarVert.fScrollVisible = nc.VertVisible;
  // The visible bars may have changed, so the next repaint check paints unconditionally.
  FPaintedValid = false;
}

int TacScrollWnd::PartAt(int kind, TPoint screen) {
  const TacScrollFrame f = Frame();
  const TRect r = f.Bar(kind);
  const TRect w = WindowBox(CtrlHandle);
  const TPoint p = Point(screen.X - w.Left, screen.Y - w.Top);
  if (!r.Contains(p)) return sbpNone;
  TacScrollBar& bar = Bar(kind);
  bar.ReadInfo();
  const int len = LengthOf(kind, r), arrow = ArrowLength(bar);
  // The thumb is computed as enabled here whatever the bar's state, so a disabled bar's parts
  // still resolve; a point off the bar gives sbpNone.
  return ScrollPartAt(Along(kind, p, r), len, arrow, CalcThumb(len, arrow, bar.Data(), bar.nMinThumbSize, true));
}

bool TacScrollWnd::Press(int kind, TPoint screen) {
  const TacScrollFrame f = Frame();
  const TRect r = f.Bar(kind);
  const TRect w = WindowBox(CtrlHandle);
  const TPoint p = Point(screen.X - w.Left, screen.Y - w.Top);
  // False leaves the message to the window: the point misses the bar, hits no part, or another
  // window holds the press.
  if (!r.Contains(p)) return false;
  TacScrollBar& bar = Bar(kind);
  bar.ReadInfo();
  const bool enabled = BarEnabled(bar);
  const int len = LengthOf(kind, r), arrow = ArrowLength(bar);
  const TacThumb thumb = CalcThumb(len, arrow, bar.Data(), bar.nMinThumbSize, enabled);
  const int along = Along(kind, p, r);
  const int part = ScrollPartAt(along, len, arrow, thumb);
  if (part == sbpNone) return false;
  TacScrollTracking& t = Tracking();
  if (t.PressedWnd && t.PressedWnd != CtrlHandle) return false;  // another bar holds the mouse
  t.PressedWnd = CtrlHandle;
  t.PressedBar = kind;
  t.PressedPart = part;
  t.PressedShown = false;
  t.ScrollMsg = kind == sbVert ? WM_VSCROLL : WM_HSCROLL;
  // With the capture, WM_MOUSEMOVE and WM_LBUTTONUP come here in client coordinates while the
  // button is down, where PressMessage handles them.
  SetCapture(CtrlHandle);
  switch (part) {
    case sbpArrowBefore:
    case sbpArrowAfter:
      // A disabled arrow is still held (the capture is taken) but sends nothing and starts no
      // timer.
      if (!(bar.fScrollFlags & (part == sbpArrowBefore ? sfArrowBeforeDisabled : sfArrowAfterDisabled))) StartRepeat();
      break;
    case sbpPageBefore:
    case sbpPageAfter:
      StartRepeat();
      break;
    case sbpThumb:
      // A disabled bar's thumb press is held without starting a drag.
      if (!enabled) break;
      t.ThumbStartAtPress = t.ThumbStart = thumb.Start;
      t.ThumbSize = thumb.Size;
      // GrabOffset is the cursor's distance into the thumb: a press at 45 on a thumb starting at
      // 40 gives 5.
      t.GrabOffset = along - thumb.Start;
      // LastPos starts at the current position, so a drag sends SB_THUMBTRACK only once the
      // position it stands for changes.
      t.LastPos = bar.ScrollInfo.nPos;
      bar.ScrollInfo.nTrackPos = bar.ScrollInfo.nPos;
      fThumbTracking = true;
      PaintBars();
      break;
  }
  return true;
}

void TacScrollWnd::StartRepeat() {
  // Sends the first scroll at once and arms the one-shot first-repeat timer, which TimerTick swaps
  // for the faster repeat timer; a disabled bar gets neither.
  TacScrollTracking& t = Tracking();
  TacScrollBar& bar = Bar(t.PressedBar);
  if (!BarEnabled(bar)) return;
  t.PressedShown = true;
  SendScroll(bar, t.PressedPart);
  if (Tracking().PressedWnd != CtrlHandle) return;  // released inside the send
  t.RepeatTimer = SetTimer(CtrlHandle, acScrollFirstRepeatTimer, acScrollFirstRepeatDelay, nullptr)
                      ? acScrollFirstRepeatTimer
                      : 0;
}

void TacScrollWnd::RepeatTick() {
  TacScrollTracking& t = Tracking();
  // Ticks after a release, in another window, or during a drag do nothing.
  if (t.PressedWnd != CtrlHandle || t.PressedBar < 0 || fThumbTracking) return;
  POINT c{};
  GetCursorPos(&c);
  // Repeats run only while the cursor stays on the pressed part; for a page press the thumb moves
  // toward the cursor, so repeating stops once the thumb reaches it.
  const bool shown = PartAt(t.PressedBar, Point(c.x, c.y)) == t.PressedPart;
  if (shown != t.PressedShown) {
    t.PressedShown = shown;
    PaintBars();
  }
  if (shown) SendScroll(Bar(t.PressedBar), t.PressedPart);
}

void TacScrollWnd::MouseMove(TPoint screen) {
  TacScrollTracking& t = Tracking();
  // While dragging only the position along the pressed bar counts; the cursor may leave the bar.
  if (fThumbTracking) {
    const TRect r = Frame().Bar(t.PressedBar);
    const TRect w = WindowBox(CtrlHandle);
    DragTo(Along(t.PressedBar, Point(screen.X - w.Left, screen.Y - w.Top), r));
    return;
  }
  // Outside a drag a move only switches the pressed look on and off; the scrolling itself is left
  // to the timers.
  const bool shown = PartAt(t.PressedBar, screen) == t.PressedPart;
  if (shown != t.PressedShown) {
    t.PressedShown = shown;
    PaintBars();
  }
}

void TacScrollWnd::DragTo(int along) {
  TacScrollTracking& t = Tracking();
  TacScrollBar& bar = Bar(t.PressedBar);
  const TRect r = Frame().Bar(t.PressedBar);
  bar.ReadInfo();
  const TacThumbDrag d =
      DragThumb(along, t.GrabOffset, LengthOf(t.PressedBar, r), ArrowLength(bar), t.ThumbSize, bar.Data());
  t.ThumbStart = d.Start;
  const int last = t.LastPos;
  t.LastPos = d.Pos;
  // SB_THUMBTRACK goes out only when the position changes; otherwise only the thumb is repainted
  // at its new start.
  if (d.Pos != last)
    SendScroll(bar, SB_THUMBTRACK, d.Pos);
  else
    PaintBars();
}

void TacScrollWnd::Release(bool cancelled) {
  TacScrollTracking& t = Tracking();
  // The shared press is cleared before anything is sent, so messages the window sends back see no
  // press.
  if (t.PressedWnd != CtrlHandle) return;
  const int kind = t.PressedBar;
  const bool dragged = fThumbTracking;
  const int last = t.LastPos;
  if (t.RepeatTimer) KillTimer(CtrlHandle, t.RepeatTimer);
  t.PressedWnd = nullptr;
  t.PressedBar = -1;
  t.PressedPart = sbpNone;
  t.PressedShown = false;
  t.RepeatTimer = 0;
  fThumbTracking = false;
  // A cancelled press leaves the capture as it is.
  if (!cancelled && GetCapture() == CtrlHandle) ReleaseCapture();
  if (kind >= 0) {
    TacScrollBar& bar = Bar(kind);
    // A drag ends with SB_THUMBPOSITION at the last tracked position; every press then ends with
    // SB_ENDSCROLL.
    if (dragged) SendScroll(bar, SB_THUMBPOSITION, last);
    SendScroll(bar, SB_ENDSCROLL);
  }
  PaintBars();
}

void TacScrollWnd::SendScroll(TacScrollBar& bar, int code, int thumbPos) {
  const UINT msg = KindOf(bar) == sbVert ? WM_VSCROLL : WM_HSCROLL;
  const LPARAM lp = MAKELPARAM(code, msg);
  const bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
  // An answer of 1 to SKC_BEGINSCROLL skips rereading the data; otherwise, for a thumb track with
  // a position, the position is first written into the window's scroll data.
  if (SendSkinCommand(CtrlHandle, SKC_BEGINSCROLL, 0, lp) != 1) {
    bar.ReadInfo();
    if (code == SB_THUMBTRACK && thumbPos >= 0) {
      // The window reads the track position back from its scroll data.
      SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, thumbPos, 0};
      SetScrollInfo(CtrlHandle, bar.nBarType, &si, FALSE);
      bar.ScrollInfo.nPos = bar.ScrollInfo.nTrackPos = thumbPos;
    }
  }
  // Thumb codes carry the dragged position, other codes the current nPos.
  const int pos = thumb && thumbPos >= 0 ? thumbPos : bar.ScrollInfo.nPos;
  {
    // The window's own scroll-data update would draw the system's bar (and
    // slowly, under Wine): it runs with the bars' style bits off.
    TSuppress quiet(FSuppressPaint);
    TStyleBitsOff off(CtrlHandle, bPreventStyleChange, FStrippedBits);
    // Code and position are clamped to 0 ... 65535 to fit the WPARAM's words; a larger position
    // arrives as 65535, while the full value is in the scroll data written above.
    SendMessageW(CtrlHandle, msg, MAKEWPARAM(WORD(std::clamp(code, 0, 0xFFFF)), WORD(std::clamp(pos, 0, 0xFFFF))), 0);
  }
  // SKC_ENDSCROLL is sent whatever SKC_BEGINSCROLL answered.
  SendSkinCommand(CtrlHandle, SKC_ENDSCROLL, 0, lp);
  PaintBars();
}

void TacScrollWnd::HoverTick() {
  TacScrollTracking& t = Tracking();
  // Polled every acScrollHoverPeriod ms; a timer left from an earlier hover in this window stops
  // itself here.
  if (t.HoverWnd != CtrlHandle) {
    KillTimer(CtrlHandle, acScrollHoverTimer);
    return;
  }
  if (fThumbTracking) return;
  POINT c{};
  GetCursorPos(&c);
  const TPoint p = Point(c.x, c.y);
  // The hover lasts while the cursor is inside the bar rectangle recorded when hovering began and
  // no other window lies over that point; otherwise it ends and the bar repaints in its normal
  // state.
  if (t.HoverBarRect.Contains(p) && WindowFromPoint(c) == CtrlHandle) {
    const int part = PartAt(t.HoverBar, p);
    if (part != t.HoverPart) {
      t.HoverPart = part;
      t.LastHoverPart = part;
      PaintBars();
    }
    return;
  }
  KillTimer(CtrlHandle, acScrollHoverTimer);
  t.HoverWnd = nullptr;
  t.HoverBar = -1;
  t.HoverPart = t.LastHoverPart = sbpNone;
  t.HoverTimer = 0;
  PaintBars();
}

void TacScrollWnd::acWndProc(TMessage& m) {
  TacScrollTracking& t = Tracking();
  // The order matters: style changes made by TStyleBitsOff are swallowed so the window never sees
  // them.
  if (bPreventStyleChange && (m.Msg == WM_STYLECHANGING || m.Msg == WM_STYLECHANGED)) {
    m.Result = 0;
    return;
  }
  if (m.Msg == WM_DESTROY || m.Msg == WM_NCDESTROY || !SkinnedNow()) {
    if (m.Msg == WM_DESTROY) {
      // A press is cancelled before the base handles the teardown, leaving the capture as it is.
      if (t.PressedWnd == CtrlHandle) Release(true);
      if (t.HoverWnd == CtrlHandle) t.HoverWnd = nullptr, t.HoverBar = -1, t.HoverPart = sbpNone;
    }
    TacMainWnd::acWndProc(m);
    return;
  }
  // The bars' own messages and the press messages stop here when handled; everything else reaches
  // the base and may be followed by a repaint check.
  if (BarMessage(m) || PressMessage(m)) return;
  TacMainWnd::acWndProc(m);
  if (MayScroll(m.Msg) && !Destroyed) RepaintIfScrolled();
}

bool TacScrollWnd::BarMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_NCCALCSIZE:
      NCCalcSize(m);
      return true;
    case WM_NCPAINT:
      // The system paints the frame without its bars, then the frame, bars and corner are painted
      // over it.
      CallPrevWithoutBars(m);
      PaintBars(true);
      return true;
    case WM_NCHITTEST: {
      const int code = HitTest(Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
      if (code != acHTPASS) {
        m.Result = code;
        return true;
      }
      // The system would answer for bars it thinks are there (a style bit
      // without room, or its own width): it answers without them.
      if (!PhantomBars()) return false;
      CallPrevWithoutBars(m);
      return true;
    }
    case WM_NCMOUSEMOVE:
      // Starts hovering the bar under the cursor; the message still goes on to the window.
      HoverBar(HitKind(m.WParam));
      return false;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      const int kind = HitKind(m.WParam);
      if (kind < 0 || !Press(kind, Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)))) return false;
      m.Result = 0;
      return true;
    }
    // Right and middle clicks on a bar are swallowed and never reach the previous procedure.
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
      if (HitKind(m.WParam) < 0) return false;
      m.Result = 0;
      return true;
    case WM_SYSCOMMAND:
      // SC_VSCROLL/SC_HSCROLL would start the system's own bar tracking, so they are swallowed.
      if ((m.WParam & 0xFFF0) != SC_VSCROLL && (m.WParam & 0xFFF0) != SC_HSCROLL) return false;
      m.Result = 0;
      return true;
    default:
      return false;
  }
}

void TacScrollWnd::HoverBar(int kind) {
  TacScrollTracking& t = Tracking();
  // Codes off the bars and repeats for the bar already hovered change nothing.
  if (kind < 0 || (t.HoverWnd == CtrlHandle && t.HoverBar == kind)) return;
  // A hover held by another window is ended first and that window's bars repainted without it.
  if (t.HoverWnd && t.HoverWnd != CtrlHandle) {
    HWND old = t.HoverWnd;
    KillTimer(old, acScrollHoverTimer);
    t.HoverWnd = nullptr, t.HoverBar = -1, t.HoverPart = sbpNone;
    if (auto* a = dynamic_cast<TacScrollWnd*>(TacMainWnd::AdapterOf(old))) a->PaintBars();
  }
  const TRect w = WindowBox(CtrlHandle);
  t.HoverWnd = CtrlHandle;
  t.HoverBar = kind;
  t.HoverPart = sbpNone;
  // Kept in screen coordinates, the form HoverTick gets from GetCursorPos.
  t.HoverBarRect = OffsetRect(Frame().Bar(kind), w.Left, w.Top);
  t.HoverTimer = SetTimer(CtrlHandle, acScrollHoverTimer, acScrollHoverPeriod, nullptr);
  PaintBars();
}

bool TacScrollWnd::PressMessage(TMessage& m) {
  const TacScrollTracking& t = Tracking();
  const bool pressedHere = t.PressedWnd == CtrlHandle && t.PressedBar >= 0;
  switch (m.Msg) {
    case WM_MOUSEMOVE: {
      if (!pressedHere) return false;
      POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      ClientToScreen(CtrlHandle, &p);
      MouseMove(Point(p.x, p.y));
      m.Result = 0;
      return true;
    }
    case WM_LBUTTONUP:
      // False after releasing, so the button-up still reaches the window.
      if (pressedHere) Release(false);
      return false;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the press ends where it is.
      if (pressedHere && HWND(m.LParam) != CtrlHandle) Release(true);
      return false;
    case WM_CANCELMODE:
      // A dialog or menu coming up cancels the press (also where the system keeps the capture).
      if (pressedHere) Release(true);
      return false;
    case WM_TIMER:
      return TimerTick(m, pressedHere);
    default:
      return false;
  }
}

bool TacScrollWnd::TimerTick(TMessage& m, bool pressedHere) {
  TacScrollTracking& t = Tracking();
  switch (m.WParam) {
    case acScrollFirstRepeatTimer:
      // The first-repeat timer is one-shot: it is replaced by the repeat timer and fires one
      // repeat at once, so holding an arrow scrolls at 0 ms, 300 ms, 355 ms and then every 55 ms.
      KillTimer(CtrlHandle, acScrollFirstRepeatTimer);
      if (pressedHere) {
        t.RepeatTimer =
            SetTimer(CtrlHandle, acScrollRepeatTimer, acScrollRepeatPeriod, nullptr) ? acScrollRepeatTimer : 0;
        RepeatTick();
      }
      break;
    case acScrollRepeatTimer:
      if (pressedHere)
        RepeatTick();
      else
        KillTimer(CtrlHandle, acScrollRepeatTimer);
      break;
    case acScrollHoverTimer:
      HoverTick();
      break;
    default:
      // Timers that are not ours go on to the window.
      return false;
  }
  m.Result = 0;
  return true;
}

// ---- TacEditWnd

void TacEditWnd::SetSkinParams() {
  wchar_t cls[32] = {};
  GetClassNameW(CtrlHandle, cls, 32);
  // Only the class named edit, compared without regard to case and without ES_MULTILINE, counts as
  // single-line.
  SingleLineEdit = lstrcmpiW(cls, L"edit") == 0 && !(GetWindowLongPtrW(CtrlHandle, GWL_STYLE) & ES_MULTILINE);
  if (const TsGeneralData* gd = SkinData ? SkinData->Section() : nullptr) {
    Color = gd->Color;
    FocusColor = gd->HotColor;
  }
  TacScrollWnd::SetSkinParams();
}

void TacEditWnd::PaintFrame(HDC dc, const TPixelView& cache) {
  const TacScrollFrame f = Frame();
  // A window without a border has no frame to paint.
  if (f.LeftEdge <= 0 && f.TopEdge <= 0 && f.RightEdge <= 0 && f.BottomEdge <= 0) return;
  const TacSkinModel* sm = Skin();
  if (!sm || !sm->IsValidSkinIndex(SkinData->SkinIndex())) return;
  // The border changes with the size, the skin, the background and focus
  // only: a current cache is copied as it is.
  const int state = GetFocus() == CtrlHandle ? 1 : 0;
  if (SkinData->IsStale() || state != FFrameState) {
    TCacheInfo ci;
    GetWindowCacheInfo(CtrlHandle, ci);
    ci.X += WndPos.X, ci.Y += WndPos.Y;
    PaintSectionByIndex(SkinData->SkinIndex(), SkinData->SkinSection(), ci, state, f.Window, Point(0, 0), cache, sm);
    FFrameState = state;
    SkinData->MarkFresh();
  }
  const TRect& w = f.Window;
  // Top and bottom bands run the full width and the side bands fit between them, so each corner
  // pixel is copied once.
  const TRect bands[4] = {Rect(0, 0, w.Right, f.TopEdge), Rect(0, w.Bottom - f.BottomEdge, w.Right, w.Bottom),
                          Rect(0, f.TopEdge, f.LeftEdge, w.Bottom - f.BottomEdge),
                          Rect(w.Right - f.RightEdge, f.TopEdge, w.Right, w.Bottom - f.BottomEdge)};
  for (const TRect& b : bands)
    if (!b.IsEmpty()) CopyCacheToWindowDC(CtrlHandle, SkinData, b, b, dc, false);
  FClientRect = Rect(f.LeftEdge, f.TopEdge, w.Right - f.RightEdge, w.Bottom - f.BottomEdge);
}

void TacEditWnd::acWndProc(TMessage& m) {
  TacScrollWnd::acWndProc(m);
  // Focus changes the border's state, so the frame is invalidated to repaint in the other state.
  if ((m.Msg == WM_SETFOCUS || m.Msg == WM_KILLFOCUS) && SkinActive() && !Destroyed)
    RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

// ---- TacListViewWnd

TacListViewWnd::~TacListViewWnd() = default;

void TacListViewWnd::SetSkinParams() {
  TacEditWnd::SetSkinParams();
  const HWND header = HWND(SendMessageW(CtrlHandle, LVM_GETHEADER, 0, 0));
  // At most one header adapter, only for the list view's own child header, and not for a header
  // that already has an adapter.
  if (FHeader || !header || GetParent(header) != CtrlHandle || TacMainWnd::AdapterOf(header)) return;
  std::unique_ptr<TacMainWnd> h(CreateHeaderAdapter(header, SkinManager, DlgMode));
  // When attaching fails, unique_ptr destroys the adapter.
  if (h->Attach()) FHeader = std::move(h);
}

// ---- TacComboBoxWnd

TacComboBoxWnd::~TacComboBoxWnd() = default;

void TacComboBoxWnd::SetSkinParams() {
  TacEditWnd::SetSkinParams();
  // The drop-down list carries the combo box's scroll bar.
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (!FList && GetComboBoxInfo(CtrlHandle, &info) && info.hwndList && info.hwndList != CtrlHandle &&
      !TacMainWnd::AdapterOf(info.hwndList)) {
    // The list adapter has no skin data of its own (nullptr) and uses the COMBOBOX section.
    auto list = std::make_unique<TacEditWnd>(info.hwndList, nullptr, SkinManager, "COMBOBOX", DlgMode);
    if (list->Attach()) FList = std::move(list);
  }
}

TRect TacComboBoxWnd::ButtonRect() const {
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (!GetComboBoxInfo(CtrlHandle, &info)) return TRect();
  return Rect(info.rcButton.left, info.rcButton.top, info.rcButton.right, info.rcButton.bottom);
}

int TacComboBoxWnd::ButtonState() const {
  // A dropped-down list shows the button pressed, whatever the mouse does.
  if (SendMessageW(CtrlHandle, CB_GETDROPPEDSTATE, 0, 0)) return 2;
  return FButtonHot ? 1 : 0;
}

void TacComboBoxWnd::acWndProc(TMessage& m) {
  // The combo box's own frame has no bars (its scroll style is its list's).
  if (!Destroyed && SkinActive() &&
      (m.Msg == WM_NCCALCSIZE || m.Msg == WM_NCPAINT || m.Msg == WM_NCHITTEST || m.Msg == WM_NCLBUTTONDOWN)) {
    // These go to TacMainWnd, past the scroll adapter's bar handling.
    TacMainWnd::acWndProc(m);
    return;
  }
  // Messages that may drop the list down or close it up.
  const bool mayDrop = m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK || m.Msg == WM_LBUTTONUP ||
                       m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN || m.Msg == WM_CAPTURECHANGED ||
                       m.Msg == CB_SHOWDROPDOWN || m.Msg == WM_COMMAND;
  // The button state before the message, compared afterwards to notice a drop-down or close-up.
  const int before = mayDrop && !Destroyed ? ButtonState() : 0;
  // The list's items on the section's colours (the selection stays the system's).
  if (m.Msg == WM_CTLCOLORLISTBOX && FList && HWND(m.LParam) == FList->CtrlHandle && !Destroyed && SkinActive())
    if (const TsGeneralData* gd = SkinData ? SkinData->Section() : nullptr; gd && !gd->Props.empty()) {
      const COLORREF bg = ColorToRGB(gd->Color), fg = ColorToRGB(gd->Props[0].FontColor.Color);
      // The brush is kept for later messages and recreated only when the colour changes, since the
      // returned brush must stay valid after this call.
      if (!FListBrush.Get() || FListBrushColor != bg) {
        FListBrush.Reset(CreateSolidBrush(bg));
        FListBrushColor = bg;
      }
      SetTextColor(HDC(m.WParam), fg);
      SetBkColor(HDC(m.WParam), bg);
      m.Result = LRESULT(FListBrush.Get());
      return;
    }
  TacEditWnd::acWndProc(m);
  if (Destroyed || !SkinActive()) return;
  bool repaint = m.Msg == WM_PAINT || m.Msg == WM_SETFOCUS || m.Msg == WM_KILLFOCUS || m.Msg == WM_ENABLE;
  if (m.Msg == WM_MOUSEMOVE) {
    const bool over = ButtonRect().Contains(Point(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
    if (over && !FButtonHot) {
      // TME_LEAVE asks for one WM_MOUSELEAVE, requested on entering the button so the hot look is
      // dropped when the cursor leaves the window.
      TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, CtrlHandle, 0};
      TrackMouseEvent(&tme);
    }
    FButtonHot = over;
  } else if (m.Msg == WM_MOUSELEAVE) {
    FButtonHot = false;
  }
  // Dropping down and closing up repaint the button in its pressed look.
  if (mayDrop && ButtonState() != before) repaint = true;
  if (repaint) {
    if (HDC dc = GetDC(CtrlHandle)) {
      PaintCombo(dc);
      ReleaseDC(CtrlHandle, dc);
    }
  }
}

// The border from the section over the system's picture and the button
// from the skin's combo button, both through the cache.
void TacComboBoxWnd::PaintCombo(HDC dc) {
  const TacSkinModel* sm = Skin();
  if (!sm || !sm->IsValidSkinIndex(SkinData->SkinIndex()) || !IsWindowVisible(CtrlHandle)) return;
  RECT cr{};
  GetClientRect(CtrlHandle, &cr);
  const int w = cr.right, h = cr.bottom;
  TBitmap* cache = CacheOfSize(SkinData, w, h);
  if (!cache) return;
  const TPixelView view = PixelView(*cache);
  if (view.Empty()) return;
  TCacheInfo ci;
  GetWindowCacheInfo(CtrlHandle, ci);
  UpdateGeometry();
  ci.X += WndPos.X, ci.Y += WndPos.Y;
  // Focus on the combo box or on a direct child of it paints the focused state.
  const int state = GetFocus() == CtrlHandle || (GetFocus() && GetParent(GetFocus()) == CtrlHandle) ? 1 : 0;
  PaintSectionByIndex(SkinData->SkinIndex(), SkinData->SkinSection(), ci, state, Rect(0, 0, w, h), Point(0, 0), view,
                      sm);
  const TRect button = ButtonRect();
  const int btnState = ButtonState();
  const int btn = sm->ConstData.ComboBtnIndex;
  if (!button.IsEmpty() && sm->IsValidSkinIndex(btn))
    PaintSectionWithBorder(btn, sm->ConstData.ComboBtnBorder, sm->ConstData.ComboBtnBG, sm, view, Point(0, 0), button,
                           btnState, ci, "COMBOBTN", sm->ConstData.ComboBtnBGHot);
  // Without a button section the arrow sits on the combo box's own background.
  if (!button.IsEmpty() && sm->IsValidImgIndex(sm->ConstData.ComboGlyph)) {
    const TsMaskData& md = sm->ma[size_t(sm->ConstData.ComboGlyph)];
    TCacheInfo self;
    self.Ready = true;
    self.Bmp = view;
    DrawMaskImage(view,
                  Point(button.Left + (button.Width() - ImageWidth(md)) / 2,
                        button.Top + (button.Height() - ImageHeight(md)) / 2),
                  btnState, self, md, 1);
  }
  SetAlpha32(view, view.Bounds(), 255);
  // Only the border band and the button: the text stays the system's.
  const int bw = std::max(1, SkinData->MaxBorderWidth());
  // Only these five rectangles are copied; the rest of the cache is painted but never shown.
  const TRect parts[5] = {Rect(0, 0, w, bw), Rect(0, h - bw, w, h), Rect(0, bw, bw, h - bw), Rect(w - bw, bw, w, h - bw),
                          button};
  for (const TRect& r : parts) {
    if (r.IsEmpty()) continue;
    // Client coordinates: the window DC of a child has its origin at the client here (no frame).
    CopyCacheToWindowDC(CtrlHandle, SkinData, r, r, dc, false);
  }
}

// ---- TacSBWnd

int TacSBWnd::Kind() const { return (GetWindowLongPtrW(CtrlHandle, GWL_STYLE) & SBS_VERT) ? sbVert : sbHorz; }

void TacSBWnd::SetSkinParams() {
  TacMainWnd::SetSkinParams();
  // A skinned scroll-bar control takes no tab stop.
  const LONG_PTR style = GetWindowLongPtrW(CtrlHandle, GWL_STYLE);
  if (style & WS_TABSTOP) SetWindowLongPtrW(CtrlHandle, GWL_STYLE, style & ~WS_TABSTOP);
  FSI.fMask = SIF_ALL;
  // FSI caches the control's scroll info; PaintControl reads it instead of asking the control at
  // each paint.
  GetScrollInfo(CtrlHandle, SB_CTL, &FSI);
  InvalidateRect(CtrlHandle, nullptr, FALSE);
}

void TacSBWnd::UpdateStates(int pressed, int hover) {
  auto state = [&](int part) { return part == pressed ? 2 : part == hover ? 1 : 0; };
  FBtn1State = state(sbpArrowBefore);
  FBtn2State = state(sbpArrowAfter);
  FBar1State = state(sbpPageBefore);
  FBar2State = state(sbpPageAfter);
  FSliderState = state(sbpThumb);
}

void TacSBWnd::PaintControl(HDC dc) {
  const TacSkinModel* sm = Skin();
  if (!sm) return;
  RECT cr{};
  GetClientRect(CtrlHandle, &cr);
  const int kind = Kind();
  // SBS_VERT makes the client height the length and the width the thickness, and the other way
  // round for a horizontal control.
  const int len = kind == sbVert ? cr.bottom : cr.right;
  const int thickness = kind == sbVert ? cr.right : cr.bottom;
  TBitmap* cache = CacheOfSize(SkinData, cr.right, cr.bottom);
  if (!cache) return;
  const TPixelView view = PixelView(*cache);
  if (view.Empty()) return;
  TacBarLook look;
  look.Kind = kind;
  look.Thickness = thickness;
  look.Enabled = IsWindowEnabled(CtrlHandle) && FSI.nMax > FSI.nMin;
  // Arrows are as long as the control is thick but at most half its length: a 17 x 20 vertical
  // control gets 10-pixel arrows.
  const int arrow = std::min(thickness, len / 2);
  TacScrollData d;
  d.Min = FSI.nMin, d.Max = FSI.nMax, d.Page = FSI.nPage, d.Pos = FSI.nPos;
  look.Layout = LayoutBar(len, arrow, CalcThumb(len, arrow, d, acMinThumbSize, look.Enabled));
  look.ArrowBeforeState = FBtn1State, look.ArrowAfterState = FBtn2State;
  look.PageBeforeState = FBar1State, look.PageAfterState = FBar2State, look.ThumbState = FSliderState;
  const TacBarLayout& l = look.Layout;
  auto span = [&](int a, int b) { return kind == sbVert ? Rect(0, a, thickness, b) : Rect(a, 0, b, thickness); };
  // The part rectangles are kept in client coordinates, matching the layout just painted.
  FBtn1Rect = span(0, l.Arrow);
  FBtn2Rect = span(l.ArrowAfterStart, l.ArrowAfterStart + l.Arrow);
  FBar1Rect = span(l.TrackBeforeStart, l.TrackBeforeEnd);
  FBar2Rect = span(l.TrackAfterStart, l.TrackAfterEnd);
  FSliderRect = l.ThumbDrawn ? span(l.ThumbStart, l.ThumbStart + l.ThumbSize) : TRect();
  TCacheInfo ci;
  GetWindowCacheInfo(CtrlHandle, ci);
  UpdateGeometry();
  ci.X += WndPos.X, ci.Y += WndPos.Y;
  if (PaintScrollBar(*sm, look, view, ci))
    CopyCacheToWindowDC(CtrlHandle, SkinData, view.Bounds(), view.Bounds(), dc, false);
}

void TacSBWnd::acWndProc(TMessage& m) {
  if (Destroyed || !SkinActive() || m.Msg == WM_DESTROY || m.Msg == WM_NCDESTROY) {
    TacMainWnd::acWndProc(m);
    return;
  }
  switch (m.Msg) {
    case WM_ERASEBKGND:
      m.Result = 1;
      return;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A DC in WParam is painted into directly, without BeginPaint or EndPaint.
      HDC dc = m.WParam ? HDC(m.WParam) : BeginPaint(CtrlHandle, &ps);
      PaintControl(dc);
      if (!m.WParam) EndPaint(CtrlHandle, &ps);
      m.Result = 0;
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The system's control tracks the mouse itself, drawing nothing meanwhile.
      FPressed = true;
      UpdateStates(sbpNone, sbpNone);
      // Redraw is off while the system tracks, so its drawing cannot show; afterwards the data is
      // read again and the control invalidated to paint the skinned look.
      SendMessageW(CtrlHandle, WM_SETREDRAW, FALSE, 0);
      TacMainWnd::acWndProc(m);
      SendMessageW(CtrlHandle, WM_SETREDRAW, TRUE, 0);
      FPressed = false;
      FSI.fMask = SIF_ALL;
      GetScrollInfo(CtrlHandle, SB_CTL, &FSI);
      InvalidateRect(CtrlHandle, nullptr, FALSE);
      return;
    }
    case SBM_SETSCROLLINFO:
    case SBM_SETPOS:
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
    case SBM_ENABLE_ARROWS:
    case WM_ENABLE: {
      // The system updates its data without drawing; the fresh data is then read into FSI and
      // painted skinned.
      SendMessageW(CtrlHandle, WM_SETREDRAW, FALSE, 0);
      TacMainWnd::acWndProc(m);
      SendMessageW(CtrlHandle, WM_SETREDRAW, TRUE, 0);
      FSI.fMask = SIF_ALL;
      GetScrollInfo(CtrlHandle, SB_CTL, &FSI);
      InvalidateRect(CtrlHandle, nullptr, FALSE);
      return;
    }
  }
  TacMainWnd::acWndProc(m);
}

// ---- the factory the class tables call

TacMainWnd* CreateScrollAdapter(TacScrollKind kind, HWND wnd, TsCommonData* skinData, TsSkinManager* skinManager,
                                const String& skinSection, bool dlgMode) {
  // An empty section name falls back to the kind's default section.
  auto section = [&](const char* byDefault) { return skinSection.empty() ? String(byDefault) : skinSection; };
  switch (kind) {
    case TacScrollKind::Edit:
    case TacScrollKind::ListBox:
    case TacScrollKind::ComboList:
      return new TacEditWnd(wnd, skinData, skinManager, section("EDIT"), dlgMode);
    case TacScrollKind::ComboBox:
      return new TacComboBoxWnd(wnd, skinData, skinManager, section("COMBOBOX"), dlgMode);
    case TacScrollKind::ScrollBox:
      return new TacScrollBoxWnd(wnd, skinData, skinManager, section("PANEL_LOW"), dlgMode);
    case TacScrollKind::ScrollBar:
      return new TacSBWnd(wnd, skinData, skinManager, section("CHECKBOX"), dlgMode);
    case TacScrollKind::ListView:
      return new TacListViewWnd(wnd, skinData, skinManager, section("EDIT"), dlgMode);
    case TacScrollKind::TreeView:
      return new TacTreeViewWnd(wnd, skinData, skinManager, section("EDIT"), dlgMode);
    case TacScrollKind::Grid:
      return new TacGridWnd(wnd, skinData, skinManager, section("EDIT"), dlgMode);
  }
  return nullptr;
}
