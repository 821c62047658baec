#pragma once
// The skinned colour dialog form and the skinned path of TsColorDialog::Execute.
// The form shows what its windowless model (TacColorDialogModel) describes and
// forwards every click, drag and typed change to it.
#include "colordialog/acColorSwatch.h"
#include "colordialog/sColorDialogModel.h"
#include "colordialog/sDialogs.h"
#include "controls/sBitBtnWin.h"
#include "controls/sCurrEditWin.h"
#include "controls/sLabelWin.h"
#include "controls/sPanelWin.h"
#include "controls/sSpeedButtonWin.h"
#include "frames/sSkinProvider.h"
#include "framework/ExtCtrls.h"
#include "framework/Forms.h"

#include <memory>

// The screen picker's button: a flat speed button whose glyph is the
// eyedropper (16 x 15, magenta transparent), painted into its cache.
class TacEyedropperButton : public TsSpeedButton {
public:
  explicit TacEyedropperButton(TComponent* owner);
  const char* ClassName() const override { return "TsSpeedButton"; }
  static constexpr int GlyphWidth = 16, GlyphHeight = 15;
  // The glyph's pixels as TColor, magenta where transparent.
  static TColor GlyphPixel(int x, int y);
};

// A framed swatch: Brush holds the colour, Alpha its opacity; a
// translucent colour shows over the checkerboard.
class TacColorShape : public TShape {
public:
  using TShape::TShape;
  uint8_t Alpha() const { return FAlpha; }
  void SetColor(TCssColor color);

protected:
  void Paint() override;

private:
  uint8_t FAlpha = 255;
};

// String table entries of the dialog's captions.
enum TacColorDialogString {
  sHexLabel = 58951, sDecimalLabel, sBlueLabel, sGreenLabel, sRedLabel, sDialogCaption, sAdditionalColors,
  sMainPalette, sDefineColors, sAddToCustom,
  sHelpButton = 58990, sCancelButton, sOkButton
};
// The entry from the program's string table, or `fallback` when it has none.
String LoadLngString(int id, const char* fallback);

class TsColorDialogForm : public TForm, public TColorDialogView {
public:
  explicit TsColorDialogForm(TComponent* owner);
  ~TsColorDialogForm() override;
  const char* ClassName() const override { return "TsColorDialogForm"; }

  // Under the colour field: the selected colour's column and the H/S/B and
  // R/G/B columns in rows of RowPitch; below them the opacity row, then the
  // contrast band (the Against colour with the swap and fix buttons, the
  // WCAG and APCA fields), and the bottom row of buttons.
  static constexpr int LowerLeft = 234, LowerRight = 527, FirstRowTop = 276, RowPitch = 24;
  static constexpr int EditHeight = 19, ButtonHeight = 25, Gap = 4;
  static constexpr int AlphaRowTop = FirstRowTop + 3 * RowPitch;
  static constexpr int AgainstRowTop = AlphaRowTop + RowPitch + 2;
  static constexpr int WcagRowTop = AgainstRowTop + ButtonHeight + Gap;
  static constexpr int ApcaRowTop = WcagRowTop + EditHeight + Gap;
  static constexpr int ButtonRowTop = ApcaRowTop + EditHeight - ButtonHeight;
  static constexpr int DesignClientWidth = 532, DesignClientHeight = ButtonRowTop + ButtonHeight + 8;
  static constexpr int NarrowWidth = 235, FullWidth = 541, FixedHeight = DesignClientHeight + 31;

  TsLabel *sLabel1, *sLabel2, *sLabel4, *sLabel5, *sLabel6;
  TsLabel* sLabel7;  // "%" after the opacity field
  TacEyedropperButton* sSpeedButton1;
  TsBitBtn *sBitBtn1, *sBitBtn2, *sBitBtn3, *sBitBtn4, *sBitBtn5;
  TsSkinProvider* sSkinProvider1 = nullptr;
  TsPanel *ColorPanel, *GradPanel;
  // The opacity bar: the colour from transparent to opaque.
  TsPanel* AlphaPanel;
  TacColorShape* SelectedPanel;
  TsCurrencyEdit *sHEdit, *sSEdit, *sVEdit, *sREdit, *sGEdit, *sBEdit, *sEditDecimal;
  TsCurrencyEdit* sAEdit;  // opacity in percent
  // RRGGBB (RRGGBBAA when translucent), or any CSS colour text.
  TsMaskEdit* sEditHex;
  // The colour the contrast is measured against (the background), as text
  // and as a swatch; the button exchanges it with the chosen colour.
  TsEdit* sEditAgainst;
  TacColorShape* AgainstPanel;
  TsBitBtn* sSwapButton;
  // Move the colour to the nearest of its hue that passes WCAG AA or AAA.
  TsBitBtn *sFixAAButton, *sFixAAAButton;
  // Read-only: the WCAG 2 ratio and the levels it passes, and APCA's Lc
  // and the use it is good for.
  TsEdit* sEditContrast;
  TsEdit* sEditApca;
  TsColorsPanel *MainPal, *AddPal;
  TBitmap32 ExtBmp;  // the rendered colour field

