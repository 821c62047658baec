// The windows at the display's scale: started once per DPI by run_dpiwin.sh
// on a prefix set to that DPI (QN_EXPECT_DPI names it). The tool window and
// its colour dialog, and the skin gallery with the system's common controls,
// are measured as a user would see them.
#include "app/MFcode.h"
#include "colordialog/acScreenPicker.h"
#include "colordialog/acScreenPickerMath.h"
#include "colordialog/sColorDialog.h"
#include "colordialog/sSkinHook.h"
#include "controls/sCalcUnitWin.h"
#include "frames/acEngineHooks.h"
#include "gallery/GalleryForm.h"
#include "tests/framework/TestSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Sizes at 96 DPI with the built-in skin: the client area and the frame.
struct TWindowSize96 {
  SIZE Client;
  SIZE Frame;  // outer minus client
};
constexpr TWindowSize96 ToolWindow96{{124, 103}, {6, 22}};
constexpr TWindowSize96 ColorDialog96{{535, 459}, {6, 25}};

int ExpectedDpi() {
  const char* v = std::getenv("QN_EXPECT_DPI");
  return v ? std::atoi(v) : 96;
}

int At(int value96) { return MulDiv(value96, ExpectedDpi(), 96); }

SIZE OuterSize(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return {r.right - r.left, r.bottom - r.top};
}

// The client area is exactly the scaled one (give or take the rounding of
// its edges); the frame around it is the skin's, which the skin painter
// measures for the scale: no smaller than at 96 DPI, no bigger than scaled.
// A form whose outer height is fixed (the dialog's) has that scaled instead.
void ExpectScaledSize(HWND wnd, const TWindowSize96& at96, const char* what, bool fixedOuterHeight = false) {
  RECT client{};
  GetClientRect(wnd, &client);
  const SIZE outer = OuterSize(wnd);
  std::printf("%s at %d DPI: %ld x %ld, client %ld x %ld\n", what, ExpectedDpi(), outer.cx, outer.cy, client.right,
              client.bottom);
  const SIZE frame{outer.cx - client.right, outer.cy - client.bottom};
  EXPECT_NEAR(client.right, At(at96.Client.cx), 1) << what << " client width at " << ExpectedDpi() << " DPI";
  if (fixedOuterHeight)
    EXPECT_NEAR(outer.cy, At(at96.Client.cy + at96.Frame.cy), 1) << what << " height at " << ExpectedDpi() << " DPI";
  else
    EXPECT_NEAR(client.bottom, At(at96.Client.cy), 1) << what << " client height at " << ExpectedDpi() << " DPI";
  EXPECT_GE(frame.cx, at96.Frame.cx) << what;
  EXPECT_LE(frame.cx, At(at96.Frame.cx) + 1) << what;
  EXPECT_GE(frame.cy, at96.Frame.cy) << what;
  EXPECT_LE(frame.cy, At(at96.Frame.cy) + 1) << what;
}

std::string NameOf(const TControl* c) {
  return std::string(c->ClassName()) + (c->Name().empty() ? "" : " " + c->Name()) + " \"" + c->Caption() + "\"";
}

// Every control below root, depth first.
void ForEachControl(TWinControl* root, const std::function<void(TControl*)>& f) {
  for (int i = 0; i < root->ControlCount(); ++i) {
    TControl* c = root->Controls(i);
    f(c);
    if (auto* w = dynamic_cast<TWinControl*>(c)) ForEachControl(w, f);
  }
}

// Each visible control lies in its parent's client area, as the framework
// and the system both see it.
void ExpectInsideParents(TWinControl* root) {
  ForEachControl(root, [](TControl* c) {
    if (!c->Visible()) return;
    const TRect client = c->Parent()->ClientRect();
    EXPECT_EQ(IntersectRect(c->BoundsRect(), client), c->BoundsRect())
        << NameOf(c) << " leaves " << NameOf(c->Parent()) << " at " << ExpectedDpi() << " DPI";
    EXPECT_EQ(c->CurrentPPI(), ExpectedDpi()) << NameOf(c);
  });
}

// The same for raw child windows (the gallery's common controls).
void ExpectWindowsInsideParents(HWND parent) {
  RECT client{};
  GetClientRect(parent, &client);
  for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsWindowVisible(w)) continue;
    RECT r{};
    GetWindowRect(w, &r);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
        << FromWide(cls) << " leaves its parent at " << ExpectedDpi() << " DPI";
  }
}

