// Window adapters on real windows: attaching and detaching on framework and
// foreign windows, a skinned form adopting its standard buttons (looks under
// real input, the skin switched off and on, windows made again), and the
// adapters a dialog's children get by window class.
#include "controls/sBitBtnWin.h"
#include "frames/acCtrlAdapter.h"
#include "frames/acEngineHooks.h"
#include "frames/acSBUtils.h"
#include "frames/sSkinProvider.h"
#include "framework/StdCtrls.h"
#include "paint/sSkinPaint.h"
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
  form.Tag = -98;  // no automatic skinning: the test attaches by hand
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
      form->Tag = -98;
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

// ---- a skinned form with standard buttons

TRect ScreenRect(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return Rect(r.left, r.top, r.right, r.bottom);
}

// What the window shows, row by row, as 0x00RRGGBB.
std::vector<uint32_t> WindowPixels(HWND wnd) {
  const TRect r = ScreenRect(wnd);
  const int w = r.Width(), h = r.Height();
  TBitmap32 shot(w, h);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = GetWindowDC(wnd);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* first = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> out(first, first + size_t(w) * size_t(h));
  for (uint32_t& p : out) p &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(wnd, dc);
  return out;
}

class SkinnedForm : public Adapters {
protected:
  void SetUp() override {
    Manager->SetActive(true);
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(200, 200, 320, 200);
    Form->SetCaption("Adapters");
    Provider = new TsSkinProvider(Form.get());
    Button = AddButton<TButton>(20, 30, "Plain");
    Skinned = AddButton<TsBitBtn>(140, 30, "Skinned");
    Form->Show();
    SetForegroundWindow(Form->Handle());
    Pump(150);
  }
  void TearDown() override {
    Form.reset();
    Manager->SetActive(true);
  }
  template <class T>
  T* AddButton(int x, int y, const char* caption, intptr_t tag = 0) {
    auto* b = new T(Form.get());
    b->Tag = tag;
    b->SetParent(Form.get());
    b->SetBounds(x, y, 100, 30);
    b->SetCaption(caption);
    return b;
  }
  // The BUTTON section of the skin painted for state over what lies under
  // the button: the picture the adapter must show.
  std::vector<uint32_t> SectionPicture(TButton* b, int state) {
    TBGRequest req;
    RequestWindowBG(req, Form->Handle(), false);
    TCacheInfo ci;
    BGRequestToCacheInfo(req, ci);
    TBitmap32 bmp(b->Width(), b->Height());
    const int index = Manager->GetSkinIndex("BUTTON");
    PaintSectionByIndex(index, "BUTTON", ci, state, Rect(0, 0, b->Width(), b->Height()), Point(b->Left(), b->Top()),
                        TPixelView(bmp), Manager);
    std::vector<uint32_t> out(bmp.Bits(), bmp.Bits() + size_t(bmp.Width()) * size_t(bmp.Height()));
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
  }
  // The top and bottom rows of the picture (the caption lies between them).
  static std::vector<uint32_t> Edges(const std::vector<uint32_t>& p, int w, int h) {
    std::vector<uint32_t> rows;
    for (int y : {0, 1, 2, h - 3, h - 2, h - 1}) rows.insert(rows.end(), p.begin() + y * w, p.begin() + (y + 1) * w);
    return rows;
  }
  std::vector<uint32_t> ShownEdges(TButton* b) { return Edges(WindowPixels(b->Handle()), b->Width(), b->Height()); }
  std::vector<uint32_t> ExpectedEdges(TButton* b, int state) {
    return Edges(SectionPicture(b, state), b->Width(), b->Height());
  }
  static TacMainWnd* AdapterOf(TWinControl* c) { return TacMainWnd::AdapterOf(c->Handle()); }
  void MoveMouse(TPoint p) {
    SendMouseInput(MOUSEEVENTF_MOVE, p);
    Pump(80);
  }
  TPoint Centre(TWinControl* c) {
    const TRect r = ScreenRect(c->Handle());
    return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }

  std::unique_ptr<TForm> Form;
  TsSkinProvider* Provider = nullptr;
  TButton* Button = nullptr;
  TsBitBtn* Skinned = nullptr;
};

TEST_F(SkinnedForm, AdoptsListedButtonAndLeavesSkinnedOneAlone) {
  ASSERT_NE(Provider->Adapter, nullptr);
  auto* a = dynamic_cast<TacButtonWnd*>(AdapterOf(Button));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Btn, Button);
  EXPECT_EQ(a->SkinData->SkinSection(), "BUTTON");
  EXPECT_EQ(a->SkinData->COC, int(TControlKind::AdaptedControl));
  EXPECT_EQ(Provider->Adapter->IndexOf(Button), 0);
  EXPECT_EQ(Provider->Adapter->Count(), 1);
  EXPECT_EQ(AdapterOf(Skinned), nullptr);
  EXPECT_EQ(Provider->Adapter->IndexOf(Skinned), -1);
  // Another walk adds nothing twice.
  Provider->AdoptControls(nullptr);
  EXPECT_EQ(Provider->Adapter->Count(), 1);
}

