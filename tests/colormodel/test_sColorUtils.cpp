// Colour code, hexadecimal text and hue/saturation/brightness conversions.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "colormodel/sColorUtils.h"

namespace {

// Packs red into the low byte, green into the next and blue into byte 2, leaving the top byte
// zero; for example, Rgb(60, 61, 61) is 0x3D3D3C.
constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// ---------------------------------------------------------------- colour code

TEST(HtmlCodeToColor, ReadsRedGreenBluePairs) {
  // The code text is read red pair first, so the "3C" of "3C3D3D" lands in the low byte and the
  // expected value is 0x3D3D3C; the text order is the reverse of the byte order in the value.
  EXPECT_EQ(HtmlCodeToColor("3C3D3D"), Rgb(60, 61, 61));
  EXPECT_EQ(HtmlCodeToColor("000000"), Rgb(0, 0, 0));
  EXPECT_EQ(HtmlCodeToColor("FFFFFF"), Rgb(255, 255, 255));
  EXPECT_EQ(HtmlCodeToColor("FF0000"), Rgb(255, 0, 0));
  EXPECT_EQ(HtmlCodeToColor("0000FF"), Rgb(0, 0, 255));
}

TEST(HtmlCodeToColor, AcceptsLowerAndMixedCase) {
  EXPECT_EQ(HtmlCodeToColor("00ff80"), Rgb(0, 255, 128));
  EXPECT_EQ(HtmlCodeToColor("aBcDeF"), Rgb(0xAB, 0xCD, 0xEF));
}

// "12345" splits into "12", "34" and a lone "5". That last digit is taken as blue 0x05 itself, not
// as 0x50.
TEST(HtmlCodeToColor, SingleDigitLastPairIsItsOwnValue) {
  EXPECT_EQ(HtmlCodeToColor("12345"), Rgb(0x12, 0x34, 0x05));
  EXPECT_EQ(HtmlCodeToColor("00000F"), Rgb(0, 0, 0x0F));
}

TEST(HtmlCodeToColor, IgnoresEverythingAfterTheSixthCharacter) {
  EXPECT_EQ(HtmlCodeToColor("FF00001234"), Rgb(255, 0, 0));
  EXPECT_EQ(HtmlCodeToColor("234567"), Rgb(0x23, 0x45, 0x67));  // "1234567" minus its first char
  EXPECT_EQ(HtmlCodeToColor("123456 trailing junk !"), Rgb(0x12, 0x34, 0x56));
}

// A code needs at least five characters so that the blue pair has a digit; "1234" throws even
// though its red and green pairs are whole.
TEST(HtmlCodeToColor, FailsOnEmptyOrShortPairs) {
  EXPECT_THROW(HtmlCodeToColor(""), EConvertError);
  EXPECT_THROW(HtmlCodeToColor("F"), EConvertError);
  EXPECT_THROW(HtmlCodeToColor("FF"), EConvertError);
  EXPECT_THROW(HtmlCodeToColor("FFF"), EConvertError);  // CSS short form is not accepted
  EXPECT_THROW(HtmlCodeToColor("1234"), EConvertError);
}

TEST(HtmlCodeToColor, FailsOnNonHexCharactersInAnyPair) {
  EXPECT_THROW(HtmlCodeToColor("GG0000"), EConvertError);
  EXPECT_THROW(HtmlCodeToColor("00GG00"), EConvertError);
  EXPECT_THROW(HtmlCodeToColor("0000GG"), EConvertError);
  // A lone blue digit is accepted only when the text ends there; a trailing space in that pair
  // makes it a bad pair.
  EXPECT_THROW(HtmlCodeToColor("0000F "), EConvertError);
  // Leading blanks, signs and "0x" or "$" prefixes are not skipped; each makes its pair fail
  // rather than being read as part of a number.
  EXPECT_THROW(HtmlCodeToColor(" 00000"), EConvertError);
  EXPECT_THROW(HtmlCodeToColor("+10000"), EConvertError);
  EXPECT_THROW(HtmlCodeToColor("-10000"), EConvertError);
  EXPECT_THROW(HtmlCodeToColor("0x0000"), EConvertError);
  EXPECT_THROW(HtmlCodeToColor("$F0000"), EConvertError);
  EXPECT_THROW(HtmlCodeToColor("00\xC3\xA9" "00"), EConvertError);  // UTF-8 e-acute
  // The string is built with an explicit length of 6, so the embedded NUL counts as a character of
  // the green pair and must be rejected.
  EXPECT_THROW(HtmlCodeToColor(String("00\0" "000", 6)), EConvertError);
}

// The thrown message must contain the offending two characters, so that "00GG00" reports "GG".
TEST(HtmlCodeToColor, ErrorMessageNamesTheBadPair) {
  try {
    HtmlCodeToColor("00GG00");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_NE(e.Message().find("GG"), String::npos) << e.Message();
  }
}

// Each channel is always two upper-case digits, red first, with leading zeros kept; green 0x0C
// stays "0C" in "AB0CD0".
TEST(ColorToHtmlCode, WritesSixUpperCaseDigitsRedFirst) {
  EXPECT_EQ(ColorToHtmlCode(Rgb(60, 61, 61)), "3C3D3D");
  EXPECT_EQ(ColorToHtmlCode(Rgb(0, 255, 128)), "00FF80");
  EXPECT_EQ(ColorToHtmlCode(0), "000000");
  EXPECT_EQ(ColorToHtmlCode(Rgb(255, 255, 255)), "FFFFFF");
  EXPECT_EQ(ColorToHtmlCode(Rgb(0xAB, 0x0C, 0xD0)), "AB0CD0");
}

TEST(ColorToHtmlCode, IgnoresTheTopByte) {
  // 0xFF3D3D3C has red 0x3C, green 0x3D and blue 0x3D under a top byte of 0xFF, which is not
  // written.
  EXPECT_EQ(ColorToHtmlCode(0xFF3D3D3Cu), "3C3D3D");
  EXPECT_EQ(ColorToHtmlCode(0x1FFFFFFFu), "FFFFFF");
}

TEST(ColorToHtmlCode, RoundTripsThroughHtmlCodeToColor) {
  // A step of 0x010307 moves all three channels at once. The loop stays below 0x1000000, so only
  // plain 24-bit colours go in. It stops at 253 * 0x010307 and never lands on 0xFFFFFF, which the
  // next line checks on its own.
  for (uint32_t c = 0; c < 0x1000000; c += 0x010307)
    ASSERT_EQ(HtmlCodeToColor(ColorToHtmlCode(c)), c) << std::hex << c;
  ASSERT_EQ(HtmlCodeToColor(ColorToHtmlCode(0xFFFFFF)), 0xFFFFFFu);
}

// --------------------------------------------------------- hexadecimal reader

TEST(HexTextToInt, ReadsDigitsInEitherCase) {
  // The result is a 64-bit integer, so fifteen digits, as in the last case, still fit whole.
  EXPECT_EQ(HexTextToInt("80ff"), 0x80FF);
  EXPECT_EQ(HexTextToInt("80FF"), 0x80FF);
  EXPECT_EQ(HexTextToInt("0"), 0);
  EXPECT_EQ(HexTextToInt("00000A"), 10);
  EXPECT_EQ(HexTextToInt("123456789abcdef"), 0x123456789ABCDEFll);
}

// At most one trailing H or h is removed before the digits are read.
TEST(HexTextToInt, DropsOneTrailingH) {
  EXPECT_EQ(HexTextToInt("FFh"), 255);
  EXPECT_EQ(HexTextToInt("FFH"), 255);
  EXPECT_EQ(HexTextToInt("12h"), 0x12);
  // "H" is left empty once its H is removed, and empty text reads as 0.
  EXPECT_EQ(HexTextToInt("H"), 0);
  EXPECT_EQ(HexTextToInt("h"), 0);
  EXPECT_EQ(HexTextToInt("FFHH"), 0);  // only the last H goes; the other is not a digit
}

TEST(HexTextToInt, EmptyTextIsZero) { EXPECT_EQ(HexTextToInt(""), 0); }

// Any character that is not a hex digit makes the whole result 0 rather than a partial value; "12
// 4" does not give 0x12.
TEST(HexTextToInt, AnyOtherCharacterGivesZero) {
  EXPECT_EQ(HexTextToInt("12 4"), 0);
  EXPECT_EQ(HexTextToInt(" 12"), 0);
  EXPECT_EQ(HexTextToInt("12 "), 0);
  EXPECT_EQ(HexTextToInt("-1"), 0);
  EXPECT_EQ(HexTextToInt("$FF"), 0);
  EXPECT_EQ(HexTextToInt("0xFF"), 0);
  EXPECT_EQ(HexTextToInt("FG"), 0);
  EXPECT_EQ(HexTextToInt("\xC3\xA9"), 0);
}

TEST(HexTextToInt, LongInputWrapsAtSixtyFourBits) {
  // Sixteen F digits fill all 64 bits, and the signed result reads back as -1; "8000000000000000"
  // sets only the sign bit and gives the minimum int64.
  EXPECT_EQ(HexTextToInt("FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(HexTextToInt("8000000000000000"), std::numeric_limits<int64_t>::min());
  // The seventeenth digit shifts the first one out.
  EXPECT_EQ(HexTextToInt("10000000000000001"), 1);
  // With a thousand digits, each digit past the sixteenth shifts earlier ones out, leaving sixteen
  // Fs and so -1.
  EXPECT_EQ(HexTextToInt(String(1000, 'F')), -1);
}

TEST(SwapRedBlue, ExchangesBytesZeroAndTwo) {
  // Byte 0 (0x56) and byte 2 (0x12) change places while green 0x34 stays put.
  EXPECT_EQ(SwapRedBlue(0x123456u), 0x563412u);
  EXPECT_EQ(SwapRedBlue(0xFFu), 0xFF0000u);
  EXPECT_EQ(SwapRedBlue(0xFF0000u), 0xFFu);
  EXPECT_EQ(SwapRedBlue(0x00FF00u), 0x00FF00u);
  EXPECT_EQ(SwapRedBlue(0u), 0u);
}

TEST(SwapRedBlue, IsItsOwnInverseAndKeepsTheTopByte) {
  // The step 0x07070A walks every channel. Swapping twice must give back the input.
  for (uint32_t x = 0; x < 0x1000000; x += 0x010101 * 7 + 3) ASSERT_EQ(SwapRedBlue(SwapRedBlue(x)), x);
  // Unlike ColorToHtmlCode, the top byte 0xAB is kept.
  EXPECT_EQ(SwapRedBlue(0xAB123456u), 0xAB563412u);
}

// ------------------------------------------------------ dialog text and words

TEST(ColorToHexText, WritesRedFirstWithAtLeastSixDigits) {
  // The text is red first and padded to at least six digits but not cut. A set top byte, as in
  // 0x01000000, shows as a seventh digit.
  EXPECT_EQ(ColorToHexText(Rgb(255, 0, 0)), "FF0000");
  EXPECT_EQ(ColorToHexText(Rgb(0, 0, 255)), "0000FF");
  EXPECT_EQ(ColorToHexText(Rgb(0x12, 0x34, 0x56)), "123456");
  EXPECT_EQ(ColorToHexText(0), "000000");
  EXPECT_EQ(ColorToHexText(Rgb(0, 0, 1)), "000001");
  EXPECT_EQ(ColorToHexText(0x01000000u), "1000000");
}

TEST(HexTextToColor, ReadsAPartlyTypedValueRightAligned) {
  // A partly typed value is a number aligned to the right, so "FF" fills the last pair of the
  // red-first text, which is blue 255 and not red.
  EXPECT_EQ(HexTextToColor("FF"), Rgb(0, 0, 255));
  EXPECT_EQ(HexTextToColor("FF00"), Rgb(0, 255, 0));
  EXPECT_EQ(HexTextToColor("FF0000"), Rgb(255, 0, 0));
  // As with HexTextToInt, a trailing h is dropped.
  EXPECT_EQ(HexTextToColor("ffh"), Rgb(0, 0, 255));
}

// Only spaces separate words, and leading spaces are skipped; "FF00 00" reads just "FF00", which
// is green 255.
TEST(HexTextToColor, UsesOnlyTheFirstSpaceSeparatedWord) {
  EXPECT_EQ(HexTextToColor("FF0000 00FF00"), Rgb(255, 0, 0));
  EXPECT_EQ(HexTextToColor("  00FF00 junk"), Rgb(0, 255, 0));
  EXPECT_EQ(HexTextToColor("FF00 00"), Rgb(0, 255, 0));
}

TEST(HexTextToColor, EmptyOrUnreadableTextIsBlack) {
  EXPECT_EQ(HexTextToColor(""), 0u);
  EXPECT_EQ(HexTextToColor("   "), 0u);
  EXPECT_EQ(HexTextToColor("ZZ"), 0u);
  // The tab stays inside the single word "FF\t00", and a non-digit there makes the value 0, as in
  // HexTextToInt.
  EXPECT_EQ(HexTextToColor("FF\t00"), 0u);  // tab is no word separator here
}

TEST(HexTextToColor, DropsDigitsBeyondSixSoTheResultIsPlainRgb) {
  // "1FFFFFF" has seven digits. The leading 1 would land in the top byte and is dropped, so the
  // result is white with a clear top byte.
  EXPECT_EQ(HexTextToColor("1FFFFFF"), Rgb(255, 255, 255));
  EXPECT_EQ(HexTextToColor("AB123456"), Rgb(0x12, 0x34, 0x56));
  EXPECT_EQ(HexTextToColor(String(40, 'F')) & 0xFF000000u, 0u);
}

TEST(HexTextToColor, RoundTripsWithColorToHexText) {
  // ColorToHexText writes six digits for a 24-bit colour, and HexTextToColor reads them back to
  // the same value; the 0x020305 step samples all channels.
  for (uint32_t c = 0; c < 0x1000000; c += 0x020305) ASSERT_EQ(HexTextToColor(ColorToHexText(c)), c);
}

// Palette words are red first, like the dialog text.
TEST(PaletteWordToColor, ReadsRedFirstWords) {
  EXPECT_EQ(PaletteWordToColor("8080FF"), Rgb(0x80, 0x80, 0xFF));
  EXPECT_EQ(PaletteWordToColor("FF0000"), Rgb(255, 0, 0));
  EXPECT_EQ(PaletteWordToColor("FFFFFF"), Rgb(255, 255, 255));
}

// Words end at a space, a carriage return or a line feed, and a leading line feed is skipped; only
// the first word is read.
TEST(PaletteWordToColor, SeparatesWordsBySpaceCarriageReturnOrLineFeed) {
  EXPECT_EQ(PaletteWordToColor("FF0000\r\n00FF00"), Rgb(255, 0, 0));
  EXPECT_EQ(PaletteWordToColor("\n00FF00"), Rgb(0, 255, 0));
  EXPECT_EQ(PaletteWordToColor("0000FF\rFF0000"), Rgb(0, 0, 255));
  EXPECT_EQ(PaletteWordToColor("00FF00 comment"), Rgb(0, 255, 0));
}

TEST(PaletteWordToColor, UnreadableWordIsBlack) {
  EXPECT_EQ(PaletteWordToColor(""), 0u);
  EXPECT_EQ(PaletteWordToColor("red"), 0u);
  // A trailing tab is not a separator, so it stays in the word and makes the word unreadable.
  EXPECT_EQ(PaletteWordToColor("FF0000\t"), 0u);
  EXPECT_EQ(PaletteWordToColor("#FF0000"), 0u);
}

// The decimal text is the TColor number itself, not red first: blue 255 is 255 << 16 = 16711680.
TEST(ColorToDecText, WritesThePlainDecimalValue) {
  EXPECT_EQ(ColorToDecText(Rgb(255, 255, 255)), "16777215");
  EXPECT_EQ(ColorToDecText(0), "0");
  EXPECT_EQ(ColorToDecText(Rgb(0, 0, 255)), "16711680");
}

// ------------------------------------------------------- colour to HSV model

TEST(ColorToHsv, PrimariesAndGreys) {
  // H is a whole number of degrees, and S and V are fractions of 1.
  THsv red = ColorToHsv(Rgb(255, 0, 0));
  EXPECT_EQ(red.H, 0);
  EXPECT_EQ(red.S, 1.0);
  EXPECT_EQ(red.V, 1.0);
  EXPECT_EQ(ColorToHsv(Rgb(0, 255, 0)).H, 120);
  EXPECT_EQ(ColorToHsv(Rgb(0, 0, 255)).H, 240);
  // Greys, white and black all report S 0 and H 0.
  THsv white = ColorToHsv(Rgb(255, 255, 255));
  EXPECT_EQ(white.H, 0);
  EXPECT_EQ(white.S, 0.0);
  EXPECT_EQ(white.V, 1.0);
  THsv black = ColorToHsv(0);
  EXPECT_EQ(black.H, 0);
  EXPECT_EQ(black.S, 0.0);
  EXPECT_EQ(black.V, 0.0);
  THsv grey = ColorToHsv(Rgb(128, 128, 128));
  EXPECT_EQ(grey.H, 0);
  EXPECT_EQ(grey.S, 0.0);
  EXPECT_DOUBLE_EQ(grey.V, 128.0 / 255.0);
}

TEST(ColorToHsv, SaturationAndValueAreExactRatios) {
  // For Rgb(128, 64, 0): max 128, min 0, delta 128. That gives H = 60 * 64 / 128 = 30, S = 128 /
  // 128 = 1 and V = 128 / 255.
  THsv hsv = ColorToHsv(Rgb(128, 64, 0));
  EXPECT_EQ(hsv.H, 30);
  EXPECT_EQ(hsv.S, 1.0);
  EXPECT_EQ(hsv.V, 128.0 / 255.0);
  // For Rgb(200, 100, 100): delta 100, S = 100 / 200 = 0.5, and H = 60 * (100 - 100) / 100 = 0.
  hsv = ColorToHsv(Rgb(200, 100, 100));
  EXPECT_EQ(hsv.H, 0);
  EXPECT_EQ(hsv.S, 0.5);
  // Green is largest: H = 120 + 60 * (20 - 10) / 20 = 150, and S = (30 - 10) / 30.
  hsv = ColorToHsv(Rgb(10, 30, 20));
  EXPECT_EQ(hsv.H, 150);
  EXPECT_EQ(hsv.S, 20.0 / 30.0);
}

// A near-red colour can therefore report H as 360 as well as 0, so the range of H is 0 to 360
// inclusive.
TEST(ColorToHsv, NegativeHueWrapsAndMayRoundTo360) {
  EXPECT_EQ(ColorToHsv(Rgb(255, 0, 1)).H, 360);  // -0.235 -> 359.76
  EXPECT_EQ(ColorToHsv(Rgb(255, 0, 255)).H, 300);
  // 60 * (0 - 128) / 255 = -30.12, plus 360 gives 329.88, which rounds to 330.
  EXPECT_EQ(ColorToHsv(Rgb(255, 0, 128)).H, 330);  // 329.88
}

TEST(ColorToHsv, TiesForTheLargestChannelTakeTheEarlierBranch) {
  EXPECT_EQ(ColorToHsv(Rgb(255, 255, 0)).H, 60);   // red branch, not 120 - 60
  EXPECT_EQ(ColorToHsv(Rgb(0, 255, 255)).H, 180);  // green branch
  EXPECT_EQ(ColorToHsv(Rgb(255, 0, 255)).H, 300);  // red branch: -60 + 360
}

// A plain std::round would give 1, 2, 3, 4 for these inputs; halves going to the even neighbour
// give 0, 2, 2, 4 instead.
TEST(ColorToHsv, HueRoundsHalfToEven) {
  // delta 120: h = 60 * g / 120 = g / 2
  EXPECT_EQ(ColorToHsv(Rgb(120, 1, 0)).H, 0);  // 0.5
  EXPECT_EQ(ColorToHsv(Rgb(120, 3, 0)).H, 2);  // 1.5
  EXPECT_EQ(ColorToHsv(Rgb(120, 5, 0)).H, 2);  // 2.5
  EXPECT_EQ(ColorToHsv(Rgb(120, 7, 0)).H, 4);  // 3.5
}

TEST(ColorToHsv, IgnoresTheTopByte) {
  // The low byte 0xFF is red 255, and the top 0xFF is dropped, so the result is pure red.
  THsv hsv = ColorToHsv(0xFF0000FFu);
  EXPECT_EQ(hsv.H, 0);
  EXPECT_EQ(hsv.S, 1.0);
  EXPECT_EQ(hsv.V, 1.0);
  EXPECT_EQ(ColorToHsv(0x1FFFFFFFu).S, 0.0);
}

// ------------------------------------------------------- HSV model to colour

TEST(HsvToColor, PureHuesAtTheSectorStarts) {
  // S and V are fractions of 1; at each multiple of 60 the colour is exactly a primary or a
  // secondary.
  EXPECT_EQ(HsvToColor(0, 1, 1), Rgb(255, 0, 0));
  EXPECT_EQ(HsvToColor(60, 1, 1), Rgb(255, 255, 0));
  EXPECT_EQ(HsvToColor(120, 1, 1), Rgb(0, 255, 0));
  EXPECT_EQ(HsvToColor(180, 1, 1), Rgb(0, 255, 255));
  EXPECT_EQ(HsvToColor(240, 1, 1), Rgb(0, 0, 255));
  EXPECT_EQ(HsvToColor(300, 1, 1), Rgb(255, 0, 255));
}

TEST(HsvToColor, Hue360IsTheSameAsZero) {
  // Hue 360 is treated like 0, even though a hue of 400 lands in a sector of its own.
  EXPECT_EQ(HsvToColor(360, 1, 1), Rgb(255, 0, 0));
  EXPECT_EQ(HsvToColor(360, 1, 1), HsvToColor(0, 1, 1));
  EXPECT_EQ(HsvToColor(360, 0.5, 0.5), HsvToColor(0, 0.5, 0.5));
}

// With zero saturation every channel is V * 255, whatever the hue.
TEST(HsvToColor, ZeroSaturationIsGrey) {
  EXPECT_EQ(HsvToColor(0, 0, 0), Rgb(0, 0, 0));
  EXPECT_EQ(HsvToColor(0, 0, 1), Rgb(255, 255, 255));
  EXPECT_EQ(HsvToColor(200, 0, 0.5), Rgb(128, 128, 128));  // hue is irrelevant
}

TEST(HsvToColor, RoundsHalfToEven) {
  EXPECT_EQ(HsvToColor(0, 0, 0.5), Rgb(128, 128, 128));           // 127.5
  ASSERT_EQ(5.0 / 510.0 * 255.0, 2.5);
  EXPECT_EQ(HsvToColor(0, 0, 5.0 / 510.0), Rgb(2, 2, 2));         // 2.5 -> 2
  // p = 255 * (1 - 0.5) = 127.5, which rounds to the even 128.
  EXPECT_EQ(HsvToColor(120, 0.5, 1), Rgb(128, 255, 128));         // p = 127.5
  EXPECT_EQ(HsvToColor(8, 0.5, 1), Rgb(255, 144, 128));           // t = 144.5, p = 127.5
  EXPECT_EQ(HsvToColor(30, 1, 1), Rgb(255, 128, 0));              // t = 127.5
  EXPECT_EQ(HsvToColor(330, 1, 1), Rgb(255, 0, 128));             // q = 127.5
}

// V * 255 above 255 is clamped to 255 rather than wrapping; 1.2 gives 306 and then 255.
TEST(HsvToColor, BrightnessAboveOneClampsNeverWraps) {
  EXPECT_EQ(HsvToColor(0, 0, 1.2), Rgb(255, 255, 255));
  EXPECT_EQ(HsvToColor(0, 1, 1.2), Rgb(255, 0, 0));
  EXPECT_EQ(HsvToColor(120, 1, 1.2), Rgb(0, 255, 0));
  EXPECT_EQ(HsvToColor(0, 0, 1e9), Rgb(255, 255, 255));
}

TEST(HsvToColor, SecondaryValuesUseTheUnclampedBrightness) {
  // v = 306: p and t are 153 from it; only v itself is clamped to 255.
  EXPECT_EQ(HsvToColor(0, 0.5, 1.2), Rgb(255, 153, 153));
  EXPECT_EQ(HsvToColor(240, 0.5, 1.2), Rgb(153, 153, 255));
}

TEST(HsvToColor, OutOfRangeSaturationAndBrightnessClampToZero) {
  // s = 2 makes p = 255 * (1 - 2) negative, which clamps to 0; s = -1 makes p = 510, which clamps
  // to 255, giving white.
  EXPECT_EQ(HsvToColor(0, 2, 1), Rgb(255, 0, 0));      // p, t negative
  EXPECT_EQ(HsvToColor(120, -1, 1), Rgb(255, 255, 255));  // p = 510
  // A negative V makes every channel negative, and every channel clamps to 0.
  EXPECT_EQ(HsvToColor(0, 1, -0.5), Rgb(0, 0, 0));
  EXPECT_EQ(HsvToColor(0, 0, -0.5), Rgb(0, 0, 0));
}

TEST(HsvToColor, HueBeyond360FallsIntoTheLastSector) {
  // 400 / 60 = 6.67: sector 6 takes (v, p, q) with q = 255 * (1 - 0.67)
  EXPECT_EQ(HsvToColor(400, 1, 1), Rgb(255, 0, 85));
  EXPECT_EQ(HsvToColor(420, 1, 1), Rgb(255, 0, 255));
  // Truncation goes toward zero: -30 is sector 0 (t clamps to 0), -90 sector -1.
  EXPECT_EQ(HsvToColor(-30, 1, 1), Rgb(255, 0, 0));
  EXPECT_EQ(HsvToColor(-90, 1, 1), Rgb(255, 0, 255));
}

// NaN and huge inputs still give the fixed colours below. For an infinite hue only the clear top
// byte is pinned.
TEST(HsvToColor, NonFiniteInputGivesADefinedColour) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(HsvToColor(nan, 1, 1), Rgb(255, 0, 0));
  EXPECT_EQ(HsvToColor(0, nan, 1), Rgb(255, 255, 255));
  EXPECT_EQ(HsvToColor(0, 0, nan), Rgb(0, 0, 0));
  EXPECT_EQ(HsvToColor(1e300, 1, 1), Rgb(255, 0, 255));
  EXPECT_EQ(HsvToColor(inf, 1, 1) & 0xFF000000u, 0u);
  EXPECT_EQ(HsvToColor(0, 0, inf), Rgb(255, 255, 255));
  EXPECT_EQ(HsvToColor(0, 0, -inf), Rgb(0, 0, 0));
}

TEST(HsvToColor, TopByteIsAlwaysZero) {
  // Hues from -60 to 420 and S and V from -0.5 to 1.5 cover every clamping path; none may set the
  // top byte.
  for (int h = -60; h <= 420; h += 7)
    for (double s = -0.5; s <= 1.5; s += 0.25)
      for (double v = -0.5; v <= 1.5; v += 0.25) ASSERT_EQ(HsvToColor(h, s, v) & 0xFF000000u, 0u);
}

TEST(HsvToColor, ColorToHsvRoundTripIsWithinHueRounding) {
  // H is whole degrees, so a channel may move by up to 255 * 0.5 / 60.
  for (uint32_t c = 0; c < 0x1000000; c += 0x030507) {
    THsv hsv = ColorToHsv(c);
    TColor back = HsvToColor(hsv.H, hsv.S, hsv.V);
    for (int shift = 0; shift < 24; shift += 8) {
      // Compares red, green and blue one byte at a time, at shifts 0, 8 and 16.
      int a = static_cast<int>((c >> shift) & 0xFF), b = static_cast<int>((back >> shift) & 0xFF);
      ASSERT_LE(std::abs(a - b), 3) << std::hex << c << " -> " << back;
    }
  }
}

// Greys and pure reds have a hue of exactly 0, so no rounding is involved and the round trip must
// be exact, black included.
TEST(HsvToColor, GreysAndPrimariesRoundTripExactly) {
  for (uint32_t g = 0; g < 256; ++g) {
    TColor grey = Rgb(g, g, g);
    THsv hsv = ColorToHsv(grey);
    ASSERT_EQ(HsvToColor(hsv.H, hsv.S, hsv.V), grey);
    TColor red = Rgb(g, 0, 0);
    hsv = ColorToHsv(red);
    ASSERT_EQ(HsvToColor(hsv.H, hsv.S, hsv.V), red);
  }
}

}  // namespace
