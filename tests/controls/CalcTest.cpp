#include "controls/sCalcUnit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Feeds keys one by one ("\b" backspace, "\r" Enter, "\x1b" Esc) and returns
// the effects of the last one.
unsigned Type(TacCalcLogic& c, const char* keys) {
  unsigned effects = ceNone;
  for (const char* k = keys; *k; ++k) effects = c.CalcKey(char32_t(static_cast<unsigned char>(*k)));
  return effects;
}

TEST(CalcKey, KeyTableAndOperatorRules) {
  using S = TsCalcState;
  struct {
    const char* start;  // what the edit hands over ("" for a fresh calculator)
    const char* keys;
    const char* text;
    S status;
    unsigned effects;   // of the last key
  } cases[] = {
      {"", "2+3=", "5", S::csFirst, ceCommit},
      {"60", "+4=", "64", S::csFirst, ceCommit},
      {"", "10+50%", "15", S::csFirst, ceNone},
      {"", "200*10%", "20", S::csFirst, ceNone},
      {"", "50/10%", "500", S::csFirst, ceNone},
      {"", "10-50%", "5", S::csFirst, ceNone},
      {"", "7-9=", "-2", S::csFirst, ceCommit},
      {"", "1/3=", "0.333333333333333", S::csFirst, ceCommit},
      {"", "0.1+0.2=", "0.3", S::csFirst, ceCommit},
      {"", "2+3\r", "5", S::csFirst, ceNone},     // first Enter evaluates, stays open
      {"", "2+3\r\r", "5", S::csFirst, ceCommit}, // second Enter hands the result over
      {"", "\r", "0", S::csFirst, ceCommit},
      {"", "2*3*4=", "24", S::csFirst, ceCommit}, // a chain
      {"", "5==", "5", S::csFirst, ceCommit},
      // digits, separator, backspace, sign
      {"", "0007", "7", S::csValid, ceNone},
      {"", "1.5.2", "1.52", S::csValid, ceNone},
      {"", ".5", "0.5", S::csValid, ceNone},
      {"", ",5", "0.5", S::csValid, ceNone},
      {"", "123\b", "12", S::csValid, ceNone},
      {"", "1\b", "0", S::csValid, ceNone},
      {"", "5_", "-5", S::csValid, ceNone},
      {"", "5_\b", "0", S::csValid, ceNone},
      {"", "12_\b", "-1", S::csValid, ceNone},
      {"", "1234567890123456", "1234567890123456", S::csValid, ceNone},
      {"", "12345678901234567", "1234567890123456", S::csValid, ceNone},  // 16 digits at most
      {"", "123456789012345_6", "-1234567890123456", S::csValid, ceNone}, // a minus does not count
      {"", "1.34567890123456", "1.34567890123456", S::csValid, ceNone},
      {"", "1.345678901234567", "1.34567890123456", S::csValid, ceNone},  // the separator counts
      // square root, reciprocal, clear, Esc
      {"", "16q", "4", S::csFirst, ceNone},
      {"", "4rr", "4", S::csFirst, ceNone},
      {"", "8r", "0.125", S::csFirst, ceNone},
      {"", "12c", "0", S::csFirst, ceNone},
      {"", "12\x1b", "0", S::csFirst, ceNone},
      {"", "12\x1b\x1b", "0", S::csFirst, ceClose},
      // errors: only "C" leaves them
      {"", "9/0=", "Error", S::csError, ceNone},
      {"", "9/0=5+\x1b\r", "Error", S::csError, ceNone},
      {"", "9/0=c", "0", S::csFirst, ceNone},
      {"", "9/0=C7", "7", S::csValid, ceNone},
      {"", "4_q", "Error", S::csError, ceNone},
      {"", "r", "Error", S::csError, ceNone},
      // Ctrl+C, Ctrl+V
      {"", "5\x03", "5", S::csValid, ceCopy},
      {"", "5\x16", "5", S::csValid, cePaste},
  };
  for (auto c : cases) {
    TacCalcLogic calc;
    calc.HasEditor = true;
    if (*c.start) calc.SetText(c.start);
    EXPECT_EQ(Type(calc, c.keys), c.effects) << c.keys;
    EXPECT_EQ(calc.Text(), c.text) << c.keys;
    EXPECT_EQ(calc.Status(), c.status) << c.keys;
  }
}

TEST(CalcKey, OverflowAndNoNumberAreTheErrorState) {
  TacCalcLogic calc;
  calc.SetText("1E300");
  Type(calc, "*9999999999999999=");
  EXPECT_EQ(calc.Text(), "Error");
  EXPECT_EQ(calc.Status(), TsCalcState::csError);
  TacCalcLogic nan;
  nan.SetDisplay(std::nan(""));
  EXPECT_EQ(nan.Status(), TsCalcState::csError);
}

TEST(CalcKey, ErrorBeepsOnlyWhenAsked) {
  TacCalcLogic calc;
  EXPECT_EQ(Type(calc, "9/0="), ceNone);
  calc.FBeepOnError = true;
  EXPECT_EQ(Type(calc, "c9/0="), unsigned(ceBeep));
  EXPECT_EQ(Type(calc, "c1234567890123456") & ceNone, 0u);
  EXPECT_EQ(Type(calc, "7"), unsigned(ceBeep));  // beyond the length limit
}

