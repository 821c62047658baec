// The provider's picture of the frame: measuring the window, the title's
// pictures, the whole-window cache and its copy onto the window, the client
// background, printing, the region and the extended border.
#include "frames/sSkinProvider.h"

#include "frames/acSBUtils.h"
#include "framework/WinUtils.h"
#include "paint/sMaskDraw.h"
#include "paint/sSkinPaint.h"
#include "paint/sSkinPaintWin.h"

#include <algorithm>
#include <utility>

#include <shellapi.h>

namespace {
// Converts a Windows RECT into the framework's rectangle, corner for corner, with no change of
// coordinates.
TRect RectOf(const RECT& r) { return Rect(r.left, r.top, r.right, r.bottom); }
}  // namespace

// The two icons come from the running program's own file and are fetched on the first call only. A
// failed look-up leaves a null handle in the pair. Example: with large true and both icons
// present, the large one is returned. With large false, or with no large icon, the small one is
// returned, and the large one only when the small is null. When both are null the result is null,
// and the caller falls back to the system icon.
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
  // The two DWM entry points are resolved once per process. Either pointer stays null when
  // dwmapi.dll or the export is absent, so every caller must test the pointer before calling
  // through it.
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
  // False when the function could not be loaded, when the call fails, or when composition is
  // reported off. True only when all three checks pass.
  return api.IsCompositionEnabled && SUCCEEDED(api.IsCompositionEnabled(&on)) && on;
}

// ---- metrics

TRect TsSkinProvider::WindowRectNow() const {
  RECT r{};
  GetWindowRect(FForm->Handle(), &r);
  return RectOf(r);
}

// Offsets come from the real window and client rectangles (WM_NCCALCSIZE is the system's).
int TsSkinProvider::OffsetX() const {
  if (!FForm->HandleAllocated()) return 0;
  POINT p{0, 0};
  ClientToScreen(FForm->Handle(), &p);
  return p.x - WindowRectNow().Left;
}

// The same as OffsetX, taken vertically. The result covers the top border plus the caption and any
// menu bar above the client area.
int TsSkinProvider::OffsetY() const {
  if (!FForm->HandleAllocated()) return 0;
  POINT p{0, 0};
  ClientToScreen(FForm->Handle(), &p);
  return p.y - WindowRectNow().Top;
}

// The DPI-scaled system metrics are filled even without a window. Geometry and style flags are
// only updated when a handle is given; otherwise they keep their earlier values. ClientRect is
// stored in window coordinates. Example: a window at (100,50) whose client origin is (108,81) with
// a client size of 784x561 yields (8,31,792,592).
void MeasureFrameWindow(HWND wnd, TacFrameWindow& w, int dpi) {
  w.CxFrame = SystemMetricAt(SM_CXFRAME, dpi);
  w.CyCaption = SystemMetricAt(SM_CYCAPTION, dpi);
  w.CySmCaption = SystemMetricAt(SM_CYSMCAPTION, dpi);
  if (!wnd) return;
  RECT wr{}, cr{};
  GetWindowRect(wnd, &wr);
  GetClientRect(wnd, &cr);
  w.Width = wr.right - wr.left;
  w.Height = wr.bottom - wr.top;
  POINT origin{0, 0};
  ClientToScreen(wnd, &origin);
  const int ox = origin.x - wr.left, oy = origin.y - wr.top;
  w.ClientRect = Rect(ox, oy, ox + cr.right, oy + cr.bottom);
  const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
  // WS_CAPTION combines two style bits, so a caption counts only when both are set.
  w.WsCaption = (style & WS_CAPTION) == WS_CAPTION;
  w.WsThickFrame = (style & WS_THICKFRAME) != 0;
  w.WsBorder = (style & WS_BORDER) != 0;
  // A sizable frame uses the sizing-frame metric, a thin border uses the dialog-frame metric, and
  // a window with neither has width 0.
  w.FrameWidth = w.WsThickFrame ? w.CxFrame : w.WsBorder ? SystemMetricAt(SM_CXDLGFRAME, dpi) : 0;
  w.IsChild = (style & WS_CHILD) != 0;
  w.Minimized = IsIconic(wnd);
  w.Maximized = IsZoomed(wnd);
}

