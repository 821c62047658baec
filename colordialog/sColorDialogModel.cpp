#include "colordialog/sColorDialogModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "colordialog/sContrast.h"

namespace {

// Rough decimal exponent of a number text that did not fit a double: above
// zero it overflowed, otherwise it underflowed.
int DecimalMagnitude(std::string_view s) {
  size_t e = s.find_first_of("eE");
  std::string_view mantissa = s.substr(0, e);
  int exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = s.substr(e + 1);
    bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    long long value = 0;
    for (char c : digits) value = std::min(value * 10 + (c - '0'), 1000000LL);
    exponent = int(negative ? -value : value);
  }
  size_t point = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, point);
  size_t firstDigit = whole.find_first_not_of('0');
  if (firstDigit != std::string_view::npos) return int(whole.size() - firstDigit) + exponent;
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  size_t firstFraction = fraction.find_first_not_of('0');
  if (firstFraction == std::string_view::npos) return -1;
  return exponent - int(firstFraction);
}

// A real with "." as the decimal point; a value too large for a double reads
// as infinity (and is saturated by the caller), one too small as 0.
bool ReadReal(std::string_view s, double& value) {
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (ptr != s.data() + s.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    value = DecimalMagnitude(s) > 0 ? HUGE_VAL : 0.0;
    return true;
  }
  return ec == std::errc();
}

}  // namespace

TColor TacColorDialogModel::PlainColor(TColor c) { return ColorToRGB(c) & 0xFFFFFFu; }

namespace {

// The number a field's text stands for; nothing for text that is none
// (blank text and a lone "-" are 0, as the fields read them).
std::optional<double> ReadNumberText(const String& text) {
  String s = Trim(text);
  double sign = 1.0;
  if (!s.empty() && s[0] == '-') {
    sign = -1.0;
    s.erase(0, 1);
  }
  // The leading "0" also keeps words such as "inf" or "nan" from reading as numbers.
  s = Trim("0" + s);
  std::replace(s.begin(), s.end(), ',', '.');
  double value = 0.0;
  if (!ReadReal(s, value)) return std::nullopt;
  return sign * value;
}

}  // namespace

double NumberTextToReal(const String& text) { return ReadNumberText(text).value_or(0.0); }

int32_t NumberTextToInt(const String& text) {
  double v = std::trunc(NumberTextToReal(text));
  if (std::isnan(v)) return 0;
  if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

String FormatWholeNumber(double value) {
  if (std::isnan(value)) return "0";
  double r = std::round(value);
  if (r == 0.0) return "0";
  r = std::clamp(r, -9.0e18, 9.0e18);
  return IntToStr(int64_t(r));
}

namespace {

using F = TColorEditField;

// The percentages round as the field shows them; the others drop the fraction.
bool IsPercentField(TColorEditField f) { return f == F::S || f == F::V || f == F::Alpha; }

double FieldMaximum(TColorEditField f) {
  switch (f) {
    case F::R:
    case F::G:
    case F::B: return 255;
    case F::Decimal: return 0xFFFFFF;
    default: return 100;
  }
}

bool IsHexDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos;
}

// The value of a "color:" declaration, else the text itself (lower case, trimmed).
std::string_view DeclaredValue(std::string_view t) {
  if (!t.starts_with("color")) return t;
  std::string_view rest = t.substr(5);
  while (!rest.empty() && static_cast<unsigned char>(rest.front()) <= ' ') rest.remove_prefix(1);
  if (rest.empty() || rest.front() != ':') return t;
  rest.remove_prefix(1);
  while (!rest.empty() && static_cast<unsigned char>(rest.front()) <= ' ') rest.remove_prefix(1);
  return rest;
}

}  // namespace

double TakenFieldValue(TColorEditField field, const String& text) {
  if (field == F::H) {
    const int32_t h = NumberTextToInt(text) % 360;
    return h < 0 ? h + 360 : h;
  }
  if (IsPercentField(field)) return std::clamp(std::round(NumberTextToReal(text)), 0.0, FieldMaximum(field));
  return std::clamp(double(NumberTextToInt(text)), 0.0, FieldMaximum(field));
}

