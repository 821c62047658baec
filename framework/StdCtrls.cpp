/*
 * Wraps several system controls and two painted ones in the framework's control classes. Each
 * control keeps its properties in fields. CreateParams turns them into window styles, CreateWnd
 * pushes the rest into the new window, and setters either send the matching message while a handle
 * exists or call RecreateWnd when a style bit must change. Notifications come back reflected as
 * CN_ messages to WndProc, which raises Click or OnChange. List and memo items live in helper
 * TStrings objects, so they outlive a recreated window.
 */
#include "framework/StdCtrls.h"

#include "framework/Forms.h"

#include <algorithm>
#include <cstdlib>

// ---- TCustomEdit ---------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  FWidth = 121;
  FHeight = 21;
  FTabStop = true;
  FParentColor = false;
  // The system edit captures the mouse itself.
  ControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
}

void TCustomEdit::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SystemClass = L"EDIT";
  p.Style |= ES_AUTOHSCROLL;
  // Picked by FAlignment's numeric value, in the order left, right, centre.
  static const DWORD aligns[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  p.Style |= aligns[FAlignment];
  // With Ctl3D the edit gets a sunken client edge, otherwise a flat one-pixel border.
  if (FBorderStyle == TBorderStyle::bsSingle) {
    if (FCtl3D)
      p.ExStyle |= WS_EX_CLIENTEDGE;
    else
      p.Style |= WS_BORDER;
  }
  if (FReadOnly) p.Style |= ES_READONLY;
  if (FPasswordChar) p.Style |= ES_PASSWORD;
  if (FCharCase == TEditCharCase::ecUpperCase) p.Style |= ES_UPPERCASE;
  if (FCharCase == TEditCharCase::ecLowerCase) p.Style |= ES_LOWERCASE;
  if (!FHideSelection) p.Style |= ES_NOHIDESEL;
  // The text goes in after the font: the system edit lays its text out at
  // creation and again for each font.
  p.Caption.clear();
}

void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  if (!FText.empty()) {
    // As if created with it: no change notification, no handler of ours.
    const std::wstring text = ToWide(FText);
    // The flag keeps WndProc from raising Change for the EN_CHANGE this WM_SETTEXT produces. The
    // text goes through TWinControl::DefaultHandler rather than Perform.
    FSettingInitialText = true;
    TMessage m{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), 0};
    TWinControl::DefaultHandler(m);
    FSettingInitialText = false;
  }
  // Applies a limit that was set while no window existed; 0 lets the system use its largest limit.
  Perform(EM_LIMITTEXT, WPARAM(FMaxLength), 0);
  if (FPasswordChar) Perform(EM_SETPASSWORDCHAR, FPasswordChar, 0);
}

void TCustomEdit::SelectAll() {
  if (HandleAllocated()) Perform(EM_SETSEL, 0, -1);
}

void TCustomEdit::CopyToClipboard() { Perform(WM_COPY); }
void TCustomEdit::CutToClipboard() { Perform(WM_CUT); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE); }
void TCustomEdit::ClearSelection() { Perform(WM_CLEAR); }
void TCustomEdit::Undo() { Perform(WM_UNDO); }

// EM_GETSEL fills start and end as character positions; with nothing selected, start is the caret.
int TCustomEdit::SelStart() {
  DWORD start = 0, end = 0;
  Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return int(start);
}

// Sets both ends to value, which places the caret and drops any selection.
void TCustomEdit::SetSelStart(int value) { Perform(EM_SETSEL, WPARAM(value), LPARAM(value)); }

int TCustomEdit::SelLength() {
  DWORD start = 0, end = 0;
  Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return int(end - start);
}

// Keeps the current start; a negative value puts the end before it.
void TCustomEdit::SetSelLength(int value) {
  int start = SelStart();
  Perform(EM_SETSEL, WPARAM(start), LPARAM(start + value));
}

