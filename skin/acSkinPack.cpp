/*
 * Reads "ASzf" packed skins into a TacSkinConvertor and manages skins kept inside a component
 * collection. UnpackSkinFile loads a file into memory and gives it to the convertor as owned
 * packed data. ExtractPackedData then runs ReadPackage, which reads a count and, for each entry, a
 * name length, a name, an unpacked size and a zlib stream that TacInflateReader inflates in place.
 * "Options.dat" goes to Options and every other entry to Files; a failure while reading the
 * package discards the whole convertor. TsStoredSkin keeps a packed skin's bytes plus descriptive
 * properties, and the extraction functions write those bytes to "<name> extracted.asz".
 */
#include "skin/acSkinPack.h"

#include "skin/acInflate.h"
#include "skin/sSkinData.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <cstring>

namespace {

// Pulls one zlib stream out of a memory stream, in place. Input is offered
// in blocks of up to 128 KiB and the source position moves by exactly the
// input consumed, so that after the stream end it stands right after it.
class TacInflateReader {
public:
  // If the decompressor cannot start, construction throws, so a live reader always has an
  // initialised inflater.
  explicit TacInflateReader(TCustomMemoryStream& source) : FSource(source) {
    if (FInflater.Init() != Z_OK) throw ESkinError("Cannot initialise the zlib decompressor.");
  }
  TacInflateReader(const TacInflateReader&) = delete;
  TacInflateReader& operator=(const TacInflateReader&) = delete;

  bool Finished() const { return FFinished; }

