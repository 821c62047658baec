// Show and hide animations of skinned forms on real windows: the frames a
// cover shows, the form's state around them and around its OnShow, the
// shared hide timer, and the handles a long run leaves behind.
#include "frames/acAnimation.h"
#include "frames/acDialogs.h"
#include "frames/acEngineHooks.h"
#include "frames/sSkinProvider.h"
#include "controls/sPanelWin.h"
#include "framework/WinUtils.h"
#include "skin/sSkinManagerRules.h"
#include "tests/common/TimingSupport.h"
#include "tests/framework/TestSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

bool Layered(HWND wnd) { return (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }

TRect WndRect(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return Rect(r.left, r.top, r.right, r.bottom);
}

// A layered cover and a 20 x 20 picture for the hide timer to take.
struct TCoverAndPicture {
  HWND Cover;
  HBITMAP Picture;
};
TCoverAndPicture MakeCoverAndPicture() {
  HWND cover = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 20, 20, nullptr,
                               nullptr, nullptr, nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 20, -20, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  return {cover, CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0)};
}

// What a frame showed, with the state of the windows at that moment.
struct TSeen {
  TacAnimFrame Frame;
  TRect CoverRect;
  bool FormVisible = false;
  bool CoverVisible = false;
};

class Anims : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InstallSkinEngineHooks();
    Manager = NewBuiltInSkinManager();
    Manager->Effects.AllowGlowing = false;
  }
  static void TearDownTestSuite() { delete Manager; }
  void SetUp() override {
    SetTimes(0, 0);
    Seen.clear();
    acOnAnimFrame = [this](const TacAnimFrame& f) {
      Seen.push_back({f, WndRect(f.Cover), f.Form && IsWindowVisible(f.Form) != FALSE, IsWindowVisible(f.Cover) != 0});
    };
  }
  void TearDown() override {
    StopHideAnimation();
    acOnAnimFrame = nullptr;
    SetTimes(0, 0);
    Pump(50);
  }
  static void SetTimes(uint16_t show, uint16_t hide, TacAnimType mode = TacAnimType::atAero) {
    Manager->AnimEffects.FormShow.Time = show;
    Manager->AnimEffects.FormShow.Mode = mode;
    Manager->AnimEffects.FormHide.Time = hide;
    Manager->AnimEffects.FormHide.Mode = mode;
    Manager->AnimEffects.DialogShow.Time = show;
    Manager->AnimEffects.DialogShow.Mode = mode;
    Manager->AnimEffects.DialogHide.Time = hide;
    Manager->AnimEffects.DialogHide.Mode = mode;
  }
  // A tool window like the program's, with its provider from the start.
  static TForm* MakeForm(int x = 300, int y = 300) {
    auto* f = new TForm(nullptr);
    f->SetBorderStyle(TFormBorderStyle::bsToolWindow);
    f->SetFormStyle(TFormStyle::fsStayOnTop);
    f->SetBounds(x, y, 130, 125);
    f->SetCaption("");
    new TsSkinProvider(f);
    return f;
  }
  std::vector<TSeen> Seen;
  std::vector<TSeen> SeenOf(HWND form) const {
    std::vector<TSeen> out;
    for (const TSeen& s : Seen)
      if (s.Frame.Form == form) out.push_back(s);
    return out;
  }
  static inline TsSkinManager* Manager = nullptr;
};

// OnShow may run a modal dialog: the form must be on the screen, finished
// and no longer layered by then, with or without a show animation.
TEST_F(Anims, FormIsVisibleAndNotLayeredWhileItsFirstDialogRuns) {
  for (uint16_t time : {uint16_t(0), uint16_t(100)}) {
    SCOPED_TRACE(time);
    SetTimes(time, 0);
    TForm* tool = MakeForm();
    bool visible = false, layered = true, ran = false;
    tool->OnShow = [&](TObject*) {
      TForm* dialog = MakeForm(500, 300);
      dialog->OnShow = [&, dialog](TObject*) {
        ran = true;
        visible = IsWindowVisible(tool->Handle()) != 0;
        layered = Layered(tool->Handle());
        dialog->SetModalResult(mrOk);
        PostMessageW(dialog->Handle(), WM_NULL, 0, 0);  // wakes the modal loop
      };
      dialog->ShowModal();
      delete dialog;
    };
    tool->Show();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(layered);
    delete tool;
  }
}

