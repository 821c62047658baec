// Window adapters on real windows: attaching and detaching on framework and
// foreign windows, a skinned form adopting its standard buttons (looks under
// real input, the skin switched off and on, windows made again), and the
// adapters a dialog's children get by window class.
#include "controls/acGlow.h"
#include "controls/sBitBtnWin.h"
#include "controls/sLabelWin.h"
#include "frames/acCommonCtrls.h"
#include "frames/acCtrlAdapter.h"
#include "frames/acEngineHooks.h"
#include "frames/acSBUtils.h"
#include "frames/acScrollWnd.h"
#include "frames/sSkinProvider.h"
#include "framework/ExtCtrls.h"
#include "framework/StdCtrls.h"
#include "paint/sSkinPaint.h"
#include "skin/sMessages.h"
#include "tests/adapterswin/AdapterPixels.h"
#include "tests/framework/TestSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>

namespace {

// Fixture for the adapter tests: all of its tests use one built-in skin manager, which is made
// once per suite and shared through the static Manager.
class Adapters : public testing::Test {
protected:
  // Registers the ICC_WIN95_CLASSES window classes before any test creates such controls, then
  // installs the engine hooks, then creates the manager.
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    InstallSkinEngineHooks();
    Manager = NewBuiltInSkinManager();
  }
  // Deletes the manager that SetUpTestSuite made, so no test may keep pointers into it once its
  // suite ends.
  static void TearDownTestSuite() { delete Manager; }
  // Suites derived from this fixture inherit SetUpTestSuite and TearDownTestSuite, so each suite
  // creates and deletes this same static in turn.
  static inline TsSkinManager* Manager = nullptr;
};

// A top-level window of the system's dialog class with one child of class cls.
struct TForeign {
  // Top-level window that owns Child; destroying it also destroys Child.
  HWND Dialog = nullptr;
  HWND Child = nullptr;
  // Both windows are shown at once; the child sits at (10, 10), 100 x 30, with WS_CHILD |
  // WS_VISIBLE plus the given style.
  TForeign(const wchar_t* cls, DWORD style, const wchar_t* text = L"Text") {
    Dialog = CreateWindowExW(0, L"#32770", L"Foreign", WS_POPUP | WS_VISIBLE | WS_CAPTION, 100, 100, 300, 200,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    Child = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 100, 30, Dialog, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  }
  // Destroying the parent takes the child with it, so Child is never destroyed on its own.
  ~TForeign() { DestroyWindow(Dialog); }
};

// The tests compare this value before and after attaching to see whether an adapter replaced the
// window procedure or gave it back.
WNDPROC ProcOf(HWND wnd) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)); }

// The adapter subclasses a window the framework did not make: Attach puts its own procedure in
// place and keeps the old one, and Detach has to undo every mark.
TEST_F(Adapters, AttachAndDetachOnForeignWindow) {
  TForeign f(L"BUTTON", BS_PUSHBUTTON, L"Push");
  const WNDPROC before = ProcOf(f.Child);
  // The skin command answers 0 before any adapter exists, so the later 1 can only come from the
  // attachment.
  EXPECT_EQ(SendSkinCommand(f.Child, SKC_ISSKINNED), 0);
  auto a = std::make_unique<TacMainWnd>(f.Child, nullptr, Manager, "BUTTON");
  ASSERT_TRUE(a->Attach());
  // Attaching an adapter that is already attached fails and changes nothing.
  EXPECT_FALSE(a->Attach());
  EXPECT_EQ(TacMainWnd::AdapterOf(f.Child), a.get());
  EXPECT_NE(ProcOf(f.Child), before);
  EXPECT_EQ(a->OldProc(), before);
  // The caption is read from the window text given in TForeign ("Push").
  EXPECT_EQ(a->Caption, "Push");
  EXPECT_EQ(SendSkinCommand(f.Child, SKC_ISSKINNED), 1);
  // The property marks the window; it carries no address.
  EXPECT_EQ(GetPropW(f.Child, L"ACSBSC"), HANDLE(1));
  // Only one adapter per window.
  TacMainWnd second(f.Child, nullptr, Manager, "BUTTON");
  // The window already carries an adapter, so this second one is refused and its destructor at the
  // end of the test has nothing to undo.
  EXPECT_FALSE(second.Attach());
  // Detach restores the saved procedure, removes the property and the lookup entry, and sets
  // Destroyed. The checks that follow cover each of these.
  a->Detach();
  EXPECT_TRUE(a->Destroyed);
  EXPECT_EQ(ProcOf(f.Child), before);
  EXPECT_EQ(GetPropW(f.Child, L"ACSBSC"), nullptr);
  EXPECT_EQ(TacMainWnd::AdapterOf(f.Child), nullptr);
  EXPECT_EQ(SendSkinCommand(f.Child, SKC_ISSKINNED), 0);
}

