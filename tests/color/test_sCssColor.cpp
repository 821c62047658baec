// CSS colour texts: the copy formats and the reader.
#include <algorithm>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "colordialog/sCssColor.h"

namespace {

// Red sits in the low byte, so Orange is 0x0080FF as a number.
constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr TColor Orange = Rgb(255, 128, 0);

// ---------------------------------------------------------------- formats out

TEST(ColorToCss, WritesEachFormatWithItsDecimals) {
  // Hue gets one decimal, percentages up to one, Oklch lightness two and chroma four, and whole
  // values such as 0 drop their decimals; grey 128 is 128 / 255 = 50.196 %, printed 50.2%, and
  // Rgb(255, 0, 1) has hue 360 − 60 / 255 = 359.76, printed 359.8.
  struct Case {
    TColor Color;
    TCssFormat Format;
    const char* Text;
  } cases[] = {
      {Orange, TCssFormat::Hex, "#FF8000"},
      {Orange, TCssFormat::Rgb, "rgb(255 128 0)"},
      {Orange, TCssFormat::Hsl, "hsl(30.1 100% 50%)"},
      {Orange, TCssFormat::Hwb, "hwb(30.1 0% 0%)"},
      {Orange, TCssFormat::Oklch, "oklch(73.19% 0.1858 52.98)"},
      {Orange, TCssFormat::Name, "#FF8000"},  // no name: the hex code
      {Rgb(128, 128, 128), TCssFormat::Hsl, "hsl(0 0% 50.2%)"},
      {Rgb(128, 128, 128), TCssFormat::Oklch, "oklch(59.99% 0 0)"},
      {clWhite, TCssFormat::Oklch, "oklch(100% 0 0)"},
      {clBlack, TCssFormat::Hwb, "hwb(0 0% 100%)"},
      {Rgb(255, 0, 1), TCssFormat::Hsl, "hsl(359.8 100% 50%)"},
      {Rgb(0, 255, 255), TCssFormat::Name, "aqua"},  // not cyan
      {Rgb(255, 0, 255), TCssFormat::Name, "fuchsia"},
      {Rgb(128, 128, 128), TCssFormat::Name, "gray"},
      {Rgb(0x66, 0x33, 0x99), TCssFormat::Name, "rebeccapurple"},
      {0x12FF8000u & 0xFFFFFF, TCssFormat::Hex, "#0080FF"},
      {clRed, TCssFormat::Lab, "lab(54.29 80.8 69.89)"},
      {clRed, TCssFormat::Lch, "lch(54.29 106.84 40.86)"},
      {clRed, TCssFormat::Oklab, "oklab(62.8% 0.22486 0.12585)"},
      {clRed, TCssFormat::P3, "color(display-p3 0.9175 0.2003 0.1386)"},
      {clWhite, TCssFormat::Lab, "lab(100 0 0)"},
      {clWhite, TCssFormat::Lch, "lch(100 0 0)"},
      {clBlack, TCssFormat::Oklab, "oklab(0% 0 0)"},
      {clWhite, TCssFormat::P3, "color(display-p3 1 1 1)"},
      {Rgb(128, 128, 128), TCssFormat::Lch, "lch(53.59 0 0)"},
  };
  // Name falls back to the hex code, and for colours with two CSS names gives aqua, fuchsia and
  // gray; the masked 0x12FF8000 keeps 0xFF8000, whose red byte is 00, so it prints #0080FF.
  for (const Case& c : cases) EXPECT_EQ(ColorToCss(c.Color, c.Format), c.Text) << c.Text;
}

// Opacity 0x80 is 128 / 255 = 50.196 %, written 50.2% after a slash in the functional forms and as
// a fourth hex byte in the hex code; red at opacity 0 loses its name, red at 255 keeps it.
TEST(ColorToCss, TranslucentColoursCarryTheirOpacityInEveryFormat) {
  const TCssColor half{Orange, 0x80};
  struct Case {
    TCssFormat Format;
    const char* Text;
  } cases[] = {
      {TCssFormat::Hex, "#FF800080"},
      {TCssFormat::Rgb, "rgb(255 128 0 / 50.2%)"},
      {TCssFormat::Hsl, "hsl(30.1 100% 50% / 50.2%)"},
      {TCssFormat::Oklch, "oklch(73.19% 0.1858 52.98 / 50.2%)"},
      {TCssFormat::Name, "#FF800080"},  // a name cannot carry it
  };
  for (const Case& c : cases) EXPECT_EQ(ColorToCss(half, c.Format), c.Text);
  EXPECT_EQ(ColorToCss({clRed, 0}, TCssFormat::P3), "color(display-p3 0.9175 0.2003 0.1386 / 0%)");
  EXPECT_EQ(ColorToCss({clRed, 0}, TCssFormat::Name), "#FF000000");
  EXPECT_EQ(ColorToCss({clRed, 255}, TCssFormat::Name), "red");
  // CssHexDigits gives the hex code's digits without the #, with the alpha pair only when
  // translucent.
  EXPECT_EQ(CssHexDigits({Orange, 0x80}), "FF800080");
  EXPECT_EQ(CssHexDigits({Orange}), "FF8000");
}

// Every opacity byte reads back from its one-decimal percentage, through
// the text too.
TEST(CssRoundTrip, EveryOpacityReadsBack) {
  for (int a = 0; a < 256; ++a) {
    const TCssColor c{Orange, uint8_t(a)};
    // One decimal is enough for every byte: bytes step by 100 / 255 ≈ 0.392 %, and rounding to
    // 0.05 % moves a value by at most 0.1275 of a byte, so rounding the percentage back recovers
    // it; each format's text must also read back to the same colour and opacity.
    EXPECT_EQ(PercentToAlpha(std::stod(AlphaPercentText(c.Alpha))), a);
    for (TCssFormat f : CssFormats) EXPECT_EQ(CssTextToCssColor(ColorToCss(c, f)), c) << ColorToCss(c, f);
  }
  // Percentages outside 0 to 100 clamp to opacity 0 and 255.
  EXPECT_EQ(PercentToAlpha(150), 255);
  EXPECT_EQ(PercentToAlpha(-3), 0);
}

// Fully opaque gives six digits and anything less gives eight, even black at opacity 0.
TEST(CssHexCode, AddsTheAlphaByteOnlyWhenTranslucent) {
  EXPECT_EQ(CssHexCode({Orange}), "#FF8000");
  EXPECT_EQ(CssHexCode({Orange, 0x80}), "#FF800080");
  EXPECT_EQ(CssHexCode({clBlack, 0}), "#00000000");
}

TEST(CssFormat, KeysReadBackInAnyCase) {
  // Every format's key reads back to its format; CssFormatFromKey ignores surrounding spaces and
  // letter case, and an unknown or empty key gives nothing.
  for (TCssFormat f : CssFormats) EXPECT_EQ(CssFormatFromKey(CssFormatKey(f)), f);
  EXPECT_EQ(CssFormatFromKey(" OKLCH "), TCssFormat::Oklch);
  EXPECT_EQ(CssFormatFromKey("hsv"), std::nullopt);
  EXPECT_EQ(CssFormatFromKey(""), std::nullopt);
}

TEST(CssNamedColors, AreTheSortedListOf148) {
  // 148 named colours, in strcmp order of their names.
  const auto names = CssNamedColors();
  EXPECT_EQ(names.size(), 148u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                             [](const TCssNamedColor& a, const TCssNamedColor& b) { return std::strcmp(a.Name, b.Name) < 0; }));
}

