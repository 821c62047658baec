// The system's common controls on a skinned form, adopted by window class:
// list and tree views, track bars, up-downs, tab controls and status bars
// get their adapters and sections, show the skin, keep working under real
// input, give their windows back and leak nothing.
#include "frames/acCommonCtrls.h"
#include "frames/acCtrlAdapter.h"
#include "frames/acEngineHooks.h"
#include "frames/acScrollWnd.h"
#include "frames/sSkinProvider.h"
#include "framework/Forms.h"
#include "paint/sGraphUtils.h"
#include "paint/sSkinPaint.h"
#include "skin/sMessages.h"
#include "tests/adapterswin/AdapterPixels.h"
#include "tests/framework/TestSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include <commctrl.h>

namespace {

// The tests compare this value before adoption and after the provider is freed to show each window
// got its own procedure back.
WNDPROC ProcOf(HWND wnd) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)); }

// The section's picture at (x, y) of a w x h part painted over ci at pos
// (ci: the background under the part's parent).
uint32_t SectionPixel(TsSkinManager* sm, const char* section, int state, int w, int h, TPoint at,
                      const TCacheInfo& ci, TPoint pos) {
  // The bitmap is first filled from ci at pos, so any part the section leaves transparent shows
  // the parent's background. Only the low 24 colour bits of the one pixel are returned.
  const int index = sm->GetSkinIndex(section);
  TBitmap32 bmp(w, h);
  FillFromCacheInfo(TPixelView(bmp), ci, pos);
  PaintSectionByIndex(index, section, ci, state, Rect(0, 0, w, h), pos, TPixelView(bmp), sm);
  return TPixelView(bmp).At(at.X, at.Y) & 0xFFFFFF;
}

class CommonCtrls : public testing::Test {
protected:
  static void SetUpTestSuite() {
    // Registers every class the fixture creates: list and tree views, track bar, up-down, tab
    // control and status bar.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES |
                                              ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
    InstallSkinEngineHooks();
    Manager = NewBuiltInSkinManager();
  }
  static void TearDownTestSuite() { delete Manager; }
  static inline TsSkinManager* Manager = nullptr;

  void SetUp() override {
    Manager->SetActive(true);
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(150, 150, 560, 360);
    Form->SetCaption("Common controls");
    // The provider is created for the form, but the pointer is not kept; the tests adopt through
    // their own TacProvider.
    new TsSkinProvider(Form.get());
    Form->Show();
    SetForegroundWindow(Form->Handle());
    Pump(100);
    const HWND parent = Form->Handle();
    List = Make(WC_LISTVIEWW, LVS_REPORT | WS_BORDER, 10, 10, 200, 90);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 120;
    col.pszText = const_cast<wchar_t*>(L"Name");
    SendMessageW(List, LVM_INSERTCOLUMNW, 0, LPARAM(&col));
    for (const wchar_t* text : {L"Red", L"Green", L"Blue"}) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      // An index past the last item, so each item is added after the ones before it.
      item.iItem = 99;
      item.pszText = const_cast<wchar_t*>(text);
      SendMessageW(List, LVM_INSERTITEMW, 0, LPARAM(&item));
    }
    Tree = Make(WC_TREEVIEWW, TVS_HASLINES | WS_BORDER, 220, 10, 150, 90);
    TVINSERTSTRUCTW ins{};
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<wchar_t*>(L"Colours");
    SendMessageW(Tree, TVM_INSERTITEMW, 0, LPARAM(&ins));
    Track = Make(TRACKBAR_CLASSW, TBS_AUTOTICKS | WS_TABSTOP, 10, 110, 200, 32);
    // A range of 0 to 10 gives 11 tick positions, which the track bar test checks.
    SendMessageW(Track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    Buddy = Make(L"Edit", ES_NUMBER | WS_BORDER, 220, 112, 60, 22);
    // The position given is not used: UDS_ALIGNRIGHT puts the up-down at its buddy's right edge
    // once the buddy is set.
    Spin = Make(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 16, 22);
    SendMessageW(Spin, UDM_SETBUDDY, WPARAM(Buddy), 0);
    // With range 0 to 100 and position 5, one click on the upper half makes the buddy read 6.
    SendMessageW(Spin, UDM_SETRANGE32, 0, 100);
    SendMessageW(Spin, UDM_SETPOS32, 0, 5);
    Tab = Make(WC_TABCONTROLW, 0, 10, 150, 300, 110);
    for (const wchar_t* text : {L"One", L"Two", L"Three"}) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<wchar_t*>(text);
      SendMessageW(Tab, TCM_INSERTITEMW, 99, LPARAM(&item));
    }
    // Created at size zero; a status bar places itself along the bottom of its parent.
    Status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    Pump(50);
  }
  // The controls are children of the form, so destroying the form also destroys them.
  void TearDown() override { Form.reset(); }

  HWND Make(const wchar_t* cls, DWORD style, int x, int y, int w, int h) {
    return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, Form->Handle(), nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }
  static void Redraw(HWND wnd, int pump = 30) {
    // RDW_FRAME also repaints the non-client area, where the edit family draws its border.
    RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    Pump(pump);
  }
  // What the section shows at a window point of part of an adopted window.
  uint32_t Expected(HWND wnd, const char* section, int state, const TRect& part, TPoint at) {
    // Builds the form's background. The window's top-left corner is turned into form client
    // coordinates and the part's offset is added to give the paint position. A window at client
    // (10, 110) with a thumb at (30, 4) gives position (40, 114).
    TBGRequest req;
    RequestWindowBG(req, Form->Handle(), false);
    TCacheInfo ci;
    BGRequestToCacheInfo(req, ci);
    RECT r{};
    GetWindowRect(wnd, &r);
    POINT p{r.left, r.top};
    ScreenToClient(Form->Handle(), &p);
    return SectionPixel(Manager, section, state, part.Width(), part.Height(), at, ci,
                        Point(p.x + part.Left, p.y + part.Top));
  }
  static uint32_t Shown(HWND wnd, TPoint at) {
    const std::vector<uint32_t> px = WindowPixels(wnd);
    // The row stride is the window's full screen width, so `at` is in window coordinates, not
    // client coordinates.
    return px[size_t(at.Y) * size_t(ScreenRect(wnd).Width()) + size_t(at.X)];
  }
  // A point in screen coordinates of a window's client point.
  static TPoint ToScreen(HWND wnd, TPoint p) {
    POINT s{p.X, p.Y};
    ClientToScreen(wnd, &s);
    return Point(s.x, s.y);
  }

  std::unique_ptr<TForm> Form;
  HWND List = nullptr, Tree = nullptr, Track = nullptr, Buddy = nullptr, Spin = nullptr, Tab = nullptr,
       Status = nullptr;
};

