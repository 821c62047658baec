// The tool window's skin manager: the built-in skin at start, the [SKIN]
// settings, the skin menu's choice remembered on close, the preview messages.
#include "app/MFcode.h"
#include "colordialog/sSkinHook.h"
#include "controls/acFade.h"
#include "controls/acGlow.h"
#include "frames/acBorderForm.h"
#include "frames/sSkinProvider.h"
#include "framework/IniFiles.h"
#include "framework/WinUtils.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class ToolWindowSkin : public testing::Test {
protected:
  void SetUp() override {
    TsSkinManager::PreviewMode = false;
    Dir = MakeTempDir("toolskin");
    SettingsFileName = (Dir / "settings.ini").string();
  }
  void TearDown() override {
    delete Form;
    MForm = nullptr;
    TsSkinManager::PreviewMode = false;
    SettingsFileName.clear();
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  TMForm* CreateForm() {
    Form = new TMForm(Application);
    Application->SetMainForm(Form);
    MForm = Form;
    Form->AfterConstruction();
    return Form;
  }
  String Setting(const char* section, const char* key) {
    TIniFile ini(SettingsFileName);
    return ini.ReadString(section, key, "<absent>");
  }
  fs::path Dir;
  TMForm* Form = nullptr;
};

}  // namespace

TEST_F(ToolWindowSkin, StartsWithTheBuiltInSkinAnnounced) {
  TMForm* f = CreateForm();
  EXPECT_EQ(DefaultManager, f->SM);
  EXPECT_EQ(f->SM->SkinName(), "AlterMetro (internal)");
  EXPECT_EQ(f->SM->SkinDirectory(), "c:\\Skins");
  EXPECT_EQ(f->SM->SkinInfo(), "8.12");
  EXPECT_TRUE(f->SM->GlobalHookInstalled);  // set by the announcement after loading
  EXPECT_EQ(f->SM->MenuSupport.IcoLineSkin, "ICOLINE");
  EXPECT_TRUE(DefaultSkinManagerPresent());
  delete Form;
  Form = nullptr;
  EXPECT_EQ(DefaultManager, nullptr);
  EXPECT_FALSE(DefaultSkinManagerPresent());
}

TEST_F(ToolWindowSkin, NoSkinSectionWrittenUnlessChosen) {
  CreateForm()->Close();
  EXPECT_EQ(Setting("SKIN", "NAME"), "<absent>");
  EXPECT_EQ(Setting("SYS", "AUTOCLOSE"), "0");
}

TEST_F(ToolWindowSkin, SettingsNameAndDirectoryChooseTheSkin) {
  CopyPackage(Dir / "Metro.asz");
  WriteFile(Dir / "settings.ini", "[SKIN]\r\nNAME=Metro\r\nDIR=" + Dir.string() + "\r\n");
  TMForm* f = CreateForm();
  EXPECT_EQ(f->SM->SkinName(), "Metro");
  EXPECT_TRUE(f->SM->SkinIsPacked);
  EXPECT_EQ(f->SM->SkinDirectory(), Dir.string());
}

TEST_F(ToolWindowSkin, BlankSettingsKeepTheFormsValues) {
  WriteFile(Dir / "settings.ini", "[SKIN]\r\nNAME=\r\n");
  TMForm* f = CreateForm();
  EXPECT_EQ(f->SM->SkinName(), "AlterMetro (internal)");
  EXPECT_EQ(f->SM->SkinDirectory(), "c:\\Skins");
}

TEST_F(ToolWindowSkin, MenuChoiceSwitchesLiveAndIsRememberedOnClose) {
  CopyPackage(Dir / "Metro.asz");
  TMForm* f = CreateForm();
  f->SM->SetSkinDirectory(Dir.string());
  EXPECT_EQ(f->SkinMenuItems(), (std::vector<String>{"AlterMetro (internal)", "Metro"}));
  f->ChooseSkin("Metro");
  EXPECT_EQ(f->SM->SkinName(), "Metro");
  EXPECT_TRUE(f->SM->SkinIsPacked);
  f->Close();
  EXPECT_EQ(Setting("SKIN", "NAME"), "Metro");
  EXPECT_EQ(Setting("SKIN", "DIR"), Dir.string());
}

TEST_F(ToolWindowSkin, StrayPreviewMessagesAreIgnored) {
  TMForm* f = CreateForm();
  int closeQueries = 0;
  auto original = f->OnCloseQuery;
  f->OnCloseQuery = [&](TObject* s, bool& c) {
    ++closeQueries;
    c = false;
  };
  String block = PreviewBlock("Nothing", Dir.string(), "[GLOBALINFO]\r\nVERSION=8.12\r\n");
  COPYDATASTRUCT cds{0, DWORD(block.size()), block.data()};
  for (WPARAM w = 0; w < 8; ++w) EXPECT_EQ(SendMessageW(f->Handle(), WM_ACPREVIEW_MSG, w, 0), 0) << w;
  EXPECT_EQ(SendMessageW(f->Handle(), WM_COPYDATA, 7, LPARAM(&cds)), 0);
  EXPECT_EQ(closeQueries, 0);
  EXPECT_EQ(f->SM->SkinName(), "AlterMetro (internal)");

  TsSkinManager::PreviewMode = true;
  EXPECT_EQ(SendMessageW(f->Handle(), WM_ACPREVIEW_MSG, 4, 0), 1);
  EXPECT_EQ(SendMessageW(f->Handle(), WM_COPYDATA, 0, LPARAM(&cds)), 0);
  EXPECT_EQ(SendMessageW(f->Handle(), WM_COPYDATA, 7, 0), 0);
  SendMessageW(f->Handle(), WM_ACPREVIEW_MSG, 1, 0);
  EXPECT_EQ(closeQueries, 1);
  f->OnCloseQuery = original;
}

