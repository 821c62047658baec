/*
 * Turns a tree of TMenuItem objects into system popup menus only while they are shown, and maps
 * what the system reports back to the items. Each item takes a unique command from a shared pool
 * when it is constructed and gives it back when it is destroyed. BuildItems records each menu
 * handle it creates against the item whose children that menu holds, and DestroyHandle removes
 * those entries again. Popup runs OnPopup, builds the menu, tracks it, looks up the chosen
 * command, frees the handles and only then clicks the item. The lookup functions and
 * DispatchMenuMessage answer owner-draw messages through that same table.
 */
#include "framework/Menus.h"

#include "framework/WinUtils.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Commands of living items, clear of the system's (0xF000 and up) and of
// the ids that dialogs give their buttons.
constexpr UINT FirstCommand = 0x100, LastCommand = 0xDFFF;
// Commands now held by living items; a function-local static, so it is ready whenever the first
// item is built.
std::set<UINT>& LiveCommands() {
  static std::set<UINT> commands;
  return commands;
}
// Hands out commands round-robin from where the last search stopped, so a freed command is not
// reused at once. The loop tries each of the 0xDF00 values in the range once; after 0xDFFF the
// next try is 0x100.
UINT NextFreeCommand() {
  static UINT next = FirstCommand;
  auto& live = LiveCommands();
  for (UINT tries = 0; tries <= LastCommand - FirstCommand; ++tries) {
    const UINT c = next;
    next = next >= LastCommand ? FirstCommand : next + 1;
    if (!live.count(c)) {
      live.insert(c);
      return c;
    }
  }
  return 0;  // every command in use: the item cannot be chosen
}

// Shown menu handles and the item whose sub-items each one holds.
std::map<HMENU, TMenuItem*>& ShownMenus() {
  static std::map<HMENU, TMenuItem*> menus;
  return menus;
}

// Searches only the direct children of parent, because each sub-menu has its own entry in the
// shown table.
TMenuItem* FindIn(TMenuItem* parent, UINT command) {
  for (int i = 0; i < parent->Count(); ++i)
    if (parent->Items(i)->Command() == command) return parent->Items(i);
  return nullptr;
}

}  // namespace

// ---- TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FCommand(NextFreeCommand()) {}

// Children go first and return their own commands. The handle entry is dropped so the table stops
// pointing at this item. A command set above LastCommand was never in the pool, hence the range
// check.
TMenuItem::~TMenuItem() {
  FItems.clear();
  if (FHandle) ShownMenus().erase(FHandle);
  if (FCommand && FCommand <= LastCommand) LiveCommands().erase(FCommand);
}

// Only a command above the allocated range is accepted, and the item's pooled command is released
// when one is. A value inside the range, or the current one, changes nothing.
void TMenuItem::SetCommand(UINT command) {
  if (command <= LastCommand || command == FCommand) return;  // the allocated range stays unique
  if (FCommand && FCommand <= LastCommand) LiveCommands().erase(FCommand);
  FCommand = command;
}

// The child has no owner; the parent's vector holds it, so it is freed with the parent or by
// Clear.
TMenuItem* TMenuItem::Add(const String& caption, TNotifyEvent onClick) {
  auto item = std::make_unique<TMenuItem>(nullptr);
  item->Caption = caption;
  item->OnClick = std::move(onClick);
  item->FParent = this;
  FItems.push_back(std::move(item));
  return FItems.back().get();
}

TMenuItem* TMenuItem::Items(int index) const {
  return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

// -1 for a root or loose item, and also if the parent no longer lists it.
int TMenuItem::MenuIndex() const {
  if (!FParent) return -1;
  for (int i = 0; i < FParent->Count(); ++i)
    if (FParent->Items(i) == this) return i;
  return -1;
}

void TMenuItem::Clear() { FItems.clear(); }

// Only the root item made by TPopupMenu has FMenu set, so a tree that does not hang under a popup
// menu gives nil.
TPopupMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->FParent) root = root->FParent;
  return root->FMenu;
}

// A disabled item, or one without a handler, ignores the click.
void TMenuItem::Click() {
  if (Enabled && OnClick) OnClick(this);
}

// ---- TPopupMenu

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), FItems(std::make_unique<TMenuItem>(nullptr)) {
  // Marks the root so that GetParentMenu from any item in the tree finds this menu.
  FItems->FMenu = this;
}

TPopupMenu::~TPopupMenu() { DestroyHandle(); }