SIZE TextSize(HFONT font, const String& text) { return SingleLineTextSize(font, ToWide(text)); }

// The caption or text of every control with one fits the control: measured
// in the control's own font, it is no wider and no taller than its client
// area (a check box's or radio button's box beside it counted).
void ExpectTextsFit(TWinControl* root, const std::function<bool(TControl*)>& skip = nullptr) {
  ForEachControl(root, [&](TControl* c) {
    if (!c->Visible() || (skip && skip(c))) return;
    const String text = c->Caption();
    if (text.empty()) return;
    const SIZE s = TextSize(c->Font()->Handle(), text);
    const bool boxed = dynamic_cast<TCheckBox*>(c) || dynamic_cast<TRadioButton*>(c);
    const int box = boxed ? c->ScaleValue(16) : 0;
    EXPECT_LE(s.cx + box, c->ClientWidth()) << NameOf(c) << " cuts its text at " << ExpectedDpi() << " DPI";
    EXPECT_LE(s.cy, c->ClientHeight()) << NameOf(c) << " cuts its text at " << ExpectedDpi() << " DPI";
  });
}

HFONT WindowFont(HWND w) { return HFONT(SendMessageW(w, WM_GETFONT, 0, 0)); }

// A borderless window showing a picture whose every pixel has its own colour.
constexpr int PictureWidth = 64, PictureHeight = 40;
uint32_t PicturePixel(int x, int y) { return uint32_t(x * 4) << 16 | uint32_t(y * 6) << 8 | 0x55; }

LRESULT CALLBACK PictureProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return DefWindowProcW(wnd, msg, wParam, lParam);
  std::vector<uint32_t> bits;
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x) bits.push_back(PicturePixel(x, y));
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), PictureWidth, -PictureHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  SetDIBitsToDevice(dc, 0, 0, PictureWidth, PictureHeight, 0, 0, 0, PictureHeight, bits.data(), &bi, DIB_RGB_COLORS);
  EndPaint(wnd, &ps);
  return 0;
}

HWND PictureWindow(TPoint at) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PictureProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QnDpiPicture";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, at.X, at.Y, PictureWidth, PictureHeight, nullptr,
                           nullptr, wc.hInstance, nullptr);
  ShowWindow(w, SW_SHOWNOACTIVATE);
  UpdateWindow(w);
  return w;
}

COLORREF ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return c;
}

// Waits (off the UI thread) until the pick window is up and painted.
bool WaitForPickWindow() {
  for (int i = 0; i < 500; ++i) {
    HWND w = FindWindowW(L"TacPickWindow", nullptr);
    if (w && IsWindowVisible(w)) {
      Sleep(150);
      return true;
    }
    Sleep(10);
  }
  return false;
}

}  // namespace

class DpiWin : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InstallSkinEngineHooks(false);
    InstallSkinnedColorDialog();
  }
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    FDir = FromWide(tmp) + "qn-dpiwin-" + std::to_string(GetCurrentProcessId()) + "\\";
    fs::create_directories(fs::path(ToWide(FDir)));
    SettingsFileName = FDir + "settings.ini";
  }
  void TearDown() override {
    SettingsFileName.clear();
    std::error_code ec;
    fs::remove_all(fs::path(ToWide(FDir)), ec);
  }
  String FDir;
};

TEST_F(DpiWin, TheDisplayHasTheScaleTheRunAskedFor) {
  TForm probe(nullptr);
  probe.HandleNeeded();
  ASSERT_EQ(WindowDpi(probe.Handle()), ExpectedDpi()) << "the prefix's LogPixels did not take";
  EXPECT_EQ(probe.CurrentPPI(), ExpectedDpi());
}

