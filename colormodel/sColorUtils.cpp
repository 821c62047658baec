/*
 * Converts colours between TColor, which keeps red in the low byte and blue in bits 16..23, and
 * their text forms: red-first hex codes, hex and decimal numbers, and palette words. It also
 * converts to and from HSV and between sRGB bytes and linear light. SwapRedBlue maps between the
 * red-first order of the text and the TColor order. The channel rounding and clamping helpers make
 * sure that huge, negative or NaN values still give valid bytes.
 */
#include "colormodel/sColorUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

// Gives -1 for anything that is not a hex digit.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One pair of the colour code, read as "$" + pair would be by the integer
// parser: one or two hex digits, nothing else (no sign, no blank).
int ParseCodePair(const String& pair) {
  int value = 0;
  // An empty pair is invalid, so a code shorter than its six digits fails. A single last digit
  // still reads, for example "F" as 15.
  bool ok = !pair.empty();
  for (char c : pair) {
    int digit = HexDigitValue(c);
    if (digit < 0) {
      ok = false;
      break;
    }
    value = value * 16 + digit;
  }
  if (!ok) throw EConvertError("'$" + pair + "' is not a valid integer value");
  return value;
}

// Round half to even (the FPU default mode) and clamp to a channel.
// Clamping happens on the real value so huge inputs never overflow an int.
uint32_t RoundChannel(double value) {
  // NaN fails both clamps below and cannot be cast to an integer, so it is mapped to 0 here.
  if (std::isnan(value)) return 0;
  // Example: under the default rounding mode 127.5 gives 128 and 128.5 also gives 128.
  double r = std::nearbyint(value);
  if (r > 255.0) r = 255.0;
  if (r < 0.0) r = 0.0;
  return static_cast<uint32_t>(r);
}

// Keeps the fraction; rounding happens only once, in RoundChannel.
double ClampReal(double value) {
  if (value > 255.0) value = 255.0;
  if (value < 0.0) value = 0.0;
  return value;
}

const char kHexDigits[] = "0123456789ABCDEF";

String ByteToHex(uint32_t b) {
  // Always two digits, high nibble first: 8 gives "08".
  String s(2, '0');
  s[0] = kHexDigits[(b >> 4) & 0xF];
  s[1] = kHexDigits[b & 0xF];
  return s;
}

String FirstWord(const String& text, const char* delimiters) {
  size_t start = text.find_first_not_of(delimiters);
  if (start == String::npos) return String();
  size_t end = text.find_first_of(delimiters, start);
  return text.substr(start, end == String::npos ? String::npos : end - start);
}

}  // namespace

TColor HtmlCodeToColor(const String& text) {
  // Takes up to two characters from pos, or nothing past the end. "FF80" therefore throws when it
  // reads blue.
  auto pair = [&](size_t pos) { return pos < text.size() ? text.substr(pos, 2) : String(); };
  int red = ParseCodePair(pair(0));
  int green = ParseCodePair(pair(2));
  int blue = ParseCodePair(pair(4));
  // Example: "FF8000" gives 255 + 128*256 = 0x0080FF.
  return static_cast<TColor>(red + green * 256 + blue * 65536);
}

String ColorToHtmlCode(TColor color) {
  return ByteToHex(color & 0xFF) + ByteToHex((color >> 8) & 0xFF) + ByteToHex((color >> 16) & 0xFF);
}

int64_t HexTextToInt(const String& text) {
  String s = UpperCase(text);
  if (s.empty()) return 0;
  // A trailing H suffix is dropped, so "80FFH" reads as 0x80FF. Text that is only "H" gives 0.
  if (s.back() == 'H') s.pop_back();
  uint64_t result = 0;  // unsigned so that long input wraps instead of overflowing
  for (char c : s) {
    result *= 16;
    if (c >= '0' && c <= '9') {
      result += static_cast<uint64_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      result += static_cast<uint64_t>(c - 'A' + 10);
    } else {
      // Any other character, a blank or a "$" included, makes the whole text 0.
      return 0;
    }
  }
  return static_cast<int64_t>(result);
}

uint32_t SwapRedBlue(uint32_t value) {
  // Exchanges bytes 0 and 2 and keeps bytes 1 and 3: 0x0080FF and 0xFF8000 map to each other.
  return ((value & 0xFF) << 16) | (value & 0xFF00FF00u) | ((value >> 16) & 0xFF);
}