// Every one of the 16,777,216 colours reads back as itself from the values
// the text formats print (through the reader's own conversions); a sample of
// them goes through the text too.
void ExpectEveryColorReadsBack(TColor (*back)(TColor)) {
  // Runs back over all 0x1000000 colours on two threads, even and odd values, each keeping at most
  // five failures in its own list; after both joins every failure is reported with what it reads
  // back as, calling back once more.
  std::vector<TColor> wrong[2];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t)
    threads[t] = std::thread([&, t] {
      for (TColor c = TColor(t); c < 0x1000000; c += 2)
        if (back(c) != c && wrong[t].size() < 5) wrong[t].push_back(c);
    });
  for (std::thread& t : threads) t.join();
  for (const auto& w : wrong)
    for (TColor c : w) ADD_FAILURE() << "colour " << std::hex << c << " reads back as " << back(c);
}

#ifdef _WIN32
// On Windows these full sweeps are skipped; elsewhere the macro expands to a statement that does
// nothing, so each call still ends with a semicolon.
#define QN_NATIVE_ONLY() GTEST_SKIP() << "the native tree goes through every colour"
#else
#define QN_NATIVE_ONLY() (void)0
#endif

TEST(CssRoundTrip, EveryColorReadsBackFromHsl) {
  QN_NATIVE_ONLY();
  ExpectEveryColorReadsBack([](TColor c) {
    // The hue, saturation and lightness values go straight back through HslToColor.
    const TCssHslValues v = ColorToHslValues(c);
    return HslToColor(v.H, v.S, v.L);
  });
}

