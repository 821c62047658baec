/*
 * Writes palettes in five formats and prepares the colours for them. ColorsToExport merges custom
 * and history colours without duplicates. NamePaletteColors gives each colour a CSS name or a
 * "color-N" name. WritePalette renders the named list as CSS custom properties, SCSS variables, a
 * JSON token file, a GPL text palette or a swatch exchange binary. CustomColorsFromPalette goes
 * the other way, fitting an imported palette into the fixed custom colour slots.
 */
#include "palette/sPaletteFiles.h"

#include <algorithm>
#include <cstring>

#include "colormodel/sColorGrid.h"
#include "colormodel/sColorUtils.h"
#include "palette/sColorHistory.h"

namespace {

String LowerHex(TCssColor c) { return LowerCase(CssHexCode(c)); }

// Appends big-endian, the byte order the readers' U16At, U32At and F32At expect.
void PutU16(String& out, uint16_t v) {
  out += char(v >> 8);
  out += char(v & 0xFF);
}

void PutU32(String& out, uint32_t v) {
  PutU16(out, uint16_t(v >> 16));
  PutU16(out, uint16_t(v));
}

void PutF32(String& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutU32(out, bits);
}

// Version 1.0, one normal RGB entry per colour, no groups.
String WriteAse(std::span<const TPaletteColor> colors) {
  // Header: "ASEF", version 1.0, and a block count equal to the number of colours, since no group
  // blocks are written.
  String out = "ASEF";
  PutU16(out, 1);
  PutU16(out, 0);
  PutU32(out, uint32_t(colors.size()));
  for (const TPaletteColor& c : colors) {
    std::u16string name = Utf8ToUtf16(c.Name);
    name.resize(std::min<size_t>(name.size(), 0xFFFE));  // the length is 16 bits, terminator included
    const uint32_t nameUnits = uint32_t(name.size() + 1);  // with its terminator
    PutU16(out, 0x0001);
    // Block length = name count (2) + name units with terminator (2 each) + model tag (4) + three
    // floats (12) + colour type (2); for the name "red" that is 2 + 8 + 4 + 12 + 2 = 28.
    PutU32(out, 2 + 2 * nameUnits + 4 + 3 * 4 + 2);
    PutU16(out, uint16_t(nameUnits));
    for (char16_t u : name) PutU16(out, uint16_t(u));
    PutU16(out, 0);
    out += "RGB ";
    PutF32(out, GetRValue(c.Color.Color) / 255.0f);
    PutF32(out, GetGValue(c.Color.Color) / 255.0f);
    PutF32(out, GetBValue(c.Color.Color) / 255.0f);
    // The trailing colour type is covered by the block length; ReadAseEntry never reads these two
    // bytes.
    PutU16(out, 2);
  }
  return out;
}

}  // namespace

// A value not listed in the switch yields an empty extension.
const char* PaletteFormatExtension(TPaletteFormat format) {
  switch (format) {
    case TPaletteFormat::Css: return ".css";
    case TPaletteFormat::Scss: return ".scss";
    case TPaletteFormat::Json: return ".json";
    case TPaletteFormat::Gpl: return ".gpl";
    case TPaletteFormat::Ase: return ".ase";
  }
  return "";
}

// Compares the lower-cased extension with each format in PaletteFormats; a name with no known
// extension gives nullopt.
std::optional<TPaletteFormat> PaletteFormatOfFile(std::string_view fileName) {
  const String ext = LowerCase(ExtractFileExt(fileName));
  for (TPaletteFormat f : PaletteFormats)
    if (ext == PaletteFormatExtension(f)) return f;
  return std::nullopt;
}

