// The frame cache painter on the built-in skin, the saved button strip, the
// caption text passes, and the corner runs of the window region.
#include "FrameTestUtil.h"

#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

using namespace frametest;

namespace {

// Sections always come from the built-in skin's list; the index comes from the layout's SkinIndex
// or TitleSkinIndex.
const TsGeneralData& Section(const TacFrameLayout& l, int index) { return BuiltInSkin().gd[size_t(index)]; }
// Converts a skin colour to the 32-bit form the cache holds, so section colours can be compared
// with cache pixels directly.
uint32_t Px(TColor c) { return ColorToPixel(c); }

// Pixel of a mask's state picture (x, y inside the picture).
uint32_t MaskPixel(int maskIndex, int state, int x, int y) {
  // A mask's state pictures lie side by side from R.Left, each ImageWidth wide. So state s starts
  // at R.Left + width × s: with width 18, state 1, x 2 reads column R.Left + 20.
  const TsMaskData& md = BuiltInSkin().ma[size_t(maskIndex)];
  return BuiltInSkin().MaskPicture(maskIndex).Pixel(md.R.Left + ImageWidth(md) * state + x, md.R.Top + y);
}

// Keeps the painter beside its layout and cache, so its saved strip and flags can be checked after
// painting, and a repaint can reuse the same painter.
struct Painted {
  TacFrameLayout L;
  TacFramePainter P;
  TBitmap32 Cache;
};

// The cache is sized from the layout's CacheSize before painting. PaintFrameCache refuses a view
// of the wrong size (see the empty-size test), so this order matters. EXPECT_TRUE records a failed
// paint but still returns the result.
std::unique_ptr<Painted> Paint(TacFrameLayout l, const TacFrameHooks& hooks = {}) {
  auto p = std::make_unique<Painted>();
  p->L = std::move(l);
  const TPoint size = p->L.CacheSize();
  p->Cache.SetSize(size.X, size.Y);
  EXPECT_TRUE(p->P.PaintFrameCache(p->L, TPixelView(p->Cache), hooks));
  return p;
}

// Every pixel of r (clipped to the cache) equals value.
void ExpectArea(const TBitmap32& b, const TRect& r, uint32_t value, const char* what) {
  // Counts every wrong pixel but reports only the first. The bounds are clipped with max/min, so a
  // rectangle partly outside the cache is fine, and an empty one always passes.
  int wrong = 0;
  for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, b.Height()); ++y)
    for (int x = std::max(r.Left, 0); x < std::min(r.Right, b.Width()); ++x)
      if (b.Pixel(x, y) != value && wrong++ == 0)
        ADD_FAILURE() << what << ": first wrong pixel at " << x << "," << y << std::hex << " " << b.Pixel(x, y)
                      << " instead of " << value;
  EXPECT_EQ(wrong, 0) << what;
}

// Same size and pixels; the first difference is reported.
void ExpectSame(const TBitmap32& a, const TBitmap32& b) {
  // On a size mismatch, ASSERT_EQ returns from this helper before the loops could read past the
  // smaller bitmap.
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  int wrong = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y) && wrong++ == 0)
        ADD_FAILURE() << "first difference at " << x << "," << y << std::hex << ": " << a.Pixel(x, y) << " "
                      << b.Pixel(x, y);
  EXPECT_EQ(wrong, 0);
}

