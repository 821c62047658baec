// The tool window: colour code edit, swatch and the colour dialog.
#pragma once
#include "app/ColorStore.h"
#include "colordialog/sCssColor.h"
#include "colordialog/sDialogs.h"
#include "framework/ExtCtrls.h"
#include "framework/Forms.h"
#include "framework/Menus.h"
#include "controls/sEditWin.h"
#include "framework/StdCtrls.h"
#include "skin/acSkinPack.h"
#include "skin/sSkinManager.h"

#include <windows.h>

class TMForm : public TForm {
public:
  explicit TMForm(TComponent* owner);
  const char* ClassName() const override { return "TMForm"; }

  TImage* I;
  TsEdit* E;
  TsSkinManager* SM;
  TsColorDialog* CD;

  void FormCreate(TObject* sender);
  void FormShow(TObject* sender);
  void IClick(TObject* sender);
  void EKeyUp(TObject* sender, WORD& key, TShiftState shift);
  // Every change of the edit text, however made (typed, pasted from the
  // context menu, cut): the swatch follows.
  void EChange(TObject* sender);
  // Enter in the edit box opens the dialog, as a click on the swatch does.
  void EKeyDown(TObject* sender, WORD& key, TShiftState shift);
  void FormCloseQuery(TObject* sender, bool& canClose);
  // Right click on the swatch: the skin menu.
  void IMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  // The skins the menu offers (GetSkinNames, all kinds) and a choice from it.
  std::vector<String> SkinMenuItems() const;
  void ChooseSkin(const String& name);
  // Show and hide animations of every skinned form, in ms (0: none).
  void SetAnimationTime(int milliseconds);
  // Gives the form its skin provider now rather than at its first activation.
  void EnsureProvider();
  // The swatch menu: the skins, a divider, "Copy as" and "After picking,
  // copy"; choosing an item carries out its command.
  // "Recent colours", "Export colours..." and "Import colours..." follow.
  void BuildSwatchMenu(TPopupMenu& menu, const std::vector<String>& skinNames);
  void SwatchMenuCommand(UINT command, const std::vector<String>& skinNames);
  static constexpr UINT CopyAsCommand = 1000, FormatCommand = 2000, ClearRecentCommand = 3000,
                        ExportCommand = 3001, ImportCommand = 3002;
  // At most this many of the history in "Recent colours".
  static constexpr int RecentColorsShown = 20;
  // The format copied after a pick; a choice from the menu is remembered.
  void ChooseCopyFormat(TCssFormat format);
  // The menu's "Copy as" item: the current colour in that format.
  void CopyAs(TCssFormat format);
  // The name a "Copy as" item shows beside the colour text.
  static const char* FormatLabel(TCssFormat format);
  // The colour the edit box shows (CSS text with its opacity, or the old
  // code rule), if any.
  std::optional<TCssColor> EditColor() const;
  // That colour, else the dialog's last one.
  TCssColor CurrentColor() const;
  // The eyedropper started by the hot key: a pick is taken at once.
  void HotKeyPick();

  // Picked colours, most recent first; written to settings.ini at each change.
  const TColorHistory& History() const { return FHistory; }
  // A colour taken (a pick, the dialog's eyedropper, a recent colour) goes first.
  void RememberColor(TCssColor color);
  // A recent colour chosen from the menu: taken as a pick is.
  void ChooseRecentColor(TCssColor color);
  void ClearRecentColors();
  // The dialog's custom colours are written when they differ from the stored ones.
  void StoreCustomColors();
  // The menu's export and import: the system's file dialog, then the file;
  // a failure (and what an import did) in a message box.
  void ExportColors();
  void ImportColors();
  // The same on a named file without dialog or message: EPaletteError when
  // it fails (nothing changed then); an import gives its report.
  void ExportColorsTo(const String& path);
  String ImportColorsFrom(const String& path);
  bool HotKeyRegistered() const { return FHotKeyRegistered; }
  // What the user is told when the skin settings.ini names cannot be loaded
  // (empty when it loaded): shown once, in a balloon beside the window, when
  // the window first shows; the program goes on with the built-in skin.
  const String& SkinNotice() const { return FSkinNotice; }
  HWND SkinNoticeWindow() const { return FNoticeWnd; }
  void HideSkinNotice();

