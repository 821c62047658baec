// The skin manager in-process: loading by name, announcing, failed loads,
// listing, the default manager's life cycle and the preview answers.
#include "skin/sSkinManager.h"

#include "framework/WinUtils.h"
#include "skin/acSkinColors.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary folder and a counting form with a live window that receives
// the announcements. Message boxes are captured into Boxes instead of being shown.
class SkinManager : public testing::Test {
protected:
  void SetUp() override {
    // Engine parameters and PreviewMode outlive a single test, so they are reset before each one.
    SetSkinEngineParams({});
    TsSkinManager::PreviewMode = false;
    Boxes.clear();
    FSavedBox = acHooks.ShowMessage;
    // The lambda captures nothing so that it fits the hook's function type; that is why Boxes is
    // static.
    acHooks.ShowMessage = [](const String& text, const String&, UINT) {
      Boxes.push_back(text);
      return IDOK;
    };
    Dir = MakeTempDir("mgr");
    Receiver = new TCountingForm(Application);
    // Creating the handle now gives the announcements a window to reach.
    Receiver->Handle();
  }
  void TearDown() override {
    // The manager goes first, while the receiver's window still exists to get its removal
    // broadcast.
    delete Manager;
    Manager = nullptr;
    delete Receiver;
    acHooks.ShowMessage = FSavedBox;
    TsSkinManager::PreviewMode = false;
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  // A manager holding the built-in skin, pointed at the test's folder.
  TsSkinManager* NewManager() {
    // The first manager alive becomes the default one. It is kept in Manager so that TearDown
    // deletes it.
    Manager = new TsSkinManager(nullptr);
    AddPackageAsInternalSkin(*Manager, "AlterMetro (internal)");
    Manager->SetSkinDirectory(Dir.string());
    return Manager;
  }

  static inline std::vector<String> Boxes;
  fs::path Dir;
  TsSkinManager* Manager = nullptr;
  TCountingForm* Receiver = nullptr;

private:
  TacMessageBoxFunc FSavedBox = nullptr;
};

}  // namespace

TEST_F(SkinManager, DefaultsOfANewManager) {
  TsSkinManager* m = NewManager();
  EXPECT_EQ(DefaultManager, m);
  EXPECT_TRUE(m->IsDefault());
  EXPECT_TRUE(m->Active());
  EXPECT_EQ(m->Version(), "8.46");
  // No skin is loaded yet, so the version reads N/A even though the manager is active.
  EXPECT_EQ(m->SkinInfo(), "N/A");
  EXPECT_EQ(m->ScrollsOptions.ScrollSize(), -1);
  EXPECT_EQ(m->AnimEffects.SkinChanging.Time, 100);
  EXPECT_EQ(m->AnimEffects.SkinChanging.Mode, TacAnimType::atFading);
  EXPECT_EQ(m->AnimEffects.Minimizing.Time, 200);
  EXPECT_EQ(m->AnimEffects.BlendOnMoving.BlendValue, 170);
  EXPECT_FALSE(m->AnimEffects.BlendOnMoving.Active);
  EXPECT_EQ(m->MenuSupport.ExtraLineWidth, 32);
  EXPECT_EQ(m->SkinningRules(), (TacSkinningRules{srStdForms, srStdDialogs, srThirdParty}));
  ASSERT_EQ(m->ThirdLists[1].Count(), 1);
  EXPECT_EQ(m->ThirdLists[1][0], "TButton");
  EXPECT_EQ(m->ThirdParty.Get(0), " ");
}

