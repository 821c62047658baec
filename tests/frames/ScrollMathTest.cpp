// Skinned scroll bars without a window: thumb arithmetic, part and window
// hit tests, the room the bars take, thumb dragging, and one bar painted
// from the built-in skin.
#include "FrameTestUtil.h"

#include "frames/acScrollPaint.h"
#include "paint/sGraphUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace frametest;

namespace {

constexpr int S = 17;  // the system's scroll-bar width under test

// TrackPos starts equal to Pos, so a drag and a plain thumb calculation start from the same place.
TacScrollData Data(int min, int max, unsigned page, int pos) {
  TacScrollData d;
  d.Min = min, d.Max = max, d.Page = page, d.Pos = pos, d.TrackPos = pos;
  return d;
}

TEST(ScrollMath, MulDivRoundsHalfAwayFromZeroAndRefusesZeroAndOverflow) {
  // 10×116/200 = 5.8 gives 6; ±0.5 rounds away from zero; 3/-2 = -1.5 gives -2. Divisor 0 and a
  // result past int (2^30 × 4) give -1. 0x7FFFFFFF × 2 / 2 comes back whole, so the product is
  // held wider than 32 bits.
  struct Row { int A, B, C, R; } rows[] = {
      {10, 116, 200, 6}, {1, 1, 2, 1}, {-1, 1, 2, -1}, {3, 1, -2, -2}, {7, 0, 3, 0},
      {5, 5, 0, -1}, {0x40000000, 4, 1, -1}, {0x7FFFFFFF, 2, 2, 0x7FFFFFFF},
  };
  for (const Row& r : rows) EXPECT_EQ(acMulDiv(r.A, r.B, r.C), r.R) << r.A << " " << r.B << " " << r.C;
}

TEST(ScrollMath, ArrowLengthRules) {
  // A negative length means S. The reserved flag with 20 gives 2 × (20 + S - 17) = 40 for S 17,
  // but falls back to S when no size (0) is given. The last flag wins over all and gives 0.
  EXPECT_EQ(ArrowLength(-1, S, false, 0, false), S);
  EXPECT_EQ(ArrowLength(12, S, false, 0, false), 12);
  EXPECT_EQ(ArrowLength(-2, S, true, 20, false), 2 * (20 + S - 17));
  EXPECT_EQ(ArrowLength(-1, S, true, 0, false), S);  // reserved flag without an arrow picture
  EXPECT_EQ(ArrowLength(12, S, false, 0, true), 0);  // the track section asks for no arrows
}

TEST(ScrollMath, ThumbSizeOffsetAndVisibility) {
  struct Row {
    const char* Name;
    int Len, Arrow;
    TacScrollData Si;
    bool Enabled;
    int Size, Offset, Start;
    bool Drawn, Hittable;
  } rows[] = {
      // 200 lines, 10 visible, a 150-pixel bar: the thumb is held at 16.
      {"list top", 150, S, Data(0, 199, 10, 0), true, 16, 0, S, true, true},
      {"list bottom", 150, S, Data(0, 199, 10, 190), true, 16, 100, S + 100, true, true},
      {"list middle", 150, S, Data(0, 199, 10, 95), true, 16, 50, S + 50, true, true},
      {"past the end is clamped", 150, S, Data(0, 199, 10, 400), true, 16, 100, S + 100, true, true},
      {"before the start is clamped", 150, S, Data(10, 199, 10, 0), true, 16, 0, S, true, true},
      {"proportional", 150, S, Data(0, 99, 50, 0), true, 58, 0, S, true, true},
      {"page 0: as long as an arrow", 150, S, Data(0, 99, 0, 0), true, S, 0, S, true, true},
      {"page covers the range: fills the track", 150, S, Data(0, 9, 10, 0), true, 116, 0, S, true, false},
      {"no arrows, small: 19", 150, 0, Data(0, 999, 10, 0), true, 19, 0, 0, true, true},
      {"no arrows, large", 150, 0, Data(0, 99, 50, 0), true, 75, 0, 0, true, true},
      {"range over the limit: size 0", 150, S, Data(-2, 0x7FFFFFFF, 10, 5), true, 0, 0, S, true, true},
      {"disabled: not drawn", 150, S, Data(0, 199, 10, 0), false, 16, 0, S, false, true},
      {"track shorter than the least thumb", 2 * S + 12, S, Data(0, 199, 10, 0), true, 16, 0, S, false, false},
      {"arrows overlap", S, S, Data(0, 199, 10, 0), true, 16, 0, S, false, false},
  };
  // Disabled bars keep their hit area but are not drawn. A track shorter than the least thumb (12
  // < 16) or arrows covering the bar give neither.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    const TacThumb t = CalcThumb(r.Len, r.Arrow, r.Si, acMinThumbSize, r.Enabled);
    EXPECT_EQ(t.Size, r.Size);
    EXPECT_EQ(t.Offset, r.Offset);
    EXPECT_EQ(t.Start, r.Start);
    EXPECT_EQ(t.Drawn, r.Drawn);
    EXPECT_EQ(t.Hittable, r.Hittable);
  }
}