// EM_GETSEL offsets count UTF-16 units, so the text is widened before slicing. A start past the
// end gives an empty string, and substr trims a length that runs over.
String TCustomEdit::SelText() {
  std::wstring text = ToWide(Text());
  DWORD start = 0, end = 0;
  Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  if (start > text.size()) return {};
  return FromWide(std::wstring_view(text).substr(start, end - start));
}

void TCustomEdit::SetSelText(const String& value) {
  std::wstring w = ToWide(value);
  // TRUE lets the replacement be undone.
  Perform(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(w.c_str()));
}

// Without a window there is no modified flag, and the result is false.
bool TCustomEdit::Modified() { return HandleAllocated() && Perform(EM_GETMODIFY) != 0; }
void TCustomEdit::SetModified(bool value) {
  if (HandleAllocated()) Perform(EM_SETMODIFY, value);
}

// Negative values become 0.
void TCustomEdit::SetMaxLength(int value) {
  FMaxLength = value < 0 ? 0 : value;
  if (HandleAllocated()) Perform(EM_LIMITTEXT, WPARAM(FMaxLength), 0);
}

void TCustomEdit::SetReadOnly(bool value) {
  FReadOnly = value;
  if (HandleAllocated()) Perform(EM_SETREADONLY, value, 0);
}

// The password style is read only at creation, so a change needs a new window; CreateWnd then
// sends the character again.
void TCustomEdit::SetPasswordChar(wchar_t value) {
  if (value == FPasswordChar) return;
  FPasswordChar = value;
  RecreateWnd();
}

void TCustomEdit::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  RecreateWnd();
  // Sent after the new window exists, so handlers see the new border.
  Perform(CM_BORDERCHANGED);
}

void TCustomEdit::SetCtl3D(bool value) {
  if (value == FCtl3D) return;
  FCtl3D = value;
  RecreateWnd();
}

void TCustomEdit::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  RecreateWnd();
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
  if (value == FCharCase) return;
  FCharCase = value;
  RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool value) {
  if (value == FHideSelection) return;
  FHideSelection = value;
  RecreateWnd();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::WndProc(TMessage& m) {
  if (m.Msg == CN_COMMAND) {
    // EN_CHANGE arrives reflected from the parent. It fires Change except while CreateWnd is
    // putting in the initial text.
    if (HIWORD(m.WParam) == EN_CHANGE && !FSettingInitialText) Change();
    m.Result = 0;
    return;
  }
  TWinControl::WndProc(m);
}

// ---- TButton -------------------------------------------------------------

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  FWidth = 75;
  FHeight = 25;
  FTabStop = true;
  FColor = clBtnFace;
  ControlStyle = {csSetCaption, csDoubleClicks};
}

void TButton::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SystemClass = L"BUTTON";
  p.Style |= FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool value) {
  if (value == FDefault) return;
  FDefault = value;
  // TRUE makes the button redraw in its new style.
  if (HandleAllocated()) Perform(BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
  // The form's modal result is set before the base Click runs the handlers.
  if (FModalResult != mrNone)
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TWinControl::Click();
}

void TButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CN_COMMAND:
      if (HIWORD(m.WParam) == BN_CLICKED) Click();
      m.Result = 0;
      return;
    case CM_DIALOGKEY: {
      WORD key = WORD(m.WParam);
      // Enter reaches the default button and Escape the cancel button, and only one that can take
      // the focus. Result 1 tells the sender the key was used. In either case the message stops
      // here and is not passed to the base class.
      if (((key == VK_RETURN && FDefault) || (key == VK_ESCAPE && FCancel)) && CanFocus()) {
        Click();
        m.Result = 1;
      }
      return;
    }
    default:
      break;
  }
  TWinControl::WndProc(m);
}

