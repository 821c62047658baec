/*
 * Puts the mask model and the number model behind skinned edit windows. TsMaskEdit catches typing,
 * Delete, paste, cut and clear, hands each to its TacMaskEditModel, then writes the model's text
 * back with the caret where the model puts it. When unskinned and idle, it paints itself plainly
 * from the cache. TsCustomComboEdit adds a speed button inside the right edge, keeps the text
 * margin clear of it, and shows a popup form top-most under the edit. TsCustomNumEdit keeps a
 * TacNumEditModel in step with the window: it reads the window before each use and writes only on
 * a difference. It swaps edit and display text on focus, and routes operator keys to a calculator
 * popup.
 */
#include "controls/sCurrEditWin.h"

#include "controls/sCalcUnitWin.h"

#include "paint/sGlyphUtils.h"
#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"

#include <algorithm>

namespace {

// Reads through a buffer one longer than the length, for the terminator, then trims it off; a
// negative length is clamped to zero, giving an empty string.
String WindowText(HWND wnd) {
  const int n = GetWindowTextLengthW(wnd);
  std::wstring w(size_t(std::max(n, 0)) + 1, L'\0');
  GetWindowTextW(wnd, w.data(), n + 1);
  w.resize(size_t(std::max(n, 0)));
  return WideToUtf8(w);
}

// EM_GETSEL returns start and end; the length is their difference, or 0 for a bare caret or an end
// before the start.
void Selection(HWND wnd, size_t& start, size_t& length) {
  DWORD s = 0, e = 0;
  SendMessageW(wnd, EM_GETSEL, WPARAM(&s), LPARAM(&e));
  start = s;
  length = e > s ? e - s : 0;
}

// Yields the clipboard's Unicode text as UTF-8. It yields empty text when the clipboard cannot be
// opened, holds no Unicode text, or cannot be locked. Every path past the open closes the
// clipboard.
String ClipboardText(HWND wnd) {
  String text;
  if (!OpenClipboard(wnd)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT))
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      text = WideToUtf8(p);
      GlobalUnlock(h);
    }
  CloseClipboard();
  return text;
}

}  // namespace

// Each separator starts at the TacNumberSeparators default and is replaced only when the locale
// answer holds a character besides the terminator, which GetLocaleInfoW counts. The buffer is
// reused for the second query.
TacNumberSeparators LocaleSeparators() {
  TacNumberSeparators seps;
  wchar_t buf[8]{};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8) > 1) seps.Decimal = WideToUtf8(buf);
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buf, 8) > 1) seps.Thousand = WideToUtf8(buf);
  return seps;
}

// ---- TsMaskEdit

TsMaskEdit::TsMaskEdit(TComponent* owner) : TsEdit(owner) {}

int TsMaskEdit::BorderWidth() const { return MaskEditBorderWidth(HasBorder(), Ctl3D()); }

// The system frame of a bordered edit is two pixels wide.
int TsMaskEdit::FrameBand() const { return HasBorder() ? 2 : 0; }

bool TsMaskEdit::SystemPaintsClient() { return Focused(); }

// Change events are held back while the component loads, so streamed-in text raises none.
void TsMaskEdit::Change() {
  if (!IsLoading()) TsEdit::Change();
}

// The text rectangle depends on the line height, measured on the cache canvas after giving it the
// edit's font.
TRect TsMaskEdit::TextRect() {
  TCanvas* canvas = SkinData()->Cache()->Canvas();
  canvas->SetFont(Font());
  return MaskEditTextRect(BorderWidth(), Width(), canvas->TextHeight("Wy"));
}

// No hint, and a password character stands for each character as it is.
void TsMaskEdit::PaintText() {
  TBitmap* bmp = SkinData()->Cache();
  // Without a cache bitmap there is nothing to draw into.
  if (!bmp || bmp->Empty()) return;
  const String text = PaintedText();
  if (text.empty()) return;
  const String shown = PasswordChar() ? PasswordDisplayText(text, char32_t(PasswordChar()), false) : text;
  DrawCacheText(shown, TextRect(), DT_SINGLELINE | DT_NOPREFIX | DT_TOP);
}

