/*
 * Adopts a skinned form's standard controls and a dialog's raw child windows into window adapters.
 * TacCtrlAdapter walks the components a control owns and its child controls (AddAllItems,
 * AddOwned, AddNewItem), asks the provider's OnSkinItem hook about each, and keeps a
 * TacAdapterItem for every windowed control; its DoHook builds the adapter chosen by the
 * ThirdParty list that holds the class name. Plain labels are only made transparent and
 * recoloured, and listed speed buttons become graph items that keep a section. ChooseDialogAdapter
 * maps a window's lower-case class and styles to an adapter family and a section. TacProvider
 * builds and attaches those adapters for a dialog's visible child windows, parent before children.
 */
#include "frames/acCtrlAdapter.h"

#include "controls/sLabelWin.h"
#include "frames/acCommonCtrls.h"
#include "frames/sSkinProvider.h"
#include "framework/ExtCtrls.h"
#include "framework/Forms.h"
#include "skin/sMessages.h"

#include <algorithm>
#include <cctype>

namespace {

// A control whose Tag holds this value is refused by IsControlSupported and by both AddNewItem
// overloads.
constexpr intptr_t TagNotSkinned = -98;
// A label whose Tag holds this value keeps its own colours: AdoptLabel and RestoreLabels both
// leave it alone.
constexpr intptr_t TagKeepLabel = 98;

// The ThirdParty kinds, by list index.
enum TThirdKind {
  // Each enumerator's value is the index of its list in the manager's ThirdLists, because
  // ThirdKindOf returns that index and DoHook switches on it as one of these kinds.
  tkEdits, tkButtons, tkBitBtns, tkCheckBoxes, tkComboBoxes, tkGrids, tkGroupBoxes, tkListViews, tkPanels,
  tkTreeViews, tkWWEdits, tkGridEh, tkVirtualTrees, tkPageControl, tkTabControl, tkToolBar, tkStatusBar,
  tkSpeedButton, tkScrollControl, tkUpDown, tkScrollBar, tkStaticText
};

// The first list holding the class name, or -1.
int ThirdKindOf(const TsSkinManager* sm, const char* className) {
  // A null manager or class name gives -1. The lists are searched in index order, so a class named
  // in two lists takes the earlier list's kind.
  if (!sm || !className) return -1;
  for (int i = 0; i < acThirdPartyCount; ++i)
    if (sm->ThirdLists[size_t(i)].IndexOf(className) >= 0) return i;
  return -1;
}

// A re-entry guard. It returns true and sets the flag when the flag was clear, and false when it
// was already set; the caller must clear the flag itself when done.
bool Guard(bool& flag) {
  if (flag) return false;
  flag = true;
  return true;
}

bool IsSkinnedLabelClass(const TControl* c) { return dynamic_cast<const TsCustomLabel*>(c) != nullptr; }

// Both framework labels and the skinned label classes count as labels here.
bool IsLabel(const TControl* c) {
  return dynamic_cast<const TCustomLabel*>(c) != nullptr || IsSkinnedLabelClass(c);
}

// Section of a framework panel that names none, from its bevels.
String PanelSection(TWinControl* ctrl) {
  // Anything that is not a TPanel gets CHECKBOX.
  auto* panel = dynamic_cast<TPanel*>(ctrl);
  if (!panel) return "CHECKBOX";
  // Opposite outer and inner bevels (lowered/raised either way) give GROUPBOX. Otherwise the outer
  // bevel alone decides: lowered gives PANEL_LOW and raised gives PANEL. With no outer bevel, a
  // border gives PANEL_LOW and no border gives CHECKBOX.
  switch (panel->BevelOuter()) {
    case TBevelCut::bvLowered:
      return panel->BevelInner() == TBevelCut::bvRaised ? "GROUPBOX" : "PANEL_LOW";
    case TBevelCut::bvRaised:
      return panel->BevelInner() == TBevelCut::bvLowered ? "GROUPBOX" : "PANEL";
    default:
      return panel->BorderStyle() != TBorderStyle::bsNone ? "PANEL_LOW" : "CHECKBOX";
  }
}

// Allocates an adapter of type T with the shared constructor arguments. The caller owns the result
// and must either attach it and keep it, or delete it.
template <class T>
TacMainWnd* Make(HWND wnd, TsCommonData* sd, TsSkinManager* sm, const String& section, bool dlg = false) {
  return new T(wnd, sd, sm, section, dlg);
}

}  // namespace

