/*
 * Parses INI-style skin options text into sections and keys that are views into one private copy
 * of the text, and answers plain, typed and inherited lookups over them. SetText, LoadFromStrings
 * and LoadFromStream each clear the object, copy the text into FText, then pass it line by line to
 * AddLine. AddLine opens a new section on each bracketed header and appends key lines to the
 * current one. Lookups reach the first section of a name through FFirstSection, then
 * TacOptionsSection::Find scans short sections and hashes long ones. Inherited reads walk the
 * PARENTCLASS chain that InheritanceChain builds, and TacKeyIndex with TacChainValues precomputes
 * the same answers by key number for repeated reads.
 */
#include "skin/acSkinOptions.h"

#include "skin/acSkinColors.h"

#include <algorithm>
#include <cstring>

namespace {

// Maps one hex digit to 0..15 and anything else to -1, which makes ParseHex reject the whole text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Empty digit text fails, so "$" or "0x" alone never parses as zero.
bool ParseHex(std::string_view digits, int& value) {
  if (digits.empty()) return false;
  uint64_t acc = 0;
  for (char c : digits) {
    const int d = HexValue(c);
    if (d < 0) return false;
    acc = acc * 16 + uint64_t(d);
    // The 64-bit accumulator stops at the first digit that passes 32 bits, so "100000000" fails
    // instead of wrapping.
    if (acc > 0xFFFFFFFFull) return false;
  }
  // Keeps the 32-bit pattern: "FFFFFFFF" gives 0xFFFFFFFF, which the int32_t cast turns into -1.
  value = int(int32_t(uint32_t(acc)));
  return true;
}

// Accepts one optional sign followed by at least one digit; "", "+" and "-" fail.
bool ParseDecimal(std::string_view text, int& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  int64_t acc = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    acc = acc * 10 + (text[i] - '0');
    if (acc > int64_t(INT32_MAX) + 1) return false;
  }
  if (negative) acc = -acc;
  if (acc < INT32_MIN || acc > INT32_MAX) return false;
  value = int(acc);
  return true;
}