std::optional<String> CorrectedFieldText(TColorEditField field, const String& text) {
  const double taken = TakenFieldValue(field, text);
  // Text that is no number (put there by another program) shows the 0 it is taken as.
  if (const auto read = ReadNumberText(text); read && taken == *read) return std::nullopt;
  return FormatWholeNumber(taken);
}

std::optional<TCssColor> TypedColorText(const String& text, bool finished) {
  const String t = LowerCase(Trim(text));
  const auto color = CssTextToCssColor(t);
  if (!color) {
    // The field's own number: up to six digits read right-aligned.
    if (finished && t.size() <= 6 && IsHexDigits(t)) return TCssColor{HexTextToColor(t)};
    return std::nullopt;
  }
  if (finished) return color;
  // Judged on the value alone, so that "color: blue" waits as "blue" does.
  const std::string_view value = DeclaredValue(t);
  if (value.empty()) return std::nullopt;
  if (value.back() == ')' || value.back() == ';') return color;
  const std::string_view digits = value.substr(value[0] == '#' ? 1 : 0);
  if (IsHexDigits(digits)) return digits.size() == 6 || digits.size() == 8 ? color : std::nullopt;
  // A name counts once no longer name begins with it ("blue" may become "blueviolet").
  for (const TCssNamedColor& n : CssNamedColors())
    if (std::string_view(n.Name).size() > value.size() && std::string_view(n.Name).starts_with(value))
      return std::nullopt;
  return color;
}

TacColorDialogModel::TacColorDialogModel()
    : FOwnMain(std::make_unique<TacColorGrid>()), FOwnAdd(std::make_unique<TacColorGrid>()) {
  FMainPal = FOwnMain.get();
  FAddPal = FOwnAdd.get();
  TStringList words;
  for (const char* word : MainPaletteWords) words.Add(word);
  FMainPal->SetColCount(MainPalCols);
  FMainPal->SetRowCount(MainPalRows);
  FMainPal->SetColors(words);
  FAddPal->SetColCount(AddPalCols);
  FAddPal->SetRowCount(AddPalRows);
  FMainPal->OnChange = [this] { MainPalChange(*FMainPal); };
  FAddPal->OnChange = [this] { MainPalChange(*FAddPal); };
  for (String& t : FTexts) t = "0";
  FTexts[int(F::Hex)] = FTexts[int(F::Against)] = "";
}

TacColorDialogModel::TacColorDialogModel(TacColorGrid& mainPal, TacColorGrid& addPal)
    : FMainPal(&mainPal), FAddPal(&addPal) {
  for (String& t : FTexts) t = "0";
  FTexts[int(F::Hex)] = FTexts[int(F::Against)] = "";
}

void TacColorDialogModel::SetText(TColorEditField f, const String& text) {
  FTexts[int(f)] = text;
  FView->ShowFieldText(f, text);
}

void TacColorDialogModel::ShowSelected(TColor c) {
  FSelectedColor = c;
  FView->ShowSelectedColor({c, FAlpha});
  ShowContrast();
}

void TacColorDialogModel::ShowContrast() {
  const TContrastPair pair = MeasuredPair(Selected(), FAgainst);
  const double ratio = ContrastRatio(pair.Text, pair.Background);
  TContrastShown shown;
  // A translucent background is measured over white, and the field says so.
  shown.Wcag = ContrastText(ratio) + (FAgainst.Alpha != 255 ? "  on white" : "");
  shown.Apca = ApcaText(ApcaContrast(pair.Text, pair.Background));
  shown.FixAA = !MeetsRatio(ratio, WcagAA) && LevelReachable(Selected(), FAgainst, WcagAA);
  shown.FixAAA = !MeetsRatio(ratio, WcagAAA) && LevelReachable(Selected(), FAgainst, WcagAAA);
  shown.Against = FAgainst;
  FContrast = shown;
  FView->ShowContrast(FContrast);
}

