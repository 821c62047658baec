// Skin pictures and the skin model at a screen's scale: sizes, band and cell
// geometry, the sharp filter against a slow reference, keys, lines, the
// smooth filter, and the copies ForDpi keeps.
#include "SkinTestUtil.h"
#include "skin/acImageScale.h"
#include "skin/acSkinModel.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr uint32_t Key = 0x00FF00FF;
constexpr int Dpis[] = {120, 144, 168, 192, 240, 288};

TBitmap32 Picture(int w, int h, const TPixelFn& pixel) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, pixel(x, y));
  return b;
}

// The obviously correct sharp scaling of a whole picture (one piece): output
// (x, y) takes the source pixels whose centres lie within half an output
// pixel (or half a source pixel, enlarging) of its own centre,
// |(2j + 1) x new - (2x + 1) x old| <= max(old, new) on each axis; the mean
// of those that are not key, rounded half up, when they are
// at least half of them, else the key. The mask row (rows h .. 2h - 1 of
// src, when there is one) takes the mean of the mask of the same pixels.
TBitmap32 ReferenceSharp(const TBitmap32& src, int h, bool maskRow, int newW, int newH) {
  const int w = src.Width();
  TBitmap32 out(newW, maskRow ? 2 * newH : newH);
  auto near = [](int j, int x, int oldN, int newN) {
    return std::abs((2 * j + 1) * newN - (2 * x + 1) * oldN) <= std::max(oldN, newN);
  };
  for (int y = 0; y < newH; ++y)
    for (int x = 0; x < newW; ++x) {
      std::vector<std::pair<uint32_t, uint32_t>> colour, key;  // pixel, mask
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
          if (near(i, x, w, newW) && near(j, y, h, newH)) {
            const uint32_t p = src.Pixel(i, j), m = maskRow ? src.Pixel(i, j + h) : 0;
            (p == Key ? key : colour).emplace_back(p, m);
          }
      const bool isColour = colour.size() >= key.size();
      const auto& part = isColour ? colour : key;
      auto mean = [&part](bool ofMask) {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
          uint32_t sum = 0;
          for (const auto& pm : part) sum += ((ofMask ? pm.second : pm.first) >> (8 * c)) & 0xFF;
          out |= ((sum + uint32_t(part.size()) / 2) / uint32_t(part.size())) << (8 * c);
        }
        return out;
      };
      out.SetPixel(x, y, isColour ? mean(false) : Key);
      if (maskRow) out.SetPixel(x, y + newH, mean(true));
    }
  return out;
}

// A few colours, the key among them, so that means and ties with the key are common.
TBitmap32 RandomPicture(std::mt19937& rng, int w, int h) {
  const uint32_t colours[] = {Key, Key, 0xFF102030, 0xFFF0E0D0, 0x80406080, 0xFF000000, 0x00000000};
  return Picture(w, h, [&](int, int) { return colours[rng() % 7]; });
}

}  // namespace

TEST(ScaleSizes, RoundToNearestHalvesAwayFromZeroAndNeverVanish) {
  struct { int size, dpi, scaled; } cases[] = {
      {0, 144, 0},  {1, 144, 2},  {2, 144, 3},  {3, 144, 5},  {4, 144, 6},  {1, 120, 1},  {2, 120, 3},
      {3, 120, 4},  {1, 192, 2},  {5, 96, 5},   {-2, 144, -3}, {-1, 120, -1}, {1, 48, 1},  {-1, 48, -1},
      {32, 144, 48}, {6, 168, 11}, {30000, 480, 150000}};
  for (auto c : cases) EXPECT_EQ(ScaleSize(c.size, c.dpi), c.scaled) << c.size << " at " << c.dpi;
}

