// Frames and menus at 144 dots per inch: the layout takes the skin scaled
// for the window, and every fixed size of the layout scales with it.
#include "FrameTestUtil.h"

#include "frames/sSkinMenusLayout.h"
#include "paint/sGraphUtils.h"
#include "skin/acImageScale.h"

#include <gtest/gtest.h>

using namespace frametest;

namespace {

constexpr int Dpi = 144;
int S(int size) { return ScaleSize(size, Dpi); }

// The colour dialog's frame as a window at 144 dots per inch measures it.
TacFrameLayout ScaledColorDialog(bool help = false) {
  TacFrameLayout l;
  l.Skin = &BuiltInSkin().ForDpi(Dpi);
  l.SkinSection = "DIALOG";
  const int w = S(400), h = S(300), frame = S(3);
  l.Wnd.Width = w;
  l.Wnd.Height = h;
  l.Wnd.FrameWidth = frame;
  l.Wnd.CyCaption = S(19);
  l.Wnd.ClientRect = Rect(frame, frame + S(19), w - frame, h - frame);
  l.Wnd.BorderStyle = TacBorderStyle::bsSingle;
  l.Wnd.BorderIcons = {true, true, false, help};
  l.Wnd.WsThickFrame = false;
  l.Wnd.ShowAppIcon = false;
  l.UpdateIndexes();
  l.InitButtonImages();
  l.CalcItems();
  return l;
}

}  // namespace

TEST(FrameAtScale, CaptionButtonsComeFromTheScaledPictures) {
  const TacFrameLayout at96 = ColorDialog();
  const TacFrameLayout l = ScaledColorDialog();
  ASSERT_EQ(l.Dpi(), Dpi);
  EXPECT_EQ(l.ButtonClose.ImageIndex, at96.ButtonClose.ImageIndex);  // same records at every scale
  for (auto [b, b96] : {std::pair{&l.ButtonClose, &at96.ButtonClose}, {&l.ButtonMin, &at96.ButtonMin}}) {
    EXPECT_EQ(b->Rect.Width(), S(b96->Rect.Width()));
    EXPECT_EQ(b->Rect.Height(), S(b96->Rect.Height()));
  }
  // The skin's spacing and right margin are scaled sizes of the copy.
  const TsSkinData& d = l.Skin->CommonSkinData;
  EXPECT_EQ(d.BISpacing, S(BuiltInSkin().CommonSkinData.BISpacing));
  EXPECT_EQ(l.ButtonClose.Rect.Right, l.Wnd.Width - d.BIRightMargin - l.FrameWidth());
  EXPECT_EQ(l.ButtonClose.Rect.Left - l.ButtonMin.Rect.Right, d.BISpacing);
}

TEST(FrameAtScale, FixedGapsAndSizesScale) {
  const TacFrameLayout l = ScaledColorDialog(true);
  // Help sits 6 pixels at 96 dots per inch left of the next button.
  EXPECT_EQ(l.ButtonMin.Rect.Left - l.ButtonHelp.Rect.Right, S(6) + l.Skin->CommonSkinData.BISpacing);
  EXPECT_EQ(l.Px(DefaultButtonSize), 32);
  // A minimised secondary form is a title of 160 pixels at 96.
  TacFrameLayout m = ScaledColorDialog();
  m.Wnd.Minimized = true;
  m.Wnd.IsMainForm = false;
  EXPECT_EQ(m.CaptionWidth(), 240);
  EXPECT_EQ(m.CacheSize().Y, m.FrameWidth() + m.CaptionHeight() + S(2));
  // The default title icon steps through 1, 8 and 16 pixels at 96.
  TacFrameLayout f = ScaledColorDialog();
  f.Wnd.ShowAppIcon = true;
  f.Wnd.BorderStyle = TacBorderStyle::bsSizeable;
  f.Wnd.CyCaption = S(19);
  EXPECT_EQ(f.IconWidth(), S(16));
  f.Wnd.CyCaption = S(12);
  EXPECT_EQ(f.IconHeight(), S(8));
}

TEST(FrameAtScale, BorderBandsOfTheCacheAreScaled) {
  // The tool window at 144: the skin's 4-pixel frame band is 6 wide.
  TacFrameLayout l = ToolWindow(S(130), S(125));
  l.Skin = &BuiltInSkin().ForDpi(Dpi);
  l.Wnd.FrameWidth = S(3);
  l.Wnd.CySmCaption = S(15);
  l.Wnd.ClientRect = Rect(S(3), S(18), S(130) - S(3), S(125) - S(3));
  l.UpdateIndexes();
  l.InitButtonImages();
  l.CalcItems();
  const TsGeneralData& form = l.Skin->gd[size_t(l.SkinIndex())];
  const TsMaskData& border = l.Skin->ma[size_t(form.BorderIndex)];
  EXPECT_EQ(border.WL, S(BuiltInSkin().ma[size_t(form.BorderIndex)].WL));
  TacFramePainter painter;
  TBitmap32 cache(l.CacheSize().X, l.CacheSize().Y);
  ASSERT_TRUE(painter.PaintFrameCache(l, TPixelView(cache), {}));
  const uint32_t client = ColorToPixel(form.HotColor);
  const int y = cache.Height() / 2;
  for (int x = border.WL; x < cache.Width() - border.WR; ++x) EXPECT_EQ(cache.Pixel(x, y), client) << x;
  // The band's pixels come from the scaled picture's left band.
  const TBitmap32& pic = l.Skin->MaskPicture(form.BorderIndex);
  const int state = l.PaintState();
  for (int x = 0; x < border.WL; ++x)
    EXPECT_EQ(cache.Pixel(x, y), pic.Pixel(border.R.Left + ImageWidth(border) * state + x, border.R.Top + border.WT)) << x;
}

TEST(MenuAtScale, ItemSizesScaleWithTheMenusDpi) {
  TacMenuMetrics m;
  m.Margin = S(2), m.Spacing = S(8), m.BorderWidth = S(3), m.Dpi = Dpi;
  TacItemMeasure im;
  im.TextWidth = 75;
  im.TextHeight = 20;
  im.GlyphWidth = im.GlyphHeight = S(16);
  EXPECT_EQ(MeasureMenuItem(smNormal, im, m), TPoint(75 + 48 + 9 + 12, 24 + 6 + 3));
  EXPECT_EQ(MeasureMenuItem(smCaption, im, m), TPoint(144, 20 + 6 + 5));
  EXPECT_EQ(MeasureMenuItem(smDivider, im, m).Y, 3);
  const TacItemLayout l = LayoutMenuItem(200, 33, TPoint(S(12), S(12)), S(16), false, m);
  EXPECT_EQ(l.Check.Left, S(2) + S(2));
  EXPECT_EQ(l.ShortCut.Right, 200 - S(8));
}
