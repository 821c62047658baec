#pragma once
// Contrast of a text colour on its background: the WCAG 2 ratio, APCA's
// lightness contrast (0.0.98G-4g, the basic sRGB version) and the nearest
// colour that reaches a WCAG level. Portable: plain values only.
#include <optional>

#include "colordialog/sCssColor.h"

// What a browser draws: `top` blended over the opaque `below`, channel by
// channel in sRGB, rounded to bytes.
TColor CompositeOver(TCssColor top, TColor below);

// The pair as it is measured: a translucent background over white, the
// text over that background.
struct TContrastPair {
  TColor Text = 0, Background = 0;
};
TContrastPair MeasuredPair(TCssColor text, TCssColor background);

// WCAG 2 contrast ratio of two colours, 1..21.
double ContrastRatio(TColor a, TColor b);
// Whether a ratio reaches a level; rounding noise of the luminance sums
// must not drop 21:1 to 20.99:1 or 7:1 below 7.
bool MeetsRatio(double ratio, double level);
// "4.47:1  AA large, UI": the ratio truncated to two decimals, then the
// levels it passes (AA 4.5, AA large 3, AAA 7, AAA large 4.5, UI 3).
String ContrastText(double ratio);

// The levels the fix buttons aim at.
constexpr double WcagAA = 4.5, WcagAAA = 7.0;

// APCA's Lc of text on a background: positive for dark text on a light
// background, negative for light text on a dark one, 0 for pairs too
// close to tell.
double ApcaContrast(TColor text, TColor background);
// "Lc 63.0  60+ content text": Lc truncated toward zero to one decimal,
// then the use its size is good for (90+ body text, 75+ body text,
// 60+ content text, 45+ headlines, 30+ large text, UI, 15+ non-text,
// too low).
String ApcaText(double lc);

// The line a fix moves a colour along: its Oklch hue, and at each
// lightness its chroma or as much of it as sRGB holds there.
struct TFixLine {
  double L = 0, C = 0, H = 0;  // the text's Oklch
  bool Grey = false;           // a grey moves among greys
};
TFixLine FixLineOf(TColor text);
// The chroma the line has at lightness l.
double FixLineChroma(const TFixLine& line, double l);
// Whether an 8-bit colour lies on the line: a grey for a grey; otherwise
// the line's hue within a degree (below chroma 0.03, where bytes cannot
// hold a hue that closely, within the sideways distance a degree makes at
// 0.03) and the line's chroma at the colour's lightness within 0.01.
bool OnFixLine(const TFixLine& line, TColor c);

// Whether any colour of the text's opacity reaches the level: black or
// white does when any does.
bool LevelReachable(TCssColor text, TCssColor background, double level);

// The colour nearest to `text` whose ratio against `background` (both
// measured as MeasuredPair does, the text keeping its opacity) reaches
// `level`: of the 8-bit colours on the text's fix line that pass, the one
// whose Oklch lightness is closest to the text's. The text itself when it
// already passes; nothing when no colour of the line reaches the level.
std::optional<TColor> NearestPassingColor(TCssColor text, TCssColor background, double level);