TEST(ScaleCuts, EveryBandAndMiddleScaledOnItsOwn) {
  struct { TacCellCut from; int dpi; TacCellCut to; } cases[] = {
      // Equal bands stay equal: 1 + 3 + 1 at 1.5 is 2 + 5 + 2, not round(7.5).
      {{2, 1, 5, 5, 1, 1, 1, 1}, 144, {2, 1, 9, 9, 2, 2, 2, 2}},
      {{2, 1, 5, 5, 1, 1, 1, 1}, 192, {2, 1, 10, 10, 2, 2, 2, 2}},
      {{3, 2, 12, 9, 4, 5, 4, 3}, 120, {3, 2, 15, 11, 5, 6, 5, 4}},
      // Bands that do not fit leave the cell whole; their widths still scale.
      {{1, 1, 5, 4, 3, 0, 3, 0}, 144, {1, 1, 8, 6, 5, 0, 5, 0}},
      {{1, 1, 16, 16, 0, 0, 0, 0}, 144, {1, 1, 24, 24, 0, 0, 0, 0}}};
  for (auto c : cases) EXPECT_EQ(ScaleCut(c.from, c.dpi), c.to) << c.dpi;
}

TEST(ScaleSharp, EqualsTheSlowReferenceWithKeysAndMaskRows) {
  std::mt19937 rng(37);
  for (int round = 0; round < 40; ++round) {
    const int w = 1 + int(rng() % 9), h = 1 + int(rng() % 7);
    const bool maskRow = round % 2 == 1;
    const TBitmap32 src = RandomPicture(rng, w, maskRow ? 2 * h : h);
    for (int dpi : {48, 72, 120, 144, 168, 192, 240, 288}) {  // shrinking too, for any caller
      const TBitmap32 out = ScaleCells(src, Point(0, 0), TacCellCut{1, maskRow ? 2 : 1, w, h}, dpi,
                                       TacScaleStyle{TacScaleFilter::Sharp, maskRow, false});
      ASSERT_EQ(out, ReferenceSharp(src, h, maskRow, ScaleSize(w, dpi), ScaleSize(h, dpi)))
          << w << "x" << h << " at " << dpi << (maskRow ? " with a mask row" : "");
    }
  }
}

TEST(ScaleSharp, WholeScalesRepeatPixelsAnd96CopiesThem) {
  std::mt19937 rng(5);
  const TBitmap32 src = RandomPicture(rng, 7, 5);
  const TacCellCut cut{1, 1, 7, 5, 2, 1, 3, 1};
  EXPECT_EQ(ScaleCells(src, Point(0, 0), cut, 96, {}), src);
  for (int k : {2, 3}) {
    const TBitmap32 out = ScaleCells(src, Point(0, 0), cut, 96 * k, {});
    ASSERT_EQ(out.Width(), 7 * k);
    for (int y = 0; y < out.Height(); ++y)
      for (int x = 0; x < out.Width(); ++x) ASSERT_EQ(out.Pixel(x, y), src.Pixel(x / k, y / k)) << x << "," << y;
  }
}

TEST(ScaleSharp, BandsCellsAndRowsNeverBleedIntoEachOther) {
  // Two cells and two rows of 7 x 6, cut 2 | 4 | 1 across and 1 | 2 | 3 down:
  // every piece of every cell a colour of its own.
  const int lead[2] = {2, 1}, mid[2] = {4, 2};
  auto piece = [](int v, int l, int m) { return v < l ? 0 : v < l + m ? 1 : 2; };
  auto colour = [](int col, int row, int px, int py) { return 0xFF000000u | uint32_t(col * 64 + row * 16 + px * 4 + py); };
  const TBitmap32 src = Picture(14, 12, [&](int x, int y) {
    return colour(x / 7, y / 6, piece(x % 7, lead[0], mid[0]), piece(y % 6, lead[1], mid[1]));
  });
  const TacCellCut cut{2, 2, 7, 6, 2, 1, 1, 3};
  for (int dpi : Dpis) {
    const TacCellCut to = ScaleCut(cut, dpi);
    const TBitmap32 out = ScaleCells(src, Point(0, 0), cut, dpi, {});
    ASSERT_EQ(out.Width(), to.Width());
    ASSERT_EQ(out.Height(), to.Height());
    const int lead2[2] = {to.WL, to.WT}, mid2[2] = {ScaleSize(4, dpi), ScaleSize(2, dpi)};
    for (int y = 0; y < out.Height(); ++y)
      for (int x = 0; x < out.Width(); ++x)
        ASSERT_EQ(out.Pixel(x, y), colour(x / to.CellW, y / to.CellH, piece(x % to.CellW, lead2[0], mid2[0]),
                                          piece(y % to.CellH, lead2[1], mid2[1])))
            << x << "," << y << " at " << dpi;
  }
}

