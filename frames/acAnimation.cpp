/*
 * Plays form show and hide animations through a cover: a layered popup that holds the form's
 * finished picture, faded, and in aero mode stretched, over a number of frames. Showing runs in a
 * blocking loop on a 12 ms schedule, then puts the form just under the cover before destroying it.
 * Hiding hides the form at once and hands the cover and picture to a single shared timer, which
 * draws a frame every 12 ms and frees both at the end. TacThreadedTimer wraps a TTimer that runs
 * only while enabled, with a handler and a nonzero interval, and it refuses nested ticks. Every
 * frame shown is reported to acOnAnimFrame when that is set.
 */
#include "frames/acAnimation.h"

#include "controls/acGlow.h"
#include "frames/sSkinProvider.h"
#include "framework/WinUtils.h"
#include "skin/acSkinColors.h"
#include "skin/sSkinManagerRules.h"

#include <algorithm>
#include <cstring>
#include <utility>

// An optional observer of each frame shown, for showing and hiding alike.
std::function<void(const TacAnimFrame&)> acOnAnimFrame;

// ---- TacThreadedTimer

TacThreadedTimer::TacThreadedTimer(TComponent* owner) : TComponent(owner) {
  FTimerThread = new TTimer(this);
  FTimerThread->SetEnabled(false);
  FTimerThread->OnTimer = [this](TObject*) { Tick(); };
  // Starts enabled unless the application is already terminating. The inner timer still waits for
  // a handler and an interval.
  FEnabled = !(Application && Application->Terminated());
  Update();
}

TacThreadedTimer::TacThreadedTimer(TComponent* owner, TObject* ownerObject, bool changeEvent)
    : TacThreadedTimer(owner) {
  // This form starts disabled. With changeEvent set, each tick calls TimeHandler.
  FEnabled = false;
  FOwner = ownerObject;
  if (changeEvent) FOnTimer = [this](TObject*) { TimeHandler(); };
  Update();
}

TacThreadedTimer::~TacThreadedTimer() { FEnabled = false; }

void TacThreadedTimer::SetEnabled(bool value) {
  FEnabled = value;
  Update();
}

void TacThreadedTimer::SetInterval(unsigned value) {
  FInterval = value;
  Update();
}

void TacThreadedTimer::SetOnTimer(TNotifyEvent value) {
  FOnTimer = std::move(value);
  Update();
}

void TacThreadedTimer::Reset() {
  // Disables the inner timer, then lets Update enable it again according to the current settings.
  FTimerThread->SetEnabled(false);
  Update();
}

void TacThreadedTimer::Update() {
  if (!FTimerThread) return;
  // The inner timer is given 1 for a zero interval, but it stays stopped then.
  FTimerThread->SetInterval(FInterval ? FInterval : 1);
  FTimerThread->SetEnabled(FEnabled && FInterval != 0 && bool(FOnTimer));
}

void TacThreadedTimer::Tick() {
  // Executing blocks a nested tick while a handler runs. TDone clears both flags on any exit,
  // including an exception from the handler.
  if (Executing || !FEnabled || !FOnTimer) return;
  Executing = InHandler = true;
  struct TDone {
    TacThreadedTimer* T;
    ~TDone() { T->Executing = T->InHandler = false; }
  } done{this};
  TNotifyEvent handler = FOnTimer;  // the handler may replace itself
  handler(this);
}

// ---- frame arithmetic

uint8_t HideOpacity(int i, int n, uint8_t blend) {
  // Frame i of n fades from just below blend down to 0 at i = n - 1 and later. For example, with n
  // 4 and blend 255: i 0 gives 765 / 4 = 191 remainder 1, so 191; i 1 gives 510 / 4 = 127
  // remainder 2, a tie with odd 127, so 128; i 3 gives 0.
  if (n <= 0) return 0;
  // B - (i + 1) B / n = ((n - i - 1) B) / n, rounded half to even.
  const int64_t num = int64_t(n - i - 1) * blend;
  if (num <= 0) return 0;
  const int64_t q = num / n, r = num % n;
  int64_t v = q;
  if (2 * r > n || (2 * r == n && (q & 1))) ++v;
  return uint8_t(std::min<int64_t>(blend, v));
}