void TacColorDialogModel::SetColorTexts(TColor c) {
  if (!FRgbSource) {
    SetNumber(F::R, GetRValue(c));
    SetNumber(F::G, GetGValue(c));
    SetNumber(F::B, GetBValue(c));
  }
  if (!FDecimalSource) SetText(F::Decimal, ColorToDecText(c));
  if (!FHexSource) SetText(F::Hex, CssHexDigits({c, FAlpha}));
  if (!FAlphaSource) SetNumber(F::Alpha, FAlpha * 100.0 / 255);
}

double TacColorDialogModel::BarBrightness() const {
  int half = std::max(FBarHeight / 2, 1);
  if (FBarRow < half) return 100.0;
  return (1.0 - std::abs(half - FBarRow) / double(half)) * 100.0;
}

void TacColorDialogModel::SetCurrentColor(TColor c) {
  TFlagScope updating(FUpdating);
  // A system colour or a stray top byte would leak into the texts and the result.
  c = PlainColor(c);
  ShowSelected(c);
  if (!FFromBar) {
    FCurrentHsv = ColorToHsv(c);
    FBaseColor = HsvToColor(FCurrentHsv.H, FCurrentHsv.S, 1.0);
  }
  if (!FHsvSource) {
    SetNumber(TColorEditField::H, FCurrentHsv.H % 360);
    if (!FFromBar) {
      SetNumber(TColorEditField::S, FCurrentHsv.S * 100.0);
      SetNumber(TColorEditField::V, FCurrentHsv.V * 100.0);
    } else {
      // Both fields follow the row, also on a drag across the middle: the
      // upper half fades saturation at full brightness, the lower half
      // darkens the base colour at its saturation.
      const bool upper = FBarRow < FBarHeight / 2;
      SetNumber(TColorEditField::S,
                upper ? FCurrentHsv.S * 100.0 * 2.0 / FBarHeight * (FBarRow + 1) : FCurrentHsv.S * 100.0);
      SetNumber(TColorEditField::V, BarBrightness());
    }
  }
  SetColorTexts(c);
  if (!FFromBar) FMarkerPos = FieldMarkerPos(FCurrentHsv.H, FCurrentHsv.S, FFieldWidth, FFieldHeight);
  SetMarker();
  FView->RedrawMarkerArea();
  ExitPanels();
}

void TacColorDialogModel::ResizeGeometry(int fieldWidth, int fieldHeight, int barHeight) {
  fieldWidth = std::max(fieldWidth, 1), fieldHeight = std::max(fieldHeight, 1), barHeight = std::max(barHeight, 1);
  // Rounded to the nearest pixel, so scaling there and back lands where it started.
  auto scale = [](int v, int to, int from) { return int((2LL * v * to + from) / (2LL * from)); };
  FMarkerPos = Point(scale(FMarkerPos.X, fieldWidth, FFieldWidth), scale(FMarkerPos.Y, fieldHeight, FFieldHeight));
  FBarRow = ClampBarRow(scale(FBarRow, barHeight, FBarHeight), barHeight);
  FFieldWidth = fieldWidth, FFieldHeight = fieldHeight, FBarHeight = barHeight;
  FView->RepaintField();
  FView->RepaintBar();
  FView->RedrawMarkerArea();
}

void TacColorDialogModel::SetMarker() {
  FView->RepaintBar();
  FView->EraseBarArrow();
  FBarRow = GetColorCoord(FBaseColor, FSelectedColor, FBarHeight);
}

void TacColorDialogModel::SetCurrentColor(TCssColor c) {
  FAlpha = c.Alpha;
  SetCurrentColor(c.Color);
}

void TacColorDialogModel::FormShow(TCssColor ownerColor, std::optional<TCssColor> against) {
  FAgainst = against ? TCssColor{PlainColor(against->Color), against->Alpha} : TCssColor{PlainColor(ownerColor.Color)};
  FAgainstChosen = false;
  {
    TFlagScope updating(FUpdating);
    SetText(F::Against, CssHexDigits(FAgainst));
  }
  SetCurrentColor(ownerColor);
}

