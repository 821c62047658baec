/*
 * Turns palette files into lists of colours. It reads three kinds: swatch exchange binaries, GPL
 * text palettes, and any other text, which is scanned for CSS colour literals. ReadPalette picks
 * the reader from the file extension or from the first bytes or line. Before the text readers see
 * the bytes, they are decoded from UTF-8 or from UTF-16 with a byte order mark. The binary reader
 * walks length-prefixed big-endian blocks and converts each colour entry from RGB, grey, CMYK or
 * D50 Lab into an opaque TColor. Malformed input ends in EPaletteError, whose message names the
 * entry, block or line.
 */
#include "palette/sPaletteFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "colormodel/sColorUtils.h"

namespace {

// ---- conversions of swatch entries

uint8_t UnitToByte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// CIE Lab (D50 white) to sRGB: Lab to XYZ, the Bradford adaptation to D65,
// then linear sRGB, clipped per channel.
TColor LabD50ToColor(double l, double a, double b) {
  // Kappa and Epsilon are the CIE constants written as exact fractions; below Epsilon the Lab
  // curve is linear rather than cubic.
  constexpr double Kappa = 24389.0 / 27, Epsilon = 216.0 / 24389;
  // The D50 reference white as XYZ, derived from its chromaticity x=0.3457, y=0.3585 with Y fixed
  // at 1.
  constexpr std::array<double, 3> White = {0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585};
  // Example: L=50 with a=b=0 gives fx=fy=fz=66/116, about 0.569, whose cube is about 0.184, a mid
  // grey of the white point.
  const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  auto inverse = [](double f) { return f * f * f > Epsilon ? f * f * f : (116 * f - 16) / Kappa; };
  // Y tests L against Kappa*Epsilon, which is exactly 8, instead of testing the cube of fy; the
  // two tests agree at that boundary.
  const std::array<double, 3> xyz50 = {inverse(fx) * White[0],
                                       (l > Kappa * Epsilon ? fy * fy * fy : l / Kappa) * White[1],
                                       inverse(fz) * White[2]};
  static constexpr double Bradford[3][3] = {{0.955473421488075, -0.02309845494876471, 0.06325924320057072},
                                            {-0.0283697093338637, 1.0099953980813041, 0.021041441191917323},
                                            {0.012314014864481998, -0.020507649298898964, 1.330365926242124}};
  static constexpr double ToSrgb[3][3] = {{3.2409699419045226, -1.537383177570094, -0.4986107602930034},
                                          {-0.9692436362808796, 1.8759675015077202, 0.04155505740717559},
                                          {0.05563007969699366, -0.20397695888897652, 1.0569715142428786}};
  // Both products accumulate from zero, row by row: xyz65 = Bradford * xyz50, then rgb = ToSrgb *
  // xyz65, giving linear values that may lie outside 0..1.
  std::array<double, 3> xyz65{}, rgb{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) xyz65[size_t(r)] += Bradford[r][c] * xyz50[size_t(c)];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rgb[size_t(r)] += ToSrgb[r][c] * xyz65[size_t(c)];
  return RGBColor(LinearToSrgb(rgb[0]), LinearToSrgb(rgb[1]), LinearToSrgb(rgb[2]));
}

// ---- swatch exchange files: big-endian numbers, read only where checked

uint16_t U16At(std::string_view b, size_t at) { return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }
// Two big-endian halves; every caller checks that all four bytes lie inside the view before
// calling.
uint32_t U32At(std::string_view b, size_t at) { return uint32_t(U16At(b, at)) << 16 | U16At(b, at + 2); }
// Reinterprets the big-endian bits as an IEEE float through memcpy, which avoids reading a
// uint32_t through a float pointer.
float F32At(std::string_view b, size_t at) {
  const uint32_t bits = U32At(b, at);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

// A model name for a message: printable characters only.
String Printable(std::string_view s) {
  // Works on a copy, so the four model bytes can have control and non-ASCII bytes replaced by '?'
  // before they go into an error message.
  String out(s);
  for (char& c : out)
    if (uint8_t(c) < 0x20 || uint8_t(c) > 0x7E) c = '?';
  return out;
}

// Parses one colour block: a 16-bit count of UTF-16 name units (terminator included), those units,
// a four-byte model tag, then 1, 3 or 4 big-endian floats. number is the colour's 1-based ordinal
// and is used only in messages. Each read is checked against the block size before it happens, so
// a short block or a wrong count throws instead of reading past the block.
TPaletteColor ReadAseEntry(std::string_view block, uint32_t number) {
  if (block.size() < 2) throw EPaletteError(Format("damaged: colour entry %u is too short", number));
  const size_t nameUnits = U16At(block, 0);
  // nameUnits is at most 65535, so 2 + 2 * nameUnits cannot overflow.
  if (2 + 2 * nameUnits > block.size())
    throw EPaletteError(Format("damaged: the name of colour entry %u runs past its block", number));
  std::u16string name;
  for (size_t i = 0; i < nameUnits; ++i) {
    const char16_t u = char16_t(U16At(block, 2 + 2 * i));
    // The name stops at its first zero unit, dropping the terminator and anything after it; the
    // offset below still skips all nameUnits units.
    if (u == 0) break;
    name += u;
  }
  const size_t at = 2 + 2 * nameUnits;
  if (at + 4 > block.size()) throw EPaletteError(Format("damaged: colour entry %u has no colour model", number));
  const std::string_view model = block.substr(at, 4);
  // The tag sets how many floats follow: 3 for RGB and Lab, 4 for CMYK, 1 for Gray; 0 marks an
  // unknown tag.
  const size_t count = model == "RGB " || model == "LAB " ? 3 : model == "CMYK" ? 4 : model == "Gray" ? 1 : 0;
  if (count == 0)
    throw EPaletteError(
        Format("colour entry %u has the unknown colour model \"%s\"", number, Printable(model).c_str()));
  if (at + 4 + 4 * count > block.size())
    throw EPaletteError(Format("damaged: the values of colour entry %u run past its block", number));
  double v[4] = {};
  for (size_t i = 0; i < count; ++i) {
    v[i] = F32At(block, at + 4 + 4 * i);
    // Only finite values reach the conversions below, so a NaN or infinity never reaches clamp or
    // lround.
    if (!std::isfinite(v[i])) throw EPaletteError(Format("damaged: colour entry %u holds a value that is not a number", number));
  }
  TColor color;
  if (model == "RGB ") {
    color = RGBColor(UnitToByte(v[0]), UnitToByte(v[1]), UnitToByte(v[2]));
  } else if (model == "Gray") {
    const uint8_t g = UnitToByte(v[0]);
    color = RGBColor(g, g, g);
  } else if (model == "CMYK") {
    // Each channel is (1 - ink) * (1 - black). Example: C=0, M=0.5, Y=1, K=0.2 gives k=0.8 and the
    // bytes 204, 102, 0.
    const double k = 1 - std::clamp(v[3], 0.0, 1.0);
    color = RGBColor(UnitToByte((1 - v[0]) * k), UnitToByte((1 - v[1]) * k), UnitToByte((1 - v[2]) * k));
  } else {
    // L is stored as 0..1; a writer that stored percentages is read as such.
    const double l = v[0] > 1 ? v[0] : v[0] * 100;
    // Example: a stored 0.5 becomes L=50, a stored 50 stays 50, and a stored 1 means L=100; a and
    // b are passed on unscaled.
    color = LabD50ToColor(std::clamp(l, 0.0, 100.0), v[1], v[2]);
  }
  // Every entry comes back fully opaque, with its name converted from UTF-16 to UTF-8.
  return {Utf16ToUtf8(name), {color, 255}};
}

// ---- text

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Bytes of 0x80 and above count as identifier characters, so multi-byte UTF-8 inside a word never
// splits it.
bool IsIdentChar(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || uint8_t(c) >= 0x80; }
// A word cannot start with a digit, so the "px" in "3px" is not a word start either, because it
// follows an identifier character.
bool IsIdentStart(char c) { return IsIdentChar(c) && !(c >= '0' && c <= '9'); }

// Only these function names are handed to CssTextToColor; any other name followed by '(' is
// stepped over as a plain word.
bool IsColorFunction(const String& name) {
  static constexpr const char* Names[] = {"rgb", "rgba", "hsl", "hsla", "hwb", "oklab", "oklch"};
  return std::any_of(std::begin(Names), std::end(Names), [&](const char* n) { return name == n; });
}

// Binary search over CssNamedColors, so that table has to be sorted by Name in String's < order.
// The caller passes an already lower-cased word. The table's value goes through SwapRedBlue before
// it is returned as a TColor.
std::optional<TColor> NamedColor(const String& name) {
  const auto names = CssNamedColors();
  const auto it = std::lower_bound(names.begin(), names.end(), name,
                                   [](const TCssNamedColor& n, const String& key) { return n.Name < key; });
  if (it == names.end() || it->Name != name) return std::nullopt;
  return SwapRedBlue(it->Rgb);
}

// The closing parenthesis of a function whose "(" is at `open`, within one
// declaration and a sane length; npos when there is none.
size_t ClosingParen(std::string_view t, size_t open) {
  // depth counts nested parentheses from the one at open, so "rgb(calc(1) 2 3)" closes at the
  // outer ')'. A ';', '{' or '}' first, or 512 bytes with no close, gives npos.
  int depth = 0;
  for (size_t i = open; i < t.size() && i < open + 512; ++i) {
    if (t[i] == '(') ++depth;
    else if (t[i] == ';' || t[i] == '{' || t[i] == '}') break;
    else if (t[i] == ')' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// UTF-8 (its byte order mark dropped), or UTF-16 with a byte order mark.
String DecodeText(std::string_view bytes) {
  // A UTF-8 byte order mark is only stripped; text with no mark at all is taken as UTF-8
  // unchanged.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return String(bytes.substr(3));
  const bool le = bytes.substr(0, 2) == "\xFF\xFE", be = bytes.substr(0, 2) == "\xFE\xFF";
  if (!le && !be) return String(bytes);
  std::u16string units;
  // Units are paired starting after the two-byte mark; an odd trailing byte is dropped.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const uint8_t a = uint8_t(bytes[i]), b = uint8_t(bytes[i + 1]);
    units += char16_t(le ? (b << 8 | a) : (a << 8 | b));
  }
  return Utf16ToUtf8(units);
}

// Everything up to the first newline, or the whole text when there is none, trimmed; it is used to
// recognise the GPL header line.
String FirstLine(std::string_view text) { return Trim(text.substr(0, text.find('\n'))); }

}  // namespace

// Reads a swatch exchange file. It has a 12-byte header: "ASEF", a 16-bit major and minor version,
// and a 32-bit block count. That many blocks follow, each a 16-bit type, a 32-bit length and the
// payload. Only blocks of type 0x0001 become colours; all other blocks are skipped by their
// length.
std::vector<TPaletteColor> ReadAse(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "ASEF")
    throw EPaletteError("not an Adobe Swatch Exchange file: it does not start with \"ASEF\" and a version");
  if (U16At(bytes, 4) != 1)
    throw EPaletteError(Format("swatch exchange version %u.%u is not supported", U16At(bytes, 4), U16At(bytes, 6)));
  const uint32_t count = U32At(bytes, 8);
  // Every block has at least its type and length: six bytes.
  const size_t room = (bytes.size() - 12) / 6;
  if (count > room)
    throw EPaletteError(Format("damaged: it claims %u blocks but has room for at most %u", count, unsigned(room)));
  std::vector<TPaletteColor> colors;
  size_t pos = 12;
  uint32_t entries = 0;
  for (uint32_t i = 1; i <= count; ++i) {
    // Both checks subtract from the size instead of adding to pos, so nothing wraps; pos never
    // passes bytes.size(), because each length was checked before pos advanced by it.
    if (bytes.size() - pos < 6) throw EPaletteError(Format("damaged: block %u of %u is cut off", i, count));
    const uint16_t type = U16At(bytes, pos);
    const uint32_t length = U32At(bytes, pos + 2);
    pos += 6;
    if (length > bytes.size() - pos)
      throw EPaletteError(
          Format("damaged: block %u claims %u bytes but only %u remain", i, length, unsigned(bytes.size() - pos)));
    // Group starts (0xC001) and ends (0xC002) only name the entries between them.
    if (type == 0x0001) colors.push_back(ReadAseEntry(bytes.substr(pos, length), ++entries));
    pos += length;
  }
  return colors;
}

// Reads a GPL text palette. After the header line, every line must be one of these: blank, a '#'
// comment, a Name: or Columns: line, or three whole numbers 0..255. The numbers are separated by
// spaces or tabs, and the rest of the line is the colour's name. line starts at 2 so that messages
// match the file's own line numbers.
std::vector<TPaletteColor> ReadGpl(std::string_view text) {
  // The reader also accepts raw text with a UTF-8 byte order mark, which would otherwise stop
  // FirstLine from matching the header.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (FirstLine(text) != "GIMP Palette")
    throw EPaletteError("not a GIMP palette: the first line is not \"GIMP Palette\"");
  std::vector<TPaletteColor> colors;
  size_t start = text.find('\n');
  for (int line = 2; start != std::string_view::npos; ++line) {
    const size_t end = text.find('\n', start + 1);
    // start is the newline before the current line; a final line with no newline runs to the end
    // of the text through the npos length.
    const String t = Trim(text.substr(start + 1, end == std::string_view::npos ? end : end - start - 1));
    start = end;
    if (t.empty() || t[0] == '#' || t.rfind("Name:", 0) == 0 || t.rfind("Columns:", 0) == 0) continue;
    // Three whole numbers 0..255, then the name.
    int rgb[3];
    size_t at = 0;
    bool ok = true;
    for (int& v : rgb) {
      while (at < t.size() && (t[at] == ' ' || t[at] == '\t')) ++at;
      const size_t digits = at;
      v = 0;
      while (at < t.size() && t[at] >= '0' && t[at] <= '9' && v <= 255) v = v * 10 + (t[at++] - '0');
      // Each number needs at least one digit, must be at most 255, and must end at a space, a tab
      // or the end of the line, so "12a" fails; a line of only three numbers gets an empty name.
      ok = ok && at > digits && v <= 255 && (at == t.size() || t[at] == ' ' || t[at] == '\t');
    }
    if (!ok) {
      // Lines longer than 40 characters are cut in the message.
      const String shown = t.size() > 40 ? t.substr(0, 40) + "..." : t;
      throw EPaletteError(Format("damaged: line %d is not a colour: \"%s\"", line, shown.c_str()));
    }
    colors.push_back({Trim(t.substr(at)), {RGBColor(uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])), 255}});
  }
  return colors;
}

