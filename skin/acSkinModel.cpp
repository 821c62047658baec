/*
 * Builds the in-memory skin model from an options file, which can come from a folder, a packed
 * skin file, a byte buffer, a stored skin or plain text; every one of these loaders ends in
 * LoadCommon. LoadCommon loads the masks, the JPEG patterns and the section records, then fills
 * the palette, applies hue and saturation, and computes the cached indexes. Masks are images that
 * come from their own pictures or from rectangles of a master bitmap. Pictures are read from the
 * package or the disk and counted against per-picture and total pixel budgets; a picture named
 * more than once is decoded only once per load, and non-border PNGs stay pending until first used.
 * Lookups by section and key use tables that are rebuilt whenever an array's length changes, and
 * they follow a section's PARENTCLASS chain. If any step of a load throws, the previous model is
 * restored and the error goes on to the caller.
 */
#include "skin/acSkinModel.h"

#include "skin/acBmp.h"
#include "skin/acJpeg.h"
#include "skin/acPNG.h"
#include "skin/acShadows.h"
#include "skin/acSkinColors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Name of the section that holds the skin-wide values; it is also skipped or treated specially in
// several passes below.
const String GlobalInfo = "GLOBALINFO";


// Keeps the low 16 bits of v as a signed value, so out-of-range numbers wrap instead of
// saturating: 70000 becomes 4464 and 65535 becomes -1.
int16_t Low16(int v) { return int16_t(uint16_t(uint32_t(v))); }

// Prefix put in front of parse errors so the user sees where the bad value sits, e.g. Section
// "BUTTON", key "GRADIENTDATA": followed by the parser's message.
String Context(const String& section, const String& key) {
  return "Section \"" + section + "\", key \"" + key + "\": ";
}

// Big-endian read (PNG header fields); Le32 below is the little-endian read used for BMP headers.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// Picture dimensions from the header, so that the size budget is checked
// before a decoder allocates. False when the header does not tell.
bool PeekPictureSize(const uint8_t* d, size_t n, int64_t& w, int64_t& h) {
  // BMP: the DIB header size at offset 14 tells the layout. A 12-byte core header stores 16-bit
  // width and height at 18 and 20; every other header stores signed 32-bit values at 18 and 22.
  if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
    if (Le32(d + 14) == 12) {
      w = d[18] | d[19] << 8;
      h = d[20] | d[21] << 8;
    } else {
      // Height is negative for top-down BMPs, so the absolute value is taken; widening to int64
      // first keeps abs of INT32_MIN from overflowing.
      w = std::abs(int64_t(int32_t(Le32(d + 18))));
      h = std::abs(int64_t(int32_t(Le32(d + 22))));
    }
    return true;
  }
  // PNG: the signature takes 8 bytes and the IHDR chunk's length and type take 8 more, so width
  // sits at offset 16 and height at 20.
  if (n >= 24 && std::memcmp(d, "\x89PNG", 4) == 0) {
    w = Be32(d + 16);
    h = Be32(d + 20);
    return true;
  }
  // JPEG: after the start marker, segments are walked until a start-of-frame is found; the walk
  // stops when a byte where a marker should start is not 0xFF, or when fewer than 4 bytes remain.
  if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
    size_t i = 2;
    while (i + 4 <= n && d[i] == 0xFF) {
      const uint8_t m = d[i + 1];
      // A 0xFF after 0xFF is fill padding; moving one byte on lets the next 0xFF be read as the
      // marker start.
      if (m == 0xFF) {
        ++i;
        continue;
      }
      // TEM and RST0..RST7 stand alone with no length field, so only the two marker bytes are
      // skipped.
      if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
        i += 2;
        continue;
      }
      const size_t len = size_t(d[i + 2]) << 8 | d[i + 3];
      // SOF0..SOF15 carry the frame size; C4, C8 and CC share that range but are not frame
      // headers. After the marker and the 2-byte length come 1 byte of precision, then height and
      // width as 16-bit big-endian values.
      if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
        if (i + 9 > n) return false;
        h = int64_t(d[i + 5]) << 8 | d[i + 6];
        w = int64_t(d[i + 7]) << 8 | d[i + 8];
        return true;
      }
      // The length counts its own two bytes, so marker (2) plus len lands on the next marker.
      i += 2 + len;
    }
  }
  return false;
}

}  // namespace

// Snapshot of every member LoadCommon resets, so that a failed load can put the old model back
// unchanged.
struct TacSkinModel::TacModelState {
  TsSkinData CommonSkinData;
  TsSkinGeneralArray gd;
  TsMaskArray ma;
  TsPatternArray pa;
  TConstantSkinData ConstData;
  TacPaletteArray Palette{};
  TBitmap32 MasterBitmap, ShdaTemplate, ShdiTemplate;
  TRect FormShadowSize;
  bool SkinIsPacked = false;
};

// The palette starts all zero until FillPalette runs on a load.
TacSkinModel::TacSkinModel() { Palette.fill(0); }

TacSkinModel::~TacSkinModel() = default;

// Stores the override lines that LoadAllMasks, LoadAllPatterns and LoadAllGeneralData apply on top
// of the skin file; they take effect on the next load.
void TacSkinModel::SetCommonSections(const TStrings& lines) {
  FCommonSections.Clear();
  for (int i = 0; i < lines.Count(); ++i) {
    String line = lines[i];
    // Spaces are stripped from every line except ';' comment lines, so "COLOR = 255" is stored as
    // "COLOR=255".
    if (line.empty() || line[0] != ';') line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
    FCommonSections.Add(line);
  }
}

// ---- loading

void TacSkinModel::LoadFromFolder(const String& skinFolder) {
  String path = skinFolder;
  // A trailing separator is added so picture names can be appended directly to SkinPath; an empty
  // path stays empty.
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  const String optionsFile = NativeSkinPath(path + "Options.dat");
  if (!FileExists(optionsFile)) throw ESkinError("The skin folder \"" + skinFolder + "\" holds no \"Options.dat\".");
  TFileStream file(optionsFile, fmOpenRead | fmShareDenyNone);
  // The size limit is checked before the options are parsed, so an oversized file is rejected
  // without being read.
  if (file.Size() > MaxSkinFileSize) throw ESkinError("\"" + optionsFile + "\" is too large for an options file.");
  TacSkinOptions options;
  options.LoadFromStream(file);
  LoadCommon(options, nullptr, path);
}

void TacSkinModel::LoadFromPackageFile(const String& fileName, const String& skinDir) {
  if (!FileExists(NativeSkinPath(fileName))) throw ESkinError("The packed skin \"" + fileName + "\" does not exist.");
  std::unique_ptr<TacSkinConvertor> convertor;
  // UnpackSkinFile may leave the convertor empty, which is reported with the same text as a
  // missing file.
  UnpackSkinFile(fileName, convertor, true);
  if (!convertor) throw ESkinError("The packed skin \"" + fileName + "\" does not exist.");
  LoadFromConvertor(*convertor, skinDir.empty() ? ExtractFilePath(fileName) : skinDir);
}

void TacSkinModel::LoadFromPackage(const uint8_t* data, size_t size, const String& skinDir) {
  // The caller's bytes are copied into a memory stream that the convertor owns for the extraction,
  // then released once the contained files are pulled out.
  auto convertor = std::make_unique<TacSkinConvertor>();
  auto stream = std::make_unique<TMemoryStream>();
  stream->LoadFromBytes(data, size);
  convertor->SetPackedData(std::move(stream));
  ExtractPackedData(convertor);
  convertor->ReleasePackedData();
  LoadFromConvertor(*convertor, skinDir);
}

void TacSkinModel::LoadFromStoredSkin(TsStoredSkin& skin) {
  // An empty stored skin is rejected here, before any unpacking begins.
  if (skin.PackedData().Size() == 0) throw ESkinError("The internal skin \"" + skin.Name() + "\" holds no data.");
  auto convertor = std::make_unique<TacSkinConvertor>();
  // The skin's own stream is passed by pointer, with no copy made here; it is released again
  // before the model is built.
  convertor->LendPackedData(&skin.PackedData());
  ExtractPackedData(convertor);
  convertor->ReleasePackedData();
  // An empty skin path means pictures not found in the package are looked up relative to the
  // working location.
  LoadFromConvertor(*convertor, String());
}

void TacSkinModel::LoadFromOptionsText(std::string_view optionsText, const String& skinPath) {
  String path = skinPath;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  TacSkinOptions options;
  options.SetText(optionsText);
  LoadCommon(options, nullptr, path);
}

void TacSkinModel::LoadFromConvertor(const TacSkinConvertor& convertor, const String& skinDir) {
  // Options is the package's Options.dat stream; without it there is nothing to build the model
  // from.
  if (!convertor.Options) throw ESkinError("The packed skin holds no \"Options.dat\".");
  String path = skinDir;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  TacSkinOptions options;
  options.LoadFromStream(*convertor.Options);
  LoadCommon(options, &convertor, path);
}

