/*
 * Paints skin sections, borders, gradients and captions by pairing the pixel-level painters with
 * the platform's drawing calls. Those calls draw into an off-screen 32-bit DIB section (TDibDC),
 * and the result is then read back as a pixel view or copied to a device context. Captions are
 * rendered black on white through DrawTextW. The green channel of that render serves as coverage,
 * which other painters then recolour pass by pass. Text rendering reuses one scratch picture per
 * thread, and the triangle-fill entry point is looked up once and cached for the process.
 */
#include "paint/sSkinPaintWin.h"

#include "framework/WinUtils.h"
#include "paint/sCommonData.h"
#include "paint/sGlyphUtils.h"
#include "paint/sGradient.h"
#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"
#include "paint/sSkinPaint.h"
#include "skin/acSkinColors.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A DIB section with its own memory DC, for the platform's drawing calls.
class TDibDC {
public:
  // Non-positive sizes leave every handle null, so Ok() is false and the destructor has nothing to
  // free; FBits is set only after the bitmap and its DC both exist.
  TDibDC(int w, int h) : FW(w), FH(h) {
    if (w <= 0 || h <= 0) return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    FBmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!FBmp) return;
    FDC = CreateCompatibleDC(nullptr);
    // The previous object is kept so the destructor can select it back before deleting the DC,
    // which frees the bitmap for DeleteObject.
    FOld = SelectObject(FDC, FBmp);
    FBits = static_cast<uint32_t*>(bits);
  }
  ~TDibDC() {
    if (FDC) {
      SelectObject(FDC, FOld);
      DeleteDC(FDC);
    }
    if (FBmp) DeleteObject(FBmp);
  }
  TDibDC(const TDibDC&) = delete;
  TDibDC& operator=(const TDibDC&) = delete;
  bool Ok() const { return FBits != nullptr; }
  HDC DC() const { return FDC; }
  TPixelView View() const {
    // GDI may batch drawing calls; flushing makes text or fills drawn through DC() visible in
    // memory before the pixels are read.
    GdiFlush();
    return TPixelView(FBits, FW, FH, FW);
  }
  // The top-left w x h of the picture.
  TPixelView View(int w, int h) const {
    GdiFlush();
    // The stride stays FW, the full picture width, so a smaller view still walks the real rows; a
    // request larger than the picture gets an empty view.
    return w <= FW && h <= FH ? TPixelView(FBits, w, h, FW) : TPixelView();
  }
  int Width() const { return FW; }
  int Height() const { return FH; }

private:
  int FW, FH;
  HBITMAP FBmp = nullptr;
  HDC FDC = nullptr;
  HGDIOBJ FOld = nullptr;
  uint32_t* FBits = nullptr;
};

// Strings are drawn again and again at the sizes of a few controls: one
// picture kept per thread, grown when needed, spares a bitmap and a DC per
// string. Large requests get their own and leave it.
class TTextScratch {
public:
  TDibDC* Get(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    // Above 131072 pixels (1024 x 128) the picture is not kept; FLarge holds it only until
    // Release.
    if (int64_t(w) * h > MaxKept) {
      FLarge = std::make_unique<TDibDC>(w, h);
      return FLarge->Ok() ? FLarge.get() : nullptr;
    }
    if (!FKept || FKept->Width() < w || FKept->Height() < h) {
      // Each side grows to the larger of the old and requested sizes, so a 300 x 20 picture asked
      // for 100 x 40 becomes 300 x 40; the old one is freed before the new one is made.
      const int kw = std::max(w, FKept ? FKept->Width() : 0), kh = std::max(h, FKept ? FKept->Height() : 0);
      FKept.reset();
      FKept = std::make_unique<TDibDC>(kw, kh);
    }
    return FKept->Ok() ? FKept.get() : nullptr;
  }
  // Only the large picture is dropped; the kept one survives for the next string on this thread.
  void Release() { FLarge.reset(); }

private:
  static constexpr int64_t MaxKept = 1024 * 128;
  std::unique_ptr<TDibDC> FKept, FLarge;
};

using TGradientFillFunc = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

