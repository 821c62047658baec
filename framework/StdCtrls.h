// Standard controls: the windowed ones over the system classes (edit, memo,
// push button, check box, radio button, list box, combo box, scroll bar), the
// group box and the windowless label.
#pragma once
#include "framework/Controls.h"

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// A single-line system edit (class "EDIT", superclassed).
class TCustomEdit : public TWinControl {
public:
  explicit TCustomEdit(TComponent* owner);
  const char* ClassName() const override { return "TCustomEdit"; }

  void SelectAll();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void ClearSelection();
  void Clear() { SetText(""); }
  void Undo();

  int SelStart();
  void SetSelStart(int value);
  int SelLength();
  void SetSelLength(int value);
  String SelText();
  void SetSelText(const String& value);
  bool Modified();
  void SetModified(bool value);

  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  wchar_t PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(wchar_t value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool value);

  TNotifyEvent OnChange;

  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  virtual void Change();

private:
  int FMaxLength = 0;
  bool FReadOnly = false;
  wchar_t FPasswordChar = 0;
  TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
  bool FCtl3D = true;
  TAlignment FAlignment = taLeftJustify;
  TEditCharCase FCharCase = TEditCharCase::ecNormal;
  bool FHideSelection = true;
  bool FSettingInitialText = false;
};

class TEdit : public TCustomEdit {
public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
  const char* ClassName() const override { return "TEdit"; }
};

// A system push button (class "BUTTON"). A Default button answers Return and
// a Cancel button Escape anywhere on its form; a click with a ModalResult
// sets the form's ModalResult.
class TButton : public TWinControl {
public:
  explicit TButton(TComponent* owner);
  const char* ClassName() const override { return "TButton"; }

  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool value) { FCancel = value; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult value) { FModalResult = value; }

  void Click() override;
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;

private:
  bool FDefault = false;
  bool FCancel = false;
  TModalResult FModalResult = mrNone;
};

// A multi-line system edit. Lines reads and writes the window's text, so
// what the user typed is in it.
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomMemo : public TCustomEdit {
public:
  explicit TCustomMemo(TComponent* owner);
  ~TCustomMemo() override;
  const char* ClassName() const override { return "TCustomMemo"; }

  TStrings* Lines() const { return FLines; }
  void SetLines(const TStrings* value) { FLines->Assign(value); }
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);
  // Off, long lines run on to the right (the horizontal bar needs that).
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool value) { FWantReturns = value; }

  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;

private:
  TStrings* FLines;
  TScrollStyle FScrollBars = TScrollStyle::ssNone;
  bool FWordWrap = true;
  bool FWantReturns = true;
};

class TMemo : public TCustomMemo {
public:
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
  const char* ClassName() const override { return "TMemo"; }
};

// A system list box (class "LISTBOX") with one selected item. Items are kept
// by the control and copied into each window it gets.
class TListBox : public TWinControl {
public:
  explicit TListBox(TComponent* owner);
  ~TListBox() override;
  const char* ClassName() const override { return "TListBox"; }

  TStrings* Items() const { return FItems; }
  void SetItems(const TStrings* value) { FItems->Assign(value); }
  // -1 for none.
  int ItemIndex() const;
  void SetItemIndex(int value);
  // The first item in view.
  int TopIndex() const;
  void SetTopIndex(int value);

  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;

private:
  TStrings* FItems;
  int FItemIndex = -1;
  int FTopIndex = 0;
};

enum class TComboBoxStyle { csDropDown, csDropDownList };

// A system combo box (class "COMBOBOX"): an edit (csDropDown) or a fixed
// field (csDropDownList) over a drop-down list of Items. Height is the
// closed height; DropDownCount items show when it opens.
class TComboBox : public TWinControl {
public:
  explicit TComboBox(TComponent* owner);
  ~TComboBox() override;
  const char* ClassName() const override { return "TComboBox"; }

  TStrings* Items() const { return FItems; }
  void SetItems(const TStrings* value) { FItems->Assign(value); }
  int ItemIndex() const;
  void SetItemIndex(int value);
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle value);
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int value) { FDropDownCount = value < 1 ? 1 : value; }
  bool DroppedDown() const;

  void SetBounds(int left, int top, int width, int height) override;
  TNotifyEvent OnChange;  // the text changed, typed or by choosing an item
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;

private:
  int DroppedHeight(int height) const;
  TStrings* FItems;
  int FItemIndex = -1;
  TComboBoxStyle FStyle = TComboBoxStyle::csDropDown;
  int FDropDownCount = 8;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A system check box (class "BUTTON", three-state style). A click moves to
// the next state (grayed only when AllowGrayed) and then calls Click.
class TCheckBox : public TWinControl {
public:
  explicit TCheckBox(TComponent* owner);
  const char* ClassName() const override { return "TCheckBox"; }

  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState value);
  bool Checked() const { return FState == TCheckBoxState::cbChecked; }
  void SetChecked(bool value) { SetState(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
  bool AllowGrayed = false;

  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

private:
  TCheckBoxState FState = TCheckBoxState::cbUnchecked;
};

// A system radio button (class "BUTTON"). Checking one unchecks the other
// radio buttons of the same parent; a click checks it and calls Click.
class TRadioButton : public TWinControl {
public:
  explicit TRadioButton(TComponent* owner);
  const char* ClassName() const override { return "TRadioButton"; }

  bool Checked() const { return FChecked; }
  void SetChecked(bool value);

  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

private:
  bool FChecked = false;
};

// A captioned, etched frame round a group of controls.
class TGroupBox : public TCustomControl {
public:
  explicit TGroupBox(TComponent* owner);
  const char* ClassName() const override { return "TGroupBox"; }
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
};

enum class TScrollBarKind { sbHorizontal, sbVertical };

// A system scroll bar (class "SCROLLBAR"). The arrows move Position by
// SmallChange, the bar by LargeChange; dragging the thumb follows it.
class TScrollBar : public TWinControl {
public:
  explicit TScrollBar(TComponent* owner);
  const char* ClassName() const override { return "TScrollBar"; }

  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind value);
  int Min() const { return FMin; }
  int Max() const { return FMax; }
  int Position() const { return FPosition; }
  int PageSize() const { return FPageSize; }
  // Clamps position to min..max - max(page - 1, 0); max below min becomes min.
  void SetParams(int position, int min, int max, int pageSize = 0);
  void SetPosition(int value) { SetParams(value, FMin, FMax, FPageSize); }
  int SmallChange = 1;
  int LargeChange = 1;
  TNotifyEvent OnChange;

  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;

private:
  void SendParams();
  TScrollBarKind FKind = TScrollBarKind::sbHorizontal;
  int FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0;
};

// A windowless text. Transparent leaves the parent showing through; AutoSize
// fits the bounds to the caption (keeping the width when WordWrap is on).
class TCustomLabel : public TGraphicControl {
public:
  explicit TCustomLabel(TComponent* owner);
  const char* ClassName() const override { return "TCustomLabel"; }

  bool Transparent() const { return !ControlStyle.Contains(csOpaque); }
  void SetTransparent(bool value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool value);

  void AdjustBounds();
  void WndProc(TMessage& message) override;

protected:
  void Paint() override;
  UINT TextFlags() const;

private:
  bool FAutoSize = true;
  TAlignment FAlignment = taLeftJustify;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
};

class TLabel : public TCustomLabel {
public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
  const char* ClassName() const override { return "TLabel"; }
};