// The theme calls an adapter makes, as "wnd:off" and "wnd:default".
std::vector<std::pair<HWND, bool>> ThemeCalls;
// Has SetWindowTheme's signature. It records a call as "off" (true) only when both strings are
// non-null and empty; any other arguments, including nulls, count as "default" (false). It always
// returns S_OK.
HRESULT WINAPI RecordTheme(HWND wnd, LPCWSTR app, LPCWSTR ids) {
  ThemeCalls.emplace_back(wnd, app != nullptr && ids != nullptr && !*app && !*ids);
  return S_OK;
}

// Swaps the theme call table's SetWindowTheme for RecordTheme, so the test sees which calls an
// adapter makes without changing any real theme.
TEST_F(Adapters, ThemeGoesOffForItsPaintingAndComesBack) {
  const auto saved = acTheme();
  acTheme().SetWindowTheme = RecordTheme;
  TForeign f(L"BUTTON", BS_PUSHBUTTON);
  // In the first pass the adapter is not in dialog mode, and the test expects an "off" on attach
  // and a "default" when it goes away. In the second pass it is in dialog mode and the test
  // expects no call at all.
  for (bool dialog : {false, true}) {
    ThemeCalls.clear();
    {
      // The adapter lives only in this block. Its destructor runs before the check below, so the
      // restoring call is already recorded when ThemeCalls is compared.
      TacBtnWnd a(f.Child, nullptr, Manager, "BUTTON", dialog);
      ASSERT_TRUE(a.Attach());
      EXPECT_EQ(a.ThemeSwitchedOff(), !dialog);
    }
    using TCalls = std::vector<std::pair<HWND, bool>>;
    // A dialog's adapter paints over the themed look and leaves it.
    EXPECT_EQ(ThemeCalls, dialog ? TCalls{} : TCalls({{f.Child, true}, {f.Child, false}}));
  }
  // Puts the real theme call table back so later tests do not call RecordTheme.
  acTheme() = saved;
}

// Another procedure is put on top of the adapter's. Detach must then leave the chain as it is, and
// messages must still reach the control's own procedure through the adapter's.
TEST_F(Adapters, DetachLeavesALaterSubclassInPlace) {
  TForeign f(L"BUTTON", BS_PUSHBUTTON);
  auto a = std::make_unique<TacBtnWnd>(f.Child, nullptr, Manager, "BUTTON", true);
  ASSERT_TRUE(a->Attach());
  // These are static because the lambda below must have no captures to convert to a WNDPROC.
  static WNDPROC below = nullptr;
  static int seen = 0;
  below = ProcOf(f.Child);
  // A captureless lambda converts to a plain function pointer. It counts each message and passes
  // it on to the adapter's procedure.
  const WNDPROC later = [](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    ++seen;
    return CallWindowProcW(below, w, msg, wp, lp);
  };
  SetWindowLongPtrW(f.Child, GWLP_WNDPROC, LONG_PTR(later));
  a->Detach();
  // The adapter object is freed while its procedure is still in the chain below `later`; the
  // messages below must still go through.
  a.reset();
  // The later procedure stays on top; ours below it only passes messages on.
  EXPECT_EQ(ProcOf(f.Child), later);
  seen = 0;
  // Even in the chain, the detached procedure no longer answers the skin command as skinned.
  EXPECT_EQ(SendSkinCommand(f.Child, SKC_ISSKINNED), 0);
  SetWindowTextW(f.Child, L"Still works");
  // The SetWindowText message went through `later`, and the text read back shows it reached the
  // button itself.
  EXPECT_GT(seen, 0);
  wchar_t text[32] = {};
  GetWindowTextW(f.Child, text, 32);
  EXPECT_EQ(std::wstring(text), L"Still works");
}

// Attaching to a control the framework made: the adapter links into the control's own message
// chain instead of replacing the window procedure, and it undoes its style change when it goes.
TEST_F(Adapters, AttachAndDetachOnFrameworkControl) {
  TForm form(nullptr);
  form.Tag = -98;  // no automatic skinning: the test attaches by hand
  form.SetBounds(100, 100, 300, 200);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetBounds(10, 10, 90, 28);
  form.Show();
  // Lets the form and button windows be created and shown before the handle is read.
  Pump(50);
  const HWND h = button->Handle();
  const WNDPROC before = ProcOf(h);
  // Kept so the check after the block can show the adapter's destructor restored ControlStyle
  // exactly.
  const TControlStyle style = button->ControlStyle;
  // csOpaque must be absent at first, or adding it could not be observed.
  ASSERT_FALSE(style.Contains(csOpaque));
  {
    TacMainWnd a(h, nullptr, Manager, "BUTTON");
    ASSERT_TRUE(a.Attach());
    // A link of the control's chain: the window procedure stays the framework's.
    EXPECT_EQ(ProcOf(h), before);
    EXPECT_EQ(a.Control(), button);
    EXPECT_TRUE(button->ControlStyle.Contains(csOpaque));
    // The command travels in the high word of wParam, so SKC_ISSKINNED is shifted left by 16.
    // Perform and a real window message must give the same answer.
    EXPECT_EQ(button->Perform(SM_SKINCMD, WPARAM(SKC_ISSKINNED) << 16), 1);
    EXPECT_EQ(SendSkinCommand(h, SKC_ISSKINNED), 1);
  }
  // The adapter is destroyed at the closing brace, and the style must be back to its saved value.
  EXPECT_EQ(button->ControlStyle, style);
  EXPECT_EQ(SendSkinCommand(h, SKC_ISSKINNED), 0);
  EXPECT_EQ(TacMainWnd::AdapterOf(h), nullptr);
}