TEST(ScaleSharp, OnePixelLinesKeepAPixelOfTheirOwnColour) {
  constexpr uint32_t W = 0xFFFFFFFF, L = 0xFF204060, M = 0xFF90A0B0;  // M: the mean of W and L, rounded up
  struct { int line, dpi; std::vector<uint32_t> row; } cases[] = {
      {3, 144, {W, W, W, W, M, L, W, W, W, W, W, W}},
      {2, 144, {W, W, W, L, M, W, W, W, W, W, W, W}},
      {3, 192, {W, W, W, W, W, W, L, L, W, W, W, W, W, W, W, W}},
      {3, 120, {W, W, W, W, L, W, W, W, W, W}}};
  for (const auto& c : cases) {
    const TBitmap32 src = Picture(8, 1, [&](int x, int) { return x == c.line ? L : W; });
    const TBitmap32 out = ScaleCells(src, Point(0, 0), TacCellCut{1, 1, 8, 1}, c.dpi, {});
    ASSERT_EQ(out.Width(), int(c.row.size()));
    for (int x = 0; x < out.Width(); ++x) EXPECT_EQ(out.Pixel(x, 0), c.row[size_t(x)]) << x << " at " << c.dpi;
  }
}

TEST(ScaleSharp, KeysLeaveNoFringeAndMasksFollowTheirColour) {
  // A round spot of one colour on the key, its mask grey 0x40 under the
  // colour and white under the key: scaled, every pixel is the colour or the
  // key, and the mask keeps going with them.
  constexpr uint32_t C = 0xFF3C78B4, Grey = 0xFF404040, White = 0xFFFFFFFF;
  const TBitmap32 src = Picture(9, 18, [](int x, int y) {
    const bool in = (x - 4) * (x - 4) + (y % 9 - 4) * (y % 9 - 4) <= 12;
    return y < 9 ? (in ? C : Key) : (in ? Grey : White);
  });
  for (int dpi : Dpis) {
    const TBitmap32 out = ScaleCells(src, Point(0, 0), TacCellCut{1, 2, 9, 9}, dpi, TacScaleStyle{TacScaleFilter::Sharp, true, false});
    const int h = out.Height() / 2;
    int colour = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < out.Width(); ++x) {
        const uint32_t p = out.Pixel(x, y);
        ASSERT_TRUE(p == C || p == Key) << std::hex << p << " at " << std::dec << x << "," << y << ", " << dpi;
        EXPECT_EQ(out.Pixel(x, y + h), p == C ? Grey : White);
        colour += p == C;
      }
    EXPECT_GT(colour, 37 * dpi * dpi / (96 * 96) - out.Width()) << dpi;  // the spot keeps its size
  }
}

