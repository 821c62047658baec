/*
 * Converts between a numeric edit's text and its double value, and formats doubles through the
 * framework's pattern syntax. Text going in is normalised by NormaliseNumberText, checked and
 * converted by TryTextToFloat, then clamped by ClampValue. Values going out become a TDecimal of
 * at most 15 significant digits (ToDecimal), are rounded (RoundTo), and are written through an
 * analysed pattern section (Analyse, Render) inside FormatFloat. TacNumEditModel keeps both FValue
 * and EditText: Value re-reads and overwrites FValue from the text on each call, while SetValue
 * and SetText set FValue first and then rewrite EditText through FormatEditText.
 */
#include "controls/sCurrEdit.h"

#include "controls/sEdit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

void ReplaceAll(String& s, const String& from, const String& to) {
  if (from.empty()) return;
  // The search resumes after the inserted text, so a replacement that contains from cannot loop;
  // replacing "," with ",," in "a,b" gives "a,,b".
  for (size_t p = s.find(from); p != String::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Byte offset of the code point at index (clamped to the end).
size_t ByteOffset(const String& s, size_t index) {
  size_t i = 0;
  for (size_t n = 0; i < s.size(); ++i) {
    // UTF-8 continuation bytes (10xxxxxx) are skipped so that n counts only lead bytes; in "é1"
    // (bytes C3 A9 31), index 1 gives byte offset 2.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (n++ == index) return i;
  }
  return s.size();
}

// |value| as up to 15 significant digits: digits (no leading zeros) and the
// count of them before the decimal point (may be negative or beyond).
struct TDecimal {
  std::vector<char> Digits;
  int PointPos = 0;
};

TDecimal ToDecimal(double v) {
  char buf[40];
  // "%.14e" gives one digit before the point and 14 after, i.e. 15 significant digits; 123.45
  // prints "1.23450000000000e+02", giving exponent 2, PointPos 3 and digits "12345" once trailing
  // zeros are trimmed.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
  TDecimal d;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (IsDigit(*p)) d.Digits.push_back(*p);
  const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  d.PointPos = exponent + 1;
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  // Zero has no digits, and PointPos is reset so that zero has a single form.
  if (d.Digits.empty()) d.PointPos = 0;
  return d;
}

// Rounded half away from zero to places fraction digits.
void RoundTo(TDecimal& d, int places) {
  // keep is how many digits survive; for 123.45 (digits "12345", PointPos 3) with 1 place, keep is
  // 4, the dropped digit is '5', so "1234" becomes "1235", i.e. 123.5.
  const long keep = long(d.PointPos) + places;
  if (keep >= long(d.Digits.size())) return;
  // The first significant digit lies more than one place past the last kept place, so the value
  // rounds to zero; keep 0 still reaches the carry below, where 0.006 at 2 places becomes digits
  // "1" with PointPos -1, i.e. 0.01.
  if (keep < 0) {
    d.Digits.clear();
    d.PointPos = 0;
    return;
  }
  const bool up = d.Digits[size_t(keep)] >= '5';
  d.Digits.resize(size_t(keep));
  if (up) {
    long i = keep - 1;
    // Trailing nines carry; for 99.96 at 1 place every kept digit is 9, so the result is "1" with
    // PointPos 3, i.e. 100.
    for (; i >= 0 && d.Digits[size_t(i)] == '9'; --i) d.Digits.pop_back();
    if (i < 0) {
      d.Digits.assign(1, '1');
      ++d.PointPos;
    } else {
      ++d.Digits[size_t(i)];
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  if (d.Digits.empty()) d.PointPos = 0;
}

// One analysed pattern section; its counts decide how Render pads and truncates the digits.
struct TSection {
  String Text;
  int IntPlaces = 0;     // "0"/"#" before the decimal point
  int ForcedInt = 0;     // of them, from the first "0" on
  int FracPlaces = 0;    // "0"/"#" after it
  int ForcedFrac = 0;    // up to the last "0" after it
  bool Grouping = false;
};

TSection Analyse(const String& text) {
  TSection s;
  s.Text = text;
  bool inFrac = false;
  int firstZero = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Quoted text is skipped so that its 0, #, "." and "," do not count; an unclosed quote runs to
    // the end of the section.
    if (c == '"' || c == '\'') {
      const size_t end = text.find(c, i + 1);
      i = end == String::npos ? text.size() : end;
    } else if (c == '0' || c == '#') {
      if (inFrac) {
        ++s.FracPlaces;
        if (c == '0') s.ForcedFrac = s.FracPlaces;
      } else {
        if (c == '0' && firstZero < 0) firstZero = s.IntPlaces;
        ++s.IntPlaces;
      }
    } else if (c == '.') {
      inFrac = true;
    } else if (c == ',') {
      s.Grouping = true;
    }
  }
  // ForcedInt counts from the first "0": "#,##0" has IntPlaces 4 and firstZero 3, so one integer
  // digit is always shown.
  s.ForcedInt = firstZero < 0 ? 0 : s.IntPlaces - firstZero;
  return s;
}

String Render(const TSection& s, const TDecimal& d, const TacNumberSeparators& seps) {
  String intDigits, fracDigits;
  for (int i = 0; i < d.PointPos && i < int(d.Digits.size()); ++i) intDigits += d.Digits[size_t(i)];
  // Digits that end before the point are padded with zeros: digits "12" with PointPos 4 give
  // "1200".
  if (d.PointPos > int(d.Digits.size())) intDigits.append(size_t(d.PointPos - int(d.Digits.size())), '0');
  for (int i = std::max(d.PointPos, 0); i < int(d.Digits.size()); ++i) fracDigits += d.Digits[size_t(i)];
  // A negative PointPos means zeros after the point: digits "5" with PointPos -2 give fraction
  // "005".
  if (d.PointPos < 0) fracDigits.insert(0, size_t(-d.PointPos), '0');
  if (int(intDigits.size()) < s.ForcedInt) intDigits.insert(0, size_t(s.ForcedInt - int(intDigits.size())), '0');
  // At least ForcedFrac digits are shown, and at most FracPlaces of the digits present; "0.0#" on
  // a whole number shows one "0".
  const int fracShown = std::max(s.ForcedFrac, int(std::min<size_t>(fracDigits.size(), size_t(s.FracPlaces))));
  fracDigits.resize(size_t(std::max(fracShown, 0)), '0');

  const int total = int(intDigits.size());
  int next = 0;          // next integer digit to write
  int intPlace = 0;      // integer placeholders seen
  int fracPlace = 0;
  bool inFrac = false;
  String out;
  const auto putInt = [&](int upTo) {  // writes digits up to index upTo
    for (; next <= upTo && next < total; ++next) {
      out += intDigits[size_t(next)];
      const int rest = total - 1 - next;
      // A separator follows a digit whenever a nonzero multiple of three digits remains, so
      // 1234567 gives "1,234,567".
      if (s.Grouping && rest > 0 && rest % 3 == 0) out += seps.Thousand;
    }
  };
  const String& t = s.Text;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '"' || c == '\'') {
      const size_t end = t.find(c, i + 1);
      out += t.substr(i + 1, (end == String::npos ? t.size() : end) - i - 1);
      i = end == String::npos ? t.size() : end;
    } else if (c == '0' || c == '#') {
      if (inFrac) {
        if (fracPlace < fracShown) out += fracDigits[size_t(fracPlace)];
        ++fracPlace;
      } else {
        // the first placeholder takes every digit the others have no room for
        putInt(total - (s.IntPlaces - intPlace));
        ++intPlace;
      }
    } else if (c == '.') {
      if (!inFrac) {
        // Any integer digits still unwritten are flushed before the fraction starts.
        putInt(total - 1);
        inFrac = true;
        // The decimal separator appears only when some fraction digit is shown, so "0.##" on 5
        // gives "5".
        if (fracShown > 0) out += seps.Decimal;
      }
    } else if (c != ',') {
      out += c;
    }
  }
  return out;
}

std::vector<String> SplitSections(const String& format) {
  std::vector<String> sections(1);
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '"' || c == '\'') {
      const size_t end = format.find(c, i + 1);
      const size_t stop = end == String::npos ? format.size() : end + 1;
      // Quoted text is copied with its quotes, so a ";" inside it does not split sections; Analyse
      // and Render later read the quotes.
      sections.back() += format.substr(i, stop - i);
      i = stop - 1;
    } else if (c == ';') {
      // At most three sections are kept; everything from the third ";" on is ignored.
      if (sections.size() == 3) break;
      sections.emplace_back();
    } else {
      sections.back() += c;
    }
  }
  return sections;
}

}  // namespace

