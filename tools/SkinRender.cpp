/*
 * Paints skin sections off screen. RenderSection finds a section by name, scales the requested
 * size to the requested dpi and paints it with PaintSectionByIndex on the model for that dpi.
 * DrawSectionSheet paints every section as a block of state columns, each with a small and a large
 * cell, through the same helper. Layout computes the grid once, and BlockOrigin and CellOf derive
 * every position from it, so SheetCell reports exactly where DrawSectionSheet paints.
 * ParseRenderArgs and ParseScale turn command-line text into a TRenderRequest and check its ranges
 * first.
 */
#include "tools/SkinRender.h"

#include "paint/sSkinPaint.h"
#include "tools/SkinPreview.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// Whole decimal number with an optional minus sign; long numbers saturate
// so that they still fail the range checks with the same message.
bool ParseWhole(const String& text, int& value) {
  // "" and "-" are rejected, and so is a leading '+'; "99999999999" saturates to 1000000000 and
  // then fails the size checks.
  size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(uint8_t(text[i]))) return false;
    v = std::min<int64_t>(v * 10 + (text[i] - '0'), 1000000000);
  }
  value = int(text[0] == '-' ? -v : v);
  return true;
}

void CheckSize(int width, int height, const String& text) {
  if (width < 1 || height < 1 || width > MaxRenderSide || height > MaxRenderSide)
    throw EInvalidArgument(Format("bad size '%s': width and height must be from 1 to %d", text.c_str(), MaxRenderSide));
}

void CheckState(int state, const String& text) {
  if (state < 0) throw EInvalidArgument(Format("bad state '%s': states count from 0", text.c_str()));
}

void ParseSize(const String& text, int& width, int& height) {
  // Either case of x splits the text: "129x26" gives 129 and 26, while "129x" fails because the
  // height is empty.
  const size_t x = text.find_first_of("xX");
  if (x == String::npos || !ParseWhole(text.substr(0, x), width) || !ParseWhole(text.substr(x + 1), height))
    throw EConvertError(Format("bad size '%s': expected WxH, for example 129x26", text.c_str()));
  CheckSize(width, height, text);
}