// Over many random bars and scroll data: the thumb stays on the track, the
// parts run arrow, page, thumb, page, arrow along the bar, and a thumb
// dragged to where it stands gives back a position whose thumb lies within
// one pixel of it (page 0 included).
TEST(ScrollMath, RandomBarsKeepTheirOrder) {
  uint32_t seed = 12345;
  auto next = [&](int n) {
    // The usual linear congruential step with a fixed seed, so every run checks the same 5000
    // bars.
    seed = seed * 1103515245u + 12345u;
    // The upper bits are used; the lowest bits of this generator repeat with short periods.
    return int((seed >> 8) % uint32_t(n));
  };
  for (int i = 0; i < 5000; ++i) {
    const int len = 1 + next(400), arrow = next(3) == 0 ? 0 : 1 + next(30);
    const int min = next(3) == 0 ? -next(1000) : next(50);
    const int max = min + next(5000);
    // In a third of the cases the page is 0, otherwise 1 to one past the range; the position
    // always lies inside min..max.
    const TacScrollData si = Data(min, max, unsigned(next(3) == 0 ? 0 : 1 + next(max - min + 2)),
                                  min + next(max - min + 1));
    const TacThumb t = CalcThumb(len, arrow, si, acMinThumbSize, true);
    SCOPED_TRACE(testing::Message() << "len " << len << " arrow " << arrow << " range " << si.Min << ".." << si.Max
                                    << " page " << si.Page << " pos " << si.Pos);
    // The track bounds are checked only when the thumb fits on a track of positive length.
    if (t.Track > 0 && t.Size <= t.Track) {
      EXPECT_GE(t.Offset, 0);
      EXPECT_LE(t.Offset + t.Size, t.Track);
    }
    int order = 0;
    // Turns each part code into its place along the bar. A part that comes after a later one
    // lowers the rank and fails the assertion.
    const int rank[6] = {0, 4, 1, 3, -1, 2};  // arrow, page, thumb, page, arrow
    for (int x = 0; x < len; ++x) {
      const int part = ScrollPartAt(x, len, arrow, t);
      if (part == sbpNone) continue;
      ASSERT_GE(rank[part], order) << "x " << x;
      order = rank[part];
    }
    // Grabbing 3 pixels into the thumb with the cursor at Start + 3 drags it to where it already
    // is. The position this gives must rebuild a thumb within a pixel, the slack rounding allows.
    if (t.Hittable && 2 * arrow < len) {
      const TacThumbDrag d = DragThumb(t.Start + 3, 3, len, arrow, t.Size, si);
      EXPECT_EQ(d.Start, t.Start);
      const TacThumb back = CalcThumb(len, arrow, Data(si.Min, si.Max, si.Page, d.Pos), acMinThumbSize, true);
      EXPECT_LE(std::abs(back.Start - t.Start), 1);
    }
  }
}