// ---- items

TacAdapterItem::TacAdapterItem(TacCtrlAdapter* adapter, TWinControl* ctrl) : WinCtrl(ctrl), Adapter(adapter) {
  // The item owns its own skin data, tagged as an adapted control. DoHook binds it to the control
  // again each time it hooks.
  SkinData = std::make_unique<TsCommonData>(ctrl, true);
  SkinData->SetCOC(int(TControlKind::AdaptedControl));
}

// The window adapter is released first, while the SkinData it was constructed with still exists.
TacAdapterItem::~TacAdapterItem() { ScrollWnd.reset(); }

void TacAdapterItem::DoHook(TWinControl* ctrl) {
  // Only a parented control with a handle is hooked. A window that IsSkinAware reports is left to
  // its own skinning.
  if (!ctrl || !ctrl->Parent() || !ctrl->HandleAllocated()) return;
  const HWND wnd = ctrl->Handle();
  if (IsSkinAware(wnd)) return;
  TsSkinManager* sm = Adapter->SkinManager();
  WinCtrl = ctrl;
  SkinData->SetOwnerControl(ctrl);
  // The section set by AddNewItem, possibly changed by the OnSkinItem hook. pick keeps it when it
  // is non-empty and otherwise fills in the kind's default. For example, an empty section on a
  // listed button becomes BUTTON.
  String section = SkinData->SkinSection();
  auto pick = [&](const char* def) {
    if (section.empty()) section = def;
    return section;
  };
  TacMainWnd* made = nullptr;
  // A class name found in no ThirdParty list gives -1, which falls to default and leaves ScrollWnd
  // empty.
  switch (ThirdKindOf(sm, ctrl->ClassName())) {
    case tkEdits:
      made = CreateScrollAdapter(TacScrollKind::Edit, wnd, SkinData.get(), sm, pick("EDIT"), false);
      break;
    case tkButtons:
      made = Make<TacButtonWnd>(wnd, SkinData.get(), sm, pick("BUTTON"));
      break;
    case tkBitBtns:
      made = Make<TacBitBtnWnd>(wnd, SkinData.get(), sm, pick("BUTTON"));
      break;
    case tkCheckBoxes:
      made = Make<TacCheckBoxWnd>(wnd, SkinData.get(), sm, pick("CHECKBOX"));
      break;
    case tkComboBoxes:
      made = CreateScrollAdapter(TacScrollKind::ComboBox, wnd, SkinData.get(), sm, pick("EDIT"), false);
      break;
    case tkGroupBoxes:
      made = Make<TacGroupBoxWnd>(wnd, SkinData.get(), sm, pick("GROUPBOX"));
      break;
    case tkPanels:
      // Panels take their default section from their bevels rather than from a fixed name.
      if (section.empty()) section = PanelSection(ctrl);
      made = Make<TacPanelWnd>(wnd, SkinData.get(), sm, section);
      break;
    case tkScrollControl:
      made = CreateScrollAdapter(TacScrollKind::ScrollBox, wnd, SkinData.get(), sm, pick("PANEL_LOW"), false);
      break;
    case tkScrollBar:
      // A listed scroll bar loses its tab stop before its adapter is made.
      ctrl->SetTabStop(false);
      made = CreateScrollAdapter(TacScrollKind::ScrollBar, wnd, SkinData.get(), sm, pick("CHECKBOX"), false);
      break;
    case tkStaticText:
      made = Make<TacStaticTextWnd>(wnd, SkinData.get(), sm, pick("CHECKBOX"));
      break;
    case tkGrids:
      made = CreateScrollAdapter(TacScrollKind::Grid, wnd, SkinData.get(), sm, pick("EDIT"), false);
      break;
    case tkListViews:
      made = CreateScrollAdapter(TacScrollKind::ListView, wnd, SkinData.get(), sm, pick("EDIT"), false);
      break;
    case tkTreeViews:
      made = CreateScrollAdapter(TacScrollKind::TreeView, wnd, SkinData.get(), sm, pick("EDIT"), false);
      break;
    case tkPageControl:
      made = Make<TacPageControlWnd>(wnd, SkinData.get(), sm, pick("PAGECONTROL"));
      break;
    case tkTabControl:
      made = Make<TacTabControlWnd>(wnd, SkinData.get(), sm, pick("PAGECONTROL"));
      break;
    case tkStatusBar:
      made = Make<TacStatusBarWnd>(wnd, SkinData.get(), sm, pick("STATUSBAR"));
      break;
    case tkUpDown:
      // The list names no section: the small buttons' one, as for dialogs.
      made = Make<TacSpinWnd>(wnd, SkinData.get(), sm, pick("SPEEDBUTTON_SMALL"));
      break;
    default:
      // Rich grids, virtual trees, tool bars: no adapter is built for them.
      break;
  }
  // The item owns the new adapter. An adapter that fails to attach is freed at once, so Alive()
  // stays false. Only an attached adapter triggers a repaint of the window, its frame and its
  // children.
  ScrollWnd.reset(made);
  if (ScrollWnd && !ScrollWnd->Attach()) ScrollWnd.reset();
  if (ScrollWnd) RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// ---- the form's adapter

TacCtrlAdapter::TacCtrlAdapter(TsSkinProvider* provider) : Provider(provider) {}

// Frees every item and every graph item, through the shared re-entry guard.
TacCtrlAdapter::~TacCtrlAdapter() { RemoveAllItems(); }

TsSkinManager* TacCtrlAdapter::SkinManager() const {
  // The manager of the provider's skin data. With no provider, or no skin data, DefaultManager is
  // used.
  TsCommonData* sd = Provider ? Provider->SkinData() : nullptr;
  return sd ? sd->SkinManager() : DefaultManager;
}

bool TacCtrlAdapter::AskOnSkinItem(TObject* item, String& section) {
  // Without a provider or hook, every item is accepted. The hook may refuse the item, or change
  // the section through the reference it is given.
  bool canBeAdded = true;
  if (Provider && Provider->OnSkinItem) Provider->OnSkinItem(item, canBeAdded, section);
  return canBeAdded;
}

bool TacCtrlAdapter::IsControlSupported(TComponent* component) {
  // Non-controls and controls tagged TagNotSkinned are refused outright.
  auto* c = dynamic_cast<TControl*>(component);
  if (!c || c->Tag == TagNotSkinned) return false;
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    // A windowed control needs a handle that is not already skin-aware, and must be named by a
    // ThirdParty list. For windowed controls the OnSkinItem hook is asked later, in AddNewItem.
    if (!w->HandleAllocated() || IsSkinAware(w->Handle())) return false;
    if (dynamic_cast<TCustomForm*>(c)) return false;  // a nested form gets a provider of its own
    return ThirdKindOf(SkinManager(), c->ClassName()) >= 0;
  }
  String section;
  // Windowless controls qualify only as labels or as listed speed buttons, and for these the hook
  // is asked here, with an empty section.
  if (IsLabel(c)) return AskOnSkinItem(c, section);
  if (ThirdKindOf(SkinManager(), c->ClassName()) == tkSpeedButton) return AskOnSkinItem(c, section);
  return false;
}

