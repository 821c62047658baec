// The skin gallery's form: built with the built-in skin, with a skin folder,
// and with paths that hold no skin; every control shown, none overlapping.
#include "frames/acEngineHooks.h"
#include "frames/acBorderForm.h"
#include "frames/acSBUtils.h"
#include "frames/sSkinProvider.h"
#include "gallery/GalleryForm.h"
#include "skin/sMessages.h"
#include "tests/framework/TestSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::vector<String> Messages;

int CaptureMessage(const String& text, const String&, unsigned) {
  Messages.push_back(text);
  return IDOK;
}

TRect ScreenRect(TControl* c) {
  const TPoint p = c->Parent()->ClientToScreen(Point(c->Left(), c->Top()));
  return Rect(p.X, p.Y, p.X + c->Width(), p.Y + c->Height());
}

}  // namespace

class Gallery : public testing::Test {
protected:
  // One form for the whole suite: a shown top-level window takes seconds to
  // go without a window manager.
  static void SetUpTestSuite() {
    InstallSkinEngineHooks();
    acHooks.ShowMessage = CaptureMessage;
    Form = new TGalleryForm(nullptr);
    Form->Show();
    Pump(200);
  }
  static void TearDownTestSuite() {
    delete Form;
    Form = nullptr;
    acHooks.ShowMessage = nullptr;
  }
  void SetUp() override { Messages.clear(); }
  void TearDown() override {
    // Every case leaves the built-in skin showing.
    if (Form->SM->SkinName() != TGalleryForm::BuiltInSkinName) {
      Form->SM->SetSkinDirectory("c:\\Skins");
      Form->SM->SetSkinName(TGalleryForm::BuiltInSkinName);
    }
  }
  static inline TGalleryForm* Form = nullptr;
};