// Builds one system menu for parent's visible children, recursing for children that have their
// own. pos counts only items actually inserted, so a skipped or failed item leaves no gap in the
// positions. The text buffer lives until InsertMenuItemW has taken it.
HMENU TPopupMenu::BuildItems(TMenuItem* parent, bool ownerDraw) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  // Recorded before the items go in, so FindMenuItem can resolve them while the menu is shown.
  ShownMenus()[menu] = parent;
  UINT pos = 0;
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (!item->Visible) continue;
    std::wstring text = ToWide(item->Caption);
    if (!item->ShortCut.empty()) text += L"\t" + ToWide(item->ShortCut);
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_DATA;
    mii.wID = item->Command();
    mii.dwItemData = 0;  // items are found by handle and command, never by this
    if (item->IsLine()) {
      mii.fType = MFT_SEPARATOR;
    } else {
      mii.fMask |= MIIM_STRING;
      mii.dwTypeData = text.data();
      mii.fType = MFT_STRING | (item->RadioItem ? MFT_RADIOCHECK : 0);
    }
    // Owner-drawn items are measured and painted by DispatchMenuMessage through the item's
    // handlers.
    if (ownerDraw) mii.fType |= MFT_OWNERDRAW;
    if (item->Break) mii.fType |= MFT_MENUBARBREAK;
    mii.fState = (item->Enabled ? 0 : MFS_DISABLED) | (item->Checked ? MFS_CHECKED : 0) |
                 (item->Default ? MFS_DEFAULT : 0);
    if (item->Count() > 0) {
      HMENU sub = BuildItems(item, ownerDraw);
      // If the sub-menu cannot be made, the item is left out entirely rather than shown without
      // its children.
      if (!sub) continue;
      item->FHandle = sub;
      mii.fMask |= MIIM_SUBMENU;
      mii.hSubMenu = sub;
    }
    if (InsertMenuItemW(menu, pos, TRUE, &mii)) ++pos;
  }
  return menu;
}

// Always rebuilds from the current tree, so changes made since the last show appear.
HMENU TPopupMenu::CreateHandle() {
  DestroyHandle();
  FItems->FHandle = BuildItems(FItems.get(), OwnerDraw);
  return FItems->FHandle;
}

// Clears every item's handle and table entry depth-first, then destroys only the root menu.
void TPopupMenu::DestroyHandle() {
  if (!FItems->FHandle) return;
  HMENU menu = FItems->FHandle;
  std::function<void(TMenuItem*)> clear = [&](TMenuItem* item) {
    if (item->FHandle) ShownMenus().erase(item->FHandle);
    item->FHandle = nullptr;
    for (auto& c : item->FItems) clear(c.get());
  };
  clear(FItems.get());
  DestroyMenu(menu);  // the sub-menus go with it
}

// Flips MFT_OWNERDRAW position by position in each shown menu and skips positions already in line.
// Recursion stops at children without a handle, which are hidden or have no sub-items.
void TPopupMenu::RefreshOwnerDraw() {
  std::function<void(TMenuItem*)> refresh = [&](TMenuItem* parent) {
    if (!parent->FHandle) return;
    const int count = GetMenuItemCount(parent->FHandle);
    for (int pos = 0; pos < count; ++pos) {
      MENUITEMINFOW mii{};
      mii.cbSize = sizeof(mii);
      mii.fMask = MIIM_FTYPE;
      if (!GetMenuItemInfoW(parent->FHandle, UINT(pos), TRUE, &mii)) continue;
      const UINT type = OwnerDraw ? (mii.fType | MFT_OWNERDRAW) : (mii.fType & ~UINT(MFT_OWNERDRAW));
      if (type == mii.fType) continue;
      mii.fType = type;
      SetMenuItemInfoW(parent->FHandle, UINT(pos), TRUE, &mii);
    }
    for (auto& c : parent->FItems) refresh(c.get());
  };
  refresh(FItems.get());
}