TacAdapterItem* TacCtrlAdapter::GetItem(int index) {
  // An out-of-range index gives nullptr instead of throwing.
  return index >= 0 && index < Count() ? Items[size_t(index)].get() : nullptr;
}

// A linear search comparing control pointers; the first match wins.
int TacCtrlAdapter::IndexOf(const TControl* ctrl) const {
  for (int i = 0; i < Count(); ++i)
    if (Items[size_t(i)]->WinCtrl == ctrl) return i;
  return -1;
}

int TacCtrlAdapter::AddNewItem(TGraphicControl* button) {
  // A button already listed returns its existing index without asking the hook again. A new button
  // starts with SPEEDBUTTON, which the hook may change or refuse.
  if (!button || button->Tag == TagNotSkinned) return -1;
  for (size_t i = 0; i < GraphItems.size(); ++i)
    if (GraphItems[i]->Ctrl == button) return int(i);
  String section = "SPEEDBUTTON";
  if (!AskOnSkinItem(button, section)) return -1;
  auto item = std::make_unique<TacGraphItem>();
  item->Ctrl = button;
  item->Adapter = this;
  item->SkinData = std::make_unique<TsCommonData>(button, true);
  item->SkinData->SetCOC(int(TControlKind::AdaptedControl));
  item->SkinData->SetSkinSection(section);
  GraphItems.push_back(std::move(item));
  return int(GraphItems.size()) - 1;
}

