/*
 * Builds the system menu of a provider's form as a tree of TacSysMenuItem values and shows it as a
 * skinned popup. Generate reads the form's system menu handle and adds the standard commands by
 * name. It copies foreign command items and splices in the skin list and the provider's sub-menu.
 * UpdateItems then sets each standard item's visibility and enabled state from the form's border
 * style, border icons and window state. Popup turns the tree into a TPopupMenu, and a choice comes
 * back through ItemClick, which runs an own item's handler or posts WM_SYSCOMMAND. Items stays
 * empty, and Popup shows nothing, until Generate has run directly or through UpdateItems.
 */
#include "frames/sSysMenu.h"

#include "frames/sSkinMenus.h"
#include "frames/sSkinProvider.h"
#include "framework/WinUtils.h"
#include "skin/sSkinManager.h"

#include <algorithm>

namespace {

// Unless acHooks.TrackSysMenu replaces it (tests look at the menu and choose).
UINT DefaultTrackSysMenu(HMENU menu, int x, int y, HWND wnd) {
  // With TPM_RETURNCMD the chosen item's identifier comes back as the result, 0 when the menu is
  // dismissed, instead of being sent to wnd as WM_COMMAND.
  return UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, wnd, nullptr));
}

// The text of a system-menu item, split at its tab; false when missing.
bool SysItemText(HMENU menu, UINT command, String& caption, String& shortCut) {
  if (!menu) return false;
  wchar_t buf[256];
  // At most 255 characters plus the terminator are copied, so a longer caption is cut. A count of
  // zero means the command is absent or its text is empty, and the caller keeps its fallback or
  // skips the item.
  const int n = GetMenuStringW(menu, command, buf, 256, MF_BYCOMMAND);
  if (n <= 0) return false;
  const std::wstring text(buf, size_t(n));
  const size_t tab = text.find(L'\t');
  caption = FromWide(text.substr(0, tab));
  // Example: "Close\tAlt+F4" gives caption "Close" and shortcut "Alt+F4". Without a tab, substr(0,
  // npos) takes the whole text and the shortcut is empty.
  shortCut = tab == std::wstring::npos ? String() : FromWide(text.substr(tab + 1));
  return true;
}

// The visible items as menu items; no divider leads, follows another or ends
// a menu. Choosing one runs click with its command.
void AddItems(TMenuItem* parent, const std::vector<TacSysMenuItem>& items, const std::function<void(UINT)>& click) {
  // Starting true drops a separator that would lead the menu, and each separator that follows
  // another is skipped the same way.
  bool lastWasSeparator = true;
  for (const TacSysMenuItem& item : items) {
    if (!item.Visible) continue;
    if (item.Separator) {
      if (!lastWasSeparator) parent->Add("-");
      lastWasSeparator = true;
      continue;
    }
    TMenuItem* mi = parent->Add(item.Caption);
    mi->ShortCut = item.ShortCut;
    mi->Enabled = item.Enabled;
    mi->Checked = item.Checked;
    mi->RadioItem = item.Radio;
    mi->Break = item.Break;
    // Only the system's Close item is marked as the default, not an own item.
    mi->Default = item.Command == SC_CLOSE && !item.Own;
    mi->Tag = intptr_t(item.Command);
    if (item.Items.empty()) {
      mi->SetCommand(item.Command);
      const UINT command = item.Command;
      // The handler captures the command by value, so it does not refer to the loop's item after
      // AddItems returns.
      mi->OnClick = [click, command](TObject*) { click(command); };
    } else {
      AddItems(mi, item.Items, click);
      // When none of the children was visible, the sub-menu would open empty, so its own entry,
      // which is the last item just added, is hidden.
      if (mi->Count() == 0) parent->Items(parent->Count() - 1)->Visible = false;
    }
    lastWasSeparator = false;
  }
  // A trailing divider is hidden rather than removed, so Count still includes it.
  if (parent->Count() > 0 && parent->Items(parent->Count() - 1)->IsLine()) parent->Items(parent->Count() - 1)->Visible = false;
}