// Where each control shows a pixel of its section that no background changes.
struct TProbe {
  const char* Section;
  int State;
  // In window coordinates, so the non-client border is included.
  TRect Part;  // window coordinates
  TPoint At;   // inside Part
};

// Each control gets its adapter type and section and answers the skin command as skinned. One
// pixel of its section on screen matches the same section painted over the form's background, and
// freeing the provider gives every window back.
TEST_F(CommonCtrls, AdoptedByClassWithSectionPaintedFromTheSkin) {
  struct TRow {
    const char* Name;
    HWND* Wnd;
    const std::type_info& Type;
    const char* Section;
    std::function<TProbe(TacMainWnd&)> Probe;
  };
  // The edit family's bottom border, hot while focused.
  auto border = [](TacMainWnd& a) {
    // The bottom centre pixel of the whole window; it uses state 1 only while the control has the
    // focus.
    return TProbe{"EDIT", GetFocus() == a.CtrlHandle ? 1 : 0, Rect(0, 0, a.WndSize.X, a.WndSize.Y),
                  Point(a.WndSize.X / 2, a.WndSize.Y - 1)};
  };
  const TRow rows[] = {
      {"list view", &List, typeid(TacListViewWnd), "EDIT", border},
      {"tree view", &Tree, typeid(TacTreeViewWnd), "EDIT", border},
      {"status bar", &Status, typeid(TacStatusBarWnd), "STATUSBAR",
       [](TacMainWnd& a) { return TProbe{"STATUSBAR", 0, Rect(0, 0, a.WndSize.X, a.WndSize.Y), Point(a.WndSize.X / 2, 1)}; }},
      {"track bar", &Track, typeid(TacTrackWnd), "TRACKBAR",
       [](TacMainWnd& a) {
         const TRect th = static_cast<TacTrackWnd&>(a).ThumbRect();
         return TProbe{"SCROLLSLIDERH", 0, th, Point(th.Width() / 2, th.Height() / 2)};
       }},
      {"up-down", &Spin, typeid(TacSpinWnd), "SPEEDBUTTON_SMALL",
       [](TacMainWnd& a) {
         return TProbe{"SPEEDBUTTON_SMALL", 0, Rect(0, 0, a.WndSize.X, a.WndSize.Y / 2), Point(a.WndSize.X / 2, 0)};
       }},
      {"tab control", &Tab, typeid(TacTabControlWnd), "PAGECONTROL",
       [](TacMainWnd& a) {
         const TRect t = static_cast<TacTabControlWnd&>(a).TabRect(2);
         return TProbe{"TABTOP", 0, t, Point(2, t.Height() / 2)};
       }},
  };
  // Recorded before adoption, in the same order as rows.
  std::vector<WNDPROC> procs;
  for (const TRow& r : rows) procs.push_back(ProcOf(*r.Wnd));
  {
    TacProvider p(Manager);
    for (const TRow& r : rows) {
      SCOPED_TRACE(r.Name);
      TacMainWnd* a = p.AddControl(*r.Wnd);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(typeid(*a), r.Type);
      EXPECT_EQ(a->SkinData->SkinSection(), r.Section);
      EXPECT_EQ(SendSkinCommand(*r.Wnd, SKC_ISSKINNED), 1);
    }
    // The cursor is moved away so no control is hot when its probe state is 0.
    SetCursorPos(5, 5);
    for (const TRow& r : rows) {
      SCOPED_TRACE(r.Name);
      Redraw(*r.Wnd);
      TacMainWnd* a = TacMainWnd::AdapterOf(*r.Wnd);
      ASSERT_NE(a, nullptr);
      // Refreshes WndSize and the part rectangles, which the probes read, after the redraw.
      a->UpdateGeometry();
      const TProbe probe = r.Probe(*a);
      // An empty part would make the probe meaningless, so the test stops here.
      ASSERT_FALSE(probe.Part.IsEmpty());
      const uint32_t want = Expected(*r.Wnd, probe.Section, probe.State, probe.Part, probe.At);
      EXPECT_EQ(Shown(*r.Wnd, Point(probe.Part.Left + probe.At.X, probe.Part.Top + probe.At.Y)), want);
    }
  }
  // Freeing the provider gives every window its procedure back.
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(ProcOf(*rows[i].Wnd), procs[i]) << rows[i].Name;
    EXPECT_EQ(TacMainWnd::AdapterOf(*rows[i].Wnd), nullptr) << rows[i].Name;
    EXPECT_EQ(SendSkinCommand(*rows[i].Wnd, SKC_ISSKINNED), 0) << rows[i].Name;
  }
}

