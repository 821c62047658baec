/*
 * Provides INI file access. TCustomIniFile builds integer, boolean and existence queries on top of
 * ReadString, WriteString and ReadSection, which TIniFile implements with the Windows private
 * profile functions. Reads call the profile API directly, with a buffer that doubles until the
 * result fits. Each write goes through EditCopy, which edits a temporary copy of the file beside
 * it and then renames the copy over the original, throwing EIniFileException if any step fails.
 * Key and section lists arrive as NUL-separated text, and SplitList turns that text into TStrings
 * entries.
 */
#include "framework/IniFiles.h"

#include "framework/WinUtils.h"

#include <windows.h>

// ---- TCustomIniFile ------------------------------------------------------

int TCustomIniFile::ReadInteger(const String& section, const String& ident, int defaultValue) {
  // A missing key gives "", which fails the conversion, so defaultValue is returned; any
  // non-integer text does the same.
  String text = ReadString(section, ident, "");
  int value = 0;
  return TryStrToInt(text, value) ? value : defaultValue;
}

void TCustomIniFile::WriteInteger(const String& section, const String& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const String& section, const String& ident, bool defaultValue) {
  // Any nonzero integer reads as true; text such as "yes" is no integer, so it yields
  // defaultValue.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& section, const String& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

bool TCustomIniFile::SectionExists(const String& section) {
  TStringList keys;
  ReadSection(section, &keys);
  return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const String& section, const String& ident) {
  TStringList keys;
  ReadSection(section, &keys);
  return keys.IndexOf(ident) >= 0;
}

// ---- TIniFile ------------------------------------------------------------

namespace {

// Reads a profile value list, growing the buffer until it fits. The system
// returns size - 1 (one string) or size - 2 (string lists) when it truncated.
template <class F>
std::wstring ReadProfile(F read) {
  std::wstring buf(2048, L'\0');
  for (;;) {
    DWORD n = read(buf.data(), DWORD(buf.size()));
    // A result within two of the buffer size counts as truncated. For example, 2046 of 2048
    // doubles the buffer to 4096. At 16M characters the result is kept as it is.
    if (n + 2 < buf.size() || buf.size() >= (1u << 24)) {
      buf.resize(n);
      return buf;
    }
    buf.assign(buf.size() * 2, L'\0');
  }
}

void SplitList(const std::wstring& list, TStrings* strings) {
  strings->BeginUpdate();
  strings->Clear();
  size_t i = 0;
  while (i < list.size()) {
    // Empty pieces are skipped, so the list's closing NULs add no entries.
    size_t end = list.find(L'\0', i);
    if (end == std::wstring::npos) end = list.size();
    if (end > i) strings->Add(FromWide(std::wstring_view(list).substr(i, end - i)));
    i = end + 1;
  }
  strings->EndUpdate();
}

std::wstring FullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    // If GetFullPathNameW fails, the path is used as given.
    if (n == 0) return path;
    if (n < full.size()) return full.substr(0, n);
    // Here n is the size needed including the terminator, so the next call fits.
    full.assign(n, L'\0');
  }
}

}  // namespace

TIniFile::~TIniFile() = default;

template <class F>
void TIniFile::EditCopy(F edit) {
  const std::wstring full = FullPath(ToWide(FileName()));
  const size_t slash = full.find_last_of(L"\\/");
  // The directory keeps its trailing separator; a bare file name uses the current directory.
  const std::wstring dir = slash == std::wstring::npos ? L"." : full.substr(0, slash + 1);
  auto fail = [&] { throw EIniFileException(Format("Unable to write to %s", FileName().c_str())); };
  // Beside the file, so that the last step is a rename within one volume.
  wchar_t temp[MAX_PATH] = {};
  // GetTempFileNameW creates the empty file, so editing a file that does not exist starts from an
  // empty copy.
  if (!GetTempFileNameW(dir.c_str(), L"ini", 0, temp)) fail();
  const DWORD attributes = GetFileAttributesW(full.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  // A directory at the path fails the write; a missing file skips the copy.
  bool ok = !exists || (!(attributes & FILE_ATTRIBUTE_DIRECTORY) && CopyFileW(full.c_str(), temp, FALSE));
  ok = ok && edit(temp);
  // The original is replaced only after the edit succeeded, so a failed write leaves it unchanged.
  ok = ok && MoveFileExW(temp, full.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (ok) return;
  DeleteFileW(temp);
  fail();
}

String TIniFile::ReadString(const String& section, const String& ident, const String& defaultValue) {
  std::wstring s = ToWide(section), k = ToWide(ident), d = ToWide(defaultValue), f = ToWide(FileName());
  return FromWide(ReadProfile([&](wchar_t* buf, DWORD size) {
    // The profile call copies the default into the buffer when the key is missing.
    return GetPrivateProfileStringW(s.c_str(), k.c_str(), d.c_str(), buf, size, f.c_str());
  }));
}

void TIniFile::WriteString(const String& section, const String& ident, const String& value) {
  std::wstring s = ToWide(section), k = ToWide(ident), v = ToWide(value);
  EditCopy([&](const wchar_t* copy) { return WritePrivateProfileStringW(s.c_str(), k.c_str(), v.c_str(), copy) != 0; });
}

void TIniFile::ReadSection(const String& section, TStrings* strings) {
  if (!strings) return;
  std::wstring s = ToWide(section), f = ToWide(FileName());
  SplitList(ReadProfile([&](wchar_t* buf, DWORD size) {
              return GetPrivateProfileStringW(s.c_str(), nullptr, L"", buf, size, f.c_str());
            }),
            strings);
}

void TIniFile::ReadSections(TStrings* strings) {
  if (!strings) return;
  std::wstring f = ToWide(FileName());
  SplitList(ReadProfile([&](wchar_t* buf, DWORD size) {
              return GetPrivateProfileStringW(nullptr, nullptr, L"", buf, size, f.c_str());
            }),
            strings);
}

void TIniFile::EraseSection(const String& section) {
  std::wstring s = ToWide(section);
  // A null key removes the whole section from the copy.
  EditCopy([&](const wchar_t* copy) { return WritePrivateProfileStringW(s.c_str(), nullptr, nullptr, copy) != 0; });
}

void TIniFile::DeleteKey(const String& section, const String& ident) {
  // An absent key returns here, before any temporary file is made.
  if (!ValueExists(section, ident)) return;
  std::wstring s = ToWide(section), k = ToWide(ident);
  try {
    EditCopy([&](const wchar_t* copy) {
      // The result is ignored, so only a failed copy or rename can throw.
      WritePrivateProfileStringW(s.c_str(), k.c_str(), nullptr, copy);
      return true;
    });
  } catch (const EIniFileException&) {
    // As the profile function itself: a key that cannot be deleted is no error.
  }
}

void TIniFile::UpdateFile() {
  std::wstring f = ToWide(FileName());
  // The all-null call makes the system flush its cached profile data for this file.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, f.c_str());
}
