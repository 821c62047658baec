#pragma once
// The colour dialog's state without its window: what every view shows, and
// how a click, a drag or a typed value changes it. The dialog form forwards
// its events here and paints what the model describes; the model calls the
// view back while it writes, so that the form's change events can tell the
// dialog's own writes from the user's (Updating is set during them).
#include <algorithm>
#include <memory>
#include <optional>

#include "colordialog/sColorField.h"
#include "colordialog/sCssColor.h"
#include "colormodel/sColorGrid.h"
#include "colormodel/sColorUtils.h"

// The dialog's text fields: the colour's (Alpha in percent) and the colour
// the contrast is measured against.
enum class TColorEditField { H, S, V, R, G, B, Hex, Decimal, Alpha, Against };
constexpr int ColorEditFieldCount = 10;

// What the contrast fields and buttons show.
struct TContrastShown {
  String Wcag, Apca;           // "4.47:1  AA large, UI", "Lc 63.0  60+ content text"
  bool FixAA = false, FixAAA = false;  // the level is not met and can be reached
  TCssColor Against;
  bool operator==(const TContrastShown&) const = default;
};

// What the form does on the model's behalf. Every call may come while
// Updating is set; the defaults do nothing.
class TColorDialogView {
public:
  virtual ~TColorDialogView() = default;
  virtual void ShowFieldText(TColorEditField, const String&) {}
  virtual void ShowSelectedColor(TCssColor) {}  // the shape and the alpha bar
  virtual void ShowContrast(const TContrastShown&) {}
  virtual void RepaintBar() {}          // the bar's base colour may have changed
  virtual void EraseBarArrow() {}       // before BarRow moves
  virtual void RedrawMarkerArea() {}    // the arrow column, after BarRow moved
  virtual void RepaintField() {}        // the circle on the field moved
};

// Numbers as the dialog's numeric fields read them: blanks at both ends
// ignored, "," or "." as the decimal point, a leading "-"; text that does
// not read as a number is 0.
double NumberTextToReal(const String& text);
// The same, truncated toward zero and saturated to the 32-bit range
// (NaN gives 0), so "1E30" or "-1E30" never overflow.
int32_t NumberTextToInt(const String& text);
// A value as the numeric fields show it: no decimals, halves away from zero.
String FormatWholeNumber(double value);
// What a numeric field's text stands for once taken: clamped into its
// field's range (R, G, B 0-255; S, B, alpha 0-100; decimal 0-16777215), the
// hue wrapped into 0..359 as CSS hues are (400 is 40). Every field shows
// whole numbers, so a fraction never reaches the colour: the percentages
// round it as their display does, the others drop it.
double TakenFieldValue(TColorEditField field, const String& text);
// The text a field shows for a taken value that differs from what the
// field reads as (out of range, or a fraction in a whole field); nothing
// while they agree, so the user's own text stays as typed.
std::optional<String> CorrectedFieldText(TColorEditField field, const String& text);
// Colour text typed into the hex or Against field. While typing
// (`finished` false) only a complete colour text counts: six or eight hex
// digits (with or without "#"), a function closed by ")", a text closed by
// ";", or a colour name no longer name begins with (a "color:" prefix
// aside, the value alone is judged); half-typed text is
// nothing. Finished (Enter, Tab, leaving the field) any CSS colour text
// counts, and one to six bare hex digits read as the field's RRGGBB number,
// right-aligned ("FF" is blue).
std::optional<TCssColor> TypedColorText(const String& text, bool finished);

class TacColorDialogModel {
public:
  // Owns a main palette (the 48 words) and 16 empty custom cells.
  TacColorDialogModel();
  // Uses the grids of the form's controls; the caller routes their OnChange
  // to MainPalChange.
  TacColorDialogModel(TacColorGrid& mainPal, TacColorGrid& addPal);

  void SetView(TColorDialogView* view) { FView = view ? view : &FNoView; }
  // Field and bar sizes in client pixels (the design sizes by default).
  void SetFieldSize(int width, int height) { FFieldWidth = std::max(width, 1), FFieldHeight = std::max(height, 1); }
  void SetBarHeight(int height) { FBarHeight = std::max(height, 1); }
  // The field and the bar took new sizes (the dialog moved to another
  // scale): the marker and the bar row keep their place relative to them,
  // and the colour stays what it is.
  void ResizeGeometry(int fieldWidth, int fieldHeight, int barHeight);

  // Brings every view to colour c (a system colour is first made plain);
  // the opacity stays.
  void SetCurrentColor(TColor c);
  // The same with the colour's opacity.
  void SetCurrentColor(TCssColor c);
  // The dialog is shown with its owner's colour, measured against
  // `against` (the owner's colour when none is given).
  void FormShow(TCssColor ownerColor, std::optional<TCssColor> against = std::nullopt);