// Stores the mask text and reparses it into the model. With a window, the model is shown at once
// with the caret at 0; otherwise CreateWnd shows it later.
void TsMaskEdit::SetEditMask(const String& value) {
  FMaskText = value;
  FModel.SetMask(ParseEditMask(value));
  if (HandleAllocated()) ShowModel(0);
}

TsEditButton::TsEditButton(TsCustomComboEdit* owner) : TsSpeedButton(owner), FOwner(owner) {
  SkinData()->SetSkinSection("SPEEDBUTTON_SMALL");
  ShowCaption = false;
  SetCursor(crArrow);  // the edit's own would be the text cursor
  AnimatEvents = AnimatEvent(aeMouseEnter) | AnimatEvent(aeMouseLeave);
  // A provisional size, the combo button width for a 16-pixel glyph by 15 high; PlaceButton sets
  // the real bounds.
  SetBounds(0, 0, ComboButtonWidth(16), 15);
  // A mouse click runs the owner's DoClick, the same path the click key takes.
  OnClick = [owner](TObject*) { owner->DoClick(); };
}

// The drop-down arrow in the font colour of the state, nudged when pressed.
void TsEditButton::PaintGlyph(int state) {
  const TsGeneralData* gd = SkinData()->Section();
  if (!gd || gd->Props.empty()) return;
  // The state indexes the section's Props, clamped into range: with 3 entries, state 5 uses entry
  // 2 and state -1 uses entry 0.
  const size_t s = size_t(std::clamp(state, 0, int(gd->Props.size()) - 1));
  TRect a = Rect(0, 0, Width(), Height());
  // State 2 draws the arrow one pixel right and down.
  if (state == 2) a = OffsetRect(a, 1, 1);
  DrawArrow(SkinData()->CacheView(), gd->Props[s].FontColor.Color, a, adDown);
}

class TsCustomComboEdit::TCommands : public TsEdit::TCommands {
public:
  TCommands(TsCommonData* link, TsCustomComboEdit& e) : TsEdit::TCommands(link, e), C(e) {}

protected:
  // The cache covers the window; the asker's origin is in the client.
  bool OnGetBackground(TMessage& m, TBGRequest* req) override {
    TsEdit::TCommands::OnGetBackground(m, req);
    // Only a deferred bitmap answer carries an offset to move; ClientShift is added on both axes.
    if (req && req->Kind == bgBitmap && !req->DrawNow) {
      req->Offset.X += C.ClientShift();
      req->Offset.Y += C.ClientShift();
    }
    return true;
  }
  bool OnHover(TMessage& m, bool entered) override {
    // A move between the edit and its own button returns false without reaching the base, so the
    // edit keeps its hover state.
    return !C.HoverStaysInside(m) && TsEdit::TCommands::OnHover(m, entered);
  }

private:
  TsCustomComboEdit& C;
};

TsCustomComboEdit::TsCustomComboEdit(TComponent* owner) : TsMaskEdit(owner) {
  // Installs the combo's command handler, fixes the height at 21, then creates the button as a
  // child and places it.
  SkinData()->SetCommands(std::make_unique<TCommands>(SkinData(), *this));
  SetBounds(Left(), Top(), Width(), 21);
  FButton = new TsEditButton(this);
  FButton->SetParent(this);
  PlaceButton();
}

void TsCustomComboEdit::SetShowButton(bool value) {
  if (value == FShowButton) return;
  FShowButton = value;
  ApplyMargin();
}

void TsCustomComboEdit::SetGlyphWidth(int value) {
  // Clamped to 0..256 before the comparison, so 300 and 256 count as the same value.
  value = std::clamp(value, 0, 256);
  if (value == FGlyphWidth) return;
  FGlyphWidth = value;
  ApplyMargin();
}

void TsCustomComboEdit::CreateWnd() {
  TsMaskEdit::CreateWnd();
  // Margins need a window, so they are applied again once the base has created it.
  ApplyMargin();
}

