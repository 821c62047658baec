/*
 * Tests how a form and its controls rescale when the display scale changes, both through
 * ScaleForDpi and through WM_DPICHANGED, and how fonts count points. TScaledForm builds a form
 * whose window already exists and records its starting scale as BasePPI. LayoutOf captures the
 * bounds and font height of every control, plus the form's width limits, as a TLayout. Tests
 * compare these layouts before and after scaling, or check single values against MulDiv of the
 * original numbers.
 */
#include "TestSupport.h"
#include "framework/ExtCtrls.h"
#include "framework/StdCtrls.h"

#include <memory>
#include <vector>

namespace {

// A form with an own-font label, two buttons edge to edge on a panel, and
// size limits; its window exists (laid out for the display it opened on).
struct TScaledForm {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TPanel* Panel;
  TButton* Left;
  TButton* Right;
  TLabel* Caption;
  // BasePPI is replaced in the constructor by the scale of the display the window actually opened
  // on, so it is not assumed to be 96.
  int BasePPI = 96;
  TScaledForm() {
    Form->SetBounds(40, 50, 301, 203);
    Form->Constraints.MinWidth = 151;
    Form->Constraints.MaxWidth = 901;
    Panel = new TPanel(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetBounds(7, 9, 211, 97);
    Left = new TButton(Panel);
    Left->SetParent(Panel);
    // Left runs from x = 3 to 78, exactly where Right starts, so the two buttons touch edge to
    // edge.
    Left->SetBounds(3, 5, 75, 25);
    Right = new TButton(Panel);
    Right->SetParent(Panel);
    Right->SetBounds(78, 5, 75, 25);
    Caption = new TLabel(Form.get());
    Caption->SetParent(Form.get());
    Caption->SetAutoSize(false);  // its bounds are the ones set, not its text's
    // A negative height is a character height in pixels; FontScale shows 9 points giving -12 at 96
    // PPI.
    Caption->Font()->SetHeight(-13);
    Caption->SetBounds(11, 120, 101, 17);
    // The window is created here so that CurrentPPI reflects the real display.
    Form->HandleNeeded();
    BasePPI = Form->CurrentPPI();
  }
  // The form is always at index 0; EdgesAndFontsScaleByTheRatio relies on this when it skips the
  // form.
  std::vector<TControl*> Controls() const { return {Form.get(), Panel, Left, Right, Caption}; }
};

struct TLayout {
  std::vector<TRect> Bounds;
  std::vector<int> FontHeights;
  TSizeConstraints Limits;
  // Only MinWidth and MaxWidth are compared, because those are the only limits TScaledForm sets.
  bool operator==(const TLayout& o) const {
    return Bounds == o.Bounds && FontHeights == o.FontHeights && Limits.MinWidth == o.Limits.MinWidth &&
           Limits.MaxWidth == o.Limits.MaxWidth;
  }
};

TLayout LayoutOf(const TScaledForm& f) {
  TLayout l;
  for (TControl* c : f.Controls()) {
    l.Bounds.push_back(c->BoundsRect());
    l.FontHeights.push_back(c->Font()->Height());
  }
  l.Limits = f.Form->Constraints;
  return l;
}

// Sends the system's notice of a new scale with a suggested rectangle.
void SendDpiChanged(TForm& form, int dpi, const RECT* suggested) {
  // The new scale goes into both halves of WParam, and LParam points at the suggested rectangle.
  // SendMessageW keeps that pointer valid while the form handles it.
  SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(suggested));
}

}  // namespace

// ---- Scaling a form and its controls --------------------------------------