THsv ColorToHsv(TColor color) {
  int r = static_cast<int>(color & 0xFF);
  int g = static_cast<int>((color >> 8) & 0xFF);
  int b = static_cast<int>((color >> 16) & 0xFF);
  int maxC = std::max(r, std::max(g, b));
  int minC = std::min(r, std::min(g, b));
  int delta = maxC - minC;
  THsv hsv;
  // V and S lie in 0..1 and H is in whole degrees.
  hsv.V = maxC / 255.0;
  hsv.S = maxC == 0 ? 0.0 : static_cast<double>(delta) / maxC;
  // Greys, black included, get hue 0.
  if (hsv.S == 0.0) {
    hsv.H = 0;
    return hsv;
  }
  double h;
  if (r == maxC)
    h = 60.0 * (g - b) / delta;
  else if (g == maxC)
    h = 120.0 + 60.0 * (b - r) / delta;
  else
    h = 240.0 + 60.0 * (r - g) / delta;
  // Example: (255,0,128) gives -30.1, which becomes 329.9 and rounds to 330.
  if (h < 0) h += 360.0;
  hsv.H = static_cast<int>(std::nearbyint(h));
  return hsv;
}

TColor HsvToColor(double h, double s, double v) {
  if (std::isnan(h)) h = 0;
  if (std::isnan(s)) s = 0;
  if (std::isnan(v)) v = 0;
  if (s == 0.0) {
    uint32_t grey = RoundChannel(v * 255.0);
    return grey | (grey << 8) | (grey << 16);
  }
  // Sector 5 and every sector beyond it take the last branch below.
  double pos = h == 360.0 ? 0.0 : h / 60.0;
  // Sector kept as a real so a huge hue cannot overflow an int conversion.
  double sector = std::trunc(pos);
  double f = pos - sector;
  double val = v * 255.0;
  // p, q, t come from the unclamped brightness; only then is it clamped.
  double p = ClampReal(val * (1.0 - s));
  double q = ClampReal(val * (1.0 - s * f));
  double t = ClampReal(val * (1.0 - s * (1.0 - f)));
  val = ClampReal(val);
  double r, g, b;
  // Example: h=30, s=1, v=1 gives sector 0 and f=0.5, so t = 127.5 and the result is (255,128,0).
  if (sector == 0) {
    r = val; g = t; b = p;
  } else if (sector == 1) {
    r = q; g = val; b = p;
  } else if (sector == 2) {
    r = p; g = val; b = t;
  } else if (sector == 3) {
    r = p; g = q; b = val;
  } else if (sector == 4) {
    r = t; g = p; b = val;
  } else {
    r = val; g = p; b = q;
  }
  return RoundChannel(r) | (RoundChannel(g) << 8) | (RoundChannel(b) << 16);
}

String ColorToHexText(TColor color) {
  // The red-first number is written without leading zeros and then padded to six digits.
  uint32_t x = SwapRedBlue(color);
  String s;
  do {
    s.insert(s.begin(), kHexDigits[x & 0xF]);
    x >>= 4;
  } while (x != 0);
  if (s.size() < 6) s.insert(0, 6 - s.size(), '0');
  return s;
}

TColor HexTextToColor(const String& text) {
  // Only the first blank-separated word is read, and only its low 24 bits are kept.
  uint32_t number = static_cast<uint32_t>(HexTextToInt(FirstWord(text, " "))) & 0xFFFFFFu;
  return SwapRedBlue(number);
}

TColor PaletteWordToColor(const String& text) {
  // Palette words also end at line breaks.
  uint32_t number = static_cast<uint32_t>(HexTextToInt(FirstWord(text, " \r\n"))) & 0xFFFFFFu;
  return SwapRedBlue(number);
}

String ColorToDecText(TColor color) {
  // This is the TColor number itself, so blue is in the high byte.
  return std::to_string(color);
}

double SrgbToLinear(uint8_t value) {
  // The table is filled once, on the first call.
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      t[size_t(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return table[value];
}

uint8_t LinearToSrgb(double linear) {
  // The negated test also sends NaN to 0.
  if (!(linear > 0.0)) return 0;
  if (linear >= 1.0) return 255;
  const double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
  // lround rounds halves away from zero.
  return uint8_t(std::clamp(std::lround(c * 255.0), 0L, 255L));
}