TEST(CalcKey, WithoutEditorNothingIsHandedOver) {
  TacCalcLogic calc;
  EXPECT_EQ(Type(calc, "2+3="), ceNone);
  EXPECT_EQ(Type(calc, "\r"), ceNone);
}

TEST(CalcKey, KeyHookMayChangeTheKey) {
  TacCalcLogic calc;
  calc.FOnCalcKey = [](char32_t& k) { if (k == 'X') k = '*'; };
  Type(calc, "6x7=");
  EXPECT_EQ(calc.Text(), "42");
}

TEST(CalcMemory, StoreAddRecallClear) {
  TacCalcLogic calc;
  Type(calc, "5");
  calc.MemoryStore();
  EXPECT_TRUE(calc.MemoryMark());
  Type(calc, "3");
  calc.MemoryAdd();
  EXPECT_EQ(calc.Memory(), 8);
  Type(calc, "c");
  calc.MemoryRecall();
  EXPECT_EQ(calc.Text(), "8");
  EXPECT_EQ(calc.Status(), TsCalcState::csValid);  // the recalled number is the one being typed
  Type(calc, "9/0=");
  calc.MemoryStore();  // nothing in the error state
  EXPECT_EQ(calc.Memory(), 8);
  calc.MemoryClear();
  EXPECT_FALSE(calc.MemoryMark());
}

TEST(CalcPaste, CurrencySymbolTrimAndBadText) {
  struct { const char* clip; const char* symbol; const char* text; } cases[] = {
      {" $12.5 ", "$", "12.5"}, {"$1$2$", "$", "12"}, {"42", "", "42"},   // an empty symbol removes nothing
      {"abc", "$", "0"}, {"1E999", "", "0"}, {"", "", "0"}, {"3\u20AC", "\u20AC", "3"},
  };
  for (auto c : cases) {
    TacCalcLogic calc;
    calc.SetText("7");
    calc.Paste(c.clip, c.symbol);
    EXPECT_EQ(calc.Text(), c.text) << c.clip;
  }
  EXPECT_EQ(RemoveAllOccurrences("abc", ""), "abc");
}

TEST(CalcDisplay, PrecisionAndLocaleSeparator) {
  TacCalcLogic de({",", "."});
  Type(de, "1,5+1=");
  EXPECT_EQ(de.Text(), "2,5");
  TacCalcLogic calc;
  calc.FPrecision = 4;
  calc.SetDisplay(2.0 / 3);
  EXPECT_EQ(calc.Text(), "0.6667");
  calc.FPrecision = 0;  // never fewer than two digits
  calc.SetDisplay(2.0 / 3);
  EXPECT_EQ(calc.Text(), "0.67");
  int changes = 0;
  calc.FOnTextChange = [&] { ++changes; };
  calc.SetText("0.67");
  EXPECT_EQ(changes, 0);
}

}  // namespace

namespace {

TEST(CalcRegion, CornerRunsOfTheKeyColourOnly) {
  // A 6 x 6 cell at (2, 0) of the picture; 2-pixel corners; key pixels in
  // three corners, a near-key pixel in the fourth.
  TBitmap32 pic(8, 6);
  const uint32_t key = 0xFFFF00FF;
  pic.SetPixel(2, 0, key), pic.SetPixel(3, 0, key), pic.SetPixel(2, 1, key);  // top left
  pic.SetPixel(7, 0, 0x00FF00FF);                                            // top right, alpha ignored
  pic.SetPixel(2, 5, key);                                                    // bottom left
  pic.SetPixel(7, 5, 0xFFFE00FF);                                             // not the key
  const std::vector<TRect> cuts = CalcCornerCuts(pic, TRect{2, 0, 8, 6}, 2, 2, 2, 2, 20, 10);
  const std::vector<TRect> want = {{0, 0, 2, 1}, {0, 1, 1, 2}, {19, 0, 20, 1}, {0, 9, 1, 10}};
  ASSERT_EQ(cuts.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(cuts[i].Left, want[i].Left) << i;
    EXPECT_EQ(cuts[i].Top, want[i].Top) << i;
    EXPECT_EQ(cuts[i].Right, want[i].Right) << i;
    EXPECT_EQ(cuts[i].Bottom, want[i].Bottom) << i;
  }
}

}  // namespace

namespace {

TEST(CalcDropDown, PlacementUnderAboveAndOnScreen) {
  const TRect desk{0, 0, 800, 600};
  struct { TRect edit; bool right; int x, y; } cases[] = {
      {{300, 100, 380, 121}, true, 167, 121},   // right edges lined up, under the edit
      {{300, 100, 380, 121}, false, 300, 121},  // left edges
      {{300, 500, 380, 521}, true, 167, 351},   // near the bottom: above
      {{10, 100, 90, 121}, true, 10, 121},      // would pass the left: starts at the edit
      {{700, 100, 780, 121}, false, 567, 121},  // would pass the right: ends at the edit
      {{-50, 100, 30, 121}, false, 0, 121},     // kept inside the desktop
  };
  for (auto c : cases) {
    const TPoint p = ComboPopupPos(c.edit, 213, 149, c.right, desk);
    EXPECT_EQ(p.X, c.x) << c.edit.Left << "," << c.edit.Top;
    EXPECT_EQ(p.Y, c.y) << c.edit.Left << "," << c.edit.Top;
  }
}

}  // namespace