TEST_F(SkinManager, InternalSkinLoadsAndAnnounces) {
  TsSkinManager* m = NewManager();
  m->SetSkinName("AlterMetro (internal)");
  EXPECT_EQ(m->SkinInfo(), "8.12");
  EXPECT_FALSE(m->gd.empty());
  EXPECT_EQ(Receiver->Count(SKC_SKINLOADED, m), 1);
  EXPECT_EQ(Receiver->Count(SKC_REFRESH, m), 1);
  // Order drops the skin-awareness probes, so only the three announcements remain, in this order.
  EXPECT_EQ(Receiver->Order(), (std::vector<int>{SKC_SKINLOADED, SKC_STOPANIMATION, SKC_REFRESH}));
  EXPECT_TRUE(m->GlobalHookInstalled);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(SkinManager, NameEndingInAszLosesItAndLoadsThePackage) {
  CopyPackage(Dir / "Metro.asz");
  TsSkinManager* m = NewManager();
  // The extension is cut whatever its case, which leaves Metro; that name is then found as
  // Metro.asz in the folder.
  for (const char* name : {"Metro.asz", "Metro.ASZ", "Metro.aSz"}) {
    m->SetSkinName(name);
    EXPECT_EQ(m->SkinName(), "Metro") << name;
    EXPECT_TRUE(m->SkinIsPacked);
  }
  m->SetSkinName(".asz");  // four characters: kept, matches nothing, first internal skin
  EXPECT_EQ(m->SkinName(), "AlterMetro (internal)");
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(SkinManager, UnknownNameSwitchesToTheFirstInternalSkin) {
  TsSkinManager* m = NewManager();
  m->SetSkinName("No such skin");
  EXPECT_EQ(m->SkinName(), "AlterMetro (internal)");
  EXPECT_EQ(m->SkinInfo(), "8.12");
  EXPECT_TRUE(m->Active());
}

// With nothing to fall back on, the manager turns inactive and announces one removal.
TEST_F(SkinManager, NoInternalSkinsAndNoMatchMakesTheManagerInactive) {
  Manager = new TsSkinManager(nullptr);
  Manager->SetSkinDirectory(Dir.string());
  Manager->SetSkinName("Nothing");
  EXPECT_FALSE(Manager->Active());
  EXPECT_EQ(Manager->SkinInfo(), "N/A");
  EXPECT_EQ(Receiver->Count(SKC_SKINREMOVED, Manager), 1);
}

TEST_F(SkinManager, FailedLoadsKeepThePreviousSkinAndName) {
  CopyPackage(Dir / "Good.asz");
  String bytes = ReadFile(PackagePath());
  // A third of the real package: a file that starts correctly but breaks off.
  WriteFile(Dir / "Truncated.asz", bytes.substr(0, bytes.size() / 3));
  WriteFile(Dir / "Garbage.asz", "ASzf not a package at all");
  // Appending a letter to a number makes parsing of that value fail.
  UnpackPackage(Dir / "BadNumber", "SHADOW1OFFSET=1", "SHADOW1OFFSET=1x");
  TsSkinManager* m = NewManager();
  // A stored skin with a name but no data.
  TsStoredSkin* empty = m->InternalSkins().Add();
  empty->SetName("Empty");
  m->SetSkinName("Good");
  ASSERT_EQ(m->SkinName(), "Good");
  const size_t sections = m->gd.size(), masks = m->ma.size();
  const int loaded = Receiver->Count(SKC_SKINLOADED, m);
  // Each bad load must show exactly one box and leave the name, version, section and mask counts,
  // packing and active state just as Good left them, with the loading flag cleared.
  for (const char* bad : {"Truncated", "Garbage", "BadNumber", "Empty"}) {
    Boxes.clear();
    m->SetSkinName(bad);
    EXPECT_EQ(Boxes.size(), 1u) << bad;
    EXPECT_EQ(m->SkinName(), "Good") << bad;
    EXPECT_EQ(m->SkinInfo(), "8.12") << bad;
    EXPECT_EQ(m->gd.size(), sections) << bad;
    EXPECT_EQ(m->ma.size(), masks) << bad;
    EXPECT_TRUE(m->SkinIsPacked) << bad;
    EXPECT_TRUE(m->CommonSkinData.Active) << bad;
    EXPECT_FALSE(TsSkinManager::SkinLoading);
  }
  // A good load still works and announces after all the failures.
  m->SetSkinName("AlterMetro (internal)");
  EXPECT_EQ(m->SkinName(), "AlterMetro (internal)");
  EXPECT_GT(Receiver->Count(SKC_SKINLOADED, m), loaded);
}

// The error names the skin, the file or folder it was read from and the
// skin that stays: the built-in one, or the one chosen before.
TEST_F(SkinManager, ALoadErrorNamesTheFileAndTheSkinThatStays) {
  CopyPackage(Dir / "Good.asz");
  WriteFile(Dir / "Junk.asz", "this is no skin");
  TsSkinManager* m = NewManager();
  // The file name is appended straight after dir, so the normalised folder carries its trailing
  // separator.
  const String dir = NormalizeSkinDir(Dir.string());
  // Run once after the built-in skin and once after Good, so that both endings of the message are
  // checked.
  for (const char* before : {"AlterMetro (internal)", "Good"}) {
    m->SetSkinName(before);
    Boxes.clear();
    m->SetSkinName("Junk");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "The skin \"Junk\" could not be loaded from " + dir + "Junk.asz:\n" + SNotPackedSkin +
                            (before == String("Good") ? "\nThe previous skin \"Good\" stays."
                                                      : "\nThe built-in skin \"AlterMetro (internal)\" stays."));
    EXPECT_EQ(m->SkinName(), before);
  }
}

// A folder skin whose options broke off or lack a part the windows are
// painted from is refused whole; the skin before stays, model and all.
TEST_F(SkinManager, AnIncompleteFolderSkinIsRefusedWhole) {
  UnpackPackage(Dir / "Cut");
  const String options = ReadFile(Dir / "Cut" / "Options.dat");
  // Keeps the text up to "[FO" of [FORMTITLE], so the options stop in the middle of a header.
  WriteFile(Dir / "Cut" / "Options.dat", options.substr(0, options.find("[FORMTITLE]") + 3));
  // Renaming the first header hides [BUTTON] while keeping its data.
  UnpackPackage(Dir / "NoButton", "[BUTTON]", "[BUTTONS]");
  UnpackPackage(Dir / "NoClose", "BICONCLOSE=", "BICONCLOSED=");
  struct Case {
    const char* Skin;
    const char* Missing;
  };
  const Case cases[] = {
      {"Cut", "the section [FORM] that windows are painted from"},
      {"NoButton", "the section [BUTTON] that buttons are painted from"},
      {"NoClose", "the image BICONCLOSE in [GLOBALINFO] that the close button is drawn from"},
  };
  TsSkinManager* m = NewManager();
  m->SetSkinName("AlterMetro (internal)");
  const size_t sections = m->gd.size(), masks = m->ma.size();
  const String dir = NormalizeSkinDir(Dir.string());
  for (const Case& c : cases) {
    Boxes.clear();
    m->SetSkinName(c.Skin);
    ASSERT_EQ(Boxes.size(), 1u) << c.Skin;
    // A folder skin is reported with a separator after its name, unlike the file name given for a
    // package.
    EXPECT_EQ(Boxes[0], "The skin \"" + String(c.Skin) + "\" could not be loaded from " + dir + c.Skin +
                            "\\:\nIts options lack " + c.Missing +
                            ".\nThe built-in skin \"AlterMetro (internal)\" stays.");
    EXPECT_EQ(m->SkinName(), "AlterMetro (internal)");
    EXPECT_EQ(m->gd.size(), sections);
    EXPECT_EQ(m->ma.size(), masks);
    EXPECT_TRUE(m->CommonSkinData.Active);
  }
}

// A failed very first load has no skin to keep: the manager turns inactive, no load is announced
// and one removal is.
TEST_F(SkinManager, AFailedFirstLoadLeavesTheManagerInactive) {
  Manager = new TsSkinManager(nullptr);
  Manager->SetSkinDirectory(Dir.string());
  Manager->InternalSkins().Add()->SetName("Empty");
  Manager->SetSkinName("Empty");
  EXPECT_EQ(Boxes.size(), 1u);
  EXPECT_FALSE(Manager->Active());
  EXPECT_EQ(Manager->SkinInfo(), "N/A");
  EXPECT_EQ(Receiver->Count(SKC_SKINLOADED, Manager), 0);
  EXPECT_EQ(Receiver->Count(SKC_SKINREMOVED, Manager), 1);
}

TEST_F(SkinManager, BeginUpdateTwoChangesEndUpdateAnnounceOnce) {
  CopyPackage(Dir / "Metro.asz");
  TsSkinManager* m = NewManager();
  m->SetSkinName("AlterMetro (internal)");
  Receiver->Clear();
  // Changes made between BeginUpdate and EndUpdate announce nothing; EndUpdate then sends a single
  // load and a single refresh for both.
  m->BeginUpdate();
  m->SetSkinName("Metro");
  m->SetHueOffset(30);
  EXPECT_EQ(Receiver->Count(SKC_SKINLOADED, m), 0);
  EXPECT_EQ(Receiver->Count(SKC_REFRESH, m), 0);
  m->EndUpdate(true, false);
  EXPECT_EQ(Receiver->Count(SKC_SKINLOADED, m), 1);
  EXPECT_EQ(Receiver->Count(SKC_REFRESH, m), 1);
  EXPECT_TRUE(m->AnimEffects.SkinChanging.Active);
  EXPECT_FALSE(m->NonAutoUpdate);
}

TEST_F(SkinManager, CommandsOfAnotherManagerAreTheirs) {
  TsSkinManager* m = NewManager();
  TsSkinManager second(nullptr);
  EXPECT_FALSE(second.IsDefault());
  m->SetSkinName("AlterMetro (internal)");
  // Announcements carry their sender in LParam, and none of them carries the second manager.
  EXPECT_EQ(Receiver->Count(SKC_SKINLOADED, &second), 0);
  EXPECT_EQ(Receiver->Count(SKC_SKINLOADED, m), 1);
}

TEST_F(SkinManager, DestroyingTheDefaultManagerLeavesNone) {
  TsSkinManager* m = NewManager();
  m->SetSkinName("AlterMetro (internal)");
  Receiver->Clear();
  // After this, m is only compared as a value in Count and is never dereferenced.
  delete m;
  Manager = nullptr;
  EXPECT_EQ(DefaultManager, nullptr);
  EXPECT_EQ(Receiver->Count(SKC_SKINREMOVED, m), 1);
  // A manager created afterwards becomes the new default.
  TsSkinManager next(nullptr);
  EXPECT_EQ(DefaultManager, &next);
}

TEST_F(SkinManager, ActiveFalseRemovesTrueReloads) {
  TsSkinManager* m = NewManager();
  m->SetSkinName("AlterMetro (internal)");
  // Deactivating empties the sections, removes the global hook and clears SkinStdDialogs;
  // SetActive(true) reloads the skin.
  m->SetActive(false);
  EXPECT_EQ(m->SkinInfo(), "N/A");
  EXPECT_TRUE(m->gd.empty());
  EXPECT_EQ(Receiver->Count(SKC_SKINREMOVED, m), 1);
  EXPECT_FALSE(TsSkinManager::SkinStdDialogs);
  EXPECT_FALSE(m->GlobalHookInstalled);
  m->SetActive(true);
  EXPECT_EQ(m->SkinInfo(), "8.12");
  EXPECT_TRUE(TsSkinManager::SkinStdDialogs);
}

TEST_F(SkinManager, SectionUpdateStoresTheUpperCasedName) {
  TsSkinManager* m = NewManager();
  m->SetSkinName("AlterMetro (internal)");
  // The name is stored upper-cased in the static ChangedSection, and the change goes out with a
  // null LParam.
  m->UpdateSkinSection("Edit");
  EXPECT_EQ(TsSkinManager::ChangedSection, "EDIT");
  EXPECT_EQ(Receiver->Count(SKC_SECTIONCHANGED, nullptr), 1);
}

TEST_F(SkinManager, ListsPackagesFoldersAndInternalSkins) {
  CopyPackage(Dir / "Packed.asz");
  UnpackPackage(Dir / "Unpacked");
  TsSkinManager* m = NewManager();
  TStringList list;
  auto names = [&](TacSkinTypes t) {
    m->GetSkinNames(list, t);
    std::vector<String> v;
    for (int i = 0; i < list.Count(); ++i) v.push_back(list[i]);
    return v;
  };
  // Internal skins come first in every list.
  EXPECT_EQ(names(TacSkinTypes::stUnpacked), (std::vector<String>{"AlterMetro (internal)", "Unpacked"}));
  EXPECT_EQ(names(TacSkinTypes::stPacked), (std::vector<String>{"AlterMetro (internal)", "Packed"}));
  EXPECT_EQ(names(TacSkinTypes::stAllSkins), (std::vector<String>{"AlterMetro (internal)", "Packed", "Unpacked"}));
  EXPECT_EQ(m->GetExternalSkinNames(list, TacSkinTypes::stAllSkins), "Packed");
  const String random = m->GetRandomSkin();
  // Any of the three names may come back.
  EXPECT_TRUE(random == "AlterMetro (internal)" || random == "Packed" || random == "Unpacked") << random;
  m->SetSkinName("Unpacked");
  EXPECT_EQ(m->SkinName(), "Unpacked");
  EXPECT_FALSE(m->SkinIsPacked);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(SkinManager, NewerSkinWarnsOncePerLoadAndKeepsTheRules) {
  // Two folder copies of the built-in skin that differ only in their VERSION line.
  UnpackPackage(Dir / "Future", "VERSION=8.12", "VERSION=9.0");
  UnpackPackage(Dir / "Old", "VERSION=8.12", "VERSION=6.5");
  TsSkinManager* m = NewManager();
  m->SetSkinName("Future");
  EXPECT_EQ(Boxes.size(), 1u);
  // A VERSION of 9.0 is reported as "9".
  EXPECT_EQ(m->SkinInfo(), "9");
  EXPECT_TRUE(m->SkinningRules().Contains(srStdDialogs));
  m->SetHueOffset(10);  // a reload is a load of its own
  EXPECT_EQ(Boxes.size(), 2u);
  Boxes.clear();
  m->SetSkinName("Old");
  EXPECT_TRUE(Boxes.empty());
  // With /ACTEST set, even the older skin shows one box, and that box quotes the skin's name.
  SetSkinEngineParams({"/ACTEST"});
  m->SetSkinName("Future");
  Boxes.clear();
  m->SetSkinName("Old");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].find("\"Old\""), String::npos);
}