TEST_F(SkinnedForm, ButtonLooksFollowRealInput) {
  Skinned->SetFocus();
  MoveMouse(Point(5, 5));
  ASSERT_NE(ExpectedEdges(Button, 0), ExpectedEdges(Button, 1));
  ASSERT_NE(ExpectedEdges(Button, 1), ExpectedEdges(Button, 2));
  EXPECT_EQ(ShownEdges(Button), ExpectedEdges(Button, 0));
  MoveMouse(Centre(Button));
  EXPECT_EQ(AdapterOf(Button)->CurrentState(), 1);
  EXPECT_EQ(ShownEdges(Button), ExpectedEdges(Button, 1));
  SendMouseInput(MOUSEEVENTF_LEFTDOWN);
  Pump(80);
  EXPECT_EQ(AdapterOf(Button)->CurrentState(), 2);
  EXPECT_EQ(ShownEdges(Button), ExpectedEdges(Button, 2));
  int clicks = 0;
  Button->OnClick = [&clicks](TObject*) { ++clicks; };
  SendMouseInput(MOUSEEVENTF_LEFTUP);
  Pump(80);
  EXPECT_EQ(clicks, 1);
  // Focused after the click: still hot; the skinned neighbour takes the
  // focus and the pointer leaves: the normal look again.
  EXPECT_EQ(ShownEdges(Button), ExpectedEdges(Button, 1));
  Skinned->SetFocus();
  // The system notices a pointer gone after its hover time.
  MoveMouse(Point(5, 5));
  WaitUntil([this] { return !AdapterOf(Button)->FMouseAbove; }, 2000);
  EXPECT_EQ(AdapterOf(Button)->CurrentState(), 0);
  EXPECT_EQ(ShownEdges(Button), ExpectedEdges(Button, 0));
}

TEST_F(SkinnedForm, ActiveOffGivesTheSystemLookBackAndOnSkinsAgain) {
  const HWND h = Button->Handle();
  const TColor font = Button->Font()->Color(), color = Button->Color();
  ASSERT_NE(AdapterOf(Button), nullptr);
  Manager->SetActive(false);
  Pump(50);
  EXPECT_EQ(TacMainWnd::AdapterOf(h), nullptr);
  EXPECT_EQ(Provider->Adapter, nullptr);
  EXPECT_EQ(GetPropW(h, L"ACSBSC"), nullptr);
  EXPECT_EQ(SendSkinCommand(h, SKC_ISSKINNED), 0);
  EXPECT_FALSE(Button->ControlStyle.Contains(csOpaque));
  EXPECT_EQ(Button->Font()->Color(), font);
  EXPECT_EQ(Button->Color(), color);
  // The system paints it again: its picture is no longer the section's.
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  Pump(50);
  EXPECT_NE(ShownEdges(Button), ExpectedEdges(Button, 0));
  Manager->SetActive(true);
  Pump(100);
  ASSERT_NE(AdapterOf(Button), nullptr);
  Skinned->SetFocus();
  MoveMouse(Point(5, 5));
  EXPECT_EQ(ShownEdges(Button), ExpectedEdges(Button, 0));
}

TEST_F(SkinnedForm, TagMinus98IsLeftAlone) {
  auto* kept = AddButton<TButton>(20, 100, "Kept", -98);
  kept->HandleNeeded();
  Pump(50);
  Provider->AdoptControls(nullptr);
  EXPECT_EQ(AdapterOf(kept), nullptr);
  EXPECT_EQ(Provider->Adapter->IndexOf(kept), -1);
  EXPECT_FALSE(Provider->Adapter->IsControlSupported(kept));
}

TEST_F(SkinnedForm, RecreatedWindowIsAdoptedAgain) {
  const HWND old = Button->Handle();
  TacMainWnd* before = AdapterOf(Button);
  ASSERT_NE(before, nullptr);
  Button->RecreateWnd();
  const HWND now = Button->Handle();
  ASSERT_NE(now, old);
  Pump(50);
  Provider->AdoptControls(nullptr);
  TacMainWnd* after = TacMainWnd::AdapterOf(now);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->CtrlHandle, now);
  EXPECT_EQ(Provider->Adapter->Count(), 1);
  EXPECT_EQ(SendSkinCommand(now, SKC_ISSKINNED), 1);
}

TEST_F(SkinnedForm, AddedButtonIsAdoptedWhenItsWindowComes) {
  auto* later = AddButton<TButton>(20, 100, "Later");
  later->HandleNeeded();
  Pump(50);
  EXPECT_NE(AdapterOf(later), nullptr);
  EXPECT_EQ(Provider->Adapter->Count(), 2);
}

}  // namespace