  // Up to count bytes; fewer only at the end of the zlib stream or when the
  // source runs out first.
  int64_t Read(void* buffer, int64_t count, const String& entryName) {
    // next_out is set once. Each inflate call advances it, so later passes keep filling the same
    // buffer where the previous one stopped.
    FZ.next_out = static_cast<Bytef*>(buffer);
    int64_t left = count;
    while (left > 0 && !FFinished) {
      // avail at or below zero means the source is exhausted, and the read returns short.
      const int64_t pos = FSource.Position(), avail = std::min(FSource.Size() - pos, SkinInflateBlockSize);
      if (avail <= 0) break;
      // Input points straight into the source's memory; nothing is copied.
      FZ.next_in = const_cast<Bytef*>(FSource.Memory() + pos);
      FZ.avail_in = uInt(avail);
      // The output chunk is capped at 2^30 bytes so it fits zlib's uInt counter.
      const uInt chunk = uInt(std::min<int64_t>(left, 1 << 30));
      FZ.avail_out = chunk;
      const int ret = FInflater.Inflate(Z_FINISH);  // the caller wants the whole entry
      // Output produced is the chunk minus what is left in avail_out.
      left -= chunk - FZ.avail_out;
      // Advances the source only by the input zlib consumed, which is avail minus the unconsumed
      // avail_in. At the stream end this leaves the position right after the zlib trailer, where
      // the next entry starts.
      FSource.Seek(avail - int64_t(FZ.avail_in), soCurrent);
      if (ret == Z_STREAM_END) {
        FFinished = true;
      } else if (ret == Z_NEED_DICT) {
        throw ESkinError("Packed file \"" + entryName + "\": " + zError(Z_DATA_ERROR));
      } else if (ret != Z_OK && ret != Z_BUF_ERROR) {
        throw ESkinError("Packed file \"" + entryName + "\": " + (FZ.msg ? String(FZ.msg) : String(zError(ret))));
      }
    }
    return count - left;
  }

private:
  TCustomMemoryStream& FSource;
  TacZlibInflater FInflater;
  z_stream& FZ = FInflater.Z;
  bool FFinished = false;
};

[[noreturn]] void Truncated(const String& what) {
  throw EReadError("Stream read error: the packed skin ends inside " + what + ".");
}

// Little-endian: bytes 01 00 00 00 give 1. The value is assembled unsigned and then cast, so FF FF
// FF FF gives -1.
int32_t ReadInt32(TStream& s, const String& what) {
  uint8_t b[4];
  if (s.Read(b, 4) != 4) Truncated(what);
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// Entry names are single-byte ANSI text; bytes above 127 are read as Latin-1.
String AnsiToUtf8(const std::vector<uint8_t>& bytes) {
  String s;
  s.reserve(bytes.size());
  for (uint8_t c : bytes) {
    if (c < 0x80) {
      s += char(c);
    } else {
      // For bytes 0x80..0xFF, c >> 6 is 2 or 3, giving a lead byte of 0xC2 or 0xC3. Example: 0xE9
      // becomes C3 A9.
      s += char(0xC0 | (c >> 6));
      s += char(0x80 | (c & 0x3F));
    }
  }
  return s;
}

// Smallest possible entry: two lengths and an empty zlib stream (8 bytes).
constexpr int64_t MinEntrySize = 16;
// Deflate's best case is a little over 1032 output bytes per input byte.
constexpr int64_t MaxDeflateRatio = 1040;

void ReadPackage(TacSkinConvertor& conv) {
  TCustomMemoryStream& src = *conv.PackedData;
  src.SetPosition(0);
  char magic[4] = {};
  if (src.Read(magic, 4) != 4 || std::memcmp(magic, "ASzf", 4) != 0) throw ESkinError(SNotPackedSkin);
  const int32_t count = ReadInt32(src, "the file count");
  // Saturates: the most negative count must not wrap to a huge one.
  conv.ImageCount = count == INT32_MIN ? INT32_MIN : count - 1;
  // A zero or negative count reads no entries.
  if (count <= 0) return;
  const int64_t size = src.Size();
  // Each entry needs at least MinEntrySize bytes, so with 100 bytes left at most 6 entries can be
  // announced; larger counts are refused before anything is allocated.
  if (count > (size - src.Position()) / MinEntrySize)
    throw ESkinError(Format("Packed skin is damaged: it cannot hold the %d files it announces.", count));
  int64_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    const String entry = Format("entry %d", i + 1);
    const int32_t nameLen = ReadInt32(src, "the name length of " + entry);
    // The name length is bounded by the bytes left, so the name buffer never exceeds the data.
    if (nameLen < 0 || nameLen > size - src.Position())
      throw ESkinError(Format("Packed skin is damaged: %s has a name length of %d bytes.", entry.c_str(), nameLen));
    std::vector<uint8_t> nameBytes(static_cast<size_t>(nameLen));
    if (nameLen > 0 && src.Read(nameBytes.data(), nameLen) != nameLen) Truncated("the name of " + entry);
    const String name = AnsiToUtf8(nameBytes);
    const int32_t unpacked = ReadInt32(src, "the size of \"" + name + "\"");
    // Written as a subtraction so that the running total can never overflow while it is checked
    // against the cap.
    if (unpacked < 0 || unpacked > MaxUnpackedSkinSize - total)
      throw ESkinError(Format("Packed skin is damaged or too large: \"%s\" announces %d unpacked bytes (at most %lld in all).",
                              name.c_str(), unpacked, (long long)MaxUnpackedSkinSize));
    total += unpacked;

    // Deflate never expands more than about 1032 to 1: a larger size is a lie
    // that must not reach the allocator.
    if (unpacked > (size - src.Position()) * MaxDeflateRatio + 1024)
      throw ESkinError(Format("Packed skin is damaged: \"%s\" announces %d unpacked bytes from %lld packed bytes.",
                              name.c_str(), unpacked, (long long)(size - src.Position())));

    auto out = std::make_unique<TMemoryStream>();
    out->Allocate(unpacked);  // filled by the inflater, or the entry is refused
    TacInflateReader reader(src);
    // A zero-size entry skips the first read, but its stream end is still checked below.
    const int64_t got = unpacked > 0 ? reader.Read(out->Memory(), unpacked, name) : 0;
    // A short read means either the zlib stream ended early, so the entry is smaller than
    // announced, or the source ran out mid-stream.
    if (got < unpacked) {
      if (reader.Finished())
        throw EReadError(Format("Stream read error: packed file \"%s\" holds fewer than its %d bytes.", name.c_str(), unpacked));
      Truncated("packed file \"" + name + "\"");
    }
    out->SetPosition(unpacked);
    // The stream must end here: its trailer is what locates the next entry.
    uint8_t extra;
    // One-byte probe: any output means the entry holds more than announced. No output with the
    // stream still open means the source ended before the trailer.
    if (reader.Read(&extra, 1, name) != 0)
      throw ESkinError(Format("Packed skin is damaged: \"%s\" holds more than its %d bytes.", name.c_str(), unpacked));
    if (!reader.Finished()) Truncated("packed file \"" + name + "\"");

    // The name is matched without regard to case, and a second Options.dat is refused.
    if (UpperCase(name) == "OPTIONS.DAT") {
      if (conv.Options) throw ESkinError("Packed skin is damaged: it holds more than one \"Options.dat\".");
      conv.Options = std::move(out);
    } else {
      TacImageItem item;
      item.FileName = name;
      item.IsBitmap = UpperCase(ExtractFileExt(name)) == ".BMP";
      item.FileStream = std::move(out);
      conv.Files.push_back(std::move(item));
    }
  }
}

}  // namespace

// Empties Files, drops Options and releases the packed data, owned or lent.
void TacSkinConvertor::Clear() {
  while (!Files.empty()) Files.pop_back();
  Options.reset();
  ReleasePackedData();
}