namespace {

// Items of a list box or combo box: kept here and copied into the window
// while there is one, so they outlive a window that is made anew.
struct TListMessages {
  UINT AddString, InsertString, DeleteString, ResetContent;
};
constexpr TListMessages ListBoxMessages{LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT};
constexpr TListMessages ComboBoxMessages{CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT};

// FList is the master copy. Each change also goes into the window at the same index while a window
// exists.
class TListItems : public TStrings {
public:
  TListItems(TWinControl* control, const TListMessages& msgs) : FControl(control), FMsgs(msgs) {}

  int Count() const override { return FList.Count(); }
  const String& Get(int index) const override { return FList.Get(index); }
  void Put(int index, const String& s) override {
    FList.Put(index, s);
    if (!FControl->HandleAllocated()) return;
    // There is no replace message, so the window's string is deleted and the new one inserted at
    // the same index.
    FControl->Perform(FMsgs.DeleteString, WPARAM(index));
    SendInsert(index, s);
  }
  void Insert(int index, const String& s) override {
    FList.Insert(index, s);
    if (FControl->HandleAllocated()) SendInsert(index, s);
  }
  void Delete(int index) override {
    FList.Delete(index);
    if (FControl->HandleAllocated()) FControl->Perform(FMsgs.DeleteString, WPARAM(index));
  }
  void Clear() override {
    FList.Clear();
    if (FControl->HandleAllocated()) FControl->Perform(FMsgs.ResetContent);
  }
  // Copies the items into a new window.
  void Fill() {
    // Appends in order, so window index i matches FList index i.
    for (int i = 0; i < FList.Count(); ++i) SendInsert(-1, FList.Get(i));
  }

protected:
  void SetUpdateState(bool updating) override {
    if (!FControl->HandleAllocated()) return;
    // Redraw is off while updating, and the whole control is repainted when the update ends.
    FControl->Perform(WM_SETREDRAW, !updating);
    if (!updating) FControl->Invalidate();
  }

private:
  void SendInsert(int index, const String& s) {
    const std::wstring w = ToWide(s);
    LRESULT r = index < 0 ? FControl->Perform(FMsgs.AddString, 0, reinterpret_cast<LPARAM>(w.c_str()))
                          : FControl->Perform(FMsgs.InsertString, WPARAM(index), reinterpret_cast<LPARAM>(w.c_str()));
    // The add and insert messages return a negative error code when they fail, for example when
    // out of space.
    if (r < 0) throw EOutOfResources("Not enough memory for the list's items");
  }
  TWinControl* FControl;
  TListMessages FMsgs;
  TStringList FList;
};

// The lines of a memo, read from and written to its text. Between
// BeginUpdate and EndUpdate changes collect here and reach the text once.
class TMemoLines : public TStrings {
public:
  explicit TMemoLines(TControl* memo) : FMemo(memo) {}

  int Count() const override {
    // Every read first brings the lines in line with the memo's current text.
    Load();
    return FLines.Count();
  }
  const String& Get(int index) const override {
    Load();
    return FLines.Get(index);
  }
  void Put(int index, const String& s) override {
    Load();
    FLines.Put(index, s);
    Store();
  }
  void Insert(int index, const String& s) override {
    Load();
    FLines.Insert(index, s);
    Store();
  }
  void Delete(int index) override {
    Load();
    FLines.Delete(index);
    Store();
  }
  void Clear() override {
    // No Load is needed, since the old lines are dropped anyway.
    FLines.Clear();
    Store();
  }
  void SetText(const String& text) override {
    FLines.SetText(text);
    Store();
  }

protected:
  void SetUpdateState(bool updating) override {
    // Loads before FUpdating is set, so the list starts from the current text; ending the update
    // stores it once. For example, three Insert calls between BeginUpdate and EndUpdate set the
    // memo's text only once.
    if (updating) Load();
    FUpdating = updating;
    if (!updating) Store();
  }

private:
  // Re-reads the lines only when the text changed, so references handed out
  // stay valid while it does not.
  void Load() const {
    // While updating, the list is the working copy and the memo's text is neither read nor
    // written.
    if (FUpdating) return;
    String text = FMemo->Text();
    if (FLoaded && text == FText) return;
    FLines.SetText(text);
    FText = std::move(text);
    FLoaded = true;
  }
  void Store() {
    if (FUpdating) return;
    FMemo->SetText(FLines.Text());
    // FText is read back from the memo rather than copied from the lines, so the next Load
    // compares against exactly what the window holds and does not reparse.
    FText = FMemo->Text();
    FLoaded = true;
  }
  TControl* FMemo;
  mutable TStringList FLines;
  mutable String FText;
  mutable bool FLoaded = false;
  bool FUpdating = false;
};

}  // namespace

