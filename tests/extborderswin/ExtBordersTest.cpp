// Extended borders on real windows: the layered border window around a
// skinned form, the form cut to its client area, the border's hit codes,
// clicks through the shadow, stretching by a double click on an edge, and
// the handles a long run leaves behind.
#include "colordialog/sColorDialog.h"
#include "colordialog/sSkinHook.h"
#include "frames/acBorderForm.h"
#include "frames/acDialogs.h"
#include "frames/acEngineHooks.h"
#include "frames/sSkinProvider.h"
#include "framework/WinUtils.h"
#include "tests/common/TimingSupport.h"
#include "tests/framework/TestSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TRect WndRect(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return Rect(r.left, r.top, r.right, r.bottom);
}

LPARAM ScreenParam(TPoint p) { return MAKELPARAM(p.X, p.Y); }

// A plain window that counts the left clicks it gets.
int BelowClicks = 0;
LRESULT CALLBACK BelowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN) ++BelowClicks;
  return DefWindowProcW(wnd, msg, wParam, lParam);
}
HWND MakeBelowWindow(const TRect& r) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = BelowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"ExtBordersBelow";
    registered = RegisterClassW(&wc) != 0;
  }
  return CreateWindowExW(0, L"ExtBordersBelow", L"", WS_POPUP | WS_VISIBLE, r.Left, r.Top, r.Width(), r.Height(),
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

class ExtBorders : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InstallSkinEngineHooks();
    Manager = NewBuiltInSkinManager();
    Manager->Effects.AllowGlowing = false;
    Manager->SetExtendedBorders(true);
  }
  static void TearDownTestSuite() { delete Manager; }
  void TearDown() override {
    Manager->SetExtendedBorders(true);
    Pump(20);
  }
  // A sizeable form with a caption, its provider from the start.
  static TForm* MakeForm(int x = 300, int y = 300) {
    auto* f = new TForm(nullptr);
    f->SetBorderStyle(TFormBorderStyle::bsSizeable);
    f->SetBounds(x, y, 300, 200);
    f->SetCaption("Extended");
    new TsSkinProvider(f);
    return f;
  }
  static TacBorderForm* Border(TForm* f) { return ProviderOf(f)->BorderForm(); }
  // A new form shown, and its border window (nil when it got none).
  static TForm* ShownForm(TacBorderForm*& border) {
    TForm* f = MakeForm();
    f->Show();
    Pump(20);
    border = Border(f);
    return f;
  }
  // The close button's centre in the border window's coordinates.
  static TPoint CloseCentre(const TacBorderForm* b) {
    const TRect& r = b->Layout().ButtonClose.Rect;
    return TPoint(b->ShadowSize().Left + (r.Left + r.Right) / 2, b->ShadowSize().Top + (r.Top + r.Bottom) / 2);
  }
  // What the skin's values say the border's offsets and size are.
  struct TExpected {
    int OffsetX, OffsetY, Width, Height;
  };
  static TExpected Expected(TForm* f) { return ExpectedBox(WndRect(f->Handle()), SM_CXFRAME); }
  using TExpectedBox = TExpected;
  static TExpected ExpectedBox(const TRect& wr, int frameMetric = SM_CXDLGFRAME) {
    const TsSkinData& d = Manager->CommonSkinData;
    const TRect s = Manager->FormShadowSize;
    const int frame = GetSystemMetrics(frameMetric), caption = GetSystemMetrics(SM_CYCAPTION);
    const int side = d.ExBorderWidth - frame, top = d.ExTitleHeight - caption - frame;
    return {d.ExBorderWidth + s.Left - frame, s.Top + d.ExTitleHeight - frame - caption,
            wr.Width() + 2 * side + s.Left + s.Right, wr.Height() + top + side + s.Top + s.Bottom};
  }
  static inline TsSkinManager* Manager = nullptr;
};