TGradientFillFunc GradientFillFunc() {
  // A function-local static is initialised once, even across threads; the library is never freed,
  // so the pointer stays valid, and it is null when the library or export is missing.
  static TGradientFillFunc func = [] {
    HMODULE lib = LoadLibraryW(L"msimg32.dll");
    return lib ? reinterpret_cast<TGradientFillFunc>(reinterpret_cast<void*>(GetProcAddress(lib, "GradientFill")))
               : nullptr;
  }();
  return func;
}

// Drops the alpha byte so colour comparisons ignore it.
inline uint32_t RgbOf(uint32_t p) { return p & 0xFFFFFF; }

}  // namespace

void ShiftHueAndSaturation(const TPixelView& view, int hue, int saturation) {
  // With both offsets zero the pixels are left untouched.
  if (!hue && !saturation) return;
  ForEachPixel(view, [&](uint32_t& p) {
    // Pixels of the magenta key colour keep their value whatever their alpha.
    if (RgbOf(p) == 0xFF00FF) return;
    // The converted colour replaces only the low 24 bits; the original alpha byte is kept.
    p = (p & 0xFF000000u) | (ColorToPixel(ShiftedColor(PixelToColor(p), hue, saturation)) & 0xFFFFFF);
  });
}

namespace {

// The view is wrapped as its own ready cache, so corner masks blend against the picture they are
// drawn on.
void DrawCorners(const TPixelView& view, const TacSkinModel* sm, const TsGeneralData& gd, const TRect& r, int state) {
  TCacheInfo self;
  self.Ready = true;
  self.Bmp = view;
  const int corners[4] = {gd.ImgTL, gd.ImgTR, gd.ImgBL, gd.ImgBR};
  for (int k = 0; k < 4; ++k) {
    if (!sm->IsValidImgIndex(corners[k])) continue;
    const TsMaskData& md = sm->ma[size_t(corners[k])];
    // Corners 1 and 3 (top-right, bottom-right) end at r.Right, so with Right 100 and an 8-pixel
    // image x is 92; corners 2 and 3 end at r.Bottom the same way.
    const int x = (k == 1 || k == 3) ? r.Right - ImageWidth(md) : r.Left;
    const int y = k >= 2 ? r.Bottom - ImageHeight(md) : r.Top;
    DrawMaskImage(view, Point(x, y), state, self, md, 1);
  }
}

bool FitsBitmap(const TRect& r, const TPixelView& v) {
  // A rectangle touching the far edge still fits, because Right and Bottom are exclusive.
  return !r.IsEmpty() && r.Left >= 0 && r.Top >= 0 && r.Right <= v.Width && r.Bottom <= v.Height;
}

}  // namespace

void InstallWin32PaintPlatform() {
  acHooks.TriangleGradient = PaintGradientTriangles;
  // The manager asks through code 37, answered only to our own senders with a live link.
  acHooks.SkinLinkMouseAbove = [](LRESULT link) { return link && reinterpret_cast<TsCommonData*>(link)->MouseAbove(); };
}

void PaintLinkBG(TsCommonData* link, const TCacheInfo& ci, int state, const TRect& r, TPoint pos,
                 const TPixelView& bmp) {
  if (!link) return;
  const TsGeneralData* gd = link->Section();
  if (!gd) return;
  TColor custom = clFuchsia;
  // clFuchsia stands for no custom colour; the owner's colour is used only when the link asks for
  // one and has an owner control.
  if (link->CustomColor()) custom = link->OwnerControl() ? ColorToRGB(link->OwnerControl()->Color()) : clFuchsia;
  PaintSectionBG(link->SkinIndex(), link->SkinSection(), ci, ClampState(state, gd->States), r, pos, bmp,
                 link->Model(), link->Texture(), link->HotTexture(), custom);
}

