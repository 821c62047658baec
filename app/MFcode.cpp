#include "app/MFcode.h"

#include "colordialog/acColorSwatch.h"
#include "colordialog/acScreenPicker.h"
#include "colordialog/acScreenPickerMath.h"
#include "framework/core/Placement.h"
#include "colordialog/sColorDialog.h"
#include "colormodel/sColorUtils.h"
#include "colordialog/sSkinHook.h"
#include "frames/acDialogs.h"
#include "frames/sSkinMenus.h"
#include "framework/IniFiles.h"
#include "frames/sSkinProvider.h"
#include "skin/acSkinWin.h"

#include <algorithm>

#include <commdlg.h>

TMForm* MForm = nullptr;
bool AutoClose = false;
TCssFormat CopyFormat = TCssFormat::Hex;
String PickHotKey = DefaultPickHotKey;
String SettingsFileName;

String SettingsPath() { return SettingsFileName.empty() ? ExeFilePath() + "settings.ini" : SettingsFileName; }

namespace {

// The edit text from its second character on, at most 255 characters
// (UTF-16 units, so a first character of any kind is skipped whole).
String CodeDigits(const String& text) {
  std::wstring w = ToWide(text);
  return w.size() > 1 ? FromWide(std::wstring_view(w).substr(1, 255)) : String();
}

void SetStoredFont(TFont* font, TColor color) {
  font->SetName("Tahoma");
  font->SetHeight(-15);
  font->SetStyle({fsBold});
  font->SetColor(color);
}

// The end-to-end checks and timings still need the system chooser: the
// environment variable QUARNEL_SYSTEM_CHOOSER=1 asks for it.
bool SystemChooserRequested() {
  wchar_t value[4] = {};
  const DWORD n = GetEnvironmentVariableW(L"QUARNEL_SYSTEM_CHOOSER", value, 4);
  return n == 1 && value[0] == L'1';
}

void SetClipboardText(HWND owner, const String& text) {
  const std::wstring w = ToWide(text);
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t))) {
    memcpy(GlobalLock(mem), w.c_str(), (w.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(mem);
    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  }
  CloseClipboard();
}

constexpr int PickHotKeyId = 1;

std::vector<String> ListWords(const TStrings& list) {
  std::vector<String> words;
  for (int i = 0; i < list.Count(); ++i) words.push_back(list.Get(i));
  return words;
}

void SetListWords(TStrings& list, const std::vector<String>& words) {
  list.BeginUpdate();
  list.Clear();
  for (const String& w : words) list.Add(w);
  list.EndUpdate();
}

// The system's Save As or Open dialog over the tool window, skinned as the
// program's own; the chosen file, or nothing when cancelled. `filter` holds
// "Name|*.ext|..." pairs; `filterIndex` is the chosen pair from 1.
std::optional<String> RunFileDialog(HWND owner, bool save, const char* title, const char* filter, DWORD& filterIndex) {
  std::wstring filters = ToWide(filter) + L"||";
  for (wchar_t& c : filters)
    if (c == L'|') c = L'\0';
  std::wstring file(32768, L'\0');
  const std::wstring caption = ToWide(title);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filters.c_str();
  ofn.nFilterIndex = filterIndex;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = DWORD(file.size());
  ofn.lpstrTitle = caption.c_str();
  // The question before replacing a file is asked by the caller, in the skin:
  // the system would ask in a box of its own look.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | (save ? 0 : OFN_FILEMUSTEXIST);
  TacOwnDialogScope skinned;
  if (!(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return std::nullopt;
  filterIndex = ofn.nFilterIndex;
  return FromWide(file.c_str());
}

// The program's message box over the tool window.
void ShowColorMessage(HWND owner, const String& text, bool error) {
  acMessageBoxAt(text, "Quarnel", MB_OK | MB_TASKMODAL | (error ? MB_ICONSTOP : MB_ICONINFORMATION), TPoint{-1, -1},
                 owner);
}

}  // namespace

bool ParseHotKey(const String& text, UINT& modifiers, UINT& key) {
  modifiers = 0;
  key = 0;
  const String t = UpperCase(Trim(text));
  size_t start = 0;
  // Every part before the last "+" is a modifier.
  for (size_t plus; (plus = t.find('+', start)) != String::npos; start = plus + 1) {
    const String part = Trim(t.substr(start, plus - start));
    if (part == "CTRL" || part == "CONTROL") modifiers |= MOD_CONTROL;
    else if (part == "ALT") modifiers |= MOD_ALT;
    else if (part == "SHIFT") modifiers |= MOD_SHIFT;
    else if (part == "WIN") modifiers |= MOD_WIN;
    else return false;
  }
  const String part = Trim(t.substr(start));
  if (part.size() == 1 && ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= '0' && part[0] <= '9'))) {
    key = UINT(part[0]);
    return true;
  }
  if (part.size() < 2 || part.size() > 3 || part[0] != 'F' || part.find_first_not_of("0123456789", 1) != String::npos)
    return false;
  const int n = std::stoi(part.substr(1));
  if (n < 1 || n > 24) return false;
  key = UINT(VK_F1 + n - 1);
  return true;
}

