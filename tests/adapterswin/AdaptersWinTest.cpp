// Window adapters on real windows: attaching and detaching on framework and
// foreign windows.
#include "frames/acSBUtils.h"
#include "frames/acEngineHooks.h"
#include "framework/StdCtrls.h"
#include "skin/sMessages.h"
#include "tests/framework/TestSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Adapters : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InstallSkinEngineHooks();
    Manager = new TsSkinManager(nullptr);
    AddPackageAsInternalSkin(*Manager, "AlterMetro (internal)");
    Manager->SetSkinName("AlterMetro (internal)");
    Manager->SetActive(true);
  }
  static void TearDownTestSuite() { delete Manager; }
  static inline TsSkinManager* Manager = nullptr;
};

// A top-level window of the system's dialog class with one child of class cls.
struct TForeign {
  HWND Dialog = nullptr;
  HWND Child = nullptr;
  TForeign(const wchar_t* cls, DWORD style, const wchar_t* text = L"Text") {
    Dialog = CreateWindowExW(0, L"#32770", L"Foreign", WS_POPUP | WS_VISIBLE | WS_CAPTION, 100, 100, 300, 200,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    Child = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 100, 30, Dialog, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  }
  ~TForeign() { DestroyWindow(Dialog); }
};

WNDPROC ProcOf(HWND wnd) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)); }

TEST_F(Adapters, AttachAndDetachOnForeignWindow) {
  TForeign f(L"BUTTON", BS_PUSHBUTTON, L"Push");
  const WNDPROC before = ProcOf(f.Child);
  EXPECT_EQ(SendSkinCommand(f.Child, SKC_ISSKINNED), 0);
  auto a = std::make_unique<TacMainWnd>(f.Child, nullptr, Manager, "BUTTON");
  ASSERT_TRUE(a->Attach());
  EXPECT_FALSE(a->Attach());
  EXPECT_EQ(TacMainWnd::AdapterOf(f.Child), a.get());
  EXPECT_NE(ProcOf(f.Child), before);
  EXPECT_EQ(a->OldProc(), before);
  EXPECT_EQ(a->Caption, "Push");
  EXPECT_EQ(SendSkinCommand(f.Child, SKC_ISSKINNED), 1);
  // The property marks the window; it carries no address.
  EXPECT_EQ(GetPropW(f.Child, L"ACSBSC"), HANDLE(1));
  // Only one adapter per window.
  TacMainWnd second(f.Child, nullptr, Manager, "BUTTON");
  EXPECT_FALSE(second.Attach());
  a->Detach();
  EXPECT_TRUE(a->Destroyed);
  EXPECT_EQ(ProcOf(f.Child), before);
  EXPECT_EQ(GetPropW(f.Child, L"ACSBSC"), nullptr);
  EXPECT_EQ(TacMainWnd::AdapterOf(f.Child), nullptr);
  EXPECT_EQ(SendSkinCommand(f.Child, SKC_ISSKINNED), 0);
}

TEST_F(Adapters, AttachAndDetachOnFrameworkControl) {
  TForm form(nullptr);
  form.SetBounds(100, 100, 300, 200);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetBounds(10, 10, 90, 28);
  form.Show();
  Pump(50);
  const HWND h = button->Handle();
  const WNDPROC before = ProcOf(h);
  const TControlStyle style = button->ControlStyle;
  ASSERT_FALSE(style.Contains(csOpaque));
  {
    TacMainWnd a(h, nullptr, Manager, "BUTTON");
    ASSERT_TRUE(a.Attach());
    // A link of the control's chain: the window procedure stays the framework's.
    EXPECT_EQ(ProcOf(h), before);
    EXPECT_EQ(a.Control(), button);
    EXPECT_TRUE(button->ControlStyle.Contains(csOpaque));
    EXPECT_EQ(button->Perform(SM_SKINCMD, WPARAM(SKC_ISSKINNED) << 16), 1);
    EXPECT_EQ(SendSkinCommand(h, SKC_ISSKINNED), 1);
  }
  EXPECT_EQ(button->ControlStyle, style);
  EXPECT_EQ(SendSkinCommand(h, SKC_ISSKINNED), 0);
  EXPECT_EQ(TacMainWnd::AdapterOf(h), nullptr);
}

TEST_F(Adapters, DestroyedWindowDetachesItsAdapter) {
  for (bool framework : {false, true}) {
    std::unique_ptr<TForeign> f;
    std::unique_ptr<TForm> form;
    HWND h;
    if (framework) {
      form = std::make_unique<TForm>(nullptr);
      auto* button = new TButton(form.get());
      button->SetParent(form.get());
      h = button->Handle();
    } else {
      f = std::make_unique<TForeign>(L"BUTTON", BS_PUSHBUTTON);
      h = f->Child;
    }
    TacMainWnd a(h, nullptr, Manager, "BUTTON");
    ASSERT_TRUE(a.Attach());
    DestroyWindow(h);
    EXPECT_TRUE(a.Destroyed) << framework;
    EXPECT_EQ(TacMainWnd::AdapterOf(h), nullptr) << framework;
  }
}

}  // namespace
