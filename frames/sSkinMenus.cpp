/*
 * Skins popup menus by attaching owner-draw handlers to menu items, measuring each item, and
 * painting it over a picture of the whole menu background. Each submenu handle gets one background
 * picture in FCache, built the first time one of its items is drawn, and it is reused for every
 * item of that submenu. Separate adapter objects subclass the popup windows: they paint the frame
 * outside the items, apply the corner-cut region and set layered transparency. FMeasured and ArOR
 * are shared engine state, and all cached pictures are dropped when the skin changes or the last
 * live adapter goes.
 */
#include "frames/sSkinMenus.h"

#include "framework/WinUtils.h"
#include "paint/acBitmapBridge.h"
#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"
#include "paint/sSkinPaint.h"
#include "paint/sSkinPaintWin.h"
#include "skin/acHooks.h"

#include <algorithm>

namespace {

// Sent to a popup menu window, this message returns the HMENU the window shows.
constexpr UINT MN_GETHMENU_ = 0x01E1;

// A null window gives null without sending anything.
HMENU MenuOfWindow(HWND wnd) { return wnd ? HMENU(SendMessageW(wnd, MN_GETHMENU_, 0, 0)) : nullptr; }

// The client area's top-left in window coordinates.
TPoint ClientOffset(HWND wnd) {
  // Converting the client origin (0,0) to screen coordinates and subtracting the window's top-left
  // gives the offset; for example, a window at (100,200) with its client area at (103,203) gives
  // (3,3), and any failed call gives (0,0).
  RECT wr{};
  POINT p{0, 0};
  if (!wnd || !GetWindowRect(wnd, &wr) || !ClientToScreen(wnd, &p)) return TPoint();
  return TPoint(p.x - wr.left, p.y - wr.top);
}

// Copies part of a picture onto a device context.
void BlitPicture(HDC dc, const TRect& dst, TBitmap& bmp, TPoint src) {
  // A null DC, an empty target or an empty picture copies nothing; the canvas is locked so its
  // handle stays valid during the BitBlt.
  if (!dc || dst.IsEmpty() || bmp.Empty()) return;
  bmp.Canvas()->Lock();
  BitBlt(dc, dst.Left, dst.Top, dst.Width(), dst.Height(), bmp.Canvas()->Handle(), src.X, src.Y, SRCCOPY);
  bmp.Canvas()->Unlock();
}

// An item's text as its section writes it, unless that colour would not
// show over what lies under the text (a skin that gives none, or the
// background's own): then in a colour that shows.
void WriteItemText(TBitmap& work, const String& text, bool enabled, TsSkinManager* sm, int state, int index, UINT flags,
                   const TRect& r, TFont* font) {
  // The wanted colour is the section's font colour for state 0 or 1, or the font's own colour, or
  // black when neither exists. When ReadableMenuTextColor hands back another colour, the text is
  // written with index -1 and a copy of the font in that colour, so the section's colour and the
  // disabled look are not applied.
  if (text.empty() || !sm) return;
  const bool section = sm->IsValidSkinIndex(index);
  const TColor wanted = ColorToRGB(
      section ? sm->gd[size_t(index)].Props[size_t(PropsIndex(std::clamp(state, 0, 1), sm->gd[size_t(index)].States))].FontColor.Color
              : (font ? font->Color() : clBlack));
  const TColor shown = ReadableMenuTextColor(wanted, MeanColor(PixelView(work), r), ColorToRGB(clMenuText));
  if (shown == wanted) {
    WriteTextByIndex(&work, text, enabled, sm, state, index, flags, r, font);
    return;
  }
  TFont readable;
  if (font) readable.Assign(font);
  readable.SetColor(shown);
  WriteTextByIndex(&work, text, true, sm, state, -1, flags, r, &readable);
}

}  // namespace

// The low four bits of a system command are masked off before comparing; the characters returned
// are glyphs of the Webdings font, and 0 means the command gets no symbol.
wchar_t SysMenuSymbol(UINT command) {
  switch (command & 0xFFF0) {
    case SC_MINIMIZE: return L'0';
    case SC_MAXIMIZE: return L'1';
    case SC_CLOSE: return L'r';
    case SC_RESTORE: return L'2';
    default: return 0;
  }
}

