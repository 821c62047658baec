#pragma once
// Colours as a style sheet writes them: the copy formats, the reader of every
// CSS colour form, the named colours and the WCAG 2 contrast ratio.
// Portable: plain values only.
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

// What is copied after a pick; the settings file names them in lower case.
enum class TCssFormat { Hex, Rgb, Hsl, Hwb, Oklch, Name };
constexpr int CssFormatCount = 6;
constexpr std::array<TCssFormat, CssFormatCount> CssFormats = {TCssFormat::Hex, TCssFormat::Rgb,   TCssFormat::Hsl,
                                                               TCssFormat::Hwb, TCssFormat::Oklch, TCssFormat::Name};
const char* CssFormatKey(TCssFormat format);  // "hex", "rgb", ...
// The format a settings value names (any case, blanks around ignored).
std::optional<TCssFormat> CssFormatFromKey(std::string_view key);

// The colour in that format, modern syntax: "#FF8000", "rgb(255 128 0)",
// "hsl(30.1 100% 50%)", "hwb(30.1 0% 0%)", "oklch(73.19% 0.1858 52.98)",
// "orange"-like names (the hex code when no name matches). Each number has
// just the decimals every colour needs to read back as itself.
String ColorToCss(TColor color, TCssFormat format);

// Reads "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA", six hex digits, rgb(a)(),
// hsl(a)(), hwb(), oklab(), oklch() and the named colours, in any case, with
// blanks, a "color:" prefix and a trailing ";" allowed. Alpha is read and
// ignored; values outside sRGB are clipped per channel. Nothing for text
// that is none of these.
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
TColor HslToColor(double h, double s, double l);    // percent saturation and lightness
TColor HwbToColor(double h, double w, double b);    // percent whiteness and blackness
TColor OklabToColor(double l, double a, double b);  // L 0..1
TColor OklchToColor(double l, double c, double h);  // L 0..1, hue in degrees

// WCAG 2 contrast ratio of two colours, 1..21.
double ContrastRatio(TColor a, TColor b);
// "4.47:1  AA large, UI": the ratio truncated to two decimals, then the
// levels it passes (AA 4.5, AA large 3, AAA 7, AAA large 4.5, UI 3).
String ContrastText(double ratio);
