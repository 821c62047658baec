/*
 * Expands the shared kind list into a table of code runs and a per-code index built at compile
 * time, so KindInfo finds a code's row with one array load; KindHas and DefaultSectionOf read that
 * row.
 */
#include "paint/acControlKinds.h"

#include <array>
#include <cstdint>

namespace {

// Each row covers codes First..Last; a named kind becomes a run of one code.
constexpr TKindInfo Kinds[] = {
#define QN_KIND_ROW(name, code, section, classes) {code, code, section, classes},
#define QN_RUN_ROW(first, last, section, classes) {first, last, section, classes},
    QN_CONTROL_KINDS(QN_KIND_ROW, QN_RUN_ROW)
#undef QN_KIND_ROW
#undef QN_RUN_ROW
};

constexpr int MaxCode = 255;

constexpr bool RowsAscendAndDisjoint() {
  int last = -1;
  for (const TKindInfo& k : Kinds) {
    if (k.First <= last || k.Last < k.First || k.Last > MaxCode) return false;
    last = k.Last;
  }
  return true;
}
static_assert(RowsAscendAndDisjoint(), "kind rows must ascend without overlap and stay within MaxCode");

// Row index + 1 per code (0: no row), so a lookup costs one load; it sits on
// every mouse enter and leave.
constexpr std::array<uint8_t, MaxCode + 1> RowOfCode = [] {
  std::array<uint8_t, MaxCode + 1> a{};
  for (size_t i = 0; i < std::size(Kinds); ++i)
    for (int c = Kinds[i].First; c <= Kinds[i].Last; ++c) a[size_t(c)] = uint8_t(i + 1);
  return a;
}();
// Keeps row index + 1 within uint8_t, with 0 free to mean "no row".
static_assert(std::size(Kinds) < 255);

}  // namespace

const TKindInfo* KindInfo(int code) {
  // Codes in gaps between rows, such as 21, find 0 and give nullptr.
  if (code < 0 || code > MaxCode || !RowOfCode[size_t(code)]) return nullptr;
  return &Kinds[RowOfCode[size_t(code)] - 1];
}

bool KindHas(int code, unsigned classes) {
  const TKindInfo* k = KindInfo(code);
  return k && (k->Classes & classes);
}

String DefaultSectionOf(int coc, const String& className) {
  const TKindInfo* k = KindInfo(coc);
  // A code in no row, or a row with a nullptr section such as code 9, falls back to className.
  return k && k->Section ? String(k->Section) : className;
}