String NormaliseNumberText(const String& text, const TacNumberSeparators& seps) {
  const size_t first = text.find_first_not_of(' ');
  String s = first == String::npos ? String() : text.substr(first, text.find_last_not_of(' ') - first + 1);
  // Thousand separators are dropped only when they differ from the decimal one, which would
  // otherwise vanish too.
  if (seps.Decimal != seps.Thousand) ReplaceAll(s, seps.Thousand, "");
  // A "." or "," that is neither separator becomes the decimal one; with Decimal "," and Thousand
  // " ", "1.5" becomes "1,5".
  for (const char* sep : {".", ","})
    if (seps.Decimal != sep && seps.Thousand != sep) ReplaceAll(s, sep, seps.Decimal);
  // An empty field or a lone minus parse as zero, so partly typed text still reads as a number.
  if (s.empty()) return "0";
  if (s == "-") return "-0";
  return s;
}

bool TryTextToFloat(const String& text, const String& decimalSep, double& value) {
  // Rewrite into the plain C syntax, checking the shape on the way.
  String plain;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
  // These counts are used only when from_chars reports out of range, to tell overflow from
  // underflow.
  int mantissaDigits = 0, intSignificant = 0, leadingFracZeros = 0;
  bool seenNonZero = false;
  for (; i < n && IsDigit(text[i]); ++i, ++mantissaDigits) {
    plain += text[i];
    seenNonZero |= text[i] != '0';
    if (seenNonZero) ++intSignificant;
  }
  if (!decimalSep.empty() && text.compare(i, decimalSep.size(), decimalSep) == 0) {
    i += decimalSep.size();
    plain += '.';
    for (; i < n && IsDigit(text[i]); ++i, ++mantissaDigits) {
      plain += text[i];
      if (!seenNonZero && text[i] == '0') ++leadingFracZeros;
      seenNonZero |= text[i] != '0';
    }
  }
  if (mantissaDigits == 0) return false;
  long long exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    plain += 'e';
    ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i] == '-', plain += text[i++];
    const size_t start = i;
    for (; i < n && IsDigit(text[i]); ++i) {
      plain += text[i];
      // The exponent stops growing near 100000, which keeps the long long from overflowing while
      // still far beyond the double range.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (i == start) return false;
    if (negative) exponent = -exponent;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return false;
  // from_chars takes no leading '+', so it is skipped.
  const char* begin = plain.data() + (plain[0] == '+' ? 1 : 0);
  double v = 0;
  const auto r = std::from_chars(begin, plain.data() + plain.size(), v);
  if (r.ptr != plain.data() + plain.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    if (!seenNonZero) {
      v = 0;
    } else {
      // magnitude is the decimal exponent of the leading digit plus one: "12E400" gives 402 and is
      // refused, while "0.001E-400" gives -402 and reads as 0.
      const long long magnitude = intSignificant > 0 ? exponent + intSignificant : exponent - leadingFracZeros;
      if (magnitude > 0) return false;  // beyond the largest double
      v = 0;                            // below the smallest: reads as zero
    }
    // An underflowing negative keeps its sign, giving -0.0.
    if (plain[0] == '-') v = -v;
  } else if (r.ec != std::errc()) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

String FormatFloat(const String& format, double value, const TacNumberSeparators& seps) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (format.empty()) return FloatToStrGeneral(value, seps.Decimal);
  const std::vector<String> sections = SplitSections(format);
  const auto given = [&](size_t k) { return k < sections.size() && !sections[k].empty(); };
  // A negative value uses the second section and a zero value the third, each only when that
  // section is non-empty; otherwise the first.
  size_t k = value < 0 && given(1) ? 1 : value == 0 && given(2) ? 2 : 0;
  TSection s = Analyse(sections[k]);
  TDecimal d = ToDecimal(value);
  // Rounding uses the chosen section's places, so a small value can round to nothing and switch
  // section below.
  RoundTo(d, s.FracPlaces);
  // A value that rounds to nothing takes the zero section, or shows unsigned.
  const bool zero = d.Digits.empty();
  if (zero && k != 2) {
    if (given(2)) k = 2, s = Analyse(sections[2]);
    else k = 0, s = Analyse(sections[0]);
  }
  String out = Render(s, d, seps);
  // The minus is added only under the first section; a negative section must write its own sign.
  if (value < 0 && k == 0 && !zero) out.insert(0, "-");
  return out;
}