// The client starts a pixel inside the border band.
int TsCustomComboEdit::ClientShift() const { return std::max(BorderWidth() - 1, 0); }

// The button's rectangle is in window space; the button lives in the client.
void TsCustomComboEdit::PlaceButton() {
  if (!FButton) return;
  const TRect b = ButtonRect();
  // An empty rectangle hides the button and leaves its bounds unchanged.
  FButton->SetVisible(!b.IsEmpty());
  if (b.IsEmpty()) return;
  // Window to client coordinates: with BorderWidth 3 the shift is 2, so a button at window x 60
  // sits at client x 58.
  FButton->SetBounds(b.Left - ClientShift(), b.Top - ClientShift(), b.Width(), b.Height());
}

void TsCustomComboEdit::SetBounds(int left, int top, int width, int height) {
  TsMaskEdit::SetBounds(left, top, width, height);
  // Every resize moves the button back to the right edge.
  PlaceButton();
}

// The text stays clear of the button.
void TsCustomComboEdit::ApplyMargin() {
  PlaceButton();
  if (!HandleAllocated()) return;
  const TRect b = ButtonRect();
  // The right margin is the button's width, or 0 with no button. The text then moves, so the cache
  // is marked stale and the whole window invalidated.
  SendMessageW(Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, b.IsEmpty() ? 0 : b.Width()));
  SkinData()->MarkStale(TStaleReason::Content);
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TsCustomComboEdit::DoClick() {
  // No glyph width (button hidden or zero wide) or read-only: nothing happens. Otherwise
  // OnButtonClick runs, then OnDropDown, each only if set.
  if (GlyphWidth() <= 0 || ReadOnly()) return;
  if (OnButtonClick) OnButtonClick(this);
  if (OnDropDown) OnDropDown();
}

bool TsCustomComboEdit::DroppedDown() const {
  return FPopupWindow && FPopupWindow->HandleAllocated() && IsWindowVisible(FPopupWindow->Handle());
}

void TsCustomComboEdit::PopupWindowShow() {
  // Returns without a popup, when read-only, when already shown, or without a window of its own.
  if (!FPopupWindow || ReadOnly() || DroppedDown() || !HandleAllocated()) return;
  FPopupWindow->SetVisible(false);
  RECT wr{};
  GetWindowRect(Handle(), &wr);
  // The bounding rectangle of the virtual screen, spanning all monitors, handed to ComboPopupPos
  // to keep the popup inside.
  const TRect desktop{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                      GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  // Any alignment other than taLeftJustify is treated as right-aligned.
  const TPoint at = ComboPopupPos(TRect{wr.left, wr.top, wr.right, wr.bottom}, PopupWidth, PopupHeight,
                                  PopupWindowAlign != taLeftJustify, desktop);
  FPopupWindow->SetBounds(at.X, at.Y, PopupWidth, PopupHeight);
  // The edit takes the focus before the popup shows without activation, so keystrokes keep coming
  // to the edit.
  if (CanFocus() && GetFocus() != Handle()) SetFocus();
  // Top-most at that place; the popup shows itself without activation.
  SetWindowPos(FPopupWindow->Handle(), HWND_TOPMOST, at.X, at.Y, PopupWidth, PopupHeight,
               SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  FPopupWindow->SetVisible(true);
}

void TsCustomComboEdit::ClosePopup(bool focusEdit) {
  if (FPopupWindow) FPopupWindow->SetVisible(false);
  // The popup is always hidden; the edit is refocused only when asked, able to take focus, and not
  // focused already.
  if (focusEdit && HandleAllocated() && CanFocus() && GetFocus() != Handle()) SetFocus();
}

// The edit's own paint leaves its windowless children out.
void TsCustomComboEdit::PaintButton() {
  if (!FButton || !FButton->Visible() || !HandleAllocated()) return;
  HDC dc = GetDC(Handle());
  PaintGraphicChildren(dc, this, true, 0, Point(0, 0));
  ReleaseDC(Handle(), dc);
}

bool TsCustomComboEdit::HoverStaysInside(const TMessage& m) const {
  // True only for a message with no sender or this edit as sender, and with a button present. On a
  // leave, the mouse control must now be the button; on an enter, the skin must still report the
  // mouse above the edit.
  return (m.LParam == 0 || m.LParam == LPARAM(this)) && FButton &&
         (m.Msg == CM_MOUSELEAVE ? GetMouseControl() == FButton : SkinData()->MouseAbove());
}

void TsCustomComboEdit::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_SYSKEYDOWN:
    case WM_KEYDOWN:
      // The click key is matched against the current Shift, Ctrl and Alt state, with a system key
      // counting as Alt. It runs DoClick and is consumed, but only while the button has a glyph
      // width.
      if (IsShortCut(ClickKey, uint16_t(m.WParam), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                     m.Msg == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0) &&
          GlyphWidth() > 0) {
        DoClick();
        m.Result = 0;
        return;
      }
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      if (HoverStaysInside(m)) {
        m.Result = 0;
        return;
      }
      break;
    case WM_MOUSELEAVE:
      // Out of the window from the button: the edit leaves too.
      TsMaskEdit::WndProc(m);
      // After the base has run, a real leave counts as the edit's own CM_MOUSELEAVE when the skin
      // still marks the mouse above and the mouse control is not the edit. LParam this marks the
      // edit as sender for HoverStaysInside.
      if (SkinData()->MouseAbove() && GetMouseControl() != this) Perform(CM_MOUSELEAVE, 0, LPARAM(this));
      return;
    default:
      break;
  }
  TsMaskEdit::WndProc(m);
  switch (m.Msg) {
    case WM_PAINT:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // After the base has painted or changed focus or hover, the windowless button is drawn again
      // on top.
      if (HandleAllocated() && IsWindowVisible(Handle())) PaintButton();
      break;
    default:
      break;
  }
}

