/*
 * Computes the window-free parts of skinned popup menus: it sorts captions into kinds, measures
 * items, paints a popup's background from the "MAINMENU" section, finds the magenta corner runs
 * cut from the popup window's region, lays out check, text and shortcut inside an item and picks a
 * readable text colour. MainMenuMask is shared by the border-width, background and corner
 * functions, so all three see the same mask or none. No function keeps state; the only writes go
 * into the pixel view passed in.
 */
#include "frames/sSkinMenusLayout.h"

#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"
#include "paint/sSkinPaint.h"

#include <algorithm>
#include <cstdlib>

TacMenuItemType MenuItemType(const String& caption) {
  if (caption == "-") return smDivider;
  // A lone "-" was caught above; "--" lands here as a caption whose text is empty (size 2, both
  // ends dashes, substr(1, 0)).
  if (caption.size() >= 2 && caption.front() == '-' && caption.back() == '-') return smCaption;
  return smNormal;
}

String MenuCaptionText(const String& caption) {
  if (MenuItemType(caption) != smCaption) return caption;
  return caption.substr(1, caption.size() - 2);
}

TPoint MeasureMenuItem(TacMenuItemType type, const TacItemMeasure& m, const TacMenuMetrics& metrics) {
  const int gw = std::max(m.GlyphWidth, 0), gh = std::max(m.GlyphHeight, 0);
  const int textW = type == smDivider ? 0 : std::max(m.TextWidth, 0);
  const int textH = std::max(m.TextHeight, 0);
  TPoint size;
  // Negative inputs count as 0, and a divider's text width is ignored. Example: text 100, glyph
  // 16, margin 2, spacing 8, no extra column gives 100 + 32 + 6 + 8 = 146.
  size.X = textW + 2 * gw + 3 * metrics.Margin + metrics.Spacing + std::max(m.ExtraWidth, 0);
  switch (type) {
    case smDivider:
      size.Y = 2;
      break;
    case smCaption:
      // Example with text height 15 and margin 2: a caption is 15 + 4 + 3 = 22 high, a normal item
      // max(15, 16) + 4 + 2 = 22.
      size.Y = textH + 2 * metrics.Margin + 3;
      break;
    default:
      size.Y = std::max(textH, gh) + 2 * metrics.Margin + 2;
      break;
  }
  return size;
}

TRect IconColumnRect(int width, int height, int glyphWidth, int extraWidth, const TacMenuMetrics& metrics) {
  const int left = metrics.BorderWidth + std::max(extraWidth, 0);
  // The column starts after the border and any extra column, and its right edge is clipped to the
  // picture. Example: border 3, glyph 16, margin 2, spacing 8 gives a width of 26 and the
  // rectangle (3, 3, 29, height - 3).
  const TRect r = Rect(left, metrics.BorderWidth, std::min(left + IconColumnWidth(glyphWidth, metrics), width),
                       height - metrics.BorderWidth);
  return r.IsEmpty() ? TRect() : r;
}

namespace {

const TsMaskData* MainMenuMask(const TacSkinModel* sm) {
  if (!sm) return nullptr;
  const int index = sm->GetSkinIndex("MAINMENU");
  if (!sm->IsValidSkinIndex(index)) return nullptr;
  // The section's BorderIndex selects the mask in ma; an invalid section or mask index both mean
  // no mask.
  const int mask = sm->gd[size_t(index)].BorderIndex;
  return sm->IsValidImgIndex(mask) ? &sm->ma[size_t(mask)] : nullptr;
}

// Runs of exact magenta in one corner area of a mask cell, moved into the popup.
void ScanCorner(const TPixelView& src, int cellX, int cellY, const TRect& area, int dx, int dy,
                std::vector<TRect>& out) {
  for (int y = area.Top; y < area.Bottom; ++y) {
    const int sy = cellY + y;
    if (sy < 0 || sy >= src.Height) continue;
    const uint32_t* row = src.Row(sy);
    auto key = [&](int x) {
      const int sx = cellX + x;
      // Only the low 24 bits are compared, so alpha is ignored; a pixel outside the source never
      // counts as a key pixel.
      return sx >= 0 && sx < src.Width && (row[sx] & 0xFFFFFF) == 0xFF00FF;
    };
    for (int x = area.Left; x < area.Right;) {
      if (!key(x)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < area.Right && key(x)) ++x;
      // Each run becomes a rectangle one pixel high, moved by (dx, dy) from cell coordinates into
      // popup coordinates.
      out.push_back(Rect(start + dx, y + dy, x + dx, y + dy + 1));
    }
  }
}

}  // namespace

