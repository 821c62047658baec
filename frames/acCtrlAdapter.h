// The control adapter of a skinned form: adopts the form's standard
// controls whose class names the manager lists (ThirdParty), makes plain
// labels transparent, and holds the window adapters it attached. And the
// adapters of a dialog's child windows, chosen by window class.
#pragma once
#include "frames/acSBUtils.h"

#include <memory>
#include <vector>

class TsSkinProvider;
class TacCtrlAdapter;

// One adopted windowed control.
class TacAdapterItem : public TObject {
public:
  TacAdapterItem(TacCtrlAdapter* adapter, TWinControl* ctrl);
  ~TacAdapterItem() override;
  // Attaches the window adapter the class lists choose (none: ScrollWnd stays nil).
  void DoHook(TWinControl* ctrl);
  // The window adapter is there and attached.
  bool Alive() const { return ScrollWnd && !ScrollWnd->Destroyed; }

  TWinControl* WinCtrl = nullptr;
  std::unique_ptr<TsCommonData> SkinData;
  TColor OldFontColor = TColor(-1);
  TacCtrlAdapter* Adapter = nullptr;
  std::unique_ptr<TacMainWnd> ScrollWnd;
};

// One adopted windowless control (a speed button listed in ThirdParty).
// Its painting is left to the control; the item keeps its section.
class TacGraphItem : public TObject {
public:
  TControl* Ctrl = nullptr;
  std::unique_ptr<TsCommonData> SkinData;
  TacCtrlAdapter* Adapter = nullptr;
};

class TacCtrlAdapter : public TObject {
public:
  explicit TacCtrlAdapter(TsSkinProvider* provider);
  ~TacCtrlAdapter() override;

  String DefaultSection;
  std::vector<std::unique_ptr<TacAdapterItem>> Items;
  std::vector<std::unique_ptr<TacGraphItem>> GraphItems;
  TsSkinProvider* Provider = nullptr;

  virtual bool IsControlSupported(TComponent* control);
  virtual TacAdapterItem* GetItem(int index);
  virtual TsCommonData* GetCommonData(int) { return nullptr; }
  // A windowless control as a graph item; its index or -1.
  virtual int AddNewItem(TGraphicControl* button);
  // A windowed control with DefaultSection, or with skinSection; the
  // item's index, or -1 when nothing was adopted.
  virtual int AddNewItem(TWinControl* ctrl);
  virtual int AddNewItem(TWinControl* ctrl, const String& skinSection);
  virtual void RemoveItem(int index);
  // Passes a message to every adopted control with a live adapter.
  virtual void WndProc(TMessage& m);

  // Adopts everything under owner (the provider's form when nil); only
  // while the manager's SkinningRules hold srThirdParty.
  void AddAllItems(TWinControl* owner = nullptr);
  int Count() const { return int(Items.size()); }
  int IndexOf(const TControl* ctrl) const;
  void RemoveAllItems();
  // Drops the items whose window adapter is missing or destroyed.
  void CleanItems();
  TsSkinManager* SkinManager() const;
  // Plain labels under owner back in the system's text colour (skin removed).
  static void RestoreLabels(TWinControl* owner);

private:
  void AddOwned(TWinControl* owner);
  // A plain label: transparent, in the global font colour.
  void AdoptLabel(TControl* label);
  bool AskOnSkinItem(TObject* item, String& section);
};

// ---- dialog children by window class

// The adapter family the window-class table gives a window.
enum class TacDialogAdapter {
  None, Static, Icon, Edge, TransPanel, Panel, GroupBox, CheckBox, Button, ComboBox, ComboList, Sizer, Edit,
  ListBox, TabControl, ListView, Spin, Track, Link, ToolBar, TreeView, StatusBar, Container, Search
};
struct TacDialogChoice {
  TacDialogAdapter Adapter = TacDialogAdapter::None;
  const char* Section = "";
};
// The row of the window-class table for wnd (class compared in lower case).
TacDialogChoice ChooseDialogAdapter(HWND wnd);

// The adapters of one dialog's child windows; freeing it gives every window back.
class TacProvider : public TObject {
public:
  explicit TacProvider(TsSkinManager* skinManager = nullptr);
  ~TacProvider() override;
  // Adopts wnd by its class (visible WS_CHILD windows only), then its
  // children, recursively. Returns the adapter made for wnd itself (or nil).
  TacMainWnd* AddControl(HWND wnd);
  // The children of parent, recursively (not parent itself).
  void AddChildren(HWND parent);
  void RemoveAll();
  TacMainWnd* AdapterOf(HWND wnd) const;
  int Count() const { return int(FItems.size()); }

  TsSkinManager* SkinManager = nullptr;

private:
  std::vector<std::unique_ptr<TacMainWnd>> FItems;
};
