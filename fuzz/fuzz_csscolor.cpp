// libFuzzer target for the CSS colour reader: any text either gives a plain
// colour with its opacity or nothing, and a colour it gives reads back the
// same from every format it can be copied in.
#include "colordialog/sCssColor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto color = CssTextToCssColor(text);
  if (!color) return 0;
  if (color->Color > 0xFFFFFF) std::abort();
  for (TCssFormat f : CssFormats)
    if (CssTextToCssColor(ColorToCss(*color, f)) != color) std::abort();
  return 0;
}