// A skin change takes the glows of the old skin away; the id a control kept
// names nothing afterwards, not even the next glow in its slot.
TEST_F(ToolWindowSkin, ASkinChangeClearsTheGlows) {
  TMForm* f = CreateForm();
  ShowWindow(f->Handle(), SW_SHOWNOACTIVATE);
  RECT r;
  GetWindowRect(f->E->Handle(), &r);
  const TsGeneralData& edit = f->SM->gd[size_t(f->E->SkinData()->SkinIndex())];
  const TRect bounds = Rect(r.left, r.top, r.right, r.bottom);
  TsCommonData* link = f->E->SkinData();
  link->SetGlowID(
      ShowGlow(bounds, Rect(0, 0, bounds.Width(), bounds.Height()), "EDIT", f->SM, f->Handle(), 255, edit.GlowMargin));
  ASSERT_NE(GlowOf(link->GlowID()), nullptr);
  const HWND wnd = GlowOf(link->GlowID())->Wnd();
  f->ChooseSkin("AlterMetro (internal)");
  EXPECT_EQ(LiveGlowCount(), 0u);
  EXPECT_FALSE(IsWindow(wnd));
  int other = ShowGlow(bounds, Rect(0, 0, bounds.Width(), bounds.Height()), "EDIT", f->SM, f->Handle(), 255, 0);
  ASSERT_NE(GlowOf(other), nullptr);
  EXPECT_EQ(GlowOf(link->GlowID()), nullptr);
  HideLinkGlow(link);
  EXPECT_NE(GlowOf(other), nullptr);
  HideGlow(other);
}

// A log-off that does not happen must not keep fades off for the rest of the session.
TEST_F(ToolWindowSkin, FadesPlayAgainWhenTheSessionGoesOn) {
  const TacAutoSkinFormFunc savedSkin = acHooks.AutoSkinForm;
  const TacAfterFormAnimationFunc savedAfter = acHooks.AfterFormAnimation;
  InstallFormSkinning();  // as the program's start does
  TMForm* f = CreateForm();
  ShowWindow(f->Handle(), SW_SHOWNOACTIVATE);
  acHooks.AutoSkinForm(f->SM, f->Handle());  // what its first activation does
  ASSERT_NE(ProviderOf(f), nullptr);
  struct Case {
    bool Refuse;          // our close query says no
    bool EndSessionSent;  // the system says the session goes on
  };
  for (const Case& k : {Case{false, true}, Case{true, false}}) {
    auto original = f->OnCloseQuery;
    f->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = !k.Refuse; };
    const LRESULT answer = SendMessageW(f->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    EXPECT_EQ(answer != 0, !k.Refuse);
    if (k.EndSessionSent) {
      EXPECT_TRUE(acFadeStop);
      SendMessageW(f->Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    }
    EXPECT_FALSE(acFadeStop) << k.Refuse;
    f->OnCloseQuery = original;
  }
  acHooks.AutoSkinForm = savedSkin;
  acHooks.AfterFormAnimation = savedAfter;
}

// EXTBORDERS=1: the tool window shows inside the skin's border window, which
// moves with it; closing takes the border away and writes the key back.
TEST_F(ToolWindowSkin, ExtendedBordersSurroundMoveAndCloseWithTheToolWindow) {
  // A case before that closed the main form ended the application: a new
  // run of the program starts with a fresh one.
  if (Application->Terminated()) {
    delete Application;
    Application = new TApplication(nullptr);
    Application->Initialize();
  }
  WriteFile(Dir / "settings.ini", "[SKIN]\r\nEXTBORDERS=1\r\n");
  TMForm* f = CreateForm();
  EXPECT_TRUE(f->SM->ExtendedBordersInEffect());
  f->OnShow = nullptr;  // no colour dialog at the first showing here
  f->Show();
  const HWND wnd = f->Handle();
  EXPECT_TRUE(IsWindowVisible(wnd));
  TsSkinProvider* p = ProviderOf(f);
  ASSERT_NE(p, nullptr);
  TacBorderForm* border = p->BorderForm();
  ASSERT_NE(border, nullptr);
  const HWND bw = border->AForm;
  EXPECT_TRUE(IsWindowVisible(bw));
  RECT fr{}, br{};
  GetWindowRect(wnd, &fr);
  GetWindowRect(bw, &br);
  EXPECT_EQ(fr.left - br.left, border->OffsetX());
  EXPECT_EQ(fr.top - br.top, border->OffsetY());
  f->SetBounds(f->Left() - 30, f->Top() + 20, f->Width(), f->Height());
  RECT fr2{}, br2{};
  GetWindowRect(wnd, &fr2);
  GetWindowRect(bw, &br2);
  EXPECT_EQ(fr2.left - fr.left, -30);
  EXPECT_EQ(br2.left - br.left, -30);
  EXPECT_EQ(br2.top - br.top, 20);
  f->Close();
  EXPECT_EQ(Setting("SKIN", "EXTBORDERS"), "1");
  delete Form;
  Form = nullptr;
  EXPECT_FALSE(IsWindow(bw));
}
