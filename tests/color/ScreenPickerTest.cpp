// The screen picker on a real display, driven by real input from a second
// thread while the picker's own loop runs: picks, cancels, the live preview,
// and nothing left behind.
#include "colordialog/acScreenPicker.h"
#include "colordialog/acScreenPickerMath.h"
#include "colordialog/sColorDialog.h"
#include "colordialog/sSkinHook.h"
#include "frames/acEngineHooks.h"
#include "tests/skinmgr/SkinMgrSupport.h"
#include "framework/WinUtils.h"
#include "tests/framework/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// The value is laid out as 0x00BBGGRR, like a COLORREF, so it can be passed straight to a brush
// and compared with what GetPixel returns.
constexpr TColor FillA = 0x2468AC;  // TColor: blue 0x24, green 0x68, red 0xAC
constexpr TColor FillB = 0x13F057;
constexpr TColor FillCorner = 0x80C0E0;
// The tests start each output with this value. Finding it unchanged afterwards shows that a
// cancelled pick wrote nothing.
constexpr TColor Untouched = 0x01020304;
// This rectangle lies inside the white Dialog window (400,300 to 600,500). Its centre is 450,340
// and its left edge is x 420, which is where MouseMovesChangeOnlyThePreview samples.
const TRect PreviewRect = Rect(420, 320, 480, 360);

// Paints the whole client area with the colour kept in GWLP_USERDATA.
LRESULT CALLBACK FillProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    RECT r;
    GetClientRect(wnd, &r);
    // The brush is made and deleted on every paint, so repainting adds nothing to the GDI counts
    // that the leak test compares.
    HBRUSH b = CreateSolidBrush(COLORREF(GetWindowLongPtrW(wnd, GWLP_USERDATA)));
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(wnd, &ps);
    return 0;
  }
  return DefWindowProcW(wnd, msg, wParam, lParam);
}

// A borderless window of class `name`, shown without taking the
// activation; `data` is what its procedure paints from.
HWND ShowTestWindow(const wchar_t* name, WNDPROC proc, const TRect& r, LONG_PTR data) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name;
  // A second registration of the same class fails with ERROR_CLASS_ALREADY_EXISTS. That case is
  // let through so later windows of the same kind reuse the class.
  if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  HWND w = CreateWindowExW(0, name, L"", WS_POPUP, r.Left, r.Top, r.Width(), r.Height(), nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  // The data is stored before the window is shown. The first WM_PAINT therefore already finds it.
  SetWindowLongPtrW(w, GWLP_USERDATA, data);
  // SW_SHOWNOACTIVATE leaves the activation where it was. This matters to the picker, which ends
  // when it loses the activation.
  ShowWindow(w, SW_SHOWNOACTIVATE);
  // UpdateWindow paints at once, so the pixels are on the screen before any test samples them.
  UpdateWindow(w);
  return w;
}

// A borderless window filled with one colour.
HWND FillWindow(const TRect& r, TColor color) {
  return ShowTestWindow(L"QnPickTestFill", FillProc, r, LONG_PTR(color));
}

// A borderless window showing a picture given per pixel (0x00RRGGBB).
struct TPicture {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Bits;
};
// Copies the TPicture whose address sits in GWLP_USERDATA. That picture must outlive the window,
// which is why the tests keep theirs static.
LRESULT CALLBACK PictureProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    const auto* p = reinterpret_cast<const TPicture*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    BITMAPINFO bi{};
    // A negative height makes the DIB top-down, so Bits row 0 is the window's top row. A 32-bit
    // BI_RGB pixel reads as 0x00RRGGBB.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), p->Width, -p->Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SetDIBitsToDevice(dc, 0, 0, DWORD(p->Width), DWORD(p->Height), 0, 0, 0, UINT(p->Height), p->Bits.data(), &bi,
                      DIB_RGB_COLORS);
    EndPaint(wnd, &ps);
    return 0;
  }
  return DefWindowProcW(wnd, msg, wParam, lParam);
}
// The window is exactly the picture's size, with its top-left corner at `at`. Only the picture's
// address is stored, not a copy of it.
HWND PictureWindow(TPoint at, const TPicture& picture) {
  return ShowTestWindow(L"QnPickTestPicture", PictureProc,
                        Rect(at.X, at.Y, at.X + picture.Width, at.Y + picture.Height), LONG_PTR(&picture));
}

