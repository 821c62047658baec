/*
 * Loads a skin and announces it to the application's forms through broadcast skin commands. A skin
 * can come from preview options text, from a folder holding Options.dat, from a packed .asz file,
 * or from the built-in stored skins. Setting Active or SkinName reloads through ReloadSkin or
 * ReloadPackedSkin, then SendNewSkin broadcasts SKC_SKINLOADED, installs the CBT hook and
 * repaints; SendRemoveSkin undoes this. The global DefaultManager alone hooks the main window, and
 * its CBT hook skins new forms, dialogs and popup menus. Repaints freeze forms with WM_SETREDRAW,
 * broadcast a refresh, then unfreeze them and play a cross-fade per form.
 */
#include "skin/sSkinManager.h"

#include "framework/WinUtils.h"
#include "skin/acSkinColors.h"
#include "skin/acSkinPack.h"

#include <algorithm>
#include <cwchar>
#include <random>
#include <utility>

// Set to the first manager constructed, or to one made default through SetIsDefault; cleared when
// that manager is destroyed.
TsSkinManager* DefaultManager = nullptr;

// Used when acHooks.ShowMessage is unset; the box is owned by the active window, which may be
// null, and MB_TASKMODAL is always added.
int acDefaultMessageBox(const String& text, const String& caption, UINT flags) {
  HWND owner = GetActiveWindow();
  return MessageBoxW(owner, ToWide(text).c_str(), ToWide(caption).c_str(), flags | MB_TASKMODAL);
}

namespace {

// An empty optional means the command line has not been read yet; SetSkinEngineParams can replace
// the list before or after that read.
std::optional<std::vector<String>> gParams;

void RaiseEvent(const TNotifyEvent& event, TObject* sender) {
  if (event) event(sender);
}

bool IsMinimized(HWND wnd) { return IsIconic(wnd) != 0; }

// Glows are pictures of the old skin (and of controls that may go with it).
void FreeGlows(bool destroyWindows) {
  if (acHooks.FreeAllGlows) acHooks.FreeAllGlows(destroyWindows);
}

int acMessageBox(const String& text, const String& caption, UINT flags) {
  return (acHooks.ShowMessage ? acHooks.ShowMessage : acDefaultMessageBox)(text, caption, flags);
}

}  // namespace

const std::vector<String>& SkinEngineParams() {
  if (!gParams) {
    std::vector<String> params = CommandLineArgs();
    if (!params.empty()) params.erase(params.begin());  // the program
    gParams = std::move(params);
  }
  return *gParams;
}

void SetSkinEngineParams(std::vector<String> params) { gParams = std::move(params); }

namespace {
// Set by InitSkinEngine when /acver is present, then consumed once by ShowPendingEngineInfo.
bool gEngineInfoPending = false;
}  // namespace

void InitSkinEngine() {
  // Both switches are read from the same cached parameter list, so a list set earlier through
  // SetSkinEngineParams takes effect here.
  TsSkinManager::PreviewMode = IsPreviewSwitch(SkinEngineParams());
  gEngineInfoPending = HasSwitch(SkinEngineParams(), "/acver");
}

void ShowPendingEngineInfo() {
  if (!gEngineInfoPending) return;
  // Cleared before the box is shown, so the information appears at most once even if a skin is
  // announced during its modal loop.
  gEngineInfoPending = false;
  acMessageBox(SkinEngineInfoText(), "Information", MB_OK | MB_ICONINFORMATION);
}

// ---- settings objects

void TacScrollBarsSupport::SetScrollSize(int value) {
  if (value == FScrollSize) return;
  FScrollSize = value;
  // Forms are repainted only when an owner exists, is active and is not streaming.
  if (FOwner && !FOwner->IsLoading() && FOwner->Active()) FOwner->RepaintForms(false);
}

ThirdPartyList::ThirdPartyList() {
  // Every slot starts with its default class-name text.
  for (int i = 0; i < acThirdPartyCount; ++i) FLists[size_t(i)] = ThirdPartyDefault(i);
}

// ---- life cycle

TsSkinManager::TsSkinManager(TComponent* owner)
    : TComponent(owner), FBuiltInSkins(this, &OnSkinListChanged) {
  // Class names in these lists are compared with case.
  for (TStringList& list : ThirdLists) list.SetCaseSensitive(true);
  CommonSkinData.Active = false;
  // Only the first manager becomes default here; at design time it does not hook the application.
  if (!DefaultManager) {
    DefaultManager = this;
    if (!Designing()) HookApplication();
  }
  // What the framework calls after construction.
  UpdateThirdLists(false);
  // An empty directory falls back to DefaultSkinDirectory, as Loaded does after streaming.
  if (FSkinDirectory.empty()) FSkinDirectory = DefaultSkinDirectory;
}

TsSkinManager::~TsSkinManager() {
  // Deactivation can broadcast to forms and reload the skin, so it may throw; the hooks below are
  // removed either way.
  try {
    SetActive(false);
    SetExtendedBorders(false);
  } catch (...) {
    // Nothing may escape a destructor; the skin is gone either way.
  }
  UnInstallHook();
  MenuEngine.reset();
  // Stops the free notification registered in SetActiveGraphControl.
  if (FActiveGraphControl) FActiveGraphControl->RemoveFreeNotification(this);
  if (DefaultManager == this) {
    UnhookApplication();
    DefaultManager = nullptr;
    // The last word at shutdown, also when no skin was active to remove.
    FreeGlows(false);
  }
  // Writes the split lists back into ThirdParty as text, the inverse of UpdateThirdLists.
  StoreThirdLists();
}

void TsSkinManager::Loaded() {
  TComponent::Loaded();
  if (FSkinDirectory.empty()) FSkinDirectory = DefaultSkinDirectory;
  if (MenuSupport.IcoLineSkin.empty()) MenuSupport.IcoLineSkin = "ICOLINE";
  UpdateThirdLists(false);
  // A skin set while streaming is announced only here, without a repaint.
  if (FActive && !FSkinName.empty()) SendNewSkin(false);
  UpdateDialogsRule();
  // OnActivate is raised for a manager streamed in as active, even when it has no skin name.
  if (FActive && !Designing()) RaiseEvent(OnActivate, this);
}