// Destroying the window under an attached adapter must mark it Destroyed and remove the lookup
// entry. This is checked once for a foreign button and once for a framework button.
TEST_F(Adapters, DestroyedWindowDetachesItsAdapter) {
  for (bool framework : {false, true}) {
    std::unique_ptr<TForeign> f;
    std::unique_ptr<TForm> form;
    // Set in both branches below before use.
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
    // Declared after f and form, so it is destroyed before them, when its window is already gone.
    TacMainWnd a(h, nullptr, Manager, "BUTTON");
    ASSERT_TRUE(a.Attach());
    // The window goes away directly, not through Detach. The adapter learns of it only from the
    // window's own destruction.
    DestroyWindow(h);
    // Streaming `framework` into the failure message shows which pass failed (0 foreign, 1
    // framework).
    EXPECT_TRUE(a.Destroyed) << framework;
    EXPECT_EQ(TacMainWnd::AdapterOf(h), nullptr) << framework;
  }
}

// Fixture with a form carrying a skin provider, a plain TButton the provider adopts and a TsBitBtn
// that skins itself. The form is shown in the foreground so that real input and focus changes
// reach it.
class SkinnedForm : public Adapters {
protected:
  void SetUp() override {
    // Some tests switch the manager off, so each test starts with it on.
    Manager->SetActive(true);
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(200, 200, 320, 200);
    Form->SetCaption("Adapters");
    Provider = new TsSkinProvider(Form.get());
    Button = AddButton<TButton>(20, 30, "Plain");
    Skinned = AddButton<TsBitBtn>(140, 30, "Skinned");
    Form->Show();
    // Synthesized mouse and keyboard input goes to the foreground window. The pump lets adoption
    // and the first paints finish before the test looks at pixels.
    SetForegroundWindow(Form->Handle());
    Pump(150);
  }
  void TearDown() override {
    // The form is destroyed before the manager is switched back on, so a switched-off form is not
    // skinned again during teardown.
    Form.reset();
    Manager->SetActive(true);
  }
  // Sets the tag before the parent, so any adoption that the parent change or window creation
  // starts already sees the tag (see TagMinus98IsLeftAlone).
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
    // Builds the form's background, then paints the section for `state` into a bitmap of the
    // button's size, offset by the button's position on the form. A 100 x 30 button gives 3000
    // pixels.
    TBGRequest req;
    RequestWindowBG(req, Form->Handle(), false);
    TCacheInfo ci;
    BGRequestToCacheInfo(req, ci);
    TBitmap32 bmp(b->Width(), b->Height());
    const int index = Manager->GetSkinIndex("BUTTON");
    PaintSectionByIndex(index, "BUTTON", ci, state, Rect(0, 0, b->Width(), b->Height()), Point(b->Left(), b->Top()),
                        TPixelView(bmp), Manager);
    std::vector<uint32_t> out(bmp.Bits(), bmp.Bits() + size_t(bmp.Width()) * size_t(bmp.Height()));
    // Keeps only the low 24 colour bits, so the alpha byte plays no part in comparisons with
    // screen pixels.
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
  }
  // The top and bottom rows of the picture (the caption lies between them).
  static std::vector<uint32_t> Edges(const std::vector<uint32_t>& p, int w, int h) {
    // Takes rows 0, 1, 2, h-3, h-2 and h-1, so 6 * w values. For h = 30 these are rows 0, 1, 2,
    // 27, 28 and 29. h must be at least 3, or the indices go out of range.
    std::vector<uint32_t> rows;
    for (int y : {0, 1, 2, h - 3, h - 2, h - 1}) rows.insert(rows.end(), p.begin() + y * w, p.begin() + (y + 1) * w);
    return rows;
  }
  // What is on screen now, cut to the same six rows as the expected picture.
  std::vector<uint32_t> ShownEdges(TButton* b) { return Edges(WindowPixels(b->Handle()), b->Width(), b->Height()); }
  std::vector<uint32_t> ExpectedEdges(TButton* b, int state) {
    return Edges(SectionPicture(b, state), b->Width(), b->Height());
  }
  static TacMainWnd* AdapterOf(TWinControl* c) { return TacMainWnd::AdapterOf(c->Handle()); }
  // The pump lets the hover and leave messages caused by the move be handled before the next
  // check.
  void MoveMouse(TPoint p) {
    SendMouseInput(MOUSEEVENTF_MOVE, p);
    Pump(80);
  }
  // Integer midpoint of the window's screen rectangle; for (220, 230)-(320, 260) this gives (270,
  // 245).
  TPoint Centre(TWinControl* c) {
    const TRect r = ScreenRect(c->Handle());
    return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }

  std::unique_ptr<TForm> Form;
  TsSkinProvider* Provider = nullptr;
  TButton* Button = nullptr;
  TsBitBtn* Skinned = nullptr;
};

