/*
 * Keeps the calculator's arithmetic and display text free of any window. CalcKey clears the beep
 * flag, runs DoKey and reports effects as flags for the form to carry out. DoKey either edits
 * FText (digits, separator, backspace), applies a one-operand function to the shown value, or
 * calls OperatorStep, which applies the pending FOperator to FOperand and the shown value and then
 * makes the new key pending. FStatus steers every step: csFirst means the next digit starts a
 * fresh number, csValid means an operand is being typed, and csError blocks every key but C.
 * CalcCornerCuts separately turns a border mask's key-coloured corner pixels into rectangles to
 * cut from a window.
 */
#include "controls/sCalcUnit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx); "-1.5" gives 4, and a
// two-byte character counts as 1.
size_t CodePoints(const String& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

String Trimmed(const String& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == String::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Pops trailing continuation bytes and then the lead byte, so a multi-byte character goes whole;
// an empty string stays empty.
void DropLastCodePoint(String& s) {
  while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
  if (!s.empty()) s.pop_back();
}

}  // namespace

String CalcFloatToText(double value, int precision, const String& decimalSep) {
  // Precision 15 or more, zero and non-finite values go straight to the general format. For
  // precision 4 and 2/3, "%.3e" gives 6.667e-01, which reads back as 0.6667.
  if (precision < 15 && std::isfinite(value) && value != 0) {
    // Round to the wanted digits first; the general format drops the zeros.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
    for (char* p = buf; *p; ++p)
      if (*p == ',') *p = '.';  // whatever the C locale says
    value = std::strtod(buf, nullptr);
  }
  return FloatToStrGeneral(value, decimalSep);
}

String RemoveAllOccurrences(String text, const String& what) {
  if (what.empty()) return text;
  // The search resumes at the erase point; removing " " from "1 234 567" gives "1234567".
  for (size_t at = text.find(what); at != String::npos; at = text.find(what, at)) text.erase(at, what.size());
  return text;
}

void TacCalcLogic::SetText(const String& s) {
  // Unchanged text fires nothing, so FOnTextChange runs only on a real change.
  if (s == FText) return;
  FText = s;
  if (FOnTextChange) FOnTextChange();
}

void TacCalcLogic::SetDisplay(double r) {
  if (!std::isfinite(r)) return Error();
  const String s = CalcFloatToText(r, Digits(), FSeps.Decimal);
  if (s == FText) return;
  SetText(s);
  if (FOnDisplayChange) FOnDisplayChange();
}

double TacCalcLogic::GetDisplay() const {
  // The error state, and any text that does not parse, reads as 0.
  if (FStatus == TsCalcState::csError) return 0;
  double v = 0;
  return TryTextToFloat(Trimmed(FText), FSeps.Decimal, v) ? v : 0;
}

void TacCalcLogic::Clear() {
  // csFirst lets the next digit replace the 0, and '=' as the pending operator means a following
  // operator computes nothing from FOperand.
  FStatus = TsCalcState::csFirst;
  SetDisplay(0);
  FOperator = '=';
}

void TacCalcLogic::CheckFirst() {
  // Only in csFirst: the text resets to "0" and the status becomes csValid, so typing starts a new
  // number.
  if (FStatus != TsCalcState::csFirst) return;
  FStatus = TsCalcState::csValid;
  SetText("0");
}

void TacCalcLogic::Error() {
  FStatus = TsCalcState::csError;
  SetText("Error");
  // CalcKey reads FBeep after DoKey, so an error during a key adds ceBeep when FBeepOnError is
  // set.
  FBeep = FBeepOnError;
  if (FOnError) FOnError();
}

void TacCalcLogic::MemoryClear() { FMemory = 0; }

void TacCalcLogic::MemoryStore() {
  if (FStatus == TsCalcState::csError) return;
  // Memory keys end entry, so the next digit starts a new number.
  FStatus = TsCalcState::csFirst;
  FMemory = GetDisplay();
}

void TacCalcLogic::MemoryAdd() {
  if (FStatus == TsCalcState::csError) return;
  FStatus = TsCalcState::csFirst;
  FMemory += GetDisplay();
}

void TacCalcLogic::MemoryRecall() {
  if (FStatus == TsCalcState::csError) return;
  // CheckFirst turns csFirst into csValid with "0", so the recalled value counts as a typed
  // operand that the next operator uses.
  FStatus = TsCalcState::csFirst;
  CheckFirst();
  SetDisplay(FMemory);
}

void TacCalcLogic::Paste(const String& clipboardText, const String& currencySymbol) {
  double v = 0;
  // With '.' as decimal separator and "$" as currency symbol, "$12.50" becomes "12.50" and shows
  // 12.5.
  if (TryTextToFloat(Trimmed(RemoveAllOccurrences(clipboardText, currencySymbol)), FSeps.Decimal, v))
    SetDisplay(v);
  else
    SetText("0");
}

// The pending operator is applied only when an operand was typed (csValid); otherwise the new key
// just replaces it, so + then * keeps the operand and uses *. '%' first turns the entry into a
// percentage: after * or / it is divided by 100, after + or - it becomes that share of FOperand.
// For 200 + 10 %, r = 200*10/100 = 20 and the display shows 220.
unsigned TacCalcLogic::OperatorStep(char32_t k) {
  unsigned effects = ceNone;
  if (FStatus == TsCalcState::csValid) {
    FStatus = TsCalcState::csFirst;
    double r = GetDisplay();
    if (k == '%') {
      if (FOperator == '*' || FOperator == '/') r = r / 100;
      else if (FOperator == '+' || FOperator == '-') r = FOperand * r / 100;
    }
    switch (FOperator) {
      case '*': SetDisplay(FOperand * r); break;
      case '+': SetDisplay(FOperand + r); break;
      case '-': SetDisplay(FOperand - r); break;
      case '/':
        if (r == 0) Error();
        else SetDisplay(FOperand / r);
        break;
      default: break;
    }
  }
  // The shown result becomes the next operand; after an error GetDisplay gives 0.
  FOperator = k;
  FOperand = GetDisplay();
  if ((k == CalcKeyEnter || k == '%' || k == '=') && FOnResult) FOnResult();
  // '=' with an editor and no error asks the form to hand the text over.
  if (k == '=' && HasEditor && FStatus != TsCalcState::csError) effects |= ceCommit;
  return effects;
}

unsigned TacCalcLogic::CalcKey(char32_t key) {
  FBeep = false;
  const unsigned effects = DoKey(key);
  return FBeep ? effects | ceBeep : effects;
}

unsigned TacCalcLogic::DoKey(char32_t key) {
  // Upper-casing lets 'c', 'q' and 'r' match. In error only C survives and every other key becomes
  // 0. FOnCalcKey may change or zero the key before it is handled.
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  if (FStatus == TsCalcState::csError && key != 'C') key = 0;
  if (FOnCalcKey) FOnCalcKey(key);
  switch (key) {
    case 0: return ceNone;
    case CalcKeyCopy: return ceCopy;
    case CalcKeyPaste: return cePaste;
    case CalcKeyBack:
      CheckFirst();
      // Backspace on one character, or on a minus and one digit, leaves "0" instead of an empty
      // text or a lone "-".
      if (CodePoints(FText) == 1 || (CodePoints(FText) == 2 && FText[0] == '-')) {
        SetText("0");
      } else {
        String s = FText;
        DropLastCodePoint(s);
        SetText(s);
      }
      return ceNone;
    case '.':
    case ',':
      CheckFirst();
      // Both '.' and ',' add the locale's decimal separator, at most once.
      if (FText.find(FSeps.Decimal) == String::npos) SetText(FText + FSeps.Decimal);
      return ceNone;
    case '_': SetDisplay(-GetDisplay()); return ceNone;
    case 'Q':
      FStatus = TsCalcState::csFirst;
      if (GetDisplay() >= 0) SetDisplay(std::sqrt(GetDisplay()));
      else Error();
      return ceNone;
    case 'R':
      FStatus = TsCalcState::csFirst;
      if (GetDisplay() != 0) SetDisplay(1 / GetDisplay());
      else Error();
      return ceNone;
    case 'C': Clear(); return ceNone;
    case CalcKeyEsc:
      if (FText != "0") {
        Clear();
        return ceNone;
      }
      return ceClose;
    case CalcKeyEnter:
      // Enter with no operand typed commits when there is an editor, without repeating the last
      // operation.
      if (FStatus == TsCalcState::csFirst) return HasEditor ? unsigned(ceCommit) : unsigned(ceNone);
      return OperatorStep(key);
    case '+': case '-': case '*': case '/': case '%': case '=': return OperatorStep(key);
    default: break;
  }
  if (key >= '0' && key <= '9') {
    CheckFirst();
    // A "0" text is replaced, not extended, so 0 then 5 shows "5"; exponent text takes no more
    // digits.
    String s = FText == "0" ? String() : FText;
    if (s.find('E') != String::npos) return ceNone;
    // The limit is Digits() (at least 2), plus one when a minus is present, and the separator
    // counts too; precision 16 allows "-1234567890123456", 17 code points.
    const size_t limit = size_t(Digits()) + (s.find('-') != String::npos ? 1 : 0);
    if (CodePoints(s) >= limit) return FBeepOnError ? ceBeep : ceNone;
    SetText(s + char(key));
  }
  return ceNone;
}

// Scans each of the four corners of the mask cell row by row and collects runs of the key colour,
// ignoring alpha, as one-pixel-high rectangles moved to the matching window corner. Pixels outside
// the picture or the cell end a run. With wr=4 and width 200, the top-right corner's column 0
// lands at x=196.
std::vector<TRect> CalcCornerCuts(const TBitmap32& picture, const TRect& cell, int wl, int wt, int wr, int wb,
                                  int width, int height) {
  std::vector<TRect> cuts;
  const TRect pic{0, 0, picture.Width(), picture.Height()};
  // One corner: the area (x, y, w, h) of the cell lands at (dx, dy).
  const auto scan = [&](int x, int y, int w, int h, int dx, int dy) {
    for (int row = 0; row < h; ++row) {
      const int py = cell.Top + y + row;
      if (py < pic.Top || py >= pic.Bottom || py >= cell.Bottom) continue;
      int runStart = -1;
      // The loop goes one past w, so a run reaching the corner's edge closes at col == w.
      for (int col = 0; col <= w; ++col) {
        const int px = cell.Left + x + col;
        const bool key = col < w && px >= pic.Left && px < pic.Right && px < cell.Right &&
                         (picture.Pixel(px, py) & 0xFFFFFFu) == 0xFF00FFu;
        if (key && runStart < 0) runStart = col;
        if (!key && runStart >= 0) {
          cuts.push_back(TRect{dx + runStart, dy + row, dx + col, dy + row + 1});
          runStart = -1;
        }
      }
    }
  };
  const int cw = cell.Width(), ch = cell.Height();
  // An empty cell or an empty window gives no cuts.
  if (cw <= 0 || ch <= 0 || width <= 0 || height <= 0) return cuts;
  scan(0, 0, wl, wt, 0, 0);
  scan(cw - wr, 0, wr, wt, width - wr, 0);
  scan(0, ch - wb, wl, wb, 0, height - wb);
  scan(cw - wr, ch - wb, wr, wb, width - wr, height - wb);
  return cuts;
}
