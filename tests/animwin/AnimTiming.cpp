// Frame pacing of a 200 ms show animation of the skinned colour dialog
// (17 frames on a 12 ms schedule): median and worst gap between frames and
// how far they lie from 12 ms, over several openings after one warm-up.
// Fails only when an opening showed no frames or left windows, GDI objects
// or device contexts behind.
#include "colordialog/sColorDialog.h"
#include "colordialog/sSkinHook.h"
#include "frames/acAnimation.h"
#include "frames/acEngineHooks.h"
#include "framework/Forms.h"
#include "framework/WinUtils.h"
#include "tests/common/TimingSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <windows.h>

using namespace timing;

namespace {

// Gaps between the frames of one opening; the dialog closes after its last frame.
std::vector<double> OneOpening(TsColorDialog& dialog) {
  std::vector<double> at;
  acOnAnimFrame = [&at](const TacAnimFrame& f) {
    if (!f.Showing) return;
    at.push_back(NowMs());
    if (f.Index == f.StepCount) PostMessageW(f.Form, WM_CLOSE, 0, 0);
  };
  dialog.Execute();
  acOnAnimFrame = nullptr;
  Pump();
  std::vector<double> gaps;
  for (size_t i = 1; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
  return gaps;
}

}  // namespace

int main() {
  Application->Initialize();
  InstallSkinEngineHooks();
  auto* manager = NewBuiltInSkinManager();
  manager->AnimEffects.FormShow.Time = 200;
  DefaultSkinManagerQuery = [] { return DefaultManager != nullptr; };
  InstallSkinnedColorDialog();

  TsColorDialog dialog(nullptr);
  int failures = OneOpening(dialog).empty();  // warm-up: the form's first build
  const int windowsBefore = ThreadWindows();
  const long gdiBefore = LiveGdiObjects(), dcsBefore = LiveDeviceContexts();
  const int runs = TimingCount(10);
  std::vector<double> gaps;
  for (int i = 0; i < runs; ++i) {
    const std::vector<double> g = OneOpening(dialog);
    if (g.size() != 16) ++failures;
    gaps.insert(gaps.end(), g.begin(), g.end());
  }
  const int windowsAfter = ThreadWindows();
  const long gdiAfter = LiveGdiObjects(), dcsAfter = LiveDeviceContexts();
  if (!gaps.empty()) {
    std::sort(gaps.begin(), gaps.end());
    const double median = gaps[gaps.size() / 2], worst = gaps.back();
    std::printf("show animation of the colour dialog, 200 ms (17 frames, 12 ms schedule), %d openings:\n", runs);
    std::printf("  frame gap median %.2f ms (%+.2f against 12), worst %.2f ms (%+.2f), best %.2f ms\n", median,
                median - 12.0, worst, worst - 12.0, gaps.front());
  }
  std::printf("thread windows %d -> %d, framework GDI objects %ld -> %ld, device contexts %ld -> %ld, failed runs %d\n",
              windowsBefore, windowsAfter, gdiBefore, gdiAfter, dcsBefore, dcsAfter, failures);
  if (windowsAfter > windowsBefore || gdiAfter > gdiBefore || dcsAfter > dcsBefore) ++failures;
  delete manager;
  Application->Shutdown();
  return failures ? 1 : 0;
}
