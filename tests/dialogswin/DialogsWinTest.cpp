// Skinned system dialogs on real windows: the engine's own message box
// (frame, text, icon and buttons, mouse and keyboard, its position), which
// system dialogs are skinned, the records' lifetime, a failed adoption, the
// handles a run of boxes leaves behind, foreign pointers, and the program
// starting with a damaged skin package.
#include "QuarnelVersion.h"
#include "controls/acGlow.h"
#include "frames/acDialogs.h"
#include "frames/acEngineHooks.h"
#include "frames/acSBAnimation.h"
#include "framework/WinUtils.h"
#include "skin/acHooks.h"
#include "skin/sMessages.h"
#include "tests/framework/TestSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <commdlg.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Fixture: the engine's hooks and one built-in skin manager with its hook live for the whole
// suite. After each test, pending messages are pumped, records of dialogs already gone are
// released, and no dialog record may remain.
class Dialogs : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InstallSkinEngineHooks();
    Manager = NewBuiltInSkinManager();
    Manager->InstallHook();
  }
  static void TearDownTestSuite() {
    delete Manager;
    Manager = nullptr;
  }
  void TearDown() override {
    // Pumping first lets the destroy messages of windows just closed reach the hook before the
    // sweep counts the records.
    Pump(20);
    acReleaseGoneDialogs();
    EXPECT_EQ(acDialogRecordCount(), 0);
  }
  // Shared by every test; a test that deletes it must call SetUpTestSuite again, as
  // DialogsGetTheirProceduresBackWhenTheSkinGoes does.
  static inline TsSkinManager* Manager = nullptr;
};

// ---- driving a modal box from inside its own loop

std::function<void(HWND)> gDuring;
// Id of the thread timer that drives DuringTick; 0 when no timer is pending.
UINT_PTR gTimer = 0;

// Timer callback run by whatever loop pumps this thread, including the box's modal loop. It polls
// every 30 ms until a visible dialog of this thread exists, then kills the timer so the action
// runs only once.
void CALLBACK DuringTick(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = VisibleDialogOfThisThread();
  if (!box) return;
  KillTimer(nullptr, gTimer);
  gTimer = 0;
  // A full synchronous repaint, so that the screen and cache comparisons in the action see a
  // finished frame.
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // Moving the function out leaves gDuring empty before the action runs.
  auto during = std::move(gDuring);
  during(box);
}

// Runs show() (a modal box) with during(box) called once inside its loop,
// when the box is visible and painted.
int WithBox(const std::function<int()>& show, std::function<void(HWND)> during) {
  gDuring = std::move(during);
  // A thread timer with no window: the system picks the id, and the callback fires from the box's
  // own modal loop while show() blocks.
  gTimer = SetTimer(nullptr, 0, 30, DuringTick);
  const int result = show();
  // If show() returned before the box was ever seen, the timer is still alive; killing it keeps it
  // from firing in a later test.
  if (gTimer) KillTimer(nullptr, gTimer);
  gTimer = 0;
  return result;
}

// Shows the engine's box with fixed text; pos (-1,-1) is the value acRequestedDialogPos reports
// when no position is asked for.
int OurBox(unsigned flags, TPoint pos = TPoint{-1, -1}, HWND owner = nullptr) {
  return acMessageBoxAt("The skin could not be loaded: the package is damaged.", "Error", flags, pos, owner);
}

TRect ScreenRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return Rect(r.left, r.top, r.right, r.bottom);
}

TPoint Centre(HWND w) {
  const TRect r = ScreenRect(w);
  return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

void Click(TPoint p) {
  // A plain move first, so the press and release land at p wherever the pointer was before.
  SendMouseInput(0, p);
  SendMouseInput(MOUSEEVENTF_LEFTDOWN, p);
  SendMouseInput(MOUSEEVENTF_LEFTUP, p);
}

COLORREF ScreenPixel(TPoint p) {
  HDC dc = GetDC(nullptr);
  const COLORREF c = GetPixel(dc, p.X, p.Y);
  ReleaseDC(nullptr, dc);
  return c;
}

// The screen's pixels in r, row by row, as 0xRRGGBB... in COLORREF order.
std::vector<COLORREF> ScreenPixels(const TRect& r) {
  std::vector<COLORREF> out(size_t(r.Width()) * size_t(r.Height()));
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  // A negative height makes the DIB top-down, so row 0 is the rect's top and pixel (x, y) sits at
  // y * width + x, as the loop below reads it.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), r.Width(), -r.Height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, r.Width(), r.Height(), screen, r.Left, r.Top, SRCCOPY);
  // GDI may batch the blit; flushing first makes the bits complete before they are read.
  GdiFlush();
  const auto* px = static_cast<const uint32_t*>(bits);
  // A 32-bit DIB pixel holds red in bits 16..23 and blue in the low byte; RGB() puts them in
  // COLORREF order, red lowest.
  for (size_t i = 0; i < out.size(); ++i) out[i] = RGB((px[i] >> 16) & 255, (px[i] >> 8) & 255, px[i] & 255);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return out;
}

COLORREF CachePixel(TacMainWnd* a, TPoint p) {
  const TPixelView v = a->SkinData->CacheView();
  // Reads the adapter's cached picture in window coordinates, with the stride counted in 32-bit
  // pixels. Nothing checks bounds, so p must lie inside the cache.
  const uint32_t px = v.Bits[size_t(p.Y) * size_t(v.Stride) + size_t(p.X)];
  return RGB((px >> 16) & 255, (px >> 8) & 255, px & 255);
}

// Returns the first child whose class name matches cls, ignoring case, and whose style bits under
// styleMask equal style. With the default mask 0 any style matches. Class names longer than 31
// characters are cut and never match.
HWND ChildOfClass(HWND parent, const wchar_t* cls, DWORD styleMask = 0, DWORD style = 0) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t name[32] = {};
    GetClassNameW(c, name, 32);
    if (_wcsicmp(name, cls) == 0 && (DWORD(GetWindowLongW(c, GWL_STYLE)) & styleMask) == style) return c;
  }
  return nullptr;
}

