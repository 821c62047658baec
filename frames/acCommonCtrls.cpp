/*
 * Paints skinned looks for track bars, up-downs, status bars, tab controls and list view headers
 * into each adapter's cache bitmap, reading their layout through the controls' own messages. Each
 * PrepareCache sizes the cache, fills it with the parent's background (headers use their section
 * colour instead), paints the section, then the control's parts. It ends with Finish, or only
 * opaque alpha for headers. Four of the five painters raise FReading for the duration of the
 * paint. Each acWndProc records which part the left button went down on before ControlLookMessages
 * may consume the message, and passes everything else to TacMainWnd.
 */
#include "frames/acCommonCtrls.h"

#include "frames/acCtrlMath.h"
#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"
#include "paint/sSkinPaint.h"
#include "paint/sSkinPaintWin.h"

#include <algorithm>
#include <string>

#include <commctrl.h>

namespace {

// The pointer's place in the window's client area, when the window is the
// one under it (else none).
bool PointerIn(HWND wnd, TPoint& p) {
  POINT s{};
  // If GetCursorPos fails, or another window such as a child or an overlapping window is under the
  // pointer, nothing is hot.
  if (!GetCursorPos(&s) || WindowFromPoint(s) != wnd) return false;
  ScreenToClient(wnd, &s);
  p = Point(s.x, s.y);
  return true;
}

// Casting to short keeps the coordinates of a captured pointer left of or above the client area
// negative; for example, 0xFFFE becomes -2.
TPoint ClientPoint(LPARAM lp) { return Point(short(LOWORD(lp)), short(HIWORD(lp))); }

// A picture as the background of what is painted over it next (the
// painters read and write different bitmaps).
struct TUnder {
  // The snapshot holds the pixels as they were before the next part is painted, so that part
  // blends against them while it writes into the view.
  explicit TUnder(const TPixelView& view) : Bmp(view.Width, view.Height) {
    CopyRect32(TPixelView(Bmp), 0, 0, view, view.Bounds());
    Ci.Bmp = TPixelView(Bmp);
    Ci.Ready = true;
  }
  TBitmap32 Bmp;
  TCacheInfo Ci;
};

// The view is its own background, so a mask image blends over the pixels already in it.
TCacheInfo SelfInfo(const TPixelView& view) {
  TCacheInfo ci;
  ci.Bmp = view;
  ci.Ready = true;
  return ci;
}

TColor FontColorOf(const TsGeneralData* gd, int state) {
  if (!gd) return clWindowText;
  // A state above 0 (hot or pressed) takes the second Props entry; 0 takes the first.
  return ColorToRGB(gd->Props[state > 0 ? 1 : 0].FontColor.Color);
}

// A mask image of the link's section by name (-1: the skin has none).
int SectionMask(const TacMainWnd& a, const char* name) {
  // Without a manager or a valid skin index, -1 is returned before any lookup.
  if (!a.SkinManager || !a.Skin()->IsValidSkinIndex(a.SkinData->SkinIndex())) return -1;
  const int i = a.Skin()->GetMaskIndex(a.SkinData->SkinIndex(), a.SkinData->SkinSection(), name);
  return a.Skin()->IsValidImgIndex(i) ? i : -1;
}

// The mask image's state cell centred on r.
void DrawCentred(const TPixelView& view, const TsMaskData& md, const TRect& r, int state) {
  // The offset is integer-halved; for example, a 20-pixel rect and a 9-pixel image give Left + 5.
  DrawMaskImage(view, Point(r.Left + (r.Width() - ImageWidth(md)) / 2, r.Top + (r.Height() - ImageHeight(md)) / 2),
                state, SelfInfo(view), md, 1);
}

// The finishing touches every family shares: the disabled look, opaque pixels.
void Finish(TacMainWnd& a, const TPixelView& view, const TCacheInfo& ci) {
  // A clFuchsia fill colour is replaced by the button face colour for the disabled blend.
  if (!IsWindowEnabled(a.CtrlHandle))
    PaintDisabledLook(view, dkBlended, ci.FillColor == clFuchsia ? ColorToRGB(clBtnFace) : ci.FillColor, a.WndPos,
                      ci);
  // After every paint, alpha is forced to 255 over the whole view.
  SetAlpha32(view, view.Bounds(), 255);
}

// One extra character gives room for the terminator the control writes.
std::wstring Buffer(size_t len) { return std::wstring(len + 1, L'\0'); }

String Trimmed(std::wstring s) {
  // The string is cut at the first null, so the unused padding is not converted.
  s.resize(wcslen(s.c_str()));
  return WideToUtf8(s);
}

}  // namespace

