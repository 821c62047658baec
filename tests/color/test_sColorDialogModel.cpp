// The colour dialog's state: synchronised views, typed fields, picks on the
// field, bar and grids, custom colour slots.
#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "colordialog/sColorDialogModel.h"
#include "colordialog/sContrast.h"

namespace {

using F = TColorEditField;
constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// Behaves like the form's edits: a shown text fires the field's change event.
class TEchoView : public TColorDialogView {
public:
  explicit TEchoView(TacColorDialogModel& m) : FModel(m) {}
  void ShowFieldText(TColorEditField f, const String& text) override {
    ++Writes;
    if (ThrowOn == int(f)) throw std::runtime_error("paint failed");
    FModel.FieldChanged(f, text);
  }
  void ShowSelectedColor(TCssColor) override { ++Selected; }
  void ShowContrast(const TContrastShown& c) override { Contrast = c; }
  int Writes = 0, Selected = 0, ThrowOn = -1;
  TContrastShown Contrast;

private:
  TacColorDialogModel& FModel;
};

struct Texts {
  const char *h, *s, *v, *r, *g, *b, *hex, *dec;
};

void ExpectTexts(const TacColorDialogModel& m, const Texts& t) {
  EXPECT_EQ(m.FieldText(F::H), t.h);
  EXPECT_EQ(m.FieldText(F::S), t.s);
  EXPECT_EQ(m.FieldText(F::V), t.v);
  EXPECT_EQ(m.FieldText(F::R), t.r);
  EXPECT_EQ(m.FieldText(F::G), t.g);
  EXPECT_EQ(m.FieldText(F::B), t.b);
  EXPECT_EQ(m.FieldText(F::Hex), t.hex);
  EXPECT_EQ(m.FieldText(F::Decimal), t.dec);
}

void ExpectFlagsClear(const TacColorDialogModel& m) {
  EXPECT_FALSE(m.Updating());
  EXPECT_FALSE(m.FromBar());
  EXPECT_FALSE(m.HexSource());
  EXPECT_FALSE(m.DecimalSource());
  EXPECT_FALSE(m.HsvSource());
  EXPECT_FALSE(m.RgbSource());
}

class ColorDialogModel : public ::testing::Test {
protected:
  ColorDialogModel() { M.SetView(&View); }
  TacColorDialogModel M;
  TEchoView View{M};
};

// ------------------------------------------------------------ every view in step

TEST_F(ColorDialogModel, OpeningShowsTheColourInEveryView) {
  M.FormShow({Rgb(60, 61, 61)});
  ExpectTexts(M, {"180", "2", "24", "60", "61", "61", "3C3D3D", "4013372"});
  EXPECT_EQ(M.SelectedColor(), Rgb(60, 61, 61));
  EXPECT_EQ(M.BaseColor(), Rgb(251, 255, 255));
  EXPECT_EQ(M.MarkerPos(), Point(130, 256));  // round(60/61 * 260)
  EXPECT_EQ(M.BarRow(), 226);
  EXPECT_EQ(View.Selected, 1);
  ExpectFlagsClear(M);
}

TEST_F(ColorDialogModel, SystemColourOrTopByteIsMadePlain) {
  M.SetCurrentColor(0x1F00FF00);
  EXPECT_EQ(M.SelectedColor(), Rgb(0, 255, 0));
  EXPECT_EQ(M.FieldText(F::Decimal), "65280");
  M.SetCurrentColor(0x80000000 | 15);  // button face
  EXPECT_EQ(M.SelectedColor() >> 24, 0u);
}

// ------------------------------------------------------------------ typed fields

struct TypedCase {
  F field;
  const char* text;
  TColor color;
  Texts shown;
};

TEST_F(ColorDialogModel, TypedFieldKeepsItsTextWhileTheOthersFollow) {
  const TypedCase cases[] = {
      {F::Hex, "FF0000", Rgb(255, 0, 0), {"0", "100", "100", "255", "0", "0", "FF0000", "255"}},
      {F::Hex, "#0000ff", Rgb(0, 0, 255), {"240", "100", "100", "0", "0", "255", "#0000ff", "16711680"}},
      {F::Hex, "rgb(10 20 30)", Rgb(10, 20, 30), {"210", "67", "12", "10", "20", "30", "rgb(10 20 30)", "1971210"}},
      {F::Decimal, "4013372", Rgb(60, 61, 61), {"180", "2", "24", "60", "61", "61", "3C3D3D", "4013372"}},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.text);
    M.FieldChanged(c.field, c.text);
    EXPECT_EQ(M.SelectedColor(), c.color);
    ExpectTexts(M, c.shown);
    ExpectFlagsClear(M);
  }
}