TEST(FrameCache, ToolWindowActiveAndInactive) {
  for (bool active : {true, false}) {
    SCOPED_TRACE(active ? "active" : "inactive");
    TacFrameLayout l = ToolWindow();
    l.Wnd.Active = active;
    const auto p = Paint(l);
    const TBitmap32& c = p->Cache;
    const TsGeneralData& form = Section(p->L, p->L.SkinIndex());
    const TsGeneralData& title = Section(p->L, p->L.TitleSkinIndex());
    // State picture 1 goes with the Hot colours and state 0 with the plain ones, matching the
    // colour checks below.
    const int state = active ? 1 : 0;
    // Client: the form section's background; title: the title section's colour.
    // The skin's border bands are 4 wide, one more than the window frame.
    ExpectArea(c, Rect(4, 18, 126, 121), Px(active ? form.HotColor : form.Color), "client");
    // The title runs from x 1 up to 110, where the close button begins (the next test places the
    // button at 110).
    ExpectArea(c, Rect(1, 1, 110, 18), Px(active ? title.HotColor : title.Color), "title");
    // The title's border top row and the frame's edges come from their masks' state pictures.
    EXPECT_EQ(c.Pixel(50, 0), MaskPixel(title.BorderIndex, state, 1, 0));
    EXPECT_EQ(c.Pixel(0, 60), MaskPixel(form.BorderIndex, state, 0, 4));
    EXPECT_EQ(c.Pixel(1, 60), MaskPixel(form.BorderIndex, state, 1, 4));
    // (129, 124) is the bottom-right pixel of the 130 × 125 cache.
    EXPECT_EQ(c.Pixel(129, 124), MaskPixel(form.BorderIndex, state, 8, 8));
    // Without magenta in the masks every pixel is opaque.
    int clear = 0;
    // Alpha is the top byte; any pixel below 0xFF there counts as see-through.
    for (size_t i = 0; i < c.PixelCount(); ++i) clear += (c.Bits()[i] >> 24) != 0xFF;
    EXPECT_EQ(clear, 0);
    // After a first paint the region is reported changed and the painter initialised, while
    // BGChanged stays clear.
    EXPECT_FALSE(p->P.BGChanged);
    EXPECT_TRUE(p->P.RgnChanged);
    EXPECT_TRUE(p->P.FirstInitialized);
  }
}

TEST(FrameCache, CloseButtonOverTheSavedStripDimmedWhenInactiveOrDisabled) {
  // Three cases: active and enabled, inactive, and active with close disabled. The last two must
  // take the dimmed path.
  for (auto [active, enabled] : {std::pair{true, true}, {false, true}, {true, false}}) {
    SCOPED_TRACE(std::string(active ? "active" : "inactive") + (enabled ? "" : ", close disabled"));
    TacFrameLayout l = ToolWindow();
    l.Wnd.Active = active;
    l.Wnd.ScCloseDisabled = !enabled;
    const auto p = Paint(l);
    const TacFramePainter& painter = p->P;
    // The strip: frame + buttons area + 10 wide (and the last column), title high.
    EXPECT_EQ(painter.TempBmpOrigin, Point(130 - 30 - 1, 0));
    // 31 is the 30 in the origin's arithmetic plus the last column; 18 rows is the title's height.
    ASSERT_EQ(painter.TempBmp.Width(), 31);
    ASSERT_EQ(painter.TempBmp.Height(), 18);
    const int image = p->L.ButtonClose.ImageIndex;
    const TsMaskData& md = BuiltInSkin().ma[size_t(image)];
    // Reference: the saved strip with the state picture over it.
    TBitmap32 ref = painter.TempBmp;
    // The first 18 × 18 state picture of the close mask, taken from the top-left of its R.
    const TRect cell = Rect(md.R.Left, md.R.Top, md.R.Left + 18, md.R.Top + 18);
    // With the origin at 99, the button at x 110 is column 11 of the strip. A y of -1 puts the
    // picture one row above the strip, so its top row falls off.
    const int bx = 110 - painter.TempBmpOrigin.X, by = -1;
    // The enabled active button is copied with key pixels skipped. The other cases blend the same
    // picture with a value of 50, again skipping the key colour.
    if (active && enabled)
      CopyKeyed(TPixelView(ref), bx, by, TPixelView::ReadOnly(BuiltInSkin().MaskPicture(image)), cell, false,
                TCacheInfo());
    else
      BlendBitmapKeyed(TPixelView(ref), bx, by, KeyPixel, 50, cell, TPixelView::ReadOnly(BuiltInSkin().MaskPicture(image)));
    int wrong = 0;
    for (int y = 0; y < ref.Height(); ++y)
      for (int x = 0; x < ref.Width(); ++x) wrong += p->Cache.Pixel(painter.TempBmpOrigin.X + x, y) != ref.Pixel(x, y);
    EXPECT_EQ(wrong, 0);
    // Some picture pixels differ from the title, so the button really is there.
    EXPECT_NE(ref, painter.TempBmp);
  }
}