// ---- track bars

bool TacTrackWnd::Vertical() const { return GetWindowLongW(CtrlHandle, GWL_STYLE) & TBS_VERT; }

TRect TacTrackWnd::ChannelRect() const {
  RECT r{};
  SendMessageW(CtrlHandle, TBM_GETCHANNELRECT, 0, LPARAM(&r));
  // The system answers a vertical bar's channel as if it lay across.
  if (Vertical() && r.right - r.left > r.bottom - r.top) return Rect(r.top, r.left, r.bottom, r.right);
  return Rect(r.left, r.top, r.right, r.bottom);
}

TRect TacTrackWnd::ThumbRect() const {
  RECT r{};
  SendMessageW(CtrlHandle, TBM_GETTHUMBRECT, 0, LPARAM(&r));
  return Rect(r.left, r.top, r.right, r.bottom);
}

std::vector<int> TacTrackWnd::TickPixels() const {
  std::vector<int> out;
  if (GetWindowLongW(CtrlHandle, GWL_STYLE) & TBS_NOTICKS) return out;
  // TBM_GETNUMTICS counts the first and last ticks, but TBM_GETTIC indexes only the count - 2
  // ticks between them. That is why the loop runs while i + 2 < count and the two ends are added
  // separately.
  const int count = int(SendMessageW(CtrlHandle, TBM_GETNUMTICS, 0, 0));
  const int min = int(SendMessageW(CtrlHandle, TBM_GETRANGEMIN, 0, 0));
  const int max = int(SendMessageW(CtrlHandle, TBM_GETRANGEMAX, 0, 0));
  // With fewer than two ticks or an empty range, there is nothing to spread.
  if (count < 2 || max <= min) return out;
  const TRect ch = ChannelRect(), th = ThumbRect();
  const bool vert = Vertical();
  const int len = vert ? th.Height() : th.Width();
  // The thumb's centre travels from channel start plus half the thumb to channel end minus the
  // other half. For example, a channel from 10 to 110 and an 11-pixel thumb give from 15 and to
  // 104.
  const int from = (vert ? ch.Top : ch.Left) + len / 2;
  const int to = (vert ? ch.Bottom : ch.Right) - (len - len / 2);
  out.push_back(TrackTickAt(min, min, max, from, to));
  for (int i = 0; i + 2 < count; ++i) {
    const int v = int(SendMessageW(CtrlHandle, TBM_GETTIC, WPARAM(i), 0));
    // A -1 answer from the control is skipped.
    if (v != -1) out.push_back(TrackTickAt(v, min, max, from, to));
  }
  out.push_back(TrackTickAt(max, min, max, from, to));
  return out;
}

int TacTrackWnd::ThumbState() const {
  if (!IsWindowEnabled(CtrlHandle)) return 0;
  // The pressed state holds only while the control still has the capture; otherwise the hover test
  // decides.
  if (FThumbPressed && GetCapture() == CtrlHandle) return 2;
  TPoint p;
  return PointerIn(CtrlHandle, p) && ThumbRect().Contains(p) ? 1 : 0;
}

