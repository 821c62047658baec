// Skinned popup menus without windows: item kinds, measuring, the icon
// column, the menu border width and the corner runs of the popup's region.
#include "FrameTestUtil.h"
#include "frames/sSkinMenusLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using frametest::BuiltInSkin;

TEST(MenuLayout, ItemKindsFromCaptions) {
  const struct {
    const char* caption;
    TacMenuItemType type;
    const char* text;
  } cases[] = {
      {"-", smDivider, "-"},       {"-Skins-", smCaption, "Skins"}, {"--", smCaption, ""},
      {"-a", smNormal, "-a"},      {"a-", smNormal, "a-"},          {"Close", smNormal, "Close"},
      {"", smNormal, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MenuItemType(c.caption), c.type) << c.caption;
    EXPECT_EQ(MenuCaptionText(c.caption), c.text) << c.caption;
  }
}

TEST(MenuLayout, MeasuresEachKind) {
  const TacMenuMetrics m;  // margin 2, spacing 8
  TacItemMeasure im;
  im.TextWidth = 50;
  im.TextHeight = 13;
  // width = text + 2 x glyph + 3 x margin + spacing (+ extra line)
  EXPECT_EQ(MeasureMenuItem(smNormal, im, m), TPoint(50 + 32 + 6 + 8, 16 + 4 + 2));
  EXPECT_EQ(MeasureMenuItem(smCaption, im, m), TPoint(96, 13 + 4 + 3));
  EXPECT_EQ(MeasureMenuItem(smDivider, im, m), TPoint(46, 2));
  im.TextHeight = 20;  // text taller than the glyph
  im.ExtraWidth = 32;
  EXPECT_EQ(MeasureMenuItem(smNormal, im, m), TPoint(128, 20 + 4 + 2));
}

TEST(MenuLayout, IconColumnAfterBorderAndExtraLine) {
  const TacMenuMetrics m;
  EXPECT_EQ(IconColumnRect(100, 60, 16, 0, m), Rect(3, 3, 3 + 26, 57));
  EXPECT_EQ(IconColumnRect(100, 60, 16, 32, m), Rect(35, 3, 61, 57));
  EXPECT_EQ(IconColumnRect(100, 6, 16, 0, m), TRect());
}

TEST(MenuLayout, ItemLayoutMirrorsForRightToLeft) {
  const TacMenuMetrics m;
  const TacItemLayout l = LayoutMenuItem(120, 22, TPoint(15, 16), 16, false, m);
  EXPECT_EQ(l.Check, Rect(4, 3, 19, 19));
  EXPECT_EQ(l.Text.Left, 28);
  EXPECT_EQ(l.ShortCut.Right, 112);
  const TacItemLayout r = LayoutMenuItem(120, 22, TPoint(15, 16), 16, true, m);
  EXPECT_EQ(r.Check, Rect(101, 3, 116, 19));
  EXPECT_EQ(r.ShortCut.Left, 8);
}

// A model with one "MAINMENU" section whose 6 x 6 border mask is grey with
// the given magenta pixels.
std::unique_ptr<TacSkinModel> MenuSkin(std::initializer_list<TPoint> magenta) {
  auto sm = std::make_unique<TacSkinModel>();
  TsGeneralData gd;
  gd.ClassName = "MAINMENU";
  gd.States = 1;
  gd.BorderIndex = 0;
  sm->gd.push_back(std::move(gd));
  TsMaskData md;
  md.Bmp = std::make_unique<TBitmap32>(6, 6);
  md.Bmp->Fill(0xFF808080);
  for (TPoint p : magenta) md.Bmp->SetPixel(p.X, p.Y, 0xFFFF00FF);
  md.R = Rect(0, 0, 6, 6);
  md.ImageCount = 1;
  md.WL = md.WT = md.WR = md.WB = 2;
  sm->ma.push_back(std::move(md));
  return sm;
}

