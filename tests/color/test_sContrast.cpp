// Contrast of a pair: the WCAG 2 ratio, APCA's Lc, compositing of
// translucent colours and the nearest colour that passes a level.
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "colordialog/sContrast.h"

namespace {

// Same byte layout as the other tests, red low and blue high; Grey repeats one value in all three
// channels.
constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr TColor Grey(uint32_t v) { return Rgb(v, v, v); }

// ContrastText truncates the ratio to two decimals, so Grey(0x77) at about 4.478 shows 4.47, below
// the 4.5 that AA needs, and passes only the large-text and UI levels; the ratio is also the same
// whichever colour comes first.
TEST(Contrast, RatioIsTruncatedAndNamesTheLevelsPassed) {
  struct Case {
    TColor Color;
    const char* Text;
  } cases[] = {
      {Grey(0x77), "4.47:1  AA large, UI"}, {Grey(0x76), "4.54:1  AA, AAA large, UI"},
      {Grey(0x59), "7.00:1  AAA, AA, UI"},  {Grey(0x94), "3.03:1  AA large, UI"},
      {clBlack, "21.00:1  AAA, AA, UI"},    {Grey(0xAA), "2.32:1  fails"},
      {clWhite, "1.00:1  fails"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContrastText(ContrastRatio(c.Color, clWhite)), c.Text);
    EXPECT_EQ(ContrastRatio(c.Color, clWhite), ContrastRatio(clWhite, c.Color));
  }
  EXPECT_NEAR(ContrastRatio(Grey(0x77), clWhite), 4.478, 0.0005);
}

// ApcaContrast takes the text, then the background, and is positive for dark text on light and
// negative for light on dark; ApcaText truncates toward zero to one decimal and names the band by
// the absolute value, with bands at 90, 75, 60, 45, 30 and 15.
TEST(Apca, LcIsTruncatedTowardZeroAndNamesItsUse) {
  struct Case {
    TColor Text, Background;
    const char* Shown;
  } cases[] = {
      {clBlack, clWhite, "Lc 106.0  90+ body text"},
      {clWhite, clBlack, "Lc -107.8  90+ body text"},
      {Grey(0x88), clWhite, "Lc 63.0  60+ content text"},
      {Grey(0x76), clWhite, "Lc 71.5  60+ content text"},
      {Rgb(0, 0, 255), Rgb(255, 255, 0), "Lc 81.1  75+ body text"},
      {Rgb(255, 0, 0), Rgb(0, 0, 255), "Lc -20.3  15+ non-text"},
      {Grey(0xA0), Grey(0x20), "Lc -48.7  45+ headlines"},
      {Grey(0xB0), clWhite, "Lc 42.6  30+ large text, UI"},
      {Grey(0xF0), clWhite, "Lc 0.0  too low"},  // inside the low clip
      {Grey(0x10), clBlack, "Lc 0.0  too low"},  // both under the black soft clamp
  };
  for (const Case& c : cases) EXPECT_EQ(ApcaText(ApcaContrast(c.Text, c.Background)), c.Shown) << c.Shown;
  // At the band edges, 89.99 stays in 75+, −45 reaches 45+ by its size, and 14.99 and −0.04 are
  // too low.
  const std::pair<double, const char*> levels[] = {{90, "90+ body text"},  {89.99, "75+ body text"},
                                                   {-45, "45+ headlines"}, {30.05, "30+ large text, UI"},
                                                   {14.99, "too low"},     {-0.04, "too low"}};
  for (const auto& [lc, use] : levels) EXPECT_TRUE(ApcaText(lc).ends_with(use)) << lc;
  // −0.04 truncates to 0.0 and is shown without a minus sign.
  EXPECT_EQ(ApcaText(-0.04), "Lc 0.0  too low");
}

// CompositeOver blends by opacity: black at 128 over white is 255 × 127 / 255 = 127, opacity 255
// keeps the colour and opacity 0 leaves the background.
TEST(Contrast, TranslucentColoursAreMeasuredAsABrowserDrawsThem) {
  EXPECT_EQ(CompositeOver({clBlack, 128}, clWhite), Grey(127));
  EXPECT_EQ(CompositeOver({Rgb(255, 128, 0), 255}, clBlack), Rgb(255, 128, 0));
  EXPECT_EQ(CompositeOver({Rgb(255, 128, 0), 0}, Grey(9)), Grey(9));
  // A translucent background lies over white, the text over that.
  const TContrastPair pair = MeasuredPair({clBlack, 128}, {clBlack, 51});
  // The background, black at 51, over white is 255 × 204 / 255 = 204; the text, black at 128, over
  // that is 204 × 127 / 255 = 101.6, which rounds to 102.
  EXPECT_EQ(pair.Background, Grey(204));
  EXPECT_EQ(pair.Text, Grey(102));
}

// The fix of a table of colours and both levels: each result passes, keeps
// the hue where chroma allows, and no 8-bit colour of that hue and chroma
// passes nearer in Oklch lightness.
struct FixCase {
  // Text and Background carry their opacities; Level is the WCAG ratio to reach, WcagAA or
  // WcagAAA.
  TCssColor Text, Background;
  double Level;
  std::optional<TColor> Expected;  // checked when given
};

// A candidate keeps the text's original opacity and goes through MeasuredPair, like any other
// pair, before its ratio is checked.
bool Passes(const FixCase& c, TColor color) {
  const TContrastPair p = MeasuredPair({color, c.Text.Alpha}, c.Background);
  return MeetsRatio(ContrastRatio(p.Text, p.Background), c.Level);
}

// Takes the shorter way round the hue circle: 350 and 10 are 20 apart, not 340.
double HueDistance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 360 - d);
}