TEST(ScrollMath, PartAtEveryPlaceOfABar) {
  // 17 + 50 = 67 to 67 + 16 = 83, exclusive.
  const TacThumb mid = CalcThumb(150, S, Data(0, 199, 10, 95), acMinThumbSize, true);  // thumb 67..83
  const TacThumb full = CalcThumb(150, S, Data(0, 9, 10, 0), acMinThumbSize, true);
  // 25 is shorter than two 17-pixel arrows, so the bar splits into halves of 12 with pixel 12
  // between them.
  const TacThumb tiny = CalcThumb(25, S, Data(0, 199, 10, 0), acMinThumbSize, true);
  struct Row {
    const char* Name;
    int X, Len;
    const TacThumb& T;
    int Part;
  } rows[] = {
      {"first pixel", 0, 150, mid, sbpArrowBefore},     {"arrow's last pixel", S - 1, 150, mid, sbpArrowBefore},
      {"track start", S, 150, mid, sbpPageBefore},      {"before the thumb", 66, 150, mid, sbpPageBefore},
      {"thumb start", 67, 150, mid, sbpThumb},          {"thumb end", 82, 150, mid, sbpThumb},
      {"after the thumb", 83, 150, mid, sbpPageAfter},  {"track end", 150 - S - 1, 150, mid, sbpPageAfter},
      {"second arrow", 150 - S, 150, mid, sbpArrowAfter}, {"last pixel", 149, 150, mid, sbpArrowAfter},
      {"outside before", -1, 150, mid, sbpNone},        {"outside after", 150, 150, mid, sbpNone},
      {"thumb fills the track", 60, 150, full, sbpNone}, {"arrow beside a full thumb", 3, 150, full, sbpArrowBefore},
      // A bar shorter than two arrows is two halves; the odd middle pixel is nothing.
      {"short bar, first half", 11, 25, tiny, sbpArrowBefore}, {"short bar, middle", 12, 25, tiny, sbpNone},
      {"short bar, second half", 13, 25, tiny, sbpArrowAfter},
  };
  for (const Row& r : rows) EXPECT_EQ(ScrollPartAt(r.X, r.Len, S, r.T), r.Part) << r.Name;
}

