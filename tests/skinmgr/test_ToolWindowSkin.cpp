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

#include <atomic>
#include <functional>
#include <thread>

#include <commctrl.h>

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

// The text of a tooltip window's tool (the skin notice's balloon).
String TipText(HWND tip, HWND owner) {
  wchar_t buf[1024] = {};
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = owner;
  tool.uId = 1;
  tool.lpszText = buf;
  SendMessageW(tip, TTM_GETTEXTW, 1024, LPARAM(&tool));
  return FromWide(buf);
}

void PumpFor(int ms) {
  for (int t = 0; t < ms; t += 10) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
}

// settings.ini naming a skin that cannot be loaded today (its drive is not
// mounted, its options are damaged): the program starts with the built-in
// skin, says so once in a balloon beside the shown window without stopping
// anything, and closing keeps the user's NAME and DIR.
TEST_F(ToolWindowSkin, AStoredSkinThatCannotLoadIsNoticedOnceAndKept) {
  UnpackPackage(Dir / "Cut");
  const String options = ReadFile(Dir / "Cut" / "Options.dat");
  WriteFile(Dir / "Cut" / "Options.dat", options.substr(0, options.find("[FORMTITLE]") + 3));
  const String gone = (Dir / "gone").string(), here = Dir.string();
  struct Case {
    String Name, Dir, Notice;
  };
  const Case cases[] = {
      {"Metro", gone,
       "The skin \"Metro\" was not found in " + gone +
           ".\nQuarnel uses its built-in skin \"AlterMetro (internal)\" until it is back; your choice stays in "
           "settings.ini."},
      {"Cut", here,
       "The skin \"Cut\" could not be loaded from " + NormalizeSkinDir(here) +
           "Cut\\:\nIts options lack the section [FORM] that windows are painted from.\nThe built-in skin "
           "\"AlterMetro (internal)\" stays."},
  };
  for (const Case& c : cases) {
    WriteFile(Dir / "settings.ini", "; mine\r\n[SKIN]\r\nNAME=" + c.Name + "\r\nDIR=" + c.Dir + "\r\n");
    TMForm* f = CreateForm();
    EXPECT_EQ(f->SM->SkinName(), "AlterMetro (internal)") << c.Name;
    EXPECT_EQ(f->SkinNotice(), c.Notice);
    EXPECT_EQ(f->SkinNoticeWindow(), nullptr);  // not before the window shows
    f->OnShow = nullptr;                        // no colour dialog at the first showing here
    f->Show();
    PumpFor(100);
    const HWND tip = f->SkinNoticeWindow();
    ASSERT_NE(tip, nullptr) << c.Name;
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(TipText(tip, f->Handle()), c.Notice);
    f->HideSkinNotice();
    EXPECT_FALSE(IsWindow(tip));
    ShowWindow(f->Handle(), SW_HIDE);
    ShowWindow(f->Handle(), SW_SHOWNOACTIVATE);
    PumpFor(50);
    EXPECT_EQ(f->SkinNoticeWindow(), nullptr);  // once
    f->Close();
    EXPECT_EQ(Setting("SKIN", "NAME"), c.Name);
    EXPECT_EQ(Setting("SKIN", "DIR"), c.Dir);
    EXPECT_EQ(ReadFile(Dir / "settings.ini").substr(0, 8), "; mine\r\n");
    delete Form;
    Form = nullptr;
    if (Application->Terminated()) {
      delete Application;
      Application = new TApplication(nullptr);
      Application->Initialize();
    }
  }
}

void Key(WORD vk) {
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = vk;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof(INPUT));
}

// The visible popup menu window, waited for up to 3 s.
HWND WaitMenuWindow() {
  for (int t = 0; t < 3000; t += 10) {
    for (HWND w = FindWindowExW(nullptr, nullptr, MAKEINTATOM(0x8000), nullptr); w;
         w = FindWindowExW(nullptr, w, MAKEINTATOM(0x8000), nullptr))
      if (IsWindowVisible(w)) return w;
    Sleep(10);
  }
  return nullptr;
}