// These are drawn with the ordinary menu font when Webdings is not installed; any other value
// comes back unchanged.
wchar_t SysMenuFallbackSymbol(wchar_t symbol) {
  switch (symbol) {
    case L'0': return L'\u2013';  // en dash
    case L'1': return L'\u25A1';  // white square
    case L'r': return L'\u00D7';  // multiplication sign
    case L'2': return L'\u25A3';  // square in a square
    default: return symbol;
  }
}

// The engine is created on the first call for a manager and then reused; a null manager gives
// null.
TsSkinableMenus* SkinableMenus(TsSkinManager* manager) {
  if (!manager) return nullptr;
  if (!manager->MenuEngine) manager->MenuEngine = std::make_unique<TsSkinableMenus>(manager);
  return static_cast<TsSkinableMenus*>(manager->MenuEngine.get());
}

// ---- engine

TsSkinableMenus::TsSkinableMenus(TsSkinManager* owner) : FOwner(owner) {}

// Adapters already marked Destroyed have detached themselves, so only live ones are detached here.
TsSkinableMenus::~TsSkinableMenus() {
  for (auto& a : FAdapters)
    if (!a->Destroyed) a->Detach();
}

TacMenuMetrics TsSkinableMenus::LayoutMetrics() const {
  TacMenuMetrics m;
  m.Margin = FMargin;
  m.Spacing = FSpacing;
  m.BorderWidth = FBorderWidth;
  return m;
}

// The value -1 makes the next SkinBorderWidth call read the width again, and the cache is cleared
// because its pictures were painted with the old skin.
void TsSkinableMenus::SkinChanged() {
  FSkinBorderWidth = -1;
  ClearCache();
}

int TsSkinableMenus::SkinBorderWidth() {
  if (FSkinBorderWidth < 0) FSkinBorderWidth = MenuSkinBorderWidth(FOwner);
  return FSkinBorderWidth;
}

void TsSkinableMenus::ClearCache() {
  FCache.clear();
  FMeasured.clear();
  ArOR.clear();
}

// FAdapters may still hold destroyed adapters until the next MenuWindowCreated, so only live ones
// are counted.
int TsSkinableMenus::AdapterCount() const {
  return int(std::count_if(FAdapters.begin(), FAdapters.end(), [](const auto& a) { return !a->Destroyed; }));
}

// Skinning is switched on only when it is asked for and the manager both skins popups and is
// active; the same flag switches owner-draw off and removes the handlers again.
void TsSkinableMenus::HookPopupMenu(TPopupMenu* menu, bool active) {
  if (!menu) return;
  active = active && FOwner && FOwner->SkinnedPopups() && FOwner->Active();
  menu->OwnerDraw = active;
  for (int i = 0; i < menu->Items()->Count(); ++i) InitItem(menu->Items()->Items(i), active);
}

// Handlers are installed only on items that have neither handler, so an item with a user's own
// measure or draw handler keeps it. HandlersOwner makes sure that deactivation removes only the
// handlers this engine installed, and the recursion covers every submenu.
void TsSkinableMenus::InitItem(TMenuItem* item, bool active) {
  if (!item) return;
  if (active && !item->OnMeasureItem && !item->OnAdvancedDrawItem) {
    item->OnMeasureItem = [this](TObject* s, TCanvas* c, int& w, int& h) { sMeasureItem(s, c, w, h); };
    item->OnAdvancedDrawItem = [this](TObject* s, TCanvas* c, const TRect& r, TOwnerDrawState st) {
      sAdvancedDrawItem(s, c, r, st);
    };
    item->HandlersOwner = this;
  } else if (!active && item->HandlersOwner == this) {
    item->OnMeasureItem = nullptr;
    item->OnAdvancedDrawItem = nullptr;
    item->HandlersOwner = nullptr;
  }
  for (int i = 0; i < item->Count(); ++i) InitItem(item->Items(i), active);
}

void SkinPopupMenu(TsSkinManager* manager, TPopupMenu* menu) {
  if (manager && menu && manager->SkinnedPopups() && manager->Active()) SkinableMenus(manager)->HookPopupMenu(menu, true);
}