// Each number is taken clamped into its field's range, the hue wrapped as
// CSS hues are, and the field shows the value taken.
TEST_F(ColorDialogModel, NumbersOutOfRangeAreTakenClampedAndShownSo) {
  struct Case {
    F Field;
    const char* Typed;
    const char* Shown;
    TColor Color;
  } cases[] = {
      {F::R, "300", "255", Rgb(255, 0, 0)},          {F::G, "1E30", "255", Rgb(255, 255, 0)},
      {F::B, "-4", "0", Rgb(255, 255, 0)},           {F::R, "12.9", "12", Rgb(12, 255, 0)},
      {F::Decimal, "16777217", "16777215", clWhite}, {F::Decimal, "-1", "0", clBlack},
      {F::Decimal, "1E30", "16777215", clWhite},     {F::Decimal, "4013372", "4013372", Rgb(60, 61, 61)},
      {F::H, "400", "40", Rgb(61, 61, 60)},          {F::S, "150", "100", Rgb(61, 41, 0)},
      {F::V, "-20", "0", clBlack},                   {F::V, "100", "100", Rgb(255, 170, 0)},
      {F::H, "-30", "330", Rgb(255, 0, 128)},        {F::H, "360", "0", Rgb(255, 0, 0)},
      {F::S, "49.5", "50", Rgb(255, 128, 128)},      {F::V, "50.4", "50", Rgb(128, 64, 64)},
      {F::V, "-", "-", clBlack},                     {F::V, "", "", clBlack},  // as typed: read as 0
      {F::S, "abc", "0", clBlack},
  };
  M.FormShow({clBlack});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    M.FieldChanged(c.Field, c.Typed);
    EXPECT_EQ(M.FieldText(c.Field), c.Shown);
    EXPECT_EQ(M.SelectedColor(), c.Color);
    ExpectFlagsClear(M);
  }
  // The hex field follows the clamped colour, not the typed number.
  M.FieldChanged(F::R, "300");
  EXPECT_EQ(M.FieldText(F::Hex), "FF0000");
}

TEST_F(ColorDialogModel, TypingIntoTheDialogNeverEchoes) {
  M.FieldChanged(F::Hex, "3C3D3D");
  EXPECT_EQ(View.Selected, 1);  // one SetCurrentColor, no recursion through the echo
  EXPECT_EQ(View.Writes, 8);    // H S V R G B Decimal Alpha, not the hex field itself
}

TEST_F(ColorDialogModel, FlagsReturnToFalseWhenAViewThrows) {
  View.ThrowOn = int(F::Decimal);
  EXPECT_THROW(M.FieldChanged(F::Hex, "FF0000"), std::runtime_error);
  ExpectFlagsClear(M);
  EXPECT_THROW(M.BarMouseDown(40), std::runtime_error);
  ExpectFlagsClear(M);
  EXPECT_THROW(M.FieldMouseDown(3, 3), std::runtime_error);
  ExpectFlagsClear(M);
  View.ThrowOn = -1;
  M.FieldChanged(F::Hex, "00FF00");  // still responsive
  EXPECT_EQ(M.SelectedColor(), Rgb(0, 255, 0));
}

// ------------------------------------------------------------ colour text typed

