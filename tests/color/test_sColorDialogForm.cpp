// The skinned colour dialog form on real windows, opened through Execute and
// driven by real mouse and keyboard input from inside its modal run.
#include <gtest/gtest.h>

#include "colordialog/sColorDialog.h"
#include "colordialog/sContrast.h"
#include "colordialog/sSkinHook.h"
#include "frames/acEngineHooks.h"
#include "tests/color/SkinnedDialogSuite.h"
#include "tests/framework/TestSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <commctrl.h>

#include <functional>
#include <memory>

namespace {

constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

void SendMouse(DWORD flags, TPoint screen = Point(-1, -1)) {
  SendMouseInput(flags, screen);
  Pump(80);
}

TPoint OnScreen(TControl* c, int x, int y) { return c->ClientToScreen(Point(x, y)); }

// A pixel of the screen at a control's client point, as TColor.
TColor ScreenPixel(TControl* c, int x, int y) {
  const TPoint p = c->ClientToScreen(Point(x, y));
  HDC screen = GetDC(nullptr);
  const COLORREF color = GetPixel(screen, p.X, p.Y);
  ReleaseDC(nullptr, screen);
  return TColor(color);
}

void Click(TControl* c, int x, int y) {
  SendMouse(MOUSEEVENTF_MOVE, OnScreen(c, x, y));
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  SendMouse(MOUSEEVENTF_LEFTUP);
}

void Key(WORD vk) {
  SendKey(vk);
  Pump(100);
}

void Type(const wchar_t* text) {
  SendText(text);
  Pump(150);
}

bool CursorConfined() {
  RECT clip{};
  GetClipCursor(&clip);
  return clip.left > 0 || clip.top > 0 || clip.right < GetSystemMetrics(SM_CXSCREEN) ||
         clip.bottom < GetSystemMetrics(SM_CYSCREEN);
}

// Centre of cell i of a palette, in the palette's client coordinates.
TPoint CellCentre(TsColorsPanel* p, int i) {
  const TRect r = p->Grid().ColorsArray()[size_t(i)].R;
  return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

class ColorDialogForm : public SkinnedDialogSuite {
protected:
  // Executes the dialog; the script runs once the form is shown and must
  // close it (a form left open is cancelled).
  bool Run(const std::function<void(TsColorDialogForm&)>& script) {
    const bool ok = RunScript(*Dialog, script);
    EXPECT_EQ(acColorDialogForm, nullptr);
    EXPECT_FALSE(CursorConfined());
    return ok;
  }
  static String Field(TsColorDialogForm& f, TColorEditField field) { return f.FieldEdit(field)->Text(); }

  void SetUp() override {
    Dialog = std::make_unique<TsColorDialog>(nullptr);
    SendMouse(MOUSEEVENTF_MOVE, Point(2, 2));
  }
  std::unique_ptr<TsColorDialog> Dialog;
};

TEST_F(ColorDialogForm, ControlsSitAtTheirDesignedPlacesWithTheirCaptions) {
  struct TPlace {
    const char* Name;
    int L, T, W, H;
  };
  Run([](TsColorDialogForm& f) {
    using D = TsColorDialogForm;
    const std::pair<TControl*, TPlace> places[] = {
        {f.sSpeedButton1, {"picker", 20, 308, 37, 33}},  {f.sBitBtn1, {"OK", 7, D::ButtonRowTop, 69, 25}},
        {f.sBitBtn2, {"Cancel", 77, D::ButtonRowTop, 69, 25}}, {f.ColorPanel, {"field", 234, 8, 260, 260}},
        {f.GradPanel, {"bar", 502, 8, 20, 260}},         {f.SelectedPanel, {"selected", 234, 276, 131, 69}},
        {f.AlphaPanel, {"alpha bar", 234, 348, 131, 19}}, {f.sAEdit, {"A", 394, 348, 33, 19}},
        {f.sEditContrast, {"WCAG", 234, D::WcagRowTop, 293, 19}},
        {f.sEditApca, {"APCA", 234, D::ApcaRowTop, 293, 19}},
        {f.sHEdit, {"H", 394, 276, 33, 19}},             {f.sBEdit, {"Blue", 494, 324, 33, 19}},
        {f.sBitBtn3, {"Add", 8, 352, 209, 25}},          {f.sBitBtn4, {"Define", 8, 268, 209, 25}},
        {f.MainPal, {"MainPal", 1, 21, 223, 167}},       {f.AddPal, {"AddPal", 1, 205, 223, 59}},
        {f.sEditHex, {"hex", 142, 302, 70, 21}},         {f.sEditDecimal, {"decimal", 142, 323, 70, 19}},
        {f.sBitBtn5, {"Help", 147, D::ButtonRowTop, 69, 25}},
    };
    for (const auto& [c, p] : places)
      EXPECT_EQ(c->BoundsRect(), Rect(p.L, p.T, p.L + p.W, p.T + p.H)) << p.Name;
    // The contrast band: one row left to right, inside the right column.
    const std::vector<TControl*> band = {f.sEditAgainst, f.AgainstPanel, f.sSwapButton, f.sFixAAButton,
                                         f.sFixAAAButton};
    for (size_t i = 0; i < band.size(); ++i) {
      EXPECT_GE(band[i]->Top(), D::AgainstRowTop);
      EXPECT_LE(band[i]->Top() + band[i]->Height(), D::AgainstRowTop + D::ButtonHeight);
      if (i > 0) {
        EXPECT_GT(band[i]->Left(), band[i - 1]->Left() + band[i - 1]->Width());
      }
    }
    EXPECT_EQ(f.sFixAAAButton->Left() + f.sFixAAAButton->Width(), D::LowerRight);
    EXPECT_EQ(f.sEditAgainst->BoundLabel()->Caption(), "Against :");
    EXPECT_EQ(f.sFixAAButton->Caption(), "Fix AA");
    EXPECT_EQ(f.sFixAAAButton->Caption(), "Fix AAA");
    EXPECT_EQ(f.Caption(), "Color");
    EXPECT_EQ(f.sBitBtn1->Caption(), "OK");
    EXPECT_EQ(f.sBitBtn2->Caption(), "Cancel");
    EXPECT_EQ(f.sBitBtn3->Caption(), "Add to custom colors set");
    EXPECT_EQ(f.sBitBtn4->Caption(), "Define colors");
    EXPECT_EQ(f.sBitBtn5->Caption(), "&Help");
    EXPECT_EQ(f.sLabel1->Caption(), "Main palette :");
    EXPECT_EQ(f.sLabel2->Caption(), "Additional colors :");
    EXPECT_EQ(f.sEditHex->BoundLabel()->Caption(), "Hex - ");
    EXPECT_EQ(f.sEditDecimal->BoundLabel()->Caption(), "Decimal - ");
    EXPECT_EQ(f.sREdit->BoundLabel()->Caption(), "Red :");
    EXPECT_EQ(f.sGEdit->BoundLabel()->Caption(), "Green :");
    EXPECT_EQ(f.sBEdit->BoundLabel()->Caption(), "Blue :");
    EXPECT_EQ(f.sHEdit->BoundLabel()->Caption(), "H :");
    EXPECT_EQ(f.Height(), TsColorDialogForm::FixedHeight);
    // Tab order from the hex field on.
    std::vector<TWinControl*> tabs;
    f.GetTabOrderList(tabs);
    const std::vector<TWinControl*> expected = {
        f.sEditHex,  f.sEditDecimal, f.sHEdit,     f.sSEdit,     f.sVEdit,       f.sAEdit,   f.sREdit,
        f.sGEdit,    f.sBEdit,       f.sEditAgainst, f.sSwapButton, f.sFixAAButton, f.sFixAAAButton, f.sBitBtn1,
        f.sBitBtn2,  f.sBitBtn5,     f.sBitBtn3,   f.sBitBtn4,   f.MainPal,      f.AddPal,   f.ColorPanel,
        f.GradPanel, f.AlphaPanel,   f.sEditContrast, f.sEditApca};
    EXPECT_EQ(tabs, expected);
  });
}

TEST_F(ColorDialogForm, OptionsChooseTheWidthAndTheButtons) {
  struct TCase {
    TColorDialogOptions Options;
    int Width;
    bool DefineEnabled, HelpVisible;
  } cases[] = {
      {{}, TsColorDialogForm::NarrowWidth, true, false},
      {{cdFullOpen}, TsColorDialogForm::FullWidth, false, false},
      {{cdFullOpen, cdPreventFullOpen}, TsColorDialogForm::FullWidth, false, false},
      {{cdPreventFullOpen, cdShowHelp}, TsColorDialogForm::NarrowWidth, false, true},
  };
  for (const TCase& c : cases) {
    Dialog->SetOptions(c.Options);
    Run([&](TsColorDialogForm& f) {
      EXPECT_EQ(f.Width(), c.Width);
      EXPECT_EQ(f.sBitBtn4->Enabled(), c.DefineEnabled);
      EXPECT_EQ(f.sBitBtn5->Visible(), c.HelpVisible);
      if (c.DefineEnabled) {
        Click(f.sBitBtn4, 20, 12);
        EXPECT_EQ(f.Width(), TsColorDialogForm::FullWidth);
        EXPECT_FALSE(f.sBitBtn4->Enabled());
      }
    });
  }
}

TEST_F(ColorDialogForm, OpensWithTheOwnersColourInEveryFieldAndEnterConfirms) {
  Dialog->SetColor(Rgb(60, 61, 61));
  int shows = 0, closes = 0;
  Dialog->OnClose = [&](TObject*) { ++closes; };
  // The fields are filled before the window shows, so its first paint has the colour.
  String hexWhenShown = "not shown";
  OnColorDialogFormShowing = [&](TsColorDialogForm& form) {
    auto id = std::make_shared<int>(0);
    *id = form.AttachWindowProc([&form, &hexWhenShown, id](TMessage& m) {
      if (m.Msg == WM_SHOWWINDOW && m.WParam) hexWhenShown = Field(form, TColorEditField::Hex);
      form.CallPreviousWindowProc(*id, m);
    });
  };
  EXPECT_TRUE(Run([&](TsColorDialogForm& f) {
    ++shows;
    EXPECT_EQ(hexWhenShown, "3C3D3D");
    using F = TColorEditField;
    const std::pair<F, const char*> expected[] = {{F::Hex, "3C3D3D"}, {F::Decimal, "4013372"}, {F::H, "180"},
                                                  {F::S, "2"},        {F::V, "24"},            {F::R, "60"},
                                                  {F::G, "61"},       {F::B, "61"}};
    for (const auto& [field, text] : expected) EXPECT_EQ(Field(f, field), text) << int(field);
    EXPECT_EQ(f.SelectedPanel->Brush()->Color(), Rgb(60, 61, 61));
    Key(VK_RETURN);
    EXPECT_EQ(f.ModalResult(), mrOk);
  }));
  OnColorDialogFormShowing = nullptr;
  EXPECT_EQ(Dialog->Color(), Rgb(60, 61, 61));
  EXPECT_EQ(closes, 1);
  // After a close the custom colours are the grid's 16 words.
  ASSERT_EQ(Dialog->CustomColors()->Count(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Dialog->CustomColors()->Strings(i), "FFFFFF");
}

TEST_F(ColorDialogForm, PaletteClickSelectsAndADoubleClickConfirms) {
  Dialog->SetColor(clWhite);
  EXPECT_TRUE(Run([](TsColorDialogForm& f) {
    const TPoint red = CellCentre(f.MainPal, 28);  // "FF0000"
    Click(f.MainPal, red.X, red.Y);
    EXPECT_EQ(f.MainPal->ItemIndex(), 28);
    EXPECT_EQ(Field(f, TColorEditField::Hex), "FF0000");
    EXPECT_EQ(Field(f, TColorEditField::Decimal), "255");
    EXPECT_EQ(Field(f, TColorEditField::H), "0");
    EXPECT_EQ(Field(f, TColorEditField::S), "100");
    EXPECT_EQ(Field(f, TColorEditField::V), "100");
    EXPECT_TRUE(f.MainPal->Focused());
    // The selected cell is framed white, then black, then the dotted focus.
    const TRect cell = f.MainPal->Grid().ColorsArray()[28].R;
    EXPECT_EQ(ScreenPixel(f.MainPal, cell.Left, red.Y), clRed);
    EXPECT_EQ(ScreenPixel(f.MainPal, cell.Left - 1, red.Y), clWhite);
    EXPECT_EQ(ScreenPixel(f.MainPal, cell.Left - 2, red.Y), clBlack);
    const TColor background = ScreenPixel(f.MainPal, cell.Left - 3, red.Y);
    // A click in the gap right of cell 0 belongs to cell 0; the old frame goes.
    int changes = 0;
    f.MainPal->OnChange = [&, old = f.MainPal->OnChange](TObject* s) {
      ++changes;
      old(s);
    };
    Click(f.MainPal, 30, 10);
    EXPECT_EQ(f.MainPal->ItemIndex(), 0);
    EXPECT_EQ(Field(f, TColorEditField::Hex), "8080FF");
    EXPECT_EQ(ScreenPixel(f.MainPal, cell.Left - 1, red.Y), background);
    Click(f.MainPal, 30, 10);  // the selected cell again: no change
    EXPECT_EQ(changes, 1);
    // The cell under a double click is taken and confirmed.
    const TPoint blue = CellCentre(f.MainPal, 8);  // "0000FF"
    SendMouse(MOUSEEVENTF_MOVE, OnScreen(f.MainPal, blue.X, blue.Y));
    for (int i = 0; i < 2; ++i) {
      SendMouse(MOUSEEVENTF_LEFTDOWN);
      SendMouse(MOUSEEVENTF_LEFTUP);
    }
    EXPECT_EQ(f.ModalResult(), mrOk);
  }));
  EXPECT_EQ(Dialog->Color(), Rgb(0, 0, 255));
}

TEST_F(ColorDialogForm, TypedCodesStayAsTypedAndMoveEveryOtherField) {
  Dialog->SetColor(clWhite);
  EXPECT_FALSE(Run([](TsColorDialogForm& f) {
    using F = TColorEditField;
    f.sEditHex->SetFocus();
    f.sEditHex->SelectAll();
    Type(L"ff");  // half typed: no colour yet
    EXPECT_EQ(Field(f, F::Hex), "ff");
    EXPECT_EQ(f.SelectedColor(), clWhite);
    Type(L"0000");
    EXPECT_EQ(f.SelectedColor(), Rgb(255, 0, 0));
    EXPECT_EQ(Field(f, F::Decimal), "255");
    EXPECT_EQ(Field(f, F::R), "255");
    // CSS typed key by key reaches what a paste of it does, and only then.
    f.sEditHex->SelectAll();
    Type(L"rgb(10 20 3");
    EXPECT_EQ(f.SelectedColor(), Rgb(255, 0, 0));
    Type(L"0)");
    EXPECT_EQ(f.SelectedColor(), Rgb(10, 20, 30));
    Key(VK_TAB);  // leaving the field shows the colour in the field's own form
    EXPECT_EQ(Field(f, F::Hex), "0A141E");
    EXPECT_EQ(GetFocus(), f.sEditDecimal->Handle());
    // Enter on text that is no colour keeps the dialog, the text selected;
    // leaving the field then gives it its colour back.
    f.sEditHex->SetFocus();
    f.sEditHex->SelectAll();
    Type(L"rgb(1 2");
    Key(VK_RETURN);
    EXPECT_EQ(f.ModalResult(), mrNone);
    EXPECT_EQ(Field(f, F::Hex), "rgb(1 2");
    EXPECT_EQ(f.sEditHex->SelLength(), 7);
    EXPECT_EQ(f.SelectedColor(), Rgb(10, 20, 30));
    // Numbers out of range are taken clamped, and the field shows it.
    f.sREdit->SetFocus();
    f.sREdit->SelectAll();
    Type(L"300");
    EXPECT_EQ(Field(f, F::R), "255");
    Key(VK_TAB);
    EXPECT_EQ(Field(f, F::R), "255");
    EXPECT_EQ(Field(f, F::Hex), "FF141E");  // the hex field had its colour back
    EXPECT_EQ(f.SelectedColor(), Rgb(255, 20, 30));
    f.sHEdit->SetFocus();
    f.sHEdit->SelectAll();
    Type(L"400");
    EXPECT_EQ(Field(f, F::H), "40");
    Key(VK_TAB);
    EXPECT_EQ(Field(f, F::H), "40");
    EXPECT_EQ(f.SelectedColor(), HsvToColor(40, 0.92, 1.0));
    Key(VK_ESCAPE);
    EXPECT_EQ(f.ModalResult(), mrCancel);
  }));
  EXPECT_EQ(Dialog->Color(), clWhite);
}

// Ctrl+V into a number field: junk is taken back before anything hears of
// it (the palette's cell stays selected), a number is taken clamped.
TEST_F(ColorDialogForm, PastedJunkChangesNothingAndAPastedNumberIsClamped) {
  Dialog->SetColor(clWhite);
  EXPECT_FALSE(Run([](TsColorDialogForm& f) {
    using F = TColorEditField;
    auto paste = [](const wchar_t* text) {
      SetClipboardText(text);
      keybd_event(VK_CONTROL, 0, 0, 0);
      keybd_event('V', 0, 0, 0);
      keybd_event('V', 0, KEYEVENTF_KEYUP, 0);
      keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
      Pump(150);
    };
    const TPoint cell = CellCentre(f.MainPal, 0);  // "8080FF"
    Click(f.MainPal, cell.X, cell.Y);
    f.sGEdit->SetFocus();
    f.sGEdit->SelectAll();
    paste(L"abc");
    EXPECT_EQ(Field(f, F::G), "128");
    EXPECT_EQ(f.MainPal->ItemIndex(), 0);
    EXPECT_EQ(f.SelectedColor(), Rgb(128, 128, 255));
    f.sGEdit->SelectAll();
    paste(L"300");
    EXPECT_EQ(Field(f, F::G), "255");
    EXPECT_EQ(f.SelectedColor(), Rgb(128, 255, 255));
    EXPECT_EQ(Field(f, F::Hex), "80FFFF");
    Key(VK_ESCAPE);
  }));
}

TEST_F(ColorDialogForm, ContrastFieldsFollowBothColoursAndTheButtonsFixAndSwap) {
  Dialog->SetColor(Rgb(0x77, 0x77, 0x77));
  EXPECT_FALSE(Run([](TsColorDialogForm& f) {
    using F = TColorEditField;
    auto shown = [](TsEdit* e) {  // readable by any program
      wchar_t text[64] = {};
      GetWindowTextW(e->Handle(), text, 64);
      return FromWide(text);
    };
    for (TsEdit* e : {f.sEditContrast, f.sEditApca}) EXPECT_NE(GetWindowLongPtrW(e->Handle(), GWL_STYLE) & ES_READONLY, 0);
    // Against the opening colour until another is set.
    EXPECT_EQ(Field(f, F::Against), "777777");
    EXPECT_EQ(shown(f.sEditContrast), "1.00:1  fails");
    EXPECT_EQ(shown(f.sEditApca), "Lc 0.0  too low");
    f.sEditAgainst->SetFocus();
    f.sEditAgainst->SelectAll();
    Type(L"#ffffff");
    EXPECT_EQ(shown(f.sEditContrast), "4.47:1  AA large, UI");
    EXPECT_EQ(shown(f.sEditApca), "Lc 71.1  60+ content text");
    EXPECT_EQ(f.AgainstPanel->Brush()->Color(), clWhite);
    EXPECT_TRUE(f.sFixAAButton->Enabled());
    Click(f.sFixAAButton, 20, 12);
    EXPECT_EQ(Field(f, F::Hex), "767676");
    EXPECT_EQ(Field(f, F::Against), "FFFFFF");
    EXPECT_EQ(shown(f.sEditContrast), "4.54:1  AA, AAA large, UI");
    EXPECT_FALSE(f.sFixAAButton->Enabled());
    EXPECT_TRUE(f.sFixAAAButton->Enabled());
    // Text and background change places.
    Click(f.sSwapButton, 12, 12);
    EXPECT_EQ(Field(f, F::Hex), "FFFFFF");
    EXPECT_EQ(Field(f, F::Against), "767676");
    EXPECT_EQ(shown(f.sEditApca), ApcaText(ApcaContrast(clWhite, Rgb(0x76, 0x76, 0x76))));
    // The swap button says what it does.
    HWND tip = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM out) -> BOOL {
          wchar_t cls[32] = {};
          GetClassNameW(w, cls, 32);
          if (_wcsicmp(cls, TOOLTIPS_CLASSW) == 0) *reinterpret_cast<HWND*>(out) = w;
          return TRUE;
        },
        LPARAM(&tip));
    ASSERT_NE(tip, nullptr);
    wchar_t hint[64] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.lpszText = hint;
    ASSERT_TRUE(SendMessageW(tip, TTM_ENUMTOOLSW, 0, LPARAM(&tool)));
    EXPECT_EQ(FromWide(hint), "Swap text and background");
    EXPECT_EQ(tool.uId, UINT_PTR(f.sSwapButton->Handle()));
    // A whole CSS colour pasted into the hex field replaces it; text that is
    // no colour changes nothing.
    SetClipboardText(L"rgb(255, 128, 0)");
    f.sEditHex->SetFocus();
    f.sEditHex->Perform(WM_PASTE);
    EXPECT_EQ(f.SelectedColor(), Rgb(255, 128, 0));
    SetClipboardText(L"rgb(255, 128");
    f.sEditHex->Perform(WM_PASTE);
    EXPECT_EQ(f.SelectedColor(), Rgb(255, 128, 0));
    SetClipboardText(L"blue");  // whole when pasted: no longer name can follow
    f.sEditHex->Perform(WM_PASTE);
    EXPECT_EQ(Field(f, TColorEditField::Hex), "blue");
    EXPECT_EQ(f.SelectedColor(), Rgb(0, 0, 255));
    Key(VK_ESCAPE);
  }));
  // The Against colour the user chose comes back however the dialog ended.
  ASSERT_TRUE(Dialog->Against());
  EXPECT_EQ(*Dialog->Against(), (TCssColor{Rgb(0x76, 0x76, 0x76)}));
}

// A translucent colour: typed with its alpha byte and confirmed, shown over
// the checkerboard in the selected shape and along the alpha bar.
TEST_F(ColorDialogForm, TranslucentColourShowsOverTheCheckerboardAndComesBack) {
  Dialog->SetColor(clWhite);
  EXPECT_TRUE(Run([](TsColorDialogForm& f) {
    f.sEditHex->SetFocus();
    f.sEditHex->SelectAll();
    Type(L"FF800080");
    EXPECT_EQ(Field(f, TColorEditField::Alpha), "50");
    Pump(100);
    const TColor orange = Rgb(255, 128, 0);
    EXPECT_EQ(ScreenPixel(f.SelectedPanel, 2, 2), CompositeOver({orange, 128}, CheckerColor(2, 2)));
    EXPECT_EQ(ScreenPixel(f.SelectedPanel, CheckerSize + 2, 2),
              CompositeOver({orange, 128}, CheckerColor(CheckerSize + 2, 2)));
    EXPECT_EQ(ScreenPixel(f.AlphaPanel, 0, 2), clWhite);  // the bar starts transparent
    Key(VK_RETURN);
    EXPECT_EQ(f.ModalResult(), mrOk);
  }));
  EXPECT_EQ(Dialog->Color(), Rgb(255, 128, 0));
  EXPECT_EQ(Dialog->Alpha(), 128);
}

TEST_F(ColorDialogForm, EveryTabStopShowsItsFocusAndArrowsWalkThePalettes) {
  Dialog->SetColor(Rgb(1, 2, 3));
  EXPECT_TRUE(Run([](TsColorDialogForm& f) {
    // The field, the bar and a palette without a selected cell show a frame.
    for (TsPanel* p : {static_cast<TsPanel*>(f.ColorPanel), static_cast<TsPanel*>(f.GradPanel),
                       static_cast<TsPanel*>(f.MainPal), static_cast<TsPanel*>(f.AddPal)}) {
      SCOPED_TRACE(p->Name());
      f.sEditHex->SetFocus();
      Pump(100);
      const TColor unfocused = ScreenPixel(p, 0, 0);
      p->SetFocus();
      Pump(100);
      EXPECT_EQ(ScreenPixel(p, 0, 0), clBlack);
      EXPECT_NE(unfocused, clBlack);
    }
    f.MainPal->SetFocus();
    Pump(100);
    ASSERT_EQ(f.MainPal->ItemIndex(), -1);
    Key(VK_RIGHT);  // no cell yet: the first
    EXPECT_EQ(f.MainPal->ItemIndex(), 0);
    Key(VK_RIGHT);
    Key(VK_DOWN);
    EXPECT_EQ(f.MainPal->ItemIndex(), 9);
    EXPECT_EQ(f.SelectedColor(), Rgb(0x00, 0xFF, 0xFF));
    Key(VK_UP);
    Key(VK_UP);  // stays in the first row
    Key(VK_LEFT);
    EXPECT_EQ(f.MainPal->ItemIndex(), 0);
    EXPECT_EQ(GetFocus(), f.MainPal->Handle());
    Key(VK_RETURN);
    EXPECT_EQ(f.ModalResult(), mrOk);
    // Everything is pumped: wake the modal loop so that it sees the result.
    PostMessageW(f.Handle(), WM_NULL, 0, 0);
  }));
  EXPECT_EQ(Dialog->Color(), Rgb(0x80, 0x80, 0xFF));
}

TEST_F(ColorDialogForm, CustomColoursComeBackAfterCancelAndAreOfferedAgain) {
  Dialog->SetColor(Rgb(0x12, 0x34, 0x56));
  TStringList main;
  main.Add("FF0000");
  main.Add("00FF00 green");
  Dialog->SetMainColors(&main);
  EXPECT_FALSE(Run([](TsColorDialogForm& f) {
    // Given main colours replace the stored ones; the rest of the grid is white.
    ASSERT_EQ(f.MainPal->Count(), 48);
    EXPECT_EQ(f.MainPal->Grid().ColorsArray()[1].Color, Rgb(0, 255, 0));
    EXPECT_EQ(f.MainPal->Colors().Strings(2), "FFFFFF");
    Click(f.sBitBtn3, 40, 12);
    EXPECT_EQ(f.AddPal->Colors().Strings(0), "123456");
    EXPECT_EQ(f.Model().NextCustomSlot(), 1);
    Key(VK_ESCAPE);
  }));
  ASSERT_EQ(Dialog->CustomColors()->Count(), 16);
  EXPECT_EQ(Dialog->CustomColors()->Strings(0), "123456");
  EXPECT_EQ(Dialog->CustomColors()->Strings(1), "FFFFFF");
  EXPECT_TRUE(Run([](TsColorDialogForm& f) {
    EXPECT_EQ(f.AddPal->Colors().Strings(0), "123456");
    const TPoint cell = CellCentre(f.AddPal, 0);
    Click(f.AddPal, cell.X, cell.Y);
    EXPECT_EQ(f.SelectedColor(), Rgb(0x12, 0x34, 0x56));
    // A white (empty) slot selects but keeps the colour.
    const TPoint empty = CellCentre(f.AddPal, 15);
    Click(f.AddPal, empty.X, empty.Y);
    EXPECT_EQ(f.AddPal->ItemIndex(), 15);
    EXPECT_EQ(f.SelectedColor(), Rgb(0x12, 0x34, 0x56));
    f.sBitBtn1->Click();
  }));
  EXPECT_EQ(Dialog->Color(), Rgb(0x12, 0x34, 0x56));
}

TEST_F(ColorDialogForm, FieldAndBarDragsClampAndReleaseTheCursorOnEveryExit) {
  Dialog->SetColor(Rgb(128, 128, 128));
  EXPECT_FALSE(Run([](TsColorDialogForm& f) {
    using F = TColorEditField;
    // Field: press at the top, cyan column; the cursor is held in the field.
    SendMouse(MOUSEEVENTF_MOVE, OnScreen(f.ColorPanel, 130, 0));
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(f.Model().FieldDragging());
    EXPECT_TRUE(CursorConfined());
    EXPECT_EQ(Field(f, F::H), "180");
    EXPECT_EQ(Field(f, F::S), "100");
    // Messages from past the edges clamp into the field.
    f.ColorPanel->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(400, 65535 - 50));
    EXPECT_EQ(Field(f, F::H), "359");
    EXPECT_EQ(Field(f, F::S), "100");
    SendMouse(MOUSEEVENTF_LEFTUP);
    EXPECT_FALSE(f.Model().FieldDragging());
    EXPECT_FALSE(CursorConfined());
    // Losing the capture ends the drag as a release does.
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(CursorConfined());
    ReleaseCapture();
    Pump(50);
    EXPECT_FALSE(f.Model().FieldDragging());
    EXPECT_FALSE(CursorConfined());
    SendMouse(MOUSEEVENTF_LEFTUP);
    // Bar: the bottom row is black; a drag past the top stays in the bar.
    SendMouse(MOUSEEVENTF_MOVE, OnScreen(f.GradPanel, 10, 259));
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(Field(f, F::Hex), "000000");
    EXPECT_EQ(Field(f, F::V), "1");  // (1 - 129 / 130) x 100 rounded
    SendMouse(MOUSEEVENTF_MOVE, OnScreen(f.GradPanel, 10, -40));
    EXPECT_EQ(f.Model().BarRow(), 0);
    SendMouse(MOUSEEVENTF_LEFTUP);
    // Esc in the middle of a field drag cancels and frees the cursor.
    SendMouse(MOUSEEVENTF_MOVE, OnScreen(f.ColorPanel, 20, 20));
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(CursorConfined());
    Key(VK_ESCAPE);
    EXPECT_EQ(f.ModalResult(), mrCancel);
    EXPECT_FALSE(CursorConfined());
    EXPECT_FALSE(f.Model().FieldDragging());
    SendMouse(MOUSEEVENTF_LEFTUP);
  }));
}