void LoadCaptionFont(TFont& font, int dpi) {
  NONCLIENTMETRICSW ncm{};
  // The caption font is taken from the non-client metrics at the layout's DPI, so it matches the
  // scale the frame is drawn at.
  NonClientMetricsAt(ncm, dpi);
  // The font only describes the caption font; the handle made for it goes.
  if (const TFontHandle made(CreateFontIndirectW(&ncm.lfCaptionFont)); made) font.SetHandle(made.Get());
}

// Copies the provider's and form's settings into FLayout, then the user-button flags, then the
// live window measurement. When no handle exists, it returns after the DPI metrics and leaves the
// menu, font and text fields as they were. The caption text is measured again only when the
// caption or the font changed.
void TsSkinProvider::FillWnd() {
  TacFrameWindow& w = FLayout.Wnd;
  FLayout.Skin = FSkinData->Model();
  FLayout.SkinSection = FSkinData->SkinSection();
  FLayout.TitleSkin = TitleSkin;
  FLayout.HasTitleBar = FTitleBar != nullptr;
  w.BorderStyle = TacBorderStyle(int(FForm->BorderStyle()));
  const auto bi = FForm->BorderIcons();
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
  w.Active = FFormActive;
  w.CustomColor = FSkinData->CustomColor();
  w.Color = ColorToRGB(FForm->Color());
  w.IsMainForm = Application && Application->MainForm() == FForm;
  w.MainFormOnTaskBar = Application && Application->MainFormOnTaskBar;
  w.HasConstraints = FForm->Constraints.MinWidth || FForm->Constraints.MinHeight || FForm->Constraints.MaxWidth ||
                     FForm->Constraints.MaxHeight;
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
  MeasureFrameWindow(FForm->HandleAllocated() ? FForm->Handle() : nullptr, w, FLayout.Dpi());
  if (!FForm->HandleAllocated()) return;
  const HWND wnd = FForm->Handle();
  // A form with a framework parent is treated as a child even without the WS_CHILD style.
  w.IsChild = w.IsChild || FForm->Parent();
  HMENU menu = SystemMenuHandle();
  w.HasSystemMenu = menu != nullptr;
  // GetMenuState answers -1 for a command that is missing from the menu. A missing menu is treated
  // the same way, so ScClosePresent is false in both cases.
  const UINT st = menu ? GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) : UINT(-1);
  w.ScClosePresent = st != UINT(-1);
  w.ScCloseDisabled = w.ScClosePresent && (st & (MF_DISABLED | MF_GRAYED));
  w.RightToLeft = (GetWindowLongPtrW(wnd, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0;
  // The caption measured with the caption font.
  // Made again when the form's scale changed, told or not.
  if (!FCaptionFontSet || FCaptionFontDpi != FLayout.Dpi()) {
    LoadCaptionFont(FCaptionFont, FLayout.Dpi());
    FCaptionFontSet = true;
    FCaptionFontDpi = FLayout.Dpi();
    // Replaces the remembered caption so the comparison below sees a change and measures the
    // caption again with the new font.
    FMeasuredCaption = "\x01";
  }
  // The added title, measured in its own font each time (its font may change).
  w.AddedTextWidth = int(SingleLineTextSize(AddedTitle.Font.Handle(), ToWide(AddedTitle.Text)).cx);
  const String caption = FForm->Caption();
  if (caption == FMeasuredCaption) return;
  FMeasuredCaption = caption;
  const SIZE size = SingleLineTextSize(FCaptionFont.Handle(), ToWide(caption));
  w.CaptionTextWidth = int(size.cx);
  w.CaptionTextHeight = int(size.cy);
}


namespace {

// A title button's glyph centred on r, one pixel right and down while pressed.
void DrawTitleGlyph(const TPixelView& cache, const TRect& r, TBitmap& glyph, bool pressed) {
  // The glyph is centred in r, and a pressed button shifts it one pixel right and down.
  const int w = glyph.Width(), h = glyph.Height();
  const int x0 = r.Left + (r.Width() - w) / 2 + (pressed ? 1 : 0);
  const int y0 = r.Top + (r.Height() - h) / 2 + (pressed ? 1 : 0);
  // A 32-bit glyph without any alpha was drawn by GDI: keyed like the others.
  bool alpha = false;
  if (glyph.PixelFormat() == TPixelFormat::pf32bit)
    for (int y = 0; y < h && !alpha; ++y)
      for (int x = 0; x < w && !alpha; ++x) alpha = (glyph.ScanLine(y)[x] >> 24) != 0;
  // The colour-keyed path uses the first pixel of row h-1 as the transparent colour. Pixels of
  // exactly that RGB are skipped, and all others are written fully opaque.
  const uint32_t key = glyph.ScanLine(h - 1)[0] & 0xFFFFFF;
  for (int y = 0; y < h; ++y) {
    const int cy = y0 + y;
    // Rows and columns outside the cache are skipped pixel by pixel, so a glyph partly off the
    // picture is clipped rather than rejected.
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
      // The blend treats the source as straight alpha, with rounding. Example: a=128, source 255,
      // destination 0 gives (32640+0+127)/255 = 128. The result is always written opaque.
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
  // Added text is always drawn; the form's caption is drawn only when ShowMainCaption is set.
  h.DrawCaptionText = [this](const TPixelView& picture, const TRect& rect, uint32_t flags, bool added) {
    if (added)
      RenderTextBlack(picture, rect, AddedTitle.Text, &AddedTitle.Font, flags);
    else if (AddedTitle.ShowMainCaption)
      RenderTextBlack(picture, rect, FForm->Caption(), &FCaptionFont, flags);
  };
  h.DrawTitleIcon = [this](const TPixelView& picture, const TRect& r) {
    if (!TitleIcon.Glyph.Empty()) {
      DrawTitleGlyph(picture, r, TitleIcon.Glyph, false);
      return;
    }
    // The form's icon, the application's, the program file's, the system's.
    HICON icon = HICON(SendMessageW(FForm->Handle(), WM_GETICON, ICON_SMALL, 0));
    if (!icon) icon = HICON(SendMessageW(FForm->Handle(), WM_GETICON, ICON_BIG, 0));
    if (!icon && Application && Application->Handle())
      icon = HICON(SendMessageW(Application->Handle(), WM_GETICON, ICON_SMALL2, 0));
    if (!icon) {
      // The program-file icon's size follows the title icon's larger side when both sides are
      // positive, otherwise the caption height below r.Top. Example: caption 30 and r.Top 8 give
      // 22, which is over 16, so the large icon is chosen.
      const int size = TitleIcon.Width > 0 && TitleIcon.Height > 0 ? std::max(TitleIcon.Width, TitleIcon.Height)
                                                                    : FLayout.CaptionHeight() - r.Top;
      icon = ProgramFileIcon(size > 16);
    }
    if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
    TBitmap& cache = *FSkinData->Cache();
    // The icon is drawn through the cache canvas's DC. GdiFlush then makes GDI finish its batched
    // drawing before the painter reads the same bits directly.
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
  // The picture view is unused: OnPaint draws through the cache's DC with its viewport moved to
  // origin.
  h.PaintClient = [this](const TPixelView&, TPoint origin) {
    if (!FForm->OnPaint) return;
    TBitmap& cache = *FSkinData->Cache();
    cache.Canvas()->Lock();
    PaintFormOnPaint(cache.Canvas()->Handle(), origin);
    cache.Canvas()->Unlock();
    GdiFlush();
  };
  return h;
}

// The fast path compares the live window and client sizes with those stored by the last FillWnd.
// It answers true without measuring while nothing changed. Otherwise FillWnd runs, and *measured
// tells the caller so that UpdateRegion can skip a second measurement. A successful repaint marks
// the cache fresh and flags the region for recomputation. False leaves the cache as it was.
bool TsSkinProvider::PaintFrameCache(bool* measured) {
  TsSkinManager* sm = FSkinData->SkinManager();
  if (!sm || !Skinned() || !FForm->HandleAllocated()) return false;
  TBitmap& current = *FSkinData->Cache();
  if (!FSkinData->IsStale() && !FPainter.BGChanged && !current.Empty()) {
    // Every child's background request lands here: a current cache of an
    // unchanged window needs no new look at the window.
    RECT wr{}, cr{};
    GetWindowRect(FForm->Handle(), &wr);
    GetClientRect(FForm->Handle(), &cr);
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
  // After measuring, a cache that is not stale and already has the right size is kept as drawn.
  if (!FSkinData->IsStale() && !FPainter.BGChanged && cache.Width() == size.X && cache.Height() == size.Y) return true;
  if (cache.Width() != size.X || cache.Height() != size.Y) cache.SetSize(size.X, size.Y);
  // BGChanged is raised before the repaint so the painter treats the background as new.
  FPainter.BGChanged = true;
  if (!FPainter.PaintFrameCache(FLayout, FSkinData->CacheView(), Hooks())) return false;
  FSkinData->MarkFresh();
  FRgnChanged = true;
  return true;
}


void TsSkinProvider::PaintFormOnPaint(HDC dc, TPoint origin) {
  auto* canvas = dynamic_cast<TControlCanvas*>(FForm->Canvas());
  if (!canvas || !FForm->OnPaint) return;
  // The viewport moves so the handler's client coordinates land at the client's place in the
  // cache. The clip keeps drawing inside the client size. SaveDC and RestoreDC put the DC back
  // afterwards.
  const int saved = SaveDC(dc);
  SetViewportOrgEx(dc, origin.X, origin.Y, nullptr);
  const TRect cr = FForm->ClientRect();
  IntersectClipRect(dc, 0, 0, cr.Width(), cr.Height());
  canvas->PaintOn(dc, [this] { FForm->OnPaint(FForm); });
  RestoreDC(dc, saved);
}

void TsSkinProvider::PaintNonClient(HDC dc) {
  if (!FDrawNonClientArea || !FForm->HandleAllocated()) return;
  bool measured = false;
  if (!PaintFrameCache(&measured)) return;
  if (FRgnChanged) UpdateRegion(measured);
  // When no DC is given, the window DC is obtained for the copy and released afterwards. A failed
  // GetWindowDC paints nothing.
  if (dc) {
    CopyFrameToWindow(dc);
    return;
  }
  HDC wdc = GetWindowDC(FForm->Handle());
  if (!wdc) return;
  CopyFrameToWindow(wdc);
  ReleaseDC(FForm->Handle(), wdc);
}

// Four strips: the client area is never touched.
void TsSkinProvider::CopyFrameToWindow(HDC dc) {
  // Example: an 800x600 cache with client (8,31,792,592) gives strips top (0,0,800,31), left
  // (0,31,8,600), bottom (8,592,792,600) and right (792,31,800,600). The clamps keep each strip
  // inside the cache even if the client rectangle lies beyond it.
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

HRGN TsSkinProvider::MakeFrameRegion() {
  // Measures, records the cuts in FArOR, and returns null whenever the layout asks to remove or
  // keep the region.
  FillWnd();
  const TacFrameRegion r = ::MakeFrameRegion(FLayout);
  FArOR = r.Cuts;
  return r.Remove || r.Keep ? nullptr : MakeCutRegion(r.Bounds, r.Cuts);
}

void TsSkinProvider::UpdateRegion(bool measured) {
  // Both flags are cleared first, so a region request is consumed even when the region stays as it
  // is.
  FRgnChanged = false;
  FPainter.RgnChanged = false;
  const HWND wnd = FForm->Handle();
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
    // SetWindowRgn is called only when a region was set, and FRegionApplies counts each call.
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
  // After a successful SetWindowRgn the system owns the region handle. FALSE asks for no redraw
  // here.
  SetWindowRgn(wnd, MakeCutRegion(r.Bounds, r.Cuts), FALSE);
}

// ---- the client

// The client part of the whole-window cache, or the form colour without one.
void TsSkinProvider::CopyClientBackground(HDC dc) {
  const TRect cr = FForm->ClientRect();
  // Cache coordinates are window coordinates, so the client rectangle is shifted by the frame
  // offsets to find the client's part of the cache.
  if (PaintFrameCache() && !FSkinData->Cache()->Empty()) {
    CopyCacheToDC(nullptr, FSkinData.get(), OffsetRect(cr, OffsetX(), OffsetY()), cr, dc, false);
  } else {
    FillDC(dc, cr, FLayout.FormColor());
  }
}

void TsSkinProvider::PaintClient(HDC dc) {
  CopyClientBackground(dc);
  // Then what lies on the background: graphic controls and the form's own painting.
  FForm->PaintControls(dc, nullptr);
  if (FForm->OnPaint) {
    auto* canvas = dynamic_cast<TControlCanvas*>(FForm->Canvas());
    if (canvas) canvas->PaintOn(dc, [this] { FForm->OnPaint(FForm); });
  }
}

void TsSkinProvider::WmPaint(TMessage& m) {
  PAINTSTRUCT ps;
  HDC dc = HDC(m.WParam);
  // A DC passed in wParam is painted directly, without BeginPaint or EndPaint. FInBeginPaint is
  // true only while BeginPaint runs, so handlers of messages that BeginPaint sends can tell.
  if (!dc) {
    FInBeginPaint = true;
    dc = BeginPaint(FForm->Handle(), &ps);
    FInBeginPaint = false;
  }
  PaintClient(dc);
  if (!m.WParam) EndPaint(FForm->Handle(), &ps);
  m.Result = 0;
}

// ---- printing

bool TsSkinProvider::Print(TMessage& m) {
  // False hands the message back to default processing when the frame is not drawn, the form is
  // loading, or the cache cannot be made.
  if (!FDrawNonClientArea || FForm->IsLoading() || !PaintFrameCache()) return false;
  // The frame from the cache, then the client as it paints itself, moved and clipped.
  HDC dc = HDC(m.WParam);
  if (m.LParam & PRF_NONCLIENT) CopyFrameToWindow(dc);
  if (m.LParam & PRF_CLIENT) {
    const int saved = SaveDC(dc);
    POINT org{};
    GetViewportOrgEx(dc, &org);
    // The client origin is added to the DC's existing viewport origin, so a caller that already
    // shifted the DC keeps its offset.
    const TPoint client(org.x + OffsetX(), org.y + OffsetY());
    SetViewportOrgEx(dc, client.X, client.Y, nullptr);
    const TRect cr = FForm->ClientRect();
    IntersectClipRect(dc, 0, 0, cr.Width(), cr.Height());
    PaintClient(dc);
    if (m.LParam & PRF_CHILDREN) PrintChildren(dc, client, m);
    RestoreDC(dc, saved);
  }
  m.Result = 0;
  return true;
}

void TsSkinProvider::PrintChildren(HDC dc, TPoint client, const TMessage& m) {
  const HWND wnd = FForm->Handle();
  // Only direct children are visited, in z-order, and hidden ones are skipped. Each child's window
  // rectangle is mapped into form client coordinates so its viewport sits at the child's place.
  // PRF_CHECKVISIBLE is dropped because visibility was already checked.
  for (HWND c = GetWindow(wnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    RECT r{};
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT*>(&r), 2);
    const int inner = SaveDC(dc);
    SetViewportOrgEx(dc, client.X + r.left, client.Y + r.top, nullptr);
    SendMessageW(c, WM_PRINT, m.WParam, m.LParam & ~LPARAM(PRF_CHECKVISIBLE));
    RestoreDC(dc, inner);
  }
}

// ---- extended borders

bool TsSkinProvider::WantsExBorders() const {
  // Borders are wanted only for a skinned, bordered, top-level form with non-client drawing and
  // extended borders allowed. The form must also be visible, neither minimized nor maximized, and
  // not being destroyed.
  TsSkinManager* sm = FSkinData ? FSkinData->SkinManager() : nullptr;
  if (!sm || !sm->ExtendedBordersInEffect() || !Skinned() || !FDrawNonClientArea || !AllowExtBorders) return false;
  if (!FForm || FForm->IsDestroying() || IsDestroying() || !FForm->HandleAllocated() || FForm->Parent()) return false;
  if (FForm->BorderStyle() == TFormBorderStyle::bsNone) return false;
  const HWND wnd = FForm->Handle();
  if (GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CHILD) return false;
  return IsWindowVisible(wnd) && !IsIconic(wnd) && !IsZoomed(wnd);
}

void TsSkinProvider::UpdateExBorders(bool redraw) {
  // A border holding the old look belongs to the skin change (the frozen
  // form even looks hidden) until the fade or the release.
  if (FInExBorders || (FBorderForm && FBorderForm->HasCover())) return;
  // FInExBorders stays set for the rest of the call, so calls below that come back here return at
  // once.
  TFlagScope inBorders(FInExBorders);
  if (!WantsExBorders()) {
    if (!FBorderForm) return;
    // Dropping the border window sends hit testing and the region back to the form's own frame.
    FBorderForm.reset();
    // The form's own frame comes back.
    FRgnChanged = true;
    if (FForm->HandleAllocated() && !FForm->IsDestroying()) {
      UpdateRegion();
      if (IsWindowVisible(FForm->Handle())) SendFrameRepaint();
    }
    return;
  }
  if (!FBorderForm) {
    FBorderForm = std::make_unique<TacBorderForm>(this);
    // A new border window clears the hot button, since HitTest now goes through the border window.
    // UpdateRegion then cuts the form down to its client area.
    SetHotHT(0, false);
    UpdateRegion();
    redraw = true;
  }
  FBorderForm->UpdateExBordersPos(redraw, 255);
}

HWND TsSkinProvider::ExOwnerHandle() const { return FForm && FForm->HandleAllocated() ? FForm->Handle() : nullptr; }

TsSkinManager* TsSkinProvider::ExSkinManager() const { return FSkinData ? FSkinData->SkinManager() : nullptr; }

bool TsSkinProvider::ExCanShow() const {
  return FForm && !FForm->IsDestroying() && !IsDestroying() && Skinned() && FDrawNonClientArea;
}

const TacFrameLayout& TsSkinProvider::ExMeasure() {
  FillWnd();
  return FLayout;
}

int TsSkinProvider::ExHitTest(TPoint p) {
  if (!OnExtHitTest) return 0;
  // The point is packed into lParam as WM_NCHITTEST carries it. A provider without a handler
  // answers 0.
  TMessage m{WM_NCHITTEST, 0, MAKELPARAM(p.X, p.Y), 0};
  OnExtHitTest(m);
  return int(m.Result);
}

uint8_t TsSkinProvider::ExAlpha(uint8_t blend) const {
  // The form's own alpha value wins whenever the form uses AlphaBlend; otherwise the caller's
  // blend is used.
  return FForm && FForm->AlphaBlend() ? FForm->AlphaBlendValue() : blend;
}

bool TsSkinProvider::PlayExBorderFade(int time, TacAnimType mode, uint8_t blend) {
  // False without a covering border, so the caller runs its plain fade.
  if (!FBorderForm || !FBorderForm->HasCover()) return false;
  if (!WantsExBorders()) {
    // The new skin takes no border: the plain fade shows the form's own frame.
    FBorderForm->ReleaseCover();
    UpdateExBorders(true);
    return false;
  }
  // The old border stays alive through the cross-fade into a newly made one, and is destroyed only
  // afterwards. The region and border position are then brought up to date.
  std::unique_ptr<TacBorderForm> old = std::move(FBorderForm);
  FBorderForm = std::make_unique<TacBorderForm>(this);
  TacBorderForm::CrossFade(*old, *FBorderForm, time, mode, blend);
  old.reset();
  FRgnChanged = true;
  UpdateRegion();
  UpdateExBorders(true);
  return true;
}
