// The skin manager: owns the active skin, loads it by name, announces it to
// every window through the skin command message and removes it again.
#pragma once
#include "framework/Forms.h"
#include "framework/Graphics.h"
#include "framework/Sets.h"
#include "skin/acHooks.h"
#include "skin/acSkinModel.h"
#include "skin/sMessages.h"
#include "skin/sSkinManagerRules.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <windows.h>

class TsSkinManager;

// ---- settings objects

enum class TacAnimType { atFading, atAero };
enum TacBtnEvent { beMouseEnter, beMouseLeave, beMouseDown, beMouseUp };
using TacBtnEvents = TSet<TacBtnEvent>;

class TacFormAnimation : public TPersistent {
public:
  TacFormAnimation(bool active, uint16_t time, TacAnimType mode = TacAnimType::atAero)
      : Active(active), Time(time), Mode(mode) {}
  bool Active;
  uint16_t Time;      // milliseconds
  TacAnimType Mode;   // used by the kinds that have a mode
};

class TacBlendOnMoving : public TacFormAnimation {
public:
  TacBlendOnMoving() : TacFormAnimation(false, 1000) {}
  uint8_t BlendValue = 170;
};
class TacBtnEffects : public TPersistent {
public:
  TacBtnEvents Events{beMouseEnter, beMouseLeave, beMouseDown, beMouseUp};
};
class TacDialogShow : public TacFormAnimation {
public:
  TacDialogShow() : TacFormAnimation(true, 0, TacAnimType::atAero) {}
};
class TacFormShow : public TacFormAnimation {
public:
  TacFormShow() : TacFormAnimation(true, 0, TacAnimType::atAero) {}
};
class TacFormHide : public TacFormAnimation {
public:
  TacFormHide() : TacFormAnimation(true, 0, TacAnimType::atAero) {}
};
class TacMinimizing : public TacFormAnimation {
public:
  TacMinimizing() : TacFormAnimation(true, 200) {}
};
class TacPageChange : public TacFormAnimation {
public:
  TacPageChange() : TacFormAnimation(true, 0) {}
};
class TacSkinChanging : public TacFormAnimation {
public:
  TacSkinChanging() : TacFormAnimation(true, 100, TacAnimType::atFading) {}
};

class TacAnimEffects : public TPersistent {
public:
  TacBlendOnMoving BlendOnMoving;
  TacBtnEffects Buttons;
  TacDialogShow DialogShow;
  TacFormShow FormShow;
  TacFormHide FormHide;
  TacFormHide DialogHide;
  TacMinimizing Minimizing;
  TacPageChange PageChange;
  TacSkinChanging SkinChanging;

  // One time for the show and hide animations of forms and dialogs (0: none).
  void SetShowHideTime(uint16_t time) { FormShow.Time = FormHide.Time = DialogShow.Time = DialogHide.Time = time; }
};

class TacSkinEffects : public TPersistent {
public:
  bool AllowGlowing = true;
  bool AllowAeroBluring = true;
};

class TacMenuSupport : public TPersistent {
public:
  TacMenuSupport() : ExtraLineFont(std::make_unique<TFont>()) {}
  uint8_t AlphaBlend = 255;
  String IcoLineSkin;  // "ICOLINE" once the form is loaded with it empty
  bool UseExtraLine = false;
  int ExtraLineWidth = 32;
  std::unique_ptr<TFont> ExtraLineFont;
};

class TacScrollBarsSupport : public TPersistent {
public:
  explicit TacScrollBarsSupport(TsSkinManager* owner) : FOwner(owner) {}
  // -1 = the system's vertical scroll-bar width. A new value repaints all forms.
  int ScrollSize() const { return FScrollSize; }
  void SetScrollSize(int value);

private:
  TsSkinManager* FOwner;
  int FScrollSize = -1;
};

class TacButtonsSupport : public TPersistent {
public:
  bool ShowFocusRect = true;
};

// The 22 class-name lists as stored (line-separated class names), by index.
class ThirdPartyList : public TPersistent {
public:
  ThirdPartyList();
  const String& Get(int index) const { return FLists.at(size_t(index)); }
  void Set(int index, const String& value) { FLists.at(size_t(index)) = value; }
  const String& ThirdEdits() const { return FLists[0]; }
  const String& ThirdButtons() const { return FLists[1]; }

private:
  std::array<String, acThirdPartyCount> FLists;
};