String FloatToStrGeneral(double value, const String& decimalSep) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  TDecimal d = ToDecimal(value);
  if (d.Digits.empty()) return "0";
  String out = value < 0 ? "-" : "";
  const int exponent = d.PointPos - 1;
  // Exponent form for values below 1E-4 or from 1E15: 1.5e20 gives "1.5E20".
  if (exponent < -4 || exponent >= 15) {
    out += d.Digits[0];
    if (d.Digits.size() > 1) out += decimalSep + String(d.Digits.begin() + 1, d.Digits.end());
    return out + "E" + std::to_string(exponent);
  }
  TSection s;
  // One "#" per fraction digit, so every significant digit is shown: 0.00125 (digits "125",
  // PointPos -2) uses "0.#####" and gives "0.00125".
  s.Text = "0." + String(size_t(std::max<int>(0, int(d.Digits.size()) - d.PointPos)), '#');
  s = Analyse(s.Text);
  return out + Render(s, d, TacNumberSeparators{decimalSep, ""});
}

int32_t SaturatingTrunc(double v) {
  if (std::isnan(v)) return 0;
  // The limits are checked before the cast, because converting an out-of-range double to int32_t
  // is undefined.
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

double TacNumEditModel::ClampValue(double x) const {
  if (MaxValue == MinValue) return x;
  if (MaxValue > MinValue) return std::clamp(x, MinValue, MaxValue);
  if (MaxValue == 0) return std::max(x, MinValue);
  if (MinValue == 0) return std::min(x, MaxValue);
  return x;
}

String TacNumEditModel::Text() const {
  String s;
  s.reserve(EditText.size());
  for (char c : EditText)
    if (c != '?' && c != '\r' && c != '\n') s += c;
  return s;
}

bool TacNumEditModel::ReadText(const String& text, double& value) const {
  const size_t first = text.find_first_not_of(' ');
  String s = first == String::npos ? String() : text.substr(first);
  double sign = 1;
  // The minus is removed and "0" put in front, so "-.5" reads as "0.5" and then -0.5.
  if (!s.empty() && s[0] == '-') sign = -1, s.erase(0, 1);
  double v = 0;
  if (!TryTextToFloat(NormaliseNumberText("0" + s, Separators), Separators.Decimal, v)) return false;
  value = sign * v + 0.0;  // no negative zero
  return true;
}

double TacNumEditModel::Value() {
  double v = 0;
  // This also stores the result in FValue; a non-numeric text stores MinValue.
  FValue = ReadText(Text(), v) ? ClampValue(v) : MinValue;
  return FValue;
}

bool TacNumEditModel::SetValue(double x) {
  if (std::isnan(x)) return false;
  const double v = ClampValue(x);
  // Clamping can turn an infinity into a limit, so finiteness is checked only after it.
  if (!std::isfinite(v)) return false;
  FValue = v + 0.0;
  FormatEditText();
  return true;
}

bool TacNumEditModel::SetText(const String& text) {
  double v = 0;
  if (!TryTextToFloat(NormaliseNumberText(text, Separators), Separators.Decimal, v)) return false;
  FValue = ClampValue(v) + 0.0;
  FormatEditText();
  return true;
}

void TacNumEditModel::FormatEditText() {
  // A field with an edit mask keeps its text as it is.
  if (HasEditMask) return;
  String pattern = "0";
  // DecimalPlaces 2 gives "0.##": 3.5 is written "3.5" and 3 is written "3".
  if (DecimalPlaces > 0) pattern += "." + String(std::min(DecimalPlaces, NumEditMaxFormatPlaces), '#');
  EditText = FormatFloat(pattern, FValue, Separators);
}

String TacNumEditModel::DisplayText() {
  const String s = FormatFloat(DisplayFormat, Value(), Separators);
  // The default format writes 1234.5 as " 1 234.50", the unused "###" leaving only their literal
  // space, which is trimmed here.
  const size_t first = s.find_first_not_of(' ');
  return first == String::npos ? String() : s.substr(first);
}

bool TacNumEditModel::AcceptsChar(const String& key, size_t selStart, size_t selLength) {
  // A minus is refused outright when the limits allow no negative value.
  if (key == "-" && MinValue >= 0 && MinValue != MaxValue) return false;
  String text = Text();
  // The selection is given in code points and is turned into byte offsets before the key replaces
  // it.
  const size_t from = ByteOffset(text, selStart), to = ByteOffset(text, selStart + selLength);
  text.replace(from, to - from, key);
  text = NormaliseNumberText(text, Separators);
  const size_t point = text.find(Separators.Decimal);
  if (point != String::npos) {
    unsigned places = 0;
    // Fraction digits are counted up to any exponent; more than DecimalPlaces refuses the key.
    for (size_t i = point + Separators.Decimal.size(); i < text.size() && text[i] != 'E' && text[i] != 'e'; ++i)
      if (IsDigit(text[i])) ++places;
    if (places > DecimalPlaces) return false;
  }
  double v = 0;
  if (!TryTextToFloat(text, Separators.Decimal, v)) return false;
  if (v < 0 && MinValue >= 0 && MaxValue > 0) return false;
  return true;
}

bool TacNumEditModel::AcceptsChar(char32_t key, size_t selStart, size_t selLength) {
  return AcceptsChar(Utf8Of(key), selStart, selLength);
}

TacNumKeyResult TacNumEditModel::KeyPress(char32_t key, size_t selStart, size_t selLength, bool popupVisible) {
  TacNumKeyResult r;
  r.Key = Utf8Of(key);
  if (popupVisible) {
    r.Action = TacNumKeyAction::nkToPopup;
    return r;
  }
  // A typed "." or "," is sent on as the decimal separator, unless it is itself the thousand
  // separator.
  if ((key == U'.' || key == U',') && r.Key != Separators.Thousand) r.Key = Separators.Decimal;
  if (key == 3 || key == 22) {  // Ctrl+C, Ctrl+V
    r.Action = TacNumKeyAction::nkPass;
  } else if (key == U'%' || key == U'*' || key == U'+' || key == U'/' || (key == U'-' && Value() != 0)) {
    r.Action = TacNumKeyAction::nkDropDown;
  } else if (key == 27) {
    FormatEditText();
    r.Action = TacNumKeyAction::nkReset;
  } else if (key == 8 || AcceptsChar(r.Key, selStart, selLength)) {
    r.Action = TacNumKeyAction::nkPass;
  } else {
    r.Action = TacNumKeyAction::nkDrop;
    r.Beep = BeepOnError;
  }
  return r;
}

TacPasteResult TacNumEditModel::AfterPaste(const String& previousText) {
  double v = 0;
  if (ReadText(Text(), v)) {
    // The pasted text is read again to bring FValue in line with it.
    Value();
    return {};
  }
  EditText = previousText;
  return TacPasteResult{false, BeepOnError};
}

bool TacNumEditModel::FocusLost() {
  double v = 0;
  const bool number = ReadText(Text(), v);
  Value();
  // Value is called in every case so that FValue follows the text; the limits are checked only
  // when MaxValue is above MinValue.
  return !CheckOnExit || (number && (MaxValue <= MinValue || (v >= MinValue && v <= MaxValue)));
}

TPoint ComboPopupPos(const TRect& edit, int w, int h, bool alignRight, const TRect& desktop) {
  TPoint p;
  // The popup goes above the edit when placing it below would pass the desktop's bottom.
  p.Y = edit.Bottom + h > desktop.Bottom ? edit.Top - h : edit.Bottom;
  if (alignRight) {
    p.X = edit.Right - w;
    if (p.X < desktop.Left) p.X = edit.Left;
  } else {
    p.X = edit.Left;
    if (p.X + w > desktop.Right) p.X = edit.Right - w;
  }
  // The left clamp is applied last, so a popup wider than the desktop is aligned to its left edge.
  p.X = std::max(std::min(p.X, desktop.Right - w), desktop.Left);
  p.Y = std::max(std::min(p.Y, desktop.Bottom - h), desktop.Top);
  return p;
}