void TacSkinModel::LoadCommon(const TacSkinOptions& options, const TacSkinConvertor* package, const String& skinPath) {
  // The previous model is kept aside and put back if anything fails.
  TacModelState old;
  old.CommonSkinData = std::move(CommonSkinData);
  old.gd = std::move(gd);
  old.ma = std::move(ma);
  old.pa = std::move(pa);
  old.ConstData = ConstData;
  old.Palette = Palette;
  old.MasterBitmap = std::move(MasterBitmap);
  old.ShdaTemplate = std::move(ShdaTemplate);
  old.ShdiTemplate = std::move(ShdiTemplate);
  old.FormShadowSize = FormShadowSize;
  old.SkinIsPacked = SkinIsPacked;
  try {
    CommonSkinData = TsSkinData();
    // Whether the skin is active belongs to the caller, not to the file, so it survives the reset.
    CommonSkinData.Active = old.CommonSkinData.Active;
    CommonSkinData.SkinPath = skinPath;
    gd.clear();
    ma.clear();
    pa.clear();
    MasterBitmap = TBitmap32();
    ShdaTemplate = TBitmap32();
    ShdiTemplate = TBitmap32();
    FormShadowSize = TRect();
    SkinIsPacked = package != nullptr;
    // FOptions and FPackage are valid only while this call runs; the loading steps read through
    // them and they are cleared on both exits, because the options object belongs to the caller.
    FOptions = &options;
    FPackage = package;
    FLoadedPixels = 0;
    FPictureCache.clear();
    FPictureMakers.clear();
    FSharedPictures.clear();
    // SIZE_MAX never equals an array length, so the next lookup is forced to rebuild every table.
    FLookupSections = FLookupMasks = FLookupPatterns = SIZE_MAX;

    // The version is read before the steps because CheckVersion and the picture steps depend on
    // it; ReadGlobalValues reads it again later.
    CommonSkinData.Version = options.ReadFloat(GlobalInfo, "VERSION", 0);
    CheckVersion();
    // Masks and patterns must exist before the section records, because LoadAllGeneralData ends by
    // resolving each section's mask and texture indexes and adjusting their pictures.
    LoadAllMasks();
    LoadAllPatterns();
    LoadAllGeneralData();
    InitConstantIndexes();
    CheckLoadedSkin();
  } catch (...) {
    FOptions = nullptr;
    FPackage = nullptr;
    FPictureCache.clear();
    FPictureMakers.clear();
    FSharedPictures.clear();
    CommonSkinData = std::move(old.CommonSkinData);
    gd = std::move(old.gd);
    ma = std::move(old.ma);
    pa = std::move(old.pa);
    ConstData = old.ConstData;
    Palette = old.Palette;
    MasterBitmap = std::move(old.MasterBitmap);
    ShdaTemplate = std::move(old.ShdaTemplate);
    ShdiTemplate = std::move(old.ShdiTemplate);
    FormShadowSize = old.FormShadowSize;
    SkinIsPacked = old.SkinIsPacked;
    FLookupSections = FLookupMasks = FLookupPatterns = SIZE_MAX;
    throw;
  }
  // On success the per-load caches are dropped; pending pictures keep their decoders alive through
  // the shared makers they hold.
  FOptions = nullptr;
  FPackage = nullptr;
  FPictureCache.clear();
  FPictureMakers.clear();
  FSharedPictures.clear();
}

// Returns a phrase naming the first required section or image that is missing, checked in table
// order, or an empty string when all are present. A skin with no EDIT section yields "the section
// [EDIT] that edit boxes are painted from".
String TacSkinModel::MissingRequiredPart() const {
  struct TRequired {
    const char* Section;
    const char* Image;  // nil: the section itself
    const char* Use;
  };
  static constexpr TRequired Required[] = {
      {"GLOBALINFO", nullptr, "holds the skin's global values"},
      {"GLOBALINFO", "BICONCLOSE", "the close button is drawn from"},
      {"GLOBALINFO", "BICONMIN", "the minimise button is drawn from"},
      {"GLOBALINFO", "BICONMAX", "the maximise button is drawn from"},
      {"GLOBALINFO", "BICONNORM", "the restore button is drawn from"},
      {"FORM", nullptr, "windows are painted from"},
      {"FORMTITLE", nullptr, "title bars are painted from"},
      {"DIALOG", nullptr, "dialogs are painted from"},
      {"BUTTON", nullptr, "buttons are painted from"},
      {"EDIT", nullptr, "edit boxes are painted from"},
      {"MENUITEM", nullptr, "menus are painted from"},
  };
  for (const TRequired& r : Required) {
    const int section = GetSkinIndex(r.Section);
    if (!IsValidSkinIndex(section)) return Format("the section [%s] that %s", r.Section, r.Use);
    // Images are looked up through the section's parent chain, so an inherited BICONCLOSE also
    // counts as present.
    if (r.Image && !IsValidImgIndex(GetMaskIndex(section, r.Section, r.Image)))
      return Format("the image %s in [%s] that %s", r.Image, r.Section, r.Use);
  }
  return String();
}

// Drops every picture and record while keeping the palette and global values; the constant indexes
// are recomputed and so become -1 for an empty model.
void TacSkinModel::RemoveSkin() {
  ma.clear();
  MasterBitmap = TBitmap32();
  pa.clear();
  gd.clear();
  FLookupSections = FLookupMasks = FLookupPatterns = SIZE_MAX;
  InitConstantIndexes();
}

// ---- pictures

bool TacSkinModel::PictureBytes(const String& name, bool diskOnly, const uint8_t*& data, size_t& size, TBytes& bytes) {
  // Package files are served straight from the package's memory; diskOnly forces the disk branch
  // even when a package is loaded.
  if (FPackage && !diskOnly) {
    TMemoryStream* file = FPackage->FindFile(name);
    if (!file) return false;
    data = file->Memory();
    size = size_t(file->Size());
    return true;
  }
  // A name containing ':' is used as a path of its own; any other name is taken relative to the
  // skin folder.
  const String path = NativeSkinPath(name.find(':') != String::npos ? name : CommonSkinData.SkinPath + name);
  if (!FileExists(path)) return false;
  TFileStream file(path, fmOpenRead | fmShareDenyNone);
  if (file.Size() > MaxSkinFileSize) throw ESkinError("The picture \"" + name + "\" is too large.");
  // On the disk path, data points into bytes, so the caller must keep bytes alive for as long as
  // it uses data.
  bytes.resize(size_t(file.Size()));
  if (!bytes.empty()) file.ReadBuffer(bytes.data(), int64_t(bytes.size()));
  data = bytes.data();
  size = bytes.size();
  return true;
}

// Adds a picture's area to the load's pixel total, throwing first if the single picture or the
// running total would go over its limit. FLoadedPixels is reset to zero at the start of each
// LoadCommon.
void TacSkinModel::CountPicture(const String& name, int64_t w, int64_t h) {
  // Each side is checked first, so that the product cannot overflow.
  if (w > TBitmap32::MaxDimension || h > TBitmap32::MaxDimension || w * h > MaxSkinImagePixels)
    throw ESkinError(Format("The picture \"%s\" is too large (%lld x %lld pixels).", name.c_str(), (long long)w, (long long)h));
  // Every use is counted, even when a cached decode is reused, so a skin cannot get round the
  // total by naming one large picture many times.
  if (FLoadedPixels + w * h > MaxSkinTotalPixels)
    throw ESkinError("The pictures of the skin are too large in all (at \"" + name + "\").");
  FLoadedPixels += w * h;
}

// Registers a PNG whose decoding is put off until first use. The picture gets the header's size
// now, plus a maker that decodes and prepares it later; it returns false when the file cannot be
// found.
bool TacSkinModel::LoadWaitingPng(const String& name, TacSkinPicture& picture) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  TBytes bytes;
  if (!PictureBytes(name, false, data, size, bytes)) return false;
  int64_t w = 0, h = 0;
  // When the header gives no size, nothing is counted here and the pending picture is given a size
  // of 0 x 0.
  if (PeekPictureSize(data, size, w, h)) CountPicture(name, w, h);
  // One maker per file name is kept for the load, so records naming the same PNG share one
  // decoder.
  auto& maker = FPictureMakers[name];
  if (!maker) {
    // Whatever can be checked without decoding fails the load now, with the
    // decoder's own text.
    int cw = 0, ch = 0;
    try {
      CheckPngChunks(data, size, cw, ch);
    } catch (const Exception& e) {
      throw ESkinError(e.Message() + " (file \"" + name + "\")");
    }
    // The bytes are copied into a buffer the maker owns, because data may point into the local
    // bytes or into package memory, and neither outlives this load.
    auto file = std::make_shared<const TBytes>(data, data + size);
    // The version is captured by value, because PrepareSkinPng runs at first use, possibly after
    // another skin has been loaded.
    maker = std::make_shared<const TacSkinPicture::TMaker>([file, name, version = CommonSkinData.Version] {
      TPNGGraphic png;
      try {
        png.LoadFromBytes(file->data(), file->size());
      } catch (const Exception& e) {
        throw ESkinError(e.Message() + " (file \"" + name + "\")");
      }
      TBitmap32 pic = std::move(png.Bitmap());
      PrepareSkinPng(pic, version);
      return pic;
    });
  }
  // Sound chunks begin with the header the size was peeked from.
  picture = TacSkinPicture::Pending(int(w), int(h), maker);
  return true;
}

// Reads and decodes one picture of the given kind into picture, returning false when the file is
// absent; decoder errors come back as ESkinError with the file name attached.
bool TacSkinModel::LoadPicture(const String& name, TacPicKind kind, bool diskOnly, TBitmap32& picture, bool shared) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  TBytes bytes;
  if (!PictureBytes(name, diskOnly, data, size, bytes)) return false;

  // The peeked size is charged before decoding, so an oversized header fails before the decoder
  // allocates.
  auto budget = [&](int64_t w, int64_t h) { CountPicture(name, w, h); };
  int64_t w = 0, h = 0;
  const bool peeked = PeekPictureSize(data, size, w, h);
  if (peeked) budget(w, h);

  TBitmap32 result;
  // Skins name the same small picture from many sections: decode it once per
  // load (the budget above still counts every use).
  String cacheKey;
  // Key: the kind's number as a digit, 'd' or 'p' for disk or package, then the name. The same
  // name read from another source or as another kind therefore gets its own entry.
  if (shared) {
    cacheKey.reserve(name.size() + 2);
    cacheKey += char('0' + int(kind));
    cacheKey += diskOnly ? 'd' : 'p';
    cacheKey += name;
  }
  auto cached = shared ? FPictureCache.find(cacheKey) : FPictureCache.end();
  if (cached != FPictureCache.end()) {
    // A hit copies the cached bitmap, because callers go on to modify their copy.
    result = cached->second;
  } else {
    try {
      switch (kind) {
        case TacPicKind::pkBmp:
          // Every BMP of a skin is made 32-bit: each row while it is in the cache.
          LoadBmp(data, size, result, MakeSkinRow32);
          result.PixelFormat = TPixelFormat::pf32bit;
          break;
        case TacPicKind::pkPng: {
          TPNGGraphic png;
          png.LoadFromBytes(data, size);
          result = std::move(png.Bitmap());
          break;
        }
        case TacPicKind::pkJpeg:
          LoadJpeg(data, size, result);
          break;
      }
    } catch (const Exception& e) {
      throw ESkinError(e.Message() + " (file \"" + name + "\")");
    }
    if (shared) FPictureCache.emplace(std::move(cacheKey), result);
  }
  // The charge is corrected to the decoded size: a header that claimed 100 x 50 (5000 charged) but
  // decoded as 100 x 60 has 5000 taken back and 6000 charged.
  if (!peeked || result.Width() != w || result.Height() != h) {
    if (peeked) FLoadedPixels -= w * h;
    budget(result.Width(), result.Height());
  }
  picture = std::move(result);
  return true;
}

