/*
 * Runs the colour dialog either through the framework's system chooser or through a runner that
 * the skinned form installs, and passes the form's screen picks and custom-colour changes on to
 * the component's events. The main palette list is owned here and lives as long as the component.
 */
#include "colordialog/sDialogs.h"

#include "colordialog/sSkinHook.h"

TsColorDialog::TsColorDialog(TComponent* owner) : TColorDialog(owner), FMainColors(new TStringList) {
  SetOptions({cdFullOpen});
}

TsColorDialog::~TsColorDialog() { delete FMainColors; }

void TsColorDialog::SetMainColors(const TStrings* value) {
  // Passing the owned list itself leaves it as it is.
  if (value == FMainColors) return;
  if (value)
    FMainColors->Assign(value);
  else
    FMainColors->Clear();
}

void TsColorDialog::ScreenPicked(TColor color) {
  if (OnScreenPick) OnScreenPick(color);
}

void TsColorDialog::CustomColorsChanged(const TStrings& colors) {
  // The custom colours are stored before the event fires, so a handler reading CustomColors sees
  // the new ones.
  SetCustomColors(&colors);
  if (OnCustomColorsChange) OnCustomColorsChange(this);
}

void TsColorDialog::DoShow() { TColorDialog::DoShow(); }

void TsColorDialog::DoClose() { TColorDialog::DoClose(); }

bool RunSystemColorChooser(TsColorDialog& dialog) {
  // The qualified call skips the override, so Execute is not entered again.
  if (!dialog.TColorDialog::Execute()) return false;
  // The system chooser has no opacity, so a confirmed choice is opaque.
  dialog.SetAlpha(255);
  return true;
}

TSkinnedColorDialogRunner SkinnedColorDialogRunner = RunSystemColorChooser;

bool TsColorDialog::Execute() {
  if (FStandardDlg || !DefaultSkinManagerPresent() || !SkinnedColorDialogRunner) return RunSystemColorChooser(*this);
  TSkinnedColorDialogRunner runner = SkinnedColorDialogRunner;  // may be replaced while it runs
  return runner(*this);
}
