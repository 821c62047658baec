// The minimise and restore animation on the skinned colour dialog: the
// picture window's steps toward the task bar and back, the dialog's state
// at each end, the system's own animation setting around the commands, a
// picture window that goes away in the middle of a run, and the handles a
// long run of cycles leaves behind.
#include <gtest/gtest.h>

#include "colordialog/sColorDialog.h"
#include "colordialog/sSkinHook.h"
#include "frames/acEngineHooks.h"
#include "frames/acMinAnim.h"
#include "frames/sSkinProvider.h"
#include "skin/acHooks.h"
#include "framework/WinUtils.h"
#include "tests/color/SkinnedDialogSuite.h"
#include "tests/common/TimingSupport.h"
#include "tests/framework/TestSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

bool Layered(HWND wnd) { return (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }

// The system's minimise animation setting as the animation sees it: Wine
// keeps none, so the test holds it, and counts writes meant for the
// user's profile.
ANIMATIONINFO FakeSetting{sizeof(ANIMATIONINFO), 1};
int ProfileWrites = 0;
BOOL WINAPI FakeSystemParameters(UINT action, UINT param, PVOID value, UINT winIni) {
  if (winIni & (SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) ++ProfileWrites;
  auto* ai = static_cast<ANIMATIONINFO*>(value);
  if (!ai || param != sizeof(ANIMATIONINFO) || ai->cbSize != sizeof(ANIMATIONINFO)) return FALSE;
  if (action == SPI_GETANIMATION) *ai = FakeSetting;
  else if (action == SPI_SETANIMATION) FakeSetting = *ai;
  else return FALSE;
  return TRUE;
}

bool SystemAnimation() { return FakeSetting.iMinAnimate != 0; }
void SetSystemAnimation(bool on) { FakeSetting.iMinAnimate = on ? 1 : 0; }

// The system animation setting at each minimise or restore of a window of
// this thread, read while the system carries the command out.
std::vector<bool> SettingDuringSize;
HHOOK SizeHook = nullptr;
LRESULT CALLBACK SizeWatch(int code, WPARAM wParam, LPARAM lParam) {
  const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && cwp && cwp->message == WM_SIZE && cwp->wParam == SIZE_MINIMIZED)
    SettingDuringSize.push_back(SystemAnimation());
  return CallNextHookEx(SizeHook, code, wParam, lParam);
}

struct TSeenStep {
  TacMinFrame Frame;
  bool PictureLayered = false;
  bool PictureOurs = false;
  double Ms = 0;
};

double Distance(const TRect& a, const TRect& b) {
  const double ax = (a.Left + a.Right) / 2.0, ay = (a.Top + a.Bottom) / 2.0;
  const double bx = (b.Left + b.Right) / 2.0, by = (b.Top + b.Bottom) / 2.0;
  return std::hypot(ax - bx, ay - by);
}

class MinAnim : public SkinnedDialogSuite {
protected:
  static void SetUpTestSuite() {
    SkinnedDialogSuite::SetUpTestSuite();
    Manager->Effects.AllowGlowing = false;
    SavedParameters = acSystemParametersInfo;
    acSystemParametersInfo = FakeSystemParameters;
    SizeHook = SetWindowsHookExW(WH_CALLWNDPROC, SizeWatch, nullptr, GetCurrentThreadId());
  }
  static void TearDownTestSuite() {
    if (SizeHook) UnhookWindowsHookEx(SizeHook);
    acSystemParametersInfo = SavedParameters;
    SkinnedDialogSuite::TearDownTestSuite();
  }
  void SetUp() override {
    SetSystemAnimation(true);
    ProfileWrites = 0;
    SettingDuringSize.clear();
    Manager->AnimEffects.Minimizing.Active = true;
    Manager->AnimEffects.Minimizing.Time = 200;
    Dialog = std::make_unique<TsColorDialog>(nullptr);
    SendMouseInput(MOUSEEVENTF_MOVE, Point(2, 2));
    Pump(50);
    acOnMinFrame = [this](const TacMinFrame& f) {
      DWORD pid = 0;
      GetWindowThreadProcessId(f.Picture, &pid);
      Seen.push_back({f, Layered(f.Picture), pid == GetCurrentProcessId(), timing::NowMs()});
    };
  }
  void TearDown() override {
    acOnMinFrame = nullptr;
    Application->OnRestore = nullptr;
  }

  // Runs the dialog; the script runs in its modal loop.
  void Run(const std::function<void(TsColorDialogForm&)>& script) { RunScript(*Dialog, script); }

  // A real click on the centre of the dialog's minimise button (its restore
  // glyph while the dialog is minimised).
  static void ClickMinimizeButton(TsColorDialogForm& f) {
    TsSkinProvider* sp = f.sSkinProvider1;
    RECT wr{};
    GetWindowRect(f.Handle(), &wr);
    const TRect b = sp->CaptionLayout().ButtonMin.Rect;
    ASSERT_GT(b.Width(), 0);
    SendMouseInput(MOUSEEVENTF_MOVE, Point(wr.left + (b.Left + b.Right) / 2, wr.top + (b.Top + b.Bottom) / 2));
    Pump(80);
    SendMouseInput(MOUSEEVENTF_LEFTDOWN);
    Pump(80);
    SendMouseInput(MOUSEEVENTF_LEFTUP);
  }

  // A small skinned form that is not the main form: cheap to paint again.
  static TForm* MakeForm() {
    auto* f = new TForm(nullptr);
    f->SetBounds(200, 200, 240, 160);
    f->SetCaption("Form");
    new TsSkinProvider(f);
    return f;
  }

  bool RunEnded(bool minimizing) {
    for (const TSeenStep& s : Seen)
      if (s.Frame.Last && s.Frame.Minimizing == minimizing) return true;
    return false;
  }
  std::vector<TSeenStep> StepsOf(bool minimizing) const {
    std::vector<TSeenStep> out;
    for (const TSeenStep& s : Seen)
      if (s.Frame.Minimizing == minimizing) out.push_back(s);
    return out;
  }

  static inline TacSystemParametersFunc SavedParameters = nullptr;
  std::unique_ptr<TsColorDialog> Dialog;
  std::vector<TSeenStep> Seen;
};

// 200 ms: 12 pictures 15 ms apart, each closer to the task bar and fainter,
// then the end step; the dialog ends minimised and no longer layered. The
// restore glyph plays it back: 12 pictures moving away, the dialog visible,
// not layered and active at the end, OnRestore once.
TEST_F(MinAnim, MinimiseButtonAndRestoreGlyphRunTheAnimation) {
  int restored = 0;
  Application->OnRestore = [&](TObject*) { ++restored; };
  Run([&](TsColorDialogForm& f) {
    const HWND wnd = f.Handle();
    ClickMinimizeButton(f);
    ASSERT_TRUE(WaitUntil([&] { return RunEnded(true); }, 5000));
    Pump(100);
    EXPECT_TRUE(IsIconic(wnd));
    EXPECT_FALSE(Layered(wnd));
    EXPECT_EQ(f.sSkinProvider1->FormState(), 0);
    EXPECT_FALSE(f.sSkinProvider1->Animating());

    ClickMinimizeButton(f);
    ASSERT_TRUE(WaitUntil([&] { return RunEnded(false); }, 5000));
    Pump(100);
    EXPECT_FALSE(IsIconic(wnd));
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_FALSE(Layered(wnd));
    EXPECT_EQ(GetActiveWindow(), wnd);
    EXPECT_EQ(f.sSkinProvider1->FormState(), 0);
  });
  EXPECT_EQ(restored, 1);

  for (bool minimizing : {true, false}) {
    SCOPED_TRACE(minimizing ? "minimise" : "restore");
    const std::vector<TSeenStep> steps = StepsOf(minimizing);
    ASSERT_EQ(steps.size(), 13u);
    const TRect target = StepsOf(true).back().Frame.Current;  // the point on the task bar
    uint8_t lastOpacity = minimizing ? 255 : 0;
    for (size_t i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      const TSeenStep& s = steps[i];
      EXPECT_FALSE(s.Frame.Last);
      EXPECT_EQ(s.Frame.Index, int(i) + 1);
      EXPECT_TRUE(s.PictureLayered);
      EXPECT_TRUE(s.PictureOurs);
      if (minimizing) {
        EXPECT_LT(s.Frame.Opacity, lastOpacity);
        if (i > 0) {
          EXPECT_LT(Distance(s.Frame.Current, target), Distance(steps[i - 1].Frame.Current, target));
        }
      } else {
        EXPECT_GT(s.Frame.Opacity, lastOpacity);
        if (i > 0) {
          EXPECT_GT(Distance(s.Frame.Current, target), Distance(steps[i - 1].Frame.Current, target));
        }
      }
      lastOpacity = s.Frame.Opacity;
    }
    EXPECT_TRUE(steps[12].Frame.Last);
    std::printf("%s steps at (ms after the first):", minimizing ? "minimise" : "restore");
    for (const TSeenStep& s : steps) std::printf(" %.0f", s.Ms - steps[0].Ms);
    std::printf("\n");
  }
  // Switched off while the system minimised the dialog, put back afterwards.
  ASSERT_FALSE(SettingDuringSize.empty());
  EXPECT_FALSE(SettingDuringSize[0]);
  EXPECT_TRUE(SystemAnimation());
  EXPECT_EQ(ProfileWrites, 0);
}

// A picture window destroyed in the middle of the minimising run: the run
// stops and the dialog is left minimised and plain, never invisible; the
// next restore runs with a new picture window.
TEST_F(MinAnim, LostPictureWindowLeavesTheDialogVisible) {
  bool destroyed = false;
  acOnMinFrame = [&](const TacMinFrame& f) {
    if (!destroyed && f.Minimizing && f.Index == 3) {
      destroyed = true;
      DestroyWindow(f.Picture);
    }
    Seen.push_back({f, false, false, 0});
  };
  Run([&](TsColorDialogForm& f) {
    const HWND wnd = f.Handle();
    SendMessageW(wnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitUntil([&] { return f.sSkinProvider1->FormState() == 0; }, 5000));
    Pump(50);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(IsIconic(wnd));
    EXPECT_FALSE(Layered(wnd));
    EXPECT_FALSE(f.sSkinProvider1->Animating());
    SendMessageW(wnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(WaitUntil([&] { return RunEnded(false); }, 5000));
    Pump(50);
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_FALSE(IsIconic(wnd));
    EXPECT_FALSE(Layered(wnd));
  });
  EXPECT_TRUE(SystemAnimation());
}

// Switched off: the system minimises and restores alone, no picture window.
TEST_F(MinAnim, InactiveMinimizingShowsNoPicture) {
  Manager->AnimEffects.Minimizing.Active = false;
  Run([&](TsColorDialogForm& f) {
    const HWND wnd = f.Handle();
    SendMessageW(wnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump(100);
    EXPECT_TRUE(IsIconic(wnd));
    EXPECT_FALSE(Layered(wnd));
    SendMessageW(wnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump(100);
    EXPECT_FALSE(IsIconic(wnd));
    EXPECT_FALSE(Layered(wnd));
  });
  EXPECT_TRUE(Seen.empty());
  ASSERT_FALSE(SettingDuringSize.empty());
  EXPECT_TRUE(SettingDuringSize[0]);  // the system's own animation was left on
}

// 50 minimise and restore cycles (one step each way) of a small form leave
// the windows, GDI objects and device contexts as they were.
TEST_F(MinAnim, FiftyCyclesLeaveNoHandles) {
  Manager->AnimEffects.Minimizing.Time = 10;
  TForm* f = MakeForm();
  f->Show();
  Pump(50);
  const HWND wnd = f->Handle();
  const auto cycle = [&] {
    Seen.clear();
    SendMessageW(wnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitUntil([&] { return RunEnded(true); }, 5000));
    SendMessageW(wnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(WaitUntil([&] { return RunEnded(false); }, 5000));
  };
  cycle();  // the first run makes the timer and its bitmaps
  Pump(20);
  const HANDLE self = GetCurrentProcess();
  const DWORD gdi = GetGuiResources(self, GR_GDIOBJECTS), user = GetGuiResources(self, GR_USEROBJECTS);
  const long ownGdi = timing::LiveGdiObjects(), dcs = LiveDeviceContexts();
  const int windows = timing::ThreadWindows();
  for (int i = 0; i < 50; ++i) cycle();
  Pump(20);
  EXPECT_EQ(timing::ThreadWindows(), windows);
  EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), gdi);
  EXPECT_EQ(GetGuiResources(self, GR_USEROBJECTS), user);
  EXPECT_EQ(timing::LiveGdiObjects(), ownGdi);
  EXPECT_EQ(LiveDeviceContexts(), dcs);
  EXPECT_TRUE(IsWindowVisible(wnd));
  EXPECT_FALSE(Layered(wnd));
  EXPECT_TRUE(SystemAnimation());
  delete f;
}

// The main form goes the application's way: the manager's application hook
// starts the run on the application's commands, and the form's own caption
// commands take the same way. Both directions end as for a dialog.
TEST_F(MinAnim, MainFormRunsThroughTheApplication) {
  const TacAnimateApplicationFunc savedSlot = acHooks.AnimateApplication;
  acHooks.AnimateApplication = MinAnimApplication;
  auto* f = new TForm(nullptr);
  f->SetBounds(200, 200, 300, 200);
  f->SetCaption("Main");
  new TsSkinProvider(f);
  TCustomForm* savedMain = Application->MainForm();
  Application->SetMainForm(f);
  int restored = 0;
  Application->OnRestore = [&](TObject*) { ++restored; };
  f->Show();
  Pump(100);
  const HWND wnd = f->Handle();
  for (HWND target : {Application->Handle(), wnd}) {
    SCOPED_TRACE(target == wnd ? "form" : "application");
    Seen.clear();
    SettingDuringSize.clear();
    SendMessageW(target, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(WaitUntil([&] { return RunEnded(true); }, 5000));
    EXPECT_TRUE(IsIconic(wnd));
    EXPECT_EQ(StepsOf(true).size(), 13u);
    ASSERT_FALSE(SettingDuringSize.empty());
    EXPECT_FALSE(SettingDuringSize[0]);
    SendMessageW(target, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(WaitUntil([&] { return RunEnded(false); }, 5000));
    Pump(50);
    EXPECT_FALSE(IsIconic(wnd));
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_FALSE(Layered(wnd));
    EXPECT_EQ(GetActiveWindow(), wnd);
    EXPECT_TRUE(SystemAnimation());
  }
  EXPECT_EQ(restored, 2);
  Application->SetMainForm(savedMain);
  delete f;
  acHooks.AnimateApplication = savedSlot;
}

// Minimised by other means than the command: the system sets the minimised
// style and then moves the window to the hidden place (x = -32000); that
// move starts the run. (Wine puts icons on the screen, so the move is made
// here on a form the system minimised alone.)
TEST_F(MinAnim, MoveToTheMinimisedPlaceRunsTheAnimation) {
  TForm* f = MakeForm();
  f->Show();
  Pump(50);
  const HWND wnd = f->Handle();
  Manager->AnimEffects.Minimizing.Active = false;
  ShowWindow(wnd, SW_MINIMIZE);
  Manager->AnimEffects.Minimizing.Active = true;
  ASSERT_TRUE(IsIconic(wnd));
  EXPECT_TRUE(Seen.empty());
  SetWindowPos(wnd, nullptr, -32000, -32000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(WaitUntil([&] { return RunEnded(true); }, 5000));
  EXPECT_EQ(StepsOf(true).size(), 13u);
  EXPECT_FALSE(Layered(wnd));
  // A second move while it is minimised starts nothing.
  Seen.clear();
  SetWindowPos(wnd, nullptr, -32000, -32000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump(50);
  EXPECT_TRUE(Seen.empty());
  SendMessageW(wnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(WaitUntil([&] { return RunEnded(false); }, 5000));
  Pump(20);
  EXPECT_TRUE(IsWindowVisible(wnd));
  EXPECT_FALSE(IsIconic(wnd));
  EXPECT_FALSE(Layered(wnd));
  delete f;
}

// An alpha-blended form fades from its own opacity and gets it back.
TEST_F(MinAnim, AlphaBlendedFormComesBackAtItsOwnOpacity) {
  TForm* f = MakeForm();
  f->SetAlphaBlendValue(200);
  f->SetAlphaBlend(true);
  f->Show();
  Pump(50);
  const HWND wnd = f->Handle();
  SendMessageW(wnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(WaitUntil([&] { return RunEnded(true); }, 5000));
  SendMessageW(wnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_TRUE(WaitUntil([&] { return RunEnded(false); }, 5000));
  Pump(20);
  for (const TSeenStep& s : Seen) {
    if (!s.Frame.Last) {
      EXPECT_LT(s.Frame.Opacity, 200);
    }
  }
  EXPECT_EQ(StepsOf(false).back().Frame.Opacity, 200);
  EXPECT_EQ(StepsOf(true).size(), 12u);  // 200 / 12 per step reaches 0 a step early
  EXPECT_EQ(StepsOf(true).front().Frame.Opacity, 183);
  EXPECT_TRUE(IsWindowVisible(wnd));
  ASSERT_TRUE(Layered(wnd));
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(wnd, nullptr, &alpha, &flags));
  EXPECT_TRUE(flags & LWA_ALPHA);
  EXPECT_EQ(alpha, 200);
  delete f;
}

// Not part of the run: a slow minimise (3 s) for the README's picture,
// taken from the X side while the picture flies.
TEST_F(MinAnim, DISABLED_SlowMinimiseForAPicture) {
  Manager->AnimEffects.Minimizing.Time = 3000;
  Run([&](TsColorDialogForm& f) {
    Pump(1500);
    ClickMinimizeButton(f);
    EXPECT_TRUE(WaitUntil([&] { return RunEnded(true); }, 10000));
    ClickMinimizeButton(f);
    EXPECT_TRUE(WaitUntil([&] { return RunEnded(false); }, 10000));
  });
}

}  // namespace