TRect HideAeroRect(int i, int n, int width, int height) {
  // Each side moves in by i / (8n) of the size, so frame n is inset by an eighth. For example,
  // with width 800, n 10 and i 5, left is 800 * 5 / 80 = 50 and right is 750.
  if (n <= 0) return Rect(0, 0, width, height);
  const int64_t left = int64_t(width) * i / (8 * int64_t(n));
  const int64_t top = int64_t(height) * i / (8 * int64_t(n));
  return Rect(int(left), int(top), int(width - left), int(height - top));
}

namespace {

// A top-down 32-bit DIB section; what a cover shows.
struct TacPicture {
  // Bits points into the DIB section's memory and is valid only while Bitmap holds it.
  TBitmapHandle Bitmap;
  uint32_t* Bits = nullptr;
  int Width = 0, Height = 0;
  void Free() {
    Bitmap.Reset();
    Bits = nullptr;
    Width = Height = 0;
  }
  // Takes a DIB section made elsewhere.
  bool Adopt(HBITMAP bmp) {
    Free();
    // held takes the handle before any check, so a refused bitmap is released with held instead of
    // being kept.
    TBitmapHandle held(bmp);
    DIBSECTION ds{};
    if (!bmp || GetObjectW(bmp, sizeof(ds), &ds) != sizeof(ds) || ds.dsBm.bmBitsPixel != 32) return false;
    Bitmap = std::move(held);
    Bits = static_cast<uint32_t*>(ds.dsBm.bmBits);
    Width = ds.dsBm.bmWidth;
    // A top-down DIB reports a negative height, hence the absolute value.
    Height = std::abs(ds.dsBm.bmHeight);
    return true;
  }
  bool Make(int width, int height) {
    Free();
    Bitmap = TBitmapHandle::Counted(NewDib32(width, height, Bits));
    if (!Bitmap) return false;
    Width = width;
    Height = height;
    // A new picture starts zeroed, which means fully transparent.
    Clear();
    return true;
  }
  void Clear() {
    // GdiFlush completes pending GDI drawing before the bits are written directly.
    GdiFlush();
    if (Bits) std::memset(Bits, 0, size_t(Width) * size_t(Height) * 4);
  }
  // Hands the bitmap to another owner (who adopts it).
  HBITMAP Release() {
    if (Bitmap) NoteGdiDeleted(true);
    // Bits and size are dropped because the pixels no longer belong to this picture.
    Bits = nullptr;
    Width = Height = 0;
    return Bitmap.Release();
  }
};

TRect WindowRectOf(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return Rect(r.left, r.top, r.right, r.bottom);
}

bool Topmost(HWND wnd) { return (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// A borderless, never activated layered window for a cover picture.
HWND MakeCover(const TRect& r) {
  // The tool-window style keeps the cover off the taskbar, and it is never activated. Its content
  // comes only from UpdateLayeredWindow.
  return CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED, L"STATIC", L"", WS_POPUP, r.Left, r.Top,
                         r.Width(), r.Height(), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Just above form in z-order (topmost with a topmost form).
void PlaceAbove(HWND cover, HWND form, UINT flags) {
  // For a form that is not topmost, the cover is inserted after the window just above the form,
  // which puts it directly over the form. HWND_TOP is used when there is no such window or when it
  // is the cover itself.
  HWND after = HWND_TOPMOST;
  if (!Topmost(form)) {
    HWND prev = GetWindow(form, GW_HWNDPREV);
    after = prev && prev != cover ? prev : HWND_TOP;
  }
  SetWindowPos(cover, after, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE);
}

// Sets the cover's content from src at opacity.
void ShowPicture(HWND cover, const TRect& at, HDC src, uint8_t opacity) {
  POINT zero{0, 0}, pos{at.Left, at.Top};
  SIZE size{at.Width(), at.Height()};
  // The picture's per-pixel alpha is scaled by opacity as a constant alpha, taken from the
  // source's top-left corner.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
  UpdateLayeredWindow(cover, nullptr, &pos, &size, src, &zero, 0, &bf, ULW_ALPHA);
}

// Draws frame `r` of the picture into dst (cleared first).
void StretchInto(TacPicture& dst, HDC dstDC, HDC srcDC, const TacPicture& src, const TRect& r) {
  dst.Clear();
  SetStretchBltMode(dstDC, COLORONCOLOR);
  // COLORONCOLOR drops rows and columns instead of blending them. Outside r the frame stays
  // transparent after Clear.
  StretchBlt(dstDC, r.Left, r.Top, r.Width(), r.Height(), srcDC, 0, 0, src.Width, src.Height, SRCCOPY);
  GdiFlush();
}

double NowMs() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  // Converts the performance counter to milliseconds.
  return double(t.QuadPart) * 1000.0 / double(f.QuadPart);
}

void Notify(const TacAnimFrame& f) {
  if (acOnAnimFrame) acOnAnimFrame(f);
}

// The form's finished picture with opaque pixels, or nothing.
bool RenderPicture(HWND form, TacPicture& pic) { return pic.Adopt(acRenderForm(form)); }

void SetLayeredAlpha(HWND wnd, uint8_t alpha) {
  const LONG ex = GetWindowLongW(wnd, GWL_EXSTYLE);
  // The layered style is added when missing, as SetLayeredWindowAttributes needs it.
  if (!(ex & WS_EX_LAYERED)) SetWindowLongW(wnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
  SetLayeredWindowAttributes(wnd, 0, alpha, LWA_ALPHA);
}

// Leaves the show state the provider set up before the animation: visible
// again, and layered only when the form is alpha-blended.
void UndoShowState(TCustomForm* form, uint8_t blendValue) {
  const HWND wnd = form->Handle();
  // WM_SETREDRAW FALSE clears WS_VISIBLE, so a missing style bit here means redraw was turned off;
  // it is turned back on.
  if (!(GetWindowLongW(wnd, GWL_STYLE) & WS_VISIBLE)) SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
  if (form->AlphaBlend()) {
    SetLayeredWindowAttributes(wnd, 0, blendValue, LWA_ALPHA);
  } else {
    SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) & ~LONG(WS_EX_LAYERED));
  }
}

// The window's finished picture, shown at once in a new cover just above
// it (nil when the window is hidden or minimised or nothing could be made).
HWND CoverWithPicture(HWND wnd, TacPicture& pic) {
  if (!IsWindowVisible(wnd) || IsIconic(wnd) || !RenderPicture(wnd, pic)) return nullptr;
  const TRect wr = WindowRectOf(wnd);
  // The cover has the picture's size at the window's top-left corner.
  const TRect at = Rect(wr.Left, wr.Top, wr.Left + pic.Width, wr.Top + pic.Height);
  HWND cover = MakeCover(at);
  if (!cover) return nullptr;
  TMemoryDC src;
  // The bitmap is selected into a memory DC only for the call to UpdateLayeredWindow, and the old
  // object is put back afterwards.
  HGDIOBJ old = SelectObject(src.Get(), pic.Bitmap.Get());
  ShowPicture(cover, at, src.Get(), 255);
  SelectObject(src.Get(), old);
  PlaceAbove(cover, wnd, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
  return cover;
}

struct TAnimatingScope {
  // Sets FormAnimating for the life of the scope and clears it on any exit, early returns
  // included.
  TAnimatingScope() { TsSkinManager::FormAnimating = true; }
  ~TAnimatingScope() { TsSkinManager::FormAnimating = false; }
};

}  // namespace

// ---- show

void AnimShowForm(TsSkinProvider* provider, uint16_t time, uint8_t blendValue, TacAnimType mode) {
  if (!provider || !provider->Form() || !provider->Form()->HandleAllocated()) return;
  TCustomForm* form = provider->Form();
  const HWND wnd = form->Handle();
  const auto leave = [form, blendValue] { UndoShowState(form, blendValue); };
  // Nothing to show through a cover: the form is shown as it is, at once.
  if (!provider->SkinData() || !provider->PaintFrameCache()) {
    leave();
    return;
  }
  // OnAfterAnimation fires only when the animation actually played.
  if (AnimShowWindow(wnd, time, blendValue, mode, leave) && provider->OnAfterAnimation)
    provider->OnAfterAnimation(provider, TacAnimEvent::aeShowing);
}

bool AnimShowWindow(HWND wnd, uint16_t time, uint8_t blendValue, TacAnimType mode,
                    const std::function<void()>& leaveShowState) {
  // Every early failure, whether minimised, no layered windows, no picture or no cover, still
  // calls leaveShowState and returns false.
  if (IsIconic(wnd) || !SkinPlatform().LayeredWindows()) {
    leaveShowState();
    return false;
  }
  TAnimatingScope animating;
  TacPicture pic;
  if (!RenderPicture(wnd, pic)) {
    leaveShowState();
    return false;
  }
  const TRect wr = WindowRectOf(wnd);
  HWND cover = MakeCover(Rect(wr.Left, wr.Top, wr.Left + pic.Width, wr.Top + pic.Height));
  if (!cover) {
    leaveShowState();
    return false;
  }
  // With no steps, the cover appears at blendValue at once. Otherwise it starts at 0 and the
  // frames raise it.
  const int n = FadeSteps(time);
  TMemoryDC srcDC, frameDC;
  HGDIOBJ oldSrc = SelectObject(srcDC.Get(), pic.Bitmap.Get());
  const TRect all = Rect(0, 0, pic.Width, pic.Height);
  ShowPicture(cover, OffsetRect(all, wr.Left, wr.Top), srcDC.Get(), n == 0 ? blendValue : 0);
  PlaceAbove(cover, wnd, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOCOPYBITS | SWP_NOOWNERZORDER |
                             SWP_NOSENDCHANGING);
  if (n > 0) {
    TacPicture frame;
    // If the frame bitmap cannot be made, aero mode falls back to fading the whole picture.
    frame.Make(pic.Width, pic.Height);
    HGDIOBJ oldFrame = frame.Bitmap ? SelectObject(frameDC.Get(), frame.Bitmap.Get()) : nullptr;
    // Frames keep to a 12 ms schedule: the pause after a frame is what its
    // own drawing left of the 12 ms.
    const double start = NowMs();
    // Frames k run from 1 to n + 1. Frame k is due at start + 12k ms: if frame 3 finishes drawing
    // at 30 ms, the wait is 36 - 30 = 6 ms. A wait under 1 ms is skipped.
    for (int k = 1; k <= n + 1; ++k) {
      const uint8_t opacity = FadeOpacity(k, n, blendValue);
      TRect r = all;
      HDC show = srcDC.Get();
      if (mode == TacAnimType::atAero && frame.Bitmap) {
        r = FadeAeroRect(k, n, pic.Width, pic.Height);
        StretchInto(frame, frameDC.Get(), srcDC.Get(), pic, r);
        show = frameDC.Get();
      }
      ShowPicture(cover, OffsetRect(all, wr.Left, wr.Top), show, opacity);
      // The reported index is k - 1, counting from 0.
      Notify({true, cover, wnd, k - 1, n, opacity, r});
      const double wait = start + 12.0 * k - NowMs();
      if (wait >= 1) Sleep(DWORD(wait + 0.5));
    }
    if (oldFrame) SelectObject(frameDC.Get(), oldFrame);
  } else {
    Notify({true, cover, wnd, 0, 0, blendValue, all});
  }
  // The whole picture where the form is now, then the form drawn underneath.
  const TRect now = WindowRectOf(wnd);
  // The window's rectangle is read again, since it may have moved while the frames played.
  ShowPicture(cover, Rect(now.Left, now.Top, now.Left + pic.Width, now.Top + pic.Height), srcDC.Get(), blendValue);
  SelectObject(srcDC.Get(), oldSrc);
  // Inserting the form after the cover puts it just under the cover while it paints.
  SetWindowPos(wnd, cover, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
  leaveShowState();
  // FormAnimating is cleared before the redraw, ahead of the scope's end, so the form paints as
  // not animating.
  TsSkinManager::FormAnimating = false;
  RedrawWindow(wnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW | RDW_FRAME);
  pic.Free();
  // With desktop composition, the cover stays 48 ms longer over the freshly drawn form before it
  // is destroyed.
  if (acCompositionEnabled()) Sleep(48);
  DestroyWindow(cover);
  return true;
}

// ---- hide

namespace {

// Plays one hide animation at a time, one frame per tick. It owns the cover window (Form) and both
// pictures until Finish.
class TacHideTimer : public TacThreadedTimer {
public:
  explicit TacHideTimer(TComponent* owner) : TacThreadedTimer(owner, nullptr, false) {}
  ~TacHideTimer() override;

  void Start(HWND cover, HBITMAP picture, int steps, HWND parentWnd, TacAnimType animType, uint8_t blendValue) {
    // A running animation is taken over: its cover and pictures go first.
    SetEnabled(false);
    // A previous cover is destroyed unless it is the one passed again. The same picture handle is
    // kept rather than adopted a second time.
    if (Form && Form != cover) DestroyWindow(Form);
    Form = cover;
    if (SrcBmp.Bitmap.Get() != picture) {
      SrcBmp.Free();
      SrcBmp.Adopt(picture);
    }
    DstBmp.Free();
    ParentWnd = parentWnd;
    EventCalled = false;
    i = 0;
    StepCount = steps;
    StartBlendValue = blendValue;
    AnimType = animType;
    // DstBmp receives the stretched aero frames and has the picture's size.
    DstBmp.Make(SrcBmp.Width, SrcBmp.Height);
    SetInterval(12);
    SetOnTimer([this](TObject*) { OnTimerProc(); });
    // While the application terminates, every frame is played here in a loop 12 ms apart, and the
    // timer is never enabled.
    if (Application && Application->Terminated()) {
      while (Running()) {
        OnTimerProc();
        Sleep(12);
      }
      return;
    }
    // The first frame is drawn at once and the timer draws the rest.
    OnTimerProc();
    if (Running()) SetEnabled(true);
  }

  bool Running() const { return Form != nullptr; }

  // Frees the cover and both pictures; the provider hears of the end once.
  void Finish() {
    SetEnabled(false);
    CallEvent();
    if (Form) DestroyWindow(Form);
    Form = nullptr;
    SrcBmp.Free();
    DstBmp.Free();
  }

  HWND ParentWnd = nullptr;
  HWND Form = nullptr;
  TacPicture SrcBmp, DstBmp;
  int i = 0, StepCount = 0;
  uint8_t StartBlendValue = 255;
  TacAnimType AnimType = TacAnimType::atAero;
  bool EventCalled = false;

private:
  void OnTimerProc() {
    // A cover destroyed elsewhere, or a missing picture, ends the animation.
    if (!Form || !IsWindow(Form) || !SrcBmp.Bitmap) {
      Finish();
      return;
    }
    // Frames i = 0 to StepCount are drawn, StepCount + 1 in all. The last has opacity 0 and, in
    // aero mode, an inset of an eighth.
    if (i <= StepCount) {
      const uint8_t opacity = HideOpacity(i, StepCount, StartBlendValue);
      const TRect all = Rect(0, 0, SrcBmp.Width, SrcBmp.Height);
      TRect r = all;
      TMemoryDC src, dst;
      HGDIOBJ oldSrc = SelectObject(src.Get(), SrcBmp.Bitmap.Get());
      HDC show = src.Get();
      HGDIOBJ oldDst = nullptr;
      if (AnimType == TacAnimType::atAero && DstBmp.Bitmap) {
        oldDst = SelectObject(dst.Get(), DstBmp.Bitmap.Get());
        r = HideAeroRect(i, StepCount, SrcBmp.Width, SrcBmp.Height);
        StretchInto(DstBmp, dst.Get(), src.Get(), SrcBmp, r);
        show = dst.Get();
      }
      // The cover's own position is read on every frame.
      const TRect wr = WindowRectOf(Form);
      ShowPicture(Form, Rect(wr.Left, wr.Top, wr.Left + all.Width(), wr.Top + all.Height()), show, opacity);
      if (oldDst) SelectObject(dst.Get(), oldDst);
      SelectObject(src.Get(), oldSrc);
      Notify({false, Form, ParentWnd, i, StepCount, opacity, r});
      ++i;
    }
    if (i > StepCount) Finish();
  }

  // The provider of ParentWnd hears of the end, when that window is still
  // ours: a handle can be reused by any program once its window is gone.
  void CallEvent() {
    if (EventCalled) return;
    EventCalled = true;
    // ParentWnd is taken and cleared together with EventCalled, so the notice cannot be sent
    // twice.
    const HWND wnd = std::exchange(ParentWnd, nullptr);
    // Only a live window of the current thread gets the hook.
    if (!wnd || !IsWindow(wnd) || GetWindowThreadProcessId(wnd, nullptr) != GetCurrentThreadId()) return;
    if (acHooks.AfterFormAnimation) acHooks.AfterFormAnimation(wnd, TacAnimEvent::aeHiding);
  }
};

// The single shared hide timer. It is null before first use and after it is destroyed.
TacHideTimer* HideTimer = nullptr;

TacHideTimer::~TacHideTimer() {
  Finish();
  // The shared pointer is cleared only when it still points to this timer.
  if (HideTimer == this) HideTimer = nullptr;
}

// The shared timer, made on first use; it goes with the application.
TacHideTimer* SharedHideTimer() {
  if (!HideTimer) HideTimer = new TacHideTimer(Application);
  return HideTimer;
}

}  // namespace

// Takes ownership of the cover and the picture either way. With no steps, or with either one
// missing, the cover is destroyed and the picture is released through a throwaway TacPicture.
void StartHideAnimation(HWND cover, HBITMAP picture, uint16_t time, HWND parentWnd, TacAnimType animType,
                        uint8_t blendValue) {
  const int n = FadeSteps(time);
  if (n <= 0 || !cover || !picture) {
    if (cover) DestroyWindow(cover);
    TacPicture gone;
    gone.Adopt(picture);
    return;
  }
  SharedHideTimer()->Start(cover, picture, n, parentWnd, animType, blendValue);
}

bool HideAnimationRunning() { return HideTimer && HideTimer->Running(); }

void StopHideAnimation() {
  // Finish also sends the pending provider notice.
  if (HideTimer) HideTimer->Finish();
}

void AnimHideForm(TsSkinProvider* provider) {
  // Glows are freed first, even when no animation follows.
  FreeAllGlows(true);
  if (!provider || !provider->Form() || !provider->Form()->HandleAllocated() || !provider->SkinData() ||
      !SkinPlatform().LayeredWindows() || !provider->PaintFrameCache())
    return;
  TsSkinManager* sm = provider->SkinData()->SkinManager();
  if (!sm) return;
  TCustomForm* form = provider->Form();
  const HWND wnd = form->Handle();
  TAnimatingScope animating;
  TacPicture pic;
  HWND cover = CoverWithPicture(wnd, pic);
  if (!cover) return;
  // Really hidden, not only in its style bit (the X window would stay
  // mapped), then back to a plain window for its next showing.
  SetLayeredAlpha(wnd, 1);
  SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  // After hiding, the form's layered state is restored as UndoShowState does, with the form's own
  // blend value.
  if (form->AlphaBlend())
    SetLayeredWindowAttributes(wnd, 0, form->AlphaBlendValue(), LWA_ALPHA);
  else
    SetWindowLongW(wnd, GWL_EXSTYLE, GetWindowLongW(wnd, GWL_EXSTYLE) & ~LONG(WS_EX_LAYERED));
  // The picture passes to the hide timer through Release, and the fade starts from full opacity.
  StartHideAnimation(cover, pic.Release(), sm->AnimEffects.FormHide.Time, wnd, sm->AnimEffects.FormHide.Mode, 255);
}

// Unlike AnimHideForm, this does not hide the window itself; it only plays the cover over it.
void AnimHideWindow(HWND wnd, uint16_t time, TacAnimType mode) {
  FreeAllGlows(true);
  if (!SkinPlatform().LayeredWindows() || FadeSteps(time) <= 0) return;
  TAnimatingScope animating;
  TacPicture pic;
  if (HWND cover = CoverWithPicture(wnd, pic)) StartHideAnimation(cover, pic.Release(), time, wnd, mode, 255);
}

// Wraps the framework's own showing change, callOld. It returns true only when a show animation
// was set up and callOld ran here. On a false return callOld is not called, and the hide path only
// starts the cover.
bool AnimateShowingChange(TsSkinProvider* provider, const std::function<void()>& callOld) {
  TCustomForm* form = provider->Form();
  TsSkinManager* sm = provider->SkinData() ? provider->SkinData()->SkinManager() : nullptr;
  if (!sm || !provider->AllowAnimation || !form->HandleAllocated() || form->Parent() ||
      !SkinPlatform().LayeredWindows())
    return false;
  const HWND wnd = form->Handle();
  if (!form->Showing()) {
    const TacFormAnimation& a = sm->AnimEffects.FormHide;
    // Hiding needs the form still visible, so that its picture can be taken.
    if (a.Active && FadeSteps(a.Time) > 0 && IsWindowVisible(wnd)) AnimHideForm(provider);
    return false;
  }
  const TacFormAnimation& a = sm->AnimEffects.FormShow;
  if (!a.Active || FadeSteps(a.Time) <= 0 || IsWindowVisible(wnd)) return false;
  const uint8_t blend = form->AlphaBlend() ? form->AlphaBlendValue() : 255;
  // The form is made fully transparent when alpha-blended, or nearly so otherwise, while the
  // framework shows it. The cover then shows its picture.
  SetLayeredAlpha(wnd, form->AlphaBlend() ? 0 : 1);
  // The animation plays once the framework has shown the form and before
  // OnShow runs: OnShow may open a modal dialog over the visible form.
  bool pending = true;
  // play runs at most once: from the wrapped OnShow or, failing that, after callOld. Redraw is
  // turned off on a visible form, and UndoShowState turns it back on.
  auto play = [&] {
    if (!pending) return;
    pending = false;
    if (GetWindowLongW(wnd, GWL_STYLE) & WS_VISIBLE) SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
    AnimShowForm(provider, a.Time, blend, a.Mode);
  };
  const TNotifyEvent saved = form->OnShow;
  // The handler captures locals by reference and is valid only during this call, so OnShow is
  // restored on both the normal and the exception paths.
  form->OnShow = [&](TObject* sender) {
    play();
    if (saved) saved(sender);
  };
  try {
    callOld();
  } catch (...) {
    form->OnShow = saved;
    if (pending) UndoShowState(form, blend);
    throw;
  }
  form->OnShow = saved;
  play();  // a form that shows without OnShow
  return true;
}
