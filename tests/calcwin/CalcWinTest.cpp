// The calculator dropped down from the red field of the skinned colour
// dialog, driven by real keys and clicks from inside the dialog's modal run.
#include <gtest/gtest.h>

#include "colordialog/sColorDialog.h"
#include "colordialog/sSkinHook.h"
#include "controls/sCalcUnitWin.h"
#include "frames/acEngineHooks.h"
#include "framework/WinUtils.h"
#include "tests/common/TimingSupport.h"
#include "tests/color/SkinnedDialogSuite.h"
#include "tests/framework/TestSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <functional>
#include <memory>

namespace {

constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

void Click(TControl* c, int x, int y) {
  SendMouseInput(MOUSEEVENTF_MOVE, c->ClientToScreen(Point(x, y)));
  Pump(80);
  SendMouseInput(MOUSEEVENTF_LEFTDOWN);
  Pump(80);
  SendMouseInput(MOUSEEVENTF_LEFTUP);
  Pump(80);
}

void Type(const wchar_t* text) {
  SendText(text);
  Pump(150);
}

void Key(WORD vk) {
  SendKey(vk);
  Pump(120);
}

void Chord(WORD modifier, WORD vk) {
  INPUT in[4]{};
  for (INPUT& i : in) i.type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[3].ki.wVk = modifier;
  in[1].ki.wVk = in[2].ki.wVk = vk;
  in[2].ki.dwFlags = in[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, in, sizeof(INPUT));
  Pump(150);
}

// What the dialog shows: every field, the selected colour, the marker and the bar.
struct TDialogState {
  std::vector<String> Fields;
  TColor Selected;
  TPoint Marker;
  int BarRow;
  bool operator==(const TDialogState&) const = default;
};

TDialogState StateOf(TsColorDialogForm& f) {
  TDialogState s;
  for (int i = 0; i < ColorEditFieldCount; ++i) s.Fields.push_back(f.FieldEdit(TColorEditField(i))->Text());
  s.Selected = f.Model().SelectedColor();
  s.Marker = f.Model().MarkerPos();
  s.BarRow = f.Model().BarRow();
  return s;
}

class CalcPopup : public SkinnedDialogSuite {
protected:
  void SetUp() override {
    Dialog = std::make_unique<TsColorDialog>(nullptr);
    Dialog->SetColor(Rgb(60, 61, 61));
    SendMouseInput(MOUSEEVENTF_MOVE, Point(2, 2));
    Pump(50);
  }