int TacCtrlAdapter::AddNewItem(TWinControl* ctrl) { return AddNewItem(ctrl, DefaultSection); }

int TacCtrlAdapter::AddNewItem(TWinControl* ctrl, const String& skinSection) {
  // A control needs a parent, a handle that is not skin-aware, and no TagNotSkinned tag; otherwise
  // -1 is returned before the hook is asked.
  if (!ctrl || !ctrl->Parent() || ctrl->Tag == TagNotSkinned || !ctrl->HandleAllocated() ||
      IsSkinAware(ctrl->Handle()))
    return -1;
  String section = skinSection;
  // The hook is asked on every call, even for a control that is already listed.
  if (!AskOnSkinItem(ctrl, section)) return -1;
  int index = IndexOf(ctrl);
  // A listed control with a live adapter is returned as it is. A listed control whose adapter was
  // lost is hooked again in the same slot, with the section the hook just gave.
  if (index >= 0 && GetItem(index)->Alive()) return index;
  const bool fresh = index < 0;
  if (fresh) {
    Items.push_back(std::make_unique<TacAdapterItem>(this, ctrl));
    index = Count() - 1;
  }
  TacAdapterItem* item = GetItem(index);
  // A window adapter of a window that was destroyed and made again.
  item->ScrollWnd.reset();
  item->SkinData->SetSkinSection(section);
  item->DoHook(ctrl);
  // A new item that got no adapter is removed again. An old item that fails stays listed until
  // CleanItems drops it. Either way the caller gets -1.
  if (!item->ScrollWnd && fresh) {
    RemoveItem(index);
    return -1;
  }
  return item->ScrollWnd ? index : -1;
}

void TacCtrlAdapter::RemoveItem(int index) {
  // Removal by swapping with the last item: the last item moves into this index, so an index held
  // across a removal may then name another control.
  if (index < 0 || index >= Count()) return;
  Items[size_t(index)] = std::move(Items.back());
  Items.pop_back();
}

void TacCtrlAdapter::RemoveAllItems() {
  // One static flag is shared by every adapter. A call made while any removal is under way returns
  // at once, without clearing anything.
  static bool removing = false;
  if (!Guard(removing)) return;
  Items.clear();
  GraphItems.clear();
  removing = false;
}

void TacCtrlAdapter::CleanItems() {
  // Keeps only the items whose adapter exists and is not Destroyed; their order is preserved.
  Items.erase(std::remove_if(Items.begin(), Items.end(), [](const auto& item) { return !item->Alive(); }),
              Items.end());
}

void TacCtrlAdapter::AdoptLabel(TControl* label) {
  // Skinned label classes paint themselves, and TagKeepLabel labels are left alone. Any other
  // label stops being opaque so the skinned parent shows through, takes the skin's global font
  // colour, and is repainted.
  if (IsSkinnedLabelClass(label) || label->Tag == TagKeepLabel) return;
  TsSkinManager* sm = SkinManager();
  if (!sm) return;
  label->ControlStyle.Exclude(csOpaque);
  label->Font()->SetColor(sm->GetGlobalFontColor());
  label->Invalidate();
}

void TacCtrlAdapter::RestoreLabels(TWinControl* owner) {
  // Walks the whole control tree under owner. Each label that AdoptLabel would change is set to
  // clWindowText and repainted.
  if (!owner) return;
  for (int i = 0; i < owner->ControlCount(); ++i) {
    TControl* c = owner->Controls(i);
    if (IsLabel(c) && !IsSkinnedLabelClass(c) && c->Tag != TagKeepLabel) {
      c->Font()->SetColor(clWindowText);
      c->Invalidate();
    }
    if (auto* w = dynamic_cast<TWinControl*>(c)) RestoreLabels(w);
  }
}