// Returns a COLORREF (0x00BBGGRR), so it compares directly with the TColor constants above.
uint32_t ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return c;
}

void MoveMouse(int x, int y) { SendMouseInput(MOUSEEVENTF_MOVE, Point(x, y)); }
void MouseFlags(DWORD flags, DWORD data = 0) { SendMouseInput(flags, Point(-1, -1), data); }
void Key(WORD vk) { SendKey(vk); }
// Sends only the down or only the up half of a keystroke. This lets Shift be held across another
// key, or a run of downs stand for a key's auto-repeat.
void KeyEvent(WORD vk, bool down) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &in, sizeof(INPUT));
}

// Finds the picker by its window class. The result is null when no picker is up, and the tests use
// that to check that the window was destroyed.
HWND PickWindow() { return FindWindowW(L"TacPickWindow", nullptr); }

// Waits (off the UI thread) until the pick window is up and painted.
bool WaitForPickWindow() {
  // Polls every 10 ms, 500 times, which is about 5 s. After the window becomes visible it waits
  // another 150 ms so the window has painted before input arrives. It returns false if the window
  // never shows.
  for (int i = 0; i < 500; ++i) {
    HWND w = PickWindow();
    if (w && IsWindowVisible(w)) {
      Sleep(150);
      return true;
    }
    Sleep(10);
  }
  return false;
}

// Gives the picker's loop time to handle the input already sent before the next step or the next
// screen sample.
void Settle() { Sleep(120); }

// Runs an action on this thread from inside the picker's own loop, once the
// pick window is up: a thread timer's message passes a message hook.
class TInLoop {
public:
  // The thread timer has no window, so its WM_TIMER passes the WH_GETMESSAGE hook whichever loop
  // on this thread takes it, including the picker's modal loop.
  explicit TInLoop(std::function<void()> action) {
    Action = std::move(action);
    FTimer = SetTimer(nullptr, 0, 100, nullptr);
    FHook = SetWindowsHookExW(WH_GETMESSAGE, Proc, nullptr, GetCurrentThreadId());
  }
  // The hook is removed before the timer, and Action is cleared, so nothing can fire for a later
  // TInLoop.
  ~TInLoop() {
    UnhookWindowsHookEx(FHook);
    KillTimer(nullptr, FTimer);
    Action = nullptr;
  }

private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    // Only removed messages count, so a message that was peeked but not removed does not fire the
    // action twice. The action also waits until the pick window exists.
    if (code >= 0 && wParam == PM_REMOVE && msg->message == WM_TIMER && !msg->hwnd && Action && PickWindow()) {
      // Action is moved out and cleared before the call. A nested loop inside the action that
      // takes more timer messages therefore cannot run it again.
      auto action = std::move(Action);
      Action = nullptr;
      action();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  // It is static because the hook procedure has no object pointer. As a result only one TInLoop
  // can be live at a time.
  static inline std::function<void()> Action;
  UINT_PTR FTimer;
  HHOOK FHook;
};

class ScreenPicker : public testing::Test {
protected:
  // Dialog stands for the owner dialog and contains PreviewRect. A and B give known colours to
  // pick. Corner covers the primary screen's bottom-right pixels.
  static void SetUpTestSuite() {
    Dialog = FillWindow(Rect(400, 300, 600, 500), 0xFFFFFF);
    A = FillWindow(Rect(100, 100, 300, 250), FillA);
    B = FillWindow(Rect(100, 600, 300, 700), FillB);
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    Corner = FillWindow(Rect(w - 20, h - 20, w, h), FillCorner);
    // Lets the four windows paint before any test samples the screen.
    Pump(300);
  }
  static void TearDownTestSuite() {
    for (HWND wnd : {Dialog, A, B, Corner}) DestroyWindow(wnd);
  }
  // Joins a driver thread that a test started but did not join, such as the ones in
  // TheDialogTakesAPickAndIgnoresACancel.
  void TearDown() override {
    if (Driver.joinable()) Driver.join();
    Pump(100);
  }

