#pragma once
// The colour dialog component: the framework's colour dialog plus a main
// palette and the choice between the system chooser and the skinned dialog.
#include "colordialog/sCssColor.h"
#include "framework/Dialogs.h"

#include <functional>
#include <optional>

class TsColorDialog : public TColorDialog {
public:
  explicit TsColorDialog(TComponent* owner);
  ~TsColorDialog() override;

  // True when the user confirmed; Color (and Alpha) then hold the choice,
  // else they are unchanged. The system chooser gives opaque colours.
  bool Execute() override;

  // The opacity of Color, 255 opaque.
  uint8_t Alpha() const { return FAlpha; }
  void SetAlpha(uint8_t value) { FAlpha = value; }
  // The colour the contrast is measured against; none: the colour the
  // dialog opens with. Set back when the user chose one, however the
  // dialog ended.
  const std::optional<TCssColor>& Against() const { return FAgainst; }
  void SetAgainst(const std::optional<TCssColor>& value) { FAgainst = value; }

  // Palette words ("8080FF", red first) for the main palette; owned.
  TStrings* MainColors() const { return FMainColors; }
  // Copies the given list; nullptr empties it.
  void SetMainColors(const TStrings* value);
  bool StandardDlg() const { return FStandardDlg; }
  void SetStandardDlg(bool value) { FStandardDlg = value; }

  // While the dialog is open: a colour taken from the screen (the dialog
  // stays open), and the custom colours changed (CustomColors holds them).
  std::function<void(TColor)> OnScreenPick;
  TNotifyEvent OnCustomColorsChange;
  // The dialog's form reports those two here.
  void ScreenPicked(TColor color);
  void CustomColorsChanged(const TStrings& colors);

protected:
  void DoShow() override;
  void DoClose() override;

private:
  TStringList* FMainColors;
  bool FStandardDlg = false;
  uint8_t FAlpha = 255;
  std::optional<TCssColor> FAgainst;
};

// Runs a colour dialog's skinned form; true when the user confirmed (Color then
// holds the choice, else it is unchanged).
using TSkinnedColorDialogRunner = std::function<bool(TsColorDialog& dialog)>;
// The system chooser, as Execute runs it without a default skin manager.
bool RunSystemColorChooser(TsColorDialog& dialog);
// What Execute runs when a default skin manager is present and StandardDlg is
// off. The skinned dialog form installs itself here; until then (and when
// empty) the system chooser.
extern TSkinnedColorDialogRunner SkinnedColorDialogRunner;
