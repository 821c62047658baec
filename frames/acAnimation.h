// Show and hide animations of skinned forms: a layered cover window holds the
// form's finished picture, so the user never sees a half-painted form, and
// with a time of 12 ms or more fades (and, in atAero, zooms) it in or out.
// The timer and the picture window also serve later window animations.
#pragma once
#include "framework/ExtCtrls.h"
#include "skin/sSkinManager.h"

#include <cstdint>
#include <functional>

#include <windows.h>

class TsSkinProvider;

// A component around one framework timer: it ticks only while Enabled,
// Interval is not 0 and OnTimer is set, and never re-enters a handler that
// pumps messages.
class TacThreadedTimer : public TComponent {
public:
  explicit TacThreadedTimer(TComponent* owner);
  // A disabled timer for owner; with changeEvent its ticks go to TimeHandler.
  TacThreadedTimer(TComponent* owner, TObject* ownerObject, bool changeEvent);
  ~TacThreadedTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned value);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent value);
  int ThreadPriority = 0;  // stored only: the ticks come through the message loop
  // Makes the inner timer anew (its next tick a whole interval away).
  void Reset();
  bool Executing = false;
  bool InHandler = false;

protected:
  virtual void TimeHandler() {}
  TObject* FOwner = nullptr;

private:
  void Update();
  void Tick();
  TTimer* FTimerThread = nullptr;
  bool FEnabled = true;
  unsigned FInterval = 1000;
  TNotifyEvent FOnTimer;
};

// One frame a show or hide animation puts on the screen (for tests and
// timing: acOnAnimFrame sees each one just after it is shown).
struct TacAnimFrame {
  bool Showing = true;  // a show animation, else a hide animation
  HWND Cover = nullptr;
  HWND Form = nullptr;
  int Index = 0;        // 0 .. StepCount
  int StepCount = 0;
  uint8_t Opacity = 0;
  TRect Picture;        // where the picture lies inside the cover
};
extern std::function<void(const TacAnimFrame&)> acOnAnimFrame;

// Opacity of hide step i (0 .. n): B - (i + 1) B / n rounded half to even, never below 0.
uint8_t HideOpacity(int i, int n, uint8_t blend);
// The atAero picture rectangle of hide step i: full size at the first step,
// shrunk toward the centre by an eighth on every side at the last.
TRect HideAeroRect(int i, int n, int width, int height);

// Shows the provider's form through a cover holding its finished picture;
// animated when time is 12 ms or more. The form must be shown already, at
// constant opacity 1 (blend 255) or at alpha-blend value 0 (blend: its own).
void AnimShowForm(TsSkinProvider* provider, uint16_t time, uint8_t blendValue, TacAnimType mode);
// The form is about to be hidden: its picture goes on in a cover that the
// hide animation fades out after the form is gone.
void AnimHideForm(TsSkinProvider* provider);
// The same for any window (a system dialog): leaveShowState makes it visible
// and as layered as it was before; false when nothing was played (it has
// run then too).
bool AnimShowWindow(HWND wnd, uint16_t time, uint8_t blendValue, TacAnimType mode,
                    const std::function<void()>& leaveShowState);
// A window the caller is hiding now: its picture goes on in a cover that
// fades out (nothing below 12 ms).
void AnimHideWindow(HWND wnd, uint16_t time, TacAnimType mode);
// Fades or shrinks a picture in cover after its window is hidden; takes
// cover and picture (both freed at once when time is below 12 ms).
void StartHideAnimation(HWND cover, HBITMAP picture, uint16_t time, HWND parentWnd, TacAnimType animType,
                        uint8_t blendValue);
// The provider's part in a change of its form's showing: plays the show
// animation between the form's appearing and its OnShow, or starts the hide
// animation before the form goes. True when it passed the change on itself.
bool AnimateShowingChange(TsSkinProvider* provider, const std::function<void()>& callOld);
// True while the shared hide timer still shows a picture.
bool HideAnimationRunning();
// Ends a running hide animation at once (its end event included).
void StopHideAnimation();