// Every byte at or below a space counts as blank, control characters included. The uint8_t cast
// keeps UTF-8 bytes, which are 0x80 and above, as text.
std::string_view TrimView(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && uint8_t(s[a]) <= ' ') ++a;
  while (b > a && uint8_t(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

}  // namespace

// "0x" needs at least one digit after it to take the hex path; "0x" alone falls through to
// ParseDecimal and fails at 'x'. Examples: "0x1F" gives 31, "$10" gives 16, "-5" gives -5.
bool TryReadSkinInt(std::string_view text, int& value) {
  if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return ParseHex(text.substr(2), value);
  if (!text.empty() && text[0] == '$') return ParseHex(text.substr(1), value);
  return ParseDecimal(text, value);
}

// Only ASCII a..z are shifted to upper case before the letters are compared with "TRUE", so "true"
// and "True" pass, while "yes", " 1" and "TRUE " fail.
bool SkinBool(std::string_view value) {
  if (value == "1") return true;
  if (value.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if ((value[i] >= 'a' && value[i] <= 'z' ? char(value[i] - 32) : value[i]) != "TRUE"[i]) return false;
  return true;
}

namespace {

// Sections up to this many lines are searched in order; longer ones get an index.
constexpr size_t LinearKeys = 16;

}  // namespace

// Above LinearKeys lines the section has its FirstKey index, which AddLine builds when the 17th
// line arrives, so the lookup hashes. Otherwise it scans for the first line marked First. Lines
// without "=" never have First set and so never match.
const TacOptionsKey* TacOptionsSection::Find(std::string_view key) const {
  if (Keys.size() > LinearKeys) {
    auto it = FirstKey.find(key);
    return it == FirstKey.end() ? nullptr : &Keys[it->second];
  }
  for (const TacOptionsKey& k : Keys)
    if (k.First && k.Name == key) return &k;
  return nullptr;
}

// Resetting FCurrent makes lines before the next header be dropped again. FTrimLines is kept.
void TacSkinOptions::Clear() {
  FText.reset();
  FTextSize = 0;
  FSections.clear();
  FFirstSection.clear();
  FSectionNames.clear();
  FCurrent = SIZE_MAX;
}

// Steps run in this order: trim, drop blank and ";" lines, handle headers, then store key lines.
// With trimming off, a line with blanks before ";" is kept as a key line.
void TacSkinOptions::AddLine(std::string_view line) {
  if (FTrimLines) line = TrimView(line);
  if (line.empty() || line[0] == ';') return;
  // A header needs "[" first and "]" last; "[]" opens a section with an empty name.
  if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
    std::string_view name = line.substr(1, line.size() - 2);
    if (FTrimLines) name = TrimView(name);
    TacOptionsSection section;
    section.Name = name;
    FCurrent = FSections.size();
    // Only the first header of a name enters FFirstSection and SectionNames. A repeated header
    // still gets its own section and receives the lines after it, but no lookup reaches that
    // section.
    if (FFirstSection.emplace(name, FCurrent).second) FSectionNames.emplace_back(name);
    FSections.push_back(std::move(section));
    return;
  }
  // Lines before the first header have no section and are dropped.
  if (FCurrent == SIZE_MAX) return;
  TacOptionsSection& section = FSections[FCurrent];
  TacOptionsKey key;
  const size_t eq = line.find('=');
  // A line without "=" is stored with HasValue and First both false.
  if (eq == std::string_view::npos) {
    key.Name = line;
  } else {
    // The split is at the first "=", so "A=B=C" gives the name "A" and the value "B=C".
    std::string_view name = line.substr(0, eq), value = line.substr(eq + 1);
    if (FTrimLines) {
      name = TrimView(name);
      value = TrimView(value);
    }
    key.Name = name;
    key.Value = value;
    key.HasValue = true;
    // Once the section holds more than LinearKeys lines, the index decides: emplace succeeds only
    // for a name not seen before. Below that size, the linear Find decides.
    if (section.Keys.size() > LinearKeys)
      key.First = section.FirstKey.emplace(name, section.Keys.size()).second;
    else
      key.First = section.Find(name) == nullptr;
  }
  section.Keys.push_back(key);
  if (section.Keys.size() == LinearKeys + 1)
    for (size_t i = 0; i < section.Keys.size(); ++i)
      if (section.Keys[i].First) section.FirstKey.emplace(section.Keys[i].Name, i);
}

// The text is copied before parsing because every name and value view must point into FText, which
// lives as long as the object.
void TacSkinOptions::SetText(std::string_view text) {
  Clear();
  if (text.size() >= 3 && uint8_t(text[0]) == 0xEF && uint8_t(text[1]) == 0xBB && uint8_t(text[2]) == 0xBF)
    text.remove_prefix(3);
  // The extra byte means even an empty text gets a buffer.
  FText.reset(new char[text.size() + 1]);
  FTextSize = text.size();
  if (!text.empty()) std::memcpy(FText.get(), text.data(), text.size());
  text = std::string_view(FText.get(), FTextSize);
  size_t start = 0;
  // The loop also runs when start equals the size, so text ending in a line break yields a final
  // empty line, which AddLine ignores. Example: in "a\r\nb" the first line ends at 1, the CRLF
  // advances start to 3, and the next line is "b". A lone "\r" or "\n" is one break each, so
  // "\n\r" counts as two.
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    AddLine(text.substr(start, end - start));
    if (end == text.size()) break;
    // CRLF counts as one line break.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
}

// Joins all lines into one buffer without separators and records a view of each line, then parses
// the views. Breaks inside a line are not split, and a byte-order mark is not removed here.
void TacSkinOptions::LoadFromStrings(const TStrings& lines) {
  Clear();
  size_t total = 0;
  for (int i = 0; i < lines.Count(); ++i) total += lines[i].size();
  FText.reset(new char[total + 1]);
  FTextSize = total;
  std::vector<std::string_view> views;
  views.reserve(size_t(lines.Count()));
  size_t at = 0;
  for (int i = 0; i < lines.Count(); ++i) {
    const String& line = lines[i];
    if (!line.empty()) std::memcpy(FText.get() + at, line.data(), line.size());
    views.emplace_back(FText.get() + at, line.size());
    at += line.size();
  }
  for (std::string_view line : views) AddLine(line);
}

void TacSkinOptions::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  const int64_t size = stream.Size();
  // A memory stream's buffer is handed straight to SetText, which makes the only copy. The
  // position is then set to the end, as a full read would leave it.
  if (auto* memory = dynamic_cast<TCustomMemoryStream*>(&stream)) {
    // Parsing copies the text once anyway: read it in place.
    SetText(std::string_view(reinterpret_cast<const char*>(memory->Memory()), size_t(size)));
    stream.SetPosition(size);
    return;
  }
  // Other streams are read into a temporary string, which SetText copies again.
  String text(size_t(size), '\0');
  if (!text.empty()) stream.ReadBuffer(text.data(), int64_t(text.size()));
  SetText(text);
}