// Glows show the old skin: every announcement and removal clears them at
// once, and the default manager's end leaves none behind (windows left to the loop).
TEST_F(SkinManager, SkinChangesAndTheLastManagerClearTheGlows) {
  // Static for the same reason as Boxes: the hook takes a lambda without captures.
  static std::vector<bool> clears;
  clears.clear();
  const TacFreeGlowsFunc saved = acHooks.FreeAllGlows;
  acHooks.FreeAllGlows = [](bool destroyWindows) { clears.push_back(destroyWindows); };
  TsSkinManager* m = NewManager();
  m->SetSkinName("AlterMetro (internal)");
  // A load clears the glows once, with true.
  EXPECT_EQ(clears, (std::vector<bool>{true}));
  m->SetActive(false);
  EXPECT_EQ(clears, (std::vector<bool>{true, true}));
  delete m;
  Manager = nullptr;
  // Only the default manager's destruction passes false.
  EXPECT_EQ(clears, (std::vector<bool>{true, true, false}));
  acHooks.FreeAllGlows = saved;
}

TEST_F(SkinManager, PreviewMessagesAreIgnoredOutsidePreviewMode) {
  TsSkinManager* m = NewManager();
  m->SetSkinName("AlterMetro (internal)");
  UnpackPackage(Dir / "Preview");
  // A well-formed block pointing at the unpacked Preview folder.
  String block = PreviewBlock("Preview", Dir.string(), ReadFile(Dir / "Preview" / "Options.dat"));
  // Outside preview mode every preview message answers 0, and the close never reaches the form.
  EXPECT_EQ(m->HandlePreviewMessage(Receiver, acPreviewAlive), 0);
  EXPECT_EQ(m->HandlePreviewMessage(Receiver, acPreviewClose), 0);
  EXPECT_EQ(Receiver->CloseQueries, 0);
  EXPECT_EQ(m->HandlePreviewData(7, block.data(), block.size()), 0);
  EXPECT_EQ(m->SkinName(), "AlterMetro (internal)");

  TsSkinManager::PreviewMode = true;
  EXPECT_EQ(m->HandlePreviewMessage(Receiver, acPreviewAlive), 1);
  EXPECT_EQ(m->HandlePreviewMessage(Receiver, acPreviewHello), 0);
  EXPECT_EQ(m->HandlePreviewMessage(Receiver, acPreviewClose), 0);
  // The close request reaches the form's close query once, and TCountingForm refuses it.
  EXPECT_EQ(Receiver->CloseQueries, 1);
  // The data is refused with code 6, with a block one byte short, or with a damaged second marker
  // byte; only code 7 with an intact, full-size block is taken.
  EXPECT_EQ(m->HandlePreviewData(6, block.data(), block.size()), 0);
  EXPECT_EQ(m->HandlePreviewData(7, block.data(), block.size() - 1), 0);
  String wrong = block;
  wrong[1] = 0;
  EXPECT_EQ(m->HandlePreviewData(7, wrong.data(), wrong.size()), 0);
  EXPECT_EQ(m->SkinName(), "AlterMetro (internal)");
  Receiver->Clear();
  // Only now is the skin switched, with its folder set and one load announced.
  EXPECT_EQ(m->HandlePreviewData(7, block.data(), block.size()), 1);
  EXPECT_EQ(m->SkinName(), "Preview");
  EXPECT_EQ(m->SkinDirectory(), Dir.string());
  EXPECT_EQ(Receiver->Count(SKC_SKINLOADED, m), 1);
  EXPECT_FALSE(m->NonAutoUpdate);
}