TEST(FrameCache, RepaintingOneButtonRestoresItsBackground) {
  auto p = Paint(ToolWindow());
  // Copies the first paint so the restore can be compared pixel by pixel.
  const TBitmap32 fresh = p->Cache;
  p->L.ButtonClose.State = 1;
  p->P.RepaintCaptionButton(p->L, p->L.ButtonClose, TPixelView(p->Cache), {});
  const int image = p->L.ButtonClose.ImageIndex;
  int hotPixels = 0, wrong = 0;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 18; ++x) {
      // Cache row y shows mask row y + 1, the same one-row shift as the -1 offset in the previous
      // test.
      const uint32_t s = MaskPixel(image, 1, x, y + 1);
      // Key pixels let the background through, so only the picture's own pixels are checked.
      if (s == KeyPixel) continue;
      ++hotPixels;
      wrong += p->Cache.Pixel(110 + x, y) != s;
    }
  EXPECT_GT(hotPixels, 0);
  EXPECT_EQ(wrong, 0);
  // Repainting in state 0 must give back the first paint exactly. That only holds if the painter
  // restores the saved strip under the button, not just drawing over the hot picture.
  p->L.ButtonClose.State = 0;
  p->P.RepaintCaptionButton(p->L, p->L.ButtonClose, TPixelView(p->Cache), {});
  ExpectSame(p->Cache, fresh);
}

TEST(FrameCache, LargeSizeableFormWithIconAndGrip) {
  TacFrameLayout l = SizeableForm(1280, 1024);
  l.Wnd.GripMode = TacGripMode::gmRightBottom;
  TacFrameHooks hooks;
  TRect iconAt;
  hooks.DrawTitleIcon = [&](const TPixelView& v, const TRect& r) {
    iconAt = r;
    // Writes the colour with alpha 0. The check below expects 0xFF123456 there, so the painter
    // leaves these pixels opaque.
    FillRect32(v, r, 0x563412, 0);  // the system leaves alpha 0
  };
  TPoint origin(-1, -1);
  // Records the client origin the painter hands over. The test expects (4, 23): 4 in from the left
  // and just below the 23-pixel title.
  hooks.PaintClient = [&](const TPixelView&, TPoint o) { origin = o; };
  const auto p = Paint(l, hooks);
  const TBitmap32& c = p->Cache;
  const TsGeneralData& form = Section(p->L, p->L.SkinIndex());
  const TsGeneralData& title = Section(p->L, p->L.TitleSkinIndex());
  // A 16 × 16 icon at (5, 3); the title check therefore starts at x 22, right of the icon.
  EXPECT_EQ(iconAt, Rect(5, 3, 21, 19));
  ExpectArea(c, iconAt, 0xFF123456, "icon");
  EXPECT_EQ(origin, Point(4, 23));
  ExpectArea(c, Rect(22, 1, 1200, 23), Px(title.HotColor), "title");
  const TRect grip = p->L.GripRect();
  // 17 × 17 ending at (1276, 1020), which is 4 in from the right and bottom of the 1280 × 1024
  // window. 1276 - 17 = 1259 and 1020 - 17 = 1003.
  ASSERT_EQ(grip, Rect(1259, 1003, 1276, 1020));
  ExpectArea(c, Rect(4, 23, 1276, 1003), Px(form.HotColor), "client above the grip");
  ExpectArea(c, Rect(4, 1003, 1259, 1020), Px(form.HotColor), "client left of the grip");
  int gripPixels = 0, wrong = 0;
  const int gi = BuiltInSkin().ConstData.GripRightBottom;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 17; ++x) {
      const uint32_t s = MaskPixel(gi, 0, x, y);
      // Where the grip picture holds the key colour, the client colour must show through.
      const uint32_t want = s == KeyPixel ? Px(form.HotColor) : s;
      gripPixels += s != KeyPixel;
      wrong += c.Pixel(grip.Left + x, grip.Top + y) != want;
    }
  EXPECT_GT(gripPixels, 0);
  EXPECT_EQ(wrong, 0);
}

TEST(FrameCache, MinimisedSecondaryFormIsATitleOnly) {
  TacFrameLayout l = SizeableForm();
  l.Wnd.Minimized = true;
  // Called after setting Minimized; the checks below expect the minimise button to take
  // MaskNormBtn then.
  l.InitButtonImages();
  const auto p = Paint(l);
  EXPECT_EQ(p->Cache.Width(), 160);
  EXPECT_EQ(p->Cache.Height(), 4 + 19 + 2);
  const TsGeneralData& title = Section(p->L, p->L.TitleSkinIndex());
  // Rows 1 to 24 are the whole cache height but the top row, so a minimised form shows title only.
  ExpectArea(p->Cache, Rect(1, 1, 60, 25), Px(title.HotColor), "title");
  EXPECT_EQ(p->L.ButtonImage(p->L.ButtonMin), BuiltInSkin().ConstData.MaskNormBtn);
  EXPECT_EQ(p->L.ButtonImage(p->L.ButtonMax), BuiltInSkin().ConstData.MaskMaxBtn);
}