enum TacSkinningRule { srStdForms, srStdDialogs, srThirdParty };
using TacSkinningRules = TSet<TacSkinningRule>;
enum class TShowAction { saIgnore, saRestore, saMinimize, saMaximize };

// The skinned popup-menu engine of a manager (the frames layer makes it on
// first use); the manager tells it of new skins and of new menu windows.
class TacMenuEngine {
public:
  virtual ~TacMenuEngine() = default;
  // A new skin: cached measures and pictures are stale.
  virtual void SkinChanged() = 0;
  // The window-creation hook saw a popup menu window being made.
  virtual void MenuWindowCreated(HWND wnd) = 0;
};

// ---- process-wide state

// The manager used by every control that names none; nil when there is none.
extern TsSkinManager* DefaultManager;

// The skin engine's message boxes (errors, version warnings, "/acver") go
// through acHooks.ShowMessage (tests capture them); this one unless replaced.
int acDefaultMessageBox(const String& text, const String& caption, UINT flags);

// The command-line parameters the engine looks at (without the program name).
const std::vector<String>& SkinEngineParams();
void SetSkinEngineParams(std::vector<String> params);  // for tests
// Once at program start, before any form: "/acver" asks for the engine's version box.
void InitSkinEngine();
// The "/acver" box, asked for at start, shows once the default manager's skin
// is active (so it wears the skin), or at the latest when the program calls this.
void ShowPendingEngineInfo();

// Plays the skin-change fade of one frozen form (time in ms, mode, the
// form's blend value), unless acHooks.PlaySkinFade replaces it.
void acDefaultSkinFade(HWND form, int time, TacAnimType mode, uint8_t blend);

// The form's look, frame and children included, as the skin-change fade
// shows it: a top-down 32-bit DIB section of the window's size with opaque
// pixels (bits: its first pixel); nil when it cannot be made.
HBITMAP acRenderForm(HWND form, void** bits = nullptr);

// Tells a form's provider that an animation of the form ended (acHooks.AfterFormAnimation).
enum class TacAnimEvent { aeShowing, aeHiding, aeSkinChanging };

// ---- the manager

class TsSkinManager : public TComponent, public TacSkinModel {
public:
  explicit TsSkinManager(TComponent* owner);
  ~TsSkinManager() override;

  // ---- process-wide state of the skinning (one for every manager)
  static inline bool SkinLoading = false;       // a skin is being loaded
  static inline bool SkinChanging = false;      // a new skin is being announced
  static inline bool PreviewMode = false;       // started with "/acpreview"; a preview block was accepted
  static inline bool AnimSkinChanging = false;  // the skin-change fade owns the forms (no other fades)
  // A form show or hide animation runs: skin command 6 stays with the form.
  static inline bool FormAnimating = false;
  static inline bool SkinStdDialogs = false;    // standard dialogs are skinned
  static inline String ChangedSection;          // upper-cased section of the last UpdateSkinSection

  // ---- published properties
  bool Active() const { return FActive; }
  void SetActive(bool value);
  TacAnimEffects AnimEffects;
  TacButtonsSupport ButtonsOptions;
  TacSkinEffects Effects;
  TacMenuSupport MenuSupport;
  TacScrollBarsSupport ScrollsOptions{this};
  ThirdPartyList ThirdParty;
  // Override sections; assignment reloads the skin.
  void SetCommonSections(const TStrings& lines);
  void SetExtendedBorders(bool value);
  bool ExtendedBordersInEffect() const;
  void SetHueOffset(int value);
  void SetSaturation(int value);
  TsStoredSkins& InternalSkins() { return FBuiltInSkins; }
  bool IsDefault() const { return DefaultManager == this; }
  void SetIsDefault(bool value);
  const String& SkinDirectory() const { return FSkinDirectory; }
  void SetSkinDirectory(const String& value);
  String SkinInfo() const;
  void SetSkinInfo(const String&) {}
  const String& SkinName() const { return FSkinName; }
  void SetSkinName(const String& value);
  bool SkinnedPopups() const { return FSkinnedPopups; }
  void SetSkinnedPopups(bool value) { FSkinnedPopups = value; }
  TacSkinningRules SkinningRules() const { return FSkinningRules; }
  void SetSkinningRules(TacSkinningRules value);
  String Version() const { return SkinEngineVersion; }
  void SetVersion(const String&) {}