TEST_F(ColorDialogForm, TheSystemChooserStaysBehindStandardDlg) {
  Dialog->SetStandardDlg(true);
  int skinned = 0;
  OnColorDialogFormShowing = [&](TsColorDialogForm&) { ++skinned; };
  // The system chooser is cancelled by a timer as soon as it shows.
  UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM) -> BOOL {
          wchar_t cls[32] = {};
          GetClassNameW(w, cls, 32);
          if (wcscmp(cls, L"#32770") == 0 && IsWindowVisible(w)) PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
          return TRUE;
        },
        0);
  });
  EXPECT_FALSE(Dialog->Execute());
  KillTimer(nullptr, timer);
  OnColorDialogFormShowing = nullptr;
  EXPECT_EQ(skinned, 0);
}

}  // namespace

// The brightness bar's arrow on the skinned form: the skin's font colour
// over the frame cache's background, and only the background while a form
// animation runs.
TEST_F(ColorDialogForm, BarArrowWearsTheSkinsFontColourOverTheCachedBackground) {
  Dialog->SetColor(Rgb(0, 0, 128));
  EXPECT_FALSE(Run([&](TsColorDialogForm& f) {
    TsSkinProvider* sp = f.sSkinProvider1;
    const TPixelView cache = sp->SkinData()->CacheView();
    ASSERT_FALSE(cache.Empty());
    auto background = [&](int x, int y) { return PixelToColor(cache.At(sp->OffsetX() + x, sp->OffsetY() + y)); };
    const TColor font = ColorToRGB(Manager->GetGlobalFontColor());
    const int row = BarTop + f.Model().BarRow();
    ASSERT_NE(background(BarRight + 3, row), font) << "the arrow must be told from the background";
    struct Case {
      const char* Name;
      bool Animating;
      TColor Tip;
    } cases[] = {{"shown", false, font}, {"during a form animation", true, background(BarRight + 1, row)}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Name);
      acFormAnimating = c.Animating;
      f.RedrawMarkerArea();
      Pump(50);
      EXPECT_EQ(ScreenPixel(&f, BarRight + 1, row), c.Tip);  // the tip
      EXPECT_EQ(ScreenPixel(&f, BarRight + 5, row + 4), c.Animating ? background(BarRight + 5, row + 4) : font);
      for (TPoint p : {Point(BarRight, row), Point(BarRight + 3, row - 4), Point(BarRight + 8, row + 20)})
        EXPECT_EQ(ScreenPixel(&f, p.X, p.Y), background(p.X, p.Y)) << p.X << "," << p.Y;
    }
    acFormAnimating = false;
  }));
}