void TacTrackWnd::PaintChannel(const TPixelView& view, const TCacheInfo& ci) {
  const TRect ch = IntersectRect(ChannelRect(), view.Bounds());
  if (ch.IsEmpty()) return;
  // The channel picture is drawn as a border around the clipped channel.
  if (const int mask = SectionMask(*this, "SLIDERCHANNEL"); mask >= 0) {
    DrawBorder(view, ch, true, 0, Skin()->ma[size_t(mask)], ci);
    return;
  }
  // Without a channel picture: a sunken strip like an edit's frame.
  const int edit = Skin()->GetSkinIndex("EDIT");
  if (Skin()->IsValidSkinIndex(edit))
    PaintSectionByIndex(edit, "EDIT", ci, 0, ch, Point(ch.Left, ch.Top), view, Skin());
  else
    FillRect32(view, ch, FontColorOf(SkinData->Section(), 0), 255);
}

void TacTrackWnd::PaintTicks(const TPixelView& view) {
  const std::vector<int> ticks = TickPixels();
  if (ticks.empty()) return;
  const LONG style = GetWindowLongW(CtrlHandle, GWL_STYLE);
  const bool vert = Vertical();
  // TBS_TOP shares its value with TBS_LEFT, so on a vertical bar it means the left side; TBS_BOTH
  // puts ticks on both sides.
  const bool both = style & TBS_BOTH, before = (style & TBS_TOP) != 0;
  const TRect th = ThumbRect();
  const int tickLen = Px(3);
  // The rows (columns) beside the thumb where ticks go.
  std::vector<int> rows;
  // The tick row starts one pixel past the thumb's bottom (or right) edge.
  if (both || !before) rows.push_back((vert ? th.Right : th.Bottom) + 1);
  // The tick row ends one pixel before the thumb's top (or left) edge.
  if (both || before) rows.push_back((vert ? th.Left : th.Top) - 1 - tickLen);
  const int mask = SectionMask(*this, vert ? "TICKVERT" : "TICKHORZ");
  const uint32_t pixel = ColorToPixel(FontColorOf(SkinData->Section(), 0), 255);
  for (int row : rows)
    for (int at : ticks) {
      const TRect r = vert ? Rect(row, at, row + tickLen, at + 1) : Rect(at, row, at + 1, row + tickLen);
      if (mask >= 0) {
        const TsMaskData& md = Skin()->ma[size_t(mask)];
        // The mask image's cell is centred across the tick's position.
        const TRect cell = vert ? Rect(row, at - ImageHeight(md) / 2, row + ImageWidth(md), at + 1)
                                : Rect(at - ImageWidth(md) / 2, row, at + 1, row + ImageHeight(md));
        DrawMaskImage(view, Point(cell.Left, cell.Top), 0, SelfInfo(view), md, 1);
        continue;
      }
      // Plain ticks are clipped, so the pixel loop never writes outside the view.
      const TRect c = IntersectRect(r, view.Bounds());
      for (int y = c.Top; y < c.Bottom; ++y)
        for (int x = c.Left; x < c.Right; ++x) view.At(x, y) = pixel;
    }
}

void TacTrackWnd::PaintThumb(const TPixelView& view, const TCacheInfo& ci) {
  const TRect th = IntersectRect(ThumbRect(), view.Bounds());
  if (th.IsEmpty()) return;
  const int state = ThumbState();
  if (const int mask = SectionMask(*this, "SLIDERMASK"); mask >= 0) {
    DrawCentred(view, Skin()->ma[size_t(mask)], th, state);
    return;
  }
  // Without a thumb picture: the scroll bars' thumb, else a button.
  for (const char* name : {Vertical() ? "SCROLLSLIDERV" : "SCROLLSLIDERH", "BUTTON"}) {
    const int index = Skin()->GetSkinIndex(name);
    if (!Skin()->IsValidSkinIndex(index)) continue;
    PaintSectionByIndex(index, name, ci, state, th, Point(th.Left, th.Top), view, Skin());
    return;
  }
  FillRect32(view, th, FontColorOf(SkinData->Section(), state), 255);
}