// The listed TButton gets a TacButtonWnd adapter linked to it, in the BUTTON section and at index
// 0. The self-skinning TsBitBtn gets no adapter and is not in the list.
TEST_F(SkinnedForm, AdoptsListedButtonAndLeavesSkinnedOneAlone) {
  ASSERT_NE(Provider->Adapter(), nullptr);
  auto* a = dynamic_cast<TacButtonWnd*>(AdapterOf(Button));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Btn, Button);
  EXPECT_EQ(a->SkinData->SkinSection(), "BUTTON");
  EXPECT_EQ(a->SkinData->COC(), int(TControlKind::AdaptedControl));
  EXPECT_EQ(Provider->Adapter()->IndexOf(Button), 0);
  EXPECT_EQ(Provider->Adapter()->Count(), 1);
  EXPECT_EQ(AdapterOf(Skinned), nullptr);
  EXPECT_EQ(Provider->Adapter()->IndexOf(Skinned), -1);
  // Another walk adds nothing twice.
  Provider->AdoptControls(nullptr);
  EXPECT_EQ(Provider->Adapter()->Count(), 1);
}

TEST_F(SkinnedForm, ButtonLooksFollowRealInput) {
  // Focus goes to the neighbour because a focused Button shows the hot look, which would spoil the
  // state-0 check.
  Skinned->SetFocus();
  MoveMouse(Point(5, 5));
  // These preconditions show the three states really differ in the edge rows; otherwise the
  // comparisons below could pass without any state change.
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
  // The handler is set after the press and before the release, and the click fires only on
  // release, so exactly one click is counted.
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
  // Leaving is noticed late, so the test waits up to 2000 ms for FMouseAbove to clear before it
  // checks the look.
  WaitUntil([this] { return !AdapterOf(Button)->FMouseAbove; }, 2000);
  EXPECT_EQ(AdapterOf(Button)->CurrentState(), 0);
  EXPECT_EQ(ShownEdges(Button), ExpectedEdges(Button, 0));
}

TEST_F(SkinnedForm, ActiveOffGivesTheSystemLookBackAndOnSkinsAgain) {
  const HWND h = Button->Handle();
  // Saved so the checks after switching off show the adapter left the font and background colours
  // as they were.
  const TColor font = Button->Font()->Color(), color = Button->Color();
  ASSERT_NE(AdapterOf(Button), nullptr);
  // Switching the manager off removes the adapter, the provider's list, the property, the skin
  // answer and csOpaque in one step.
  Manager->SetActive(false);
  Pump(50);
  EXPECT_EQ(TacMainWnd::AdapterOf(h), nullptr);
  EXPECT_EQ(Provider->Adapter(), nullptr);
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
  // After the skin comes back, focus and pointer are moved away so the expected picture is state
  // 0.
  Skinned->SetFocus();
  MoveMouse(Point(5, 5));
  EXPECT_EQ(ShownEdges(Button), ExpectedEdges(Button, 0));
}

TEST_F(SkinnedForm, FocusedButtonShowsDotsInTheHotFontColour) {
  MoveMouse(Point(5, 5));
  Button->SetFocus();
  Pump(50);
  auto* a = dynamic_cast<TacBtnWnd*>(AdapterOf(Button));
  ASSERT_NE(a, nullptr);
  const TsGeneralData* gd = a->SkinData->Section();
  ASSERT_TRUE(gd->ShowFocus);
  const TRect r = a->CaptionRect();
  // The dotted frame's top row is one above the caption rectangle, but never above row 3. Its left
  // end is two pixels left of the caption.
  const int top = std::max(r.Top - 1, 3), left = r.Left - 2;
  const TColor c = ColorToRGB(gd->Props[1].FontColor.Color);
  // Packs the colour as 0xRRGGBB, the layout of the masked pixels from WindowPixels.
  const uint32_t font = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  const std::vector<uint32_t> px = WindowPixels(Button->Handle());
  // Dots sit where x + top is even. For left 10 and top 4 this gives x = 10; for left 11 and top 4
  // it gives x = 12.
  const int x = left + ((left + top) & 1);  // a dot of the top edge
  EXPECT_EQ(px[size_t(top) * size_t(Button->Width()) + size_t(x)], font);
  // The pixel next to a dot is not in the font colour, so the frame is dotted, not solid.
  EXPECT_NE(px[size_t(top) * size_t(Button->Width()) + size_t(x + 1)], font);
}

