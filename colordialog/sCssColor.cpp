/*
 * Reads CSS colour text into a byte RGB colour with opacity, and writes colours back out in CSS
 * notations. Reading lowercases and trims the text, drops an optional "color:" prefix and ";",
 * then tries hex digits, a function call, or a colour name. Function arguments pass through
 * ReadArguments and ReadComponent, then a space converter. The converters work through XYZ under
 * D65, with Lab reached by Bradford adaptation to D50 and Oklab through LMS. Results end in
 * UnitRgbToColor, which clips each channel and rounds it to a byte. Writing runs the other way: it
 * rounds the values and prints them with FormatNumber.
 */
#include "colordialog/sCssColor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "colormodel/sColorUtils.h"

namespace {

// The name lookup in CssTextToCssColor is a binary search, so the table must stay sorted by name.
// ColorToCss names a colour by the first match in table order, so 0x00FFFF prints as aqua, not
// cyan, and 0x808080 as gray, not grey.
constexpr TCssNamedColor NamedColors[] = {
    {"aliceblue", 0xF0F8FF}, {"antiquewhite", 0xFAEBD7}, {"aqua", 0x00FFFF}, {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4}, {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD}, {"blue", 0x0000FF}, {"blueviolet", 0x8A2BE2}, {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887}, {"cadetblue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50}, {"cornflowerblue", 0x6495ED}, {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF}, {"darkblue", 0x00008B}, {"darkcyan", 0x008B8B}, {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400}, {"darkgrey", 0xA9A9A9}, {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B}, {"darkolivegreen", 0x556B2F}, {"darkorange", 0xFF8C00}, {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000}, {"darksalmon", 0xE9967A}, {"darkseagreen", 0x8FBC8F}, {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F}, {"darkslategrey", 0x2F4F4F}, {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3}, {"deeppink", 0xFF1493}, {"deepskyblue", 0x00BFFF}, {"dimgray", 0x696969},
    {"dimgrey", 0x696969}, {"dodgerblue", 0x1E90FF}, {"firebrick", 0xB22222}, {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22}, {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700}, {"goldenrod", 0xDAA520}, {"gray", 0x808080}, {"green", 0x008000},
    {"greenyellow", 0xADFF2F}, {"grey", 0x808080}, {"honeydew", 0xF0FFF0}, {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C}, {"indigo", 0x4B0082}, {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA}, {"lavenderblush", 0xFFF0F5}, {"lawngreen", 0x7CFC00}, {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6}, {"lightcoral", 0xF08080}, {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2}, {"lightgray", 0xD3D3D3}, {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3}, {"lightpink", 0xFFB6C1}, {"lightsalmon", 0xFFA07A}, {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE}, {"lightyellow", 0xFFFFE0}, {"lime", 0x00FF00}, {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6}, {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD}, {"mediumorchid", 0xBA55D3}, {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371}, {"mediumslateblue", 0x7B68EE}, {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC}, {"mediumvioletred", 0xC71585}, {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA}, {"mistyrose", 0xFFE4E1}, {"moccasin", 0xFFE4B5}, {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080}, {"oldlace", 0xFDF5E6}, {"olive", 0x808000}, {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500}, {"orangered", 0xFF4500}, {"orchid", 0xDA70D6}, {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98}, {"paleturquoise", 0xAFEEEE}, {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5}, {"peachpuff", 0xFFDAB9}, {"peru", 0xCD853F}, {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD}, {"powderblue", 0xB0E0E6}, {"purple", 0x800080}, {"rebeccapurple", 0x663399},
    {"red", 0xFF0000}, {"rosybrown", 0xBC8F8F}, {"royalblue", 0x4169E1}, {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072}, {"sandybrown", 0xF4A460}, {"seagreen", 0x2E8B57}, {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D}, {"silver", 0xC0C0C0}, {"skyblue", 0x87CEEB}, {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090}, {"slategrey", 0x708090}, {"snow", 0xFFFAFA}, {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4}, {"tan", 0xD2B48C}, {"teal", 0x008080}, {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347}, {"turquoise", 0x40E0D0}, {"violet", 0xEE82EE}, {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF}, {"whitesmoke", 0xF5F5F5}, {"yellow", 0xFFFF00}, {"yellowgreen", 0x9ACD32},
};

// Indexed by int(format), so the entries follow TCssFormat's order.
constexpr const char* FormatKeys[CssFormatCount] = {"hex", "rgb",   "hsl",   "hwb", "lab",
                                                    "lch", "oklab", "oklch", "p3",  "name"};

// The table keeps red in the high byte ("red" is 0xFF0000). SwapRedBlue exchanges the outer bytes
// to and from TColor's order, after the mask drops any top byte.
TColor FromRgb(uint32_t rgb) { return SwapRedBlue(rgb & 0xFFFFFF); }
uint32_t ToRgb(TColor c) { return SwapRedBlue(c & 0xFFFFFF); }

// ---- numbers

constexpr double Pi = 3.14159265358979323846;

// Rounds to `decimals` places; a hue that rounds to 360 is 0.
double RoundTo(double v, int decimals) {
  // RoundTo(33.3333, 1) gives nearbyint(333.333) / 10 = 33.3. Ties go to even in the default
  // rounding mode.
  const double scale = std::pow(10.0, decimals);
  return std::nearbyint(v * scale) / scale;
}

double WrapHue(double h) {
  // fmod keeps the sign, so −30 stays −30 and is lifted to 330, while 720 gives 0.
  h = std::fmod(h, 360.0);
  return h < 0 ? h + 360.0 : h;
}

// At most `decimals` places, trailing zeros and a trailing point dropped.
String FormatNumber(double v, int decimals) {
  // llround rounds halves away from zero. A value that rounds to 0, such as −0.001 at 2 decimals,
  // prints as "0" with no minus sign.
  long long scaled = std::llround(v * std::pow(10.0, decimals));
  String s;
  if (scaled < 0) {
    s = "-";
    scaled = -scaled;
  }
  String digits = std::to_string(scaled);
  // Pads with zeros so that one whole digit remains. −0.05 at 2 decimals gives scaled 5, then
  // digits "005", whole "0" and fraction "05", so "-0.05". 3.0 gives "300" and prints "3".
  if (int(digits.size()) <= decimals) digits.insert(0, size_t(decimals + 1 - int(digits.size())), '0');
  String whole = digits.substr(0, digits.size() - size_t(decimals));
  String frac = digits.substr(digits.size() - size_t(decimals));
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  return s + whole + (frac.empty() ? "" : "." + frac);
}

// ---- colour spaces: the sample conversions of CSS Color 4 in doubles

// Signed and unclipped, as the CSS sample code has them: wide-gamut colours
// land outside sRGB before the clip.
double EncodeSrgb(double c) {
  const double a = std::fabs(c);
  const double v = a <= 0.0031308 ? 12.92 * a : 1.055 * std::pow(a, 1 / 2.4) - 0.055;
  return std::copysign(v, c);
}
double DecodeSrgb(double c) {
  const double a = std::fabs(c);
  // The inverse curve, with its threshold of 0.04045 on the encoded side; copysign mirrors
  // negative inputs as EncodeSrgb does.
  const double v = a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4);
  return std::copysign(v, c);
}

using TVec3 = std::array<double, 3>;
using TMat3 = std::array<TVec3, 3>;

// Row-major matrix times a column vector.
TVec3 Mul(const TMat3& m, const TVec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Each matrix pair converts between the same two spaces in opposite directions. The RGB matrices
// work on linear light, so the transfer curves are applied outside them.
const TMat3 LinearSrgbToXyz = {{{506752.0 / 1228815, 87881.0 / 245763, 12673.0 / 70218},
                                {87098.0 / 409605, 175762.0 / 245763, 12673.0 / 175545},
                                {7918.0 / 409605, 87881.0 / 737289, 1001167.0 / 1053270}}};
const TMat3 XyzToLinearSrgb = {{{12831.0 / 3959, -329.0 / 214, -1974.0 / 3959},
                                {-851781.0 / 878810, 1648619.0 / 878810, 36519.0 / 878810},
                                {705.0 / 12673, -2585.0 / 12673, 705.0 / 667}}};
const TMat3 LinearP3ToXyz = {{{608311.0 / 1250200, 189793.0 / 714400, 198249.0 / 1000160},
                              {35783.0 / 156275, 247089.0 / 357200, 198249.0 / 2500400},
                              {0.0, 32229.0 / 714400, 5220557.0 / 5000800}}};
const TMat3 XyzToLinearP3 = {{{446124.0 / 178915, -333277.0 / 357830, -72051.0 / 178915},
                              {-14852.0 / 17905, 63121.0 / 35810, 423.0 / 17905},
                              {11844.0 / 330415, -50337.0 / 660830, 316169.0 / 330415}}};
// Bradford chromatic adaptation between the D65 and D50 white points.
const TMat3 D65ToD50 = {{{1.0479297925449969, 0.022946870601609652, -0.05019226628920524},
                         {0.02962780877005599, 0.9904344267538799, -0.017073799063418826},
                         {-0.009243040646204504, 0.015055191490298152, 0.7518742814281371}}};
const TMat3 D50ToD65 = {{{0.955473421488075, -0.02309845494876471, 0.06325924320057072},
                         {-0.0283697093338637, 1.0099953980813041, 0.021041441191917323},
                         {0.012314014864481998, -0.020507649298898964, 1.330365926242124}}};
// D50's chromaticity turned into XYZ with Y = 1: X = x / y and Z = (1 − x − y) / y.
const TVec3 D50White = {0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585};
// Kappa × Epsilon = 216 / 27 = 8, the lightness at which LabToUnit switches Y from the cube to the
// linear segment.
constexpr double LabKappa = 24389.0 / 27, LabEpsilon = 216.0 / 24389;
const TMat3 XyzToLms = {{{0.8190224379967030, 0.3619062600528904, -0.1288737815209879},
                         {0.0329836539323885, 0.9292868615863434, 0.0361446663506424},
                         {0.0481771893596242, 0.2642395317527308, 0.6335478284694309}}};
const TMat3 LmsToOklab = {{{0.2104542683093140, 0.7936177747023054, -0.0040720430116193},
                           {1.9779985324311684, -2.4285922420485799, 0.4505937096174110},
                           {0.0259040424655478, 0.7827717124575296, -0.8086757549230774}}};
const TMat3 OklabToLms = {{{1.0, 0.3963377773761749, 0.2158037573099136},
                           {1.0, -0.1055613458156586, -0.0638541728258133},
                           {1.0, -0.0894841775298119, -1.2914855480194092}}};
const TMat3 LmsToXyz = {{{1.2268798758459243, -0.5578149944602171, 0.2813910456659647},
                         {-0.0405757452148008, 1.1122868032803170, -0.0716864377244133},
                         {-0.0763729366746601, -0.4214933324022432, 1.5869240198367816}}};

TVec3 ColorToUnitRgb(TColor c) {
  return {GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0};
}
TVec3 ColorToXyz(TColor c) {
  // SrgbToLinear takes the byte channels, so this path starts from exact 8-bit values.
  return Mul(LinearSrgbToXyz, {SrgbToLinear(GetRValue(c)), SrgbToLinear(GetGValue(c)), SrgbToLinear(GetBValue(c))});
}

// sRGB 0..1 per channel, clipped, to a colour; NaN has no colour.
std::optional<TColor> UnitRgbToColor(const TVec3& rgb) {
  uint8_t out[3];
  for (int i = 0; i < 3; ++i) {
    // A NaN channel makes the whole colour unreadable instead of clipping to 0.
    if (std::isnan(rgb[i])) return std::nullopt;
    // Clips each channel on its own, so an out-of-gamut colour keeps its other channels. 0.5 gives
    // 127.5, which nearbyint rounds to 128.
    out[i] = uint8_t(std::nearbyint(std::clamp(rgb[i], 0.0, 1.0) * 255.0));
  }
  return RGBColor(out[0], out[1], out[2]);
}
std::optional<TColor> XyzToColor(const TVec3& xyz) {
  TVec3 rgb = Mul(XyzToLinearSrgb, xyz);
  // Encoded before clipping, so a negative linear value stays negative and clips to 0.
  for (double& v : rgb) v = EncodeSrgb(v);
  return UnitRgbToColor(rgb);
}

TVec3 ColorToOklab(TColor c) {
  TVec3 lms = Mul(XyzToLms, ColorToXyz(c));
  // Oklab takes the cube root of LMS; OklabToSrgb undoes it by cubing.
  for (double& v : lms) v = std::cbrt(v);
  return Mul(LmsToOklab, lms);
}

TVec3 OklabToSrgb(double l, double a, double b) {
  TVec3 lms = Mul(OklabToLms, {l, a, b});
  for (double& v : lms) v = v * v * v;
  // Left unclipped, so OklchToSrgb can report channels outside 0..1 for gamut tests.
  TVec3 rgb = Mul(XyzToLinearSrgb, Mul(LmsToXyz, lms));
  for (double& v : rgb) v = EncodeSrgb(v);
  return rgb;
}
std::optional<TColor> OklabToUnit(double l, double a, double b) { return UnitRgbToColor(OklabToSrgb(l, a, b)); }

TVec3 PolarToAb(double c, double h) {
  // The hue is wrapped first; the third element is unused padding.
  const double radians = WrapHue(h) * Pi / 180;
  return {c * std::cos(radians), c * std::sin(radians), 0};
}
std::optional<TColor> OklchToUnit(double l, double c, double h) {
  const TVec3 ab = PolarToAb(c, h);
  return OklabToUnit(l, ab[0], ab[1]);
}

// Chroma and hue of a/b; a chroma below `none` has no hue and is 0.
TVec3 AbToPolar(double a, double b, double none) {
  const double c = std::hypot(a, b);
  // Chroma below `none` also reports hue 0, so near-greys print a steady 0 hue.
  if (c < none) return {0, 0, 0};
  return {c, WrapHue(std::atan2(b, a) * 180 / Pi), 0};
}

// CIE Lab under D50.
TVec3 ColorToLab(TColor c) {
  // Adapted to D50 and divided by D50's white. f is the cube root above Epsilon and the linear
  // segment below it.
  const TVec3 xyz = Mul(D65ToD50, ColorToXyz(c));
  TVec3 f;
  for (int i = 0; i < 3; ++i) {
    const double v = xyz[size_t(i)] / D50White[size_t(i)];
    f[size_t(i)] = v > LabEpsilon ? std::cbrt(v) : (LabKappa * v + 16) / 116;
  }
  return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}
std::optional<TColor> LabToUnit(double l, double a, double b) {
  // Rebuilds the f values from L, a and b. X and Z test f³ against Epsilon, while Y tests L
  // against Kappa × Epsilon = 8.
  const double f1 = (l + 16) / 116, f0 = a / 500 + f1, f2 = f1 - b / 200;
  auto cube = [](double f) { return f * f * f > LabEpsilon ? f * f * f : (116 * f - 16) / LabKappa; };
  const TVec3 xyz = {cube(f0) * D50White[0], (l > LabKappa * LabEpsilon ? f1 * f1 * f1 : l / LabKappa) * D50White[1],
                     cube(f2) * D50White[2]};
  // Adapted back to D65 before the sRGB matrix.
  return XyzToColor(Mul(D50ToD65, xyz));
}

TVec3 ColorToP3(TColor c) {
  TVec3 p3 = Mul(XyzToLinearP3, ColorToXyz(c));
  // Display P3 shares the sRGB transfer curve, so EncodeSrgb serves it.
  for (double& v : p3) v = EncodeSrgb(v);
  return p3;
}
std::optional<TColor> P3ToUnit(double r, double g, double b) {
  return XyzToColor(Mul(LinearP3ToXyz, {DecodeSrgb(r), DecodeSrgb(g), DecodeSrgb(b)}));
}
std::optional<TColor> LinearSrgbToUnit(double r, double g, double b) {
  return UnitRgbToColor({EncodeSrgb(r), EncodeSrgb(g), EncodeSrgb(b)});
}

// Hue in degrees of an sRGB colour, 0 for a grey.
double HueOf(const TVec3& rgb, double max, double d) {
  // d is max − min; zero means a grey.
  if (d == 0) return 0;
  // The red branch adds 6 sectors when green is below blue, to keep the hue positive: (1, 0, 0.5)
  // gives (0 − 0.5) / 1 + 6 = 5.5, which is 330 degrees.
  double h;
  if (max == rgb[0])
    h = (rgb[1] - rgb[2]) / d + (rgb[1] < rgb[2] ? 6 : 0);
  else if (max == rgb[1])
    h = (rgb[2] - rgb[0]) / d + 2;
  else
    h = (rgb[0] - rgb[1]) / d + 4;
  return h * 60;
}

// Channel n (0 red, 8 green, 4 blue) of the fully saturated hue h, from -1 to 1.
double HueWheel(double n, double h) {
  // At hue 0, n = 0 gives k = 0 and min(−3, 9, 1) = −3, lifted to −1, while n = 4 gives min(1, 5,
  // 1) = 1. So HslToUnit at s 100, l 50 yields red 0.5 + 0.5 = 1 and blue 0.5 − 0.5 = 0.
  const double k = std::fmod(n + h / 30, 12.0);
  return std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
}

std::optional<TColor> HslToUnit(double h, double s, double l) {
  h = WrapHue(h);
  s /= 100;
  l /= 100;
  // Lightness is not clamped here; UnitRgbToColor clips the resulting channels.
  auto f = [&](double n) { return l - s * std::min(l, 1 - l) * HueWheel(n, h); };
  return UnitRgbToColor({f(0), f(8), f(4)});
}

std::optional<TColor> HwbToUnit(double h, double w, double b) {
  w /= 100;
  b /= 100;
  // Whiteness and blackness that add to 100% or more are normalised into a grey: w 60 and b 60
  // give 0.5.
  if (w + b >= 1) {
    const double grey = w / (w + b);
    return UnitRgbToColor({grey, grey, grey});
  }
  h = WrapHue(h);
  // 0.5 − 0.5 × HueWheel maps the wheel's −1..1 to a fully saturated channel of 1..0. That channel
  // is then scaled into the band from w to 1 − b.
  auto f = [&](double n) { return (0.5 - 0.5 * HueWheel(n, h)) * (1 - w - b) + w; };
  return UnitRgbToColor({f(0), f(8), f(4)});
}

// ---- the reader

enum class TUnit { Number, Percent, Angle, None };
// Value is already in degrees for any angle unit; "none" carries 0.
struct TComponent {
  double Value = 0;
  TUnit Unit = TUnit::Number;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Only lowercase letters count; CssTextToCssColor lowercases the text before it gets here.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<TCssColor> ReadHexDigits(std::string_view s) {
  // Only 3, 4, 6 or 8 digits are CSS hex lengths.
  if (s.size() != 3 && s.size() != 4 && s.size() != 6 && s.size() != 8) return std::nullopt;
  int v[8] = {};
  for (size_t i = 0; i < s.size(); ++i)
    if ((v[i] = HexValue(s[i])) < 0) return std::nullopt;
  // Short forms repeat each digit, hence × 17: "a" gives 170, the same as "aa". A missing alpha is
  // 255.
  if (s.size() <= 4)
    return TCssColor{RGBColor(uint8_t(v[0] * 17), uint8_t(v[1] * 17), uint8_t(v[2] * 17)),
                     uint8_t(s.size() == 4 ? v[3] * 17 : 255)};
  return TCssColor{RGBColor(uint8_t(v[0] * 16 + v[1]), uint8_t(v[2] * 16 + v[3]), uint8_t(v[4] * 16 + v[5])),
                   uint8_t(s.size() == 8 ? v[6] * 16 + v[7] : 255)};
}

// A CSS number with an optional "%" or angle unit, or "none".
std::optional<TComponent> ReadComponent(std::string_view t) {
  if (t == "none") return TComponent{0, TUnit::None};
  size_t i = 0;
  // The sign is consumed here and `start` skips it, because from_chars does not take a leading
  // '+'. The value is negated afterwards.
  const bool negative = i < t.size() && t[i] == '-';
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const size_t start = i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  bool digits = i > start;
  if (i < t.size() && t[i] == '.') {
    const size_t fracStart = ++i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    // A point needs digits after it: ".5" reads, but "5." does not.
    if (i == fracStart) return std::nullopt;
    digits = true;
  }
  if (!digits) return std::nullopt;
  // An exponent is taken only with digits after it. Otherwise the 'e' is left for the unit check,
  // which rejects it.
  if (i < t.size() && t[i] == 'e') {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (j < t.size() && IsDigit(t[j])) {
      while (j < t.size() && IsDigit(t[j])) ++j;
      i = j;
    }
  }
  double value = 0;
  const auto r = std::from_chars(t.data() + start, t.data() + i, value);
  // Refuses out-of-range and infinite numbers, so huge exponents never reach the converters.
  if (r.ec != std::errc() || r.ptr != t.data() + i || !std::isfinite(value)) return std::nullopt;
  if (negative) value = -value;
  const std::string_view unit = t.substr(i);
  if (unit.empty()) return TComponent{value, TUnit::Number};
  if (unit == "%") return TComponent{value, TUnit::Percent};
  if (unit == "deg") return TComponent{value, TUnit::Angle};
  // Every angle unit becomes degrees: 100grad is 90 and 0.5turn is 180.
  if (unit == "grad") return TComponent{value * 0.9, TUnit::Angle};
  if (unit == "rad") return TComponent{value * 180 / Pi, TUnit::Angle};
  if (unit == "turn") return TComponent{value * 360, TUnit::Angle};
  return std::nullopt;
}

struct TArguments {
  std::array<TComponent, 3> Values;
  uint8_t Alpha = 255;
};

// The opacity argument: a number 0..1 or a percentage, clipped; "none" is 0.
std::optional<uint8_t> ReadAlpha(const TComponent& c) {
  // An angle cannot be an opacity. "none" arrives with Value 0 and gives alpha 0, and 50% gives
  // 127.5, rounded to 128.
  if (c.Unit == TUnit::Angle) return std::nullopt;
  const double a = c.Unit == TUnit::Percent ? c.Value / 100 : c.Value;
  return uint8_t(std::nearbyint(std::clamp(a, 0.0, 1.0) * 255));
}

// The arguments between the parentheses: "a, b, c[, alpha]" (the legacy
// syntax, which has no "none") or "a b c[ / alpha]".
std::optional<TArguments> ReadArguments(std::string_view args, bool commasAllowed) {
  // Commas and slashes become tokens of their own even with no blanks around them.
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < args.size()) {
    if (IsBlank(args[i])) {
      ++i;
    } else if (args[i] == ',' || args[i] == '/') {
      tokens.push_back(args.substr(i, 1));
      ++i;
    } else {
      const size_t start = i;
      while (i < args.size() && !IsBlank(args[i]) && args[i] != ',' && args[i] != '/') ++i;
      tokens.push_back(args.substr(start, i - start));
    }
  }
  // One comma anywhere makes the whole list legacy. Values must then sit in even slots and commas
  // in odd ones, and "none" is refused.
  const bool legacy = std::find(tokens.begin(), tokens.end(), ",") != tokens.end();
  std::vector<TComponent> values;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const bool separatorSlot = legacy && k % 2 == 1;
    const std::string_view t = tokens[k];
    if (separatorSlot) {
      if (t != ",") return std::nullopt;
      continue;
    }
    if (!legacy && t == "/") {
      // In the modern form a slash is allowed only after exactly three values and as the
      // second-last token, leaving one value for the opacity.
      if (values.size() != 3 || k + 2 != tokens.size()) return std::nullopt;
      continue;
    }
    const auto c = ReadComponent(t);
    if (!c || (legacy && c->Unit == TUnit::None)) return std::nullopt;
    values.push_back(*c);
  }
  // A legacy list has an odd token count: "1, 2, 3" is 5 tokens, and a trailing comma leaves an
  // even count and fails. Callers that forbid commas refuse legacy lists.
  if (legacy && (!commasAllowed || tokens.size() % 2 == 0)) return std::nullopt;
  const bool withAlpha = values.size() == 4;
  // Checked before values is indexed, so an empty or short list is never read past its end.
  if (values.size() != 3 && !withAlpha) return std::nullopt;
  TArguments result{{values[0], values[1], values[2]}};
  if (!withAlpha) return result;
  // Without the legacy commas a fourth value needs its slash.
  if (!legacy && tokens[tokens.size() - 2] != "/") return std::nullopt;
  const auto alpha = ReadAlpha(values[3]);
  if (!alpha) return std::nullopt;
  result.Alpha = *alpha;
  return result;
}

// Hue: a number (degrees) or an angle.
std::optional<double> Hue(const TComponent& c) {
  // Plain numbers count as degrees and "none" as 0; only percentages are refused.
  if (c.Unit == TUnit::Percent) return std::nullopt;
  return c.Value;
}
// A percentage; a plain number is read as a percentage too.
std::optional<double> Percent(const TComponent& c) {
  if (c.Unit == TUnit::Angle) return std::nullopt;
  return c.Value;
}
// A number where 100% stands for `full`.
std::optional<double> Scaled(const TComponent& c, double full) {
  if (c.Unit == TUnit::Angle) return std::nullopt;
  // Scaled(50%, 255) gives 127.5; a plain number passes unchanged in the function's own range.
  return c.Unit == TUnit::Percent ? c.Value / 100 * full : c.Value;
}

// color(SPACE r g b[ / alpha]): srgb, srgb-linear or display-p3, 100% = 1.
std::optional<TColor> ReadColorSpace(std::string_view args, uint8_t& alpha) {
  args = TrimBlanks(args);
  size_t end = 0;
  while (end < args.size() && !IsBlank(args[end])) ++end;
  // The space name is the first blank-delimited word. The rest is read in the modern syntax only,
  // since commas are not allowed.
  const std::string_view space = args.substr(0, end);
  const auto v = ReadArguments(args.substr(end), false);
  if (!v) return std::nullopt;
  double c[3];
  for (int i = 0; i < 3; ++i) {
    const auto s = Scaled(v->Values[size_t(i)], 1.0);
    if (!s) return std::nullopt;
    c[i] = *s;
  }
  alpha = v->Alpha;
  // Each space's channels run 0..1 with 100% = 1; any other space name fails.
  if (space == "srgb") return UnitRgbToColor({c[0], c[1], c[2]});
  if (space == "srgb-linear") return LinearSrgbToUnit(c[0], c[1], c[2]);
  if (space == "display-p3") return P3ToUnit(c[0], c[1], c[2]);
  return std::nullopt;
}

std::optional<TColor> ReadFunction(std::string_view name, std::string_view args, uint8_t& alpha) {
  if (name == "color") return ReadColorSpace(args, alpha);
  // rgba and hsla are aliases of rgb and hsl, and these four are the only names that accept legacy
  // commas.
  const bool rgb = name == "rgb" || name == "rgba";
  const bool hsl = name == "hsl" || name == "hsla";
  const bool lab = name == "lab" || name == "lch";
  if (!rgb && !hsl && !lab && name != "hwb" && name != "oklab" && name != "oklch") return std::nullopt;
  const auto v = ReadArguments(args, rgb || hsl);
  if (!v) return std::nullopt;
  alpha = v->Alpha;
  const TComponent& a = v->Values[0];
  const TComponent& b = v->Values[1];
  const TComponent& c = v->Values[2];
  if (rgb) {
    TVec3 unit;
    for (int i = 0; i < 3; ++i) {
      // A plain number is a 0..255 channel and 100% is 255. rgb(100% 50% 0) gives 255, 127.5 and
      // 0, which end as bytes 255, 128 and 0.
      const auto s = Scaled(v->Values[size_t(i)], 255.0);
      if (!s) return std::nullopt;
      unit[size_t(i)] = *s / 255.0;
    }
    return UnitRgbToColor(unit);
  }
  if (hsl || name == "hwb") {
    const auto h = Hue(a), x = Percent(b), y = Percent(c);
    if (!h || !x || !y) return std::nullopt;
    // Negative saturation, whiteness and blackness are raised to 0; HSL lightness is left to the
    // final clip.
    if (hsl) return HslToUnit(*h, std::max(*x, 0.0), *y);
    return HwbToUnit(*h, std::max(*x, 0.0), std::max(*y, 0.0));
  }
  // Lightness: lab() and lch() up to 100, oklab() and oklch() up to 1.
  const double full = lab ? 100.0 : 1.0;
  const auto l = Scaled(a, full);
  if (!l) return std::nullopt;
  // Lightness is clamped into 0..100 or 0..1; a, b and hue are not.
  const double lightness = std::clamp(*l, 0.0, full);
  if (name == "lab" || name == "oklab") {
    // 100% of an axis is 125 for lab and 0.4 for oklab, so lab(50% 100% 0) has a = 125.
    const double axis = lab ? 125.0 : 0.4;
    const auto x = Scaled(b, axis), y = Scaled(c, axis);
    if (!x || !y) return std::nullopt;
    return lab ? LabToUnit(lightness, *x, *y) : OklabToUnit(lightness, *x, *y);
  }
  const auto chroma = Scaled(b, lab ? 150.0 : 0.4);
  const auto h = Hue(c);
  if (!chroma || !h) return std::nullopt;
  // Negative chroma is raised to 0; lch then takes the same polar-to-a/b step as LchToColor.
  if (!lab) return OklchToUnit(lightness, std::max(*chroma, 0.0), *h);
  const TVec3 ab = PolarToAb(std::max(*chroma, 0.0), *h);
  return LabToUnit(lightness, ab[0], ab[1]);
}

String Triple(double x, int dx, double y, int dy, double z, int dz) {
  return FormatNumber(x, dx) + " " + FormatNumber(y, dy) + " " + FormatNumber(z, dz);
}

}  // namespace

