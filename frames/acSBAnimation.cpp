/*
 * Fades one caption button from the picture on screen to the picture of a new state, using a
 * layered popup placed over the button. StartAnimation builds the starting picture (FFrom) and the
 * target picture (FTo) and shows the first mix. OnAnimTimer then fires every 12 ms and raises the
 * target's share by Step() for each level until it reaches MaxIterations. While a picture is
 * shown, the button's Timer field points at the animation, and Sync restores that rule on every
 * exit of both methods. A file-wide counter of moving fades lets WaitForButtonFades pump messages
 * until they end. Finish removes the popup and the bitmaps and returns to state -1.
 */
#include "frames/acSBAnimation.h"

#include "frames/acCaptionButtons.h"
#include "paint/sCommonData.h"
#include "skin/sSkinManager.h"
#include "framework/WinUtils.h"
#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"

#include <algorithm>

namespace {

// Number of animations whose FCounted flag is set. Only StartTimer, StopTimer, the destructor and
// the top-of-fade branch of OnAnimTimer change it.
int RunningFades = 0;

const wchar_t* LayerClass() {
  // The lambda runs once, on the first call, so the popup class is registered at most once per
  // process.
  static const wchar_t* name = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TacSBAnimationWnd";
    RegisterClassW(&wc);
    return L"TacSBAnimationWnd";
  }();
  return name;
}

}  // namespace

TacSBAnimation::TacSBAnimation(TacCaptionButtons* host, TsCaptionButton* button)
    : TComponent(nullptr), PBtnData(button), FHost(host) {
  FTimer = new TTimer(this);
  // The timer starts disabled. Only StartTimer enables it, and the 12 ms interval sets the pace of
  // every fade level.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(12);
  // If a tick throws, the fade is torn down before the exception goes on. This way no popup or
  // counted fade is left behind by a failed step.
  FTimer->OnTimer = [this](TObject*) {
    try {
      OnAnimTimer();
    } catch (...) {
      Finish();
      throw;
    }
  };
}

TacSBAnimation::~TacSBAnimation() {
  // The destructor undoes this animation's share of the counter. It clears the button's back
  // pointer only if the pointer still names this animation.
  if (FCounted) --RunningFades;
  if (PBtnData && PBtnData->Timer == this) PBtnData->Timer = nullptr;
  if (AForm) DestroyWindow(AForm);
}

// Sets PBtnData->Timer first, so the painter draws the button as it looks under a running fade.
// Then it copies the cache pixels under the button rect into out and forces alpha to 255. With an
// empty rect or an empty cache, out keeps its new size but gets no pixels.
void TacSBAnimation::TakeBase(TBitmap32& out) {
  const TRect r = PBtnData->Rect;
  const TPixelView cache = FHost->CaptionLink()->CacheView();
  out.SetSize(r.Width(), r.Height());
  if (out.Empty() || cache.Empty()) return;
  // Drawn as under a running fade, then read back.
  PBtnData->Timer = this;
  FHost->CaptionPainter().RepaintCaptionButton(FHost->CaptionLayout(), *PBtnData, cache, TacFrameHooks());
  CopyRect32(TPixelView(out), 0, 0, cache, r);
  SetAlpha32(TPixelView(out), TPixelView(out).Bounds(), 255);
}

// Without a skin model, or with an empty button rect, FTo stays sized and unpainted.
void TacSBAnimation::MakeImg(int state) {
  const TacSkinModel* sm = FHost->CaptionLayout().Skin;  // the window's scale
  const TRect r = PBtnData->Rect;
  FTo.SetSize(r.Width(), r.Height());
  if (!sm || FTo.Empty()) return;
  const TPixelView dst(FTo);
  const TacFramePainter& painter = FHost->CaptionPainter();
  // The painter's temporary ground starts at TempBmpOrigin, so the button rect is shifted back by
  // that origin. For example, with origin (100,0), a button at (140,4) is read from (40,4).
  if (!painter.TempBmp.Empty())
    CopyRect32(dst, 0, 0, TPixelView::ReadOnly(painter.TempBmp),
               OffsetRect(r, -painter.TempBmpOrigin.X, -painter.TempBmpOrigin.Y));
  const int image = FHost->CaptionLayout().ButtonImage(*PBtnData);
  // The mask is drawn only for an image index that the skin model accepts, using the state as its
  // frame. Otherwise only the ground is kept.
  if (sm->IsValidImgIndex(image)) DrawMaskImage(dst, TPoint(), state, TCacheInfo(), sm->ma[size_t(image)], 1);
  SetAlpha32(dst, TPixelView(FTo).Bounds(), 255);
}

