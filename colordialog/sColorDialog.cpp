/*
 * Builds the skinned colour dialog form in code and wires each control's events to handlers that
 * mostly forward to FModel. FModel was given the form as its view and calls back through
 * ShowFieldText, ShowSelectedColor, ShowContrast and the Repaint methods. RunSkinnedColorDialog
 * creates the form and fills it from a TsColorDialog. It runs the form modally, copies results
 * back and frees it; InstallSkinnedColorDialog registers it as the runner. Drag state
 * (FCursorClipped, FAlphaDragging and the model's field and bar drags) is shared by many paths and
 * ended through ReleaseDrag on close, deactivation, capture loss and destruction. The fields are
 * filled while the window is still hidden, on CM_SHOWINGCHANGED.
 */
#include "colordialog/sColorDialog.h"

#include "colordialog/acScreenPicker.h"
#include "colordialog/sContrast.h"
#include "colormodel/sColorUtils.h"
#include "skin/acImageScale.h"

#include <commctrl.h>

#include <iterator>

// Set and cleared only by RunSkinnedColorDialog. While it is non-null, a second skinned dialog is
// refused.
TsColorDialogForm* acColorDialogForm = nullptr;
// Called with the form after it is filled from the dialog and just before ShowModal, so a caller
// can adjust it.
std::function<void(TsColorDialogForm&)> OnColorDialogFormShowing;

namespace {

// The field picture depends on its size only, and rendering it is most of
// the form's creation time: it is rendered once per size and copied.
const TBitmap32& FieldPicture(int width, int height) {
  // Holds a single size. Asking for another size re-renders and replaces it, so the returned
  // reference only holds that picture until a call with a different size.
  static TBitmap32 picture;
  if (picture.Width() != width || picture.Height() != height) CreateExtBmp(picture, width, height);
  return picture;
}

// The eyedropper, row by row: k black, g grey, w white, . transparent.
constexpr const char* EyedropperRows[TacEyedropperButton::GlyphHeight] = {
    "...........kkk..", "..........kgggk.", ".........kgggggk", "........kkggggk.", ".......kwkkggk..",
    "......kwwwkkk...", ".....kwwwk.k....", "....kwwwk.......", "...kwwwk........", "..kwwwk.........",
    ".kwwwk..........", ".kwwk...........", "k.kk............", "k...............", "................"};

// The swap button's two arrows, one each way.
constexpr const char* SwapRows[TacEyedropperButton::GlyphHeight] = {
    "................", "....k...........", "...kk...........", "..kkkkkkkkkkk...", ".kkkkkkkkkkkk...",
    "..kkkkkkkkkkk...", "...kk...........", "....k......k....", "...........kk...", "...kkkkkkkkkkk..",
    "...kkkkkkkkkkkk.", "...kkkkkkkkkkk..", "...........kk...", "...........k....", "................"};

// A glyph drawn from rows of k (black), g (grey), w (white), the rest magenta (transparent).
TColor RowsPixel(const char* const* rows, int x, int y) {
  // Coordinates outside the design give transparent magenta, as does any character other than k, g
  // or w.
  if (x < 0 || y < 0 || x >= TacEyedropperButton::GlyphWidth || y >= TacEyedropperButton::GlyphHeight)
    return clFuchsia;
  switch (rows[y][x]) {
    case 'k': return clBlack;
    case 'g': return RGBColor(128, 128, 128);
    case 'w': return clWhite;
    default: return clFuchsia;
  }
}

// The glyph at `dpi`: scaled as the skin's line art is, the transparent
// magenta kept apart so no edge turns pink.
void SetGlyphRows(TBitmap32& glyph, const char* const* rows, int dpi = BaseDpi) {
  // Transparent cells are marked with Key while scaling and turned back to Magenta afterwards.
  // Only pixels still exactly equal to Key become magenta, so blended edge pixels are not turned
  // into the transparent colour.
  constexpr uint32_t Key = 0x00FF00FF, Magenta = ColorToPixel(clFuchsia);
  constexpr int W = TacEyedropperButton::GlyphWidth, H = TacEyedropperButton::GlyphHeight;
  TBitmap32 design(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint32_t p = ColorToPixel(RowsPixel(rows, x, y));
      design.SetPixel(x, y, p == Magenta ? Key : p);
    }
  // At the base DPI the design is used as drawn. Otherwise it is scaled as one cell covering the
  // whole glyph.
  if (dpi != BaseDpi) design = ScaleCells(design, Point(0, 0), TacCellCut{1, 1, W, H}, dpi, TacScaleStyle{});
  for (int y = 0; y < design.Height(); ++y)
    for (uint32_t* p = design.ScanLine(y), *end = p + design.Width(); p != end; ++p)
      if (*p == Key) *p = Magenta;
  // Replaces the whole glyph. WndProc calls this again with the new DPI on CM_DPICHANGED.
  glyph = design;
}

}  // namespace

namespace {
// Returns empty text when the clipboard cannot be opened or holds no Unicode text. Once opened,
// the clipboard is always closed before returning.
String ClipboardText() {
  String text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* w = static_cast<const wchar_t*>(GlobalLock(h))) {
      // Reads up to the first null, but never more than 4096 characters.
      text = FromWide(std::wstring_view(w, wcsnlen(w, 4096)));
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}
}  // namespace

String LoadLngString(int id, const char* fallback) {
  const wchar_t* text = nullptr;
  // With a buffer length of 0, LoadStringW stores a pointer to the resource's own text and returns
  // its length. That text is not null-terminated, so it is copied by length. A missing string
  // gives 0, and the fallback is used.
  const int n = LoadStringW(GetModuleHandleW(nullptr), UINT(id), reinterpret_cast<LPWSTR>(&text), 0);
  return n > 0 && text ? FromWide(std::wstring_view(text, size_t(n))) : String(fallback);
}

// ---- TacEyedropperButton

TColor TacEyedropperButton::GlyphPixel(int x, int y) { return RowsPixel(EyedropperRows, x, y); }

TacEyedropperButton::TacEyedropperButton(TComponent* owner) : TsSpeedButton(owner) {
  // Drawn at the base DPI. WndProc rescales it when the DPI changes.
  SetGlyphRows(Glyph, EyedropperRows);
}

// ---- TacColorShape

void TacColorShape::SetColor(TCssColor color) {
  // Compared before storing, so setting the same colour and alpha does not repaint the shape.
  const bool changed = Brush()->Color() != color.Color || FAlpha != color.Alpha;
  FAlpha = color.Alpha;
  Brush()->SetColor(color.Color);
  if (changed) Invalidate();
}