void PaintSection(TsCommonData* link, TCacheInfo ci, bool, int state, const TRect& r, TPoint pos, TBitmap* bmp,
                  bool updateCorners) {
  if (!link || !bmp) return;
  const TacSkinModel* sm = link->Model();
  const TsGeneralData* gd = link->Section();
  const TPixelView view = PixelView(*bmp);
  // State is clamped only after these checks, so an invalid section or a rectangle outside the
  // bitmap paints nothing.
  if (!gd || !FitsBitmap(r, view)) return;
  state = ClampState(state, gd->States);
  PaintLinkBG(link, ci, state, r, pos, view);
  // The background took the unshifted ci together with pos; the border is given the cache offset
  // already moved by pos.
  ci.X += pos.X, ci.Y += pos.Y;
  DrawCorners(view, sm, *gd, r, state);
  // A hot-only border image is skipped in state 0; without a border, a section whose state is
  // transparent returns here and gets no hue shift.
  if (sm->IsValidImgIndex(link->BorderIndex()) &&
      !(state == 0 && (sm->ma[size_t(link->BorderIndex())].DrawMode & dmHotOnly)))
    DrawBorder(view, r, updateCorners, state, sm->ma[size_t(link->BorderIndex())], ci);
  else if (gd->Props[size_t(PropsIndex(state, gd->States))].Transparency != 0)
    return;
  // The shift covers the whole bitmap, not just r.
  ShiftHueAndSaturation(view, link->HUEOffset(), link->Saturation());
}

bool PaintSectionFromParent(TsCommonData* link, TWinControl* parent, int state, const TRect& r, TPoint pos,
                            TBitmap* bmp, bool updateCorners) {
  // True means there is nothing to retry; false is returned only when the parent's background is
  // not ready, and in that case the updating flag is cleared first.
  if (!link || !bmp) return true;
  TBGRequest req;
  RequestControlBG(req, parent, false);
  if (req.Kind == bgNotReady) {
    link->SetUpdating(false);
    return false;
  }
  TCacheInfo ci;
  BGRequestToCacheInfo(req, ci);
  const TacSkinModel* sm = link->Model();
  const TsGeneralData* gd = link->Section();
  const TPixelView view = PixelView(*bmp);
  if (!gd || !FitsBitmap(r, view)) return true;
  state = ClampState(state, gd->States);
  PaintLinkBG(link, ci, state, r, pos, view);
  ci.X += pos.X, ci.Y += pos.Y;
  // The border is drawn before the corners, so the corner images land on top of it; this path
  // applies no hue shift.
  if (sm->IsValidImgIndex(link->BorderIndex()) &&
      (state > 0 || !(sm->ma[size_t(link->BorderIndex())].DrawMode & dmHotOnly)))
    DrawBorder(view, r, updateCorners, state, sm->ma[size_t(link->BorderIndex())], ci);
  DrawCorners(view, sm, *gd, r, state);
  return true;
}

void PaintSectionToDC(int skinIndex, const String& skinSection, const TCacheInfo& ci, const TacSkinModel* sm, HDC dc,
                      TPoint pos, const TRect& r, int state, bool) {
  if (!sm) sm = DefaultManager;
  // r must lie at non-negative coordinates; its size decides the off-screen picture, which is
  // painted from its own origin.
  if (!dc || !sm || !sm->IsValidSkinIndex(skinIndex) || r.IsEmpty() || r.Left < 0 || r.Top < 0) return;
  TDibDC temp(r.Width(), r.Height());
  if (!temp.Ok()) return;
  const TPixelView view = temp.View();
  PaintSectionByIndex(skinIndex, skinSection, ci, state, view.Bounds(), pos, view, sm, -1, -1);
  // SaveDC and RestoreDC leave the caller's DC state as it was around the copy.
  const int saved = SaveDC(dc);
  BitBlt(dc, r.Left, r.Top, r.Width(), r.Height(), temp.DC(), 0, 0, SRCCOPY);
  RestoreDC(dc, saved);
}