TacFrameHooks BlackText() {
  TacFrameHooks h;
  // Ignores the colour and flag it is given and fills the whole text rectangle opaque black.
  h.DrawCaptionText = [](const TPixelView& v, const TRect& r, uint32_t, bool) { FillRect32(v, r, 0, 255); };
  return h;
}

TEST(FrameCache, CaptionTextWithGlowInTheTitleSectionsColours) {
  TacFrameLayout l = ColorDialog();
  l.Wnd.CaptionTextWidth = 30;
  l.Wnd.CaptionTextHeight = 13;
  const auto p = Paint(l, BlackText());
  const TsGeneralData& title = Section(p->L, p->L.TitleSkinIndex());
  // The rectangle is 30 × 13, the text size set above. Although the hook fills black, the painted
  // text takes the title section's hot font colour.
  ExpectArea(p->Cache, Rect(154, 4, 184, 17), Px(title.HotFontColor.Color), "text");
  // One pixel left of the text is changed by the glow; at x 140 the glow no longer reaches.
  EXPECT_NE(p->Cache.Pixel(153, 10), Px(title.HotColor));  // glow
  EXPECT_EQ(p->Cache.Pixel(140, 10), Px(title.HotColor));
}

// A skin with a "CAPTION" section lays it behind the caption text, 4 pixels
// wider and 2 higher on each side, in the paint state; the text lies over it.
TEST(FrameCache, CaptionPlateBehindTheTextInThePaintState) {
  TacSkinModel skin;
  {
    // QN_SOURCE_DIR is defined outside this file.
    std::ifstream in(std::string(QN_SOURCE_DIR) + "/skins/AlterMetro.asz", std::ios::binary);
    const std::string pkg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Loads that package into the model; its returned result is not checked here.
    skin.LoadFromPackage(reinterpret_cast<const uint8_t*>(pkg.data()), pkg.size());
  }
  TsGeneralData plate;
  plate.ClassName = "CAPTION";
  plate.States = 2;
  // Colour and Props[0] are state 0 (inactive), HotColor and Props[1] state 1, so the plate's
  // colour shows which state was painted.
  plate.Color = plate.Props[0].Color = 0x0000C0;
  plate.HotColor = plate.Props[1].Color = 0x00C000;
  // The plate is appended last; UpdateIndexes below must run after Skin is set to find it.
  skin.gd.push_back(plate);
  for (bool active : {true, false}) {
    TacFrameLayout l = ColorDialog();
    l.Skin = &skin;
    l.Wnd.Active = active;
    l.Wnd.CaptionTextWidth = 30;
    l.Wnd.CaptionTextHeight = 13;
    l.UpdateIndexes();
    ASSERT_GE(l.CaptionSkinIndex(), 0);
    const auto p = Paint(l, BlackText());
    const TRect t = CalcCaptionText(p->L).Text;
    const uint32_t want = Px(active ? plate.HotColor : plate.Color);
    // Corners the text's glow leaves alone.
    for (auto [x, y] : {std::pair{t.Left - 4, t.Top - 2}, {t.Right + 3, t.Top - 2}, {t.Left - 4, t.Bottom + 1}})
      EXPECT_EQ(p->Cache.Pixel(x, y), want) << active << " " << x << "," << y;
    // One column further left and one row higher are already outside the plate.
    EXPECT_NE(p->Cache.Pixel(t.Left - 5, t.Top - 2), want);
    EXPECT_NE(p->Cache.Pixel(t.Left - 4, t.Top - 3), want);
    // A pixel inside the text rectangle keeps the hook's opaque black over the plate.
    EXPECT_EQ(p->Cache.Pixel(t.Left + 10, t.Top + 6), 0xFF000000u);  // the text over it
  }
}

