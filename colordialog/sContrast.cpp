/*
 * Measures how readable a text colour is on its background, and searches for a replacement colour
 * that passes. Translucent colours are first flattened the way MeasuredPair does: the background
 * over white, then the text over that result. The pair is then scored by the WCAG 2 ratio or by
 * APCA's Lc, and ContrastText and ApcaText turn the scores into labels. NearestPassingColor keeps
 * the text's Oklch hue and limits its chroma to what sRGB holds, which is the fix line. It bisects
 * lightness toward black and toward white, then walks byte neighbours around each boundary to pick
 * the passing colour closest in lightness.
 */
#include "colordialog/sContrast.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "colormodel/sColorUtils.h"

namespace {

// WCAG's 0.03928 threshold and sRGB's 0.04045 fall between the same two
// channel bytes (10 and 11), so the one sRGB decoding serves both.
double RelativeLuminance(TColor c) {
  return 0.2126 * SrgbToLinear(GetRValue(c)) + 0.7152 * SrgbToLinear(GetGValue(c)) +
         0.0722 * SrgbToLinear(GetBValue(c));
}

// Added before each comparison or truncation of a ratio, so a ratio computed a hair below 7 or 21
// still counts, and prints, as reaching it.
constexpr double RatioSlack = 1e-9;

// APCA's screen luminance: plain 2.4 power, no linear toe, then the soft
// clamp that lifts near-black.
double ApcaLuminance(TColor c) {
  auto channel = [](uint8_t v) { return std::pow(v / 255.0, 2.4); };
  const double y = 0.2126729 * channel(GetRValue(c)) + 0.7151522 * channel(GetGValue(c)) +
                   0.0721750 * channel(GetBValue(c));
  constexpr double BlackThreshold = 0.022, BlackClamp = 1.414;
  // Black gets y = 0, which lies below the threshold and becomes 0.022^1.414 ≈ 0.0045, so no
  // colour reaches zero luminance here.
  return y < BlackThreshold ? y + std::pow(BlackThreshold - y, BlackClamp) : y;
}

// Clamps to 0..1 before scaling, so out-of-gamut values from OklchToSrgb become 0 or 255 instead
// of overflowing the byte cast.
uint8_t ToByte(double unit) { return uint8_t(std::nearbyint(std::clamp(unit, 0.0, 1.0) * 255)); }

// Allows 1e-9 beyond each end, so channels that land on 0 or 1 with float noise still count as
// inside.
bool InsideSrgb(const TCssTriple& rgb) {
  constexpr double Eps = 1e-9;
  return rgb.X >= -Eps && rgb.X <= 1 + Eps && rgb.Y >= -Eps && rgb.Y <= 1 + Eps && rgb.Z >= -Eps && rgb.Z <= 1 + Eps;
}

// The most chroma sRGB holds at Oklch lightness l and hue h, up to `limit`.
double MaxChroma(double l, double h, double limit) {
  // When the full chroma fits, no search is needed. Otherwise 32 halvings keep `inside` fitting
  // and `outside` not, and the result errs inside by at most limit/2^32.
  if (InsideSrgb(OklchToSrgb(l, limit, h))) return limit;
  double inside = 0, outside = limit;
  for (int i = 0; i < 32; ++i) {
    const double mid = (inside + outside) / 2;
    (InsideSrgb(OklchToSrgb(l, mid, h)) ? inside : outside) = mid;
  }
  return inside;
}

// Shortest way round the circle for hues in 0..360: 350 and 10 give min(340, 20) = 20.
double HueDistance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 360 - d);
}

// The hue half of OnFixLine.
bool OnFixLineHue(const TFixLine& line, const TCssTriple& lch) {
  // The turn is in degrees and is converted to radians for the sideways offset; chroma 0.01 allows
  // a turn of about 2.9 degrees.
  const double turn = HueDistance(lch.Z, line.H);
  return turn <= 1.0 || lch.Y * turn * 3.14159265358979323846 / 180 <= 0.0005;
}

}  // namespace

TColor CompositeOver(TCssColor top, TColor below) {
  const unsigned a = top.Alpha;
  // Adds 127 before the integer divide by 255 so the result rounds: channel 255 at alpha 128 over
  // 0 gives (32640 + 127) / 255 = 128.
  auto mix = [a](unsigned t, unsigned b) { return uint8_t((t * a + b * (255 - a) + 127) / 255); };
  return RGBColor(mix(GetRValue(top.Color), GetRValue(below)), mix(GetGValue(top.Color), GetGValue(below)),
                  mix(GetBValue(top.Color), GetBValue(below)));
}