void TsMaskEdit::CreateWnd() {
  TsEdit::CreateWnd();
  // A mask set before the window existed now takes the window's text into the model and displays
  // it.
  if (!FModel.Mask().Empty()) {
    FModel.SetText(Text());
    ShowModel(0);
  }
}

void TsMaskEdit::ShowModel(size_t cursor) {
  SetText(FModel.EditText());
  // The caret is set as an empty selection at cursor, after the text so the new text cannot reset
  // it.
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETSEL, cursor, cursor);
}

// Unskinned and idle, the field still shows its own text (a number in its
// display format): the text over the plain colour in the cache, whose
// inside goes to the client area.
void TsMaskEdit::PaintPlain(HDC given) {
  PAINTSTRUCT ps{};
  // Draws on the DC passed in WParam, or begins a paint of its own that is ended below.
  HDC dc = given ? given : BeginPaint(Handle(), &ps);
  TsCommonData* link = SkinData();
  link->EnsureCacheBitmap();
  if (!link->CacheView().Empty()) {
    FillRect32(link->CacheView(), Rect(0, 0, Width(), Height()), ColorToRGB(Color()), 0xFF);
    PaintText();
    const int band = FrameBand();
    const TRect inside = Rect(0, 0, Width() - 2 * band, Height() - 2 * band);
    // Only the inside of the frame band is copied, to client origin: an 80×21 field with band 2
    // copies 76×17 taken from (2,2).
    CopyCacheToDC(nullptr, link, OffsetRect(inside, band, band), inside, dc, false);
  }
  if (!given) EndPaint(Handle(), &ps);
}