const TacOptionsSection* TacSkinOptions::FindSection(std::string_view section) const {
  auto it = FFirstSection.find(section);
  return it == FFirstSection.end() ? nullptr : &FSections[it->second];
}

// Only lines marked First are listed, so each name appears once, in order of its first line.
std::vector<String> TacSkinOptions::KeyNames(std::string_view section) const {
  std::vector<String> names;
  if (const TacOptionsSection* s = FindSection(section)) {
    for (const TacOptionsKey& k : s->Keys)
      if (k.First) names.emplace_back(k.Name);
  }
  return names;
}

const std::string_view* TacSkinOptions::FindValue(const TacOptionsSection* s, std::string_view key) {
  // A null section gives null, so chains that hold nil entries can be read without checks.
  if (!s) return nullptr;
  const TacOptionsKey* k = s->Find(key);
  return k ? &k->Value : nullptr;
}

const std::string_view* TacSkinOptions::FindValue(std::string_view section, std::string_view key) const {
  return FindValue(FindSection(section), key);
}

bool TacSkinOptions::ValueExists(std::string_view section, std::string_view key) const {
  return FindValue(section, key) != nullptr;
}

String TacSkinOptions::ReadString(std::string_view section, std::string_view key, const String& defaultValue) const {
  const std::string_view* v = FindValue(section, key);
  return v ? String(*v) : defaultValue;
}

// A key whose value is not a valid integer yields the default, just like a missing key.
int TacSkinOptions::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const std::string_view* v = FindValue(section, key);
  int value;
  return v && TryReadSkinInt(*v, value) ? value : defaultValue;
}

// The default applies only to a missing key; a present value other than "1" or "TRUE" reads as
// false.
bool TacSkinOptions::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  const std::string_view* v = FindValue(section, key);
  return v ? SkinBool(*v) : defaultValue;
}

double TacSkinOptions::ReadFloat(std::string_view section, std::string_view key, double defaultValue) const {
  const std::string_view* v = FindValue(section, key);
  double value;
  return v && TryStrToFloatDot(*v, value) ? value : defaultValue;
}

// The first entry is always the requested section, nil if it does not exist. Example: if A names B
// as parent and B names A, the chain is [A, B]. A named parent that does not exist adds a nil
// entry, and since that entry yields no PARENTCLASS, the chain ends after it.
TacSkinOptions::TacChain TacSkinOptions::InheritanceChain(std::string_view section) const {
  TacChain chain;
  std::string_view visited[MaxParentDepth];
  std::string_view current = section;
  const TacOptionsSection* s = FindSection(current);
  for (;;) {
    visited[chain.size()] = current;
    chain.push_back(s);
    // A parent of "?" counts as none.
    const std::string_view* parent = FindValue(s, "PARENTCLASS");
    // The depth test runs before another entry is added, so visited never receives more than
    // MaxParentDepth names.
    if (!parent || parent->empty() || *parent == "?" || *parent == current || int(chain.size()) >= MaxParentDepth ||
        std::find(visited, visited + chain.size(), *parent) != visited + chain.size())
      return chain;
    current = *parent;
    s = FindSection(current);
  }
}