const char* CssFormatKey(TCssFormat format) { return FormatKeys[int(format)]; }

std::optional<TCssFormat> CssFormatFromKey(std::string_view key) {
  // Trims and lowercases before comparing, so " OKLCH " matches.
  const String k = LowerCase(Trim(key));
  for (TCssFormat f : CssFormats)
    if (k == FormatKeys[int(f)]) return f;
  return std::nullopt;
}

// Returns the table's own values, with red in the high byte, not converted by FromRgb.
std::span<const TCssNamedColor> CssNamedColors() { return NamedColors; }

// 128 gives 50.196…, rounded to 50.2 and printed as "50.2"; 255 prints "100".
String AlphaPercentText(uint8_t alpha) { return FormatNumber(RoundTo(alpha * 100.0 / 255, 1), 1); }

uint8_t PercentToAlpha(double percent) {
  // Other values are clamped to 0..100, so 50 gives 127.5, which rounds to 128.
  if (std::isnan(percent)) return 0;
  return uint8_t(std::nearbyint(std::clamp(percent, 0.0, 100.0) * 255 / 100));
}

TCssHslValues ColorToHslValues(TColor color) {
  const TVec3 rgb = ColorToUnitRgb(color);
  const double max = std::max({rgb[0], rgb[1], rgb[2]}), min = std::min({rgb[0], rgb[1], rgb[2]});
  const double d = max - min, l = (max + min) / 2;
  // Saturation is 0 for greys and at lightness 0 or 1, where min(l, 1 − l) would be 0.
  const double s = d == 0 || l == 0 || l == 1 ? 0 : (max - l) / std::min(l, 1 - l);
  // Hue is rounded before wrapping, so 359.96 rounds to 360.0 and is stored as 0.
  return {WrapHue(RoundTo(HueOf(rgb, max, d), 1)), RoundTo(s * 100, 1), RoundTo(l * 100, 1)};
}