// A right click on the swatch opens its menu (modal, here); meanwhile
// another thread runs inspect on the menu window, which presses the keys
// that leave it.
bool WithSwatchMenu(TMForm* f, const std::function<void(HWND)>& inspect) {
  std::atomic<bool> found{false};
  std::thread watcher([&] {
    if (HWND w = WaitMenuWindow()) {
      found = true;
      Sleep(150);  // painted
      inspect(w);
    }
  });
  POINT p{f->I->Left() + 20, f->I->Top() + 20};
  ClientToScreen(f->Handle(), &p);
  SetCursorPos(p.x, p.y);
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
  SendInput(2, in, sizeof(INPUT));
  PumpFor(3500);
  watcher.join();
  PumpFor(50);
  return found;
}

// The screen rectangle of the menu window's item.
RECT ItemRect(HWND menuWnd, int pos) {
  HMENU menu = HMENU(SendMessageW(menuWnd, 0x01E1, 0, 0));  // MN_GETHMENU
  RECT r{};
  if (!menu || !GetMenuItemRect(nullptr, menu, UINT(pos), &r)) return RECT{};
  return r;
}

void ClickItem(HWND menuWnd, int pos) {
  const RECT r = ItemRect(menuWnd, pos);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Sleep(50);
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof(INPUT));
}

// Dark pixels (text of a light skin) in an item's screen rectangle.
int DarkPixels(HWND menuWnd, int pos) {
  const RECT r = ItemRect(menuWnd, pos);
  HDC dc = GetDC(nullptr);
  int dark = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 0x60) ++dark;
    }
  ReleaseDC(nullptr, dc);
  return dark;
}

// A skin folder whose options broke off, chosen from the swatch menu, is
// refused with an error naming it and what it lacks; the skin before stays
// and the menu, opened again, still shows its items' text.
TEST_F(ToolWindowSkin, ADamagedSkinFromTheMenuIsRefusedAndTheMenuStillReads) {
  UnpackPackage(Dir / "Cut");
  const String options = ReadFile(Dir / "Cut" / "Options.dat");
  WriteFile(Dir / "Cut" / "Options.dat", options.substr(0, options.find("[FORMTITLE]") + 3));
  static std::vector<String> boxes;
  boxes.clear();
  const TacMessageBoxFunc savedBox = acHooks.ShowMessage;
  acHooks.ShowMessage = [](const String& text, const String&, UINT) {
    boxes.push_back(text);
    return IDOK;
  };
  TMForm* f = CreateForm();
  f->SM->SetSkinDirectory(Dir.string());
  ASSERT_EQ(f->SkinMenuItems(), (std::vector<String>{"AlterMetro (internal)", "Cut"}));
  f->EnsureProvider();  // as its first activation in the program does
  f->OnShow = nullptr;
  f->Show();
  SetForegroundWindow(f->Handle());
  PumpFor(100);
  // A click on the second skin.
  EXPECT_TRUE(WithSwatchMenu(f, [](HWND w) { ClickItem(w, 1); }));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].find("The skin \"Cut\" could not be loaded from "), 0u);
  EXPECT_NE(boxes[0].find("lack the section [FORM]"), String::npos);
  EXPECT_EQ(f->SM->SkinName(), "AlterMetro (internal)");
  int dark = -1;
  EXPECT_TRUE(WithSwatchMenu(f, [&](HWND w) {
    dark = DarkPixels(w, 0);
    Key(VK_ESCAPE);
  }));
  EXPECT_GT(dark, 20);  // "AlterMetro (internal)" is written
  f->Close();
  EXPECT_EQ(Setting("SKIN", "NAME"), "AlterMetro (internal)");
  acHooks.ShowMessage = savedBox;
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
