/*
 * Holds the skin manager's rules that need no window: resolving the skin folder, choosing between
 * a package file and an unpacked folder, listing skins, classifying skin versions and building the
 * message texts, the per-frame values of the skin-change fade, and reading the fixed-size preview
 * block. The functions keep no state of their own. LocateSkin asks about the file system only
 * through the callbacks it is given, while ListSkinNames reads the directory itself. The two name
 * tables share the same 22 indexes.
 */
#include "skin/sSkinManagerRules.h"

#include "skin/acSkinPack.h"
#include "QuarnelVersion.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

// ---- names and folders

String DropSkinExtension(const String& name) {
  // The size must exceed 4, so ".asz" alone stays as it is, while "Dark.ASZ" becomes "Dark".
  if (name.size() > 4 && SameText(std::string_view(name).substr(name.size() - 4), ".asz"))
    return name.substr(0, name.size() - 4);
  return name;
}

String FullSkinDirectory(const String& skinDirectory, const String& programFolder) {
  const String& a = programFolder;
  const String& s = skinDirectory;
  // Example: folder "C:\App\Bin\" with "..\Skins" drops the trailing separator, walks back to just
  // after "App\" and appends "Skins", giving "C:\App\Skins". A bare ".." gives "C:\App\".
  if (s.starts_with("..")) {
    // The program folder without its last folder, keeping the separator.
    size_t end = a.size();
    if (end > 0 && IsPathDelimiter(a[end - 1])) --end;
    while (end > 0 && !IsPathDelimiter(a[end - 1])) --end;
    return a.substr(0, end) + s.substr(std::min<size_t>(3, s.size()));
  }
  if (s.starts_with(".\\") || s.starts_with("./")) return a + s.substr(2);
  if (s == ".") return a;
  // With no drive colon and no double backslash, the name counts as relative and is appended to
  // the program folder. Anything else is returned unchanged.
  if (s.find(':') == String::npos && s.find("\\\\") == String::npos) return a + s;
  return s;
}

TacSkinLocation LocateSkin(const String& fullDir, const String& name, bool previewMode, const TacPathTest& fileExists,
                           const TacPathTest& dirExists) {
  TacSkinLocation location;
  const String dir = NormalizeSkinDir(fullDir);
  location.PackageFile = dir + name + ".asz";
  location.Packed = fileExists(location.PackageFile);
  // In preview mode, an unpacked folder of the same name takes precedence over the package file.
  if (previewMode && dirExists(dir + name)) location.Packed = false;
  return location;
}

String ListSkinNames(const String& fullDir, TacSkinTypes type, const std::vector<String>& internalNames, TStrings& list) {
  TStringList names;
  for (const String& n : internalNames) names.Add(n);
  const bool unpacked = type != TacSkinTypes::stPacked, packed = type != TacSkinTypes::stUnpacked;
  const String dir = NormalizeSkinDir(fullDir);
  std::error_code ec;
  const std::filesystem::path native(NativeSkinPath(dir));
  // An empty or missing folder lists only the internal names. An iteration error ends the loop and
  // keeps the names found so far.
  if (!fullDir.empty() && std::filesystem::is_directory(native, ec)) {
    for (std::filesystem::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
      const String entry = it->path().filename().string();
      if (entry.empty() || entry[0] == '.') continue;
      std::error_code typeError;
      if (it->is_directory(typeError)) {
        if (unpacked && FileExists(NativeSkinPath(dir + entry + "\\Options.dat"))) names.Add(entry);
      } else if (packed && ExtractFileExt(entry) == ".asz") {
        // The extension test is case-sensitive. The name is cut at its first dot, so "Dark.v2.asz"
        // is listed as "Dark".
        names.Add(entry.substr(0, entry.find('.')));
      }
    }
  }
  // This is taken before sorting, so it is the first internal name when there is one, otherwise
  // the first entry in directory order.
  String first = names.Count() > 0 ? names[0] : String();
  names.Sort();
  list.Clear();
  list.AddStrings(names);
  return first;
}

// ---- class-name lists

const char* const acThirdPartyNames[acThirdPartyCount] = {
    "ThirdEdits",       "ThirdButtons",      "ThirdBitBtns",     "ThirdCheckBoxes",    "ThirdComboBoxes",
    "ThirdGrids",       "ThirdGroupBoxes",   "ThirdListViews",   "ThirdPanels",        "ThirdTreeViews",
    "ThirdWWEdits",     "ThirdGridEh",       "ThirdVirtualTrees", "ThirdPageControl",  "ThirdTabControl",
    "ThirdToolBar",     "ThirdStatusBar",    "ThirdSpeedButton", "ThirdScrollControl", "ThirdUpDown",
    "ThirdScrollBar",   "ThirdStaticText"};
const char* const acThirdKinds[acThirdPartyCount] = {
    "Edit",     "Button",     "BitBtn",      "CheckBox",    "ComboBox",  "Grid",          "GroupBox", "ListView",
    "Panel",    "TreeView",   "wwEdit",      "GridEh",      "VirtualTree", "PageControl", "TabControl", "ToolBar",
    "StatusBar", "SpeedButton", "ScrollControl", "UpDownBtn", "ScrollBar", "StaticText"};

// Index 1 is ThirdButtons.
String ThirdPartyDefault(int index) { return index == 1 ? "TButton" : " "; }

void SplitThirdList(const String& text, TStrings& list) { list.SetText(text); }

// ---- command line

bool IsPreviewSwitch(const std::vector<String>& params) { return !params.empty() && params[0] == "/acpreview"; }