// 0xRRGGBB (or #RRGGBB) to a TColor, whose red is the low byte.
TColor ParseBackground(const String& text) {
  // A prefix is required, so bare "FF8000" is rejected; "#FF8000" gives rgb 0xFF8000 and TColor
  // 0x0080FF, with red in the low byte.
  size_t start = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? 2 : text.rfind('#', 0) == 0 ? 1 : 0;
  String hex = text.substr(start);
  const auto isHex = [](char c) { return std::isxdigit(uint8_t(c)) != 0; };
  if (start == 0 || hex.size() != 6 || !std::all_of(hex.begin(), hex.end(), isHex))
    throw EConvertError(Format("bad background '%s': expected 0xRRGGBB", text.c_str()));
  const uint32_t rgb = uint32_t(std::stoul(hex, nullptr, 16));
  return TColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// sm is the model for the picture's dpi; width and height are the picture's.
TBitmap32 RenderByIndex(const TacSkinModel& sm, int index, int width, int height, int state, TColor background) {
  TBitmap32 cache(width, height);
  // Fill colour 0x00FFFFFF: white with alpha 0.
  cache.Fill(0x00FFFFFF);  // what a newly sized cache holds
  TCacheInfo ci;
  // clFuchsia in a request means the default background.
  ci.FillColor = background == clFuchsia ? DefaultRenderBackground(sm) : background;
  PaintSectionByIndex(index, sm.gd[size_t(index)].ClassName, ci, state, Rect(0, 0, width, height), Point(0, 0),
                      TPixelView(cache), &sm);
  return cache;
}

// ---- sheet layout
constexpr int Margin = 16;
constexpr int TitleHeight = 24;
constexpr int NameHeight = 12;
constexpr int StateLabelHeight = 11;
constexpr int CellGap = 6;
constexpr int BlockGap = 12;
constexpr int SheetMaxWidth = 1600;
constexpr uint32_t LabelInk = 0xFF202428;

// States come from the options file: a skin may claim any number.
constexpr int MaxSheetStates = 8;

int SectionStates(const TacSkinModel& sm, int section) {
  // A section claiming zero or negative states still gets one column, and one claiming twenty is
  // shown with eight.
  return std::clamp(sm.gd[size_t(section)].States, 1, MaxSheetStates);
}

struct TSheetLayout {
  int SmallW = 0, SmallH = 0, LargeW = 0, LargeH = 0;  // cells at the sheet's dpi
  int ColumnWidth = 0;
  int BlockHeight = 0;
  int BlockWidth = 0;
  int Columns = 1;
  int Rows = 0;
};

// Worked case: if the scaled cells are 64x24 and 160x60 and the maximum width is 1600, ColumnWidth
// is 172 and BlockHeight is 12+11+24+6+60+17=130. With at most 3 states BlockWidth is 528, giving
// (1600-32)/528=2 columns, so 5 sections need 3 rows.
TSheetLayout Layout(const TacSkinModel& sm, int dpi) {
  TSheetLayout l;
  l.SmallW = ScaleSize(SheetSmallWidth, dpi), l.SmallH = ScaleSize(SheetSmallHeight, dpi);
  l.LargeW = ScaleSize(SheetLargeWidth, dpi), l.LargeH = ScaleSize(SheetLargeHeight, dpi);
  l.ColumnWidth = l.LargeW + 12;
  l.BlockHeight = NameHeight + StateLabelHeight + l.SmallH + CellGap + l.LargeH + 17;
  int states = 1;
  for (size_t i = 0; i < sm.gd.size(); ++i) states = std::max(states, SectionStates(sm, int(i)));
  l.BlockWidth = states * l.ColumnWidth + BlockGap;
  // At least one column even when a block is wider than the sheet, and never more columns than
  // sections, so a small skin adds no empty width.
  l.Columns = std::clamp((ScaleSize(SheetMaxWidth, dpi) - 2 * Margin) / l.BlockWidth, 1, std::max(1, int(sm.gd.size())));
  l.Rows = (int(sm.gd.size()) + l.Columns - 1) / l.Columns;
  return l;
}

TPoint BlockOrigin(const TSheetLayout& l, int section) {
  // Blocks fill row by row: with 2 columns, section 3 lies in column 1 of row 1.
  return Point(Margin + (section % l.Columns) * l.BlockWidth,
               Margin + TitleHeight + (section / l.Columns) * l.BlockHeight);
}

TRect CellOf(const TSheetLayout& l, int section, int state, bool large) {
  const TPoint o = BlockOrigin(l, section);
  // Cells start below the name line and the state labels, one column per state.
  const int x = o.X + state * l.ColumnWidth, y = o.Y + NameHeight + StateLabelHeight;
  if (!large) return Rect(x, y, x + l.SmallW, y + l.SmallH);
  const int top = y + l.SmallH + CellGap;
  return Rect(x, top, x + l.LargeW, top + l.LargeH);
}

}  // namespace

TRenderArgs ParseRenderArgs(const std::vector<String>& args) {
  TRenderArgs a;
  bool haveSize = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const String& arg = args[i];
    // These options take the next argument as their value, so a value that starts with "--" is
    // still read as a value.
    if (arg == "--section" || arg == "--size" || arg == "--state" || arg == "--background" || arg == "--scale") {
      if (i + 1 >= args.size()) throw EConvertError(arg + " needs a value");
      const String& value = args[++i];
      if (arg == "--section") {
        a.Request.Section = value;
      } else if (arg == "--size") {
        ParseSize(value, a.Request.Width, a.Request.Height);
        haveSize = true;
      } else if (arg == "--state") {
        if (!ParseWhole(value, a.Request.State))
          throw EConvertError(Format("bad state '%s': expected a whole number", value.c_str()));
        CheckState(a.Request.State, value);
      } else if (arg == "--scale") {
        a.Request.Dpi = ParseScale(value);
      } else {
        a.Request.Background = ParseBackground(value);
      }
    } else if (arg.rfind("--", 0) == 0) {
      throw EConvertError("unknown option " + arg);
    } else if (a.Skin.empty()) {
      a.Skin = arg;
    } else if (a.Out.empty()) {
      a.Out = arg;
    } else {
      throw EConvertError("too many arguments");
    }
  }
  if (a.Skin.empty() || a.Out.empty()) throw EConvertError("render needs a skin and an output file");
  if (a.Request.Section.empty()) throw EConvertError("render needs --section NAME");
  if (!haveSize) throw EConvertError("render needs --size WxH");
  return a;
}

