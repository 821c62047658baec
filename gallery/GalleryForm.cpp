#include "gallery/GalleryForm.h"

#include "frames/acDialogs.h"
#include "frames/sSkinMenus.h"
#include "skin/acSkinWin.h"

#include <algorithm>
#include <string>

namespace {

// Geometry of the two columns of rows: the name, then the control.
constexpr int Margin = 16;
constexpr int RowHeight = 40;
constexpr int NameWidth = 110;
constexpr int LeftColumn = Margin;
constexpr int RightColumn = 440;
constexpr int FirstRow = 44;
constexpr int ControlWidth = 200;
constexpr int GalleryWidth = 860;
constexpr int GalleryHeight = 700;
constexpr int BarHeight = 48;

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
TacMessageBoxFunc PassedOn = nullptr;

int CaptureLoadError(const String& text, const String& caption, unsigned flags) {
  if (flags & MB_ICONERROR) {
    CapturedLoadError = text;
    return IDOK;
  }
  return (PassedOn ? PassedOn : acDefaultMessageBox)(text, caption, flags);
}

void Report(const String& text) {
  (acHooks.ShowMessage ? acHooks.ShowMessage : acDefaultMessageBox)(text, TGalleryForm::Title, MB_OK | MB_ICONERROR);
}

// The absolute path: the skin directory would otherwise be taken relative
// to the program's folder.
String FullPath(const String& path) {
  const std::wstring w = ToWide(path);
  std::wstring full(MAX_PATH, L'\0');
  DWORD n = GetFullPathNameW(w.c_str(), DWORD(full.size()), full.data(), nullptr);
  if (n > full.size()) {
    full.resize(n);
    n = GetFullPathNameW(w.c_str(), DWORD(full.size()), full.data(), nullptr);
  }
  if (n == 0 || n > full.size()) return path;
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
  BeginLoading();
  SetName("GalleryForm");
  SetCaption(Title);
  SetBounds(40, 40, Width(), Height());
  SetClientSize(GalleryWidth, GalleryHeight);

  SM = new TsSkinManager(this);
  SM->SetName("SM");
  for (const auto& [index, classes] : GalleryThirdLists) SM->ThirdParty.Set(index, classes);
  TsStoredSkin* skin = SM->InternalSkins().Add();
  skin->SetName(BuiltInSkinName);
  skin->SetShadow1Color(clBlack);
  skin->SetShadow1Offset(0);
  skin->SetShadow1Transparency(0);
  try {
    LoadStoredSkinResource(*skin, skinModule, L"ALTERMETRO");
  } catch (const Exception&) {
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
  AddRow(LeftColumn, y += RowHeight, "Bit button", BitBtn, 110, 28);
  SpeedButton = new TsSpeedButton(this);
  SpeedButton->SetCaption("Speed button");
  AddRow(LeftColumn, y += RowHeight, "Speed button", SpeedButton, 110, 28);
  SkinnedPanel = new TsPanel(this);
  SkinnedPanel->SetCaption("Skinned panel");
  AddRow(LeftColumn, y += RowHeight, "Panel", SkinnedPanel, ControlWidth, 48);
  SkinnedLabel = new TsLabel(this);
  SkinnedLabel->SetCaption("Skinned label");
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
  AddRow(RightColumn, y += RowHeight, "Radio buttons", RadioButton1, 140, 20);
  RadioButton2 = new TRadioButton(this);
  RadioButton2->SetCaption("Second choice");
  RadioButton2->SetParent(this);
  RadioButton2->SetBounds(RadioButton1->Left() + 150, RadioButton1->Top(), 140, 20);
  GroupBox = new TGroupBox(this);
  GroupBox->SetCaption("Group box");
  AddRow(RightColumn, y += RowHeight, "Group box", GroupBox, ControlWidth, 48);
  ComboBox = new TComboBox(this);
  ComboBox->Items()->SetText("Red\nGreen\nBlue\nCyan\nMagenta\nYellow");
  ComboBox->SetItemIndex(1);
  AddRow(RightColumn, (y += 48 + 8), "Combo box", ComboBox, ControlWidth, 24);
  PlainLabel = new TLabel(this);
  PlainLabel->SetCaption("Plain label");
  AddRow(RightColumn, (y += RowHeight) + 4, "Label", PlainLabel, ControlWidth, 17);
  PlainPanel = new TPanel(this);
  PlainPanel->SetCaption("Plain panel");
  AddRow(RightColumn, y += RowHeight, "Panel", PlainPanel, ControlWidth, 48);
  y += 48 + 8;

  // The scrolling pair spans both columns.
  y = std::max(y, leftBottom) + 8;
  ListBox = new TListBox(this);
  ListBox->Items()->BeginUpdate();
  for (int i = 1; i <= 200; ++i) ListBox->Items()->Add("Item " + std::to_string(i));
  ListBox->Items()->EndUpdate();
  AddRow(LeftColumn, y, "List box", ListBox, ControlWidth, 180);
  Memo = new TMemo(this);
  Memo->SetWordWrap(false);
  Memo->SetScrollBars(TScrollStyle::ssBoth);
  String text;
  for (int i = 1; i <= 200; ++i)
    text += "Line " + std::to_string(i) + ": a line longer than the box is wide, so that it scrolls sideways too\r\n";
  Memo->Lines()->SetText(text);
  AddRow(RightColumn, y, "Memo", Memo, ControlWidth + 100, 180);

  ButtonBar = new TsPanel(this);
  ButtonBar->SetName("ButtonBar");
  ButtonBar->SetParent(this);
  ButtonBar->SetBounds(0, GalleryHeight - BarHeight, GalleryWidth, BarHeight);
  ButtonBar->SetCaption("");
  CloseButton = new TsBitBtn(this);
  CloseButton->SetCaption("Close");
  CloseButton->SetParent(ButtonBar);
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
    ExtBordersItem->Checked = SM->ExtendedBorders();
  };
  SetPopupMenu(DemoMenu);

  EndLoading();
  // The manager announced its skin from its Loaded, while this form was
  // still loading, and the delivery passes loading forms by: tell it again.
  if (SM->Active()) SM->UpdateSkin(false);
}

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
  label->SetBounds(x, y + (height > 26 ? 6 : 4), NameWidth, 17);
  FRowLabels.push_back(label);
  control->SetParent(this);
  control->SetBounds(x + NameWidth, y, width, height);
}