TEST(FrameCache, AKeptGlowFollowsTheCaption) {
  TacFrameLayout l = ColorDialog();
  l.Wnd.CaptionTextWidth = 30;
  l.Wnd.CaptionTextHeight = 13;
  TacFrameHooks left, right;
  // The two hooks draw different halves of the same rectangle, so a glow kept from the first paint
  // would show at the wrong half.
  left.DrawCaptionText = [](const TPixelView& v, const TRect& r, uint32_t, bool) {
    FillRect32(v, Rect(r.Left, r.Top, r.Left + r.Width() / 2, r.Bottom), 0, 255);
  };
  right.DrawCaptionText = [](const TPixelView& v, const TRect& r, uint32_t, bool) {
    FillRect32(v, Rect(r.Left + r.Width() / 2, r.Top, r.Right, r.Bottom), 0, 255);
  };
  auto p = Paint(l, left);
  p->L.Wnd.RightToLeft = true;  // same rectangle, other flags: the mask is made again
  // Set before the second PaintFrameCache call on the same painter and cache.
  p->P.BGChanged = true;
  ASSERT_TRUE(p->P.PaintFrameCache(p->L, TPixelView(p->Cache), right));
  // The repaint must match a fresh paint with only the right-half hook, so nothing of the first
  // glow may remain.
  ExpectSame(p->Cache, Paint(p->L, right)->Cache);
}

TEST(FrameCache, TitleTextCopiesStayInsideTheTextAreaOnNarrowWindows) {
  for (int width : {120, 100, 90, 80}) {
    SCOPED_TRACE(width);
    TacFrameLayout l = ColorDialog(width);
    // Text ten times wider than any window tried, so every copy of it must be clipped.
    l.Wnd.CaptionTextWidth = 300;
    l.Wnd.CaptionTextHeight = 13;
    l.Wnd.AddedTextWidth = 40;
    const auto with = Paint(l, BlackText());
    const auto without = Paint(l);
    // The text area ends 66 pixels in from the right edge; for width 120 it ends at 54.
    const int areaRight = width - 54 - 12;
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < with->Cache.Height(); ++y)
      for (int x = 0; x < width; ++x) {
        const bool changed = with->Cache.Pixel(x, y) != without->Cache.Pixel(x, y);
        (x >= 3 && x < areaRight && y < 22 ? changedInside : changedOutside) += changed;
      }
    EXPECT_GT(changedInside, 0);
    EXPECT_EQ(changedOutside, 0);
  }
}

TEST(FrameCache, EmptyOrNegativeSizesPaintNothingAndNeverRaise) {
  for (auto [w, h] : {std::pair{0, 0}, {0, 125}, {130, 0}, {-5, 10}, {10, -5}, {-1, -1}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    // Every size with a zero or negative side must give a zero cache size and no paint. A
    // wrong-size view must be left unchanged, and the region, hit test and caption functions must
    // return their empty results.
    EXPECT_NO_THROW({
      TacFrameLayout l = ToolWindow(w, h);
      EXPECT_EQ(l.CacheSize(), Point(0, 0));
      TacFramePainter p;
      EXPECT_FALSE(p.PaintFrameCache(l, TPixelView(), {}));
      TBitmap32 wrongSize(10, 10);
      EXPECT_FALSE(p.PaintFrameCache(l, TPixelView(wrongSize), {}));
      EXPECT_EQ(wrongSize, TBitmap32(10, 10));
      EXPECT_TRUE(CalcCornerRects(l).empty());
      EXPECT_TRUE(MakeFrameRegion(l).Remove);
      EXPECT_EQ(l.CaptionHitTest(Point(0, 0)), acHTNOWHERE);
      EXPECT_FALSE(CalcCaptionText(l).Draw);
    });
  }
  TacFrameLayout l = ToolWindow();
  // An unknown section and then no skin at all are both refused, though the cache has the right
  // size.
  l.SkinSection = "NO SUCH SECTION";
  l.UpdateIndexes();
  TBitmap32 cache(130, 125);
  TacFramePainter p;
  EXPECT_FALSE(p.PaintFrameCache(l, TPixelView(cache), {}));
  l.Skin = nullptr;
  EXPECT_FALSE(p.PaintFrameCache(l, TPixelView(cache), {}));
}

// ---- window region

constexpr uint32_t M = KeyPixel, G = 0xFF808080;

// A skin whose frame mask (two 6 x 6 states, corners 2 wide) and title mask
// (6 x 2, corners 1 wide) have magenta corner pixels, or none.
std::unique_ptr<TacSkinModel> CornerSkin(bool magenta) {
  auto m = std::make_unique<TacSkinModel>();
  // Makes a one-row mask of count state pictures, each w / count wide, filled grey; wl..wb are its
  // corner widths. CornerType is 1 only for the magenta skin.
  auto mask = [&](int w, int h, int count, int wl, int wt, int wr, int wb) {
    TsMaskData md;
    md.Bmp = std::make_unique<TBitmap32>(w, h);
    md.Bmp->Fill(G);
    md.R = Rect(0, 0, w, h);
    md.ImageCount = int16_t(count);
    md.WL = int16_t(wl), md.WT = int16_t(wt), md.WR = int16_t(wr), md.WB = int16_t(wb);
    md.CornerType = magenta ? 1 : 0;
    md.Manager = m.get();
    m->ma.push_back(std::move(md));
    // The bitmap lives behind a unique_ptr, so this pointer stays valid when the second push_back
    // moves the mask records.
    return m->ma.back().Bmp.get();
  };
  // Frame: two 6 × 6 states with 2-pixel corners. Title: one 6 × 2 picture with 1-pixel corners at
  // left, top and right, none at the bottom.
  TBitmap32* frame = mask(12, 6, 2, 2, 2, 2, 2);
  TBitmap32* title = mask(6, 2, 1, 1, 1, 1, 0);
  if (magenta) {
    // Pixel (3, 0) lies outside the 2-pixel corners; the next test expects no cut for it.
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {4, 0}, {5, 0}, {0, 5}, {5, 4}, {5, 5}, {3, 0}})
      frame->SetPixel(x, y, M);
    frame->SetPixel(1, 1, 0x00FE00FF);  // near magenta is kept
    for (int y = 0; y < 6; ++y)
      for (int x = 6; x < 12; ++x) frame->SetPixel(x, y, M);  // only the first state counts
    title->SetPixel(0, 0, M);
  }
  // FORM borders with mask 0 (frame), FORMTITLE with mask 1 (title).
  for (auto [name, border] : {std::pair{"FORM", 0}, {"FORMTITLE", 1}}) {
    TsGeneralData gd;
    gd.ClassName = name;
    gd.States = 1;
    gd.BorderIndex = border;
    m->gd.push_back(gd);
  }
  return m;
}

