#pragma once
// The colours the program keeps between runs: the history of picked colours
// and the colour dialog's sixteen custom colours, with the texts they are
// stored as ("#RRGGBB" entries joined by commas). Portable.
#include <span>
#include <string_view>
#include <vector>

#include "colordialog/sCssColor.h"

inline constexpr int DefaultHistorySize = 50;
// A larger HISTORYSIZE is taken as this: the line stays a few kilobytes.
inline constexpr int MaxHistorySize = 1000;
inline constexpr int CustomColorSlots = 16;

// A HISTORYSIZE value as the program uses it: negative gives the default,
// 0 switches the history off, at most MaxHistorySize.
int ValidHistorySize(int value);

// "#RRGGBB" or "#RRGGBBAA" in any case, blanks around allowed.
std::optional<TCssColor> ReadStoredColor(std::string_view text);
// Entries joined by commas: those that read, in order, repeats dropped, at
// most `limit` of them.
std::vector<TCssColor> ReadColorList(std::string_view text, size_t limit);
// Upper-case codes joined by commas, alpha only on translucent colours.
String WriteColorList(std::span<const TCssColor> colors);

// Picked colours, most recent first, each once.
class TColorHistory {
public:
  explicit TColorHistory(int limit = DefaultHistorySize) : FLimit(ValidHistorySize(limit)) {}
  int Limit() const { return FLimit; }
  const std::vector<TCssColor>& Colors() const { return FColors; }
  bool Empty() const { return FColors.empty(); }

  // Puts the colour first (moving it when it is already there) and drops
  // the oldest past the limit; false when nothing changed (it was first
  // already, or the history is off).
  bool Add(TCssColor color);
  // False when it was empty.
  bool Clear();
  // The stored text, entries that do not read skipped, cut at the limit.
  void Load(std::string_view stored) { FColors = ReadColorList(stored, size_t(FLimit)); }
  String Stored() const { return WriteColorList(FColors); }

private:
  int FLimit;
  std::vector<TCssColor> FColors;
};

// The custom colours as the colour dialog holds them: one word per slot,
// six hexadecimal digits red first ("FF8000"), EmptyCustomWord for a slot
// without a colour (so white counts as unset, as in the dialog).
//
// The stored text: sixteen entries, "#RRGGBB" or empty; entries that do not
// read are empty slots, entries past the sixteenth are ignored, alpha is
// dropped. Always gives sixteen words.
std::vector<String> ReadCustomColors(std::string_view stored);
String WriteCustomColors(std::span<const String> words);
// The colours of the set slots, in slot order.
std::vector<TCssColor> CustomColorsOf(std::span<const String> words);