void TacColorShape::Paint() {
  // Opaque colours use the plain shape paint. Otherwise the swatch is painted, then the pen's
  // outline is drawn with a clear brush so the swatch is not covered.
  if (FAlpha == 255) {
    TShape::Paint();
    return;
  }
  TCanvas* c = Canvas();
  PaintColorSwatch(c->Handle(), Rect(0, 0, Width(), Height()), {ColorToRGB(Brush()->Color()), FAlpha});
  c->SetPen(Pen());
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  c->Rectangle(0, 0, Width(), Height());
}

// ---- TsColorDialogForm: construction

TsColorDialogForm::TsColorDialogForm(TComponent* owner) : TForm(owner) {
  BeginLoading();
  SetName("sColorDialogForm");
  SetBorderStyle(TFormBorderStyle::bsSingle);
  SetBorderIcons({biSystemMenu, biMinimize});
  SetPosition(TPosition::poScreenCenter);
  SetColor(clBtnFace);
  SetCaption("Color");
  SetClientSize(DesignClientWidth, DesignClientHeight);
  // The height is fixed while the width may range from NarrowWidth to FullWidth, which is what the
  // Define colors button widens to.
  Constraints.MinHeight = Constraints.MaxHeight = FixedHeight;
  Constraints.MinWidth = NarrowWidth;
  Constraints.MaxWidth = FullWidth;
  // The fixed height is applied again after the client size was set.
  SetBounds(Left(), Top(), Width(), FixedHeight);
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  OnPaint = [this](TObject* s) { FormPaint(s); };
  OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
  OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
  OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseUp(s, b, sh, x, y); };

  sLabel1 = Label(8, 8, 64, 13, "Main palette :");
  sLabel2 = Label(8, 192, 83, 13, "Additional colors :");
  sLabel4 = Label(430, 276, 6, 14, "o");
  sLabel5 = Label(429, 304, 8, 13, "%");
  sLabel6 = Label(429, 328, 8, 13, "%");

  sSpeedButton1 = new TacEyedropperButton(this);
  sSpeedButton1->SetName("sSpeedButton1");
  sSpeedButton1->SetParent(this);
  sSpeedButton1->SetBounds(20, 308, 37, 33);
  sSpeedButton1->SkinData()->SetSkinSection("SPEEDBUTTON");
  sSpeedButton1->ShowCaption = false;
  // Picks a screen colour; with Shift held, it picks the Against colour instead.
  sSpeedButton1->OnClick = [this](TObject* s) { sSpeedButton1Click(s); };

  sBitBtn1 = Button(7, ButtonRowTop, 69, "OK", 8);
  // Default makes Enter click OK, Cancel makes Esc click Cancel, and Cancel's modal result closes
  // the form even without its handler.
  sBitBtn1->SetDefault(true);
  sBitBtn1->OnClick = [this](TObject* s) { sBitBtn1Click(s); };
  sBitBtn2 = Button(77, ButtonRowTop, 69, "Cancel", 9);
  sBitBtn2->SetCancel(true);
  sBitBtn2->SetModalResult(mrCancel);
  sBitBtn2->OnClick = [this](TObject* s) { sBitBtn2Click(s); };

  ColorPanel = PickPanel(234, 8, 260, 15);
  ColorPanel->SetName("ColorPanel");
  ColorPanel->OnPaint = [this](TObject* s, TCanvas* c) { ColorPanelPaint(s, c); };
  ColorPanel->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ColorPanelMouseDown(s, b, sh, x, y);
  };
  ColorPanel->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { ColorPanelMouseMove(s, sh, x, y); };
  ColorPanel->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ColorPanelMouseUp(s, b, sh, x, y);
  };
  GradPanel = PickPanel(BarLeft, BarTop, BarWidth, 16);
  GradPanel->SetName("GradPanel");
  GradPanel->OnPaint = [this](TObject* s, TCanvas* c) { GradPanelPaint(s, c); };
  GradPanel->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    GradPanelMouseDown(s, b, sh, x, y);
  };
  GradPanel->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { GradPanelMouseMove(s, sh, x, y); };
  GradPanel->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    GradPanelMouseUp(s, b, sh, x, y);
  };

  SelectedPanel = new TacColorShape(this);
  SelectedPanel->SetName("SelectedPanel");
  SelectedPanel->SetParent(this);
  // Reaches down to the alpha row, less one gap.
  SelectedPanel->SetBounds(LowerLeft, FirstRowTop, 131, AlphaRowTop - Gap + 1 - FirstRowTop);
  SelectedPanel->Brush()->SetColor(clGreen);

  // PickPanel gives every panel a height of 260, so the alpha bar's height is set right after to
  // EditHeight.
  AlphaPanel = PickPanel(LowerLeft, AlphaRowTop, 131, 0);
  AlphaPanel->SetName("AlphaPanel");
  AlphaPanel->SetHeight(EditHeight);
  AlphaPanel->OnPaint = [this](TObject* s, TCanvas* c) { AlphaPanelPaint(s, c); };
  AlphaPanel->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    AlphaPanelMouseDown(s, b, sh, x, y);
  };
  AlphaPanel->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { AlphaPanelMouseMove(s, sh, x, y); };
  AlphaPanel->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    AlphaPanelMouseUp(s, b, sh, x, y);
  };

  // The contrast band: the Against colour, its swatch, swap and fix buttons,
  // then the two read-only fields.
  const int againstTop = AgainstRowTop + (ButtonHeight - 21) / 2;
  // againstTop centres the 21-pixel edit within the button row.
  sEditAgainst = ColorTextEdit(LowerLeft + 56, againstTop, 76, "Against :", TColorEditField::Against);
  sEditAgainst->SetName("sEditAgainst");
  sEditAgainst->OnChange = [this](TObject* s) { sEditAgainstChange(s); };
  AgainstPanel = new TacColorShape(this);
  AgainstPanel->SetName("AgainstPanel");
  AgainstPanel->SetParent(this);
  AgainstPanel->SetBounds(sEditAgainst->Left() + sEditAgainst->Width() + Gap, againstTop, 21, 21);
  // The swap button sits one gap to the right of the Against swatch, which itself follows the edit
  // by one gap.
  sSwapButton = Button(AgainstPanel->Left() + AgainstPanel->Width() + Gap, AgainstRowTop, ButtonHeight, "", 0);
  sSwapButton->SetName("sSwapButton");
  SetGlyphRows(sSwapButton->Glyph, SwapRows);
  sSwapButton->ShowCaption = false;
  sSwapButton->OnClick = [this](TObject* s) { sSwapButtonClick(s); };
  // The room right of the swap button, less two gaps, is split evenly between the two fix buttons,
  // which are laid out from the right edge.
  const int fixWidth = (LowerRight - (sSwapButton->Left() + sSwapButton->Width() + 2 * Gap)) / 2;
  sFixAAAButton = Button(LowerRight - fixWidth, AgainstRowTop, fixWidth, "Fix AAA", 0);
  sFixAAButton = Button(sFixAAAButton->Left() - Gap - fixWidth, AgainstRowTop, fixWidth, "Fix AA", 0);
  sFixAAButton->SetName("sFixAAButton");
  sFixAAAButton->SetName("sFixAAAButton");
  // Both buttons share one handler, which tells them apart by sender.
  for (TsBitBtn* b : {sFixAAButton, sFixAAAButton}) b->OnClick = [this](TObject* s) { sFixButtonClick(s); };

  auto readOnly = [this](const char* name, int top) {
    auto* e = new TsEdit(this);
    e->SetName(name);
    e->SetParent(this);
    e->SetBounds(LowerLeft, top, LowerRight - LowerLeft, EditHeight);
    e->SkinData()->SetSkinSection("EDIT");
    e->SetReadOnly(true);
    return e;
  };
  sEditContrast = readOnly("sEditContrast", WcagRowTop);
  sEditApca = readOnly("sEditApca", ApcaRowTop);

  sHEdit = NumberEdit(394, 276, "H :", 2);
  sSEdit = NumberEdit(394, 300, "S :", 3);
  sVEdit = NumberEdit(394, 324, "B :", 4);
  sAEdit = NumberEdit(394, AlphaRowTop, "A :", 0);
  sAEdit->SetName("sAEdit");
  sAEdit->OnChange = [this](TObject*) { FieldChange(TColorEditField::Alpha); };
  sLabel7 = Label(429, AlphaRowTop + 4, 8, 13, "%");
  sREdit = NumberEdit(494, 276, "Red :", 5);
  sGEdit = NumberEdit(494, 300, "Green :", 6);
  sBEdit = NumberEdit(494, 324, "Blue :", 7);
  // The three edits of each group share a handler that picks the field by sender.
  for (TsCurrencyEdit* e : {sHEdit, sSEdit, sVEdit}) e->OnChange = [this](TObject* s) { sHEditChange(s); };
  for (TsCurrencyEdit* e : {sREdit, sGEdit, sBEdit}) e->OnChange = [this](TObject* s) { sREditChange(s); };

  // Beside the custom colours it fills, under the code fields.
  sBitBtn3 = Button(8, 352, 209, "Add to custom colors set", 11);
  sBitBtn3->OnClick = [this](TObject* s) { sBitBtn3Click(s); };
  sBitBtn4 = Button(8, 268, 209, "Define colors", 12);
  // Disabled in the design. RunSkinnedColorDialog enables it unless the options forbid it.
  sBitBtn4->SetEnabled(false);
  sBitBtn4->OnClick = [this](TObject* s) { sBitBtn4Click(s); };

  MainPal = Palette(21, 167, MainPalCols, MainPalRows, 13);
  MainPal->SetName("MainPal");
  {
    TStringList words;
    for (const char* w : MainPaletteWords) words.Add(w);
    MainPal->SetColors(words);
  }
  MainPal->OnDblClick = [this](TObject* s) { MainPalDblClick(s); };
  AddPal = Palette(205, 59, AddPalCols, AddPalRows, 14);
  AddPal->SetName("AddPal");
  AddPal->OnDblClick = [this](TObject* s) { AddPalDblClick(s); };

  sEditHex = ColorTextEdit(142, 302, 70, "Hex - ", TColorEditField::Hex);
  sEditHex->SetName("sEditHex");
  sEditHex->OnChange = [this](TObject* s) { sEditHexChange(s); };

  sEditDecimal = NumberEdit(142, 323, "Decimal - ", 1);
  sEditDecimal->SetWidth(70);
  sEditDecimal->OnChange = [this](TObject* s) { sEditDecimalChange(s); };

  sBitBtn5 = Button(147, ButtonRowTop, 69, "&Help", 10);
  sBitBtn5->OnClick = [this](TObject* s) { sBitBtn5Click(s); };

  using F = TColorEditField;
  // FEdits is indexed by TColorEditField. ShowFieldText, FieldChange and FinishTyping look up
  // edits only through it, and FinishTyping dereferences the Hex and Against entries without a
  // null check.
  FEdits[int(F::H)] = sHEdit;
  FEdits[int(F::S)] = sSEdit;
  FEdits[int(F::V)] = sVEdit;
  FEdits[int(F::R)] = sREdit;
  FEdits[int(F::G)] = sGEdit;
  FEdits[int(F::B)] = sBEdit;
  FEdits[int(F::Hex)] = sEditHex;
  FEdits[int(F::Decimal)] = sEditDecimal;
  FEdits[int(F::Alpha)] = sAEdit;
  FEdits[int(F::Against)] = sEditAgainst;

  // Tab order, lowest first: the fields column by column, the contrast
  // band, the buttons, the palettes, field and bars, the read-outs.
  TWinControl* order[] = {sEditHex,      sEditDecimal, sHEdit,     sSEdit,    sVEdit,     sAEdit,        sREdit,
                          sGEdit,        sBEdit,       sEditAgainst, sSwapButton, sFixAAButton, sFixAAAButton, sBitBtn1,
                          sBitBtn2,      sBitBtn5,     sBitBtn3,   sBitBtn4,  MainPal,    AddPal,        ColorPanel,
                          GradPanel,     AlphaPanel,   sEditContrast, sEditApca};
  // Runs after every control exists and overrides the tab orders passed to Button, NumberEdit and
  // PickPanel.
  for (int i = 0; i < int(std::size(order)); ++i) order[i]->SetTabOrder(i);

  // The model works on the palettes' own grids, sized to the field and bar. The palettes' OnChange
  // is hooked only after the model exists, because MainPalChange forwards to it.
  FModel = std::make_unique<TacColorDialogModel>(MainPal->Grid(), AddPal->Grid());
  FModel->SetFieldSize(ColorPanel->Width(), ColorPanel->Height());
  FModel->SetBarHeight(GradPanel->Height());
  MainPal->OnChange = [this](TObject* s) { MainPalChange(s); };
  AddPal->OnChange = [this](TObject* s) { MainPalChange(s); };
  // From here on the model calls back into this form. The destructor detaches it.
  FModel->SetView(this);

  // Only the field and the bar are watched, since their drags rely on mouse capture.
  WatchCapture(ColorPanel);
  WatchCapture(GradPanel);
  for (TsPanel* p : {static_cast<TsPanel*>(MainPal), static_cast<TsPanel*>(AddPal), ColorPanel, GradPanel, AlphaPanel})
    ShowFocusOf(p);

  sSkinProvider1 = new TsSkinProvider(this);
  sSkinProvider1->SetName("sSkinProvider1");
  sSkinProvider1->SkinData()->SetSkinSection("DIALOG");
  sSkinProvider1->CaptionAlignment = taCenter;
  sSkinProvider1->ScreenSnap = true;
  sSkinProvider1->ShowAppIcon = false;
  EndLoading();
  // Labels are fitted to their text after loading, so they are measured in the final font.
  FitLabels();
}