void TacCtrlAdapter::AddOwned(TWinControl* owner) {
  // Components the owner owns can sit anywhere in the parent tree. Each windowed component with a
  // handle and a parent is then walked through AddAllItems, which visits its owned components and
  // its child controls.
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* comp = owner->Components(i);
    auto* c = dynamic_cast<TControl*>(comp);
    if (!c) continue;
    auto* w = dynamic_cast<TWinControl*>(c);
    if (IsControlSupported(c)) {
      // An empty section lets DoHook choose the kind's default; DefaultSection is used only by the
      // one-argument overload. Among windowless components only labels are handled here, and speed
      // buttons are reached through the Controls walk in AddAllItems.
      if (w)
        AddNewItem(w, String());
      else if (IsLabel(c))
        AdoptLabel(c);
    }
    if (w && w->HandleAllocated() && w->Parent()) AddAllItems(w);
  }
}

void TacCtrlAdapter::AddAllItems(TWinControl* owner) {
  TsSkinManager* sm = SkinManager();
  // Nothing is adopted unless the manager is active and its SkinningRules include srThirdParty.
  if (!sm || !sm->Active() || !sm->SkinningRules().Contains(srThirdParty)) return;
  // A static flag marks the outermost call across the recursion. Only that call drops dead items
  // first, and it clears the flag on the way out, also when an exception passes through.
  static bool adding = false;
  const bool outer = !adding;
  if (outer) {
    adding = true;
    CleanItems();
  }
  // With no owner, the provider's form is used; with neither, nothing is walked.
  if (!owner && Provider) owner = Provider->Form();
  if (owner) {
    try {
      AddOwned(owner);
      // Owned components come first, then child controls. A control reached both ways is found by
      // IndexOf, or by the GraphItems search, and is not listed twice.
      for (int i = 0; i < owner->ControlCount(); ++i) {
        TControl* c = owner->Controls(i);
        auto* w = dynamic_cast<TWinControl*>(c);
        if (IsControlSupported(c)) {
          if (w)
            AddNewItem(w, String());
          else if (IsLabel(c))
            AdoptLabel(c);
          else if (auto* g = dynamic_cast<TGraphicControl*>(c))
            AddNewItem(g);
        }
        if (w && w->HandleAllocated() && w->Parent()) AddAllItems(w);
      }
    } catch (...) {
      if (outer) adding = false;
      throw;
    }
  }
  if (outer) adding = false;
}

void TacCtrlAdapter::WndProc(TMessage& m) {
  // A command that carries a pointer goes on only as we received it: trusted.
  if (m.Msg == SM_SKINCMD && SkinCommandCarriesPointer(SkinCommandCode(m)) && !IsTrustedSkinCommand(m)) return;
  // Handles are collected before any message is sent, so the sending loop does not walk Items
  // while the receivers run. Each handle is checked again with IsWindow just before its message.
  std::vector<HWND> targets;
  for (const auto& item : Items)
    if (item->Alive() && item->WinCtrl->Parent() && item->WinCtrl->HandleAllocated())
      targets.push_back(item->WinCtrl->Handle());
  for (HWND wnd : targets) {
    if (!IsWindow(wnd)) continue;
    // A skin command is re-sent through SendSkinCommand with its code, the low word of WParam and
    // LParam. Any other message is sent with its parameters as received.
    if (m.Msg == SM_SKINCMD)
      SendSkinCommand(wnd, SkinCommandCode(m), m.WParamLo(), m.LParam);
    else
      SendMessageW(wnd, m.Msg, m.WParam, m.LParam);
  }
}

// ---- dialog children by window class