void TsSkinManager::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Clears the hovered control when it is freed, so no dangling pointer is kept.
  if (operation == TOperation::opRemove && component == FActiveGraphControl) FActiveGraphControl = nullptr;
}

// ---- class-name lists

void TsSkinManager::UpdateThirdLists(bool useDefaults) {
  for (int i = 0; i < acThirdPartyCount; ++i) {
    // An empty slot, or useDefaults, resets that slot to its default text before the text is split
    // into ThirdLists.
    if (useDefaults || ThirdParty.Get(i).empty()) ThirdParty.Set(i, ThirdPartyDefault(i));
    SplitThirdList(ThirdParty.Get(i), ThirdLists[size_t(i)]);
  }
}

void TsSkinManager::StoreThirdLists() {
  for (int i = 0; i < acThirdPartyCount; ++i) ThirdParty.Set(i, ThirdLists[size_t(i)].Text());
}

// ---- properties

String TsSkinManager::SkinInfo() const { return SkinInfoText(FActive && CommonSkinData.Active, CommonSkinData.Version); }

String TsSkinManager::GetFullSkinDirectory() const { return FullSkinDirectory(FSkinDirectory, ExeFilePath()); }

void TsSkinManager::SetSkinDirectory(const String& value) {
  if (value == FSkinDirectory) return;
  FSkinDirectory = value;
  // SkinPath follows the directory, and listeners are told that the list of available skins may
  // differ.
  CommonSkinData.SkinPath = GetFullSkinDirectory();
  RaiseEvent(OnSkinListChanged, this);
}

void TsSkinManager::SetSkinningRules(TacSkinningRules value) {
  FSkinningRules = value;
  UpdateDialogsRule();
}

void TsSkinManager::UpdateDialogsRule() {
  // Only the default manager sets SkinStdDialogs; it is true only when srStdDialogs is in the
  // rules and the manager is active.
  if (IsDefault()) SkinStdDialogs = FSkinningRules.Contains(srStdDialogs) && FActive;
}

void TsSkinManager::SetIsDefault(bool value) {
  // Setting false while another default exists does nothing; setting false with no default at all
  // still makes this manager the default.
  if (value || !DefaultManager) {
    if (DefaultManager != this) {
      if (DefaultManager) DefaultManager->UnhookApplication();
      DefaultManager = this;
      if (!Designing()) HookApplication();
    }
    // The forms are told again under the new default, either with the skin or with its removal.
    if (FActive)
      SendNewSkin(true);
    else
      SendRemoveSkin();
  }
}

void TsSkinManager::SetActive(bool value) {
  if (value == FActive) return;
  if (value) {
    FActive = true;
    // Activation goes through SetSkinName, which loads, announces and raises the events.
    SetSkinName(FSkinName);
    return;
  }
  FActive = false;
  // With no name nothing was loaded, so no removal and no OnDeactivate follow.
  if (FSkinName.empty()) return;
  // While streaming, forms are not told of the removal.
  if (!IsLoading()) SendRemoveSkin();
  InitConstantIndexes();
  UpdateDialogsRule();
  if (!Designing()) RaiseEvent(OnDeactivate, this);
}

// Extended borders count only where the platform supports layered windows.
bool TsSkinManager::ExtendedBordersInEffect() const { return FExtendedBorders && SkinPlatform().LayeredWindows(); }

void TsSkinManager::ReloadForSettings() {
  TFlagScope loading(SkinLoading, true);
  // Picks the packed .asz or the folder/built-in path in the same way as SetSkinName, while
  // SkinLoading is held by the scope.
  if (LocateSkin(GetFullSkinDirectory(), FSkinName, PreviewMode, [](const String& p) { return FileExists(NativeSkinPath(p)); },
                 [](const String& p) { return DirectoryExists(NativeSkinPath(p)); })
          .Packed)
    ReloadPackedSkin();
  else
    ReloadSkin();
}

void TsSkinManager::SetHueOffset(int value) {
  if (value == FHueOffset) return;
  // The old value is kept so it can be put back if the reload throws; the exception is then
  // rethrown.
  const int old = FHueOffset;
  FHueOffset = value;
  // While inactive or streaming only the value changes, and the next load uses it.
  if (!FActive || IsLoading()) return;
  try {
    ReloadForSettings();
  } catch (...) {
    FHueOffset = old;  // the model kept the old skin: keep the setting that made it
    throw;
  }
  RaiseEvent(OnAfterChange, this);
  if (!NonAutoUpdate) RepaintForms(true);
}

void TsSkinManager::SetSaturation(int value) {
  if (value == FSaturation) return;
  const int old = FSaturation;
  FSaturation = value;
  if (!FActive || IsLoading()) return;
  try {
    ReloadForSettings();
  } catch (...) {
    FSaturation = old;
    throw;
  }
  RaiseEvent(OnAfterChange, this);
  if (!NonAutoUpdate) RepaintForms(true);
}

void TsSkinManager::SetExtendedBorders(bool value) {
  if (value == FExtendedBorders) return;
  FExtendedBorders = value;
  // Also skipped while destroying, when the destructor turns the borders off.
  if (!FActive || IsLoading() || FSkinName.empty() || IsDestroying()) return;
  // Shadows follow the new setting before the reload, and the old one again if the reload fails.
  CheckShadows();
  try {
    ReloadForSettings();
  } catch (...) {
    // Because value differed from the field, !value is the previous setting.
    FExtendedBorders = !value;
    CheckShadows();
    throw;
  }
  if (!NonAutoUpdate && !Designing()) RepaintForms(true);
}