TCssHslValues ColorToHwbValues(TColor color) {
  const TVec3 rgb = ColorToUnitRgb(color);
  const double max = std::max({rgb[0], rgb[1], rgb[2]}), min = std::min({rgb[0], rgb[1], rgb[2]});
  // Whiteness is the smallest channel, and blackness is one minus the largest.
  return {WrapHue(RoundTo(HueOf(rgb, max, max - min), 1)), RoundTo(min * 100, 1), RoundTo((1 - max) * 100, 1)};
}

TCssOklchValues ColorToOklchValues(TColor color) {
  const TVec3 lab = ColorToOklab(color);
  // Below the last printed decimal a colour has no hue: greys read 0 0.
  const TVec3 polar = AbToPolar(lab[1], lab[2], 0.000005);
  // Lightness becomes a percentage with 2 decimals, and chroma keeps 5.
  return {RoundTo(lab[0] * 100, 2), RoundTo(polar[0], 5), WrapHue(RoundTo(polar[1], 2))};
}

TCssTriple ColorToLabValues(TColor color) {
  const TVec3 lab = ColorToLab(color);
  return {RoundTo(lab[0], 2), RoundTo(lab[1], 2), RoundTo(lab[2], 2)};
}

TCssTriple ColorToLchValues(TColor color) {
  const TVec3 lab = ColorToLab(color);
  // 0.005 is half a unit of the last printed place at 2 decimals.
  const TVec3 polar = AbToPolar(lab[1], lab[2], 0.005);
  return {RoundTo(lab[0], 2), RoundTo(polar[0], 2), WrapHue(RoundTo(polar[1], 2))};
}