TEST_F(SkinnedForm, GlowFollowsThePointer) {
  // The glow setting is saved here and put back at the end, so other tests keep the manager's own
  // setting.
  const bool allowed = Manager->Effects.AllowGlowing;
  Manager->Effects.AllowGlowing = true;
  Skinned->SetFocus();
  MoveMouse(Point(5, 5));
  TsCommonData* link = AdapterOf(Button)->SkinData;
  // The skin must define a glow for this section, or no glow could appear on hover.
  ASSERT_GT(link->Section()->GlowCount, 0);
  MoveMouse(Centre(Button));
  EXPECT_NE(GlowOf(link->GlowID()), nullptr);
  SendMouseInput(MOUSEEVENTF_LEFTDOWN);
  Pump(80);
  // The glow goes away while the button is pressed, and it stays away after the pointer leaves.
  EXPECT_EQ(GlowOf(link->GlowID()), nullptr);
  SendMouseInput(MOUSEEVENTF_LEFTUP);
  MoveMouse(Point(5, 5));
  WaitUntil([this] { return !AdapterOf(Button)->FMouseAbove; }, 2000);
  EXPECT_EQ(GlowOf(link->GlowID()), nullptr);
  Manager->Effects.AllowGlowing = allowed;
}

TEST_F(SkinnedForm, PrintDrawsThePicture) {
  Skinned->SetFocus();
  MoveMouse(Point(5, 5));
  const int w = Button->Width(), h = Button->Height();
  TBitmap32 shot(w, h);
  BITMAPINFO bi{};
  // The negative height makes a top-down DIB, so row 0 of `bits` is the button's top row, as Edges
  // expects.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  SendMessageW(Button->Handle(), WM_PRINT, WPARAM(mem), PRF_CLIENT);
  // Flushes GDI's batch before the bits are read directly.
  GdiFlush();
  std::vector<uint32_t> printed(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(w) * size_t(h));
  for (uint32_t& p : printed) p &= 0xFFFFFF;
  // The bitmap is deselected before it is deleted, since a bitmap still selected into a DC cannot
  // be deleted.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  EXPECT_EQ(Edges(printed, w, h), ExpectedEdges(Button, 0));
}

TEST_F(SkinnedForm, TagMinus98IsLeftAlone) {
  auto* kept = AddButton<TButton>(20, 100, "Kept", -98);
  // Forces the window to be created now, so the test does not depend on when the form would create
  // it.
  kept->HandleNeeded();
  Pump(50);
  Provider->AdoptControls(nullptr);
  EXPECT_EQ(AdapterOf(kept), nullptr);
  EXPECT_EQ(Provider->Adapter()->IndexOf(kept), -1);
  // The provider also reports such a control as unsupported, so a later walk will not adopt it
  // either.
  EXPECT_FALSE(Provider->Adapter()->IsControlSupported(kept));
}

TEST_F(SkinnedForm, AdoptCommandNamesAControlOnlyForOurOwnSenders) {
  auto* later = AddButton<TButton>(20, 100, "Later", -98);
  later->HandleNeeded();
  // The tag is cleared only after the window exists. Adoption on creation has therefore passed,
  // and only the command below can adopt the button.
  later->Tag = 0;
  // Raw, from anyone: the address is never read.
  EXPECT_EQ(SendMessageW(Form->Handle(), SM_SKINCMD, WPARAM(SKC_CONTROLADDED) << 16, LPARAM(0x10)), 0);
  EXPECT_EQ(AdapterOf(later), nullptr);
  // With the form itself as lParam, the command makes the provider adopt `later`.
  SendSkinCommand(Form.get(), SKC_CONTROLADDED, 0, LPARAM(static_cast<TWinControl*>(Form.get())));
  EXPECT_NE(AdapterOf(later), nullptr);
}

TEST_F(SkinnedForm, RecreatedWindowIsAdoptedAgain) {
  const HWND old = Button->Handle();
  TacMainWnd* before = AdapterOf(Button);
  ASSERT_NE(before, nullptr);
  // The framework creates a new window for the same control; the old adapter cannot stay with the
  // old handle.
  Button->RecreateWnd();
  const HWND now = Button->Handle();
  ASSERT_NE(now, old);
  Pump(50);
  Provider->AdoptControls(nullptr);
  TacMainWnd* after = TacMainWnd::AdapterOf(now);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->CtrlHandle, now);
  // The count stays 1: the entry for the new window replaces the old one and does not sit beside
  // it.
  EXPECT_EQ(Provider->Adapter()->Count(), 1);
  EXPECT_EQ(SendSkinCommand(now, SKC_ISSKINNED), 1);
}

TEST_F(SkinnedForm, ButtonTakenOffTheFormIsLetGo) {
  const HWND h = Button->Handle();
  ASSERT_NE(AdapterOf(Button), nullptr);
  TForm other(nullptr);
  // The other form carries tag -98, so it makes no adapter for the button it receives.
  other.Tag = -98;
  Button->SetParent(&other);
  EXPECT_EQ(Provider->Adapter()->IndexOf(Button), -1);
  EXPECT_EQ(TacMainWnd::AdapterOf(h), nullptr);
  // The button is taken off `other` before it is deleted; `other` is a local and goes away at the
  // end of the test.
  Button->SetParent(nullptr);
  delete Button;
}

TEST_F(SkinnedForm, AddedButtonIsAdoptedWhenItsWindowComes) {
  auto* later = AddButton<TButton>(20, 100, "Later");
  // Creating the window is enough: no AdoptControls call is made, and the adapter follows from the
  // window's creation.
  later->HandleNeeded();
  Pump(50);
  EXPECT_NE(AdapterOf(later), nullptr);
  EXPECT_EQ(Provider->Adapter()->Count(), 2);
}