void TacSkinModel::AddMask(TsMaskData&& md) {
  // The limit is checked before the push, so the array never exceeds MaxSkinImages records; every
  // record points back to this model.
  if (int(ma.size()) >= MaxSkinImages) throw ESkinError(Format("The skin has more than %d images.", MaxSkinImages));
  md.Manager = this;
  ma.push_back(std::move(md));
}

namespace {

// Layout of a picture named plainly: three frames, two rows.
void PlainBmpLayout(TsMaskData& md, int w, int h) {
  // With w = 90 and h = 60 the margins come out as WL = WR = 10 and WT = WB = 10.
  md.ImageCount = 3;
  md.MaskType = 1;
  md.R = Rect(0, 0, w, h);
  md.WL = md.WR = int16_t(w / 9);
  md.WT = md.WB = int16_t(h / 6);
  md.ImgType = itisaBorder;
}

// Saturates into int16 range instead of wrapping: 40000 becomes 32767, whereas Low16 would give
// -25536.
int16_t ToInt16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

}  // namespace

void TacSkinModel::LoadAllMasks() {
  ma.clear();
  MasterBitmap = TBitmap32();
  const double version = CommonSkinData.Version;

  // A master picture counts as PNG when ".PNG" appears anywhere in its upper-cased name; otherwise
  // it is read as BMP.
  const String masterName = FOptions->ReadString(GlobalInfo, "MASTERBITMAP", "");
  if (!masterName.empty()) {
    TBitmap32 pic;
    const bool png = UpperCase(masterName).find(".PNG") != String::npos;
    // A missing master file is not an error; masks that cut from it then draw from an empty
    // bitmap.
    if (LoadPicture(masterName, png ? TacPicKind::pkPng : TacPicKind::pkBmp, false, pic)) {
      if (png)
        PrepareSkinPng(pic, version);
      else
        MakeSkinBitmap32(pic);
      MasterBitmap = std::move(pic);
    }
  }

  // Pictures named more than once are decoded once (LoadPicture's cache);
  // the others are not copied into it.
  FSharedPictures.clear();
  // The first pass counts how many keys name each file, so that only files named more than once go
  // into the decode cache.
  for (const String& section : FOptions->SectionNames()) {
    for (const TacOptionsKey& k : FOptions->FindSection(section)->Keys) {
      if (!k.First) continue;
      const TacRefForm form = ReferenceForm(k.Value);
      if (form == TacRefForm::rfFile) {
        const size_t from = k.Value.find_first_not_of('!');
        // The name runs from the first non-'!' character to the next '!', or to the end:
        // "!!A.PNG!x" counts "A.PNG".
        if (from != std::string_view::npos) ++FSharedPictures[String(k.Value.substr(from, k.Value.find('!', from) - from))];
      } else if (form == TacRefForm::rfBmpName) {
        ++FSharedPictures[UpperCase(k.Value)];
      }
    }
  }
  auto shared = [&](const String& name) {
    auto it = FSharedPictures.find(name);
    return it != FSharedPictures.end() && it->second > 1;
  };

  for (const String& section : FOptions->SectionNames()) {
    for (const TacOptionsKey& k : FOptions->FindSection(section)->Keys) {
      // Only keys whose First flag is set and whose value is not empty are read as picture
      // references.
      if (!k.First || k.Value.empty()) continue;
      if (section == GlobalInfo && k.Name == "MASTERBITMAP") continue;
      const TacRefForm form = ReferenceForm(k.Value);
      if (form == TacRefForm::rfNone) continue;
      const String key(k.Name), value(k.Value);
      TsMaskData md;
      md.ClassName = section;
      md.PropertyName = key;
      try {
        switch (form) {
          case TacRefForm::rfNone:
            break;
          case TacRefForm::rfFile: {
            TacFileRef ref;
            if (!ParseFileReference(value, ref)) break;
            // A border's corners are read from its pixels now; other PNG
            // pictures wait until first used.
            const bool waits = !ref.IsBmp && ref.ImgType != itisaBorder;
            TBitmap32 pic;
            if (waits) {
              // For a waiting PNG, md.Bmp gets the pending picture, whose width and height come
              // from the header.
              if (!LoadWaitingPng(ref.FileName, md.Bmp)) break;
            } else {
              if (!LoadPicture(ref.FileName, ref.IsBmp ? TacPicKind::pkBmp : TacPicKind::pkPng, false, pic,
                               shared(ref.FileName)) ||
                  pic.Width() <= 0)
                break;
              if (ref.IsBmp)
                MakeSkinBitmap32(pic);
              else
                PrepareSkinPng(pic, version);
            }
            const int w = waits ? md.Bmp.Width() : pic.Width(), h = waits ? md.Bmp.Height() : pic.Height();
            md.ImgType = ref.ImgType;
            md.ImageCount = ToInt16(ref.ImageCount);
            md.MaskType = ToInt16(ref.MaskType);
            md.R = Rect(0, 0, w, h);
            // With fewer than five words the margins are derived from the picture's size;
            // otherwise the four given widths are used, clamped to int16.
            if (ref.WordCount < 5) {
              DeriveThirdWidths(md, w, h);
            } else {
              md.WL = ToInt16(ref.WL);
              md.WT = ToInt16(ref.WT);
              md.WR = ToInt16(ref.WR);
              md.WB = ToInt16(ref.WB);
            }
            md.DrawMode = ToInt16(ref.DrawMode);
            if (!waits) md.Bmp = std::make_unique<TBitmap32>(std::move(pic));
            if (md.ImgType == itisaBorder) md.CornerType = DetectCornerType(md, *md.Bmp);
            AddMask(std::move(md));
            break;
          }
          case TacRefForm::rfGlyph:
            ParseGlyphReference(value, md);
            AddMask(std::move(md));
            break;
          case TacRefForm::rfBorder:
            ParseBorderReference(value, md);
            // For skins older than 7.4, bit 0 of DrawMode is recomputed: it is set only when the
            // centre left by the margins is exactly one pixel both ways. A 21 x 11 frame with WL =
            // WR = 10 and WT = WB = 5 sets it.
            if (version < 7.4 && md.MaskType > 0) {
              const bool single = MaskFrameWidth(md) - md.WL - md.WR == 1 && MaskFrameHeight(md) - md.WT - md.WB == 1;
              md.DrawMode = int16_t(single ? (md.DrawMode | 1) : (md.DrawMode & ~1));
            }
            // When all four margins are zero, BorderWidth is used on every side, or else thirds
            // derived from the rectangle.
            if (md.WL + md.WT + md.WR + md.WB == 0) {
              if (md.BorderWidth != 0)
                md.WL = md.WT = md.WR = md.WB = md.BorderWidth;
              else
                DeriveThirdWidths(md, md.R.Width(), md.R.Height());
            }
            // Border, sharp and override-sharp references cut from the master bitmap, so their
            // corners are detected on it.
            md.CornerType = DetectCornerType(md, MasterBitmap);
            AddMask(std::move(md));
            break;
          case TacRefForm::rfTexture:
            ParseTextureReference(value, md);
            AddMask(std::move(md));
            break;
          case TacRefForm::rfBmpName: {
            const String name = UpperCase(value);
            TBitmap32 pic;
            if (!LoadPicture(name, TacPicKind::pkBmp, false, pic, shared(name)) || pic.Width() <= 0) break;
            MakeSkinBitmap32(pic);
            md.ClassName = UpperCase(section);
            md.PropertyName = UpperCase(key);
            PlainBmpLayout(md, pic.Width(), pic.Height());
            md.Bmp = std::make_unique<TBitmap32>(std::move(pic));
            md.CornerType = DetectCornerType(md, *md.Bmp);
            AddMask(std::move(md));
            break;
          }
          case TacRefForm::rfSharp:
            md.ClassName = UpperCase(section);
            md.PropertyName = UpperCase(key);
            ParseSharpReference(value, md);
            if (md.BorderWidth != 0) {
              md.WL = md.WT = md.WR = md.WB = md.BorderWidth;
            } else {
              // Without a BorderWidth, a sharp reference's margins span the whole frame.
              md.WL = md.WR = ToInt16(MaskFrameWidth(md));
              md.WT = md.WB = ToInt16(MaskFrameHeight(md));
            }
            md.CornerType = DetectCornerType(md, MasterBitmap);
            AddMask(std::move(md));
            break;
        }
      } catch (const EConvertError& e) {
        throw EConvertError(Context(section, key) + e.Message());
      }
    }
  }

  // Override lines add masks after the file's own, so a lookup by name still finds the file's
  // record first.
  if (FCommonSections.Count() == 0) return;
  TacSkinOptions overrides(false);
  overrides.LoadFromStrings(FCommonSections);
  for (const String& section : overrides.SectionNames()) {
    if (section == GlobalInfo) continue;
    for (const String& key : overrides.KeyNames(section)) {
      const String value = overrides.ReadString(section, key, "-");
      TsMaskData md;
      md.ClassName = UpperCase(section);
      md.PropertyName = UpperCase(key);
      // Without a master bitmap, or without '#', the value is taken as a BMP name read from disk
      // only; a value of just "#" adds nothing.
      if (MasterBitmap.Empty() || value.find('#') == String::npos) {
        const String name = UpperCase(value);
        // Values that do not name a .BMP file are ignored.
        if (name.find(".BMP") == String::npos) continue;
        TBitmap32 pic;
        if (!LoadPicture(name, TacPicKind::pkBmp, true, pic, true) || pic.Width() < 1) continue;
        MakeSkinBitmap32(pic);
        PlainBmpLayout(md, pic.Width(), pic.Height());
        md.Bmp = std::make_unique<TBitmap32>(std::move(pic));
        md.CornerType = DetectCornerType(md, *md.Bmp);
        AddMask(std::move(md));
      } else if (value != "#") {
        try {
          ParseSharpReference(value, md);
        } catch (const EConvertError& e) {
          throw EConvertError(Context(section, key) + e.Message());
        }
        if (md.BorderWidth != 0)
          md.WL = md.WT = md.WR = md.WB = md.BorderWidth;
        else
          DeriveThirdWidths(md, md.R.Width(), md.R.Height());
        md.CornerType = DetectCornerType(md, MasterBitmap);
        AddMask(std::move(md));
      }
    }
  }
}