TCssTriple ColorToOklabValues(TColor color) {
  const TVec3 lab = ColorToOklab(color);
  return {RoundTo(lab[0] * 100, 2), RoundTo(lab[1], 5), RoundTo(lab[2], 5)};
}

TCssTriple ColorToP3Values(TColor color) {
  const TVec3 p3 = ColorToP3(color);
  // Four decimals, matching what ColorToCss prints for P3.
  return {RoundTo(p3[0], 4), RoundTo(p3[1], 4), RoundTo(p3[2], 4)};
}

// These public forms turn an unreadable (NaN) result into black instead of returning no value.
TColor HslToColor(double h, double s, double l) { return HslToUnit(h, s, l).value_or(clBlack); }
TColor HwbToColor(double h, double w, double b) { return HwbToUnit(h, w, b).value_or(clBlack); }
TColor LabToColor(double l, double a, double b) { return LabToUnit(l, a, b).value_or(clBlack); }
TColor LchToColor(double l, double c, double h) {
  const TVec3 ab = PolarToAb(c, h);
  return LabToColor(l, ab[0], ab[1]);
}
TColor OklabToColor(double l, double a, double b) { return OklabToUnit(l, a, b).value_or(clBlack); }
TColor OklchToColor(double l, double c, double h) { return OklchToUnit(l, c, h).value_or(clBlack); }
TColor P3ToColor(double r, double g, double b) { return P3ToUnit(r, g, b).value_or(clBlack); }