  // A field's text changed; `text` is what it now shows. During the
  // dialog's own writes only the text is noted. A number out of its
  // field's range is taken clamped and the field shows that value.
  // `whole`: the text came in one piece (a paste), so colour text counts
  // as finished text while the field keeps it as it came.
  void FieldChanged(TColorEditField field, const String& text, bool whole = false);
  // The user finished a field (Enter, Tab, leaving it): the hex and
  // Against fields read their text as finished text and show it in their
  // own form; text that is no colour gives the field's colour back. False
  // when that happened.
  bool FieldFinished(TColorEditField field);

  // The colour the contrast is measured against; `chosen` once the user set it.
  void SetAgainst(TCssColor c, bool chosen = true);
  // Text and background change places.
  void SwapColors();
  // Moves the colour to the nearest of its hue that reaches the WCAG level
  // against the Against colour; false when none does.
  bool FixContrast(double level);
  // Pressing or dragging on the alpha bar, x of `width` pixels: transparent
  // at the left, opaque at the right.
  void AlphaBarPick(int x, int width);

  // Pressing, dragging and releasing on the colour field (client points).
  void FieldMouseDown(int x, int y);
  void FieldMouseMove(int x, int y);
  void FieldMouseUp();
  // Keeps the bar row; used by the field picks.
  void SetInternalColor(int h, double s);

  // Pressing, dragging and releasing on the bar (y in bar rows).
  void BarMouseDown(int y);
  void BarMouseMove(int y);
  void BarMouseUp();

  // OnChange of either grid.
  void MainPalChange(TacColorGrid& sender);
  // Drops grid selections that no longer show the current colour.
  void ExitPanels();
  // "Add to custom colors set".
  void AddCustomColor();
  // A click in the screen picker: an opaque colour.
  void ScreenPick(TColor c);
  // The same for the Against colour.
  void ScreenPickAgainst(TColor c) { SetAgainst({PlainColor(c)}); }

  // State read by the views.
  const String& FieldText(TColorEditField f) const { return FTexts[int(f)]; }
  TColor SelectedColor() const { return FSelectedColor; }
  uint8_t Alpha() const { return FAlpha; }
  TCssColor Selected() const { return {FSelectedColor, FAlpha}; }
  TCssColor Against() const { return FAgainst; }
  bool AgainstChosen() const { return FAgainstChosen; }
  const TContrastShown& Contrast() const { return FContrast; }
  const THsv& CurrentHsv() const { return FCurrentHsv; }
  TColor BaseColor() const { return FBaseColor; }
  TPoint MarkerPos() const { return FMarkerPos; }
  int BarRow() const { return FBarRow; }
  int NextCustomSlot() const { return FNextCustomSlot; }
  TColor PickedColor() const { return FPickedColor; }
  bool FieldDragging() const { return FFieldDragging; }
  bool BarDragging() const { return FBarDragging; }
  bool Updating() const { return FUpdating; }
  bool FromBar() const { return FFromBar; }
  bool HexSource() const { return FHexSource; }
  bool DecimalSource() const { return FDecimalSource; }
  bool HsvSource() const { return FHsvSource; }
  bool RgbSource() const { return FRgbSource; }
  bool AlphaSource() const { return FAlphaSource; }
  bool AgainstSource() const { return FAgainstSource; }
  TacColorGrid& MainPal() { return *FMainPal; }
  TacColorGrid& AddPal() { return *FAddPal; }
  int FieldWidth() const { return FFieldWidth; }
  int FieldHeight() const { return FFieldHeight; }
  int BarHeight() const { return FBarHeight; }

  // A colour made plain RGB: a system colour becomes its value, the top byte goes.
  static TColor PlainColor(TColor c);

private:
  void SetColorFromEdit(TCssColor color, bool& flag);
  void SetAlpha(uint8_t alpha);
  void ShowContrast();
  void SetText(TColorEditField f, const String& text);
  void SetNumber(TColorEditField f, double value) { SetText(f, FormatWholeNumber(value)); }
  void SetColorTexts(TColor c);  // R, G, B, decimal, hex and alpha, each unless typed in
  void ShowSelected(TColor c);
  void SetMarker();
  double BarBrightness() const;  // B in percent at the bar row
  void BarPick(int y);

  std::unique_ptr<TacColorGrid> FOwnMain, FOwnAdd;
  TacColorGrid* FMainPal;
  TacColorGrid* FAddPal;
  TColorDialogView FNoView;
  TColorDialogView* FView = &FNoView;

  String FTexts[ColorEditFieldCount];
  TColor FSelectedColor = clGreen;
  uint8_t FAlpha = 255;
  TCssColor FAgainst{clWhite};
  bool FAgainstChosen = false;
  TContrastShown FContrast;
  THsv FCurrentHsv;
  TColor FBaseColor = clBlack;
  TPoint FMarkerPos;
  int FBarRow = 0;
  int FNextCustomSlot = 0;
  TColor FPickedColor = clBlack;
  bool FFieldDragging = false, FBarDragging = false, FFromBar = false, FUpdating = false;
  bool FHexSource = false, FDecimalSource = false, FHsvSource = false, FRgbSource = false;
  bool FAlphaSource = false, FAgainstSource = false;
  int FFieldWidth = ::FieldWidth, FFieldHeight = ::FieldHeight, FBarHeight = ::BarHeight;
};