bool TacTrackWnd::PrepareCache() {
  TBitmap* cache = SizedCache();
  TCacheInfo ci;
  if (!cache || !SkinManager || !ParentCacheInfo(ci)) return false;
  ++FReading;
  const TPixelView view = PixelView(*cache);
  FillFromCacheInfo(view, ci, WndPos);
  if (SkinData->Section())
    PaintSection(SkinData, ci, true, 0, Rect(0, 0, WndSize.X, WndSize.Y), WndPos, cache, false);
  {
    // Each part gets a fresh snapshot, so the thumb blends over the channel and ticks painted
    // before it.
    TUnder under(view);
    PaintChannel(view, under.Ci);
  }
  PaintTicks(view);
  {
    TUnder under(view);
    PaintThumb(view, under.Ci);
  }
  Finish(*this, view, ci);
  --FReading;
  return true;
}

void TacTrackWnd::acWndProc(TMessage& m) {
  if (SkinActive() && !Destroyed) {
    // Whether the press landed on the thumb is recorded before the control moves the thumb or
    // ControlLookMessages can swallow the message.
    if (m.Msg == WM_LBUTTONDOWN) FThumbPressed = ThumbRect().Contains(ClientPoint(m.LParam));
    if (m.Msg == WM_LBUTTONUP) FThumbPressed = false;
    if (ControlLookMessages(m)) return;
  }
  TacMainWnd::acWndProc(m);
}

// ---- up-downs

bool TacSpinWnd::Horizontal() const { return GetWindowLongW(CtrlHandle, GWL_STYLE) & UDS_HORZ; }

int TacSpinWnd::HalfState(int half) const {
  if (!IsWindowEnabled(CtrlHandle)) return 0;
  if (FPressedHalf == half && GetCapture() == CtrlHandle) return 2;
  RECT cr{};
  GetClientRect(CtrlHandle, &cr);
  TPoint p;
  // Otherwise the half is hot only when the pointer is over it.
  return PointerIn(CtrlHandle, p) && SpinHalfAt(SpinHalves(cr.right, cr.bottom, Horizontal()), p) == half ? 1 : 0;
}

bool TacSpinWnd::PrepareCache() {
  TBitmap* cache = SizedCache();
  TCacheInfo ci;
  if (!cache || !SkinManager || !ParentCacheInfo(ci)) return false;
  const TPixelView view = PixelView(*cache);
  FillFromCacheInfo(view, ci, WndPos);
  const bool horz = Horizontal();
  const TacSpinHalves halves = SpinHalves(WndSize.X, WndSize.Y, horz);
  const TConstantSkinData& c = Skin()->ConstData;
  const int arrows[2] = {horz ? c.MaskArrowLeft : c.MaskArrowTop, horz ? c.MaskArrowRight : c.MaskArrowBottom};
  // One snapshot serves both halves and is taken before either half is painted.
  const TUnder under(view);
  for (int half = 0; half < 2; ++half) {
    const TRect r = half == 0 ? halves.First : halves.Second;
    if (r.IsEmpty()) continue;
    const int state = HalfState(half);
    if (SkinData->Section())
      PaintSectionByIndex(SkinData->SkinIndex(), SkinData->SkinSection(), under.Ci, state, r, Point(r.Left, r.Top),
                          view, Skin());
    if (Skin()->IsValidImgIndex(arrows[half])) {
      DrawCentred(view, Skin()->ma[size_t(arrows[half])], r, state);
      continue;
    }
    // Without arrow pictures: a small triangle in the font colour.
    const uint32_t pixel = ColorToPixel(FontColorOf(SkinData->Section(), state), 255);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    for (int i = 0; i < 3; ++i)
      for (int j = -i; j <= i; ++j) {
        // Row i of the triangle, its point towards the button's direction.
        const int along = half == 0 ? -1 + i : 1 - i;
        const int x = horz ? cx + along : cx + j, y = horz ? cy + j : cy + along;
        if (view.Bounds().Contains(Point(x, y))) view.At(x, y) = pixel;
      }
  }
  Finish(*this, view, ci);
  return true;
}

