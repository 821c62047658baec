#include "frames/sSkinProvider.h"
#include "frames/acBorderForm.h"

#include "frames/acAnimation.h"
#include "frames/acCtrlAdapter.h"
#include "frames/acMinAnim.h"
#include "frames/acSBAnimation.h"
#include "frames/sSkinMenus.h"
#include "frames/sSysMenu.h"
#include "framework/Menus.h"
#include "controls/acFade.h"
#include "controls/acGlow.h"
#include "framework/WinUtils.h"
#include "paint/sMaskDraw.h"
#include "paint/sSkinPaint.h"
#include "paint/sSkinPaintWin.h"
#include "skin/sMessages.h"

#include <algorithm>
#include <utility>

#include <shellapi.h>

namespace {
TRect RectOf(const RECT& r) { return Rect(r.left, r.top, r.right, r.bottom); }
}  // namespace

HICON ProgramFileIcon(bool large) {
  // Read once: the shell's look-up touches the disk.
  static const std::pair<HICON, HICON> icons = [] {
    wchar_t path[MAX_PATH] = {};
    if (!GetModuleFileNameW(nullptr, path, MAX_PATH)) return std::pair<HICON, HICON>{};
    SHFILEINFOW small{}, big{};
    SHGetFileInfoW(path, 0, &small, sizeof(small), SHGFI_ICON | SHGFI_SMALLICON);
    SHGetFileInfoW(path, 0, &big, sizeof(big), SHGFI_ICON | SHGFI_LARGEICON);
    return std::pair{small.hIcon, big.hIcon};
  }();
  return large && icons.second ? icons.second : icons.first ? icons.first : icons.second;
}

// ---- desktop window manager

TacDwmApi& acDwm() {
  static TacDwmApi api = [] {
    TacDwmApi a;
    if (HMODULE lib = LoadLibraryW(L"dwmapi.dll")) {
      a.IsCompositionEnabled =
          reinterpret_cast<decltype(a.IsCompositionEnabled)>(reinterpret_cast<void*>(GetProcAddress(lib, "DwmIsCompositionEnabled")));
      a.SetWindowAttribute =
          reinterpret_cast<decltype(a.SetWindowAttribute)>(reinterpret_cast<void*>(GetProcAddress(lib, "DwmSetWindowAttribute")));
    }
    return a;
  }();
  return api;
}

bool acCompositionEnabled() {
  BOOL on = FALSE;
  auto& api = acDwm();
  return api.IsCompositionEnabled && SUCCEEDED(api.IsCompositionEnabled(&on)) && on;
}

// ---- life cycle

TsSkinProvider::TsSkinProvider(TComponent* owner) : TComponent(owner) {
  Init(dynamic_cast<TCustomForm*>(owner));
}

TsSkinProvider* TsSkinProvider::CreateRT(TCustomForm* form) {
  auto* p = new TsSkinProvider(form);
  p->RTInit = !p->RTEmpty;
  p->FRunTime = true;
  for (int i = 0; i < form->ComponentCount() && !p->RTEmpty; ++i)
    if (auto* bar = dynamic_cast<TsTitleBar*>(form->Components(i))) {
      p->SetTitleBar(bar);
      break;
    }
  return p;
}

TsTitleBar::TsTitleBar(TComponent* owner) : TComponent(owner) {
  if (TsSkinProvider* p = ProviderOf(dynamic_cast<TCustomForm*>(owner)); p && !p->TitleBar()) p->SetTitleBar(this);
}

void TsSkinProvider::SetTitleBar(TsTitleBar* value) {
  if (value == FTitleBar) return;
  if (FTitleBar) RemoveFreeNotification(FTitleBar);
  FTitleBar = value;
  if (FTitleBar) FreeNotification(FTitleBar);
  UpdateTitleBar();
}

void TsSkinProvider::UpdateTitleBar() {
  FLayout.HasTitleBar = FTitleBar != nullptr;
  if (!RTEmpty && FSkinData && Form && Form->HandleAllocated() && !Form->IsDestroying()) UpdateTitle();
}

void TsSkinProvider::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FTitleBar) {
    FTitleBar = nullptr;
    UpdateTitleBar();
  }
}

TacResizeMode TsSkinProvider::ResizeMode() const {
  return FResizeMode == TacResizeMode::rmBorder && acCompositionEnabled() ? TacResizeMode::rmStandard : FResizeMode;
}

void TsSkinProvider::Init(TCustomForm* form) {
  if (!form) throw EInvalidOperation("TsSkinProvider component may be used with forms only!");
  Form = form;
  // A second provider: a run-time one gives way, a designed one stays.
  for (int i = 0; i < form->ComponentCount(); ++i) {
    auto* other = dynamic_cast<TsSkinProvider*>(form->Components(i));
    if (!other || other == this || other->RTEmpty) continue;
    if (other->FRunTime) {
      other->Free();
      break;
    }
    RTEmpty = true;
    return;
  }
  FSkinData = std::make_unique<TsCommonData>(this, true);
  FSkinData->SetSkinSection("FORM");
  FSkinData->SetCOC(int(TControlKind::SkinProvider));
  FLinkId = Form->AttachWindowProc([this](TMessage& m) { NewWndProc(m); });
  RegisterSkinnedForm(Form);
  FormActive = Form->HandleAllocated() && GetActiveWindow() == Form->Handle();
}

TsSkinProvider::~TsSkinProvider() = default;