bool SkinOpeningMenu(TsSkinManager* manager, HMENU menu) {
  // Only menus of our own table: the handle is looked up, never followed.
  TMenuItem* parent = FindMenuItemOfHandle(menu);
  TPopupMenu* popup = parent ? parent->GetParentMenu() : nullptr;
  // A popup that is already owner-drawn is left alone, and the function returns false so the
  // caller knows nothing was changed.
  if (!popup || popup->OwnerDraw || !manager || !manager->SkinnedPopups() || !manager->Active()) return false;
  SkinableMenus(manager)->HookPopupMenu(popup, true);
  // The refresh makes the newly attached handlers take effect on the menu that is about to open.
  popup->RefreshOwnerDraw();
  return true;
}

// Other code then skins popups through acHooks without needing this engine.
void InstallMenuSkinning() { acHooks.SkinPopupMenu = SkinPopupMenu; }

bool TsSkinableMenus::IsSysMenuItem(TMenuItem* item) const {
  TPopupMenu* menu = item ? item->GetParentMenu() : nullptr;
  // A system menu is recognised by its parent menu's name starting with "acSysMenu" (rfind at
  // position 0 is a prefix test).
  return menu && menu->Name().rfind("acSysMenu", 0) == 0;
}

TFont* TsSkinableMenus::ItemFont(TMenuItem* item) {
  if (!FFontsMade) {
    // Made once: every measure and paint uses these.
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    LOGFONTW lf{};
    // If the system call fails, lf stays zeroed with an empty face name, so no handle is made and
    // FMenuFont keeps what it had.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) lf = ncm.lfMenuFont;
    // The font only describes the menu font; the handle made for it goes.
    if (const TFontHandle f(lf.lfFaceName[0] ? CreateFontIndirectW(&lf) : nullptr); f) FMenuFont.SetHandle(f.Get());
    FBoldFont.Assign(&FMenuFont);
    FBoldFont.SetStyle(TFontStyles{fsBold});
    FCaptionFont.Assign(&FMenuFont);
    FCaptionFont.SetStyle(TFontStyles{fsBold});
    FWebdings.SetName("Webdings");
    FWebdings.SetCharset(SYMBOL_CHARSET);
    FWebdings.SetSize(10);
    // Where the system has no such font it hands out another one, whose
    // letters would show instead of the symbols.
    if (HDC dc = GetDC(nullptr)) {
      HGDIOBJ old = SelectObject(dc, FWebdings.Handle());
      wchar_t face[LF_FACESIZE] = {};
      GetTextFaceW(dc, LF_FACESIZE, face);
      SelectObject(dc, old);
      ReleaseDC(nullptr, dc);
      // The comparison ignores case; if GetDC fails, FHaveWebdings is left unchanged.
      FHaveWebdings = _wcsicmp(face, L"Webdings") == 0;
    }
    FFontsMade = true;
  }
  // A null item gives the plain menu font, a caption-type item gives the bold caption font, and a
  // Default item gives the bold font.
  if (!item) return &FMenuFont;
  if (MenuItemType(item->Caption) == smCaption) return &FCaptionFont;
  return item->Default ? &FBoldFont : &FMenuFont;
}

// Every item reserves a 16x16 glyph, whether or not it has an image.
TPoint TsSkinableMenus::GlyphSize(TMenuItem*) const { return TPoint(16, 16); }

TPoint TsSkinableMenus::MeasureText(TMenuItem* item, HDC dc) {
  const TacMenuItemType type = MenuItemType(item->Caption);
  // Dividers measure (0,0), and their height comes only from MeasureMenuItem.
  if (type == smDivider) return TPoint();
  String text = type == smCaption ? item->Caption : item->Caption;
  // The shortcut follows a tab so that DT_EXPANDTABS measures both columns as one line.
  if (type == smNormal && !item->ShortCut.empty()) text += "\t" + item->ShortCut;
  TFont* font = ItemFont(item);
  HGDIOBJ old = SelectObject(dc, font->Handle());
  // With DT_WORDBREAK, a width of 1 makes DrawTextW break at every word and widen the box to the
  // widest word, so non-normal items measure as stacked words; normal items may be up to 800
  // pixels wide.
  RECT r{0, 0, type == smNormal ? 800 : 1, 0};
  // Empty text is measured as one space so that the item still gets a line's height.
  const std::wstring w = ToWide(text.empty() ? String(" ") : text);
  DrawTextW(dc, w.c_str(), int(w.size()), &r, DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS | DT_WORDBREAK);
  SelectObject(dc, old);
  return TPoint(r.right - r.left, r.bottom - r.top);
}

