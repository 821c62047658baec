// Popup menus as objects: a tree of TMenuItem under a TPopupMenu, turned into
// a system menu only while it is shown. Items are found again by the menu
// handle and command the system reports, in our own table of open menus;
// nothing a menu message carries is ever taken as an address.
#pragma once
#include "framework/Graphics.h"
#include "framework/Sets.h"
#include "framework/core/Classes.h"

#include <functional>
#include <memory>
#include <vector>

#include <windows.h>

class TMenuItem;

enum TOwnerDrawStateItem { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odNoAccel };
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;

using TMenuMeasureItemEvent = std::function<void(TObject* sender, TCanvas* canvas, int& width, int& height)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* sender, TCanvas* canvas, const TRect& rect, TOwnerDrawState state)>;

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  String Caption;   // "-" alone: a divider
  String ShortCut;  // shown right-aligned after the caption
  bool Checked = false;
  bool Enabled = true;
  bool Visible = true;
  bool RadioItem = false;
  bool Default = false;  // drawn bold
  bool Break = false;    // starts a new column
  int ImageIndex = -1;
  // A square of this colour in the icon column, drawn by skinned menus
  // (clNone: none).
  TColor Swatch = clNone;
  TNotifyEvent OnClick;
  TMenuMeasureItemEvent OnMeasureItem;
  TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
  // Who installed the two handlers above (nil: the application), so that
  // an engine removes only its own.
  const void* HandlersOwner = nullptr;

  // ---- the tree
  TMenuItem* Add(const String& caption, TNotifyEvent onClick = nullptr);
  int Count() const { return int(FItems.size()); }
  TMenuItem* Items(int index) const;  // nil outside 0..Count-1
  TMenuItem* Parent() const { return FParent; }
  int MenuIndex() const;
  void Clear();
  bool IsLine() const { return Caption == "-"; }

  // The command the system reports for this item; unique among living items
  // unless set: a command of 0xE000 and up (system commands) may be given.
  UINT Command() const { return FCommand; }
  void SetCommand(UINT command);
  // The system menu of this item's sub-items while it is shown (nil otherwise).
  HMENU Handle() const { return FHandle; }
  // The popup menu at the root of the tree (nil for a loose item).
  class TPopupMenu* GetParentMenu() const;

  void Click();

private:
  friend class TPopupMenu;
  TMenuItem* FParent = nullptr;
  std::vector<std::unique_ptr<TMenuItem>> FItems;
  UINT FCommand = 0;
  HMENU FHandle = nullptr;
  class TPopupMenu* FMenu = nullptr;  // set on the root item
};

// Shows the menu with TPM_RETURNCMD and returns the chosen command (0: none).
using TMenuTrackFunc = std::function<UINT(HMENU menu, int x, int y, HWND wnd)>;

class TPopupMenu : public TComponent {
public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;

  TMenuItem* Items() const { return FItems.get(); }
  // Items are made owner-drawn (their measure and draw handlers paint them).
  bool OwnerDraw = false;
  TNotifyEvent OnPopup;
  // Replaces the system's tracking (tests); nil: TrackPopupMenuEx.
  TMenuTrackFunc Track;

  // Shows the menu at a screen point with wnd as its window (which hears
  // the menu's messages) and runs the chosen item's OnClick after the menu
  // has closed. Returns the chosen item (nil: none); the item may be gone
  // when the click rebuilt the menu.
  TMenuItem* Popup(int x, int y, HWND wnd);
  // The system menu while shown (nil otherwise).
  HMENU Handle() const { return FItems->FHandle; }
  // Builds the system menu (Popup does this itself); DestroyHandle frees it.
  HMENU CreateHandle();
  void DestroyHandle();
  // While shown, brings the shown items' owner drawing in line with
  // OwnerDraw (a menu skinned after it was built, before it is measured).
  void RefreshOwnerDraw();

private:
  static HMENU BuildItems(TMenuItem* parent, bool ownerDraw);
  std::unique_ptr<TMenuItem> FItems;
};

// ---- lookups in the table of shown menus

// The item with that command in the shown menu of that handle, else nil.
TMenuItem* FindMenuItem(HMENU menu, UINT command);
// The item with that command in any shown menu, else nil (WM_MEASUREITEM
// names no menu).
TMenuItem* FindShownMenuItem(UINT command);
// The shown item whose sub-menu has that handle, else nil.
TMenuItem* FindMenuItemOfHandle(HMENU menu);
// Number of menu handles now shown by popup menus.
int ShownMenuCount();

// Answers WM_MEASUREITEM and WM_DRAWITEM of owner-drawn items of our shown
// menus through their handlers; true when the message was one of ours.
bool DispatchMenuMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