// The border's size and the form's place in it, from the skin's values.
TEST(ExtBorderGeometry, SidesTopOffsetsAndSize) {
  struct Case {
    int W, H, Frame, Caption;
    bool HasCaption;
    int ExBorder, ExTitle;
    TRect Shadow;
    TacExBorderGeometry Want;
  } cases[] = {
      // Wider frame and title than the system's, shadow all round.
      {300, 200, 4, 19, true, 6, 32, Rect(15, 15, 15, 15), {2, 9, 17, 24, 334, 241, Rect(15, 15, 15, 15)}},
      // The skin's frame narrower than the system's: negative extras shrink the border.
      {300, 200, 8, 19, true, 4, 30, Rect(0, 0, 0, 0), {-4, 3, -4, 3, 292, 199, Rect(0, 0, 0, 0)}},
      // No caption: the top is one more side.
      {100, 80, 3, 0, false, 5, 30, Rect(2, 3, 4, 5), {2, 2, 4, 5, 110, 92, Rect(2, 3, 4, 5)}},
      // An empty window gives no negative size.
      {0, 0, 8, 19, true, 0, 0, Rect(0, 0, 0, 0), {-8, -27, -8, -27, 0, 0, Rect(0, 0, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.W);
    const TacExBorderGeometry g =
        CalcExBorderGeometry(c.W, c.H, c.Frame, c.Caption, c.HasCaption, c.ExBorder, c.ExTitle, c.Shadow);
    EXPECT_EQ(g.ExtraSide, c.Want.ExtraSide);
    EXPECT_EQ(g.ExtraTop, c.Want.ExtraTop);
    EXPECT_EQ(g.OffsetX, c.Want.OffsetX);
    EXPECT_EQ(g.OffsetY, c.Want.OffsetY);
    EXPECT_EQ(g.Width, c.Want.Width);
    EXPECT_EQ(g.Height, c.Want.Height);
    EXPECT_EQ(g.Shadow, c.Want.Shadow);
  }
}

TEST_F(ExtBorders, TheBuiltInSkinGivesAShadow) {
  EXPECT_TRUE(Manager->ExtendedBordersInEffect());
  const TRect s = Manager->FormShadowSize;
  EXPECT_GT(s.Left, 0);
  EXPECT_GT(s.Top, 0);
  EXPECT_GT(s.Right, 0);
  EXPECT_GT(s.Bottom, 0);
  EXPECT_FALSE(Manager->ShdaTemplate.Empty());
}

// A layered, never activated window of ours, owned by the form, lies around
// it by the skin's offsets.
TEST_F(ExtBorders, LayeredWindowSurroundsTheFormByTheSkinsOffsets) {
  TacBorderForm* b = nullptr;
  TForm* f = ShownForm(b);
  ASSERT_NE(b, nullptr);
  const HWND bw = b->AForm;
  ASSERT_TRUE(IsWindow(bw));
  EXPECT_TRUE(IsWindowVisible(bw));
  EXPECT_EQ(GetWindow(bw, GW_OWNER), f->Handle());
  EXPECT_EQ(GetWindowThreadProcessId(bw, nullptr), GetCurrentThreadId());
  EXPECT_EQ(DWORD(GetWindowLongW(bw, GWL_EXSTYLE)) & 0x08080080u, 0x08080080u);
  const TExpected e = Expected(f);
  const TRect fr = WndRect(f->Handle());
  EXPECT_EQ(WndRect(bw), Rect(fr.Left - e.OffsetX, fr.Top - e.OffsetY, fr.Left - e.OffsetX + e.Width,
                              fr.Top - e.OffsetY + e.Height));
  EXPECT_EQ(b->OffsetX(), e.OffsetX);
  EXPECT_EQ(b->OffsetY(), e.OffsetY);
  // The shadow's outer corner is see-through, the frame opaque.
  ASSERT_NE(b->PictureBits(), nullptr);
  EXPECT_EQ(b->PictureBits()[0] >> 24, 0u);
  const int frameX = b->ShadowSize().Left + 1, frameY = b->ShadowSize().Top + 1;
  EXPECT_EQ(b->PictureBits()[size_t(frameY) * size_t(e.Width) + size_t(frameX)] >> 24, 255u);
  // It follows the form.
  f->SetBounds(340, 320, 260, 180);
  Pump(20);
  const TExpected e2 = Expected(f);
  EXPECT_EQ(WndRect(bw), Rect(340 - e2.OffsetX, 320 - e2.OffsetY, 340 - e2.OffsetX + e2.Width,
                              320 - e2.OffsetY + e2.Height));
  delete f;
  EXPECT_FALSE(IsWindow(bw));
}

TEST_F(ExtBorders, FormsRegionIsItsClientArea) {
  TacBorderForm* shown = nullptr;
  TForm* f = ShownForm(shown);
  ASSERT_NE(shown, nullptr);
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(f->Handle(), rgn), ERROR);
  RECT box{};
  GetRgnBox(rgn, &box);
  DeleteObject(rgn);
  POINT origin{0, 0};
  ClientToScreen(f->Handle(), &origin);
  const TRect wr = WndRect(f->Handle());
  const TRect cr = f->ClientRect();
  const int x = origin.x - wr.Left, y = origin.y - wr.Top;
  EXPECT_EQ(Rect(box.left, box.top, box.right, box.bottom), Rect(x, y, x + cr.Width(), y + cr.Height()));
  // The border's picture is transparent over the client (Wine shapes a
  // layered window by its pixels, not by its region) and opaque on the title.
  const TacBorderForm* b = Border(f);
  const int w = b->Geometry().Width;
  const uint32_t* bits = b->PictureBits();
  const auto at = [&](int px, int py) {
    return bits[size_t(py + b->OffsetY()) * size_t(w) + size_t(px + b->OffsetX())];
  };
  EXPECT_EQ(at(x + cr.Width() / 2, y + cr.Height() / 2) >> 24, 0u);
  EXPECT_EQ(at(x, y) >> 24, 0u);
  EXPECT_EQ(at(x + cr.Width() / 2, y - 2) >> 24, 255u);
  delete f;
}

// Title band 2, close button 20, both from the hit test and as the answer
// to a non-client move; the window itself answers 19 over its frame.
TEST_F(ExtBorders, HitTestsAnswerCaptionAndClose) {
  TacBorderForm* b = nullptr;
  TForm* f = ShownForm(b);
  ASSERT_NE(b, nullptr);
  const TRect br = WndRect(b->AForm);
  const TRect s = b->ShadowSize();
  ASSERT_FALSE(b->Layout().ButtonClose.Rect.IsEmpty());
  const TPoint onClose = CloseCentre(b);
  const TPoint onTitle(br.Width() / 2 - 40, s.Top + Manager->CommonSkinData.ExTitleHeight / 2);
  const struct {
    TPoint P;
    int Code;
  } cases[] = {{onTitle, HTCAPTION}, {onClose, HTCLOSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(b->Ex_WMNCHitTest(c.P), c.Code);
    const TPoint screen(br.Left + c.P.X, br.Top + c.P.Y);
    EXPECT_EQ(SendMessageW(b->AForm, WM_NCHITTEST, 0, ScreenParam(screen)), 19);
    EXPECT_EQ(SendMessageW(b->AForm, WM_NCMOUSEMOVE, 19, ScreenParam(screen)), c.Code);
  }
  EXPECT_EQ(ProviderOf(f)->CurrentHT(), HTCLOSE);  // the last move made it hot
  delete f;
}

// A press on the close button goes through the border to the form, which
// closes on the release; the same message sent straight to the form with
// WParam -1 is refused.
TEST_F(ExtBorders, CloseButtonWorksOnlyThroughTheBorder) {
  TacBorderForm* b = nullptr;
  TForm* f = ShownForm(b);
  ASSERT_NE(b, nullptr);
  const TRect br = WndRect(b->AForm);
  const TPoint onClose = CloseCentre(b);
  const TPoint screen(br.Left + onClose.X, br.Top + onClose.Y);
  SendMessageW(f->Handle(), WM_NCLBUTTONDOWN, WPARAM(-1), ScreenParam(screen));
  EXPECT_FALSE(ProviderOf(f)->PendingPress());
  SendMessageW(b->AForm, WM_NCLBUTTONDOWN, 19, ScreenParam(screen));
  EXPECT_TRUE(ProviderOf(f)->PendingPress());
  POINT client{screen.X, screen.Y};
  ScreenToClient(f->Handle(), &client);
  SendMessageW(f->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  Pump(20);
  EXPECT_FALSE(IsWindowVisible(f->Handle()));
  EXPECT_EQ(Border(f), nullptr);  // a hidden form has none
  delete f;
}

// A double click on the icon closes the form from inside the border
// window's own procedure; the border goes with the hidden form.
TEST_F(ExtBorders, DoubleClickOnTheIconClosesTheForm) {
  TacBorderForm* b = nullptr;
  TForm* f = ShownForm(b);
  ASSERT_NE(b, nullptr);
  const TRect icon = b->Layout().FIconRect;
  ASSERT_FALSE(icon.IsEmpty());
  const TRect br = WndRect(b->AForm);
  const TPoint p(br.Left + b->ShadowSize().Left + (icon.Left + icon.Right) / 2,
                 br.Top + b->ShadowSize().Top + (icon.Top + icon.Bottom) / 2);
  EXPECT_EQ(b->HitTestScreen(p), HTSYSMENU);
  const HWND bw = b->AForm;
  SendMessageW(bw, WM_NCLBUTTONDBLCLK, 19, ScreenParam(p));
  Pump(20);
  EXPECT_FALSE(IsWindowVisible(f->Handle()));
  EXPECT_FALSE(IsWindow(bw));
  delete f;
}

// Moving onto the shadow opens a hole under the pointer: the click reaches
// the window below.
TEST_F(ExtBorders, ClickOnTheShadowReachesTheWindowBelow) {
  TForm* f = MakeForm(400, 300);
  const HWND below = MakeBelowWindow(Rect(360, 350, 395, 450));
  f->Show();
  Pump(20);
  TacBorderForm* b = Border(f);
  ASSERT_NE(b, nullptr);
  const TRect br = WndRect(b->AForm);
  const TPoint p(br.Left + 2, br.Top + br.Height() / 2);
  ASSERT_TRUE(WndRect(below).Contains(p));
  ASSERT_TRUE(b->MouseAboveTheShadow(Point(2, br.Height() / 2)));
  // A move over the shadow opens the hole under the pointer only; the next
  // shadow test closes it again.
  const int y = br.Height() / 2;
  auto inRegion = [&](int x) {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    const bool in = GetWindowRgn(b->AForm, rgn) != ERROR && PtInRegion(rgn, x, y);
    DeleteObject(rgn);
    return in;
  };
  EXPECT_TRUE(inRegion(2));
  SendMessageW(b->AForm, WM_MOUSEMOVE, 0, MAKELPARAM(2, y));
  EXPECT_FALSE(inRegion(2));
  EXPECT_TRUE(inRegion(3));
  SendMessageW(b->AForm, WM_NCHITTEST, 0, ScreenParam(TPoint(br.Left + 3, br.Top + y)));
  EXPECT_TRUE(inRegion(2));
  // Real input: the click lands on the window below.
  BelowClicks = 0;
  SendMouseInput(0, p);
  Pump(50);
  SendMouseInput(MOUSEEVENTF_LEFTDOWN);
  SendMouseInput(MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(WaitUntil([] { return BelowClicks > 0; }, 2000));
  SendMouseInput(0, TPoint(5, 5));
  Pump(20);
  DestroyWindow(below);
  delete f;
}

// A double click on a side edge stretches the form across its monitor's
// work area less the extra side; a second one restores it. Top and bottom
// edges do the same vertically.
TEST_F(ExtBorders, DoubleClickOnAnEdgeStretchesAndRestores) {
  TacBorderForm* b = nullptr;
  TForm* f = ShownForm(b);
  ASSERT_NE(b, nullptr);
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(MonitorFromWindow(f->Handle(), MONITOR_DEFAULTTONEAREST), &mi);
  const TRect work = Rect(mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom);
  const TacExBorderGeometry g = b->Geometry();
  const TRect before = WndRect(f->Handle());
  // The right edge.
  const TRect br = WndRect(b->AForm);
  const TPoint right(br.Left + g.Width - g.Shadow.Right - 1, br.Top + g.Height / 2);
  EXPECT_EQ(b->HitTestScreen(right), HTRIGHT);
  SendMessageW(b->AForm, WM_NCLBUTTONDBLCLK, 19, ScreenParam(right));
  Pump(20);
  TRect now = WndRect(f->Handle());
  EXPECT_EQ(now.Left, work.Left + g.ExtraSide);
  EXPECT_EQ(now.Width(), work.Width() - 2 * g.ExtraSide);
  EXPECT_EQ(now.Top, before.Top);
  EXPECT_EQ(now.Height(), before.Height());
  ASSERT_NE(Border(f), nullptr);
  const TRect br2 = WndRect(Border(f)->AForm);
  const TPoint left(br2.Left + g.Shadow.Left + 1, br2.Top + g.Height / 2);
  EXPECT_EQ(Border(f)->HitTestScreen(left), HTLEFT);
  SendMessageW(Border(f)->AForm, WM_NCLBUTTONDBLCLK, 19, ScreenParam(left));
  Pump(20);
  EXPECT_EQ(WndRect(f->Handle()), before);
  // The bottom edge.
  const TRect br3 = WndRect(Border(f)->AForm);
  const TPoint bottom(br3.Left + g.Width / 2, br3.Top + g.Height - g.Shadow.Bottom - 1);
  EXPECT_EQ(Border(f)->HitTestScreen(bottom), HTBOTTOM);
  SendMessageW(Border(f)->AForm, WM_NCLBUTTONDBLCLK, 19, ScreenParam(bottom));
  Pump(20);
  now = WndRect(f->Handle());
  EXPECT_EQ(now.Top, work.Top + g.ExtraTop);
  EXPECT_EQ(now.Height(), work.Height() - g.ExtraTop - g.ExtraSide);
  EXPECT_EQ(now.Left, before.Left);
  const TRect br4 = WndRect(Border(f)->AForm);
  SendMessageW(Border(f)->AForm, WM_NCLBUTTONDBLCLK, 19,
               ScreenParam(TPoint(br4.Left + g.Width / 2, br4.Top + br4.Height() - g.Shadow.Bottom - 1)));
  Pump(20);
  EXPECT_EQ(WndRect(f->Handle()), before);
  delete f;
}

// A maximised or minimised form has no border window; restored, it has one again.
TEST_F(ExtBorders, MaximisedAndMinimisedFormsHaveNone) {
  TacBorderForm* shown = nullptr;
  TForm* f = ShownForm(shown);
  ASSERT_NE(shown, nullptr);
  for (int cmd : {SW_MAXIMIZE, SW_MINIMIZE}) {
    SCOPED_TRACE(cmd);
    ShowWindow(f->Handle(), cmd);
    Pump(20);
    EXPECT_EQ(Border(f), nullptr);
    ShowWindow(f->Handle(), SW_RESTORE);
    Pump(20);
    ASSERT_NE(Border(f), nullptr);
    EXPECT_TRUE(IsWindowVisible(Border(f)->AForm));
  }
  delete f;
}

// Showing the border with blend 0 lends the form's visibility away only
// while it is shown.
TEST_F(ExtBorders, FormStaysVisibleAfterABorderShownAtBlendZero) {
  TacBorderForm* shown = nullptr;
  TForm* f = ShownForm(shown);
  ASSERT_NE(shown, nullptr);
  Border(f)->UpdateExBordersPos(true, 0);
  EXPECT_TRUE(GetWindowLongW(f->Handle(), GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(IsWindowVisible(Border(f)->AForm));
  delete f;
}

// Switched off, forms have no border window and keep their own frame region.
TEST_F(ExtBorders, SwitchedOffNoBorderWindow) {
  TacBorderForm* shown = nullptr;
  TForm* f = ShownForm(shown);
  ASSERT_NE(shown, nullptr);
  Manager->SetExtendedBorders(false);
  Pump(20);
  EXPECT_EQ(Border(f), nullptr);
  EXPECT_EQ(Manager->FormShadowSize, TRect());
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  const int kind = GetWindowRgn(f->Handle(), rgn);
  RECT box{};
  GetRgnBox(rgn, &box);
  DeleteObject(rgn);
  if (kind != ERROR) {
    EXPECT_EQ(box.top, 0);  // the frame is the form's again
  }
  Manager->SetExtendedBorders(true);
  Pump(20);
  EXPECT_NE(Border(f), nullptr);
  delete f;
}

// The colour dialog, a skinned form of its own, opens inside its border.
struct TDialogBorder {
  bool Found = false;
  TRect Border, Dialog;
};
TDialogBorder SeenDialog;
void CALLBACK LookForDialogBorder(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM) {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        const HWND owner = GetWindow(w, GW_OWNER);
        if (std::wstring(cls) != L"TacBorderForm" || !IsWindowVisible(w) || !owner || !IsWindowEnabled(owner))
          return TRUE;
        SeenDialog = {true, WndRect(w), WndRect(owner)};
        PostMessageW(owner, WM_CLOSE, 0, 0);
        return FALSE;
      },
      0);
}

TEST_F(ExtBorders, ColourDialogOpensInsideItsBorder) {
  DefaultSkinManagerQuery = [] { return DefaultManager != nullptr; };
  InstallSkinnedColorDialog();
  TsColorDialog dialog(nullptr);
  SeenDialog = {};
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, LookForDialogBorder);
  dialog.Execute();
  KillTimer(nullptr, timer);
  Pump(20);
  ASSERT_TRUE(SeenDialog.Found);
  const TRect& b = SeenDialog.Border;
  const TRect& d = SeenDialog.Dialog;
  EXPECT_LT(b.Left, d.Left);
  EXPECT_LT(b.Top, d.Top);
  EXPECT_GT(b.Right, d.Right);
  EXPECT_GT(b.Bottom, d.Bottom);
}

// A skin change fades through the border: the old border window shows the
// captured old look over the whole form (no hole) while a new border window
// fades in above it; afterwards only the new one is left, with its hole.
struct TSkinFadeSeen {
  bool Called = false, OldHadCover = false, OldWithoutHole = false;
  HWND OldWnd = nullptr;
};
TSkinFadeSeen SeenFade;
TacBorderFadeFunc InstalledBorderFade = nullptr;
bool WatchingBorderFade(HWND wnd, int time, TacAnimType mode, uint8_t blend) {
  TsSkinProvider* p = ProviderOf(dynamic_cast<TCustomForm*>(FindControl(wnd)));
  if (TacBorderForm* b = p ? p->BorderForm() : nullptr) {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    SeenFade = {true, b->HasCover(), GetWindowRgn(b->AForm, rgn) == ERROR, b->AForm};
    DeleteObject(rgn);
  }
  return InstalledBorderFade(wnd, time, mode, blend);
}

TEST_F(ExtBorders, SkinChangeFadesTheCapturedLookOutOverTheNewOne) {
  TacBorderForm* b = nullptr;
  TForm* f = ShownForm(b);
  ASSERT_NE(b, nullptr);
  const int windows = timing::ThreadWindows();
  const long gdi = timing::LiveGdiObjects();
  SeenFade = {};
  InstalledBorderFade = acHooks.BorderSkinFade;
  acHooks.BorderSkinFade = WatchingBorderFade;
  Manager->AnimEffects.SkinChanging.Time = 48;
  Manager->SetSkinName(Manager->SkinName());
  acHooks.BorderSkinFade = InstalledBorderFade;
  Manager->AnimEffects.SkinChanging.Time = 100;
  Pump(20);
  ASSERT_TRUE(SeenFade.Called);
  EXPECT_TRUE(SeenFade.OldHadCover);
  EXPECT_TRUE(SeenFade.OldWithoutHole);
  EXPECT_FALSE(IsWindow(SeenFade.OldWnd));
  b = Border(f);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->HasCover());
  EXPECT_TRUE(IsWindowVisible(b->AForm));
  RECT box{};
  EXPECT_EQ(GetWindowRgnBox(b->AForm, &box), COMPLEXREGION);  // the frame around the hole again
  EXPECT_EQ(timing::ThreadWindows(), windows);
  EXPECT_EQ(timing::LiveGdiObjects(), gdi);
  delete f;
}

// A message box wears the border too: it surrounds the box by the skin's
// offsets, the box keeps only its client area, and its close button works
// through the border window; switched off, it goes at once, and comes back.
struct TBoxBorder {
  bool Found = false;
  TRect Border, Box, Region, Client;
  int CloseCode = 0;
  bool GoneWhenOff = false, BackWhenOn = false;
};
TBoxBorder SeenBox;
UINT_PTR BoxTimer = 0;
TsSkinManager* BoxManager = nullptr;
void CALLBACK CloseBoxThroughItsBorder(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = VisibleDialogOfThisThread();
  TacDialogWnd* d = box ? acDialogAdapterOf(box) : nullptr;
  TacBorderForm* b = d ? d->BorderForm() : nullptr;
  if (!b || !IsWindowVisible(b->AForm)) return;
  KillTimer(nullptr, BoxTimer);
  SeenBox.Found = true;
  SeenBox.Border = WndRect(b->AForm);
  SeenBox.Box = WndRect(box);
  RECT rgn{};
  GetWindowRgnBox(box, &rgn);
  SeenBox.Region = Rect(rgn.left, rgn.top, rgn.right, rgn.bottom);
  SeenBox.Client = d->Layout.Wnd.ClientRect;
  // Switched off and on again while the box is open.
  BoxManager->SetExtendedBorders(false);
  SeenBox.GoneWhenOff = d->BorderForm() == nullptr && GetWindowRgnBox(box, &rgn) != SIMPLEREGION;
  BoxManager->SetExtendedBorders(true);
  b = d->BorderForm();
  SeenBox.BackWhenOn = b && IsWindowVisible(b->AForm);
  if (!b) return;  // the guard closes the box
  const TRect& c = b->Layout().ButtonClose.Rect;
  const TPoint onClose(b->ShadowSize().Left + (c.Left + c.Right) / 2, b->ShadowSize().Top + (c.Top + c.Bottom) / 2);
  SeenBox.CloseCode = b->Ex_WMNCHitTest(onClose);
  const LPARAM at = ScreenParam(TPoint(SeenBox.Border.Left + onClose.X, SeenBox.Border.Top + onClose.Y));
  SendMessageW(b->AForm, WM_NCLBUTTONDOWN, 19, at);
  SendMessageW(b->AForm, WM_NCLBUTTONUP, 19, at);
}
void CALLBACK GiveUpOnTheBox(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND box = FindWindowW(L"#32770", L"Extended box")) PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(ExtBorders, MessageBoxWearsTheBorderAndClosesThroughIt) {
  SeenBox = {};
  BoxManager = Manager;
  BoxTimer = SetTimer(nullptr, 0, 50, CloseBoxThroughItsBorder);
  const UINT_PTR guard = SetTimer(nullptr, 0, 5000, GiveUpOnTheBox);
  const int answer = acMessageBoxAt("Inside its border", "Extended box", MB_OKCANCEL);
  KillTimer(nullptr, BoxTimer);
  KillTimer(nullptr, guard);
  ASSERT_TRUE(SeenBox.Found);
  const TExpectedBox e = ExpectedBox(SeenBox.Box);
  EXPECT_EQ(SeenBox.Border.Left, SeenBox.Box.Left - e.OffsetX);
  EXPECT_EQ(SeenBox.Border.Top, SeenBox.Box.Top - e.OffsetY);
  EXPECT_EQ(SeenBox.Border.Width(), e.Width);
  EXPECT_EQ(SeenBox.Region, SeenBox.Client);
  EXPECT_EQ(SeenBox.CloseCode, HTCLOSE);
  EXPECT_TRUE(SeenBox.GoneWhenOff);
  EXPECT_TRUE(SeenBox.BackWhenOn);
  EXPECT_EQ(answer, IDCANCEL);  // closed by its close button, not by the guard
}

// 100 show/hide cycles leave windows, GDI objects and DCs as they were.
TEST_F(ExtBorders, ShowHideCyclesLeaveNoHandles) {
  TForm* f = MakeForm();
  auto cycle = [f] {
    f->Show();
    f->Hide();
  };
  cycle();
  Pump(20);
  const int windows = timing::ThreadWindows();
  const long gdi = timing::LiveGdiObjects();
  const long dcs = LiveDeviceContexts();
  for (int i = 0; i < 100; ++i) cycle();
  Pump(20);
  EXPECT_EQ(timing::ThreadWindows(), windows);
  EXPECT_EQ(timing::LiveGdiObjects(), gdi);
  EXPECT_EQ(LiveDeviceContexts(), dcs);
  delete f;
}

}  // namespace
