/*
 * Tests the framework's standard controls against the real windows they create. The table
 * `StdCases` pairs a Build step with a Check step. Build sets up a control on a freshly shown
 * form, partly before and partly after its window exists. Check reads the control's state back
 * through window messages and drives it through the system. Between the two steps, the
 * table-driven test destroys and recreates each window, so a check passes only if the control
 * carries everything set into the new window. Two further tests cover the label's sizing and
 * transparency, and the colour that buttons and containers take from their form.
 */
#include "TestSupport.h"
#include "framework/ExtCtrls.h"
#include "framework/StdCtrls.h"

#include <memory>

namespace {

// Each case gets its own form, placed, shown and pumped, so controls added to it have a visible
// parent whose window already exists.
std::unique_ptr<TForm> ShownForm() {
  auto f = std::make_unique<TForm>(nullptr);
  f->SetBounds(40, 40, 400, 300);
  f->Show();
  Pump();
  return f;
}

std::wstring WindowClass(HWND wnd) {
  // Class names longer than 63 characters would be cut off; the names compared here are far
  // shorter.
  wchar_t name[64] = {};
  GetClassNameW(wnd, name, 64);
  return name;
}

// getText is a message such as LB_GETTEXT or CB_GETLBTEXT that writes the item into the caller's
// buffer, so the item text must fit in 64 characters.
std::wstring ItemText(HWND wnd, UINT getText, int index) {
  wchar_t buf[64] = {};
  SendMessageW(wnd, getText, WPARAM(index), reinterpret_cast<LPARAM>(buf));
  return buf;
}

template <class T>
T* Add(TWinControl* parent) {
  // The constructor and SetParent both get parent; SetParent is what places the control inside
  // parent.
  auto* c = new T(parent);
  c->SetParent(parent);
  return c;
}

// One row per control: Build sets it up on the form (partly before its
// window exists, partly after), Check reads it back from the window and
// drives it through the system.
struct TStdCase {
  const char* Name;
  std::function<TWinControl*(TForm*)> Build;
  std::function<void(TWinControl*, HWND)> Check;
};

const TStdCase StdCases[] = {
    {"TListBox",
     [](TForm* f) -> TWinControl* {
       auto* l = Add<TListBox>(f);
       // Thirty items are more than the list shows, which is why the check expects WS_VSCROLL.
       for (int i = 1; i <= 30; ++i) l->Items()->Add("Item " + std::to_string(i));
       l->SetItemIndex(2);
       // The window's selection moves to 4 behind the framework's back, so the check's expected 4
       // only holds if the control reads the selection from its window before recreating it.
       SendMessageW(l->Handle(), LB_SETCURSEL, 4, 0);  // as a click would
       // Count trace: 30 items, then the insert makes 31, then deleting index 1 ("Item 1") leaves
       // 30. Item 0 is "First" and item 29 is still "Item 30".
       l->Items()->Insert(0, "First");
       l->Items()->Delete(1);
       l->SetTopIndex(10);
       return l;
     },
     [](TWinControl* c, HWND w) {
       auto* l = static_cast<TListBox*>(c);
       EXPECT_EQ(SendMessageW(w, LB_GETCOUNT, 0, 0), 30);
       EXPECT_EQ(ItemText(w, LB_GETTEXT, 0), L"First");
       EXPECT_EQ(ItemText(w, LB_GETTEXT, 29), L"Item 30");
       EXPECT_EQ(SendMessageW(w, LB_GETCURSEL, 0, 0), 4);
       EXPECT_EQ(SendMessageW(w, LB_GETTOPINDEX, 0, 0), 10);
       EXPECT_EQ(l->TopIndex(), 10);
       EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL);
     }},
    {"TMemo",
     [](TForm* f) -> TWinControl* {
       auto* m = Add<TMemo>(f);
       m->SetScrollBars(TScrollStyle::ssBoth);
       m->SetWordWrap(false);
       m->Lines()->Add("one");
       m->Lines()->Add("two");
       // Handle() forces the window into existence, so the long line and the Put after it go to a
       // live window rather than to stored lines.
       m->Handle();
       m->Lines()->Add(String(300, 'w'));
       m->Lines()->Put(0, "zero");
       return m;
     },
     [](TWinControl* c, HWND w) {
       auto* m = static_cast<TMemo*>(c);
       EXPECT_EQ(m->Lines()->Count(), 3);
       EXPECT_EQ(m->Lines()->Get(1), "two");
       // The text ends in a line break: the system shows an empty last line.
       EXPECT_EQ(SendMessageW(w, EM_GETLINECOUNT, 0, 0), 4);
       // EM_GETLINE reads the buffer capacity from the buffer's first word, 15 here, and returns
       // the character count without a terminator, hence the length n below.
       wchar_t line[16] = {15};
       LRESULT n = SendMessageW(w, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line));
       EXPECT_EQ(std::wstring(line, size_t(n)), L"zero");
       LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
       EXPECT_TRUE(style & ES_MULTILINE);
       EXPECT_TRUE(style & WS_HSCROLL);
       EXPECT_TRUE(style & WS_VSCROLL);
       EXPECT_TRUE(style & ES_AUTOHSCROLL);  // no wrapping: the long line scrolls
     }},
    {"TCheckBox",
     [](TForm* f) -> TWinControl* {
       auto* b = Add<TCheckBox>(f);
       b->SetCaption("Check");
       b->SetChecked(true);
       return b;
     },
     [](TWinControl* c, HWND w) {
       auto* b = static_cast<TCheckBox*>(c);
       EXPECT_EQ(SendMessageW(w, BM_GETCHECK, 0, 0), BST_CHECKED);
       SendMessageW(w, BM_CLICK, 0, 0);  // unchecked -> the click goes on to the next state
       EXPECT_FALSE(b->Checked());
       EXPECT_EQ(SendMessageW(w, BM_GETCHECK, 0, 0), BST_UNCHECKED);
       b->AllowGrayed = true;
       // With AllowGrayed set and the box unchecked, the first click checks it and the second
       // makes it grayed.
       SendMessageW(w, BM_CLICK, 0, 0);
       SendMessageW(w, BM_CLICK, 0, 0);
       EXPECT_EQ(b->State(), TCheckBoxState::cbGrayed);
       EXPECT_EQ(SendMessageW(w, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
       // The state is changed directly in the window, so Checked must read the window, not a
       // stored value.
       SendMessageW(w, BM_SETCHECK, BST_CHECKED, 0);  // set from outside
       EXPECT_TRUE(b->Checked());
     }},
    {"TRadioButton",
     [](TForm* f) -> TWinControl* {
       auto* a = Add<TRadioButton>(f);
       auto* b = Add<TRadioButton>(f);
       b->SetTop(30);
       a->SetChecked(true);
       // Forcing b's window makes both radio buttons exist before the recreate in the test.
       b->Handle();
       return a;
     },
     [](TWinControl* c, HWND w) {
       auto* a = static_cast<TRadioButton*>(c);
       // b was the second child added to the form, so it sits at index 1.
       auto* b = static_cast<TRadioButton*>(a->Parent()->Controls(1));
       EXPECT_EQ(SendMessageW(w, BM_GETCHECK, 0, 0), BST_CHECKED);
       // Clicking b must clear a in both the framework and a's window.
       SendMessageW(b->Handle(), BM_CLICK, 0, 0);
       EXPECT_TRUE(b->Checked());
       EXPECT_FALSE(a->Checked());
       EXPECT_EQ(SendMessageW(w, BM_GETCHECK, 0, 0), BST_UNCHECKED);
     }},
    {"TGroupBox",
     [](TForm* f) -> TWinControl* {
       auto* g = Add<TGroupBox>(f);
       g->SetCaption("Group");
       Add<TCheckBox>(g)->SetTop(20);
       return g;
     },
     [](TWinControl* c, HWND w) {
       wchar_t text[16] = {};
       GetWindowTextW(w, text, 16);
       EXPECT_STREQ(text, L"Group");
       // A child's notification reaches it through the group box.
       auto* box = static_cast<TCheckBox*>(static_cast<TGroupBox*>(c)->Controls(0));
       EXPECT_EQ(GetParent(box->Handle()), w);
       SendMessageW(box->Handle(), BM_CLICK, 0, 0);
       EXPECT_TRUE(box->Checked());
     }},
    {"TComboBox",
     [](TForm* f) -> TWinControl* {
       auto* b = Add<TComboBox>(f);
       b->SetStyle(TComboBoxStyle::csDropDownList);
       // The text is split at the line breaks into three items.
       b->Items()->SetText("Red\nGreen\nBlue");
       b->SetItemIndex(0);
       // As in the list box case, the window's selection differs from the ItemIndex that was set;
       // the check expects 1, "Green".
       SendMessageW(b->Handle(), CB_SETCURSEL, 1, 0);
       return b;
     },
     [](TWinControl* c, HWND w) {
       auto* b = static_cast<TComboBox*>(c);
       EXPECT_EQ(SendMessageW(w, CB_GETCOUNT, 0, 0), 3);
       EXPECT_EQ(ItemText(w, CB_GETLBTEXT, 2), L"Blue");
       EXPECT_EQ(SendMessageW(w, CB_GETCURSEL, 0, 0), 1);
       EXPECT_EQ(b->Text(), "Green");
       // The low two style bits hold the combo kind: simple, drop-down or drop-down list.
       EXPECT_EQ(GetWindowLongPtrW(w, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
       // The closed height is the system's; the list has room to open.
       COMBOBOXINFO info{};
       info.cbSize = sizeof(info);
       ASSERT_TRUE(GetComboBoxInfo(w, &info));
       EXPECT_LT(b->Height(), 40);
       SendMessageW(w, CB_SHOWDROPDOWN, TRUE, 0);
       RECT list{};
       GetWindowRect(info.hwndList, &list);
       // Three items at 12 pixels each need at least 36 pixels of open list.
       EXPECT_GE(list.bottom - list.top, 3 * 12);
       SendMessageW(w, CB_SHOWDROPDOWN, FALSE, 0);
     }},
    {"TPanel",
     [](TForm* f) -> TWinControl* {
       auto* p = Add<TPanel>(f);
       p->SetCaption("Panel");
       p->SetBevelOuter(TBevelCut::bvLowered);
       p->SetBorderStyle(TBorderStyle::bsSingle);
       return p;
     },
     [](TWinControl* c, HWND w) {
       auto* p = static_cast<TPanel*>(c);
       EXPECT_EQ(p->BevelOuter(), TBevelCut::bvLowered);
       EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_BORDER);
       EXPECT_TRUE(p->ControlStyle.Contains(csAcceptsControls));
     }},
    {"TScrollBar",
     [](TForm* f) -> TWinControl* {
       auto* s = Add<TScrollBar>(f);
       s->SetKind(TScrollBarKind::sbVertical);
       // With max 100 and page 10, the largest position is 100 - 10 + 1 = 91, so 500 becomes 91.
       s->SetParams(500, 0, 100, 10);  // clamped to max - page + 1
       s->LargeChange = 10;
       return s;
     },
     [](TWinControl* c, HWND w) {
       auto* s = static_cast<TScrollBar*>(c);
       EXPECT_EQ(s->Position(), 91);
       SCROLLINFO si{};
       si.cbSize = sizeof(si);
       si.fMask = SIF_ALL;
       GetScrollInfo(w, SB_CTL, &si);
       EXPECT_EQ(si.nPos, 91);
       EXPECT_EQ(si.nMax, 100);
       EXPECT_EQ(si.nPage, 10u);
       EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & SBS_VERT);
       // The scroll message goes to the parent with the bar's handle in lParam, as the system
       // sends it. A page up with LargeChange 10 moves 91 to 81.
       SendMessageW(GetParent(w), WM_VSCROLL, SB_PAGEUP, reinterpret_cast<LPARAM>(w));
       EXPECT_EQ(s->Position(), 81);
       GetScrollInfo(w, SB_CTL, &si);
       EXPECT_EQ(si.nPos, 81);
     }},
};

}  // namespace