void TacSpinWnd::acWndProc(TMessage& m) {
  if (SkinActive() && !Destroyed) {
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) {
      RECT cr{};
      GetClientRect(CtrlHandle, &cr);
      // A double click presses a half just as a single press does.
      FPressedHalf = SpinHalfAt(SpinHalves(cr.right, cr.bottom, Horizontal()), ClientPoint(m.LParam));
    }
    if (m.Msg == WM_LBUTTONUP) FPressedHalf = -1;
    if (ControlLookMessages(m)) return;
  }
  TacMainWnd::acWndProc(m);
}

// ---- status bars

std::vector<TRect> TacStatusBarWnd::PanelRects() const {
  RECT cr{};
  GetClientRect(CtrlHandle, &cr);
  // The top margin is 2 pixels, or less on a bar shorter than that.
  const int top = std::min<int>(2, cr.bottom);
  if (SendMessageW(CtrlHandle, SB_ISSIMPLE, 0, 0)) return {Rect(0, top, cr.right, cr.bottom)};
  // The part count is clamped to 0..256, which bounds the buffer passed to the control.
  const int count = std::clamp(int(SendMessageW(CtrlHandle, SB_GETPARTS, 0, 0)), 0, 256);
  std::vector<int> rights(size_t(count), -1);
  if (count > 0) SendMessageW(CtrlHandle, SB_GETPARTS, WPARAM(count), LPARAM(rights.data()));
  int limit = 0;
  // With a size grip drawn, the limit is the grip image's left edge; otherwise it is 0.
  if ((GetWindowLongW(CtrlHandle, GWL_STYLE) & SBARS_SIZEGRIP) && SkinManager &&
      Skin()->IsValidImgIndex(Skin()->ConstData.GripRightBottom))
    limit = cr.right - ImageWidth(Skin()->ma[size_t(Skin()->ConstData.GripRightBottom)]);
  std::vector<TRect> panels = StatusPanelRects(rights, cr.right, cr.bottom, 2, limit);
  // Every panel starts at the same top margin.
  for (TRect& r : panels) r.Top = top;
  return panels;
}

bool TacStatusBarWnd::PrepareCache() {
  TBitmap* cache = SizedCache();
  TCacheInfo ci;
  if (!cache || !SkinManager || !ParentCacheInfo(ci)) return false;
  ++FReading;
  const TPixelView view = PixelView(*cache);
  const TRect all = Rect(0, 0, WndSize.X, WndSize.Y);
  FillFromCacheInfo(view, ci, WndPos);
  if (SkinData->Section()) PaintSection(SkinData, ci, true, 0, all, WndPos, cache, false);
  const bool simple = SendMessageW(CtrlHandle, SB_ISSIMPLE, 0, 0) != 0;
  const std::vector<TRect> panels = PanelRects();
  const TUnder under(view);
  for (size_t i = 0; i < panels.size(); ++i) {
    const TRect& r = panels[i];
    if (r.IsEmpty()) continue;
    if (SkinData->Section())
      PaintSectionByIndex(SkinData->SkinIndex(), SkinData->SkinSection(), under.Ci, 0, r, Point(r.Left, r.Top), view,
                          Skin());
    // In simple mode, the text is kept under SB_SIMPLEID and not under a part index.
    const WPARAM part = simple ? SB_SIMPLEID : WPARAM(i);
    const LRESULT lenType = SendMessageW(CtrlHandle, SB_GETTEXTLENGTHW, part, 0);
    // Owner-drawn parts are skipped; their text is left to the owner.
    if (HIWORD(lenType) & (SBT_OWNERDRAW >> 8)) continue;
    const size_t len = LOWORD(lenType);
    if (len == 0) continue;
    std::wstring text = Buffer(len);
    SendMessageW(CtrlHandle, SB_GETTEXTW, part, LPARAM(text.data()));
    // The text is inset 4 scaled pixels on each side; a panel too narrow for that gets no text.
    TRect tr = Rect(r.Left + Px(4), r.Top, r.Right - Px(4), r.Bottom);
    if (tr.IsEmpty()) continue;
    WriteTextEx(cache, Trimmed(text), IsWindowEnabled(CtrlHandle) != FALSE, false, SkinData,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX, tr, WindowFont());
  }
  const int grip = Skin()->ConstData.GripRightBottom;
  if ((GetWindowLongW(CtrlHandle, GWL_STYLE) & SBARS_SIZEGRIP) && Skin()->IsValidImgIndex(grip)) {
    const TsMaskData& md = Skin()->ma[size_t(grip)];
    DrawMaskImage(view, Point(WndSize.X - ImageWidth(md), WndSize.Y - ImageHeight(md)), 0, SelfInfo(view), md, 1);
  }
  Finish(*this, view, ci);
  --FReading;
  return true;
}

