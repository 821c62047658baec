#pragma once
// Colours as a style sheet writes them: the copy formats, the reader of every
// CSS colour form and the named colours. Portable: plain values only.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "framework/core/SysUtils.h"
#include "framework/core/Types.h"

// A colour with its opacity, as colour texts may carry it (255 is opaque).
struct TCssColor {
  TColor Color = 0;
  uint8_t Alpha = 255;
  bool operator==(const TCssColor&) const = default;
};
// "#RRGGBB", or "#RRGGBBAA" when the colour is translucent; upper case.
String CssHexCode(TCssColor color);

// The hex field's text: RRGGBB, or RRGGBBAA when translucent; upper case.
String CssHexDigits(TCssColor color);
// Opacity as the formats write it: a percentage with one decimal, trailing
// zeros dropped ("50.2" for 128), enough for every byte to read back.
String AlphaPercentText(uint8_t alpha);
// A percentage (clamped to 0..100) to the nearest opacity byte.
uint8_t PercentToAlpha(double percent);

// What is copied after a pick; the settings file names them in lower case.
enum class TCssFormat { Hex, Rgb, Hsl, Hwb, Lab, Lch, Oklab, Oklch, P3, Name };
constexpr int CssFormatCount = 10;
constexpr std::array<TCssFormat, CssFormatCount> CssFormats = {
    TCssFormat::Hex, TCssFormat::Rgb,   TCssFormat::Hsl,   TCssFormat::Hwb, TCssFormat::Lab,
    TCssFormat::Lch, TCssFormat::Oklab, TCssFormat::Oklch, TCssFormat::P3,  TCssFormat::Name};
const char* CssFormatKey(TCssFormat format);  // "hex", "rgb", ...
// The format a settings value names (any case, blanks around ignored).
std::optional<TCssFormat> CssFormatFromKey(std::string_view key);

// The colour in that format, modern syntax: "#FF8000", "rgb(255 128 0)",
// "hsl(30.1 100% 50%)", "hwb(30.1 0% 0%)", "lab(67.82 45.49 74.84)",
// "lch(67.82 87.58 58.71)", "oklab(73.19% 0.11186 0.14836)",
// "oklch(73.19% 0.1858 52.98)", "color(display-p3 0.9361 0.529 0.1987)",
// "orange"-like names (the hex code when no name matches). Each number has
// just the decimals every colour needs to read back as itself. A translucent
// colour carries its opacity: "#FF800080", "rgb(255 128 0 / 50.2%)"; a name
// cannot, so a translucent colour is written as its hex code.
String ColorToCss(TCssColor color, TCssFormat format);
inline String ColorToCss(TColor color, TCssFormat format) { return ColorToCss(TCssColor{color}, format); }

// Reads "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA", six hex digits, rgb(a)(),
// hsl(a)(), hwb(), lab(), lch(), oklab(), oklch(), color() in srgb,
// srgb-linear and display-p3, and the named colours, in any case, with
// blanks, a "color:" prefix and a trailing ";" allowed. Values outside sRGB
// are clipped per channel, opacity to 0..1. Nothing for text that is none of
// these.
std::optional<TCssColor> CssTextToCssColor(std::string_view text);
// The same without the opacity.
std::optional<TColor> CssTextToColor(std::string_view text);

// The named colours, alphabetical; several names can share a colour.
struct TCssNamedColor {
  const char* Name;
  uint32_t Rgb;  // 0xRRGGBB
};
std::span<const TCssNamedColor> CssNamedColors();

// The values the text formats round to, as the reader takes them back
// (tests go through every colour with these instead of through text).
struct TCssHslValues {
  double H, S, L;  // degrees, percent, percent
};
TCssHslValues ColorToHslValues(TColor color);   // rounded to 1 decimal
TCssHslValues ColorToHwbValues(TColor color);   // H, whiteness, blackness; 1 decimal
struct TCssOklchValues {
  double L, C, H;  // percent, chroma, degrees
};
TCssOklchValues ColorToOklchValues(TColor color);  // 2, 5, 2 decimals
struct TCssTriple {
  double X, Y, Z;
};
TCssTriple ColorToLabValues(TColor color);    // CIE Lab D50: L, a, b, 2 decimals
TCssTriple ColorToLchValues(TColor color);    // L, C, H, 2 decimals; C below 0.005 is 0 with hue 0
TCssTriple ColorToOklabValues(TColor color);  // L in percent 2 decimals, a and b 5
TCssTriple ColorToP3Values(TColor color);     // display-p3 red, green, blue 0..1, 4 decimals
TColor HslToColor(double h, double s, double l);    // percent saturation and lightness
TColor HwbToColor(double h, double w, double b);    // percent whiteness and blackness
TColor LabToColor(double l, double a, double b);    // L 0..100
TColor LchToColor(double l, double c, double h);    // L 0..100, hue in degrees
TColor OklabToColor(double l, double a, double b);  // L 0..1
TColor OklchToColor(double l, double c, double h);  // L 0..1, hue in degrees
TColor P3ToColor(double r, double g, double b);     // display-p3 0..1

// Oklch of a colour, unrounded: L 0..1, chroma, hue in degrees (0 for a grey).
TCssTriple ColorToOklch(TColor color);
// The sRGB channels (0..1, unclipped: outside 0..1 is outside sRGB) of an
// Oklch colour.
TCssTriple OklchToSrgb(double l, double c, double h);