TEST(ScrollMath, RoomTakenAtTheSizeCalculation) {
  const TRect client = Rect(2, 2, 202, 152);
  struct Row {
    const char* Name;
    TRect Client;
    bool H, V, Left;
    TRect Result;
    bool HV, VV;
  } rows[] = {
      {"both", client, true, true, false, Rect(2, 2, 202 - S, 152 - S), true, true},
      {"vertical at the left", client, false, true, true, Rect(2 + S, 2, 202, 152), false, true},
      {"none asked", client, false, false, false, client, false, false},
      {"narrower than the bar: no vertical bar, no room", Rect(2, 2, 2 + S - 1, 152), false, true, false,
       Rect(2, 2, 2 + S - 1, 152), false, false},
      {"exactly as wide as the bar", Rect(2, 2, 2 + S, 152), false, true, false, Rect(2, 2, 2, 152), false, true},
      {"lower than the bar: no horizontal bar", Rect(2, 2, 202, 2 + S - 1), true, false, false,
       Rect(2, 2, 202, 2 + S - 1), false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    // A bar is given room only if the client is at least S across; exactly S wide leaves an empty
    // client with the bar shown.
    const TacScrollNCCalc c = ScrollNCCalc(r.Client, r.H, r.V, r.Left, S);
    EXPECT_EQ(c.Client, r.Result);
    EXPECT_EQ(c.HorzVisible, r.HV);
    EXPECT_EQ(c.VertVisible, r.VV);
  }
}

TacScrollFrame Frame(bool h, bool v, bool left = false) {
  TacScrollFrame f;
  // Inside the 2-pixel border the bars fill x 102..302 and y 52..202.
  f.Window = Rect(100, 50, 304, 204);  // 204 x 154 with a 2-pixel border
  f.LeftEdge = f.TopEdge = f.RightEdge = f.BottomEdge = 2;
  f.Thickness = S;
  f.HorzVisible = h, f.VertVisible = v, f.LeftScrollbar = left;
  return f;
}

TEST(ScrollMath, BarAndCornerRectangles) {
  const TacScrollFrame both = Frame(true, true), vert = Frame(false, true), left = Frame(true, true, true);
  EXPECT_EQ(both.HorzBar(), Rect(102, 202 - S, 302 - S, 202));
  EXPECT_EQ(both.VertBar(), Rect(302 - S, 52, 302, 202 - S));
  EXPECT_EQ(both.Corner(), Rect(302 - S, 202 - S, 302, 202));
  EXPECT_EQ(vert.VertBar(), Rect(302 - S, 52, 302, 202));
  EXPECT_TRUE(vert.HorzBar().IsEmpty());
  EXPECT_TRUE(vert.Corner().IsEmpty());
  EXPECT_EQ(left.VertBar(), Rect(102, 52, 102 + S, 202 - S));
  EXPECT_EQ(left.HorzBar(), Rect(102 + S, 202 - S, 302, 202));
  EXPECT_EQ(left.Corner(), Rect(102, 202 - S, 102 + S, 202));
}

TEST(ScrollMath, WindowHitCodes) {
  const TacScrollFrame both = Frame(true, true), left = Frame(true, true, true);
  struct Row {
    const char* Name;
    const TacScrollFrame& F;
    TPoint P;
    bool HEnabled, VEnabled, Grip;
    int Code;
  } rows[] = {
      {"horizontal bar", both, Point(150, 195), true, true, false, acHTHSCROLL},
      {"vertical bar", both, Point(295, 100), true, true, false, acHTVSCROLL},
      {"vertical bar's first pixel", both, Point(302 - S, 52), true, true, false, acHTVSCROLL},
      {"disabled horizontal bar", both, Point(150, 195), false, true, false, acHTNOWHERE_SB},
      {"disabled vertical bar", both, Point(295, 100), true, false, false, acHTNOWHERE_SB},
      {"corner at the grip position", both, Point(300, 200), true, true, true, acHTBOTTOMRIGHT_SB},
      {"corner elsewhere", both, Point(300, 200), true, true, false, acHTPASS},
      {"client", both, Point(150, 100), true, true, true, acHTPASS},
      {"border", both, Point(303, 100), true, true, true, acHTPASS},
      {"left vertical bar", left, Point(105, 100), true, true, false, acHTVSCROLL},
      {"right of a left bar", left, Point(295, 100), true, true, false, acHTPASS},
  };
  // A disabled bar answers acHTNOWHERE_SB. The corner answers acHTBOTTOMRIGHT_SB only when the
  // grip flag is set, and passes otherwise.
  for (const Row& r : rows) EXPECT_EQ(ScrollHitTest(r.F, r.P, r.HEnabled, r.VEnabled, r.Grip), r.Code) << r.Name;
}

TEST(ScrollMath, DraggedThumbPinsAtTheEnds) {
  const TacScrollData list = Data(0, 199, 10, 0);  // 150-pixel bar, track 116, thumb 16
  struct Row {
    const char* Name;
    int Cursor, Grab;
    TacScrollData Si;
    int Start, Pos;
  } rows[] = {
      {"far before the start", -500, 5, list, S, 0},
      {"far past the end", 900, 5, list, S + 100, 190},
      {"middle", S + 50 + 5, 5, list, S + 50, 95},
      {"one pixel", S + 1 + 5, 5, list, S + 1, 2},
      {"offset range", 900, 5, Data(100, 299, 10, 100), S + 100, 290},
      {"page 0 reaches max", 900, 5, Data(0, 199, 0, 0), S + 100, 199},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    const TacThumbDrag d = DragThumb(r.Cursor, r.Grab, 150, S, 16, r.Si);
    EXPECT_EQ(d.Start, r.Start);
    EXPECT_EQ(d.Pos, r.Pos);
  }
}

TEST(ScrollMath, BarPiecesSplitAtTheThumbsMiddle) {
  const TacBarLayout l = LayoutBar(150, S, CalcThumb(150, S, Data(0, 199, 10, 95), acMinThumbSize, true));
  EXPECT_EQ(l.Arrow, S);
  EXPECT_EQ(l.TrackBeforeStart, S);
  // The track pieces meet at the thumb's middle, 67 + 16/2 = 75.
  EXPECT_EQ(l.TrackBeforeEnd, S + 50 + 8);
  EXPECT_EQ(l.TrackAfterStart, S + 58);
  EXPECT_EQ(l.TrackAfterEnd, 150 - S);
  EXPECT_EQ(l.ArrowAfterStart, 150 - S);
  EXPECT_TRUE(l.ThumbDrawn);
  EXPECT_EQ(l.ThumbStart, S + 50);
  EXPECT_EQ(l.ThumbSize, 16);
  const TacBarLayout shortBar = LayoutBar(25, S, CalcThumb(25, S, Data(0, 199, 10, 0), acMinThumbSize, true));
  // Each arrow takes half of 25 (12), the after-track ends at the bar's end, and no thumb is
  // drawn.
  EXPECT_EQ(shortBar.Arrow, 12);
  EXPECT_EQ(shortBar.ArrowAfterStart, 12);
  EXPECT_EQ(shortBar.TrackAfterEnd, 25);
  EXPECT_FALSE(shortBar.ThumbDrawn);
}

// A horizontal bar of the list above painted from the built-in skin.
struct PaintedBar {
  TacBarLook Look;
  TBitmap32 Bmp;
  TCacheInfo CI;
  bool Ok = false;
  // Drops the alpha byte so colours compare on their RGB part only.
  uint32_t At(int x, int y) { return Bmp.Pixel(x, y) & 0xFFFFFF; }
};

PaintedBar PaintBar(int pressed, int hover, bool enabled = true, int len = 150) {
  PaintedBar p;
  p.Look.Kind = sbHorz;
  p.Look.Thickness = S;
  p.Look.Layout = LayoutBar(len, S, CalcThumb(len, S, Data(0, 199, 10, 95), acMinThumbSize, enabled));
  p.Look.Enabled = enabled;
  // Part codes, the same sbp values ScrollPartAt returns, mark which part is pressed and which is
  // hovered.
  SetPartStates(p.Look, pressed, hover);
  p.Bmp.SetSize(len, S);
  p.CI.FillColor = 0x0000FF;  // red behind the bar
  p.Ok = PaintScrollBar(BuiltInSkin(), p.Look, TPixelView(p.Bmp), p.CI);
  return p;
}

TEST(ScrollPaint, PartsTakeTheirSectionsAndStates) {
  const TacSkinModel& sm = BuiltInSkin();
  const TConstantSkinData& c = sm.ConstData;
  PaintedBar normal = PaintBar(sbpNone, sbpNone), hot = PaintBar(sbpNone, sbpArrowBefore);
  PaintedBar pressed = PaintBar(sbpPageAfter, sbpNone);
  ASSERT_TRUE(normal.Ok && hot.Ok && pressed.Ok);
  // Track pixels away from borders: section colour, hot colour while pressed.
  EXPECT_EQ(normal.At(40, 8), ColorToPixel(sm.gd[size_t(c.IndexScrollBar1H)].Color) & 0xFFFFFF);
  EXPECT_EQ(normal.At(110, 8), ColorToPixel(sm.gd[size_t(c.IndexScrollBar2H)].Color) & 0xFFFFFF);
  EXPECT_EQ(pressed.At(110, 8), ColorToPixel(sm.gd[size_t(c.IndexScrollBar2H)].HotColor) & 0xFFFFFF);
  // The hot arrow differs from the normal one somewhere, the other arrow does not.
  bool arrowDiffers = false, otherSame = true;
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      arrowDiffers |= normal.At(x, y) != hot.At(x, y);
      otherSame &= normal.At(150 - S + x, y) == hot.At(150 - S + x, y);
    }
  EXPECT_TRUE(arrowDiffers);
  EXPECT_TRUE(otherSame);
  // Every pixel of the top row must be fully opaque after painting.
  for (int x = 0; x < 150; ++x) EXPECT_EQ(normal.Bmp.Pixel(x, 0) >> 24, 255u) << x;
}

