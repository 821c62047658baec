// libFuzzer target for the palette readers: the first byte picks the file
// name (swatch file, GIMP palette or text), the rest are its bytes. A read
// either gives plain colours or refuses the file with a palette error; what
// a swatch file or palette gives is written and read back unchanged. The
// stored colour lists take the same bytes as their settings text.
#include "palette/sColorHistory.h"
#include "palette/sPaletteFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void RoundTrip(TPaletteFormat format, const std::vector<TPaletteColor>& colors) {
  const std::vector<TPaletteColor> back = format == TPaletteFormat::Ase ? ReadAse(WritePalette(format, colors))
                                                                        : ReadGpl(WritePalette(format, colors));
  if (back.size() != colors.size()) std::abort();
  for (size_t i = 0; i < back.size(); ++i)
    if (back[i].Color.Color != (colors[i].Color.Color & 0xFFFFFF)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const Names[] = {"f.ase", "f.gpl", "f.txt", "f.css"};
  const char* name = Names[data[0] % 4];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    const std::vector<TPaletteColor> colors = ReadPalette(name, bytes);
    for (const TPaletteColor& c : colors)
      if (c.Color.Color > 0xFFFFFF || c.Color.Alpha != 255) std::abort();
    if (data[0] % 4 < 2) RoundTrip(data[0] % 4 == 0 ? TPaletteFormat::Ase : TPaletteFormat::Gpl, colors);
  } catch (const EPaletteError&) {
  }
  if (ReadColorList(bytes, MaxHistorySize).size() > MaxHistorySize) std::abort();
  if (ReadCustomColors(bytes).size() != size_t(CustomColorSlots)) std::abort();
  return 0;
}