int ParseScale(const String& text) {
  char* end = nullptr;
  // The whole text must be a number: "1.5x" fails on end, and NaN fails the range test because
  // every comparison with it is false.
  const double scale = text.empty() ? 0 : std::strtod(text.c_str(), &end);
  if (!end || *end != '\0' || !(scale >= 1 && scale <= double(MaxSkinDpi) / BaseDpi))
    throw EConvertError(Format("bad scale '%s': expected a number from 1 to %d, for example 1.5", text.c_str(),
                               MaxSkinDpi / BaseDpi));
  // 1.5 gives 144 dpi and 1.25 gives 120.
  return int(std::lround(scale * BaseDpi));
}

TColor DefaultRenderBackground(const TacSkinModel& sm) {
  const int dialog = sm.GetSkinIndex("DIALOG");
  // Props[0] holds the section's normal-state colour.
  if (dialog >= 0) return ColorToRGB(sm.gd[size_t(dialog)].Props[0].Color);
  const TColor global = sm.Palette[psGlobalColor];
  // NoColor and clFuchsia both count as unset here.
  return global == NoColor || global == clFuchsia ? clWhite : ColorToRGB(global);
}

TBitmap32 RenderSection(const TacSkinModel& sm, const TRenderRequest& request) {
  // The same checks as in the parser, because a request may also be built in code.
  CheckSize(request.Width, request.Height, Format("%dx%d", request.Width, request.Height));
  CheckState(request.State, Format("%d", request.State));
  int index = sm.GetSkinIndex(request.Section);
  // An exact lookup comes first; if it fails, the first case-insensitive match in model order is
  // used.
  for (size_t i = 0; index < 0 && i < sm.gd.size(); ++i)  // names typed by hand: any case
    if (SameText(sm.gd[i].ClassName, request.Section)) index = int(i);
  if (index < 0) throw EInvalidArgument("unknown section '" + request.Section + "': the skin has no such section");
  // The scaled size is checked again: 4000x20 passes at 96 dpi, but at scale 2 it becomes 8000
  // wide and is rejected.
  const int w = ScaleSize(request.Width, request.Dpi), h = ScaleSize(request.Height, request.Dpi);
  if (w > MaxRenderSide || h > MaxRenderSide)
    throw EInvalidArgument(Format("bad size '%dx%d': %dx%d at that scale, more than %d on a side", request.Width,
                                  request.Height, w, h, MaxRenderSide));
  const TacSkinModel& scaled = sm.ForDpi(request.Dpi);
  return RenderByIndex(scaled, index, w, h, request.State, request.Background);
}

TRect SheetCell(const TacSkinModel& sm, int section, int state, bool large, int dpi) {
  return CellOf(Layout(sm, dpi), section, state, large);
}

TBitmap32 DrawSectionSheet(const TacSkinModel& sm, const String& title, int dpi) {
  const TSheetLayout l = Layout(sm, dpi);
  const TacSkinModel& scaled = sm.ForDpi(dpi);
  const int width = std::max(2 * Margin + l.Columns * l.BlockWidth - BlockGap, 2 * Margin + TinyTextWidth(title));
  // Computed in 64 bits so many rows cannot overflow before the comparison.
  const int64_t height = Margin + TitleHeight + int64_t(l.Rows) * l.BlockHeight + Margin;
  if (height > TBitmap32::MaxDimension)
    throw EInvalidArgument(Format("%zu sections are too many for one sheet", sm.gd.size()));
  TBitmap32 sheet(width, int(height));
  sheet.Fill(SheetBackground);
  DrawTinyText(sheet, Margin, Margin, title, LabelInk);
  // 0xC4C4C4 has the same byte in every channel, so the order of red and blue makes no difference.
  const TColor cellBackground = TColor(SheetBackground & 0xFFFFFF);  // grey: the same as a TColor
  for (int i = 0; i < int(sm.gd.size()); ++i) {
    const TPoint o = BlockOrigin(l, i);
    DrawTinyText(sheet, o.X, o.Y, sm.gd[size_t(i)].ClassName, LabelInk);
    for (int s = 0; s < SectionStates(sm, i); ++s) {
      DrawTinyText(sheet, o.X + s * l.ColumnWidth, o.Y + NameHeight, Format("STATE %d", s), 0xFF606870);
      for (bool large : {false, true}) {
        const TRect c = CellOf(l, i, s, large);
        const TBitmap32 cell = RenderByIndex(scaled, i, c.Width(), c.Height(), s, cellBackground);
        for (int y = 0; y < cell.Height(); ++y)
          for (int x = 0; x < cell.Width(); ++x) sheet.SetPixel(c.Left + x, c.Top + y, cell.Pixel(x, y) | 0xFF000000);
      }
    }
  }
  return sheet;
}