  // Runs the dialog with the red field focused; the script runs in its modal loop.
  void Run(const std::function<void(TsColorDialogForm&, TsCurrencyEdit&)>& script) {
    RunScript(*Dialog, [&](TsColorDialogForm& f) {
      Click(f.sREdit, 10, 8);
      script(f, *f.sREdit);
    });
  }
  std::unique_ptr<TsColorDialog> Dialog;
};

TEST_F(CalcPopup, PlusFourEqualsPutsTheResultIntoTheFieldAsIfTyped) {
  TDialogState typed, calculated;
  Run([&](TsColorDialogForm& f, TsCurrencyEdit& red) {
    SendMessageW(red.Handle(), EM_SETSEL, 0, -1);
    Type(L"64");
    typed = StateOf(f);
  });
  Run([&](TsColorDialogForm& f, TsCurrencyEdit& red) {
    ASSERT_EQ(red.Text(), "60");
    Type(L"+");
    ASSERT_TRUE(red.DroppedDown());
    TsCalcForm* calc = red.Calculator();
    EXPECT_EQ(calc->Text(), "60");
    // Right-aligned under the field, top-most, and the dialog keeps the focus.
    RECT er{}, cr{};
    GetWindowRect(red.Handle(), &er);
    GetWindowRect(calc->Handle(), &cr);
    EXPECT_EQ(cr.right, er.right);
    EXPECT_EQ(cr.top, er.bottom);
    EXPECT_EQ(cr.right - cr.left, 213);
    EXPECT_EQ(cr.bottom - cr.top, 149);
    EXPECT_TRUE(GetWindowLongW(calc->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetFocus(), red.Handle());
    Type(L"4");
    EXPECT_EQ(calc->Text(), "4");
    EXPECT_EQ(red.Text(), "60");  // the field changes only on "="
    Type(L"=");
    EXPECT_FALSE(red.DroppedDown());
    EXPECT_EQ(GetFocus(), red.Handle());
    calculated = StateOf(f);
  });
  EXPECT_EQ(calculated.Fields[int(TColorEditField::R)], "64");
  EXPECT_EQ(calculated.Fields[int(TColorEditField::Hex)], typed.Fields[int(TColorEditField::Hex)]);
  EXPECT_TRUE(calculated == typed);
}

// The tool buttons carry the system's words; a stop of fades set by a session
// end outlives the calculator's own hold while it is made.
TEST_F(CalcPopup, ToolButtonsHaveHintsAndTheFadeStopIsGivenBack) {
  for (const bool stopped : {false, true}) {
    Run([&](TsColorDialogForm&, TsCurrencyEdit& red) {
      acFadeStop = stopped;
      Type(L"+");
      ASSERT_TRUE(red.DroppedDown());
      EXPECT_EQ(acFadeStop, stopped);
      EXPECT_FALSE(red.Calculator()->sToolButton1->Hint.empty());
      EXPECT_FALSE(red.Calculator()->sToolButton3->Hint.empty());
      EXPECT_NE(red.Calculator()->sToolButton1->Hint, red.Calculator()->sToolButton3->Hint);
      Key(VK_ESCAPE);
      Key(VK_ESCAPE);
      acFadeStop = false;
    });
  }
}

// A result out of the field's range goes in clamped, as a typed one does.
TEST_F(CalcPopup, AResultOutOfRangeIsWrittenClamped) {
  Run([&](TsColorDialogForm& f, TsCurrencyEdit& red) {
    Type(L"+450=");  // 60 + 450
    EXPECT_FALSE(red.DroppedDown());
    EXPECT_EQ(red.Text(), "255");
    EXPECT_EQ(f.Model().SelectedColor(), Rgb(255, 61, 61));
    EXPECT_EQ(f.FieldEdit(TColorEditField::Hex)->Text(), "FF3D3D");
  });
}

TEST_F(CalcPopup, DivisionByZeroShowsErrorAndTheFieldKeepsItsValue) {
  Run([&](TsColorDialogForm& f, TsCurrencyEdit& red) {
    const TDialogState before = StateOf(f);
    Type(L"+9/0=");
    ASSERT_TRUE(red.DroppedDown());
    EXPECT_EQ(red.Calculator()->Text(), "Error");
    Type(L"5");
    Key(VK_ESCAPE);  // ignored in the error state
    EXPECT_TRUE(red.DroppedDown());
    EXPECT_EQ(red.Calculator()->Text(), "Error");
    Type(L"c");
    EXPECT_EQ(red.Calculator()->Text(), "0");
    Key(VK_ESCAPE);
    EXPECT_FALSE(red.DroppedDown());
    EXPECT_TRUE(StateOf(f) == before);
    EXPECT_EQ(f.ModalResult(), mrNone);  // Esc went to the calculator, not to Cancel
  });
}

TEST_F(CalcPopup, EnterEvaluatesThenHandsOverEscClearsThenClosesAClickElsewhereCloses) {
  Run([&](TsColorDialogForm& f, TsCurrencyEdit& red) {
    Type(L"+5");
    Key(VK_ESCAPE);
    ASSERT_TRUE(red.DroppedDown());
    EXPECT_EQ(red.Calculator()->Text(), "0");
    Key(VK_ESCAPE);
    EXPECT_FALSE(red.DroppedDown());
    EXPECT_EQ(GetFocus(), red.Handle());
    EXPECT_EQ(red.Text(), "60");
    EXPECT_EQ(f.ModalResult(), mrNone);

    Type(L"+4");
    Key(VK_RETURN);  // the first Enter evaluates and keeps the calculator open
    ASSERT_TRUE(red.DroppedDown());
    EXPECT_EQ(red.Calculator()->Text(), "64");
    EXPECT_EQ(red.Text(), "60");
    Key(VK_RETURN);  // the second one hands the result to the field
    EXPECT_FALSE(red.DroppedDown());
    EXPECT_EQ(red.Text(), "64");
    EXPECT_EQ(f.Model().FieldText(TColorEditField::R), "64");
    EXPECT_EQ(f.ModalResult(), mrNone);  // not the dialog's default button

    Type(L"+4");
    ASSERT_TRUE(red.DroppedDown());
    Click(f.sHEdit, 10, 8);  // the green field lies under the calculator
    EXPECT_FALSE(red.DroppedDown());
    EXPECT_EQ(red.Text(), "64");
  });
}

TEST_F(CalcPopup, ButtonsWorkByMouseWhileTheFieldKeepsTheFocus) {
  Run([&](TsColorDialogForm&, TsCurrencyEdit& red) {
    Type(L"+");
    TsCalcForm* calc = red.Calculator();
    ASSERT_TRUE(red.DroppedDown());
    Click(calc->FButtons[9], 15, 10);  // "4"
    EXPECT_EQ(calc->Text(), "4");
    EXPECT_EQ(GetFocus(), red.Handle());
    Click(calc->FButtons[25], 15, 10);  // "="
    EXPECT_FALSE(red.DroppedDown());
    EXPECT_EQ(red.Text(), "64");
    Type(L"+");
    Click(calc->FButtons[14], 15, 10);  // "MS"
    EXPECT_EQ(calc->FCalcPanel->Caption(), "M");
    EXPECT_EQ(calc->Logic().Memory(), 64);
    Click(calc->FButtons[2], 15, 10);  // "MC"
    EXPECT_EQ(calc->FCalcPanel->Caption(), "");
  });
}

TEST_F(CalcPopup, CopyAndPasteThroughTheClipboard) {
  Run([&](TsColorDialogForm&, TsCurrencyEdit& red) {
    Type(L"+42");
    Chord(VK_CONTROL, 'C');
    EXPECT_EQ(ClipboardText(), L"42");
    SetClipboardText(L" 17.5 ");
    Chord(VK_CONTROL, 'V');
    ASSERT_TRUE(red.DroppedDown());
    EXPECT_EQ(red.Calculator()->Text(), "17.5");
    // The display's menu: Copy and Paste by their mnemonics.
    const auto menu = [&](WORD mnemonic) {
      SendMouseInput(MOUSEEVENTF_MOVE, red.Calculator()->FDisplayPanel->ClientToScreen(Point(20, 8)));
      SendMouseInput(MOUSEEVENTF_RIGHTDOWN);
      SendMouseInput(MOUSEEVENTF_RIGHTUP);
      SendKey(mnemonic);  // queued now: the menu's own loop reads it
      Pump(400);
    };
    SetClipboardText(L"8");
    menu('P');
    EXPECT_EQ(red.Calculator()->Text(), "8");
    SetClipboardText(L"");
    Type(L"3");
    menu('C');
    EXPECT_EQ(ClipboardText(), L"83");
    SetClipboardText(L"no number");
    red.Calculator()->Paste();
    EXPECT_EQ(red.Calculator()->Text(), "0");
    EXPECT_EQ(red.Text(), "60");
  });
}

TEST_F(CalcPopup, FiftyDropDownsLeaveWindowsGdiAndDcCountsAsTheyWere) {
  Run([&](TsColorDialogForm&, TsCurrencyEdit& red) {
    Type(L"+");
    Key(VK_ESCAPE), Key(VK_ESCAPE);  // the first one creates the calculator
    ASSERT_FALSE(red.DroppedDown());
    const int windows = timing::ThreadWindows();
    const long gdi = GdiCounters().Created - GdiCounters().Deleted, dcs = LiveDeviceContexts();
    const int regions = red.Calculator()->RegionApplies();
    for (int i = 0; i < 50; ++i) {
      Type(L"+");
      EXPECT_TRUE(red.DroppedDown()) << i;
      // Non-client paints come again and again; the region is set only when it changes.
      RedrawWindow(red.Calculator()->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
      Key(VK_ESCAPE), Key(VK_ESCAPE);
      EXPECT_FALSE(red.DroppedDown()) << i;
    }
    EXPECT_EQ(timing::ThreadWindows(), windows);
    EXPECT_EQ(GdiCounters().Created - GdiCounters().Deleted, gdi);
    EXPECT_EQ(LiveDeviceContexts(), dcs);
    EXPECT_LE(red.Calculator()->RegionApplies() - regions, 1);
  });
}

}  // namespace
