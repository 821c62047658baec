/*
 * Builds the calculator popup form in code and connects it to TacCalcLogic. Every button, key
 * press and menu item goes through CalcKey, and Finish carries out the effect flags the logic
 * returns: clipboard copy or paste, a beep, or the attached numeric edit. With an editor, the form
 * starts from the edit's value, shows without activation, refuses mouse activation so the edit
 * keeps focus and keys, and closes through the edit. Text changes in FLogic reach the display
 * panel through ShowText. The window region follows the border mask of the main panel's skin; it
 * is recomputed on each non-client paint but applied only when the cut list changes.
 */
#include "controls/sCalcUnitWin.h"

#include "controls/sCurrEditWin.h"
#include "framework/WinUtils.h"
#include "skin/sConst.h"
#include "skin/sSkinManager.h"

namespace {

// A button's design position and width, its caption and the key it sends; every button is 20 high.
struct TButtonRow {
  int Left, Top, Width;
  const char* Caption;
  char32_t Key;  // 0: a memory button
};
// sSpeedButton1 .. sSpeedButton26 in stored order.
constexpr TButtonRow ButtonRows[26] = {
    {89, 29, 55, "<-", CalcKeyBack}, {146, 29, 55, "C", 'C'}, {5, 51, 31, "MC", 0},
    {38, 51, 31, "7", '7'}, {71, 51, 31, "8", '8'}, {104, 51, 31, "9", '9'}, {137, 51, 31, "/", '/'},
    {170, 51, 31, "sqrt", 'Q'}, {5, 73, 31, "MR", 0}, {38, 73, 31, "4", '4'}, {71, 73, 31, "5", '5'},
    {104, 73, 31, "6", '6'}, {137, 73, 31, "*", '*'}, {170, 73, 31, "%", '%'}, {5, 95, 31, "MS", 0},
    {38, 95, 31, "1", '1'}, {71, 95, 31, "2", '2'}, {104, 95, 31, "3", '3'}, {137, 95, 31, "-", '-'},
    {170, 95, 31, "1/%", 'R'}, {5, 117, 31, "MP", 0}, {38, 117, 31, "0", '0'}, {71, 117, 31, "\u00B1", '_'},
    {104, 117, 31, ".", '.'}, {137, 117, 31, "+", '+'}, {170, 117, 31, "=", '='},
};
// Indexes of the memory buttons in the table.
constexpr int MC = 2, MR = 8, MS = 14, MP = 20, ReciprocalButton = 19;

bool SkinActive() { return DefaultManager && DefaultManager->Active(); }

// GetLocaleInfoW counts the terminator, so more than 1 means a non-empty symbol; otherwise an
// empty string, for which Paste removes nothing.
String LocaleCurrencySymbol() {
  wchar_t buf[16]{};
  return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SCURRENCY, buf, 16) > 1 ? WideToUtf8(buf) : String();
}

bool ClipboardHasText() { return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0; }

// Reads Unicode text only; returns false when none is available or the clipboard cannot be opened
// or locked, and closes the clipboard on every path after opening it.
bool ReadClipboardText(HWND owner, String& text) {
  if (!ClipboardHasText() || !OpenClipboard(owner)) return false;
  bool ok = false;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      text = WideToUtf8(p);
      ok = true;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return ok;
}

void WriteClipboardText(HWND owner, const String& text) {
  const std::wstring w = Utf8ToWide(text);
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  // The size includes the terminating null. After SetClipboardData succeeds the system owns the
  // memory, so it is freed here only when the lock or the hand-over fails.
  if (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t))) {
    if (void* p = GlobalLock(h)) {
      memcpy(p, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
      GlobalUnlock(h);
      if (!SetClipboardData(CF_UNICODETEXT, h)) GlobalFree(h);
    } else {
      GlobalFree(h);
    }
  }
  CloseClipboard();
}

}  // namespace