  // Runs the picker on this thread while `script` drives it from another.
  bool Run(const std::function<void()>& script, TColor& picked) {
    // PickScreenColor blocks this thread in its own loop. Real input must therefore come from the
    // driver thread, which runs `script` only after the pick window is up.
    std::atomic<bool> up{false};
    // `script` is captured by copy so the thread holds its own copy. The thread is joined before
    // `up` and the caller's references go out of scope.
    Driver = std::thread([&, script] {
      up = WaitForPickWindow();
      if (up) script();
    });
    const bool result = PickScreenColor(Dialog, PreviewRect, {FillB}, picked);
    Driver.join();
    EXPECT_TRUE(up) << "the pick window never showed";
    return result;
  }

  static HWND Dialog, A, B, Corner;
  std::thread Driver;
};
HWND ScreenPicker::Dialog, ScreenPicker::A, ScreenPicker::B, ScreenPicker::Corner;

TEST_F(ScreenPicker, AnyButtonPicksThePixelOfAnotherWindow) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* Name;
    int X, Y;
    DWORD Down, Up, Data;
    TColor Expected;
  } cases[] = {
      {"left", 150, 150, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0, FillA},
      {"right", 120, 650, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0, FillB},
      {"middle", 290, 240, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 0, FillA},
      {"last pixel of the monitor", w - 1, h - 1, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0, FillCorner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TColor picked = Untouched;
    const bool ok = Run([&] {
      MoveMouse(c.X, c.Y);
      Settle();
      MouseFlags(c.Down, c.Data);
      MouseFlags(c.Up, c.Data);
    }, picked);
    EXPECT_TRUE(ok);
    EXPECT_EQ(picked, c.Expected);
    EXPECT_EQ(PickWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(Dialog));
    Pump(150);
  }
}