void TsSkinableMenus::sMeasureItem(TObject* sender, TCanvas* canvas, int& width, int& height) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item || !canvas) return;
  // The item type is kept in the member it, which sAdvancedDrawItem sets again before it
  // dispatches.
  it = MenuItemType(item->Caption);
  const TPoint text = MeasureText(item, canvas->Handle());
  TacItemMeasure m;
  m.TextWidth = text.X;
  m.TextHeight = text.Y;
  const TPoint glyph = GlyphSize(item);
  m.GlyphWidth = glyph.X;
  m.GlyphHeight = glyph.Y;
  const TPoint size = MeasureMenuItem(it, m, LayoutMetrics());
  width = size.X;
  height = size.Y;
  // The size is stored so that GetMenuInfo can size a menu picture when no window is known.
  FMeasured[item] = size;
}

TacMenuInfo* TsSkinableMenus::FindInfo(HMENU menu) {
  auto found = FCache.find(menu);
  return found == FCache.end() ? nullptr : &found->second;
}

// Pictures are keyed by the handle of the submenu the item sits in, not by the item itself.
TacMenuInfo* TsSkinableMenus::GetMenuInfo(TMenuItem* item, HWND wnd) {
  TMenuItem* parent = item ? item->Parent() : nullptr;
  if (!parent || !parent->Handle()) return nullptr;
  if (TacMenuInfo* info = FindInfo(parent->Handle())) {
    // A picture made before its window was known adopts the window on a later call.
    if (wnd && !info->Wnd) info->Wnd = wnd;
    return info;
  }
  int w = 0, h = 0;
  RECT wr{};
  if (wnd && GetWindowRect(wnd, &wr)) {
    w = wr.right - wr.left;
    h = wr.bottom - wr.top;
  } else {
    // No window: the measured items in one column, and the border.
    for (int i = 0; i < parent->Count(); ++i) {
      auto m = FMeasured.find(parent->Items(i));
      if (m == FMeasured.end() || !parent->Items(i)->Visible) continue;
      w = std::max(w, m->second.X);
      h += m->second.Y;
    }
    w += 2 * FBorderWidth;
    h += 2 * FBorderWidth;
  }
  return PrepareMenuBG(item, w, h, wnd);
}