TEST_F(Gallery, BuildsWithTheBuiltInSkinAndShowsEveryControlApart) {
  EXPECT_EQ(Form->Caption(), "Quarnel skin gallery");
  EXPECT_TRUE(Form->SM->Active());
  EXPECT_EQ(Form->SM->SkinName(), TGalleryForm::BuiltInSkinName);
  EXPECT_TRUE(Messages.empty());
  RECT frame{};
  GetWindowRect(Form->Handle(), &frame);
  EXPECT_LE(frame.right - frame.left, 1280);
  EXPECT_LE(frame.bottom - frame.top, 1024);

  const std::vector<TControl*> controls = Form->ShownControls();
  const TRect client = Form->ClientRect();
  for (TControl* c : controls) {
    SCOPED_TRACE(c->ClassName() + String(" ") + c->Caption());
    ASSERT_EQ(c->Parent(), Form);
    EXPECT_TRUE(c->Visible());
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      EXPECT_TRUE(IsWindowVisible(w->Handle()));
    }
    const TRect r = c->BoundsRect();
    EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= client.Right && r.Bottom <= client.Bottom - Form->ButtonBar->Height());
    EXPECT_GT(r.Width(), 0);
    EXPECT_GT(r.Height(), 0);
  }
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const TRect a = controls[i]->BoundsRect(), b = controls[j]->BoundsRect();
      const bool overlap = a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
      EXPECT_FALSE(overlap) << controls[i]->ClassName() << " " << controls[i]->Caption() << " and "
                            << controls[j]->ClassName() << " " << controls[j]->Caption();
    }
  EXPECT_EQ(Form->ListBox->Items()->Count(), 200);
  EXPECT_EQ(Form->ListBox->Items()->Get(199), "Item 200");
  EXPECT_TRUE(GetWindowLongPtrW(Form->ListBox->Handle(), GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(Form->Memo->Lines()->Count(), 200);
  const LONG_PTR memoStyle = GetWindowLongPtrW(Form->Memo->Handle(), GWL_STYLE);
  EXPECT_TRUE((memoStyle & WS_HSCROLL) && (memoStyle & WS_VSCROLL));
  EXPECT_EQ(Form->PlainButton->Caption(), "Plain button");
}

TEST_F(Gallery, ShowsASkinFolder) {
  const auto dir = MakeTempDir("gallery");
  UnpackPackage(dir / "Folder Skin");
  ASSERT_TRUE(Form->LoadSkin(FromWide((dir / "Folder Skin").wstring()) + "\\"));
  EXPECT_EQ(Form->SM->SkinName(), "Folder Skin");
  EXPECT_TRUE(Form->SM->Active());
  EXPECT_TRUE(Messages.empty());
}

// The manager's lists adopt the standard controls; the engine's own
// controls answer for themselves and are left alone.
TEST_F(Gallery, StandardControlsAreAdoptedAndTheEnginesOwnAreNot) {
  TWinControl* adopted[] = {Form->PlainButton, Form->CheckBox, Form->RadioButton1, Form->GroupBox,
                            Form->ComboBox,    Form->PlainPanel, Form->ListBox,    Form->Memo};
  for (TWinControl* c : adopted) {
    SCOPED_TRACE(c->ClassName());
    EXPECT_NE(TacMainWnd::AdapterOf(c->Handle()), nullptr);
    EXPECT_EQ(SendSkinCommand(c->Handle(), SKC_ISSKINNED), 1);
  }
  TWinControl* own[] = {Form->SkinnedEdit, Form->BitBtn,       Form->SkinnedPanel,
                        Form->NumEdit,     Form->CurrencyEdit, Form->MaskEdit};
  for (TWinControl* c : own) {
    SCOPED_TRACE(c->ClassName());
    EXPECT_EQ(TacMainWnd::AdapterOf(c->Handle()), nullptr);
    EXPECT_EQ(SendSkinCommand(c->Handle(), SKC_ISSKINNED), 1);
  }
}

TEST(GalleryCommandLine, TheSkinIsTheFirstArgumentThatIsNoSwitch) {
  const std::pair<std::vector<String>, String> cases[] = {
      {{"skingallery.exe"}, ""},
      {{"skingallery.exe", "C:\\Skins\\Dark.asz"}, "C:\\Skins\\Dark.asz"},
      {{"skingallery.exe", "/acver", "/actest", "D:\\My skin"}, "D:\\My skin"},
      {{"skingallery.exe", "/acpreview"}, ""},
      {{"skingallery.exe", "", "x"}, "x"},
  };
  for (const auto& [commandLine, skin] : cases) EXPECT_EQ(TGalleryForm::SkinArgument(commandLine), skin);
}

// A path without a skin and a package that cannot be read each give one
// message naming the path; the built-in skin stays and the form goes on.
TEST_F(Gallery, APathWithoutASkinIsReportedAndTheBuiltInSkinStays) {
  const auto dir = MakeTempDir("gallery-bad");
  WriteFile(dir / "Broken.asz", "ASzf but nothing a package holds");
  std::filesystem::create_directory(dir / "Empty folder");
  const String paths[] = {FromWide((dir / "Missing.asz").wstring()), FromWide((dir / "Empty folder").wstring()),
                          FromWide((dir / "Broken.asz").wstring())};
  for (const String& path : paths) {
    SCOPED_TRACE(path);
    Messages.clear();
    EXPECT_FALSE(Form->LoadSkin(path));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(path), String::npos);
    EXPECT_NE(Messages[0].find(TGalleryForm::BuiltInSkinName), String::npos);
    EXPECT_EQ(Form->SM->SkinName(), TGalleryForm::BuiltInSkinName);
    EXPECT_TRUE(Form->SM->Active());
  }
  Form->Repaint();
  Pump(50);
  EXPECT_TRUE(IsWindowVisible(Form->Handle()));
}