HRGN MakeCutRegion(const TRect& bounds, const std::vector<TRect>& cuts) {
  // The caller owns the returned region; each cut region is freed by its TRegionHandle once it has
  // been subtracted.
  HRGN rgn = CreateRectRgn(bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
  for (const TRect& c : cuts) {
    const TRegionHandle cut(CreateRectRgn(c.Left, c.Top, c.Right, c.Bottom));
    CombineRgn(rgn, rgn, cut.Get(), RGN_DIFF);
  }
  return rgn;
}

void FillDC(HDC dc, const TRect& r, TColor color) {
  if (!dc || r.IsEmpty()) return;
  const int saved = SaveDC(dc);
  // The brush lives only for this fill; masking keeps just the 24 RGB bits.
  HBRUSH brush = CreateSolidBrush(ColorToRGB(color) & 0xFFFFFF);
  RECT rc{r.Left, r.Top, r.Right, r.Bottom};
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
  RestoreDC(dc, saved);
}

void FillDCBorder(HDC dc, const TRect& r, int wl, TColor color, int wb, int wr, int wt) {
  // For r = (0,0,100,50) with every width 5, the bands are (0,0,100,5), (0,5,5,50), (5,45,100,50)
  // and (95,5,100,45). Widths larger than r give empty bands, which FillDC skips.
  wl = std::max(wl, 0), wb = std::max(wb, 0), wr = std::max(wr, 0), wt = std::max(wt, 0);
  FillDC(dc, Rect(r.Left, r.Top, r.Right, std::min(r.Top + wt, r.Bottom)), color);
  FillDC(dc, Rect(r.Left, r.Top + wt, std::min(r.Left + wl, r.Right), r.Bottom), color);
  FillDC(dc, Rect(r.Left + wl, std::max(r.Bottom - wb, r.Top + wt), r.Right, r.Bottom), color);
  FillDC(dc, Rect(std::max(r.Right - wr, r.Left + wl), r.Top + wt, r.Right, r.Bottom - wb), color);
}

bool PaintGradientTriangles(const TPixelView& bmp, const TRect& r, const TsGradArray& pieces) {
  const TRect c = ClipRectToView(r, bmp);
  TGradientFillFunc fill = GradientFillFunc();
  // False, meaning nothing was drawn, also covers a rectangle wholly outside bmp.
  if (c.IsEmpty() || pieces.empty() || !fill) return false;
  // Vertices in r's own coordinates; the clipped part is copied out.
  const int w = r.Width(), h = r.Height();
  TDibDC temp(w, h);
  if (!temp.Ok()) return false;
  // The five vertices are: top-left, centre, top-right, bottom-right, bottom-left.
  const TPoint at[5] = {{0, 0}, {w / 2, h / 2}, {w, 0}, {w, h}, {0, h}};
  TRIVERTEX v[5];
  TColor color = 0;
  for (int k = 0; k < 5; ++k) {
    // Vertex k takes piece k's first colour; with fewer pieces, the last colour read carries on to
    // the remaining vertices.
    if (k < int(pieces.size())) color = ColorToRGB(pieces[size_t(k)].Color1);
    v[k].x = at[k].X;
    v[k].y = at[k].Y;
    // Each 8-bit channel moves into the high byte of a 16-bit value: colour 0x0080FF40 gives Red
    // 0x4000, Green 0xFF00 and Blue 0x8000.
    v[k].Red = COLOR16((color & 0xFF) << 8);
    v[k].Green = COLOR16(color & 0xFF00);
    v[k].Blue = COLOR16(((color >> 16) & 0xFF) << 8);
    v[k].Alpha = 0xFF00;
  }
  // The four triangles are top, right, left and bottom, each sharing the centre vertex.
  GRADIENT_TRIANGLE mesh[4] = {{0, 1, 2}, {1, 2, 3}, {0, 1, 4}, {4, 1, 3}};
  if (!fill(temp.DC(), v, 5, mesh, 4, GRADIENT_FILL_TRIANGLE)) return false;
  const TPixelView src = temp.View();
  for (int y = c.Top; y < c.Bottom; ++y) {
    const uint32_t* s = src.Row(y - r.Top) + (c.Left - r.Left);
    uint32_t* d = bmp.Row(y) + c.Left;
    // Copied pixels are forced opaque.
    for (int x = 0; x < c.Width(); ++x) d[x] = s[x] | 0xFF000000u;
  }
  return true;
}

void RenderTextBlack(const TPixelView& bmp, const TRect& rect, const String& text, TFont* font, UINT flags) {
  const TRect c = ClipRectToView(rect, bmp);
  if (c.IsEmpty() || text.empty()) return;
  // One scratch per thread, so concurrent callers never share a DC or bitmap.
  static thread_local TTextScratch scratch;
  TDibDC* temp = scratch.Get(rect.Width(), rect.Height());
  if (!temp) return;
  TPixelView t = temp->View(rect.Width(), rect.Height());
  // White with zero alpha; the ink stays black, and the green channel then serves as coverage for
  // callers.
  for (int y = 0; y < t.Height; ++y) FillPixels(t.Row(y), size_t(t.Width), 0x00FFFFFF);
  const HDC dc = temp->DC();
  // The font is selected back out before returning, so the scratch DC does not keep a font handle
  // selected between calls.
  HGDIOBJ oldFont = SelectObject(dc, font ? HGDIOBJ(font->Handle()) : GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  const std::wstring wide = ToWide(text);
  // Ink past the rectangle lands outside the part read back.
  RECT rc{0, 0, rect.Width(), rect.Height()};
  DrawTextW(dc, wide.c_str(), int(wide.size()), &rc, flags);
  SelectObject(dc, oldFont);
  // The view is taken again after drawing so GdiFlush runs once the text is in memory.
  t = temp->View(rect.Width(), rect.Height());
  for (int y = c.Top; y < c.Bottom; ++y) {
    const uint32_t* s = t.Row(y - rect.Top) + (c.Left - rect.Left);
    uint32_t* d = bmp.Row(y) + c.Left;
    // Only RGB is copied; the destination's alpha bytes are kept.
    for (int x = 0; x < c.Width(); ++x) d[x] = (d[x] & 0xFF000000u) | RgbOf(s[x]);
  }
  scratch.Release();
}

void WriteText32(TBitmap* bmp, const String& text, bool enabled, const TacSkinModel* sm, bool state, int skinIndex,
                 UINT flags, const TRect& r, TFont* font) {
  if (!bmp || text.empty()) return;
  // A null font colours the text black and renders it in the stock GUI font.
  const TColor fontColor = font ? font->Color() : clBlack;
  WriteText32(PixelView(*bmp), enabled, sm, state, skinIndex, r, fontColor,
              [&](const TPixelView& view, const TRect& rect) { RenderTextBlack(view, rect, text, font, flags); });
}

namespace {

void DrawTextLook(TBitmap* bmp, const TacTextLook& look, const String& text, UINT flags, const TRect& r, TFont* font) {
  const TPixelView view = PixelView(*bmp);
  for (const TacTextPass& pass : look.Passes) {
    // Each pass adds its own flags and offset to the caller's flags and rectangle.
    const UINT f = flags | pass.ExtraFlags;
    WriteTextPass(view, OffsetRect(r, pass.Dx, pass.Dy), ColorToRGB(pass.Color),
                  [&](const TPixelView& v, const TRect& rect) { RenderTextBlack(v, rect, text, font, f); });
  }
}

// Kinds whose captions take the font of the section they sit on.
bool TakesParentFont(const TsCommonData* link) { return KindHas(link->COC(), kcParentFont); }

}  // namespace

void WriteTextEx(TBitmap* bmp, const String& text, bool enabled, bool state, TsCommonData* link, UINT flags,
                 const TRect& r, TFont* font) {
  if (!bmp || text.empty()) return;
  const TacSkinModel* sm = link ? link->Model() : nullptr;
  const bool skinned = link && link->Skinned() && !link->CustomFont();
  TFont underlined;
  // On the web-button section the hot state underlines a copy of the font, or of a default font
  // when none is given; the caller's font is not changed.
  if (skinned && state && link->SkinIndex() == sm->ConstData.IndexWebBtn) {
    if (font) underlined.Assign(font);
    TFontStyles style = underlined.Style();
    style.Include(fsUnderline);
    underlined.SetStyle(style);
    font = &underlined;
  }
  int section = skinned ? link->SkinIndex() : -1;
  if (skinned && sm->IsValidSkinIndex(section)) {
    TControl* owner = link->OwnerControl();
    const TsGeneralData& gd = sm->gd[size_t(section)];
    const bool graphic = dynamic_cast<TGraphicControl*>(owner) != nullptr;
    // Transparent captions of graphic controls, or of kinds that take the parent font, borrow the
    // font section of the nearest qualifying parent.
    if (owner && (TakesParentFont(link) || graphic) && owner->Parent() &&
        gd.Props[size_t(PropsIndex(state ? 1 : 0, gd.States))].Transparency > 0)
      section = FindFontSection(owner, section, sm, 0);
  }
  const TacTextLook look = CaptionTextLook(sm, section, skinned, enabled, state, font ? font->Color() : clBlack,
                                           link ? link->HUEOffset() : 0, link ? link->Saturation() : 0);
  // The glow is drawn into the link's cache, not into bmp, and only when that cache has content;
  // the local mask is thrown away afterwards.
  if (look.GlowSize != 0 && link->Cache() && !link->Cache()->Empty()) {
    TCoverage8 mask;
    TextGlow(link->Cache(), text, r, mask, look.GlowColor, look.GlowSize, gsAll, flags, font);
  }
  DrawTextLook(bmp, look, text, flags, r, font);
}

void WriteTextByIndex(TBitmap* bmp, const String& text, bool enabled, const TacSkinModel* sm, int state, int skinIndex,
                      UINT flags, const TRect& r, TFont* font) {
  if (!bmp || text.empty()) return;
  if (!sm) sm = DefaultManager;
  DrawTextLook(bmp, IndexTextLook(sm, skinIndex, enabled, state, font ? font->Color() : clBlack), text, flags, r, font);
}

void TextGlow(TBitmap* bmp, const String& text, const TRect& r, TCoverage8& glowMask, TColor color, int size,
              int sides, UINT flags, TFont* font) {
  if (!bmp || text.empty()) return;
  TextGlow(PixelView(*bmp), r, glowMask, color, size, sides, [&](TCoverage8& mask, const TRect& rect) {
    TDibDC temp(rect.Width(), rect.Height());
    if (!temp.Ok()) return;
    TPixelView t = temp.View();
    // Every pixel starts white with alpha zero, so only the glyphs lower the green channel.
    FillPixels(t.Bits, size_t(t.Width) * size_t(t.Height), 0x00FFFFFF);
    RenderTextBlack(t, t.Bounds(), text, font, flags);
    // Each pass darkens what an earlier one left.
    for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, mask.Height()); ++y)
      for (int x = std::max(rect.Left, 0); x < std::min(rect.Right, mask.Width()); ++x) {
        // The green channel serves as coverage: 0 under full ink, 255 where there is none.
        const uint8_t v = uint8_t((t.At(x - rect.Left, y - rect.Top) >> 8) & 0xFF);
        // The mask keeps the darkest value seen, so several renders merge into one shape.
        if (v < mask.At(x, y)) mask.At(x, y) = v;
      }
  });
}