TacDialogChoice ChooseDialogAdapter(HWND wnd) {
  // The class name is read into a 128-character buffer. It is then converted to UTF-8 and
  // lower-cased byte by byte before it is compared.
  wchar_t buf[128] = {};
  GetClassNameW(wnd, buf, 128);
  std::string cls = WideToUtf8(buf);
  std::transform(cls.begin(), cls.end(), cls.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
  const LONG style = GetWindowLongW(wnd, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(wnd, GWL_EXSTYLE);
  using A = TacDialogAdapter;
  // Icon and bitmap statics get the edge adapter on EDIT when they carry WS_EX_STATICEDGE, and the
  // icon adapter otherwise. Owner-drawn, grey, white and simple statics get no adapter. Every
  // other static gets the text adapter.
  if (cls == "static") {
    const LONG type = style & SS_TYPEMASK;
    if (type == SS_ICON || type == SS_BITMAP)
      return exStyle & WS_EX_STATICEDGE ? TacDialogChoice{A::Edge, "EDIT"} : TacDialogChoice{A::Icon, "CHECKBOX"};
    if (type == SS_OWNERDRAW || type == SS_GRAYRECT || type == SS_WHITERECT || type == SS_SIMPLE) return {};
    return {A::Static, "CHECKBOX"};
  }
  // These two classes host whole pages and are adopted as transparent panels.
  if (cls == "#32770" || cls == "shbrowseforfolder") return {A::TransPanel, "CHECKBOX"};
  if (cls == "tpanel") return {A::Panel, "CHECKBOX"};
  if (cls == "tsilentpaintpanel") return {A::Panel, "GROUPBOX"};
  // Group boxes, then the six check and radio types, are picked out by BS_TYPEMASK. Every other
  // button type, including push buttons, gets the button adapter.
  if (cls == "button" || cls == "tbutton") {
    const LONG type = style & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return {A::GroupBox, "GROUPBOX"};
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
        type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
      return {A::CheckBox, "CHECKBOX"};
    return {A::Button, "BUTTON"};
  }
  if (cls == "combobox" || cls == "comboboxex32") return {A::ComboBox, "COMBOBOX"};
  if (cls == "combolbox") return {A::ComboList, "COMBOBOX"};
  // A scroll bar is adopted only as a size grip.
  if (cls == "scrollbar") return style & SBS_SIZEGRIP ? TacDialogChoice{A::Sizer, "CHECKBOX"} : TacDialogChoice{};
  if (cls == "systabcontrol32") return style & 0x2000 ? TacDialogChoice{} : TacDialogChoice{A::TabControl, "PAGECONTROL"};
  if (cls == "syslistview32") return {A::ListView, "EDIT"};
  if (cls == "msctls_updown32") return {A::Spin, "SPEEDBUTTON_SMALL"};
  if (cls == "msctls_trackbar32") return {A::Track, "TRACKBAR"};
  if (cls == "listbox") return {A::ListBox, "EDIT"};
  if (cls == "link window" || cls == "syslink") return {A::Link, "CHECKBOX"};
  if (cls == "toolbarwindow32") return {A::ToolBar, style & 0x200 ? "BAR" : "CHECKBOX"};
  if (cls == "systreeview32") return {A::TreeView, "EDIT"};
  if (cls == "msctls_statusbar32") return {A::StatusBar, "STATUSBAR"};
  // These container classes are adopted only while they are visible.
  for (const char* c : {"rebarwindow32", "msctls_progress32", "universalsearchband", "address band root", "workerw",
                        "search box", "travelband", "breadcrumb parent"})
    if (cls == c) return IsWindowVisible(wnd) ? TacDialogChoice{A::Container, "CHECKBOX"} : TacDialogChoice{};
  if (cls == "ctrlnotifysink" || cls == "directuihwnd") return {};
  if (cls == "edit") return IsWindowVisible(wnd) ? TacDialogChoice{A::Edit, "EDIT"} : TacDialogChoice{};
  // For any other class, only a window exactly 24 pixels tall in window coordinates becomes a
  // Search adapter. The rest get an empty choice: None, with an empty section.
  RECT r{};
  GetWindowRect(wnd, &r);
  if (r.bottom - r.top == 24) return {A::Search, "CHECKBOX"};
  return {};
}

// A null manager falls back to DefaultManager, so SkinManager is never null here unless
// DefaultManager is.
TacProvider::TacProvider(TsSkinManager* skinManager) : SkinManager(skinManager ? skinManager : DefaultManager) {}

TacProvider::~TacProvider() { RemoveAll(); }

// AddControl stores a window's adapter before those of its children, so popping from the back
// frees the deepest adapters first.
void TacProvider::RemoveAll() {
  // Children first: a container's picture is the background of its children.
  while (!FItems.empty()) FItems.pop_back();
}

// Handles are matched by value, and only an adapter not marked Destroyed counts.
TacMainWnd* TacProvider::AdapterOf(HWND wnd) const {
  for (const auto& a : FItems)
    if (a->CtrlHandle == wnd && !a->Destroyed) return a.get();
  return nullptr;
}

TacMainWnd* TacProvider::AddControl(HWND wnd) {
  // A window that is gone, not a child window, or hidden is skipped together with its whole
  // subtree.
  if (!IsWindow(wnd)) return nullptr;
  const LONG style = GetWindowLongW(wnd, GWL_STYLE);
  if (!(style & WS_CHILD) || !IsWindowVisible(wnd)) return nullptr;
  TacMainWnd* made = nullptr;
  // A window that already has some adapter, or that is skin-aware, gets no new adapter, but its
  // children are still visited.
  if (!TacMainWnd::AdapterOf(wnd) && !IsSkinAware(wnd)) {
    const TacDialogChoice choice = ChooseDialogAdapter(wnd);
    TsSkinManager* sm = SkinManager;
    const String section = choice.Section;
    using A = TacDialogAdapter;
    // Every family is built in dialog mode except the combo box's drop-down list. Families without
    // a case here get no adapter.
    switch (choice.Adapter) {
      case A::Static: made = Make<TacStaticWnd>(wnd, nullptr, sm, section, true); break;
      case A::Icon: made = Make<TacIconWnd>(wnd, nullptr, sm, section, true); break;
      case A::Edge: made = Make<TacEdgeWnd>(wnd, nullptr, sm, section, true); break;
      case A::TransPanel: made = Make<TacTransPanelWnd>(wnd, nullptr, sm, section, true); break;
      case A::Panel: made = Make<TacPanelWnd>(wnd, nullptr, sm, section, true); break;
      case A::GroupBox: made = Make<TacGroupBoxWnd>(wnd, nullptr, sm, section, true); break;
      case A::CheckBox: made = Make<TacCheckBoxWnd>(wnd, nullptr, sm, section, true); break;
      case A::Button: made = Make<TacBtnWnd>(wnd, nullptr, sm, section, true); break;
      case A::Sizer: made = Make<TacSizerWnd>(wnd, nullptr, sm, section, true); break;
      case A::ComboBox: made = CreateScrollAdapter(TacScrollKind::ComboBox, wnd, nullptr, sm, section, true); break;
      case A::ComboList: made = CreateScrollAdapter(TacScrollKind::ComboList, wnd, nullptr, sm, section, false); break;
      case A::Edit: made = CreateScrollAdapter(TacScrollKind::Edit, wnd, nullptr, sm, section, true); break;
      case A::ListBox: made = CreateScrollAdapter(TacScrollKind::ListBox, wnd, nullptr, sm, section, true); break;
      case A::ListView: made = CreateScrollAdapter(TacScrollKind::ListView, wnd, nullptr, sm, section, true); break;
      case A::TreeView: made = CreateScrollAdapter(TacScrollKind::TreeView, wnd, nullptr, sm, section, true); break;
      case A::TabControl: made = Make<TacTabControlWnd>(wnd, nullptr, sm, section, true); break;
      case A::Spin: made = Make<TacSpinWnd>(wnd, nullptr, sm, section, true); break;
      case A::Track: made = Make<TacTrackWnd>(wnd, nullptr, sm, section, true); break;
      case A::StatusBar: made = Make<TacStatusBarWnd>(wnd, nullptr, sm, section, true); break;
      default:
        // Links, tool bars and shell bands: no adapter is built for them.
        break;
    }
    if (made) {
      // An adapter is kept only when Attach succeeds; otherwise it is deleted and nullptr is
      // returned for this window.
      if (made->Attach()) {
        FItems.emplace_back(made);
        // What the system drew before is replaced by the skin's picture now.
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
      } else {
        delete made;
        made = nullptr;
      }
    }
  }
  // Children are visited even when no adapter was made for wnd itself.
  AddChildren(wnd);
  return made;
}

void TacProvider::AddChildren(HWND parent) {
  // The children are collected before any adapter is made, so the walk does not follow GW_HWNDNEXT
  // through what adopting changes. Each child is rechecked as still a window and still parented
  // here.
  std::vector<HWND> children;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children)
    if (IsWindow(c) && GetParent(c) == parent) AddControl(c);
}
