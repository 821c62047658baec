/*
 * Runs state-change fades of skinned controls. StartStateChange decides whether a change fades and
 * creates or reuses a TsFadeTimer. Its SetOwnerData copies the control's present cache as the old
 * picture, then asks the control to build its new one. On each 10 ms tick, TacFadeSteps chooses
 * the action; a frame step blends old over new into Frame and offers it to the control by
 * SKC_FADEFRAME, copying it onto the window DC when the control answers 0. While the fade runs,
 * PaintFadeFrame lets repaints copy Frame, and every timer sits in a live list that WaitForFades
 * polls.
 */
#include "controls/acFade.h"

#include "controls/acGlow.h"
#include "framework/Forms.h"
#include "paint/sCommonData.h"
#include "skin/sMessages.h"
#include "skin/sSkinManager.h"

#include <algorithm>
#include <utility>
#include <vector>

bool acFadeStop = false;
int acFadeTimerCount = 0;
// A reference, not a copy: reads and writes go straight to the manager's static flag.
bool& acFormAnimating = TsSkinManager::FormAnimating;
HWND acAnimatedWnd = nullptr;

namespace {

// A function-local static, so the list exists before any timer constructor uses it, whatever the
// order of static initialisation.
std::vector<TTimer*>& LiveTimers() {
  static std::vector<TTimer*> timers;
  return timers;
}
// Removes every occurrence of t; both destructors call it so the list never holds a freed timer.
void Forget(TTimer* t) {
  auto& v = LiveTimers();
  v.erase(std::remove(v.begin(), v.end(), t), v.end());
}
// Only enabled timers count, so a fade that ToEnd has disabled no longer keeps WaitForFades
// waiting, even while its object lives.
bool AnyFadeRunning() {
  for (TTimer* t : LiveTimers())
    if (t->Enabled()) return true;
  return false;
}

// With no link, no owner, an owner being destroyed or losing its handle, or a terminating
// application, ticks end the fade and no end command is sent.
bool OwnerAlive(const TsCommonData* link) {
  const TControl* c = link ? link->OwnerControl() : nullptr;
  return c && !c->IsDestroying() && !c->ControlState.Contains(csDestroyingHandle) &&
         !(Application && Application->Terminated());
}

// The new picture (the link's cache) over the old one at weight b, into tmp.
void BlendInto(TBitmap& tmp, const TBitmap32& from, TsCommonData* link, int b) {
  const TPixelView to = link->CacheView();
  // With no new picture yet, tmp keeps its previous contents, so Frame still shows the last step
  // or the old picture.
  if (to.Empty()) return;
  tmp.SetPixelFormat(TPixelFormat::pf32bit);
  tmp.SetSize(to.Width, to.Height);
  // Only the overlap is blended. For example, old 100x20 and new 120x24 blend 100 pixels of the
  // first 20 rows, while the 20 extra columns and the last 4 rows are copied unchanged from the
  // new picture.
  const int w = std::min(from.Width(), to.Width), h = std::min(from.Height(), to.Height);
  for (int y = 0; y < to.Height; ++y) {
    uint32_t* dst = tmp.ScanLine(y);
    if (y < h && w > 0) {
      FadeBlendRow(dst, from.ScanLine(y), to.Row(y), size_t(w), b);
      std::copy(to.Row(y) + w, to.Row(y) + to.Width, dst + w);
    } else {
      std::copy(to.Row(y), to.Row(y) + to.Width, dst);
    }
  }
}

void CopyCacheOf(TsCommonData* link, TBitmap32& dst) {
  const TPixelView v = link->CacheView();
  // An empty cache gives an empty bitmap; BlendInto then has w = 0 and copies the new picture
  // unblended.
  if (v.Empty()) {
    dst.SetSize(0, 0);
    return;
  }
  dst.SetSize(v.Width, v.Height);
  for (int y = 0; y < v.Height; ++y) std::copy(v.Row(y), v.Row(y) + v.Width, dst.ScanLine(y));
}

}  // namespace

// ---- TsFadeTimer

TsFadeTimer::TsFadeTimer(TComponent* owner) : TTimer(owner) {
  // Created disabled; SetOwnerData enables it only once a fade is prepared.
  SetEnabled(false);
  SetInterval(10);
  ++acFadeTimerCount;
  LiveTimers().push_back(this);
}

TsFadeTimer::~TsFadeTimer() {
  // Set first, so a tick still arriving during teardown returns at once.
  FDestroying = true;
  SetEnabled(false);
  --acFadeTimerCount;
  Forget(this);
}