void TacStatusBarWnd::acWndProc(TMessage& m) {
  if (SkinActive() && !Destroyed && ControlLookMessages(m)) return;
  TacMainWnd::acWndProc(m);
}

// ---- tab controls

String TacTabControlWnd::TabSection() const {
  const LONG style = GetWindowLongW(CtrlHandle, GWL_STYLE);
  if (style & TCS_VERTICAL) return style & TCS_RIGHT ? "TABRIGHT" : "TABLEFT";
  return style & TCS_BOTTOM ? "TABBOTTOM" : "TABTOP";
}

int TacTabControlWnd::TabSkinIndex() const {
  if (!SkinManager) return -1;
  const int i = Skin()->GetSkinIndex(TabSection());
  // If the side's section is missing, TABTOP is used, which may itself be invalid, so callers
  // check the index again.
  return Skin()->IsValidSkinIndex(i) ? i : Skin()->GetSkinIndex("TABTOP");
}

TRect TacTabControlWnd::TabRect(int index) const {
  RECT r{};
  // A failed lookup gives an empty rect, which the painters skip.
  if (!SendMessageW(CtrlHandle, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r))) return TRect();
  TRect t = Rect(r.left, r.top, r.right, r.bottom);
  if (index != int(SendMessageW(CtrlHandle, TCM_GETCURSEL, 0, 0))) return t;
  // The selected tab stands out and reaches into the body.
  const LONG style = GetWindowLongW(CtrlHandle, GWL_STYLE);
  // The selected tab grows 2 pixels outward and sideways and 1 pixel toward the body, then is
  // clipped to the client area.
  if (style & TCS_VERTICAL)
    t = style & TCS_RIGHT ? Rect(t.Left - 1, t.Top - 2, t.Right + 2, t.Bottom + 2)
                          : Rect(t.Left - 2, t.Top - 2, t.Right + 1, t.Bottom + 2);
  else
    t = style & TCS_BOTTOM ? Rect(t.Left - 2, t.Top - 1, t.Right + 2, t.Bottom + 2)
                           : Rect(t.Left - 2, t.Top - 2, t.Right + 2, t.Bottom + 1);
  RECT cr{};
  GetClientRect(CtrlHandle, &cr);
  return IntersectRect(t, Rect(0, 0, cr.right, cr.bottom));
}

TRect TacTabControlWnd::BodyRect() const {
  RECT cr{};
  GetClientRect(CtrlHandle, &cr);
  TRect body = Rect(0, 0, cr.right, cr.bottom);
  const int count = int(SendMessageW(CtrlHandle, TCM_GETITEMCOUNT, 0, 0));
  const LONG style = GetWindowLongW(CtrlHandle, GWL_STYLE);
  // The body shrinks past every tab rect on the strip's side; for example, with top tabs, Top
  // becomes the lowest tab bottom.
  for (int i = 0; i < count; ++i) {
    RECT r{};
    if (!SendMessageW(CtrlHandle, TCM_GETITEMRECT, WPARAM(i), LPARAM(&r))) continue;
    if (style & TCS_VERTICAL) {
      if (style & TCS_RIGHT)
        body.Right = std::min<int>(body.Right, r.left);
      else
        body.Left = std::max<int>(body.Left, r.right);
    } else if (style & TCS_BOTTOM) {
      body.Bottom = std::min<int>(body.Bottom, r.top);
    } else {
      body.Top = std::max<int>(body.Top, r.bottom);
    }
  }
  // A strip that covers everything collapses the body to empty, not an inverted rect.
  if (body.Right < body.Left) body.Right = body.Left;
  if (body.Bottom < body.Top) body.Bottom = body.Top;
  return body;
}

