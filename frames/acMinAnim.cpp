/*
 * Plays the minimise and restore animation of a skinned form. A layered picture window shows a
 * captured image of the form, and a timer kept in the provider's FormTimer moves and fades it step
 * by step. StartMinimizing and StartRestoring prepare the timer, capture or reuse the picture,
 * hide the form at opacity 0 and enable the timer. TimeHandler then advances the TacMinAnimData
 * math on each tick until EndMinimize or EndRestore finishes the run. The provider's
 * acFS_MINIMIZING and acFS_RESTORING bits choose the direction and are cleared through
 * LeaveAnimation. MinAnimTrigger, MinAnimPosChanging and MinAnimApplication decide from window
 * commands which run starts.
 */
#include "frames/acMinAnim.h"

#include "frames/sSkinProvider.h"
#include "framework/WinUtils.h"
#include "skin/acSkinColors.h"

#include <algorithm>
#include <cstring>

// Receives every frame Notify reports; while it is empty no frame record is built.
std::function<void(const TacMinFrame&)> acOnMinFrame;
// Every read and write of the animation setting in this file goes through this pointer.
TacSystemParametersFunc acSystemParametersInfo = SystemParametersInfoW;

// ---- the system's own animation

TacSysAnimationOff::TacSysAnimationOff() {
  // cbSize must be set before SPI_GETANIMATION fills FSaved. If the read fails or minimise
  // animation is already off, FChanged stays false and the destructor writes nothing.
  FSaved.cbSize = sizeof(FSaved);
  if (!acSystemParametersInfo(SPI_GETANIMATION, sizeof(FSaved), &FSaved, 0) || !FSaved.iMinAnimate) return;
  ANIMATIONINFO off{sizeof(off), 0};
  // FChanged records only a successful switch, so a failed one is never undone over the existing
  // setting.
  FChanged = acSystemParametersInfo(SPI_SETANIMATION, sizeof(off), &off, 0) != FALSE;
}

TacSysAnimationOff::~TacSysAnimationOff() {
  // Writes back the whole structure exactly as the constructor read it.
  if (FChanged) acSystemParametersInfo(SPI_SETANIMATION, sizeof(FSaved), &FSaved, 0);
}

namespace {

// Null unless the provider exists, has skin data and is currently skinned; the other checks start
// from this.
TsSkinManager* ManagerOf(TsSkinProvider* sp) {
  return sp && sp->SkinData() && sp->Skinned() ? sp->SkinData()->SkinManager() : nullptr;
}

// A run is possible only when the manager enables minimising, the platform offers layered windows,
// and the form is a top-level window (no Parent) with a handle.
bool MinimizingActive(TsSkinProvider* sp) {
  TsSkinManager* sm = ManagerOf(sp);
  return sm && sm->AnimEffects.Minimizing.Active && SkinPlatform().LayeredWindows() && sp->Form() &&
         sp->Form()->HandleAllocated() && !sp->Form()->Parent();
}

// The main form's minimise and restore go through MinAnimApplication instead of the per-form run.
bool IsMainForm(TsSkinProvider* sp) { return Application && Application->MainForm() == sp->Form(); }

// Adds WS_EX_LAYERED only when it is missing, then sets one alpha for the whole window; alpha 0
// makes it invisible while it keeps its place and show state.
void SetLayered(HWND wnd, uint8_t alpha) {
  const LONG ex = GetWindowLongW(wnd, GWL_EXSTYLE);
  if (!(ex & WS_EX_LAYERED)) SetWindowLongW(wnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
  SetLayeredWindowAttributes(wnd, 0, alpha, LWA_ALPHA);
}

// The form's own opacity again: its blend value, or not layered at all.
void RestoreOpacity(TCustomForm* form, HWND wnd) {
  if (form && form->AlphaBlend()) {
    SetLayered(wnd, form->AlphaBlendValue());
  } else {
    SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) & ~LONG(WS_EX_LAYERED));
  }
}

// The shell's task bar, looked up by window class; null when there is none.
HWND TrayWnd() { return FindWindowW(L"Shell_TrayWnd", nullptr); }

