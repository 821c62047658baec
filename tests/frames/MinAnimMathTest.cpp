// The minimise and restore animation without a window: step counts, the
// task-bar side and target point, the picture's rectangle and opacity per step.
#include "frames/acMinAnimMath.h"

#include <gtest/gtest.h>

namespace {

// A 400 x 300 form at (100, 100) flying to the top edge of a bottom task bar.
const TRect From = Rect(100, 100, 500, 400);
const TRect Bar = Rect(0, 994, 1280, 1024);

TacMinAnimData NewRun(unsigned time, uint8_t alpha = 255) {
  TacMinAnimData d;
  d.StepCount = MinAnimStepCount(time);
  d.AlphaFrom = d.AlphaOrigin = d.CurrentAlpha = alpha;
  d.SetRectFrom(From);
  d.SetRectTo(TaskBarTarget(Bar, d.XFrom, d.YFrom));
  d.UpdateBlendStep();
  return d;
}

TEST(MinAnimMath, StepCountIsTimeDiv15AtLeastOne) {
  struct Row { unsigned Time; int Steps; } rows[] = {
      {0, 1}, {14, 1}, {15, 1}, {29, 1}, {30, 2}, {200, 13}, {65535, 4369}};
  for (const Row& r : rows) EXPECT_EQ(MinAnimStepCount(r.Time), r.Steps) << r.Time;
}

TEST(MinAnimMath, TaskBarSideAndTargetPoint) {
  struct Row { TRect Tray; unsigned Side; TRect Target; } rows[] = {
      {Rect(0, 994, 1280, 1024), acTBBottom, Rect(300, 994, 300, 994)},
      {Rect(-2, 990, 1282, 1026), acTBBottom, Rect(300, 990, 300, 990)},
      {Rect(-5, 990, 1282, 1026), acTBRight, Rect(-5, 250, -5, 250)},
      {Rect(1220, 4, 1280, 1024), acTBRight, Rect(1220, 250, 1220, 250)},
      {Rect(1220, 0, 1280, 1024), acTBRight, Rect(1220, 250, 1220, 250)},
      {Rect(0, 0, 60, 1024), acTBLeft, Rect(60, 250, 60, 250)},
      {Rect(0, 0, 1280, 30), acTBTop, Rect(300, 30, 300, 30)},
      {Rect(0, 0, 40, 40), acTBTop, Rect(300, 40, 300, 40)},  // square: not taller than wide
      {Rect(0, 0, 0, 0), acTBTop, Rect(0, 0, 0, 0)},          // no size: the origin
      {Rect(0, 994, 1280, 994), acTBBottom, Rect(0, 0, 0, 0)},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(TaskBarSide(r.Tray), r.Side) << r.Tray.Left << "," << r.Tray.Top;
    EXPECT_EQ(TaskBarTarget(r.Tray, 300, 250), r.Target) << r.Tray.Left << "," << r.Tray.Top;
  }
}

// 200 ms: 13 steps; the opacity falls by 255 / 12 rounded half to even, the
// picture shrinks toward the bar's top edge below the form's centre.
TEST(MinAnimMath, MinimiseRunRectanglesAndOpacities) {
  struct Row { TRect Cur; uint8_t Alpha; } rows[] = {
      {Rect(115, 169, 485, 446), 234}, {Rect(131, 238, 469, 491), 213}, {Rect(146, 306, 454, 537), 192},
      {Rect(162, 375, 438, 583), 171}, {Rect(177, 444, 423, 628), 150}, {Rect(192, 513, 408, 674), 129},
      {Rect(208, 581, 392, 720), 108}, {Rect(223, 650, 377, 766), 87},  {Rect(238, 719, 362, 811), 66},
      {Rect(254, 788, 346, 857), 45},  {Rect(269, 856, 331, 903), 24},  {Rect(285, 925, 315, 948), 3},
      {Rect(300, 994, 300, 994), 0}};
  TacMinAnimData d = NewRun(200);
  EXPECT_EQ(d.XFrom, 300);
  EXPECT_EQ(d.YFrom, 250);
  EXPECT_EQ(d.PictureRect(), Rect(0, 0, 400, 300));
  EXPECT_EQ(d.FramePos(), Point(100, 100));
  int i = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.MinimizeStep(), ++i < 13);
    EXPECT_EQ(d.CurrentRect(), r.Cur);
    EXPECT_EQ(d.CurrentAlpha, r.Alpha);
  }
  EXPECT_EQ(d.PictureRect(), Rect(200, 150, 200, 150));
  EXPECT_EQ(d.FramePos(), Point(100, 844));  // centred on the target point
}

