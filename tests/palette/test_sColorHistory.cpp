// The kept colours: the history's order and limit, and the texts the
// history and the custom colours are stored as.
#include <gtest/gtest.h>

#include "colormodel/sColorGrid.h"
#include "palette/sColorHistory.h"

namespace {

constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr TCssColor Opaque(TColor c) { return {c, 255}; }

TEST(StoredColors, ListReadsCodesSkipsTheRestAndStopsAtTheLimit) {
  const TCssColor red = Opaque(Rgb(255, 0, 0)), teal = Opaque(Rgb(0, 0x80, 0x80));
  const TCssColor glass = {Rgb(0x11, 0x22, 0x33), 0x80};
  struct Case {
    const char* Text;
    size_t Limit;
    std::vector<TCssColor> Colors;
  } cases[] = {
      {"#FF0000,#008080", 50, {red, teal}},
      {" #ff0000 , #008080 ", 50, {red, teal}},                // any case, blanks around
      {"#11223380,#FF0000", 50, {glass, red}},                 // alpha kept
      {"#FF0000,#FF0000,#008080", 50, {red, teal}},             // a repeat is dropped
      {"#FF0000,red,#F00,#12345G,,FF0000,#008080", 50, {red, teal}},  // not stored codes
      {"#FF0000,#008080,#000000", 2, {red, teal}},              // cut at the limit
      {"#FF0000", 0, {}},
      {"", 50, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadColorList(c.Text, c.Limit), c.Colors) << c.Text;
  const TCssColor written[] = {red, glass, teal};
  EXPECT_EQ(WriteColorList(written), "#FF0000,#11223380,#008080");
}

TEST(StoredColors, HistorySizeSetting) {
  const std::pair<int, int> cases[] = {{50, 50}, {0, 0}, {3, 3}, {-1, DefaultHistorySize}, {1 << 30, MaxHistorySize}};
  for (auto [value, size] : cases) EXPECT_EQ(ValidHistorySize(value), size) << value;
}

TEST(ColorHistory, APickGoesFirstOnceAndTheOldestDropPastTheLimit) {
  TColorHistory history(3);
  const TCssColor a = Opaque(1), b = Opaque(2), c = Opaque(3), d = Opaque(4);
  EXPECT_TRUE(history.Add(a));
  EXPECT_TRUE(history.Add(b));
  EXPECT_TRUE(history.Add(c));
  EXPECT_FALSE(history.Add(c)) << "first already: nothing to write";
  EXPECT_TRUE(history.Add(a));
  EXPECT_EQ(history.Colors(), (std::vector<TCssColor>{a, c, b}));
  EXPECT_TRUE(history.Add(d));
  EXPECT_EQ(history.Colors(), (std::vector<TCssColor>{d, a, c}));
  EXPECT_TRUE(history.Add({1, 0x80}));  // the same colour translucent is another entry
  EXPECT_EQ(history.Stored(), "#01000080,#040000,#010000");
  EXPECT_TRUE(history.Clear());
  EXPECT_FALSE(history.Clear());

  TColorHistory off(0);
  EXPECT_FALSE(off.Add(a));
  EXPECT_TRUE(off.Empty());
  off.Load("#FF0000");
  EXPECT_TRUE(off.Empty());
}

TEST(StoredColors, CustomColorsAreSixteenSlotsWithEmptyOnes) {
  const String E = EmptyCustomWord;
  struct Case {
    const char* Text;
    std::vector<String> Words;  // the first ones; the rest are empty
  } cases[] = {
      {"#FF8000,,#00ff00", {"FF8000", E, "00FF00"}},
      {"#FF800080,junk,#FFF", {"FF8000", E, E}},  // alpha dropped, unreadable entries empty
      {"", {}},
      {"#010101,#020202,#030303,#040404,#050505,#060606,#070707,#080808,#090909,#0A0A0A,#0B0B0B,#0C0C0C,#0D0D0D,"
       "#0E0E0E,#0F0F0F,#101010,#111111",
       {"010101", "020202", "030303", "040404", "050505", "060606", "070707", "080808", "090909", "0A0A0A", "0B0B0B",
        "0C0C0C", "0D0D0D", "0E0E0E", "0F0F0F", "101010"}},  // the seventeenth is ignored
  };
  for (const Case& c : cases) {
    std::vector<String> expected = c.Words;
    expected.resize(size_t(CustomColorSlots), E);
    EXPECT_EQ(ReadCustomColors(c.Text), expected) << c.Text;
  }
  // Written back: white (the dialog's empty slot) and unreadable words are empty.
  const std::vector<String> words = {"FF8000", E, "junk", "00ff00"};
  EXPECT_EQ(WriteCustomColors(words), "#FF8000,,,#00FF00,,,,,,,,,,,,");
  EXPECT_EQ(CustomColorsOf(words), (std::vector<TCssColor>{Opaque(Rgb(255, 128, 0)), Opaque(Rgb(0, 255, 0))}));
}

}  // namespace