TacMenuInfo* TsSkinableMenus::PrepareMenuBG(TMenuItem* item, int width, int height, HWND wnd) {
  TMenuItem* parent = item ? item->Parent() : nullptr;
  // Zero or negative sizes, a missing submenu handle or a skin without sections give null, and
  // nothing is cached.
  if (!parent || !parent->Handle() || width <= 0 || height <= 0 || !FOwner || FOwner->gd.empty()) return nullptr;
  TacMenuInfo info;
  info.FirstItem = parent->Handle();
  info.Wnd = wnd;
  // Without a window, the client area is assumed to start one border width in from each edge.
  info.ClientOffset = wnd ? ClientOffset(wnd) : TPoint(FBorderWidth, FBorderWidth);
  info.Bmp = CreateCacheBitmap(width, height);
  TacMenuBG bg;
  bg.GlyphWidth = GlyphSize(item).X;
  bg.RightAligned = wnd && (GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_RIGHT);
  bg.RightToLeft = info.RightToLeft = wnd && (GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  if (!FOwner->MenuSupport.IcoLineSkin.empty()) bg.IcoLineSection = FOwner->MenuSupport.IcoLineSkin;
  PaintMenuBackground(FOwner, PixelView(*info.Bmp), bg, LayoutMetrics());
  // ArOR is replaced on every new picture, so it holds the corners of the menu prepared last.
  ArOR = MenuCornerRects(FOwner, width, height);
  TacMenuInfo& stored = FCache[info.FirstItem] = std::move(info);
  if (wnd) DrawWndBorder(wnd, stored);
  return &stored;
}

// BorderDrawing keeps the function from re-entering itself while it sets the region or paints.
void TsSkinableMenus::DrawWndBorder(HWND wnd, TacMenuInfo& info) {
  if (!wnd || !IsWindow(wnd) || BorderDrawing) return;
  BorderDrawing = true;
  auto* adapter = dynamic_cast<TacMnuWnd*>(TacMainWnd::AdapterOf(wnd));
  // The region is set once per adapter; a window without an adapter gets it again on each call.
  if (!adapter || !adapter->RegionSet) {
    const std::vector<TRect> cuts = MenuCornerRects(FOwner, info.Bmp->Width(), info.Bmp->Height());
    // Without magenta corners the window keeps its plain rectangle.
    if (!cuts.empty()) {
      HRGN rgn = MakeCutRegion(Rect(0, 0, info.Bmp->Width(), info.Bmp->Height()), cuts);
      TRegionHandle refused;  // the window owns the region once set
      // When SetWindowRgn refuses the region, ownership stays here, and refused deletes it.
      if (!SetWindowRgn(wnd, rgn, FALSE)) refused.Reset(rgn);
    }
    if (adapter) adapter->RegionSet = true;
  }
  if (HDC dc = GetWindowDC(wnd)) {
    if (adapter) adapter->PaintFrame(dc);
    ReleaseDC(wnd, dc);
  }
  BorderDrawing = false;
}

void TsSkinableMenus::DrawDivider(TBitmap& work, const TRect& r) {
  const int index = FOwner->GetSkinIndex("MENUCAPTION");
  const TColor c = FOwner->IsValidSkinIndex(index) ? FOwner->gd[size_t(index)].Props[0].FontColor.Color : clGray;
  const int left = IconColumnWidth(16, LayoutMetrics()) + FMargin;
  // The divider is a one-pixel line across the middle of the item, starting past the icon column
  // plus the margin and ending a margin before the right edge.
  FillRect32(PixelView(work), Rect(left, r.Height() / 2, r.Width() - FMargin, r.Height() / 2 + 1), c, 255);
}

void TsSkinableMenus::DrawCaption(TBitmap& work, TMenuItem* item) {
  const int index = FOwner->GetSkinIndex("MENUCAPTION");
  if (FOwner->IsValidSkinIndex(index)) {
    TCacheInfo ci;
    // The MENUCAPTION section fills the whole item; without that section the background copy stays
    // and only the centred text is written.
    PaintSectionByIndex(index, "MENUCAPTION", ci, 0, Rect(0, 0, work.Width(), work.Height()), TPoint(),
                        PixelView(work), FOwner);
  }
  WriteItemText(work, MenuCaptionText(item->Caption), true, FOwner, 0, index,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, Rect(0, 0, work.Width(), work.Height()),
                ItemFont(item));
}

void TsSkinableMenus::DrawNormal(TBitmap& work, TMenuItem* item, TOwnerDrawState state, const TPixelView& bg,
                                 TPoint at, bool rtl) {
  // An item counts as hot only when it is both selected and enabled, so disabled items never get
  // the hot picture.
  const bool enabled = item->Enabled && !state.Contains(odDisabled) && !state.Contains(odGrayed);
  const bool hot = state.Contains(odSelected) && enabled;
  const int index = FOwner->GetSkinIndex("MENUITEM");
  TCacheInfo ci;
  // The section paints with the menu picture as its background source and the item's position in
  // it, so translucent parts show the right piece of the menu.
  ci.Bmp = bg;
  ci.X = at.X;
  ci.Y = at.Y;
  ci.Ready = true;
  const TPixelView view = PixelView(work);
  if (FOwner->IsValidSkinIndex(index))
    PaintSectionByIndex(index, "MENUITEM", ci, hot ? 1 : 0, view.Bounds(), TPoint(), view, FOwner);
  const TacMenuMetrics metrics = LayoutMetrics();
  // The check or radio glyph of the global section.
  int glyph = -1;
  if (item->Checked) {
    const int gi = FOwner->ConstData.IndexGLobalInfo;
    glyph = FOwner->GetMaskIndex(gi, "GLOBALINFO", item->RadioItem ? "RADIOCHECKED" : "CHECK");
    // A plain check falls back to BOXCHECKED when the skin has no CHECK mask; radio items have no
    // fallback and get no glyph.
    if (!item->RadioItem && !FOwner->IsValidImgIndex(glyph)) glyph = FOwner->GetMaskIndex(gi, "GLOBALINFO", "BOXCHECKED");
  }
  TPoint checkSize;
  if (FOwner->IsValidImgIndex(glyph)) {
    const TsMaskData& md = FOwner->ma[size_t(glyph)];
    checkSize = TPoint(ImageWidth(md), ImageHeight(md));
  }
  const TacItemLayout l = LayoutMenuItem(view.Width, view.Height, checkSize, GlyphSize(item).X, rtl, metrics);
  if (FOwner->IsValidImgIndex(glyph)) {
    TCacheInfo under;
    under.Bmp = view;
    under.Ready = true;
    DrawMaskImage(view, TPoint(l.Check.Left, l.Check.Top), hot ? 1 : 0, under, FOwner->ma[size_t(glyph)], 1);
  }
  // A colour item: a square of its colour where a check would go, framed in the text colour.
  if (item->Swatch != clNone && !item->Checked) {
    // A swatch is laid out as if its check were 12x12, and after the fill only a one-pixel frame
    // in the text colour is left around the colour.
    const TRect r = LayoutMenuItem(view.Width, view.Height, TPoint(12, 12), GlyphSize(item).X, rtl, metrics).Check;
    const TColor frame = FOwner->IsValidSkinIndex(index) ? FOwner->gd[size_t(index)].Props[hot ? 1 : 0].FontColor.Color
                                                         : clBlack;
    FillRect32(view, r, frame, 255);
    FillRect32(view, Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), item->Swatch, 255);
  }
  // A system command's symbol.
  const wchar_t symbol = IsSysMenuItem(item) && !item->Checked ? SysMenuSymbol(UINT(item->Tag)) : 0;
  if (symbol) {
    // The fonts are made here because FHaveWebdings is only valid once ItemFont has run.
    ItemFont(nullptr);  // the fonts exist
    const std::wstring text(1, FHaveWebdings ? symbol : SysMenuFallbackSymbol(symbol));
    WriteItemText(work, FromWide(text), enabled, FOwner, hot ? 1 : 0, index,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, Rect(4, 0, view.Width, view.Height),
                  FHaveWebdings ? &FWebdings : &FMenuFont);
  }
  // Caption (a part after a tab is a right-aligned second column), then the shortcut.
  String caption = item->Caption, column;
  const size_t tab = caption.find('\t');
  // For "Find\tF3" the caption becomes "Find" and the column "F3"; the text after the tab replaces
  // ShortCut in the right column.
  if (tab != String::npos) {
    column = caption.substr(tab + 1);
    caption = caption.substr(0, tab);
  }
  // A caption with '\r' in it stays multi-line because DT_SINGLELINE is left out.
  UINT flags = DT_VCENTER | DT_EXPANDTABS | (caption.find('\r') == String::npos ? DT_SINGLELINE : 0) |
               (rtl ? DT_RTLREADING : 0);
  // A leading '\b' is removed and the caption is right-aligned whatever FAlignment says.
  if (!caption.empty() && caption[0] == '\b') {
    caption.erase(0, 1);
    flags |= DT_RIGHT;
  } else {
    // In right-to-left menus, left and right alignment are swapped while centred text stays
    // centred.
    const TAlignment a = rtl && FAlignment != taCenter ? (FAlignment == taLeftJustify ? taRightJustify : taLeftJustify)
                                                       : FAlignment;
    flags |= DrawTextAlignment(a);
  }
  TFont* font = ItemFont(item);
  const int state01 = hot ? 1 : 0;
  WriteItemText(work, caption, enabled, FOwner, state01, index, flags, l.Text, font);
  const String right = !column.empty() ? column : item->ShortCut;
  if (!right.empty())
    WriteItemText(work, right, enabled, FOwner, state01, index,
                  (rtl ? DT_LEFT | DT_RTLREADING : DT_RIGHT) | DT_VCENTER | DT_SINGLELINE, l.ShortCut, font);
}