// Unrounded, with lightness in 0..1 rather than a percentage and a 1e-9 chroma floor below which
// hue is 0. The contrast search works on these values.
TCssTriple ColorToOklch(TColor color) {
  const TVec3 lab = ColorToOklab(color);
  const TVec3 polar = AbToPolar(lab[1], lab[2], 1e-9);
  return {lab[0], polar[0], polar[1]};
}

// Encoded sRGB without clipping, so a channel below 0 or above 1 shows that the colour lies
// outside sRGB.
TCssTriple OklchToSrgb(double l, double c, double h) {
  const TVec3 ab = PolarToAb(c, h);
  const TVec3 rgb = OklabToSrgb(l, ab[0], ab[1]);
  return {rgb[0], rgb[1], rgb[2]};
}

String ColorToCss(TCssColor css, TCssFormat format) {
  // Any top byte is dropped. Opacity is written only below 255, as " / 50.2%" inside the
  // parentheses.
  const TColor color = css.Color & 0xFFFFFF;
  const String alpha = css.Alpha == 255 ? String() : " / " + AlphaPercentText(css.Alpha) + "%";
  auto function = [&](const char* name, const String& body) { return String(name) + "(" + body + alpha + ")"; };
  switch (format) {
    case TCssFormat::Rgb:
      return function("rgb", Format("%d %d %d", GetRValue(color), GetGValue(color), GetBValue(color)));
    case TCssFormat::Hsl:
    case TCssFormat::Hwb: {
      const TCssHslValues v = format == TCssFormat::Hsl ? ColorToHslValues(color) : ColorToHwbValues(color);
      return function(format == TCssFormat::Hsl ? "hsl" : "hwb",
                      FormatNumber(v.H, 1) + " " + FormatNumber(v.S, 1) + "% " + FormatNumber(v.L, 1) + "%");
    }
    case TCssFormat::Lab:
    case TCssFormat::Lch: {
      const TCssTriple v = format == TCssFormat::Lab ? ColorToLabValues(color) : ColorToLchValues(color);
      return function(format == TCssFormat::Lab ? "lab" : "lch", Triple(v.X, 2, v.Y, 2, v.Z, 2));
    }
    case TCssFormat::Oklab: {
      const TCssTriple v = ColorToOklabValues(color);
      return function("oklab", FormatNumber(v.X, 2) + "% " + FormatNumber(v.Y, 5) + " " + FormatNumber(v.Z, 5));
    }
    case TCssFormat::Oklch: {
      const TCssOklchValues v = ColorToOklchValues(color);
      return function("oklch", FormatNumber(v.L, 2) + "% " + FormatNumber(v.C, 5) + " " + FormatNumber(v.H, 2));
    }
    case TCssFormat::P3: {
      const TCssTriple v = ColorToP3Values(color);
      return function("color", "display-p3 " + Triple(v.X, 4, v.Y, 4, v.Z, 4));
    }
    case TCssFormat::Name:
      // A name is given only to an opaque colour with an exact table match. Everything else falls
      // through to hex.
      if (css.Alpha == 255)
        for (const TCssNamedColor& n : NamedColors)
          if (n.Rgb == ToRgb(color)) return n.Name;
      break;
    case TCssFormat::Hex:
      break;
  }
  return CssHexCode({color, css.Alpha});
}