// 100 ms: nine frames 12 ms apart at k * 255 / 8 (the last 255), a cover on
// the form's rectangle above the still invisible form; afterwards the form
// is visible and plain and the cover gone.
TEST_F(Anims, ShowAnimationFramesCoverAndEndState) {
  for (TacAnimType mode : {TacAnimType::atAero, TacAnimType::atFading}) {
    SCOPED_TRACE(int(mode));
    SetTimes(100, 0, mode);
    Seen.clear();
    TForm* f = MakeForm();
    std::vector<TacAnimEvent> events;
    ProviderOf(f)->OnAfterAnimation = [&](TObject*, TacAnimEvent e) { events.push_back(e); };
    f->Show();
    const HWND wnd = f->Handle();
    const std::vector<TSeen> seen = SeenOf(wnd);
    ASSERT_EQ(seen.size(), 9u);
    const TRect formRect = WndRect(wnd);
    const int w = formRect.Width(), h = formRect.Height();
    const int opacities[9] = {32, 64, 96, 128, 159, 191, 223, 255, 255};
    for (int k = 0; k < 9; ++k) {
      const TSeen& s = seen[size_t(k)];
      EXPECT_TRUE(s.Frame.Showing);
      EXPECT_EQ(s.Frame.Index, k);
      EXPECT_EQ(s.Frame.StepCount, 8);
      EXPECT_EQ(s.Frame.Opacity, opacities[k]) << k;
      EXPECT_EQ(s.CoverRect, formRect);
      EXPECT_TRUE(s.CoverVisible);
      EXPECT_FALSE(s.FormVisible);
      EXPECT_EQ(s.Frame.Cover, seen[0].Frame.Cover);
    }
    if (mode == TacAnimType::atAero)
      EXPECT_EQ(seen[0].Frame.Picture, Rect(w / 8, h / 8, w - w / 8, h - h / 8));
    else
      EXPECT_EQ(seen[0].Frame.Picture, Rect(0, 0, w, h));
    EXPECT_EQ(seen[8].Frame.Picture, Rect(0, 0, w, h));
    EXPECT_FALSE(IsWindow(seen[0].Frame.Cover));
    EXPECT_TRUE(IsWindowVisible(wnd));
    EXPECT_FALSE(Layered(wnd));
    EXPECT_FALSE(TsSkinManager::FormAnimating);
    EXPECT_EQ(events, std::vector<TacAnimEvent>{TacAnimEvent::aeShowing});
    delete f;
  }
}

// A message box appears and goes through covers too: nine frames each way,
// and in between the box is visible and not layered.
struct TBoxSeen {
  HWND Box = nullptr;
  TRect Rect;
  bool Visible = false, Layered = true;
};
TBoxSeen SeenBox;
void CALLBACK LookAtTheBoxAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = VisibleDialogOfThisThread();
  if (!box) return;
  KillTimer(nullptr, timer);
  SeenBox = {box, WndRect(box), IsWindowVisible(box) != 0, Layered(box)};
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(Anims, MessageBoxShowsAndHidesThroughCovers) {
  SetTimes(100, 100);
  SeenBox = {};
  SetTimer(nullptr, 0, 50, LookAtTheBoxAndClose);
  acMessageBoxAt("Fading in and out", "Quarnel", MB_OK);
  ASSERT_NE(SeenBox.Box, nullptr);
  EXPECT_TRUE(SeenBox.Visible);
  EXPECT_FALSE(SeenBox.Layered);
  EXPECT_TRUE(WaitUntil([] { return !HideAnimationRunning(); }, 3000));
  std::vector<uint8_t> showing, hiding;
  for (const TSeen& s : SeenOf(SeenBox.Box)) {
    (s.Frame.Showing ? showing : hiding).push_back(s.Frame.Opacity);
    EXPECT_EQ(s.CoverRect, SeenBox.Rect);
  }
  EXPECT_EQ(showing, (std::vector<uint8_t>{32, 64, 96, 128, 159, 191, 223, 255, 255}));
  ASSERT_EQ(hiding.size(), 9u);
  EXPECT_EQ(hiding.back(), 0);
}