std::vector<TCssColor> ColorsToExport(TPaletteFormat format, std::span<const TCssColor> custom,
                                      std::span<const TCssColor> history) {
  // Only CSS, SCSS and JSON keep alpha. For GPL and ASE, alpha is forced to 255 before the
  // duplicate test, so colours that differ only in alpha merge into one.
  const bool alpha = format == TPaletteFormat::Css || format == TPaletteFormat::Scss || format == TPaletteFormat::Json;
  std::vector<TCssColor> colors;
  for (std::span<const TCssColor> list : {custom, history})
    for (TCssColor c : list) {
      if (!alpha) c.Alpha = 255;
      // The linear search keeps first-seen order, custom colours before history, at a cost that
      // grows with the square of the count.
      if (std::find(colors.begin(), colors.end(), c) == colors.end()) colors.push_back(c);
    }
  return colors;
}

std::vector<TPaletteColor> NamePaletteColors(std::span<const TCssColor> colors) {
  std::vector<TPaletteColor> named;
  for (const TCssColor& c : colors) {
    // Translucent colours, and colours whose CSS name form is a hex code, get "color-N", where N
    // is the 1-based position in the list; a half-transparent third colour becomes "color-3".
    String name = c.Alpha == 255 ? ColorToCss(c.Color, TCssFormat::Name) : String();
    if (name.empty() || name[0] == '#') name = "color-" + IntToStr(int64_t(named.size() + 1));
    named.push_back({name, c});
  }
  return named;
}

String WritePalette(TPaletteFormat format, std::span<const TPaletteColor> colors) {
  String out;
  switch (format) {
    case TPaletteFormat::Css:
      out = ":root {\n";
      for (const TPaletteColor& c : colors) out += "  --" + c.Name + ": " + LowerHex(c.Color) + ";\n";
      out += "}\n";
      break;
    case TPaletteFormat::Scss:
      for (const TPaletteColor& c : colors) out += "$" + c.Name + ": " + LowerHex(c.Color) + ";\n";
      break;
    case TPaletteFormat::Json:
      // Names are CSS names or "color-N": nothing in them needs escaping.
      out = "{\n";
      for (size_t i = 0; i < colors.size(); ++i)
        out += "  \"" + colors[i].Name + "\": { \"$type\": \"color\", \"$value\": \"" + LowerHex(colors[i].Color) +
               "\" }" + (i + 1 < colors.size() ? ",\n" : "\n");
      out += "}\n";
      break;
    case TPaletteFormat::Gpl:
      // Header, a name line, a column count for the grid, and an empty comment line; ReadGpl skips
      // all but the header line.
      out = "GIMP Palette\nName: Quarnel\nColumns: 8\n#\n";
      for (const TPaletteColor& c : colors) {
        String name = c.Name;  // one line each
        // Control characters, tabs and newlines included, become spaces so a name cannot break the
        // one-colour-per-line layout ReadGpl expects.
        std::replace_if(name.begin(), name.end(), [](char ch) { return uint8_t(ch) < 0x20; }, ' ');
        // The three channels are right-aligned in width-3 columns, with a tab before the name.
        out += Format("%3d %3d %3d\t", GetRValue(c.Color.Color), GetGValue(c.Color.Color), GetBValue(c.Color.Color)) +
               name + "\n";
      }
      break;
    case TPaletteFormat::Ase:
      out = WriteAse(colors);
      break;
  }
  return out;
}

// Collects the distinct RGB values in palette order and fills the custom slots with their HTML
// codes. Colours that do not fit are counted in LeftOut. The resize pads Words with
// EmptyCustomWord to exactly CustomColorSlots entries.
TCustomImport CustomColorsFromPalette(std::span<const TPaletteColor> colors) {
  TCustomImport result;
  std::vector<TColor> distinct;
  for (const TPaletteColor& c : colors) {
    // Masking keeps the low three bytes, so entries that differ only in the top byte count once.
    const TColor rgb = c.Color.Color & 0xFFFFFF;
    if (std::find(distinct.begin(), distinct.end(), rgb) == distinct.end()) distinct.push_back(rgb);
  }
  for (TColor c : distinct) {
    if (result.Words.size() < size_t(CustomColorSlots)) {
      result.Words.push_back(ColorToHtmlCode(c));
      ++result.Imported;
    } else {
      ++result.LeftOut;
    }
  }
  result.Words.resize(size_t(CustomColorSlots), EmptyCustomWord);
  return result;
}