// The tool window opens its colour dialog as it shows: both are measured,
// the dialog from inside its modal loop.
TEST_F(DpiWin, ToolWindowAndItsColourDialogAreLaidOutAtTheScale) {
  auto* form = new TMForm(Application);
  Application->SetMainForm(form);
  MForm = form;
  form->AfterConstruction();
  bool dialogSeen = false;
  form->CD->SetOptions(TColorDialogOptions{cdFullOpen});
  form->CD->OnShow = [&](TObject*) {
    TsColorDialogForm& d = *acColorDialogForm;
    Pump(150);
    dialogSeen = true;
    ExpectScaledSize(d.Handle(), ColorDialog96, "colour dialog", true);
    ExpectInsideParents(&d);
    ExpectWindowsInsideParents(d.Handle());
    ExpectTextsFit(&d);
    // The field and the bar are pictures of their panels at this scale.
    EXPECT_EQ(d.ExtBmp.Width(), d.ColorPanel->Width());
    EXPECT_EQ(d.ColorPanel->Width(), At(FieldWidth));
    EXPECT_EQ(d.GradPanel->Height(), At(BarHeight));
    // The eyedropper's glyph at the scale, its transparent magenta unmixed.
    const TBitmap32& glyph = d.sSpeedButton1->Glyph;
    EXPECT_EQ(glyph.Width(), At(TacEyedropperButton::GlyphWidth));
    EXPECT_EQ(glyph.Height(), At(TacEyedropperButton::GlyphHeight));
    int fringe = 0;
    for (int y = 0; y < glyph.Height(); ++y)
      for (int x = 0; x < glyph.Width(); ++x) {
        const uint32_t p = glyph.Pixel(x, y) & 0xFFFFFF;
        const bool pinkish = (p >> 16 & 0xFF) > 160 && (p >> 8 & 0xFF) < 96 && (p & 0xFF) > 160;
        fringe += pinkish && p != 0xFF00FF;
      }
    EXPECT_EQ(fringe, 0) << "magenta mixed into the glyph's edges";
    // The palettes' cells grew with them and stay inside them.
    for (TsColorsPanel* p : {d.MainPal, d.AddPal}) {
      EXPECT_EQ(p->Grid().ItemWidth(), At(21));
      for (const TsColInfo& cell : p->Grid().ColorsArray())
        EXPECT_EQ(IntersectRect(cell.R, p->ClientRect()), cell.R) << NameOf(p);
    }
    d.SetModalResult(mrCancel);
  };
  form->Show();
  Pump(200);
  EXPECT_TRUE(dialogSeen);
  ExpectScaledSize(form->Handle(), ToolWindow96, "tool window");
  // The edit and the swatch are a little wider than the client by design:
  // they scale with it instead.
  EXPECT_EQ(form->E->BoundsRect(), Rect(0, 0, At(129), At(26)));
  EXPECT_EQ(form->I->BoundsRect(), Rect(0, At(24), At(129), At(105)));
  const SIZE code = TextSize(form->E->Font()->Handle(), "#FFFFFF");
  EXPECT_LE(code.cx, form->E->ClientWidth());
  EXPECT_LE(code.cy, form->E->ClientHeight());
  // Still on the work area after growing.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_LE(form->Left() + form->Width(), work.right);
  EXPECT_LE(form->Top() + form->Height(), work.bottom);

  // The system moves it to a monitor of twice the scale, then back.
  const int dpi = ExpectedDpi();
  const TRect before = form->BoundsRect();
  const RECT twice{before.Left, before.Top, before.Left + 2 * before.Width(), before.Top + 2 * before.Height()};
  SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi), reinterpret_cast<LPARAM>(&twice));
  EXPECT_EQ(form->CurrentPPI(), 2 * dpi);
  EXPECT_EQ(form->BoundsRect(), Rect(twice.left, twice.top, twice.right, twice.bottom));
  EXPECT_EQ(form->E->BoundsRect(), Rect(0, 0, 2 * At(129), 2 * At(26)));
  EXPECT_EQ(form->E->Font()->Height(), 2 * At(-15));
  EXPECT_EQ(OuterSize(form->Handle()).cx, 2 * before.Width());
  const RECT back{before.Left, before.Top, before.Right, before.Bottom};
  SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&back));
  EXPECT_EQ(form->BoundsRect(), before);
  EXPECT_EQ(form->E->BoundsRect(), Rect(0, 0, At(129), At(26)));
  EXPECT_EQ(form->E->Font()->Height(), At(-15));

  MForm = nullptr;
  delete form;
  Pump(50);
}

// Positions stored at 96 DPI: one that still fits is kept, one in the
// bottom right corner (where the window was at 96 DPI) or on a monitor that is
// gone comes back whole onto the work area.
TEST_F(DpiWin, StoredPositionsStayOnTheWorkAreaAtTheScale) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const struct {
    int X, Y;
    bool Kept;
  } cases[] = {{100, 120, true},
               {work.right - ToolWindow96.Client.cx - ToolWindow96.Frame.cx,
                work.bottom - ToolWindow96.Client.cy - ToolWindow96.Frame.cy, false},
               {5000, -3000, false}};
  for (const auto& c : cases) {
    std::FILE* f = std::fopen(SettingsFileName.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fprintf(f, "[POS]\r\nX=%d\r\nY=%d\r\n", c.X, c.Y);
    std::fclose(f);
    auto* form = new TMForm(Application);
    MForm = form;
    form->AfterConstruction();
    form->HandleNeeded();
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    EXPECT_TRUE(r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom)
        << "stored at " << c.X << ", " << c.Y;
    if (c.Kept) EXPECT_EQ(Point(r.left, r.top), Point(c.X, c.Y));
    EXPECT_NEAR(r.right - r.left, At(ToolWindow96.Client.cx) + ToolWindow96.Frame.cx, At(ToolWindow96.Frame.cx));
    MForm = nullptr;
    delete form;
  }
}