// The cover outlives the form: the form is really hidden (and plain again)
// before the first frame, the frames fade to 0 and the provider hears once.
TEST_F(Anims, HideAnimationRunsAfterTheFormIsHidden) {
  SetTimes(0, 100);
  TForm* f = MakeForm();
  f->Show();
  Pump(50);
  const HWND wnd = f->Handle();
  int ends = 0;
  ProviderOf(f)->OnAfterAnimation = [&](TObject*, TacAnimEvent e) { ends += e == TacAnimEvent::aeHiding; };
  f->Hide();
  EXPECT_FALSE(IsWindowVisible(wnd));
  EXPECT_FALSE(Layered(wnd));
  ASSERT_TRUE(HideAnimationRunning());
  ASSERT_FALSE(Seen.empty());
  const HWND cover = Seen[0].Frame.Cover;
  EXPECT_TRUE(IsWindowVisible(cover));
  EXPECT_EQ(WndRect(cover), WndRect(wnd));
  EXPECT_TRUE(WaitUntil([] { return !HideAnimationRunning(); }, 3000));
  const std::vector<TSeen> seen = SeenOf(wnd);
  ASSERT_EQ(seen.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    EXPECT_FALSE(seen[size_t(i)].Frame.Showing);
    EXPECT_FALSE(seen[size_t(i)].FormVisible);
    EXPECT_EQ(seen[size_t(i)].Frame.Opacity, HideOpacity(i, 8, 255));
  }
  EXPECT_EQ(seen[0].Frame.Opacity, 223);
  EXPECT_EQ(seen[8].Frame.Opacity, 0);
  EXPECT_FALSE(IsWindow(cover));
  EXPECT_EQ(ends, 1);
  delete f;
}

TEST(AnimMath, HideStepsShrinkAndFade) {
  const struct { int i, n; uint8_t opacity; TRect aero; } table[] = {
      {0, 8, 223, Rect(0, 0, 160, 80)},   {4, 8, 96, Rect(10, 5, 150, 75)},
      {7, 8, 0, Rect(17, 8, 143, 72)},    {8, 8, 0, Rect(20, 10, 140, 70)},
      {0, 1, 0, Rect(0, 0, 160, 80)},     {1, 1, 0, Rect(20, 10, 140, 70)},
  };
  for (const auto& t : table) {
    EXPECT_EQ(HideOpacity(t.i, t.n, 255), t.opacity) << t.i << "/" << t.n;
    EXPECT_EQ(HideAeroRect(t.i, t.n, 160, 80), t.aero) << t.i << "/" << t.n;
  }
}

// A new hide animation takes the timer over: the old cover and both its
// pictures go at once.
TEST_F(Anims, TakingOverAHideAnimationFreesTheOldCoverAndPictures) {
  const long gdi = timing::LiveGdiObjects();
  const TCoverAndPicture a = MakeCoverAndPicture();
  StartHideAnimation(a.Cover, a.Picture, 1000, nullptr, TacAnimType::atAero, 255);
  EXPECT_EQ(timing::LiveGdiObjects(), gdi + 2);  // the picture and its frame
  const TCoverAndPicture b = MakeCoverAndPicture();
  StartHideAnimation(b.Cover, b.Picture, 1000, nullptr, TacAnimType::atAero, 255);
  EXPECT_FALSE(IsWindow(a.Cover));
  EXPECT_EQ(GetObjectType(a.Picture), 0u);
  EXPECT_EQ(timing::LiveGdiObjects(), gdi + 2);
  EXPECT_TRUE(HideAnimationRunning());
  StopHideAnimation();
  EXPECT_FALSE(IsWindow(b.Cover));
  EXPECT_EQ(GetObjectType(b.Picture), 0u);
  EXPECT_EQ(timing::LiveGdiObjects(), gdi);
}

// The end event goes only to a window of this thread: a handle of a window
// that is gone may name another program's window by then.
TEST_F(Anims, HideEndEventOnlyForOurOwnWindow) {
  HWND foreign = nullptr;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread other([&] {
    foreign = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetEvent(ready);
    while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    DestroyWindow(foreign);
  });
  WaitForSingleObject(ready, 5000);
  TForm* own = MakeForm();
  own->Show();
  Pump(50);
  const TacAfterFormAnimationFunc saved = acHooks.AfterFormAnimation;
  static std::vector<HWND> told;
  told.clear();
  acHooks.AfterFormAnimation = [](HWND wnd, TacAnimEvent) { told.push_back(wnd); };
  for (HWND parent : {foreign, own->Handle()}) {
    const TCoverAndPicture c = MakeCoverAndPicture();
    StartHideAnimation(c.Cover, c.Picture, 24, parent, TacAnimType::atFading, 255);
    EXPECT_TRUE(WaitUntil([] { return !HideAnimationRunning(); }, 2000));
  }
  acHooks.AfterFormAnimation = saved;
  EXPECT_EQ(told, std::vector<HWND>{own->Handle()});
  SetEvent(done);
  other.join();
  CloseHandle(ready);
  CloseHandle(done);
  delete own;
}