String CssHexDigits(TCssColor color) {
  String code = ColorToHtmlCode(color.Color);
  // Opaque colours keep six digits. Otherwise two uppercase alpha digits are appended, so 128
  // gives "80".
  if (color.Alpha != 255) {
    const char* digits = "0123456789ABCDEF";
    code += digits[color.Alpha >> 4];
    code += digits[color.Alpha & 0xF];
  }
  return code;
}

String CssHexCode(TCssColor color) { return "#" + CssHexDigits(color); }

std::optional<TCssColor> CssTextToCssColor(std::string_view text) {
  // Text longer than 4096 characters is refused before it is copied or parsed.
  if (text.size() > 4096) return std::nullopt;
  const String lower = LowerCase(text);
  std::string_view s = TrimBlanks(lower);
  // A "color:" declaration prefix is dropped, but "color(" is the function and is left alone.
  if (s.substr(0, 5) == "color" && (s.size() == 5 || s[5] != '(')) {
    const std::string_view rest = TrimBlanks(s.substr(5));
    if (rest.empty() || rest.front() != ':') return std::nullopt;
    s = TrimBlanks(rest.substr(1));
  }
  if (!s.empty() && s.back() == ';') s = TrimBlanks(s.substr(0, s.size() - 1));
  if (s.empty()) return std::nullopt;
  if (s.front() == '#') return ReadHexDigits(s.substr(1));
  // Six or eight characters without '#' are tried as hex first. A name such as "bisque" fails on
  // 'i' and still reaches the name lookup.
  if (s.size() == 6 || s.size() == 8) {
    if (auto c = ReadHexDigits(s)) return c;
  }
  // The function name is everything before the first '(' with no trimming, so "rgb (" fails. The
  // text must end with ')', and what lies between is the argument list.
  if (const size_t open = s.find('('); open != std::string_view::npos) {
    if (s.back() != ')') return std::nullopt;
    uint8_t alpha = 255;
    const auto color = ReadFunction(s.substr(0, open), s.substr(open + 1, s.size() - open - 2), alpha);
    if (!color) return std::nullopt;
    return TCssColor{*color, alpha};
  }
  // Binary search, which relies on NamedColors being sorted by name.
  const auto it = std::lower_bound(std::begin(NamedColors), std::end(NamedColors), s,
                                   [](const TCssNamedColor& n, std::string_view key) { return n.Name < key; });
  if (it != std::end(NamedColors) && it->Name == s) return TCssColor{FromRgb(it->Rgb)};
  return std::nullopt;
}

std::optional<TColor> CssTextToColor(std::string_view text) {
  const auto css = CssTextToCssColor(text);
  if (!css) return std::nullopt;
  // Opacity is dropped; only the RGB colour is returned.
  return css->Color;
}