TEST(CssRoundTrip, EveryColorReadsBackFromHwb) {
  QN_NATIVE_ONLY();
  ExpectEveryColorReadsBack([](TColor c) {
    const TCssHslValues v = ColorToHwbValues(c);
    return HwbToColor(v.H, v.S, v.L);
  });
}

TEST(CssRoundTrip, EveryColorReadsBackFromOklch) {
  QN_NATIVE_ONLY();
  ExpectEveryColorReadsBack([](TColor c) {
    // Lightness comes out as a percentage, as printed, and OklchToColor takes it as a fraction,
    // hence the division by 100.
    const TCssOklchValues v = ColorToOklchValues(c);
    return OklchToColor(v.L / 100, v.C, v.H);
  });
}

TEST(CssRoundTrip, EveryColorReadsBackFromLab) {
  QN_NATIVE_ONLY();
  ExpectEveryColorReadsBack([](TColor c) {
    const TCssTriple v = ColorToLabValues(c);
    return LabToColor(v.X, v.Y, v.Z);
  });
}

TEST(CssRoundTrip, EveryColorReadsBackFromLch) {
  QN_NATIVE_ONLY();
  ExpectEveryColorReadsBack([](TColor c) {
    const TCssTriple v = ColorToLchValues(c);
    return LchToColor(v.X, v.Y, v.Z);
  });
}

TEST(CssRoundTrip, EveryColorReadsBackFromOklab) {
  QN_NATIVE_ONLY();
  ExpectEveryColorReadsBack([](TColor c) {
    // Oklab's X is scaled the same way, from a percentage to the fraction OklabToColor takes.
    const TCssTriple v = ColorToOklabValues(c);
    return OklabToColor(v.X / 100, v.Y, v.Z);
  });
}

TEST(CssRoundTrip, EveryColorReadsBackFromDisplayP3) {
  QN_NATIVE_ONLY();
  ExpectEveryColorReadsBack([](TColor c) {
    const TCssTriple v = ColorToP3Values(c);
    return P3ToColor(v.X, v.Y, v.Z);
  });
}

// Hex and rgb() print the bytes themselves; a sample of every format goes
// through the text and the reader, and every name through both.
TEST(CssRoundTrip, TextReadsBackInEveryFormat) {
  // A step of 4099 samples 4094 colours, from 0 up to 4099 × 4093 = 16,777,207, each printed in
  // every format and read back.
  for (TColor c = 0; c < 0x1000000; c += 4099)
    for (TCssFormat f : CssFormats) EXPECT_EQ(CssTextToColor(ColorToCss(c, f)), c) << ColorToCss(c, f);
  // Each name must read, and the Name text of its colour must read back to the same colour, even
  // when that text is another name, as aqua is for cyan.
  for (const TCssNamedColor& n : CssNamedColors()) {
    const auto c = CssTextToColor(n.Name);
    ASSERT_TRUE(c) << n.Name;
    EXPECT_EQ(CssTextToColor(ColorToCss(*c, TCssFormat::Name)), c);
  }
}

// ---------------------------------------------------------------- the reader