TMForm::TMForm(TComponent* owner) : TForm(owner) {
  BeginLoading();
  SetName("MForm");
  SetBounds(521, 333, Width(), Height());
  SetBorderStyle(TFormBorderStyle::bsToolWindow);
  SetClientSize(124, 103);
  SetColor(clWhite);
  SetStoredFont(Font(), clWindowText);
  SetFormStyle(TFormStyle::fsStayOnTop);
  SetCaption("");
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };

  I = new TImage(this);
  I->SetName("I");
  I->SetParent(this);
  I->SetBounds(0, 24, 129, 81);
  I->SetCursor(crHandPoint);
  // The swatch follows the window's scale when it changes while shown.
  I->SetStretch(true);
  I->OnClick = [this](TObject* s) { IClick(s); };
  I->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { IMouseDown(s, b, sh, x, y); };

  E = new TsEdit(this);
  E->SkinData()->SetSkinSection("EDIT");
  E->SetName("E");
  E->SetParent(this);
  E->SetBounds(0, 0, 129, 26);
  E->SetColor(clWhite);
  SetStoredFont(E->Font(), clBlack);
  E->SetTabOrder(0);
  E->SetText("#FFF");
  E->OnKeyUp = [this](TObject* s, WORD& key, TShiftState shift) { EKeyUp(s, key, shift); };
  E->OnChange = [this](TObject* s) { EChange(s); };
  E->OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { EKeyDown(s, key, shift); };
  // The Enter that opened the dialog must not reach the edit (it beeps).
  E->OnKeyPress = [](TObject*, wchar_t& key) {
    if (key == L'\r') key = 0;
  };

  SM = new TsSkinManager(this);
  SM->SetName("SM");
  try {
    AddInternalSkins(SM->InternalSkins(), GetModuleHandleW(nullptr));
  } catch (const Exception&) {
    // A module without the skin resource (a test program): no internal skin.
    SM->InternalSkins().Clear();
  }
  SM->SetSkinDirectory(FormSkinDirectory);
  SM->SetSkinName(FormSkinName);
  DefaultSkinManagerQuery = [] { return DefaultManager != nullptr; };

  CD = new TsColorDialog(this);
  CD->SetName("CD");
  CD->SetColor(0xFFFFFF);
  CD->SetStandardDlg(SystemChooserRequested());
  CD->OnScreenPick = [this](TColor c) { RememberColor({c, 255}); };
  CD->OnCustomColorsChange = [this](TObject*) { StoreCustomColors(); };
  EndLoading();
  // The manager announced its skin from its Loaded, while this form was still
  // loading, and the delivery passes loading forms by: tell it again now.
  if (SM->Active()) SM->UpdateSkin(false);
}

void AddInternalSkins(TsStoredSkins& skins, HMODULE module) {
  TsStoredSkin* skin = skins.Add();
  skin->SetName("AlterMetro (internal)");
  skin->SetShadow1Color(clBlack);
  skin->SetShadow1Offset(0);
  skin->SetShadow1Transparency(0);
  LoadStoredSkinResource(*skin, module, L"ALTERMETRO");
}

void TMForm::FillSwatch(TCssColor color) {
  TCanvas* canvas = I->Canvas();
  const TRect r = Rect(0, 0, I->Picture()->Width(), I->Picture()->Height());
  canvas->Brush()->SetColor(color.Color);
  canvas->FillRect(r);
  if (color.Alpha == 255) return;
  PaintColorSwatch(canvas->Handle(), r, color);
  I->Invalidate();
}