// UpdateIndexes finds the sections, InitButtonImages picks the button masks, and CalcItems lays
// out the items; the later calls follow the section indexes.
TacFrameLayout CornerForm(const TacSkinModel& skin) {
  TacFrameLayout l;
  l.Skin = &skin;
  l.Wnd.Width = 100;
  l.Wnd.Height = 80;
  l.Wnd.FrameWidth = 4;
  l.Wnd.ClientRect = Rect(4, 23, 96, 76);
  l.UpdateIndexes();
  l.InitButtonImages();
  l.CalcItems();
  return l;
}

TEST(FrameRegion, MagentaCornerRunsOfFrameAndTitleMasks) {
  const auto skin = CornerSkin(true);
  const TacFrameLayout l = CornerForm(*skin);
  // Each magenta run keeps its offset from its own edge. Mask (0,0)-(1,0) gives (0,0,2,1). Mask
  // (4,0)-(5,0) gives 98..100 on row 0. Mask row 5 becomes window row 79, and column 5 becomes
  // column 99. The title's (0,0) adds Rect(0,0,1,1) last; (3,0) and near-magenta (1,1) add
  // nothing.
  const std::vector<TRect> want = {Rect(0, 0, 2, 1),    Rect(0, 1, 1, 2),    Rect(98, 0, 100, 1), Rect(0, 79, 1, 80),
                                   Rect(99, 78, 100, 79), Rect(99, 79, 100, 80), Rect(0, 0, 1, 1)};
  EXPECT_EQ(CalcCornerRects(l), want);
  const TacFrameRegion r = MakeFrameRegion(l);
  EXPECT_FALSE(r.Remove);
  EXPECT_EQ(r.Bounds, Rect(0, 0, 100, 80));
  EXPECT_EQ(r.Cuts, want);
  // The cache is transparent where the region is cut, opaque beside it.
  const auto p = Paint(l);
  // The region's cuts are alpha 0 in the cache. (1, 79) comes from grey mask pixel (1, 5) and
  // stays opaque.
  for (const TRect& cut : {Rect(0, 79, 1, 80), Rect(99, 78, 100, 80), Rect(0, 0, 1, 1)})
    ExpectArea(p->Cache, cut, 0, "corner");
  EXPECT_EQ(p->Cache.Pixel(1, 79), G);
}