TEST_F(ScreenPicker, EndsWithoutPickLeavingTheColourAlone) {
  const DWORD uiThread = GetCurrentThreadId();
  struct Case {
    const char* Name;
    std::function<void()> End;
  } cases[] = {
      {"Esc", [] { Key(VK_ESCAPE); }},
      {"cancel mode", [] { SendMessageW(PickWindow(), WM_CANCELMODE, 0, 0); }},
      {"quit", [uiThread] { PostThreadMessageW(uiThread, WM_QUIT, 7, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TColor picked = Untouched;
    EXPECT_FALSE(Run([&] {
      MoveMouse(150, 150);
      Settle();
      c.End();
    }, picked));
    EXPECT_EQ(picked, Untouched);
    EXPECT_EQ(PickWindow(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(Dialog));
    MSG m;
    // Only the quit case may leave a WM_QUIT in the queue, and it must carry the same exit code.
    // This shows the picker passed the quit on to the loop outside it.
    const bool quitLeft = PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    EXPECT_EQ(quitLeft, std::string(c.Name) == "quit") << "a quit is handed on to the outer loop";
    if (quitLeft) {
      EXPECT_EQ(m.wParam, 7u);
    }
    Pump(150);
  }
}

TEST_F(ScreenPicker, LosingActivationCancels) {
  // Should the cancel never come, Esc ends the pick and the case fails.
  std::atomic<bool> done{false}, fallback{false};
  // Waits up to 300 × 10 ms, about 3 s. If the pick is still running, it sends Esc so the test
  // fails instead of hanging.
  std::thread backstop([&] {
    for (int i = 0; i < 300 && !done; ++i) Sleep(10);
    if (!done) {
      fallback = true;
      Key(VK_ESCAPE);
    }
  });
  HWND other = nullptr;
  TColor picked = Untouched;
  {
    // Runs inside the picker's loop and activates a new window of the same thread, which takes the
    // activation away from the pick window.
    TInLoop takeActivation([&] {
      other = FillWindow(Rect(700, 100, 800, 200), 0x00FF00);
      SetActiveWindow(other);
    });
    EXPECT_FALSE(PickScreenColor(Dialog, PreviewRect, {FillB}, picked));
  }
  done = true;
  backstop.join();
  EXPECT_FALSE(fallback) << "losing the activation did not end the pick";
  EXPECT_NE(other, nullptr);
  EXPECT_EQ(picked, Untouched);
  EXPECT_EQ(PickWindow(), nullptr);
  if (other) DestroyWindow(other);
}

TEST_F(ScreenPicker, MouseMovesChangeOnlyThePreview) {
  // The preview's centre is (450, 340).
  const int px = (PreviewRect.Left + PreviewRect.Right) / 2, py = (PreviewRect.Top + PreviewRect.Bottom) / 2;
  struct Seen {
    uint32_t Preview, Border, FrozenA, FrozenDialog;
    bool DialogEnabled;
  };
  std::vector<Seen> seen;
  TColor picked = Untouched;
  EXPECT_FALSE(Run([&] {
    // The three points lie over A, over B, and over the white dialog at 500,450, which is outside
    // PreviewRect. That gives the preview colours FillA, FillB and white in turn.
    for (POINT p : {POINT{150, 150}, POINT{150, 650}, POINT{500, 450}}) {
      MoveMouse(p.x, p.y);
      Settle();
      // Besides the preview, it samples the preview's left edge, which should be black, a pixel of
      // A, a pixel of the dialog, and whether the dialog is enabled while the picker runs.
      seen.push_back({ScreenPixel(px, py), ScreenPixel(PreviewRect.Left, py), ScreenPixel(110, 110),
                      ScreenPixel(410, 310), IsWindowEnabled(Dialog) != 0});
    }
    Key(VK_ESCAPE);
  }, picked));
  EXPECT_EQ(picked, Untouched);
  ASSERT_EQ(seen.size(), 3u);
  const TColor expectedPreview[] = {FillA, FillB, 0xFFFFFF};
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].Preview, expectedPreview[i]);
    EXPECT_EQ(seen[i].Border, 0u) << "single black border";
    EXPECT_EQ(seen[i].FrozenA, FillA);
    EXPECT_EQ(seen[i].FrozenDialog, 0xFFFFFFu);
    EXPECT_FALSE(seen[i].DialogEnabled) << "the dialog waits while the picker runs";
  }
}

TEST_F(ScreenPicker, OnePickAtATime) {
  TColor inner = Untouched, picked = Untouched;
  bool innerResult = true;
  {
    TInLoop nested([&] {
      // A second pick started from inside the first one's loop must return false and leave `inner`
      // as it was. Esc then ends the outer pick.
      innerResult = PickScreenColor(Dialog, PreviewRect, {}, inner);
      Key(VK_ESCAPE);
    });
    EXPECT_FALSE(PickScreenColor(Dialog, PreviewRect, {FillB}, picked));
  }
  EXPECT_FALSE(innerResult);
  EXPECT_EQ(inner, Untouched);
  EXPECT_EQ(picked, Untouched);
}

TEST_F(ScreenPicker, LeavesNoWindowsObjectsOrDeviceContexts) {
  // Counts the thread's windows, the process's GDI and USER objects, the framework's live GDI
  // objects and its live device contexts, so the totals can be compared before and after.
  auto count = [] {
    int windows = 0;
    // A lambda without captures converts to WNDENUMPROC. The counter travels through the LPARAM.
    EnumThreadWindows(GetCurrentThreadId(), [](HWND, LPARAM p) { ++*reinterpret_cast<int*>(p); return TRUE; },
                      LPARAM(&windows));
    return std::vector<long>{windows, long(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)),
                             long(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)),
                             GdiCounters().Created - GdiCounters().Deleted, LiveDeviceContexts()};
  };
  TColor picked = Untouched;
  // Run once first, so the one-time class registration is not counted as a leak.
  Run([] { MoveMouse(150, 150); Settle(); Key(VK_ESCAPE); }, picked);  // first use registers the class
  Pump(100);
  const auto before = count();
  // A pick after moves, then a cancel (each pick costs seconds under Wine).
  Run([] {
    MoveMouse(130, 130);
    Settle();
    MoveMouse(500, 450);
    Settle();
    MouseFlags(MOUSEEVENTF_LEFTDOWN);
    MouseFlags(MOUSEEVENTF_LEFTUP);
  }, picked);
  Pump(100);
  TColor unchanged = picked;
  Run([] { Key(VK_ESCAPE); }, unchanged);
  Pump(100);
  // The click at 500,450 fell on the white dialog window.
  EXPECT_EQ(picked, 0xFFFFFFu);
  EXPECT_EQ(count(), before);
  EXPECT_EQ(GdiCounters().FailedDeletes, 0);
}