// Loads JPEG references. Pictures smaller than PatternMinPixels become single-frame texture masks
// appended to ma; larger ones become patterns.
void TacSkinModel::LoadAllPatterns() {
  pa.clear();
  auto addPattern = [&](TBitmap32&& pic, const String& section, const String& key) {
    // Patterns share the MaxSkinImages limit, counted separately from masks.
    if (int(pa.size()) >= MaxSkinImages) throw ESkinError(Format("The skin has more than %d patterns.", MaxSkinImages));
    TsPatternData pd;
    pd.Img = std::make_unique<TBitmap32>(std::move(pic));
    pd.ClassName = UpperCase(section);
    pd.PropertyName = UpperCase(key);
    pa.push_back(std::move(pd));
  };
  for (const String& section : FOptions->SectionNames()) {
    for (const TacOptionsKey& k : FOptions->FindSection(section)->Keys) {
      if (!k.First || !IsJpegReference(k.Value)) continue;
      const String key(k.Name);
      const String name = UpperCase(k.Value);
      TBitmap32 pic;
      if (!LoadPicture(name, TacPicKind::pkJpeg, false, pic) || pic.Width() <= 0) continue;
      // The area is computed in 64 bits so that wide pictures cannot overflow the product.
      if (int64_t(pic.Width()) * pic.Height() < PatternMinPixels) {
        MakeSkinBitmap32(pic);
        TsMaskData md;
        md.Bmp = std::make_unique<TBitmap32>(std::move(pic));
        md.PropertyName = UpperCase(key);
        md.ClassName = UpperCase(section);
        md.ImgType = itisaTexture;
        md.ImageCount = 1;
        AddMask(std::move(md));
      } else {
        addPattern(std::move(pic), section, key);
      }
    }
  }
  // Override JPEGs are read from disk only and always become patterns whatever their size; unlike
  // the mask pass, this one does not skip GLOBALINFO.
  if (FCommonSections.Count() == 0) return;
  TacSkinOptions overrides(false);
  overrides.LoadFromStrings(FCommonSections);
  for (const String& section : overrides.SectionNames()) {
    for (const String& key : overrides.KeyNames(section)) {
      const String name = UpperCase(overrides.ReadString(section, key, "-"));
      if (!IsJpegReference(name)) continue;
      TBitmap32 pic;
      if (!LoadPicture(name, TacPicKind::pkJpeg, true, pic) || pic.Width() <= 0) continue;
      addPattern(std::move(pic), section, key);
    }
  }
}

// ---- sections

void TacSkinModel::ReadGlobalValues() {
  const TacSkinOptions& o = *FOptions;
  TsSkinData& d = CommonSkinData;
  // strict rejects text that is not an integer, with the section and key in the message; num
  // accepts whatever ReadInteger returns. Both wrap through Low16.
  auto strict = [&](const char* key, const char* def) -> int16_t {
    const String text = o.ReadString(GlobalInfo, key, def);
    int v;
    if (!TryReadSkinInt(text, v)) throw EConvertError(Context(GlobalInfo, key) + "'" + text + "' is not a valid integer value");
    return Low16(v);
  };
  auto num = [&](const char* key, int def) { return Low16(o.ReadInteger(GlobalInfo, key, def)); };
  d.Version = o.ReadFloat(GlobalInfo, "VERSION", 0);
  d.Author = o.ReadString(GlobalInfo, "AUTHOR", "");
  d.Description = o.ReadString(GlobalInfo, "DESCRIPTION", "");
  d.Shadow1Color = TColor(o.ReadInteger(GlobalInfo, "SHADOW1COLOR", 0));
  d.Shadow1Offset = strict("SHADOW1OFFSET", "0");
  d.Shadow1Blur = strict("SHADOW1BLUR", "-1");
  d.Shadow1Transparency = strict("SHADOW1TRANSPARENCY", "0");
  d.ExBorderWidth = num("BORDERWIDTH", 4);
  d.ExTitleHeight = num("TITLEHEIGHT", 30);
  // A zero title height falls back to 30, and a zero MAXHEIGHT falls back to the title height.
  if (d.ExTitleHeight == 0) d.ExTitleHeight = 30;
  d.ExMaxHeight = num("MAXHEIGHT", 0);
  if (d.ExMaxHeight == 0) d.ExMaxHeight = d.ExTitleHeight;
  d.ExContentOffs = num("FORMOFFSET", SkinPlatform().SizeFrameWidth());
  d.ExCenterOffs = num("CENTEROFFSET", 0);
  d.ExDrawMode = num("BORDERMODE", 0);
  d.ExShadowOffs = num("ALIGNOFFSET", 0);
  // -1 means not given: with ALIGNOFFSET=3 and no ALIGNOFFSETR, the right offset becomes 3. An
  // explicit -1 falls back the same way.
  d.ExShadowOffsR = num("ALIGNOFFSETR", -1);
  if (d.ExShadowOffsR == -1) d.ExShadowOffsR = d.ExShadowOffs;
  d.ExShadowOffsT = num("ALIGNOFFSETT", -1);
  if (d.ExShadowOffsT == -1) d.ExShadowOffsT = d.ExShadowOffs;
  d.ExShadowOffsB = num("ALIGNOFFSETB", -1);
  if (d.ExShadowOffsB == -1) d.ExShadowOffsB = d.ExShadowOffs;
  d.FXColor = 0;
  d.BISpacing = num("BISPACE", 0);
  d.BIVAlign = num("BIVALIGN", 0);
  d.BIRightMargin = num("BIRIGHT", 0);
  d.BILeftMargin = num("BILEFT", 0);
  d.BITopMargin = num("BITOP", 0);
  d.BIKeepHUE = num("BIKEEPHUE", 0);
  d.BICloseGlow = strict("BICONCLOSEGLOW", "0");
  d.BICloseGlowMargin = strict("BICONCLOSEGLOWMARGIN", "0");
  d.BIMaxGlow = strict("BICONMAXGLOW", "0");
  d.BIMaxGlowMargin = strict("BICONMAXGLOWMARGIN", "0");
  d.BIMinGlow = strict("BICONMINGLOW", "0");
  d.BIMinGlowMargin = strict("BICONMINGLOWMARGIN", "0");
  d.UseAeroBluring = o.ReadInteger(GlobalInfo, "AEROBLUR", 0) != 0;
}

namespace {

void ParseGradient(const String& section, const String& key, const String& text, TsGradArray& pieces) {
  try {
    ParseGradientData(text, pieces);
  } catch (const EConvertError& e) {
    throw EConvertError(Context(section, key) + e.Message());
  }
}

// Copies the section's normal values into state 0; FillHotState does the same for state 1 from the
// Hot fields.
void FillNormalState(TsGeneralData& g) {
  TsGenState& p = g.Props[0];
  p.Color = g.Color;
  p.FontColor = g.FontColor;
  p.GradientPercent = g.GradientPercent;
  p.GradientData = g.GradientData;
  p.GradientArray = g.GradientArray;
  p.ImagePercent = g.ImagePercent;
  p.GlowColor = g.GlowColor;
  p.GlowSize = g.GlowSize;
  p.Transparency = g.Transparency;
}

void FillHotState(TsGeneralData& g) {
  TsGenState& p = g.Props[1];
  p.Color = g.HotColor;
  p.FontColor = g.HotFontColor;
  p.GradientPercent = g.HotGradientPercent;
  p.GradientData = g.HotGradientData;
  p.GradientArray = g.HotGradientArray;
  p.ImagePercent = g.HotImagePercent;
  p.GlowColor = g.HotGlowColor;
  p.GlowSize = g.HotGlowSize;
  p.Transparency = g.HotTransparency;
}

// Props from the section's values: hot ones only for two states or more.
void FillStates(TsGeneralData& g) {
  FillNormalState(g);
  // The texture index is saved and put back because the whole-struct copy in the one-state case
  // would otherwise overwrite state 1's texture.
  const int32_t texture = g.Props[1].TextureIndex;
  if (g.States < 2)
    g.Props[1] = g.Props[0];
  else
    FillHotState(g);
  g.Props[1].TextureIndex = texture;
}

}  // namespace

namespace {

// The keys a section is read for, numbered once for all sections.
enum TacSectionKey {
  skColor, skReservedBoolean, skGiveOwnFont, skGlow, skGlowMargin, skFontColor, skTcLeft, skTcTop, skTcRight,
  skTcBottom, skTransparency, skGradientPercent, skImagePercent, skGradientData, skFadingEnabled,
  skFadingIterations, skGCol, skGSize, skStates, skHotColor, skHotTransparency, skHotGradientPercent,
  skHotGradientData, skHotImagePercent, skHotFontColor, skHotTcLeft, skHotTcTop, skHotTcRight, skHotTcBottom,
  skHGCol, skHGSize, skCount
};
constexpr std::string_view SectionKeyNames[] = {
    "COLOR", "RESERVEDBOOLEAN", "GIVEOWNFONT", "GLOW", "GLOWMARGIN", "FONTCOLOR", "TCLEFT", "TCTOP", "TCRIGHT",
    "TCBOTTOM", "TRANSPARENCY", "GRADIENTPERCENT", "IMAGEPERCENT", "GRADIENTDATA", "FADINGENABLED",
    "FADINGITERATIONS", "GCOL", "GSIZE", "STATES", "HOTCOLOR", "HOTTRANSPARENCY", "HOTGRADIENTPERCENT",
    "HOTGRADIENTDATA", "HOTIMAGEPERCENT", "HOTFONTCOLOR", "HOTTCLEFT", "HOTTCTOP", "HOTTCRIGHT", "HOTTCBOTTOM",
    "HGCOL", "HGSIZE"};
static_assert(std::size(SectionKeyNames) == skCount);

const TacKeyIndex& SectionKeys() {
  static const TacKeyIndex keys{SectionKeyNames};
  return keys;
}

}  // namespace