TEST(FrameCache, TitleBarMaskRightOfTheCaptionWithASystemMenu) {
  const auto skin = CornerSkin(false);
  TsMaskData bar;
  bar.Bmp = std::make_unique<TBitmap32>(3, 3);
  bar.Bmp->Fill(0xFF0000FF);
  bar.ClassName = "FORM";
  bar.PropertyName = "TITLEBAR";
  bar.R = Rect(0, 0, 3, 3);
  bar.ImageCount = 1;
  bar.WL = bar.WT = bar.WR = bar.WB = 1;
  // A 3 × 3 blue picture with 1-pixel margins on every side, registered as the FORM section's
  // TITLEBAR mask.
  bar.DrawMode = 1;
  bar.Manager = skin.get();
  skin->ma.push_back(std::move(bar));
  TacFrameLayout l = CornerForm(*skin);
  // Three missing button pictures of 21: from 100 - (2 x 1 + 63) to the right edge.
  EXPECT_EQ(l.ButtonsAreaWidth(), 63);
  auto p = Paint(l);
  // 100 - (2 + 63) = 35, so the bar starts at x 35 and runs to the right edge.
  EXPECT_NE(p->Cache.Pixel(34, 10), 0xFF0000FFu);
  EXPECT_EQ(p->Cache.Pixel(35, 10), 0xFF0000FFu);
  EXPECT_EQ(p->Cache.Pixel(99, 10), 0xFF0000FFu);
  // The bar covers rows up to 22; the client starts at row 23 and is left alone.
  EXPECT_EQ(p->Cache.Pixel(60, 22), 0xFF0000FFu);
  EXPECT_NE(p->Cache.Pixel(60, 23), 0xFF0000FFu);
  // Without a system menu the title bar mask is not drawn at all.
  l.Wnd.HasSystemMenu = false;
  p = Paint(l);
  int bars = 0;
  for (size_t i = 0; i < p->Cache.PixelCount(); ++i) bars += p->Cache.Bits()[i] == 0xFF0000FFu;
  EXPECT_EQ(bars, 0);
}

TEST(FrameRegion, RectangularWithoutMagenta) {
  const auto skin = CornerSkin(false);
  const TacFrameRegion r = MakeFrameRegion(CornerForm(*skin));
  EXPECT_FALSE(r.Remove);
  EXPECT_EQ(r.Bounds, Rect(0, 0, 100, 80));
  EXPECT_TRUE(r.Cuts.empty());
  // The built-in skin's frame mask yields no corner runs.
  EXPECT_TRUE(CalcCornerRects(ToolWindow()).empty());  // the built-in skin's frame
}

TEST(FrameRegion, MaximisedStatesAndRemoval) {
  const auto skin = CornerSkin(true);
  TacFrameLayout l = CornerForm(*skin);
  l.Wnd.Maximized = true;
  TacFrameRegion r = MakeFrameRegion(l);
  // Maximised, the frame width of 4 is cut off each side of 100 × 80 and no corners are cut.
  // HasConstraints brings back the full bounds and all seven runs.
  EXPECT_EQ(r.Bounds, Rect(4, 4, 96, 76));  // the frame width off every side
  EXPECT_TRUE(r.Cuts.empty());
  l.Wnd.HasConstraints = true;
  r = MakeFrameRegion(l);
  EXPECT_EQ(r.Bounds, Rect(0, 0, 100, 80));
  EXPECT_EQ(r.Cuts.size(), 7u);

  l = CornerForm(*skin);
  // A form that does not draw its non-client area drops the region. BorderStyle none keeps it only
  // while WsThickFrame is set, and a minimised form keeps it again.
  l.Wnd.DrawNonClientArea = false;
  EXPECT_TRUE(MakeFrameRegion(l).Remove);
  l = CornerForm(*skin);
  l.Wnd.BorderStyle = TacBorderStyle::bsNone;
  EXPECT_FALSE(MakeFrameRegion(l).Remove);  // WS_THICKFRAME keeps it
  l.Wnd.WsThickFrame = false;
  EXPECT_TRUE(MakeFrameRegion(l).Remove);
  l.Wnd.Minimized = true;
  EXPECT_FALSE(MakeFrameRegion(l).Remove);
  // The second argument sets Keep and never Remove.
  r = MakeFrameRegion(CornerForm(*skin), true);
  EXPECT_TRUE(r.Keep);
  EXPECT_FALSE(r.Remove);
}

}  // namespace