TEST_F(ColorDialogForm, WearsTheSkinsFrameWithCloseAndMinimiseButtons) {
  EXPECT_FALSE(Run([&](TsColorDialogForm& f) {
    TsSkinProvider* sp = f.sSkinProvider1;
    ASSERT_NE(sp, nullptr);
    EXPECT_TRUE(sp->Skinned());
    EXPECT_EQ(sp->SkinData()->SkinSection(), "DIALOG");
    RECT wr{};
    GetWindowRect(f.Handle(), &wr);
    auto hit = [&](const TRect& r) {
      return int(SendMessageW(f.Handle(), WM_NCHITTEST, 0,
                              MAKELPARAM(wr.left + (r.Left + r.Right) / 2, wr.top + (r.Top + r.Bottom) / 2)));
    };
    EXPECT_EQ(hit(sp->CaptionLayout().ButtonClose.Rect), HTCLOSE);
    EXPECT_EQ(hit(sp->CaptionLayout().ButtonMin.Rect), HTMINBUTTON);
    EXPECT_EQ(sp->CaptionLayout().ButtonMax.Rect.Width(), 0);
    // The system draws no caption buttons of its own over the skinned ones.
    EXPECT_EQ(GetWindowLongW(f.Handle(), GWL_STYLE) & WS_SYSMENU, 0);
    Key(VK_ESCAPE);
  }));
}