TEST(TypedColorText, CountsOnlyCompleteTextWhileTyping) {
  struct Case {
    const char* Text;
    std::optional<TCssColor> Typing, Finished;
  } cases[] = {
      {"FF", std::nullopt, TCssColor{Rgb(0, 0, 255)}},  // the field's right-aligned number
      {"FF00", std::nullopt, TCssColor{Rgb(0, 0xFF, 0)}},
      {"FF0000", TCssColor{Rgb(255, 0, 0)}, TCssColor{Rgb(255, 0, 0)}},
      {"FF80008", std::nullopt, std::nullopt},
      {"ff800080", TCssColor{Rgb(255, 128, 0), 128}, TCssColor{Rgb(255, 128, 0), 128}},
      {"#f80", std::nullopt, TCssColor{Rgb(255, 136, 0)}},
      {"#f808", std::nullopt, TCssColor{Rgb(255, 136, 0), 136}},
      {"rgb(10 20 3", std::nullopt, std::nullopt},
      {"rgb(10 20 30)", TCssColor{Rgb(10, 20, 30)}, TCssColor{Rgb(10, 20, 30)}},
      {" color: red; ", TCssColor{Rgb(255, 0, 0)}, TCssColor{Rgb(255, 0, 0)}},
      {"color: blue", std::nullopt, TCssColor{Rgb(0, 0, 255)}},  // as "blue" alone
      {"color:#ff0", std::nullopt, TCssColor{Rgb(255, 255, 0)}},  // may become #ff0000
      {"blue", std::nullopt, TCssColor{Rgb(0, 0, 255)}},  // may become blueviolet
      {"blueviolet", TCssColor{Rgb(0x8A, 0x2B, 0xE2)}, TCssColor{Rgb(0x8A, 0x2B, 0xE2)}},
      {"tan", TCssColor{Rgb(0xD2, 0xB4, 0x8C)}, TCssColor{Rgb(0xD2, 0xB4, 0x8C)}},
      {"", std::nullopt, std::nullopt},
      {"12 4", std::nullopt, std::nullopt},
      {"notacolor", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypedColorText(c.Text, false), c.Typing) << c.Text;
    EXPECT_EQ(TypedColorText(c.Text, true), c.Finished) << c.Text;
  }
}

// Typed character by character, CSS text sets no colour until it is
// complete, and the finished field shows its colour in its own form.
TEST_F(ColorDialogModel, HexFieldSetsOnlyColoursTheUserWrote) {
  M.FormShow({clWhite});
  const String text = "rgb(10 20 30)";
  for (size_t n = 1; n < text.size(); ++n) {
    M.FieldChanged(F::Hex, text.substr(0, n));
    ASSERT_EQ(M.SelectedColor(), clWhite) << text.substr(0, n);
  }
  M.FieldChanged(F::Hex, text);
  EXPECT_EQ(M.SelectedColor(), Rgb(10, 20, 30));
  EXPECT_EQ(M.FieldText(F::Hex), text);
  EXPECT_TRUE(M.FieldFinished(F::Hex));
  EXPECT_EQ(M.FieldText(F::Hex), "0A141E");
  // Finished half-typed text that is no colour gives the field its colour back.
  M.FieldChanged(F::Hex, "rgb(1 2");
  EXPECT_FALSE(M.FieldFinished(F::Hex));
  EXPECT_EQ(M.FieldText(F::Hex), "0A141E");
  EXPECT_EQ(M.SelectedColor(), Rgb(10, 20, 30));
  M.FieldChanged(F::Hex, "ff");
  EXPECT_TRUE(M.FieldFinished(F::Hex));
  EXPECT_EQ(M.FieldText(F::Hex), "0000FF");
  M.FieldChanged(F::Hex, "gold", true);  // pasted whole: goldenrod cannot follow
  EXPECT_EQ(M.SelectedColor(), Rgb(255, 215, 0));
  EXPECT_EQ(M.FieldText(F::Hex), "gold");
  ExpectFlagsClear(M);
}

// Tabbing through the fields without a change leaves everything as it was:
// the palette's cell, and an Against colour nobody chose.
TEST_F(ColorDialogModel, PassingThroughTheColourTextFieldsChangesNothing) {
  M.FormShow({Rgb(0x80, 0x80, 0xFF)});
  M.MainPal().SetItemIndex(0);  // "8080FF"
  EXPECT_TRUE(M.FieldFinished(F::Hex));
  EXPECT_TRUE(M.FieldFinished(F::Against));
  EXPECT_EQ(M.MainPal().ItemIndex(), 0);
  EXPECT_FALSE(M.AgainstChosen());
}

// ------------------------------------------------------------------- opacity