TEST_F(CommonCtrls, AdoptionReplacesTheSystemsPictureUnasked) {
  // The system's own picture is put on screen first; after adoption no redraw is requested, yet
  // the section must show.
  Redraw(Status);
  TacProvider p(Manager);
  TacMainWnd* a = p.AddControl(Status);
  ASSERT_NE(a, nullptr);
  Pump(50);
  a->UpdateGeometry();
  const TRect all = Rect(0, 0, a->WndSize.X, a->WndSize.Y);
  const TPoint at = Point(a->WndSize.X / 2, 1);
  EXPECT_EQ(Shown(Status, at), Expected(Status, "STATUSBAR", 0, all, at));
}

TEST_F(CommonCtrls, ListViewHeaderIsPaintedFromColumnHeaderSection) {
  const HWND header = HWND(SendMessageW(List, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  const WNDPROC before = ProcOf(header);
  {
    TacProvider p(Manager);
    auto* list = dynamic_cast<TacListViewWnd*>(p.AddControl(List));
    ASSERT_NE(list, nullptr);
    // The adapter for the list view's header is made along with the list view's, and it paints
    // from COLHEADER.
    auto* h = dynamic_cast<TacHeaderWnd*>(list->Header());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(TacMainWnd::AdapterOf(header), h);
    EXPECT_EQ(h->SkinData->SkinSection(), "COLHEADER");
    SetCursorPos(5, 5);
    Redraw(header);
    // The first column's rectangle; it must not be empty for the probe point inside it to exist.
    const TRect first = h->ItemRect(0);
    ASSERT_FALSE(first.IsEmpty());
    const TPoint at = Point(2, first.Height() / 2);
    EXPECT_EQ(Shown(header, Point(first.Left + at.X, first.Top + at.Y)), Expected(header, "COLHEADER", 0, first, at));
  }
  // The header's procedure is back once the provider has gone.
  EXPECT_EQ(ProcOf(header), before);
  EXPECT_EQ(TacMainWnd::AdapterOf(header), nullptr);
}

TEST_F(CommonCtrls, TrackBarFollowsKeysAndShowsTheThumbWhereItWent) {
  TacProvider p(Manager);
  auto* a = dynamic_cast<TacTrackWnd*>(p.AddControl(Track));
  ASSERT_NE(a, nullptr);
  SetFocus(Track);
  Pump(30);
  const TRect before = a->ThumbRect();
  // Two right-arrow keys move a focused track bar from 0 to 2.
  SendKey(VK_RIGHT);
  SendKey(VK_RIGHT);
  Pump(80);
  EXPECT_EQ(SendMessageW(Track, TBM_GETPOS, 0, 0), 2);
  const TRect th = a->ThumbRect();
  EXPECT_GT(th.Left, before.Left);
  // Flushes any paint still pending, so the thumb is drawn at its new place before the pixel is
  // read.
  UpdateWindow(Track);
  const uint32_t want = Expected(Track, "SCROLLSLIDERH", 0, th, Point(th.Width() / 2, th.Height() / 2));
  EXPECT_EQ(Shown(Track, Point((th.Left + th.Right) / 2, (th.Top + th.Bottom) / 2)), want);
  // 11 ticks, one for each position from 0 to 10.
  EXPECT_EQ(a->TickPixels().size(), 11u);
}

TEST_F(CommonCtrls, UpDownClickChangesItsBuddyAndShowsThePress) {
  TacProvider p(Manager);
  auto* a = dynamic_cast<TacSpinWnd*>(p.AddControl(Spin));
  ASSERT_NE(a, nullptr);
  RECT cr{};
  GetClientRect(Spin, &cr);
  // The point lies a quarter of the way down, inside the upper half, which is half 0.
  SendMouseInput(MOUSEEVENTF_MOVE, ToScreen(Spin, Point(cr.right / 2, cr.bottom / 4)));
  Pump(50);
  // The half under the pointer is hot (1) and the other stays normal (0); while the button is held
  // the half is pressed (2).
  EXPECT_EQ(a->HalfState(0), 1);
  EXPECT_EQ(a->HalfState(1), 0);
  SendMouseInput(MOUSEEVENTF_LEFTDOWN);
  Pump(50);
  EXPECT_EQ(a->HalfState(0), 2);
  SendMouseInput(MOUSEEVENTF_LEFTUP);
  Pump(50);
  wchar_t text[16] = {};
  GetWindowTextW(Buddy, text, 16);
  // The click raised the position from 5 to 6, and UDS_SETBUDDYINT wrote it into the buddy.
  EXPECT_EQ(std::wstring(text), L"6");
  EXPECT_EQ(a->HalfState(0), 1);
  SendMouseInput(MOUSEEVENTF_MOVE, Point(5, 5));
  Pump(30);
  EXPECT_EQ(a->HalfState(0), 0);
}

TEST_F(CommonCtrls, SelectedTabIsPressedAndClicksStillSelect) {
  TacProvider p(Manager);
  auto* a = dynamic_cast<TacTabControlWnd*>(p.AddControl(Tab));
  ASSERT_NE(a, nullptr);
  // The selected tab, at first the first one, is shown pressed (2).
  EXPECT_EQ(a->TabState(0), 2);
  const TRect second = a->TabRect(1);
  // Three pixels below the top of the second tab, so the point is on the tab and not on the body.
  SendMouseInput(MOUSEEVENTF_MOVE, ToScreen(Tab, Point((second.Left + second.Right) / 2, second.Top + 3)));
  Pump(30);
  EXPECT_EQ(a->TabState(1), 1);
  SendMouseInput(MOUSEEVENTF_LEFTDOWN);
  SendMouseInput(MOUSEEVENTF_LEFTUP);
  Pump(50);
  EXPECT_EQ(SendMessageW(Tab, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(a->TabState(1), 2);
  EXPECT_EQ(a->TabState(0), 0);
  // The body starts at the bottom of the tab row.
  EXPECT_EQ(a->BodyRect().Top, second.Bottom);
}

TEST_F(CommonCtrls, StatusBarPanelsFollowItsParts) {
  // A right edge of -1 makes the last part reach the status bar's right edge.
  const int rights[] = {100, 220, -1};
  SendMessageW(Status, SB_SETPARTS, 3, LPARAM(rights));
  SendMessageW(Status, SB_SETTEXTW, 1, LPARAM(L"Middle"));
  TacProvider p(Manager);
  auto* a = dynamic_cast<TacStatusBarWnd*>(p.AddControl(Status));
  ASSERT_NE(a, nullptr);
  const std::vector<TRect> panels = a->PanelRects();
  ASSERT_EQ(panels.size(), 3u);
  EXPECT_EQ(panels[0].Right, 100);
  // The second panel starts 2 pixels after the first one's right edge of 100.
  EXPECT_EQ(panels[1].Left, 102);
  RECT cr{};
  GetClientRect(Status, &cr);
  EXPECT_EQ(panels[2].Right, cr.right);
  Redraw(Status);
  // The text is drawn in the section's font colour.
  const TsGeneralData& gd = Manager->gd[size_t(Manager->GetSkinIndex("STATUSBAR"))];
  const TColor c = ColorToRGB(gd.Props[0].FontColor.Color);
  const uint32_t font = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  const std::vector<uint32_t> px = WindowPixels(Status);
  const int w = ScreenRect(Status).Width();
  bool seen = false;
  // Stops at the first font-coloured pixel whose column, index mod width, falls inside the middle
  // panel.
  for (size_t i = 0; i < px.size() && !seen; ++i) {
    const int x = int(i % size_t(w));
    seen = px[i] == font && x >= panels[1].Left && x < panels[1].Right;
  }
  EXPECT_TRUE(seen);
}

TEST_F(CommonCtrls, SkinOffGivesTheSystemsLookAndOnSkinsAgain) {
  TacProvider p(Manager);
  auto* a = dynamic_cast<TacTrackWnd*>(p.AddControl(Track));
  ASSERT_NE(a, nullptr);
  SetCursorPos(5, 5);
  Redraw(Track);
  const TRect th = a->ThumbRect();
  const TPoint at = Point(th.Width() / 2, th.Height() / 2), shown = Point(th.Left + at.X, th.Top + at.Y);
  const uint32_t skinned = Expected(Track, "SCROLLSLIDERH", 0, th, at);
  ASSERT_EQ(Shown(Track, shown), skinned);
  Manager->SetActive(false);
  Redraw(Track);
  EXPECT_NE(Shown(Track, shown), skinned);
  // Switching the skin off leaves the control's own state alone; the position is still 0.
  EXPECT_EQ(SendMessageW(Track, TBM_GETPOS, 0, 0), 0);
  Manager->SetActive(true);
  Pump(100);
  EXPECT_EQ(Shown(Track, shown), skinned);
}

TEST_F(CommonCtrls, WindowDestroyedUnderItsAdapter) {
  TacProvider p(Manager);
  // All six are adopted before any is destroyed, so the test covers several adapters going at
  // once.
  for (HWND w : {List, Tree, Track, Spin, Tab, Status}) ASSERT_NE(p.AddControl(w), nullptr);
  std::vector<TacMainWnd*> adapters;
  for (HWND w : {List, Tree, Track, Spin, Tab, Status}) adapters.push_back(TacMainWnd::AdapterOf(w));
  for (HWND w : {List, Tree, Track, Spin, Tab, Status}) DestroyWindow(w);
  // The adapter pointers are read before destruction, so Destroyed is checked on the objects
  // themselves.
  for (TacMainWnd* a : adapters) EXPECT_TRUE(a->Destroyed);
  for (HWND w : {List, Tree, Track, Spin, Tab, Status}) EXPECT_EQ(TacMainWnd::AdapterOf(w), nullptr);
}

TEST_F(CommonCtrls, RepaintsAndAdoptCyclesLeakNoGdiObjects) {
  const HANDLE self = GetCurrentProcess();
  // Each cycle adopts all six controls, changes the track position and the selected tab four
  // times, redraws everything each time, and then frees the provider.
  auto cycle = [this] {
    TacProvider p(Manager);
    for (HWND w : {List, Tree, Track, Spin, Tab, Status}) p.AddControl(w);
    for (int i = 0; i < 4; ++i) {
      SendMessageW(Track, TBM_SETPOS, TRUE, i);
      // i % 3 gives tabs 0, 1, 2, 0, so the selection changes on every pass.
      SendMessageW(Tab, TCM_SETCURSEL, WPARAM(i % 3), 0);
      for (HWND w : {List, Tree, Track, Spin, Tab, Status}) Redraw(w, 0);
    }
    Pump(10);
  };
  // A first cycle runs before the counts are taken, so objects created once and then kept do not
  // count as leaks.
  cycle();
  const DWORD gdi = GetGuiResources(self, GR_GDIOBJECTS), user = GetGuiResources(self, GR_USEROBJECTS);
  for (int i = 0; i < 8; ++i) cycle();
  // After eight more cycles the GDI and USER object counts must be exactly what they were.
  EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), gdi);
  EXPECT_EQ(GetGuiResources(self, GR_USEROBJECTS), user);
}

}  // namespace