void TsColorDialogForm::FitLabels() {
  for (TsLabel* l : {sLabel1, sLabel2, sLabel4, sLabel5, sLabel6, sLabel7}) l->AdjustBounds();
}

TsColorDialogForm::~TsColorDialogForm() {
  // Form teardown must never leave the cursor confined.
  if (FCursorClipped) ClipCursor(nullptr);
  // Detaches the view so the model no longer calls into a form being destroyed.
  if (FModel) FModel->SetView(nullptr);
}

TsMaskEdit* TsColorDialogForm::ColorTextEdit(int left, int top, int width, const char* label,
                                            TColorEditField field) {
  auto* e = new TsMaskEdit(this);
  e->SetParent(this);
  e->SetBounds(left, top, width, 21);
  e->SkinData()->SetSkinSection("EDIT");
  e->SetMaxLength(200);
  e->BoundLabel()->SetActive(true);
  e->BoundLabel()->SetCaption(label);
  // Leaving the edit tells the model that typing in this field is finished.
  e->OnExit = [this, field](TObject*) { FieldExit(field); };
  // A whole colour text pasted replaces what the field holds.
  auto id = std::make_shared<int>(0);
  *id = e->AttachWindowProc([this, e, id](TMessage& m) {
    // A paste is taken over only when the clipboard holds a whole colour text. Otherwise the
    // edit's normal paste runs at the caret.
    if (m.Msg == WM_PASTE && !e->ReadOnly() && PasteCssColor(e)) {
      m.Result = 0;
      return;
    }
    e->CallPreviousWindowProc(*id, m);
  });
  return e;
}