TEST_F(SkinManager, ExtractingInternalSkinsWritesThePackageOrShowsOneBox) {
  TsSkinManager* m = NewManager();
  const String dir = Dir.string();
  // A regular file named "file" makes any path below it impossible to create.
  const String blocked = (Dir / "file").string();
  WriteFile(Dir / "file", "x");
  const struct {
    const char* name;
    String destDir;
    std::vector<String> boxes;
  } cases[] = {
      {"AlterMetro (internal)", dir, {}},
      {"No such skin", dir, {"Skin does not exists."}},
      {"AlterMetro (internal)", (Dir / "missing").string(), {"Directory does not exists."}},
  };
  for (const auto& c : cases) {
    Boxes.clear();
    m->ExtractInternalSkin(c.name, c.destDir);
    EXPECT_EQ(Boxes, c.boxes) << c.name;
  }
  // The successful case writes "<name> extracted.asz", byte-equal to the source package.
  EXPECT_EQ(ReadFile(Dir / "AlterMetro (internal) extracted.asz"), ReadFile(PackagePath()));
  Boxes.clear();
  // Extracting below a regular file fails while creating the folder and shows one box.
  m->ExtractByIndex(0, blocked + "\\sub");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].find("creation error."), String::npos);
}

// An editor on its own thread that takes far longer than the greeting waits.
TEST_F(SkinManager, AnEditorThatDoesNotAnswerIsGreetedOnce) {
  // Static because the window procedure below cannot capture.
  static std::atomic<int> greetings{0};
  greetings = 0;
  std::atomic<HWND> editor{nullptr};
  std::thread thread([&editor] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      if (msg == WM_ACPREVIEW_MSG && wp == acPreviewHello) {
        ++greetings;
        // Sleeps four answer periods, so the sender's wait for an answer runs out first.
        Sleep(4 * PreviewAnswerMs);
        return 1;
      }
      return DefWindowProcW(w, msg, wp, lp);
    };
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QuarnelSlowEditorTest";
    RegisterClassW(&wc);
    // The window carries PreviewEditorTitle as its title, which is how the greeting finds it.
    const std::wstring title = ToWide(PreviewEditorTitle);
    HWND w = CreateWindowW(wc.lpszClassName, title.c_str(), WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                           wc.hInstance, nullptr);
    editor = w;
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    DestroyWindow(w);
  });
  while (!editor) Sleep(5);
  TsSkinManager::PreviewMode = true;
  EXPECT_FALSE(TsSkinManager::GreetPreviewEditor(Receiver->Handle()));
  // WM_QUIT ends the thread's message loop, so join can return.
  PostThreadMessageW(GetWindowThreadProcessId(editor, nullptr), WM_QUIT, 0, 0);
  thread.join();
  // Exactly one greeting: the timeout does not lead to a second try.
  EXPECT_EQ(greetings, 1);
}