void TsMaskEdit::WndProc(TMessage& m) {
  // Unskinned, unfocused, parented and loaded: the plain paint takes the place of the system's.
  if (m.Msg == WM_PAINT && HandleAllocated() && !SkinData()->Skinned() && !Focused() && Parent() && !IsLoading()) {
    PaintPlain(reinterpret_cast<HDC>(m.WParam));
    m.Result = 0;
    return;
  }
  if (m.Msg == WM_PAINT && HandleAllocated()) {
    // The frame goes back over what the system edit painted.
    const bool system = SystemPaintsClient() && SkinData()->Skinned() && Parent();
    TsEdit::WndProc(m);
    if (system && IsWindowVisible(Handle())) PaintBorder();
    return;
  }
  // Without a mask or a window, all other messages go to the base unchanged.
  if (FModel.Mask().Empty() || !HandleAllocated()) {
    TsEdit::WndProc(m);
    return;
  }
  size_t start = 0, length = 0;
  switch (m.Msg) {
    case WM_CHAR: {
      const auto c = char32_t(m.WParam);
      if (c < 32 && c != 8) break;  // control keys: copy, cut, paste
      // Read-only: printable keys and backspace are dropped before the base sees them.
      if (ReadOnly()) return;
      Selection(Handle(), start, length);
      if (c == 8) {
        // Backspace clears a selection, or else removes the character before the caret; either way
        // the model returns the new caret.
        ShowModel(length ? FModel.ClearRange(start, length) : FModel.Backspace(start));
        return;
      }
      // Typing over a selection clears it first. The model then places the character at start;
      // npos means the mask refuses it, and the text stays as it was with a beep.
      if (length) FModel.ClearRange(start, length);
      const size_t pos = FModel.TypeChar(start, c, true);
      if (pos == TacMaskEditModel::npos)
        MessageBeep(MB_OK);
      else
        ShowModel(pos);
      m.Result = 0;
      return;
    }
    case WM_KEYDOWN:
      if (m.WParam == VK_DELETE && !ReadOnly()) {
        Selection(Handle(), start, length);
        // Delete clears a selection, or else removes the character at the caret.
        ShowModel(length ? FModel.ClearRange(start, length) : FModel.DeleteChar(start));
        m.Result = 0;
        return;
      }
      break;
    case WM_PASTE: {
      if (ReadOnly()) return;
      Selection(Handle(), start, length);
      if (length) FModel.ClearRange(start, length);
      bool dropped = false;
      // The model inserts what the mask accepts at start. dropped reports refused characters with
      // a beep, and the result is shown in both cases.
      const size_t pos = FModel.Paste(start, ClipboardText(Handle()), dropped);
      if (dropped) MessageBeep(MB_OK);
      ShowModel(pos);
      m.Result = 0;
      return;
    }
    case WM_CUT:
    case WM_CLEAR:
      if (ReadOnly()) return;
      // Cut copies through the system while the selection still exists; only then do cut and clear
      // empty that range in the model.
      if (m.Msg == WM_CUT) SendMessageW(Handle(), WM_COPY, 0, 0);
      Selection(Handle(), start, length);
      ShowModel(FModel.ClearRange(start, length));
      m.Result = 0;
      return;
    default:
      break;
  }
  TsEdit::WndProc(m);
}

// ---- TsCustomNumEdit

TsCustomNumEdit::TsCustomNumEdit(TComponent* owner) : TsCustomComboEdit(owner) {
  PopupWidth = 213;
  PopupHeight = 149;
  // Separators come from the user's locale before the model first formats its edit text.
  FNum.Separators = LocaleSeparators();
  FNum.FormatEditText();
  // Right alignment holds for the unfocused display only; CreateParams strips it from the window
  // style.
  SetAlignment(taRightJustify);
}

// Alignment is that of the unfocused display; the number is always typed
// left-aligned.
void TsCustomNumEdit::CreateParams(TCreateParams& params) {
  TsCustomComboEdit::CreateParams(params);
  params.Style &= ~DWORD(ES_RIGHT | ES_CENTER);
}

void TsCustomNumEdit::CreateWnd() {
  TsCustomComboEdit::CreateWnd();
  // A new window shows the model's edit text.
  ShowEditText();
}

void TsCustomNumEdit::SyncFromWindow() {
  // Window to model: the model's edit text becomes whatever the window holds, so unseen typing is
  // never lost.
  if (HandleAllocated()) FNum.EditText = WindowText(Handle());
}

void TsCustomNumEdit::ShowEditText() {
  // Model to window, skipped when both already agree, so no needless SetText runs.
  if (HandleAllocated() && WindowText(Handle()) != FNum.EditText) SetText(FNum.EditText);
}