void TsColorDialogForm::AddHint(TWinControl* control, const wchar_t* text) {
  // The tooltip window is created once, on the first hint, and destroyed on WM_DESTROY. If
  // creation fails, the hint is dropped.
  if (!FHints) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    FHints = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr, GetModuleHandleW(nullptr),
                             nullptr);
    if (!FHints) return;
  }
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // TTF_IDISHWND makes uId the control's window. TTF_SUBCLASS lets the tooltip watch that window's
  // mouse messages itself.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = Handle();
  tool.uId = UINT_PTR(control->Handle());
  tool.lpszText = const_cast<wchar_t*>(text);
  SendMessageW(FHints, TTM_ADDTOOLW, 0, LPARAM(&tool));
}

TsLabel* TsColorDialogForm::Label(int left, int top, int width, int height, const String& caption) {
  auto* l = new TsLabel(this);
  l->SetParent(this);
  // Sized to its text after the design bounds: the design widths were
  // measured in a narrower font.
  l->SetBounds(left, top, width, height);
  l->SetCaption(caption);
  return l;
}

TsBitBtn* TsColorDialogForm::Button(int left, int top, int width, const String& caption, int tabOrder) {
  auto* b = new TsBitBtn(this);
  b->SetParent(this);
  b->SetBounds(left, top, width, 25);
  b->SetCaption(caption);
  b->SkinData()->SetSkinSection("BUTTON");
  b->ShowFocus = false;
  b->SetTabOrder(tabOrder);
  return b;
}

TsCurrencyEdit* TsColorDialogForm::NumberEdit(int left, int top, const char* label, int tabOrder) {
  auto* e = new TsCurrencyEdit(this);
  e->SetParent(this);
  // A 33x19 edit showing whole numbers only.
  e->SetBounds(left, top, 33, 19);
  e->SkinData()->SetSkinSection("EDIT");
  e->NumModel().DecimalPlaces = 0;
  e->NumModel().DisplayFormat = "0";
  e->SetAlignment(taLeftJustify);
  e->SetText("0");
  e->BoundLabel()->SetActive(true);
  e->BoundLabel()->SetCaption(label);
  e->BoundLabel()->SetLayout(sclLeft);
  e->BoundLabel()->SetIndent(0);
  e->SetTabOrder(tabOrder);
  return e;
}

TsPanel* TsColorDialogForm::PickPanel(int left, int top, int width, int tabOrder) {
  auto* p = new TsPanel(this);
  p->SetParent(this);
  p->SetBevelOuter(TacBevelCut::bvNone);
  p->SkinData()->SetSkinSection("CHECKBOX");
  p->SetCaption(" ");
  // The tab order passed in is overwritten later by the constructor's tab-order list.
  p->SetBounds(left, top, width, 260);
  p->SetTabStop(true);
  p->SetTabOrder(tabOrder);
  return p;
}

TsColorsPanel* TsColorDialogForm::Palette(int top, int height, int cols, int rows, int tabOrder) {
  auto* p = new TsColorsPanel(this);
  p->SetParent(this);
  p->SetBevelOuter(TacBevelCut::bvNone);
  p->SkinData()->SetSkinSection("CHECKBOX");
  p->SetCaption(" ");
  // Every palette is 223 wide at left 1; callers choose only the top, the height and the grid.
  p->SetBounds(1, top, 223, height);
  p->Grid().SetColCount(cols);
  p->Grid().SetRowCount(rows);
  p->SetTabStop(true);
  p->SetTabOrder(tabOrder);
  return p;
}