TEST_F(SkinManager, FailedHueReloadRaisesAndKeepsTheOldOffsetAndSkin) {
  UnpackPackage(Dir / "Folder");
  TsSkinManager* m = NewManager();
  m->SetSkinName("Folder");
  const size_t sections = m->gd.size();
  // The folder is broken on disk after the load, so the next hue reload fails.
  UnpackPackage(Dir / "Folder", "SHADOW1OFFSET=1", "SHADOW1OFFSET=1x");
  Receiver->Clear();
  EXPECT_THROW(m->SetHueOffset(30), EConvertError);
  EXPECT_EQ(m->HueOffset(), 0);
  EXPECT_EQ(m->gd.size(), sections);
  EXPECT_EQ(m->SkinName(), "Folder");
  EXPECT_FALSE(TsSkinManager::SkinLoading);
  EXPECT_EQ(Receiver->Count(SKC_REFRESH, m), 0);
  // With the files restored, a saturation change reloads and refreshes once.
  UnpackPackage(Dir / "Folder");
  m->SetSaturation(-20);
  EXPECT_EQ(m->Saturation(), -20);
  EXPECT_EQ(Receiver->Count(SKC_REFRESH, m), 1);
}

TEST_F(SkinManager, ApplicationHookRecordsRestore) {
  TsSkinManager* m = NewManager();
  EXPECT_EQ(m->ShowState, TShowAction::saIgnore);
  // SC_RESTORE sent to the application window is recorded by the default manager's hook.
  SendMessageW(Application->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(m->ShowState, TShowAction::saRestore);
  TsSkinManager second(nullptr);
  SendMessageW(Application->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(second.ShowState, TShowAction::saIgnore);  // only the default manager hooks the application
}

TEST_F(SkinManager, EngineSwitchesAtStart) {
  // /ACVER queues the version box instead of showing it.
  SetSkinEngineParams({"/ACVER"});
  InitSkinEngine();
  // The version box waits for a skin to wear (or for the program's last call).
  EXPECT_TRUE(Boxes.empty());
  ShowPendingEngineInfo();
  // A second call shows nothing more.
  ShowPendingEngineInfo();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].find("8.46"), String::npos);
  EXPECT_FALSE(TsSkinManager::PreviewMode);
  // The lower-case spelling also turns PreviewMode on, and no new box appears.
  SetSkinEngineParams({"/acpreview"});
  InitSkinEngine();
  EXPECT_TRUE(TsSkinManager::PreviewMode);
  EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(SkinManager, FullSkinDirectoryUsesTheProgramFolder) {
  TsSkinManager* m = NewManager();
  m->SetSkinDirectory("Skins");
  // A relative folder is appended to ExeFilePath, which therefore ends with a separator; an
  // absolute folder is returned as it is.
  EXPECT_EQ(m->GetFullSkinDirectory(), ExeFilePath() + "Skins");
  m->SetSkinDirectory("c:\\Skins");
  EXPECT_EQ(m->GetFullSkinDirectory(), "c:\\Skins");
}

TEST_F(SkinManager, MouseTrackingSendsLeaveThenEnter) {
  TsSkinManager* m = NewManager();
  TCountingForm second(Application);
  m->SetActiveControl(Receiver->Handle());
  EXPECT_EQ(Receiver->Count(SKC_MOUSEENTER, m), 1);
  // Setting the same control again sends no second enter.
  m->SetActiveControl(Receiver->Handle());
  EXPECT_EQ(Receiver->Count(SKC_MOUSEENTER, m), 1);
  m->SetActiveControl(second.Handle());
  EXPECT_EQ(Receiver->Count(SKC_MOUSELEAVE, m), 1);
  EXPECT_EQ(second.Count(SKC_MOUSEENTER, m), 1);
  // Clears the tracked control before `second`, a local form, is destroyed.
  m->SetActiveControl(nullptr);
}

namespace {

// The arguments of one call to the fade hook.
struct TFadeCall {
  HWND Form;
  int Time;
  TacAnimType Mode;
  uint8_t Blend;
};
std::vector<TFadeCall> Fades;

class FreezeAndFade : public SkinManager {
protected:
  void SetUp() override {
    SkinManager::SetUp();
    Fades.clear();
    FSavedFade = acHooks.PlaySkinFade;
    // The hook also checks that AnimSkinChanging is set while a fade plays.
    acHooks.PlaySkinFade = [](HWND form, int time, TacAnimType mode, uint8_t blend) {
      Fades.push_back({form, time, mode, blend});
      EXPECT_TRUE(TsSkinManager::AnimSkinChanging);
    };
    NewManager();
    Skinned = new TSkinnedForm(Application, Manager);
    Skinned->SetBounds(10, 10, 200, 120);
    // Shown without activation: hiding an active window costs seconds on a bare X server.
    ShowWindow(Skinned->Handle(), SW_SHOWNOACTIVATE);
    // Lets the messages of showing the form settle before the logs are cleared, so each test sees
    // only its own messages.
    Application->ProcessMessages();
    Skinned->Clear();
    Receiver->Clear();

  }
  void TearDown() override {
    delete Skinned;
    acHooks.PlaySkinFade = FSavedFade;
    SkinManager::TearDown();
  }
  TSkinnedForm* Skinned = nullptr;

private:
  TacSkinFadeFunc FSavedFade = nullptr;
};

// 1000 and 1001: redraw off and redraw on as they are logged.
constexpr int RedrawOff = TCountingForm::RedrawCode, RedrawOn = TCountingForm::RedrawCode + 1;

}  // namespace

TEST_F(FreezeAndFade, ActivationIsForwardedAsRepaintNow) {
  // Activating the application is passed on as SKC_REPAINTNOW with a null LParam, to skinned and
  // plain forms alike.
  SendMessageW(Application->Handle(), CM_ACTIVATE, 0, 0);
  EXPECT_EQ(Skinned->Order(), (std::vector<int>{SKC_REPAINTNOW}));
  EXPECT_EQ(Receiver->Count(SKC_REPAINTNOW, nullptr), 1);
}

TEST_F(FreezeAndFade, SkinnedFormIsFrozenDuringTheAnnouncementThenFadedIn) {
  Manager->SetSkinName("AlterMetro (internal)");
  // The announcements are wrapped in redraw off and on, and then one fade plays over the form with
  // SkinChanging's time and mode at full blend, 255.
  EXPECT_EQ(Skinned->Order(), (std::vector<int>{RedrawOff, SKC_SKINLOADED, SKC_STOPANIMATION, SKC_REFRESH, RedrawOn}));
  ASSERT_EQ(Fades.size(), 1u);
  EXPECT_EQ(Fades[0].Form, Skinned->Handle());
  EXPECT_EQ(Fades[0].Time, 100);
  EXPECT_EQ(Fades[0].Mode, TacAnimType::atFading);
  EXPECT_EQ(Fades[0].Blend, 255);
  // The flag the hook saw set is cleared once the fade ends.
  EXPECT_FALSE(TsSkinManager::AnimSkinChanging);
  // The plain receiver is no skinned form of this manager: never frozen.
  EXPECT_EQ(Receiver->Count(RedrawOff, nullptr), 0);
}

TEST_F(FreezeAndFade, EndUpdateWithoutAnimationFreezesButDoesNotFade) {
  Manager->SetSkinName("AlterMetro (internal)");
  Fades.clear();
  Skinned->Clear();
  Manager->BeginUpdate();
  Manager->SetSkinName("AlterMetro (internal)");
  // EndUpdate(true, false) still wraps the announcement in a freeze, but plays no fade.
  Manager->EndUpdate(true, false);
  EXPECT_EQ(Skinned->Order(), (std::vector<int>{RedrawOff, SKC_SKINLOADED, SKC_STOPANIMATION, SKC_REFRESH, RedrawOn}));
  EXPECT_TRUE(Fades.empty());
}

TEST_F(FreezeAndFade, FormsOfAnotherManagerOrMinimisedAreLeftAlone) {
  TsSkinManager other(nullptr);
  // A registered form that answers with another manager is not frozen.
  Skinned->Manager = &other;
  Manager->SetSkinName("AlterMetro (internal)");
  EXPECT_EQ(Skinned->Count(RedrawOff, nullptr), 0);
  Skinned->Manager = Manager;
  ShowWindow(Skinned->Handle(), SW_MINIMIZE);
  Skinned->Clear();
  // A minimised form is skipped as well.
  Manager->RepaintForms(true);
  EXPECT_EQ(Skinned->Count(RedrawOff, nullptr), 0);
  EXPECT_TRUE(Fades.empty());
}

namespace {

// EnumWindows visits only top-level windows; the counter lives behind param.
BOOL CALLBACK CountOwnTopLevel(HWND wnd, LPARAM param) {
  DWORD pid = 0;
  GetWindowThreadProcessId(wnd, &pid);
  if (pid == GetCurrentProcessId()) ++*reinterpret_cast<int*>(param);
  return TRUE;
}

int OwnTopLevelWindows() {
  int n = 0;
  EnumWindows(CountOwnTopLevel, LPARAM(&n));
  return n;
}

}  // namespace

TEST_F(FreezeAndFade, TheFadeCoversTheFormOnlyWhileItPlays) {
  // Each fade must leave the count as it found it: its cover is gone by the time the call returns.
  const int before = OwnTopLevelWindows();
  for (TacAnimType mode : {TacAnimType::atFading, TacAnimType::atAero}) {
    acDefaultSkinFade(Skinned->Handle(), 100, mode, 255);
    EXPECT_EQ(OwnTopLevelWindows(), before);
  }
  acDefaultSkinFade(Skinned->Handle(), 11, TacAnimType::atFading, 255);  // no steps: nothing shown
  EXPECT_EQ(OwnTopLevelWindows(), before);
}

namespace {

// Top-level windows created while it is installed: the cover of a fade.
struct TCreatedWindows {
  struct TWindow {
    TRect Bounds;
    DWORD ExStyle;
  };
  static inline std::vector<TWindow> List;
  // Only creations of windows without WS_CHILD are recorded, with their rectangle and extended
  // style.
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
      const CREATESTRUCTW* cs = reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs;
      if (!(cs->style & WS_CHILD)) List.push_back({Rect(cs->x, cs->y, cs->x + cs->cx, cs->y + cs->cy), DWORD(cs->dwExStyle)});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  // The hook watches only this thread, and every new instance starts with an empty list.
  TCreatedWindows() : Hook(SetWindowsHookExW(WH_CBT, Proc, nullptr, GetCurrentThreadId())) { List.clear(); }
  ~TCreatedWindows() { UnhookWindowsHookEx(Hook); }
  HHOOK Hook;
};

}  // namespace

TEST_F(FreezeAndFade, WithoutLayeredWindowsTheFadeMixesInAPlainCover) {
  const TacSkinPlatform saved = SkinPlatform();
  TacSkinPlatform none;
  // Pretends that the platform has no layered windows.
  none.LayeredWindows = [] { return false; };
  SetSkinPlatform(none);
  const int before = OwnTopLevelWindows();
  RECT r;
  GetWindowRect(Skinned->Handle(), &r);
  {
    TCreatedWindows created;
    acDefaultSkinFade(Skinned->Handle(), 100, TacAnimType::atFading, 255);
    ASSERT_EQ(TCreatedWindows::List.size(), 1u);
    // The single cover matches the form's screen rectangle and is not layered.
    EXPECT_EQ(TCreatedWindows::List[0].Bounds, Rect(r.left, r.top, r.right, r.bottom));
    EXPECT_EQ(TCreatedWindows::List[0].ExStyle & WS_EX_LAYERED, 0u);
  }
  // The cover is destroyed and the form is still visible after the fade.
  EXPECT_EQ(OwnTopLevelWindows(), before);
  EXPECT_TRUE(IsWindowVisible(Skinned->Handle()));
  SetSkinPlatform(saved);
}