// Depth-first search for a leaf with this command that returns a pointer into items, valid only
// until Items is rebuilt. Separators and sub-menu headers never match, so a header's Command of 0
// is never found.
const TacSysMenuItem* FindItem(const std::vector<TacSysMenuItem>& items, UINT command) {
  for (const TacSysMenuItem& item : items) {
    if (!item.Separator && item.Items.empty() && item.Command == command) return &item;
    if (const TacSysMenuItem* sub = FindItem(item.Items, command)) return sub;
  }
  return nullptr;
}

}  // namespace

TsSystemMenu::TsSystemMenu(TsSkinProvider* owner) : TsCustomSysMenu(owner), FOwner(owner), FForm(owner->Form()) {
  // The name carries the tick count at creation, and Popup gives the same name to each popup it
  // builds.
  SetName("acSysMenu" + std::to_string(GetTickCount()));
}

// Asking HandleAllocated first keeps this query from creating the window, as Handle() would
// through HandleNeeded.
HWND TsSystemMenu::Wnd() const { return FForm->HandleAllocated() ? FForm->Handle() : nullptr; }

bool TsSystemMenu::VisibleClose() const {
  HMENU menu = FOwner->SystemMenuHandle();
  // GetMenuState gives UINT(-1) when the menu holds no SC_CLOSE item, so Close shows only while
  // the system menu still has it.
  return FForm->BorderIcons().Contains(biSystemMenu) && menu && GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) != UINT(-1);
}
bool TsSystemMenu::VisibleMax() const { return FOwner->CaptionLayout().VisibleMax(); }
bool TsSystemMenu::VisibleMin() const { return FOwner->CaptionLayout().VisibleMin(); }
bool TsSystemMenu::EnabledMax() const {
  // Maximize is disabled while the window is already maximized. Before a window exists, it follows
  // the caption layout alone.
  return FOwner->CaptionLayout().EnabledMax() && !(Wnd() && IsZoomed(Wnd()));
}
bool TsSystemMenu::EnabledMin() const { return FOwner->CaptionLayout().EnabledMin() && !(Wnd() && IsIconic(Wnd())); }
bool TsSystemMenu::EnabledRestore() const {
  const HWND w = Wnd();
  // Example: a maximized form without biMaximize gets no enabled Restore, while a minimized one
  // always does.
  return w && ((FForm->BorderIcons().Contains(biMaximize) && IsZoomed(w)) || IsIconic(w));
}
bool TsSystemMenu::VisibleRestore() const {
  const auto bs = FForm->BorderStyle();
  return bs == TFormBorderStyle::bsSingle || bs == TFormBorderStyle::bsSizeable;
}
bool TsSystemMenu::VisibleSize() const {
  const auto bs = FForm->BorderStyle();
  return bs != TFormBorderStyle::bsNone && bs != TFormBorderStyle::bsDialog && bs != TFormBorderStyle::bsToolWindow;
}
bool TsSystemMenu::EnabledMove() const { return !(Wnd() && IsZoomed(Wnd())); }
bool TsSystemMenu::EnabledSize() const {
  // bsSingle forms are never sized by the user, and neither is a minimized or maximized window.
  return FForm->BorderStyle() != TFormBorderStyle::bsSingle && !(Wnd() && IsIconic(Wnd())) &&
         !(Wnd() && IsZoomed(Wnd()));
}
bool TsSystemMenu::EnabledClose() const { return FOwner->CaptionLayout().EnabledClose(); }

