// The caption buttons' input, window-free: which button is hot or held
// down, and what a move, a press, a release, a double click, a lost capture
// and the icon's click timer do to them. A form's provider and a system
// dialog's adapter each own one model (the extended border feeds its
// owner's); they turn window messages into its calls and carry out what it
// asks through TacCaptionOwner.
#pragma once
#include "frames/sFrameLayout.h"

// What a click on the caption asks of the window.
enum class TacCaptionCommand {
  Minimize,          // the minimise button clicked (a minimised window restores)
  Maximize,          // the maximise button clicked (a maximised window restores)
  Close,             // the close button clicked
  Help,              // the help button clicked
  UserDown,          // a user button pressed
  UserUp,            // a user button released over itself
  TitleDoubleClick,  // maximise or restore, by the window's rules
  IconDoubleClick,   // close
  SystemMenu,        // the icon clicked once and no second click followed
};

// What the model needs from the window it serves.
class TacCaptionOwner {
public:
  // The record of a caption button (8, 9, 20, 21, 1000 + n); nil for others.
  virtual TsCaptionButton* CaptionButton(int code) = 0;
  // Whether the button's action may run now: a disabled one is not pressed,
  // nor clicked when it became disabled while held down.
  virtual bool CaptionButtonEnabled(int code) = 0;
  // The button's State changed. repaint: draw it now; otherwise only what
  // hangs on the state follows (its glow, its hint) and a frame paint comes.
  virtual void CaptionButtonChanged(int code, bool repaint) = 0;
  // Carried out at once; may free the window and the model with it.
  virtual void CaptionCommand(TacCaptionCommand command, int code) = 0;
  // Holds the pointer for a button held down, or gives it back.
  virtual void HoldCaptionPointer(bool hold) = 0;
  // Starts (or stops) the wait for a second click on the icon; the model's
  // IconTimeout is called when it is over.
  virtual void WaitForSecondClick(bool wait) = 0;

protected:
  ~TacCaptionOwner() = default;
};

class TacCaptionModel {
public:
  explicit TacCaptionModel(TacCaptionOwner& owner) : FOwner(owner) {}
  TacCaptionModel(const TacCaptionModel&) = delete;
  TacCaptionModel& operator=(const TacCaptionModel&) = delete;

  // Minimise, maximise, close, help and the user buttons (1000..1100).
  static bool IsButton(int code);
  static bool IsUserButton(int code) { return code >= acHTUDBTN && code <= acHTUDBTN + 100; }

  // The hot or held button's code; 0 none, -1 once the pointer left.
  int Hot() const { return FHot; }
  // A button is held down (the pointer held for it).
  bool Pressed() const { return FPress == TPress::Button; }
  // The icon was clicked and the second click is awaited.
  bool IconWaiting() const { return FPress == TPress::Icon; }

  // Makes code the hot button (0 or -1: none). Held down, the button only
  // loses its look.
  void SetHot(int code, bool repaint = true);
  // The pointer over code (a non-client move, or a move while a button is
  // held). True when the move was the caption's.
  bool Move(int code);
  // The left button down over code. True when the caption took it.
  bool Press(int code);
  // The left button up over code. True when a held button took it.
  bool Release(int code);
  // A double click over code: a button is pressed again, the title and the
  // icon ask their commands. True when the caption took it.
  bool DoubleClick(int code);
  // A right button down over code is the caption's (no menu of the system).
  static bool TakesRightPress(int code) { return code == acHTCAPTION || code == acHTSYSMENU; }
  // A right button up over code: true when the system menu drops at the pointer.
  bool RightRelease(int code);
  // The pointer left the window. A held button keeps its press.
  void Leave();
  // The held pointer was taken away: the press ends without a click.
  void CaptureLost();
  // The wait for a second click on the icon is over.
  void IconTimeout();
  // The user buttons were remade: the hot or held one is forgotten.
  void ForgetUserButtons();

private:
  enum class TPress { None, Button, Icon };
  // Sets a button's state and tells the owner when it changed.
  void Show(int code, int state, bool repaint);
  static TacCaptionCommand ClickOf(int code);

  TacCaptionOwner& FOwner;
  int FHot = 0;
  TPress FPress = TPress::None;
};