// From the skinned dialog's eyedropper: Esc leaves every field as it was; a
// pick moves every field to the pixel and leaves the dialog open.
TEST_F(ScreenPicker, TheDialogTakesAPickAndIgnoresACancel) {
  InstallSkinEngineHooks(false);
  auto manager = std::make_unique<TsSkinManager>(nullptr);
  AddPackageAsInternalSkin(*manager, "AlterMetro (internal)");
  manager->SetSkinName("AlterMetro (internal)");
  manager->SetActive(true);
  DefaultSkinManagerQuery = [] { return DefaultManager != nullptr; };
  InstallSkinnedColorDialog();
  TsColorDialog dialog(nullptr);
  // TColor 0x3D3D3C has red 0x3C and green and blue 0x3D, so the Hex field shows "3C3D3D".
  dialog.SetColor(0x3D3D3C);
  auto fields = [](TsColorDialogForm& f) {
    std::vector<String> texts;
    for (int i = 0; i < ColorEditFieldCount; ++i) texts.push_back(f.FieldEdit(TColorEditField(i))->Text());
    return texts;
  };
  std::vector<String> before, afterEsc, afterPick;
  TColor picked = Untouched;
  bool stayedOpen = false;
  // Runs inside Execute with the form showing. sSpeedButton1 starts the pick, which blocks until
  // the driver thread ends it. Setting mrCancel at the end closes the dialog, so Execute returns
  // false.
  dialog.OnShow = [&](TObject*) {
    TsColorDialogForm& f = *acColorDialogForm;
    Pump(150);
    before = fields(f);
    Driver = std::thread([] {
      if (!WaitForPickWindow()) return;
      MoveMouse(150, 150);
      Settle();
      Key(VK_ESCAPE);
    });
    f.sSpeedButton1->Click();
    Driver.join();
    afterEsc = fields(f);
    Driver = std::thread([] {
      if (!WaitForPickWindow()) return;
      MoveMouse(150, 150);
      Settle();
      MouseFlags(MOUSEEVENTF_LEFTDOWN);
      MouseFlags(MOUSEEVENTF_LEFTUP);
    });
    f.sSpeedButton1->Click();
    Driver.join();
    Pump(100);
    afterPick = fields(f);
    picked = f.SelectedColor();
    stayedOpen = f.ModalResult() == mrNone;
    f.SetModalResult(mrCancel);
  };
  EXPECT_FALSE(dialog.Execute());
  // Puts the system chooser back as the runner and clears the manager query, so later tests do not
  // get the skinned dialog.
  SkinnedColorDialogRunner = RunSystemColorChooser;
  DefaultSkinManagerQuery = nullptr;
  manager.reset();
  ASSERT_EQ(before.size(), size_t(ColorEditFieldCount));
  EXPECT_EQ(before[int(TColorEditField::Hex)], "3C3D3D");
  EXPECT_EQ(afterEsc, before);
  EXPECT_EQ(picked, FillA);
  ASSERT_EQ(afterPick.size(), size_t(ColorEditFieldCount));
  // FillA 0x2468AC reads as red 0xAC, green 0x68, blue 0x24, which gives Hex AC6824 and R 172.
  // Decimal is the TColor value itself, 0x2468AC = 2386092.
  EXPECT_EQ(afterPick[int(TColorEditField::Hex)], "AC6824");
  EXPECT_EQ(afterPick[int(TColorEditField::R)], "172");
  EXPECT_EQ(afterPick[int(TColorEditField::Decimal)], "2386092");
  EXPECT_TRUE(stayedOpen) << "a pick does not confirm the dialog";
}