// The eyedropper's glyph is part of its button's picture: while the pointer's
// arrival fades the button in, every frame on the screen shows the glyph.
TEST_F(ColorDialogForm, EyedropperGlyphShowsInEveryFadeFrame) {
  Run([](TsColorDialogForm& f) {
    TsSpeedButton* b = f.sSpeedButton1;
    const TRect img = b->ImgRect();
    ASSERT_EQ(Point(TacEyedropperButton::GlyphWidth, TacEyedropperButton::GlyphHeight),
              Point(img.Width(), img.Height()));
    const TPoint o = OnScreen(b, 0, 0);
    const int w = b->Width(), h = b->Height();
    auto grab = [&] {
      std::vector<uint32_t> px(size_t(w) * size_t(h));
      HDC screen = GetDC(nullptr);
      HDC mem = CreateCompatibleDC(screen);
      BITMAPINFO bi{};
      bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
      void* bits = nullptr;
      HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
      HGDIOBJ old = SelectObject(mem, dib);
      BitBlt(mem, 0, 0, w, h, screen, o.X, o.Y, SRCCOPY);
      GdiFlush();
      for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<const uint32_t*>(bits)[i] & 0xFFFFFF;
      SelectObject(mem, old);
      DeleteObject(dib);
      DeleteDC(mem);
      ReleaseDC(nullptr, screen);
      return px;
    };
    const std::vector<uint32_t> idle = grab();
    std::vector<std::vector<uint32_t>> frames;
    SendMouseInput(MOUSEEVENTF_MOVE, OnScreen(b, 3, 3));
    for (DWORD start = GetTickCount(); GetTickCount() - start < 400;) {
      Application->ProcessMessages();
      std::vector<uint32_t> px = grab();
      if (frames.empty() || frames.back() != px) frames.push_back(std::move(px));
    }
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(idle, frames.back());
    // More than the idle and the final look: the change faded.
    EXPECT_GE(frames.size() + (frames.front() == idle ? 0 : 1), 3u);
    for (const auto& px : frames)
      for (int y = 0; y < TacEyedropperButton::GlyphHeight; ++y)
        for (int x = 0; x < TacEyedropperButton::GlyphWidth; ++x)
          if (TacEyedropperButton::GlyphPixel(x, y) == clBlack) {
            ASSERT_EQ(0u, px[size_t(img.Top + y) * size_t(w) + size_t(img.Left + x)]) << x << "," << y;
          }
    SendMouse(MOUSEEVENTF_MOVE, Point(2, 2));
  });
}