// Each control answers its exact class name, its window is of the class of
// that name, and what was set shows in the window; the window is made anew
// after the set-up, so nothing set lives only in the first one.
TEST(StdControls, WhatIsSetReadsBackThroughTheWindow) {
  for (const TStdCase& c : StdCases) {
    SCOPED_TRACE(c.Name);
    auto form = ShownForm();
    TWinControl* control = c.Build(form.get());
    EXPECT_STREQ(control->ClassName(), c.Name);
    // The first Handle() makes sure a window exists, RecreateWnd replaces it, and the second
    // Handle() returns the new one.
    control->Handle();
    control->RecreateWnd();
    HWND wnd = control->Handle();
    EXPECT_EQ(WindowClass(wnd), ToWide(c.Name));
    EXPECT_TRUE(IsWindowVisible(wnd));
    c.Check(control, wnd);
  }
}

TEST(StdControls, LabelFitsItsCaptionAndCanBeTransparent) {
  auto form = ShownForm();
  auto* label = Add<TLabel>(form.get());
  EXPECT_STREQ(label->ClassName(), "TLabel");
  EXPECT_FALSE(label->Transparent());
  label->SetCaption("Short");
  const int shortWidth = label->Width();
  label->SetCaption("A much longer caption");
  EXPECT_GT(label->Width(), shortWidth);
  EXPECT_GT(label->Height(), 0);
  // With auto size off, a shorter caption keeps the wider width measured before.
  label->SetAutoSize(false);
  label->SetCaption("x");
  EXPECT_GT(label->Width(), shortWidth);
  label->SetTransparent(true);
  EXPECT_FALSE(label->ControlStyle.Contains(csOpaque));
}

// Buttons and containers show their parent's colour from the start, not
// the white of a new windowed control.
TEST(StdControls, ButtonsAndContainersTakeTheirParentsColour) {
  auto form = ShownForm();
  // All four are added to the same shown form, before any of them is asked for its window.
  const TWinControl* controls[] = {Add<TCheckBox>(form.get()), Add<TRadioButton>(form.get()),
                                   Add<TGroupBox>(form.get()), Add<TPanel>(form.get())};
  for (const TWinControl* c : controls) {
    SCOPED_TRACE(c->ClassName());
    EXPECT_EQ(c->Color(), form->Color());
    EXPECT_EQ(c->Brush()->Color(), form->Color());
  }
}