void TsSkinManager::SetCommonSections(const TStrings& lines) {
  TacSkinModel::SetCommonSections(lines);
  // Reassigning the current name reloads the whole skin with the new common sections.
  if (FActive && !IsLoading() && !FSkinName.empty()) SetSkinName(FSkinName);
}

// ---- loading

void TsSkinManager::SetSkinName(const String& value) {
  // Kept so a failed load can restore the previous name.
  const String oldName = FSkinName;
  FSkinName = value;
  if (FActive) {
    RaiseEvent(OnBeforeChange, this);
    // The forms are captured before loading, so the cross-fade still has the old look and borders
    // to start from.
    if (ExtendedBordersInEffect() && !NonAutoUpdate && AnimEffects.SkinChanging.Active) CaptureForms();
    {
      TFlagScope loading(SkinLoading, true);
      const bool wasActive = CommonSkinData.Active;
      const bool oldBuiltIn = FLoadedBuiltIn;
      // Forms see the skin data as inactive while loading; a failed load restores the previous
      // flag.
      CommonSkinData.Active = false;
      FSkinName = DropSkinExtension(FSkinName);
      String source;  // where the skin is read from, for an error
      try {
        const String dir = NormalizeSkinDir(GetFullSkinDirectory());
        const TacSkinLocation location =
            LocateSkin(GetFullSkinDirectory(), FSkinName, PreviewMode,
                       [](const String& p) { return FileExists(NativeSkinPath(p)); },
                       [](const String& p) { return DirectoryExists(NativeSkinPath(p)); });
        // source only feeds the error text; it stays empty when the skin is neither packed nor a
        // folder with Options.dat, as for built-in skins.
        if (location.Packed)
          source = dir + FSkinName + ".asz";
        else if (FileExists(NativeSkinPath(dir + FSkinName + "\\Options.dat")))
          source = dir + FSkinName + "\\";
        if (location.Packed)
          ReloadPackedSkin();
        else
          ReloadSkin();
      } catch (const std::exception& e) {
        const String failed = FSkinName;
        // The model is untouched by a failed load: the previous skin stays, with its name.
        FSkinName = oldName;
        CommonSkinData.Active = wasActive;
        // With no working skin before, there is nothing to keep: the manager goes inactive.
        if (gd.empty()) FActive = false;
        // The error text names the kept skin only when the manager stayed active.
        const String text = SkinLoadErrorText(failed, source, e.what(), FActive ? oldName : String(), oldBuiltIn);
        if (OnLoadError)
          OnLoadError(text);
        else
          acMessageBox(text, "Error", MB_OK | MB_ICONERROR);
      }
      // Still active after a successful or failed load, forms get the skin unless updates are
      // deferred; otherwise they are told to remove it.
      if (FActive) {
        if (!NonAutoUpdate) SendNewSkin(true);
        if (!Designing() && !IsLoading()) RaiseEvent(OnActivate, this);
      } else {
        SendRemoveSkin();
        if (!Designing()) RaiseEvent(OnActivate, this);
      }
    }
    // Raised whenever the manager was active at entry, even after a failed load.
    RaiseEvent(OnAfterChange, this);
  }
  // Runs in every case, so SkinStdDialogs follows the final active state.
  UpdateDialogsRule();
}

void TsSkinManager::ReloadSkin() {
  if (!FActive) return;
  TFlagScope loading(SkinLoading, true);
  // Re-arms CheckVersion so each load can show at most one version box.
  FVersionChecked = false;
  const String skinPath = NormalizeSkinDir(GetFullSkinDirectory()) + FSkinName + "\\";
  // Priority order: preview options text, then a folder with Options.dat, then a built-in skin by
  // name, falling back to the first built-in skin.
  if (FPreviewOptions) {
    LoadFromOptionsText(*FPreviewOptions, skinPath);
    FLoadedBuiltIn = false;
  } else if (FileExists(NativeSkinPath(skinPath + "Options.dat"))) {
    LoadFromFolder(skinPath);
    FLoadedBuiltIn = false;
  } else {
    int index = FBuiltInSkins.IndexOf(FSkinName);
    if (index < 0) {
      if (FBuiltInSkins.Count() == 0) {
        // With no built-in skins and nothing on disk, the manager turns inactive and OnSkinLoading
        // is not raised.
        FActive = false;
        return;
      }
      index = 0;
    }
    TsStoredSkin& skin = *FBuiltInSkins.Items(index);
    LoadFromStoredSkin(skin);
    FLoadedBuiltIn = true;
    // The name follows what was really loaded; for example, an unknown name that falls back to
    // index 0 becomes that built-in skin's name.
    FSkinName = skin.Name();
  }
  RaiseEvent(OnSkinLoading, this);
}

void TsSkinManager::ReloadPackedSkin() {
  if (!FActive) return;
  TFlagScope loading(SkinLoading, true);
  FVersionChecked = false;
  const String dir = NormalizeSkinDir(GetFullSkinDirectory());
  // The package is read from the skin directory as the name plus ".asz".
  LoadFromPackageFile(dir + FSkinName + ".asz", dir);
  FLoadedBuiltIn = false;
  RaiseEvent(OnSkinLoading, this);
}

void TsSkinManager::CheckVersion() {
  // The model checks before reading the masks and again with the sections: one box per load.
  if (std::exchange(FVersionChecked, true)) return;
  switch (ClassifySkinVersion(CommonSkinData.Version)) {
    case TacVersionCheck::vcSupported:
      break;
    case TacVersionCheck::vcTooNew: {
      // srStdDialogs is removed only while the warning box is shown and is put back afterwards if
      // it was set.
      const bool had = FSkinningRules.Contains(srStdDialogs);
      FSkinningRules -= TacSkinningRules{srStdDialogs};
      acMessageBox(SkinTooNewText(), "Warning", MB_OK | MB_ICONWARNING);
      if (had) FSkinningRules += TacSkinningRules{srStdDialogs};
      break;
    }
    case TacVersionCheck::vcTooOld:
      // A too-old skin is reported only at design time or with the /actest switch.
      if (Designing() || HasSwitch(SkinEngineParams(), "/actest"))
        acMessageBox(SkinTooOldText(FSkinName), "Information", MB_OK | MB_ICONINFORMATION);
      break;
  }
}

