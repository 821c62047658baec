// Palette files: each writer on one fixed palette, each reader on good and
// damaged files, the text scan on a style sheet, the custom-colour import.
#include <cmath>
#include <cstring>
#include <variant>

#include <gtest/gtest.h>

#include "colormodel/sColorGrid.h"
#include "palette/sPaletteFiles.h"

namespace {

// Packs the channels as 0x00BBGGRR, red in the low byte and blue in bits 16 to 23: Rgb(0x12, 0x34,
// 0x56) is 0x563412, which the writers print as #123456.
constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
// Alpha 255 is full opacity; the fourth colour below uses 0x80 to stand apart from its opaque
// form.
constexpr TCssColor Opaque(TColor c) { return {c, 255}; }

// red and aqua have CSS names; #123456 and the translucent colour do not.
std::vector<TPaletteColor> FixedPalette() {
  // The names come from NamePaletteColors; the expected texts below show red and aqua under their
  // CSS names and the other two as color-2 and color-4, numbered by their place from one.
  const TCssColor colors[] = {Opaque(Rgb(255, 0, 0)), Opaque(Rgb(0x12, 0x34, 0x56)), Opaque(Rgb(0, 255, 255)),
                              {Rgb(0x11, 0x22, 0x33), 0x80}};
  return NamePaletteColors(colors);
}

// ---- a strict reader for the one JSON shape the token writer emits:
// objects and strings, members kept in order.
struct TJson {
  // A string value fills Text and leaves Members empty; an object fills Members and leaves Text
  // empty, so "{}" and "" both give an empty TJson.
  String Text;
  // A vector rather than a map keeps the members in file order, which lets the token test check
  // "$type" before "$value".
  std::vector<std::pair<String, TJson>> Members;
};

class TJsonReader {
public:
  // Only a view is kept, so the text must outlive the reader; in the tests the temporary String
  // from WritePalette lives until the whole expression ending in Document() is done.
  explicit TJsonReader(std::string_view s) : S(s) {}
  // Parses exactly one value, then allows only blanks after it; anything else left over throws.
  TJson Document() {
    TJson v = Value();
    Blank();
    if (I != S.size()) throw std::runtime_error("text after the value");
    return v;
  }

private:
  // Skips spaces, tabs, carriage returns and line feeds, the only blanks the writer's layout is
  // expected to use.
  void Blank() {
    while (I < S.size() && std::strchr(" \t\r\n", S[I])) ++I;
  }
  bool Take(char c) {
    Blank();
    if (I < S.size() && S[I] == c) return ++I, true;
    return false;
  }
  // Strings run to the next quote with no escape handling; any backslash inside throws, so escaped
  // output is refused rather than misread.
  String Str() {
    if (!Take('"')) throw std::runtime_error("string expected at " + std::to_string(I));
    const size_t end = S.find('"', I);
    if (end == std::string_view::npos || S.substr(I, end - I).find('\\') != std::string_view::npos)
      throw std::runtime_error("unterminated or escaped string");
    String s(S.substr(I, end - I));
    I = end + 1;
    return s;
  }
  // Accepts only objects and strings: anything not starting with '{' must be a string, so numbers,
  // arrays, true, false and null all throw from Str.
  TJson Value() {
    TJson v;
    if (!Take('{')) return {Str(), {}};
    // An empty object "{}" returns at once with no members.
    if (Take('}')) return v;
    do {
      String name = Str();
      if (!Take(':')) throw std::runtime_error("':' expected");
      // Each member value is parsed recursively, so a token object nested in the document is read
      // the same way.
      v.Members.emplace_back(name, Value());
    } while (Take(','));
    // A missing closing brace, for example after a trailing comma, throws here.
    if (!Take('}')) throw std::runtime_error("'}' expected");
    return v;
  }
  std::string_view S;
  size_t I = 0;
};

TEST(PaletteWriters, TextFormatsAreExact) {
  const auto palette = FixedPalette();
  const std::pair<TPaletteFormat, const char*> cases[] = {
      {TPaletteFormat::Css,
       ":root {\n  --red: #ff0000;\n  --color-2: #123456;\n  --aqua: #00ffff;\n  --color-4: #11223380;\n}\n"},
      {TPaletteFormat::Scss, "$red: #ff0000;\n$color-2: #123456;\n$aqua: #00ffff;\n$color-4: #11223380;\n"},
      {TPaletteFormat::Gpl,
       "GIMP Palette\nName: Quarnel\nColumns: 8\n#\n255   0   0\tred\n 18  52  86\tcolor-2\n  0 255 255\taqua\n"
       " 17  34  51\tcolor-4\n"},
  };
  // The extension labels the failing format in the message; the texts must match byte for byte,
  // spacing and the final newline included.
  for (auto [format, text] : cases) EXPECT_EQ(WritePalette(format, palette), text) << PaletteFormatExtension(format);
}

TEST(PaletteWriters, DesignTokensParseBack) {
  const auto palette = FixedPalette();
  // The token writer's output has to parse as one object whose members are the colours in palette
  // order.
  const TJson doc = TJsonReader(WritePalette(TPaletteFormat::Json, palette)).Document();
  ASSERT_EQ(doc.Members.size(), palette.size());
  const char* values[] = {"#ff0000", "#123456", "#00ffff", "#11223380"};
  for (size_t i = 0; i < palette.size(); ++i) {
    const auto& [name, token] = doc.Members[i];
    EXPECT_EQ(name, palette[i].Name);
    ASSERT_EQ(token.Members.size(), 2u) << name;
    EXPECT_EQ(token.Members[0].first, "$type");
    EXPECT_EQ(token.Members[0].second.Text, "color");
    EXPECT_EQ(token.Members[1].first, "$value");
    EXPECT_EQ(token.Members[1].second.Text, values[i]);
  }
  // An empty palette must still give a well-formed, empty object.
  EXPECT_EQ(TJsonReader(WritePalette(TPaletteFormat::Json, {})).Document().Members.size(), 0u);
}

TEST(PaletteWriters, SwatchExchangeReadsBackAndHasTheFormatsBytes) {
  const auto palette = FixedPalette();
  const String bytes = WritePalette(TPaletteFormat::Ase, palette);
  std::vector<TPaletteColor> opaque = palette;
  // The reader gives the translucent colour back opaque, so the expected list sets its alpha to
  // 255 before comparing.
  opaque[3].Color.Alpha = 255;  // no alpha in swatch files
  EXPECT_EQ(ReadAse(bytes), opaque);
  // Header, then "red": a colour entry of 28 bytes, its name in four UTF-16
  // units with the terminator, model "RGB ", 1.0f 0.0f 0.0f, type normal.
  const uint8_t expected[] = {'A', 'S', 'E', 'F', 0, 1, 0, 0, 0, 0, 0, 4,                  //
                              0, 1, 0, 0, 0, 28, 0, 4, 0, 'r', 0, 'e', 0, 'd', 0, 0,         //
                              'R', 'G', 'B', ' ', 0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                              0, 2};
  // Stops the test before comparing if the output is shorter than the header and first block.
  ASSERT_GE(bytes.size(), sizeof expected);
  // Only the header and the first colour block are compared byte for byte; the remaining blocks
  // are checked through ReadAse above.
  EXPECT_EQ(bytes.substr(0, sizeof expected), String(reinterpret_cast<const char*>(expected), sizeof expected));
}

// ---- reading

// A swatch exchange file: header, then blocks as given.
struct TAse {
  // Blocks added so far; Bytes() without an argument writes it as the header's block count.
  uint32_t Count = 0;
  String Body;
  // The header's major version; set to 2 to check that the reader refuses it.
  uint16_t Major = 1;
  // Big-endian: high byte first. char(v) keeps the low byte, so 28 becomes 0x00 0x1C.
  static void U16(String& s, uint32_t v) { s += char(v >> 8), s += char(v); }
  // A 32-bit big-endian value as its high half, then its low half.
  static void U32(String& s, uint32_t v) { U16(s, v >> 16), U16(s, v & 0xFFFF); }
  // A block is a 16-bit type, a 32-bit payload length and the payload; each call also counts one
  // more block for the header.
  TAse& Block(uint16_t type, const String& payload) {
    ++Count;
    U16(Body, type);
    U32(Body, uint32_t(payload.size()));
    Body += payload;
    return *this;
  }
  // A colour entry: the name length in UTF-16 units counting the terminator ("Red" gives 4), each
  // byte of name as one unit, the terminator, the four-character model, each value as the
  // big-endian bits of a float, then the type word.
  static String Entry(const char* name, const char* model, std::initializer_list<float> values) {
    String p;
    U16(p, uint32_t(std::strlen(name) + 1));
    // The uint8_t cast keeps bytes above 0x7F from sign-extending into the unit.
    for (const char* c = name; *c; ++c) U16(p, uint8_t(*c));
    U16(p, 0);
    p += model;
    for (float v : values) {
      uint32_t bits;
      // memcpy takes the float's IEEE bits without breaking aliasing rules; 1.0f gives 0x3F800000,
      // as in the expected bytes above.
      std::memcpy(&bits, &v, 4);
      U32(p, bits);
    }
    // The same type word that the expected bytes above call normal.
    U16(p, 2);
    return p;
  }
  TAse& Color(const char* name, const char* model, std::initializer_list<float> values) {
    return Block(0x0001, Entry(name, model, values));
  }
  // Taking the count separately lets a test claim more blocks than the body holds.
  String Bytes(uint32_t count) const {
    String s = "ASEF";
    // Writes the version as Major.0, then the block count.
    U16(s, Major), U16(s, 0), U32(s, count);
    return s + Body;
  }
  String Bytes() const { return Bytes(Count); }
};

// Reads a file; the error's text when it throws.
std::variant<std::vector<TPaletteColor>, String> Read(const char* name, const String& bytes) {
  // Turns a refusal into its message, so one table can check both good files and the text of each
  // error.
  try {
    return ReadPalette(name, bytes);
  } catch (const EPaletteError& e) {
    return String(e.what());
  }
}

TEST(PaletteReaders, GoodFilesGiveTheirColours) {
  String group;
  // The payload of the group-start block 0xC001 that wraps the colours; with the closing 0xC002
  // block it must add no colours to the result.
  TAse::U16(group, 3), group += String("\0W\0e\0b\0\0", 8);
  // The expected list below traces each model: Gray 0.5 gives 128; CMYK 1,0,0,0 gives cyan; the
  // Lab values give red; out-of-range RGB is clamped, 2 to 255 and -1 to 0, while 0.2 gives 51.
  const String ase = TAse()
                         .Block(0xC001, group)
                         .Color("Red", "RGB ", {1, 0, 0})
                         .Color("Mid", "Gray", {0.5f})
                         .Color("Cyan", "CMYK", {1, 0, 0, 0})
                         .Color("Lab red", "LAB ", {0.5429f, 80.80f, 69.89f})
                         .Color("Over", "RGB ", {2, -1, 0.2f})
                         .Block(0xC002, "")
                         .Bytes();
  // A byte-order mark, CRLF line ends, the header lines, a comment and a blank line must all be
  // passed over; a colour line with no name gives an empty name.
  const String gpl = "\xEF\xBB\xBFGIMP Palette\r\nName: Mine\r\nColumns: 4\r\n# comment\r\n\r\n255 128   0\tOrange one\r\n"
                     "  0   0   0\r\n";
  struct Case {
    const char* Name;
    String Bytes;
    std::vector<TPaletteColor> Colors;
  } cases[] = {
      {"swatches.ase", ase,
       {{"Red", Opaque(Rgb(255, 0, 0))},
        {"Mid", Opaque(Rgb(128, 128, 128))},
        {"Cyan", Opaque(Rgb(0, 255, 255))},
        {"Lab red", Opaque(Rgb(255, 0, 0))},
        {"Over", Opaque(Rgb(255, 0, 51))}}},
      {"renamed.bin", TAse().Color("", "RGB ", {0, 0, 1}).Bytes(), {{"", Opaque(Rgb(0, 0, 255))}}},  // by signature
      {"mine.gpl", gpl, {{"Orange one", Opaque(Rgb(255, 128, 0))}, {"", Opaque(0)}}},
      {"mine.txt", "GIMP Palette\n1 2 3 x\n", {{"x", Opaque(Rgb(1, 2, 3))}}},  // by its first line
      {"empty.gpl", "GIMP Palette\n", {}},
      {"list.txt", "#FF0000\nrgb(0 0 255)\n", {{"", Opaque(Rgb(255, 0, 0))}, {"", Opaque(Rgb(0, 0, 255))}}},
      {"wide.txt", String("\xFF\xFE#\0a\0b\0c\0", 10), {{"", Opaque(Rgb(0xAA, 0xBB, 0xCC))}}},
  };
  // Each case is read through its file name, so the .bin and .txt cases exercise detection by
  // content instead.
  for (const Case& c : cases) {
    const auto result = Read(c.Name, c.Bytes);
    // gtest evaluates the streamed message only on failure, so std::get<String> is reached only
    // when the read really returned an error.
    ASSERT_TRUE(std::holds_alternative<std::vector<TPaletteColor>>(result)) << c.Name << ": " << std::get<String>(result);
    EXPECT_EQ(std::get<std::vector<TPaletteColor>>(result), c.Colors) << c.Name;
  }
}

TEST(PaletteReaders, DamagedFilesAreRefusedWithWhatIsWrong) {
  const String red = TAse().Color("Red", "RGB ", {1, 0, 0}).Bytes();
  String nameTooLong = red;
  // Byte 19 is the low byte of the entry's name length: 12 header bytes, 2 for the block type and
  // 4 for its length put the name length at bytes 18 and 19. Setting it to 0x40 claims 64 units in
  // a 28-byte block.
  nameTooLong[19] = char(0x40);  // the entry's name length: 64 units
  TAse v2;
  v2.Major = 2;
  struct Case {
    const char* Name;
    String Bytes;
    // A fragment that must appear somewhere in the error's text, not the whole message.
    const char* Error;
  } cases[] = {
      {"a.ase", "ASEF", "does not start with \"ASEF\""},
      {"a.ase", "GIMP Palette\n", "does not start with \"ASEF\""},
      {"a.ase", v2.Bytes(), "version 2.0 is not supported"},
      {"a.ase", TAse().Bytes(0x40000000), "claims 1073741824 blocks but has room for at most 0"},
      {"a.ase", red.substr(0, red.size() - 1), "block 1 claims 28 bytes but only 27 remain"},
      {"a.ase", TAse().Color("Red", "RGB ", {1, 0, 0}).Bytes(2), "block 2 of 2 is cut off"},
      {"a.ase", nameTooLong, "the name of colour entry 1 runs past its block"},
      {"a.ase", TAse().Color("X", "HSV\x01", {1, 0, 0}).Bytes(), "unknown colour model \"HSV?\""},
      {"a.ase", TAse().Block(1, TAse::Entry("X", "CMYK", {1, 0})).Bytes(), "values of colour entry 1 run past"},
      {"a.ase", TAse().Color("X", "RGB ", {NAN, 0, 0}).Bytes(), "not a number"},
      {"a.gpl", "255 0 0 red\n", "the first line is not \"GIMP Palette\""},
      {"a.gpl", "GIMP Palette\n# ok\n256 0 0 red\n", "line 3 is not a colour: \"256 0 0 red\""},
      {"a.gpl", "GIMP Palette\n12 34\n", "line 2 is not a colour"},
      {"a.gpl", "GIMP Palette\nfuchsia\n", "line 2 is not a colour"},
      {"a.gpl", "GIMP Palette\n1 2 3x\n", "line 2 is not a colour"},
  };
  for (const Case& c : cases) {
    const auto result = Read(c.Name, c.Bytes);
    // A file read as good here prints the error that was expected instead.
    ASSERT_TRUE(std::holds_alternative<String>(result)) << c.Error;
    EXPECT_NE(std::get<String>(result).find(c.Error), String::npos) << std::get<String>(result);
  }
}

TEST(PaletteReaders, StyleSheetGivesItsColoursInOrder) {
  const char* sheet = R"css(
/* Brand colours: #000000 and red here are only comments. */
:root {
  --brand: #3C3D3D;
  --brand-light: rgb(60 61 61 / 50%);
  --accent: hsl(30.1, 100%, 50%);
}
#header, .red, #bad { font-family: "Red Hat", serif; }
a:hover { color: RebeccaPurple; border: 1px solid tomato; }
.note::before { content: 'navy'; background: url(#abc) no-repeat; }
.gradient {
  background: linear-gradient(
    to right, oklch(73.19% 0.1858 52.98), #0f08 50%, white);
}
@media (max-width: 600px) { .x { color: $blue; outline-color: rgb(var(--c)); } }
)css";
  // In order: the hex variable, the rgb() whose 50% alpha is dropped, the hsl(), RebeccaPurple and
  // tomato by name, the oklch(), #0f08 without its alpha, and white. The comment, selectors,
  // quoted strings, url(), $blue and var() add nothing.
  const std::vector<TColor> expected = {Rgb(0x3C, 0x3D, 0x3D), Rgb(60, 61, 61),   Rgb(255, 128, 0),
                                        Rgb(0x66, 0x33, 0x99), Rgb(255, 99, 71),   Rgb(255, 128, 0),
                                        Rgb(0, 255, 0),        Rgb(255, 255, 255)};
  EXPECT_EQ(ScanCssColors(sheet), expected);
}

TEST(PaletteImport, FirstSixteenDistinctColoursBecomeTheCustomColours) {
  std::vector<TPaletteColor> colors;
  // Twenty opaque greys, from 010101 up to 141414.
  for (uint32_t i = 1; i <= 20; ++i) colors.push_back({"", Opaque(Rgb(i, i, i))});
  // Inserted second, the translucent grey has the same colour as the first entry, so it is not
  // counted as distinct.
  colors.insert(colors.begin() + 1, {"", {Rgb(1, 1, 1), 0x80}});  // the same colour translucent
  const TCustomImport many = CustomColorsFromPalette(colors);
  // 21 entries with one repeat give 20 distinct colours: the first 16 are imported and 4 are left
  // out, the last imported being grey 16, 0x10.
  EXPECT_EQ(many.Imported, 16);
  EXPECT_EQ(many.LeftOut, 4);
  EXPECT_EQ(many.Words.front(), "010101");
  EXPECT_EQ(many.Words.back(), "101010");

  const TPaletteColor two[] = {{"", Opaque(Rgb(255, 0, 0))}, {"", Opaque(Rgb(0, 0, 255))}};
  const TCustomImport few = CustomColorsFromPalette(two);
  EXPECT_EQ(few.Imported, 2);
  EXPECT_EQ(few.LeftOut, 0);
  std::vector<String> words = {"FF0000", "0000FF"};
  // Slots past the imported colours hold the empty word, sixteen in all.
  words.resize(16, EmptyCustomWord);
  EXPECT_EQ(few.Words, words);
}

TEST(PaletteExport, CustomColoursFirstThenTheHistoryEachOnce) {
  // The colours are red-channel values 1, 2 and 3; glassA is colour 1 at half alpha.
  const TCssColor a = Opaque(1), b = Opaque(2), c = Opaque(3), glassA = {1, 0x80};
  const TCssColor custom[] = {a, b}, history[] = {c, glassA, a, b};
  // The custom colours come first, then the history in its order; a and b repeat and are dropped,
  // while CSS keeps alpha, so glassA stays as its own entry.
  EXPECT_EQ(ColorsToExport(TPaletteFormat::Css, custom, history), (std::vector<TCssColor>{a, b, c, glassA}));
  // Without alpha the translucent colour is a repeat.
  EXPECT_EQ(ColorsToExport(TPaletteFormat::Gpl, custom, history), (std::vector<TCssColor>{a, b, c}));
  const std::pair<const char*, std::optional<TPaletteFormat>> names[] = {
      {"x.CSS", TPaletteFormat::Css}, {"c:\\a.b\\x.scss", TPaletteFormat::Scss}, {"x.json", TPaletteFormat::Json},
      {"x.gpl", TPaletteFormat::Gpl}, {"x.Ase", TPaletteFormat::Ase},           {"x.txt", std::nullopt},
      {"css", std::nullopt}};
  // Only the extension after the last dot counts, in any case, even with a dotted folder in the
  // path; ".txt" and a bare "css" with no dot give no format.
  for (auto [name, format] : names) EXPECT_EQ(PaletteFormatOfFile(name), format) << name;
}

}  // namespace