TEST(MinAnimMath, PictureIsCentredInTheFrameAtTheCurrentSize) {
  TacMinAnimData d = NewRun(200);
  d.MinimizeStep();
  EXPECT_EQ(d.PictureRect(), Rect(15, 11, 384, 288));  // 369 x 277 in 400 x 300
  EXPECT_EQ(d.FramePos(), Point(100, 157));
}

// The restore run goes back along the same path: its 13th step brings the
// picture back to the form's rectangle at full opacity and ends it.
TEST(MinAnimMath, RestoreRunComesBackToTheForm) {
  const uint8_t opacities[] = {21, 42, 63, 84, 105, 126, 147, 168, 189, 210, 231, 252, 255};
  TacMinAnimData d = NewRun(200);
  while (d.MinimizeStep()) {
  }
  int i = 0;
  for (uint8_t a : opacities) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d.RestoreStep(), ++i < 13);
    EXPECT_EQ(d.CurrentAlpha, a);
  }
  EXPECT_EQ(d.CurrentRect(), From);
}

TEST(MinAnimMath, RestoreDuringMinimiseContinuesFromTheCurrentState) {
  TacMinAnimData d = NewRun(200);
  for (int i = 0; i < 5; ++i) d.MinimizeStep();
  EXPECT_EQ(d.CurrentAlpha, 150);
  const uint8_t back[] = {171, 192, 213, 234, 255};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(d.RestoreStep(), i < 4) << i;
    EXPECT_EQ(d.CurrentAlpha, back[i]) << i;
  }
  EXPECT_EQ(d.CurrentRect(), From);
}

TEST(MinAnimMath, ShortTimeIsOneStepStraightToTheTarget) {
  for (unsigned time : {0u, 10u, 14u}) {
    TacMinAnimData d = NewRun(time);
    EXPECT_FALSE(d.MinimizeStep()) << time;
    EXPECT_EQ(d.CurrentAlpha, 0);
    EXPECT_EQ(d.CurrentRect(), Rect(300, 994, 300, 994));
  }
}

// An alpha-blended form fades from its own value (200 / 12 per step: the
// rounding reaches 0 one step early) and back until it is reached again;
// the end of the run shows the form at its own value.
TEST(MinAnimMath, AlphaBlendedFormFadesFromAndBackToItsValue) {
  const uint8_t back[] = {17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204};
  TacMinAnimData d = NewRun(200, 200);
  EXPECT_DOUBLE_EQ(d.BlendStep, 200.0 / 12);
  int steps = 1;
  while (d.MinimizeStep()) ++steps;
  EXPECT_EQ(steps, 12);
  EXPECT_EQ(d.CurrentAlpha, 0);
  int i = 0;
  for (uint8_t a : back) {
    EXPECT_EQ(d.RestoreStep(), ++i < 12) << i;
    EXPECT_EQ(d.CurrentAlpha, a) << i;
  }
}

TEST(MinAnimMath, TargetWithoutTaskBarIsTheOrigin) {
  TacMinAnimData d = NewRun(200);
  d.SetRectTo(Rect(0, 0, 0, 0));
  EXPECT_DOUBLE_EQ(d.DeltaX, -300.0 / 13);
  EXPECT_DOUBLE_EQ(d.DeltaY, -250.0 / 13);
  while (d.MinimizeStep()) {
  }
  EXPECT_EQ(d.CurrentRect(), Rect(0, 0, 0, 0));
}

}  // namespace