// Takes ownership; PackedData points at the owned stream until it is released or replaced.
void TacSkinConvertor::SetPackedData(std::unique_ptr<TMemoryStream> data) {
  FOwnedPackedData = std::move(data);
  PackedData = FOwnedPackedData.get();
}

// The caller keeps ownership of data. Any previously owned stream is freed first.
void TacSkinConvertor::LendPackedData(TMemoryStream* data) {
  FOwnedPackedData.reset();
  PackedData = data;
}

void TacSkinConvertor::ReleasePackedData() {
  FOwnedPackedData.reset();
  PackedData = nullptr;
}

// name is compared with the upper-cased FileName, so callers must pass it in upper case. Only the
// first ImageCount files, clamped to 0..Files.size(), are searched. A match is rewound to position
// 0 before it is returned.
TMemoryStream* TacSkinConvertor::FindFile(const String& name) const {
  const size_t n = size_t(std::clamp<int64_t>(ImageCount, 0, int64_t(Files.size())));
  for (size_t i = 0; i < n; ++i) {
    if (UpperCase(Files[i].FileName) == name) {
      Files[i].FileStream->SetPosition(0);
      return Files[i].FileStream.get();
    }
  }
  return nullptr;
}

void ExtractPackedData(std::unique_ptr<TacSkinConvertor>& convertor) {
  if (!convertor) throw ESkinError("No packed skin to read.");
  // Without packed data the convertor is destroyed before the error is thrown.
  if (!convertor->PackedData) {
    convertor.reset();
    throw ESkinError(SNotPackedSkin);
  }
  try {
    ReadPackage(*convertor);
  } catch (...) {
    // Never leave half a package behind (ImageCount would count missing files).
    convertor.reset();
    throw;
  }
}

// A missing file returns silently and leaves the convertor untouched. Otherwise an existing
// convertor is cleared and reused.
void UnpackSkinFile(const String& fileName, std::unique_ptr<TacSkinConvertor>& convertor, bool freeAfterwards) {
  const String path = NativeSkinPath(fileName);
  if (!FileExists(path)) return;
  if (!convertor)
    convertor = std::make_unique<TacSkinConvertor>();
  else
    convertor->Clear();
  auto data = std::make_unique<TMemoryStream>();
  {
    TFileStream file(path, fmOpenRead | fmShareDenyNone);
    // A package never unpacks to more than the cap; its packed form is smaller.
    if (file.Size() > MaxUnpackedSkinSize + (int64_t(1) << 20))
      throw ESkinError("Packed skin \"" + fileName + "\" is too large.");
    data->LoadFromStream(file);
  }
  convertor->SetPackedData(std::move(data));
  ExtractPackedData(convertor);
  // Entries already live in their own streams, so the packed bytes can be dropped.
  if (freeAfterwards && convertor) convertor->ReleasePackedData();
}

// ---- stored skins

void TsStoredSkin::SetName(const String& value) {
  // Each setter stores its value, then calls Changed(false) to notify the owning collection.
  FName = value;
  Changed(false);
}
void TsStoredSkin::SetShadow1Color(TColor value) {
  FShadow1Color = value;
  Changed(false);
}
void TsStoredSkin::SetShadow1Offset(int value) {
  FShadow1Offset = value;
  Changed(false);
}
void TsStoredSkin::SetShadow1Blur(int value) {
  FShadow1Blur = value;
  Changed(false);
}
void TsStoredSkin::SetShadow1Transparency(int value) {
  FShadow1Transparency = value;
  Changed(false);
}
void TsStoredSkin::SetBorderColor(TColor value) {
  FBorderColor = value;
  Changed(false);
}
void TsStoredSkin::SetVersion(double value) {
  FVersion = value;
  Changed(false);
}
void TsStoredSkin::SetAuthor(const String& value) {
  FAuthor = value;
  Changed(false);
}
void TsStoredSkin::SetDescription(const String& value) {
  FDescription = value;
  Changed(false);
}

// Replaces the stored bytes with everything from the stream's current position to its end, then
// rewinds.
void TsStoredSkin::ReadData(TStream& stream) {
  FPackedData.Clear();
  const int64_t rest = stream.Size() - stream.Position();
  if (rest > 0) FPackedData.CopyFrom(stream, rest);
  FPackedData.SetPosition(0);
}

// Writes every stored byte; an empty skin writes nothing.
void TsStoredSkin::WriteData(TStream& stream) const {
  const int64_t size = const_cast<TMemoryStream&>(FPackedData).Size();
  if (size > 0) stream.WriteBuffer(FPackedData.Memory(), size);
}