void TsSystemMenu::Generate() {
  Items.clear();
  ExtItemsCount = 0;
  // The indexes are reset first, so an early return below leaves every named item absent for
  // UpdateItems. An ItemClose below 0 also makes UpdateItems call Generate again on its next call.
  ItemRestore = ItemMove = ItemSize = ItemMinimize = ItemMaximize = ItemClose = -1;
  HMENU menu = FOwner->SystemMenuHandle();
  if (!menu) return;
  // Returns the new item's index. When the menu lacks the command, the item still appears with the
  // fallback caption.
  auto add = [&](const char* name, UINT command, const char* fallback) {
    TacSysMenuItem item;
    item.Name = name;
    item.Command = command;
    if (!SysItemText(menu, command, item.Caption, item.ShortCut)) item.Caption = fallback;
    Items.push_back(item);
    return int(Items.size()) - 1;
  };
  auto separator = [&] {
    TacSysMenuItem item;
    item.Separator = true;
    Items.push_back(item);
  };
  // Own commands restart at acFirstOwnCommand on each build. Skin items take their numbers before
  // any sub-menu copies.
  FNextCommand = acFirstOwnCommand;
  if (FOwner->MakeSkinMenu) MakeSkinItems();
  AddSubMenu(TacItemPosition::ipTop);
  ItemRestore = add("acIR", SC_RESTORE, "Restore");
  ItemMove = add("acIM", SC_MOVE, "Move");
  ItemSize = add("acIS", SC_SIZE, "Size");
  ItemMinimize = add("acIN", SC_MINIMIZE, "Minimize");
  ItemMaximize = add("acIX", SC_MAXIMIZE, "Maximize");
  separator();
  // Foreign items: command items only (separators and sub-menus would come out empty).
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
    if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &mii)) continue;
    if ((mii.fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)) || mii.hSubMenu) continue;
    // Skips ids in the SC_ system-command range, so the standard commands added above are not
    // listed twice.
    if (mii.wID >= 0xF000 && mii.wID <= 0xF1FF) continue;
    TacSysMenuItem item;
    item.Command = mii.wID;
    item.Name = "acExt" + std::to_string(mii.wID);
    // Items whose text is missing or whose caption part is empty are left out.
    if (!SysItemText(menu, mii.wID, item.Caption, item.ShortCut) || item.Caption.empty()) continue;
    Items.push_back(item);
    ++ExtItemsCount;
  }
  if (ExtItemsCount) separator();
  AddSubMenu(TacItemPosition::ipBeforeClose);
  ItemClose = add("acIC", SC_CLOSE, "Close");
  AddSubMenu(TacItemPosition::ipBottom);
  // Recorded for ItemsMayBeStale.
  FHasOwnItems = std::any_of(Items.begin(), Items.end(), [](const TacSysMenuItem& i) { return i.Own; });
}

// Deep copies of the provider's popup items under one caption, with their
// dividing separator; only when both caption and items are there.
void TsSystemMenu::AddSubMenu(TacItemPosition position) {
  const TacSysSubMenu& sub = FOwner->SysSubMenu;
  if (sub.Position != position || sub.Caption.empty() || sub.PopupMenu.empty()) return;
  // A recursive copy: std::function lets the lambda call itself through the captured reference.
  // Each non-separator copy, header or leaf, takes the next own command, and a caption of "-"
  // becomes a separator with Command 0.
  std::function<TacSysMenuItem(const TacPopupItem&)> copy = [&](const TacPopupItem& p) {
    TacSysMenuItem item;
    item.Name = p.Name + "Copy";
    item.Caption = p.Caption;
    item.ShortCut = p.ShortCut;
    item.Checked = p.Checked;
    item.Enabled = p.Enabled;
    item.Separator = p.Caption == "-";
    item.Own = true;
    if (!item.Separator) item.Command = FNextCommand++;
    item.OnClick = p.OnClick;
    for (const TacPopupItem& c : p.Items) item.Items.push_back(copy(c));
    return item;
  };
  TacSysMenuItem divider;
  divider.Separator = true;
  divider.Name = position == TacItemPosition::ipBottom ? "ac_BtmDiv" : "ac_TopDiv";
  // At the bottom the divider goes above the sub-menu and elsewhere below it, so it always lies
  // between the sub-menu and the standard items.
  if (position == TacItemPosition::ipBottom) Items.push_back(divider);
  TacSysMenuItem item;
  item.Name = "ac_SubMenu";
  item.Caption = sub.Caption;
  item.Own = true;
  for (const TacPopupItem& p : sub.PopupMenu) item.Items.push_back(copy(p));
  Items.push_back(std::move(item));
  if (position != TacItemPosition::ipBottom) Items.push_back(divider);
}