void TsSkinProvider::BeforeDestruction() {
  FBorderForm.reset();
  if (!RTEmpty && Form) {
    SetHotHT(0, false);
    HideButtonGlows();
    for (TacSBAnimation*& a : FAnims) FreeAnimation(a);
    if (FormTimer) std::exchange(FormTimer, nullptr)->Free();
    if (FLinkId) Form->DetachWindowProc(FLinkId);
    FLinkId = 0;
    UnregisterSkinnedForm(Form);
    if (!Form->IsDestroying() && Form->HandleAllocated()) {
      // The form goes on with the system's frame: its style bit, no region, a fresh frame.
      UpdateSysMenuStyle(false);
      SetWindowRgn(Form->Handle(), nullptr, TRUE);
      SetWindowPos(Form->Handle(), nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  TComponent::BeforeDestruction();
}

void TsSkinProvider::Loaded() {
  TComponent::Loaded();
  if (!RTEmpty && !RTInit && FSkinData && FSkinData->SkinManager() && Skinned()) LoadInit();
}

bool TsSkinProvider::Skinned() const { return !RTEmpty && FSkinData && FSkinData->Skinned(); }

void TsSkinProvider::LoadInit() {
  if (Form->HandleAllocated() && acCompositionEnabled() && acDwm().SetWindowAttribute) {
    BOOL off = FDrawNonClientArea;
    acDwm().SetWindowAttribute(Form->Handle(), 3 /* transitions force-disabled */, &off, sizeof(off));
  }
  PrepareForm();
  if (!Adapter) InitAdapter();
}

void TsSkinProvider::InitAdapter() {
  if (!Skinned() || (ComponentState() & csDesigning)) return;
  AdoptControls(nullptr);
}

void TsSkinProvider::AdoptControls(TWinControl* owner) {
  if (!Skinned() || !Form || Form->IsDestroying()) return;
  if (!Adapter) Adapter = std::make_unique<TacCtrlAdapter>(this);
  Adapter->AddAllItems(owner);
}

void TsSkinProvider::PrepareForm() {
  if (RTInit || RTEmpty || !Form || !Form->HandleAllocated()) return;
  TsSkinManager* sm = FSkinData->SkinManager();
  if (!sm || !sm->Active()) return;
  FSkinData->Loaded();
  if (!SystemMenu) SystemMenu = new TsSystemMenu(this);
  SystemMenu->Generate();
  UpdateSysMenuStyle(FDrawNonClientArea);
  FSkinData->UpdateIndexes();
  FillWnd();
  FLayout.UpdateIndexes();
  FLayout.InitButtonImages();
  RgnChanged = true;
  FSkinData->MarkStale(TStaleReason::Skin);
  if (!Form->IsLoading() && !Form->IsDestroying() && UseGlobalColor && !FSkinData->CustomColor())
    Form->SetColor(sm->GetGlobalColor());
}

void TsSkinProvider::SetDrawNonClientArea(bool value) {
  if (value == FDrawNonClientArea) return;
  FDrawNonClientArea = value;
  if (!Form->HandleAllocated()) return;
  UpdateSysMenuStyle(value && Skinned());
  if (!value) SetWindowRgn(Form->Handle(), nullptr, TRUE), FRegionSet = false, FAppliedRgn.clear();
  RgnChanged = true;
  FSkinData->MarkStale(TStaleReason::Content);
  SetWindowPos(Form->Handle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TsSkinProvider::UpdateSysMenuStyle(bool skinned) {
  if (!Form->HandleAllocated()) return;
  const HWND wnd = Form->Handle();
  const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
  if (skinned && FDrawNonClientArea) {
    if (style & WS_SYSMENU) {
      SetWindowLongPtrW(wnd, GWL_STYLE, style & ~LONG_PTR(WS_SYSMENU));
      FSysMenuRemoved = true;
    }
  } else if (FSysMenuRemoved || (!(style & WS_SYSMENU) && Form->BorderIcons().Contains(biSystemMenu))) {
    FSysMenuRemoved = false;
    SetWindowLongPtrW(wnd, GWL_STYLE, style | WS_SYSMENU);
    if (HICON icon = HICON(SendMessageW(wnd, WM_GETICON, ICON_SMALL, 0)))
      SendMessageW(wnd, WM_SETICON, ICON_SMALL, LPARAM(icon));
  }
}

HMENU TsSkinProvider::SystemMenuHandle() {
  if (!Form->HandleAllocated()) return nullptr;
  const HWND wnd = Form->Handle();
  if (HMENU menu = GetSystemMenu(wnd, FALSE)) return menu;
  const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
  if (!FSysMenuRemoved || (style & WS_SYSMENU)) return nullptr;
  // Lent without notifications: only the system's menu bookkeeping looks at it.
  SetWindowLongPtrW(wnd, GWL_STYLE, style | WS_SYSMENU);
  HMENU menu = GetSystemMenu(wnd, FALSE);
  SetWindowLongPtrW(wnd, GWL_STYLE, GetWindowLongPtrW(wnd, GWL_STYLE) & ~LONG_PTR(WS_SYSMENU));
  return menu;
}

// ---- metrics

TRect TsSkinProvider::WindowRectNow() const {
  RECT r{};
  GetWindowRect(Form->Handle(), &r);
  return RectOf(r);
}

// Offsets come from the real window and client rectangles (WM_NCCALCSIZE is the system's).
int TsSkinProvider::OffsetX() const {
  if (!Form->HandleAllocated()) return 0;
  POINT p{0, 0};
  ClientToScreen(Form->Handle(), &p);
  return p.x - WindowRectNow().Left;
}

int TsSkinProvider::OffsetY() const {
  if (!Form->HandleAllocated()) return 0;
  POINT p{0, 0};
  ClientToScreen(Form->Handle(), &p);
  return p.y - WindowRectNow().Top;
}

void TsSkinProvider::FillWnd() {
  TacFrameWindow& w = FLayout.Wnd;
  TsSkinManager* sm = FSkinData->SkinManager();
  FLayout.Skin = sm;
  FLayout.SkinSection = FSkinData->SkinSection();
  FLayout.TitleSkin = TitleSkin;
  FLayout.HasTitleBar = FTitleBar != nullptr;
  w.BorderStyle = TacBorderStyle(int(Form->BorderStyle()));
  const auto bi = Form->BorderIcons();
  w.BorderIcons = {bi.Contains(biSystemMenu), bi.Contains(biMinimize), bi.Contains(biMaximize), bi.Contains(biHelp)};
  w.DrawNonClientArea = FDrawNonClientArea;
  w.ShowAppIcon = ShowAppIcon;
  w.ShowMainCaption = AddedTitle.ShowMainCaption;
  w.AddedTextColor = AddedTitle.Text.empty() ? acclDefault : AddedTitle.Font.Color();
  w.TitleIconVisible = TitleIcon.Visible;
  w.TitleIconWidth = std::max(TitleIcon.Width, 0);
  w.TitleIconHeight = std::max(TitleIcon.Height, 0);
  w.GripMode = GripMode;
  w.CaptionAlignment = TacAlignment(int(CaptionAlignment));
  w.Active = FormActive;
  w.CustomColor = FSkinData->CustomColor();
  w.Color = ColorToRGB(Form->Color());
  w.IsMainForm = Application && Application->MainForm() == Form;
  w.MainFormOnTaskBar = Application && Application->MainFormOnTaskBar;
  w.HasConstraints = Form->Constraints.MinWidth || Form->Constraints.MinHeight || Form->Constraints.MaxWidth ||
                     Form->Constraints.MaxHeight;
  w.CxFrame = GetSystemMetrics(SM_CXFRAME);
  w.CyCaption = GetSystemMetrics(SM_CYCAPTION);
  w.CySmCaption = GetSystemMetrics(SM_CYSMCAPTION);
  // The title buttons as the layout sees them; their records stay with the layout.
  FLayout.UserButtons.resize(size_t(TitleButtons.Count()));
  for (int i = 0; i < TitleButtons.Count(); ++i) {
    TsTitleButton* t = TitleButtons.Items(i);
    TacUserButton& u = FLayout.UserButtons[size_t(i)];
    u.Enabled = t->Enabled;
    u.Visible = t->Visible();
    u.UseSkinData = t->UseSkinData;
    u.GlyphWidth = t->Glyph()->Empty() ? 0 : t->Glyph()->Width();
  }
  if (!Form->HandleAllocated()) return;
  const HWND wnd = Form->Handle();
  const TRect wr = WindowRectNow();
  w.Width = wr.Width();
  w.Height = wr.Height();
  POINT origin{0, 0};
  ClientToScreen(wnd, &origin);
  const int ox = origin.x - wr.Left, oy = origin.y - wr.Top;
  RECT cr{};
  GetClientRect(wnd, &cr);
  w.ClientRect = Rect(ox, oy, ox + cr.right, oy + cr.bottom);
  const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
  w.WsCaption = (style & WS_CAPTION) == WS_CAPTION;
  w.WsThickFrame = (style & WS_THICKFRAME) != 0;
  w.WsBorder = (style & WS_BORDER) != 0;
  w.FrameWidth = w.WsThickFrame ? GetSystemMetrics(SM_CXFRAME) : w.WsBorder ? GetSystemMetrics(SM_CXDLGFRAME) : 0;
  w.IsChild = (style & WS_CHILD) != 0 || Form->Parent();
  HMENU menu = SystemMenuHandle();
  w.HasSystemMenu = menu != nullptr;
  const UINT st = menu ? GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) : UINT(-1);
  w.ScClosePresent = st != UINT(-1);
  w.ScCloseDisabled = w.ScClosePresent && (st & (MF_DISABLED | MF_GRAYED));
  w.Minimized = IsIconic(wnd);
  w.Maximized = IsZoomed(wnd);
  w.RightToLeft = (GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0;
  // The caption measured with the caption font.
  if (!FCaptionFontSet) {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    // The font only describes the caption font; the handle made for it goes.
    if (HFONT font = CreateFontIndirectW(&ncm.lfCaptionFont)) {
      FCaptionFont.SetHandle(font);
      DeleteObject(font);
    }
    FCaptionFontSet = true;
  }
  // The added title, measured in its own font each time (its font may change).
  w.AddedTextWidth = int(SingleLineTextSize(AddedTitle.Font.Handle(), ToWide(AddedTitle.Text)).cx);
  const String caption = Form->Caption();
  if (caption == FMeasuredCaption) return;
  FMeasuredCaption = caption;
  const SIZE size = SingleLineTextSize(FCaptionFont.Handle(), ToWide(caption));
  w.CaptionTextWidth = int(size.cx);
  w.CaptionTextHeight = int(size.cy);
}

void TsSkinProvider::UpdateTitle() {
  if (RTEmpty || !FSkinData) return;
  FSkinData->MarkStale(TStaleReason::Text);
  if (Form && Form->HandleAllocated() && !Form->IsDestroying()) SendMessageW(Form->Handle(), WM_NCPAINT, 1, 0);
}

// ---- title buttons

void TsTitleButton::SetVisible(bool value) {
  if (FVisible == value) return;
  FVisible = value;
  FCollection->Changed();
}

int TsTitleButton::Index() const {
  for (int i = 0; i < FCollection->Count(); ++i)
    if (FCollection->Items(i) == this) return i;
  return -1;
}

TsCaptionButton* TsTitleButton::Data() {
  const int i = Index();
  auto& list = FCollection->Owner()->FLayout.UserButtons;
  return i >= 0 && size_t(i) < list.size() ? &list[size_t(i)].Data : nullptr;
}

TsTitleButton* TsTitleButtons::Add() {
  FItems.push_back(std::make_unique<TsTitleButton>(this));
  Changed();
  return FItems.back().get();
}

TsTitleButton* TsTitleButtons::Items(int index) const {
  return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

void TsTitleButtons::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  FItems.erase(FItems.begin() + index);
  Changed();
}

void TsTitleButtons::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  Changed();
}

void TsTitleButtons::Changed() {
  TsSkinProvider* p = FOwner;
  if (!p || p->RTEmpty || !p->SkinData()) return;
  // The records behind the hover and the press may have moved.
  p->FLayout.UserButtons.resize(size_t(Count()));
  if (p->FLayout.CurrentHT >= acHTUDBTN) p->FLayout.CurrentHT = 0;
  for (TacUserButton& u : p->FLayout.UserButtons) u.Data.State = 0;
  p->SkinData()->MarkStale(TStaleReason::Content);
  if (p->Form && p->Form->HandleAllocated() && !p->Form->IsDestroying())
    SendMessageW(p->Form->Handle(), WM_NCPAINT, 1, 0);
}

namespace {

// A title button's glyph centred on r, one pixel right and down while pressed.
void DrawTitleGlyph(const TPixelView& cache, const TRect& r, TBitmap& glyph, bool pressed) {
  const int w = glyph.Width(), h = glyph.Height();
  const int x0 = r.Left + (r.Width() - w) / 2 + (pressed ? 1 : 0);
  const int y0 = r.Top + (r.Height() - h) / 2 + (pressed ? 1 : 0);
  // A 32-bit glyph without any alpha was drawn by GDI: keyed like the others.
  bool alpha = false;
  if (glyph.PixelFormat() == TPixelFormat::pf32bit)
    for (int y = 0; y < h && !alpha; ++y)
      for (int x = 0; x < w && !alpha; ++x) alpha = (glyph.ScanLine(y)[x] >> 24) != 0;
  const uint32_t key = glyph.ScanLine(h - 1)[0] & 0xFFFFFF;
  for (int y = 0; y < h; ++y) {
    const int cy = y0 + y;
    if (cy < 0 || cy >= cache.Height) continue;
    const uint32_t* src = glyph.ScanLine(y);
    uint32_t* dst = cache.Bits + size_t(cy) * size_t(cache.Stride);
    for (int x = 0; x < w; ++x) {
      const int cx = x0 + x;
      if (cx < 0 || cx >= cache.Width) continue;
      const uint32_t sp = src[x];
      if (!alpha) {
        if ((sp & 0xFFFFFF) != key) dst[cx] = sp | 0xFF000000u;
        continue;
      }
      const uint32_t a = sp >> 24;
      if (a == 0) continue;
      const uint32_t dp = dst[cx];
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sc = (sp >> shift) & 255, dc = (dp >> shift) & 255;
        out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
      }
      dst[cx] = out;
    }
  }
}

}  // namespace

// ---- painting

TacFrameHooks TsSkinProvider::Hooks() {
  TacFrameHooks h;
  h.DrawCaptionText = [this](const TPixelView& picture, const TRect& rect, uint32_t flags, bool added) {
    if (added)
      RenderTextBlack(picture, rect, AddedTitle.Text, &AddedTitle.Font, flags);
    else if (AddedTitle.ShowMainCaption)
      RenderTextBlack(picture, rect, Form->Caption(), &FCaptionFont, flags);
  };
  h.DrawTitleIcon = [this](const TPixelView& picture, const TRect& r) {
    if (!TitleIcon.Glyph.Empty()) {
      DrawTitleGlyph(picture, r, TitleIcon.Glyph, false);
      return;
    }
    // The form's icon, the application's, the program file's, the system's.
    HICON icon = HICON(SendMessageW(Form->Handle(), WM_GETICON, ICON_SMALL, 0));
    if (!icon) icon = HICON(SendMessageW(Form->Handle(), WM_GETICON, ICON_BIG, 0));
    if (!icon && Application && Application->Handle())
      icon = HICON(SendMessageW(Application->Handle(), WM_GETICON, ICON_SMALL2, 0));
    if (!icon) {
      const int size = TitleIcon.Width > 0 && TitleIcon.Height > 0 ? std::max(TitleIcon.Width, TitleIcon.Height)
                                                                    : FLayout.CaptionHeight() - r.Top;
      icon = ProgramFileIcon(size > 16);
    }
    if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
    TBitmap& cache = *FSkinData->Cache();
    cache.Canvas()->Lock();
    DrawIconEx(cache.Canvas()->Handle(), r.Left, r.Top, icon, r.Width(), r.Height(), 0, nullptr, DI_NORMAL);
    cache.Canvas()->Unlock();
    GdiFlush();
  };
  h.DrawUserGlyph = [this](const TPixelView& cache, const TRect& r, int index, bool pressed) {
    TsTitleButton* t = TitleButtons.Items(index);
    if (!t || t->Glyph()->Empty()) return;
    DrawTitleGlyph(cache, r, *t->Glyph(), pressed);
  };
  h.PaintClient = [this](const TPixelView&, TPoint origin) {
    if (!Form->OnPaint) return;
    TBitmap& cache = *FSkinData->Cache();
    cache.Canvas()->Lock();
    PaintFormOnPaint(cache.Canvas()->Handle(), origin);
    cache.Canvas()->Unlock();
    GdiFlush();
  };
  return h;
}

bool TsSkinProvider::PaintFrameCache(bool* measured) {
  TsSkinManager* sm = FSkinData->SkinManager();
  if (!sm || !Skinned() || !Form->HandleAllocated()) return false;
  TBitmap& current = *FSkinData->Cache();
  if (!FSkinData->IsStale() && !FPainter.BGChanged && !current.Empty()) {
    // Every child's background request lands here: a current cache of an
    // unchanged window needs no new look at the window.
    RECT wr{}, cr{};
    GetWindowRect(Form->Handle(), &wr);
    GetClientRect(Form->Handle(), &cr);
    const TacFrameWindow& w = FLayout.Wnd;
    const TPoint size = FLayout.CacheSize();
    if (wr.right - wr.left == w.Width && wr.bottom - wr.top == w.Height && cr.right == w.ClientRect.Width() &&
        cr.bottom == w.ClientRect.Height() && current.Width() == size.X && current.Height() == size.Y)
      return true;
  }
  FillWnd();
  if (measured) *measured = true;
  const TPoint size = FLayout.CacheSize();
  if (size.X <= 0 || size.Y <= 0) return false;
  TBitmap& cache = *FSkinData->Cache();
  if (!FSkinData->IsStale() && !FPainter.BGChanged && cache.Width() == size.X && cache.Height() == size.Y) return true;
  if (cache.Width() != size.X || cache.Height() != size.Y) cache.SetSize(size.X, size.Y);
  FPainter.BGChanged = true;
  if (!FPainter.PaintFrameCache(FLayout, FSkinData->CacheView(), Hooks())) return false;
  FSkinData->MarkFresh();
  RgnChanged = true;
  FirstInitialized = true;
  return true;
}

void TsSkinProvider::HideButtonGlows() {
  for (TsCaptionButton* b : {&ButtonClose, &ButtonMax, &ButtonMin, &ButtonHelp}) HideGlow(b->GlowID);
}

void TsSkinProvider::PaintFormOnPaint(HDC dc, TPoint origin) {
  auto* canvas = dynamic_cast<TControlCanvas*>(Form->Canvas());
  if (!canvas || !Form->OnPaint) return;
  const int saved = SaveDC(dc);
  SetViewportOrgEx(dc, origin.X, origin.Y, nullptr);
  const TRect cr = Form->ClientRect();
  IntersectClipRect(dc, 0, 0, cr.Width(), cr.Height());
  canvas->PaintOn(dc, [this] { Form->OnPaint(Form); });
  RestoreDC(dc, saved);
}

void TsSkinProvider::PaintNonClient(HDC dc) {
  if (!FDrawNonClientArea || !Form->HandleAllocated()) return;
  bool measured = false;
  if (!PaintFrameCache(&measured)) return;
  if (RgnChanged) UpdateRegion(measured);
  if (dc) {
    CopyFrameToWindow(dc);
    return;
  }
  HDC wdc = GetWindowDC(Form->Handle());
  if (!wdc) return;
  CopyFrameToWindow(wdc);
  ReleaseDC(Form->Handle(), wdc);
}

// Four strips: the client area is never touched.
void TsSkinProvider::CopyFrameToWindow(HDC dc) {
  TBitmap& cache = *FSkinData->Cache();
  if (cache.Empty()) return;
  const int w = cache.Width(), h = cache.Height();
  const TRect c = FLayout.Wnd.ClientRect;
  const int top = std::clamp(int(c.Top), 0, h), left = std::clamp(int(c.Left), 0, w);
  const int right = std::clamp(w - int(c.Right), 0, w), bottom = std::clamp(h - int(c.Bottom), 0, h);
  const TRect strips[] = {Rect(0, 0, w, top), Rect(0, top, left, h), Rect(left, h - bottom, w - right, h),
                          Rect(w - right, top, w, h)};
  for (const TRect& s : strips) CopyCacheToWindowDC(nullptr, FSkinData.get(), s, s, dc, false);
}

// ---- region

namespace {
HRGN RegionOf(const TacFrameRegion& r) {
  HRGN rgn = CreateRectRgn(r.Bounds.Left, r.Bounds.Top, r.Bounds.Right, r.Bounds.Bottom);
  for (const TRect& c : r.Cuts) {
    HRGN cut = CreateRectRgn(c.Left, c.Top, c.Right, c.Bottom);
    CombineRgn(rgn, rgn, cut, RGN_DIFF);
    DeleteObject(cut);
  }
  return rgn;
}
}  // namespace

HRGN TsSkinProvider::MakeFrameRegion() {
  FillWnd();
  const TacFrameRegion r = ::MakeFrameRegion(FLayout);
  FArOR = r.Cuts;
  return r.Remove || r.Keep ? nullptr : RegionOf(r);
}

void TsSkinProvider::UpdateRegion(bool measured) {
  RgnChanged = false;
  FPainter.RgnChanged = false;
  const HWND wnd = Form->Handle();
  if (!measured) FillWnd();
  TacFrameRegion r = ::MakeFrameRegion(FLayout);
  if (r.Keep) return;
  if (FBorderForm) {
    // The border window shows the frame: the form keeps only its client area.
    r = TacFrameRegion();
    r.Remove = false;
    r.Bounds = FLayout.Wnd.ClientRect;
  }
  FArOR = r.Cuts;
  if (r.Remove) {
    if (FRegionSet) SetWindowRgn(wnd, nullptr, TRUE), ++FRegionApplies;
    FRegionSet = false;
    FAppliedRgn.clear();
    return;
  }
  // A plain rectangle is applied too: on a composited desktop a region
  // keeps the system's own frame and shadow away from a window painting its own.
  std::vector<TRect> key = r.Cuts;
  key.push_back(r.Bounds);
  // Applied only when it changes: a new region repaints the whole window.
  if (FRegionSet && key == FAppliedRgn) return;
  FAppliedRgn = key;
  FRegionSet = true;
  ++FRegionApplies;
  SetWindowRgn(wnd, RegionOf(r), FALSE);
}

// ---- window procedure

void TsSkinProvider::CallOld(TMessage& m) {
  if (FLinkId) Form->CallPreviousWindowProc(FLinkId, m);
}

void TsSkinProvider::CallOldHidden(TMessage& m) {
  const HWND wnd = Form->Handle();
  // With redraw off the system's default handling paints no caption of its own.
  const bool hide = FDrawNonClientArea && IsWindowVisible(wnd);
  if (hide) SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
  try {
    CallOld(m);
  } catch (...) {
    if (hide && IsWindow(wnd)) SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
    throw;
  }
  if (hide && IsWindow(wnd)) SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
}

void TsSkinProvider::SendFrameRepaint() {
  if (Form->HandleAllocated()) SendMessageW(Form->Handle(), WM_NCPAINT, 1, 0);
}

// Codes the provider leaves go on to the form's own handling.
class TsSkinProvider::TCommands : public TSkinCommandTarget {
public:
  explicit TCommands(TsSkinProvider& p) : P(p), Link(p.FSkinData.get()) {}

protected:
  bool OnIsSkinned(TMessage& m) override { return Answer(m, 1); }
  void* SkinProvider() override { return &P; }
  void* SkinManagerAddress() override { return Link->SkinManager(); }
  TsCommonData* SkinLink() override { return Link; }
  bool OnGetOffset(TMessage& m) override { return Answer(m, MAKELONG(WORD(P.OffsetX()), WORD(P.OffsetY()))); }
  bool OnBGChanged(TMessage&) override {
    Link->MarkStale(TStaleReason::Parent);
    return true;
  }
  bool OnGetColor(TMessage& m) override {
    return Answer(m, LRESULT(P.Skinned() ? P.FLayout.FormColor() : ColorToRGB(P.Form->Color())));
  }
  bool OnMouseLeave(TMessage&) override {
    P.SetHotHT(-1);
    return true;
  }
  bool OnSkinState(TMessage& m) override { return ::HandleSkinCommand(m, Link); }
  bool OnGetBackground(TMessage& m, TBGRequest* req) override;
  bool OnSkinLoaded(TMessage& m) override;
  bool OnSkinRemoved(TMessage& m) override;
  bool OnRefresh(TMessage& m) override;
  bool OnControlAdded(TMessage&, TWinControl* control) override {
    if (!P.Form->IsLoading()) P.AdoptControls(control);
    return true;
  }
  bool OnSetUpdating(TMessage& m) override {
    Link->SetUpdating(m.WParamLo() == 1);
    if (Link->Updating()) Link->MarkStale(TStaleReason::Updating);
    return true;
  }
  // Only the frame's own updating: the cache is rebuilt for the asker on request.
  bool OnIsUpdating(TMessage& m) override { return Answer(m, Link->Updating() ? 1 : 0); }
  bool OnParentReady(TMessage&) override {
    if (Link->Updating()) {
      Link->SetUpdating(false);
      P.SendFrameRepaint();
    }
    return true;
  }
  bool OnTitleChanged(TMessage& m) override {
    if (m.LParam == 1) Link->MarkStale(TStaleReason::Text);
    P.SendFrameRepaint();
    return true;
  }

private:
  bool Ours(const TMessage& m) const {
    TsSkinManager* sm = Link->SkinManager();
    return sm && m.LParam == LPARAM(sm);
  }

  TsSkinProvider& P;
  TsCommonData* const Link;
};

bool TsSkinProvider::TCommands::OnGetBackground(TMessage& m, TBGRequest* p) {
  m.Result = 0;
  if (!p) return true;
  TBGRequest& req = *p;
  if (!P.Skinned() || !P.FDrawNonClientArea || !P.PaintFrameCache()) {
    req.Kind = bgColor;
    req.Color = P.Skinned() ? Link->GetControlColor(0) : ColorToRGB(P.Form->Color());
    if (req.DrawNow && req.TargetDC) FillDC(req.TargetDC, req.R, req.Color);
    return true;
  }
  // The asker's origin in the client is (OffsetX, OffsetY) further in the whole-window cache.
  req.Offset.X += P.OffsetX();
  req.Offset.Y += P.OffsetY();
  req.Kind = bgBitmap;
  if (req.DrawNow) {
    if (req.TargetDC)
      CopyCacheToDC(nullptr, Link, OffsetRect(req.R, req.Offset.X - req.R.Left, req.Offset.Y - req.R.Top), req.R,
                    req.TargetDC, false);
  } else {
    req.Bmp = Link->Cache();
  }
  return true;
}

bool TsSkinProvider::TCommands::OnSkinLoaded(TMessage& m) {
  if (!Ours(m)) return false;
  ::HandleSkinCommand(m, Link);
  P.PrepareForm();
  Link->MarkStale(TStaleReason::Skin);
  P.RgnChanged = true;
  if (P.Form->HandleAllocated()) {
    P.UpdateExBorders(true);
    P.SendFrameRepaint();
    RedrawWindow(P.Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  P.AdoptControls(nullptr);
  return true;
}

bool TsSkinProvider::TCommands::OnSkinRemoved(TMessage& m) {
  if (!Ours(m)) return false;
  P.HideButtonGlows();
  P.FBorderForm.reset();
  ::HandleSkinCommand(m, Link);
  // Every adopted window gets its procedure, theme and colours back.
  P.Adapter.reset();
  TacCtrlAdapter::RestoreLabels(P.Form);
  P.UpdateSysMenuStyle(false);
  if (P.Form->HandleAllocated()) {
    SetWindowRgn(P.Form->Handle(), nullptr, TRUE);
    P.FRegionSet = false;
    P.FAppliedRgn.clear();
    if (P.UseGlobalColor && !Link->CustomColor()) P.Form->SetColor(clBtnFace);
    SetWindowPos(P.Form->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Link->DropCache();
  return true;
}

bool TsSkinProvider::TCommands::OnRefresh(TMessage& m) {
  if (!Ours(m)) return false;
  // A removed skin left the link updating, and every child waits while
  // it is: the repaint ends that, also for a form not shown now.
  Link->SetUpdating(false);
  P.RgnChanged = true;
  Link->MarkStale(TStaleReason::Skin);
  if (P.UseGlobalColor && !Link->CustomColor() && !P.Form->IsLoading()) P.Form->SetColor(Link->SkinManager()->GetGlobalColor());
  P.AdoptControls(nullptr);
  if (P.Form->HandleAllocated() && IsWindowVisible(P.Form->Handle()))
    RedrawWindow(P.Form->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  P.UpdateExBorders(true);
  if (P.Adapter) P.Adapter->WndProc(m);
  return true;
}

bool TsSkinProvider::HandleSkinCommand(TMessage& m) { return TCommands(*this).DispatchSkinCommand(m); }

void TsSkinProvider::NewWndProc(TMessage& m) {
  if (RTEmpty || !FSkinData) {
    CallOld(m);
    return;
  }
  if (m.Msg == SM_SKINCMD) {
    if (!HandleSkinCommand(m)) CallOld(m);
    return;
  }
  if (RTInit && (m.Msg == WM_NCHITTEST || m.Msg == WM_NCPAINT || (m.Msg == CM_VISIBLECHANGED && m.WParam))) {
    RTInit = false;
    LoadInit();
  }
  if (m.Msg == WM_NCDESTROY) {
    FLinkId = 0;  // the framework drops the link with the window
  }
  if (Form->IsDestroying() || IsDestroying() || !Skinned() || !Form->HandleAllocated()) {
    CallOld(m);
    return;
  }
  switch (m.Msg) {
    case WM_NCCREATE:
      CallOld(m);
      PrepareForm();
      return;
    case WM_NCPAINT:
      if (!SystemMenu) PrepareForm();
      if (!FDrawNonClientArea) break;
      PaintNonClient();
      UpdateExBorders(true);
      m.Result = 0;
      return;
    case WM_NCACTIVATE:
      if (!FDrawNonClientArea) break;
      Activate(m);
      return;
    case WM_SETTEXT:
      CallOldHidden(m);
      FPainter.DropGlows();
      FSkinData->MarkStale(TStaleReason::Text);
      SendFrameRepaint();
      return;
    case WM_SETICON:
      CallOldHidden(m);
      FSkinData->MarkStale(TStaleReason::Content);
      SendFrameRepaint();
      return;
    case WM_ACTIVATE:
      CallOld(m);
      if (LOWORD(m.WParam) != WA_INACTIVE && SystemMenu) SystemMenu->UpdateItems(false);
      return;
    case WM_SIZE:
      Resized(m);
      return;
    case WM_WINDOWPOSCHANGING:
      WindowPosChanging(m);
      CallOld(m);
      // Minimised by other means than the minimise command.
      if (const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.LParam); pos && Form->HandleAllocated())
        MinAnimPosChanging(this, *pos);
      return;
    case WM_WINDOWPOSCHANGED:
      CallOld(m);
      UpdateExBorders(false);
      return;
    case WM_GETMINMAXINFO:
      MinMaxInfo(m);
      CallOld(m);
      return;
    case WM_ERASEBKGND:
      if (!DrawClientArea || !Form->Showing()) break;
      if (FInBeginPaint) {
        m.Result = 1;  // the paint that asked copies the same background next
        return;
      }
      EraseClient(m);
      return;
    case WM_PAINT:
      if (!DrawClientArea || !Form->Showing()) break;
      {
        PAINTSTRUCT ps;
        HDC dc = HDC(m.WParam);
        if (!dc) {
          FInBeginPaint = true;
          dc = BeginPaint(Form->Handle(), &ps);
          FInBeginPaint = false;
        }
        PaintClient(dc);
        if (!m.WParam) EndPaint(Form->Handle(), &ps);
      }
      m.Result = 0;
      return;
    case WM_SETREDRAW:
      LockCount = m.WParam ? std::max(0, LockCount - 1) : LockCount + 1;
      break;
    case CM_ENABLEDCHANGED:
      CallOld(m);
      FSkinData->MarkStale(TStaleReason::State);
      SendFrameRepaint();
      return;
    case CM_VISIBLECHANGED:
      CallOld(m);
      if (!m.WParam) FSkinData->DropCache();
      return;
    case WM_PRINT:
      if (!FDrawNonClientArea || Form->IsLoading() || !PaintFrameCache()) break;
      {
        // The frame from the cache, then the client as it paints itself, moved and clipped.
        HDC dc = HDC(m.WParam);
        if (m.LParam & PRF_NONCLIENT) CopyFrameToWindow(dc);
        if (m.LParam & PRF_CLIENT) {
          const int saved = SaveDC(dc);
          POINT org{};
          GetViewportOrgEx(dc, &org);
          SetViewportOrgEx(dc, org.x + OffsetX(), org.y + OffsetY(), nullptr);
          const TRect cr = Form->ClientRect();
          IntersectClipRect(dc, 0, 0, cr.Width(), cr.Height());
          PaintClient(dc);
          if (m.LParam & PRF_CHILDREN)
            for (HWND c = GetWindow(Form->Handle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
              if (!IsWindowVisible(c)) continue;
              RECT r{};
              GetWindowRect(c, &r);
              MapWindowPoints(nullptr, Form->Handle(), reinterpret_cast<POINT*>(&r), 2);
              const int inner = SaveDC(dc);
              SetViewportOrgEx(dc, org.x + OffsetX() + r.left, org.y + OffsetY() + r.top, nullptr);
              SendMessageW(c, WM_PRINT, m.WParam, m.LParam & ~LPARAM(PRF_CHECKVISIBLE));
              RestoreDC(dc, inner);
            }
          RestoreDC(dc, saved);
        }
      }
      m.Result = 0;
      return;
    case WM_PRINTCLIENT:
      m.Result = 0;
      return;
    case WM_QUERYENDSESSION:
      // Fades end before the session does; the wait is bounded.
      acFadeStop = true;
      if (!Application || !Application->Terminated()) WaitForButtonFades(500);
      CallOld(m);
      if (!m.Result) acFadeStop = false;  // refused here: the session goes on
      return;
    case WM_ENDSESSION:
      if (!m.WParam) acFadeStop = false;  // cancelled elsewhere: fades play again
      CallOld(m);
      return;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_CONTEXTMENU:
    case WM_INITMENUPOPUP:
      if (MenuMessage(m)) return;
      break;
    // Standard controls are adopted when the form shows and as children come;
    // the show animation then plays, a hide animation starts before the form goes.
    case CM_SHOWINGCHANGED:
      if (Form->Showing()) AdoptControls(nullptr);
      if (!AnimateShowingChange(this, [&] { CallOld(m); })) CallOld(m);
      return;
    case CM_CONTROLLISTCHANGE:
      CallOld(m);
      if (auto* w = dynamic_cast<TWinControl*>(reinterpret_cast<TControl*>(m.WParam)); w && Adapter) {
        if (m.LParam)
          Adapter->AddNewItem(w);
        else
          Adapter->RemoveItem(Adapter->IndexOf(w));  // its window gets its own procedure back
      }
      return;
    case WM_PARENTNOTIFY:
      CallOld(m);
      if (LOWORD(m.WParam) == WM_CREATE && !Form->IsLoading()) AdoptControls(nullptr);
      return;
    case WM_QUERYREGIONCHANGE:  // a skinned form accepts region changes
    case WM_QUERYREGIONCHANGE_OLD:
      m.Result = 0;
      return;
    default:
      if (HandleMouse(m)) return;
      break;
  }
  CallOld(m);
}

// ---- extended borders

bool TsSkinProvider::WantsExBorders() const {
  TsSkinManager* sm = FSkinData ? FSkinData->SkinManager() : nullptr;
  if (!sm || !sm->ExtendedBordersInEffect() || !Skinned() || !FDrawNonClientArea || !AllowExtBorders) return false;
  if (!Form || Form->IsDestroying() || IsDestroying() || !Form->HandleAllocated() || Form->Parent()) return false;
  if (Form->BorderStyle() == TFormBorderStyle::bsNone) return false;
  const HWND wnd = Form->Handle();
  if (GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CHILD) return false;
  return IsWindowVisible(wnd) && !IsIconic(wnd) && !IsZoomed(wnd);
}

void TsSkinProvider::UpdateExBorders(bool redraw) {
  // A border holding the old look belongs to the skin change (the frozen
  // form even looks hidden) until the fade or the release.
  if (FInExBorders || (FBorderForm && FBorderForm->HasCover())) return;
  TFlagScope inBorders(FInExBorders);
  if (!WantsExBorders()) {
    if (!FBorderForm) return;
    FBorderForm.reset();
    // The form's own frame comes back.
    RgnChanged = true;
    if (Form->HandleAllocated() && !Form->IsDestroying()) {
      UpdateRegion();
      if (IsWindowVisible(Form->Handle())) SendFrameRepaint();
    }
    return;
  }
  if (!FBorderForm) {
    FBorderForm = std::make_unique<TacBorderForm>(this);
    SetHotHT(0, false);
    UpdateRegion();
    redraw = true;
  }
  FBorderForm->UpdateExBordersPos(redraw, 255);
}

HWND TsSkinProvider::ExOwnerHandle() const { return Form && Form->HandleAllocated() ? Form->Handle() : nullptr; }

TsSkinManager* TsSkinProvider::ExSkinManager() const { return FSkinData ? FSkinData->SkinManager() : nullptr; }

bool TsSkinProvider::ExCanShow() const {
  return Form && !Form->IsDestroying() && !IsDestroying() && Skinned() && FDrawNonClientArea;
}

const TacFrameLayout& TsSkinProvider::ExMeasure() {
  FillWnd();
  return FLayout;
}

uint8_t TsSkinProvider::ExAlpha(uint8_t blend) const {
  return Form && Form->AlphaBlend() ? Form->AlphaBlendValue() : blend;
}

bool TsSkinProvider::PlayExBorderFade(int time, TacAnimType mode, uint8_t blend) {
  if (!FBorderForm || !FBorderForm->HasCover()) return false;
  if (!WantsExBorders()) {
    // The new skin takes no border: the plain fade shows the form's own frame.
    FBorderForm->ReleaseCover();
    UpdateExBorders(true);
    return false;
  }
  std::unique_ptr<TacBorderForm> old = std::move(FBorderForm);
  FBorderForm = std::make_unique<TacBorderForm>(this);
  TacBorderForm::CrossFade(*old, *FBorderForm, time, mode, blend);
  old.reset();
  RgnChanged = true;
  UpdateRegion();
  UpdateExBorders(true);
  return true;
}

bool TsSkinProvider::TakeBorderHitCode(TMessage& m) {
  if (!FBorderForm || !FBorderForm->Forwarding() || InSendMessage()) return false;
  const int code = FBorderForm->HitTestScreen(TPoint(short(LOWORD(m.LParam)), short(HIWORD(m.LParam))));
  m.WParam = WPARAM(code < 0 ? HTNOWHERE : code);
  return true;
}

// ---- skinned popup menus

bool TsSkinProvider::MenuMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      // Our own owner-drawn menu items, found by menu and command; a control's items pass on.
      return DispatchMenuMessage(m.Msg, m.WParam, m.LParam, m.Result);
    case WM_CONTEXTMENU:
      SkinPopupMenu(SkinData()->SkinManager(), Form->PopupMenu());
      return false;
    case WM_INITMENUPOPUP:
      // A menu of ours that nobody skinned before showing it (the system then measures it).
      CallOld(m);
      SkinOpeningMenu(SkinData()->SkinManager(), HMENU(m.WParam));
      return true;
    default:
      return false;
  }
}

void TsSkinProvider::Activate(TMessage& m) {
  if (!SystemMenu) PrepareForm();
  const bool active = m.WParam != 0;
  const TsGeneralData* gd = FSkinData->Section();
  if (active != FormActive || (gd && gd->States > 1)) FSkinData->MarkStale(TStaleReason::State);
  FormActive = active;
  // The system must not draw its caption: lParam -1 asks it to leave the frame alone.
  TMessage d = m;
  d.LParam = -1;
  CallOld(d);
  m.Result = d.Result;
  if (!active) SetHotHT(0, false);
  SendFrameRepaint();
}

// The client part of the whole-window cache, or the form colour without one.
void TsSkinProvider::CopyClientBackground(HDC dc) {
  const TRect cr = Form->ClientRect();
  if (PaintFrameCache() && !FSkinData->Cache()->Empty()) {
    CopyCacheToDC(nullptr, FSkinData.get(), OffsetRect(cr, OffsetX(), OffsetY()), cr, dc, false);
  } else {
    FillDC(dc, cr, FLayout.FormColor());
  }
}

void TsSkinProvider::PaintClient(HDC dc) {
  CopyClientBackground(dc);
  // Then what lies on the background: graphic controls and the form's own painting.
  Form->PaintControls(dc, nullptr);
  if (Form->OnPaint) {
    auto* canvas = dynamic_cast<TControlCanvas*>(Form->Canvas());
    if (canvas) canvas->PaintOn(dc, [this] { Form->OnPaint(Form); });
  }
}

void TsSkinProvider::EraseClient(TMessage& m) {
  CopyClientBackground(HDC(m.WParam));
  m.Result = 1;
}

void TsSkinProvider::Resized(TMessage& m) {
  CallOld(m);
  FPainter.DropGlows();
  const TRect wr = WindowRectNow();
  TBitmap& cache = *FSkinData->Cache();
  if (cache.Width() != wr.Width() || cache.Height() != wr.Height() || m.WParam == SIZE_MAXIMIZED ||
      m.WParam == SIZE_RESTORED) {
    FSkinData->MarkStale(TStaleReason::Size);
    RgnChanged = true;
    if (Form->Showing() && IsWindowVisible(Form->Handle())) {
      // The size change itself brings the frame paint; the client follows the new cache.
      RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
      TMessage bg = MakeSkinCommand(SKC_BGCHANGED);
      BroadcastToControls(Form, bg);
    }
  }
  FLastClientRect = Form->ClientRect();
}

void TsSkinProvider::SnapTo(WINDOWPOS& pos) {
  const HWND wnd = Form->Handle();
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST), &mi);
  const RECT area = Form->FormStyle() == TFormStyle::fsStayOnTop ? mi.rcMonitor : mi.rcWork;
  const TRect wr = WindowRectNow();
  const int w = wr.Width(), h = wr.Height(), b = SnapBuffer;
  auto snap = [b](int& p, int edge, int size) {
    if (std::abs(p + size - edge) < b) p = edge - size;
  };
  snap(pos.x, area.right, w);
  snap(pos.y, area.bottom, h);
  snap(pos.x, area.left, 0);
  snap(pos.y, area.top, 0);
}

void TsSkinProvider::WindowPosChanging(TMessage& m) {
  auto* pos = reinterpret_cast<WINDOWPOS*>(m.LParam);
  if (!pos || !ScreenSnap || Form->IsLoading() || IsZoomed(Form->Handle()) || (pos->flags & SWP_NOMOVE) ||
      (pos->x == 0 && pos->y == 0) || !Form->Showing())
    return;
  SnapTo(*pos);
}

void TsSkinProvider::MinMaxInfo(TMessage& m) {
  auto* mmi = reinterpret_cast<MINMAXINFO*>(m.LParam);
  if (!mmi || !FDrawNonClientArea || Form->BorderStyle() == TFormBorderStyle::bsNone || Form->Parent()) return;
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(MonitorFromWindow(Form->Handle(), MONITOR_DEFAULTTONEAREST), &mi);
  const RECT area = Form->FormStyle() == TFormStyle::fsStayOnTop ? mi.rcMonitor : mi.rcWork;
  const int a = FLayout.FrameWidth();
  mmi->ptMaxPosition = {area.left - mi.rcMonitor.left - a, area.top - mi.rcMonitor.top - a};
  mmi->ptMaxSize = {area.right - area.left + 2 * a, area.bottom - area.top + 2 * a};
}

// ---- automatic provider

namespace {

bool ExcludedClass(const String& name) { return name == "TApplication" || name == "TfcPopup"; }

// A form whose window is being made and not yet bound to it.
bool FormBeingCreated() {
  for (int i = Screen->FormCount() - 1; i >= 0; --i) {
    TCustomForm* form = Screen->Forms(i);
    if (form && !form->IsDestroying() && !form->HandleAllocated() && form->ControlState.Contains(csCreating))
      return true;
  }
  return false;
}

void AutoSkinForm(TsSkinManager* manager, HWND wnd) {
  if (!manager || !Screen || !wnd || !IsWindow(wnd)) return;
  const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
  if ((style & WS_POPUP) && !(style & WS_BORDER)) return;
  // A window still being created that no form is making is not a form:
  // it is not probed before its own procedure has seen its first message.
  const bool creating = !FindControl(wnd);
  if (creating && !FormBeingCreated()) return;
  if (IsSkinAware(wnd)) return;  // also binds a form's new window to it
  for (int i = Screen->FormCount() - 1; i >= 0; --i) {
    TCustomForm* form = Screen->Forms(i);
    if (!form || form->IsDestroying() || !form->HandleAllocated() || form->Handle() != wnd) continue;
    if ((form->Tag & -98) == -98) return;
    if (creating && Application && form == Application->MainForm()) return;
    if (form->IsLoading()) return;
    if (ExcludedClass(form->ClassName())) return;
    if (!manager->SkinningRules().Contains(srStdForms)) return;
    for (int c = 0; c < form->ComponentCount(); ++c)
      if (dynamic_cast<TsSkinProvider*>(form->Components(c))) return;
    TsSkinProvider* p = TsSkinProvider::CreateRT(form);
    p->UseGlobalColor = false;
    p->MakeSkinMenu = false;
    if (creating) return;  // nothing shown yet; its first paints are skinned
    if (acCompositionEnabled()) {
      RedrawWindow(wnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
      SendMessageW(wnd, WM_NCPAINT, 1, 0);
    } else {
      UpdateWindow(wnd);
      RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
    }
    return;
  }
}

}  // namespace

void InstallFormSkinning() {
  acHooks.AutoSkinForm = AutoSkinForm;
  acHooks.AfterFormAnimation = [](HWND wnd, TacAnimEvent animType) {
    if (auto* form = dynamic_cast<TCustomForm*>(FindControl(wnd)))
      if (TsSkinProvider* p = ProviderOf(form); p && p->OnAfterAnimation) p->OnAfterAnimation(p, animType);
  };
  acHooks.AnimateApplication = MinAnimApplication;
  acHooks.BorderCover = [](HWND wnd, TacBorderStep step) {
    TsSkinProvider* p = ProviderOf(dynamic_cast<TCustomForm*>(FindControl(wnd)));
    TacBorderForm* b = p ? p->BorderForm() : nullptr;
    if (!b) return false;
    switch (step) {
      case TacBorderStep::Capture:
        return b->CaptureCover();
      case TacBorderStep::ShowCaptured:
        b->ShowCover(p->Form->AlphaBlend() ? p->Form->AlphaBlendValue() : 255);
        return b->HasCover();
      case TacBorderStep::Release:
        if (!b->HasCover()) return false;
        b->ReleaseCover();
        return true;
    }
    return false;
  };
  acHooks.BorderSkinFade = [](HWND wnd, int time, TacAnimType mode, uint8_t blend) {
    TsSkinProvider* p = ProviderOf(dynamic_cast<TCustomForm*>(FindControl(wnd)));
    return p && p->PlayExBorderFade(time, mode, blend);
  };
}

TsSkinProvider* ProviderOf(TCustomForm* form) {
  if (!form) return nullptr;
  for (int c = 0; c < form->ComponentCount(); ++c)
    if (auto* p = dynamic_cast<TsSkinProvider*>(form->Components(c)); p && !p->RTEmpty) return p;
  return nullptr;
}
