// Skinned form frames on real windows: the automatic provider of a tool
// window, hit codes, region, frame pixels, the close button's press paths,
// the system menu, a sizeable form's states, and a provider going away.
#include "frames/acSBAnimation.h"
#include "frames/sSkinProvider.h"
#include "frames/sSysMenu.h"
#include "controls/acGlow.h"
#include "frames/acBorderForm.h"
#include "controls/sEditWin.h"
#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"
#include "framework/WinUtils.h"
#include "frames/acEngineHooks.h"
#include "skin/acImageScale.h"
#include "skin/sMessages.h"
#include "tests/framework/TestSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Sends a synthetic pointer move to a screen point. Callers build that point from the window
// rectangle. Pumping for 60 ms lets the hover and leave handling of the form under the pointer run
// before the next check reads button state.
void MoveMouse(int x, int y) {
  SendMouseInput(MOUSEEVENTF_MOVE, Point(x, y));
  Pump(60);
}

// Presses or releases the left button wherever the pointer already is. The pump delivers the
// resulting down or up message before the caller inspects PendingPress, Closes or the button
// state.
void LeftButton(bool down) {
  SendMouseInput(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
  Pump(60);
}

// The window rectangle in screen coordinates, frame included. If GetWindowRect fails, the
// zero-initialised RECT yields an empty rectangle at the origin.
TRect WndRect(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return Rect(r.left, r.top, r.right, r.bottom);
}

// Takes a point relative to the window's top-left. WM_NCHITTEST expects screen coordinates in
// lParam, so the window's origin is added first. For a window at (300, 300), the point (20, 5) is
// sent as (320, 305).
int HitAt(HWND wnd, int x, int y) {  // window coordinates
  const TRect r = WndRect(wnd);
  return int(SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(r.Left + x, r.Top + y)));
}

// What the window shows at a window point, as 0x00BBGGRR.
COLORREF WindowPixel(HWND wnd, int x, int y) {
  // The window DC starts at the window's outer top-left, frame and caption included, so these
  // coordinates match the frame cache's coordinates. GetPixel returns CLR_INVALID for points
  // outside the window's visible region.
  HDC dc = GetWindowDC(wnd);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(wnd, dc);
  return c;
}

// Cache pixels are 0xAARRGGBB, while a COLORREF keeps red in the low byte. This drops alpha and
// swaps red and blue: 0xFF123456 becomes RGB(0x12, 0x34, 0x56), i.e. 0x00563412.
COLORREF Ref(uint32_t pixel) { return RGB((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255); }

// kind receives GetWindowRgn's result: SIMPLEREGION, COMPLEXREGION, NULLREGION, or ERROR when the
// window has no region of its own. On ERROR the scratch region stays empty and the box returned is
// all zeros. The box is in window coordinates.
TRect RegionBox(HWND wnd, int* kind) {
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  *kind = GetWindowRgn(wnd, rgn);
  RECT b{};
  GetRgnBox(rgn, &b);
  DeleteObject(rgn);
  return Rect(b.left, b.top, b.right, b.bottom);
}

// The sum of the three channels, from 0 to 765, used as a coarse measure of how dark a colour is.
int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

// The pictures the user sees at a screen point while the message loop runs
// for ms: every change of the screen pixel.
std::vector<COLORREF> ScreenSamples(TPoint at, int ms) {
  // Only changes are stored, so the vector's size is the number of distinct consecutive colours
  // seen, not the number of samples taken.
  std::vector<COLORREF> seen;
  HDC screen = GetDC(nullptr);
  const DWORD start = GetTickCount();
  // Unsigned subtraction keeps the elapsed time correct even if GetTickCount wraps during the
  // wait.
  while (GetTickCount() - start < DWORD(ms)) {
    MSG msg;
    // Messages are dispatched inside the sampling loop so the fade's timers keep firing while the
    // screen is being watched.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const COLORREF c = GetPixel(screen, at.X, at.Y);
    if (seen.empty() || seen.back() != c) seen.push_back(c);
    Sleep(1);
  }
  ReleaseDC(nullptr, screen);
  return seen;
}

// The menu the provider would show, as "text" or "text|gray" per item.
std::vector<String> LastMenu;
// The screen point the last captured menu was asked to appear at.
TPoint LastMenuPoint;
// The command CaptureMenu returns when no text choice is set; 0 stands for a menu closed without a
// choice.
UINT MenuChoice = 0;
// Chosen by its text anywhere in the menu instead, when set; whether it was checked.
String MenuChoiceText;
// Written only by FindMenuText, and only when an item with the wanted text is found.
bool MenuChoiceChecked = false;
// Searches depth first. An item that opens a sub-menu is searched into but never compared itself.
// It returns the first matching item's command, or 0 when nothing matches. Texts longer than 127
// characters are cut off by the buffer and cannot match.
UINT FindMenuText(HMENU menu, const String& text) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (const UINT id = FindMenuText(sub, text)) return id;
      continue;
    }
    wchar_t buf[128] = {};
    GetMenuStringW(menu, UINT(i), buf, 128, MF_BYPOSITION);
    if (FromWide(buf) == text) {
      MenuChoiceChecked = (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_CHECKED) != 0;
      return GetMenuItemID(menu, i);
    }
  }
  return 0;
}
// Installed as acHooks.TrackSysMenu, so no real menu loop ever blocks a test. In text mode it only
// picks an item, and LastMenu and LastMenuPoint keep what the previous drop recorded. Otherwise it
// records the top-level items and returns MenuChoice.
UINT CaptureMenu(HMENU menu, int x, int y, HWND) {
  if (!MenuChoiceText.empty()) return FindMenuText(menu, MenuChoiceText);
  LastMenu.clear();
  LastMenuPoint = TPoint(x, y);
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t buf[128] = {};
    GetMenuStringW(menu, UINT(i), buf, 128, MF_BYPOSITION);
    const UINT st = GetMenuState(menu, UINT(i), MF_BYPOSITION);
    // Separators are recorded as "-". A grayed item other than a separator gets "|gray" appended,
    // which is what the expected menus in the tests spell out.
    String s = (st & MF_SEPARATOR) ? String("-") : FromWide(buf);
    if ((st & MF_GRAYED) && !(st & MF_SEPARATOR)) s += "|gray";
    LastMenu.push_back(s);
  }
  return MenuChoice;
}

// Tool and Big are made once for the whole suite and shared by every test. Each test must leave
// them as it found them (size, position, skin, glow setting, title buttons), because later tests
// read their layout and pixels.
class Frames : public testing::Test {
protected:
  // The hooks go in before any form exists, so Tool, which has no provider of its own, can receive
  // an automatic one.
  static void SetUpTestSuite() {
    InstallSkinEngineHooks();
    acHooks.TrackSysMenu = CaptureMenu;
    Manager = NewBuiltInSkinManager();
    // Like the program's tool window: no designed provider.
    Tool = new TForm(nullptr);
    // A stay-on-top tool window with an empty caption and no designed provider.
    Tool->SetBorderStyle(TFormBorderStyle::bsToolWindow);
    Tool->SetFormStyle(TFormStyle::fsStayOnTop);
    Tool->SetBounds(300, 300, 130, 125);
    Tool->SetCaption("");
    // Every close request is counted and then refused, so Tool survives for the later tests and
    // Closes shows whether a close reached the form.
    Tool->OnClose = [](TObject*, TCloseAction& a) {
      ++Closes;
      a = TCloseAction::caNone;
    };
    Tool->Show();
    SetForegroundWindow(Tool->Handle());
    Pump(200);
    // A sizeable form with a designed provider.
    Big = new TForm(nullptr);
    Big->SetBounds(500, 200, 400, 300);
    Big->SetCaption("Sizeable");
    BigProvider = new TsSkinProvider(Big);
    Big->Show();
    Pump(200);
  }
  // The forms are deleted before the manager they are skinned by.
  static void TearDownTestSuite() {
    delete Big;
    delete Tool;
    delete Manager;
  }
  // Glowing is switched off before every test because several tests turn it on. Tool is made the
  // active form, and the close count is reset.
  void SetUp() override {
    Manager->Effects.AllowGlowing = false;
    Activate(Tool);
    Closes = 0;
  }
  // The pump gives the activation messages time to reach the provider before its FormActive or
  // layout is read.
  static void Activate(TForm* f) {
    SetForegroundWindow(f->Handle());
    SetActiveWindow(f->Handle());
    Pump(120);
  }
  // Returns null once Tool's provider has been freed.
  static TsSkinProvider* ToolProvider() { return ProviderOf(Tool); }
  static inline TsSkinManager* Manager = nullptr;
  static inline TForm* Tool = nullptr;
  static inline TForm* Big = nullptr;
  static inline TsSkinProvider* BigProvider = nullptr;
  // Incremented only by Tool's OnClose handler.
  static inline int Closes = 0;
};

TEST_F(Frames, ToolWindowGetsAutomaticProviderOnActivation) {
  // The provider was added automatically when Tool was activated in SetUpTestSuite.
  TsSkinProvider* p = ToolProvider();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->InitPending());
  EXPECT_TRUE(p->Skinned());
  EXPECT_EQ(p->SkinData()->SkinSection(), "FORM");
  // While skinned, WS_SYSMENU is taken off the style, so the system draws no caption buttons of
  // its own.
  EXPECT_EQ(GetWindowLongPtrW(Tool->Handle(), GWL_STYLE) & WS_SYSMENU, 0);
  // A tool window's caption uses the small-caption height. It has no icon and no big buttons, and
  // only a close button has a width.
  EXPECT_EQ(p->CaptionLayout().CaptionHeight(), GetSystemMetrics(SM_CYSMCAPTION));
  EXPECT_FALSE(p->CaptionLayout().IconVisible());
  EXPECT_EQ(p->CaptionLayout().BigButtons, 0);
  EXPECT_GT(p->CaptionLayout().ButtonClose.Rect.Width(), 0);
  EXPECT_EQ(p->CaptionLayout().ButtonMax.Rect.Width(), 0);
  EXPECT_EQ(p->CaptionLayout().ButtonMin.Rect.Width(), 0);
  EXPECT_EQ(SendSkinCommand(Tool->Handle(), SKC_ISSKINNED), 1);
  // A second activation does not add a second provider.
  Activate(Big);
  Activate(Tool);
  int providers = 0;
  for (int i = 0; i < Tool->ComponentCount(); ++i) providers += dynamic_cast<TsSkinProvider*>(Tool->Components(i)) != nullptr;
  EXPECT_EQ(providers, 1);
}