TEST_F(DpiWin, GalleryAndTheSystemsCommonControlsAreLaidOutAtTheScale) {
  TGalleryForm gallery(nullptr);
  gallery.Show();
  Pump(300);
  ExpectInsideParents(&gallery);
  ExpectWindowsInsideParents(gallery.CommonPanel->Handle());
  // Headers and row names are measured; the memo's long lines scroll by design.
  ExpectTextsFit(&gallery, [&](TControl* c) { return c == gallery.Memo || c == gallery.ListBox; });

  // The list view shows all six rows, each value whole.
  const HWND list = gallery.ListView;
  ASSERT_TRUE(list);
  EXPECT_GE(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 6);
  const int valueColumn = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
  const int valueText = int(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(L"#FF00FF")));
  EXPECT_LE(valueText + gallery.ScaleValue(12), valueColumn) << "values cut in the list view";
  // Tree rows, tabs and status bar are as tall as their text.
  const int textHeight = TextSize(WindowFont(gallery.TreeView), "Colour models").cy;
  EXPECT_EQ(TextSize(WindowFont(list), "Ag").cy, textHeight) << "one font for the scale";
  EXPECT_GE(SendMessageW(gallery.TreeView, TVM_GETITEMHEIGHT, 0, 0), textHeight);
  RECT tab{};
  SendMessageW(gallery.TabControl, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
  EXPECT_GE(tab.bottom - tab.top, textHeight);
  RECT status{};
  GetClientRect(gallery.StatusBar, &status);
  EXPECT_GE(status.bottom, textHeight + 2);
}

// The eyedropper picks the physical pixel under the cross; its magnifier
// shows that pixel in its centre cell, with cells and text band at the scale.
TEST_F(DpiWin, EyedropperPicksThePhysicalPixelAndItsMagnifierScales) {
  const TPoint at = Point(300, 200);
  HWND picture = PictureWindow(at);
  Pump(200);
  const TMagnifierLayout layout = MagnifierLayoutForDpi(ExpectedDpi());
  EXPECT_EQ(layout.Zoom, At(10));
  COLORREF centre = 0, band = 0;
  std::thread driver([&] {
    if (!WaitForPickWindow()) return;
    SendMouseInput(MOUSEEVENTF_MOVE, Point(at.X + 10, at.Y + 11));
    Sleep(150);
    const TRect monitor = Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const TRect mag = PlaceMagnifier(Point(at.X + 10, at.Y + 11), layout, monitor);
    const int middle = layout.Cells / 2 * layout.Zoom + layout.Zoom / 2;
    centre = ScreenPixel(mag.Left + middle, mag.Top + middle);
    band = ScreenPixel(mag.Right - 2, mag.Bottom - 2);  // inside the text band's frame
    SendMouseInput(MOUSEEVENTF_LEFTDOWN);
    SendMouseInput(MOUSEEVENTF_LEFTUP);
  });
  const std::optional<TColor> picked = RunEyedropper();
  driver.join();
  DestroyWindow(picture);
  const uint32_t expected = PicturePixel(10, 11);
  const TColor expectedColor = RGBColor(uint8_t(expected >> 16), uint8_t(expected >> 8), uint8_t(expected));
  ASSERT_TRUE(picked.has_value()) << "no pick";
  EXPECT_EQ(*picked, expectedColor) << "not the pixel under the cross";
  EXPECT_EQ(centre, COLORREF(expectedColor)) << "the magnifier's centre cell";
  EXPECT_EQ(band, RGB(32, 32, 32)) << "the text band's fill at the scaled size";
}

TEST_F(DpiWin, CalculatorIsLaidOutAtTheScale) {
  TsCalcForm calc(nullptr);
  calc.Show();
  Pump(150);
  EXPECT_EQ(calc.CurrentPPI(), ExpectedDpi());
  ExpectInsideParents(&calc);
  ExpectTextsFit(&calc);
  calc.Hide();
}