double TsCustomNumEdit::Value() {
  // Reads the window first so that typed text counts.
  SyncFromWindow();
  return FNum.Value();
}

void TsCustomNumEdit::SetValue(double value) {
  SyncFromWindow();
  // A value the model rejects leaves the text and the paint untouched.
  if (!FNum.SetValue(value)) return;
  ShowEditText();
  SkinData()->Invalidate(false);
}

String TsCustomNumEdit::PaintedText() {
  // Focused: the raw typed text. Otherwise the model's display text, built from the current window
  // text.
  if (FFocusedNow) return Text();
  SyncFromWindow();
  return FNum.DisplayText();
}

TAlignment TsCustomNumEdit::PaintedAlignment() { return FFocusedNow ? taLeftJustify : Alignment(); }

TRect TsCustomNumEdit::TextRect() {
  const TRect button = ButtonRect();
  return NumEditTextRect(BorderWidth(), Width(), Height(), !button.IsEmpty(), button.Width());
}

void TsCustomNumEdit::Change() {
  // No change event while text is reformatted or the calculator is open; AcceptPopupValue raises
  // one itself.
  if (!FFormatting && !DroppedDown()) TsCustomComboEdit::Change();
}

void TsCustomNumEdit::DropDownCalculator(char32_t key) {
  // Created on the first drop-down, 24 pixels shorter, and registered as the popup window.
  if (!FCalc) {
    FCalc = new TsCalcForm(this);
    FCalc->AfterConstruction();
    FCalc->SetHeight(FCalc->Height() - 24);  // without the drag bar
    SetPopupWindow(FCalc);
  }
  // On every drop-down the calculator is repositioned, its drag bar hidden, its precision set to
  // 16, bound to this edit and seeded with the model's text.
  FCalc->SetPosition(TPosition::poDefault);
  FCalc->sDragBar1->SetVisible(false);
  FCalc->Logic().FPrecision = 16;
  FCalc->SetEditor(this);
  SyncFromWindow();
  FCalc->SetText(FNum.Text());
  if (TCustomForm* form = GetParentForm(this); form && form->FormStyle() == TFormStyle::fsStayOnTop)
    FCalc->SetFormStyle(TFormStyle::fsStayOnTop);
  PopupWindowShow();
  // The opening key reaches the calculator only if it is actually showing, since PopupWindowShow
  // can return early.
  if (DroppedDown()) FCalc->CalcKey(key);
}

void TsCustomNumEdit::BeforeDestruction() {
  if (FCalc) FCalc->SetEditor(nullptr);
  TsCustomComboEdit::BeforeDestruction();
}

void TsCustomNumEdit::AcceptPopupValue(const String& text) {
  double v = 0;
  if (!TryTextToFloat(text, FNum.Separators.Decimal, v)) return;  // never a text the field cannot hold
  // The value is set, the popup closes with focus back, and all text is selected. The base Change
  // is called directly, so this class's checks do not apply.
  SetValue(v);
  ClosePopup(true);
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETSEL, 0, -1);
  TsCustomComboEdit::Change();
}