// Every case must get a colour that passes; where Expected is given it must match exactly, and all
// results are kept for the sweep below.
TEST(FixContrast, MovesToTheNearestPassingColourOfTheSameHue) {
  const FixCase cases[] = {
      {{Grey(0x77)}, {clWhite}, WcagAA, Grey(0x76)},
      {{Grey(0x77)}, {clWhite}, WcagAAA, Grey(0x59)},
      {{Grey(0x77)}, {clBlack}, WcagAAA, std::nullopt},
      {{Rgb(255, 128, 0)}, {clWhite}, WcagAA, std::nullopt},
      {{Rgb(255, 128, 0)}, {clWhite}, WcagAAA, std::nullopt},
      {{Rgb(51, 102, 255)}, {clBlack}, WcagAAA, std::nullopt},
      {{Rgb(0, 160, 0)}, {Rgb(0, 80, 0)}, WcagAA, std::nullopt},
      {{Rgb(200, 30, 90)}, {Rgb(30, 30, 60)}, WcagAA, std::nullopt},
      {{Rgb(120, 40, 200), 153}, {clWhite}, WcagAA, std::nullopt},
      {{Rgb(0, 90, 200)}, {Rgb(255, 255, 0), 128}, WcagAA, std::nullopt},
  };
  std::vector<TColor> results;
  for (const FixCase& c : cases) {
    const auto fixed = NearestPassingColor(c.Text, c.Background, c.Level);
    ASSERT_TRUE(fixed) << std::hex << c.Text.Color;
    if (c.Expected) {
      EXPECT_EQ(*fixed, *c.Expected);
    }
    EXPECT_TRUE(Passes(c, *fixed)) << std::hex << *fixed;
    const TCssTriple from = ColorToOklch(c.Text.Color), to = ColorToOklch(*fixed);
    // Oklch Y is chroma and Z is hue, and hue is compared only when both chromas exceed 0.03, so
    // the grey cases skip this check.
    if (from.Y > 0.03 && to.Y > 0.03) {
      EXPECT_LE(HueDistance(from.Z, to.Z), 1.0) << std::hex << *fixed;
    }
    results.push_back(*fixed);
  }
#ifdef _WIN32
  // On Windows the sweep over every colour is skipped and only the per-case checks run.
  GTEST_SKIP() << "the native tree goes through every colour";
#endif
  // Every 8-bit colour: none on the text's fix line passes nearer the
  // text's lightness.
  std::vector<TFixLine> lines;
  std::vector<double> distance;
  for (size_t i = 0; i < std::size(cases); ++i) {
    lines.push_back(FixLineOf(cases[i].Text.Color));
    distance.push_back(std::fabs(ColorToOklch(results[i]).X - lines[i].L));
    EXPECT_TRUE(OnFixLine(lines[i], results[i])) << i;
  }
  std::vector<std::string> nearer[2];
  std::thread threads[2];
  // Two threads split the colours into even and odd values; each writes only its own list and
  // stops adding after five, and failures are reported only after both joins.
  for (int t = 0; t < 2; ++t)
    threads[t] = std::thread([&, t] {
      for (TColor c = TColor(t); c < 0x1000000; c += 2) {
        const double l = ColorToOklch(c).X;
        for (size_t i = 0; i < std::size(cases); ++i) {
          // A colour counts against a case only if it is strictly nearer in lightness, passes at
          // that case's level and lies on the same line.
          if (std::fabs(l - lines[i].L) < distance[i] && Passes(cases[i], c) && OnFixLine(lines[i], c) &&
              nearer[t].size() < 5)
            nearer[t].push_back(std::to_string(i) + ": " + std::to_string(c));
        }
      }
    });
  for (std::thread& t : threads) t.join();
  for (const auto& list : nearer)
    for (const std::string& s : list) ADD_FAILURE() << "nearer passing colour in case " << s;
}

// Equal greys can never reach AAA; at opacity 20 the darkest text, black, composites over white to
// grey 235, a ratio near 1.2, far below AA's 4.5; a colour that already passes comes back
// unchanged.
TEST(FixContrast, GivesNothingWhenNoColourOfTheHueReachesTheLevel) {
  EXPECT_EQ(NearestPassingColor({Grey(0x80)}, {Grey(0x80)}, WcagAAA), std::nullopt);
  EXPECT_EQ(NearestPassingColor({clBlack, 20}, {clWhite}, WcagAA), std::nullopt);  // too faint to reach it
  // Already passing: the colour itself.
  EXPECT_EQ(NearestPassingColor({Grey(0x59)}, {clWhite}, WcagAAA), Grey(0x59));
}

}  // namespace