// ---- TCustomMemo ---------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), FLines(new TMemoLines(this)) {
  FWidth = 185;
  FHeight = 89;
}

// FLines was made with new in the constructor and is owned here.
TCustomMemo::~TCustomMemo() { delete FLines; }

void TCustomMemo::CreateParams(TCreateParams& p) {
  TCustomEdit::CreateParams(p);
  p.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
  // A multi-line edit wraps its lines unless it scrolls sideways.
  if (FWordWrap) p.Style &= ~DWORD(ES_AUTOHSCROLL);
  if (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth) p.Style |= WS_HSCROLL;
  if (FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth) p.Style |= WS_VSCROLL;
}

void TCustomMemo::SetScrollBars(TScrollStyle value) {
  if (value == FScrollBars) return;
  FScrollBars = value;
  RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool value) {
  if (value == FWordWrap) return;
  FWordWrap = value;
  RecreateWnd();
}

void TCustomMemo::WndProc(TMessage& m) {
  if (m.Msg == WM_GETDLGCODE) {
    TCustomEdit::WndProc(m);
    // When FWantReturns is false, DLGC_WANTALLKEYS is cleared so the memo does not claim Enter.
    if (!FWantReturns) m.Result &= ~LRESULT(DLGC_WANTALLKEYS);
    return;
  }
  TCustomEdit::WndProc(m);
}

// ---- TListBox ------------------------------------------------------------

TListBox::TListBox(TComponent* owner) : TWinControl(owner), FItems(new TListItems(this, ListBoxMessages)) {
  FWidth = 121;
  FHeight = 97;
  FTabStop = true;
  ControlStyle = {csSetCaption, csDoubleClicks};
}

TListBox::~TListBox() {
  // The window goes first, while the items object it talks to still exists.
  DestroyHandle();
  delete FItems;
}

void TListBox::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SystemClass = L"LISTBOX";
  p.Style |= WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
  p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::CreateWnd() {
  TWinControl::CreateWnd();
  // Items go in before the selection and top line are restored, because those refer to item
  // positions.
  static_cast<TListItems*>(FItems)->Fill();
  Perform(LB_SETCURSEL, WPARAM(FItemIndex));
  Perform(LB_SETTOPINDEX, WPARAM(FTopIndex));
}

void TListBox::DestroyWnd() {
  // The window's selection and scroll position are saved, so CreateWnd can restore them on the
  // next window.
  FItemIndex = ItemIndex();
  FTopIndex = TopIndex();
  TWinControl::DestroyWnd();
}

int TListBox::ItemIndex() const {
  // LB_GETCURSEL gives -1 when nothing is selected.
  if (!HandleAllocated()) return FItemIndex;
  return int(const_cast<TListBox*>(this)->Perform(LB_GETCURSEL));
}

void TListBox::SetItemIndex(int value) {
  // An out-of-range value means no selection: with 3 items, 5 becomes -1.
  if (value < -1 || value >= FItems->Count()) value = -1;
  FItemIndex = value;
  if (HandleAllocated()) Perform(LB_SETCURSEL, WPARAM(value));
}