void TacSBAnimation::UpdateForm(int alpha) {
  // The clamped alpha is recorded even when nothing is drawn afterwards.
  alpha = std::clamp(alpha, 0, 255);
  LastAlpha = alpha;
  const HWND owner = FHost->ExOwnerHandle();
  // Needs an owner window and two pictures of equal size. Otherwise the call returns without
  // showing anything.
  if (!owner || FTo.Empty() || FFrom.Width() != FTo.Width() || FFrom.Height() != FTo.Height()) return;
  FormHandle = owner;
  // ABmp is kept between steps and rebuilt only when the button size changes.
  if (!ABmp || ABmp->Width() != FTo.Width() || ABmp->Height() != FTo.Height())
    ABmp = CreateCacheBitmap(FTo.Width(), FTo.Height());
  // frame = (255 - alpha) x (from - to) + to x 256 >> 8 per colour byte: all of FTo at 255.
  const TPixelView frame = PixelView(*ABmp);
  CopyRect32(frame, 0, 0, TPixelView::ReadOnly(FFrom), TPixelView(FFrom).Bounds());
  BlendBitmapRect(frame, TPixelView::ReadOnly(FTo), 255 - alpha, TPoint(), TPixelView(FTo).Bounds());
  RECT wr{};
  GetWindowRect(owner, &wr);
  const TRect r = PBtnData->Rect;
  // The popup is created once per fade at the button's screen position. It copies the owner's
  // topmost flag so that a topmost owner does not cover it, and its layered, transparent,
  // no-activate styles keep it out of input and focus.
  if (!AForm) {
    const bool topmost = (GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    AForm = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE |
                                (topmost ? WS_EX_TOPMOST : 0),
                            LayerClass(), L"", WS_POPUP, wr.left + r.Left, wr.top + r.Top, r.Width(), r.Height(),
                            owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!AForm) return;
  }
  HDC screen = GetDC(nullptr);
  // The position is recomputed from the owner's current window rect on every frame, so the popup
  // follows a window that moves during the fade.
  POINT pos{wr.left + r.Left, wr.top + r.Top};
  SIZE size{ABmp->Width(), ABmp->Height()};
  POINT src{0, 0};
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // The canvas is locked around the call that reads its device context.
  ABmp->Canvas()->Lock();
  UpdateLayeredWindow(AForm, screen, &pos, &size, ABmp->Canvas()->Handle(), &src, 0, &bf, ULW_ALPHA);
  ABmp->Canvas()->Unlock();
  ReleaseDC(nullptr, screen);
  // Raised to the top and shown without activation on every frame.
  SetWindowPos(AForm, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TacSBAnimation::Sync() { PBtnData->Timer = CurrentState >= 0 ? this : nullptr; }

// FCounted guards the counter, so repeated starts or stops change it at most once.
void TacSBAnimation::StartTimer() {
  if (!FCounted) ++RunningFades;
  FCounted = true;
  FTimer->SetEnabled(true);
}

void TacSBAnimation::StopTimer() {
  if (FCounted) --RunningFades;
  FCounted = false;
  FTimer->SetEnabled(false);
}

// The button rect is relative to FormHandle's window rect. When the cursor is outside it, the
// timer that was only watching the pointer stops and the owner gets WM_MOUSELEAVE. If no frame has
// set FormHandle yet, the method does nothing.
void TacSBAnimation::CheckMouseLeave() {
  POINT p{};
  GetCursorPos(&p);
  RECT wr{};
  if (!FormHandle || !GetWindowRect(FormHandle, &wr)) return;
  const TRect r = OffsetRect(PBtnData->Rect, wr.left, wr.top);
  if (r.Contains(TPoint(p.x, p.y))) return;
  StopTimer();
  SendMessageW(FormHandle, WM_MOUSELEAVE, 0, 0);
}

void TacSBAnimation::StartAnimation(int newState) {
  // The destructor of this guard runs Sync on every return path, including the early ones.
  struct TSyncAtEnd {
    TacSBAnimation* A;
    ~TSyncAtEnd() { A->Sync(); }
  } sync{this};
  if (newState == CurrentState) return;
  // The fade starts from what the user sees: the frame shown now, or the
  // button in the cache when no frame is shown.
  TBitmap32 base;
  TakeBase(base);
  // A change to state 2 (pressed) always starts from the cache picture, never from the frame on
  // screen.
  if (AForm && ABmp && newState != 2) {
    FFrom.SetSize(ABmp->Width(), ABmp->Height());
    CopyRect32(TPixelView(FFrom), 0, 0, PixelView(*ABmp), TPixelView(FFrom).Bounds());
  } else {
    FFrom = base;
  }
  CurrentState = newState;
  // A nonzero state paints its own target picture. State 0 fades back to the cache picture taken
  // above.
  if (newState != 0) {
    MakeImg(newState);
  } else if (!AForm || MaxIterations <= 1) {
    // Nothing shown, or one step: the cache's own picture at once.
    Finish();
    return;
  } else {
    FTo = std::move(base);  // the fade out ends at the cache's own picture
  }
  // Level 1 is shown at once. Example: MaxIterations 10 gives Step 25, so alpha is 25 now, ticks
  // show 50 up to 225 for levels 2 to 9, and level 10 shows 255.
  CurrentLevel = 1;
  if (MaxIterations <= 1) {
    // One step: the new picture at once, no timer.
    UpdateForm(255);
    StopTimer();
    return;
  }
  UpdateForm(Step() * CurrentLevel);
  ++CurrentLevel;
  StartTimer();
}

void TacSBAnimation::OnAnimTimer() {
  struct TSyncAtEnd {
    TacSBAnimation* A;
    ~TSyncAtEnd() { A->Sync(); }
  } sync{this};
  // Middle levels: one step per tick, and the timer keeps running.
  if (CurrentLevel < MaxIterations) {
    UpdateForm(Step() * CurrentLevel);
    ++CurrentLevel;
    return;
  }
  if (CurrentState == 0) {
    // Faded out: the last frame is the cache's own picture, so the window goes unseen.
    UpdateForm(255);
    Finish();
    return;
  }
  // Reaching the top takes the fade out of the counter but leaves the timer on. Each later tick
  // goes to CheckMouseLeave, until that method or Finish stops the timer.
  if (FCounted) {
    // At the top: the fade is over; the timer goes on watching the pointer.
    UpdateForm(255);
    --RunningFades;
    FCounted = false;
  } else {
    CheckMouseLeave();
  }
}

// Resets to "nothing shown" (state -1). It frees the popup, the frame and both pictures, so the
// next StartAnimation begins from the cache.
void TacSBAnimation::Finish() {
  StopTimer();
  CurrentState = -1;
  CurrentLevel = 0;
  LastAlpha = 0;
  if (AForm) DestroyWindow(AForm);
  AForm = nullptr;
  ABmp.reset();
  FFrom = TBitmap32();
  FTo = TBitmap32();
  Sync();
}

// Clears the caller's pointer before freeing, so anything that reads it during Free sees null.
void FreeAnimation(TacSBAnimation*& timer) {
  if (!timer) return;
  TacSBAnimation* t = timer;
  timer = nullptr;
  t->Free();
}

int RunningButtonFades() { return RunningFades; }

// Dispatches messages so that fade timers can tick. It stops when the counter reaches zero or
// maxMilliseconds have passed, and it sleeps up to 5 ms while the queue is empty. The unsigned
// subtraction of tick counts stays correct when GetTickCount wraps.
void WaitForButtonFades(unsigned maxMilliseconds) {
  const DWORD start = GetTickCount();
  while (RunningFades > 0 && GetTickCount() - start < maxMilliseconds) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
  }
}