// Scans any text for CSS colour literals: hex codes, the functions listed in IsColorFunction, and
// named colours inside declaration values. It walks byte by byte, skipping comments and url(...)
// links. It tracks strings and whether it has passed the ':' of the current declaration, so
// selectors and property names are not taken for colours. Colours come back in the order found,
// duplicates included.
std::vector<TColor> ScanCssColors(std::string_view t) {
  std::vector<TColor> colors;
  bool inValue = false;  // after a ":" of the same declaration
  char quote = 0;
  size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    // Comments are skipped only outside strings; an unclosed comment ends the scan.
    if (!quote && c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
      const size_t end = t.find("*/", i + 2);
      i = end == std::string_view::npos ? t.size() : end + 2;
      continue;
    }
    // A '#' or a word counts only when the byte before it is not an identifier character, so
    // "a#fff" and the "red" in "xred" yield nothing.
    const bool wordStart = i == 0 || !IsIdentChar(t[i - 1]);
    if (c == '#') {
      size_t j = i + 1;
      while (j < t.size() && HexDigitValue(t[j]) >= 0) ++j;
      const size_t digits = j - i - 1;
      const bool whole = wordStart && (j == t.size() || !IsIdentChar(t[j]));
      // "#fade {" is an id selector.
      const size_t next = t.find_first_not_of(" \t\r\n", j);
      const bool selector = next != std::string_view::npos && t[next] == '{';
      // Only 3, 4, 6 or 8 hex digits that end the word can be a colour: "#abcd" is taken, "#abcde"
      // and "#fffg" are not, and "#fade {" is dropped as a selector.
      if (whole && !selector && (digits == 3 || digits == 4 || digits == 6 || digits == 8))
        if (auto color = CssTextToColor(t.substr(i, j - i))) colors.push_back(*color);
      i = std::max(j, i + 1);
      continue;
    }
    if (IsIdentStart(c) && wordStart) {
      size_t j = i;
      while (j < t.size() && IsIdentChar(t[j])) ++j;
      const String word = LowerCase(t.substr(i, j - i));
      const char before = i > 0 ? t[i - 1] : ' ';
      if (j < t.size() && t[j] == '(' && word == "url") {
        // A link, not a colour: "url(#abc)" names an element.
        const size_t close = t.find(')', j);
        i = close == std::string_view::npos ? t.size() : close + 1;
        continue;
      }
      if (j < t.size() && t[j] == '(') {
        // A colour function is taken whole, up to its matching ')'. If CssTextToColor rejects it,
        // scanning resumes right after the name, so the function's arguments are still scanned.
        const size_t close = IsColorFunction(word) ? ClosingParen(t, j) : std::string_view::npos;
        if (close != std::string_view::npos) {
          if (auto color = CssTextToColor(t.substr(i, close + 1 - i))) {
            colors.push_back(*color);
            i = close + 1;
            continue;
          }
        }
      } else if (inValue && !quote && before != '.' && before != '$' && before != '@' && before != '%') {
        if (auto color = NamedColor(word)) colors.push_back(*color);
      }
      i = j;
      continue;
    }
    // A string ends at its own quote or at a newline. A ':' inside a string starts no value;
    // outside strings, ';', '{' or '}' ends one.
    if (quote) {
      if (c == quote || c == '\n') quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ':') {
      inValue = true;
    } else if (c == ';' || c == '{' || c == '}') {
      inValue = false;
    }
    ++i;
  }
  return colors;
}

// An .ase name or a leading "ASEF" goes to the binary reader even if the other test disagrees.
// Then .gpl or the GPL header line selects the GPL reader. Any other text is scanned for CSS
// colours, which get empty names and alpha 255.
std::vector<TPaletteColor> ReadPalette(std::string_view fileName, std::string_view bytes) {
  const String ext = LowerCase(ExtractFileExt(fileName));
  if (ext == ".ase" || bytes.substr(0, 4) == "ASEF") return ReadAse(bytes);
  const String text = DecodeText(bytes);
  if (ext == ".gpl" || FirstLine(text) == "GIMP Palette") return ReadGpl(text);
  std::vector<TPaletteColor> colors;
  for (TColor c : ScanCssColors(text)) colors.push_back({String(), {c, 255}});
  return colors;
}
