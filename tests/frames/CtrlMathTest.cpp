// Up-down halves, track-bar tick positions and status-bar panels.
#include "frames/acCtrlMath.h"

#include <gtest/gtest.h>

#include <climits>

// Width and height split along the long axis, which is horizontal when Horz is set; with an odd
// length the second half takes the extra pixel, so 25 gives 12 and 13, and a negative width clamps
// to 0.
TEST(SpinHalves, SplitAlongTheLongAxisOddPixelToTheSecond) {
  const struct {
    int W, H;
    bool Horz;
    TRect First, Second;
  } rows[] = {
      {16, 24, false, Rect(0, 0, 16, 12), Rect(0, 12, 16, 24)},
      {16, 25, false, Rect(0, 0, 16, 12), Rect(0, 12, 16, 25)},
      {31, 14, true, Rect(0, 0, 15, 14), Rect(15, 0, 31, 14)},
      {0, 0, false, Rect(0, 0, 0, 0), Rect(0, 0, 0, 0)},
      {-5, 10, true, Rect(0, 0, 0, 10), Rect(0, 0, 0, 10)},
  };
  for (const auto& r : rows) {
    const TacSpinHalves h = SpinHalves(r.W, r.H, r.Horz);
    EXPECT_EQ(h.First, r.First) << r.W << "x" << r.H;
    EXPECT_EQ(h.Second, r.Second) << r.W << "x" << r.H;
  }
}

// The right and bottom edges are exclusive, so (16,5) and (3,24) fall outside both halves and give
// -1.
TEST(SpinHalves, PointsHitTheirHalf) {
  const TacSpinHalves v = SpinHalves(16, 24, false);
  EXPECT_EQ(SpinHalfAt(v, Point(3, 0)), 0);
  EXPECT_EQ(SpinHalfAt(v, Point(3, 11)), 0);
  EXPECT_EQ(SpinHalfAt(v, Point(3, 12)), 1);
  EXPECT_EQ(SpinHalfAt(v, Point(15, 23)), 1);
  EXPECT_EQ(SpinHalfAt(v, Point(16, 5)), -1);
  EXPECT_EQ(SpinHalfAt(v, Point(3, 24)), -1);
  EXPECT_EQ(SpinHalfAt(v, Point(-1, 5)), -1);
}

// Maps a value linearly from Min..Max onto From..To and rounds half away from zero: 2 of 0..3 over
// 0..10 is 6.67, which gives 7. Values outside the range clamp to its ends, an empty or inverted
// range gives From, and the full int range maps 0 to 500 without overflow.
TEST(TrackTicks, ValuesMapOntoTheThumbCentresSpan) {
  const struct {
    int Value, Min, Max, From, To, Want;
  } rows[] = {
      {0, 0, 10, 10, 110, 10},    {10, 0, 10, 10, 110, 110},  {5, 0, 10, 10, 110, 60},
      {1, 0, 3, 0, 10, 3},        {2, 0, 3, 0, 10, 7},        {1, 0, 2, 0, 3, 2},  // 1.5 rounds away
      {-5, 0, 10, 10, 110, 10},   {50, 0, 10, 10, 110, 110},  {3, 3, 3, 20, 90, 20},
      {3, 5, 1, 20, 90, 20},      {5, 0, 10, 110, 10, 60},    {1, 0, 2, 3, 0, 1},  // reversed
      {INT_MAX, INT_MIN, INT_MAX, 0, 1000, 1000},             {0, INT_MIN, INT_MAX, 0, 1000, 500},
  };
  for (const auto& r : rows)
    EXPECT_EQ(TrackTickAt(r.Value, r.Min, r.Max, r.From, r.To), r.Want)
        << r.Value << " in " << r.Min << ".." << r.Max << " over " << r.From << ".." << r.To;
}

// Each right edge closes a panel and the next panel starts Gap pixels later; -1 stretches a panel
// to Width, or to a nonzero Limit, so 280 ends the second row at 280.
TEST(StatusPanels, RightEdgesBecomePanels) {
  const struct {
    std::vector<int> Rights;
    int Width, Gap, Limit;
    std::vector<TRect> Want;
  } rows[] = {
      {{100, 200, -1}, 300, 2, 0, {Rect(0, 0, 100, 20), Rect(102, 0, 200, 20), Rect(202, 0, 300, 20)}},
      {{100, -1}, 300, 0, 280, {Rect(0, 0, 100, 20), Rect(100, 0, 280, 20)}},
      {{-1}, 300, 2, 0, {Rect(0, 0, 300, 20)}},
      // Edges past the end are clipped; a panel with nothing left is empty.
      {{250, 400, 500}, 300, 2, 0, {Rect(0, 0, 250, 20), Rect(252, 0, 300, 20), Rect(300, 0, 300, 20)}},
      // Edges that go backwards give empty panels, never inverted ones.
      {{100, 50, 200}, 300, 2, 0, {Rect(0, 0, 100, 20), Rect(102, 0, 102, 20), Rect(102, 0, 200, 20)}},
      {{-1, 100}, 300, 2, 0, {Rect(0, 0, 300, 20), Rect(300, 0, 300, 20)}},
      {{}, 300, 2, 0, {}},
  };
  // Every panel here has a height of 20.
  for (const auto& r : rows) EXPECT_EQ(StatusPanelRects(r.Rights, r.Width, 20, r.Gap, r.Limit), r.Want);
}
