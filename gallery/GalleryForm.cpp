/*
 * Builds a demo window that shows skinned controls beside standard ones and a panel of raw common
 * controls, all painted by one skin manager, and loads skins given by path. The constructor
 * creates the manager with a built-in skin, then lays out two columns of rows through AddHeader
 * and AddRow, a scrolling pair, the common panel and a button bar. The common controls are made on
 * the first show, handed to a TacProvider, and laid out again at the form's scale by
 * LayOutCommonControls on each DPI change. LoadSkin swaps the shared message hook for
 * CaptureLoadError while the manager loads, restores it, and turns any captured error into one
 * report.
 */
#include "gallery/GalleryForm.h"

#include "frames/acDialogs.h"
#include "frames/sSkinMenus.h"
#include "skin/acSkinWin.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

namespace {

// Geometry of the two columns of rows: the name, then the control.
constexpr int Margin = 16;
// This is the step between rows. A 48-high row (panel, group box) instead steps by its height plus
// 8.
constexpr int RowHeight = 40;
constexpr int NameWidth = 110;
constexpr int LeftColumn = Margin;
// The left column's name and control span 16..326, so a right column at 440 leaves a clear gap.
constexpr int RightColumn = 440;
constexpr int FirstRow = 44;
constexpr int ControlWidth = 200;
// Client size of the form, set in the constructor after its position.
constexpr int GalleryWidth = 860;
constexpr int GalleryHeight = 824;
// The panel of the system's common controls, below the scrolling pair.
constexpr int CommonTop = 580;
// The panel spans 580..760, ending above the button bar, which starts at 824 - 48 = 776.
constexpr int CommonHeight = 180;
// The bar sits at the bottom of the client area, and its 28-high buttons are centred in it at y =
// (48 - 28) / 2 = 10.
constexpr int BarHeight = 48;
// The list view's columns at 96 DPI: the colour's name and its code.
constexpr int CommonColumnWidths[] = {90, 76};

// The class-name lists of the standard controls the gallery's manager skins.
const std::pair<int, const char*> GalleryThirdLists[] = {
    {0, "TListBox\nTMemo"},          // ThirdEdits
    {1, "TButton"},                  // ThirdButtons
    {3, "TCheckBox\nTRadioButton"},  // ThirdCheckBoxes
    {4, "TComboBox"},                // ThirdComboBoxes
    {6, "TGroupBox"},                // ThirdGroupBoxes
    {8, "TPanel"},                   // ThirdPanels
};

// The manager reports a failed load in a box of its own; the gallery turns
// that into one box that also names the path and says what is shown instead.
String CapturedLoadError;
// Holds the hook that was installed before LoadSkin swapped in CaptureLoadError. Messages without
// MB_ICONERROR go to it, or to the default box when it is null.
TacMessageBoxFunc PassedOn = nullptr;

// Only error boxes are swallowed, answered IDOK as if dismissed. A second error during the same
// load replaces the first.
int CaptureLoadError(const String& text, const String& caption, unsigned flags) {
  if (flags & MB_ICONERROR) {
    CapturedLoadError = text;
    return IDOK;
  }
  return (PassedOn ? PassedOn : acDefaultMessageBox)(text, caption, flags);
}

// Uses whatever hook is installed at the time, so it must run only after LoadSkin has put PassedOn
// back, or it would feed CaptureLoadError.
void Report(const String& text) {
  (acHooks.ShowMessage ? acHooks.ShowMessage : acDefaultMessageBox)(text, TGalleryForm::Title, MB_OK | MB_ICONERROR);
}

// The absolute path: the skin directory would otherwise be taken relative
// to the program's folder.
String FullPath(const String& path) {
  const std::wstring w = ToWide(path);
  std::wstring full(MAX_PATH, L'\0');
  // When the buffer is too small the call returns the size needed including the terminator, so a
  // result larger than the buffer means resize and ask again.
  DWORD n = GetFullPathNameW(w.c_str(), DWORD(full.size()), full.data(), nullptr);
  if (n > full.size()) {
    full.resize(n);
    n = GetFullPathNameW(w.c_str(), DWORD(full.size()), full.data(), nullptr);
  }
  // Falls back to the path as given when the call fails or the second call still asks for more
  // room.
  if (n == 0 || n > full.size()) return path;
  // On success n excludes the terminator, so the resize drops the trailing NUL padding.
  full.resize(n);
  return FromWide(full);
}

// The path without trailing separators.
String TrimSeparators(String path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

}  // namespace

TGalleryForm::TGalleryForm(TComponent* owner, HMODULE skinModule) : TForm(owner) {
  // Paired with EndLoading at the end of the constructor. Everything between is built while the
  // form counts as loading.
  BeginLoading();
  SetName("GalleryForm");
  SetCaption(Title);
  // Only the position changes here, since the current width and height are passed back;
  // SetClientSize then sets the size.
  SetBounds(40, 40, Width(), Height());
  SetClientSize(GalleryWidth, GalleryHeight);

  SM = new TsSkinManager(this);
  SM->SetName("SM");
  // Each pair puts a class-name list, one name per line, at its index in the manager's third-party
  // lists.
  for (const auto& [index, classes] : GalleryThirdLists) SM->ThirdParty.Set(index, classes);
  TsStoredSkin* skin = SM->InternalSkins().Add();
  skin->SetName(BuiltInSkinName);
  skin->SetShadow1Color(clBlack);
  skin->SetShadow1Offset(0);
  skin->SetShadow1Transparency(0);
  try {
    LoadStoredSkinResource(*skin, skinModule, L"ALTERMETRO");
  } catch (const Exception&) {
    // With the stored skin removed, the SetSkinName below names a skin the manager no longer
    // holds.
    SM->InternalSkins().Clear();  // a module without the resource
  }
  SM->SetSkinName(BuiltInSkinName);

  AddHeader(LeftColumn, Margin, "Skinned controls");
  int y = FirstRow;
  SkinnedEdit = new TsEdit(this);
  SkinnedEdit->SetText("Skinned edit");
  AddRow(LeftColumn, y, "Edit", SkinnedEdit, ControlWidth, 26);
  BitBtn = new TsBitBtn(this);
  BitBtn->SetCaption("Bit button");
  // Each row starts RowHeight below the last: the bit button at 84, the speed button at 124, the
  // panel at 164.
  AddRow(LeftColumn, y += RowHeight, "Bit button", BitBtn, 110, 28);
  SpeedButton = new TsSpeedButton(this);
  SpeedButton->SetCaption("Speed button");
  AddRow(LeftColumn, y += RowHeight, "Speed button", SpeedButton, 110, 28);
  SkinnedPanel = new TsPanel(this);
  SkinnedPanel->SetCaption("Skinned panel");
  AddRow(LeftColumn, y += RowHeight, "Panel", SkinnedPanel, ControlWidth, 48);
  SkinnedLabel = new TsLabel(this);
  SkinnedLabel->SetCaption("Skinned label");
  // y moves past the 48-high panel plus 8, to 220. Only this call's control row is pushed 4 lower,
  // to 224.
  AddRow(LeftColumn, (y += 48 + 8) + 4, "Label", SkinnedLabel, ControlWidth, 17);
  NumEdit = new TsCustomNumEdit(this);
  NumEdit->SetValue(1234.5);
  AddRow(LeftColumn, y += RowHeight, "Numeric edit", NumEdit, ControlWidth, 26);
  CurrencyEdit = new TsCurrencyEdit(this);
  CurrencyEdit->SetValue(99.95);
  AddRow(LeftColumn, y += RowHeight, "Currency edit", CurrencyEdit, ControlWidth, 26);
  MaskEdit = new TsMaskEdit(this);
  MaskEdit->SetEditMask("000-000;1;_");
  MaskEdit->SetText("123456");
  AddRow(LeftColumn, y += RowHeight, "Masked edit", MaskEdit, ControlWidth, 26);
  // y ends at 340 here, so leftBottom is 380. The right column ends at 356, so the scrolling pair
  // starts at max(356, 380) + 8 = 388 and, being 180 high, ends at 568, just above CommonTop.
  const int leftBottom = y + RowHeight;

  AddHeader(RightColumn, Margin, "Standard controls");
  y = FirstRow;
  PlainButton = new TButton(this);
  PlainButton->SetCaption("Plain button");
  AddRow(RightColumn, y, "Button", PlainButton, 110, 28);
  CheckBox = new TCheckBox(this);
  CheckBox->SetCaption("Check box");
  CheckBox->SetChecked(true);
  AddRow(RightColumn, y += RowHeight, "Check box", CheckBox, ControlWidth, 20);
  RadioButton1 = new TRadioButton(this);
  RadioButton1->SetCaption("First choice");
  RadioButton1->SetChecked(true);
  // Only the first radio button gets a row and a name label.
  AddRow(RightColumn, y += RowHeight, "Radio buttons", RadioButton1, 140, 20);
  RadioButton2 = new TRadioButton(this);
  RadioButton2->SetCaption("Second choice");
  RadioButton2->SetParent(this);
  // The second radio button is placed by hand, 150 px right of the first, on the same line.
  RadioButton2->SetBounds(RadioButton1->Left() + 150, RadioButton1->Top(), 140, 20);
  GroupBox = new TGroupBox(this);
  GroupBox->SetCaption("Group box");
  AddRow(RightColumn, y += RowHeight, "Group box", GroupBox, ControlWidth, 48);
  ComboBox = new TComboBox(this);
  ComboBox->Items()->SetText("Red\nGreen\nBlue\nCyan\nMagenta\nYellow");
  ComboBox->SetItemIndex(1);
  // The group box is 48 high, so the combo box comes 56 below it, at 220.
  AddRow(RightColumn, (y += 48 + 8), "Combo box", ComboBox, ControlWidth, 24);
  PlainLabel = new TLabel(this);
  PlainLabel->SetCaption("Plain label");
  AddRow(RightColumn, (y += RowHeight) + 4, "Label", PlainLabel, ControlWidth, 17);
  PlainPanel = new TPanel(this);
  PlainPanel->SetCaption("Plain panel");
  AddRow(RightColumn, y += RowHeight, "Panel", PlainPanel, ControlWidth, 48);
  // Ends the right column at 356.
  y += 48 + 8;

  // The scrolling pair spans both columns.
  y = std::max(y, leftBottom) + 8;
  ListBox = new TListBox(this);
  // The 200 additions are bracketed by BeginUpdate and EndUpdate.
  ListBox->Items()->BeginUpdate();
  for (int i = 1; i <= 200; ++i) ListBox->Items()->Add("Item " + std::to_string(i));
  ListBox->Items()->EndUpdate();
  AddRow(LeftColumn, y, "List box", ListBox, ControlWidth, 180);
  Memo = new TMemo(this);
  // With word wrap off, the lines longer than the memo's width need the horizontal scroll bar set
  // just below.
  Memo->SetWordWrap(false);
  Memo->SetScrollBars(TScrollStyle::ssBoth);
  String text;
  for (int i = 1; i <= 200; ++i)
    text += "Line " + std::to_string(i) + ": a line longer than the box is wide, so that it scrolls sideways too\r\n";
  Memo->Lines()->SetText(text);
  AddRow(RightColumn, y, "Memo", Memo, ControlWidth + 100, 180);

  CommonPanel = new TsPanel(this);
  CommonPanel->SetName("CommonPanel");
  CommonPanel->SetParent(this);
  CommonPanel->SetCaption("");
  // The panel is inset by Margin on both sides: 860 - 32 = 828 wide.
  CommonPanel->SetBounds(Margin, CommonTop, GalleryWidth - 2 * Margin, CommonHeight);
  const struct {
    const char* Name;
    int X, Y;
  } commonLabels[] = {{"List view", 8, 6},  {"Tree view", 210, 6},  {"Tab control", 382, 6},
                      {"Track bar", 614, 6}, {"Up-down", 614, 72}, {"Status bar", 8, 150}};
  for (const auto& l : commonLabels) {
    auto* label = new TsLabel(this);
    label->SetParent(CommonPanel);
    label->SetCaption(l.Name);
    label->SetBounds(l.X, l.Y, 100, 17);
  }

  ButtonBar = new TsPanel(this);
  ButtonBar->SetName("ButtonBar");
  ButtonBar->SetParent(this);
  ButtonBar->SetBounds(0, GalleryHeight - BarHeight, GalleryWidth, BarHeight);
  ButtonBar->SetCaption("");
  CloseButton = new TsBitBtn(this);
  CloseButton->SetCaption("Close");
  CloseButton->SetParent(ButtonBar);
  // The close button is right-aligned: x = 860 - 16 - 90 = 754.
  CloseButton->SetBounds(GalleryWidth - Margin - 90, (BarHeight - 28) / 2, 90, 28);
  CloseButton->OnClick = [this](TObject*) { Close(); };
  MessageBoxButton = new TsBitBtn(this);
  MessageBoxButton->SetCaption("Message box");
  MessageBoxButton->SetParent(ButtonBar);
  MessageBoxButton->SetBounds(Margin, (BarHeight - 28) / 2, 110, 28);
  MessageBoxButton->OnClick = [](TObject*) {
    acMessageBoxAt("A message box in the current skin.", "Message box", MB_OKCANCEL | MB_ICONINFORMATION);
  };

  DemoMenu = new TPopupMenu(this);
  BuildDemoMenu(*DemoMenu);
  DemoMenu->Items()->Add("-");
  ExtBordersItem = DemoMenu->Items()->Add("Extended borders");
  ExtBordersItem->OnClick = [this](TObject*) {
    SM->SetExtendedBorders(!SM->ExtendedBorders());
    // The check mark is read back from the manager rather than from the toggled value.
    ExtBordersItem->Checked = SM->ExtendedBorders();
  };
  AnimationsItem = DemoMenu->Items()->Add("Show and hide animations");
  AnimationsItem->OnClick = [this](TObject*) {
    // A nonzero show time switches the animations off (0); zero switches them on at AnimationTime.
    const uint16_t time = SM->AnimEffects.FormShow.Time ? 0 : AnimationTime;
    SM->AnimEffects.SetShowHideTime(time);
    AnimationsItem->Checked = time != 0;
  };
  SetPopupMenu(DemoMenu);

  EndLoading();
  // The manager announced its skin from its Loaded, while this form was
  // still loading, and the delivery passes loading forms by: tell it again.
  if (SM->Active()) SM->UpdateSkin(false);
}

void TGalleryForm::DoShow() {
  // The common controls are made on the first show only. ListView is made first by
  // CreateCommonControls, so its handle marks that they exist.
  if (!ListView) CreateCommonControls();
  // Adopted once the windows show; a later show adopts nothing twice.
  if (!CommonAdapters) CommonAdapters = std::make_unique<TacProvider>(SM);
  for (HWND w : {ListView, TreeView, TabControl, TrackBar, UpDownBuddy, UpDown, StatusBar})
    if (w) CommonAdapters->AddControl(w);
  TForm::DoShow();
}

void TGalleryForm::CreateCommonControls() {
  // Registers the common-control window classes before CreateWindowExW uses them.
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES |
                                            ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&icc);
  const HWND parent = CommonPanel->Handle();
  // Made small and placed at the form's scale by LayOutCommonControls.
  auto make = [&](const wchar_t* cls, DWORD style) {
    // Every control is created 16x16 at the panel's origin and gets its real place later.
    return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 16, 16, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  };
  ListView = make(WC_LISTVIEWW, LVS_REPORT | WS_BORDER | WS_TABSTOP);
  const wchar_t* columns[] = {L"Colour", L"Value"};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = CommonColumnWidths[i];
    col.pszText = const_cast<wchar_t*>(columns[i]);
    // Columns are inserted at their 96-DPI widths; LayOutCommonControls scales them.
    SendMessageW(ListView, LVM_INSERTCOLUMNW, WPARAM(i), LPARAM(&col));
  }
  const wchar_t* rows[][2] = {{L"Red", L"#FF0000"},  {L"Green", L"#00FF00"},   {L"Blue", L"#0000FF"},
                              {L"Cyan", L"#00FFFF"}, {L"Magenta", L"#FF00FF"}, {L"Yellow", L"#FFFF00"}};
  for (int i = 0; i < int(std::size(rows)); ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<wchar_t*>(rows[i][0]);
    // The item is inserted with its name in column 0. The same struct, with iSubItem 1, then sets
    // the code text in row i.
    SendMessageW(ListView, LVM_INSERTITEMW, 0, LPARAM(&item));
    item.iSubItem = 1;
    item.pszText = const_cast<wchar_t*>(rows[i][1]);
    SendMessageW(ListView, LVM_SETITEMTEXTW, WPARAM(i), LPARAM(&item));
  }
  TreeView = make(WC_TREEVIEWW, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP);
  auto addNode = [this](HTREEITEM parentItem, const wchar_t* text) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = parentItem;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<wchar_t*>(text);
    // Returns the new node's handle, which serves as the parent of child nodes.
    return HTREEITEM(SendMessageW(TreeView, TVM_INSERTITEMW, 0, LPARAM(&ins)));
  };
  const HTREEITEM models = addNode(TVI_ROOT, L"Colour models");
  for (const wchar_t* t : {L"RGB", L"HSL", L"CMYK"}) addNode(models, t);
  SendMessageW(TreeView, TVM_EXPAND, TVE_EXPAND, LPARAM(models));
  addNode(TVI_ROOT, L"Palettes");
  TabControl = make(WC_TABCONTROLW, WS_TABSTOP);
  for (const wchar_t* t : {L"Colours", L"Skins", L"About"}) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(t);
    // Index 99 is past the tab count, so each tab is appended after the ones before it.
    SendMessageW(TabControl, TCM_INSERTITEMW, 99, LPARAM(&item));
  }
  TrackBar = make(TRACKBAR_CLASSW, TBS_AUTOTICKS | WS_TABSTOP);
  // Range 0..10, with the thumb at 4.
  SendMessageW(TrackBar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  SendMessageW(TrackBar, TBM_SETPOS, TRUE, 4);
  UpDownBuddy = make(L"Edit", ES_NUMBER | WS_BORDER | WS_TABSTOP);
  // UDS_SETBUDDYINT writes the position into the buddy edit. The buddy itself is attached in
  // LayOutCommonControls.
  UpDown = make(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS);
  SendMessageW(UpDown, UDM_SETRANGE32, 0, 100);
  SendMessageW(UpDown, UDM_SETPOS32, 0, 42);
  // CCS_NOPARENTALIGN and CCS_NORESIZE keep the status bar at the bounds it is given instead of
  // docking it to the bottom of the panel.
  StatusBar = make(STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER);
  // Runs before the texts because SB_SETPARTS in the layout makes the three parts that parts 1 and
  // 2 need.
  LayOutCommonControls();
  const wchar_t* texts[] = {L"Ready", L"Skin: built in", L"Three panels"};
  for (int i = 0; i < 3; ++i) SendMessageW(StatusBar, SB_SETTEXTW, WPARAM(i), LPARAM(texts[i]));
}