TEST_F(ColorDialogModel, OpacityComesFromItsFieldBarOrHexAndShowsEverywhere) {
  M.FormShow({Rgb(255, 128, 0)});
  EXPECT_EQ(M.FieldText(F::Alpha), "100");
  M.FieldChanged(F::Alpha, "50");
  EXPECT_EQ(M.Selected(), (TCssColor{Rgb(255, 128, 0), 128}));
  EXPECT_EQ(M.FieldText(F::Hex), "FF800080");
  EXPECT_EQ(M.FieldText(F::Alpha), "50");
  M.FieldChanged(F::Alpha, "150");
  EXPECT_EQ(M.FieldText(F::Alpha), "100");
  EXPECT_EQ(M.FieldText(F::Hex), "FF8000");
  M.FieldChanged(F::Hex, "00FF0040");
  EXPECT_EQ(M.Selected(), (TCssColor{Rgb(0, 255, 0), 0x40}));
  EXPECT_EQ(M.FieldText(F::Alpha), "25");
  M.AlphaBarPick(0, 131);
  EXPECT_EQ(M.Alpha(), 0);
  M.AlphaBarPick(65, 131);
  EXPECT_EQ(M.Alpha(), 128);
  EXPECT_EQ(M.FieldText(F::Hex), "00FF0080");
  M.AlphaBarPick(500, 131);
  EXPECT_EQ(M.Alpha(), 255);
  // Palette, field and bar keep the opacity; the screen gives opaque colours.
  M.FieldChanged(F::Alpha, "20");
  M.FieldMouseDown(0, 0);
  EXPECT_EQ(M.Alpha(), 51);
  M.FieldMouseUp();
  M.ScreenPick(Rgb(1, 2, 3));
  EXPECT_EQ(M.Selected(), (TCssColor{Rgb(1, 2, 3), 255}));
  ExpectFlagsClear(M);
}

// ------------------------------------------------------------------ contrast

TEST_F(ColorDialogModel, ContrastIsMeasuredAgainstTheOpeningColourUntilAnotherIsSet) {
  M.FormShow({Rgb(0x77, 0x77, 0x77)}, TCssColor{clWhite});
  EXPECT_EQ(View.Contrast.Wcag, "4.47:1  AA large, UI");
  EXPECT_EQ(View.Contrast.Apca, "Lc 71.1  60+ content text");
  EXPECT_TRUE(View.Contrast.FixAA);
  EXPECT_TRUE(View.Contrast.FixAAA);
  EXPECT_FALSE(M.AgainstChosen());
  M.FormShow({Rgb(0x77, 0x77, 0x77)});  // none given: the opening colour
  EXPECT_EQ(M.FieldText(F::Against), "777777");
  EXPECT_EQ(View.Contrast.Wcag, "1.00:1  fails");
  // Typed into Against: half-typed text changes nothing, a colour both fields.
  M.FieldChanged(F::Against, "#fff");
  EXPECT_EQ(M.Against(), (TCssColor{Rgb(0x77, 0x77, 0x77)}));
  M.FieldChanged(F::Against, "#ffffff");
  EXPECT_EQ(M.Against(), (TCssColor{clWhite}));
  EXPECT_EQ(M.FieldText(F::Against), "#ffffff");
  EXPECT_TRUE(M.AgainstChosen());
  EXPECT_EQ(View.Contrast.Wcag, "4.47:1  AA large, UI");
  EXPECT_TRUE(M.FieldFinished(F::Against));
  EXPECT_EQ(M.FieldText(F::Against), "FFFFFF");
  // The fixes: each level once, then its button has nothing left to do.
  EXPECT_TRUE(M.FixContrast(WcagAA));
  EXPECT_EQ(M.FieldText(F::Hex), "767676");
  EXPECT_EQ(View.Contrast.Wcag, "4.54:1  AA, AAA large, UI");
  EXPECT_FALSE(View.Contrast.FixAA);
  EXPECT_TRUE(M.FixContrast(WcagAAA));
  EXPECT_EQ(M.FieldText(F::Hex), "595959");
  EXPECT_EQ(View.Contrast.Wcag, "7.00:1  AAA, AA, UI");
  EXPECT_FALSE(View.Contrast.FixAAA);
  // Text and background change places.
  M.SwapColors();
  EXPECT_EQ(M.SelectedColor(), clWhite);
  EXPECT_EQ(M.Against(), (TCssColor{Rgb(0x59, 0x59, 0x59)}));
  EXPECT_EQ(M.FieldText(F::Against), "595959");
  EXPECT_EQ(View.Contrast.Apca, "Lc -89.2  75+ body text");
  ExpectFlagsClear(M);
}