// Classes the gallery-like manager lists beside TButton.
class ListedClasses : public SkinnedForm {
protected:
  // The class names must be in the manager's lists before the base SetUp builds the form and its
  // provider walks the controls.
  void SetUp() override {
    for (auto [kind, cls] : Lists) Manager->ThirdLists[size_t(kind)].Add(cls);
    SkinnedForm::SetUp();
  }
  void TearDown() override {
    // The form goes first, then each name is taken off its list, so the lists match their state
    // before the test.
    SkinnedForm::TearDown();
    for (auto [kind, cls] : Lists) {
      TStringList& list = Manager->ThirdLists[size_t(kind)];
      list.Delete(list.IndexOf(cls));
    }
  }
  // Each pair is the index of one of the manager's lists and a class name to add to it.
  static constexpr std::pair<int, const char*> Lists[] = {
      {3, "TCheckBox"}, {3, "TRadioButton"}, {6, "TGroupBox"}, {8, "TPanel"}};
};

// Besides the adapter type per class, a TPanel's section depends on its bevels. Raised gives
// PANEL, lowered outer with raised inner gives GROUPBOX, and no outer bevel with a single border
// gives PANEL_LOW.
TEST_F(ListedClasses, ClassListsPickAdapterAndSection) {
  auto* check = new TCheckBox(Form.get());
  auto* radio = new TRadioButton(Form.get());
  auto* group = new TGroupBox(Form.get());
  auto* raised = new TPanel(Form.get());
  auto* sunkenRaised = new TPanel(Form.get());
  auto* flatBordered = new TPanel(Form.get());
  sunkenRaised->SetBevelOuter(TBevelCut::bvLowered);
  sunkenRaised->SetBevelInner(TBevelCut::bvRaised);
  flatBordered->SetBevelOuter(TBevelCut::bvNone);
  flatBordered->SetBorderStyle(TBorderStyle::bsSingle);
  const struct {
    TWinControl* Ctrl;
    const std::type_info& Type;
    const char* Section;
  } rows[] = {
      {check, typeid(TacCheckBoxWnd), "CHECKBOX"}, {radio, typeid(TacCheckBoxWnd), "CHECKBOX"},
      {group, typeid(TacGroupBoxWnd), "GROUPBOX"}, {raised, typeid(TacPanelWnd), "PANEL"},
      {sunkenRaised, typeid(TacPanelWnd), "GROUPBOX"}, {flatBordered, typeid(TacPanelWnd), "PANEL_LOW"},
  };
  int y = 70;
  for (const auto& r : rows) {
    r.Ctrl->SetBounds(20, y, 120, 22);
    r.Ctrl->SetCaption("Listed");
    r.Ctrl->SetParent(Form.get());
    y += 24;
  }
  Pump(50);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Section);
    TacMainWnd* a = AdapterOf(r.Ctrl);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(typeid(*a), r.Type);
    EXPECT_EQ(a->SkinData->SkinSection(), r.Section);
  }
  // Six new controls plus the Button from SetUp gives 7. The self-skinning TsBitBtn is not
  // counted.
  EXPECT_EQ(Provider->Adapter()->Count(), 1 + int(std::size(rows)));
}

// Framework classes listed as grids, list and tree views, page and tab
// controls, status bars and up-downs: the routing of each list.
class RoutedClasses : public SkinnedForm {
protected:
  // As in ListedClasses, the names go in before the form is built and come out after it is gone.
  void SetUp() override {
    for (auto [kind, cls] : Lists) Manager->ThirdLists[size_t(kind)].Add(cls);
    SkinnedForm::SetUp();
  }
  void TearDown() override {
    SkinnedForm::TearDown();
    for (auto [kind, cls] : Lists) {
      TStringList& list = Manager->ThirdLists[size_t(kind)];
      list.Delete(list.IndexOf(cls));
    }
  }
  static constexpr std::pair<int, const char*> Lists[] = {{5, "TListBox"},  {7, "TEdit"},      {9, "TMemo"},
                                                          {13, "TGroupBox"}, {14, "TPanel"},    {16, "TCheckBox"},
                                                          {19, "TRadioButton"}};
};