void TacSkinModel::ReadSection(const String& name, TsGeneralData& g) {
  const TacSkinOptions& o = *FOptions;
  // Every key below walks the same parent chain: gather its values once.
  const TacChainValues values(o.InheritanceChain(name), SectionKeys());
  auto num = [&](TacSectionKey key, int def) { return values.ReadInteger(key, def); };
  auto color = [&](TacSectionKey key, int def) { return TColor(num(key, def)); };
  auto flag = [&](TacSectionKey key) { return values.ReadBool(key, "0"); };
  auto text = [&](TacSectionKey key, const char* def) { return values.ReadString(key, def); };
  g.ClassName = name;
  g.ParentClass = o.ReadString(name, "PARENTCLASS", "");
  g.Color = ColorToRGB(color(skColor, 0xFFFFFF));
  g.ReservedBoolean = flag(skReservedBoolean);
  g.GiveOwnFont = flag(skGiveOwnFont);
  g.GlowCount = num(skGlow, 0);
  g.GlowMargin = num(skGlowMargin, 0);
  g.ImgTL = g.ImgTR = g.ImgBL = g.ImgBR = -1;
  g.FontColor = {color(skFontColor, 0), color(skTcLeft, -1), color(skTcTop, -1), color(skTcRight, -1),
                 color(skTcBottom, -1)};
  g.Transparency = num(skTransparency, 0);
  g.GradientPercent = num(skGradientPercent, 0);
  g.ImagePercent = num(skImagePercent, 0);
  g.GradientData = text(skGradientData, " ");
  // Gradient text shorter than two characters counts as none and zeroes the percent; the default "
  // " has length one, so a section without GRADIENTDATA gets no gradient.
  if (g.GradientData.size() >= 2)
    ParseGradient(name, "GRADIENTDATA", g.GradientData, g.GradientArray);
  else
    g.GradientPercent = 0;
  g.ShowFocus = true;
  g.FadingEnabled = flag(skFadingEnabled);
  g.FadingIterations = num(skFadingIterations, 5);
  g.GlowColor = ColorToRGB(color(skGCol, 0xFFFFFF));
  g.GlowSize = uint8_t(num(skGSize, 0));
  g.States = num(skStates, 3);
  // Hot fields are read only for two states or more; otherwise they keep their initial values, and
  // FillStates copies the normal state into state 1.
  if (g.States >= 2) {
    g.HotColor = color(skHotColor, 0xFFFFFF);
    g.HotTransparency = num(skHotTransparency, 0);
    g.HotGradientPercent = num(skHotGradientPercent, 0);
    g.HotGradientData = text(skHotGradientData, "");
    if (g.HotGradientData.size() >= 2)
      ParseGradient(name, "HOTGRADIENTDATA", g.HotGradientData, g.HotGradientArray);
    else
      g.HotGradientPercent = 0;
    g.HotImagePercent = num(skHotImagePercent, 0);
    g.HotFontColor = {color(skHotFontColor, 0), color(skHotTcLeft, -1), color(skHotTcTop, -1),
                      color(skHotTcRight, -1), color(skHotTcBottom, -1)};
    g.HotGlowColor = ColorToRGB(color(skHGCol, 0xFFFFFF));
    g.HotGlowSize = uint8_t(num(skHGSize, 0));
  }
  FillStates(g);
}

namespace {

// Base record for an override section that has neither its own record nor a known parent; colours
// default to white and font colours to NoColor.
TsGeneralData OverrideDefaults() {
  TsGeneralData g;
  g.Color = 0xFFFFFF;
  g.FontColor = {NoColor, NoColor, NoColor, NoColor, NoColor};
  g.HotColor = 0xFFFFFF;
  g.HotFontColor = {NoColor, NoColor, NoColor, NoColor, NoColor};
  g.FadingIterations = -1;
  g.GlowColor = g.HotGlowColor = 0xFFFFFF;
  g.GradientData = g.HotGradientData = " ";
  return g;
}

}  // namespace

// Merges override sections into gd. A section with an exact-name record is edited in place; any
// other section becomes a new record copied from its parent (matched case-insensitively) or from
// OverrideDefaults. Only keys present in the overrides change a field.
void TacSkinModel::ApplyOverrides(const TacSkinOptions& ov) {
  // First record of each exact name and of each upper-cased name.
  std::unordered_map<String, size_t> byName, byUpper;
  for (size_t i = 0; i < gd.size(); ++i) {
    byName.emplace(gd[i].ClassName, i);
    byUpper.emplace(UpperCase(gd[i].ClassName), i);
  }
  for (const String& name : ov.SectionNames()) {
    auto own = byName.find(name);
    TsGeneralData rec;
    if (own != byName.end()) {
      rec = gd[own->second];
    } else {
      // The default "-1" stands for no parent, so such a section starts from OverrideDefaults
      // unless a record happens to be named "-1".
      const String parent = UpperCase(ov.ReadString(name, "PARENTCLASS", "-1"));
      auto p = byUpper.find(parent);
      rec = p != byUpper.end() ? gd[p->second] : OverrideDefaults();
      rec.ClassName = name;
      rec.ParentClass = parent;
    }
    auto boolKey = [&](const char* key, bool& field) {
      if (ov.ValueExists(name, key)) field = SkinBool(ov.ReadString(name, key, ""));
    };
    auto intKey = [&](const char* key, auto& field) {
      using T = std::remove_reference_t<decltype(field)>;
      // The current field value is passed as the default, so a key that cannot be read keeps what
      // the record had.
      if (ov.ValueExists(name, key)) field = T(ov.ReadInteger(name, key, int(field)));
    };
    auto gradKey = [&](const char* key, String& text, TsGradArray& pieces) {
      if (!ov.ValueExists(name, key)) return;
      text = ov.ReadString(name, key, "");
      if (text.size() >= 2)
        ParseGradient(name, key, text, pieces);
      else
        pieces.clear();
    };
    boolKey("RESERVEDBOOLEAN", rec.ReservedBoolean);
    boolKey("GIVEOWNFONT", rec.GiveOwnFont);
    intKey("COLOR", rec.Color);
    intKey("TRANSPARENCY", rec.Transparency);
    intKey("GRADIENTPERCENT", rec.GradientPercent);
    intKey("IMAGEPERCENT", rec.ImagePercent);
    intKey("FONTCOLOR", rec.FontColor.Color);
    intKey("TCLEFT", rec.FontColor.Left);
    intKey("TCTOP", rec.FontColor.Top);
    intKey("TCRIGHT", rec.FontColor.Right);
    intKey("TCBOTTOM", rec.FontColor.Bottom);
    intKey("HOTCOLOR", rec.HotColor);
    intKey("HOTTRANSPARENCY", rec.HotTransparency);
    intKey("HOTGRADIENTPERCENT", rec.HotGradientPercent);
    intKey("HOTIMAGEPERCENT", rec.HotImagePercent);
    intKey("HOTFONTCOLOR", rec.HotFontColor.Color);
    intKey("HOTTCLEFT", rec.HotFontColor.Left);
    intKey("HOTTCTOP", rec.HotFontColor.Top);
    intKey("HOTTCRIGHT", rec.HotFontColor.Right);
    intKey("HOTTCBOTTOM", rec.HotFontColor.Bottom);
    intKey("FADINGITERATIONS", rec.FadingIterations);
    intKey("GCOL", rec.GlowColor);
    intKey("GSIZE", rec.GlowSize);
    intKey("HGCOL", rec.HotGlowColor);
    intKey("HGSIZE", rec.HotGlowSize);
    intKey("GLOW", rec.GlowCount);
    intKey("GLOWMARGIN", rec.GlowMargin);
    boolKey("SHOWFOCUS", rec.ShowFocus);
    boolKey("FADINGENABLED", rec.FadingEnabled);
    gradKey("GRADIENTDATA", rec.GradientData, rec.GradientArray);
    gradKey("HOTGRADIENTDATA", rec.HotGradientData, rec.HotGradientArray);
    // STATES comes from the skin's own options with inheritance, not from the overrides, and
    // defaults to 3.
    rec.States = FOptions->ReadInheritedInteger(name, "STATES", 3);
    FillStates(rec);
    if (own != byName.end()) {
      gd[own->second] = std::move(rec);
    } else {
      if (int(gd.size()) >= MaxSkinSections)
        throw ESkinError(Format("The skin has more than %d sections.", MaxSkinSections));
      // A new record is registered in both maps, so a later override section can name it as its
      // parent.
      byName.emplace(rec.ClassName, gd.size());
      byUpper.emplace(UpperCase(rec.ClassName), gd.size());
      gd.push_back(std::move(rec));
    }
  }
}

// Builds the section records and everything derived from them. The order matters: masks are
// resolved after all records exist, the palette is read before AdjustColors shifts it, and
// pictures are adjusted last.
void TacSkinModel::LoadAllGeneralData() {
  if (!FOptions) return;
  ReadGlobalValues();
  CheckVersion();
  gd.clear();
  FLookupSections = SIZE_MAX;
  const std::vector<String>& names = FOptions->SectionNames();
  // The count is checked before resize, so an oversized skin never allocates its records.
  if (int64_t(names.size()) > MaxSkinSections)
    throw ESkinError(Format("The skin has more than %d sections.", MaxSkinSections));
  gd.resize(names.size());
  for (size_t i = 0; i < names.size(); ++i) ReadSection(names[i], gd[i]);
  if (FCommonSections.Count() > 0) {
    TacSkinOptions overrides(false);
    overrides.LoadFromStrings(FCommonSections);
    ApplyOverrides(overrides);
  }
  // The record array was replaced, so the section table must be rebuilt before the masks are
  // resolved.
  FLookupSections = SIZE_MAX;
  InitMaskIndexes();
  FillPalette();
  AdjustColors();
  AdjustImages();
}