int MenuSkinBorderWidth(const TacSkinModel* sm) {
  const TsMaskData* md = MainMenuMask(sm);
  if (!md) return 0;
  // WL is preferred, then the mask's BorderWidth; when neither is positive the width is 3.
  const int w = md->WL > 0 ? md->WL : md->BorderWidth;
  return w > 0 ? w : 3;
}

void PaintMenuBackground(const TacSkinModel* sm, const TPixelView& bmp, const TacMenuBG& bg,
                         const TacMenuMetrics& metrics) {
  if (!sm || bmp.Empty()) return;
  const int index = sm->GetSkinIndex("MAINMENU");
  if (!sm->IsValidSkinIndex(index)) return;
  TCacheInfo ci;  // nothing behind a popup: magenta where the section is transparent
  const TRect all = bmp.Bounds();
  PaintSectionBG(index, "MAINMENU", ci, 0, all, TPoint(), bmp, sm, -1, -1);
  if (!bg.RightAligned) {
    const TRect col = IconColumnRect(bmp.Width, bmp.Height, bg.GlyphWidth, bg.ExtraWidth, metrics);
    const int ico = sm->GetSkinIndex(bg.IcoLineSection);
    if (!col.IsEmpty() && sm->IsValidSkinIndex(ico)) {
      TCacheInfo under;
      // The cache behind the icon column is the picture already painted, so transparent parts of
      // the column section show the menu section beneath.
      under.Bmp = bmp;
      under.Ready = true;
      // A sub-view of the same pixels starting at the column's corner, with the picture's stride,
      // so painting into it writes straight into bmp.
      const TPixelView colView(bmp.Row(col.Top) + col.Left, col.Width(), col.Height(), bmp.Stride);
      PaintSectionByIndex(ico, bg.IcoLineSection, under, 0, colView.Bounds(), TPoint{col.Left, col.Top}, colView,
                          sm);
    }
  }
  if (const TsMaskData* md = MainMenuMask(sm)) {
    TCacheInfo none;
    // The border goes on after the column so it lies over the column's ends.
    DrawBorder(bmp, all, false, 0, *md, none);
  }
  // Mirroring comes last so the finished picture flips as a whole: the column laid out at the left
  // ends up at the right.
  if (bg.RightToLeft) MirrorHorizontally(bmp);
}

std::vector<TRect> MenuCornerRects(const TacSkinModel* sm, int width, int height) {
  std::vector<TRect> out;
  const TsMaskData* md = MainMenuMask(sm);
  if (!md || width <= 0 || height <= 0) return out;
  const TPixelView src = MaskSource(*md);
  const int w = ImageWidth(*md), h = ImageHeight(*md);
  if (src.Empty() || w <= 0 || h <= 0) return out;
  // Corner sizes are clamped to the image so every scanned area stays inside the first cell.
  const int wl = std::clamp<int>(md->WL, 0, w), wr = std::clamp<int>(md->WR, 0, w);
  const int wt = std::clamp<int>(md->WT, 0, h), wb = std::clamp<int>(md->WB, 0, h);
  const int cx = md->R.Left, cy = md->R.Top;  // the first state picture
  ScanCorner(src, cx, cy, Rect(0, 0, wl, wt), 0, 0, out);
  // Right-hand corners are shifted by width - w so the mask's right edge meets the popup's.
  // Example: mask 20 wide, popup 200 wide gives dx 180, so mask column 17 lands at 197.
  ScanCorner(src, cx, cy, Rect(w - wr, 0, w, wt), width - w, 0, out);
  ScanCorner(src, cx, cy, Rect(0, h - wb, wl, h), 0, height - h, out);
  ScanCorner(src, cx, cy, Rect(w - wr, h - wb, w, h), width - w, height - h, out);
  return out;
}