TEST(MenuLayout, CornerRunsComeOnlyFromMagenta) {
  // No magenta: nothing is cut (no region that drops a pixel).
  EXPECT_TRUE(MenuCornerRects(MenuSkin({}).get(), 80, 40).empty());
  // One run per magenta row, each corner placed at its own edge.
  const auto runs = MenuCornerRects(MenuSkin({{0, 0}, {1, 0}, {5, 0}, {0, 5}, {5, 5}}).get(), 80, 40);
  const std::vector<TRect> expected{Rect(0, 0, 2, 1), Rect(79, 0, 80, 1), Rect(0, 39, 1, 40), Rect(79, 39, 80, 40)};
  EXPECT_EQ(runs, expected);
  EXPECT_TRUE(MenuCornerRects(nullptr, 80, 40).empty());
}

TEST(MenuLayout, SkinBorderWidthFromTheMenuMask) {
  EXPECT_EQ(MenuSkinBorderWidth(&BuiltInSkin()), 3);
  auto sm = MenuSkin({});
  sm->ma[0].WL = 5;
  EXPECT_EQ(MenuSkinBorderWidth(sm.get()), 5);
  sm->ma[0].WL = 0;  // no width given
  EXPECT_EQ(MenuSkinBorderWidth(sm.get()), 3);
  sm->gd[0].BorderIndex = -1;  // no mask
  EXPECT_EQ(MenuSkinBorderWidth(sm.get()), 0);
  EXPECT_EQ(MenuSkinBorderWidth(nullptr), 0);
}

TEST(MenuLayout, BackgroundHasIconColumnUnlessRightAligned) {
  const TacSkinModel& sm = BuiltInSkin();
  const TacMenuMetrics m;
  const TColor ico = sm.gd[size_t(sm.GetSkinIndex("ICOLINE"))].Props[0].Color;
  auto rgb = [](uint32_t p) { return TColor(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16)); };
  TBitmap32 bmp(120, 80);
  TacMenuBG bg;
  PaintMenuBackground(&sm, TPixelView(bmp), bg, m);
  EXPECT_EQ(rgb(bmp.Pixel(10, 40)), ico);
  EXPECT_NE(rgb(bmp.Pixel(80, 40)), ico);
  // Mirrored for right to left: the column is at the right.
  TBitmap32 rtl(120, 80);
  bg.RightToLeft = true;
  PaintMenuBackground(&sm, TPixelView(rtl), bg, m);
  EXPECT_EQ(rtl.Pixel(119 - 10, 40), bmp.Pixel(10, 40));
  EXPECT_EQ(rgb(rtl.Pixel(10, 40)), rgb(bmp.Pixel(119 - 10, 40)));
  TBitmap32 right(120, 80);
  bg.RightToLeft = false;
  bg.RightAligned = true;
  PaintMenuBackground(&sm, TPixelView(right), bg, m);
  EXPECT_NE(rgb(right.Pixel(10, 40)), ico);
}

}  // namespace

TEST(MenuLayout, TextColourShowsOverItsGround) {
  constexpr TColor Black = 0, White = 0xFFFFFF, Navy = 0x800000, Light = 0xFFECC8, Dark = 0x202020;
  const struct {
    TColor Wanted, Under, System, Shown;
  } cases[] = {
      {Black, Light, Black, Black},  // the skin's colour shows: kept
      {Navy, White, Black, Navy},
      {Light, Light, Black, Black},  // the ground's own colour: the system's
      {Black, Dark, Black, White},   // neither shows on a dark ground: white
      {Dark, Black, Dark, White},
      {White, 0xF0F0F0, White, Black},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadableMenuTextColor(c.Wanted, c.Under, c.System), c.Shown) << std::hex << c.Wanted << " on " << c.Under;
}

TEST(MenuLayout, MeanColourOfARectangleClipsToThePicture) {
  std::vector<uint32_t> px(4 * 2, 0xFF000000);
  const TPixelView v(px.data(), 4, 2, 4);
  v.At(0, 0) = 0xFF0000FF;  // blue 255 in the low byte
  v.At(1, 0) = 0xFF000001;
  EXPECT_EQ(MeanColor(v, Rect(0, 0, 2, 1)), TColor(0x800000));  // blue 128, red first in a TColor
  EXPECT_EQ(MeanColor(v, Rect(-5, -5, 1, 1)), TColor(0xFF0000));
  EXPECT_EQ(MeanColor(v, Rect(4, 0, 9, 2)), TColor(0));
}