TEST(CssTextToColor, ReadsEveryForm) {
  // Short hex doubles each digit, so #f80 is FF8800, and CssTextToColor drops any opacity digits;
  // percentages, bare numbers and deg or turn hues all read, 0.08361 turn being 30.1 degrees; none
  // counts as 0, and a surrounding "color:" and ";" are stripped.
  struct Case {
    const char* Text;
    TColor Color;
  } cases[] = {
      {"#FF8000", Orange},
      {"#ff8000", Orange},
      {"ff8000", Orange},
      {"#f80", Rgb(0xFF, 0x88, 0)},
      {"#F80C", Rgb(0xFF, 0x88, 0)},
      {"#FF8000FF", Orange},
      {"rgb(255, 128, 0)", Orange},
      {"RGBA(255,128,0,0.5)", Orange},
      {"rgb(255 128 0)", Orange},
      {"rgb(255 128 0 / 50%)", Orange},
      {"rgb(100%, 50.2%, 0%)", Orange},
      {"rgb(100% 128 0)", Orange},
      {"hsl(30.1 100% 50%)", Orange},
      {"hsla(30.1, 100%, 50%, 1)", Orange},
      {"hsl(30.1deg 100 50)", Orange},
      {"hsl(0.08361turn 100% 50%)", Orange},
      {"hwb(30.1 0% 0%)", Orange},
      {"hwb(0 60% 60%)", Rgb(128, 128, 128)},
      {"oklch(73.19% 0.1858 52.98)", Orange},
      {"oklch(0.7319 46.45% 52.98 / 0.3)", Orange},
      {"oklab(0.7319 0.1119 0.1483)", Orange},
      {"oklab(0% 0 0)", clBlack},
      {"rebeccapurple", Rgb(0x66, 0x33, 0x99)},
      {"Cyan", Rgb(0, 255, 255)},
      {"  color: rgb(255 128 0) ; ", Orange},
      {"COLOR:#FF8000;", Orange},
      {"rgb(none 128 0)", Rgb(0, 128, 0)},
      {"rgb(+2.55e2 1.28E2 .0)", Orange},
      {"lab(54.29 80.8 69.89)", clRed},
      {"lab(54.29% 64.64% 55.912%)", clRed},
      {"lch(54.29 106.84 40.86deg)", clRed},
      {"lch(54.29 71.2267% 40.86)", clRed},
      {"color(display-p3 0.9175 0.2003 0.1386)", clRed},
      {"color(display-p3 91.75% 20.03% 13.86%)", clRed},
      {"color(srgb 1 0.502 0)", Orange},
      {"color(srgb-linear 1 0.2159 0)", Orange},
      {"color: color(srgb 100% 50.2% 0%);", Orange},
  };
  // Percentages run over the reference ranges: oklch chroma 46.45 % of 0.4 is 0.1858, lab a 64.64
  // % of 125 is 80.8 and lch chroma 71.2267 % of 150 is 106.84; hwb whiteness and blackness of 60
  // % each add past 100 %, giving a grey of 60 / 120 = 0.5, which is 128.
  for (const Case& c : cases) EXPECT_EQ(CssTextToColor(c.Text), c.Color) << c.Text;
}

TEST(CssTextToCssColor, ReadsTheOpacityOfEveryForm) {
  // #F808 reads its fourth digit as opacity 0x88; a 0 to 1 number is scaled by 255 and rounded, so
  // 0.5 is 127.5, read as 128, 0.25 is 63.75, read as 64, and 10 % is 25.5, read as 26; opacity
  // outside the range clamps, and none gives 0.
  struct Case {
    const char* Text;
    TCssColor Color;
  } cases[] = {
      {"#FF800080", {Orange, 0x80}},
      {"FF800080", {Orange, 0x80}},
      {"#F808", {Rgb(0xFF, 0x88, 0), 0x88}},
      {"#FF8000", {Orange, 255}},
      {"rgba(255, 128, 0, 0.5)", {Orange, 128}},
      {"rgb(255 128 0 / 50.2%)", {Orange, 128}},
      {"rgb(255 128 0 / 150%)", {Orange, 255}},
      {"rgb(255 128 0 / -1)", {Orange, 0}},
      {"rgb(255 128 0 / none)", {Orange, 0}},
      {"hsl(30.1 100% 50% / 0.25)", {Orange, 64}},
      {"oklch(73.19% 0.1858 52.98 / 10%)", {Orange, 26}},
      {"lab(54.29 80.8 69.89 / 0.5)", {clRed, 128}},
      {"color(display-p3 0.9175 0.2003 0.1386 / 20%)", {clRed, 51}},
      {"orange", {Rgb(255, 165, 0), 255}},
  };
  // The CSS name orange is (255, 165, 0), not the Orange constant used elsewhere.
  for (const Case& c : cases) EXPECT_EQ(CssTextToCssColor(c.Text), c.Color) << c.Text;
}