// Just below the task bar when it is shown, else on top of the others.
HWND PictureInsertAfter() {
  HWND tray = TrayWnd();
  return tray && IsWindowVisible(tray) ? tray : HWND_TOP;
}

// dynamic_cast gives null when FormTimer holds another kind of timer, so callers treat that the
// same as having no timer.
TacMinTimer* MinTimerOf(TsSkinProvider* sp) { return sp ? dynamic_cast<TacMinTimer*>(sp->FormTimer()) : nullptr; }


}  // namespace

// ---- TacMinTimer

TacMinTimer::TacMinTimer(TsSkinProvider* provider) : TacThreadedTimer(provider, provider, true), sp(provider) {
  // InitData dereferences sp->Form(), so the provider must have a form when the timer is built.
  InitData();
}

TacMinTimer::~TacMinTimer() {
  // Stopped first so no tick runs during teardown. The form is shown again only if it is still
  // hidden, still a window, and owned by the calling thread.
  SetEnabled(false);
  // A form freed in the middle of a run must not stay invisible.
  if (FFormHidden && IsWindow(FormHandle) && GetWindowThreadProcessId(FormHandle, nullptr) == GetCurrentThreadId())
    ShowFormAgain();
  // Destroys the picture window only if this timer created it.
  FreeAnimForm();
}

void TacMinTimer::HideForm() {
  // Uses opacity 0 rather than hiding, so the window keeps its place and show state.
  SetLayered(FormHandle, 0);
  FFormHidden = true;
}

void TacMinTimer::ShowFormAgain() {
  // Cleared before the window check, so a destroyed form does not leave the flag set.
  FFormHidden = false;
  if (!IsWindow(FormHandle)) return;
  // The form's blend value is applied only if FormHandle is still the form's current handle; any
  // other handle just loses its layered style.
  if (sp && sp->Form() && sp->Form()->HandleAllocated() && sp->Form()->Handle() == FormHandle)
    RestoreOpacity(sp->Form(), FormHandle);
  else
    RestoreOpacity(nullptr, FormHandle);
}

void TacMinTimer::FreeAnimForm() {
  // AlphaFormWasCreated keeps this from destroying a window the timer did not make.
  if (AnimForm && AlphaFormWasCreated && IsWindow(AnimForm)) DestroyWindow(AnimForm);
  AnimForm = nullptr;
  AlphaFormWasCreated = false;
}

bool TacMinTimer::MakeAnimForm() {
  FreeAnimForm();
  const TRect& r = RectFrom;
  // A hidden, non-activating, layered tool popup at RectFrom, with width and height of at least 1;
  // ShowFrame's SWP_SHOWWINDOW makes it visible.
  AnimForm = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED, L"STATIC", L"", WS_POPUP, r.Left,
                             r.Top, std::max(r.Width(), 1), std::max(r.Height(), 1), nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  AlphaFormWasCreated = AnimForm != nullptr;
  return AnimForm != nullptr;
}