void TsSkinManager::CheckLoadedSkin() {
  const String missing = MissingRequiredPart();
  // The exception names the missing part of the options.
  if (!missing.empty()) throw ESkinError("Its options lack " + missing + ".");
}

// ---- announcing

void TsSkinManager::SendNewSkin(bool repaint) {
  // Nothing is announced while streaming; Loaded announces afterwards.
  if (IsLoading()) return;
  // Glow windows of the old skin are destroyed before the new skin is announced.
  FreeGlows(true);
  if (!Designing() && repaint) LockForms();
  // Forms receive SKC_SKINLOADED while the data is flagged inactive, and it becomes active only
  // after the broadcast.
  CommonSkinData.Active = false;
  if (MenuEngine) MenuEngine->SkinChanged();
  {
    TFlagScope changing(SkinChanging, true);
    InitConstantIndexes();
    // LParam carries the manager, so receivers know which manager sent the command.
    TMessage m = MakeSkinCommand(SKC_SKINLOADED, 0, LPARAM(this));
    BroadcastToForms(m);
  }
  CommonSkinData.Active = true;
  // Only the default manager, outside design time, installs the window-creation hook.
  if (IsDefault() && !Designing()) InstallHook();
  // Passes false because the forms were already locked above when repaint is set.
  if (repaint) RepaintForms(false);
  if (IsDefault() && !Designing()) ShowPendingEngineInfo();
}

void TsSkinManager::SendRemoveSkin() {
  TFlagScope removing(SkinRemoving, true);
  // Glow windows are destroyed only while neither the manager nor the application is shutting
  // down.
  FreeGlows(!IsDestroying() && !(Application && Application->Terminated()));
  UnInstallHook();
  CommonSkinData.Active = false;
  TMessage m = MakeSkinCommand(SKC_SKINREMOVED, 0, LPARAM(this));
  BroadcastToForms(m);
  RemoveSkin();
}

void TsSkinManager::UpdateSkin(bool repaint) {
  if (FActive) SendNewSkin(repaint);
}

void TsSkinManager::EndUpdate(bool repaint, bool allowAnimation) {
  // Deferred updates end here, and the skin is then announced once.
  NonAutoUpdate = false;
  const bool animation = AnimEffects.SkinChanging.Active;
  // The animation setting is turned off only for this announcement and restored afterwards, even
  // when it throws.
  if (!allowAnimation) AnimEffects.SkinChanging.Active = false;
  try {
    UpdateSkin(repaint);
  } catch (...) {
    AnimEffects.SkinChanging.Active = animation;
    throw;
  }
  AnimEffects.SkinChanging.Active = animation;
}

