// Skinned scroll bars on real windows, driven by real input: a list box of
// 200 items and a memo of 200 long lines on a skinned form, hit codes, arrow
// clicks and repeats, thumb dragging, the skin commands around a scroll,
// windows too small for a bar, and the system's bars never showing.
#include "frames/acEngineHooks.h"
#include "frames/acScrollWnd.h"
#include "frames/sSkinProvider.h"
#include "paint/sGraphUtils.h"
#include "framework/StdCtrls.h"
#include "framework/WinUtils.h"
#include "tests/framework/TestSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The window's rectangle in screen coordinates, as the framework's TRect.
TRect WndRect(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return Rect(r.left, r.top, r.right, r.bottom);
}

// Integer midpoint, rounded down.
TPoint Centre(const TRect& r) { return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

// Sends real mouse input, then pumps 40 ms so the move's messages are handled before the test
// checks state.
void MoveMouse(TPoint p) {
  SendMouseInput(MOUSEEVENTF_MOVE, p);
  Pump(40);
}

// With pumpMs 0 the next input follows the press with no pause, as in a quick click; the default
// lets the press take effect first.
void Button(bool down, int pumpMs = 40) {
  SendMouseInput(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
  Pump(pumpMs);
}

// WM_NCHITTEST takes screen coordinates packed into lParam, as the system's own hit test does.
int Hit(HWND wnd, TPoint screen) { return int(SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(screen.X, screen.Y))); }
int TopIndex(HWND list) { return int(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); }

// What the window shows at a window point, as 0x00BBGGRR.
COLORREF WindowPixel(HWND wnd, TPoint p) {
  HDC dc = GetWindowDC(wnd);
  const COLORREF c = GetPixel(dc, p.X, p.Y);
  ReleaseDC(wnd, dc);
  return c;
}

// Records the skin commands and scroll codes that reach the window below
// the adapter, in order: "b" begin, "e" end, "s<code>" a scroll message.
struct TRecorder {
  // Static so the plain window procedure can reach it; SetUp clears it before each test.
  static inline std::vector<std::string> Seen;
  static inline WNDPROC Old = nullptr;
  // Records the message, then passes every message on to the procedure it replaced.
  static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // The skin command is carried in the high word of wParam.
    if (msg == SM_SKINCMD && HIWORD(wp) == SKC_BEGINSCROLL) Seen.push_back("b");
    if (msg == SM_SKINCMD && HIWORD(wp) == SKC_ENDSCROLL) Seen.push_back("e");
    // The low word is the scroll code, recorded for example as "s1" for SB_LINEDOWN.
    if (msg == WM_VSCROLL || msg == WM_HSCROLL) Seen.push_back("s" + std::to_string(LOWORD(wp)));
    return CallWindowProcW(Old, w, msg, wp, lp);
  }
};