int TListBox::TopIndex() const {
  if (!HandleAllocated()) return FTopIndex;
  return int(const_cast<TListBox*>(this)->Perform(LB_GETTOPINDEX));
}

void TListBox::SetTopIndex(int value) {
  // A negative value becomes 0.
  FTopIndex = value < 0 ? 0 : value;
  if (HandleAllocated()) Perform(LB_SETTOPINDEX, WPARAM(FTopIndex));
}

void TListBox::WndProc(TMessage& m) {
  if (m.Msg == CN_COMMAND) {
    // A new selection, by mouse or keys, is the list box's click.
    if (HIWORD(m.WParam) == LBN_SELCHANGE) Click();
    m.Result = 0;
    return;
  }
  TWinControl::WndProc(m);
}

// ---- TComboBox -----------------------------------------------------------

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner), FItems(new TListItems(this, ComboBoxMessages)) {
  FWidth = 145;
  FHeight = 21;
  FTabStop = true;
  ControlStyle = {csSetCaption, csDoubleClicks, csFixedHeight};
}

TComboBox::~TComboBox() {
  DestroyHandle();
  delete FItems;
}

int TComboBox::DroppedHeight(int height) const {
  // The system takes a combo box's window height as the height it has open.
  const int itemHeight = std::max(std::abs(FFont->Height()), 8) + 4;
  return height + FDropDownCount * itemHeight + 2;
}

void TComboBox::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SystemClass = L"COMBOBOX";
  p.Style |= WS_VSCROLL | CBS_AUTOHSCROLL | CBS_HASSTRINGS |
             (FStyle == TComboBoxStyle::csDropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
  // Created at the dropped height, so the list has room when it opens.
  p.Height = DroppedHeight(FHeight);
}

void TComboBox::CreateWnd() {
  TWinControl::CreateWnd();
  static_cast<TListItems*>(FItems)->Fill();
  Perform(CB_SETCURSEL, WPARAM(FItemIndex));
}

void TComboBox::DestroyWnd() {
  FItemIndex = ItemIndex();
  TWinControl::DestroyWnd();
}

void TComboBox::SetBounds(int left, int top, int width, int height) {
  // Without a window the base records the bounds. With one, the given height is turned into the
  // dropped height and SetWindowPos places the window directly.
  if (!HandleAllocated()) {
    TWinControl::SetBounds(left, top, width, height);
    return;
  }
  // The closed height is the system's to choose; keep the list's room.
  SetWindowPos(FHandle, nullptr, left, top, std::max(width, 0), DroppedHeight(std::max(height, 0)),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

int TComboBox::ItemIndex() const {
  if (!HandleAllocated()) return FItemIndex;
  return int(const_cast<TComboBox*>(this)->Perform(CB_GETCURSEL));
}

void TComboBox::SetItemIndex(int value) {
  // Out-of-range values mean no selection, as in TListBox.
  if (value < -1 || value >= FItems->Count()) value = -1;
  FItemIndex = value;
  if (HandleAllocated()) Perform(CB_SETCURSEL, WPARAM(value));
}

void TComboBox::SetStyle(TComboBoxStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  RecreateWnd();
}

bool TComboBox::DroppedDown() const {
  // False when there is no window.
  return HandleAllocated() && const_cast<TComboBox*>(this)->Perform(CB_GETDROPPEDSTATE) != 0;
}

void TComboBox::WndProc(TMessage& m) {
  if (m.Msg == CN_COMMAND) {
    WORD code = HIWORD(m.WParam);
    // Both a pick from the list and typing in the edit part raise OnChange.
    if ((code == CBN_SELCHANGE || code == CBN_EDITCHANGE) && OnChange) OnChange(this);
    m.Result = 0;
    return;
  }
  TWinControl::WndProc(m);
}

// ---- TCheckBox, TRadioButton ---------------------------------------------

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
  FWidth = 97;
  FHeight = 17;
  FTabStop = true;
  FColor = clBtnFace;
  FParentColor = true;
  // The brush follows the colour just set.
  FBrush->SetColor(FColor);
  ControlStyle = {csSetCaption, csDoubleClicks};
}

void TCheckBox::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SystemClass = L"BUTTON";
  // BS_3STATE is not the automatic style, so the system never changes the check on a click;
  // WndProc chooses the next state.
  p.Style |= BS_3STATE;
}