TEST(ScaleSmooth, FlatStaysFlatAndPremultipliedColoursStayUnderAlpha) {
  const TBitmap32 flat = Picture(5, 4, [](int, int) { return 0xFF336699u; });
  // Opaque white beside transparent black: the filter's overshoot must not
  // lift a colour above its alpha.
  const TBitmap32 edge = Picture(6, 3, [](int x, int) { return x < 3 ? 0xFFFFFFFFu : 0x00000000u; });
  for (int dpi : Dpis) {
    for (bool wrap : {false, true}) {
      const TacScaleStyle smooth{TacScaleFilter::Smooth, false, wrap};
      const TBitmap32 f = ScaleCells(flat, Point(0, 0), TacCellCut{1, 1, 5, 4}, dpi, smooth);
      for (size_t i = 0; i < f.PixelCount(); ++i) ASSERT_EQ(f.Bits()[i], 0xFF336699u) << dpi;
      const TBitmap32 e = ScaleCells(edge, Point(0, 0), TacCellCut{1, 1, 6, 3}, dpi, smooth);
      for (size_t i = 0; i < e.PixelCount(); ++i) {
        const uint32_t p = e.Bits()[i], a = p >> 24;
        ASSERT_TRUE((p & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && ((p >> 16) & 0xFF) <= a) << std::hex << p;
      }
    }
  }
}

TEST(ScaleCells, PixelsOutsideThePictureCountAsKey) {
  const TBitmap32 src = Picture(4, 4, [](int, int) { return 0xFF808080u; });
  const TBitmap32 out = ScaleCells(src, Point(2, 0), TacCellCut{1, 1, 4, 4}, 192, {});
  ASSERT_EQ(out.Width(), 8);
  EXPECT_EQ(out.Pixel(3, 3), 0xFF808080u);
  EXPECT_EQ(out.Pixel(4, 3), Key);
  EXPECT_TRUE(ScaleCells(src, Point(0, 0), TacCellCut{0, 1, 4, 4}, 192, {}).Empty());
}

// ---- the model at a scale

class ScaledModel : public ::testing::Test {
protected:
  void SetUp() override {
    const TBlob pkg = BuiltInLikePackage();
    FModel.LoadFromPackage(reinterpret_cast<const uint8_t*>(pkg.data()), pkg.size());
  }
  TacSkinModel FModel;
};

TEST_F(ScaledModel, At96ItIsTheModelAndEachScaleIsMadeOnce) {
  EXPECT_EQ(&FModel.ForDpi(96), &FModel);
  EXPECT_EQ(&FModel.ForDpi(72), &FModel);
  const TacSkinModel& s = FModel.ForDpi(144);
  EXPECT_NE(&s, &FModel);
  EXPECT_EQ(s.Dpi(), 144);
  EXPECT_EQ(&FModel.ForDpi(144), &s);
  EXPECT_EQ(&s.ForDpi(144), &s);     // a copy answers for its model
  EXPECT_EQ(&s.ForDpi(96), &FModel);
  EXPECT_EQ(&FModel.ForDpi(2000), &FModel.ForDpi(MaxSkinDpi));
  // Announcing the skin and moving its folder need no new copy.
  for (bool active : {true, false}) {
    FModel.CommonSkinData.Active = active;
    FModel.CommonSkinData.SkinPath = active ? "c:\\Skins\\" : "";
    EXPECT_EQ(FModel.ForDpi(144).CommonSkinData.Active, active);
    EXPECT_EQ(FModel.ForDpi(144).CommonSkinData.SkinPath, FModel.CommonSkinData.SkinPath);
  }
  // A new skin (or a shadow change) drops the copies.
  FModel.LoadFromOptionsText("[GLOBALINFO]\nTITLEHEIGHT=20\n[ONLY]\nCOLOR=1\n", "");
  EXPECT_EQ(FModel.ForDpi(144).gd.size(), 2u);
  EXPECT_EQ(FModel.ForDpi(144).CommonSkinData.ExTitleHeight, 30);
}

TEST_F(ScaledModel, SizesRecordsAndPicturesAreScaled) {
  const TacSkinModel& s = FModel.ForDpi(144);
  ASSERT_EQ(s.gd.size(), FModel.gd.size());
  ASSERT_EQ(s.ma.size(), FModel.ma.size());
  EXPECT_EQ(s.ConstData.ExBorder, FModel.ConstData.ExBorder);
  EXPECT_EQ(s.CommonSkinData.ExTitleHeight, 48);
  EXPECT_EQ(s.CommonSkinData.ExBorderWidth, 9);
  EXPECT_EQ(s.CommonSkinData.ExContentOffs, 23);
  EXPECT_EQ(s.CommonSkinData.ExCenterOffs, -3);
  EXPECT_EQ(s.CommonSkinData.BISpacing, -2);
  const int edit = FModel.GetSkinIndex("EDIT");
  EXPECT_EQ(s.gd[size_t(edit)].GlowMargin, ScaleSize(FModel.gd[size_t(edit)].GlowMargin, 144));
  for (size_t i = 0; i < s.ma.size(); ++i) {
    const TsMaskData& from = FModel.ma[i];
    const TsMaskData& to = s.ma[i];
    SCOPED_TRACE(from.ClassName + "." + from.PropertyName);
    EXPECT_EQ(to.Manager, &s);
    EXPECT_EQ(bool(to.Bmp), bool(from.Bmp));
    EXPECT_EQ(to.WL, ScaleSize(from.WL, 144));
    EXPECT_EQ(to.WB, ScaleSize(from.WB, 144));
    EXPECT_EQ(to.ImageCount, from.ImageCount);
    // The record's pixels are its picture's cells as ScaleCells makes them.
    const TBitmap32& picture = s.MaskPicture(int(i));
    TacCellCut cut{std::max<int>(1, from.ImageCount), from.MaskType + 1, 0, 0, from.WL, from.WT, from.WR, from.WB};
    cut.CellW = from.R.Width() / cut.Cols;
    cut.CellH = from.R.Height() / cut.Rows;
    const TBitmap32 expected = ScaleCells(FModel.MaskPicture(int(i)), Point(from.R.Left, from.R.Top), cut, 144,
                                          TacScaleStyle{TacScaleFilter::Sharp, from.MaskType == 1, false});
    ASSERT_EQ(to.R.Width(), expected.Width());
    ASSERT_EQ(to.R.Height(), expected.Height());
    if (from.ImgType == itisaTexture) continue;  // smooth: checked by the filter's own tests
    TBitmap32 got(expected.Width(), expected.Height());
    got.CopyRect(0, 0, picture, to.R);
    EXPECT_EQ(got, expected);
  }
}

TEST_F(ScaledModel, ACopyMakesNoPictureItsModelHasNotMade) {
  const TacSkinModel& s = FModel.ForDpi(192);
  int waiting = 0;
  for (size_t i = 0; i < s.ma.size(); ++i) {
    EXPECT_EQ(s.ma[i].Bmp.Waiting(), FModel.ma[i].Bmp.Waiting()) << FModel.ma[i].PropertyName;
    waiting += s.ma[i].Bmp.Waiting();
  }
  EXPECT_GT(waiting, 0);
}

TEST(ScaledModelLimits, WhatNoBitmapCanHoldIsNotMade) {
  TacSkinModel big;
  big.gd.resize(1);
  TsMaskData& md = big.ma.emplace_back();
  md.Bmp = std::make_unique<TBitmap32>(1700, 1600);
  md.R = Rect(0, 0, 1700, 1600);
  md.ImageCount = 1;
  md.Manager = &big;
  EXPECT_EQ(&big.ForDpi(MaxSkinDpi), &big);  // 25 times 2.7 million pixels
  // One record too wide for any bitmap when scaled draws nothing; the rest scale.
  TacSkinModel wide;
  wide.gd.resize(1);
  wide.MasterBitmap.SetSize(100, 10);
  for (TRect r : {Rect(0, 0, 10, 10), Rect(0, 0, 12000, 10)}) {
    TsMaskData& m = wide.ma.emplace_back();
    m.R = r;
    m.ImageCount = 1;
    m.Manager = &wide;
  }
  const TacSkinModel& s = wide.ForDpi(192);
  ASSERT_NE(&s, &wide);
  EXPECT_EQ(s.ma[0].R.Width(), 20);
  EXPECT_TRUE(IntersectRect(s.ma[0].R, Rect(0, 0, s.MasterBitmap.Width(), s.MasterBitmap.Height())) == s.ma[0].R);
  EXPECT_EQ(s.ma[1].R.Width(), 24000);
  EXPECT_TRUE(IntersectRect(s.ma[1].R, Rect(0, 0, s.MasterBitmap.Width(), s.MasterBitmap.Height())).IsEmpty());
}