class Scroll : public testing::Test {
protected:
  // Built once for the whole suite: every test shares the form, the three windows and their
  // adapters, so each test must leave them as it found them.
  static void SetUpTestSuite() {
    InstallSkinEngineHooks();
    Manager = NewBuiltInSkinManager();
    Manager->Effects.AllowGlowing = false;
    Form = new TForm(nullptr);
    Form->SetBounds(60, 60, 470, 330);
    Form->SetCaption("Scroll bars");
    Provider = new TsSkinProvider(Form);
    Form->Show();
    // The form must be in front for the real mouse input to reach its windows.
    SetForegroundWindow(Form->Handle());
    Pump(200);
    // The system's bar width, used as the expected bar thickness and for arrow positions.
    S = GetSystemMetrics(SM_CXVSCROLL);
    // LBS_NOINTEGRALHEIGHT keeps the list exactly 170 pixels high, instead of rounding it to whole
    // items.
    List = CreateWindowExW(WS_EX_CLIENTEDGE, L"listbox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                           10, 10, 200, 170, Form->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    for (int i = 1; i <= 200; ++i)
      SendMessageW(List, LB_ADDSTRING, 0, LPARAM(ToWide("Item " + std::to_string(i)).c_str()));
    // Subclassed before the adapter attaches, so the adapter's procedure wraps the recorder, which
    // then sees only what the adapter passes down.
    TRecorder::Old = WNDPROC(SetWindowLongPtrW(List, GWLP_WNDPROC, LONG_PTR(&TRecorder::Proc)));
    Memo = CreateWindowExW(WS_EX_CLIENTEDGE, L"edit", L"",
                           WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL |
                               ES_AUTOVSCROLL,
                           230, 10, 200, 170, Form->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    std::string text;
    for (int i = 1; i <= 200; ++i)
      text += "Line " + std::to_string(i) + ": a line much wider than the memo that shows it, to scroll sideways\r\n";
    SetWindowTextW(Memo, ToWide(text).c_str());
    // S - 2 pixels wide: narrower than a bar, for the test that expects none.
    Narrow = CreateWindowExW(WS_EX_CLIENTEDGE, L"listbox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                             10, 200, S - 2, 80, Form->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    for (int i = 1; i <= 50; ++i) SendMessageW(Narrow, LB_ADDSTRING, 0, LPARAM(L"Narrow"));
    ListSW.reset(Adapt(TacScrollKind::ListBox, List));
    MemoSW.reset(Adapt(TacScrollKind::Edit, Memo));
    NarrowSW.reset(Adapt(TacScrollKind::ListBox, Narrow));
    Pump(100);
  }
  // The adapters go first, while their windows still exist; deleting the form then takes its child
  // windows with it.
  static void TearDownTestSuite() {
    ListSW.reset();
    MemoSW.reset();
    NarrowSW.reset();
    delete Form;
    delete Manager;
  }
  // EXPECT rather than ASSERT because gtest's ASSERT cannot return a value; on failure the
  // pointer, perhaps null, is still returned.
  static TacScrollWnd* Adapt(TacScrollKind kind, HWND wnd) {
    auto* a = dynamic_cast<TacScrollWnd*>(CreateScrollAdapter(kind, wnd, nullptr, Manager, String(), false));
    EXPECT_NE(a, nullptr);
    EXPECT_TRUE(a && a->Attach());
    return a;
  }
  // Each test starts with the list at its top, the pointer at (5, 5) away from every bar, and an
  // empty record.
  void SetUp() override {
    SetForegroundWindow(Form->Handle());
    SendMessageW(List, LB_SETTOPINDEX, 0, 0);
    MoveMouse(Point(5, 5));
    TRecorder::Seen.clear();
    Pump(60);
  }
  // Screen rectangles of a bar and of its arrows.
  static TRect ScreenBar(TacScrollWnd* a, int kind) {
    // Frame().Bar gives the bar in window coordinates; adding the window's screen origin makes it
    // a screen rectangle.
    const TRect w = WndRect(a->CtrlHandle);
    return OffsetRect(a->Frame().Bar(kind), w.Left, w.Top);
  }
  // The centre of the last S pixels of the vertical bar: with a bar bottom at 400 and S at 17 that
  // is y 392.
  static TPoint DownArrow(TacScrollWnd* a) {
    const TRect b = ScreenBar(a, sbVert);
    return Point((b.Left + b.Right) / 2, b.Bottom - S / 2);
  }
  static inline TsSkinManager* Manager = nullptr;
  static inline TForm* Form = nullptr;
  static inline TsSkinProvider* Provider = nullptr;
  static inline HWND List = nullptr, Memo = nullptr, Narrow = nullptr;
  static inline std::unique_ptr<TacScrollWnd> ListSW, MemoSW, NarrowSW;
  static inline int S = 0;
};

TEST_F(Scroll, BarsTakeTheSystemsRoomAndAnswerTheirHitCodes) {
  RECT client{};
  GetClientRect(List, &client);
  const TRect w = WndRect(List);
  EXPECT_TRUE(ListSW->sBarVert.fScrollVisible);
  EXPECT_FALSE(ListSW->sBarHorz.fScrollVisible);
  // The skinned bar takes the same room as the system's: the client width is the window width less
  // both edges and one bar.
  EXPECT_EQ(client.right, w.Width() - ListSW->cxLeftEdge - ListSW->cxRightEdge - S);
  EXPECT_EQ(Hit(List, Centre(ScreenBar(ListSW.get(), sbVert))), HTVSCROLL);
  EXPECT_EQ(Hit(List, DownArrow(ListSW.get())), HTVSCROLL);
  EXPECT_EQ(Hit(List, Point(w.Left + 40, w.Top + 40)), HTCLIENT);
  // The memo has both bars and the corner box between them, away from the grip.
  EXPECT_TRUE(MemoSW->sBarHorz.fScrollVisible && MemoSW->sBarVert.fScrollVisible);
  EXPECT_EQ(Hit(Memo, Centre(ScreenBar(MemoSW.get(), sbHorz))), HTHSCROLL);
  EXPECT_EQ(Hit(Memo, Centre(ScreenBar(MemoSW.get(), sbVert))), HTVSCROLL);
  const TRect m = WndRect(Memo);
  // Away from the form's corner, the box between the memo's bars must not answer as a sizing grip.
  EXPECT_NE(Hit(Memo, Point(m.Right - MemoSW->cxRightEdge - 2, m.Bottom - MemoSW->cyBottomEdge - 2)),
            HTBOTTOMRIGHT);
}

TEST_F(Scroll, CornerAtTheFormsBottomRightIsTheGrip) {
  RECT fc{};
  GetClientRect(Form->Handle(), &fc);
  const TRect old = WndRect(Memo);
  // Turns the memo's old screen position into form client coordinates so it can be put back
  // afterwards.
  POINT o{old.Left, old.Top};
  ScreenToClient(Form->Handle(), &o);
  // Moves the memo flush with the form's client bottom-right, keeping its size, which is where the
  // box becomes the grip.
  SetWindowPos(Memo, nullptr, fc.right - old.Width(), fc.bottom - old.Height(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Pump(60);
  const TRect m = WndRect(Memo);
  EXPECT_TRUE(MemoSW->AtGripPosition());
  EXPECT_EQ(Hit(Memo, Point(m.Right - MemoSW->cxRightEdge - 2, m.Bottom - MemoSW->cyBottomEdge - 2)), HTBOTTOMRIGHT);
  SetWindowPos(Memo, nullptr, o.x, o.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Pump(60);
  EXPECT_FALSE(MemoSW->AtGripPosition());
}

TEST_F(Scroll, WindowNarrowerThanTheBarHasNone) {
  RECT client{};
  GetClientRect(Narrow, &client);
  EXPECT_FALSE(NarrowSW->sBarVert.fScrollVisible);
  // With no bar, the client area fills the whole width inside the edges.
  EXPECT_EQ(client.right, WndRect(Narrow).Width() - NarrowSW->cxLeftEdge - NarrowSW->cxRightEdge);
  const TRect w = WndRect(Narrow);
  // Every column of the window at one height is tried, so no point may answer as the bar.
  for (int x = w.Left; x < w.Right; ++x) EXPECT_NE(Hit(Narrow, Point(x, w.Top + 40)), HTVSCROLL) << x;
}

TEST_F(Scroll, OneClickOnTheDownArrowScrollsOneLineBetweenSkinCommands) {
  // The pointer is moved before the record is cleared, so only the click's own messages are
  // recorded.
  MoveMouse(DownArrow(ListSW.get()));
  TRecorder::Seen.clear();
  Button(true, 0);
  Button(false);
  EXPECT_EQ(TopIndex(List), 1);
  // Both the press and the release are wrapped in begin and end commands: the press sends
  // SB_LINEDOWN and the release SB_ENDSCROLL.
  const std::vector<std::string> expected = {"b", "s" + std::to_string(SB_LINEDOWN), "e",
                                             "b", "s" + std::to_string(SB_ENDSCROLL), "e"};
  EXPECT_EQ(TRecorder::Seen, expected);
  EXPECT_EQ(ScrollTracking().PressedWnd, nullptr);
}

TEST_F(Scroll, HoldingTheArrowRepeatsAndStopsOffIt) {
  MoveMouse(DownArrow(ListSW.get()));
  Button(true, 0);
  Pump(200);
  EXPECT_EQ(TopIndex(List), 1);  // once at once, nothing before 300 ms
  EXPECT_EQ(ScrollTracking().PressedPart, sbpArrowAfter);
  EXPECT_TRUE(ScrollTracking().PressedShown);
  Pump(500);
  const int held = TopIndex(List);
  // By the stated timings, 700 ms of holding gives the first step plus about 7 repeats; the check
  // asks only for 4.
  EXPECT_GE(held, 4);  // 300 ms, then every 55 ms
  // Off the arrow: shown released, no repeats; back on it: repeating again.
  MoveMouse(Centre(WndRect(List)));
  EXPECT_FALSE(ScrollTracking().PressedShown);
  const int off = TopIndex(List);
  Pump(300);
  EXPECT_EQ(TopIndex(List), off);
  MoveMouse(DownArrow(ListSW.get()));
  Pump(300);
  EXPECT_GT(TopIndex(List), off);
  Button(false);
  const int released = TopIndex(List);
  Pump(200);
  EXPECT_EQ(TopIndex(List), released);
  EXPECT_EQ(ScrollTracking().PressedPart, sbpNone);
}

TEST_F(Scroll, DraggingTheThumbPastTheEndReachesTheLastItem) {
  const TRect bar = ScreenBar(ListSW.get(), sbVert);
  // Refreshes the bar's scroll data, so CalcThumb places the thumb where the adapter draws it.
  ListSW->sBarVert.ReadInfo();
  const TacThumb t = CalcThumb(bar.Height(), ListSW->ArrowLength(ListSW->sBarVert), ListSW->sBarVert.Data(),
                               acMinThumbSize, true);
  // The thumb's centre, in screen coordinates.
  const TPoint grab = Point((bar.Left + bar.Right) / 2, bar.Top + t.Start + t.Size / 2);
  MoveMouse(grab);
  Button(true);
  EXPECT_TRUE(ListSW->fThumbTracking);
  MoveMouse(Point(grab.X, grab.Y + 40));
  const int during = TopIndex(List);
  EXPECT_GT(during, 0);  // SB_THUMBTRACK scrolls while dragging
  // Far below the bar's end, the position must stop at the last one, not run past it.
  MoveMouse(Point(grab.X, bar.Bottom + 300));
  Button(false);
  EXPECT_FALSE(ListSW->fThumbTracking);
  RECT client{}, last{};
  GetClientRect(List, &client);
  SendMessageW(List, LB_GETITEMRECT, 199, LPARAM(&last));
  EXPECT_GE(last.top, 0);
  // The last item lies wholly inside the client area, so the list is scrolled to its end.
  EXPECT_LE(last.bottom, client.bottom);  // "Item 200" shows
  wchar_t text[32] = {};
  SendMessageW(List, LB_GETTEXT, 199, LPARAM(text));
  EXPECT_EQ(FromWide(text), "Item 200");
  ListSW->sBarVert.ReadInfo();
  EXPECT_EQ(ListSW->sBarVert.ScrollInfo.nPos, ListSW->sBarVert.Data().LastPos());
  // Back past the start.
  MoveMouse(Point(grab.X, bar.Bottom - S - 4));
  Button(true);
  MoveMouse(Point(grab.X, bar.Top - 300));
  Button(false);
  EXPECT_EQ(TopIndex(List), 0);
}

TEST_F(Scroll, MemoScrollsSidewaysByItsHorizontalBarClickedHeldAndDragged) {
  // Both calls reset the memo to its left end, so the first arrow click starts from position 0.
  SetScrollPos(Memo, SB_HORZ, 0, TRUE);
  SendMessageW(Memo, WM_HSCROLL, SB_LEFT, 0);
  const TRect bar = ScreenBar(MemoSW.get(), sbHorz);
  EXPECT_EQ(Hit(Memo, Centre(bar)), HTHSCROLL);
  // The centre of the right arrow, the last S pixels of the horizontal bar.
  MoveMouse(Point(bar.Right - S / 2, (bar.Top + bar.Bottom) / 2));
  Button(true, 0);
  Button(false);
  const int once = GetScrollPos(Memo, SB_HORZ);
  EXPECT_GT(once, 0);
  // Held, it repeats.
  Button(true, 0);
  Pump(600);
  Button(false);
  // Held for 600 ms, it must move more than twice as far as the single click did.
  EXPECT_GT(GetScrollPos(Memo, SB_HORZ), 2 * once);
  // The thumb dragged past the right end reaches the last position.
  MemoSW->sBarHorz.ReadInfo();
  const TacThumb t = CalcThumb(bar.Width(), MemoSW->ArrowLength(MemoSW->sBarHorz), MemoSW->sBarHorz.Data(),
                               acMinThumbSize, true);
  const TPoint grab = Point(bar.Left + t.Start + t.Size / 2, (bar.Top + bar.Bottom) / 2);
  MoveMouse(grab);
  Button(true);
  MoveMouse(Point(bar.Right + 300, grab.Y));
  Button(false);
  MemoSW->sBarHorz.ReadInfo();
  // Dragged far past the right end, the thumb must land exactly on the last position.
  EXPECT_EQ(GetScrollPos(Memo, SB_HORZ), MemoSW->sBarHorz.Data().LastPos());
  SendMessageW(Memo, WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(GetScrollPos(Memo, SB_HORZ), 0);
}

TEST_F(Scroll, HoveredArrowIsPaintedHot) {
  const TPoint down = DownArrow(ListSW.get());
  const TRect w = WndRect(List);
  // In window coordinates, two pixels below the top of the down arrow, clear of the glyph at its
  // centre.
  const TPoint at = Point(down.X - w.Left, down.Y - w.Top - S / 2 + 2);  // inside the arrow, off its glyph
  const COLORREF normal = WindowPixel(List, at);
  MoveMouse(down);
  Pump(80);
  EXPECT_EQ(ScrollTracking().HoverWnd, List);
  EXPECT_EQ(ScrollTracking().HoverPart, sbpArrowAfter);
  EXPECT_NE(WindowPixel(List, at), normal);
  // The form's centre is off every bar, so the hover state must clear and the arrow go back to its
  // normal colour.
  MoveMouse(Centre(WndRect(Form->Handle())));
  Pump(80);
  EXPECT_EQ(ScrollTracking().HoverWnd, nullptr);
  EXPECT_EQ(WindowPixel(List, at), normal);
}

// The list box's own scrolling (keys) and a program setting its scroll data
// directly: the window shows the skinned bar for the new data, not the
// system's bar nor the old thumb.
TEST_F(Scroll, BarFollowsTheWindowsOwnScrolling) {
  // Paints the bar from the window's current scroll data into a bitmap and counts every on-screen
  // pixel that differs from it; any difference fails.
  auto shows = [](const char* when) {
    SCOPED_TRACE(when);
    const TRect bar = ListSW->Frame().VertBar();
    ListSW->sBarVert.ReadInfo();
    TBitmap32 expected(bar.Width(), bar.Height());
    // The background under the bar is looked up from the window's cache and then moved to the
    // bar's place in the parent.
    TCacheInfo ci;  // the form's background under the bar
    GetWindowCacheInfo(List, ci);
    // Refreshes WndPos before it is used in the offset below.
    ListSW->UpdateGeometry();
    ci.X += ListSW->WndPos.X + bar.Left, ci.Y += ListSW->WndPos.Y + bar.Top;
    ASSERT_TRUE(PaintScrollBar(*Manager, ListSW->BarLook(ListSW->sBarVert, bar.Height()), TPixelView(expected), ci));
    HDC dc = GetWindowDC(List);
    int differ = 0;
    for (int y = 0; y < bar.Height(); ++y)
      for (int x = 0; x < bar.Width(); ++x) {
        const uint32_t px = expected.Pixel(x, y);
        // The bitmap's pixels are 0x00RRGGBB and GetPixel returns 0x00BBGGRR, so the channels are
        // swapped before comparing.
        differ += GetPixel(dc, bar.Left + x, bar.Top + y) != RGB((px >> 16) & 255, (px >> 8) & 255, px & 255);
      }
    ReleaseDC(List, dc);
    EXPECT_EQ(differ, 0);
  };
  SetFocus(List);
  // Five Page Down presses are the list's own scrolling; the assertion makes sure they really
  // moved it before the bar is checked.
  for (int i = 0; i < 5; ++i) SendKey(VK_NEXT);
  Pump(100);
  ASSERT_GT(TopIndex(List), 20);
  shows("after keys");
  // One wheel notch up, another way the list scrolls by itself.
  SendMessageW(List, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(100, 100));
  Pump(60);
  shows("after the wheel");
}

TEST_F(Scroll, DetachingGivesTheSystemsBarsBack) {
  HWND extra = CreateWindowExW(WS_EX_CLIENTEDGE, L"listbox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 200, 120, 80,
                               Form->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  for (int i = 0; i < 30; ++i) SendMessageW(extra, LB_ADDSTRING, 0, LPARAM(L"x"));
  RECT before{};
  GetClientRect(extra, &before);
  {
    // Leaving the block destroys the adapter, which detaches it from the window.
    std::unique_ptr<TacScrollWnd> a(Adapt(TacScrollKind::ListBox, extra));
    RECT skinned{};
    GetClientRect(extra, &skinned);
    EXPECT_EQ(skinned.right, before.right);  // the same room, now ours
    EXPECT_TRUE(a->sBarVert.fScrollVisible);
  }
  RECT after{};
  GetClientRect(extra, &after);
  EXPECT_EQ(after.right, before.right);
  // After detaching, the window again has its system bar style and no adapter.
  EXPECT_NE(GetWindowLongPtrW(extra, GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(TacMainWnd::AdapterOf(extra), nullptr);
  DestroyWindow(extra);
}

}  // namespace

namespace {

TEST_F(Scroll, LeftScrollBarSitsAtTheLeftEdge) {
  HWND left = CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_LEFTSCROLLBAR, L"listbox", L"",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 40, 200, 120, 80,
                              Form->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  for (int i = 0; i < 30; ++i) SendMessageW(left, LB_ADDSTRING, 0, LPARAM(L"left"));
  std::unique_ptr<TacScrollWnd> a(Adapt(TacScrollKind::ListBox, left));
  const TRect w = WndRect(left);
  EXPECT_TRUE(a->fLeftScrollbar);
  // The left bar starts just inside the left edge.
  EXPECT_EQ(a->Frame().VertBar().Left, a->cxLeftEdge);
  EXPECT_EQ(Hit(left, Point(w.Left + a->cxLeftEdge + S / 2, w.Top + 40)), HTVSCROLL);
  // The right side, where a bar would normally be, is plain client area.
  EXPECT_EQ(Hit(left, Point(w.Right - a->cxRightEdge - S / 2, w.Top + 40)), HTCLIENT);
  a.reset();
  DestroyWindow(left);
}

// A stand-alone scroll-bar control is painted whole from the bar sections
// and follows the data the program sets.
TEST_F(Scroll, ScrollBarControlPaintsFromTheBarSections) {
  HWND sb = CreateWindowExW(0, L"scrollbar", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_VERT, 180, 200, S, 100,
                            Form->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  // Positions 0 to 99 with a page of 10, starting at 0, so the thumb is at the top of the track.
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 99, 10, 0, 0};
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  std::unique_ptr<TacMainWnd> a(CreateScrollAdapter(TacScrollKind::ScrollBar, sb, nullptr, Manager, String(), false));
  ASSERT_TRUE(a && a->Attach());
  auto* c = dynamic_cast<TacSBWnd*>(a.get());
  ASSERT_NE(c, nullptr);
  // The adapter removes the tab stop style from the control.
  EXPECT_EQ(GetWindowLongPtrW(sb, GWL_STYLE) & WS_TABSTOP, 0);
  UpdateWindow(sb);
  Pump(60);
  const TsGeneralData& track = Manager->gd[size_t(Manager->ConstData.IndexScrollBar2V)];
  // The section colour is stored in the same 0x00BBGGRR order as a COLORREF, so the rebuilt value
  // equals it.
  const COLORREF expected = RGB(track.Color & 255, (track.Color >> 8) & 255, (track.Color >> 16) & 255);
  // With the thumb at the top, a point 80 pixels down lies on the track after the thumb.
  EXPECT_EQ(WindowPixel(sb, Point(S / 2, 80)), expected);  // the track after the thumb
  const int thumbTop = c->FSliderRect.Top;
  si.fMask = SIF_POS;
  si.nPos = 80;
  // Moving to 80 of 99 must push the thumb down and update the adapter's copy of the data.
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  Pump(60);
  EXPECT_EQ(c->FSI.nPos, 80);
  EXPECT_GT(c->FSliderRect.Top, thumbTop);
  a.reset();
  DestroyWindow(sb);
}

TEST_F(Scroll, ComboBoxListGetsSkinnedBars) {
  HWND combo = CreateWindowExW(0, L"combobox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 240, 200,
                               150, 200, Form->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  for (int i = 1; i <= 40; ++i)
    SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(ToWide("Choice " + std::to_string(i)).c_str()));
  std::unique_ptr<TacMainWnd> a(CreateScrollAdapter(TacScrollKind::ComboBox, combo, nullptr, Manager, String(), false));
  ASSERT_TRUE(a && a->Attach());
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  // The combo box's drop-down list window gets its own adapter of the edit kind.
  EXPECT_NE(dynamic_cast<TacEditWnd*>(TacMainWnd::AdapterOf(info.hwndList)), nullptr);
  // Its list takes the combo box section's border and colours.
  auto* list = dynamic_cast<TacEditWnd*>(TacMainWnd::AdapterOf(info.hwndList));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->SkinData->SkinIndex(), Manager->GetSkinIndex("COMBOBOX"));
  const TsGeneralData& gd = Manager->gd[size_t(a->SkinData->SkinIndex())];
  HDC dc = GetDC(info.hwndList);
  // The adapter answers with a brush and sets the colours from the combo box section: the first
  // state's font colour and the section colour.
  EXPECT_NE(SendMessageW(combo, WM_CTLCOLORLISTBOX, WPARAM(dc), LPARAM(info.hwndList)), 0);
  EXPECT_EQ(GetTextColor(dc), ColorToRGB(gd.Props[0].FontColor.Color));
  EXPECT_EQ(GetBkColor(dc), ColorToRGB(gd.Color));
  ReleaseDC(info.hwndList, dc);
  // The combo box itself keeps no room for bars.
  RECT client{};
  GetClientRect(combo, &client);
  // The client area is as wide as the window, so no room is set aside for bars.
  EXPECT_EQ(client.right, WndRect(combo).Width());
  a.reset();
  // Resetting the combo box's adapter also removes the one on its list.
  EXPECT_EQ(TacMainWnd::AdapterOf(info.hwndList), nullptr);
  DestroyWindow(combo);
}

// The button shows the skin's arrow: normal, hot under the pointer, pressed
// while the list is down.
TEST_F(Scroll, ComboBoxButtonShowsTheSkinsArrowInItsStates) {
  HWND combo = CreateWindowExW(0, L"combobox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 240, 200,
                               150, 200, Form->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(L"Choice"));
  std::unique_ptr<TacMainWnd> a(CreateScrollAdapter(TacScrollKind::ComboBox, combo, nullptr, Manager, String(), false));
  ASSERT_TRUE(a && a->Attach());
  auto* cb = dynamic_cast<TacComboBoxWnd*>(a.get());
  ASSERT_NE(cb, nullptr);
  const TRect b = cb->ButtonRect();
  ASSERT_FALSE(b.IsEmpty());
  // Repaints at once, then reads every pixel of the button in client coordinates.
  auto picture = [&] {
    RedrawWindow(combo, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump(40);
    std::vector<COLORREF> px;
    HDC dc = GetDC(combo);
    for (int y = b.Top; y < b.Bottom; ++y)
      for (int x = b.Left; x < b.Right; ++x) px.push_back(GetPixel(dc, x, y));
    ReleaseDC(combo, dc);
    return px;
  };
  const std::vector<COLORREF> normal = picture();
  const COLORREF background = normal.front();
  // The button must not be a single colour, so something, the arrow, is drawn on it.
  EXPECT_NE(std::count(normal.begin(), normal.end(), background), std::ptrdiff_t(normal.size())) << "no arrow";
  const TRect w = WndRect(combo);
  // The screen point at the button's centre, measured from the window's origin.
  MoveMouse(Point(w.Left + b.Left + b.Width() / 2, w.Top + b.Top + b.Height() / 2));
  // 0 is normal, 1 hot under the pointer, 2 pressed while the list is down, as the checks here
  // show.
  EXPECT_EQ(cb->ButtonState(), 1);
  const std::vector<COLORREF> hot = picture();
  EXPECT_NE(hot, normal);
  MoveMouse(Point(w.Left + 10, w.Top + b.Top + b.Height() / 2));
  EXPECT_EQ(cb->ButtonState(), 0);
  EXPECT_EQ(picture(), normal);
  // Dropping the list down shows the button pressed.
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  Pump(40);
  EXPECT_EQ(cb->ButtonState(), 2);
  EXPECT_NE(picture(), normal);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  a.reset();
  DestroyWindow(combo);
}

}  // namespace

namespace {

// The framework's list box and memo: the adapter joins the control's own
// window-procedure chain and the bars work as on the raw windows.
TEST_F(Scroll, FrameworkListBoxAndMemoGetTheSameBars) {
  auto* lb = new TListBox(Form);
  lb->SetParent(Form);
  lb->SetBounds(240, 200, 150, 90);
  TStringList items;  // set at once: 200 single adds take about a second
  for (int i = 1; i <= 200; ++i) items.Add("Item " + std::to_string(i));
  lb->SetItems(&items);
  auto* memo = new TMemo(Form);
  memo->SetParent(Form);
  memo->SetBounds(60, 200, 160, 90);
  memo->SetWordWrap(false);
  memo->SetScrollBars(TScrollStyle::ssBoth);
  TStringList lines;
  for (int i = 1; i <= 200; ++i) lines.Add("Line " + std::to_string(i) + ": a line much wider than the memo that shows it");
  memo->SetLines(&lines);
  Pump(60);
  // The adapters attach to the handles of the framework's controls and find the controls again
  // through Control().
  std::unique_ptr<TacScrollWnd> a(Adapt(TacScrollKind::ListBox, lb->Handle()));
  std::unique_ptr<TacScrollWnd> b(Adapt(TacScrollKind::Edit, memo->Handle()));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Control(), lb);
  EXPECT_EQ(Hit(lb->Handle(), Centre(ScreenBar(a.get(), sbVert))), HTVSCROLL);
  EXPECT_EQ(Hit(memo->Handle(), Centre(ScreenBar(b.get(), sbHorz))), HTHSCROLL);
  MoveMouse(DownArrow(a.get()));
  Button(true, 0);
  Button(false);
  EXPECT_EQ(lb->TopIndex(), 1);
  const TRect h = ScreenBar(b.get(), sbHorz);
  MoveMouse(Point(h.Right - S / 2, (h.Top + h.Bottom) / 2));
  Button(true, 0);
  Button(false);
  EXPECT_GT(GetScrollPos(memo->Handle(), SB_HORZ), 0);
  a.reset();
  b.reset();
  delete lb;
  delete memo;
}

}  // namespace

namespace {

TEST_F(Scroll, DisabledBarAnswersNowhereAndTakesNoPress) {
  // With both arrows disabled, the bar answers no hit code at all and a click does not scroll.
  EnableScrollBar(List, SB_VERT, ESB_DISABLE_BOTH);
  const TPoint down = DownArrow(ListSW.get());
  EXPECT_EQ(Hit(List, down), HTNOWHERE);
  MoveMouse(down);
  Button(true, 0);
  Button(false);
  EXPECT_EQ(TopIndex(List), 0);
  // Enabled again, the bar answers as before, so later tests find it working.
  EnableScrollBar(List, SB_VERT, ESB_ENABLE_BOTH);
  EXPECT_EQ(Hit(List, down), HTVSCROLL);
}

// Another window taking the mouse ends the press: no repeat runs on.
TEST_F(Scroll, LosingTheMouseEndsThePress) {
  MoveMouse(DownArrow(ListSW.get()));
  Button(true, 0);
  Pump(100);
  ASSERT_EQ(ScrollTracking().PressedWnd, List);
  // Another window taking the capture must end the press at once, and the 500 ms after it must
  // bring no repeats.
  SetCapture(Form->Handle());
  EXPECT_EQ(ScrollTracking().PressedWnd, nullptr);
  const int top = TopIndex(List);
  Pump(500);
  EXPECT_EQ(TopIndex(List), top);
  // Frees the capture and lifts the button so the next part starts from no press.
  ReleaseCapture();
  Button(false);
  // A cancel-mode message ends a press the same way.
  MoveMouse(DownArrow(ListSW.get()));
  Button(true, 0);
  Pump(100);
  ASSERT_EQ(ScrollTracking().PressedWnd, List);
  // WM_CANCELMODE must end the press the same way the lost capture did.
  SendMessageW(List, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(ScrollTracking().PressedWnd, nullptr);
  Button(false);
}

}  // namespace

namespace {

// The edit family's border comes from its section, hot while focused.
TEST_F(Scroll, BorderFromTheSectionHotWhileFocused) {
  // The form takes the focus first so the list's border starts in its normal state.
  SetFocus(Form->Handle());
  Pump(60);
  // Column 0 halfway down the window is on the left border.
  const TPoint edge = Point(0, WndRect(List).Height() / 2);
  const COLORREF normal = WindowPixel(List, edge);
  const TsMaskData& mask = Manager->ma[size_t(ListSW->SkinData->BorderIndex())];
  ASSERT_GE(ListSW->SkinData->BorderIndex(), 0);
  // The expected colour is the border mask's pixel in its left column, halfway down its first
  // image.
  const uint32_t left = Manager->MaskPicture(ListSW->SkinData->BorderIndex())
                            .Pixel(mask.R.Left, mask.R.Top + ImageHeight(mask) / 2);
  // The mask picture's pixel is 0x00RRGGBB; RGB turns it into the COLORREF order that GetPixel
  // returns.
  EXPECT_EQ(normal, RGB((left >> 16) & 255, (left >> 8) & 255, left & 255));
  SetFocus(List);
  Pump(60);
  EXPECT_NE(WindowPixel(List, edge), normal);
  SetFocus(Form->Handle());
  Pump(60);
  EXPECT_EQ(WindowPixel(List, edge), normal);
}

}  // namespace

namespace {

// A list box class the manager lists among its edits is adopted by the
// form's adapter through the factory and gets the same bars.
TEST_F(Scroll, ListedListBoxIsAdoptedWithSkinnedBars) {
  TStringList& edits = Manager->ThirdLists[0];
  // Listing the class among the manager's edits is what makes the form's adapter adopt the list
  // box when its window is made; it is removed again at the end so other tests are unaffected.
  edits.Add("TListBox");
  auto* lb = new TListBox(Form);
  TStringList items;
  for (int i = 1; i <= 200; ++i) items.Add("Item " + std::to_string(i));
  lb->SetItems(&items);
  lb->SetBounds(240, 200, 150, 90);
  lb->SetParent(Form);
  // Forces the window to be created, which is when the adapter is added.
  lb->HandleNeeded();
  Pump(60);
  auto* a = dynamic_cast<TacEditWnd*>(TacMainWnd::AdapterOf(lb->Handle()));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->sBarVert.fScrollVisible);
  MoveMouse(DownArrow(a));
  Button(true, 0);
  Button(false);
  EXPECT_EQ(lb->TopIndex(), 1);
  // The list box is deleted before its class is taken off the list.
  delete lb;
  edits.Delete(edits.IndexOf("TListBox"));
  Pump(20);
}

}  // namespace

// A bar is as thick as the skin's size at the window's scale, or as the
// system's bar at that scale; at 96 as before.
TEST_F(Scroll, BarThicknessFollowsTheWindowsScale) {
  TsCommonData* link = ListSW->SkinData;
  // At 144 dpi the adapter uses the manager's 144 dpi skin, and the bar is as thick as the
  // system's bar at that scale.
  link->SetDpi(144);
  EXPECT_EQ(ListSW->Skin(), &Manager->ForDpi(144));
  EXPECT_EQ(ListSW->Thickness(), SystemMetricAt(SM_CXVSCROLL, 144));
  EXPECT_GE(ListSW->Thickness(), S);
  Manager->ScrollsOptions.SetScrollSize(14);
  // A skin size of 14 is scaled by 144/96: 14 × 1.5 = 21.
  EXPECT_EQ(ListSW->Thickness(), 21);
  // A dpi of 0 means no scaling, so the size is 14 as set.
  link->SetDpi(0);
  EXPECT_EQ(ListSW->Thickness(), 14);
  // -1 drops the skin size and returns the bar to the system's thickness, leaving the shared list
  // as the other tests expect.
  Manager->ScrollsOptions.SetScrollSize(-1);
  EXPECT_EQ(ListSW->Thickness(), S);
  Pump(50);
}