TacItemLayout LayoutMenuItem(int width, int height, TPoint checkSize, int glyphWidth, bool rightToLeft,
                             const TacMenuMetrics& metrics) {
  TacItemLayout l;
  const int cw = std::max(checkSize.X, 0), ch = std::max(checkSize.Y, 0);
  const int checkLeft = metrics.Margin + 2;
  // The check is centred vertically: item height 22 and glyph 16 give a top of 3.
  const int top = (height - ch) / 2;
  l.Check = Rect(checkLeft, top, checkLeft + cw, top + ch);
  const int textLeft = IconColumnWidth(glyphWidth, metrics) + metrics.Margin;
  // Example: width 146, glyph 16, margin 2, spacing 8 give textLeft 28, text right 128 and
  // shortcut right 138; the right edge never falls left of textLeft.
  l.Text = Rect(textLeft, 0, std::max(textLeft, width - glyphWidth - metrics.Margin), height);
  l.ShortCut = Rect(textLeft, 0, std::max(textLeft, width - 8), height);
  if (rightToLeft) {
    // Mirroring maps x to width - x, swapping the edges: the check (4, 3, 20, 19) in an item 146
    // wide becomes (126, 3, 142, 19).
    auto mirror = [width](TRect& r) { r = Rect(width - r.Right, r.Top, width - r.Left, r.Bottom); };
    mirror(l.Check);
    mirror(l.Text);
    mirror(l.ShortCut);
  }
  return l;
}

void MirrorHorizontally(const TPixelView& bmp) {
  for (int y = 0; y < bmp.Height; ++y) std::reverse(bmp.Row(y), bmp.Row(y) + bmp.Width);
}

namespace {

// Luminance 0..255 by the weights of ITU-R BT.601.
int Luma(TColor c) { return (int(c & 0xFF) * 299 + int((c >> 8) & 0xFF) * 587 + int((c >> 16) & 0xFF) * 114) / 1000; }

// Text shows when its luminance differs from the ground's by this much.
constexpr int MinTextContrast = 64;

bool Shows(TColor text, TColor under) { return std::abs(Luma(text) - Luma(under)) >= MinTextContrast; }

}  // namespace

TColor ReadableMenuTextColor(TColor wanted, TColor under, TColor systemText) {
  if (Shows(wanted, under)) return wanted;
  if (Shows(systemText, under)) return systemText;
  // Neither colour shows: black over a light ground (luminance 128 or more), white over a dark
  // one.
  return Luma(under) >= 128 ? TColor(0) : TColor(0xFFFFFF);
}

TColor MeanColor(const TPixelView& bmp, const TRect& r) {
  const TRect c = Rect(std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, bmp.Width), std::min(r.Bottom, bmp.Height));
  // A rectangle that is empty after clipping to the picture yields 0 (black), which also keeps n
  // below from being zero.
  if (c.Left >= c.Right || c.Top >= c.Bottom) return 0;
  uint64_t sum[3] = {};
  for (int y = c.Top; y < c.Bottom; ++y) {
    const uint32_t* row = bmp.Row(y);
    for (int x = c.Left; x < c.Right; ++x)
      for (int k = 0; k < 3; ++k) sum[k] += (row[x] >> (8 * k)) & 0xFF;
  }
  const uint64_t n = uint64_t(c.Right - c.Left) * uint64_t(c.Bottom - c.Top);
  // Pixels are blue, green, red from the low byte; a TColor is red first.
  return TColor(sum[2] / n | (sum[1] / n) << 8 | (sum[0] / n) << 16);
}