void TsCustomNumEdit::WndProc(TMessage& m) {
  if (!HandleAllocated()) {
    TsCustomComboEdit::WndProc(m);
    return;
  }
  switch (m.Msg) {
    case WM_CHAR: {
      SyncFromWindow();
      size_t start = 0, length = 0;
      Selection(Handle(), start, length);
      // The model decides the key's fate from the selection and whether the calculator is open.
      const TacNumKeyResult r = FNum.KeyPress(char32_t(m.WParam), start, length, DroppedDown());
      switch (r.Action) {
        case TacNumKeyAction::nkPass: {
          const std::wstring key = Utf8ToWide(r.Key);
          // A replacement key reaches WParam only when it is one UTF-16 unit; otherwise the
          // original key passes on.
          if (key.size() == 1) m.WParam = key[0];
          break;
        }
        case TacNumKeyAction::nkReset:
          // The model's edit text is rewritten and fully selected, and the key is consumed.
          SetText(FNum.EditText);
          SendMessageW(Handle(), EM_SETSEL, 0, -1);
          m.Result = 0;
          return;
        case TacNumKeyAction::nkDropDown:
        case TacNumKeyAction::nkToPopup:
          // Operator keys go to OnOperatorDropDown when set. Otherwise nkToPopup feeds an existing
          // calculator, and nkDropDown, or nkToPopup with no calculator yet, opens one.
          if (OnOperatorDropDown) OnOperatorDropDown(r.Key);
          else if (r.Action == TacNumKeyAction::nkToPopup && FCalc) FCalc->CalcKey(char32_t(m.WParam));
          else DropDownCalculator(char32_t(m.WParam));
          m.Result = 0;
          return;
        case TacNumKeyAction::nkDrop:
          // The key is consumed, with a beep if the model asks for one.
          if (r.Beep) MessageBeep(MB_OK);
          m.Result = 0;
          return;
      }
      break;
    }
    case WM_PASTE: {
      SyncFromWindow();
      const String previous = FNum.EditText;
      {
        // Nobody hears of pasted text before it is known to be a number:
        // junk pasted and taken back must not pass through as a value.
        TFlagScope quiet(FFormatting);
        TsCustomComboEdit::WndProc(m);
        SyncFromWindow();
      }
      // The model judges the new text against the previous one. A refusal restores the previous
      // text quietly, selects it all, refocuses and may beep.
      const TacPasteResult r = FNum.AfterPaste(previous);
      if (!r.Accepted) {
        {
          TFlagScope quiet(FFormatting);
          SetText(previous);
        }
        SendMessageW(Handle(), EM_SETSEL, 0, -1);
        if (CanFocus()) SetFocus();
        if (r.Beep) MessageBeep(MB_OK);
      } else if (FNum.EditText != previous) {
        // An accepted paste that changed the text raises a single change, now that the text is a
        // number.
        Change();
      }
      // Returns here because the paste has already passed through the base.
      return;
    }
    case WM_SETFOCUS:
      FFocusedNow = true;
      SyncFromWindow();
      // The model switches to edit text, which is shown with FFormatting set so no change event
      // fires. The flag is cleared even if the display throws.
      FNum.FocusGained();
      FFormatting = true;
      try {
        ShowEditText();
      } catch (...) {
        FFormatting = false;
        throw;
      }
      FFormatting = false;
      // Marked stale so the focused text is painted instead of the display text.
      SkinData()->MarkStale(TStaleReason::Text);
      break;
    case CM_WANTSPECIALKEY:
      // Enter and Esc belong to the open calculator, not to the form's buttons.
      if (DroppedDown() && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE)) {
        m.Result = 1;
        return;
      }
      break;
    case WM_KEYDOWN:
      // Delete is swallowed while the calculator is open.
      if (DroppedDown() && m.WParam == VK_DELETE) {
        m.Result = 0;
        return;
      }
      break;
    case WM_KILLFOCUS:
      // Focus going anywhere but into the calculator closes it.
      if (FCalc && DroppedDown() && !(HWND(m.WParam) && (HWND(m.WParam) == FCalc->Handle() ||
                                                         IsChild(FCalc->Handle(), HWND(m.WParam)))))
        ClosePopup(false);
      SyncFromWindow();
      // When the model's FocusLost reports false, a beep and a full selection follow.
      if (!FNum.FocusLost()) {
        MessageBeep(MB_OK);
        SendMessageW(Handle(), EM_SETSEL, 0, -1);
      }
      FFocusedNow = false;
      // Then the caret collapses to the start, and the focus part is marked stale so the display
      // format is painted.
      SendMessageW(Handle(), EM_SETSEL, 0, 0);
      SkinData()->MarkStale(TStaleReason::Focus);
      break;
    default:
      break;
  }
  TsCustomComboEdit::WndProc(m);
}

TsCurrencyEdit::TsCurrencyEdit(TComponent* owner) : TsCustomNumEdit(owner) {
  SkinData()->SetCOC(int(TControlKind::CurrencyEdit));
  SetGlyphWidth(0);  // no button: its click key does nothing either
  SetWidth(80);
}