void TsColorDialogForm::InitLngCaptions() {
  // Each fallback equals the design caption. FitLabels runs afterwards because the loaded texts
  // may differ in length.
  sBitBtn1->SetCaption(LoadLngString(sOkButton, "OK"));
  sBitBtn2->SetCaption(LoadLngString(sCancelButton, "Cancel"));
  sBitBtn5->SetCaption(LoadLngString(sHelpButton, "&Help"));
  sBitBtn3->SetCaption(LoadLngString(sAddToCustom, "Add to custom colors set"));
  sBitBtn4->SetCaption(LoadLngString(sDefineColors, "Define colors"));
  sLabel1->SetCaption(LoadLngString(sMainPalette, "Main palette :"));
  sLabel2->SetCaption(LoadLngString(sAdditionalColors, "Additional colors :"));
  SetCaption(LoadLngString(sDialogCaption, "Color"));
  sREdit->BoundLabel()->SetCaption(LoadLngString(sRedLabel, "Red :"));
  sGEdit->BoundLabel()->SetCaption(LoadLngString(sGreenLabel, "Green :"));
  sBEdit->BoundLabel()->SetCaption(LoadLngString(sBlueLabel, "Blue :"));
  sEditDecimal->BoundLabel()->SetCaption(LoadLngString(sDecimalLabel, "Decimal - "));
  sEditHex->BoundLabel()->SetCaption(LoadLngString(sHexLabel, "Hex - "));
  FitLabels();
}

// ---- lifecycle

void TsColorDialogForm::FormCreate(TObject*) {}

void TsColorDialogForm::UpdateFieldPicture() {
  // Made once the form knows its scale (before it first shows): a picture
  // at the design size would only be thrown away on a scaled screen.
  const int w = ColorPanel->Width(), h = ColorPanel->Height();
  // The picture is copied only when the panel's size differs from the current one. A zero-sized
  // panel keeps the old picture.
  if (w > 0 && h > 0 && (ExtBmp.Width() != w || ExtBmp.Height() != h)) ExtBmp = FieldPicture(w, h);
}

// The fields are filled while the window is still hidden (see WndProc), so
// its first paint already shows them; OnShow comes once it is on screen.
void TsColorDialogForm::FormShow(TObject*) {
  if (FOwnerDialog && FOwnerDialog->OnShow) FOwnerDialog->OnShow(FOwnerDialog);
}

void TsColorDialogForm::FormDestroy(TObject*) {
  // Any drag is ended before the field picture is emptied.
  ReleaseDrag();
  ExtBmp.SetSize(0, 0);
}

void TsColorDialogForm::WatchCapture(TControl* control) {
  auto id = std::make_shared<int>(0);
  *id = control->AttachWindowProc([this, control, id](TMessage& m) {
    // Losing capture, or a cancel-mode request, ends the drag before the message goes on.
    if (m.Msg == WM_CAPTURECHANGED || m.Msg == WM_CANCELMODE) ReleaseDrag();
    control->CallPreviousWindowProc(*id, m);
  });
}

void TsColorDialogForm::ShowFocusOf(TsPanel* panel) {
  // A palette frames its selected cell when focused; without one, and on
  // the field and the bar, the panel's own frame round the whole control shows it.
  panel->ShowFocusFrame = true;
  auto* palette = dynamic_cast<TsColorsPanel*>(panel);
  if (!palette) return;
  auto id = std::make_shared<int>(0);
  *id = panel->AttachWindowProc([this, panel, palette, id](TMessage& m) {
    // Adding DLGC_WANTARROWS keeps dialog navigation from taking the arrow keys, so they reach the
    // palette.
    if (m.Msg == WM_GETDLGCODE) {
      panel->CallPreviousWindowProc(*id, m);
      m.Result |= DLGC_WANTARROWS;
      return;
    }
    // Handled arrows stop here; every other key goes on to the previous procedure.
    if (m.Msg == WM_KEYDOWN && MovePaletteSelection(*palette, WORD(m.WParam))) {
      m.Result = 0;
      return;
    }
    panel->CallPreviousWindowProc(*id, m);
  });
}

bool TsColorDialogForm::MovePaletteSelection(TsColorsPanel& palette, WORD key) {
  // The column count is at least 1, so Up and Down always move by a whole row.
  const int cols = std::max(palette.Grid().ColCount(), 1), count = int(palette.Grid().ColorsArray().size());
  if (count <= 0) return false;
  int step;
  switch (key) {
    case VK_LEFT: step = -1; break;
    case VK_RIGHT: step = 1; break;
    case VK_UP: step = -cols; break;
    case VK_DOWN: step = cols; break;
    default: return false;
  }
  const int current = palette.ItemIndex();
  // With no selection, any arrow selects the first colour. A move off either end is ignored, but
  // the key still counts as handled: with 8 columns at index 3, Up gives -5 and nothing changes.
  const int next = current < 0 ? 0 : current + step;
  if (next >= 0 && next < count && next != current) palette.SetItemIndex(next);
  return true;
}

void TsColorDialogForm::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_SHOWINGCHANGED:
      // Filled before the window shows: texts set and panels redrawn on a
      // visible form would each paint at once, ahead of the form's own first
      // paint, and show the previous colour for a moment.
      if (Showing()) {
        UpdateFieldPicture();
        // Prefers the owner dialog's colour, falling back to the selected shape's brush.
        const TColor color = FOwnerDialog ? FOwnerDialog->Color() : SelectedPanel->Brush()->Color();
        FOpenedColor = ColorToRGB(color);
        // With no owner dialog, the colour opens opaque and with no Against colour.
        FModel->FormShow({FOpenedColor, FOwnerDialog ? FOwnerDialog->Alpha() : uint8_t(255)},
                         FOwnerDialog ? FOwnerDialog->Against() : std::nullopt);
        // Added once per window. WM_DESTROY clears FHints, so a recreated window gets the hint
        // again.
        if (!FHints) AddHint(sSwapButton, L"Swap text and background");
      }
      break;
    case CM_DPICHANGED:
      // The base handler runs first, so CurrentPPI and the panels' sizes are already the new ones.
      TForm::WndProc(m);
      // The field is a picture of its panel's size (the bar is painted at its size).
      if (HandleAllocated()) UpdateFieldPicture();
      SetGlyphRows(sSpeedButton1->Glyph, EyedropperRows, CurrentPPI());
      SetGlyphRows(sSwapButton->Glyph, SwapRows, CurrentPPI());
      sSpeedButton1->SkinData()->MarkStale(TStaleReason::Content);
      sSwapButton->SkinData()->MarkStale(TStaleReason::Content);
      sSpeedButton1->Invalidate();
      sSwapButton->Invalidate();
      if (FModel) FModel->ResizeGeometry(ColorPanel->Width(), ColorPanel->Height(), GradPanel->Height());
      return;
    case CM_DIALOGKEY:
    case WM_CLOSE:
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
    case WM_DESTROY:
    case WM_ACTIVATE:
      // Each listed message ends any drag, except WM_ACTIVATE, which does so only when the form is
      // deactivated.
      if (m.Msg != WM_ACTIVATE || LOWORD(m.WParam) == WA_INACTIVE) ReleaseDrag();
      // The hints go with the window that owns them; a new window gets new ones.
      if (m.Msg == WM_DESTROY && FHints) {
        DestroyWindow(FHints);
        FHints = nullptr;
      }
      break;
    default:
      break;
  }
  TForm::WndProc(m);
}

