// The masked and numeric skinned edits: the edit-mask and value models of
// sMaskEdit.h and sCurrEdit.h behind the skinned edit's window.
#pragma once
#include "controls/sCurrEdit.h"
#include "controls/sCustomComboEdit.h"
#include "controls/sEditWin.h"
#include "controls/sMaskEdit.h"
#include "controls/sSpeedButtonWin.h"
#include "skin/acImageScale.h"

#include <functional>

// Typed, deleted and pasted characters go through the mask; the field
// never holds more than the mask has positions.
class TsMaskEdit : public TsEdit {
public:
  explicit TsMaskEdit(TComponent* owner);
  const char* ClassName() const override { return "TsMaskEdit"; }
  const String& EditMask() const { return FMaskText; }
  void SetEditMask(const String& value);
  // The field's text as the mask gives it (blank positions as spaces).
  String MaskedText() const { return FModel.Text(); }
  TacMaskEditModel& Model() { return FModel; }
  // (Ctl3D + 2) with a border: one pixel of the client area belongs to it.
  int BorderWidth() const override;
  void WndProc(TMessage& message) override;

protected:
  void CreateWnd() override;
  void Change() override;
  // The system edit paints only while the field has the focus; under the
  // mouse the skin paints the hot look with its own text.
  bool SystemPaintsClient() override;
  int FrameBand() const override;
  void PaintText() override;
  int BorderlessState(int) const override { return 0; }
  // Where the skin draws the text in the cache.
  virtual TRect TextRect();

private:
  void PaintPlain(HDC dc);
  void ShowModel(size_t cursor);
  String FMaskText;
  TacMaskEditModel FModel;
};

class TsCustomComboEdit;
class TsCalcForm;

// The button inside a combo edit: a flat speed button of the small section,
// kept at the edit's right edge, showing a drop-down arrow.
class TsEditButton : public TsSpeedButton {
public:
  explicit TsEditButton(TsCustomComboEdit* owner);
  const char* ClassName() const override { return "TsEditButton"; }
  TsCustomComboEdit* const FOwner;

protected:
  void PaintGlyph(int state) override;
};

// A masked edit with a small button inside its right edge: a click on it or
// the click key runs DoClick (the button's handler, then the drop-down).
class TsCustomComboEdit : public TsMaskEdit {
public:
  explicit TsCustomComboEdit(TComponent* owner);
  const char* ClassName() const override { return "TsCustomComboEdit"; }

  bool ShowButton() const { return FShowButton; }
  void SetShowButton(bool value);
  // Width of the button's glyph (the drop-down arrow's by default); 0 hides it.
  int GlyphWidth() const { return FShowButton ? FGlyphWidth : 0; }
  void SetGlyphWidth(int value);
  uint16_t ClickKey = DefaultClickKey;
  TNotifyEvent OnButtonClick;
  // Asked to drop the popup down when there is no popup window.
  std::function<void()> OnDropDown;
  // The popup window exists and shows.
  bool DroppedDown() const;
  TCustomForm* PopupWindow() const { return FPopupWindow; }
  int PopupWidth = 197, PopupHeight = 166;
  TAlignment PopupWindowAlign = taRightJustify;  // taLeftJustify or taRightJustify
  // Sizes and places the popup under the edit (above it near the bottom of
  // the desktop), top-most and shown without activation.
  void PopupWindowShow();
  // Hides the popup; with focusEdit the edit takes the focus back.
  void ClosePopup(bool focusEdit);
  // In window coordinates; empty while the button does not show. The glyph
  // width and the popup's size are at 96 dots per inch, scaled to the edit's.
  TRect ButtonRect() const {
    return ComboButtonRect(BorderWidth(), Width(), Height(), ScaleSize(GlyphWidth(), CurrentPPI()));
  }
  TsEditButton* Button() const { return FButton; }
  void DoClick();
  void SetBounds(int left, int top, int width, int height) override;
  void WndProc(TMessage& message) override;

protected:
  void CreateWnd() override;

private:
  class TCommands;  // the background answer moved to the client, the hover kept over the button
  // The pointer went onto the edit's own button or back: it never left the edit.
  bool HoverStaysInside(const TMessage& m) const;
  void ApplyMargin();
  int ClientShift() const;
  void PlaceButton();
  void PaintButton();
  TsEditButton* FButton = nullptr;
  TCustomForm* FPopupWindow = nullptr;  // owned by the edit

protected:
  void SetPopupWindow(TCustomForm* popup) { FPopupWindow = popup; }

private:
  bool FShowButton = true;
  int FGlyphWidth = 16;
};

// A real number with limits, formatted by DisplayFormat while not focused.
// Operator keys ask for the calculator popup through its own hook, which
// takes the key; the combo edit's button and click key stay as they are.
class TsCustomNumEdit : public TsCustomComboEdit {
public:
  explicit TsCustomNumEdit(TComponent* owner);
  const char* ClassName() const override { return "TsCustomNumEdit"; }

  double Value();
  void SetValue(double value);
  int32_t AsInteger() { return SaturatingTrunc(Value()); }
  TacNumEditModel& NumModel() { return FNum; }
  // When set, takes the operator keys instead of the calculator popup.
  std::function<void(const String& key)> OnOperatorDropDown;
  // The calculator, created on the first drop-down.
  TsCalcForm* Calculator() const { return FCalc; }
  // Drops the calculator down and hands it the key that opened it.
  void DropDownCalculator(char32_t key);
  // The calculator's result: the value, the focus, all selected, the
  // change event, and the calculator closes.
  void AcceptPopupValue(const String& text);
  // The calculator goes with the edit and forgets it first.
  void BeforeDestruction() override;
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Change() override;
  String PaintedText() override;
  TAlignment PaintedAlignment() override;
  TRect TextRect() override;

private:
  void SyncFromWindow();
  void ShowEditText();
  TacNumEditModel FNum;
  TsCalcForm* FCalc = nullptr;
  bool FFocusedNow = false;
  bool FFormatting = false;  // the text is being reformatted: no change event
};

class TsCurrencyEdit : public TsCustomNumEdit {
public:
  explicit TsCurrencyEdit(TComponent* owner);
  const char* ClassName() const override { return "TsCurrencyEdit"; }
};

// The user's locale separators.
TacNumberSeparators LocaleSeparators();
