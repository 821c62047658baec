// The fade of one caption button: a layered window over the button shows
// the picture that was on screen mixed, step by step of a 12 ms timer, with
// the picture of the new state. Each frame is mixed here and shown opaque,
// so the fade looks the same with or without a compositing desktop.
#pragma once
#include "framework/ExtCtrls.h"
#include "framework/Graphics.h"
#include "framework/core/Bitmap32.h"

#include <memory>

#include <windows.h>

class TacCaptionButtons;
struct TsCaptionButton;

class TacSBAnimation : public TComponent {
public:
  // Fades button, drawn in host's layout, cache and window.
  TacSBAnimation(TacCaptionButtons* host, TsCaptionButton* button);
  ~TacSBAnimation() override;

  TsCaptionButton* PBtnData;
  HWND FormHandle = nullptr;
  int CurrentLevel = 0;
  int CurrentState = -1;  // -1: nothing shown
  int MaxIterations = 10;
  HWND AForm = nullptr;           // the layered window
  std::unique_ptr<TBitmap> ABmp;  // the frame it shows
  int LastAlpha = 0;              // the new picture's share (0..255) in the frame last shown

  // Alpha per level; never divides by zero (zero or one iteration: 255).
  int Step() const { return MaxIterations > 1 ? 255 / MaxIterations : 255; }
  void StartAnimation(int newState);
  void OnAnimTimer();
  // The picture is shown (fading or at full alpha).
  bool Running() const { return CurrentState >= 0; }
  bool TimerActive() const { return FTimer && FTimer->Enabled(); }
  // At full alpha: the pointer left the button, so the form hears WM_MOUSELEAVE.
  void CheckMouseLeave();

private:
  // The button as the cache shows it under a fade (its normal picture).
  void TakeBase(TBitmap32& out);
  // The title ground under the button with the state picture of the image
  // the layout chose (a restore image on a minimised form's button).
  void MakeImg(int state);
  // Shows FFrom mixed with FTo, the latter's share being alpha.
  void UpdateForm(int alpha);
  void Finish();
  // The button names its fade only while a picture is shown.
  void Sync();
  void StartTimer();
  void StopTimer();
  TacCaptionButtons* FHost;
  TTimer* FTimer = nullptr;
  TBitmap32 FFrom;  // the picture on screen when the change began
  TBitmap32 FTo;    // the picture the fade ends at
  bool FCounted = false;  // counted among the running fades (not while only watching the pointer)
};

// Stops and frees a button's animation (nil stays nil).
void FreeAnimation(TacSBAnimation*& timer);
// Pumps messages until no caption-button fade is running, at most maxMilliseconds.
void WaitForButtonFades(unsigned maxMilliseconds = 1000);
// Fades running now (for tests and the bounded wait).
int RunningButtonFades();