bool HasSwitch(const std::vector<String>& params, const String& sw) {
  // Only the parameter is lower-cased, so sw must already be in lower case.
  return std::any_of(params.begin(), params.end(), [&](const String& p) { return LowerCase(p) == sw; });
}

// ---- version check

TacVersionCheck ClassifySkinVersion(double version) {
  // The bounds are 8.99 (still supported) and 7.0 (supported). 9.0 is too new and 6.99 is too old.
  if (version > 8.99) return TacVersionCheck::vcTooNew;
  if (version < 7.0) return TacVersionCheck::vcTooOld;
  return TacVersionCheck::vcSupported;
}

String SkinTooNewText() {
  return "This skin version is not completely supported by the skinning components in use.\n"
         "Please update the components to use this skin.";
}

String SkinTooOldText(const String& skinName) {
  return "The skin \"" + skinName + "\" is of an old version.\n"
         "Please update the skin or contact the makers of the skinning components for an upgrade.\n"
         "This notice is shown at design time only.";
}

String SkinEngineInfoText() {
  return String("Quarnel " QN_VERSION "\nSkin components, version ") + SkinEngineVersion;
}

String SkinLoadErrorText(const String& name, const String& source, const String& error, const String& keptSkin,
                         bool keptBuiltIn) {
  String text = "The skin \"" + name + "\" could not be loaded" + (source.empty() ? String() : " from " + source) + ":\n";
  text += error.empty() ? String("Unknown error.") : error;
  if (keptSkin.empty()) return text + "\nNo skin is used now.";
  return text + (keptBuiltIn ? "\nThe built-in skin \"" : "\nThe previous skin \"") + keptSkin + "\" stays.";
}

String SkinInfoText(bool active, double version) {
  if (!active) return "N/A";
  String s = Format("%.15g", version);
  // Any comma the formatting yields becomes a dot, so 8.46 always reads "8.46".
  std::replace(s.begin(), s.end(), ',', '.');
  return s;
}

// ---- the skin-change fade

int FadeSteps(int timeMs) { return timeMs > 0 ? timeMs / 12 : 0; }

// Example: k=3, n=4, B=170 gives num=510, q=127, r=2. Since 2r equals n and q is odd, the result
// is 128. At k=5, q=212 is clamped to 170.
uint8_t FadeOpacity(int k, int n, uint8_t blend) {
  if (n <= 0) return blend;
  // k * B / n rounded half to even, in integers.
  const int64_t num = int64_t(k) * blend, q = num / n, r = num % n;
  int64_t v = q;
  if (2 * r > n || (2 * r == n && (q & 1))) ++v;
  return uint8_t(std::min<int64_t>(blend, v));
}

TRect FadeAeroRect(int k, int n, int width, int height) {
  if (n <= 0 || k > n) return Rect(0, 0, width, height);
  // At k=1 the inset is width*n/(8n), an eighth (800 gives 100). At k=n it is only width/(8n).
  // Only k>n returns the whole picture.
  const int64_t left = int64_t(width) * (n + 1 - k) / (8 * int64_t(n));
  const int64_t top = int64_t(height) * (n + 1 - k) / (8 * int64_t(n));
  return Rect(int(left), int(top), int(width - left), int(height - top));
}

int FadeOldWeight(int k, int n) {
  if (n <= 0) return 0;
  // Example: n=4 gives a step of 63, so k=1 is 255 and k=5 is 3. When n exceeds 255 the step is 0
  // and the weight stays 255.
  return std::max(0, 255 - (k - 1) * (255 / n));
}

uint8_t FadeCoverOpacity(uint8_t blend, uint8_t opacity) {
  // Example: B=170 and opacity 128 give 126. Once the opacity reaches B, the result is 0.
  return uint8_t(std::clamp(3 * (int(blend) - int(opacity)), 0, 255));
}

// ---- the preview protocol

namespace {

// A single-byte field up to its first zero or its end; bytes above 127 are
// taken as Latin-1 so that names and paths come out as valid UTF-8.
String BoundedText(const uint8_t* p, size_t size, bool asUtf8) {
  // The field ends at its first zero byte, or at its full size when there is none.
  const size_t len = std::find(p, p + size, uint8_t(0)) - p;
  if (!asUtf8) return String(reinterpret_cast<const char*>(p), len);
  String s;
  s.reserve(len);
  for (size_t i = 0; i < len; ++i) {
    if (p[i] < 0x80) {
      s += char(p[i]);
    } else {
      // Each byte from 0x80 up becomes two UTF-8 bytes, for example 0xE9 becomes 0xC3 0xA9.
      s += char(0xC0 | (p[i] >> 6));
      s += char(0x80 | (p[i] & 0x3F));
    }
  }
  return s;
}

}  // namespace

bool ParsePreviewBlock(const void* data, size_t size, TacPreviewData& out) {
  // Any size other than the exact block size is refused, including a null pointer with size 0.
  if (data == nullptr || size != acPreviewBlockSize) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  // The marker is read little-endian from the first four bytes, whatever the host byte order.
  const uint32_t marker = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  if (marker != acPreviewMarker) return false;
  out.SkinName = BoundedText(p + acPreviewNameOffset, acPreviewNameSize, true);
  out.SkinDirectory = BoundedText(p + acPreviewDirOffset, acPreviewDirSize, true);
  out.Options = BoundedText(p + acPreviewOptionsOffset, acPreviewOptionsSize, false);
  return true;
}

// ---- the tool window's [SKIN] settings

String SkinSettingOrDefault(const String& stored, const String& formValue) {
  // Whitespace-only counts as blank. A non-blank stored value is returned as stored, not trimmed.
  return Trim(stored).empty() ? formValue : stored;
}