void TacSkinModel::FillPalette() {
  const TacSkinOptions& o = *FOptions;
  TacPaletteArray& p = Palette;
  auto global = [&](const char* key, TColor def) { return TColor(o.ReadInteger(GlobalInfo, key, int(def))); };
  p[psGlobalColor] = global("COLOR", SysColor(scBtnFace));
  p[psGlobalFontColor] = global("FONTCOLOR", 0);
  p[psBottomOutline] = global("TCBOTTOM", 0xFF0000);
  p[psTopOutline] = global("TCTOP", 0x0000FF);
  const int edit = GetSkinIndex("EDIT");
  // The edit colours come from the EDIT section's normal state, falling back to system colours
  // when the section is missing.
  p[psEditFont] = edit >= 0 ? ColorToRGB(gd[edit].Props[0].FontColor.Color) : SysColor(scWindowText);
  p[psEditColor] = edit >= 0 ? ColorToRGB(gd[edit].Props[0].Color) : SysColor(scWindow);

  const int sel = GetSkinIndex("SELECTION");
  if (sel >= 0) {
    const TsGeneralData& s = gd[sel];
    const TsGenState& hot = s.States < 2 ? s.Props[0] : s.Props[1];
    p[psHighlight] = s.Props[0].Color;
    p[psHighlightFont] = s.Props[0].FontColor.Color;
    p[psHighlightFocused] = hot.Color;
    p[psHighlightFontFocused] = hot.FontColor.Color;
  } else {
    p[psHighlight] = p[psHighlightFont] = p[psHighlightFocused] = p[psHighlightFontFocused] = NoColor;
  }
  // When the selection leaves the highlight font unset or fuchsia, all four highlight slots come
  // from MENUITEM's hot colours, or from the system highlight colours when there is no MENUITEM.
  if (p[psHighlightFont] == NoColor || p[psHighlightFont] == clFuchsia) {
    const int item = GetSkinIndex("MENUITEM");
    if (item >= 0) {
      TColor font = gd[item].HotFontColor.Color;
      p[psHighlight] = p[psHighlightFocused] = gd[item].HotColor;
      font = font == NoColor || font == clFuchsia ? SysColor(scHighlightText) : ColorToRGB(font);
      p[psHighlightFont] = p[psHighlightFontFocused] = font;
    } else {
      p[psHighlightFont] = p[psHighlightFontFocused] = SysColor(scHighlightText);
      p[psHighlight] = p[psHighlightFocused] = SysColor(scHighlight);
    }
  }

  p[psEditInvertedBG] = global("EDITBG_INV", p[psEditFont]);
  p[psEditInvertedText] = global("EDITTEXT_INV", p[psEditColor]);
  p[psEditOddBG] = global("EDITBG_ODD", p[psEditColor]);
  {
    // 5 % of the edit text colour over 95 % of the edit colour.
    const TColor a = p[psEditFont], b = p[psEditColor];
    // Each channel is rounded to the nearest value: a red of 0 over 255 gives 0.05 x 0 + 0.95 x
    // 255 = 242.25, which becomes 242. The top byte of the edit text colour is kept.
    auto mix = [](int ca, int cb) { return uint8_t(std::clamp(int(std::nearbyint(0.05 * ca + 0.95 * cb)), 0, 255)); };
    const TColor even = (a & 0xFF000000) | RGBColor(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
                                                    mix(GetBValue(a), GetBValue(b)));
    p[psEditEvenBG] = global("EDITBG_EVEN", even);
  }
  p[psEditOkText] = global("EDITTEXT_OK", 0x008000);
  p[psEditWarnText] = global("EDITTEXT_WARN", 0x008484);
  // All three alert text slots read the same key, so when the key is set they are equal; the
  // different defaults apply only when it is absent.
  p[psEditAlertText1] = global("EDITTEXT_ALERT", 0x0000FF);
  p[psEditAlertText2] = global("EDITTEXT_ALERT", 0x8597D9);
  p[psEditAlertText3] = global("EDITTEXT_ALERT", 0x4AB28F);
  p[psEditOkBG] = global("EDITBG_OK", 0x6CC2A5);
  p[psEditWarnBG] = global("EDITBG_WARN", 0x40FFFF);
  p[psEditAlertBG1] = global("EDITBG_ALERT", 0x95A7E9);
  p[psEditAlertBG2] = global("EDITBG_ALERT", 0x8597D9);
  p[psEditAlertBG3] = global("EDITBG_ALERT", 0x4AB28F);
  p[psEditH1Text] = global("EDITTEXT_H1", 0);
  p[psEditH2Text] = global("EDITTEXT_H2", 0);
  p[psEditH3Text] = global("EDITTEXT_H3", 0);
  p[psBorderColor] = global("BORDERCOLOR", 0);
}

// Shifts hue and then saturation of every section colour, gradient piece, state colour, the shadow
// colour and selected palette slots; nothing happens when both settings are zero. NoColor entries
// are left alone.
void TacSkinModel::AdjustColors() {
  const int hue = FHueOffset, sat = NormalizeSaturation(FSaturation);
  if (hue == 0 && sat == 0) return;
  auto adjust = [&](TColor& c) {
    if (c == NoColor) return;
    if (hue != 0) c = ChangeHue(c, hue);
    if (sat != 0) c = ChangeSaturation(c, sat);
  };
  auto adjustFont = [&](TsFontColor& f) {
    adjust(f.Color);
    adjust(f.Left);
    adjust(f.Top);
    adjust(f.Right);
    adjust(f.Bottom);
  };
  for (TsGeneralData& g : gd) {
    adjust(g.Color);
    adjust(g.HotColor);
    adjust(g.GlowColor);
    adjust(g.HotGlowColor);
    adjustFont(g.FontColor);
    adjustFont(g.HotFontColor);
    for (TsGradPie& pie : g.GradientArray) {
      adjust(pie.Color1);
      adjust(pie.Color2);
    }
    for (TsGradPie& pie : g.HotGradientArray) {
      adjust(pie.Color1);
      adjust(pie.Color2);
    }
    for (TsGenState& s : g.Props) {
      adjust(s.Color);
      adjust(s.GlowColor);
      adjustFont(s.FontColor);
    }
    // The states show the section's arrays, adjusted once.
    g.Props[0].GradientArray = g.GradientArray;
    g.Props[1].GradientArray = g.States < 2 ? g.GradientArray : g.HotGradientArray;
  }
  adjust(CommonSkinData.Shadow1Color);
  // Only the listed palette slots are shifted; the rest keep the values read from the file.
  for (int slot : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 27}) adjust(Palette[size_t(slot)]);
}

namespace {

// Runs step on a record's picture: now when it is made, else when it is
// (pictures sharing a maker before share the new one: makers holds them).
using TacMakerMap = std::unordered_map<const TacSkinPicture::TMaker*, std::shared_ptr<const TacSkinPicture::TMaker>>;
// Applies step to a picture: at once if it is decoded, otherwise by wrapping its maker. Makers are
// keyed by the old maker's address, so pictures that shared a maker share the wrapped one, and the
// step still runs once per decode.
template <typename Step>
void AdjustPicture(TacSkinPicture& pic, TacMakerMap& makers, const Step& step) {
  if (!pic.Waiting()) {
    if (pic) step(*pic);
    return;
  }
  auto& maker = makers[pic.Maker().get()];
  if (!maker)
    maker = std::make_shared<const TacSkinPicture::TMaker>([inner = pic.Maker(), step] {
      TBitmap32 b = (*inner)();
      step(b);
      return b;
    });
  pic = TacSkinPicture::Pending(pic.Width(), pic.Height(), maker);
}

}  // namespace

// Applies the hue and saturation settings to the master bitmap and to every mask picture; each
// pass uses its own makers map, so a waiting picture ends up wrapped by hue and then by
// saturation.
void TacSkinModel::AdjustImages() {
  const int hue = FHueOffset, sat = NormalizeSaturation(FSaturation);
  if (hue != 0) {
    TacMakerMap makers;
    auto shift = [hue](TBitmap32& b) { ChangeBitmapHue(b, hue); };
    const int keep = CommonSkinData.BIKeepHUE;
    if (keep < 1) {
      ChangeBitmapHue(MasterBitmap, hue);
      for (TsMaskData& md : ma) AdjustPicture(md.Bmp, makers, shift);
    } else {
      // Caption-button images keep their hue.
      std::vector<String> kept = {"BICONCLOSE", "BICLOSEALONE", "SICONCLOSE"};
      // BIKEEPHUE 1 keeps all caption buttons; 2 or more keeps only the close images.
      if (keep == 1)
        kept.insert(kept.end(), {"BICONMAX", "BICONMIN", "BICONNORM", "BICONHELP", "SICONMAX", "SICONMIN", "SICONNORM"});
      auto isKept = [&](const TsMaskData& md) {
        if (md.ClassName != GlobalInfo) return false;
        for (const String& k : kept)
          if (md.PropertyName == k || (md.Bmp && md.PropertyName == k + "GLOW0")) return true;
        return false;
      };
      // Kept masks cut from the master are copied back unshifted from the original, so only their
      // rectangles keep the old hue.
      TBitmap32 shifted = MasterBitmap;
      ChangeBitmapHue(shifted, hue);
      for (const TsMaskData& md : ma)
        if (!md.Bmp && isKept(md)) shifted.CopyRect(md.R.Left, md.R.Top, MasterBitmap, md.R);
      MasterBitmap = std::move(shifted);
      for (TsMaskData& md : ma)
        if (!isKept(md)) AdjustPicture(md.Bmp, makers, shift);
    }
  }
  if (sat != 0) {
    TacMakerMap makers;
    ChangeBitmapSaturation(MasterBitmap, sat);
    // Saturation applies to every picture, the hue-kept ones included.
    for (TsMaskData& md : ma) AdjustPicture(md.Bmp, makers, [sat](TBitmap32& b) { ChangeBitmapSaturation(b, sat); });
  }
}

// ---- indexes