int TacTabControlWnd::TabState(int index) const {
  // The selected tab is always in state 2, whether or not the control is enabled or the pointer is
  // over it.
  if (index == int(SendMessageW(CtrlHandle, TCM_GETCURSEL, 0, 0))) return 2;
  TPoint p;
  if (!IsWindowEnabled(CtrlHandle) || !PointerIn(CtrlHandle, p)) return 0;
  RECT r{};
  if (!SendMessageW(CtrlHandle, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r))) return 0;
  return Rect(r.left, r.top, r.right, r.bottom).Contains(p) ? 1 : 0;
}

bool TacTabControlWnd::PrepareCache() {
  TBitmap* cache = SizedCache();
  TCacheInfo ci;
  if (!cache || !SkinManager || !ParentCacheInfo(ci)) return false;
  ++FReading;
  const TPixelView view = PixelView(*cache);
  FillFromCacheInfo(view, ci, WndPos);
  const TRect body = BodyRect();
  // The body is painted with its place in the window, WndPos plus its corner, as the section's
  // offset.
  if (SkinData->Section() && !body.IsEmpty())
    PaintSectionByIndex(SkinData->SkinIndex(), SkinData->SkinSection(), ci, 0, body,
                        Point(WndPos.X + body.Left, WndPos.Y + body.Top), view, Skin(), SkinData->Texture(),
                        SkinData->HotTexture());
  const int tab = TabSkinIndex();
  const String tabName = Skin()->IsValidSkinIndex(tab) ? Skin()->gd[size_t(tab)].ClassName : String();
  const int count = int(SendMessageW(CtrlHandle, TCM_GETITEMCOUNT, 0, 0));
  const int selected = int(SendMessageW(CtrlHandle, TCM_GETCURSEL, 0, 0));
  const TUnder under(view);
  auto paintTab = [&](int i) {
    const TRect r = TabRect(i);
    if (r.IsEmpty()) return;
    const int state = TabState(i);
    if (Skin()->IsValidSkinIndex(tab))
      PaintSectionByIndex(tab, tabName, under.Ci, state, r, Point(r.Left, r.Top), view, Skin());
    wchar_t text[256] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = int(std::size(text));
    if (!SendMessageW(CtrlHandle, TCM_GETITEMW, WPARAM(i), LPARAM(&item)) || !text[0]) return;
    text[std::size(text) - 1] = 0;
    // Only a caption copied into text is read; an answer pointing elsewhere leaves it empty and
    // skipped.
    const String caption = WideToUtf8(item.pszText == text ? std::wstring(text) : std::wstring());
    if (caption.empty()) return;
    TRect tr = Rect(r.Left + Px(2), r.Top, r.Right - Px(2), r.Bottom);
    WriteTextByIndex(cache, caption, IsWindowEnabled(CtrlHandle) != FALSE, Skin(), state,
                     Skin()->IsValidSkinIndex(tab) ? tab : SkinData->SkinIndex(),
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX, tr, WindowFont());
  };
  // The selected tab is painted last, so its enlarged rect covers its neighbours.
  for (int i = 0; i < count; ++i)
    if (i != selected) paintTab(i);
  if (selected >= 0 && selected < count) paintTab(selected);
  Finish(*this, view, ci);
  --FReading;
  return true;
}

void TacTabControlWnd::acWndProc(TMessage& m) {
  if (SkinActive() && !Destroyed && ControlLookMessages(m)) return;
  TacMainWnd::acWndProc(m);
}

// ---- list view headers

int TacHeaderWnd::ItemCount() const { return std::max(0, int(SendMessageW(CtrlHandle, HDM_GETITEMCOUNT, 0, 0))); }

TRect TacHeaderWnd::ItemRect(int index) const {
  RECT r{};
  if (!SendMessageW(CtrlHandle, HDM_GETITEMRECT, WPARAM(index), LPARAM(&r))) return TRect();
  return Rect(r.left, r.top, r.right, r.bottom);
}

