// The built-in skin travels inside quarnel.exe and loads from there.
#include "app/MFcode.h"
#include "frames/acEngineHooks.h"
#include "skin/acSkinModel.h"
#include "skin/acSkinWin.h"

#include <gtest/gtest.h>

namespace {

// Each test opens the executable only to read its resources, so a missing file fails in SetUp
// before any test body runs.
class InternalSkin : public testing::Test {
protected:
  void SetUp() override {
    // These flags map the file for resource lookup alone: none of its code runs and its imports
    // are not resolved.
    FModule = LoadLibraryExW(Utf8ToWide(QN_QUARNEL_EXE).c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(nullptr, FModule) << "cannot open " << QN_QUARNEL_EXE;
  }
  void TearDown() override {
    // The assert in SetUp can leave FModule null, so it is freed only if it was opened.
    if (FModule) FreeLibrary(FModule);
  }
  HMODULE FModule = nullptr;
};

}  // namespace

TEST_F(InternalSkin, TheProgramCarriesTheCommittedPackage) {
  TsStoredSkins skins(nullptr);
  AddInternalSkins(skins, FModule);
  ASSERT_EQ(1, skins.Count());
  TsStoredSkin* skin = skins.Items(0);
  EXPECT_EQ("AlterMetro (internal)", skin->Name());
  EXPECT_EQ(clBlack, skin->Shadow1Color());
  EXPECT_EQ(0, skin->Shadow1Offset());
  EXPECT_EQ(0, skin->Shadow1Transparency());
  // IndexOf matches names exactly, so a name that differs only in case is not found.
  EXPECT_EQ(0, skins.IndexOf("AlterMetro (internal)"));
  EXPECT_EQ(-1, skins.IndexOf("altermetro (internal)"));

  TMemoryStream committed;
  committed.LoadFromFile(QN_SOURCE_DIR "/skins/AlterMetro.asz");
  // The stored bytes must match the committed package byte for byte.
  EXPECT_EQ(committed.Bytes(), skin->PackedData().Bytes());
}

TEST_F(InternalSkin, LoadsIntoTheSkinModel) {
  InstallSkinEngineHooks(false);
  TsStoredSkins skins(nullptr);
  AddInternalSkins(skins, FModule);
  TacSkinModel model;
  model.LoadFromStoredSkin(*skins.Items(0));
  ASSERT_EQ(67u, model.gd.size());
  EXPECT_EQ("GLOBALINFO", model.gd.front().ClassName);
  EXPECT_EQ("TB_BTN", model.gd.back().ClassName);
  EXPECT_EQ(39, model.GetSkinIndex("FORM"));
  EXPECT_EQ(-1, model.GetSkinIndex("CAPTION"));
  EXPECT_EQ(400, model.MasterBitmap.Width());
  EXPECT_EQ(152, model.MasterBitmap.Height());
}

TEST_F(InternalSkin, AMissingResourceIsAnError) {
  TsStoredSkins skins(nullptr);
  TsStoredSkin* skin = skins.Add();
  // Four known bytes let the test check that a failed load leaves the earlier data untouched.
  skin->PackedData().WriteBuffer("keep", 4);
  try {
    LoadStoredSkinResource(*skin, FModule, L"NOSUCHSKIN");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(String::npos, e.Message().find("NOSUCHSKIN"));
  }
  EXPECT_EQ(4, skin->PackedData().Size());  // nothing lost
}

// Per-monitor DPI awareness: the eyedropper reads and moves by physical
// pixels on every monitor, which the system scales for unaware programs.
TEST_F(InternalSkin, TheManifestDeclaresPerMonitorDpiAwareness) {
  // Type 24 is the manifest resource type, and ID 1 is the manifest an executable's process is
  // created with.
  HRSRC res = FindResourceW(FModule, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(nullptr, res);
  const char* text = static_cast<const char*>(LockResource(LoadResource(FModule, res)));
  // The manifest text is built from the resource size rather than a terminator.
  const std::string manifest(text, SizeofResource(FModule, res));
  EXPECT_NE(std::string::npos, manifest.find(">true/pm</dpiAware>"));
  EXPECT_NE(std::string::npos, manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"));
}
