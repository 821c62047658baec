// Section painting through a control's link and onto device contexts, the
// four-triangle gradient, and the text passes rendered by the platform.
#pragma once
#include "framework/Controls.h"
#include "framework/Graphics.h"
#include "paint/acBitmapBridge.h"
#include "paint/acPixelView.h"
#include "skin/sSkinData.h"
#include "skin/sSkinManager.h"

#include <vector>

class TsCommonData;

// Fills the painting layer's slots of acHooks (the triangle gradient, the
// hover query); part of InstallSkinEngineHooks.
void InstallWin32PaintPlatform();

// A whole cache through its link: background, corner images, border, hue
// and saturation. Nothing when r does not fit bmp.
void PaintSection(TsCommonData* link, TCacheInfo ci, bool filling, int state, const TRect& r, TPoint pos,
                  TBitmap* bmp, bool updateCorners);
// The same with the background asked from parent; false (and the link's
// updating flag cleared) when the parent is not ready.
bool PaintSectionFromParent(TsCommonData* link, TWinControl* parent, int state, const TRect& r, TPoint pos,
                            TBitmap* bmp, bool updateCorners);
// Background only, with the link's textures and custom colour.
void PaintLinkBG(TsCommonData* link, const TCacheInfo& ci, int state, const TRect& r, TPoint pos,
                 const TPixelView& bmp);
// A section by index painted off-screen and copied to dc at r. The model
// arguments here take the skin at the window's scale (ForDpi); nil: the
// default manager's at 96.
void PaintSectionToDC(int skinIndex, const String& skinSection, const TCacheInfo& ci, const TacSkinModel* sm, HDC dc,
                      TPoint pos, const TRect& r, int state, bool filling);

void FillDC(HDC dc, const TRect& r, TColor color);
// A window region: bounds less the cut rectangles (made for SetWindowRgn,
// which takes it).
HRGN MakeCutRegion(const TRect& bounds, const std::vector<TRect>& cuts);
// Top (full width, wt), left (below it, wl), bottom (right of the left band,
// wb) and right (between them, wr) bands of r.
void FillDCBorder(HDC dc, const TRect& r, int wl, TColor color, int wb, int wr, int wt);

// Mode 2: four triangles meeting in r's centre through the platform's
// triangle fill (looked up at run time); false when it is missing.
bool PaintGradientTriangles(const TPixelView& bmp, const TRect& r, const TsGradArray& pieces);

// DrawTextW of text with font (nil: the system font) black on white into a
// view at rect; flags as DrawTextW takes them.
void RenderTextBlack(const TPixelView& bmp, const TRect& rect, const String& text, TFont* font, UINT flags);

// A caption into a 32-bit picture in the section's colours (outlines, then
// the main colour), every covered pixel made opaque.
void WriteText32(TBitmap* bmp, const String& text, bool enabled, const TacSkinModel* sm, bool state, int skinIndex,
                 UINT flags, const TRect& r, TFont* font);
// The caption of a linked control into bmp (its cache): the section's glow
// of the state into the link's cache, then the outlines and main colour, or
// the disabled colour; an unskinned or custom-font link draws in the font's
// colour, embossed when disabled. state: hot (or pressed) look.
void WriteTextEx(TBitmap* bmp, const String& text, bool enabled, bool state, TsCommonData* link, UINT flags,
                 const TRect& r, TFont* font);
// A caption in the colours of a section given by index (title bars, menus).
void WriteTextByIndex(TBitmap* bmp, const String& text, bool enabled, const TacSkinModel* sm, int state, int skinIndex,
                      UINT flags, const TRect& r, TFont* font);
// The link's hue offset and saturation over a picture; magenta stays.
void ShiftHueAndSaturation(const TPixelView& view, int hueOffset, int saturation);
// The blurred glow behind a text; glowMask is kept by the caller.
void TextGlow(TBitmap* bmp, const String& text, const TRect& r, TCoverage8& glowMask, TColor color, int size,
              int sides, UINT flags, TFont* font);

// The section whose font colours a transparent control uses.
int FindFontSection(TControl* control, int defaultIndex, const TacSkinModel* sm, int state);