void TGalleryForm::LayOutCommonControls() {
  if (!ListView) return;
  // The system's dialog font at the form's scale (the stock one is the system's DPI).
  LOGFONTW lf{};
  // When the stock font cannot be read, a named face stands in, with the other fields left zero.
  if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf)) wcscpy(lf.lfFaceName, L"Tahoma");
  // A negative height asks for a character height, 11 at 96 DPI and scaled to the form.
  lf.lfHeight = -ScaleValue(11);
  lf.lfWidth = 0;
  TFontHandle font(CreateFontIndirectW(&lf));
  const struct {
    HWND Wnd;
    TRect Bounds;  // at 96 DPI, in the panel
  } places[] = {{ListView, Rect(8, 26, 198, 136)},     {TreeView, Rect(210, 26, 370, 136)},
                {TabControl, Rect(382, 26, 602, 136)}, {TrackBar, Rect(614, 26, 814, 60)},
                {UpDownBuddy, Rect(614, 92, 674, 114)}, {StatusBar, Rect(110, 146, 810, 170)}};
  for (const auto& p : places) {
    if (!p.Wnd) continue;
    // If the font could not be made, the controls keep the font they have.
    if (font) SendMessageW(p.Wnd, WM_SETFONT, WPARAM(font.Get()), FALSE);
    const int left = ScaleValue(p.Bounds.Left), top = ScaleValue(p.Bounds.Top);
    // Both corners are scaled before the size is taken, so rounding cannot make the edges drift
    // apart; e.g. at 1.5x the list view becomes (12, 39) to (297, 204).
    SetWindowPos(p.Wnd, nullptr, left, top, ScaleValue(p.Bounds.Right) - left, ScaleValue(p.Bounds.Bottom) - top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The old font may go only once no control uses it.
  if (font) FCommonFont = std::move(font);
  // Column widths are scaled from the same 96-DPI values used at creation.
  for (int i = 0; i < 2; ++i) SendMessageW(ListView, LVM_SETCOLUMNWIDTH, WPARAM(i), ScaleValue(CommonColumnWidths[i]));
  if (UpDown) {
    // SWP_NOMOVE changes only the size. Its place comes from UDM_SETBUDDY below.
    SetWindowPos(UpDown, nullptr, 0, 0, ScaleValue(16), ScaleValue(22), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    SendMessageW(UpDown, UDM_SETBUDDY, WPARAM(UpDownBuddy), 0);  // sits again at the buddy's right
  }
  // The last right edge of -1 makes the third part reach the bar's right edge.
  const int rights[] = {ScaleValue(200), ScaleValue(420), -1};
  SendMessageW(StatusBar, SB_SETPARTS, 3, LPARAM(rights));
  // The tree and the tabs measure their items from the font.
  if (TreeView) SendMessageW(TreeView, TVM_SETITEMHEIGHT, WPARAM(-1), 0);
  for (HWND w : {ListView, TreeView, TabControl, StatusBar, UpDownBuddy})
    if (w) RedrawWindow(w, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TGalleryForm::WndProc(TMessage& m) {
  TForm::WndProc(m);
  // CM_DPICHANGED still goes to the base handler first; the layout follows it.
  if (m.Msg == CM_DPICHANGED) LayOutCommonControls();
}

// Returns the header label; the form owns and parents it.
TsLabel* TGalleryForm::AddHeader(int x, int y, const String& text) {
  auto* header = new TsLabel(this);
  header->SetParent(this);
  header->Font()->SetStyle({fsBold});
  header->SetCaption(text);
  header->SetBounds(x, y, 300, 17);
  return header;
}

void TGalleryForm::AddRow(int x, int y, const String& name, TControl* control, int width, int height) {
  auto* label = new TsLabel(this);
  label->SetParent(this);
  label->SetCaption(name);
  // The name label goes 6 px down beside controls taller than 26 and 4 px otherwise; e.g. a
  // 48-high panel at y 164 gets its name at 170.
  label->SetBounds(x, y + (height > 26 ? 6 : 4), NameWidth, 17);
  // Kept so that ShownControls also lists the row names.
  FRowLabels.push_back(label);
  control->SetParent(this);
  // The control sits right of the NameWidth name column.
  control->SetBounds(x + NameWidth, y, width, height);
}

// Lists every control built in the constructor except the headers, the common panel's labels and
// the button bar with its buttons.
std::vector<TControl*> TGalleryForm::ShownControls() const {
  std::vector<TControl*> all{SkinnedEdit, BitBtn,      SpeedButton,  SkinnedPanel, SkinnedLabel, NumEdit,
                             CurrencyEdit, MaskEdit,   PlainButton,  CheckBox,     RadioButton1, RadioButton2,
                             GroupBox,     ComboBox,   PlainLabel,   PlainPanel,   ListBox,      Memo,
                             CommonPanel};
  all.insert(all.end(), FRowLabels.begin(), FRowLabels.end());
  return all;
}

String TGalleryForm::SkinArgument(const std::vector<String>& commandLine) {
  // Skips element 0 and returns the first argument that is not empty and does not begin with '/'.
  // Returns an empty string when none qualifies.
  for (size_t i = 1; i < commandLine.size(); ++i)
    if (!commandLine[i].empty() && commandLine[i][0] != '/') return commandLine[i];
  return {};
}

bool TGalleryForm::LoadSkin(const String& path) {
  const String trimmed = TrimSeparators(FullPath(path));
  // A package needs the .asz extension, in any case, and an existing file. A folder needs
  // Options.dat inside it.
  const bool package = UpperCase(ExtractFileExt(trimmed)) == ".ASZ" && FileExists(trimmed);
  const bool folder = DirectoryExists(trimmed) && FileExists(IncludeTrailingPathDelimiter(trimmed) + "Options.dat");
  if (!package && !folder) {
    Report("There is no skin at \"" + path + "\": give a skin package (.asz) or a folder holding \"Options.dat\".\n\n"
           "The gallery shows the skin \"" + SM->SkinName() + "\".");
    return false;
  }
  // Example: "C:\Skins\Metro.asz" gives name "Metro" and dir "C:\Skins". The folder
  // "C:\Skins\Metro\" is trimmed first, so it gives the same name and dir.
  const String name = package ? ChangeFileExt(ExtractFileName(trimmed), "") : ExtractFileName(trimmed);
  const String dir = TrimSeparators(ExtractFilePath(trimmed));
  // Kept so the directory can be put back when the load fails.
  const String oldDir = SM->SkinDirectory();
  CapturedLoadError.clear();
  // The current hook is saved so messages without MB_ICONERROR still reach it, and it is put back
  // afterwards.
  PassedOn = acHooks.ShowMessage;
  acHooks.ShowMessage = CaptureLoadError;
  try {
    SM->SetSkinDirectory(dir);
    SM->SetSkinName(name);
  } catch (...) {
    // Restored before rethrowing, so an exception does not leave CaptureLoadError installed.
    acHooks.ShowMessage = PassedOn;
    throw;
  }
  acHooks.ShowMessage = PassedOn;
  // Success needs both no captured error and the manager reporting the new name. A name that did
  // not take counts as failure even without a message.
  if (CapturedLoadError.empty() && SM->SkinName() == name) return true;
  // The old directory goes back with the skin the manager still names, which the report below
  // states.
  SM->SetSkinDirectory(oldDir);
  Report("The skin \"" + path + "\" cannot be loaded:\n" +
         (CapturedLoadError.empty() ? String("it is not a skin this program can read.") : CapturedLoadError) +
         "\n\nThe gallery shows the skin \"" + SM->SkinName() + "\".");
  return false;
}