// The whole form is built between BeginLoading and EndLoading, and the starting text is shown once
// every control exists; FLogic takes the locale's separators.
TsCalcForm::TsCalcForm(TComponent* owner) : TForm(owner), FLogic(LocaleSeparators()) {
  BeginLoading();
  SetName("sCalcForm");
  Tag = -98;
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetCaption("Calculator");
  SetClientSize(214, 172);
  SetColor(clBtnFace);
  KeyPreview = true;
  SetPosition(TPosition::poMainFormCenter);

  FMainPanel = MakePanel(this, "FMainPanel", 0, 0, 214, 172, "PANEL");
  FMainPanel->BorderWidth = 2;
  sDragBar1 = new TsDragBar(this);
  sDragBar1->SetName("sDragBar1");
  sDragBar1->SetParent(FMainPanel);
  sDragBar1->SetBounds(3, 3, 206, 20);
  sDragBar1->SetCaption("Calculator");
  sDragBar1->SetDraggedControl(this);
  const auto toolButton = [&](const char* name, const char* caption, int left, int width) {
    auto* b = new TsSpeedButton(this);
    b->SetName(name);
    b->SetParent(sDragBar1);
    b->SetBounds(left, 1, width, 18);
    b->SetCaption(caption);
    b->SkinData()->SetSkinSection("TOOLBUTTON");
    return b;
  };
  // Both sit at the drag bar's right end: X at 206-17-1 = 188, 17 wide, and _ just left of it at
  // 172, 16 wide.
  sToolButton3 = toolButton("sToolButton3", "_", 206 - 17 - 16 - 1, 16);
  sToolButton1 = toolButton("sToolButton1", "X", 206 - 17 - 1, 17);
  sToolButton1->OnClick = [this](TObject*) { CloseUp(); };
  // Minimizes the application's main form, not this popup.
  sToolButton3->OnClick = [](TObject*) {
    if (TCustomForm* f = Application->MainForm()) ShowWindow(f->Handle(), SW_MINIMIZE);
  };

  FCalculatorPanel = MakePanel(FMainPanel, "FCalculatorPanel", 3, 25, 206, 142, "PANEL");
  FCalculatorPanel->SetBevelOuter(TacBevelCut::bvNone);
  FCalculatorPanel->BorderWidth = 4;
  FCalculatorPanel->SkinData()->SetSkinSection("PANEL");
  FDisplayPanel = MakePanel(FCalculatorPanel, "FDisplayPanel", 4, 4, 198, 20, "EDIT");
  FDisplayPanel->SetBevelOuter(TacBevelCut::bvNone);
  FDisplayPanel->BorderWidth = 3;
  FDisplayPanel->Alignment = taRightJustify;
  FDisplayPanel->SetColor(clWhite);
  FDisplayPanel->SkinData()->SetSkinSection("EDIT");
  FCalcPanel = MakePanel(FCalculatorPanel, "FCalcPanel", 5, 29, 81, 19, "PANEL");
  FCalcPanel->SetBevelOuter(TacBevelCut::bvLowered);
  FCalcPanel->SkinData()->SetSkinSection("PANEL");

  for (int i = 0; i < 26; ++i) {
    const TButtonRow& row = ButtonRows[i];
    auto* b = new TsSpeedButton(this);
    b->SetName("sSpeedButton" + std::to_string(i + 1));
    b->SetParent(FCalculatorPanel);
    b->SetBounds(row.Left, row.Top, row.Width, 20);
    b->SetCaption(row.Caption);
    b->SetCursor(crHandPoint);
    b->SkinData()->SetSkinSection("SPEEDBUTTON_SMALL");
    // Digit buttons carry their digit in Tag; memory rows (Key 0) get no key handler here and are
    // wired below.
    if (row.Key >= '0' && row.Key <= '9') b->Tag = row.Key - '0';
    if (row.Key) {
      const char32_t key = row.Key;
      b->OnClick = [this, key](TObject*) { CalcKey(key); };
    }
    FButtons[size_t(i)] = b;
  }
  // The reciprocal button is built but hidden; the 'R' key still reaches the logic from the
  // keyboard.
  FButtons[ReciprocalButton]->SetVisible(false);
  FButtons[MC]->OnClick = [this](TObject*) { FLogic.MemoryClear(); UpdateMemoryLabel(); };
  FButtons[MS]->OnClick = [this](TObject*) { FLogic.MemoryStore(); UpdateMemoryLabel(); };
  FButtons[MP]->OnClick = [this](TObject*) { FLogic.MemoryAdd(); UpdateMemoryLabel(); };
  // MR leaves memory unchanged, so the M label is not updated.
  FButtons[MR]->OnClick = [this](TObject*) { FLogic.MemoryRecall(); };

  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");
  N1 = PopupMenu1->Items()->Add("&Copy", [this](TObject*) { Copy(); });
  N1->ShortCut = "Ctrl+Ins";
  N2 = PopupMenu1->Items()->Add("&Paste", [this](TObject*) { Paste(); });
  N2->ShortCut = "Shift+Ins";
  OK1 = PopupMenu1->Items()->Add("OK", [this](TObject*) { OK1Click(); });
  OK1->ShortCut = "Enter";
  OK1->Visible = false;
  Cancel1 = PopupMenu1->Items()->Add("Cancel", [this](TObject*) {
    if (FOnCancel) FOnCancel(this);
  });
  Cancel1->ShortCut = "Esc";
  Cancel1->Visible = false;
  // Paste is enabled on each opening only when the clipboard has Unicode text.
  PopupMenu1->OnPopup = [this](TObject*) { N2->Enabled = ClipboardHasText(); };

  // A right click on the frame or the display offers Copy and Paste.
  for (TsPanel* p : {FMainPanel, FDisplayPanel}) {
    // The mouse point is in the panel's client coordinates and is converted to screen for the
    // menu.
    p->OnMouseUp = [this, p](TObject*, TMouseButton button, TShiftState, int x, int y) {
      if (button != mbRight) return;
      POINT pt{x, y};
      ::ClientToScreen(p->Handle(), &pt);
      ShowContextMenu(TPoint{pt.x, pt.y});
    };
  }

  FLogic.FOnTextChange = [this] { ShowText(); };
  OnCreate = [this](TObject*) { FormCreate(); };
  OnShow = [this](TObject*) { FormShow(); };
  // Losing activation closes the popup the same way the X button does.
  OnDeactivate = [this](TObject*) { CloseUp(); };
  OnKeyPress = [this](TObject*, wchar_t& key) { FormKeyPress(key); };
  EndLoading();
  ShowText();
}

