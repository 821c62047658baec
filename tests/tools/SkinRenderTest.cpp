// Sections painted without a window: the render command gives the cache a
// control of that size and state paints over a plain parent colour, and the
// sheet shows exactly those caches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "paint/sSkinPaint.h"
#include "skin/acPNG.h"
#include "tools/SkinInfo.h"
#include "tools/SkinRender.h"

namespace {

// The skin archive every test here paints from; its directory comes from the QN_SOURCE_DIR build
// definition, so the path is fixed at compile time.
const String SkinPath = String(QN_SOURCE_DIR) + "/skins/AlterMetro.asz";
// The render command's default background for this skin must equal this value, as
// DefaultBackground checks, so most direct paints use it as the parent.
constexpr TColor DialogColor = 16249576;  // "DIALOG" COLOR of the built-in skin

// The skin is loaded on the first call only and kept in a function-local static, so every test
// shares one model and later calls do not reload it.
const TacSkinModel& Model() {
  static const std::unique_ptr<TacSkinModel> model = LoadSkinModel(SkinPath);
  return *model;
}

// Reference painting with no command in between. The w x h cache starts as white with zero alpha,
// and the parent colour goes in as the fill colour. The section is then painted over the whole
// cache with the model's variant for dpi. Each test compares the command or the sheet against
// this.
TBitmap32 DirectPaint(const String& section, int w, int h, int state, TColor parent, int dpi = 96) {
  TBitmap32 cache(w, h);
  cache.Fill(0x00FFFFFF);
  TCacheInfo ci;
  ci.FillColor = parent;
  PaintSectionByIndex(Model().GetSkinIndex(section), section, ci, state, Rect(0, 0, w, h), Point(0, 0),
                      TPixelView(cache), &Model().ForDpi(dpi));
  return cache;
}

// Parses args as the render command's arguments and paints the request from the shared model
// without writing a file. The first and last arguments fill the places where the parser expects a
// skin and an output file.
TBitmap32 Render(const std::vector<String>& args) { return RenderSection(Model(), ParseRenderArgs(args).Request); }

// Runs the real tool through the shell with no --state or --background, so the PNG must match
// state 0 painted on the dialog colour.
TEST(SkinRender, CommandWritesTheCacheOfADirectPaint) {
  const String out = (std::filesystem::temp_directory_path() / "quarnel-render-edit.png").string();
  // Removing the file first keeps an output left by an earlier run from passing the test.
  std::remove(out.c_str());
  const String command = String(QN_SKINTOOL) + " render " + SkinPath + " --section EDIT --size 129x26 " + out;
  // Stops on a non-zero exit, before reading a PNG that may not exist.
  ASSERT_EQ(std::system(command.c_str()), 0);
  TPNGGraphic png;
  png.LoadFromFile(out);
  const TBitmap32 expected = DirectPaint("EDIT", 129, 26, 0, DialogColor);
  // Without this check, two blank images would compare equal and the test would pass with nothing
  // drawn.
  EXPECT_NE(expected.Pixel(0, 13), expected.Pixel(64, 13));  // a border was painted
  EXPECT_TRUE(png.Bitmap() == expected);
  std::remove(out.c_str());
}

// State 7 lies past EDIT's last state, which is 1 here. The second check proves state 1 differs
// from state 0, so the first check cannot pass by falling back to 0.
TEST(SkinRender, StatePastTheLastPaintsTheLast) {
  EXPECT_TRUE(Render({"s", "--section", "EDIT", "--size", "40x20", "--state", "7", "o"}) ==
              DirectPaint("EDIT", 40, 20, 1, DialogColor));
  EXPECT_FALSE(DirectPaint("EDIT", 40, 20, 1, DialogColor) == DirectPaint("EDIT", 40, 20, 0, DialogColor));
}

// The size is rounded to the nearest pixel, with halves going up: 75 x 1.5 = 112.5 gives 113, 26 x
// 1.25 = 32.5 gives 33, and 75 x 1.25 = 93.75 gives 94. The pixels must equal a direct paint at
// that size, with ParseScale's result as the dpi.
TEST(SkinRender, ScaleRendersTheScaledSkinAtTheScaledSize) {
  for (const auto& [scale, w, h] : {std::tuple{"1.5", 113, 39}, std::tuple{"2", 150, 52}, std::tuple{"1.25", 94, 33}}) {
    const TBitmap32 bmp = Render({"s", "--section", "BUTTON", "--size", "75x26", "--state", "1", "--scale", scale, "o"});
    // Asserting the size first keeps the pixel comparison from running on a bitmap of the wrong
    // size; streaming scale names the failing case.
    ASSERT_EQ(bmp.Width(), w) << scale;
    ASSERT_EQ(bmp.Height(), h) << scale;
    EXPECT_TRUE(bmp == DirectPaint("BUTTON", w, h, 1, DialogColor, ParseScale(scale))) << scale;
  }
  // At 2 the button's 1-pixel outline is 2 pixels of the same colour.
  const TBitmap32 one = Render({"s", "--section", "BUTTON", "--size", "75x26", "o"});
  const TBitmap32 two = Render({"s", "--section", "BUTTON", "--size", "75x26", "--scale", "2", "o"});
  // Row 26 at scale 2 corresponds to row 13 at scale 1. Columns 0 and 1 both repeat unscaled
  // column 0, and column 2 repeats column 1.
  EXPECT_EQ(two.Pixel(0, 26), one.Pixel(0, 13));
  EXPECT_EQ(two.Pixel(1, 26), one.Pixel(0, 13));
  EXPECT_EQ(two.Pixel(2, 26), one.Pixel(1, 13));
}

TEST(SkinRender, BackgroundIsRedGreenBlue) {
  // A fully transparent section shows only its parent.
  const TBitmap32 bmp = Render({"s", "--section", "checkbox", "--size", "3x2", "--background", "0x102030", "o"});
  // Every pixel must be opaque and carry the value's bytes in the written order under an alpha of
  // 0xFF, so 0x102030 reads as red 0x10, green 0x20 and blue 0x30.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bmp.Pixel(x, y), 0xFF102030u);
}

// The built-in skin yields its dialog colour, while a model with no DIALOG section falls back to
// the COLOR of GLOBALINFO.
TEST(SkinRender, DefaultBackground) {
  EXPECT_EQ(DefaultRenderBackground(Model()), DialogColor);
  TacSkinModel noDialog;
  noDialog.LoadFromOptionsText("[GLOBALINFO]\nCOLOR=4210816\n[EDIT]\nSTATES=1\n", "");
  EXPECT_EQ(DefaultRenderBackground(noDialog), TColor(4210816));
}

// Each case must throw an Exception whose message starts with the given text. The cases cover
// parsing faults, an unknown section and an oversized result. The last case shows the size limit
// applies after scaling: 3000 x 1.5 = 4500.
TEST(SkinRender, BadRequestsAreRefused) {
  struct TCase {
    std::vector<String> Args;
    const char* Message;
  };
  const TCase cases[] = {
      {{"s", "--section", "EDIT", "--size", "0x26", "o"}, "bad size '0x26'"},
      {{"s", "--section", "EDIT", "--size", "129x-1", "o"}, "bad size '129x-1'"},
      {{"s", "--section", "EDIT", "--size", "4097x1", "o"}, "bad size '4097x1'"},
      {{"s", "--section", "EDIT", "--size", "99999999999x1", "o"}, "bad size '99999999999x1'"},
      {{"s", "--section", "EDIT", "--size", "12", "o"}, "bad size '12': expected WxH"},
      {{"s", "--section", "EDIT", "--size", "1.5x2", "o"}, "bad size '1.5x2': expected WxH"},
      {{"s", "--section", "EDIT", "--size", "4x4", "--state", "-1", "o"}, "bad state '-1'"},
      {{"s", "--section", "EDIT", "--size", "4x4", "--state", "1a", "o"}, "bad state '1a'"},
      {{"s", "--section", "EDIT", "--size", "4x4", "--background", "102030", "o"}, "bad background '102030'"},
      {{"s", "--section", "EDIT", "--size", "4x4", "--background", "0x1020", "o"}, "bad background '0x1020'"},
      {{"s", "--section", "EDIT", "--size"}, "--size needs a value"},
      {{"s", "--size", "4x4", "o"}, "render needs --section NAME"},
      {{"s", "--section", "EDIT", "o"}, "render needs --size WxH"},
      {{"s", "--section", "EDIT", "--size", "4x4"}, "render needs a skin and an output file"},
      {{"s", "--section", "NOSUCH", "--size", "4x4", "o"}, "unknown section 'NOSUCH'"},
      {{"s", "--section", "EDIT", "--size", "4x4", "--scale", "0.5", "o"}, "bad scale '0.5': expected a number from 1 to 5"},
      {{"s", "--section", "EDIT", "--size", "4x4", "--scale", "2x", "o"}, "bad scale '2x'"},
      {{"s", "--section", "EDIT", "--size", "4x4", "--scale", "", "o"}, "bad scale ''"},
      {{"s", "--section", "EDIT", "--size", "3000x4", "--scale", "1.5", "o"}, "bad size '3000x4': 4500x6 at that scale"},
  };
  for (const TCase& c : cases) {
    try {
      Render(c.Args);
      // Reached only when Render returned, meaning the bad request was accepted.
      ADD_FAILURE() << c.Message << ": accepted";
    } catch (const Exception& e) {
      // rfind with position 0 can match only at the start, so this is a prefix test and any detail
      // after the expected text is allowed.
      EXPECT_EQ(e.Message().rfind(c.Message, 0), 0u) << e.Message();
    }
  }
}

// Each cell of the sheet (title T) must be pixel-equal to a direct paint of that section, size and
// state on the sheet's background.
TEST(SkinSheet, EverySectionInEachStateAtBothSizes) {
  const TBitmap32 sheet = DrawSectionSheet(Model(), "T");
  // 67 sections in two columns of blocks four states wide.
  EXPECT_EQ(sheet.Width(), 1420);
  EXPECT_EQ(sheet.Height(), 4476);
  struct TCell {
    const char* Section;
    int State;
    bool Large;
  };
  for (const TCell c : {TCell{"GLOBALINFO", 0, false}, TCell{"BUTTON", 3, true}, TCell{"TB_BTN", 2, true}}) {
    const int index = Model().GetSkinIndex(c.Section);
    const TRect r = SheetCell(Model(), index, c.State, c.Large);
    EXPECT_EQ(r.Width(), c.Large ? SheetLargeWidth : SheetSmallWidth);
    // Only the low 24 bits of SheetBackground serve as the parent colour; its alpha byte is
    // dropped.
    const TBitmap32 cell = DirectPaint(c.Section, r.Width(), r.Height(), c.State, SheetBackground & 0xFFFFFF);
    int wrong = 0;
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x)
        wrong += sheet.Pixel(r.Left + x, r.Top + y) != (cell.Pixel(x, y) | 0xFF000000);
    EXPECT_EQ(wrong, 0) << c.Section << " state " << c.State;
  }
  // At a scale the cells grow and show the scaled skin; the labels do not.
  const TBitmap32 big = DrawSectionSheet(Model(), "T", 144);
  const int button = Model().GetSkinIndex("BUTTON");
  const TRect r = SheetCell(Model(), button, 1, true, 144);
  ASSERT_EQ(r.Width(), 240);
  ASSERT_EQ(r.Height(), 90);
  // Asserted so the pixel loop below never reads outside the bitmap.
  ASSERT_LE(r.Bottom, big.Height());
  const TBitmap32 cell = DirectPaint("BUTTON", 240, 90, 1, SheetBackground & 0xFFFFFF, 144);
  int wrong = 0;
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) wrong += big.Pixel(r.Left + x, r.Top + y) != (cell.Pixel(x, y) | 0xFF000000);
  EXPECT_EQ(wrong, 0);
  // A section claiming a million states shows eight.
  TacSkinModel many;
  many.LoadFromOptionsText("[A]\nSTATES=1000000\n", "");
  // The width is a 16-pixel margin on each side plus eight large cells, each with 12 pixels beside
  // it, so the million states are capped at eight columns.
  EXPECT_EQ(DrawSectionSheet(many, "").Width(), 16 + 8 * (SheetLargeWidth + 12) + 16);
  // The cells of the last section end inside the sheet.
  const int last = int(Model().gd.size()) - 1;
  // The large cell of the last index in gd, at state 2, must end within the sheet's height, so no
  // cell at the end is cut off.
  EXPECT_LE(SheetCell(Model(), last, 2, true).Bottom, sheet.Height());
}

}  // namespace