// ---- the engine's message box

TEST_F(Dialogs, OwnMessageBoxWearsTheSkinAndItsOkWorksByMouse) {
  // Set only when the in-loop checks reach their end; a failing ASSERT returns from the lambda
  // early and leaves it false.
  bool checked = false;
  const int result = WithBox([] { return OurBox(MB_OK | MB_ICONINFORMATION); }, [&](HWND box) {
    TacDialogWnd* d = acDialogAdapterOf(box);
    ASSERT_NE(d, nullptr);
    // A message box: dialog border, small caption buttons, the dialog title, only close shown.
    EXPECT_EQ(d->BorderStyle, TacBorderStyle::bsDialog);
    EXPECT_TRUE(d->dwStyle & WS_SYSMENU);
    // The adapter's own copy of the style keeps WS_SYSMENU, while the window's real style must not
    // have it.
    EXPECT_FALSE(GetWindowLongW(box, GWL_STYLE) & WS_SYSMENU);
    const TConstantSkinData& c = Manager->ConstData;
    EXPECT_EQ(d->Layout.ButtonClose.ImageIndex,
              Manager->IsValidImgIndex(c.MaskCloseSmall) ? c.MaskCloseSmall : c.MaskCloseBtn);
    // The DIALOGTITLE section is expected when the skin defines it; otherwise the title skin name
    // is empty.
    EXPECT_EQ(d->Layout.TitleSkin, Manager->GetSkinIndex("DIALOGTITLE") >= 0 ? "DIALOGTITLE" : "");
    EXPECT_FALSE(d->VisibleHelp() || d->VisibleMax() || d->VisibleMin());
    const TRect close = d->Layout.ButtonClose.Rect;
    ASSERT_FALSE(close.IsEmpty());
    // The layout holds rects in window coordinates, so hit-testing the close rect's centre there
    // must give HTCLOSE.
    EXPECT_EQ(d->HTProcess(Point((close.Left + close.Right) / 2, (close.Top + close.Bottom) / 2)), HTCLOSE);
    // The system menu offers Move and Close only.
    d->SystemMenu.UpdateItems();
    const auto& items = d->SystemMenu.Items;
    EXPECT_TRUE(items[TacSystemMenu::ItemMove].Visible && items[TacSystemMenu::ItemClose].Visible);
    EXPECT_FALSE(items[TacSystemMenu::ItemRestore].Visible || items[TacSystemMenu::ItemSize].Visible ||
                 items[TacSystemMenu::ItemMinimize].Visible || items[TacSystemMenu::ItemMaximize].Visible);
    // Frame, title and client background on screen are the window cache's.
    const TRect wr = ScreenRect(box);
    const TRect cr = d->Layout.Wnd.ClientRect;
    // The samples are the top edge a third of the way across, the left edge halfway down, a point
    // near the bottom-right corner, and a point just inside the client area. Each is looked up in
    // the cache as it is and on screen offset by the window's origin.
    for (TPoint p : {Point(wr.Width() / 3, 3), Point(1, wr.Height() / 2), Point(wr.Width() - 2, wr.Height() - 2),
                     Point(cr.Left + 2, cr.Top + 2)})
      EXPECT_EQ(ScreenPixel(Point(wr.Left + p.X, wr.Top + p.Y)), CachePixel(d, p)) << p.X << "," << p.Y;
    // A region exactly when the frame's masks have magenta corners to cut.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn returns ERROR when the window has no region, so the expectation is a region
    // exactly when cuts were applied.
    EXPECT_EQ(GetWindowRgn(box, rgn) != ERROR, !d->AppliedCuts().empty());
    DeleteObject(rgn);
    // The children: text and icon statics over the skinned background, buttons from BUTTON.
    HWND ok = GetDlgItem(box, IDOK);
    ASSERT_NE(ok, nullptr);
    auto* okAdapter = dynamic_cast<TacBtnWnd*>(TacMainWnd::AdapterOf(ok));
    ASSERT_NE(okAdapter, nullptr);
    EXPECT_EQ(okAdapter->SkinData->SkinSection(), "BUTTON");
    HWND icon = ChildOfClass(box, L"Static", SS_TYPEMASK, SS_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(dynamic_cast<TacIconWnd*>(TacMainWnd::AdapterOf(icon)), nullptr);
    HWND text = nullptr;
    // The text static is taken as the child, other than the icon and OK, with more than 10
    // characters: the message is far longer and the OK caption shorter.
    for (HWND ch = GetWindow(box, GW_CHILD); ch; ch = GetWindow(ch, GW_HWNDNEXT))
      if (ch != icon && GetWindowTextLengthW(ch) > 10 && GetDlgCtrlID(ch) != IDOK) text = ch;
    ASSERT_NE(text, nullptr);
    auto* textAdapter = TacMainWnd::AdapterOf(text);
    ASSERT_NE(textAdapter, nullptr);
    // Text pixels in the section's font colour, starting at the left.
    const TsGeneralData* gd = textAdapter->SkinData->Section();
    ASSERT_NE(gd, nullptr);
    const COLORREF font = COLORREF(ColorToRGB(gd->Props[0].FontColor.Color));
    const TRect tr = ScreenRect(text);
    int leftmost = -1, inFont = 0;
    const std::vector<COLORREF> px = ScreenPixels(tr);
    // The last pixel, at the static's bottom right, stands for the background. For example, glyphs
    // starting at x = 2 give leftmost 2, inside the allowed range 0..4.
    const COLORREF bg = px.back();
    for (int y = 0; y < tr.Height(); ++y)
      for (int x = 0; x < tr.Width(); ++x) {
        const COLORREF c = px[size_t(y) * size_t(tr.Width()) + size_t(x)];
        if (c == font) ++inFont;
        if (c != bg && (leftmost < 0 || x < leftmost)) leftmost = x;
      }
    EXPECT_GT(inFont, 10);
    EXPECT_GE(leftmost, 0);
    EXPECT_LE(leftmost, 4);
    checked = true;
    // Clicking OK ends the modal loop, so WithBox returns IDOK.
    Click(Centre(ok));
  });
  EXPECT_TRUE(checked);
  EXPECT_EQ(result, IDOK);
}

TEST_F(Dialogs, OwnMessageBoxAnswersTheKeyboardAndItsCloseButton) {
  // Enter: the default button; Tab then Space: the next one.
  EXPECT_EQ(WithBox([] { return OurBox(MB_OKCANCEL); }, [](HWND) { SendKey(VK_RETURN); }), IDOK);
  EXPECT_EQ(WithBox([] { return OurBox(MB_OKCANCEL); },
                    [](HWND) {
                      SendKey(VK_TAB);
                      SendKey(VK_SPACE);
                    }),
            IDCANCEL);
  EXPECT_EQ(WithBox([] { return OurBox(MB_YESNOCANCEL); }, [](HWND) { SendKey(VK_ESCAPE); }), IDCANCEL);
  // The skinned close button, pressed and released by the mouse.
  EXPECT_EQ(WithBox([] { return OurBox(MB_OKCANCEL); },
                    [](HWND box) {
                      TacDialogWnd* d = acDialogAdapterOf(box);
                      ASSERT_NE(d, nullptr);
                      const TRect wr = ScreenRect(box);
                      const TRect c = d->Layout.ButtonClose.Rect;
                      // The layout rect is in window coordinates, so the window's screen origin is
                      // added before clicking.
                      Click(Point(wr.Left + (c.Left + c.Right) / 2, wr.Top + (c.Top + c.Bottom) / 2));
                    }),
            IDCANCEL);
}

// A skin that gives the close button a glow shows it around a box's hot
// close button, above the box, and takes it away when the pointer leaves.
TEST_F(Dialogs, HotCloseButtonOfABoxShowsTheSkinsGlow) {
  const auto dir = MakeTempDir("boxglow");
  // Unpacks a package named Glowing whose INI gives the close button a glow; BICloseGlow is
  // expected to read 8 from it below.
  UnpackPackage(dir / "Glowing", "SICONCLOSE=@0272@0000@0326@0018@3@0",
                "SICONCLOSE=@0272@0000@0326@0018@3@0\r\nBICONCLOSEGLOW=8\r\nBICONCLOSEGLOWMARGIN=2\r\n"
                "SICONCLOSEGLOW0=!GLOWEDIT.PNG!1!0!3!0010!0010!0010!0010!1");
  Manager->SetSkinDirectory(dir.string());
  Manager->SetSkinName("Glowing");
  // The guard switches back to the built-in skin when the test ends, even when an ASSERT leaves
  // early.
  struct TBack {
    ~TBack() { Manager->SetSkinName("AlterMetro (internal)"); }
  } back;
  ASSERT_EQ(Manager->CommonSkinData.BICloseGlow, 8);
  bool checked = false;
  WithBox([] { return OurBox(MB_OKCANCEL); }, [&](HWND box) {
    TacDialogWnd* d = acDialogAdapterOf(box);
    ASSERT_NE(d, nullptr);
    const TRect wr = ScreenRect(box);
    const TRect c = OffsetRect(d->Layout.ButtonClose.Rect, wr.Left, wr.Top);
    const TPoint away(c.Left - 100, (c.Top + c.Bottom) / 2), onClose((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2);
    // Moving away first and then onto the button gives a clean leave and enter; 80 ms of pumping
    // after each move lets the hover be handled.
    for (TPoint p : {away, onClose}) {
      SendMouseInput(0, p);
      Pump(80);
    }
    const int id = d->Layout.ButtonClose.GlowID;
    ASSERT_GE(id, 0);
    ASSERT_NE(GlowOf(id), nullptr);
    const HWND glow = GlowOf(id)->Wnd();
    EXPECT_TRUE(IsWindowVisible(glow));
    EXPECT_EQ(GetWindow(glow, GW_OWNER), box);
    const TRect g = ScreenRect(glow);
    // The glow window must stick out past the close button on all four sides.
    EXPECT_TRUE(g.Left < c.Left && g.Top < c.Top && g.Right > c.Right && g.Bottom > c.Bottom);
    SendMouseInput(0, away);
    Pump(80);
    EXPECT_EQ(d->Layout.ButtonClose.GlowID, -1);
    EXPECT_EQ(GlowOf(id), nullptr);
    checked = true;
    // Posted rather than clicked, so the pointer stays where it is and the box still closes.
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_TRUE(checked);
}

TEST_F(Dialogs, OwnMessageBoxGoesWhereAskedAndTheRequestIsResetEvenWhenTheBoxFails) {
  TRect seen;
  WithBox([] { return OurBox(MB_OK, Point(40, 30)); }, [&](HWND box) {
    seen = ScreenRect(box);
    SendKey(VK_RETURN);
  });
  EXPECT_EQ(seen.Left, 40);
  EXPECT_EQ(seen.Top, 30);
  // The request is cleared once the box is shown, so a later box does not land at (40,30) too.
  EXPECT_EQ(acRequestedDialogPos(), Point(-1, -1));
  // An owner that is no window: the system refuses the box.
  const int failed = OurBox(MB_OK, Point(40, 30), HWND(uintptr_t(0x7FFF0)));
  // Either value counts as failure; what matters is that the requested position is also cleared on
  // this failing path.
  EXPECT_TRUE(failed == 0 || failed == -1) << failed;
  EXPECT_EQ(acRequestedDialogPos(), Point(-1, -1));
}

TEST_F(Dialogs, OwnMessageBoxIsSkinnedAlsoWithAnOwnerAndOtherOwnedDialogsAreNot) {
  TForm owner(nullptr);
  owner.Tag = -98;
  owner.SetBounds(50, 50, 200, 100);
  owner.Show();
  // foreign starts true, so a box that never shows up fails the test.
  bool ours = false, foreign = true;
  WithBox([&] { return OurBox(MB_OK, Point(-1, -1), owner.Handle()); }, [&](HWND box) {
    ours = acDialogAdapterOf(box) != nullptr;
    SendKey(VK_RETURN);
  });
  WithBox([&] { return MessageBoxW(owner.Handle(), L"Owned", L"Other code", MB_OK); }, [&](HWND box) {
    // The box of other code with an owner must be unskinned both by adapter lookup and by the
    // skin's public query.
    foreign = acDialogAdapterOf(box) != nullptr || SendSkinCommand(box, SKC_ISSKINNED) == 1;
    SendKey(VK_RETURN);
  });
  EXPECT_TRUE(ours);
  EXPECT_FALSE(foreign);
  // Without an owner, other code's box is skinned too.
  bool unowned = false;
  WithBox([] { return MessageBoxW(nullptr, L"Unowned", L"Other code", MB_OK); }, [&](HWND box) {
    unowned = acDialogAdapterOf(box) != nullptr;
    SendKey(VK_RETURN);
  });
  EXPECT_TRUE(unowned);
}

TEST_F(Dialogs, SystemColourChooserOwnedByAWindowStaysUnskinned) {
  TForm owner(nullptr);
  owner.Tag = -98;
  owner.SetBounds(50, 50, 200, 100);
  owner.Show();
  COLORREF custom[16] = {};
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof(cc);
  cc.hwndOwner = owner.Handle();
  cc.lpCustColors = custom;
  bool skinned = true;
  WithBox([&] { return int(ChooseColorW(&cc)); }, [&](HWND box) {
    // The OK button must have no adapter either, so even partial skinning counts as a failure.
    skinned = acDialogAdapterOf(box) != nullptr || SendSkinCommand(box, SKC_ISSKINNED) == 1 ||
              TacMainWnd::AdapterOf(GetDlgItem(box, IDOK)) != nullptr;
    // Cancel closes the chooser; its result is not checked.
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(skinned);
}

// A file dialog the program opens for its own window wears the skin, and its
// transparent tool bars (navigation and places) erase to the dialog's
// picture, not to black.
TEST_F(Dialogs, OwnFileDialogIsSkinnedWithItsToolBarsOnTheSkinsBackground) {
  TForm owner(nullptr);
  owner.Tag = -98;
  owner.SetBounds(50, 50, 200, 100);
  owner.Show();
  wchar_t file[MAX_PATH] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner.Handle();
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR;
  bool skinned = false;
  int bars = 0;
  std::vector<std::pair<COLORREF, COLORREF>> pixels;  // the screen's and the dialog picture's
  WithBox(
      [&] {
        // Dialogs opened while this scope lives count as the program's own; the scope ends when
        // GetSaveFileNameW returns.
        TacOwnDialogScope own;
        return int(GetSaveFileNameW(&ofn));
      },
      [&](HWND box) {
        TacDialogWnd* a = acDialogAdapterOf(box);
        skinned = a != nullptr;
        const TRect window = ScreenRect(box);
        // The a && in the loop condition skips the scan when the dialog is unskinned, since then
        // there is no cache to compare.
        for (HWND c = GetWindow(box, GW_CHILD); a && c; c = GetWindow(c, GW_HWNDNEXT)) {
          wchar_t name[32] = {};
          GetClassNameW(c, name, 32);
          if (_wcsicmp(name, L"ToolbarWindow32") != 0 || !IsWindowVisible(c)) continue;
          ++bars;
          // The bottom-right corner lies past the buttons of both bars.
          const TRect r = ScreenRect(c);
          const TPoint p = Point(r.Right - 2, r.Bottom - 2);
          // Pairs the screen pixel with the cache pixel at the same point in window coordinates.
          pixels.emplace_back(ScreenPixel(p), CachePixel(a, Point(p.X - window.Left, p.Y - window.Top)));
        }
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
      });
  EXPECT_TRUE(skinned);
  EXPECT_GE(bars, 1);
  // If no bar was found, the check on bars fails and this loop checks nothing.
  for (auto [screen, picture] : pixels) EXPECT_EQ(screen, picture);
}

// ---- dialogs made by hand

// A dialog template in memory: a caption, DS_MODALFRAME, and push buttons 100, 101.
struct TTemplate {
  // Words of an in-memory DLGTEMPLATE followed by its DLGITEMTEMPLATE records. 256 words bound the
  // whole template, which is enough for the button counts used here.
  alignas(4) WORD Data[256] = {};
  size_t N = 0;
  void Word(WORD w) { Data[N++] = w; }
  // Low word first, matching the little-endian layout of the template.
  void Dword(DWORD d) { Word(LOWORD(d)), Word(HIWORD(d)); }
  void Text(const wchar_t* s) {
    while (*s) Word(*s++);
    Word(0);
  }
  void Align() {
    // Each item must start on a 4-byte boundary; with Data aligned to 4 and 2-byte words, an even
    // word count gives that.
    if (N % 2) Word(0);
  }
  explicit TTemplate(int buttons, DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE) {
    // Header: style, extended style, item count, then x, y, cx, cy in dialog units.
    Dword(style), Dword(0), Word(WORD(buttons)), Word(10), Word(10), Word(160), Word(60);
    // Zero words for no menu and the default dialog class, then the caption.
    Word(0), Word(0), Text(L"Hand made");
    for (int i = 0; i < buttons; ++i) {
      Align();
      // Item: style and extended style, then x (buttons 60 units apart), y, cx, cy, and the id 100
      // + i.
      Dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON), Dword(0);
      Word(WORD(10 + 60 * i)), Word(30), Word(50), Word(14), Word(WORD(100 + i));
      // 0xFFFF followed by 0x0080 names the predefined Button class by atom; the last 0 means no
      // creation data.
      Word(0xFFFF), Word(0x0080), Text(i ? L"Two" : L"One"), Word(0);
    }
  }
  // Creates a modeless dialog; without a procedure it gets one that handles nothing.
  HWND Create(DLGPROC proc = nullptr, HWND owner = nullptr) {
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(Data), owner,
                                      proc ? proc : [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  }
};

// A dialog of one button that destroys itself when cancelled (as its close command does).
HWND SelfClosingDialog() {
  TTemplate t(1);
  return t.Create([](HWND w, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
    // IDCANCEL is what the skinned close button is expected to send, and here it destroys the
    // dialog at once.
    if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) DestroyWindow(w);
    return msg == WM_COMMAND;
  });
}

TEST_F(Dialogs, ThirdVisibleSystemDialogStaysUnskinnedAndFreedOnesMakeRoom) {
  TTemplate t(1);
  // Three dialogs are visible at once; only the first two are expected to get adapters.
  HWND a = t.Create(), b = t.Create(), c = t.Create();
  Pump(20);
  EXPECT_NE(acDialogAdapterOf(a), nullptr);
  EXPECT_NE(acDialogAdapterOf(b), nullptr);
  EXPECT_EQ(acDialogAdapterOf(c), nullptr);
  EXPECT_EQ(SendSkinCommand(c, SKC_ISSKINNED), 0);
  DestroyWindow(c);
  // Destroying c and a frees a slot, so d, created afterwards, is expected to be skinned.
  DestroyWindow(a);
  HWND d = t.Create();
  Pump(20);
  EXPECT_NE(acDialogAdapterOf(d), nullptr);
  DestroyWindow(b);
  DestroyWindow(d);
}

// Inside its own procedure the dialog destroys itself and then another window.
int gRecordsInside = -1;
// Both are set inside the procedure and checked after SendMessageW returns.
bool gAdapterInside = false;

TEST_F(Dialogs, RecordIsFreedOnlyOnceItsWindowIsGoneAndItsProcedureHasReturned) {
  TTemplate t(1);
  HWND dlg = t.Create([](HWND w, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
    if (msg != WM_COMMAND || LOWORD(wp) != 100) return FALSE;
    DestroyWindow(w);
    // The hook sees this window go and sweeps the records of dialogs gone.
    DestroyWindow(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    gRecordsInside = acDialogRecordCount();
    // The dialog window is already gone, yet its record must survive until the procedure returns.
    gAdapterInside = !IsWindow(w) && acDialogRecordCount() == 1;
    return TRUE;
  });
  Pump(20);
  ASSERT_NE(acDialogAdapterOf(dlg), nullptr);
  EXPECT_EQ(acDialogRecordCount(), 1);
  SendMessageW(dlg, WM_COMMAND, 100, 0);
  EXPECT_FALSE(IsWindow(dlg));
  EXPECT_EQ(gRecordsInside, 1);
  EXPECT_TRUE(gAdapterInside);
  // Only after the procedure has returned does the sweep free the record.
  acReleaseGoneDialogs();
  EXPECT_EQ(acDialogRecordCount(), 0);
}

// The second button dies while it is being adopted.
WNDPROC gButtonProc = nullptr;
bool gArmed = false;
// Subclass of button two. Once armed, the first WM_GETTEXTLENGTH destroys the button and disarms;
// every other message goes to the saved procedure.
LRESULT CALLBACK DyingButton(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_GETTEXTLENGTH && gArmed) {
    gArmed = false;
    DestroyWindow(w);
    return 0;
  }
  return CallWindowProcW(gButtonProc, w, msg, wp, lp);
}

TEST_F(Dialogs, FailedAdoptionLeavesTheDialogAndItsChildrenUnhooked) {
  TTemplate t(2, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  HWND dlg = t.Create();
  ASSERT_NE(dlg, nullptr);
  HWND one = GetDlgItem(dlg, 100), two = GetDlgItem(dlg, 101);
  const WNDPROC oneProc = WNDPROC(GetWindowLongPtrW(one, GWLP_WNDPROC));
  // SetWindowLongPtrW returns the previous procedure, which DyingButton forwards to.
  gButtonProc = WNDPROC(SetWindowLongPtrW(two, GWLP_WNDPROC, LONG_PTR(DyingButton)));
  ASSERT_NE(acDialogAdapterOf(dlg), nullptr);
  // Armed only after the adapter exists, so the button dies during the work that showing and
  // painting the dialog starts.
  gArmed = true;
  ShowWindow(dlg, SW_SHOW);
  UpdateWindow(dlg);
  Pump(20);
  // Disarmed in case the button was never asked for its text length.
  gArmed = false;
  EXPECT_FALSE(IsWindow(two));
  // The failure must undo everything: no dialog adapter, button one back on its original
  // procedure, and WS_SYSMENU back in the real style.
  EXPECT_EQ(acDialogAdapterOf(dlg), nullptr);
  EXPECT_EQ(TacMainWnd::AdapterOf(one), nullptr);
  EXPECT_EQ(WNDPROC(GetWindowLongPtrW(one, GWLP_WNDPROC)), oneProc);
  EXPECT_EQ(SendSkinCommand(dlg, SKC_ISSKINNED), 0);
  EXPECT_TRUE(GetWindowLongW(dlg, GWL_STYLE) & WS_SYSMENU);
  DestroyWindow(dlg);
}

TEST_F(Dialogs, ForeignPointersAreNeverFollowedAndTheBrushIsMadeOnce) {
  TTemplate t(1);
  HWND dlg = t.Create();
  Pump(20);
  ASSERT_NE(acDialogAdapterOf(dlg), nullptr);
  HDC dc = GetDC(dlg);
  // The reply to WM_CTLCOLORDLG is the background brush; the same handle must come back 50 times
  // without the dialog's GDI object count growing.
  const LRESULT brush = SendMessageW(dlg, WM_CTLCOLORDLG, WPARAM(dc), LPARAM(dlg));
  EXPECT_NE(brush, 0);
  const int objects = acDialogGdiObjects();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(SendMessageW(dlg, WM_CTLCOLORDLG, WPARAM(dc), LPARAM(dlg)), brush);
  EXPECT_EQ(acDialogGdiObjects(), objects);
  ReleaseDC(dlg, dc);
  // Pointer-carrying skin commands from plain senders (any program can send
  // them) answer nothing and touch nothing.
  for (int code : {SKC_GETBACKGROUND, SKC_GETSKINLINK, SKC_SETSECTION, SKC_GETSKININDEX})
    EXPECT_EQ(SendMessageW(dlg, SM_SKINCMD, WPARAM(code) << 16, LPARAM(0x10)), 0) << code;
  EXPECT_TRUE(IsWindow(dlg));
  DestroyWindow(dlg);
}

TEST_F(Dialogs, CloseIsDimmedAndDeadUnderCsNoCloseAndADoubleClickOnTheIconZoneCloses) {
  HWND dlg = SelfClosingDialog();
  Pump(20);
  TacDialogWnd* d = acDialogAdapterOf(dlg);
  ASSERT_NE(d, nullptr);
  const TRect wr = ScreenRect(dlg);
  const TRect c = d->Layout.ButtonClose.Rect;
  const TPoint close = Point((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2);
  const ULONG_PTR classStyle = GetClassLongPtrW(dlg, GCL_STYLE);
  // CS_NOCLOSE is set on the window's class, so it is put back below once the checks are done.
  SetClassLongPtrW(dlg, GCL_STYLE, LONG_PTR(classStyle | CS_NOCLOSE));
  // Marking the cache stale makes the repaint pick up the changed class style.
  d->SkinData->MarkStale(TStaleReason::State);
  RedrawWindow(dlg, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(d->EnabledClose());
  EXPECT_FALSE(d->Layout.ButtonEnabled(d->Layout.ButtonClose));
  // A disabled close button gives hit code 0 instead of HTCLOSE.
  EXPECT_EQ(d->HTProcess(close), 0);
  Click(Point(wr.Left + close.X, wr.Top + close.Y));
  Pump(100);
  EXPECT_TRUE(IsWindow(dlg));
  // As on forms, a disabled close takes no press, and one disabled while held gives no click.
  const LPARAM at = MAKELPARAM(wr.Left + close.X, wr.Top + close.Y);
  // A press on a disabled close button leaves nothing pending.
  SendMessageW(dlg, WM_NCLBUTTONDOWN, HTCLOSE, at);
  EXPECT_FALSE(d->PendingPress());
  SetClassLongPtrW(dlg, GCL_STYLE, LONG_PTR(classStyle));
  SendMessageW(dlg, WM_NCLBUTTONDOWN, HTCLOSE, at);
  EXPECT_TRUE(d->PendingPress());
  // Close is disabled between press and release, so the release must neither close the dialog nor
  // leave the press pending.
  SetClassLongPtrW(dlg, GCL_STYLE, LONG_PTR(classStyle | CS_NOCLOSE));
  SendMessageW(dlg, WM_NCLBUTTONUP, HTCLOSE, at);
  Pump(20);
  EXPECT_TRUE(IsWindow(dlg));
  EXPECT_FALSE(d->PendingPress());
  SetClassLongPtrW(dlg, GCL_STYLE, LONG_PTR(classStyle));
  // No maximise box: a double click on the title does nothing; on the icon zone it closes.
  const int frame = d->Layout.FrameWidth();
  // The caption's middle lies the frame width plus half the caption height below the window's top.
  const TPoint title = Point(wr.Left + wr.Width() / 2, wr.Top + frame + d->Layout.CaptionHeight() / 2);
  SendMessageW(dlg, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(title.X, title.Y));
  EXPECT_TRUE(IsWindow(dlg));
  EXPECT_FALSE(IsZoomed(dlg));
  // Two pixels inside the frame at the caption's left edge is the icon zone.
  const TPoint icon = Point(wr.Left + frame + 2, wr.Top + frame + d->Layout.CaptionHeight() / 2);
  EXPECT_EQ(d->HTProcess(Point(icon.X - wr.Left, icon.Y - wr.Top)), HTSYSMENU);
  // The double click is expected to send close, which SelfClosingDialog answers by destroying
  // itself.
  SendMessageW(dlg, WM_NCLBUTTONDBLCLK, HTSYSMENU, MAKELPARAM(icon.X, icon.Y));
  Pump(20);
  EXPECT_FALSE(IsWindow(dlg));
}

// One click on the icon drops the system menu once the wait for a second
// is over; a double click closes the dialog and no menu follows.
int gMenus = 0;
TEST_F(Dialogs, IconClickWaitsForASecondClickBeforeTheMenu) {
  HWND dlg = SelfClosingDialog();
  Pump(20);
  TacDialogWnd* d = acDialogAdapterOf(dlg);
  ASSERT_NE(d, nullptr);
  // The menu-tracking hook is swapped for a counter, so no real menu opens; the saved hook is
  // restored at the end.
  const TacTrackSysMenuFunc track = acHooks.TrackSysMenu;
  acHooks.TrackSysMenu = [](HMENU, int, int, HWND) -> unsigned {
    ++gMenus;
    return 0;
  };
  gMenus = 0;
  const TRect wr = ScreenRect(dlg);
  const int frame = d->Layout.FrameWidth();
  const LPARAM icon = MAKELPARAM(wr.Left + frame + 2, wr.Top + frame + d->Layout.CaptionHeight() / 2);
  SendMessageW(dlg, WM_NCLBUTTONDOWN, HTSYSMENU, icon);
  EXPECT_EQ(gMenus, 0);
  // 400 ms of pumping lets the wait for a second click run out, and then the menu is expected
  // once.
  Pump(400);
  EXPECT_EQ(gMenus, 1);
  SendMessageW(dlg, WM_NCLBUTTONDOWN, HTSYSMENU, icon);
  // A press followed by a double click within the wait closes the dialog, and the menu count stays
  // at 1.
  SendMessageW(dlg, WM_NCLBUTTONDBLCLK, HTSYSMENU, icon);
  Pump(400);
  EXPECT_FALSE(IsWindow(dlg));
  EXPECT_EQ(gMenus, 1);
  acHooks.TrackSysMenu = track;
}

// With glowing allowed a dialog's hot close button fades in as a form's does.
TEST_F(Dialogs, HotCloseButtonFadesAsAFormsDoes) {
  TTemplate t(1);
  HWND dlg = t.Create();
  Pump(20);
  TacDialogWnd* d = acDialogAdapterOf(dlg);
  ASSERT_NE(d, nullptr);
  const bool glowing = Manager->Effects.AllowGlowing;
  Manager->Effects.AllowGlowing = true;
  const TRect wr = ScreenRect(dlg);
  const TRect c = d->Layout.ButtonClose.Rect;
  // The point is the close button's centre in screen coordinates, which makes close the current
  // hot part.
  SendMessageW(dlg, WM_NCMOUSEMOVE, HTCLOSE, MAKELPARAM(wr.Left + (c.Left + c.Right) / 2, wr.Top + (c.Top + c.Bottom) / 2));
  EXPECT_EQ(d->CurrentHT(), HTCLOSE);
  // Waits up to 1000 ms for running fades to finish.
  WaitForButtonFades(1000);
  TacSBAnimation* a = d->Animation(HTCLOSE, false);
  ASSERT_NE(a, nullptr);
  // A finished fade-in stands at full alpha 255, and the close button's timer is that very
  // animation.
  EXPECT_EQ(a->LastAlpha, 255);
  EXPECT_NE(a->AForm, nullptr);
  EXPECT_EQ(d->Layout.ButtonClose.Timer, a);
  Manager->Effects.AllowGlowing = glowing;
  DestroyWindow(dlg);
  // Destroying the dialog must also end its fade.
  EXPECT_EQ(RunningButtonFades(), 0);
}

TEST_F(Dialogs, DialogsGetTheirProceduresBackWhenTheSkinGoes) {
  TTemplate t(1);
  HWND dlg = t.Create();
  Pump(20);
  ASSERT_NE(acDialogAdapterOf(dlg), nullptr);
  const HWND ok = GetDlgItem(dlg, 100);
  // Deactivating the skin must release every record and give back the original procedures and
  // styles.
  Manager->SetActive(false);
  EXPECT_EQ(acDialogRecordCount(), 0);
  EXPECT_EQ(SendSkinCommand(dlg, SKC_ISSKINNED), 0);
  EXPECT_EQ(TacMainWnd::AdapterOf(ok), nullptr);
  EXPECT_TRUE(GetWindowLongW(dlg, GWL_STYLE) & WS_SYSMENU);
  // The repaint after unskinning must run without touching the released records.
  RedrawWindow(dlg, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // And a manager that goes altogether leaves nothing behind that points at it.
  Manager->SetActive(true);
  // The hook is installed again so the next dialog gets adopted.
  Manager->InstallHook();
  HWND second = t.Create();
  Pump(20);
  ASSERT_NE(acDialogAdapterOf(second), nullptr);
  // The manager is deleted while a skinned dialog is still alive; the redraw and hit test that
  // follow must not reach it.
  delete Manager;
  Manager = nullptr;
  EXPECT_EQ(acDialogRecordCount(), 0);
  RedrawWindow(second, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  SendMessageW(second, WM_NCHITTEST, 0, MAKELPARAM(10, 10));
  DestroyWindow(second);
  DestroyWindow(dlg);
  // Builds a new suite manager so later tests have one.
  SetUpTestSuite();
}

TEST_F(Dialogs, TitleIconIsCopiedOnceAndReleasedWithTheDialog) {
  TTemplate t(1, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE);
  HWND dlg = t.Create([](HWND w, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    // The icon arrives through WM_SETICON while the dialog initialises.
    if (msg == WM_INITDIALOG) SendMessageW(w, WM_SETICON, ICON_SMALL, LPARAM(LoadIconW(nullptr, IDI_WARNING)));
    return FALSE;
  });
  Pump(20);
  TacDialogWnd* d = acDialogAdapterOf(dlg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->BorderStyle, TacBorderStyle::bsSizeable);
  // The one GDI object is the dialog's copy of the title icon. Ten stale repaints and a new icon
  // must not add another.
  EXPECT_EQ(acDialogGdiObjects(), 1);
  for (int i = 0; i < 10; ++i) {
    d->SkinData->MarkStale(TStaleReason::State);
    RedrawWindow(dlg, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  SendMessageW(dlg, WM_SETICON, ICON_SMALL, LPARAM(LoadIconW(nullptr, IDI_ERROR)));
  EXPECT_EQ(acDialogGdiObjects(), 1);
  DestroyWindow(dlg);
  acReleaseGoneDialogs();
  // The copy is released with the record, once the sweep has run.
  EXPECT_EQ(acDialogGdiObjects(), 0);
}

TEST_F(Dialogs, TwentyBoxesLeaveTheHandleCountsAsTheyWere) {
  auto once = [] {
    WithBox([] { return OurBox(MB_OKCANCEL | MB_ICONWARNING); },
            [](HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); });
    acReleaseGoneDialogs();
  };
  once();  // the first box loads what the system keeps for all
  // Counts are taken after the warm-up box, and twenty more boxes must leave each count exactly as
  // it was.
  const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  const long dcs = LiveDeviceContexts();
  const int canvases = BitmapCanvasDCCount();
  for (int i = 0; i < 20; ++i) once();
  Pump(20);
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi);
  EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
  EXPECT_EQ(LiveDeviceContexts(), dcs);
  EXPECT_EQ(BitmapCanvasDCCount(), canvases);
  EXPECT_EQ(acDialogGdiObjects(), 0);
  EXPECT_EQ(acDialogRecordCount(), 0);
}

// ---- the program starting with a damaged skin

#ifdef QN_PROGRAM
struct TFoundBox {
  // Windows of one started process, filled in by enumeration; each field keeps the last match
  // found.
  DWORD Pid = 0;
  HWND Box = nullptr;
  HWND Main = nullptr;
  HWND Notice = nullptr;  // the balloon of a skin that could not be loaded
};

BOOL CALLBACK FindProgramWindows(HWND w, LPARAM p) {
  auto* f = reinterpret_cast<TFoundBox*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  // Windows of other processes and hidden ones are skipped, and the enumeration goes on.
  if (pid != f->Pid || !IsWindowVisible(w)) return TRUE;
  wchar_t cls[32] = {};
  GetClassNameW(w, cls, 32);
  // #32770 is the system dialog class; TMForm is matched as the main window, and a balloon-styled
  // tooltip as the notice.
  if (wcscmp(cls, L"#32770") == 0) f->Box = w;
  else if (wcscmp(cls, L"TMForm") == 0) f->Main = w;
  else if (_wcsicmp(cls, L"tooltips_class32") == 0 && (GetWindowLongPtrW(w, GWL_STYLE) & TTS_BALLOON)) f->Notice = w;
  // Returning TRUE keeps EnumWindows going through all top-level windows.
  return TRUE;
}

// The program started from a fresh folder with the given settings and arguments.
class TProgram {
public:
  // Copies the program from QN_PROGRAM into a fresh folder with a Skins folder that holds a file
  // which is no valid package, writes settings.ini, and starts the program with that folder as its
  // working directory.
  TProgram(const char* settings, const wchar_t* args) : Dir(MakeTempDir("qn-dialogs")) {
    fs::copy_file(fs::path(QN_PROGRAM), Dir / "quarnel.exe");
    fs::create_directories(Dir / "Skins");
    std::ofstream(Dir / "Skins" / "Broken.asz", std::ios::binary) << "ASzf this package is damaged";
    std::ofstream(Dir / "settings.ini") << settings;
    const std::wstring exe = (Dir / "quarnel.exe").wstring();
    std::wstring cmd = L"\"" + exe + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    // CreateProcessW may write into the command line, so a mutable buffer is passed through
    // data().
    Started = CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, Dir.wstring().c_str(), &si,
                             &Pi) != 0;
    Found.Pid = Pi.dwProcessId;
  }
  ~TProgram() {
    if (Started) {
      // Ends the program, waits up to 5 s for it to exit, then closes both handles; errors from
      // removing the folder are ignored through ec.
      TerminateProcess(Pi.hProcess, 0);
      WaitForSingleObject(Pi.hProcess, 5000);
      CloseHandle(Pi.hProcess);
      CloseHandle(Pi.hThread);
    }
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  HWND WaitForBox() {
    // Box is cleared first so a box seen earlier is not returned. After up to 20 s of waiting, 300
    // ms of pumping follow, and the result is nullptr if no box appeared.
    Found.Box = nullptr;
    WaitUntil([&] {
      EnumWindows(FindProgramWindows, LPARAM(&Found));
      return Found.Box != nullptr;
    }, 20000);
    Pump(300);
    return Found.Box;
  }
  HWND WaitForMain() {
    WaitUntil([&] {
      EnumWindows(FindProgramWindows, LPARAM(&Found));
      return Found.Main != nullptr;
    }, 20000);
    return Found.Main;
  }
  HWND WaitForNotice() {
    WaitUntil([&] {
      EnumWindows(FindProgramWindows, LPARAM(&Found));
      return Found.Notice != nullptr;
    }, 20000);
    return Found.Notice;
  }
  // Still running while the process handle is unsignalled.
  bool Running() const { return WaitForSingleObject(Pi.hProcess, 0) == WAIT_TIMEOUT; }

  fs::path Dir;
  bool Started = false;
  PROCESS_INFORMATION Pi{};
  TFoundBox Found;
};

// A box of the program: skinned (it answers the skin's plain question, which
// anyone may ask), with the title given; its OK clicked by the mouse.
void ExpectSkinnedBoxAndClickOk(HWND box, const wchar_t* title) {
  ASSERT_NE(box, nullptr);
  // SKC_ISSKINNED is answered for any sender, unlike the pointer-carrying commands.
  EXPECT_EQ(SendSkinCommand(box, SKC_ISSKINNED), 1);
  HWND ok = GetDlgItem(box, IDOK);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(SendSkinCommand(ok, SKC_ISSKINNED), 1);
  wchar_t text[64] = {};
  GetWindowTextW(box, text, 64);
  EXPECT_STREQ(text, title);
  Click(Centre(ok));
  // Waits up to 5 s for the box to go after the click.
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 5000));
}

// A damaged skin named in settings.ini stops nothing: the program goes on
// skinned with the built-in skin and says why in a balloon, not a box.
TEST_F(Dialogs, ProgramWithADamagedSkinGoesOnWithTheBuiltInSkinAndSaysSoInABalloon) {
  TProgram p("[SKIN]\r\nNAME=Broken\r\nDIR=Skins\r\n", L"");
  ASSERT_TRUE(p.Started);
  HWND main = p.WaitForMain();
  ASSERT_NE(main, nullptr);
  HWND notice = p.WaitForNotice();
  ASSERT_NE(notice, nullptr);
  wchar_t text[512] = {};
  SendMessageW(notice, WM_GETTEXT, 512, LPARAM(text));
  // The balloon must start with the skin's name and contain both the damage line and the line
  // saying the built-in skin stays.
  EXPECT_EQ(std::wstring(text).find(L"The skin \"Broken\" could not be loaded from "), 0u) << text;
  EXPECT_NE(std::wstring(text).find(L"\nPacked skin is damaged: "), std::wstring::npos) << text;
  EXPECT_NE(std::wstring(text).find(L"\nThe built-in skin \"AlterMetro (internal)\" stays."), std::wstring::npos) << text;
  // The enumerations while waiting would have recorded a box had one been visible.
  EXPECT_EQ(p.Found.Box, nullptr);
  EXPECT_TRUE(p.Running());
  EXPECT_EQ(SendSkinCommand(main, SKC_ISSKINNED), 1);
}

TEST_F(Dialogs, ProgramsVersionBoxWearsTheSkin) {
  // Started with /acver, the program is expected to show its version box.
  TProgram p("", L"/acver");
  ASSERT_TRUE(p.Started);
  HWND box = p.WaitForBox();
  // The program's version (the one of its file and its release), then the engine's.
  wchar_t text[128] = {};
  // The box's text is read from its child with id 0xFFFF.
  GetDlgItemTextW(box, 0xFFFF, text, 128);
  EXPECT_STREQ(text, L"Quarnel " QN_VERSION L"\nSkin components, version 8.46");
  ExpectSkinnedBoxAndClickOk(box, L"Information");
  EXPECT_NE(p.WaitForMain(), nullptr);
  EXPECT_TRUE(p.Running());
}
#endif

}  // namespace