  TNotifyEvent OnActivate, OnAfterChange, OnBeforeChange, OnDeactivate, OnSkinListChanged, OnSkinLoading;
  // The message of a skin that could not be loaded by a SkinName
  // assignment; when unset, an error box shows it.
  std::function<void(const String& message)> OnLoadError;

  // ---- fields other parts use
  std::array<TStringList, acThirdPartyCount> ThirdLists;
  bool SkinRemoving = false;
  bool NonAutoUpdate = false;
  TShowAction ShowState = TShowAction::saIgnore;
  bool GlobalHookInstalled = false;
  // The popup-menu engine (SkinableMenus in the frames layer); nil until made.
  std::unique_ptr<TacMenuEngine> MenuEngine;

  // ---- methods
  void ReloadSkin();
  void ReloadPackedSkin();
  void UpdateSkin(bool repaint = true);
  void RepaintForms(bool doLockForms = true);
  void UpdateSkinSection(const String& sectionName);
  void BeginUpdate() { NonAutoUpdate = true; }
  void EndUpdate(bool repaint = false, bool allowAnimation = true);
  String GetSkinNames(TStrings& sl, TacSkinTypes skinType = TacSkinTypes::stAllSkins);
  // Write an internal skin's package into destDir as "<name> extracted.asz";
  // what goes wrong is shown in an error box and nothing is written.
  void ExtractByIndex(int index, const String& destDir);
  void ExtractInternalSkin(const String& nameOfSkin, const String& destDir);
  String GetExternalSkinNames(TStrings& sl, TacSkinTypes skinType = TacSkinTypes::stAllSkins);
  String GetRandomSkin();
  String GetFullSkinDirectory() const;
  void InstallHook();
  void UnInstallHook();

  HWND ActiveControl() const { return FActiveControl; }
  void SetActiveControl(HWND value);
  TControl* ActiveGraphControl() const { return FActiveGraphControl; }
  void SetActiveGraphControl(TControl* value);

  // The preview protocol: the form's answer to 0xA400 and to a data-copy
  // block. Both answer 0 and change nothing outside preview mode.
  LRESULT HandlePreviewMessage(TCustomForm* form, WPARAM wParam);
  LRESULT HandlePreviewData(WPARAM wParam, const void* data, size_t size);
  // Looks for the editor's window and tells it the form's window (preview mode only).
  static bool GreetPreviewEditor(HWND formWnd);

  // Skin-change freeze and fade of the top-level skinned forms of this manager.
  void LockForms();
  void UnlockForms(bool animate);

protected:
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void CheckVersion() override;
  // A skin that lacks what the program's windows are painted from is refused.
  void CheckLoadedSkin() override;

private:
  void SendNewSkin(bool repaint);
  void SendRemoveSkin();
  void UpdateThirdLists(bool useDefaults);
  void StoreThirdLists();
  void UpdateDialogsRule();
  void ReloadForSettings();
  void CaptureForms();
  void ReleaseCapturedForms();
  bool Designing() const { return (ComponentState() & csDesigning) != 0; }
  std::vector<TCustomForm*> ConcernedForms() const;
  void HookApplication();
  void UnhookApplication();
  bool AppHook(TMessage& message);
  static LRESULT CALLBACK CBTProc(int code, WPARAM wParam, LPARAM lParam);

  String FSkinName;
  String FSkinDirectory;
  bool FActive = true;
  TsStoredSkins FBuiltInSkins;
  TacSkinningRules FSkinningRules{srStdForms, srStdDialogs, srThirdParty};
  bool FSkinnedPopups = true;
  HWND FActiveControl = nullptr;
  TControl* FActiveGraphControl = nullptr;
  std::optional<String> FPreviewOptions;  // options text of a preview, while it loads
  int FAppHookId = 0;
  HHOOK FHook = nullptr;
  std::vector<HWND> FAdaptedDialogs;       // windows adapted through the hook
  std::vector<HWND> FFrozenForms;
  std::vector<HWND> FCapturedForms;  // forms whose extended border keeps the old look
  bool FLoadedBuiltIn = false;  // the model holds a skin from InternalSkins
  bool FVersionChecked = false;  // the loaded skin's version was checked (both load steps ask)
};