TEST_F(ColorDialogModel, TranslucentColoursAreMeasuredAsDrawn) {
  M.FormShow({clBlack, 128}, TCssColor{clWhite});
  EXPECT_EQ(View.Contrast.Wcag, ContrastText(ContrastRatio(Rgb(127, 127, 127), clWhite)));
  M.SetAgainst({clBlack, 51});  // a background with opacity lies over white
  EXPECT_EQ(View.Contrast.Wcag, ContrastText(ContrastRatio(Rgb(102, 102, 102), Rgb(204, 204, 204))) + "  on white");
  // A level the translucent text cannot reach leaves its button off.
  M.FormShow({clBlack, 20}, TCssColor{clWhite});
  EXPECT_FALSE(View.Contrast.FixAA);
  EXPECT_FALSE(M.FixContrast(WcagAA));
}

TEST(NumberText, ReadsLikeTheNumericFields) {
  struct Case { const char* text; double real; int32_t whole; };
  const Case cases[] = {
      {"", 0, 0}, {"  42 ", 42, 42}, {"-7.9", -7.9, -7}, {"7,5", 7.5, 7}, {"1E30", 1e30, INT32_MAX},
      {"-1E30", -1e30, INT32_MIN}, {"abc", 0, 0}, {"nan", 0, 0}, {"--5", 0, 0}, {"-", 0, 0}, {"2147483648", 2147483648.0, INT32_MAX},
      {"1E400", HUGE_VAL, INT32_MAX}, {"-1E400", -HUGE_VAL, INT32_MIN}, {"1E-400", 0, 0}, {"0.5E-330", 0, 0},
      {"0x10", 0, 0}, {"1e", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(NumberTextToReal(c.text), c.real) << c.text;
    EXPECT_EQ(NumberTextToInt(c.text), c.whole) << c.text;
  }
  EXPECT_EQ(FormatWholeNumber(23.9), "24");
  EXPECT_EQ(FormatWholeNumber(45.5), "46");  // halves away from zero
  EXPECT_EQ(FormatWholeNumber(0.5), "1");
  EXPECT_EQ(FormatWholeNumber(-0.4), "0");
  EXPECT_EQ(FormatWholeNumber(100.0 / 61.0), "2");
}

// ---------------------------------------------------------------- field and bar

TEST_F(ColorDialogModel, FieldPickKeepsTheBarRow) {
  M.FormShow({Rgb(60, 61, 61)});
  M.FieldMouseDown(259, 0);
  EXPECT_TRUE(M.FieldDragging());
  EXPECT_EQ(M.BarRow(), 226);
  EXPECT_EQ(M.CurrentHsv().H, 359);
  EXPECT_EQ(M.BaseColor(), Rgb(255, 0, 4));
  EXPECT_EQ(M.SelectedColor(), GradToColor(Rgb(255, 0, 4), 226));
  EXPECT_EQ(M.SelectedColor(), Rgb(63, 0, 1));
  ExpectTexts(M, {"359", "100", "26", "63", "0", "1", "3F0001", "65599"});
  EXPECT_EQ(M.MarkerPos(), Point(259, 0));
  M.FieldMouseUp();
  EXPECT_FALSE(M.FieldDragging());
  ExpectFlagsClear(M);
}

TEST_F(ColorDialogModel, FieldDragIsClampedAndNeverLosesTheHue) {
  M.FieldMouseMove(10, 10);  // no button down: ignored
  EXPECT_EQ(View.Selected, 0);
  M.FieldMouseDown(130, 100);
  M.FieldMouseMove(130, 5000);
  EXPECT_EQ(M.CurrentHsv().H, 180);
  EXPECT_DOUBLE_EQ(M.CurrentHsv().S, 1.0 - 259.0 / 260);
  EXPECT_EQ(M.FieldText(F::H), "180");
  EXPECT_EQ(M.FieldText(F::S), "0");
  M.FieldMouseMove(-100, -100);
  ExpectTexts(M, {"0", "100", "100", "255", "253", "253", "FFFDFD", "16645631"});  // bar row 0 of red
  M.FieldMouseMove(9999, 0);
  EXPECT_EQ(M.FieldText(F::H), "359");
}

TEST_F(ColorDialogModel, BarPickKeepsHueSaturationAndMarker) {
  M.FormShow({Rgb(255, 0, 0)});
  TPoint marker = M.MarkerPos();
  M.BarMouseDown(128);
  EXPECT_EQ(M.SelectedColor(), Rgb(255, 0, 0));
  EXPECT_EQ(M.CurrentHsv().H, 0);
  EXPECT_EQ(M.BaseColor(), Rgb(255, 0, 0));
  EXPECT_EQ(M.MarkerPos(), marker);
  EXPECT_EQ(M.BarRow(), 128);  // the arrow settles on the first matching row
  EXPECT_EQ(M.FieldText(F::S), "99");  // 100 * 2 / 260 * 129
  M.BarMouseMove(200);
  EXPECT_EQ(M.SelectedColor(), Rgb(114, 1, 1));
  EXPECT_EQ(M.FieldText(F::V), "46");  // (1 - 70/130) * 100
  EXPECT_EQ(M.FieldText(F::S), "100");  // below the middle: the base colour's
  M.BarMouseUp();
  M.BarMouseMove(10);  // released: ignored
  EXPECT_EQ(M.SelectedColor(), Rgb(114, 1, 1));
  ExpectFlagsClear(M);
}

// A drag across the middle of the bar: every row of the upper half is at
// full brightness, every row of the lower half at the base saturation.
TEST_F(ColorDialogModel, BarDragAcrossTheMiddleShowsTheRowsBrightnessAndSaturation) {
  M.FormShow({Rgb(0, 0, 128)});  // navy: blue at half brightness
  M.BarMouseDown(M.BarRow());
  EXPECT_EQ(M.FieldText(F::V), "52");
  M.BarMouseMove(66);
  EXPECT_EQ(M.FieldText(F::Hex), "7C7CFF");
  EXPECT_EQ(M.FieldText(F::V), "100");
  EXPECT_EQ(M.FieldText(F::S), "52");  // 100 * 2 / 260 * 67
  M.BarMouseMove(200);
  EXPECT_EQ(M.FieldText(F::V), "46");
  EXPECT_EQ(M.FieldText(F::S), "100");
  M.BarMouseUp();
  ExpectFlagsClear(M);
}

TEST_F(ColorDialogModel, BarDragPastTheEndsStaysWithinPercentRange) {
  M.FormShow({Rgb(255, 0, 0)});
  M.BarMouseDown(100);
  M.BarMouseMove(-3);
  EXPECT_EQ(M.SelectedColor(), Rgb(255, 253, 253));  // row 0, not past it
  EXPECT_EQ(M.FieldText(F::S), "1");
  M.BarMouseMove(5000);
  EXPECT_EQ(M.SelectedColor(), clBlack);
  EXPECT_EQ(M.FieldText(F::V), "1");  // row 259
}

// ------------------------------------------------------------ palettes and slots

TEST_F(ColorDialogModel, MainPaletteClickTakesItsColourUntilTheColourChanges) {
  M.MainPal().MouseDown(6 + 27 * 4 + 1, 6 + 27 * 3 + 1);  // "FF0000"
  EXPECT_EQ(M.MainPal().ItemIndex(), 28);
  EXPECT_EQ(M.SelectedColor(), Rgb(255, 0, 0));
  EXPECT_EQ(M.FieldText(F::Hex), "FF0000");
  M.BarMouseDown(128);  // same colour: the cell stays selected
  EXPECT_EQ(M.MainPal().ItemIndex(), 28);
  M.BarMouseDown(200);
  EXPECT_EQ(M.MainPal().ItemIndex(), -1);
  M.MainPal().SetItemIndex(0);
  M.FieldChanged(F::Hex, "8080FF");  // typed: deselects whatever the cell shows
  EXPECT_EQ(M.MainPal().ItemIndex(), -1);
}

TEST_F(ColorDialogModel, WhiteCustomCellKeepsTheColourAndTakesTheNextAddition) {
  M.FormShow({Rgb(60, 61, 61)});
  M.AddPal().SetItemIndex(3);
  EXPECT_EQ(M.SelectedColor(), Rgb(60, 61, 61));
  EXPECT_EQ(M.AddPal().ItemIndex(), 3);
  M.AddCustomColor();
  EXPECT_EQ(M.AddPal().Colors().Get(3), "3C3D3D");
  EXPECT_EQ(M.AddPal().ColorsArray()[3].Color, Rgb(60, 61, 61));
  EXPECT_EQ(M.NextCustomSlot(), 0);
}

TEST_F(ColorDialogModel, AdditionsFillTheSlotsAndNeverPassTheLastCell) {
  for (int i = 0; i < 20; ++i) {
    M.FieldChanged(F::Decimal, IntToStr(i + 1));
    M.AddCustomColor();
  }
  EXPECT_EQ(M.AddPal().Count(), 16);
  EXPECT_EQ(M.AddPal().Colors().Get(0), "010000");
  EXPECT_EQ(M.AddPal().Colors().Get(14), "0F0000");
  EXPECT_EQ(M.AddPal().Colors().Get(15), "140000");  // 16th to 20th replace the last
  EXPECT_EQ(M.NextCustomSlot(), 15);
}

TEST_F(ColorDialogModel, SlotStaysInsideTheCellsWhenTheListIsLonger) {
  TStringList words;
  for (int i = 0; i < 20; ++i) words.Add("FFFFFF");
  M.AddPal().SetColors(words);
  for (int i = 0; i < 18; ++i) M.AddCustomColor();
  EXPECT_EQ(M.NextCustomSlot(), 15);
  EXPECT_EQ(M.AddPal().Colors().Get(16), "FFFFFF");
}

TEST_F(ColorDialogModel, LeavingASelectedCustomCellMakesItTheNextSlot) {
  M.FieldChanged(F::Hex, "123456");
  M.AddCustomColor();
  M.AddCustomColor();
  M.AddPal().SetItemIndex(5);  // white: colour kept
  M.FieldMouseDown(30, 30);
  EXPECT_EQ(M.AddPal().ItemIndex(), -1);
  EXPECT_EQ(M.NextCustomSlot(), 5);
  M.AddCustomColor();
  EXPECT_EQ(M.AddPal().Colors().Get(5), M.FieldText(F::Hex));
  EXPECT_EQ(M.NextCustomSlot(), 6);
  M.AddPal().SetItemIndex(0);  // "123456": takes its colour
  EXPECT_EQ(M.SelectedColor(), Rgb(0x12, 0x34, 0x56));
}

TEST(ColorDialogModelGrids, WorksOnTheFormsOwnGrids) {
  TacColorGrid mainPal, addPal;
  TacColorDialogModel m(mainPal, addPal);
  mainPal.OnChange = [&] { m.MainPalChange(mainPal); };
  TStringList words;
  words.Add("00FF80");
  mainPal.SetColors(words);
  mainPal.MouseDown(10, 10);
  EXPECT_EQ(&m.MainPal(), &mainPal);
  EXPECT_EQ(m.SelectedColor(), Rgb(0, 255, 0x80));
  EXPECT_EQ(m.FieldText(F::Hex), "00FF80");
}

TEST_F(ColorDialogModel, ScreenPickSetsEveryView) {
  M.ScreenPick(Rgb(1, 2, 3));
  EXPECT_EQ(M.PickedColor(), Rgb(1, 2, 3));
  EXPECT_EQ(M.FieldText(F::Hex), "010203");
}

}  // namespace

// The dialog moved to another scale: the marker and the arrow keep their
// place on the bigger field and bar, the colour stays.
TEST_F(ColorDialogModel, ResizedFieldAndBarKeepTheMarkerTheRowAndTheColour) {
  M.FormShow({Rgb(200, 100, 50)});
  M.BarMouseDown(77);
  M.BarMouseUp();
  const TPoint marker = M.MarkerPos();
  const int row = M.BarRow();
  const TColor color = M.SelectedColor();
  ASSERT_GT(row, 0);
  M.ResizeGeometry(390, 390, 390);  // 150 %: halves round up
  EXPECT_EQ(M.MarkerPos(), Point((marker.X * 3 + 1) / 2, (marker.Y * 3 + 1) / 2));
  EXPECT_EQ(M.BarRow(), (row * 3 + 1) / 2);
  EXPECT_EQ(M.SelectedColor(), color);
  M.ResizeGeometry(260, 260, 260);
  EXPECT_EQ(M.MarkerPos(), marker);
  EXPECT_EQ(M.BarRow(), row);
  M.ResizeGeometry(0, -5, 0);  // nonsense sizes are taken as one pixel
  EXPECT_EQ(M.BarRow(), 0);
}