void TCheckBox::CreateWnd() {
  TWinControl::CreateWnd();
  Perform(BM_SETCHECK, WPARAM(FState));
}

void TCheckBox::SetState(TCheckBoxState value) {
  if (HandleAllocated())
    Perform(BM_SETCHECK, WPARAM(value));  // WndProc takes it from there
  else
    FState = value;
}

void TCheckBox::WndProc(TMessage& m) {
  switch (m.Msg) {
    case BM_SETCHECK:
      // Whoever sets it, through the window or the property, the state follows.
      FState = m.WParam == BST_CHECKED     ? TCheckBoxState::cbChecked
               : m.WParam == BST_INDETERMINATE ? TCheckBoxState::cbGrayed
                                               : TCheckBoxState::cbUnchecked;
      break;
    case CN_COMMAND:
      if (HIWORD(m.WParam) == BN_CLICKED) {
        // Clicks cycle unchecked, checked, then grayed only with AllowGrayed, then back to
        // unchecked. Without AllowGrayed they alternate between checked and unchecked.
        TCheckBoxState next = FState == TCheckBoxState::cbUnchecked ? TCheckBoxState::cbChecked
                              : FState == TCheckBoxState::cbChecked && AllowGrayed ? TCheckBoxState::cbGrayed
                                                                                  : TCheckBoxState::cbUnchecked;
        // The new state is set before Click, so handlers see it.
        SetState(next);
        Click();
      }
      m.Result = 0;
      return;
    default:
      break;
  }
  TWinControl::WndProc(m);
}

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner) {
  FWidth = 113;
  FHeight = 17;
  FTabStop = true;
  FColor = clBtnFace;
  FParentColor = true;
  FBrush->SetColor(FColor);
  ControlStyle = {csSetCaption, csDoubleClicks};
}

void TRadioButton::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SystemClass = L"BUTTON";
  // Not the automatic style, so a click changes nothing until WndProc calls SetChecked.
  p.Style |= BS_RADIOBUTTON;
}

void TRadioButton::CreateWnd() {
  TWinControl::CreateWnd();
  Perform(BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED);
}

void TRadioButton::SetChecked(bool value) {
  if (HandleAllocated())
    Perform(BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED);
  else
    FChecked = value;
  // Checking one clears every other TRadioButton with the same parent, so groups are per parent
  // control. The nested calls pass false and return before this loop.
  if (!value || !FParent) return;
  for (int i = 0; i < FParent->ControlCount(); ++i)
    if (auto* other = dynamic_cast<TRadioButton*>(FParent->Controls(i)); other && other != this)
      other->SetChecked(false);
}

void TRadioButton::WndProc(TMessage& m) {
  switch (m.Msg) {
    case BM_SETCHECK:
      // Any value other than BST_CHECKED counts as unchecked.
      FChecked = m.WParam == BST_CHECKED;
      break;
    case CN_COMMAND:
      if (HIWORD(m.WParam) == BN_CLICKED) {
        SetChecked(true);
        Click();
      }
      m.Result = 0;
      return;
    default:
      break;
  }
  TWinControl::WndProc(m);
}

// ---- TGroupBox -----------------------------------------------------------

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) {
  FWidth = 185;
  FHeight = 105;
  FColor = clBtnFace;
  FParentColor = true;
  FBrush->SetColor(FColor);
  ControlStyle = {csAcceptsControls, csSetCaption, csDoubleClicks};
}

void TGroupBox::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  // WS_CLIPCHILDREN keeps Paint from drawing over child controls.
  p.Style |= WS_CLIPCHILDREN;
}

void TGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  const String caption = Caption();
  const int textHeight = c->TextHeight("0");
  // The frame's top sits at half the text height, so the top line runs through the middle of the
  // caption.
  RECT frame{0, textHeight / 2, FWidth, FHeight};
  DrawEdge(c->Handle(), &frame, EDGE_ETCHED, BF_RECT);
  if (caption.empty()) return;
  // The caption sits on the top line, cutting it.
  TRect r = Rect(8, 0, 8, textHeight);
  // DT_CALCRECT only measures: r widens to the caption's width, starting at x 8.
  c->DrawText(caption, r, DT_SINGLELINE | DT_CALCRECT);
  // Adds 2 pixels on the right and stops 6 inside the box, while Left 6 leaves 2 on the left. A
  // caption 40 wide gives Right 48, then 50; in a box 40 wide it is cut to 34.
  r.Right = std::min(r.Right + 2, FWidth - 6);
  r.Left = 6;
  c->Brush()->SetColor(FColor);
  // Filling with the box colour wipes out the frame line behind the caption.
  c->FillRect(r);
  if (!FEnabled) c->Font()->SetColor(clGrayText);
  SetBkMode(c->Handle(), TRANSPARENT);
  c->DrawText(caption, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

void TGroupBox::WndProc(TMessage& m) {
  // Paint draws the caption and its greyed state, so both changes need a repaint.
  if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_ENABLEDCHANGED) Invalidate();
  TCustomControl::WndProc(m);
}

// ---- TScrollBar ----------------------------------------------------------

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) {
  FWidth = 121;
  // The system's scroll-bar height, so a horizontal bar matches the system's own.
  FHeight = GetSystemMetrics(SM_CYHSCROLL);
  FTabStop = true;
  ControlStyle = {csDoubleClicks};
}

void TScrollBar::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SystemClass = L"SCROLLBAR";
  p.Style |= FKind == TScrollBarKind::sbVertical ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::CreateWnd() {
  TWinControl::CreateWnd();
  SendParams();
}

void TScrollBar::SetKind(TScrollBarKind value) {
  if (value == FKind) return;
  FKind = value;
  // Width and height swap before the window is made again, so a bar turned on its side keeps its
  // proportions.
  SetBounds(FLeft, FTop, FHeight, FWidth);  // turned on its side
  RecreateWnd();
}

void TScrollBar::SetParams(int position, int min, int max, int pageSize) {
  // Max is at least min, the page fits inside the range, and the position stops where a whole page
  // still fits. With min 0, max 100 and page 10, a position of 95 becomes 91.
  if (max < min) max = min;
  pageSize = std::clamp(pageSize, 0, max - min + 1);
  position = std::clamp(position, min, max - std::max(pageSize - 1, 0));
  bool moved = position != FPosition;
  FMin = min;
  FMax = max;
  FPageSize = pageSize;
  FPosition = position;
  SendParams();
  // OnChange fires only when the position moved, after the fields and the window agree.
  if (moved && OnChange) OnChange(this);
}

void TScrollBar::SendParams() {
  if (!HandleAllocated()) return;
  // SIF_DISABLENOSCROLL shows the bar disabled instead of hiding it when there is nothing to
  // scroll.
  SCROLLINFO si{sizeof(si), SIF_ALL | SIF_DISABLENOSCROLL, FMin, FMax, UINT(FPageSize), FPosition, 0};
  SetScrollInfo(FHandle, SB_CTL, &si, TRUE);
}