TEST(ScrollPaint, DisabledBarTakesSixtyPercentOfTheBackground) {
  PaintedBar on = PaintBar(sbpNone, sbpNone), off = PaintBar(sbpNone, sbpNone, false);
  ASSERT_TRUE(off.Ok);
  const uint32_t a = on.At(40, 8);
  // Each channel keeps 40 % of the enabled bar, plus 60 % of the red fill for the top byte; +50
  // rounds to nearest. A channel of 200 gives 80, or 233 in the red byte.
  const uint32_t expected = (uint32_t((((a >> 16) & 255) * 40 + 255 * 60 + 50) / 100) << 16) |
                            (uint32_t((((a >> 8) & 255) * 40 + 50) / 100) << 8) | uint32_t(((a & 255) * 40 + 50) / 100);
  EXPECT_EQ(off.At(40, 8), expected);
}

TEST(ScrollPaint, MissingSectionsOrWrongSizePaintNothing) {
  TacSkinModel empty;
  TacBarLook look;
  look.Thickness = S;
  look.Layout = LayoutBar(100, S, TacThumb());
  TBitmap32 bmp(100, S);
  bmp.Fill(0x12345678);
  // An empty model and a bitmap one pixel shorter than the 100-pixel layout both return false with
  // the bitmap untouched.
  EXPECT_FALSE(PaintScrollBar(empty, look, TPixelView(bmp), TCacheInfo()));
  EXPECT_EQ(bmp.Pixel(50, 5), 0x12345678u);
  bmp.SetSize(99, S);
  bmp.Fill(0x12345678);
  EXPECT_FALSE(PaintScrollBar(BuiltInSkin(), look, TPixelView(bmp), TCacheInfo()));
  EXPECT_EQ(bmp.Pixel(50, 5), 0x12345678u);
}

}  // namespace
