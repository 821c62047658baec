// The window-free half of skinned popup menus: item kinds, measuring,
// the popup's background picture (menu section, icon column, border) and
// the corner runs cut from the popup window's region.
#pragma once
#include "paint/acPixelView.h"
#include "skin/acSkinModel.h"

#include <vector>

enum TacMenuItemType { smCaption, smDivider, smNormal };

// "-" alone is a divider, a word between two dashes a caption header.
TacMenuItemType MenuItemType(const String& caption);
// The text a caption header shows: the caption without its two dashes.
String MenuCaptionText(const String& caption);

struct TacMenuMetrics {
  int Margin = 2;
  int Spacing = 8;
  int BorderWidth = 3;  // the popup's border inside its window
};

struct TacItemMeasure {
  int TextWidth = 0;  // of caption and shortcut, as measured
  int TextHeight = 0;
  int GlyphWidth = 16;
  int GlyphHeight = 16;
  int ExtraWidth = 0;  // the extra line's column, when shown
};

// Width and height of an item of that kind.
TPoint MeasureMenuItem(TacMenuItemType type, const TacItemMeasure& m, const TacMenuMetrics& metrics);

// Width of the icon column: margin, glyph and spacing.
inline int IconColumnWidth(int glyphWidth, const TacMenuMetrics& metrics) {
  return metrics.Margin + glyphWidth + metrics.Spacing;
}
// The icon column in a popup picture of width x height (empty when it does not fit).
TRect IconColumnRect(int width, int height, int glyphWidth, int extraWidth, const TacMenuMetrics& metrics);

// Border width of the "MAINMENU" border mask: 0 without such a mask, 3
// when the mask gives none.
int MenuSkinBorderWidth(const TacSkinModel* sm);

struct TacMenuBG {
  int GlyphWidth = 16;
  int ExtraWidth = 0;
  bool RightAligned = false;  // no icon column
  bool RightToLeft = false;   // the picture is mirrored
  String IcoLineSection = "ICOLINE";
};
// The popup's background: "MAINMENU" over everything, the icon column,
// the border mask over the whole rectangle, mirrored for right-to-left.
// Nothing without a skin or a "MAINMENU" section.
void PaintMenuBackground(const TacSkinModel* sm, const TPixelView& bmp, const TacMenuBG& bg,
                         const TacMenuMetrics& metrics);

// Runs of exact magenta in the corners of the "MAINMENU" border mask,
// placed in a popup of width x height, one pixel high each. None when the
// mask has no magenta corner pixels (the window then gets no region).
std::vector<TRect> MenuCornerRects(const TacSkinModel* sm, int width, int height);

// Where an item's glyphs and text go, in item coordinates (0, 0 at the
// item's top-left; width x height the item's size).
struct TacItemLayout {
  TRect Check;     // the check or radio glyph (size of the glyph cell)
  TRect Text;      // caption
  TRect ShortCut;  // right-aligned shortcut column
};
TacItemLayout LayoutMenuItem(int width, int height, TPoint checkSize, int glyphWidth, bool rightToLeft,
                             const TacMenuMetrics& metrics);

// The colour an item's text is written in over a background whose mean
// colour is under: the skin's (wanted) when it shows there, else the
// system's menu text colour, else black or white, whichever shows. A skin
// that gives no usable text colour still gets readable menus.
TColor ReadableMenuTextColor(TColor wanted, TColor under, TColor systemText);
// The mean colour of a rectangle of the picture (black for an empty one).
TColor MeanColor(const TPixelView& bmp, const TRect& r);

// Mirrors a picture left to right in place.
void MirrorHorizontally(const TPixelView& bmp);
