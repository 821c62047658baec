/*
 * Tracks which caption button is hot or held down and turns pointer events into button looks and
 * window commands for its owner. Move, Press, Release, DoubleClick, RightRelease, Leave,
 * CaptureLost and IconTimeout all read and change the shared FHot and FPress. Show writes a
 * button's State (0 plain, 1 hot, 2 pressed) and tells the owner only when the state really
 * changes. A press holds the pointer until Release or CaptureLost gives it back, and a click on
 * the icon stays pending until IconTimeout or a double click settles it.
 */
#include "frames/acCaptionModel.h"

bool TacCaptionModel::IsButton(int code) {
  return code == acHTMINBUTTON || code == acHTMAXBUTTON || code == acHTCLOSE || code == acHTHELP ||
         IsUserButton(code);
}

TacCaptionCommand TacCaptionModel::ClickOf(int code) {
  switch (code) {
    case acHTMINBUTTON: return TacCaptionCommand::Minimize;
    case acHTMAXBUTTON: return TacCaptionCommand::Maximize;
    case acHTCLOSE: return TacCaptionCommand::Close;
    case acHTHELP: return TacCaptionCommand::Help;
    // Any other code maps to UserUp. Release only gets here with a code Press accepted, so in
    // practice this is a user button.
    default: return TacCaptionCommand::UserUp;
  }
}

void TacCaptionModel::Show(int code, int state, bool repaint) {
  TsCaptionButton* b = FOwner.CaptionButton(code);
  // No record, or the state is already set: the owner is not told, so repeated moves over one
  // button cost nothing.
  if (!b || b->State == state) return;
  b->State = state;
  FOwner.CaptionButtonChanged(code, repaint);
}

void TacCaptionModel::SetHot(int code, bool repaint) {
  if (code == FHot) return;
  // An FHot of 0 or -1 names no button, so only a positive code has a look to undo.
  if (FHot > 0) Show(FHot, 0, repaint);
  FHot = code;
  // While a button is held, the new code is only recorded and the held button keeps its look.
  // Codes 0 and -1 show nothing.
  if (FPress != TPress::Button && code >= 1) Show(code, 1, repaint);
}

bool TacCaptionModel::Move(int code) {
  if (FPress == TPress::Button) {
    // The pressed look only while the pointer stays over the held button.
    Show(FHot, code == FHot ? 2 : 0, true);
    return true;
  }
  // A non-button code, such as the title, clears the hot button, and the false result leaves the
  // move to the caller.
  SetHot(IsButton(code) ? code : 0);
  return IsButton(code);
}

bool TacCaptionModel::Press(int code) {
  if (code == acHTSYSMENU) {
    // The menu waits a moment: a second click on the icon closes instead.
    SetHot(0);
    FPress = TPress::Icon;
    FOwner.WaitForSecondClick(true);
    return true;
  }
  if (!IsButton(code)) {
    SetHot(0);
    return false;
  }
  // A missing or disabled button still swallows the press (true), but nothing becomes hot or held.
  if (!FOwner.CaptionButton(code) || !FOwner.CaptionButtonEnabled(code)) {
    SetHot(0);  // refused: nothing hot, nothing held
    return true;
  }
  // Another hot button loses its look before this one becomes the held one.
  if (FHot != code && FHot > 0) Show(FHot, 0, true);
  FHot = code;
  FPress = TPress::Button;
  Show(code, 2, true);
  FOwner.HoldCaptionPointer(true);
  // A user button gets UserDown here as well as UserUp on a release over itself.
  if (IsUserButton(code)) FOwner.CaptionCommand(TacCaptionCommand::UserDown, code);
  return true;
}

bool TacCaptionModel::Release(int code) {
  if (FPress != TPress::Button) {
    SetHot(0);
    return false;
  }
  // While a button is held, FHot holds its code, so it is saved before the state is cleared.
  const int pressed = FHot;
  FPress = TPress::None;
  FHot = 0;
  FOwner.HoldCaptionPointer(false);
  Show(pressed, 0, true);
  // A release away from the button, or over a button that vanished or was disabled while held,
  // ends the press without a command but still reports true.
  if (code != pressed || !FOwner.CaptionButton(pressed) || !FOwner.CaptionButtonEnabled(pressed)) return true;
  // The last thing done: the command may free the window and this model.
  FOwner.CaptionCommand(ClickOf(pressed), pressed);
  return true;
}

bool TacCaptionModel::DoubleClick(int code) {
  if (IsButton(code)) return Press(code);  // a quick second click is a press of its own
  if (code == acHTCAPTION) {
    FOwner.CaptionCommand(TacCaptionCommand::TitleDoubleClick, code);
    return true;
  }
  if (code != acHTSYSMENU) return false;
  // A pending single click on the icon is dropped, so IconTimeout will not open the menu.
  if (FPress == TPress::Icon) FPress = TPress::None;  // no menu after all
  FOwner.WaitForSecondClick(false);
  FOwner.CaptionCommand(TacCaptionCommand::IconDoubleClick, code);
  return true;
}

bool TacCaptionModel::RightRelease(int code) {
  if (!TakesRightPress(code)) return false;
  SetHot(0);
  if (FPress == TPress::Icon) {
    FPress = TPress::None;
    FOwner.WaitForSecondClick(false);
  }
  return true;
}

void TacCaptionModel::Leave() {
  // -1 marks that the pointer left; a held button keeps FHot so Release can still match it.
  if (FPress != TPress::Button) SetHot(-1);
}

void TacCaptionModel::CaptureLost() {
  if (FPress != TPress::Button) return;
  FPress = TPress::None;
  const int pressed = FHot;
  FHot = 0;
  Show(pressed, 0, true);
}

void TacCaptionModel::IconTimeout() {
  // The wait is stopped in every case, but the menu opens only if the icon press is still pending.
  FOwner.WaitForSecondClick(false);
  if (FPress != TPress::Icon) return;
  FPress = TPress::None;
  FOwner.CaptionCommand(TacCaptionCommand::SystemMenu, acHTSYSMENU);
}

void TacCaptionModel::ForgetUserButtons() {
  // Only a user button is forgotten. No Show is called, so the old button record is not touched.
  if (!IsUserButton(FHot)) return;
  if (FPress == TPress::Button) {
    FPress = TPress::None;
    FOwner.HoldCaptionPointer(false);
  }
  FHot = 0;
}