std::vector<TControl*> TGalleryForm::ShownControls() const {
  std::vector<TControl*> all{SkinnedEdit, BitBtn,      SpeedButton,  SkinnedPanel, SkinnedLabel, NumEdit,
                             CurrencyEdit, MaskEdit,   PlainButton,  CheckBox,     RadioButton1, RadioButton2,
                             GroupBox,     ComboBox,   PlainLabel,   PlainPanel,   ListBox,      Memo};
  all.insert(all.end(), FRowLabels.begin(), FRowLabels.end());
  return all;
}

String TGalleryForm::SkinArgument(const std::vector<String>& commandLine) {
  for (size_t i = 1; i < commandLine.size(); ++i)
    if (!commandLine[i].empty() && commandLine[i][0] != '/') return commandLine[i];
  return {};
}

bool TGalleryForm::LoadSkin(const String& path) {
  const String trimmed = TrimSeparators(FullPath(path));
  const bool package = UpperCase(ExtractFileExt(trimmed)) == ".ASZ" && FileExists(trimmed);
  const bool folder = DirectoryExists(trimmed) && FileExists(IncludeTrailingPathDelimiter(trimmed) + "Options.dat");
  if (!package && !folder) {
    Report("There is no skin at \"" + path + "\": give a skin package (.asz) or a folder holding \"Options.dat\".\n\n"
           "The gallery shows the skin \"" + SM->SkinName() + "\".");
    return false;
  }
  const String name = package ? ChangeFileExt(ExtractFileName(trimmed), "") : ExtractFileName(trimmed);
  const String dir = TrimSeparators(ExtractFilePath(trimmed));
  const String oldDir = SM->SkinDirectory();
  CapturedLoadError.clear();
  PassedOn = acHooks.ShowMessage;
  acHooks.ShowMessage = CaptureLoadError;
  try {
    SM->SetSkinDirectory(dir);
    SM->SetSkinName(name);
  } catch (...) {
    acHooks.ShowMessage = PassedOn;
    throw;
  }
  acHooks.ShowMessage = PassedOn;
  if (CapturedLoadError.empty() && SM->SkinName() == name) return true;
  SM->SetSkinDirectory(oldDir);
  Report("The skin \"" + path + "\" cannot be loaded:\n" +
         (CapturedLoadError.empty() ? String("it is not a skin this program can read.") : CapturedLoadError) +
         "\n\nThe gallery shows the skin \"" + SM->SkinName() + "\".");
  return false;
}