void TacMinTimer::InitData() {
  // 15 ms ticks, the same unit MinAnimStepCount divides by.
  SetInterval(15);
  TCustomForm* form = sp->Form();
  TsSkinManager* sm = ManagerOf(sp);
  // A form without AlphaBlend counts as fully opaque, 255.
  AlphaFrom = form->AlphaBlend() ? form->AlphaBlendValue() : 255;
  // Without a manager the time is 0, which still gives one step; a time of 300 gives 20.
  StepCount = MinAnimStepCount(sm ? sm->AnimEffects.Minimizing.Time : 0);
  AlphaOrigin = AlphaFrom;
  FormHandle = form->Handle();  // the window may have been made anew since the last run
  // CurrentAlpha is seeded only on the first call. Later calls keep the opacity a run reached, so
  // a reversed run carries on from there.
  if (!FInitialized) {
    FInitialized = true;
    CurrentAlpha = AlphaFrom;
  }
  // Fully faded and minimised: the current rectangle sits at the task-bar target. At full opacity:
  // a fresh run from the form's window rectangle, with the target recomputed. Between the two (a
  // run cut short) the rectangles stay as they were.
  if (CurrentAlpha == 0 && Minimized) {
    CurrentAt(RectTo);
  } else if (CurrentAlpha >= AlphaFrom) {
    RECT wr{};
    GetWindowRect(FormHandle, &wr);
    SetRectFrom(Rect(wr.left, wr.top, wr.right, wr.bottom));
    UpdateDstRect();
  }
  // Recomputed because the step count or AlphaFrom may have changed above.
  UpdateBlendStep();
  const int w = std::max(RectFrom.Width(), 1), h = std::max(RectFrom.Height(), 1);
  // The frame bitmap is reallocated only when the form's size changes. It is a 32-bit DIB
  // (top-down through the negative height) whose bits ShowFrame clears directly.
  if (!FAlphaBmp || w != FAlphaWidth || h != FAlphaHeight) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    FAlphaBmp.Reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    // If the DIB cannot be made, bits and sizes become 0, so ShowFrame and EndMinimize skip their
    // drawing.
    FAlphaBits = FAlphaBmp ? static_cast<uint32_t*>(bits) : nullptr;
    FAlphaWidth = FAlphaBmp ? w : 0;
    FAlphaHeight = FAlphaBmp ? h : 0;
  }
  // A new picture window on every call; MakeAnimForm destroys the earlier one first.
  MakeAnimForm();
}

void TacMinTimer::UpdateDstRect() { SetRectTo(GetRectTo()); }

TRect TacMinTimer::GetRectTo() {
  HWND tray = TrayWnd();
  // Without a visible task bar the target is the screen origin, as an empty rectangle.
  if (!tray || !IsWindowVisible(tray)) return Rect(0, 0, 0, 0);
  RECT r{};
  GetWindowRect(tray, &r);
  const TRect bar = Rect(r.left, r.top, r.right, r.bottom);
  // TBPosition is only stored here; TaskBarTarget works out the side again on its own.
  TBPosition = TaskBarSide(bar);
  // Reads XFrom and YFrom, so SetRectFrom must come first, as it does in InitData.
  return TaskBarTarget(bar, XFrom, YFrom);
}

bool TacMinTimer::TakeSavedImage() {
  // The old image and its size are dropped first, so a failed capture leaves HasSavedImage false.
  FSavedImage.Reset();
  FSavedWidth = FSavedHeight = 0;
  HBITMAP bmp = acRenderForm(FormHandle);
  if (!bmp) return false;
  FSavedImage.Reset(bmp);
  BITMAP bm{};
  GetObjectW(bmp, sizeof(bm), &bm);
  FSavedWidth = bm.bmWidth;
  // abs because a top-down bitmap reports a negative height.
  FSavedHeight = std::abs(bm.bmHeight);
  return true;
}

void TacMinTimer::Notify(bool last) {
  if (!acOnMinFrame) return;
  // During a run Minimized is the direction flag, false while minimising, so !Minimized reports a
  // minimising frame.
  acOnMinFrame({!Minimized, AnimForm, FormHandle, FStepIndex, CurrentAlpha, CurrentRect(), last});
}

void TacMinTimer::TimeHandler() {
  // FInStep, together with the TDone guard, drops a tick that arrives while a step is still
  // running, and the guard clears the flag on every return.
  if (FInStep) return;
  FInStep = true;
  struct TDone {
    bool& F;
    ~TDone() { F = false; }
  } done{FInStep};
  // The picture window can be destroyed from outside; the run then ends through PictureLost.
  if (!AnimForm || !IsWindow(AnimForm)) {
    SetEnabled(false);
    PictureLost();
    return;
  }
  // The provider's bits choose the direction on every tick: Minimized becomes false while
  // minimising and true while restoring, and EndMinimize or EndRestore flip it to its final value.
  if (sp->FormState() & acFS_MINIMIZING) {
    Minimized = false;
  } else if (sp->FormState() & acFS_RESTORING) {
    Minimized = true;
  } else {
    SetEnabled(false);  // no run is asked for
    return;
  }
  // Counts from the StartRun reset, so the first frame shown has index 1.
  ++FStepIndex;
  if (!Minimized) {
    if (MinimizeStep())
      ShowFrame();
    else
      EndMinimize();
  } else {
    if (RestoreStep())
      ShowFrame();
    else
      EndRestore();
  }
}