void TsColorDialogForm::ConfineCursorTo(TControl* control) {
  const TPoint origin = control->ClientToScreen(Point(0, 0));
  RECT r{origin.X, origin.Y, origin.X + control->Width(), origin.Y + control->Height()};
  // Only a clip that succeeded is recorded, so only that one is undone later.
  FCursorClipped = ClipCursor(&r) != FALSE;
}

void TsColorDialogForm::ReleaseDrag() {
  // Ending capture below sends WM_CAPTURECHANGED, which WatchCapture routes back here; the flag
  // stops that nested call.
  if (FReleasing) return;
  TFlagScope releasing(FReleasing);
  if (FCursorClipped) {
    ClipCursor(nullptr);
    FCursorClipped = false;
  }
  FAlphaDragging = false;
  // Read before the mouse-up calls clear the model's drag state, so capture is released only when
  // a drag was really running.
  const bool dragging = FModel && (FModel->FieldDragging() || FModel->BarDragging());
  if (FModel && FModel->FieldDragging()) FModel->FieldMouseUp();
  if (FModel && FModel->BarDragging()) FModel->BarMouseUp();
  if (dragging && GetCaptureControl()) SetCaptureControl(nullptr);
}

// ---- the colour field and the bar

void TsColorDialogForm::ColorPanelPaint(TObject* sender, TCanvas* canvas) {
  HDC dc = canvas->Handle();
  DrawBitmap32(dc, 0, 0, ExtBmp);
  // The marker is hidden while the field is dragged.
  if (FModel->FieldDragging()) return;
  const TPoint p = FModel->MarkerPos();
  // A black ring with a white one inside stays visible on every colour.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // Radii scale with DPI; the white ring lies one pixel inside the black one.
  const int outer = ScaleValue(5), inner = outer - 1;
  Ellipse(dc, p.X - outer, p.Y - outer, p.X + outer, p.Y + outer);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  Ellipse(dc, p.X - inner, p.Y - inner, p.X + inner, p.Y + inner);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

void TsColorDialogForm::ColorPanelMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
  if (ColorPanel->CanFocus()) ColorPanel->SetFocus();
  // The model starts the drag first, then the cursor is confined to the field's screen rectangle.
  FModel->FieldMouseDown(x, y);
  ConfineCursorTo(ColorPanel);
}

void TsColorDialogForm::ColorPanelMouseMove(TObject*, TShiftState, int x, int y) { FModel->FieldMouseMove(x, y); }

void TsColorDialogForm::ColorPanelMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  // Releases the confinement before ending the drag.
  if (FCursorClipped) {
    ClipCursor(nullptr);
    FCursorClipped = false;
  }
  if (FModel->FieldDragging()) FModel->FieldMouseUp();
}

void TsColorDialogForm::GradPanelPaint(TObject* sender, TCanvas* canvas) {
  // The ramp is rebuilt on every paint from the model's base colour.
  TBitmap32 ramp(GradPanel->Width(), GradPanel->Height());
  PaintBarRamp(ramp, FModel->BaseColor());
  DrawBitmap32(canvas->Handle(), 0, 0, ramp);
}

void TsColorDialogForm::GradPanelMouseDown(TObject*, TMouseButton, TShiftState, int, int y) {
  if (GradPanel->CanFocus()) GradPanel->SetFocus();
  FModel->BarMouseDown(y);
}

void TsColorDialogForm::GradPanelMouseMove(TObject*, TShiftState, int, int y) { FModel->BarMouseMove(y); }

void TsColorDialogForm::GradPanelMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  if (FCursorClipped) {
    ClipCursor(nullptr);
    FCursorClipped = false;
  }
  if (FModel->BarDragging()) FModel->BarMouseUp();
}

void TsColorDialogForm::FormPaint(TObject*) {
  // The arrow column is painted whole, so the old arrow goes with it.
  const TRect bar = BarRect();
  const int half = ScaleValue(4);  // the arrow's half height
  TBitmap32 strip(2 * half + 2, GradPanel->Height() + 2 * half + 2);
  uint32_t arrow = ColorToPixel(clBlack);
  TsCommonData* frame = sSkinProvider1 ? sSkinProvider1->SkinData() : nullptr;
  TsSkinManager* sm = frame ? frame->SkinManager() : nullptr;
  const TPixelView cache = frame ? frame->CacheView() : TPixelView();
  if (sm && sSkinProvider1->Skinned() && cache.Bits && cache.Width > 0) {
    // The frame cache also receives this paint while it is rebuilt: the
    // arrow must stay out of the background it is later erased with.
    TCanvas* cacheCanvas = frame->Cache()->Canvas();
    // Nothing is drawn while the frame cache is stale, or while this paint is drawing into the
    // cache's own canvas.
    if (frame->IsStale() || (cacheCanvas->HandleAllocated() && Canvas()->HandleAllocated() &&
                             cacheCanvas->Handle() == Canvas()->Handle()))
      return;
    // The cache includes the skin frame, so the provider's offsets map client coordinates into it.
    const int x0 = sSkinProvider1->OffsetX() + bar.Right, y0 = sSkinProvider1->OffsetY() + bar.Top - half - 1;
    // Strip pixels that fall outside the cache keep the new bitmap's contents.
    for (int y = 0; y < strip.Height(); ++y)
      for (int x = 0; x < strip.Width(); ++x)
        if (x0 + x >= 0 && y0 + y >= 0 && x0 + x < cache.Width && y0 + y < cache.Height)
          strip.SetPixel(x, y, cache.Row(y0 + y)[x0 + x]);
    arrow = ColorToPixel(ColorToRGB(sm->GetGlobalFontColor()));
  } else {
    // Unskinned, the column is filled with the form's colour and the arrow stays black.
    strip.Fill(ColorToPixel(ColorToRGB(Color())));
  }
  // A form animation shows the background alone.
  if (!acFormAnimating) DrawMarkerArrow(strip, Point(0, FModel->BarRow() + half + 1), arrow, half);
  DrawBitmap32(Canvas()->Handle(), bar.Right, bar.Top - half - 1, strip);
}

