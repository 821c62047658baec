// The colours Quarnel keeps and moves: the [COLORS] section of settings.ini
// (the pick history and the colour dialog's custom colours), palette files
// written and read for the swatch menu, and the /export and /import command
// lines that do the same without a window.
#pragma once
#include "framework/IniFiles.h"
#include "palette/sColorHistory.h"
#include "palette/sPaletteFiles.h"

#include <optional>
#include <vector>

inline constexpr const char* ColorsSection = "COLORS";
inline constexpr const char* ColorsHistory = "HISTORY";
inline constexpr const char* ColorsCustom = "CUSTOM";
// The colour the dialog measures contrast against, written on close once
// the user chose one ("#RRGGBB", "#RRGGBBAA" when translucent).
inline constexpr const char* ColorsAgainst = "AGAINST";
// In [SYS]: how many picks the history keeps (0: none).
inline constexpr const char* HistorySizeKey = "HISTORYSIZE";

// What the settings hold: the history, the custom colours as the colour
// dialog holds them (sixteen words, EmptyCustomWord when unset) and the
// Against colour.
struct TStoredColors {
  TColorHistory History;
  std::vector<String> Custom;
  std::optional<TCssColor> Against;
};
// Entries that are not colours are skipped (an Against colour that does not
// read is none), the history cut at HISTORYSIZE.
TStoredColors ReadStoredColors(TCustomIniFile& ini);
// Each writes its key at once (EIniFileException when it cannot).
void WriteHistory(TCustomIniFile& ini, const TColorHistory& history);
void WriteCustomColors(TCustomIniFile& ini, const std::vector<String>& words);
void WriteAgainst(TCustomIniFile& ini, TCssColor against);

// Writes the custom colours and the history to `path` in the type its
// extension names, into a temporary file beside it that replaces `path`
// only once complete; gives the number of colours written. EPaletteError
// with a message naming the file (nothing to write, an unknown type, a file
// that cannot be written); nothing is left behind then.
int ExportPalette(const String& path, const TStoredColors& colors);
// The colours of a palette file or text as new custom colours.
// EPaletteError with a message naming the file (it cannot be read, is
// damaged or holds no colour).
TCustomImport ImportPalette(const String& path);
// What an import did, for the user.
String ImportReport(const String& path, const TCustomImport& import);

// "/export FILE" or "/import FILE" (any case, "-" for "/"): carries it out
// on the settings file without a window, reports on the console the
// program was started from (or its redirected output) and gives the exit
// code: 0 done, 1 failed with nothing written, 2 a command without its
// file. Nothing when the arguments name neither command.
std::optional<int> RunColorCommand(const std::vector<String>& args, const String& settingsPath);