  void WndProc(TMessage& message) override;

protected:
  void CreateWnd() override;
  void DestroyWnd() override;

private:
  bool FRememberSkin = false;    // settings.ini names the skin, or the user chose one
  bool FRememberSample = false;  // settings.ini names the eyedropper's sample size
  bool FRememberFormat = false;  // settings.ini names the format, or the user chose one
  bool FRememberAnimation = false;  // settings.ini names the animation time
  bool FRememberExtBorders = false;  // settings.ini names the extended borders
  bool FHotKeyRegistered = false;
  bool FPicking = false;         // a dialog or a hot-key pick is running
  TColorHistory FHistory;
  String FStoredCustom;          // the custom colours as settings.ini holds them
  bool FColorWriteReported = false;  // an unwritable settings.ini was reported since the last good write
  // The skin settings.ini names while it cannot be loaded: written back
  // unchanged until the user chooses another skin.
  String FStoredSkinName, FStoredSkinDir;
  String FSkinNotice;
  std::wstring FNoticeText;  // the balloon's text, alive as long as the balloon
  HWND FNoticeWnd = nullptr;
  bool FNoticeShown = false;
  void LoadStoredSkin(const String& name, const String& dir);
  void ShowSkinNotice();
  // A translucent colour shows over the checkerboard.
  void FillSwatch(TCssColor color);
  // Shows a picked colour, copies it in CopyFormat and applies auto-close.
  void TakeColor(TCssColor color);
  void RegisterPickHotKey();
  // Writes one [COLORS] key at once; a failure is reported once and never
  // stops what was being done.
  template <class F>
  void WriteColorSetting(F write);
  TStoredColors StoredColors() const;
};

extern TMForm* MForm;
// Close the program after a confirmed colour; read at start, written back on close.
extern bool AutoClose;
// What a pick copies: "SYS"/"FORMAT" (hex unless it names another).
extern TCssFormat CopyFormat;
// The hot key that starts the eyedropper: "SYS"/"HOTKEY", e.g. "Ctrl+Alt+C".
extern String PickHotKey;
inline constexpr const char* DefaultPickHotKey = "Ctrl+Alt+C";
// "Ctrl+Alt+C" to RegisterHotKey's modifiers and virtual key: modifiers
// Ctrl, Alt, Shift and Win joined by "+", then a letter, a digit or F1-F24;
// false for anything else (an empty text too).
bool ParseHotKey(const String& text, UINT& modifiers, UINT& key);
// Private message that opens the dialog once the key that asked has been handled.
inline constexpr UINT WM_QUARNEL_PICK = WM_APP + 0x51;
// Private message that shows the skin notice once the window is on screen.
inline constexpr UINT WM_QUARNEL_NOTICE = WM_APP + 0x52;
// How long the skin notice stays, in ms.
inline constexpr UINT SkinNoticeTime = 20000;

// The settings file; empty means "settings.ini" beside the program file.
extern String SettingsFileName;
String SettingsPath();

// "SKIN"/"ANIMATION": show and hide time of every skinned form in ms (0: none).
inline constexpr const char* SkinSettingsAnimation = "ANIMATION";
// "SKIN"/"EXTBORDERS": 1 gives every skinned form the skin's extended border and shadow.
inline constexpr const char* SkinSettingsExtBorders = "EXTBORDERS";

// The form's own skin values, used when settings.ini has no [SKIN] section.
inline constexpr const char* FormSkinName = "AlterMetro (internal)";
inline constexpr const char* FormSkinDirectory = "c:\\Skins";

// The skins the tool window carries inside the program, as its skin manager
// holds them: the built-in skin from module's resources.
void AddInternalSkins(TsStoredSkins& skins, HMODULE module);