TContrastPair MeasuredPair(TCssColor text, TCssColor background) {
  // The background is flattened onto white first, because the text's blend needs an opaque
  // backdrop.
  const TColor bg = CompositeOver(background, clWhite);
  return {CompositeOver(text, bg), bg};
}

double ContrastRatio(TColor a, TColor b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  // The 0.05 added to each luminance bounds the ratio: black on white gives 1.05 / 0.05 = 21, and
  // equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool MeetsRatio(double ratio, double level) { return ratio + RatioSlack >= level; }

String ContrastText(double ratio) {
  const double r = ratio + RatioSlack;
  // Floors rather than rounds, so 4.499 shows as 4.49 and never as a passing 4.50.
  const long long hundredths = static_cast<long long>(std::floor(r * 100));
  String text = Format("%lld.%02lld:1  ", hundredths / 100, hundredths % 100);
  // The levels nest: AAA passes AA, and either passes its large-text level.
  if (r >= WcagAAA) return text + "AAA, AA, UI";
  if (r >= WcagAA) return text + "AA, AAA large, UI";
  if (r >= 3) return text + "AA large, UI";
  return text + "fails";
}

double ApcaContrast(TColor text, TColor background) {
  const double yText = ApcaLuminance(text), yBack = ApcaLuminance(background);
  if (std::fabs(yBack - yText) < 0.0005) return 0;
  constexpr double Scale = 1.14, Offset = 0.027, LowClip = 0.1;
  if (yBack > yText) {  // dark text on a light background
    // Black on white: yText ≈ 0.0045 after the black clamp and yBack ≈ 1, so (1 − 0.0045^0.57) ×
    // 1.14 ≈ 1.087, and subtracting 0.027 gives Lc ≈ 106.
    const double sapc = (std::pow(yBack, 0.56) - std::pow(yText, 0.57)) * Scale;
    return sapc < LowClip ? 0 : (sapc - Offset) * 100;
  }
  const double sapc = (std::pow(yBack, 0.65) - std::pow(yText, 0.62)) * Scale;
  // Light text on dark gives a negative sapc. Anything within LowClip of zero is reported as 0,
  // and the offset is added back toward zero.
  return sapc > -LowClip ? 0 : (sapc + Offset) * 100;
}

String ApcaText(double lc) {
  // Truncates toward zero so negatives mirror positives, and the sign is printed separately:
  // −63.07 gives −630 tenths, "Lc -63.0" and the 60+ label.
  const long long tenths = static_cast<long long>(std::trunc(lc * 10));
  const long long size = std::llabs(tenths);
  String text = Format("Lc %s%lld.%lld  ", tenths < 0 ? "-" : "", size / 10, size % 10);
  struct TUse {
    long long Tenths;
    const char* Text;
  };
  // Thresholds in tenths, in descending order, so the first one the magnitude reaches is the
  // highest use it is good for.
  static constexpr TUse Uses[] = {{900, "90+ body text"},   {750, "75+ body text"},      {600, "60+ content text"},
                                  {450, "45+ headlines"},   {300, "30+ large text, UI"}, {150, "15+ non-text"}};
  for (const TUse& u : Uses)
    if (size >= u.Tenths) return text + u.Text;
  return text + "too low";
}

TFixLine FixLineOf(TColor text) {
  const TCssTriple lch = ColorToOklch(text);
  // Three equal channels mark the line as Grey, so fixes stay among greys.
  return {lch.X, lch.Y, lch.Z, GetRValue(text) == GetGValue(text) && GetGValue(text) == GetBValue(text)};
}

// Greys have chroma 0 at every lightness. Other lines keep the text's chroma, lowered by MaxChroma
// wherever sRGB cannot hold it at l.
double FixLineChroma(const TFixLine& line, double l) { return line.Grey ? 0 : MaxChroma(l, line.H, line.C); }

bool OnFixLine(const TFixLine& line, TColor c) {
  if (line.Grey) return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
  const TCssTriple lch = ColorToOklch(c);
  return OnFixLineHue(line, lch) && std::fabs(lch.Y - FixLineChroma(line, lch.X)) <= 0.01;
}

bool LevelReachable(TCssColor text, TCssColor background, double level) {
  // Black and white at the text's opacity are the luminance extremes, so if neither passes, no
  // colour does.
  const TColor bg = CompositeOver(background, clWhite);
  for (const TColor end : {clBlack, clWhite})
    if (MeetsRatio(ContrastRatio(CompositeOver({end, text.Alpha}, bg), bg), level)) return true;
  return false;
}

std::optional<TColor> NearestPassingColor(TCssColor text, TCssColor background, double level) {
  const TColor bg = CompositeOver(background, clWhite);
  auto passes = [&](TColor c) { return MeetsRatio(ContrastRatio(CompositeOver({c, text.Alpha}, bg), bg), level); };
  // Masks off the top byte so only the three RGB bytes take part.
  const TColor start = text.Color & 0xFFFFFF;
  if (passes(start)) return start;
  const TFixLine line = FixLineOf(start);
  std::optional<TColor> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  // Keeps the passing candidate whose Oklch lightness is closest to the text's. Unless the line is
  // grey, the candidate must also match the line's chroma and hue. Ties keep the first one found
  // because the test is strict.
  auto consider = [&](TColor c) {
    if (!passes(c)) return;
    const TCssTriple lch = ColorToOklch(c);
    const double d = std::fabs(lch.X - line.L);
    if (d < bestDistance && (line.Grey || std::fabs(lch.Y - FixLineChroma(line, lch.X)) <= 0.01) &&
        (line.Grey || OnFixLineHue(line, lch)))
      bestDistance = d, best = c;
  };
  if (line.Grey) {
    // There are only 256 greys, so each is tried directly and the nearest in lightness wins.
    for (int v = 0; v < 256; ++v) consider(RGBColor(uint8_t(v), uint8_t(v), uint8_t(v)));
    return best;
  }
  // Darker toward black, lighter toward white: the ratio grows with the
  // distance from the background's luminance, so each way has one boundary.
  for (const double end : {0.0, 1.0}) {
    auto at = [&](double l) { return OklchToSrgb(l, FixLineChroma(line, l), line.H); };
    auto rounded = [&](double l) {
      const TCssTriple rgb = at(l);
      return RGBColor(ToByte(rgb.X), ToByte(rgb.Y), ToByte(rgb.Z));
    };
    // If the extreme itself fails, this direction holds no passing colour.
    if (!passes(rounded(end))) continue;
    consider(rounded(end));
    // `failing` starts at the text's lightness and `passing` at the end. After 40 halvings,
    // `passing` sits just past where the rounded colours start to pass.
    double failing = line.L, passing = end;
    for (int i = 0; i < 40; ++i) {
      const double mid = (failing + passing) / 2;
      (passes(rounded(mid)) ? passing : failing) = mid;
    }
    // Rounding makes the boundary ragged and the line holds many byte
    // colours at each lightness: the colours of the line's hue round the
    // boundary are walked from its rounded point, neighbour by neighbour.
    constexpr double Band = 0.02;
    // One flag per 24-bit colour, made fresh for each direction, so each byte colour is checked at
    // most once per walk.
    std::vector<bool> seen(size_t(1) << 24);
    std::vector<TColor> todo;
    auto visit = [&](TColor c) {
      if (seen[c]) return;
      seen[c] = true;
      const TCssTriple lch = ColorToOklch(c);
      // Colours more than Band (0.02) from the boundary lightness, or off the line's hue, are
      // neither kept nor expanded; this bounds the walk.
      if (std::fabs(lch.X - passing) > Band || !OnFixLineHue(line, lch)) return;
      todo.push_back(c);
      consider(c);
    };
    // Plants 21 seeds spaced 0.002 apart; k = ±10 reaches passing ± 0.02, clamped into 0..1.
    for (int k = -10; k <= 10; ++k) visit(rounded(std::clamp(passing + k * Band / 10, 0.0, 1.0)));
    while (!todo.empty()) {
      const TColor c = todo.back();
      todo.pop_back();
      const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      // Visits all 26 byte neighbours. The unsigned cast turns −1 into a huge value, so one
      // comparison checks both ends of 0..255.
      for (int dr = -1; dr <= 1; ++dr)
        for (int dg = -1; dg <= 1; ++dg)
          for (int db = -1; db <= 1; ++db)
            if (unsigned(r + dr) < 256 && unsigned(g + dg) < 256 && unsigned(b + db) < 256)
              visit(RGBColor(uint8_t(r + dr), uint8_t(g + dg), uint8_t(b + db)));
    }
  }
  return best;
}