// The nearest level whose value is present and not "?" wins; otherwise the default is returned.
String TacSkinOptions::ReadInheritedString(const TacChain& chain, std::string_view key, const String& defaultValue) {
  // A value of "?" counts as absent.
  for (const TacOptionsSection* s : chain)
    if (const std::string_view* v = FindValue(s, key); v && *v != "?") return String(*v);
  return defaultValue;
}

int TacSkinOptions::ReadInheritedInteger(const TacChain& chain, std::string_view key, int defaultValue) {
  // -1 (or text that is no number) counts as absent at every level.
  for (size_t i = 0; i < chain.size(); ++i) {
    const std::string_view* v = FindValue(chain[i], key);
    int value;
    // A value from the requested section itself is returned as written; one found in a parent goes
    // through ColorToRGB first.
    if (v && TryReadSkinInt(*v, value) && value != -1) return i == 0 ? value : int(ColorToRGB(TColor(value)));
  }
  return defaultValue;
}

// The default is a string and goes through SkinBool too, so a default of "1" yields true when no
// level has the key.
bool TacSkinOptions::ReadInheritedBool(const TacChain& chain, std::string_view key, const String& defaultValue) {
  return SkinBool(ReadInheritedString(chain, key, defaultValue));
}

String TacSkinOptions::ReadInheritedString(std::string_view section, std::string_view key, const String& defaultValue) const {
  return ReadInheritedString(InheritanceChain(section), key, defaultValue);
}

int TacSkinOptions::ReadInheritedInteger(std::string_view section, std::string_view key, int defaultValue) const {
  return ReadInheritedInteger(InheritanceChain(section), key, defaultValue);
}

bool TacSkinOptions::ReadInheritedBool(std::string_view section, std::string_view key, const String& defaultValue) const {
  return ReadInheritedBool(InheritanceChain(section), key, defaultValue);
}

// Names are numbered 0, 1, ... in list order. A repeated name keeps its first number but still
// counts toward FCount, so its later number stays unused.
TacKeyIndex::TacKeyIndex(std::span<const std::string_view> names) {
  for (std::string_view name : names) FNumbers.emplace(name, int(FCount++));
}

int TacKeyIndex::Find(std::string_view name) const {
  auto it = FNumbers.find(name);
  return it == FNumbers.end() ? -1 : it->second;
}

// Builds a table with one row of FKeys slots for each level, filled from the First lines, so each
// slot holds the same value Find would return. Nil levels and keys outside the index leave their
// slots null.
TacChainValues::TacChainValues(const TacSkinOptions::TacChain& chain, const TacKeyIndex& keys)
    : FLevels(chain.size()), FKeys(keys.Count()), FValues(chain.size() * keys.Count(), nullptr) {
  for (size_t level = 0; level < FLevels; ++level) {
    if (!chain[level]) continue;
    // The first line with a value is the one a search finds.
    for (const TacOptionsKey& k : chain[level]->Keys)
      if (k.First)
        if (const int key = keys.Find(k.Name); key >= 0) FValues[level * FKeys + size_t(key)] = &k.Value;
  }
}

// key must be a number from the TacKeyIndex this object was built with; it is not range-checked.
String TacChainValues::ReadString(int key, const String& defaultValue) const {
  // A value of "?" counts as absent.
  for (size_t level = 0; level < FLevels; ++level)
    if (const std::string_view* v = FValues[level * FKeys + size_t(key)]; v && *v != "?") return String(*v);
  return defaultValue;
}

int TacChainValues::ReadInteger(int key, int defaultValue) const {
  // -1 (or text that is no number) counts as absent at every level.
  for (size_t level = 0; level < FLevels; ++level) {
    const std::string_view* v = FValues[level * FKeys + size_t(key)];
    int value;
    // Like TacSkinOptions::ReadInheritedInteger, only level 0 is returned unconverted.
    if (v && TryReadSkinInt(*v, value) && value != -1) return level == 0 ? value : int(ColorToRGB(TColor(value)));
  }
  return defaultValue;
}

bool TacChainValues::ReadBool(int key, const String& defaultValue) const {
  return SkinBool(ReadString(key, defaultValue));
}