void TsStoredSkin::Assign(const TPersistent* source) {
  // A source of another type is handled by the base class. For a TsStoredSkin, every property and
  // a copy of the packed bytes are taken, then a change is reported.
  auto* other = dynamic_cast<const TsStoredSkin*>(source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  FName = other->FName;
  FMasterBitmap = other->FMasterBitmap;
  FShadow1Color = other->FShadow1Color;
  FShadow1Offset = other->FShadow1Offset;
  FShadow1Blur = other->FShadow1Blur;
  FShadow1Transparency = other->FShadow1Transparency;
  FBorderColor = other->FBorderColor;
  FVersion = other->FVersion;
  FAuthor = other->FAuthor;
  FDescription = other->FDescription;
  const int64_t size = const_cast<TMemoryStream&>(other->FPackedData).Size();
  FPackedData.LoadFromBytes(other->FPackedData.Memory(), size_t(size));
  Changed(false);
}

// The factory makes every item this collection creates a TsStoredSkin.
TsStoredSkins::TsStoredSkins(TComponent* aOwner, const TNotifyEvent* onSkinListChanged)
    : TCollection([](TCollection* c) { return new TsStoredSkin(c); }), FOwner(aOwner), FOnSkinListChanged(onSkinListChanged) {}

// Exact, case-sensitive match; the first match wins and -1 means none.
int TsStoredSkins::IndexOf(const String& skinName) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Name() == skinName) return i;
  return -1;
}

void TsStoredSkins::Update(TCollectionItem* item) {
  TCollection::Update(item);
  // The event fires only when a pointer was given and the event it points to is assigned.
  if (FOnSkinListChanged && *FOnSkinListChanged) (*FOnSkinListChanged)(FOwner);
}

// ---- directories and extraction

String NormalizeSkinDir(const String& dir) {
  // Examples: "C" becomes "C:\", "skins/" becomes "skins\", "skins" becomes "skins\", and "" stays
  // "".
  if (dir.empty() || dir.back() == '\\') return dir;
  if (dir.back() == '/') return dir.substr(0, dir.size() - 1) + "\\";
  return dir.size() == 1 ? dir + ":\\" : dir + "\\";
}

String NativeSkinPath(const String& path) {
#ifdef _WIN32
  return path;
#else
  // Outside Windows, backslashes become slashes. If the path does not exist, the parent directory
  // is scanned for an entry whose name matches without regard to case. Only the last component is
  // corrected.
  String s = path;
  std::replace(s.begin(), s.end(), '\\', '/');
  // Skins name their files without regard to case (options write them upper
  // case); on a case-sensitive file system find the file's real spelling.
  std::error_code ec;
  const std::filesystem::path p(s);
  if (std::filesystem::exists(p, ec) || !p.has_filename()) return s;
  const std::filesystem::path dir = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  const String wanted = UpperCase(p.filename().string());
  // An iteration error ends the search, and the path is returned unchanged.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (UpperCase(it->path().filename().string()) == wanted) return (p.has_parent_path() ? dir / it->path().filename() : it->path().filename()).string();
  return s;
#endif
}

String ExtractedSkinFileName(const String& destDir, const String& skinName) {
  return NormalizeSkinDir(destDir) + skinName + " extracted.asz";
}

void ExtractStoredSkin(const TsStoredSkins& skins, int index, const String& destDir) {
  const TsStoredSkin* skin = skins.Items(index);
  const String dir = NormalizeSkinDir(destDir);
  // The directory is created when absent; failure to create it throws.
  if (!DirectoryExists(NativeSkinPath(dir)) && !ForceDirectories(NativeSkinPath(dir)))
    throw ESkinError("Directory " + dir + " creation error.");
  // fmCreate replaces any existing file of that name.
  TFileStream file(NativeSkinPath(ExtractedSkinFileName(destDir, skin->Name())), fmCreate);
  skin->WriteData(file);
}

// Every item with that name is extracted to the same file name, so a later one replaces an earlier
// one. Unlike ExtractStoredSkin, destDir must already exist here. Errors are collected instead of
// thrown, and an empty result means success.
std::vector<String> ExtractStoredSkinsByName(const TsStoredSkins& skins, const String& nameOfSkin, const String& destDir) {
  std::vector<String> errors;
  bool found = false;
  for (int i = 0; i < skins.Count(); ++i) {
    if (skins.Items(i)->Name() != nameOfSkin) continue;
    found = true;
    if (!DirectoryExists(NativeSkinPath(destDir))) {
      errors.push_back(SDirectoryNotExists);
      continue;
    }
    try {
      ExtractStoredSkin(skins, i, destDir);
    } catch (const Exception& e) {
      errors.push_back(e.Message());
    }
  }
  if (!found) errors.push_back(SSkinNotExists);
  return errors;
}