// Real clicks reach the standard controls.
TEST_F(Gallery, PlainControlsAnswerClicks) {
  SetForegroundWindow(Form->Handle());
  Pump(100);
  const bool wasChecked = Form->CheckBox->Checked();
  const TRect box = ScreenRect(Form->CheckBox);
  SendMouseInput(MOUSEEVENTF_MOVE, Point(box.Left + 6, box.Top + box.Height() / 2));
  SendMouseInput(MOUSEEVENTF_LEFTDOWN);
  SendMouseInput(MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(WaitUntil([&] { return Form->CheckBox->Checked() != wasChecked; }, 2000));
  const TRect list = ScreenRect(Form->ListBox);
  SendMouseInput(MOUSEEVENTF_MOVE, Point(list.Left + 20, list.Top + 8));
  SendMouseInput(MOUSEEVENTF_LEFTDOWN);
  SendMouseInput(MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(WaitUntil([&] { return Form->ListBox->ItemIndex() == Form->ListBox->TopIndex(); }, 2000));
}

// The wheel scrolls the list or memo under the pointer while the other has the focus.
TEST_F(Gallery, TheWheelScrollsTheControlUnderThePointer) {
  TWinControl* const controls[] = {Form->ListBox, Form->Memo};
  const auto top = [](TWinControl* c) {
    return c == Form->ListBox ? int(SendMessageW(c->Handle(), LB_GETTOPINDEX, 0, 0))
                              : int(SendMessageW(c->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0));
  };
  SetForegroundWindow(Form->Handle());
  for (int i = 0; i < 2; ++i) {
    TWinControl* under = controls[i];
    TWinControl* focused = controls[1 - i];
    SendMessageW(Form->ListBox->Handle(), LB_SETTOPINDEX, 0, 0);
    SendMessageW(Form->Memo->Handle(), EM_LINESCROLL, 0, -1000);
    focused->SetFocus();
    Pump(50);
    const TRect r = ScreenRect(under);
    SendMouseInput(MOUSEEVENTF_MOVE, Point(r.Left + r.Width() / 2, r.Top + r.Height() / 2));
    SendMouseInput(MOUSEEVENTF_WHEEL, TPoint(-1, -1), DWORD(-WHEEL_DELTA));
    EXPECT_TRUE(WaitUntil([&] { return top(under) > 0; }, 2000)) << i;
    EXPECT_EQ(top(focused), 0) << i;
    EXPECT_EQ(GetFocus(), focused->Handle()) << i;
  }
}

namespace {

// What a timer saw of a modal window while it ran: found by class and title,
// whether it wore an adapter, and closed with a key.
struct TModalSeen {
  const wchar_t* Class;
  const wchar_t* Title;  // nil: any
  WORD CloseKey;
  TPopupMenu* Menu = nullptr;  // a menu of ours: are its items drawn by the skin?
  bool Found = false, Adapted = false, OwnerDrawn = false;
};
TModalSeen* Seen = nullptr;

void CALLBACK LookForModal(HWND, UINT, UINT_PTR id, DWORD) {
  HWND w = FindWindowW(Seen->Class, Seen->Title);
  if (!w || !IsWindowVisible(w)) return;
  KillTimer(nullptr, id);
  Seen->Found = true;
  Seen->Adapted = TacMainWnd::AdapterOf(w) != nullptr;
  if (Seen->Menu && Seen->Menu->Handle()) {
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE;
    Seen->OwnerDrawn = GetMenuItemInfoW(Seen->Menu->Handle(), 0, TRUE, &mii) && (mii.fType & MFT_OWNERDRAW);
  }
  SendKey(Seen->CloseKey);
}

// Clicks at a screen point and lets a timer look at the modal window the click opens.
void ClickAndLook(TPoint at, DWORD down, DWORD up, TModalSeen& seen) {
  Seen = &seen;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, LookForModal);
  SendMouseInput(MOUSEEVENTF_MOVE, at);
  SendMouseInput(down);
  SendMouseInput(up);
  WaitUntil([&] { return seen.Found; }, 4000);
  Pump(200);
  KillTimer(nullptr, timer);
  Seen = nullptr;
}

}  // namespace

// The form's popup menu opens skinned on a right click (the skin dresses it
// as it opens) and the message box button shows a skinned box; Esc and Enter
// close them.
TEST_F(Gallery, DemoMenuAndMessageBoxWearTheSkinAndCloseByKey) {
  SetForegroundWindow(Form->Handle());
  Pump(100);
  const TPoint empty = Form->ClientToScreen(Point(Form->ClientWidth() / 2, 30));
  TModalSeen menu{L"#32768", nullptr, VK_ESCAPE, Form->DemoMenu};
  ClickAndLook(empty, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, menu);
  EXPECT_TRUE(menu.Found);
  EXPECT_TRUE(menu.Adapted);
  EXPECT_TRUE(menu.OwnerDrawn);
  EXPECT_FALSE(IsWindowVisible(FindWindowW(L"#32768", nullptr)));

  const TRect button = ScreenRect(Form->MessageBoxButton);
  TModalSeen box{L"#32770", L"Message box", VK_RETURN};
  ClickAndLook(Point(button.Left + 20, button.Top + 10), MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, box);
  EXPECT_TRUE(box.Found);
  EXPECT_TRUE(box.Adapted);
  EXPECT_EQ(FindWindowW(L"#32770", L"Message box"), nullptr);
}

TEST_F(Gallery, CommonControlsOnTheirPanelAreAdopted) {
  const HWND panel = Form->CommonPanel->Handle();
  for (HWND w : {Form->ListView, Form->TreeView, Form->TabControl, Form->TrackBar, Form->UpDown, Form->UpDownBuddy,
                 Form->StatusBar}) {
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetParent(w), panel);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_NE(TacMainWnd::AdapterOf(w), nullptr);
  }
  // The up-down stands at the right of its buddy, over the buddy's border.
  RECT buddy{}, spin{};
  GetWindowRect(Form->UpDownBuddy, &buddy);
  GetWindowRect(Form->UpDown, &spin);
  EXPECT_LE(spin.left, buddy.right);
  EXPECT_GT(spin.right, buddy.right);
}