void TsSkinManager::RepaintForms(bool doLockForms) {
  if (!Designing()) {
    // Running animations stop before the refresh, except at design time.
    TMessage stop = MakeSkinCommand(SKC_STOPANIMATION, 0, LPARAM(this));
    BroadcastToForms(stop);
  }
  TMessage refresh = MakeSkinCommand(SKC_REFRESH, 0, LPARAM(this));
  // While streaming, forms are refreshed without being frozen or faded.
  if (IsLoading()) {
    BroadcastToForms(refresh);
  } else {
    if (doLockForms) LockForms();
    BroadcastToForms(refresh);
    // Unfreezes every frozen form and plays the skin-change fade.
    UnlockForms(true);
  }
  // Loops over a copy, so changes to FAdaptedDialogs during the redraws do not disturb the loop.
  for (HWND wnd : std::vector<HWND>(FAdaptedDialogs))
    if (IsWindow(wnd) && IsWindowVisible(wnd))
      RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TsSkinManager::UpdateSkinSection(const String& sectionName) {
  // Receivers read the section name from ChangedSection, stored in upper case; the command itself
  // carries no manager.
  ChangedSection = UpperCase(sectionName);
  TMessage m = MakeSkinCommand(SKC_SECTIONCHANGED, 0, 0);
  BroadcastToForms(m);
}

// ---- listing

String TsSkinManager::GetSkinNames(TStrings& sl, TacSkinTypes skinType) {
  std::vector<String> internal;
  // Built-in names are listed together with those on disk; GetExternalSkinNames passes none.
  for (int i = 0; i < FBuiltInSkins.Count(); ++i) internal.push_back(FBuiltInSkins.Items(i)->Name());
  return ListSkinNames(GetFullSkinDirectory(), skinType, internal, sl);
}

String TsSkinManager::GetExternalSkinNames(TStrings& sl, TacSkinTypes skinType) {
  return ListSkinNames(GetFullSkinDirectory(), skinType, {}, sl);
}

String TsSkinManager::GetRandomSkin() {
  TStringList names;
  GetSkinNames(names, TacSkinTypes::stAllSkins);
  if (names.Count() == 0) return String();
  // One generator per process, seeded once from random_device.
  static std::mt19937 random{std::random_device{}()};
  return names[std::uniform_int_distribution<int>(0, names.Count() - 1)(random)];
}

// ---- active window tracking

void TsSkinManager::SetActiveControl(HWND value) {
  if (value == FActiveControl) return;
  // When a windowed control takes over from a hovered graphic control, the graphic control is
  // released first; if that is refused, nothing changes.
  if (FActiveControl && FActiveGraphControl) {
    SetActiveGraphControl(nullptr);
    if (FActiveGraphControl) return;  // refused: the mouse is still above it
  }
  const HWND previous = FActiveControl;
  FActiveControl = value;
  // The previous window is told of the leave only if it still exists.
  if (previous && IsWindow(previous)) SendSkinCommand(previous, SKC_MOUSELEAVE, 0, LPARAM(this));
  if (value) SendSkinCommand(value, SKC_MOUSEENTER, 0, LPARAM(this));
}

void TsSkinManager::SetActiveGraphControl(TControl* value) {
  if (value == FActiveGraphControl) return;
  TControl* previous = FActiveGraphControl;
  // Clearing the hover is refused while the control's skin link reports that the mouse is still
  // above it.
  if (!value && previous && acHooks.SkinLinkMouseAbove) {
    const LRESULT link = SendSkinCommand(previous, SKC_GETSKINLINK);
    if (link && acHooks.SkinLinkMouseAbove(link)) return;
  }
  // A graphic control takes the hover away from any windowed control.
  if (value) SetActiveControl(nullptr);
  // The free notification moves with the pointer, so Notification can clear it when the control is
  // freed.
  if (previous) previous->RemoveFreeNotification(this);
  FActiveGraphControl = value;
  if (value) value->FreeNotification(this);
  if (previous) SendSkinCommand(previous, SKC_MOUSELEAVE, 0, LPARAM(this));
}

// ---- the window-creation hook


LRESULT CALLBACK TsSkinManager::CBTProc(int code, WPARAM wParam, LPARAM lParam) {
  // Others hear of it first; an activation may still be refused there.
  const LRESULT result = CallNextHookEx(nullptr, code, wParam, lParam);
  // No exception may cross the hook boundary; any exception is caught below and passed to
  // HandleBoundaryException.
  try {
    if (code == HCBT_DESTROYWND && DefaultManager) {
      auto& list = DefaultManager->FAdaptedDialogs;
      // A destroyed window leaves the adapted-dialog list, so later loops never touch its stale
      // handle.
      list.erase(std::remove(list.begin(), list.end(), HWND(wParam)), list.end());
    }
    if (code == HCBT_DESTROYWND && acHooks.WindowDestroying) acHooks.WindowDestroying(HWND(wParam));
    // A nonzero result means a later hook refused the action, and nothing is skinned then.
    const bool skinning = result == 0 && DefaultManager && Application && !Application->IsDestroying() &&
                          DefaultManager->Active();
    if (code == HCBT_ACTIVATE && skinning && acHooks.AutoSkinForm) acHooks.AutoSkinForm(DefaultManager, HWND(wParam));
    if (code == HCBT_ACTIVATE && skinning && acHooks.AutoSkinDialog)
      acHooks.AutoSkinDialog(DefaultManager, HWND(wParam));
    // System dialogs are skinned from their creation on (their children come later).
    if (code == HCBT_CREATEWND && skinning && acHooks.AutoSkinDialog) {
      const auto* cw = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
      const CREATESTRUCTW* cs = cw ? cw->lpcs : nullptr;
      // Top-level windows of the dialog class, given either as an atom or as the string "#32770".
      if (cs && !(cs->style & WS_CHILD) && cs->lpszClass &&
          (IS_INTRESOURCE(cs->lpszClass) ? LOWORD(ULONG_PTR(cs->lpszClass)) == 32770
                                         : std::wcscmp(cs->lpszClass, L"#32770") == 0))
        acHooks.AutoSkinDialog(DefaultManager, HWND(wParam));
    }
    // Popup menus go to the menu engine only when SkinnedPopups is on and a menu engine exists.
    if (code == HCBT_CREATEWND && result == 0 && DefaultManager && DefaultManager->Active() &&
        DefaultManager->SkinnedPopups() && DefaultManager->MenuEngine) {
      const auto* cw = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
      const CREATESTRUCTW* cs = cw ? cw->lpcs : nullptr;
      // Popup menu windows are of the system class "#32768" (atom 0x8000).
      if (cs && cs->lpszClass &&
          (IS_INTRESOURCE(cs->lpszClass) ? reinterpret_cast<ULONG_PTR>(cs->lpszClass) == 0x8000
                                         : std::wcscmp(cs->lpszClass, L"#32768") == 0))
        DefaultManager->MenuEngine->MenuWindowCreated(HWND(wParam));
    }
    // A new top-level form is skinned before it is first shown, so its
    // system frame never flashes. System dialogs have their own entry above.
    if (code == HCBT_CREATEWND && result == 0 && acHooks.AutoSkinForm && DefaultManager && Application &&
        !Application->IsDestroying() && DefaultManager->Active()) {
      const auto* cw = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
      const CREATESTRUCTW* cs = cw ? cw->lpcs : nullptr;
      // Only top-level windows with nonzero style and extended style and a string class qualify;
      // TPUtilWindow and the dialog class are excluded.
      if (cs && !(cs->style & WS_CHILD) && cs->style && cs->dwExStyle && cs->lpszClass &&
          !IS_INTRESOURCE(cs->lpszClass) && std::wcscmp(cs->lpszClass, L"TPUtilWindow") != 0 &&
          std::wcscmp(cs->lpszClass, L"#32770") != 0)
        acHooks.AutoSkinForm(DefaultManager, HWND(wParam));
    }
  } catch (...) {
    HandleBoundaryException(DefaultManager);
  }
  // The next hook's result is returned unchanged, so skinning never alters the outcome.
  return result;
}

void TsSkinManager::InstallHook() {
  if (FHook) return;
  // At most one hook per manager, for the current thread only.
  FHook = SetWindowsHookExW(WH_CBT, CBTProc, nullptr, GetCurrentThreadId());
  // GlobalHookInstalled reports whether SetWindowsHookExW succeeded.
  GlobalHookInstalled = FHook != nullptr;
}

void TsSkinManager::UnInstallHook() {
  // Adapted dialogs are released and unregistered, and the list is cleared, before the hook goes.
  if (acHooks.ReleaseDialogs) acHooks.ReleaseDialogs(this);
  for (HWND wnd : FAdaptedDialogs) UnregisterHookedWindow(wnd);
  FAdaptedDialogs.clear();
  if (FHook) UnhookWindowsHookEx(FHook);
  FHook = nullptr;
  GlobalHookInstalled = false;
}

// ---- the application hook

void TsSkinManager::HookApplication() {
  // The main window is hooked at most once, and only when an Application exists.
  if (FAppHookId || !Application) return;
  FAppHookId = Application->HookMainWindow([this](TMessage& m) { return AppHook(m); });
}

void TsSkinManager::UnhookApplication() {
  if (FAppHookId && Application) Application->UnhookMainWindow(FAppHookId);
  FAppHookId = 0;
}

bool TsSkinManager::AppHook(TMessage& m) {
  switch (m.Msg) {
    case WM_SYSCOMMAND: {
      // The low four bits of the command are masked off before comparing with SC_ values.
      const WPARAM cmd = m.WParam & 0xFFF0;
      if (cmd == SC_MINIMIZE) ShowState = TShowAction::saMinimize;
      if (cmd == SC_RESTORE) ShowState = TShowAction::saRestore;
      if ((cmd == SC_MINIMIZE || cmd == SC_RESTORE) && AnimEffects.Minimizing.Active && acHooks.AnimateApplication &&
          acHooks.AnimateApplication(cmd == SC_RESTORE)) {
        m.Result = 0;
        return true;
      }
      return false;
    }
    case WM_THEMECHANGED:
      // Theme changes are answered here and do not reach the main window's default handling.
      m.Result = 0;
      return true;
    case CM_ACTIVATE:
      if (Screen)
        for (int i = Screen->FormCount() - 1; i >= 0; --i) {
          if (i >= Screen->FormCount()) continue;
          TCustomForm* form = Screen->Forms(i);
          if (form && !form->IsDestroying() && form->HandleAllocated()) SendSkinCommand(form->Handle(), SKC_REPAINTNOW);
        }
      return false;
    default:
      return false;
  }
}

// ---- freezing and the skin-change fade

std::vector<TCustomForm*> TsSkinManager::ConcernedForms() const {
  std::vector<TCustomForm*> forms;
  for (TCustomForm* form : SkinnedForms()) {
    // Only live, top-level forms with a handle count here, and only if they are visible, not
    // minimized and answer SKC_GETMANAGER with this manager.
    if (!form || form->IsDestroying() || form->Parent() || !form->HandleAllocated()) continue;
    const HWND wnd = form->Handle();
    if (!IsWindowVisible(wnd) || IsMinimized(wnd)) continue;
    if (SendSkinCommand(wnd, SKC_GETMANAGER) != LRESULT(this)) continue;
    forms.push_back(form);
  }
  return forms;
}

void TsSkinManager::CaptureForms() {
  // A form's extended border keeps the old look, border and all, for the
  // cross-fade: the new skin is loaded before the forms are frozen.
  if (Designing() || IsLoading()) return;
  const std::vector<TCustomForm*> forms = ConcernedForms();
  for (TCustomForm* form : forms)
    if (acHooks.BorderCover && acHooks.BorderCover(form->Handle(), TacBorderStep::Capture))
      FCapturedForms.push_back(form->Handle());
  // AnimSkinChanging is set only when some form is concerned.
  if (IsDefault() && AnimEffects.SkinChanging.Active) AnimSkinChanging = !forms.empty();
}

void TsSkinManager::ReleaseCapturedForms() {
  // Moved out first, so the field is empty before any hook call.
  const std::vector<HWND> captured = std::move(FCapturedForms);
  FCapturedForms.clear();
  if (!acHooks.BorderCover) return;
  for (HWND wnd : captured)
    if (IsWindow(wnd)) acHooks.BorderCover(wnd, TacBorderStep::Release);
}

void TsSkinManager::LockForms() {
  // Nothing is frozen while the main form is minimized.
  if (Application && Application->MainForm() && Application->MainForm()->HandleAllocated() &&
      IsMinimized(Application->MainForm()->Handle()))
    return;
  for (TCustomForm* form : ConcernedForms()) {
    const HWND wnd = form->Handle();
    // Forms already frozen are skipped, so repeated calls freeze each form once.
    if (std::find(FFrozenForms.begin(), FFrozenForms.end(), wnd) != FFrozenForms.end()) continue;
    if (IsDefault() && AnimEffects.SkinChanging.Active) AnimSkinChanging = true;
    if (acHooks.BorderCover) acHooks.BorderCover(wnd, TacBorderStep::ShowCaptured);
    // Painting stops until UnlockForms sends WM_SETREDRAW TRUE.
    SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
    FFrozenForms.push_back(wnd);
  }
}

namespace {

void SetDibHeader(BITMAPINFO& bi, int width, int height) {
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 is the top of the form.
  bi.bmiHeader.biHeight = -height;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
}

// The form's new look, frame and children included, into a 32-bit DIB.
struct TFormPicture {
  HBITMAP Bitmap = nullptr;
  const uint32_t* Bits = nullptr;
  int Width = 0, Height = 0;
  ~TFormPicture() {
    if (Bitmap) DeleteObject(Bitmap);
  }
};

// Prints the whole window rectangle, frame included; it fails when the rectangle has zero size or
// the DIB cannot be created.
bool RenderForm(HWND wnd, TFormPicture& pic) {
  RECT r;
  GetWindowRect(wnd, &r);
  pic.Width = r.right - r.left;
  pic.Height = r.bottom - r.top;
  if (pic.Width <= 0 || pic.Height <= 0) return false;
  BITMAPINFO bi{};
  SetDibHeader(bi, pic.Width, pic.Height);
  void* bits = nullptr;
  pic.Bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!pic.Bitmap) return false;
  TMemoryDC dc;
  HGDIOBJ old = SelectObject(dc.Get(), pic.Bitmap);
  SendMessageW(wnd, WM_PRINT, WPARAM(dc.Get()), PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
  SelectObject(dc.Get(), old);
  GdiFlush();
  auto* p = static_cast<uint32_t*>(bits);
  // The alpha byte of every pixel is forced to 255, so per-pixel alpha blending treats the picture
  // as opaque.
  for (int i = 0; i < pic.Width * pic.Height; ++i) p[i] |= 0xFF000000u;
  pic.Bits = p;
  return true;
}

}  // namespace

// The caller owns the returned bitmap, and bits point into it; exchange keeps the picture's
// destructor from deleting it.
HBITMAP acRenderForm(HWND form, void** bits) {
  TFormPicture pic;
  if (!RenderForm(form, pic)) return nullptr;
  if (bits) *bits = const_cast<uint32_t*>(pic.Bits);
  return std::exchange(pic.Bitmap, nullptr);
}

namespace {

constexpr wchar_t FadeCoverClass[] = L"TacFadeCover";

// A plain window that paints nothing itself: the fade draws into it.
bool RegisterFadeCoverClass() {
  // Registration is retried on each call until it succeeds, then cached.
  static bool registered = false;
  if (!registered) registered = RegisterPlainClass(FadeCoverClass, DefWindowProcW);
  return registered;
}

// A cover window over the form's rectangle r, shown just above the form.
HWND ShowFadeCover(HWND form, const RECT& r, int width, int height, DWORD exStyle, const wchar_t* cls) {
  // The cover is made topmost when the form is, so it can lie above it.
  if ((GetWindowLongW(form, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) exStyle |= WS_EX_TOPMOST;
  HWND cover = CreateWindowExW(exStyle | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, cls, L"", WS_POPUP, r.left, r.top, width,
                               height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!cover) return nullptr;
  // Inserting the cover after the window above the form places it directly above the form; with
  // none above, it goes to the top.
  HWND above = GetWindow(form, GW_HWNDPREV);
  SetWindowPos(cover, above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return cover;
}

// Without layered windows: the old look still on the screen and the new
// picture mixed in a plain window over the form, then the form itself.
void PlainSkinFade(HWND form, const RECT& r, const TFormPicture& pic, int n) {
  BITMAPINFO bi{};
  SetDibHeader(bi, pic.Width, pic.Height);
  void* oldBits = nullptr;
  void* frameBits = nullptr;
  TBitmapHandle oldPicture(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &oldBits, nullptr, 0));
  TBitmapHandle framePicture(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &frameBits, nullptr, 0));
  // If any DIB or the class is missing, nothing is shown and the function returns.
  if (!oldBits || !frameBits || !RegisterFadeCoverClass()) return;
  TMemoryDC oldDC, frameDC, newDC;
  HGDIOBJ oldSel = SelectObject(oldDC.Get(), oldPicture.Get());
  HGDIOBJ frameSel = SelectObject(frameDC.Get(), framePicture.Get());
  HGDIOBJ newSel = SelectObject(newDC.Get(), pic.Bitmap);
  if (HDC screen = GetDC(nullptr)) {
    // The old look is copied from the screen at the form's rectangle before the cover appears.
    BitBlt(oldDC.Get(), 0, 0, pic.Width, pic.Height, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
  }
  GdiFlush();
  HWND cover = ShowFadeCover(form, r, pic.Width, pic.Height, 0, FadeCoverClass);
  if (cover) {
    const auto* o = static_cast<const uint8_t*>(oldBits);
    const auto* p = reinterpret_cast<const uint8_t*>(pic.Bits);
    auto* f = static_cast<uint8_t*>(frameBits);
    const size_t bytes = size_t(pic.Width) * size_t(pic.Height) * 4;
    auto show = [&](HDC src) {
      if (HDC dc = GetDC(cover)) {
        BitBlt(dc, 0, 0, pic.Width, pic.Height, src, 0, 0, SRCCOPY);
        ReleaseDC(cover, dc);
      }
      GdiFlush();
      Sleep(12);
    };
    // Draws n + 1 frames, each mixing old and new bytes with the weight from FadeOldWeight.
    for (int k = 1; k <= n + 1; ++k) {
      const int w = FadeOldWeight(k, n);
      for (size_t i = 0; i < bytes; ++i) f[i] = FadeMix(o[i], p[i], w);
      show(frameDC.Get());
    }
    // The final frame is the pure new picture.
    show(newDC.Get());
  }
  SelectObject(oldDC.Get(), oldSel);
  SelectObject(frameDC.Get(), frameSel);
  SelectObject(newDC.Get(), newSel);
  // The form shows its new look before the cover goes, so nothing flashes.
  SendMessageW(form, WM_SETREDRAW, TRUE, 0);
  // Redraw is enabled, and the form repainted, before the cover is destroyed.
  RedrawWindow(form, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  if (cover) DestroyWindow(cover);
}

}  // namespace

// Shows the new look over the form in a layered window, frame by frame
// (where the system has none, mixed with the old look in a plain window).
void acDefaultSkinFade(HWND form, int time, TacAnimType mode, uint8_t blend) {
  const int n = FadeSteps(time);
  // A time that gives no steps plays no fade.
  if (n <= 0) return;
  TFormPicture pic;
  if (!RenderForm(form, pic)) return;
  RECT r;
  GetWindowRect(form, &r);
  if (!SkinPlatform().LayeredWindows()) {
    PlainSkinFade(form, r, pic, n);
    return;
  }
  // A layered cover that shows the new picture with per-frame opacity.
  HWND cover = ShowFadeCover(form, r, pic.Width, pic.Height, WS_EX_LAYERED, L"STATIC");
  if (!cover) return;
  TMemoryDC src, frame;
  BITMAPINFO bi{};
  SetDibHeader(bi, pic.Width, pic.Height);
  void* frameBits = nullptr;
  TBitmapHandle frameBitmap(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &frameBits, nullptr, 0));
  HGDIOBJ oldSrc = SelectObject(src.Get(), pic.Bitmap);
  HGDIOBJ oldFrame = SelectObject(frame.Get(), frameBitmap.Get());
  POINT zero{0, 0}, pos{r.left, r.top};
  SIZE size{pic.Width, pic.Height};
  for (int k = 1; k <= n + 1; ++k) {
    HDC show = src.Get();
    // Aero mode stretches the picture into the rectangle from FadeAeroRect for each frame, on a
    // frame cleared to transparent zero each time.
    if (mode == TacAnimType::atAero && frameBits) {
      const TRect a = FadeAeroRect(k, n, pic.Width, pic.Height);
      memset(frameBits, 0, size_t(pic.Width) * pic.Height * 4);
      SetStretchBltMode(frame.Get(), HALFTONE);
      StretchBlt(frame.Get(), a.Left, a.Top, a.Width(), a.Height(), src.Get(), 0, 0, pic.Width, pic.Height, SRCCOPY);
      show = frame.Get();
    }
    // The opacity of each frame comes from FadeOpacity, given the step, the count and the form's
    // own alpha.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, FadeOpacity(k, n, blend), AC_SRC_ALPHA};
    UpdateLayeredWindow(cover, nullptr, &pos, &size, show, &zero, 0, &bf, ULW_ALPHA);
    Sleep(12);
  }
  SelectObject(src.Get(), oldSrc);
  SelectObject(frame.Get(), oldFrame);
  DestroyWindow(cover);
}

void TsSkinManager::UnlockForms(bool animate) {
  // Moved out first, so locks taken during the fades start a new list.
  const std::vector<HWND> frozen = std::move(FFrozenForms);
  FFrozenForms.clear();
  // Redraw is re-enabled on every form before any fade starts.
  for (HWND wnd : frozen)
    if (IsWindow(wnd)) SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
  for (HWND wnd : frozen) {
    if (!IsWindow(wnd) || IsMinimized(wnd)) continue;
    if (animate && AnimEffects.SkinChanging.Active) {
      const LONG ex = GetWindowLongW(wnd, GWL_EXSTYLE);
      BYTE alpha = 255;
      // A layered form passes its own alpha to the fade; other forms pass 255.
      if (ex & WS_EX_LAYERED) GetLayeredWindowAttributes(wnd, nullptr, &alpha, nullptr);
      const TacSkinFadeFunc fade = acHooks.PlaySkinFade ? acHooks.PlaySkinFade : acDefaultSkinFade;
      // Like a show animation: the form redraws every child at the end.
      FormAnimating = true;
      try {
        const int time = AnimEffects.SkinChanging.Time;
        const TacAnimType mode = AnimEffects.SkinChanging.Mode;
        // The border hook may take over the fade; otherwise PlaySkinFade, or the default fade when
        // it is unset.
        if (!acHooks.BorderSkinFade || !acHooks.BorderSkinFade(wnd, time, mode, alpha)) fade(wnd, time, mode, alpha);
      } catch (...) {
        FormAnimating = false;
        throw;
      }
      FormAnimating = false;
    }
    RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (animate && AnimEffects.SkinChanging.Active && acHooks.AfterFormAnimation && IsWindow(wnd))
      acHooks.AfterFormAnimation(wnd, TacAnimEvent::aeSkinChanging);
  }
  ReleaseCapturedForms();
  // Captured borders are released and the animation flag cleared after all forms are done.
  AnimSkinChanging = false;
}

void TsSkinManager::ExtractByIndex(int index, const String& destDir) {
  try {
    // ESkinError is shown in a box and not rethrown; other exceptions propagate.
    ExtractStoredSkin(FBuiltInSkins, index, destDir);
  } catch (const ESkinError& e) {
    acMessageBox(e.Message(), "Error", MB_OK | MB_ICONERROR);
  }
}

void TsSkinManager::ExtractInternalSkin(const String& nameOfSkin, const String& destDir) {
  // Each returned error text is shown in its own box.
  for (const String& text : ExtractStoredSkinsByName(FBuiltInSkins, nameOfSkin, destDir))
    acMessageBox(text, "Error", MB_OK | MB_ICONERROR);
}

// ---- the preview protocol

bool TsSkinManager::GreetPreviewEditor(HWND formWnd) {
  if (!PreviewMode || !formWnd) return false;
  const std::wstring title = ToWide(PreviewEditorTitle);
  // Looks for the editor window up to PreviewAttempts times; when it is not found, it tries again
  // at once.
  for (int attempt = 0; attempt < PreviewAttempts; ++attempt) {
    HWND editor = FindWindowW(nullptr, title.c_str());
    if (!editor) continue;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(editor, WM_ACPREVIEW_MSG, acPreviewHello, LPARAM(formWnd), SMTO_ABORTIFHUNG,
                             PreviewAnswerMs, &answer))
      return false;  // hung or too slow: asking again would only hold the interface longer
    // Only an answer of 1 counts as accepted; other answers try again.
    if (answer == 1) return true;
  }
  return false;
}

LRESULT TsSkinManager::HandlePreviewMessage(TCustomForm* form, WPARAM wParam) {
  if (!PreviewMode) return 0;
  // Close closes the form; alive answers 1; every other request answers 0.
  if (wParam == acPreviewClose) {
    if (form) form->Close();
    return 0;
  }
  if (wParam == acPreviewAlive) return 1;
  return 0;
}

LRESULT TsSkinManager::HandlePreviewData(WPARAM wParam, const void* data, size_t size) {
  // Only blocks with the expected wParam that parse are applied; others answer 0.
  if (!PreviewMode || wParam != acPreviewDataWParam) return 0;
  TacPreviewData block;
  if (!ParsePreviewBlock(data, size, block)) return 0;
  BeginUpdate();
  // ReloadSkin reads these options instead of Options.dat; they are dropped after the load, and
  // also when it throws.
  FPreviewOptions = block.Options;
  try {
    SetSkinDirectory(block.SkinDirectory);
    SetSkinName(block.SkinName);
  } catch (...) {
    FPreviewOptions.reset();
    NonAutoUpdate = false;
    throw;
  }
  // Announces and repaints once, without the skin-change animation.
  EndUpdate(true, false);
  FPreviewOptions.reset();
  return 1;
}