void TMForm::FormCreate(TObject* sender) {
  TIniFile ini(SettingsPath());
  const int x = ini.ReadInteger("POS", "X", Screen->Width() - Width());
  const int y = ini.ReadInteger("POS", "Y", Screen->WorkAreaHeight() - Height());
  // A position stored on a monitor that is gone (or off every monitor) would
  // open the always-on-top window out of reach.
  std::vector<TRect> workAreas;
  for (const TMonitor& m : Screen->Monitors()) workAreas.push_back(m.WorkareaRect);
  const TRect placed = PlaceOnWorkAreas(Rect(x, y, x + Width(), y + Height()), workAreas);
  SetLeft(placed.Left);
  SetTop(placed.Top);
  AutoClose = ini.ReadBool("SYS", "AUTOCLOSE", false);
  FRememberSample = ini.ValueExists("SYS", "SAMPLE");
  acPickSampleSize = ValidSampleSize(ini.ReadInteger("SYS", "SAMPLE", 1));
  const String format = ini.ReadString("SYS", "FORMAT", "");
  if (!format.empty()) {
    FRememberFormat = true;
    // An unknown name keeps hex, and is written back as "hex".
    CopyFormat = CssFormatFromKey(format).value_or(TCssFormat::Hex);
  }
  PickHotKey = ini.ReadString("SYS", "HOTKEY", DefaultPickHotKey);
  TStoredColors stored = ReadStoredColors(ini);
  FHistory = stored.History;
  FStoredCustom = WriteCustomColors(stored.Custom);
  SetListWords(*CD->CustomColors(), stored.Custom);
  // An Against colour that does not read is left out, and not written back.
  if (stored.Against) CD->SetAgainst(*stored.Against);
  if (ini.SectionExists(SkinSettingsSection)) {
    FRememberSkin = true;
    const String dir = SkinSettingOrDefault(ini.ReadString(SkinSettingsSection, SkinSettingsDir, ""), FormSkinDirectory);
    const String name = SkinSettingOrDefault(ini.ReadString(SkinSettingsSection, SkinSettingsName, ""), FormSkinName);
    if (dir != SM->SkinDirectory()) SM->SetSkinDirectory(dir);
    if (name != SM->SkinName() || dir != FormSkinDirectory) SM->SetSkinName(name);
  }
  FRememberAnimation = ini.ValueExists(SkinSettingsSection, SkinSettingsAnimation);
  SetAnimationTime(ini.ReadInteger(SkinSettingsSection, SkinSettingsAnimation, 0));
  FRememberExtBorders = ini.ValueExists(SkinSettingsSection, SkinSettingsExtBorders);
  SM->SetExtendedBorders(ini.ReadBool(SkinSettingsSection, SkinSettingsExtBorders, false));
  // The border window comes with the first showing, as the frame does.
  if (SM->ExtendedBorders()) EnsureProvider();
}

void TMForm::SetAnimationTime(int milliseconds) {
  const uint16_t time = uint16_t(std::clamp(milliseconds, 0, 65535));
  SM->AnimEffects.SetShowHideTime(time);
  // The hook gives the main form its provider only at its first activation,
  // in the middle of its first showing: animated, it needs one before.
  if (time >= 12) EnsureProvider();
}

void TMForm::EnsureProvider() {
  if (ProviderOf(this)) return;
  TsSkinProvider* p = TsSkinProvider::CreateRT(this);
  p->UseGlobalColor = false;
  p->MakeSkinMenu = false;
}

void TMForm::FormShow(TObject* sender) {
  FillSwatch({0xFFFFFF});
  IClick(this);
}

