#pragma once
// Palette files in and out: style sheets, design tokens, GIMP palettes and
// Adobe Swatch Exchange files written from the program's colours, and the
// colours read back from palettes and from any text. Portable: bytes in,
// bytes out; the caller reads and writes the files.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "colordialog/sCssColor.h"

// A palette file that cannot be read; the message says what is wrong.
QN_DECLARE_EXCEPTION(EPaletteError, Exception);

struct TPaletteColor {
  String Name;
  TCssColor Color;
  bool operator==(const TPaletteColor&) const = default;
};

// Longer files are refused before they are read.
inline constexpr size_t MaxPaletteFileSize = 16u << 20;

// ---- writing

enum class TPaletteFormat { Css, Scss, Json, Gpl, Ase };
inline constexpr TPaletteFormat PaletteFormats[] = {TPaletteFormat::Css, TPaletteFormat::Scss, TPaletteFormat::Json,
                                                    TPaletteFormat::Gpl, TPaletteFormat::Ase};
// ".css", ".scss", ".json", ".gpl", ".ase".
const char* PaletteFormatExtension(TPaletteFormat format);
// The format a file name's extension names (any case); nothing for another.
std::optional<TPaletteFormat> PaletteFormatOfFile(std::string_view fileName);

// The colours an export in that format writes: the custom colours in slot
// order, then the history, each colour once; made opaque first for a format
// without alpha, so that it holds no two entries alike.
std::vector<TCssColor> ColorsToExport(TPaletteFormat format, std::span<const TCssColor> custom,
                                      std::span<const TCssColor> history);
// Each colour named by its CSS name where one matches exactly (the first
// alphabetically), else "color-N", N its place in the list from 1.
std::vector<TPaletteColor> NamePaletteColors(std::span<const TCssColor> colors);

// The file's bytes. Style sheets and tokens take lower-case hex codes with
// alpha on translucent colours; GIMP and swatch files have no alpha. Lines
// end in LF.
String WritePalette(TPaletteFormat format, std::span<const TPaletteColor> colors);

// ---- reading

// The colours of a file: a swatch exchange file (by its signature or an
// .ase name), a GIMP palette (by its first line or a .gpl name), else every
// CSS colour of the text (ScanCssColors; UTF-8, or UTF-16 with its byte
// order mark). EPaletteError for a damaged swatch file or palette.
std::vector<TPaletteColor> ReadPalette(std::string_view fileName, std::string_view bytes);
// RGB entries as they are, Gray and CMYK converted, Lab through the D50
// white; groups are skipped. Every length and count is checked against the
// bytes that are there before it is used.
std::vector<TPaletteColor> ReadAse(std::string_view bytes);
std::vector<TPaletteColor> ReadGpl(std::string_view text);
// The CSS colours of a text in the order they appear, as the edit box reads
// them: hex codes with "#", the colour functions, and named colours written
// as a declaration's value (not in a selector, a string or a comment).
std::vector<TColor> ScanCssColors(std::string_view text);

// ---- importing into the custom colours

struct TCustomImport {
  std::vector<String> Words;  // sixteen words as the dialog holds them
  int Imported = 0;           // distinct colours placed
  int LeftOut = 0;            // distinct colours past the sixteenth
};
// The first sixteen distinct colours (alpha dropped) in slot order, the
// other slots empty.
TCustomImport CustomColorsFromPalette(std::span<const TPaletteColor> colors);