TEST(FormScale, ThereAndBackGivesTheSamePixels) {
  // Each scale gets a fresh form. Going up and back down to BasePPI must reproduce every edge,
  // font height and limit exactly.
  for (int dpi : {120, 144, 168, 192, 288}) {
    TScaledForm f;
    const TLayout before = LayoutOf(f);
    f.Form->ScaleForDpi(dpi);
    EXPECT_EQ(f.Form->CurrentPPI(), dpi);
    // The layout must first differ from the original, so the round trip cannot pass without any
    // scaling having happened.
    EXPECT_FALSE(LayoutOf(f) == before) << dpi;
    f.Form->ScaleForDpi(f.BasePPI);
    EXPECT_TRUE(LayoutOf(f) == before) << "96 -> " << dpi << " -> 96 drifted";
  }
}

TEST(FormScale, EdgesAndFontsScaleByTheRatio) {
  TScaledForm f;
  const int from = f.BasePPI, to = from * 3 / 2;
  const TLayout before = LayoutOf(f);
  // The non-client frame is measured at the base scale; it must be the same after ScaleForDpi.
  const SIZE frame{f.Form->Width() - f.Form->ClientWidth(), f.Form->Height() - f.Form->ClientHeight()};
  f.Form->ScaleForDpi(to);
  // At 96 to 144, s(301) = MulDiv(301, 144, 96) = 452 because 451.5 rounds away from zero, and
  // s(-13) = -20 for the same reason.
  auto s = [&](int v) { return MulDiv(v, to, from); };
  const std::vector<TControl*> all = f.Controls();
  for (size_t i = 1; i < all.size(); ++i) {  // the form keeps its place: below
    const TRect& b = before.Bounds[i];
    EXPECT_EQ(all[i]->BoundsRect(), Rect(s(b.Left), s(b.Top), s(b.Right), s(b.Bottom))) << all[i]->ClassName();
    EXPECT_EQ(all[i]->CurrentPPI(), to);
  }
  // Edges are scaled, not widths. Left's right edge and Right's left edge are both s(78), so the
  // buttons still touch; at 144, s(78) = 117.
  EXPECT_EQ(f.Left->Left() + f.Left->Width(), f.Right->Left()) << "buttons that touched still touch";
  EXPECT_EQ(f.Form->Left(), 40);
  EXPECT_EQ(f.Form->Top(), 50);
  // The client area scales; the frame is the system's at the window's scale.
  EXPECT_EQ(f.Form->ClientWidth(), s(before.Bounds[0].Width() - frame.cx));
  EXPECT_EQ(f.Form->ClientHeight(), s(before.Bounds[0].Height() - frame.cy));
  EXPECT_EQ(f.Form->Width() - f.Form->ClientWidth(), frame.cx);
  EXPECT_EQ(f.Form->Constraints.MinWidth, s(151));
  EXPECT_EQ(f.Form->Constraints.MaxWidth, s(901));
  EXPECT_EQ(f.Caption->Font()->Height(), s(-13));
  EXPECT_EQ(f.Form->Font()->Height(), s(before.FontHeights[0]));
  EXPECT_EQ(f.Left->Font()->Height(), f.Form->Font()->Height()) << "a parent font follows its parent";
  EXPECT_EQ(f.Caption->Font()->PixelsPerInch(), to);
  RECT client{};
  GetClientRect(f.Left->Handle(), &client);
  EXPECT_EQ(client.right, f.Left->Width()) << "the window itself moved too";
}