void TacSkinModel::InitMaskIndexes() {
  // Sets each section's border, corner and texture indexes; this must run after FillStates, which
  // carries the hot texture index but does not compute it.
  std::vector<const String*> chain;
  std::vector<const std::vector<int>*> buckets;
  for (int i = 0; i < int(gd.size()); ++i) {
    TsGeneralData& g = gd[size_t(i)];
    if (g.ClassName == GlobalInfo) continue;
    const String& name = g.ClassName;
    // Seven lookups walk the same parent chain: walk it once (the lookup
    // itself records the sections it visits) and scan their records.
    chain.clear();
    // The callback records each section visited and returns -1, so LookupWithParents walks the
    // whole chain.
    LookupWithParents(i, name, [&](const String& section) {
      chain.push_back(&section);
      return -1;
    });
    RebuildLookups();
    buckets.clear();
    for (const String* section : chain) {
      auto it = FMaskBuckets.find(*section);
      buckets.push_back(it == FMaskBuckets.end() ? nullptr : &it->second);
    }
    auto find = [&](const char* key, bool texturesOnly) {
      for (size_t k = 0; k < chain.size(); ++k) {
        if (!buckets[k]) continue;
        for (const int m : *buckets[k]) {
          const TsMaskData& md = ma[size_t(m)];
          // A bucket whose record has changed name falls back to the full lookup for this key.
          if (md.ClassName != *chain[k])  // tables out of date: the general way
            return texturesOnly ? GetTextureIndex(i, name, key) : GetMaskIndex(i, name, key);
          // Sections are searched in chain order and, within a section, in array order, matching
          // what GetMaskIndex and GetTextureIndex would return.
          if (md.PropertyName == key && (!texturesOnly || md.ImgType == itisaTexture)) return m;
        }
      }
      return -1;
    };
    g.BorderIndex = find("BORDERSMASK", false);
    g.ImgTL = find("IMGTOPLEFT", false);
    g.ImgTR = find("IMGTOPRIGHT", false);
    g.ImgBL = find("IMGBTMLEFT", false);
    g.ImgBR = find("IMGBTMRIGHT", false);
    g.TextureNormal = g.Props[0].TextureIndex = find("PATTERN", true);
    // A one-state section shows its normal texture in both states.
    g.Props[1].TextureIndex = g.States > 1 ? find("HOTPATTERN", true) : g.Props[0].TextureIndex;
  }
}

// Recomputes the indexes the painting code uses directly; missing sections and masks store -1. It
// finishes by resolving section masks and refreshing the shadows.
void TacSkinModel::InitConstantIndexes() {
  TConstantSkinData& c = ConstData;
  c = TConstantSkinData();
  auto sec = [&](const char* name) { return int16_t(GetSkinIndex(name)); };
  auto mask = [&](int16_t index, const char* section, const char* key) { return int16_t(GetMaskIndex(index, section, key)); };
  c.IndexGLobalInfo = sec("GLOBALINFO");
  const int16_t gi = c.IndexGLobalInfo;
  c.ExBorder = mask(gi, "GLOBALINFO", "EXBORDER");

  c.IndexTabTop = sec("TABTOP");
  c.IndexTabBottom = sec("TABBOTTOM");
  c.IndexTabLeft = sec("TABLEFT");
  c.IndexTabRight = sec("TABRIGHT");
  c.MaskTabTop = mask(c.IndexTabTop, "TABTOP", "BORDERSMASK");
  c.MaskTabBottom = mask(c.IndexTabBottom, "TABBOTTOM", "BORDERSMASK");
  c.MaskTabLeft = mask(c.IndexTabLeft, "TABLEFT", "BORDERSMASK");
  c.MaskTabRight = mask(c.IndexTabRight, "TABRIGHT", "BORDERSMASK");

  struct TScroll {
    const char* Name;
    int16_t *Index, *Mask, *BG, *BGHot, *Arrow;
  };
  // Each row names a section and the fields its index and masks go into, so all four scroll
  // buttons are filled by one loop.
  const TScroll scrolls[] = {
      {"SCROLLBTNTOP", &c.IndexScrollTop, &c.MaskScrollTop, &c.IndexBGScrollTop, &c.IndexBGHotScrollTop, &c.MaskArrowTop},
      {"SCROLLBTNBOTTOM", &c.IndexScrollBottom, &c.MaskScrollBottom, &c.IndexBGScrollBottom, &c.IndexBGHotScrollBottom,
       &c.MaskArrowBottom},
      {"SCROLLBTNLEFT", &c.IndexScrollLeft, &c.MaskScrollLeft, &c.IndexBGScrollLeft, &c.IndexBGHotScrollLeft, &c.MaskArrowLeft},
      {"SCROLLBTNRIGHT", &c.IndexScrollRight, &c.MaskScrollRight, &c.IndexBGScrollRight, &c.IndexBGHotScrollRight,
       &c.MaskArrowRight},
  };
  for (const TScroll& s : scrolls) {
    *s.Index = sec(s.Name);
    *s.Mask = mask(*s.Index, s.Name, "BORDERSMASK");
    *s.BG = mask(*s.Index, s.Name, "PATTERN");
    *s.BGHot = mask(*s.Index, s.Name, "HOTPATTERN");
    *s.Arrow = mask(*s.Index, s.Name, "GLYPHMASK");
  }

  c.MaskCloseBtn = mask(gi, "GLOBALINFO", "BICONCLOSE");
  c.MaskCloseAloneBtn = mask(gi, "GLOBALINFO", "BICLOSEALONE");
  c.MaskMaxBtn = mask(gi, "GLOBALINFO", "BICONMAX");
  c.MaskNormBtn = mask(gi, "GLOBALINFO", "BICONNORM");
  c.MaskMinBtn = mask(gi, "GLOBALINFO", "BICONMIN");
  c.MaskHelpBtn = mask(gi, "GLOBALINFO", "BICONHELP");
  c.MaskCloseSmall = mask(gi, "GLOBALINFO", "SICONCLOSE");
  c.MaskMaxSmall = mask(gi, "GLOBALINFO", "SICONMAX");
  c.MaskNormSmall = mask(gi, "GLOBALINFO", "SICONNORM");
  c.MaskMinSmall = mask(gi, "GLOBALINFO", "SICONMIN");
  c.MaskHelpSmall = mask(gi, "GLOBALINFO", "SICONHELP");

  c.IndexSliderVert = sec("SCROLLSLIDERV");
  c.IndexSliderHorz = sec("SCROLLSLIDERH");
  c.MaskSliderVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "BORDERSMASK");
  c.MaskSliderHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "BORDERSMASK");
  c.MaskSliderGlyphVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "GLYPHMASK");
  c.MaskSliderGlyphHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "GLYPHMASK");
  c.ScrollSliderBGHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "PATTERN");
  c.ScrollSliderBGHotHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "HOTPATTERN");
  c.ScrollSliderBGVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "PATTERN");
  c.ScrollSliderBGHotVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "HOTPATTERN");

  struct TBar {
    const char* Name;
    int16_t *Index, *Mask, *BG, *BGHot;
  };
  const TBar bars[] = {
      {"SCROLLBAR1H", &c.IndexScrollBar1H, &c.MaskScrollBar1H, &c.BGScrollBar1H, &c.BGHotScrollBar1H},
      {"SCROLLBAR1V", &c.IndexScrollBar1V, &c.MaskScrollBar1V, &c.BGScrollBar1V, &c.BGHotScrollBar1V},
      {"SCROLLBAR2H", &c.IndexScrollBar2H, &c.MaskScrollBar2H, &c.BGScrollBar2H, &c.BGHotScrollBar2H},
      {"SCROLLBAR2V", &c.IndexScrollBar2V, &c.MaskScrollBar2V, &c.BGScrollBar2V, &c.BGHotScrollBar2V},
  };
  for (const TBar& b : bars) {
    *b.Index = sec(b.Name);
    *b.Mask = mask(*b.Index, b.Name, "BORDERSMASK");
    *b.BG = mask(*b.Index, b.Name, "PATTERN");
    *b.BGHot = mask(*b.Index, b.Name, "HOTPATTERN");
  }

  c.CheckBoxChecked = mask(gi, "GLOBALINFO", "BOXCHECKED");
  c.CheckBoxUnChecked = mask(gi, "GLOBALINFO", "BOXUNCHECKED");
  c.CheckBoxGrayed = mask(gi, "GLOBALINFO", "BOXGRAYED");
  c.RadioButtonChecked = mask(gi, "GLOBALINFO", "RADIOCHECKED");
  c.RadioButtonUnChecked = mask(gi, "GLOBALINFO", "RADIOUNCHECKED");
  c.RadioButtonGrayed = mask(gi, "GLOBALINFO", "RADIOGRAYED");
  c.SmallCheckBoxChecked = mask(gi, "GLOBALINFO", "SMALLCHECKED");
  c.SmallCheckBoxUnChecked = mask(gi, "GLOBALINFO", "SMALLUNCHECKED");
  c.SmallCheckBoxGrayed = mask(gi, "GLOBALINFO", "SMALLGRAYED");

  c.ComboBtnIndex = GetSkinIndex("COMBOBTN");
  // The two-argument GetMaskIndex searches the named section only, without its parents.
  c.ComboBtnBorder = GetMaskIndex("COMBOBTN", "BORDERSMASK");
  c.ComboBtnBG = GetTextureIndex(c.ComboBtnIndex, "COMBOBTN", "PATTERN");
  c.ComboBtnBGHot = GetTextureIndex(c.ComboBtnIndex, "COMBOBTN", "HOTPATTERN");
  c.ComboGlyph = GetMaskIndex("COMBOBOX", "GLYPHMASK");
  c.GripRightBottom = GetMaskIndex(gi, "GLOBALINFO", "GRIPIMAGE");
  c.GripHorizontal = GetMaskIndex(gi, "GLOBALINFO", "GRIPHORZ");
  c.GripVertical = GetMaskIndex(gi, "GLOBALINFO", "GRIPVERT");
  c.IndexWebBtn = GetSkinIndex("WEBBUTTON");

  InitMaskIndexes();
  CheckShadows();
}