void TacColorDialogModel::SetColorFromEdit(TCssColor color, bool& flag) {
  if (FUpdating) return;
  TFlagScope source(flag);
  SetCurrentColor(color);
  FMainPal->SetItemIndex(-1);
  FView->RepaintField();
}

void TacColorDialogModel::SetAlpha(uint8_t alpha) {
  TFlagScope updating(FUpdating);
  FAlpha = alpha;
  if (!FHexSource) SetText(F::Hex, CssHexDigits(Selected()));
  if (!FAlphaSource) SetNumber(F::Alpha, FAlpha * 100.0 / 255);
  ShowSelected(FSelectedColor);
}

void TacColorDialogModel::SetAgainst(TCssColor c, bool chosen) {
  FAgainst = {PlainColor(c.Color), c.Alpha};
  FAgainstChosen = FAgainstChosen || chosen;
  if (!FAgainstSource) {
    TFlagScope updating(FUpdating);
    SetText(F::Against, CssHexDigits(FAgainst));
  }
  ShowContrast();
}

void TacColorDialogModel::SwapColors() {
  const TCssColor text = Selected(), background = FAgainst;
  SetAgainst(text);
  SetCurrentColor(background);
  FView->RepaintField();
}

void TacColorDialogModel::FieldChanged(TColorEditField field, const String& text, bool whole) {
  FTexts[int(field)] = text;
  if (FUpdating) return;
  auto t = [this](TColorEditField f) -> const String& { return FTexts[int(f)]; };
  auto taken = [&](TColorEditField f) { return TakenFieldValue(f, t(f)); };
  // An out-of-range number shows the value it is taken as.
  if (field != F::Hex && field != F::Against) {
    if (const auto corrected = CorrectedFieldText(field, text)) {
      TFlagScope updating(FUpdating);
      SetText(field, *corrected);
    }
  }
  switch (field) {
    case F::H:
    case F::S:
    case F::V:
      SetColorFromEdit({HsvToColor(taken(F::H), taken(F::S) / 100, taken(F::V) / 100), FAlpha}, FHsvSource);
      break;
    case F::R:
    case F::G:
    case F::B:
      SetColorFromEdit({RGBColor(uint8_t(taken(F::R)), uint8_t(taken(F::G)), uint8_t(taken(F::B))), FAlpha},
                       FRgbSource);
      break;
    case F::Decimal:
      SetColorFromEdit({TColor(taken(F::Decimal)), FAlpha}, FDecimalSource);
      break;
    case F::Alpha: {
      TFlagScope source(FAlphaSource);
      SetAlpha(PercentToAlpha(taken(F::Alpha)));
      break;
    }
    case F::Hex:
      if (const auto color = TypedColorText(text, whole)) SetColorFromEdit(*color, FHexSource);
      break;
    case F::Against:
      if (const auto color = TypedColorText(text, whole)) {
        TFlagScope source(FAgainstSource);
        SetAgainst(*color);
      }
      break;
  }
}

bool TacColorDialogModel::FieldFinished(TColorEditField field) {
  if (FUpdating || (field != F::Hex && field != F::Against)) return true;
  const auto color = TypedColorText(FTexts[int(field)], true);
  const TCssColor current = field == F::Hex ? Selected() : FAgainst;
  if (color && *color != current) {
    if (field == F::Against) {
      SetAgainst(*color);
    } else {
      bool notTyping = false;  // the field takes its own form too
      SetColorFromEdit(*color, notTyping);
    }
  } else {
    // Passing through, a colour already taken as typed, or text that is no
    // colour: the field shows its colour in its own form, nothing else moves.
    TFlagScope updating(FUpdating);
    SetText(field, CssHexDigits(current));
  }
  return color.has_value();
}

bool TacColorDialogModel::FixContrast(double level) {
  const auto fixed = NearestPassingColor(Selected(), FAgainst, level);
  if (!fixed) return false;
  SetCurrentColor(*fixed);
  FMainPal->SetItemIndex(-1);
  FView->RepaintField();
  return true;
}