TMenuItem* TPopupMenu::Popup(int x, int y, HWND wnd) {
  // OnPopup runs before the build, so it can still change items.
  if (OnPopup) OnPopup(this);
  HMENU menu = CreateHandle();
  if (!menu) return nullptr;
  UINT chosen = 0;
  if (Track) {
    chosen = Track(menu, x, y, wnd);
  } else {
    chosen = UINT(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, wnd, nullptr));
  }
  TMenuItem* item = nullptr;
  if (chosen) {
    // Depth-first search. Only leaf items match, so an item that opens a sub-menu is never
    // returned, even if it shares the command.
    std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* parent) -> TMenuItem* {
      for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* c = parent->Items(i);
        if (c->Command() == chosen && c->Count() == 0) return c;
        if (TMenuItem* f = find(c)) return f;
      }
      return nullptr;
    };
    item = find(FItems.get());
  }
  // Handles are freed before Click, so the handler runs with the menu closed and may change or
  // rebuild the tree.
  DestroyHandle();
  if (item) item->Click();
  return item;
}

// ---- lookups

TMenuItem* FindMenuItem(HMENU menu, UINT command) {
  auto it = ShownMenus().find(menu);
  return it == ShownMenus().end() ? nullptr : FindIn(it->second, command);
}

// Returns the first match across all shown menus, taken in the map's order of handle values.
TMenuItem* FindShownMenuItem(UINT command) {
  for (auto& [menu, parent] : ShownMenus())
    if (TMenuItem* item = FindIn(parent, command)) return item;
  return nullptr;
}

TMenuItem* FindMenuItemOfHandle(HMENU menu) {
  auto it = ShownMenus().find(menu);
  return it == ShownMenus().end() ? nullptr : it->second;
}

int ShownMenuCount() { return int(ShownMenus().size()); }

namespace {

// A canvas over a DC it does not own.
class TBorrowedCanvas {
public:
  // SaveDC before the canvas takes the DC, so whatever a handler selects into it is undone by
  // RestoreDC in the destructor. The canvas is detached first.
  explicit TBorrowedCanvas(HDC dc) : FSaved(SaveDC(dc)), FDC(dc) { FCanvas.SetHandle(dc); }
  ~TBorrowedCanvas() {
    FCanvas.SetHandle(nullptr);
    RestoreDC(FDC, FSaved);
  }
  TCanvas* operator->() { return &FCanvas; }
  TCanvas* Get() { return &FCanvas; }

private:
  int FSaved;
  HDC FDC;
  TCanvas FCanvas;
};

}  // namespace

bool DispatchMenuMessage(UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
  if (msg == WM_MEASUREITEM) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (!mis || mis->CtlType != ODT_MENU) return false;
    // WM_MEASUREITEM names no menu, so the item is found by command alone across all shown menus.
    TMenuItem* item = FindShownMenuItem(mis->itemID);
    if (!item || !item->OnMeasureItem) return false;
    // Measuring uses a screen DC.
    HDC dc = GetDC(nullptr);
    int w = int(mis->itemWidth), h = int(mis->itemHeight);
    {
      TBorrowedCanvas canvas(dc);
      item->OnMeasureItem(item, canvas.Get(), w, h);
    }
    ReleaseDC(nullptr, dc);
    // Negative sizes from a handler become 0.
    mis->itemWidth = UINT(std::max(w, 0));
    mis->itemHeight = UINT(std::max(h, 0));
    result = TRUE;
    return true;
  }
  if (msg == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (!dis || dis->CtlType != ODT_MENU || !dis->hDC) return false;
    // For menu items the system puts the menu handle in hwndItem; together with itemID it picks
    // the item from the shown table.
    TMenuItem* item = FindMenuItem(reinterpret_cast<HMENU>(dis->hwndItem), dis->itemID);
    if (!item || !item->OnAdvancedDrawItem) return false;
    // Each ODS flag maps to one TOwnerDrawState member.
    TOwnerDrawState state;
    if (dis->itemState & ODS_SELECTED) state.Include(odSelected);
    if (dis->itemState & ODS_GRAYED) state.Include(odGrayed);
    if (dis->itemState & ODS_DISABLED) state.Include(odDisabled);
    if (dis->itemState & ODS_CHECKED) state.Include(odChecked);
    if (dis->itemState & ODS_FOCUS) state.Include(odFocused);
    if (dis->itemState & ODS_DEFAULT) state.Include(odDefault);
    if (dis->itemState & ODS_NOACCEL) state.Include(odNoAccel);
    const TRect r = Rect(dis->rcItem.left, dis->rcItem.top, dis->rcItem.right, dis->rcItem.bottom);
    {
      TBorrowedCanvas canvas(dis->hDC);
      item->OnAdvancedDrawItem(item, canvas.Get(), r, state);
    }
    result = TRUE;
    return true;
  }
  return false;
}