// A class put in a list gets that list's adapter and section, whatever control it really is:
// TListBox in list 5 gets a grid adapter with EDIT, and TRadioButton in list 19 gets an up-down
// adapter with SPEEDBUTTON_SMALL.
TEST_F(RoutedClasses, EachListPicksItsFamilyAndSection) {
  const struct {
    TWinControl* Ctrl;
    const std::type_info& Type;
    const char* Section;
  } rows[] = {
      {new TListBox(Form.get()), typeid(TacGridWnd), "EDIT"},
      {new TEdit(Form.get()), typeid(TacListViewWnd), "EDIT"},
      {new TMemo(Form.get()), typeid(TacTreeViewWnd), "EDIT"},
      {new TGroupBox(Form.get()), typeid(TacPageControlWnd), "PAGECONTROL"},
      {new TPanel(Form.get()), typeid(TacTabControlWnd), "PAGECONTROL"},
      {new TCheckBox(Form.get()), typeid(TacStatusBarWnd), "STATUSBAR"},
      {new TRadioButton(Form.get()), typeid(TacSpinWnd), "SPEEDBUTTON_SMALL"},
  };
  int y = 70;
  for (const auto& r : rows) {
    r.Ctrl->SetBounds(20, y, 120, 16);
    r.Ctrl->SetParent(Form.get());
    y += 17;
  }
  Pump(50);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Ctrl->ClassName());
    TacMainWnd* a = AdapterOf(r.Ctrl);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(typeid(*a), r.Type);
    EXPECT_EQ(a->SkinData->SkinSection(), r.Section);
    // Controls adopted through the framework are not in dialog mode, unlike children adopted by
    // window class, which are checked at the end of the file.
    EXPECT_FALSE(a->DlgMode);
  }
}

// A plain label takes the global font colour and stays transparent. A label with tag 98 turns
// opaque and keeps its colour. A TsLabel is not touched.
TEST_F(SkinnedForm, PlainLabelsTakeTheGlobalFontColourUntilTheSkinGoes) {
  auto* plain = new TLabel(Form.get());
  auto* kept = new TLabel(Form.get());
  auto* skinned = new TsLabel(Form.get());
  kept->Tag = 98;
  const TColor keptColor = kept->Font()->Color(), skinnedColor = skinned->Font()->Color();
  // The initializer_list gives the loop one element type for the two label classes.
  for (TControl* l : std::initializer_list<TControl*>{plain, kept, skinned}) l->SetParent(Form.get());
  Provider->AdoptControls(nullptr);
  EXPECT_FALSE(plain->ControlStyle.Contains(csOpaque));
  EXPECT_EQ(plain->Font()->Color(), Manager->GetGlobalFontColor());
  EXPECT_TRUE(kept->ControlStyle.Contains(csOpaque));
  EXPECT_EQ(kept->Font()->Color(), keptColor);
  EXPECT_EQ(skinned->Font()->Color(), skinnedColor);
  Manager->SetActive(false);
  // With the skin off the plain label is back to clWindowText, and the kept label still has its
  // own colour.
  EXPECT_EQ(plain->Font()->Color(), clWindowText);
  EXPECT_EQ(kept->Font()->Color(), keptColor);
}

// ---- a dialog's children by window class

TEST_F(Adapters, StaticTextIsLeftAlignedInTheSectionsFontColour) {
  // The static is created centred (SS_CENTER), but the test expects the adapter to draw its text
  // at the left.
  TForeign f(L"Static", SS_CENTER, L"Hi");
  MoveWindow(f.Child, 10, 10, 200, 24, TRUE);
  TacProvider p(Manager);
  ASSERT_NE(p.AddControl(f.Child), nullptr);
  RedrawWindow(f.Child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  Pump(30);
  const std::vector<uint32_t> px = WindowPixels(f.Child);
  // The top-left pixel is taken as the background, so any other colour counts as text.
  const uint32_t bg = px[0];
  const TsGeneralData& gd = Manager->gd[size_t(Manager->GetSkinIndex("CHECKBOX"))];
  const TColor c = ColorToRGB(gd.Props[0].FontColor.Color);
  const uint32_t font = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  // left starts past the last column and right before the first, so the first text pixel sets
  // both.
  int left = 200, right = -1;
  bool fontSeen = false;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t v = px[size_t(y) * 200 + size_t(x)];
      if (v == bg) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      fontSeen = fontSeen || v == font;
    }
  EXPECT_LT(left, 5);
  // For "Hi" in a 200-pixel-wide window, centred text would start near x = 100, so left < 5 and
  // right < 40 show it is drawn at the left.
  EXPECT_LT(right, 40);
  EXPECT_TRUE(fontSeen);
}