int TacHeaderWnd::ItemState(int index) const {
  if (!IsWindowEnabled(CtrlHandle)) return 0;
  // The pressed state holds only while the control still has the capture.
  if (FPressedItem == index && GetCapture() == CtrlHandle) return 2;
  TPoint p;
  return PointerIn(CtrlHandle, p) && ItemRect(index).Contains(p) ? 1 : 0;
}

bool TacHeaderWnd::PrepareCache() {
  TBitmap* cache = SizedCache();
  const TsGeneralData* gd = SkinData->Section();
  if (!cache || !SkinManager || !gd) return false;
  ++FReading;
  const TPixelView view = PixelView(*cache);
  // The header lies over the list's own background: the section's colour.
  TCacheInfo ci;
  ci.FillColor = ColorToRGB(gd->Color);
  FillRect32(view, view.Bounds(), ci.FillColor, 255);
  const int count = ItemCount();
  int right = 0;
  for (int i = 0; i < count; ++i) {
    const TRect r = IntersectRect(ItemRect(i), view.Bounds());
    if (r.IsEmpty()) continue;
    right = std::max(right, r.Right);
    const int state = ItemState(i);
    PaintSectionByIndex(SkinData->SkinIndex(), SkinData->SkinSection(), ci, state, r, Point(r.Left, r.Top), view,
                        Skin());
    wchar_t text[256] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = text;
    item.cchTextMax = int(std::size(text));
    // A failed query, a text pointer moved away from the buffer, or an empty caption skips the
    // text but keeps the painted item.
    if (!SendMessageW(CtrlHandle, HDM_GETITEMW, WPARAM(i), LPARAM(&item)) || item.pszText != text || !text[0]) continue;
    text[std::size(text) - 1] = 0;
    // The item's alignment picks the text flag; for example, HDF_CENTER gives DT_CENTER, and
    // anything else falls back to DT_LEFT.
    const int align = item.fmt & HDF_JUSTIFYMASK;
    const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX |
                       (align == HDF_RIGHT ? DT_RIGHT : align == HDF_CENTER ? DT_CENTER : DT_LEFT);
    TRect tr = Rect(r.Left + Px(6), r.Top, r.Right - Px(6), r.Bottom);
    if (!tr.IsEmpty())
      WriteTextEx(cache, WideToUtf8(std::wstring(text)), IsWindowEnabled(CtrlHandle) != FALSE, state != 0, SkinData,
                  flags, tr, WindowFont());
  }
  // The strip to the right of the last item is painted as a plain item, so it matches the items
  // beside it.
  if (right < WndSize.X) {
    const TRect rest = Rect(right, 0, WndSize.X, WndSize.Y);
    PaintSectionByIndex(SkinData->SkinIndex(), SkinData->SkinSection(), ci, 0, rest, Point(rest.Left, rest.Top), view,
                        Skin());
  }
  SetAlpha32(view, view.Bounds(), 255);
  --FReading;
  return true;
}

void TacHeaderWnd::acWndProc(TMessage& m) {
  if (SkinActive() && !Destroyed) {
    if (m.Msg == WM_LBUTTONDOWN) {
      FPressedItem = -1;
      const TPoint p = ClientPoint(m.LParam);
      // The last item containing the point wins; -1 stays when none does.
      for (int i = 0, n = ItemCount(); i < n; ++i)
        if (ItemRect(i).Contains(p)) FPressedItem = i;
    }
    if (m.Msg == WM_LBUTTONUP) FPressedItem = -1;
    if (ControlLookMessages(m)) return;
  }
  TacMainWnd::acWndProc(m);
}

TacMainWnd* CreateHeaderAdapter(HWND wnd, TsSkinManager* skinManager, bool dlgMode) {
  // No control object is passed; the adapter works from the handle alone.
  return new TacHeaderWnd(wnd, nullptr, skinManager, "COLHEADER", dlgMode);
}