void TsSkinableMenus::sAdvancedDrawItem(TObject* sender, TCanvas* canvas, const TRect& rect, TOwnerDrawState state) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item || !canvas || rect.IsEmpty() || !FOwner) return;
  const HDC dc = canvas->Handle();
  HWND wnd = WindowFromDC(dc);
  // The DC's window is used only when it shows this item's submenu; otherwise the picture is sized
  // without a window.
  if (wnd && MenuOfWindow(wnd) != (item->Parent() ? item->Parent()->Handle() : nullptr)) wnd = nullptr;
  TacMenuInfo* info = GetMenuInfo(item, wnd);
  if (!info) return;
  it = MenuItemType(item->Caption);
  // The item's place in the picture.
  const TPoint at(rect.Left + info->ClientOffset.X, rect.Top + info->ClientOffset.Y);
  auto work = CreateCacheBitmap(rect.Width(), rect.Height());
  const TPixelView bg = PixelView(*info->Bmp);
  // The work bitmap starts as the part of the picture under the item, so every draw routine paints
  // over the real background.
  CopyRect32(PixelView(*work), 0, 0, bg, Rect(at.X, at.Y, at.X + rect.Width(), at.Y + rect.Height()));
  switch (it) {
    case smDivider:
      DrawDivider(*work, rect);
      break;
    case smCaption:
      DrawCaption(*work, item);
      break;
    default:
      DrawNormal(*work, item, state, bg, at, info->RightToLeft);
      break;
  }
  // The user's handler sees the skinned item before the disabled blend is applied.
  if (FOnDrawItem) FOnDrawItem(item, work.get(), it, state, rect);
  if (!item->Enabled && it == smNormal) {
    // 40 % of the background over the item.
    BlendBitmapRect(PixelView(*work), bg, 102, TPoint(), Rect(at.X, at.Y, at.X + rect.Width(), at.Y + rect.Height()));
  }
  BlitPicture(dc, rect, *work, TPoint());
}