TsCalcForm::~TsCalcForm() = default;

TsPanel* TsCalcForm::MakePanel(TWinControl* parent, const char* name, int l, int t, int w, int h,
                               const char* section) {
  auto* p = new TsPanel(this);
  p->SetName(name);
  p->SetParent(parent);
  p->SetBounds(l, t, w, h);
  p->SetCaption(" ");
  p->SkinData()->SetSkinSection(section);
  return p;
}

void TsCalcForm::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  // Makes a borderless popup with a drop shadow: the child, caption and sizing-frame styles are
  // removed.
  params.Style = (params.Style & ~DWORD(WS_CHILD | WS_CAPTION | WS_THICKFRAME)) | WS_POPUP;
  params.ClassStyle |= CS_DROPSHADOW;
  params.WinClassName = L"TsCalcForm";
}

// The main panel fills the form; the calculator panel keeps to its bottom
// (so it moves up when the form loses the drag bar's height).
void TsCalcForm::Layout() {
  const int w = ClientWidth(), h = ClientHeight();
  FMainPanel->SetBounds(0, 0, w, h);
  // Design offsets at 96 DPI, in pixels at the form's scale.
  FCalculatorPanel->SetBounds(ScaleValue(3), std::max(h - ScaleValue(172 - 25), 0), FCalculatorPanel->Width(),
                              FCalculatorPanel->Height());
}

void TsCalcForm::FormCreate() { FLogic.SetText("0"); }

void TsCalcForm::SetEditor(TsCustomNumEdit* editor) {
  FEditor = editor;
  // HasEditor lets '=' and Enter return ceCommit.
  FLogic.HasEditor = editor != nullptr;
}

void TsCalcForm::FormShow() {
  // Each showing starts from the edit's current value.
  if (FEditor) FLogic.SetDisplay(FEditor->Value());
  if (SkinActive()) {
    SetColor(DefaultManager->GetGlobalColor());
    // With a skin active, every control on the calculator panel is told the background changed
    // after the form takes the global colour.
    for (int i = 0; i < FCalculatorPanel->ControlCount(); ++i)
      FCalculatorPanel->Controls(i)->Perform(SM_SKINCMD, MAKEWPARAM(1, SKC_BGCHANGED), 1);
  } else {
    SetColor(clBtnFace);
  }
}

void TsCalcForm::FormKeyPress(wchar_t& key) {
  CalcKey(char32_t(key));
  // With KeyPreview on, zeroing the key keeps the focused control from also handling it.
  key = 0;
}

void TsCalcForm::ShowText() {
  // The caption gets a trailing space, and the panel's cached picture is marked stale and
  // repainted.
  FDisplayPanel->SetCaption(FLogic.Text() + " ");
  FDisplayPanel->SkinData()->MarkStale(TStaleReason::Content);
  if (FDisplayPanel->HandleAllocated()) InvalidateRect(FDisplayPanel->Handle(), nullptr, FALSE);
}

void TsCalcForm::UpdateMemoryLabel() { FCalcPanel->SetCaption(FLogic.MemoryMark() ? "M" : ""); }

void TsCalcForm::Copy() { WriteClipboardText(HandleAllocated() ? Handle() : nullptr, FLogic.Text()); }

void TsCalcForm::Paste() {
  String text;
  if (ReadClipboardText(HandleAllocated() ? Handle() : nullptr, text)) FLogic.Paste(text, LocaleCurrencySymbol());
}

void TsCalcForm::ShowContextMenu(TPoint screen) {
  // The owner is the edit's form, which keeps the activation.
  HWND owner = FEditor && GetParentForm(FEditor) ? GetParentForm(FEditor)->Handle() : Handle();
  PopupMenu1->Popup(screen.X, screen.Y, owner);
}

