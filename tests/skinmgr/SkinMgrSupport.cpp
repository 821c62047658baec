/*
 * Supports the skin manager's tests with a form that logs the skin commands and redraw switches
 * its window receives, a skin-aware subclass that stays registered as a skinned form while it
 * exists, and file helpers that build temporary skin folders and stored skins.
 * TCountingForm::WndProc appends each recorded message to FSeen before passing it on; Count and
 * Order read that log back, and Clear empties it between the steps of a test. TSkinnedForm answers
 * the skin-awareness and manager queries itself, so those two never reach the log. CopyPackage,
 * UnpackPackage and AddPackageAsInternalSkin all start from the one package that PackagePath
 * names.
 */
#include "tests/skinmgr/SkinMgrSupport.h"

#include "skin/acSkinPack.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TCountingForm::TCountingForm(TComponent* owner) : TForm(owner) {
  // Each close request is counted and refused, so a test can see that a close was asked for while
  // the form stays alive.
  OnCloseQuery = [this](TObject*, bool& canClose) {
    ++CloseQueries;
    canClose = false;
  };
}

void TCountingForm::WndProc(TMessage& message) {
  // LParam is logged with the code so that Count can tell apart the same command sent by different
  // managers or with a null LParam.
  if (message.Msg == SM_SKINCMD) FSeen.emplace_back(SkinCommandCode(message), message.LParam);
  // Redraw switches share the log: redraw off is logged as 1000 and redraw on as 1001.
  if (message.Msg == WM_SETREDRAW) FSeen.emplace_back(RedrawCode + int(message.WParam), 0);
  TForm::WndProc(message);
}

TSkinnedForm::TSkinnedForm(TComponent* owner, TsSkinManager* manager) : TCountingForm(owner), Manager(manager) {
  // Registered for the form's whole life; the destructor takes it out of the list again.
  RegisterSkinnedForm(this);
}

TSkinnedForm::~TSkinnedForm() { UnregisterSkinnedForm(this); }

void TSkinnedForm::WndProc(TMessage& m) {
  if (m.Msg == SM_SKINCMD && SkinCommandCode(m) == SKC_ISSKINNED) {
    m.Result = 1;
    return;
  }
  if (m.Msg == SM_SKINCMD && SkinCommandCode(m) == SKC_GETMANAGER) {
    // Only a command that IsTrustedSkinCommand accepts gets the manager pointer back; any other
    // sender gets 0.
    m.Result = IsTrustedSkinCommand(m) ? LRESULT(Manager) : 0;
    return;
  }
  TCountingForm::WndProc(m);
}

int TCountingForm::Count(int code, const void* lParam) const {
  // Counts exact (code, LParam) pairs, so Count(SKC_REFRESH, m) ignores the same code sent with
  // another manager or with nullptr.
  return int(std::count(FSeen.begin(), FSeen.end(), std::make_pair(code, LPARAM(lParam))));
}

// Keeps arrival order and drops SKC_ISSKINNED entries, but leaves the redraw codes in, so the
// tests can check where a freeze falls.
std::vector<int> TCountingForm::Order() const {
  std::vector<int> codes;
  for (auto& s : FSeen)
    if (s.first != SKC_ISSKINNED) codes.push_back(s.first);
  return codes;
}

fs::path MakeTempDir(const char* tag) {
  static int serial = 0;
  // The process id and a per-process counter keep the names apart, for example qn_mgr_1234_3 for
  // the third call.
  fs::path dir = fs::temp_directory_path() / ("qn_" + String(tag) + "_" + std::to_string(GetCurrentProcessId()) + "_" +
                                              std::to_string(++serial));
  // Anything left over under the same name is removed first, so the folder that is returned is
  // always empty.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

fs::path PackagePath() { return fs::path(QN_SOURCE_DIR) / "skins" / "AlterMetro.asz"; }

void CopyPackage(const fs::path& to) { fs::copy_file(PackagePath(), to, fs::copy_options::overwrite_existing); }

String ReadFile(const fs::path& path) {
  // Binary mode keeps the bytes as stored; a file that cannot be opened yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const String& bytes) {
  // Truncation replaces the whole of any existing file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

void UnpackPackage(const fs::path& folder, const String& from, const String& to) {
  fs::create_directories(folder);
  std::unique_ptr<TacSkinConvertor> convertor;
  UnpackSkinFile(PackagePath().string(), convertor, true);
  // Only the first ImageCount entries are written, and never more than Files holds.
  for (int i = 0; i < convertor->ImageCount && i < int(convertor->Files.size()); ++i) {
    TMemoryStream& s = *convertor->Files[size_t(i)].FileStream;
    WriteFile(folder / convertor->Files[size_t(i)].FileName, String(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size())));
  }
  String options(reinterpret_cast<const char*>(convertor->Options->Memory()), size_t(convertor->Options->Size()));
  if (!from.empty()) {
    // Only the first occurrence is replaced; if `from` is absent the options are written
    // unchanged.
    const size_t at = options.find(from);
    if (at != String::npos) options.replace(at, from.size(), to);
  }
  WriteFile(folder / "Options.dat", options);
}

void AddPackageAsInternalSkin(TsSkinManager& manager, const String& name) {
  TsStoredSkin* skin = manager.InternalSkins().Add();
  skin->SetName(name);
  skin->PackedData().LoadFromFile(PackagePath().string());
}

String PreviewBlock(const String& name, const String& dir, const String& options) {
  // The block starts zero-filled, so every field that is shorter than its slot stays zero-padded.
  String b(acPreviewBlockSize, '\0');
  // The marker is stored low byte first in the first four bytes.
  for (int i = 0; i < 4; ++i) b[size_t(i)] = char(acPreviewMarker >> (8 * i));
  // Both the count replaced and the inserted text are capped at the field size, so the block keeps
  // its length of acPreviewBlockSize.
  b.replace(acPreviewNameOffset, std::min(name.size(), acPreviewNameSize), name.substr(0, acPreviewNameSize));
  b.replace(acPreviewDirOffset, std::min(dir.size(), acPreviewDirSize), dir.substr(0, acPreviewDirSize));
  b.replace(acPreviewOptionsOffset, std::min(options.size(), acPreviewOptionsSize), options.substr(0, acPreviewOptionsSize));
  return b;
}

TsSkinManager* NewBuiltInSkinManager() {
  // The caller owns the returned manager and must delete it.
  auto* manager = new TsSkinManager(nullptr);
  AddPackageAsInternalSkin(*manager, "AlterMetro (internal)");
  manager->SetSkinName("AlterMetro (internal)");
  manager->SetActive(true);
  return manager;
}