// ---- popup windows

void TsSkinableMenus::MenuWindowCreated(HWND wnd) {
  // Adapters of closed popups go now: never from inside their own window procedure.
  FAdapters.erase(std::remove_if(FAdapters.begin(), FAdapters.end(), [](const auto& a) { return a->Destroyed; }),
                  FAdapters.end());
  // Nothing is attached when skinning is off, the window is null or it already has an adapter, and
  // a failed Attach leaves no entry.
  if (!FActive || !wnd || TacMainWnd::AdapterOf(wnd)) return;
  auto adapter = std::make_unique<TacMnuWnd>(wnd, this);
  if (adapter->Attach()) FAdapters.push_back(std::move(adapter));
}

void TsSkinableMenus::AdapterGone(TacMnuWnd*) {
  // Once no live adapter remains, every picture is dropped, and the next menu builds its own from
  // scratch.
  if (AdapterCount() == 0) ClearCache();
}

TacMnuWnd::TacMnuWnd(HWND wnd, TsSkinableMenus* engine)
    : TacScrollWnd(wnd, nullptr, engine->FOwner, "MAINMENU", true), FEngine(engine) {}

TacMenuInfo* TacMnuWnd::Info() {
  // The lookup uses the window's current menu, giving null when its picture has not been made yet.
  HMENU menu = MenuOfWindow(CtrlHandle);
  return menu ? FEngine->FindInfo(menu) : nullptr;
}

void TacMnuWnd::PaintFrame(HDC windowDC) {
  TacMenuInfo* info = Info();
  if (!info || !windowDC) return;
  HMENU menu = info->FirstItem;
  RECT wr{};
  GetWindowRect(CtrlHandle, &wr);
  const int saved = SaveDC(windowDC);
  // Items paint themselves; everything else comes from the picture.
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    RECT ir{};
    // GetMenuItemRect with a null window gives screen coordinates, and subtracting the window's
    // top-left moves them into window-DC coordinates.
    if (GetMenuItemRect(nullptr, menu, UINT(i), &ir))
      ExcludeClipRect(windowDC, ir.left - wr.left, ir.top - wr.top, ir.right - wr.left, ir.bottom - wr.top);
  }
  // Only the area outside the items is drawn, and RestoreDC removes the exclusions again.
  BlitPicture(windowDC, Rect(0, 0, info->Bmp->Width(), info->Bmp->Height()), *info->Bmp, TPoint());
  RestoreDC(windowDC, saved);
}

void TacMnuWnd::UpdateLayered(bool showing) {
  const uint8_t alpha = SkinManager ? SkinManager->MenuSupport.AlphaBlend : 255;
  const LONG_PTR ex = GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE);
  // Below 255 the window is made layered with that constant alpha; at 255 the style is removed
  // only when the window is not being shown, so a window just becoming visible keeps its state.
  if (alpha < 255) {
    if (!(ex & WS_EX_LAYERED)) SetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    SetLayeredWindowAttributes(CtrlHandle, 0, alpha, LWA_ALPHA);
  } else if ((ex & WS_EX_LAYERED) && !showing) {
    SetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE, ex & ~LONG_PTR(WS_EX_LAYERED));
  }
}

