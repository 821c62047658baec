/*
 * Reads and writes the comma-joined colour texts behind the picked-colour history and the dialog's
 * custom colour slots. ForEachEntry splits those texts into entries. ReadStoredColor parses each
 * "#RRGGBB" or "#RRGGBBAA" entry, and ReadHexBytes turns the digit pairs into bytes. TColorHistory
 * keeps a most-recent-first list capped at its limit. The custom colours travel as six-digit
 * words, one per slot, and white or unreadable words count as empty.
 */
#include "palette/sColorHistory.h"

#include <algorithm>

#include "colormodel/sColorGrid.h"
#include "colormodel/sColorUtils.h"

namespace {

// Pairs of hexadecimal digits to bytes; false on anything else.
bool ReadHexBytes(std::string_view digits, uint8_t* bytes) {
  // Callers pass an even digit count (6 or 8); byte i/2 comes from digits i and i+1.
  for (size_t i = 0; i < digits.size(); i += 2) {
    const int hi = HexDigitValue(digits[i]), lo = HexDigitValue(digits[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i / 2] = uint8_t(hi * 16 + lo);
  }
  return true;
}

// Calls f on each comma-separated entry until it returns false.
template <class F>
void ForEachEntry(std::string_view text, F f) {
  for (size_t start = 0;;) {
    const size_t comma = text.find(',', start);
    // Empty text still yields one empty entry, and a trailing comma yields an empty last one.
    if (!f(text.substr(start, comma == std::string_view::npos ? comma : comma - start))) return;
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
}

std::optional<TColor> ReadCustomWord(const String& word) {
  const String w = Trim(word);
  uint8_t rgb[3];
  if (w.size() != 6 || !ReadHexBytes(w, rgb)) return std::nullopt;
  return RGBColor(rgb[0], rgb[1], rgb[2]);
}

}  // namespace

int ValidHistorySize(int value) {
  // -1 gives 50, 5000 gives 1000, and 0 stays 0, which turns the history off.
  if (value < 0) return DefaultHistorySize;
  return std::min(value, MaxHistorySize);
}

std::optional<TCssColor> ReadStoredColor(std::string_view text) {
  const String t = Trim(text);
  if (t.size() != 7 && t.size() != 9) return std::nullopt;
  if (t[0] != '#') return std::nullopt;
  // Six digits leave the alpha at 255, so "#FF8000" reads as opaque.
  uint8_t bytes[4] = {0, 0, 0, 255};
  if (!ReadHexBytes(std::string_view(t).substr(1), bytes)) return std::nullopt;
  return TCssColor{RGBColor(bytes[0], bytes[1], bytes[2]), bytes[3]};
}

std::vector<TCssColor> ReadColorList(std::string_view text, size_t limit) {
  std::vector<TCssColor> colors;
  ForEachEntry(text, [&](std::string_view entry) {
    if (colors.size() >= limit) return false;
    // Repeats are found by whole-colour equality, so the same RGB with another alpha is kept as a
    // separate entry.
    if (auto c = ReadStoredColor(entry); c && std::find(colors.begin(), colors.end(), *c) == colors.end())
      colors.push_back(*c);
    return true;
  });
  return colors;
}

String WriteColorList(std::span<const TCssColor> colors) {
  String text;
  for (const TCssColor& c : colors) {
    if (!text.empty()) text += ',';
    text += CssHexCode(c);
  }
  return text;
}

bool TColorHistory::Add(TCssColor color) {
  // Re-adding the colour already first leaves the list as it is.
  if (FLimit == 0 || (!FColors.empty() && FColors.front() == color)) return false;
  const auto found = std::find(FColors.begin(), FColors.end(), color);
  if (found != FColors.end()) FColors.erase(found);
  FColors.insert(FColors.begin(), color);
  // With limit 3 and A, B, C held, adding D gives D, A, B.
  if (FColors.size() > size_t(FLimit)) FColors.resize(size_t(FLimit));
  return true;
}

bool TColorHistory::Clear() {
  if (FColors.empty()) return false;
  FColors.clear();
  return true;
}

std::vector<String> ReadCustomColors(std::string_view stored) {
  std::vector<String> words;
  ForEachEntry(stored, [&](std::string_view entry) {
    const auto c = ReadStoredColor(entry);
    words.push_back(c ? ColorToHtmlCode(c->Color) : String(EmptyCustomWord));
    // Walking stops after sixteen words, so later entries are never read; unreadable entries
    // become empty slots.
    return words.size() < size_t(CustomColorSlots);
  });
  words.resize(size_t(CustomColorSlots), EmptyCustomWord);
  return words;
}

String WriteCustomColors(std::span<const String> words) {
  String text;
  for (int i = 0; i < CustomColorSlots; ++i) {
    if (i > 0) text += ',';
    const auto c = size_t(i) < words.size() ? ReadCustomWord(words[size_t(i)]) : std::nullopt;
    // Every slot writes an entry, so the text always holds fifteen commas; white and unreadable
    // slots stay empty.
    if (c && *c != clWhite) text += CssHexCode({*c, 255});
  }
  return text;
}

std::vector<TCssColor> CustomColorsOf(std::span<const String> words) {
  std::vector<TCssColor> colors;
  // Only the first sixteen words are read; white and unreadable words are skipped, and the colours
  // that remain are opaque.
  for (const String& w : words.first(std::min(words.size(), size_t(CustomColorSlots))))
    if (const auto c = ReadCustomWord(w); c && *c != clWhite) colors.push_back({*c, 255});
  return colors;
}
