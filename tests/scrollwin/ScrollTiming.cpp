// Scroll timing: two list boxes of 200 items side by side on a skinned form,
// one with skinned bars and one with the system's. 200 arrow steps (the
// skinned one pressed and released on its arrow as the mouse would; the
// plain one by the scroll messages the system's arrow sends) and 200
// thumb-track steps (the skinned thumb dragged a pixel a step; the plain one
// by SB_THUMBTRACK as the system's tracking sends it); prints medians and the
// skinned/plain ratio, then the time of one skinned bar repaint. Fails only
// when the skinned bar is not there or windows or GDI objects are left over.
#include "frames/acEngineHooks.h"
#include "frames/acScrollWnd.h"
#include "frames/sSkinProvider.h"
#include "framework/WinUtils.h"
#include "tests/common/TimingSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

using namespace timing;

namespace {

double Median(int count, const std::function<void(int)>& step) {
  return Percentile(StepTimesUs(count, step), 0.5);
}

HWND MakeList(HWND parent, int x) {
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"listbox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                              x, 10, 200, 170, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  for (int i = 1; i <= 200; ++i)
    SendMessageW(list, LB_ADDSTRING, 0, LPARAM(ToWide("Item " + std::to_string(i)).c_str()));
  return list;
}

// The screen point of the down arrow of a list box of width w at (x, y).
POINT DownArrow(HWND list) {
  RECT r{};
  GetWindowRect(list, &r);
  const int s = GetSystemMetrics(SM_CXVSCROLL), edge = GetSystemMetrics(SM_CXEDGE);
  return POINT{r.right - edge - s / 2, r.bottom - edge - s / 2};
}

LONG WndTop(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return r.top;
}

}  // namespace

int main() {
  InstallSkinEngineHooks();
  auto* manager = NewBuiltInSkinManager();
  manager->Effects.AllowGlowing = false;
  auto* form = new TForm(nullptr);
  form->SetBounds(80, 80, 460, 240);
  form->SetCaption("Scroll timing");
  new TsSkinProvider(form);
  form->Show();
  Pump();
  const int windowsBefore = ThreadWindows();
  const long gdiBefore = LiveGdiObjects();
  HWND plain = MakeList(form->Handle(), 10);
  HWND skinned = MakeList(form->Handle(), 230);
  std::unique_ptr<TacScrollWnd> sw(dynamic_cast<TacScrollWnd*>(
      CreateScrollAdapter(TacScrollKind::ListBox, skinned, nullptr, manager, String(), false)));
  if (!sw || !sw->Attach() || !sw->sBarVert.fScrollVisible) {
    std::printf("scroll_timing: the skinned list box has no skinned bar\n");
    return 1;
  }
  Pump();
  const POINT arrow = DownArrow(skinned);
  // The thumb at the top: its middle, one arrow and half the least thumb down.
  const POINT thumb{arrow.x, int(WndTop(skinned)) + GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CXVSCROLL) +
                                 acMinThumbSize / 2};
  const LPARAM at = MAKELPARAM(arrow.x, arrow.y);
  auto resetBoth = [&] {
    SendMessageW(plain, LB_SETTOPINDEX, 0, 0);
    SendMessageW(skinned, LB_SETTOPINDEX, 0, 0);
    Pump();
  };
  struct TRow {
    const char* Name;
    std::function<void(int)> Plain, Skinned;
  };
  const TRow rows[] = {
      {"arrow step",
       [&](int i) {
         if (i % 150 == 0) SendMessageW(plain, LB_SETTOPINDEX, 0, 0);
         SendMessageW(plain, WM_VSCROLL, SB_LINEDOWN, 0);
         SendMessageW(plain, WM_VSCROLL, SB_ENDSCROLL, 0);
       },
       [&](int i) {
         if (i % 150 == 0) SendMessageW(skinned, LB_SETTOPINDEX, 0, 0);
         // The press scrolls at once; the release ends the scroll.
         SendMessageW(skinned, WM_NCLBUTTONDOWN, HTVSCROLL, at);
         SendMessageW(skinned, WM_LBUTTONUP, 0, 0);
       }},
      {"thumb track",
       [&](int i) {
         SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, i % 190, 0};
         SetScrollInfo(plain, SB_VERT, &si, FALSE);
         SendMessageW(plain, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, i % 190), 0);
       },
       [&](int i) {
         // The thumb held and dragged one pixel a step, down and back.
         if (!sw->fThumbTracking) SendMessageW(skinned, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(thumb.x, thumb.y));
         const int k = i % 200, y = thumb.y + (k < 100 ? k : 200 - k);
         POINT p{thumb.x, y};
         ScreenToClient(skinned, &p);
         SendMessageW(skinned, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
       }},
  };
  const String heading = "operation (" + std::to_string(TimingCount(200)) + ", us)";
  std::printf("%-22s %14s %14s %8s\n", heading.c_str(), "plain median", "skinned median", "ratio");
  for (const TRow& row : rows) {
    resetBoth();
    for (int i = 0; i < 20; ++i) row.Plain(i), row.Skinned(i);  // warm up
    if (sw->fThumbTracking) SendMessageW(skinned, WM_LBUTTONUP, 0, 0);
    resetBoth();
    const double a = Median(TimingCount(200), row.Plain);
    const double b = Median(TimingCount(200), row.Skinned);
    if (sw->fThumbTracking) SendMessageW(skinned, WM_LBUTTONUP, 0, 0);
    std::printf("%-22s %14.1f %14.1f %8.2f\n", row.Name, a, b, a > 0 ? b / a : 0.0);
  }
  const double repaint = Median(TimingCount(200), [&](int) { sw->PaintBars(); });
  std::printf("%-22s %14s %14.1f\n", "one bar repaint", "-", repaint);
  sw.reset();
  DestroyWindow(skinned);
  DestroyWindow(plain);
  Pump();
  const int windowsLeft = ThreadWindows() - windowsBefore;
  const long gdiLeft = LiveGdiObjects() - gdiBefore;
  delete form;
  delete manager;
  if (windowsLeft > 0 || gdiLeft > 0) {
    std::printf("scroll_timing: %d windows and %ld GDI objects left over\n", windowsLeft, gdiLeft);
    return 1;
  }
  return 0;
}