TEST_F(Frames, ToolWindowHitCodes) {
  TsSkinProvider* p = ToolProvider();
  ASSERT_NE(p, nullptr);
  const HWND wnd = Tool->Handle();
  const TRect c = p->CaptionLayout().ButtonClose.Rect;
  // OffsetY is the height of the frame above the client, and OffsetX the width of the left border.
  // Window point (ox + 20, oy + 20) therefore lies 20 pixels inside the client.
  const int oy = p->OffsetY(), ox = p->OffsetX();
  // The close rectangle's top-left pixel answers HTCLOSE and the pixel just left of it answers
  // HTCAPTION, so Left and Top are inside the button. A tool window's edges answer HTBORDER, not
  // sizing codes.
  const struct { int x, y, code; } table[] = {
      {20, oy / 2, HTCAPTION},
      {(c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2, HTCLOSE},
      {c.Left, c.Top, HTCLOSE},
      {c.Left - 1, (c.Top + c.Bottom) / 2, HTCAPTION},
      {ox + 20, oy + 20, HTCLIENT},
      {0, 60, HTBORDER},
      {Tool->Width() - 1, 60, HTBORDER},
      {60, Tool->Height() - 1, HTBORDER},
  };
  // The coordinates are streamed so a failing row can be identified.
  for (const auto& t : table) EXPECT_EQ(HitAt(wnd, t.x, t.y), t.code) << t.x << "," << t.y;
  // A sizeable form: the sizing border and corners.
  const HWND big = Big->Handle();
  const int w = Big->Width(), h = Big->Height();
  // Big is sizeable, so its edges give the sizing codes; its corners give the diagonal ones.
  const struct { int x, y, code; } edges[] = {
      {0, 100, HTLEFT},       {w - 1, 100, HTRIGHT},        {100, 0, HTTOP},  {100, h - 1, HTBOTTOM},
      {0, 0, HTTOPLEFT},      {w - 1, h - 1, HTBOTTOMRIGHT}, {0, h - 1, HTBOTTOMLEFT},
      {w / 2, BigProvider->OffsetY() + 30, HTCLIENT},
  };
  for (const auto& t : edges) EXPECT_EQ(HitAt(big, t.x, t.y), t.code) << t.x << "," << t.y;
  const TRect mx = BigProvider->CaptionLayout().ButtonMax.Rect, mn = BigProvider->CaptionLayout().ButtonMin.Rect;
  EXPECT_EQ(HitAt(big, (mx.Left + mx.Right) / 2, (mx.Top + mx.Bottom) / 2), HTMAXBUTTON);
  EXPECT_EQ(HitAt(big, (mn.Left + mn.Right) / 2, (mn.Top + mn.Bottom) / 2), HTMINBUTTON);
}

TEST_F(Frames, RegionCutsCornersAndIsAppliedOnlyOnChange) {
  TsSkinProvider* p = ToolProvider();
  int kind = 0;
  const TRect box = RegionBox(Tool->Handle(), &kind);
  // Without cut corners the region is the window's rectangle.
  EXPECT_EQ(kind, p->ArOR().empty() ? SIMPLEREGION : COMPLEXREGION);
  EXPECT_EQ(box, Rect(0, 0, Tool->Width(), Tool->Height()));
  // The left-top point of each cut strip must lie outside the window's region.
  for (const TRect& r : p->ArOR()) {
    EXPECT_EQ(r.Height(), 1);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(Tool->Handle(), rgn);
    EXPECT_FALSE(PtInRegion(rgn, r.Left, r.Top)) << r.Left << "," << r.Top;
    DeleteObject(rgn);
  }
  // Marking the cache stale and repainting twice at the same size must leave RegionApplyCount
  // where it was: the region is set again only when it changes.
  const int applied = p->RegionApplyCount();
  p->SkinData()->MarkStale(TStaleReason::Content);
  SendMessageW(Tool->Handle(), WM_NCPAINT, 1, 0);
  SendMessageW(Tool->Handle(), WM_NCPAINT, 1, 0);
  EXPECT_EQ(p->RegionApplyCount(), applied);
}

TEST_F(Frames, TitleAndFramePixelsActiveAndInactive) {
  TsSkinProvider* p = ToolProvider();
  const HWND wnd = Tool->Handle();
  // ti is the title's skin index and fi the form's own. Both index the manager's gd table.
  const int ti = p->CaptionLayout().TitleSkinIndex(), fi = p->SkinData()->SkinIndex();
  ASSERT_GE(ti, 0);
  const auto& title = Manager->gd[size_t(ti)];
  const auto& frame = Manager->gd[size_t(fi)];
  const int y = p->OffsetY() / 2;
  EXPECT_TRUE(p->FormActive());
  // While the form is active, a caption point shows Props[1] of the title section; once another
  // form is active, the same point shows Props[0].
  EXPECT_EQ(WindowPixel(wnd, 40, y), COLORREF(title.Props[1].Color));
  // A point on the left border is compared with the frame cache at the same window coordinates.
  EXPECT_EQ(WindowPixel(wnd, 1, Tool->Height() / 2), Ref(p->SkinData()->CacheView().At(1, Tool->Height() / 2)));
  // A client point shows the form section's colour, converted from a TColor to RGB.
  EXPECT_EQ(WindowPixel(wnd, p->OffsetX() + 5, p->OffsetY() + 90), COLORREF(ColorToRGB(frame.Props[1].Color)));
  Activate(Big);
  EXPECT_FALSE(p->FormActive());
  EXPECT_EQ(WindowPixel(wnd, 40, y), COLORREF(title.Props[0].Color));
  // Every frame strip pixel on screen is the cache's.
  const TPixelView cache = p->SkinData()->CacheView();
  int wrong = 0;
  // Every third column of the frame strip is checked. A mismatch counts only where the point lies
  // inside the region, because cut corners show whatever is behind the window.
  for (int x = 0; x < cache.Width; x += 3)
    for (int yy = 0; yy < p->OffsetY(); ++yy)
      if (WindowPixel(wnd, x, yy) != Ref(cache.At(x, yy))) {
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        GetWindowRgn(wnd, rgn);
        wrong += PtInRegion(rgn, x, yy) ? 1 : 0;
        DeleteObject(rgn);
      }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Frames, CloseButtonActsOnlyWhenReleasedOnIt) {
  TsSkinProvider* p = ToolProvider();
  const TRect wr = WndRect(Tool->Handle());
  const TRect c = OffsetRect(p->CaptionLayout().ButtonClose.Rect, wr.Left, wr.Top);
  const int cx = (c.Left + c.Right) / 2, cy = (c.Top + c.Bottom) / 2;
  // The button states used here are 0 normal, 1 hot and 2 pressed. CurrentHT follows the pointer's
  // hit code.
  MoveMouse(cx, cy);
  EXPECT_EQ(p->CaptionLayout().ButtonClose.State, 1);
  EXPECT_EQ(p->CurrentHT(), HTCLOSE);
  LeftButton(true);
  EXPECT_EQ(p->CaptionLayout().ButtonClose.State, 2);
  EXPECT_TRUE(p->PendingPress());
  // Sliding off the button while the button is held drops its state to 0, but the press stays
  // pending. Releasing over the caption then clears the press without closing the form.
  MoveMouse(wr.Left + 20, cy);  // onto the caption
  EXPECT_EQ(p->CaptionLayout().ButtonClose.State, 0);
  LeftButton(false);
  EXPECT_EQ(Closes, 0);
  EXPECT_FALSE(p->PendingPress());
  // Press and release inside: the form is asked to close.
  MoveMouse(cx, cy);
  LeftButton(true);
  LeftButton(false);
  Pump(60);
  EXPECT_EQ(Closes, 1);
  EXPECT_EQ(p->CaptionLayout().ButtonClose.State, 0);
  // Leaving through the non-client area clears the hot button.
  MoveMouse(wr.Left + 20, cy);
  MoveMouse(cx, cy);
  EXPECT_EQ(p->CaptionLayout().ButtonClose.State, 1);
  MoveMouse(wr.Left - 40, wr.Top - 40);
  // The leave is noticed by the system's tracking timer (the hover time here).
  WaitUntil([&] { return p->CaptionLayout().ButtonClose.State == 0; }, 2000);
  EXPECT_EQ(p->CaptionLayout().ButtonClose.State, 0);
  // Once the pointer is off the window, CurrentHT holds no hit code (zero or below).
  EXPECT_LE(p->CurrentHT(), 0);
}

TEST_F(Frames, HotCloseButtonFadesInAndOutWithGlowingOn) {
  TsSkinProvider* p = ToolProvider();
  Manager->Effects.AllowGlowing = true;
  const TRect wr = WndRect(Tool->Handle());
  const TRect c = OffsetRect(p->CaptionLayout().ButtonClose.Rect, wr.Left, wr.Top);
  // Starting from the caption makes the move onto the close button a fresh hover, which starts a
  // fade.
  MoveMouse(wr.Left + 20, wr.Top + 5);
  MoveMouse((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2);
  WaitForButtonFades(1000);
  TacSBAnimation* a = p->Animation(HTCLOSE, false);
  ASSERT_NE(a, nullptr);
  // A finished fade-in leaves LastAlpha at 255 with its window (AForm) still up, and that
  // animation is the close button's Timer.
  EXPECT_EQ(a->LastAlpha, 255);
  EXPECT_NE(a->AForm, nullptr);
  EXPECT_EQ(p->CaptionLayout().ButtonClose.Timer, a);
  MoveMouse(wr.Left - 40, wr.Top - 40);
  // At the end of the fade-out the button's Timer link is cleared and the fade's window is
  // released.
  EXPECT_TRUE(WaitUntil([&] { return p->CaptionLayout().ButtonClose.Timer == nullptr; }, 2000));
  EXPECT_EQ(a->AForm, nullptr);
  EXPECT_EQ(p->CaptionLayout().ButtonClose.State, 0);
  EXPECT_EQ(RunningButtonFades(), 0);
}

// Hovering the close button fades from the picture on screen to the hot
// picture and back: no step is darker than both ends, each end is exact.
TEST_F(Frames, HoverFadeRunsBetweenThePicturesOnScreen) {
  TsSkinProvider* p = ToolProvider();
  Manager->Effects.AllowGlowing = true;
  const TRect wr = WndRect(Tool->Handle());
  const TRect c = OffsetRect(p->CaptionLayout().ButtonClose.Rect, wr.Left, wr.Top);
  const TPoint at((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2);
  // The pointer rests on the caption and all fades finish, so normal is the settled picture before
  // any hover.
  MoveMouse(wr.Left + 20, wr.Top + 5);
  WaitForButtonFades(1000);
  const COLORREF normal = WindowPixel(Tool->Handle(), at.X - wr.Left, at.Y - wr.Top);
  const TsMaskData& md = Manager->ma[size_t(p->CaptionLayout().ButtonImage(p->CaptionLayout().ButtonClose))];
  const TPoint inPicture(at.X - c.Left, at.Y - c.Top);
  // The mask picture holds the button's states side by side, so the hot picture's pixel lies one
  // image width to the right of the same point in the first state.
  const COLORREF hot = Ref(Manager->MaskPicture(int(&md - Manager->ma.data()))
                               .Pixel(md.R.Left + ImageWidth(md) + inPicture.X, md.R.Top + inPicture.Y));
  // If the two ends had the same colour, the fade checks below would prove nothing.
  ASSERT_NE(normal, hot);
  // The move is sent without a pump, so ScreenSamples sees the fade from its first step.
  SendMouseInput(MOUSEEVENTF_MOVE, at);
  const std::vector<COLORREF> in = ScreenSamples(at, 400);
  SendMouseInput(MOUSEEVENTF_MOVE, Point(wr.Left - 40, wr.Top - 40));
  const std::vector<COLORREF> out = ScreenSamples(at, 600);
  ASSERT_FALSE(in.empty());
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(in.back(), hot);
  EXPECT_EQ(out.back(), normal);
  // More than three distinct colours on the way in means the change ran in steps, not in one jump.
  EXPECT_GT(in.size(), 3u);  // it fades, in steps
  // Every sample in both directions must be at least as bright as the darker of the two ends; a
  // step darker than both fails.
  const int floor = std::min(Brightness(normal), Brightness(hot));
  for (const auto* run : {&in, &out})
    for (COLORREF f : *run) EXPECT_GE(Brightness(f), floor) << std::hex << f;
  // Waits for the fade to end so the next test starts with no button animation running.
  EXPECT_TRUE(WaitUntil([&] { return p->CaptionLayout().ButtonClose.Timer == nullptr; }, 2000));
}

// A minimised secondary form's minimise button shows the restore image;
// its fade shows that image too.
TEST_F(Frames, MinimisedDialogFadesItsRestoreImage) {
  auto* dlg = new TForm(nullptr);
  dlg->SetBorderStyle(TFormBorderStyle::bsSingle);
  dlg->SetBorderIcons({biSystemMenu, biMinimize});
  dlg->SetBounds(150, 450, 300, 200);
  dlg->SetCaption("Color");
  auto* sp = new TsSkinProvider(dlg);
  sp->SkinData()->SetSkinSection("DIALOG");
  dlg->Show();
  Activate(dlg);
  // Minimised by command, so IsIconic can be checked straight away.
  SendMessageW(dlg->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(IsIconic(dlg->Handle()));
  Manager->Effects.AllowGlowing = true;
  // With glowing on, the frame is repainted while iconic so the min button's image reflects the
  // minimised state.
  SendMessageW(dlg->Handle(), WM_NCPAINT, 1, 0);
  const int image = sp->CaptionLayout().ButtonImage(sp->CaptionLayout().ButtonMin);
  // While iconic, the min button uses MaskNormBtn, the restore image.
  EXPECT_EQ(image, Manager->ConstData.MaskNormBtn);
  const TRect b = sp->CaptionLayout().ButtonMin.Rect;
  const TRect wr = WndRect(dlg->Handle());
  // The hover is sent directly with HTMINBUTTON at a screen point three pixels inside the button.
  SendMessageW(dlg->Handle(), WM_NCMOUSEMOVE, HTMINBUTTON, MAKELPARAM(wr.Left + b.Left + 3, wr.Top + b.Top + 3));
  WaitForButtonFades(1000);
  TacSBAnimation* a = sp->Animation(HTMINBUTTON, false);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->ABmp, nullptr);
  EXPECT_EQ(a->LastAlpha, 255);
  // The restore image's hot picture over the saved title strip.
  TBitmap32 want(b.Width(), b.Height());
  const TacFramePainter& painter = sp->CaptionPainter();
  CopyRect32(TPixelView(want), 0, 0, TPixelView::ReadOnly(painter.TempBmp),
             OffsetRect(b, -painter.TempBmpOrigin.X, -painter.TempBmpOrigin.Y));
  DrawMaskImage(TPixelView(want), TPoint(), 1, TCacheInfo(), Manager->ma[size_t(image)], 1);
  const TPixelView shown = PixelView(*a->ABmp);
  int wrong = 0;
  for (int y = 0; y < want.Height(); ++y)
    for (int x = 0; x < want.Width(); ++x) wrong += (shown.At(x, y) & 0xFFFFFF) != (want.Pixel(x, y) & 0xFFFFFF);
  EXPECT_EQ(wrong, 0);
  delete dlg;
  Pump(50);
}

// A skin that gives the close button a glow shows it around the hot button
// and takes it away when the pointer leaves; with extended borders the
// button and its glow lie in the border window.
TEST_F(Frames, HotCloseButtonShowsTheSkinsGlow) {
  const auto dir = MakeTempDir("glowskin");
  // The package names the skin "Glowing" and gives the close button a glow setting of 8; the
  // assert below reads that back.
  UnpackPackage(dir / "Glowing", "BICONCLOSE=@0125@0095@0221@0117@3@0",
                "BICONCLOSE=@0125@0095@0221@0117@3@0\r\nBICONCLOSEGLOW=8\r\nBICONCLOSEGLOWMARGIN=2\r\n"
                "BICONCLOSEGLOW0=!GLOWEDIT.PNG!1!0!3!0010!0010!0010!0010!1");
  Manager->SetSkinDirectory(dir.string());
  Manager->SetSkinName("Glowing");
  // Its destructor puts the manager back to normal borders and the built-in skin. This also
  // happens when an ASSERT leaves the test early.
  struct TBack {
    ~TBack() {
      Manager->SetExtendedBorders(false);
      Manager->SetSkinName("AlterMetro (internal)");
    }
  } back;
  ASSERT_EQ(Manager->SkinName(), "Glowing");
  ASSERT_EQ(Manager->CommonSkinData.BICloseGlow, 8);
  // Each pass runs once with normal borders and once with extended borders.
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended);
    Manager->SetExtendedBorders(extended);
    Manager->Effects.AllowGlowing = true;
    Activate(Big);
    TacBorderForm* border = BigProvider->BorderForm();
    // A border form exists only with extended borders. There the close button's screen rectangle
    // comes from that window; otherwise it is the layout rectangle moved by the window's origin.
    ASSERT_EQ(border != nullptr, extended);
    const TRect wr = WndRect(Big->Handle());
    const TRect c =
        border ? border->ButtonOnScreen(HTCLOSE) : OffsetRect(BigProvider->CaptionLayout().ButtonClose.Rect, wr.Left, wr.Top);
    // 150 pixels left of the close button, on the title and clear of the buttons.
    const TPoint away(c.Left - 150, (c.Top + c.Bottom) / 2);  // the title, clear of the buttons
    MoveMouse(away.X, away.Y);
    MoveMouse((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2);
    // A hot close button holds a glow ID of 0 or more, and GlowOf returns its window.
    const int id = BigProvider->CaptionLayout().ButtonClose.GlowID;
    ASSERT_GE(id, 0);
    ASSERT_NE(GlowOf(id), nullptr);
    const HWND glow = GlowOf(id)->Wnd();
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(IsWindowVisible(glow));
    // The glow window is owned by the border form's window with extended borders, and by the form
    // itself otherwise.
    EXPECT_EQ(GetWindow(glow, GW_OWNER), border ? border->AForm : Big->Handle());
    const TRect g = WndRect(glow);
    // The glow must extend more than two pixels past the button on every side.
    EXPECT_TRUE(g.Left < c.Left - 2 && g.Top < c.Top - 2 && g.Right > c.Right + 2 && g.Bottom > c.Bottom + 2)
        << g.Left << "," << g.Top << "," << g.Right << "," << g.Bottom;
    MoveMouse(away.X, away.Y);
    // Leaving the button resets GlowID to -1 and removes the glow.
    EXPECT_EQ(BigProvider->CaptionLayout().ButtonClose.GlowID, -1);
    EXPECT_EQ(GlowOf(id), nullptr);
    // Waits for the fade-out so the next pass starts with no animation running.
    WaitForButtonFades(1000);
  }
}

TEST_F(Frames, SystemMenuItemsAndPlaces) {
  TsSkinProvider* p = ToolProvider();
  const HWND wnd = Tool->Handle();
  const TRect wr = WndRect(wnd);
  MenuChoice = 0;
  // A right click on the caption drops the menu at the click point. A tool window's menu has only
  // Move, a separator and Close.
  SendMessageW(wnd, WM_NCRBUTTONUP, HTCAPTION, MAKELPARAM(wr.Left + 30, wr.Top + 5));
  EXPECT_EQ(LastMenu, (std::vector<String>{"&Move", "-", "&Close\tAlt+F4"}));
  EXPECT_EQ(LastMenuPoint, TPoint(wr.Left + 30, wr.Top + 5));
  LastMenu.clear();
  // From the keyboard, the menu opens at the left frame edge, not at the pointer.
  SendMessageW(wnd, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
  EXPECT_EQ(LastMenu.size(), 3u);
  EXPECT_EQ(LastMenuPoint.X, wr.Left + p->CaptionLayout().FrameWidth());
  // Foreign items: command items only, no empty ones from separators or sub-menus.
  HMENU sys = GetSystemMenu(wnd, FALSE);
  AppendMenuW(sys, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(sys, MF_POPUP, UINT_PTR(CreatePopupMenu()), L"Sub");
  AppendMenuW(sys, MF_STRING, 0x120, L"Extra\tCtrl+E");
  p->SystemMenu()->UpdateItems(true);
  EXPECT_EQ(p->SystemMenu()->ExtItemsCount, 1);
  p->DropSysMenu(wr.Left, wr.Top);
  // The foreign command is placed before Close, with a separator after it.
  EXPECT_EQ(LastMenu, (std::vector<String>{"&Move", "-", "Extra\tCtrl+E", "-", "&Close\tAlt+F4"}));
  // Resets the system menu to the system's own, and UpdateItems then drops the foreign item again.
  GetSystemMenu(wnd, TRUE);  // back to the system's own
  p->SystemMenu()->UpdateItems(true);
  // Only the active form drops its menu.
  LastMenu.clear();
  // Big is not active, so its provider shows no menu.
  BigProvider->DropSysMenu(0, 0);
  EXPECT_TRUE(LastMenu.empty());
  // The sizeable form: restore greyed while normal.
  Activate(Big);
  BigProvider->SystemMenu()->UpdateItems(true);
  BigProvider->DropSysMenu(0, 0);
  // For a sizeable form in its normal state, every item appears and Restore is grayed.
  EXPECT_EQ(LastMenu, (std::vector<String>{"&Restore|gray", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "-",
                                           "&Close\tAlt+F4"}));
  // A choice posts its command.
  Activate(Tool);
  // The chosen command is posted, not sent, which is why Closes is read only after the pump.
  MenuChoice = SC_CLOSE;
  p->DropSysMenu(wr.Left, wr.Top);
  MenuChoice = 0;
  Pump(50);
  EXPECT_EQ(Closes, 1);
}

TEST_F(Frames, IconClickWaitsForSecondClickAndPressIsPerForm) {
  TsSkinProvider* p = ToolProvider();
  const HWND wnd = Tool->Handle();
  const TRect wr = WndRect(wnd);
  MenuChoice = 0;
  // One click: the menu drops once the wait is over, not inside the click.
  LastMenu.clear();
  // A single click on the icon does not drop the menu during the click. It drops after the
  // double-click wait, which the 400 ms pump covers.
  SendMessageW(wnd, WM_NCLBUTTONDOWN, HTSYSMENU, MAKELPARAM(wr.Left + 8, wr.Top + 8));
  EXPECT_TRUE(LastMenu.empty());
  Pump(400);
  EXPECT_EQ(LastMenu.size(), 3u);
  EXPECT_EQ(LastMenuPoint.X, wr.Left + p->CaptionLayout().FrameWidth());
  // A double click closes, and no menu follows.
  LastMenu.clear();
  // A double click on the icon asks the form to close, and the pending single-click menu never
  // appears.
  SendMessageW(wnd, WM_NCLBUTTONDOWN, HTSYSMENU, MAKELPARAM(wr.Left + 8, wr.Top + 8));
  SendMessageW(wnd, WM_NCLBUTTONDBLCLK, HTSYSMENU, MAKELPARAM(wr.Left + 8, wr.Top + 8));
  EXPECT_EQ(Closes, 1);
  Pump(400);
  EXPECT_TRUE(LastMenu.empty());
  // A button held down in one form is no press in another.
  const TRect c = OffsetRect(p->CaptionLayout().ButtonClose.Rect, wr.Left, wr.Top);
  // A press held on Tool's close button is Tool's alone: Big's provider has no pending press.
  // Releasing over the caption clears the press without a close.
  SendMessageW(wnd, WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2));
  EXPECT_TRUE(p->PendingPress());
  EXPECT_FALSE(BigProvider->PendingPress());
  SendMessageW(wnd, WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(wr.Left + 30, wr.Top + 5));
  EXPECT_FALSE(p->PendingPress());
  EXPECT_EQ(Closes, 1);
}

// A popup menu handed to the system menu sits where its position says and its
// copies run their handlers; the skin items lead with the active skin checked.
TEST_F(Frames, SystemMenuCarriesASubMenuAndTheSkinItems) {
  TsSkinProvider* p = ToolProvider();
  const TRect wr = WndRect(Tool->Handle());
  int ones = 0;
  p->SysSubMenu.Caption = "Tools";
  // "One" is enabled and has a handler that counts its runs; "Two" is disabled and has none.
  p->SysSubMenu.PopupMenu = {{"One", "One", "", false, true, [&ones] { ++ones; }, {}}, {"Two", "Two", "", false, false, {}, {}}};
  const struct {
    TacItemPosition position;
    std::vector<String> menu;
  } cases[] = {
      {TacItemPosition::ipTop, {"Tools", "-", "&Move", "-", "&Close\tAlt+F4"}},
      {TacItemPosition::ipBeforeClose, {"&Move", "-", "Tools", "-", "&Close\tAlt+F4"}},
      {TacItemPosition::ipBottom, {"&Move", "-", "&Close\tAlt+F4", "-", "Tools"}},
  };
  // The sub-menu appears first, just before Close, or last, according to Position, with separators
  // around it.
  for (const auto& c : cases) {
    p->SysSubMenu.Position = c.position;
    p->DropSysMenu(wr.Left, wr.Top);
    EXPECT_EQ(LastMenu, c.menu);
  }
  // Picking each item by text runs only the enabled one's handler, so ones ends at 1.
  for (const char* choice : {"One", "Two"}) {  // "Two" is disabled
    MenuChoiceText = choice;
    p->DropSysMenu(wr.Left, wr.Top);
  }
  EXPECT_EQ(ones, 1);
  p->SysSubMenu = TacSysSubMenu{};
  MenuChoiceText.clear();
  // MakeSkinMenu puts an "Available skins" sub-menu first.
  p->MakeSkinMenu = true;
  p->DropSysMenu(wr.Left, wr.Top);
  EXPECT_EQ(LastMenu, (std::vector<String>{"Available skins", "-", "&Move", "-", "&Close\tAlt+F4"}));
  // Picking the active skin's name finds it inside the skin sub-menu, where it is checked.
  MenuChoiceText = Manager->SkinName();
  p->DropSysMenu(wr.Left, wr.Top);
  EXPECT_TRUE(MenuChoiceChecked);
  // Built twice over the same items: the named items are still found.
  EXPECT_EQ(p->SystemMenu()->Items[size_t(p->SystemMenu()->ItemClose)].Command, UINT(SC_CLOSE));
  // Choosing the skin that is already active leaves the manager on that skin.
  EXPECT_EQ(Manager->SkinName(), "AlterMetro (internal)");
  MenuChoiceText.clear();
  p->MakeSkinMenu = false;
  p->DropSysMenu(wr.Left, wr.Top);
  // With the skin menu switched off again, the menu starts with Move.
  EXPECT_EQ(LastMenu.front(), "&Move");
}

TEST_F(Frames, SizeableFormKeepsItsRegionThroughMaximiseRestoreAndResize) {
  const HWND wnd = Big->Handle();
  const int f = BigProvider->CaptionLayout().FrameWidth();
  // Checked at once: without a window manager the display driver restores the window soon after.
  SendMessageW(wnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_TRUE(IsZoomed(wnd));
  int kind = 0;
  TRect box = RegionBox(wnd, &kind);
  // Maximised, the region is a simple rectangle: the window less FrameWidth on every side.
  EXPECT_EQ(box, Rect(f, f, Big->Width() - f, Big->Height() - f));
  EXPECT_EQ(kind, SIMPLEREGION);
  SendMessageW(wnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  Pump(150);
  ASSERT_FALSE(IsZoomed(wnd));
  // After a restore, the region's kind depends on whether the skin cuts corners; the later resize
  // and minimise steps expect the same kind.
  const int cut = BigProvider->ArOR().empty() ? SIMPLEREGION : COMPLEXREGION;
  box = RegionBox(wnd, &kind);
  EXPECT_EQ(box, Rect(0, 0, 400, 300));
  EXPECT_EQ(kind, cut);
  // At 450 x 330, both the region and the frame cache follow the new size.
  SetWindowPos(wnd, nullptr, 0, 0, 450, 330, SWP_NOMOVE | SWP_NOZORDER);
  Pump(150);
  box = RegionBox(wnd, &kind);
  EXPECT_EQ(kind, cut);
  EXPECT_EQ(box, Rect(0, 0, 450, 330));
  EXPECT_EQ(BigProvider->SkinData()->CacheView().Width, 450);
  EXPECT_EQ(BigProvider->SkinData()->CacheView().Height, 330);
  SendMessageW(wnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(wnd));
  SendMessageW(wnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  Pump(150);
  EXPECT_FALSE(IsIconic(wnd));
  box = RegionBox(wnd, &kind);
  EXPECT_EQ(kind, cut);
  EXPECT_EQ(box, Rect(0, 0, 450, 330));
  // Back to 400 x 300 for the later tests, which expect that size.
  SetWindowPos(wnd, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  Pump(100);
}

// The grip in the client's bottom-right corner answers the sizing code itself
// (the system would say "client" there). The drag is not driven here: without a
// window manager the display driver's sizing loop waits for the X pointer's button.
TEST_F(Frames, SizeGripAnswersTheSizingCode) {
  const HWND wnd = Big->Handle();
  BigProvider->GripMode = TacGripMode::gmRightBottom;
  // A hit test first brings the layout up to date with the grip mode before GripRect is read.
  HitAt(wnd, 0, 0);  // takes the form's present state into the layout
  const TRect grip = BigProvider->CaptionLayout().GripRect();
  ASSERT_FALSE(grip.IsEmpty());
  const int y = grip.Top + grip.Height() / 2;
  // The middle of the grip answers the bottom-right sizing code, and two pixels to its left the
  // client answers.
  EXPECT_EQ(HitAt(wnd, grip.Left + grip.Width() / 2, y), HTBOTTOMRIGHT);
  EXPECT_EQ(HitAt(wnd, grip.Left - 2, y), HTCLIENT);
  BigProvider->GripMode = TacGripMode::gmNone;
  // After the grip is switched off, the frame is redrawn so the layout drops the grip, and the
  // same point answers HTCLIENT.
  RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(HitAt(wnd, grip.Left + grip.Width() / 2, y), HTCLIENT);
}

TEST_F(Frames, ClientControlsGetTheCacheWithTheClientOffset) {
  TsSkinProvider* p = BigProvider;
  TBGRequest req;
  req.Offset = TPoint(10, 20);
  // A client control asking at client offset (10, 20) gets the frame cache itself. The offset is
  // moved by the frame: with OffsetX 8 and OffsetY 31 it becomes (18, 51).
  ASSERT_TRUE(RequestControlBG(req, Big, false));
  EXPECT_EQ(req.Kind, bgBitmap);
  EXPECT_EQ(req.Bmp, p->SkinData()->Cache());
  EXPECT_EQ(req.Offset, TPoint(10 + p->OffsetX(), 20 + p->OffsetY()));
  // From a foreign sender the pointer is never used, and no address leaves.
  TBGRequest raw;
  // A raw SM_SKINCMD from outside returns 0 and leaves the structure untouched (Kind stays
  // bgNone).
  EXPECT_EQ(SendMessageW(Big->Handle(), SM_SKINCMD, MAKEWPARAM(0, SKC_GETBACKGROUND), LPARAM(&raw)), 0);
  EXPECT_EQ(raw.Kind, bgNone);
  // A raw GETPROVIDER gives 0, while SendSkinCommand gets the provider's pointer.
  EXPECT_EQ(SendMessageW(Big->Handle(), SM_SKINCMD, MAKEWPARAM(0, SKC_GETPROVIDER), 0), 0);
  EXPECT_EQ(SendSkinCommand(Big->Handle(), SKC_GETPROVIDER), LRESULT(p));
  // MAKELONG puts OffsetX in the low word and OffsetY in the high word.
  EXPECT_EQ(SendSkinCommand(Big->Handle(), SKC_GETOFFSET), MAKELONG(p->OffsetX(), p->OffsetY()));
}

TEST_F(Frames, PaintHandlerRunsAfterTheClientBackground) {
  TColor swatch = 0x0000FF;
  Big->OnPaint = [&](TObject*) {
    Big->Canvas()->Brush()->SetColor(swatch);
    Big->Canvas()->FillRect(Rect(10, 10, 60, 60));
  };
  // Thirty pixels into the client, which is inside the square the handler fills from 10 to 60.
  const int x = BigProvider->OffsetX() + 30, y = BigProvider->OffsetY() + 30;
  Big->Invalidate();
  Big->Update();
  // The handler's colour is on screen after Update, so it painted over the skinned client
  // background. The second colour shows the handler runs on every paint.
  EXPECT_EQ(WindowPixel(Big->Handle(), x, y), COLORREF(0x0000FF));
  swatch = 0x00FF00;
  Big->Invalidate();
  Big->Update();
  EXPECT_EQ(WindowPixel(Big->Handle(), x, y), COLORREF(0x00FF00));
  Big->OnPaint = nullptr;
}

TEST_F(Frames, CompositionBranchSetsTheTransitionsAttribute) {
  // These are static because the stubs are capture-free lambdas converted to plain function
  // pointers.
  static int calls = 0;
  static DWORD attribute = 0;
  // The real functions are restored before any expectation is checked, so a failure cannot leave
  // the stubs in place.
  const TacDwmApi saved = acDwm();
  acDwm().IsCompositionEnabled = [](BOOL* on) -> HRESULT {
    *on = TRUE;
    return S_OK;
  };
  acDwm().SetWindowAttribute = [](HWND, DWORD a, LPCVOID, DWORD) -> HRESULT {
    ++calls;
    attribute = a;
    return S_OK;
  };
  EXPECT_TRUE(acCompositionEnabled());
  // LoadInit takes the composition branch and sets exactly one window attribute.
  BigProvider->LoadInit();
  acDwm() = saved;
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(attribute, 3u);
  // With the real functions back, composition reads as off.
  EXPECT_FALSE(acCompositionEnabled());  // Wine reports composition off
}

TEST_F(Frames, ButtonFadeStepsWithoutDivisionByZero) {
  TsSkinProvider* p = BigProvider;
  Activate(Big);
  // Fetches the close button's fade, passing true as the second argument.
  TacSBAnimation* a = p->Animation(HTCLOSE, true);
  // With 0 or 1 iterations, the fade jumps straight to its end value and runs no timer.
  for (int iterations : {0, 1}) {
    a->MaxIterations = iterations;
    a->StartAnimation(1);
    EXPECT_EQ(a->LastAlpha, 255) << iterations;
    EXPECT_FALSE(a->TimerActive());
    a->StartAnimation(0);
    EXPECT_EQ(a->LastAlpha, 0);
    EXPECT_EQ(p->CaptionLayout().ButtonClose.Timer, nullptr);
  }
  a->MaxIterations = 10;
  a->StartAnimation(1);
  // With 10 iterations the first step is 255 / 10 = 25, and the animation becomes the button's
  // Timer until it ends.
  EXPECT_EQ(a->LastAlpha, 25);
  EXPECT_EQ(p->CaptionLayout().ButtonClose.Timer, a);
  WaitForButtonFades(1000);
  EXPECT_EQ(a->LastAlpha, 255);
  a->StartAnimation(0);
  WaitForButtonFades(1000);
  EXPECT_EQ(RunningButtonFades(), 0);
  EXPECT_EQ(a->LastAlpha, 0);
  EXPECT_EQ(a->AForm, nullptr);
  EXPECT_EQ(p->CaptionLayout().ButtonClose.Timer, nullptr);
}

TEST_F(Frames, ScreenSnapPullsTheFormToTheWorkAreaEdge) {
  const HWND wnd = Big->Handle();
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST), &mi);
  // Snapping works against the monitor's work area, not the full screen.
  const int w = Big->Width(), right = mi.rcWork.right;
  BigProvider->ScreenSnap = true;
  // Nine pixels from the right work edge snaps the form onto it and ten pixels does not; five
  // pixels from the left edge snaps; (0, 0) is never moved.
  const struct { int x, y, wantX, wantY; } table[] = {
      {right - w - 9, 200, right - w, 200},      // 9 pixels off: snapped
      {right - w - 10, 200, right - w - 10, 200},  // 10 pixels off: left alone
      {int(mi.rcWork.left) + 5, 200, int(mi.rcWork.left), 200},
      {0, 0, 0, 0},                              // never snapped at (0, 0)
  };
  for (const auto& t : table) {
    // The rectangle is read right after SetWindowPos, so the snap takes effect during the move.
    SetWindowPos(wnd, nullptr, t.x, t.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const TRect r = WndRect(wnd);
    EXPECT_EQ(r.Left, t.wantX) << t.x;
    EXPECT_EQ(r.Top, t.wantY) << t.x;
  }
  // Snapping is switched off and Big is put back where the later tests expect it.
  BigProvider->ScreenSnap = false;
  SetWindowPos(wnd, nullptr, 500, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TEST_F(Frames, NewCaptionRepaintsTheSkinnedTitle) {
  TsSkinProvider* p = ToolProvider();
  const HWND wnd = Tool->Handle();
  // The same caption is set twice and then an empty one, so the title is repainted even when the
  // text does not change.
  for (const char* caption : {"Picker", "Picker", ""}) {
    Tool->SetCaption(caption);
    Pump(50);
    // Every title pixel on screen is the cache's: the system drew no caption of its own.
    const TPixelView cache = p->SkinData()->CacheView();
    int wrong = 0, seen = 0;
    for (int x = 0; x < cache.Width; ++x)
      for (int y = 0; y < p->OffsetY(); ++y) {
        const COLORREF c = WindowPixel(wnd, x, y);
        // Points cut away by the region give CLR_INVALID and are skipped.
        if (c == CLR_INVALID) continue;  // outside the window region
        ++seen;
        wrong += c != Ref(cache.At(x, y));
      }
    // More than half of the title strip must have been compared, so an almost fully clipped window
    // cannot pass.
    EXPECT_GT(seen, cache.Width * p->OffsetY() / 2) << caption;
    EXPECT_EQ(wrong, 0) << caption;
  }
}

TEST_F(Frames, PrintedWindowShowsTheSkinnedFrame) {
  TsSkinProvider* p = BigProvider;
  const int w = Big->Width(), h = Big->Height();
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  // Flags 0 print the whole window, frame included.
  ASSERT_TRUE(PrintWindow(Big->Handle(), mem, 0));
  const TPixelView cache = p->SkinData()->CacheView();
  int wrong = 0;
  for (int x = 0; x < w; x += 4)
    for (int y = 0; y < p->OffsetY(); ++y) wrong += GetPixel(mem, x, y) != Ref(cache.At(x, y));
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(GetPixel(mem, p->OffsetX() + 100, p->OffsetY() + 100), Ref(cache.At(p->OffsetX() + 100, p->OffsetY() + 100)));
  // The old bitmap is selected back into the DC before the new one is deleted.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

TEST_F(Frames, SkinRemovedAndLoadedAgain) {
  const HWND wnd = Big->Handle();
  // With the skin off, the window gets WS_SYSMENU back and loses its region (GetWindowRgn reports
  // ERROR).
  Manager->SetActive(false);
  Pump(50);
  EXPECT_NE(GetWindowLongPtrW(wnd, GWL_STYLE) & WS_SYSMENU, 0);
  int kind = 0;
  RegionBox(wnd, &kind);
  EXPECT_EQ(kind, ERROR);
  // Turned on again, the provider is skinned, takes WS_SYSMENU off once more, and rebuilds its
  // cache at the form's width.
  Manager->SetActive(true);
  Pump(50);
  EXPECT_TRUE(BigProvider->Skinned());
  EXPECT_EQ(GetWindowLongPtrW(wnd, GWL_STYLE) & WS_SYSMENU, 0);
  EXPECT_EQ(BigProvider->SkinData()->CacheView().Width, Big->Width());
}

// Skin off and on, and another skin and back: the forms and their skinned
// controls show the same pixels as before.
TEST_F(Frames, SkinOffAndOnAgainPaintsAsBefore) {
  auto* form = new TForm(nullptr);
  form->SetBorderStyle(TFormBorderStyle::bsToolWindow);
  form->SetBounds(120, 120, 180, 110);
  form->SetCaption("Swatch");
  auto* edit = new TsEdit(form);
  edit->SkinData()->SetSkinSection("EDIT");
  edit->SetParent(form);
  edit->SetBounds(10, 10, 129, 26);
  edit->SetText("#3C3D3D");
  form->Show();
  Activate(form);
  // The pointer is parked near the screen corner so no button is hot. The focus moves to the form
  // so the edit shows no caret. Pixels of both the new form and Tool are returned.
  const auto look = [&] {
    MoveMouse(5, 5);
    Activate(form);
    SetFocus(form->Handle());  // no caret in the picture
    Pump(100);
    return std::pair{WindowPixels(form->Handle()), WindowPixels(Tool->Handle())};
  };
  const auto fresh = look();
  const auto dir = MakeTempDir("otherskin");
  // A second skin whose form colour differs from the first.
  UnpackPackage(dir / "Other", "[FORM]\r\nSTATES=2\r\nCOLOR=16249576", "[FORM]\r\nSTATES=2\r\nCOLOR=255");
  Manager->SetSkinDirectory(dir.string());
  const struct {
    const char* what;
    std::function<void()> away, back;
  } cases[] = {
      {"off and on", [] { Manager->SetActive(false); }, [] { Manager->SetActive(true); }},
      {"other skin and back", [] { Manager->SetSkinName("Other"); },
       [] { Manager->SetSkinName("AlterMetro (internal)"); }},
  };
  for (const auto& c : cases) {
    c.away();
    Pump(50);
    // The changed state must look different; otherwise the match after switching back would prove
    // nothing.
    EXPECT_NE(look(), fresh) << c.what;
    c.back();
    const auto again = look();
    EXPECT_TRUE(again.first == fresh.first) << c.what << ": the form";
    EXPECT_TRUE(again.second == fresh.second) << c.what << ": the tool window";
    // The edit's skin data must not be left in the middle of an update.
    EXPECT_FALSE(edit->SkinData()->Updating()) << c.what;
  }
  delete form;
  Pump(50);
}

TEST_F(Frames, DesignedDialogProvider) {
  // As the colour dialog's form carries it: made while the form reads its description.
  auto* dlg = new TForm(nullptr);
  // The provider is made and set up between BeginLoading and EndLoading, as a form reading its
  // description would do.
  dlg->BeginLoading();
  dlg->SetBorderStyle(TFormBorderStyle::bsSingle);
  dlg->SetBorderIcons({biSystemMenu, biMinimize});
  dlg->SetBounds(100, 500, 300, 200);
  dlg->SetCaption("Color");
  auto* sp = new TsSkinProvider(dlg);
  sp->SetName("sSkinProvider1");
  sp->SkinData()->SetSkinSection("DIALOG");
  sp->CaptionAlignment = taCenter;
  sp->ScreenSnap = true;
  sp->ShowAppIcon = false;
  dlg->EndLoading();
  dlg->Show();
  Activate(dlg);
  EXPECT_EQ(ProviderOf(dlg), sp);
  EXPECT_TRUE(sp->Skinned());
  EXPECT_EQ(sp->SkinData()->SkinSection(), "DIALOG");
  // Unlike the tool window, the dialog uses big buttons. It shows Close and Minimize, with
  // Minimize to the left, and no Maximize.
  EXPECT_EQ(sp->CaptionLayout().BigButtons, 1);
  EXPECT_FALSE(sp->CaptionLayout().IconVisible());
  EXPECT_GT(sp->CaptionLayout().ButtonClose.Rect.Width(), 0);
  EXPECT_GT(sp->CaptionLayout().ButtonMin.Rect.Width(), 0);
  EXPECT_EQ(sp->CaptionLayout().ButtonMax.Rect.Width(), 0);
  EXPECT_LT(sp->CaptionLayout().ButtonMin.Rect.Left, sp->CaptionLayout().ButtonClose.Rect.Left);
  const TRect mn = sp->CaptionLayout().ButtonMin.Rect;
  EXPECT_EQ(HitAt(dlg->Handle(), (mn.Left + mn.Right) / 2, (mn.Top + mn.Bottom) / 2), HTMINBUTTON);
  // A double click on the caption neither maximises nor restores it.
  SendMessageW(dlg->Handle(), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  EXPECT_FALSE(IsZoomed(dlg->Handle()));
  sp->SystemMenu()->UpdateItems(true);
  sp->DropSysMenu(0, 0);
  // For a single-border dialog, Size is grayed and there is no Maximize item.
  EXPECT_EQ(LastMenu, (std::vector<String>{"&Restore|gray", "&Move", "&Size|gray", "Mi&nimize", "-", "&Close\tAlt+F4"}));
  delete dlg;
  Pump(50);
}

int ForeignSkinCommands = 0;
LRESULT CALLBACK ForeignProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Counts each skin command the foreign window receives, then hands every message to the default
  // procedure.
  if (msg == SM_SKINCMD) ++ForeignSkinCommands;
  return DefWindowProcW(wnd, msg, wParam, lParam);
}

// Counts the providers among a form's components.
int ProviderCount(TForm* f) {
  int n = 0;
  for (int i = 0; i < f->ComponentCount(); ++i) n += dynamic_cast<TsSkinProvider*>(f->Components(i)) != nullptr;
  return n;
}

TEST_F(Frames, TopLevelFormsGetTheirProviderWhenCreated) {
  struct Case {
    TFormBorderStyle Border;
    bool Designed;
    int Providers;  // right after the window exists
  };
  // Tool-window and single-border forms get one provider as soon as their window exists. A
  // borderless form gets none. A form with a designed provider keeps that provider and gets no
  // second one.
  for (const Case& c : {Case{TFormBorderStyle::bsToolWindow, false, 1}, Case{TFormBorderStyle::bsSingle, false, 1},
                        Case{TFormBorderStyle::bsNone, false, 0}, Case{TFormBorderStyle::bsToolWindow, true, 1}}) {
    auto* f = new TForm(nullptr);
    f->SetBorderStyle(c.Border);
    f->SetBounds(600, 600, 200, 120);
    TsSkinProvider* designed = c.Designed ? new TsSkinProvider(f) : nullptr;
    // Creates the window without showing it, so the count is taken right after creation.
    f->HandleNeeded();
    EXPECT_EQ(ProviderCount(f), c.Providers);
    if (designed) {
      EXPECT_EQ(ProviderOf(f), designed);
    }
    f->Show();
    Activate(f);
    EXPECT_EQ(ProviderCount(f), c.Providers);  // a borderless popup is never skinned
    EXPECT_EQ(SendSkinCommand(f->Handle(), SKC_ISSKINNED), c.Providers);
    delete f;
    Pump(30);
  }
  // A window that is no form (the screen picker's kind) is never asked while it is being made.
  WNDCLASSW wc{};
  wc.lpfnWndProc = ForeignProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TacPickWindow";
  RegisterClassW(&wc);
  ForeignSkinCommands = 0;
  // A window of a class that is no form must receive no skin command while it is created.
  HWND w = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"TacPickWindow", L"", WS_POPUP | WS_CAPTION, 10, 10, 50,
                           50, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ForeignSkinCommands, 0);
  DestroyWindow(w);
}

TEST_F(Frames, TitleButtonsHitPressAndDrawTheirGlyph) {
  Activate(Big);
  const HWND wnd = Big->Handle();
  TsTitleButtons& tb = BigProvider->TitleButtons;
  std::vector<String> events;
  for (int i = 0; i < 3; ++i) {
    TsTitleButton* b = tb.Add();
    b->OnMouseDown = [&events, i](TObject*, TMouseButton, TShiftState, int x, int y) {
      events.push_back("down" + std::to_string(i) + "@" + std::to_string(x) + "," + std::to_string(y));
    };
    b->OnMouseUp = [&events, i](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up" + std::to_string(i)); };
  }
  // The first button's glyph is a red square on a white key.
  TBitmap* g = tb.Items(0)->Glyph();  // a red square on a white key
  g->SetPixelFormat(TPixelFormat::pf24bit);
  g->SetSize(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) g->ScanLine(y)[x] = (x > 0 && x < 9 && y > 0 && y < 9) ? 0xFF0000 : 0xFFFFFF;
  // Button 1 is hidden and button 2 disabled.
  tb.Items(1)->SetVisible(false);
  tb.Items(2)->Enabled = false;
  Pump(50);
  const TRect r0 = tb.Items(0)->Data()->Rect, r2 = tb.Items(2)->Data()->Rect;
  EXPECT_GT(r0.Width(), 0);
  EXPECT_TRUE(tb.Items(1)->Data()->Rect.IsEmpty());
  // Title buttons lie left of the minimise button. Button 0 is rightmost, and button 2 sits one
  // BISpacing to its left because the hidden button takes no room.
  EXPECT_LT(r0.Right, BigProvider->CaptionLayout().ButtonMin.Rect.Left);
  EXPECT_EQ(r2.Right, r0.Left - BigProvider->CaptionLayout().Skin->CommonSkinData.BISpacing);  // the hidden one takes no room
  // A button's hit code is 1000 plus its index, so button 0 answers 1000.
  EXPECT_EQ(tb.Items(2)->Data()->HitCode, 1002u);
  const TPoint c0((r0.Left + r0.Right) / 2, (r0.Top + r0.Bottom) / 2);
  // Reads the cache row by row using Stride, and drops alpha.
  auto CachePixel = [](int x, int y) {
    const TPixelView v = BigProvider->SkinData()->CacheView();
    return v.Bits[size_t(y) * size_t(v.Stride) + size_t(x)] & 0xFFFFFFu;
  };
  EXPECT_EQ(HitAt(wnd, c0.X, c0.Y), 1000);
  // A disabled one is no button: its client answer is passed on and the
  // system's caption answer stands.
  EXPECT_EQ(HitAt(wnd, (r2.Left + r2.Right) / 2, (r2.Top + r2.Bottom) / 2), HTCAPTION);
  EXPECT_EQ(CachePixel(c0.X, c0.Y), 0xFF0000u);
  // Hot, pressed, released on it.
  const TRect wr = WndRect(wnd);
  const LPARAM at = MAKELPARAM(wr.Left + c0.X, wr.Top + c0.Y);
  tb.Items(0)->Hint = "First";
  // The hover is sent with the button's hit code, which makes it hot and shows its hint without
  // taking the activation.
  SendMessageW(wnd, WM_NCMOUSEMOVE, 1000, at);
  EXPECT_EQ(tb.Items(0)->Data()->State, 1);
  EXPECT_TRUE(tb.Items(0)->HintWnd.Showing());
  EXPECT_EQ(tb.Items(0)->HintWnd.Text(), "First");
  EXPECT_EQ(GetForegroundWindow(), wnd);  // the hint never takes the activation
  SendMessageW(wnd, WM_NCLBUTTONDOWN, 1000, at);
  EXPECT_EQ(tb.Items(0)->Data()->State, 2);
  EXPECT_FALSE(tb.Items(0)->HintWnd.Showing());
  // Column 9 of the glyph is white, so red at column 9 of the glyph's place shows the pressed
  // glyph drawn shifted right.
  EXPECT_EQ(CachePixel(r0.Left + (r0.Width() - 10) / 2 + 9, r0.Top + (r0.Height() - 10) / 2 + 8), 0xFF0000u);
  SendMessageW(wnd, WM_NCLBUTTONUP, 1000, at);
  EXPECT_EQ(tb.Items(0)->Data()->State, 0);
  // The mouse-down handler gets the screen point of the press.
  EXPECT_EQ(events, (std::vector<String>{"down0@" + std::to_string(wr.Left + c0.X) + "," + std::to_string(wr.Top + c0.Y),
                                         "up0"}));
  // Pressed and released elsewhere: no mouse-up.
  events.clear();
  SendMessageW(wnd, WM_NCLBUTTONDOWN, 1000, at);
  // A press released over the caption fires no mouse-up, and moving away hides the hint.
  SendMessageW(wnd, WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(wr.Left + 30, wr.Top + 5));
  EXPECT_EQ(events.size(), 1u);
  SendMessageW(wnd, WM_NCMOUSEMOVE, 1000, at);
  EXPECT_TRUE(tb.Items(0)->HintWnd.Showing());
  SendMessageW(wnd, WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(wr.Left + 30, wr.Top + 5));
  EXPECT_FALSE(tb.Items(0)->HintWnd.Showing());
  // With the buttons cleared, the former button point answers an ordinary code below 1000.
  tb.Clear();
  Pump(50);
  EXPECT_GT(HitAt(wnd, c0.X, c0.Y), 0);
  EXPECT_LT(HitAt(wnd, c0.X, c0.Y), 1000);
}

// The added title follows the caption in its own colour and can stand
// alone; a title icon picture of its own size takes the window icon's place.
TEST_F(Frames, AddedTitleAndTitleIconShowInTheCaption) {
  Activate(Big);
  TacTitleIcon& icon = BigProvider->TitleIcon;
  icon.Glyph.SetPixelFormat(TPixelFormat::pf24bit);  // a green square on a white key
  icon.Glyph.SetSize(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) icon.Glyph.ScanLine(y)[x] = (x > 0 && x < 7 && y > 0 && y < 7) ? 0x00FF00 : 0xFFFFFF;
  // The icon area is set to 12 x 12 while the picture is 8 x 8; the layout's icon rectangle takes
  // the 12-pixel width.
  icon.Width = icon.Height = 12;
  BigProvider->AddedTitle.Text = "Extra";
  BigProvider->AddedTitle.Font.SetColor(clRed);
  for (bool mainCaption : {true, false}) {
    BigProvider->AddedTitle.ShowMainCaption = mainCaption;
    BigProvider->UpdateTitle();
    Pump(50);
    const TacCaptionTextLayout t = CalcCaptionText(BigProvider->CaptionLayout());
    ASSERT_FALSE(t.Added.IsEmpty());
    // With the main caption hidden, the added title starts where the caption text would start;
    // with it shown, the added title follows the caption.
    EXPECT_EQ(t.Added.Left == t.Text.Left, !mainCaption);
    const TPixelView v = BigProvider->SkinData()->CacheView();
    int red = 0;
    for (int y = t.Added.Top; y < t.Added.Bottom; ++y)
      for (int x = t.Added.Left; x < t.Added.Right; ++x) red += (v.At(x, y) & 0xFFFFFF) == 0xFF0000;
    EXPECT_GT(red, 5) << mainCaption;
    const TRect ir = BigProvider->CaptionLayout().FIconRect;
    EXPECT_EQ(ir.Width(), 12);
    // The middle of the 12-pixel icon area shows the green of the picture.
    EXPECT_EQ(v.At(ir.Left + 6, ir.Top + 6) & 0xFFFFFF, 0x00FF00u);
  }
  // The added title and the title icon are cleared so the title is back to normal for later tests.
  BigProvider->AddedTitle.Text.clear();
  BigProvider->AddedTitle.ShowMainCaption = true;
  icon.Glyph.SetSize(0, 0);
  icon.Width = icon.Height = 0;
  BigProvider->UpdateTitle();
}

// Without an icon of the form or the application the title shows the
// program file's icon, not the system's default one.
TEST_F(Frames, TitleIconFallsBackToTheProgramFilesIcon) {
  Activate(Big);
  const HWND wnd = Big->Handle();
  ASSERT_TRUE(BigProvider->CaptionLayout().IconVisible());
  const HICON program = ProgramFileIcon(false);
  ASSERT_NE(program, nullptr);
  // Sets the small icon, lets the frame repaint, and copies the cache pixels of the icon
  // rectangle.
  const auto iconArea = [&](HICON icon) {
    SendMessageW(wnd, WM_SETICON, ICON_SMALL, LPARAM(icon));
    Pump(30);
    const TRect r = BigProvider->CaptionLayout().FIconRect;
    const TPixelView v = BigProvider->SkinData()->CacheView();
    std::vector<uint32_t> px;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) px.push_back(v.At(x, y));
    return px;
  };
  const auto withProgram = iconArea(program);
  const auto withDefault = iconArea(LoadIconW(nullptr, IDI_APPLICATION));
  // The program file's icon and the system's default icon must look different here, or the last
  // check could not tell them apart.
  ASSERT_NE(withProgram, withDefault);  // the two can be told apart here
  // With no icon set, the title shows the same pixels as with the program file's icon.
  EXPECT_EQ(iconArea(nullptr), withProgram);
}

TEST_F(Frames, TitleBarResizeModeAndAnimationHooks) {
  Activate(Big);
  auto* bar = new TsTitleBar(Big);
  // A title bar made on the form attaches itself to the form's provider.
  EXPECT_EQ(BigProvider->TitleBar(), bar);
  Pump(50);
  const TacFrameLayout& l = BigProvider->CaptionLayout();
  ASSERT_FALSE(l.TitleBarRect.IsEmpty());
  // The title bar ends six pixels left of the minimise button, and the caption text starts eight
  // pixels into it.
  EXPECT_EQ(l.TitleBarRect.Right, l.ButtonMin.Rect.Left - 6);
  EXPECT_EQ(CalcCaptionText(l).Text.Left, l.TitleBarRect.Left + 8);
  // Freeing the bar clears both the provider's link and the layout's HasTitleBar.
  bar->Free();
  EXPECT_EQ(BigProvider->TitleBar(), nullptr);
  EXPECT_FALSE(BigProvider->CaptionLayout().HasTitleBar);

  BigProvider->SetResizeMode(TacResizeMode::rmBorder);
  EXPECT_EQ(BigProvider->ResizeMode(), TacResizeMode::rmBorder);
  const TacDwmApi saved = acDwm();
  acDwm().IsCompositionEnabled = [](BOOL* on) -> HRESULT {
    *on = TRUE;
    return S_OK;
  };
  // With composition reported on, ResizeMode reads rmStandard even though rmBorder was set.
  EXPECT_EQ(BigProvider->ResizeMode(), TacResizeMode::rmStandard);
  acDwm() = saved;
  BigProvider->SetResizeMode(TacResizeMode::rmStandard);
  EXPECT_EQ(BigProvider->MenuLineSection(), "MENULINE");

  // A skin change with its animation ends in the provider's event.
  const TacSkinFadeFunc fade = acHooks.PlaySkinFade;
  // The skin fade is stubbed to do nothing, so no real animation runs.
  acHooks.PlaySkinFade = [](HWND, int, TacAnimType, uint8_t) {};
  std::vector<TacAnimEvent> events;
  BigProvider->OnAfterAnimation = [&](TObject* sender, TacAnimEvent e) {
    EXPECT_EQ(sender, BigProvider);
    events.push_back(e);
  };
  const bool animated = Manager->AnimEffects.SkinChanging.Active;
  Manager->AnimEffects.SkinChanging.Active = true;
  // Loading the same skin with skin-change animation on ends in exactly one aeSkinChanging event
  // from the provider.
  Manager->SetSkinName("AlterMetro (internal)");
  Manager->AnimEffects.SkinChanging.Active = animated;
  acHooks.PlaySkinFade = fade;
  BigProvider->OnAfterAnimation = nullptr;
  EXPECT_EQ(events, std::vector<TacAnimEvent>{TacAnimEvent::aeSkinChanging});
}

// A form that counts the window messages its own procedure gets.
struct TCountingForm : TForm {
  using TForm::TForm;
  // Count the window-creation and window-destruction messages that reach the form's own procedure.
  int NcCreates = 0, NcDestroys = 0;
  // The message is counted before the form handles it.
  void WndProc(TMessage& m) override {
    NcCreates += m.Msg == WM_NCCREATE;
    NcDestroys += m.Msg == WM_NCDESTROY;
    TForm::WndProc(m);
  }
};

// The provider's link lives with the form, not with one window: the form
// hears its window go, and a window made again is skinned again.
TEST_F(Frames, FormWindowDestroyedAndMadeAgainStaysSkinned) {
  auto* f = new TCountingForm(nullptr);
  f->SetBounds(250, 250, 260, 160);
  f->SetCaption("Again");
  TsSkinProvider* sp = new TsSkinProvider(f);
  f->Show();
  Activate(f);
  // The window is destroyed behind the form's back. The form hears WM_NCDESTROY and no longer has
  // a handle.
  DestroyWindow(f->Handle());
  EXPECT_EQ(f->NcDestroys, 1);
  EXPECT_FALSE(f->HandleAllocated());
  // Showing the form again creates a second window, which gets a second WM_NCCREATE. The same
  // provider skins it again: no WS_SYSMENU, a working close button, and cache pixels on screen.
  f->Hide();
  f->Show();
  Activate(f);
  ASSERT_TRUE(f->HandleAllocated());
  const HWND wnd = f->Handle();
  EXPECT_TRUE(IsWindow(wnd));
  EXPECT_EQ(f->NcCreates, 2);
  EXPECT_EQ(ProviderOf(f), sp);
  EXPECT_EQ(SendSkinCommand(wnd, SKC_ISSKINNED), 1);
  EXPECT_FALSE(GetWindowLongPtrW(wnd, GWL_STYLE) & WS_SYSMENU);  // the skin draws the buttons again
  const TRect c = sp->CaptionLayout().ButtonClose.Rect;
  ASSERT_FALSE(c.IsEmpty());
  EXPECT_EQ(HitAt(wnd, (c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2), HTCLOSE);
  EXPECT_EQ(WindowPixel(wnd, c.Left + 1, c.Top + 1), Ref(sp->SkinData()->CacheView().At(c.Left + 1, c.Top + 1)));
  delete f;
  Pump(30);
}

// A provider freed before its form ever had a window leaves the form's
// procedure alone; one freed with such a form touches nothing of it.
TEST_F(Frames, ProviderFreedBeforeItsFormShowed) {
  auto* f = new TCountingForm(nullptr);
  // A Tag of -98 keeps the automatic provider away from this form.
  f->Tag = -98;  // no automatic provider comes in its place
  f->SetBounds(250, 250, 200, 120);
  (new TsSkinProvider(f))->Free();
  f->Show();
  EXPECT_EQ(f->NcCreates, 1);
  EXPECT_TRUE(IsWindow(f->Handle()));
  EXPECT_EQ(SendSkinCommand(f->Handle(), SKC_ISSKINNED), 0);
  delete f;
  auto* g = new TCountingForm(nullptr);
  // A provider on a form that never gets a window. The form is in the list of skinned forms until
  // it is deleted, and then it is gone from the list.
  new TsSkinProvider(g);
  // A reference to the list, so the check after the delete sees the list as it is then.
  const auto& forms = SkinnedForms();
  EXPECT_NE(std::find(forms.begin(), forms.end(), g), forms.end());
  delete g;
  EXPECT_EQ(std::find(forms.begin(), forms.end(), g), forms.end());
  Pump(30);
}

// Last: the provider goes and the form keeps a working system frame.
TEST_F(Frames, ZDestroyedProviderLeavesAWorkingSystemFrame) {
  TsSkinProvider* p = ToolProvider();
  const HWND wnd = Tool->Handle();
  // With its provider gone, Tool has no provider, gets WS_SYSMENU back, has no region and is not
  // skinned. The system answers the caption hit test and owns a system menu. SC_CLOSE still
  // reaches OnClose.
  p->Free();
  Pump(50);
  EXPECT_EQ(ProviderOf(Tool), nullptr);
  EXPECT_NE(GetWindowLongPtrW(wnd, GWL_STYLE) & WS_SYSMENU, 0);
  int kind = 0;
  RegionBox(wnd, &kind);
  EXPECT_EQ(kind, ERROR);
  EXPECT_EQ(SendSkinCommand(wnd, SKC_ISSKINNED), 0);
  EXPECT_EQ(HitAt(wnd, 20, 5), HTCAPTION);
  EXPECT_NE(GetSystemMenu(wnd, FALSE), nullptr);
  SendMessageW(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump(20);
  EXPECT_EQ(Closes, 1);
}

}  // namespace

// A form told of another scale paints its frame from the skin at that
// scale (buttons, bands, caption font) and comes back exactly at 96.
TEST_F(Frames, ScaleChangePaintsTheFrameFromTheScaledSkin) {
  Activate(Big);
  TsSkinProvider* p = BigProvider;
  const TacFrameLayout& l = p->CaptionLayout();
  // The 96-dpi sizes are kept for comparison with the scaled ones and for the final check that the
  // return to 96 is exact.
  const TRect close96 = l.ButtonClose.Rect, min96 = l.ButtonMin.Rect;
  const int text96 = l.Wnd.CaptionTextHeight;
  ASSERT_GT(close96.Width(), 0);
  ASSERT_EQ(l.Dpi(), 96);
  const int form = l.SkinIndex();
  const int border = Manager->gd[size_t(form)].BorderIndex;
  for (int dpi : {144, 96}) {
    SCOPED_TRACE(dpi);
    // SetDpi(0) is passed on the way back to 96.
    p->SkinData()->SetDpi(dpi == 96 ? 0 : dpi);
    // The old scale goes in wParam and the new one in lParam.
    Big->Perform(CM_DPICHANGED, WPARAM(dpi == 96 ? 144 : 96), LPARAM(dpi));
    Pump(150);
    ASSERT_EQ(l.Dpi(), dpi);
    // The layout draws from the manager's skin copy made for that scale.
    EXPECT_EQ(l.Skin, &Manager->ForDpi(dpi));
    // Button sizes are the 96-dpi sizes passed through ScaleSize. The border mask's WL is scaled
    // the same way when the border index is valid.
    EXPECT_EQ(l.ButtonClose.Rect.Width(), ScaleSize(close96.Width(), dpi));
    EXPECT_EQ(l.ButtonClose.Rect.Height(), ScaleSize(close96.Height(), dpi));
    EXPECT_EQ(l.ButtonMin.Rect.Width(), ScaleSize(min96.Width(), dpi));
    if (Manager->IsValidImgIndex(border))
      EXPECT_EQ(l.Skin->ma[size_t(border)].WL, ScaleSize(Manager->ma[size_t(border)].WL, dpi));
    // The caption font is made for the scale.
    if (dpi == 144) EXPECT_GE(l.Wnd.CaptionTextHeight * 10, text96 * 14);
    // The frame was painted again at the window's size.
    const TPixelView cache = p->SkinData()->CacheView();
    // The cache is rebuilt at the window's full size after each scale change.
    EXPECT_EQ(cache.Width, Big->Width());
    EXPECT_EQ(cache.Height, Big->Height());
  }
  // Back at 96, the button rectangle and the caption font height match their starting values
  // exactly.
  EXPECT_EQ(l.ButtonClose.Rect, close96);
  EXPECT_EQ(l.Wnd.CaptionTextHeight, text96);
}