TRect TsColorDialogForm::BarRect() const {
  return Rect(GradPanel->Left(), GradPanel->Top(), GradPanel->Left() + GradPanel->Width(),
              GradPanel->Top() + GradPanel->Height());
}

void TsColorDialogForm::FormMouseDown(TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
  TPoint bar;
  // A press in the marker column beside the bar is turned into a bar position and starts a bar
  // drag there.
  if (MarkerColumnToBar(Point(x, y), ClientWidth(), bar, BarRect())) FModel->BarMouseDown(bar.Y);
}

void TsColorDialogForm::FormMouseMove(TObject*, TShiftState, int, int y) {
  // Form coordinates are turned into bar coordinates by subtracting the bar's top.
  if (FModel->BarDragging()) FModel->BarMouseMove(y - GradPanel->Top());
}

void TsColorDialogForm::FormMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  if (FModel->BarDragging()) FModel->BarMouseUp();
}

// ---- view

void TsColorDialogForm::ShowFieldText(TColorEditField field, const String& text) {
  TsEdit* e = FEdits[int(field)];
  // Unchanged text is skipped, so an update from the model does not raise OnChange again; fields
  // without an edit are ignored.
  if (!e || e->Text() == text) return;
  e->SetText(text);
  // A value corrected while the user types: typing goes on after it.
  if (e->Focused()) e->SetSelStart(int(ToWide(text).size()));
}

void TsColorDialogForm::ShowSelectedColor(TCssColor c) {
  SelectedPanel->SetColor(c);
  // The alpha ramp shows the selected colour, so it is marked stale and repainted with it.
  AlphaPanel->SkinData()->MarkStale(TStaleReason::Content);
  if (AlphaPanel->HandleAllocated()) AlphaPanel->Invalidate();
}

void TsColorDialogForm::ShowContrast(const TContrastShown& shown) {
  sEditContrast->SetText(shown.Wcag);
  sEditApca->SetText(shown.Apca);
  sFixAAButton->SetEnabled(shown.FixAA);
  sFixAAAButton->SetEnabled(shown.FixAAA);
  AgainstPanel->SetColor(shown.Against);
}

void TsColorDialogForm::RepaintBar() {
  GradPanel->SkinData()->MarkStale(TStaleReason::Content);
  if (GradPanel->HandleAllocated()) GradPanel->Repaint();
}

void TsColorDialogForm::EraseBarArrow() {
  if (!HandleAllocated()) return;
  const TRect r = MarkerRect(ClientWidth(), BarRect(), ScaleValue(4));
  RECT rr{r.Left, r.Top, r.Right, r.Bottom};
  // Only the marker column beside the bar is invalidated, and its background is erased.
  InvalidateRect(Handle(), &rr, TRUE);
}

void TsColorDialogForm::RedrawMarkerArea() {
  if (!HandleAllocated()) return;
  EraseBarArrow();
  // Paints the erased area at once instead of waiting for the next paint.
  UpdateWindow(Handle());
}

void TsColorDialogForm::RepaintField() {
  ColorPanel->SkinData()->MarkStale(TStaleReason::Content);
  if (ColorPanel->HandleAllocated()) ColorPanel->Repaint();
}

// ---- fields and buttons

void TsColorDialogForm::FieldChange(TColorEditField field) {
  // A focused edit reformats itself while the windows go: not the user's change.
  if (IsDestroying()) return;
  TsEdit* e = FEdits[int(field)];
  // FPasting tells the model whether the text came from a paste.
  if (e && FModel) FModel->FieldChanged(field, e->Text(), FPasting);
}

void TsColorDialogForm::sHEditChange(TObject* sender) {
  // Any sender other than S or V counts as H.
  FieldChange(sender == sSEdit ? TColorEditField::S : sender == sVEdit ? TColorEditField::V : TColorEditField::H);
}

void TsColorDialogForm::sREditChange(TObject* sender) {
  // Any sender other than G or B counts as R.
  FieldChange(sender == sGEdit ? TColorEditField::G : sender == sBEdit ? TColorEditField::B : TColorEditField::R);
}

void TsColorDialogForm::sEditHexChange(TObject*) { FieldChange(TColorEditField::Hex); }

void TsColorDialogForm::sEditDecimalChange(TObject*) { FieldChange(TColorEditField::Decimal); }

void TsColorDialogForm::sEditAgainstChange(TObject*) { FieldChange(TColorEditField::Against); }

void TsColorDialogForm::FieldExit(TColorEditField field) {
  if (IsDestroying() || !FModel) return;
  FModel->FieldFinished(field);
}

bool TsColorDialogForm::FinishTyping() {
  // Only the focused one of the Hex and Against edits is checked, since the others were finished
  // when focus left them.
  for (const TColorEditField field : {TColorEditField::Hex, TColorEditField::Against}) {
    TsEdit* e = FEdits[int(field)];
    if (!e->Focused()) continue;
    // Invalid text beeps and is selected, and false keeps the dialog open so it can be corrected.
    if (!TypedColorText(e->Text(), true)) {
      MessageBeep(MB_OK);
      e->SelectAll();
      return false;
    }
    FModel->FieldFinished(field);
  }
  return true;
}

bool TsColorDialogForm::PasteCssColor(TsEdit* field) {
  const String text = Trim(ClipboardText());
  // Pasted text is whole: any colour text counts at once, "blue" too.
  if (!CssTextToCssColor(text)) return false;
  // FPasting stays set during SetText, so the OnChange it raises reaches the model as a paste.
  TFlagScope pasting(FPasting);
  field->SetText(text);
  field->SetSelStart(int(ToWide(text).size()));
  return true;
}

void TsColorDialogForm::MainPalChange(TObject* sender) {
  if (!FModel || IsDestroying()) return;
  // Any sender other than AddPal counts as the main palette.
  FModel->MainPalChange(sender == AddPal ? AddPal->Grid() : MainPal->Grid());
}

// A double-click acts like pressing OK, including the check of typed text.
void TsColorDialogForm::MainPalDblClick(TObject*) { sBitBtn1->Click(); }

void TsColorDialogForm::AddPalDblClick(TObject*) { sBitBtn1->Click(); }