// A form that cannot be animated (minimised) is given back as it was
// before the show: visible and not layered.
TEST_F(Anims, ShowOfAMinimisedFormUndoesItsPreparation) {
  TForm* f = MakeForm();
  f->Show();
  Pump(50);
  const HWND wnd = f->Handle();
  ShowWindow(wnd, SW_SHOWMINNOACTIVE);
  SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
  SetLayeredWindowAttributes(wnd, 0, 1, LWA_ALPHA);
  SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
  AnimShowForm(ProviderOf(f), 100, 255, TacAnimType::atAero);
  EXPECT_TRUE(Seen.empty());
  EXPECT_TRUE(GetWindowLongW(wnd, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(Layered(wnd));
  EXPECT_FALSE(TsSkinManager::FormAnimating);
  delete f;
}

// A windowed child that counts the parent-ready commands it hears.
class TReadyCounter : public TWinControl {
public:
  using TWinControl::TWinControl;
  void WndProc(TMessage& m) override {
    if (m.Msg == SM_SKINCMD && SkinCommandCode(m) == SKC_PARENTREADY) ++Ready;
    TWinControl::WndProc(m);
  }
  int Ready = 0;
};

// Skin command 6 stays with a container while a form animates: the form
// redraws every child at the animation's end.
TEST_F(Anims, ParentReadyIsWithheldFromChildrenWhileAFormAnimates) {
  TForm* f = MakeForm();
  auto* panel = new TsPanel(f);
  panel->SetParent(f);
  auto* child = new TReadyCounter(f);
  child->SetParent(panel);
  child->SetBounds(0, 0, 20, 20);
  f->Show();
  Pump(50);
  for (bool animating : {true, false}) {
    child->Ready = 0;
    TsSkinManager::FormAnimating = animating;
    SendSkinCommand(panel, SKC_PARENTREADY);
    TsSkinManager::FormAnimating = false;
    EXPECT_EQ(child->Ready, animating ? 0 : 1) << animating;
  }
  delete f;
}

// The skin-change fade counts as a form animation while it plays.
TEST_F(Anims, SkinChangeFadeSetsTheFormAnimationFlag) {
  TForm* f = MakeForm();
  f->Show();
  Pump(50);
  const TacSkinFadeFunc saved = acHooks.PlaySkinFade;
  static std::vector<bool> during;
  during.clear();
  acHooks.PlaySkinFade = [](HWND, int, TacAnimType, uint8_t) { during.push_back(TsSkinManager::FormAnimating); };
  Manager->RepaintForms(true);
  acHooks.PlaySkinFade = saved;
  ASSERT_FALSE(during.empty());
  for (bool d : during) EXPECT_TRUE(d);
  EXPECT_FALSE(TsSkinManager::FormAnimating);
  delete f;
}

// 100 show/hide cycles leave windows, GDI objects and DCs as they were.
TEST_F(Anims, ShowHideCyclesLeaveNoHandles) {
  SetTimes(12, 12);
  acOnAnimFrame = nullptr;
  TForm* f = MakeForm();
  auto cycle = [f] {
    f->Show();
    f->Hide();
  };
  cycle();
  WaitUntil([] { return !HideAnimationRunning(); }, 2000);
  Pump(50);
  const int windows = timing::ThreadWindows();
  const long gdi = timing::LiveGdiObjects();
  const long dcs = LiveDeviceContexts();
  for (int i = 0; i < 100; ++i) cycle();
  EXPECT_TRUE(WaitUntil([] { return !HideAnimationRunning(); }, 2000));
  Pump(50);
  EXPECT_EQ(timing::ThreadWindows(), windows);
  EXPECT_EQ(timing::LiveGdiObjects(), gdi);
  EXPECT_EQ(LiveDeviceContexts(), dcs);
  delete f;
}

}  // namespace
