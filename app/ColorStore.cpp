/*
 * Keeps the [COLORS] entries of the settings file and moves the custom colours and the pick
 * history to and from palette files. ReadStoredColors gathers the history, custom words and
 * Against colour, and the Write functions each write one key. ExportPalette picks the type from
 * the extension, names the colours and hands the bytes to WriteFileReplacing. ImportPalette reads
 * the whole file, parses it and turns the colours into custom colour words. RunColorCommand runs
 * the first /export or /import it finds on the settings file and reports through ConsoleLine with
 * an exit code.
 */
#include "app/ColorStore.h"

#include "framework/WinUtils.h"

#include <windows.h>

namespace {

// Plural(1, "colour", "colours") gives "1 colour"; Plural(3, ...) gives "3 colours".
String Plural(int n, const char* one, const char* many) { return IntToStr(n) + " " + (n == 1 ? one : many); }

// The error of a failed system call, for a message about `path`.
[[noreturn]] void FileError(const char* what, const String& path, DWORD code) {
  throw EPaletteError(Format("%s %s: %s", what, path.c_str(), Trim(SysErrorMessage(code)).c_str()));
}

// GetFullPathNameW gives the length without the terminator when the path fits, or the size it
// needs when the buffer is too small. A path longer than MAX_PATH therefore grows the buffer once
// and retries; on failure (0) the path is used as given.
std::wstring FullPath(const String& path) {
  const std::wstring w = ToWide(path);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(w.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (n == 0) return w;
    if (n < full.size()) return full.substr(0, n);
    full.assign(n, L'\0');
  }
}

String ReadWholeFile(const String& path) {
  const std::wstring full = FullPath(path);
  HANDLE h = CreateFileW(full.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) FileError("Cannot import", path, GetLastError());
  // Closes the handle on every way out, including the throws of FileError below.
  struct TClose {
    HANDLE H;
    ~TClose() { CloseHandle(H); }
  } close{h};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size)) FileError("Cannot import", path, GetLastError());
  // The limit is checked before the buffer is allocated, so an oversized file is never read.
  if (uint64_t(size.QuadPart) > MaxPaletteFileSize)
    throw EPaletteError(Format("Cannot import %s: it is larger than %u MB.", path.c_str(), unsigned(MaxPaletteFileSize >> 20)));
  String bytes(size_t(size.QuadPart), '\0');
  DWORD read = 0;
  // An empty file skips ReadFile and returns empty text; a short read counts as a failure.
  if (!bytes.empty() && (!ReadFile(h, bytes.data(), DWORD(bytes.size()), &read, nullptr) || read != bytes.size()))
    FileError("Cannot import", path, GetLastError());
  return bytes;
}