// The menu's switch puts the skin's extended border around the gallery and
// takes it away again.
TEST_F(Gallery, MenuSwitchesExtendedBorders) {
  ASSERT_NE(Form->ExtBordersItem, nullptr);
  EXPECT_FALSE(Form->ExtBordersItem->Checked);
  TsSkinProvider* p = ProviderOf(Form);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->BorderForm(), nullptr);
  Form->ExtBordersItem->Click();
  Pump(50);
  EXPECT_TRUE(Form->ExtBordersItem->Checked);
  EXPECT_TRUE(Form->SM->ExtendedBorders());
  ASSERT_NE(p->BorderForm(), nullptr);
  EXPECT_TRUE(IsWindowVisible(p->BorderForm()->AForm));
  Form->ExtBordersItem->Click();
  Pump(50);
  EXPECT_FALSE(Form->ExtBordersItem->Checked);
  EXPECT_EQ(p->BorderForm(), nullptr);
}

// The menu's other switch gives forms and dialogs show and hide animations
// and takes them away.
TEST_F(Gallery, MenuSwitchesAnimations) {
  ASSERT_NE(Form->AnimationsItem, nullptr);
  EXPECT_EQ(Form->SM->AnimEffects.FormShow.Time, 0);
  Form->AnimationsItem->Click();
  EXPECT_TRUE(Form->AnimationsItem->Checked);
  for (const TacFormAnimation* a : {static_cast<const TacFormAnimation*>(&Form->SM->AnimEffects.FormShow),
                                    static_cast<const TacFormAnimation*>(&Form->SM->AnimEffects.DialogHide)})
    EXPECT_EQ(a->Time, TGalleryForm::AnimationTime);
  Form->AnimationsItem->Click();
  EXPECT_FALSE(Form->AnimationsItem->Checked);
  EXPECT_EQ(Form->SM->AnimEffects.FormHide.Time, 0);
}