void TsSystemMenu::MakeSkinItems() {
  TsSkinManager* sm = FOwner->SkinData() ? FOwner->SkinData()->SkinManager() : nullptr;
  if (!sm) return;
  TStringList names;
  sm->GetSkinNames(names);
  if (names.Count() == 0) return;
  TacSysMenuItem root;
  root.Name = "SkinSelectItem";
  root.Caption = "Available skins";
  root.Own = true;
  const String active = sm->SkinName();
  for (int i = 0; i < names.Count(); ++i) {
    TacSysMenuItem item;
    item.Name = "SkinItem" + std::to_string(i);
    item.Caption = names[i];
    item.Command = FNextCommand++;
    item.Own = item.Radio = true;
    item.Checked = names[i] == active;
    // Every twentieth skin starts a new column. With 45 skins, items 20 and 40 begin columns two
    // and three.
    item.Break = i > 0 && i % 20 == 0;
    const String name = names[i];
    // The handler keeps the manager pointer and its own copy of the name, not the list, which ends
    // with this call.
    item.OnClick = [sm, name] { sm->SetSkinName(name); };
    root.Items.push_back(std::move(item));
  }
  Items.push_back(std::move(root));
  TacSysMenuItem divider;
  divider.Separator = true;
  divider.Name = "SkinSelectDiv";
  Items.push_back(std::move(divider));
}

bool TsSystemMenu::ItemsMayBeStale() const {
  return ExtItemsCount > 0 || FHasOwnItems || FOwner->MakeSkinMenu || !FOwner->SysSubMenu.PopupMenu.empty();
}

void TsSystemMenu::UpdateItems(bool full) {
  // Only the six named standard items are refreshed here; foreign and own items keep the state
  // they were built with.
  if (full || ItemClose < 0) Generate();
  auto set = [this](int index, bool visible, bool enabled) {
    if (index < 0) return;
    Items[size_t(index)].Visible = visible;
    Items[size_t(index)].Enabled = enabled;
  };
  set(ItemRestore, VisibleRestore(), EnabledRestore());
  set(ItemMove, true, EnabledMove());
  set(ItemSize, VisibleSize(), EnabledSize());
  set(ItemMinimize, VisibleMin(), EnabledMin());
  set(ItemMaximize, VisibleMax(), EnabledMax());
  set(ItemClose, VisibleClose(), EnabledClose());
}

void TsSystemMenu::Popup(int x, int y) {
  const HWND wnd = Wnd();
  if (!wnd) return;
  TPopupMenu menu(nullptr);
  menu.SetName(Name());  // the engine draws the symbols of a menu named so
  // The TPopupMenu lives only for this call. Clicks reach ItemClick through this lambda, which
  // looks the command up again in Items.
  AddItems(menu.Items(), Items, [this](UINT command) { ItemClick(command); });
  if (menu.Items()->Count() == 0) return;
  TsSkinManager* sm = FOwner->SkinData() ? FOwner->SkinData()->SkinManager() : nullptr;
  if (sm && sm->SkinnedPopups() && sm->Active()) SkinableMenus(sm)->HookPopupMenu(&menu, true);
  // acHooks.TrackSysMenu is read each time the menu tracks, so a hook set after Popup was called
  // still applies.
  menu.Track = [](HMENU m, int px, int py, HWND w) {
    return (acHooks.TrackSysMenu ? acHooks.TrackSysMenu : DefaultTrackSysMenu)(m, px, py, w);
  };
  menu.Popup(x, y, wnd);
}

void TsSystemMenu::ItemClick(UINT command) {
  const TacSysMenuItem* found = FindItem(Items, command);
  // An unknown or disabled command does nothing, wherever it came from.
  if (!found || !found->Enabled) return;
  if (found->Own) {
    // Copying the handler keeps it alive if running it rebuilds Items, because that rebuild
    // destroys the item found points to.
    const std::function<void()> handler = found->OnClick;  // may rebuild the items
    if (handler) handler();
    return;
  }
  // Posted, not sent, so the command runs only after this call has returned.
  if (Wnd()) PostMessageW(Wnd(), WM_SYSCOMMAND, command, 0);
}