// Values outside sRGB are clipped channel by channel: 50 % of 255 is 127.5, read as 128, hue −240
// wraps to 120, and srgb-linear 0.5 becomes 188; a chroma of 1e200 gives nothing back.
TEST(CssTextToColor, ClipsOutsideSrgbPerChannel) {
  EXPECT_EQ(CssTextToColor("rgb(300 -20 128)"), Rgb(255, 0, 128));
  EXPECT_EQ(CssTextToColor("rgb(200%, 50%, -5%)"), Rgb(255, 128, 0));
  EXPECT_EQ(CssTextToColor("hsl(120 100% 150%)"), clWhite);
  EXPECT_EQ(CssTextToColor("hsl(-240 100% 50%)"), Rgb(0, 255, 0));
  EXPECT_EQ(CssTextToColor("oklch(90% 0.4 145)"), Rgb(0, 255, 0));
  EXPECT_EQ(CssTextToColor("oklch(50% 1e200 0)"), std::nullopt);  // no finite colour
  EXPECT_EQ(CssTextToColor("oklab(2 0 0)"), clWhite);
  EXPECT_EQ(CssTextToColor("lab(150 0 0)"), clWhite);
  EXPECT_EQ(CssTextToColor("lch(50 230 264)"), Rgb(0, 161, 255));  // clipped per channel
  EXPECT_EQ(CssTextToColor("color(display-p3 0 1 0)"), Rgb(0, 255, 0));
  EXPECT_EQ(CssTextToColor("color(srgb-linear 2 -1 0.5)"), Rgb(255, 0, 188));
}

// Among the refused texts: hex of 5 or 7 digits, commas mixed with spaces or left trailing, a
// slash with nothing after it or in the wrong place, a missing bracket or a space before it,
// trailing text, units or a percentage hue where none is allowed, numbers that overflow or have no
// digit after the point, none in the comma form, commas in hwb, oklch, lab and color(), and
// unknown spaces such as rec2020.
TEST(CssTextToColor, RefusesMalformedText) {
  for (const char* text : {"", "   ", "#", "#FF80F", "#FF80000", "#GG8000", "FF800", "rgb(255 128)",
                           "rgb(255 128 0 0)", "rgb(255, 128 0)", "rgb(255,128,0,)", "rgb(255 128 0 /)",
                           "rgb(255 / 128 0)", "rgb(255 128 0", "rgb (255 128 0)", "rgb(255 128 0) x",
                           "rgb(255deg 0 0)", "rgb(1e999 0 0)", "rgb(. 0 0)", "rgb(1.e2 0 0)", "rgb(--1 0 0)",
                           "rgb(none, 0, 0)", "hsl(30% 100% 50%)", "hwb(30, 0%, 0%)", "oklch(0.5, 0.1, 30)",
                           "lab(50, 0, 0)", "lch(50 30% 20%)", "color(rec2020 1 0 0)", "color(srgb 1 0)", "color(srgb 1deg 0 0)",
                           "color(srgb, 1, 0, 0)", "color()", "color (srgb 1 0 0)", "notacolor", "color:", "color rgb(1 2 3)", ";", "rgb(255 128 0 / 1deg)",
                           "rgb(1px 2 3)"})
    EXPECT_EQ(CssTextToColor(text), std::nullopt) << text;
}

}  // namespace