// The eyedropper on its own, over a picture whose every pixel differs:
// arrow keys move the pointer one physical pixel per press (a held key's
// repeats move nothing more), Shift+arrow ten, Enter or Space picks the
// pixel under the cross; the magnifier beside the cursor shows it enlarged.
TEST_F(ScreenPicker, ArrowKeysStepWholePixelsAndEnterPicksWithoutADialog) {
  // Static, because the window keeps a pointer to it. Pixel (x,y) has red x*4, green y*6 and blue
  // 0x55, and stays under 256 for 64×40, so every pixel's colour is unique.
  static TPicture picture;
  picture.Width = 64, picture.Height = 40;
  picture.Bits.resize(size_t(64 * 40));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) picture.Bits[size_t(y * 64 + x)] = uint32_t(x * 4) << 16 | uint32_t(y * 6) << 8 | 0x55;
  const TPoint at = Point(700, 100);
  HWND pictureWnd = PictureWindow(at, picture);
  Pump(200);
  auto pixel = [&](int x, int y) { return PixelToColor(picture.Bits[size_t(y * 64 + x)]); };
  struct Case {
    const char* Name;
    std::function<void()> Keys;
    TPoint Expected;  // in the picture
  } cases[] = {
      {"five Right presses", [] { for (int i = 0; i < 5; ++i) { Key(VK_RIGHT); Settle(); } Key(VK_RETURN); },
       Point(15, 10)},
      {"Shift+Right, Down, Up, Up, Left; Space",
       [] {
         // Shift+Right moves 10 to (20,10). Then Down, Up, Up and Left lead to (20,11), (20,10),
         // (20,9) and (19,9).
         KeyEvent(VK_SHIFT, true);
         Key(VK_RIGHT);
         KeyEvent(VK_SHIFT, false);
         for (WORD k : {VK_DOWN, VK_UP, VK_UP, VK_LEFT}) { Key(k); Settle(); }
         Key(VK_SPACE);
       },
       Point(19, 9)},
      {"a held Right moves once",
       [] {
         // Four downs without ups look like auto-repeat, yet only the first one moves, giving
         // (11,10).
         for (int i = 0; i < 4; ++i) KeyEvent(VK_RIGHT, true);
         KeyEvent(VK_RIGHT, false);
         Settle();
         Key(VK_RETURN);
       },
       Point(11, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The two values start unequal, so a driver that returns early fails the magnifier check.
    uint32_t magnified = 0, expectedMagnified = 1;
    std::optional<TColor> picked;
    Driver = std::thread([&] {
      if (!WaitForPickWindow()) return;
      MoveMouse(at.X + 10, at.Y + 10);
      Settle();
      // The magnifier sits below right of the cursor: its centre cell shows the pixel.
      const TRect mag = PlaceMagnifier(Point(at.X + 10, at.Y + 10), TMagnifierLayout(), Rect(0, 0, 1280, 1024));
      magnified = ScreenPixel(mag.Left + 55, mag.Top + 55);
      expectedMagnified = pixel(10, 10);
      c.Keys();
    });
    picked = RunEyedropper();
    Driver.join();
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, pixel(c.Expected.X, c.Expected.Y))
        << std::hex << *picked << std::dec << " is not the colour of " << c.Expected.X << "," << c.Expected.Y;
    EXPECT_EQ(magnified, expectedMagnified);
    Pump(100);
  }
  DestroyWindow(pictureWnd);
}

// Key 3 samples the 3x3 square around the cursor, averaged in linear light;
// the size stays chosen for the next pick and key 1 goes back.
TEST_F(ScreenPicker, SampleKeysAverageTheSquareInLinearLight) {
  // Columns white, black, white: six white and three black around (1, 1).
  static TPicture picture;
  picture.Width = 3, picture.Height = 3;
  // The cursor at 801,301 is the centre, black pixel. A 3×3 average is six white and three black,
  // which is 2/3 in linear light. Encoded back with the sRGB curve that is about 213, or 0xD5 per
  // channel.
  picture.Bits = {0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0, 0xFFFFFF};
  HWND pictureWnd = PictureWindow(Point(800, 300), picture);
  Pump(200);
  // The sample size is a global that carries over between picks. It is set to 1 before and after,
  // so other tests pick single pixels.
  acPickSampleSize = 1;
  struct Case {
    WORD Key;
    int Size;
    TColor Expected;
  } cases[] = {{'3', 3, 0xD5D5D5}, {0, 3, 0xD5D5D5}, {'1', 1, 0}, {'5', 5, 0xD5D5D5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key ? char(c.Key) : '-');
    TColor picked = Untouched;
    EXPECT_TRUE(Run([&] {
      MoveMouse(801, 301);
      Settle();
      if (c.Key) Key(c.Key);
      Settle();
      Key(VK_RETURN);
    }, picked));
    EXPECT_EQ(acPickSampleSize, c.Size);
    if (c.Size == 5) continue;  // the 5x5 square reaches past the picture
    EXPECT_EQ(picked, c.Expected) << std::hex << picked;
  }
  acPickSampleSize = 1;
  DestroyWindow(pictureWnd);
}

}  // namespace