int FindFontSection(TControl* control, int defaultIndex, const TacSkinModel* sm, int state) {
  if (!sm) sm = DefaultManager;
  if (!control || !sm) return defaultIndex;
  // Parents are climbed from the nearest outward; a parent with neither a link nor a window handle
  // ends the search with the default.
  for (TWinControl* parent = control->Parent(); parent; parent = parent->Parent()) {
    int index = -1;
    bool ownLink = false;
    if (TsCommonData* link = SkinLinkOf(parent)) {
      index = link->SkinIndex();
      ownLink = true;
    } else if (parent->HandleAllocated()) {
      TacSectionInfo info;
      // Parents without a link are asked for their section by message; whatever info.SkinIndex
      // holds afterwards is checked as the index.
      SendSkinCommand(parent, SKC_GETSKININDEX, 0, LPARAM(&info));
      index = info.SkinIndex;
    } else {
      return defaultIndex;
    }
    if (!sm->IsValidSkinIndex(index)) {
      // A linked parent with an invalid index stops the search, whereas for a parent asked by
      // message the search moves on to its parent.
      if (ownLink) return defaultIndex;
      continue;
    }
    const TsGeneralData& gd = sm->gd[size_t(index)];
    const int b = ClampState(state > 0 ? 1 : 0, gd.States);
    // A parent qualifies when its transparency for the state is at most 50. A linked parent also
    // qualifies when it is top-level or its border image draws its centre. A parent at 80 with
    // neither simply passes the search upward.
    bool qualifies = gd.Props[size_t(b)].Transparency <= 50;
    if (ownLink)
      qualifies = qualifies || !parent->Parent() ||
                  (sm->IsValidImgIndex(gd.BorderIndex) && (sm->ma[size_t(gd.BorderIndex)].DrawMode & dmDrawCentre));
    // A qualifying section that does not give its own font ends the search with the default.
    if (qualifies) return gd.GiveOwnFont ? index : defaultIndex;
  }
  return defaultIndex;
}