std::optional<TCssColor> TMForm::EditColor() const {
  const String text = E->Text();
  if (auto css = CssTextToCssColor(text)) return css;
  try {
    return TCssColor{HtmlCodeToColor(CodeDigits(text))};
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

TCssColor TMForm::CurrentColor() const { return EditColor().value_or(TCssColor{CD->Color(), CD->Alpha()}); }

void TMForm::IClick(TObject* sender) {
  if (FPicking) return;
  TFlagScope picking(FPicking);
  // A malformed code keeps the dialog's previous colour.
  if (auto color = EditColor()) {
    CD->SetColor(color->Color);
    CD->SetAlpha(color->Alpha);
  }
  const bool confirmed = CD->Execute();
  StoreCustomColors();  // changed in the system chooser, or however the dialog ended
  if (confirmed) TakeColor({CD->Color(), CD->Alpha()});
}

void TMForm::TakeColor(TCssColor color) {
  FillSwatch(color);
  E->SetText(CssHexCode(color));
  E->SelectAll();
  if (CopyFormat == TCssFormat::Hex)
    E->CopyToClipboard();
  else
    SetClipboardText(Handle(), ColorToCss(color, CopyFormat));
  RememberColor(color);
  bool leftShiftDown = (GetAsyncKeyState(VK_LSHIFT) & 0x8000) != 0;
  if (!leftShiftDown && AutoClose) Application->MainForm()->Close();
}

void TMForm::EKeyUp(TObject* sender, WORD& key, TShiftState shift) { EChange(sender); }

void TMForm::EChange(TObject* sender) {
  // Half-typed text is never reported: the swatch keeps its fill.
  if (auto color = EditColor()) FillSwatch(*color);
}

void TMForm::EKeyDown(TObject* sender, WORD& key, TShiftState shift) {
  if (key != VK_RETURN) return;
  key = 0;
  PostMessageW(Handle(), WM_QUARNEL_PICK, 0, 0);
}

void TMForm::HotKeyPick() {
  if (FPicking || acColorDialogForm) return;
  TFlagScope picking(FPicking);
  TColor picked = clBlack;
  const TPoint origin = I->ClientToScreen(Point(0, 0));
  const TRect preview = Rect(origin.X, origin.Y, origin.X + I->Width(), origin.Y + I->Height());
  if (!PickScreenColor(Handle(), preview, CurrentColor(), picked)) return;
  CD->SetColor(picked);
  CD->SetAlpha(255);
  TakeColor({picked});
}

void TMForm::RegisterPickHotKey() {
  UINT modifiers = 0, key = 0;
  if (!ParseHotKey(PickHotKey, modifiers, key)) return;
  FHotKeyRegistered = RegisterHotKey(Handle(), PickHotKeyId, modifiers | MOD_NOREPEAT, key) != FALSE;
}

void TMForm::FormCloseQuery(TObject* sender, bool& canClose) {
  // A settings file that cannot be written must not keep the program open:
  // every later close would fail the same way. The error is reported once
  // and the close goes on.
  try {
    TIniFile ini(SettingsPath());
    ini.WriteInteger("POS", "X", Left());
    ini.WriteInteger("POS", "Y", Top());
    ini.WriteBool("SYS", "AUTOCLOSE", AutoClose);
    if (FRememberSample || acPickSampleSize != 1) ini.WriteInteger("SYS", "SAMPLE", acPickSampleSize);
    if (FRememberFormat) ini.WriteString("SYS", "FORMAT", CssFormatKey(CopyFormat));
    if (CD->Against()) WriteAgainst(ini, *CD->Against());
    if (FRememberSkin) {
      ini.WriteString(SkinSettingsSection, SkinSettingsName, SM->SkinName());
      ini.WriteString(SkinSettingsSection, SkinSettingsDir, SM->SkinDirectory());
    }
    if (FRememberAnimation) ini.WriteInteger(SkinSettingsSection, SkinSettingsAnimation, SM->AnimEffects.FormShow.Time);
    if (FRememberExtBorders) ini.WriteBool(SkinSettingsSection, SkinSettingsExtBorders, SM->ExtendedBorders());
  } catch (const std::exception&) {
    // Already reported by a colour write since the last good one: once is enough.
    if (Application && !FColorWriteReported) Application->HandleException(this);
  }
}

void TMForm::IMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  if (button != mbRight) return;
  const std::vector<String> names = SkinMenuItems();
  TPopupMenu menu(nullptr);
  BuildSwatchMenu(menu, names);
  if (SM->SkinnedPopups() && SM->Active()) SkinableMenus(SM)->HookPopupMenu(&menu, true);
  POINT p{I->Left() + x, I->Top() + y};
  ::ClientToScreen(Handle(), &p);
  menu.Popup(p.x, p.y, Handle());
}

void TMForm::BuildSwatchMenu(TPopupMenu& menu, const std::vector<String>& skinNames) {
  TMenuItem* root = menu.Items();
  root->Clear();
  // Each item carries out its old command; the names are copied, the menu may outlive a skin switch.
  auto add = [this, &skinNames](TMenuItem* parent, const String& caption, UINT command) {
    TMenuItem* item = parent->Add(caption);
    item->Tag = intptr_t(command);
    item->OnClick = [this, command, skinNames](TObject*) { SwatchMenuCommand(command, skinNames); };
    return item;
  };
  for (size_t i = 0; i < skinNames.size(); ++i)
    add(root, skinNames[i], UINT(i + 1))->Checked = skinNames[i] == SM->SkinName();
  root->Add("-");
  TMenuItem* copyAs = root->Add("Copy as");
  TMenuItem* afterPick = root->Add("After picking, copy");
  const TCssColor current = CurrentColor();
  for (TCssFormat f : CssFormats) {
    // The format's name, then what it copies.
    add(copyAs, FormatLabel(f), CopyAsCommand + UINT(f))->ShortCut = ColorToCss(current, f);
    TMenuItem* format = add(afterPick, CssFormatKey(f), FormatCommand + UINT(f));
    format->RadioItem = true;
    format->Checked = f == CopyFormat;
  }
  TMenuItem* recent = root->Add("Recent colours");
  const std::vector<TCssColor>& colors = FHistory.Colors();
  for (size_t i = 0; i < std::min(colors.size(), size_t(RecentColorsShown)); ++i) {
    const TCssColor c = colors[i];
    // The colour itself, not its place: a hot-key pick may change the history while the menu is open.
    TMenuItem* item = recent->Add(ColorToCss(c, CopyFormat));
    item->Swatch = c.Color;
    item->OnClick = [this, c](TObject*) { ChooseRecentColor(c); };
  }
  recent->Add("-");
  add(recent, "Clear recent colours", ClearRecentCommand);
  recent->Enabled = !FHistory.Empty();
  root->Add("-");
  add(root, "Export colours...", ExportCommand);
  add(root, "Import colours...", ImportCommand);
}

void TMForm::SwatchMenuCommand(UINT command, const std::vector<String>& skinNames) {
  if (command >= CopyAsCommand && command < CopyAsCommand + CssFormatCount)
    CopyAs(TCssFormat(command - CopyAsCommand));
  else if (command >= FormatCommand && command < FormatCommand + CssFormatCount)
    ChooseCopyFormat(TCssFormat(command - FormatCommand));
  else if (command == ClearRecentCommand)
    ClearRecentColors();
  else if (command == ExportCommand)
    ExportColors();
  else if (command == ImportCommand)
    ImportColors();
  else if (command > 0 && command <= skinNames.size())
    ChooseSkin(skinNames[command - 1]);
}

template <class F>
void TMForm::WriteColorSetting(F write) {
  try {
    TIniFile ini(SettingsPath());
    write(ini);
    FColorWriteReported = false;
  } catch (const std::exception&) {
    if (FColorWriteReported) return;
    FColorWriteReported = true;
    if (Application) Application->HandleException(this);
  }
}

void TMForm::RememberColor(TCssColor color) {
  if (FHistory.Add(color)) WriteColorSetting([this](TIniFile& ini) { WriteHistory(ini, FHistory); });
}

void TMForm::ChooseRecentColor(TCssColor color) {
  CD->SetColor(color.Color);
  CD->SetAlpha(color.Alpha);
  TakeColor(color);
}

void TMForm::ClearRecentColors() {
  if (FHistory.Clear()) WriteColorSetting([this](TIniFile& ini) { WriteHistory(ini, FHistory); });
}

void TMForm::StoreCustomColors() {
  const std::vector<String> words = ListWords(*CD->CustomColors());
  const String stored = WriteCustomColors(words);
  if (stored == FStoredCustom) return;
  WriteColorSetting([&](TIniFile& ini) {
    ::WriteCustomColors(ini, words);
    FStoredCustom = stored;
  });
}

TStoredColors TMForm::StoredColors() const { return {FHistory, ListWords(*CD->CustomColors()), CD->Against()}; }

void TMForm::ExportColorsTo(const String& path) { ExportPalette(path, StoredColors()); }

String TMForm::ImportColorsFrom(const String& path) {
  const TCustomImport import = ImportPalette(path);
  SetListWords(*CD->CustomColors(), import.Words);
  StoreCustomColors();
  return ImportReport(path, import);
}

void TMForm::ExportColors() {
  static constexpr const char* Filter =
      "CSS custom properties (*.css)|*.css|SCSS variables (*.scss)|*.scss|Design tokens (*.json)|*.json|"
      "GIMP palette (*.gpl)|*.gpl|Adobe Swatch Exchange (*.ase)|*.ase";
  static DWORD filterIndex = 1;
  const auto path = RunFileDialog(Handle(), true, "Export colours", Filter, filterIndex);
  if (!path) return;
  String file = *path;
  // A name typed without its type takes the chosen one.
  if (ExtractFileExt(ExtractFileName(file)).empty() && filterIndex >= 1 && filterIndex <= std::size(PaletteFormats))
    file += PaletteFormatExtension(PaletteFormats[filterIndex - 1]);
  if (FileExists(file) &&
      acMessageBoxAt(file + " already exists.\nDo you want to replace it?", "Export colours",
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_TASKMODAL, TPoint{-1, -1}, Handle()) != IDYES)
    return;
  try {
    ExportColorsTo(file);
  } catch (const EPaletteError& e) {
    ShowColorMessage(Handle(), e.what(), true);
  }
}

void TMForm::ImportColors() {
  static constexpr const char* Filter =
      "Palettes and style sheets|*.gpl;*.ase;*.css;*.scss;*.json;*.txt|GIMP palette (*.gpl)|*.gpl|"
      "Adobe Swatch Exchange (*.ase)|*.ase|Style sheets (*.css, *.scss)|*.css;*.scss|Design tokens (*.json)|*.json|"
      "Text (*.txt)|*.txt|All files|*.*";
  static DWORD filterIndex = 1;
  const auto path = RunFileDialog(Handle(), false, "Import colours", Filter, filterIndex);
  if (!path) return;
  try {
    ShowColorMessage(Handle(), ImportColorsFrom(*path), false);
  } catch (const EPaletteError& e) {
    ShowColorMessage(Handle(), e.what(), true);
  }
}

void TMForm::ChooseCopyFormat(TCssFormat format) {
  CopyFormat = format;
  FRememberFormat = true;
}

const char* TMForm::FormatLabel(TCssFormat format) {
  switch (format) {
    case TCssFormat::Hex: return "Hex";
    case TCssFormat::Rgb: return "RGB";
    case TCssFormat::Hsl: return "HSL";
    case TCssFormat::Hwb: return "HWB";
    case TCssFormat::Lab: return "Lab";
    case TCssFormat::Lch: return "LCH";
    case TCssFormat::Oklab: return "Oklab";
    case TCssFormat::Oklch: return "Oklch";
    case TCssFormat::P3: return "Display P3";
    case TCssFormat::Name: return "Name";
  }
  return "";
}

void TMForm::CopyAs(TCssFormat format) {
  SetClipboardText(Handle(), ColorToCss(CurrentColor(), format));
}

std::vector<String> TMForm::SkinMenuItems() const {
  TStringList list;
  SM->GetSkinNames(list, TacSkinTypes::stAllSkins);
  std::vector<String> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
  return names;
}

void TMForm::ChooseSkin(const String& name) {
  SM->SetSkinName(name);
  FRememberSkin = true;
}

void TMForm::CreateWnd() {
  TForm::CreateWnd();
  // Laid out for its monitor's scale, the window may now reach past the work
  // area its stored place was checked against at 96 DPI: bring it back.
  std::vector<TRect> workAreas;
  for (const TMonitor& m : Screen->Monitors()) workAreas.push_back(m.WorkareaRect);
  const TRect placed = PlaceOnWorkAreas(BoundsRect(), workAreas);
  SetBounds(placed.Left, placed.Top, Width(), Height());
  RegisterPickHotKey();
  if (TsSkinManager::PreviewMode) TsSkinManager::GreetPreviewEditor(Handle());
}

void TMForm::DestroyWnd() {
  if (FHotKeyRegistered) UnregisterHotKey(Handle(), PickHotKeyId);
  FHotKeyRegistered = false;
  TForm::DestroyWnd();
}

void TMForm::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_QUARNEL_PICK:
      IClick(this);
      return;
    case WM_HOTKEY:
      if (m.WParam == PickHotKeyId) HotKeyPick();
      return;
    case WM_ACPREVIEW_MSG:
      // Only an editor driving a preview may talk to us; otherwise ignored.
      m.Result = SM ? SM->HandlePreviewMessage(this, m.WParam) : 0;
      return;
    case WM_COPYDATA:
      if (TsSkinManager::PreviewMode && SM) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
        m.Result = data ? SM->HandlePreviewData(m.WParam, data->lpData, data->cbData) : 0;
        return;
      }
      break;
  }
  TForm::WndProc(m);
}