bool TsFadeTimer::SetOwnerData(TsCommonData* link, bool clicked, TFadeDirection direction) {
  const TsGeneralData* gd = link ? link->Section() : nullptr;
  // When the section does not fade, nothing changes, not even FOwnerData.
  if (!gd || !gd->FadingEnabled) return false;
  FOwnerData = link;
  TControl* c = link->OwnerControl();
  // A stale link with no cache is asked to build one first, so there is an old picture to copy.
  if (link->IsStale() && link->CacheView().Empty() && c) SendSkinCommand(c, SKC_PREPARECACHE);
  CopyCacheOf(link, BmpFrom);
  SetInterval(10);
  // Until the first step a repaint shows the old picture.
  Frame.Assign(BmpFrom);
  // Fading is passed as enabled because the check above has already returned otherwise.
  if (!Steps.Prepare(true, gd->FadingIterations, clicked, direction)) return false;
  // A control that cannot build its new picture yet (its parent is still
  // rebuilding) repaints when the parent is ready instead.
  if (!c || SendSkinCommand(c, SKC_PREPARECACHE) != 0) {
    SetEnabled(false);
    Steps.Running = Steps.Exists = false;
    Steps.Direction = TFadeDirection::fdNone;
    return false;
  }
  // The timer runs only if Prepare left the steps running; the result tells the caller whether a
  // fade is under way.
  SetEnabled(Steps.Running);
  return Steps.Running;
}

void TsFadeTimer::Timer() {
  if (!FOwnerData || FDestroying) return;
  TControl* c = FOwnerData->OwnerControl();
  const bool alive = OwnerAlive(FOwnerData);
  // Tick gets liveness, the owner's enabled state and the stop flag; a missing control counts as
  // disabled.
  switch (Steps.Tick(alive, c && c->Enabled(), acFadeStop)) {
    case TacFadeSteps::TTick::tkNothing:
      SetEnabled(false);
      return;
    case TacFadeSteps::TTick::tkFinished:
      ToEnd(true);
      return;
    case TacFadeSteps::TTick::tkDisabled:
      SetEnabled(false);
      c->Invalidate();
      return;
    case TacFadeSteps::TTick::tkFrame:
      Change();
      return;
  }
}

void TsFadeTimer::ToEnd(bool finished) {
  SetEnabled(false);
  Frame.SetSize(0, 0);  // the control paints its final look itself
  Steps.Running = Steps.Exists = false;
  Steps.Direction = TFadeDirection::fdNone;
  // Only a finished fade with a live owner tells the control; ToEnd(false) just resets the steps
  // and clears Frame.
  if (finished && FOwnerData && OwnerAlive(FOwnerData)) SendSkinCommand(FOwnerData->OwnerControl(), SKC_STOPANIMATION);
}

void TsFadeTimer::Change() {
  // Guards ticks that arrive after a stop or without a prepared fade.
  if (Steps.Iterations <= 0 || acFadeStop || !FOwnerData) return;
  TControl* c = FOwnerData->OwnerControl();
  TBitmap& tmp = Frame;
  // The weight comes from the level; with 10 iterations, level 3 gives b = 3 * 255 / 10 = 76.
  BlendInto(tmp, BmpFrom, FOwnerData, Steps.Weight());
  // A zero answer means the control did not take the frame, so it is copied onto the whole window
  // DC, non-client area included. Graphic controls without a handle get no direct copy.
  if (!tmp.Empty() && SendSkinCommand(c, SKC_FADEFRAME, 0, LPARAM(&tmp)) == 0) {
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->HandleAllocated()) {
      HDC dc = GetWindowDC(w->Handle());
      const TRect all = Rect(0, 0, tmp.Width(), tmp.Height());
      CopyCacheToDC(nullptr, FOwnerData, all, all, dc, false, 0, 0, &tmp);
      ReleaseDC(w->Handle(), dc);
    }
  }
  // The level moves on after painting, so the first frame uses the level Prepare set.
  Steps.Advance();
  if (acAnimatedWnd && IsWindow(acAnimatedWnd)) SendSkinCommand(acAnimatedWnd, SKC_REFRESH);
}

// ---- TsAnimTimer

TsAnimTimer::TsAnimTimer(TComponent* owner) : TTimer(owner) {
  SetEnabled(false);
  SetInterval(10);
  // Counted and listed like TsFadeTimer, so WaitForFades sees these timers as well.
  ++acFadeTimerCount;
  LiveTimers().push_back(this);
}

TsAnimTimer::~TsAnimTimer() {
  SetEnabled(false);
  --acFadeTimerCount;
  Forget(this);
}

void TsAnimTimer::SetOwnerData(TsCommonData* link) {
  const TsGeneralData* gd = link ? link->Section() : nullptr;
  FOwnerData = link;
  SetInterval(10);
  // Without a section Iterations is 0, so the first tick (level 1 > 0) ends the animation.
  Iterations = gd ? gd->FadingIterations : 0;
  FadeLevel = 1;
}

void TsAnimTimer::Timer() {
  if (!FOwnerData) return;
  // With 4 iterations, the ticks at levels 1 to 4 blend and the fifth ends.
  if (FadeLevel > Iterations || FadeLevel < 0 || acFadeStop || !OwnerAlive(FOwnerData)) {
    ToEnd();
    return;
  }
  DoFade();
}