// Rebuilds the form shadow templates and margins from the EXBORDER mask, or from built-in shadows
// when there is none. With no sections, extended borders off or no layered windows, only the
// margins are zeroed.
void TacSkinModel::CheckShadows() {
  FScaled.clear();  // copies carry the shadows and indexes of their time
  if (gd.empty() || !FExtendedBorders || !SkinPlatform().LayeredWindows()) {
    FormShadowSize = TRect();
    return;
  }
  ShdaTemplate = TBitmap32();
  ShdiTemplate = TBitmap32();
  const int index = ConstData.ExBorder;
  if (!IsValidImgIndex(index)) {
    ShdaTemplate = BuiltInShadow(true);
    ShdiTemplate = BuiltInShadow(false);
    FormShadowSize = Rect(BuiltInShadowMargin, BuiltInShadowMargin, BuiltInShadowMargin, BuiltInShadowMargin);
    return;
  }
  const TsMaskData& md = ma[size_t(index)];
  const int offs = CommonSkinData.ExContentOffs;
  if (CommonSkinData.ExDrawMode != 0)
    FormShadowSize = Rect(offs, offs, offs, offs);
  else
    FormShadowSize = Rect(md.WL - offs, md.WT - offs, md.WR - offs, md.WB - offs);
  const TBitmap32& pic = md.Bmp ? *md.Bmp : MasterBitmap;
  // A frame reaching past its picture gives a template no larger than the
  // picture, its missing pixels transparent.
  const int fw = MaskFrameWidth(md), tw = std::min(fw, pic.Width()), th = std::min(MaskFrameHeight(md), pic.Height());
  if (tw > 0 && th > 0) {
    ShdiTemplate.SetSize(tw, th);
    ShdiTemplate.CopyRect(0, 0, pic, Rect(md.R.Left, md.R.Top, md.R.Left + tw, md.R.Top + th));
    if (md.ImageCount <= 1) {
      ShdaTemplate = ShdiTemplate;
    } else {
      ShdaTemplate.SetSize(tw, th);
      ShdaTemplate.CopyRect(0, 0, pic, Rect(md.R.Left + fw, md.R.Top, md.R.Left + fw + tw, md.R.Top + th));
    }
  }
  // For skins older than 7.6, white pixels in the templates are made transparent.
  if (CommonSkinData.Version < 7.6) {
    ClearWhiteTransparent(ShdaTemplate);
    ClearWhiteTransparent(ShdiTemplate);
  }
}

// ---- lookups

namespace {

// Joins section and key with the 0x1F byte, so "AB"+"C" and "A"+"BC" give different keys as long
// as no name contains that byte.
String LookupKey(const String& section, const String& key) {
  String k;
  k.reserve(section.size() + key.size() + 1);
  k += section;
  k += '\x1F';
  k += key;
  return k;
}

// The same key in a buffer reused across lookups (no allocation per call).
const String& LookupKey(String& buffer, const String& section, const String& key) {
  buffer.assign(section);
  buffer += '\x1F';
  buffer += key;
  return buffer;
}

}  // namespace

// Each table is rebuilt only when its array's length differs from the length it was built for. A
// same-length edit is caught by the callers, which compare names and then reset the counters.
void TacSkinModel::RebuildLookups() const {
  if (FLookupSections != gd.size()) {
    FSectionLookup.clear();
    // emplace keeps the first index when section names repeat, so the first record of a name wins.
    for (size_t i = 0; i < gd.size(); ++i) FSectionLookup.emplace(gd[i].ClassName, int(i));
    FLookupSections = gd.size();
  }
  if (FLookupMasks != ma.size()) {
    FMaskBuckets.clear();
    for (size_t i = 0; i < ma.size(); ++i) FMaskBuckets[ma[i].ClassName].push_back(int(i));
    FLookupMasks = ma.size();
  }
  if (FLookupPatterns != pa.size()) {
    FPatternLookup.clear();
    for (size_t i = 0; i < pa.size(); ++i) FPatternLookup.emplace(LookupKey(pa[i].ClassName, pa[i].PropertyName), int(i));
    FLookupPatterns = pa.size();
  }
}

int TacSkinModel::GetSkinIndex(const String& skinSection) const {
  if (skinSection.empty() || gd.empty()) return -1;
  RebuildLookups();
  auto it = FSectionLookup.find(skinSection);
  if (it == FSectionLookup.end()) return -1;
  if (gd[size_t(it->second)].ClassName != skinSection) {
    // The array was edited in place: start the tables afresh.
    FLookupSections = FLookupMasks = FLookupPatterns = SIZE_MAX;
    RebuildLookups();
    it = FSectionLookup.find(skinSection);
    return it == FSectionLookup.end() ? -1 : it->second;
  }
  return it->second;
}

int TacSkinModel::FindMask(const String& section, const String& mask, bool texturesOnly) const {
  RebuildLookups();
  // The section's records in array order: the first of that name wins.
  auto it = FMaskBuckets.find(section);
  if (it == FMaskBuckets.end()) return -1;
  for (const int i : it->second) {
    const TsMaskData& md = ma[size_t(i)];
    if (md.ClassName != section) {
      // The array was edited in place: start the tables afresh.
      FLookupSections = FLookupMasks = FLookupPatterns = SIZE_MAX;
      // After the reset, the tables are rebuilt from the current array, so the names match and the
      // recursion goes only one level.
      return FindMask(section, mask, texturesOnly);
    }
    if (md.PropertyName == mask && (!texturesOnly || md.ImgType == itisaTexture)) return i;
  }
  return -1;
}

int TacSkinModel::FindPattern(const String& section, const String& pattern) const {
  RebuildLookups();
  auto it = FPatternLookup.find(LookupKey(FKeyBuffer, section, pattern));
  if (it == FPatternLookup.end()) return -1;
  const TsPatternData& pd = pa[size_t(it->second)];
  if (pd.ClassName != section || pd.PropertyName != pattern) {
    FLookupSections = FLookupMasks = FLookupPatterns = SIZE_MAX;
    return FindPattern(section, pattern);
  }
  return it->second;
}

template <typename Find>
int TacSkinModel::LookupWithParents(int skinIndex, const String& skinSection, Find find) const {
  if (skinIndex < 0 || skinSection.empty()) return -1;
  const String* visited[MaxParentDepth];
  int depth = 0;
  const String* section = &skinSection;
  int index = skinIndex;
  for (;;) {
    const int found = find(*section);
    if (found >= 0) return found;
    if (index >= int(gd.size())) return -1;
    const String& parent = gd[size_t(index)].ParentClass;
    if (parent.empty() || parent == *section) return -1;
    const int parentIndex = GetSkinIndex(parent);
    if (parentIndex < 0) return -1;
    // Parent chains that loop or run too deep end without a result.
    visited[depth++] = section;
    // A chain A -> B -> A stops when A comes up again as a parent.
    if (depth >= MaxParentDepth ||
        std::find_if(visited, visited + depth, [&](const String* v) { return *v == parent; }) != visited + depth)
      return -1;
    section = &parent;
    index = parentIndex;
  }
}

int TacSkinModel::GetMaskIndex(int skinIndex, const String& skinSection, const String& mask) const {
  return LookupWithParents(skinIndex, skinSection, [&](const String& s) { return FindMask(s, mask, false); });
}

int TacSkinModel::GetMaskIndex(const String& skinSection, const String& mask) const {
  if (skinSection.empty()) return -1;
  return FindMask(skinSection, mask, false);
}

int TacSkinModel::GetTextureIndex(int skinIndex, const String& skinSection, const String& propName) const {
  // With no masks, no texture can exist, so the parent walk is skipped.
  if (ma.empty()) return -1;
  return LookupWithParents(skinIndex, skinSection, [&](const String& s) { return FindMask(s, propName, true); });
}

int TacSkinModel::GetPatternIndex(int skinIndex, const String& skinSection, const String& pattern) const {
  return LookupWithParents(skinIndex, skinSection, [&](const String& s) { return FindPattern(s, pattern); });
}

// An invalid index yields a shared empty bitmap; a mask without its own picture draws from the
// master bitmap.
const TBitmap32& TacSkinModel::MaskPicture(int maskIndex) const {
  static const TBitmap32 none;
  if (!IsValidImgIndex(maskIndex)) return none;
  const TsMaskData& md = ma[size_t(maskIndex)];
  return md.Bmp ? *md.Bmp : MasterBitmap;
}

int TacSkinModel::MaskWidthLeft(int maskIndex) {
  if (!IsValidImgIndex(maskIndex)) return 0;
  TsMaskData& md = ma[size_t(maskIndex)];
  // A count of 0 is written back as 1, so this record is treated as a single frame from then on.
  if (md.ImageCount == 0) md.ImageCount = 1;
  // The first positive value among WL and BorderWidth wins, with the full frame width as the last
  // resort; the other three sides work the same way.
  return md.WL > 0 ? md.WL : md.BorderWidth > 0 ? md.BorderWidth : MaskFrameWidth(md);
}

int TacSkinModel::MaskWidthTop(int maskIndex) const {
  if (!IsValidImgIndex(maskIndex)) return 0;
  const TsMaskData& md = ma[size_t(maskIndex)];
  return md.WT > 0 ? md.WT : md.BorderWidth > 0 ? md.BorderWidth : MaskFrameHeight(md);
}

int TacSkinModel::MaskWidthRight(int maskIndex) const {
  if (!IsValidImgIndex(maskIndex)) return 0;
  const TsMaskData& md = ma[size_t(maskIndex)];
  return md.WR > 0 ? md.WR : md.BorderWidth > 0 ? md.BorderWidth : MaskFrameWidth(md);
}

int TacSkinModel::MaskWidthBottom(int maskIndex) const {
  if (!IsValidImgIndex(maskIndex)) return 0;
  const TsMaskData& md = ma[size_t(maskIndex)];
  return md.WB > 0 ? md.WB : md.BorderWidth > 0 ? md.BorderWidth : MaskFrameHeight(md);
}

void TacSkinModel::GetSkinSections(TStrings& list) const {
  list.Clear();
  // An inactive skin reports no sections even when records are loaded.
  if (!CommonSkinData.Active) return;
  for (const TsGeneralData& g : gd) list.Add(g.ClassName);
}