void TacColorDialogModel::AlphaBarPick(int x, int width) { SetAlpha(AlphaBarValue(x, width)); }

void TacColorDialogModel::SetInternalColor(int h, double s) {
  TFlagScope updating(FUpdating);
  FCurrentHsv.H = h;
  FCurrentHsv.S = s;
  FBaseColor = HsvToColor(h, s, 1.0);
  SetNumber(TColorEditField::H, h);
  SetNumber(TColorEditField::S, s * 100.0);
  SetNumber(TColorEditField::V, BarBrightness());
  FView->RepaintBar();
  TColor color = GradToColor(FBaseColor, FBarRow, FBarHeight);
  SetColorTexts(color);
  ShowSelected(color);
  FMarkerPos = FieldMarkerPos(h, s, FFieldWidth, FFieldHeight);
  ExitPanels();
}

void TacColorDialogModel::FieldMouseDown(int x, int y) {
  FFieldDragging = true;
  TFieldPick pick = FieldPointToHs(x, y, FFieldWidth, FFieldHeight);
  SetInternalColor(pick.H, pick.S);
  FView->RepaintField();
}

void TacColorDialogModel::FieldMouseMove(int x, int y) {
  if (!FFieldDragging) return;
  TFieldPick pick = FieldPointToHs(x, y, FFieldWidth, FFieldHeight);
  SetInternalColor(pick.H, pick.S);
}

void TacColorDialogModel::FieldMouseUp() {
  FFieldDragging = false;
  FView->RepaintField();
}

void TacColorDialogModel::BarPick(int y) {
  FBarRow = ClampBarRow(y, FBarHeight);
  TFlagScope fromBar(FFromBar);
  SetCurrentColor(GradToColor(FBaseColor, FBarRow, FBarHeight));
}

void TacColorDialogModel::BarMouseDown(int y) {
  FBarDragging = true;
  BarPick(y);
  FView->RedrawMarkerArea();
}

void TacColorDialogModel::BarMouseMove(int y) {
  if (!FBarDragging) return;
  FView->RedrawMarkerArea();
  BarPick(y);
}

void TacColorDialogModel::BarMouseUp() {
  FBarDragging = false;
  FView->RedrawMarkerArea();
}

void TacColorDialogModel::MainPalChange(TacColorGrid& sender) {
  int i = sender.ItemIndex();
  if (i < 0) return;
  // A white custom cell counts as empty: selecting it keeps the colour.
  if (&sender == FAddPal && sender.Colors().Get(i) == EmptyCustomWord) return;
  SetCurrentColor(sender.ColorValue());
  FView->RepaintField();
}

void TacColorDialogModel::ExitPanels() {
  if (FMainPal->ItemIndex() >= 0 && FMainPal->ColorValue() != FSelectedColor) FMainPal->SetItemIndex(-1);
  int i = FAddPal->ItemIndex();
  if (i >= 0 && FAddPal->ColorValue() != FSelectedColor) {
    FNextCustomSlot = i;
    FAddPal->SetItemIndex(-1);
  }
}

void TacColorDialogModel::AddCustomColor() {
  int cells = FAddPal->CellCount();
  if (cells == 0) return;
  // The colour itself: the hex field may hold half-typed text or an opacity.
  const String hex = ColorToHexText(FSelectedColor);
  int i = FAddPal->ItemIndex();
  if (i < 0) {
    // Once the last cell is reached, further additions keep replacing it.
    FNextCustomSlot = std::clamp(FNextCustomSlot, 0, cells - 1);
    FAddPal->ColorsList().Put(FNextCustomSlot, hex);
    if (FNextCustomSlot < cells - 1) ++FNextCustomSlot;
  } else {
    FAddPal->ColorsList().Put(i, hex);
  }
  FAddPal->GenerateColors();
  FAddPal->Invalidate();
}

void TacColorDialogModel::ScreenPick(TColor c) {
  FPickedColor = PlainColor(c);
  SetCurrentColor(TCssColor{FPickedColor});
}