void TacMinTimer::ShowFrame() {
  // No frame without the DIB or a captured picture, but the stepping still goes on to its end.
  if (!FAlphaBits || !FSavedImage) return;
  // GDI may still be writing the DIB; it is flushed before its bits are cleared directly.
  GdiFlush();
  // All-zero pixels are fully transparent outside the picture.
  std::memset(FAlphaBits, 0, size_t(FAlphaWidth) * size_t(FAlphaHeight) * 4);
  TMemoryDC frameDC, srcDC;
  HGDIOBJ oldFrame = SelectObject(frameDC.Get(), FAlphaBmp.Get());
  // The picture shrinks inside a frame the size of the form; once its size rounds to zero nothing
  // is drawn.
  const TRect pr = PictureRect();
  if (!pr.IsEmpty()) {
    HGDIOBJ oldSrc = SelectObject(srcDC.Get(), FSavedImage.Get());
    SetStretchBltMode(frameDC.Get(), COLORONCOLOR);
    StretchBlt(frameDC.Get(), pr.Left, pr.Top, pr.Width(), pr.Height(), srcDC.Get(), 0, 0, FSavedWidth, FSavedHeight,
               SRCCOPY);
    SelectObject(srcDC.Get(), oldSrc);
    GdiFlush();
  }
  // The frame's centre follows the moving rectangle's centre, so the whole frame moves on the
  // screen.
  const TPoint at = FramePos();
  POINT zero{0, 0}, pos{at.X, at.Y};
  SIZE size{FAlphaWidth, FAlphaHeight};
  BLENDFUNCTION bf{AC_SRC_OVER, 0, CurrentAlpha, AC_SRC_ALPHA};
  UpdateLayeredWindow(AnimForm, nullptr, &pos, &size, frameDC.Get(), &zero, 0, &bf, ULW_ALPHA);
  SelectObject(frameDC.Get(), oldFrame);
  // Keeps the picture just below a visible task bar, otherwise on top, and shows it on the first
  // frame.
  SetWindowPos(AnimForm, PictureInsertAfter(), 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
  Notify(false);
}

void TacMinTimer::EndMinimize() {
  // Stopped first so no further tick steps past the end.
  SetEnabled(false);
  sp->LeaveAnimation(acFS_MINIMIZING);
  sp->SetHotHT(0, false);
  FFormHidden = false;
  // The form, now minimised by the system, loses its opacity-0 layering directly instead of going
  // through ShowFormAgain.
  if (IsWindow(FormHandle))
    SetWindowLongW(FormHandle, GWL_EXSTYLE, GetWindowLongW(FormHandle, GWL_EXSTYLE) & ~LONG(WS_EX_LAYERED));
  // The picture window gets a last, fully transparent frame at its current position before it is
  // hidden.
  if (FAlphaBits) {
    GdiFlush();
    std::memset(FAlphaBits, 0, size_t(FAlphaWidth) * size_t(FAlphaHeight) * 4);
    TMemoryDC frameDC;
    HGDIOBJ old = SelectObject(frameDC.Get(), FAlphaBmp.Get());
    POINT zero{0, 0};
    SIZE size{FAlphaWidth, FAlphaHeight};
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 0, AC_SRC_ALPHA};
    UpdateLayeredWindow(AnimForm, nullptr, nullptr, &size, frameDC.Get(), &zero, 0, &bf, ULW_ALPHA);
    SelectObject(frameDC.Get(), old);
  }
  ShowWindow(AnimForm, SW_HIDE);
  if (IsWindow(FormHandle)) RedrawWindow(FormHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  Notify(true);
  // Set only after Notify, so the final frame still reports a minimising run.
  Minimized = true;
}

void TacMinTimer::EndRestore() {
  SetEnabled(false);
  // The unscaled picture is shown once more at the form's place and original opacity, covering the
  // form while it appears.
  if (FSavedImage) {
    TMemoryDC srcDC;
    HGDIOBJ old = SelectObject(srcDC.Get(), FSavedImage.Get());
    POINT zero{0, 0}, pos{RectFrom.Left, RectFrom.Top};
    SIZE size{FSavedWidth, FSavedHeight};
    BLENDFUNCTION bf{AC_SRC_OVER, 0, AlphaOrigin, AC_SRC_ALPHA};
    UpdateLayeredWindow(AnimForm, nullptr, &pos, &size, srcDC.Get(), &zero, 0, &bf, ULW_ALPHA);
    SelectObject(srcDC.Get(), old);
  }
  if (IsWindow(FormHandle)) {
    {
      // The system's animation is off only around ShowWindow; a zoomed form is shown maximised,
      // and any other form without activation.
      TacSysAnimationOff off;
      ShowWindow(FormHandle, IsZoomed(FormHandle) ? SW_SHOWMAXIMIZED : SW_SHOWNOACTIVATE);
    }
    // Places the picture window just below the form in the z-order.
    SetWindowPos(AnimForm, FormHandle, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  // The form gets its opacity back only now, with the picture lying behind it.
  ShowFormAgain();
  sp->LeaveAnimation(acFS_RESTORING);
  if (IsWindow(FormHandle))
    RedrawWindow(FormHandle, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
  CurrentAlpha = AlphaOrigin;  // what the end step shows, whatever the rounding reached
  Notify(true);
  Minimized = false;
  FreeAnimForm();
  Sleep(20);
  const HWND wnd = FormHandle;
  if (!IsWindow(wnd)) return;
  SetForegroundWindow(wnd);
  SetActiveWindow(wnd);
  // The last thing done: the handler may free the form and its provider.
  if (Application && Application->OnRestore) Application->OnRestore(Application);
}

// The window is already gone, so its handle is dropped without DestroyWindow.
void TacMinTimer::PictureLost() {
  AnimForm = nullptr;
  AlphaFormWasCreated = false;
  // The direction is read before LeaveAnimation clears both bits.
  const bool wasMinimizing = (sp->FormState() & acFS_MINIMIZING) != 0;
  sp->LeaveAnimation(acFS_MINIMIZING | acFS_RESTORING);
  ShowFormAgain();
  if (IsWindow(FormHandle)) {
    RedrawWindow(FormHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  // The form is where the command left it: minimised, or shown again.
  Minimized = wasMinimizing;
  // A lost minimising run leaves opacity 0 at RectTo, so the next InitData takes the minimised
  // branch and a restore starts from the task bar.
  CurrentAlpha = wasMinimizing ? 0 : AlphaFrom;
  if (wasMinimizing) CurrentAt(RectTo);
}

// ---- the provider's start operations

void StartMinimizing(TsSkinProvider* sp) {
  // No second minimising run while one is under way.
  if (!MinimizingActive(sp) || (sp->FormState() & acFS_MINIMIZING)) return;
  sp->HideButtonGlows();
  // Read before EnterMinimizing. When a restore is pending the timer's state is kept, so the run
  // turns back from where the restore got to instead of starting over.
  const bool restorePending = (sp->FormState() & acFS_RESTORING) != 0;
  sp->EnterMinimizing();
  TacMinTimer* t = MinTimerOf(sp);
  if (!t) {
    // The constructor already runs InitData for a first run.
    t = new TacMinTimer(sp);
    sp->SetFormTimer(t);
  } else if (!restorePending) {
    t->InitData();
  }
  // InitData normally made the picture window already; this only retries after a failure.
  if (!t->AnimForm && !t->MakeAnimForm()) {
    sp->LeaveAnimation(acFS_MINIMIZING);
    return;
  }
  // A new picture is taken only for a run starting at full opacity; a reversed run keeps the image
  // it had.
  if (t->CurrentAlpha >= t->AlphaFrom && !t->TakeSavedImage()) {
    // Nothing to fly: the system minimises the form on its own.
    sp->LeaveAnimation(acFS_MINIMIZING);
    return;
  }
  // The counter is reset and the form hidden before the timer is enabled, so the first tick finds
  // both ready.
  t->StartRun();
  t->HideForm();
  t->SetEnabled(true);
}

bool StartRestoring(TsSkinProvider* sp) {
  TacMinTimer* t = MinTimerOf(sp);
  // A restore needs an existing timer and a picture from an earlier minimise. The data is not
  // initialised again, so the run goes back from the current opacity and rectangle.
  if (!t || !MinimizingActive(sp) || (sp->FormState() & acFS_RESTORING) || !t->HasSavedImage()) return false;
  if ((!t->AnimForm || !IsWindow(t->AnimForm)) && !t->MakeAnimForm()) return false;
  sp->EnterRestoring();
  // The form stays invisible until the picture has arrived at its place.
  t->StartRun();
  t->HideForm();
  t->Reset();
  t->SetEnabled(true);
  return true;
}

TacMinAnimRun MinAnimTrigger(TsSkinProvider* sp, unsigned cmd) {
  if (!MinimizingActive(sp)) return TacMinAnimRun::None;
  const HWND wnd = sp->Form()->Handle();
  const bool iconic = IsIconic(wnd) != FALSE;
  switch (cmd) {
    case SC_MINIMIZE:
      if (iconic) return TacMinAnimRun::None;
      return IsMainForm(sp) ? TacMinAnimRun::Application : TacMinAnimRun::Minimize;
    // SC_MAXIMIZE on a form that this animation minimised also plays the restore run.
    case SC_MAXIMIZE: {
      TacMinTimer* t = MinTimerOf(sp);
      return t && t->Minimized && iconic ? TacMinAnimRun::Restore : TacMinAnimRun::None;
    }
    case SC_RESTORE:
      if (!iconic) return TacMinAnimRun::None;
      return IsMainForm(sp) ? TacMinAnimRun::Application : TacMinAnimRun::Restore;
    default:
      return TacMinAnimRun::None;
  }
}

void MinAnimPosChanging(TsSkinProvider* sp, const WINDOWPOS& pos) {
  // Windows moves minimised windows to -32000, so only such moves can start a run here.
  if ((pos.flags & SWP_NOMOVE) || pos.x != -32000 || !MinimizingActive(sp)) return;
  // The system sets the minimised style before it moves the window; the
  // rectangle is still the one the form had.
  if (!IsIconic(sp->Form()->Handle()) || IsMainForm(sp)) return;
  TacMinTimer* t = MinTimerOf(sp);
  // Skipped when a run is under way or the timer already counts the form as minimised, so a run
  // started by a command does not start twice.
  if ((sp->FormState() & acFS_MINIMIZING) || (t && t->Minimized)) return;
  StartMinimizing(sp);
}

bool MinAnimApplication(bool restore) {
  if (!Application || !Application->MainForm() || !Application->MainForm()->HandleAllocated()) return false;
  TCustomForm* form = Application->MainForm();
  TsSkinProvider* sp = ProviderOf(form);
  if (!sp || !MinimizingActive(sp)) return false;
  const HWND wnd = form->Handle();
  if (!restore) {
    if (IsIconic(wnd)) return false;
    StartMinimizing(sp);
    // With acCompositionEnabled true the minimise goes through unchanged; otherwise the system
    // animation is off around it.
    if (acCompositionEnabled()) {
      ShowWindow(wnd, SW_MINIMIZE);
    } else {
      TacSysAnimationOff off;
      ShowWindow(wnd, SW_MINIMIZE);
    }
    return true;
  }
  // A form still in a minimising run, not yet iconic, can also be restored.
  if (!IsIconic(wnd) && !(sp->FormState() & acFS_MINIMIZING)) return false;
  // When no run starts, the form is restored plainly and repainted at once; true is returned
  // either way.
  if (StartRestoring(sp)) {
    TacSysAnimationOff off;
    ShowWindow(wnd, SW_RESTORE);
  } else {
    ShowWindow(wnd, SW_RESTORE);
    RedrawWindow(wnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
  }
  return true;
}