TEST(FormScale, DpiChangedTakesTheSuggestedRectangleAndTellsEveryControl) {
  TScaledForm f;
  const int from = f.BasePPI, to = from * 2;
  std::vector<std::pair<WPARAM, LPARAM>> heard;
  for (TControl* c : f.Controls()) {
    auto id = std::make_shared<int>(0);
    *id = c->AttachWindowProc([c, id, &heard](TMessage& m) {
      if (m.Msg == CM_DPICHANGED) heard.emplace_back(m.WParam, m.LParam);
      // Each message is passed on to the previous window procedure, so the controls still handle
      // the notice normally.
      c->CallPreviousWindowProc(*id, m);
    });
  }
  // The suggested size, 605 by 405, is a few pixels off an exact doubling of 301 by 203, and the
  // form must take it as given.
  const RECT suggested{20, 30, 20 + 2 * 301 + 3, 30 + 2 * 203 - 1};
  SendDpiChanged(*f.Form, to, &suggested);
  EXPECT_EQ(f.Form->BoundsRect(), Rect(20, 30, suggested.right, suggested.bottom));
  // The panel is scaled by the ratio: at a doubling, (7, 9) becomes (14, 18) and its size doubles.
  EXPECT_EQ(f.Panel->BoundsRect(), Rect(14, 18, 14 + 2 * 211, 18 + 2 * 97));
  ASSERT_EQ(heard.size(), f.Controls().size());
  // Every control receives CM_DPICHANGED with the old scale in WParam and the new scale in LParam.
  for (const auto& h : heard) EXPECT_EQ(h, std::make_pair(WPARAM(from), LPARAM(to)));
}

TEST(FormScale, ForeignOrOddNoticesNeverCrashAndNeverTakeAWrongRectangle) {
  TScaledForm f;
  const int from = f.BasePPI;
  // No readable rectangle: the form scales its own client area in place.
  const int clientWidth = f.Form->ClientWidth();
  // The value 16 is not a readable rectangle. The form scales its client area in place instead:
  // ClientWidth doubles and Left stays at 40.
  SendMessageW(f.Form->Handle(), WM_DPICHANGED, MAKEWPARAM(from * 2, from * 2), LPARAM(16));
  EXPECT_EQ(f.Form->CurrentPPI(), from * 2);
  EXPECT_EQ(f.Form->ClientWidth(), 2 * clientWidth);
  EXPECT_EQ(f.Form->Left(), 40);
  // A rectangle nowhere near the form's new size is not taken.
  const RECT tiny{0, 0, 3, 3};
  // A 3 by 3 rectangle is nowhere near the size at the restored scale, so it is ignored, and the
  // bounds come back to the 301 by 203 the form was built with.
  SendDpiChanged(*f.Form, from, &tiny);
  EXPECT_EQ(f.Form->BoundsRect(), Rect(40, 50, 341, 253));
  // Scales nobody uses are left alone.
  for (int dpi : {0, 1, 5000, 65535}) SendDpiChanged(*f.Form, dpi, nullptr);
  EXPECT_EQ(f.Form->CurrentPPI(), from);
}

TEST(FormScale, AControlMadeAt96JoinsTheScaleOfItsNewParent) {
  TScaledForm f;
  f.Form->ScaleForDpi(f.BasePPI * 3 / 2);
  auto* late = new TButton(f.Form.get());
  late->SetBounds(10, 20, 80, 30);
  late->Font()->SetHeight(-12);
  late->SetParent(f.Panel);
  EXPECT_EQ(late->CurrentPPI(), f.Form->CurrentPPI());
  // On a form at 144, the late button made at 96 is scaled by 1.5. (10, 20) to (90, 50) becomes
  // (15, 30) to (135, 75), and its font height goes from -12 to -18.
  EXPECT_EQ(late->BoundsRect(), Rect(15, 30, 135, 75));
  EXPECT_EQ(late->Font()->Height(), -18);
  EXPECT_EQ(f.Form->ScaleValue(10), 15);
}

TEST(FontScale, PointsAreCountedAtTheFontsOwnScale) {
  TFont font;
  font.SetSize(9);
  // At the default scale of 96, 9 points gives 9 × 96 / 72 = 12 pixels, stored as -12.
  EXPECT_EQ(font.Height(), -12);
  font.SetPixelsPerInch(144);
  // At 144 PPI the same 9 points gives -18, and Size still reads back as 9.
  font.SetSize(9);
  EXPECT_EQ(font.Height(), -18);
  EXPECT_EQ(font.Size(), 9);
  TFont copy;
  copy.Assign(&font);
  // Assign copies the font's own scale along with its other values.
  EXPECT_EQ(copy.PixelsPerInch(), 144);
}