// Each child of a real dialog gets an adapter type and section chosen by its window class, style
// and extended style; some combinations get none.
TEST_F(Adapters, AddControlPicksAdapterAndSectionByWindowClass) {
  const HINSTANCE inst = GetModuleHandleW(nullptr);
  const HWND dlg = CreateWindowExW(0, L"#32770", L"Dialog", WS_POPUP | WS_VISIBLE | WS_CAPTION, 100, 100, 420, 320,
                                   nullptr, nullptr, inst, nullptr);
  ASSERT_NE(dlg, nullptr);
  struct TRow {
    const wchar_t* Cls;
    DWORD Style, ExStyle;
    const std::type_info* Type;  // nil: no adapter
    const char* Section;
    HWND Wnd = nullptr;
  };
  TRow rows[] = {
      {L"Static", SS_LEFT, 0, &typeid(TacStaticWnd), "CHECKBOX"},
      {L"Static", SS_CENTER | SS_NOPREFIX, 0, &typeid(TacStaticWnd), "CHECKBOX"},
      {L"Static", SS_ICON, 0, &typeid(TacIconWnd), "CHECKBOX"},
      {L"Static", SS_ICON, WS_EX_STATICEDGE, &typeid(TacEdgeWnd), "EDIT"},
      {L"Static", SS_SIMPLE, 0, nullptr, ""},
      {L"Static", SS_GRAYRECT, 0, nullptr, ""},
      {L"Button", BS_PUSHBUTTON, 0, &typeid(TacBtnWnd), "BUTTON"},
      {L"Button", BS_DEFPUSHBUTTON, 0, &typeid(TacBtnWnd), "BUTTON"},
      {L"Button", BS_AUTOCHECKBOX, 0, &typeid(TacCheckBoxWnd), "CHECKBOX"},
      {L"Button", BS_AUTORADIOBUTTON, 0, &typeid(TacCheckBoxWnd), "CHECKBOX"},
      {L"Button", BS_GROUPBOX, 0, &typeid(TacGroupBoxWnd), "GROUPBOX"},
      {L"#32770", 0, 0, &typeid(TacTransPanelWnd), "CHECKBOX"},
      {L"ScrollBar", SBS_SIZEGRIP, 0, &typeid(TacSizerWnd), "CHECKBOX"},
      {L"ScrollBar", SBS_HORZ, 0, nullptr, ""},
      {L"Edit", ES_LEFT, 0, &typeid(TacEditWnd), "EDIT"},
      {L"ListBox", LBS_NOTIFY, 0, &typeid(TacEditWnd), "EDIT"},
      {L"ComboBox", CBS_DROPDOWNLIST, 0, &typeid(TacComboBoxWnd), "COMBOBOX"},
      {L"SysListView32", 0, 0, &typeid(TacListViewWnd), "EDIT"},
      {L"SysTreeView32", 0, 0, &typeid(TacTreeViewWnd), "EDIT"},
      {L"msctls_trackbar32", 0, 0, &typeid(TacTrackWnd), "TRACKBAR"},
      {L"msctls_updown32", 0, 0, &typeid(TacSpinWnd), "SPEEDBUTTON_SMALL"},
      {L"SysTabControl32", 0, 0, &typeid(TacTabControlWnd), "PAGECONTROL"},
      {L"SysTabControl32", TCS_OWNERDRAWFIXED, 0, nullptr, ""},
      {L"msctls_statusbar32", CCS_NOPARENTALIGN | CCS_NORESIZE, 0, &typeid(TacStatusBarWnd), "STATUSBAR"},
  };
  // Each row sits 21 pixels below the previous one, one more than its height, so no two children
  // overlap.
  int y = 0;
  for (TRow& r : rows) {
    r.Wnd = CreateWindowExW(r.ExStyle, r.Cls, L"Text", WS_CHILD | WS_VISIBLE | r.Style, 10, y, 120, 20, dlg, nullptr,
                            inst, nullptr);
    ASSERT_NE(r.Wnd, nullptr);
    y += 21;
  }
  HICON icon = LoadIconW(nullptr, IDI_INFORMATION);
  // rows[2] is the SS_ICON static; it is given an icon so it has something to draw.
  SendMessageW(rows[2].Wnd, STM_SETICON, WPARAM(icon), 0);
  // A hidden child is not adopted.
  const HWND hidden = CreateWindowExW(0, L"Button", L"Hidden", WS_CHILD | BS_PUSHBUTTON, 200, 10, 80, 20, dlg, nullptr,
                                      inst, nullptr);
  // rows[6] is the BS_PUSHBUTTON; its procedure is saved to show that adoption replaces it and
  // that freeing the provider restores it.
  const WNDPROC buttonProc = ProcOf(rows[6].Wnd);
  {
    TacProvider p(Manager);
    // Walks the dialog's children and adopts each supported one that is visible.
    p.AddChildren(dlg);
    for (const TRow& r : rows) {
      TacMainWnd* a = TacMainWnd::AdapterOf(r.Wnd);
      SCOPED_TRACE(FromWide(r.Cls) + " style " + std::to_string(r.Style));
      if (!r.Type) {
        EXPECT_EQ(a, nullptr);
        continue;
      }
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(typeid(*a), *r.Type);
      EXPECT_EQ(a->SkinData->SkinSection(), r.Section);
      // Every child adopted from a dialog is in dialog mode.
      EXPECT_TRUE(a->DlgMode);
      EXPECT_EQ(p.AdapterOf(r.Wnd), a);
    }
    EXPECT_EQ(TacMainWnd::AdapterOf(hidden), nullptr);
    EXPECT_NE(ProcOf(rows[6].Wnd), buttonProc);
    // A second walk makes nothing twice.
    const int count = p.Count();
    p.AddChildren(dlg);
    // A second walk over the same children makes no new adapter.
    EXPECT_EQ(p.Count(), count);
    // Repaints the whole dialog with all its adapters in place before they are freed, so painting
    // happens at least once under them.
    RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(50);
  }
  // Freeing the provider gives every window back.
  EXPECT_EQ(ProcOf(rows[6].Wnd), buttonProc);
  for (const TRow& r : rows) EXPECT_EQ(TacMainWnd::AdapterOf(r.Wnd), nullptr);
  DestroyWindow(dlg);
}

}  // namespace