void TScrollBar::WndProc(TMessage& m) {
  if (m.Msg == CN_HSCROLL || m.Msg == CN_VSCROLL) {
    int pos = FPosition;
    // Steps count from FPosition. Codes not listed, such as SB_ENDSCROLL, leave it unchanged, and
    // the result goes to SetPosition.
    switch (LOWORD(m.WParam)) {
      case SB_LINEUP: pos -= SmallChange; break;
      case SB_LINEDOWN: pos += SmallChange; break;
      case SB_PAGEUP: pos -= LargeChange; break;
      case SB_PAGEDOWN: pos += LargeChange; break;
      case SB_TOP: pos = FMin; break;
      case SB_BOTTOM: pos = FMax; break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: {
        SCROLLINFO si{sizeof(si), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(FHandle, SB_CTL, &si);  // the 32-bit position, not the message's 16 bits
        pos = si.nTrackPos;
        break;
      }
      default: break;
    }
    SetPosition(pos);
    m.Result = 0;
    return;
  }
  TWinControl::WndProc(m);
}

// ---- TCustomLabel --------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  FWidth = 65;
  FHeight = 17;
  FColor = clBtnFace;
  FParentColor = true;
  ControlStyle = {csOpaque, csReplicatable, csSetCaption, csClickEvents};
}

void TCustomLabel::SetTransparent(bool value) {
  if (value == Transparent()) return;
  // A transparent label is one without csOpaque; the next Paint reads the style.
  if (value)
    ControlStyle.Exclude(csOpaque);
  else
    ControlStyle.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool value) {
  if (value == FAutoSize) return;
  FAutoSize = value;
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
  if (value == FWordWrap) return;
  FWordWrap = value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
  if (value == FShowAccelChar) return;
  FShowAccelChar = value;
  AdjustBounds();
  Invalidate();
}

UINT TCustomLabel::TextFlags() const {
  UINT flags = DT_EXPANDTABS | DrawTextAlignment(FAlignment);
  if (FWordWrap) flags |= DT_WORDBREAK;
  // DT_NOPREFIX makes an ampersand show as itself when accelerators are off.
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  return flags;
}

void TCustomLabel::AdjustBounds() {
  // Measures on a screen DC. A width of 0 with DT_SINGLELINE fits one line of text; with word wrap
  // the current width is kept and only the height is found.
  if (!FAutoSize || IsLoading()) return;
  HDC screen = GetDC(nullptr);
  TRect r = Rect(0, 0, FWordWrap ? FWidth : 0, 0);
  {
    TCanvas canvas;
    canvas.SetHandle(screen);
    canvas.SetFont(Font());
    const String text = Caption().empty() ? String(" ") : Caption();  // an empty label keeps a line's height
    canvas.DrawText(text, r, TextFlags() | DT_CALCRECT | (FWordWrap ? 0 : DT_SINGLELINE));
    canvas.SetHandle(nullptr);
  }
  ReleaseDC(nullptr, screen);
  int left = FLeft;
  // Right-justified and centred labels keep their anchored edge or centre. A 65-wide
  // right-justified label whose text measures 40 moves 25 to the right.
  if (FAlignment == taRightJustify) left += FWidth - r.Width();
  if (FAlignment == taCenter) left += (FWidth - r.Width()) / 2;
  SetBounds(left, FTop, r.Width(), r.Height());
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  // An opaque label fills its whole rectangle first; a transparent one leaves what the parent
  // painted.
  if (!Transparent()) {
    c->Brush()->SetColor(FColor);
    c->FillRect(Rect(0, 0, FWidth, FHeight));
  }
  c->SetFont(Font());
  if (!FEnabled) c->Font()->SetColor(clGrayText);
  SetBkMode(c->Handle(), TRANSPARENT);
  TRect r = Rect(0, 0, FWidth, FHeight);
  c->DrawText(Caption(), r, TextFlags());
}

void TCustomLabel::WndProc(TMessage& m) {
  // The base runs first, so the new caption or font is in place before the label is measured.
  TGraphicControl::WndProc(m);
  if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_FONTCHANGED) {
    AdjustBounds();
    Invalidate();
  } else if (m.Msg == CM_ENABLEDCHANGED) {
    Invalidate();
  }
}