void TsAnimTimer::ToEnd() {
  SetEnabled(false);
  if (FOwnerData && OwnerAlive(FOwnerData)) SendSkinCommand(FOwnerData->OwnerControl(), SKC_STOPANIMATION);
}

void TsAnimTimer::DoFade() {
  // When re-entered during a blend, only the level moves on, so that step is skipped rather than
  // drawn twice.
  if (FadeInProcess) {
    ++FadeLevel;
    return;
  }
  FadeInProcess = true;
  const TPixelView to = FOwnerData->CacheView();
  // A blend needs both pictures; otherwise TmpBmp keeps its last step, but the control still
  // repaints.
  if (!to.Empty() && !BmpFrom.Empty()) {
    TBitmap32 cur;
    CopyCacheOf(FOwnerData, cur);
    FadeBlend(TmpBmp, BmpFrom, cur, FadeWeight(FadeLevel, Iterations));
  }
  Repaint();
  ++FadeLevel;
  FadeInProcess = false;
}

void TsAnimTimer::Repaint() {
  TControl* c = FOwnerData ? FOwnerData->OwnerControl() : nullptr;
  if (!c) return;
  // Sets the updating flag (wParam 1) before asking for an immediate repaint.
  SendSkinCommand(c, SKC_SETUPDATING, 1);
  SendSkinCommand(c, SKC_REPAINTNOW);
}

// ---- state changes

void StartStateChange(TsFadeTimer*& timer, TsCommonData* link, bool clicked, bool allowed, TFadeDirection direction) {
  // An unskinned link gets nothing: no fade, repaint or glow.
  if (!link || !link->Skinned()) return;
  TControl* c = link->OwnerControl();
  const TsGeneralData* gd = link->Section();
  TacFadeConditions fc;
  fc.Skinned = true;
  fc.Allowed = allowed;
  // No state change fades while the manager loads, changes or fades a skin.
  fc.SkinChanging = TsSkinManager::SkinChanging || TsSkinManager::SkinLoading || TsSkinManager::AnimSkinChanging;
  fc.FadingEnabled = gd && gd->FadingEnabled && gd->FadingIterations > 0;
  fc.FadeStop = acFadeStop;
  fc.HasCache = !link->CacheView().Empty();
  fc.BGChanged = link->IsStale();
  if (c && StateChangeFades(fc)) {
    // Marked stale before SetOwnerData, which reads the stale flag when deciding whether to build
    // an old picture first.
    link->MarkStale(TStaleReason::Fade);
    // The control is the timer's owner component; later changes reuse the same timer.
    if (!timer) timer = new TsFadeTimer(c);
    if (timer->SetOwnerData(link, clicked, direction)) {
      ShowLinkGlow(link, clicked, nullptr);
      return;
    }
  }
  // No fade: the timer is deleted and nulled, the link is marked stale for the new state and the
  // control repaints at once.
  StopFade(timer, link);
  link->MarkStale(TStaleReason::State);
  if (c && !c->IsDestroying()) c->Repaint();
  ShowLinkGlow(link, clicked, nullptr);
}

bool PaintFadeFrame(TsFadeTimer* timer, HDC dc, int width, int height) {
  // A control resized since the fade started paints normally, because Frame no longer matches.
  if (!timer || !timer->Enabled() || timer->Frame.Width() != width || timer->Frame.Height() != height) return false;
  const TRect all = Rect(0, 0, width, height);
  CopyCacheToDC(nullptr, timer->FOwnerData, all, all, dc, false, 0, 0, &timer->Frame);
  return true;
}

void StopFade(TsFadeTimer*& timer, TsCommonData*) {
  // Deleting runs the destructor, which disables the timer and removes it from the live list; the
  // link argument is not used.
  delete std::exchange(timer, nullptr);
}

void WaitForFades(unsigned maxMilliseconds) {
  acFadeStop = true;
  const DWORD start = GetTickCount();
  MSG msg;
  // The tick difference is unsigned, so the time bound still holds when GetTickCount wraps.
  while (AnyFadeRunning() && GetTickCount() - start < maxMilliseconds) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // WM_QUIT is posted again so the outer message loop still ends.
        PostQuitMessage(int(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else {
      // Sleeps up to 10 ms or until input arrives, instead of spinning.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
}

TacAnimatEvents ButtonAnimatEvents(const TsSkinManager* sm) {
  TacAnimatEvents e = 0;
  if (!sm) return e;
  // Maps the manager's button events to animation bits; enter and down give 1 | 4 = 5.
  const TacBtnEvents& g = sm->AnimEffects.Buttons.Events;
  if (g.Contains(beMouseEnter)) e |= AnimatEvent(aeMouseEnter);
  if (g.Contains(beMouseLeave)) e |= AnimatEvent(aeMouseLeave);
  if (g.Contains(beMouseDown)) e |= AnimatEvent(aeMouseDown);
  if (g.Contains(beMouseUp)) e |= AnimatEvent(aeMouseUp);
  return e;
}