void TacMnuWnd::acWndProc(TMessage& m) {
  if (!SkinActive() || !FEngine->FActive) {
    TacMainWnd::acWndProc(m);
    return;
  }
  switch (m.Msg) {
    case WM_WINDOWPOSCHANGING:
      // Layering is set up before the window appears, so it is never shown opaque first.
      if (auto* pos = reinterpret_cast<WINDOWPOS*>(m.LParam); pos && (pos->flags & SWP_SHOWWINDOW))
        UpdateLayered(true);
      break;
    case WM_ERASEBKGND:
      // The client area takes its part of the picture from ClientOffset, and returning 1 reports
      // the background as erased.
      if (TacMenuInfo* info = Info(); info && m.WParam) {
        RECT cr{};
        GetClientRect(CtrlHandle, &cr);
        BlitPicture(HDC(m.WParam), Rect(0, 0, cr.right, cr.bottom), *info->Bmp, info->ClientOffset);
        m.Result = 1;
        return;
      }
      break;
    case WM_NCPAINT:
      // The system frame is drawn first and then covered by the skinned frame.
      CallPrevWndProc(m);
      if (TacMenuInfo* info = Info()) {
        if (HDC dc = GetWindowDC(CtrlHandle)) {
          PaintFrame(dc);
          ReleaseDC(CtrlHandle, dc);
        }
        UpdateLayered(false);
        (void)info;
      }
      return;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      // The system paints its own background and edge before the items:
      // ours goes over what lies outside them afterwards.
      CallPrevWndProc(m);
      if (TacMenuInfo* info = Info()) {
        if (!RegionSet) FEngine->DrawWndBorder(CtrlHandle, *info);
        // WM_PRINTCLIENT brings its own DC in wParam, which is not released here; the window DC
        // taken for WM_PAINT is released.
        HDC dc = m.Msg == WM_PRINTCLIENT ? HDC(m.WParam) : GetWindowDC(CtrlHandle);
        if (dc) PaintFrame(dc);
        if (dc && m.Msg == WM_PAINT) ReleaseDC(CtrlHandle, dc);
      }
      return;
    case WM_NCDESTROY:
    case WM_DESTROY: {
      // The adapter has to be gone before AdapterGone counts the live adapters.
      TacMainWnd::acWndProc(m);  // the previous procedure, then the adapter detaches
      FEngine->AdapterGone(this);
      return;
    }
    default:
      break;
  }
  TacMainWnd::acWndProc(m);
}

// ---- the gallery's demo menu

void BuildDemoMenu(TPopupMenu& menu) {
  TMenuItem* root = menu.Items();
  // Items are cleared first, so calling the function again rebuilds the menu instead of appending
  // to it.
  root->Clear();
  root->Add("-Skinned menu-");
  TMenuItem* open = root->Add("Open");
  open->ShortCut = "Ctrl+O";
  open->Default = true;
  root->Add("Save")->ShortCut = "Ctrl+S";
  TMenuItem* grid = root->Add("Show grid");
  grid->Checked = true;
  // The item toggles its own check on each click.
  grid->OnClick = [grid](TObject*) { grid->Checked = !grid->Checked; };
  root->Add("-");
  TMenuItem* sizes[3] = {root->Add("Small"), root->Add("Medium"), root->Add("Large")};
  for (TMenuItem* s : sizes) {
    s->RadioItem = true;
    // The array of three pointers is captured by copy, so the handler stays valid after this
    // function returns, and each click checks only the clicked size.
    s->OnClick = [sizes, s](TObject*) {
      for (TMenuItem* o : sizes) o->Checked = o == s;
    };
  }
  sizes[1]->Checked = true;
  root->Add("-");
  TMenuItem* more = root->Add("More");
  more->Add("Copy")->ShortCut = "Ctrl+C";
  more->Add("Paste")->ShortCut = "Ctrl+V";
  // The disabled item shows the 40 % background blend that sAdvancedDrawItem applies.
  root->Add("Disabled item")->Enabled = false;
}