void TsCalcForm::OK1Click() {
  // In the error state OK only beeps, and only when FBeepOnError is set; otherwise the text is
  // rewritten through SetDisplay before FOnOk.
  if (FLogic.Status() == TsCalcState::csError) {
    if (FLogic.FBeepOnError) MessageBeep(MB_OK);
    return;
  }
  FLogic.SetDisplay(FLogic.GetDisplay());
  if (FOnOk) FOnOk(this);
}

void TsCalcForm::CalcKey(char32_t key) { Finish(FLogic.CalcKey(key)); }

void TsCalcForm::Finish(unsigned effects) {
  if (effects & ceCopy) Copy();
  if (effects & cePaste) Paste();
  if (effects & ceBeep) MessageBeep(MB_OK);
  // With an editor, commit passes the text and close calls ClosePopup(true); ceCommit wins when
  // both are set. Without an editor, either flag just closes the form.
  if ((effects & (ceCommit | ceClose)) && FEditor) {
    TsCustomNumEdit* editor = FEditor;
    if (effects & ceCommit) editor->AcceptPopupValue(FLogic.Text());
    else editor->ClosePopup(true);
  } else if (effects & (ceCommit | ceClose)) {
    CloseUp();
  }
}

void TsCalcForm::CloseUp() {
  // With an editor, the edit closes the popup; otherwise the window is only hidden.
  if (FEditor) FEditor->ClosePopup(false);
  else if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

// Applied only when the cuts change and without a redraw: a new region
// paints the window again, which would come back here.
void TsCalcForm::UpdateRegion() {
  std::vector<TRect> cuts;
  TsCommonData* link = FMainPanel->SkinData();
  // Only an editor's skin manager is used; without an editor the region is the plain rectangle.
  TsSkinManager* sm = FEditor ? FEditor->SkinData()->SkinManager() : nullptr;
  // The border index is checked against the mask list before indexing; a mask with no bitmap of
  // its own uses the manager's master bitmap.
  if (sm && sm->Active() && link->BorderIndex() >= 0 && size_t(link->BorderIndex()) < sm->ma.size()) {
    const TsMaskData& md = sm->ma[size_t(link->BorderIndex())];
    const TBitmap32& picture = md.Bmp ? *md.Bmp : sm->MasterBitmap;
    const int cw = MaskFrameWidth(md), ch = MaskFrameHeight(md);
    cuts = CalcCornerCuts(picture, TRect{md.R.Left, md.R.Top, md.R.Left + cw, md.R.Top + ch}, md.WL, md.WT, md.WR,
                          md.WB, Width(), Height());
  }
  // The full rectangle is appended so the list holds the window size: the same cuts at a new size
  // compare unequal. The loop below skips it.
  cuts.push_back(TRect{0, 0, Width(), Height()});
  if (FRegionSet && cuts == FAppliedCuts) return;
  TRegionHandle rgn(CreateRectRgn(0, 0, Width(), Height()));
  if (!rgn) return;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    TRegionHandle part(CreateRectRgn(cuts[i].Left, cuts[i].Top, cuts[i].Right, cuts[i].Bottom));
    if (part) CombineRgn(rgn.Get(), rgn.Get(), part.Get(), RGN_DIFF);
  }
  if (!SetWindowRgn(Handle(), rgn.Get(), FALSE)) return;  // refused: ours to free
  // The system owns the region from here on and frees it with the next one.
  rgn.Release();
  NoteGdiDeleted(true);
  FAppliedCuts = std::move(cuts);
  FRegionSet = true;
  ++FRegionApplies;
}

void TsCalcForm::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      // With a skin active, erasing is reported as done without drawing anything.
      if (SkinActive()) {
        m.Result = 1;
        return;
      }
      break;
    case WM_NCPAINT:
      // Each non-client paint checks the region; UpdateRegion returns early when nothing changed.
      if (HandleAllocated()) UpdateRegion();
      break;
    case CM_SHOWINGCHANGED:
      // Dropped down, it shows without taking the activation from the edit's form.
      if (FEditor && Showing() && HandleAllocated()) {
        ShowWindow(Handle(), SW_SHOWNOACTIVATE);
        DoShow();
        return;
      }
      break;
    case WM_SIZE:
      TForm::WndProc(m);
      // Layout runs after the base has handled the size, so the client size it reads is current.
      Layout();
      return;
    case WM_MOUSEACTIVATE:
      // Dropped down from an edit, the edit keeps the focus and the keys.
      if (FEditor) {
        m.Result = MA_NOACTIVATE;
        return;
      }
      break;
    default:
      break;
  }
  TForm::WndProc(m);
}
