// The minimise and restore animation of skinned forms: the system's own
// animation is switched off around the command and a picture of the form
// flies to the task bar, shrinking and fading out; restoring plays the
// same movement back.
#pragma once
#include "frames/acAnimation.h"
#include "frames/acMinAnimMath.h"

#include <windows.h>

#include <functional>

class TsSkinProvider;

// Provider state bits of the animation.
constexpr int acFS_MINIMIZING = 0x100;  // a minimising run started (cleared when it ends)
constexpr int acFS_RESTORING = 0x400;   // a restoring run is pending

// The system-parameter call the switch below goes through (the system's
// SystemParametersInfoW unless replaced; tests watch the setting with it).
using TacSystemParametersFunc = BOOL(WINAPI*)(UINT action, UINT param, PVOID value, UINT winIni);
extern TacSystemParametersFunc acSystemParametersInfo;

// Switches the system's minimise and restore animation off for its
// lifetime and puts the setting back on every path. Never written to the
// user's profile.
class TacSysAnimationOff {
public:
  TacSysAnimationOff();
  ~TacSysAnimationOff();
  TacSysAnimationOff(const TacSysAnimationOff&) = delete;
  TacSysAnimationOff& operator=(const TacSysAnimationOff&) = delete;

private:
  ANIMATIONINFO FSaved{};
  bool FChanged = false;
};

// One step a run puts on the screen (for tests and timing).
struct TacMinFrame {
  bool Minimizing = true;
  HWND Picture = nullptr;
  HWND Form = nullptr;
  int Index = 0;          // 0 .. StepCount of this run
  uint8_t Opacity = 0;
  TRect Current;          // the picture's rectangle on the screen
  bool Last = false;      // the run ended with this step
};
extern std::function<void(const TacMinFrame&)> acOnMinFrame;

// The provider's animation timer (kept in its FormTimer).
class TacMinTimer : public TacThreadedTimer, public TacMinAnimData {
public:
  explicit TacMinTimer(TsSkinProvider* provider);
  ~TacMinTimer() override;

  void InitData();
  // The target and the movement toward it.
  void UpdateDstRect();
  // The task bar's edge across from the form's centre, or the origin without
  // a shown task bar. The button itself is not looked up: its list belongs to
  // another process.
  TRect GetRectTo();

  HWND AnimForm = nullptr;
  unsigned TBPosition = acTBBottom;
  TsSkinProvider* sp = nullptr;
  HWND FormHandle = nullptr;
  bool AlphaFormWasCreated = false;
  bool HasSavedImage() const { return FSavedImage.Get() != nullptr; }
  // Takes the form's current picture.
  bool TakeSavedImage();
  // A fresh, hidden picture window; a previous one of ours goes first.
  bool MakeAnimForm();
  // A new run counts its steps from the start.
  void StartRun() { FStepIndex = 0; }
  // The form's window invisible (layered at opacity 0) while the picture flies.
  void HideForm();
  // The form's own opacity again.
  void ShowFormAgain();

protected:
  void TimeHandler() override;

private:
  void ShowFrame();
  void EndMinimize();
  void EndRestore();
  // The picture window went away in the middle of a run: the form is shown as it is.
  void PictureLost();
  void Notify(bool last);
  void FreeAnimForm();

  TBitmapHandle FSavedImage;
  int FSavedWidth = 0, FSavedHeight = 0;
  TBitmapHandle FAlphaBmp;
  uint32_t* FAlphaBits = nullptr;
  int FAlphaWidth = 0, FAlphaHeight = 0;
  int FStepIndex = 0;
  bool FInStep = false;
  bool FInitialized = false;
  bool FFormHidden = false;
};

// Before the minimise command goes on: starts the minimising run.
void StartMinimizing(TsSkinProvider* sp);
// Before the restore command goes on: starts the restoring run; false when
// none was started.
bool StartRestoring(TsSkinProvider* sp);
// What a window command of the provider's form starts. The main form's
// commands go the application's way (MinAnimApplication).
enum class TacMinAnimRun { None, Minimize, Restore, Application };
TacMinAnimRun MinAnimTrigger(TsSkinProvider* sp, unsigned cmd);
// A position change of the provider's form (already passed on) that
// minimised it by other means starts the minimising run.
void MinAnimPosChanging(TsSkinProvider* sp, const WINDOWPOS& pos);
// The application hook's part for the main form (acHooks' slot): the
// application's minimise or restore command. True when it was carried out.
bool MinAnimApplication(bool restore);
