// Window-free logic of the calculator popup: the key table, the operator
// step with its "%" rules, memory, status, precision and the display text.
// The form (sCalcUnitWin.h) turns the effects CalcKey reports into clipboard
// access, beeps and the hand-over to its numeric edit.
#pragma once
#include "controls/sCurrEdit.h"
#include "framework/core/Bitmap32.h"
#include "framework/core/Types.h"

#include <cstdint>
#include <functional>
#include <vector>

enum class TsCalcState { csFirst, csValid, csError };

// What a key asks of the form beyond the display (bit flags).
enum TacCalcEffect : unsigned {
  ceNone = 0,
  ceCopy = 1,     // the clipboard's text := FText
  cePaste = 2,    // Paste with the clipboard's text
  ceBeep = 4,
  ceCommit = 8,   // the edit takes FText as its value; focus it, close
  ceClose = 16,   // focus the edit, close without a value
};

constexpr char32_t CalcKeyBack = 8, CalcKeyEnter = 13, CalcKeyEsc = 27, CalcKeyCopy = 3, CalcKeyPaste = 22;

class TacCalcLogic {
public:
  explicit TacCalcLogic(TacNumberSeparators seps = {}) : FSeps(std::move(seps)) {}

  // The one entry for every key and button; returns TacCalcEffect flags.
  unsigned CalcKey(char32_t key);
  void Clear();
  void CheckFirst();
  void Error();
  double GetDisplay() const;
  // Not finite (an overflow, or no number) is the error state: the display
  // never holds a text that the edit could not read back.
  void SetDisplay(double r);
  void SetText(const String& s);
  // Memory buttons; MS, MP and MR do nothing in the error state.
  void MemoryClear();
  void MemoryStore();
  void MemoryAdd();
  void MemoryRecall();
  bool MemoryMark() const { return FMemory != 0; }
  // The clipboard's text without the currency symbol, trimmed; a text that
  // is no number shows 0.
  void Paste(const String& clipboardText, const String& currencySymbol);

  const String& Text() const { return FText; }
  TsCalcState Status() const { return FStatus; }
  char32_t PendingOperator() const { return FOperator; }
  double Operand() const { return FOperand; }
  double Memory() const { return FMemory; }
  const TacNumberSeparators& Separators() const { return FSeps; }
  void SetSeparators(const TacNumberSeparators& seps) { FSeps = seps; }

  uint8_t FPrecision = 16;
  bool FBeepOnError = false;
  // The form has an edit to hand results to.
  bool HasEditor = false;
  std::function<void(char32_t& key)> FOnCalcKey;
  std::function<void()> FOnError, FOnResult, FOnTextChange, FOnDisplayChange;

private:
  unsigned DoKey(char32_t key);
  unsigned OperatorStep(char32_t k);
  int Digits() const { return FPrecision < 2 ? 2 : FPrecision; }
  TacNumberSeparators FSeps;
  double FOperand = 0;
  String FText = "0";
  double FMemory = 0;
  TsCalcState FStatus = TsCalcState::csFirst;
  char32_t FOperator = '=';
  bool FBeep = false;  // Error asked for a beep during this key
};

// The general real format with the given significant digits (at most 15,
// what a double holds).
String CalcFloatToText(double value, int precision, const String& decimalSep);
// Every occurrence of what removed; an empty what removes nothing.
String RemoveAllOccurrences(String text, const String& what);

// The pixels cut out of a window of width x height shaped by a border mask:
// every horizontal run of exactly 0xFF00FF in the corner areas (wl/wr wide,
// wt/wb high) of the mask cell, one pixel high each; top corners at row 0,
// bottom ones ending at the window's bottom, right ones at its right edge.
std::vector<TRect> CalcCornerCuts(const TBitmap32& picture, const TRect& cell, int wl, int wt, int wr, int wb,
                                  int width, int height);