  // The dialog that opened the form (its Color, HelpContext, OnShow).
  TsColorDialog* OwnerDialog() const { return FOwnerDialog; }
  void SetOwnerDialog(TsColorDialog* dialog) { FOwnerDialog = dialog; }
  TacColorDialogModel& Model() { return *FModel; }
  TColor SelectedColor() const { return FModel->SelectedColor(); }
  // The colour the dialog opened with: the Against colour until one is set.
  TColor OpenedColor() const { return FOpenedColor; }
  // The text field that shows `field`.
  TsEdit* FieldEdit(TColorEditField field) const { return FEdits[int(field)]; }

  void SetCurrentColor(TColor c) { FModel->SetCurrentColor(c); }
  void InitLngCaptions();
  // Ends any drag on the field or bar: cursor confinement and capture go.
  void ReleaseDrag();

  // Event handlers.
  void FormCreate(TObject* sender);
  void FormShow(TObject* sender);
  void FormDestroy(TObject* sender);
  void FormPaint(TObject* sender);
  void FormMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void FormMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void FormMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void ColorPanelPaint(TObject* sender, TCanvas* canvas);
  void ColorPanelMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void ColorPanelMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void ColorPanelMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void GradPanelPaint(TObject* sender, TCanvas* canvas);
  void GradPanelMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void GradPanelMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void GradPanelMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void sHEditChange(TObject* sender);
  void sREditChange(TObject* sender);
  void sEditHexChange(TObject* sender);
  void sEditDecimalChange(TObject* sender);
  void sEditAgainstChange(TObject* sender);
  void AlphaPanelPaint(TObject* sender, TCanvas* canvas);
  void AlphaPanelMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void AlphaPanelMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void AlphaPanelMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void sSwapButtonClick(TObject* sender);
  void sFixButtonClick(TObject* sender);
  void MainPalChange(TObject* sender);
  void MainPalDblClick(TObject* sender);
  void AddPalDblClick(TObject* sender);
  void sSpeedButton1Click(TObject* sender);
  void sBitBtn1Click(TObject* sender);
  void sBitBtn2Click(TObject* sender);
  void sBitBtn3Click(TObject* sender);
  void sBitBtn4Click(TObject* sender);
  void sBitBtn5Click(TObject* sender);

  void WndProc(TMessage& message) override;
  // The brightness bar in client coordinates, at the dialog's scale.
  TRect BarRect() const;
  // ExtBmp at the colour field's size.
  void UpdateFieldPicture();

  // TColorDialogView
  void ShowFieldText(TColorEditField field, const String& text) override;
  void ShowSelectedColor(TCssColor c) override;
  void ShowContrast(const TContrastShown& shown) override;
  void RepaintBar() override;
  void EraseBarArrow() override;
  void RedrawMarkerArea() override;
  void RepaintField() override;

private:
  TsCurrencyEdit* NumberEdit(int left, int top, const char* label, int tabOrder);
  TsBitBtn* Button(int left, int top, int width, const String& caption, int tabOrder);
  TsLabel* Label(int left, int top, int width, int height, const String& caption);
  TsPanel* PickPanel(int left, int top, int width, int tabOrder);
  TsColorsPanel* Palette(int top, int height, int cols, int rows, int tabOrder);
  void FieldChange(TColorEditField field);
  // The user left a colour text field: its text is read as finished.
  void FieldExit(TColorEditField field);
  // OK: the colour text field being typed in is read as finished first;
  // false when its text is no colour (the dialog stays, the text selected).
  bool FinishTyping();
  // A whole colour text pasted into a colour text field replaces what it
  // holds; false leaves the paste to the edit.
  bool PasteCssColor(TsEdit* field);
  // The hex and Against fields: free text, read as colour text.
  TsMaskEdit* ColorTextEdit(int left, int top, int width, const char* label, TColorEditField field);
  // The hint of the swap button.
  void AddHint(TWinControl* control, const wchar_t* text);
  void FitLabels();
  void ConfineCursorTo(TControl* control);
  // Watches a window for the loss of the mouse capture during a drag.
  void WatchCapture(TControl* control);
  // Turns on the panel's focus frame (the field, the bar, a palette without
  // a selected cell) and lets the arrow keys move a palette's selection.
  void ShowFocusOf(TsPanel* panel);
  // An arrow key moves the selected cell (the first cell when none is); true
  // when the key was an arrow.
  bool MovePaletteSelection(TsColorsPanel& palette, WORD key);

  std::unique_ptr<TacColorDialogModel> FModel;
  TsEdit* FEdits[ColorEditFieldCount] = {};
  TsColorDialog* FOwnerDialog = nullptr;
  TColor FOpenedColor = clWhite;
  bool FCursorClipped = false;
  bool FReleasing = false;
  bool FAlphaDragging = false;
  bool FPasting = false;  // a colour text is being pasted into its field
  HWND FHints = nullptr;  // tooltip window, destroyed with the form's window
};

// The form of the skinned dialog that is open, or nullptr (one at a time).
extern TsColorDialogForm* acColorDialogForm;
// Called with the form right before it is shown modally: tests and the
// skinned-forms layer use it. Empty by default.
extern std::function<void(TsColorDialogForm&)> OnColorDialogFormShowing;

// Execute's skinned path: runs the form modally and carries Color,
// CustomColors and MainColors in and out; true when the user confirmed.
bool RunSkinnedColorDialog(TsColorDialog& dialog);
// Makes TsColorDialog::Execute take the skinned path when a default skin
// manager exists (the program calls it once at start).
void InstallSkinnedColorDialog();
