// Skinned popup menus: the engine turns a popup menu owner-drawn and paints
// its items from the skin over one background picture per open popup; the
// popup's window gets an adapter that paints the border, sets the region
// and the optional translucency.
#pragma once
#include "frames/acScrollWnd.h"
#include "frames/sSkinMenusLayout.h"
#include "framework/Menus.h"
#include "skin/sSkinManager.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <windows.h>

class TsSkinableMenus;

// Called after an item was drawn into its work picture.
using TacMenuDrawItemEvent =
    std::function<void(TMenuItem* item, TBitmap* bmp, TacMenuItemType type, TOwnerDrawState state, const TRect& r)>;

// The cache entry of one open popup.
struct TacMenuInfo {
  HMENU FirstItem = nullptr;  // the popup's menu handle: the key, not reused while the menu is shown
  std::unique_ptr<TBitmap> Bmp;  // the popup's background, window-sized
  HWND Wnd = nullptr;
  TPoint ClientOffset;  // the client area's place in the window
  bool HaveExtraLine = false;
  bool RightToLeft = false;  // the window lays out right to left: items are mirrored
};

// The adapter of a popup menu window.
class TacMnuWnd : public TacScrollWnd {
public:
  TacMnuWnd(HWND wnd, TsSkinableMenus* engine);
  void acWndProc(TMessage& m) override;
  void SetSkinParams() override {}  // no scroll bars to set up
  // The region was set (or found not needed) for the present picture.
  bool RegionSet = false;

private:
  friend class TsSkinableMenus;
  TacMenuInfo* Info();
  // The picture outside the items (border and gaps) onto the window.
  void PaintFrame(HDC windowDC);
  void UpdateLayered(bool showing);
  TsSkinableMenus* FEngine;
};

class TsSkinableMenus : public TacMenuEngine {
public:
  explicit TsSkinableMenus(TsSkinManager* owner);
  ~TsSkinableMenus() override;

  TacMenuItemType it = smNormal;
  int FMargin = 2;
  TAlignment FAlignment = taLeftJustify;
  int FBevelWidth = 0;
  int FBorderWidth = 3;
  int FSkinBorderWidth = -1;
  int FSpacing = 8;
  TacMenuDrawItemEvent FOnDrawItem;
  std::vector<TRect> ArOR;
  bool FActive = true;
  TsSkinManager* FOwner;
  bool Pressed = false, BorderDrawing = false;

  // Every item without handlers of its own (recursively) gets the engine's
  // measure and draw handlers and the menu becomes owner-drawn; not active:
  // the engine's handlers go and owner drawing ends.
  void HookPopupMenu(TPopupMenu* menu, bool active);
  void InitItem(TMenuItem* item, bool active);
  void sMeasureItem(TObject* sender, TCanvas* canvas, int& width, int& height);
  void sAdvancedDrawItem(TObject* sender, TCanvas* canvas, const TRect& rect, TOwnerDrawState state);

  // The entry of the popup holding item (built when missing; nil without a skin).
  TacMenuInfo* GetMenuInfo(TMenuItem* item, HWND wnd);
  TacMenuInfo* FindInfo(HMENU menu);
  TacMenuInfo* PrepareMenuBG(TMenuItem* item, int width, int height, HWND wnd);
  void DrawWndBorder(HWND wnd, TacMenuInfo& info);
  int SkinBorderWidth();
  int OpenPopupCount() const { return int(FCache.size()); }
  int AdapterCount() const;

  void SkinChanged() override;
  void MenuWindowCreated(HWND wnd) override;

  // The scale of the menus opening now (their owner form's dots per inch):
  // another one drops the fonts and pictures made for the last. Margins,
  // spacing, border and glyph sizes are at 96 and scale with it.
  void SetDpi(int dpi);
  int Dpi() const { return FDpi; }
  // The skin at that scale; nil without a manager.
  const TacSkinModel* Skin() const { return FOwner ? &FOwner->ForDpi(FDpi) : nullptr; }
  // Drops every cache entry (the last popup closed).
  void ClearCache();


private:
  friend class TacMnuWnd;
  TacMenuMetrics LayoutMetrics() const;
  TFont* ItemFont(TMenuItem* item);
  TPoint GlyphSize(TMenuItem* item) const;
  TPoint MeasureText(TMenuItem* item, HDC dc);
  void DrawDivider(TBitmap& work, const TRect& r);
  void DrawCaption(TBitmap& work, TMenuItem* item);
  void DrawNormal(TBitmap& work, TMenuItem* item, TOwnerDrawState state, const TPixelView& bg, TPoint at, bool rtl);
  void AdapterGone(TacMnuWnd* adapter);
  bool IsSysMenuItem(TMenuItem* item) const;

  std::map<HMENU, TacMenuInfo> FCache;
  std::map<TMenuItem*, TPoint> FMeasured;  // measured while shown, for a picture without window
  std::vector<std::unique_ptr<TacMnuWnd>> FAdapters;
  // Made once, freed with the engine.
  TFont FMenuFont, FBoldFont, FCaptionFont, FWebdings;
  bool FFontsMade = false;
  bool FHaveWebdings = false;
  int FDpi = 96;
  int Px(int size) const;
};

// The engine of a manager, made on first use.
TsSkinableMenus* SkinableMenus(TsSkinManager* manager);

// A popup menu about to open wears the manager's skin when its skinned popups are on.
void SkinPopupMenu(TsSkinManager* manager, TPopupMenu* menu);
// WM_INITMENUPOPUP: a menu of ours opened without being skinned first is
// skinned now, before the system measures it; true when it was.
bool SkinOpeningMenu(TsSkinManager* manager, HMENU menu);
// Fills the engine's slot of the skin hooks.
void InstallMenuSkinning();

// The Webdings symbol of a system-menu command, 0 for none.
wchar_t SysMenuSymbol(UINT command);
// A character of ordinary fonts that looks like a Webdings symbol of it.
wchar_t SysMenuFallbackSymbol(wchar_t symbol);

// The gallery's demo menu: a caption header, checked and radio items, a
// disabled item, a divider, a sub-menu, shortcuts.
void BuildDemoMenu(TPopupMenu& menu);