// A temporary file beside the target takes the bytes and replaces the
// target only once it is complete, so a failure leaves the old file.
void WriteFileReplacing(const String& path, const String& bytes) {
  const std::wstring full = FullPath(path);
  const size_t slash = full.find_last_of(L"\\/");
  // The folder keeps its trailing slash; a bare name uses the current folder.
  const std::wstring dir = slash == std::wstring::npos ? L"." : full.substr(0, slash + 1);
  wchar_t temp[MAX_PATH] = {};
  // With 0 as the unique number, GetTempFileNameW creates the file, so it must be deleted on every
  // failure below.
  if (!GetTempFileNameW(dir.c_str(), L"qn", 0, temp)) FileError("Cannot write", path, GetLastError());
  HANDLE h = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0, code = 0;
  const bool ok = h != INVALID_HANDLE_VALUE &&
                  WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size() &&
                  FlushFileBuffers(h);
  // Taken before CloseHandle, which could change the last error.
  if (!ok) code = GetLastError();
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (ok && MoveFileExW(temp, full.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
  // A failed move reports its own error, not the write's.
  if (ok) code = GetLastError();
  DeleteFileW(temp);
  FileError("Cannot write", path, code);
}

// The program has no console of its own: its messages go to the output it
// was given (redirected), else to the console it was started from.
void ConsoleLine(const String& text, bool error) {
  // Kept across calls once opened; a failed attach leaves it null and is tried again on the next
  // message.
  static HANDLE attached = nullptr;
  HANDLE h = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (!h || h == INVALID_HANDLE_VALUE) {
    if (!attached && AttachConsole(ATTACH_PARENT_PROCESS))
      attached = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    h = attached;
  }
  if (!h || h == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0, done = 0;
  // Only a console answers GetConsoleMode: it gets UTF-16 with CRLF, while redirected output gets
  // the plain bytes with LF.
  if (GetConsoleMode(h, &mode)) {
    const std::wstring w = ToWide(text + "\r\n");
    WriteConsoleW(h, w.c_str(), DWORD(w.size()), &done, nullptr);
  } else {
    const String line = text + "\n";
    WriteFile(h, line.data(), DWORD(line.size()), &done, nullptr);
  }
}

}  // namespace

TStoredColors ReadStoredColors(TCustomIniFile& ini) {
  // The history is sized from [SYS] HISTORYSIZE before it loads, so the loaded picks are cut to
  // that size.
  TStoredColors stored{TColorHistory(ini.ReadInteger("SYS", HistorySizeKey, DefaultHistorySize)), {}};
  stored.History.Load(ini.ReadString(ColorsSection, ColorsHistory, ""));
  stored.Custom = ReadCustomColors(ini.ReadString(ColorsSection, ColorsCustom, ""));
  stored.Against = CssTextToCssColor(ini.ReadString(ColorsSection, ColorsAgainst, ""));
  return stored;
}

void WriteHistory(TCustomIniFile& ini, const TColorHistory& history) {
  ini.WriteString(ColorsSection, ColorsHistory, history.Stored());
}

void WriteCustomColors(TCustomIniFile& ini, const std::vector<String>& words) {
  // The one-argument overload turns the sixteen words into the stored text.
  ini.WriteString(ColorsSection, ColorsCustom, ::WriteCustomColors(words));
}

void WriteAgainst(TCustomIniFile& ini, TCssColor against) {
  ini.WriteString(ColorsSection, ColorsAgainst, CssHexCode(against));
}

int ExportPalette(const String& path, const TStoredColors& stored) {
  const auto format = PaletteFormatOfFile(path);
  if (!format)
    throw EPaletteError(Format("Cannot export to %s: the type \"%s\" is not known; use .css, .scss, .json, .gpl or .ase.",
                               path.c_str(), ExtractFileExt(path).c_str()));
  const auto colors =
      NamePaletteColors(ColorsToExport(*format, CustomColorsOf(stored.Custom), stored.History.Colors()));
  if (colors.empty())
    throw EPaletteError("There are no colours to export yet: pick a colour or add a custom colour first.");
  // Written only after the empty check, so nothing is created when there is nothing to export.
  WriteFileReplacing(path, WritePalette(*format, colors));
  return int(colors.size());
}

TCustomImport ImportPalette(const String& path) {
  const String bytes = ReadWholeFile(path);
  std::vector<TPaletteColor> colors;
  try {
    colors = ReadPalette(path, bytes);
  } catch (const EPaletteError& e) {
    // The parser's message is wrapped so it names the file.
    throw EPaletteError("Cannot import " + path + ": " + e.Message() + ".");
  }
  if (colors.empty()) throw EPaletteError("Cannot import " + path + ": it holds no colour.");
  return CustomColorsFromPalette(colors);
}

String ImportReport(const String& path, const TCustomImport& import) {
  String text = Format("Imported %s from %s as the custom colours.", Plural(import.Imported, "colour", "colours").c_str(),
                       path.c_str());
  if (import.LeftOut > 0)
    text += Format(" %s left out: there are %d custom colours.",
                   Plural(import.LeftOut, "colour was", "colours were").c_str(), CustomColorSlots);
  return text;
}

std::optional<int> RunColorCommand(const std::vector<String>& args, const String& settingsPath) {
  // Starts at 1 to pass the program name. With {exe, "-IMPORT", "a.gpl"}, the lowered "-import"
  // matches and "a.gpl" is the file.
  for (size_t i = 1; i < args.size(); ++i) {
    const String a = LowerCase(args[i]);
    const bool exporting = a == "/export" || a == "-export";
    if (!exporting && a != "/import" && a != "-import") continue;
    // A command that is last, or followed by an empty argument, exits with 2.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      ConsoleLine("Usage: quarnel.exe /export FILE, or quarnel.exe /import FILE", true);
      return 2;
    }
    const String& file = args[i + 1];
    try {
      // Opened inside the try, so a settings file that cannot be read also gives 1; an import
      // writes only after its file parsed.
      TIniFile ini(settingsPath);
      if (exporting) {
        const int n = ExportPalette(file, ReadStoredColors(ini));
        ConsoleLine(Format("Exported %s to %s.", Plural(n, "colour", "colours").c_str(), file.c_str()), false);
      } else {
        const TCustomImport import = ImportPalette(file);
        WriteCustomColors(ini, import.Words);
        ConsoleLine(ImportReport(file, import), false);
      }
      return 0;
    } catch (const std::exception& e) {
      ConsoleLine(e.what(), true);
      return 1;
    }
  }
  return std::nullopt;
}