void TsColorDialogForm::sSpeedButton1Click(TObject*) {
  // With Shift the pick is the Against colour, previewed over its swatch.
  const bool against = GetKeyState(VK_SHIFT) < 0;
  TacColorShape* shape = against ? AgainstPanel : SelectedPanel;
  // The chosen shape's client position is converted to screen coordinates for the preview.
  const TPoint origin = ClientToScreen(Point(shape->Left(), shape->Top()));
  const TRect preview = Rect(origin.X, origin.Y, origin.X + shape->Width(), origin.Y + shape->Height());
  TColor picked = clBlack;
  // A cancelled or failed pick leaves everything unchanged.
  if (!PickScreenColor(Handle(), preview, against ? FModel->Against() : FModel->Selected(), picked)) return;
  if (against) {
    // An Against pick neither repaints the field nor tells the owner dialog.
    FModel->ScreenPickAgainst(picked);
    return;
  }
  FModel->ScreenPick(picked);
  RepaintField();
  // The owner hears of the pick with the model's picked colour after the field is repainted.
  if (FOwnerDialog) FOwnerDialog->ScreenPicked(FModel->PickedColor());
}

void TsColorDialogForm::sSwapButtonClick(TObject*) { FModel->SwapColors(); }

void TsColorDialogForm::sFixButtonClick(TObject* sender) {
  // Any sender other than the AAA button asks for AA.
  FModel->FixContrast(sender == sFixAAAButton ? WcagAAA : WcagAA);
}

void TsColorDialogForm::AlphaPanelPaint(TObject*, TCanvas* canvas) {
  TBitmap32 ramp(AlphaPanel->Width(), AlphaPanel->Height());
  PaintAlphaRamp(ramp, FModel->SelectedColor(), FModel->Alpha());
  DrawBitmap32(canvas->Handle(), 0, 0, ramp);
}

void TsColorDialogForm::AlphaPanelMouseDown(TObject*, TMouseButton button, TShiftState, int x, int) {
  // Only the left button starts an alpha drag.
  if (button != mbLeft) return;
  if (AlphaPanel->CanFocus()) AlphaPanel->SetFocus();
  FAlphaDragging = true;
  // The alpha is taken from x relative to the bar's width.
  FModel->AlphaBarPick(x, AlphaPanel->Width());
}

void TsColorDialogForm::AlphaPanelMouseMove(TObject*, TShiftState, int x, int) {
  if (FAlphaDragging) FModel->AlphaBarPick(x, AlphaPanel->Width());
}

void TsColorDialogForm::AlphaPanelMouseUp(TObject*, TMouseButton, TShiftState, int, int) { FAlphaDragging = false; }

void TsColorDialogForm::sBitBtn1Click(TObject*) {
  ReleaseDrag();
  // An unfinished or invalid typed colour keeps the dialog open.
  if (!FinishTyping()) return;
  SetModalResult(mrOk);
}

void TsColorDialogForm::sBitBtn2Click(TObject*) {
  ReleaseDrag();
  SetModalResult(mrCancel);
}

void TsColorDialogForm::sBitBtn3Click(TObject*) {
  FModel->AddCustomColor();
  if (FOwnerDialog) FOwnerDialog->CustomColorsChanged(AddPal->Colors());
}

void TsColorDialogForm::sBitBtn4Click(TObject*) {
  // Widens to the largest allowed width and disables the button, which has no reverse.
  SetWidth(Constraints.MaxWidth);
  sBitBtn4->SetEnabled(false);
}

void TsColorDialogForm::sBitBtn5Click(TObject*) {
  // The framework has no help system to ask for the owner's HelpContext yet.
}

// ---- Execute's skinned path

bool RunSkinnedColorDialog(TsColorDialog& dialog) {
  // Returns false without showing anything while another skinned dialog runs.
  if (acColorDialogForm) return false;  // one skinned dialog at a time
  auto* form = new TsColorDialogForm(Application);
  form->AfterConstruction();
  // On every way out, normal or by exception, the guard clears the global, ends any drag and frees
  // the form.
  struct TFormScope {
    TsColorDialogForm* Form;
    ~TFormScope() {
      acColorDialogForm = nullptr;
      Form->ReleaseDrag();
      Form->Free();
    }
  } scope{form};
  acColorDialogForm = form;
  form->InitLngCaptions();
  form->SetOwnerDialog(&dialog);
  // Only non-empty lists replace a palette's own colours.
  if (dialog.CustomColors()->Count() > 0) form->AddPal->SetColors(*dialog.CustomColors());
  if (dialog.MainColors()->Count() > 0) form->MainPal->SetColors(*dialog.MainColors());
  form->SetBorderStyle(TFormBorderStyle::bsSingle);
  const TColorDialogOptions options = dialog.Options();
  // cdFullOpen opens the form wide with the button disabled. Otherwise it opens narrow, and
  // cdPreventFullOpen then disables the button so it stays narrow.
  form->sBitBtn4->SetEnabled(!options.Contains(cdFullOpen));
  form->SetWidth(form->sBitBtn4->Enabled() ? TsColorDialogForm::NarrowWidth : 545);
  if (options.Contains(cdPreventFullOpen)) form->sBitBtn4->SetEnabled(false);
  form->sBitBtn5->SetVisible(options.Contains(cdShowHelp));
  form->SelectedPanel->Brush()->SetColor(dialog.Color());
  if (OnColorDialogFormShowing) OnColorDialogFormShowing(*form);
  TModalResult result = mrCancel;
  try {
    // ShowModal goes through WndProc, where CM_SHOWINGCHANGED fills the fields from the owner
    // dialog before the first paint.
    result = form->ShowModal();
  } catch (...) {
    // On an exception the custom colours are still handed back before it is rethrown.
    form->ReleaseDrag();
    dialog.SetCustomColors(&form->AddPal->Colors());
    throw;
  }
  form->ReleaseDrag();
  // The custom colours and a chosen Against colour come back however the dialog ended.
  dialog.SetCustomColors(&form->AddPal->Colors());
  // The Against colour is handed back whenever one was chosen, whatever the result.
  if (form->Model().AgainstChosen()) dialog.SetAgainst(form->Model().Against());
  // OnClose runs before the chosen colour is stored in the dialog.
  if (dialog.OnClose) dialog.OnClose(&dialog);
  if (result == mrOk) {
    // The colour and alpha are stored only when the dialog ended with OK.
    dialog.SetColor(form->SelectedColor());
    dialog.SetAlpha(form->Model().Alpha());
  }
  return result == mrOk;
}

// From then on, the dialog's Execute goes through RunSkinnedColorDialog.
void InstallSkinnedColorDialog() { SkinnedColorDialogRunner = RunSkinnedColorDialog; }
