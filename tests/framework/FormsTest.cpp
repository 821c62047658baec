/*
 * Tests the form framework against real Win32 windows: foreign notification messages, modal loops,
 * closing, form events, styles and geometry, focus and Tab, timers, the application and screen
 * objects, and the colour dialog. TDialogForm builds a form with an edit, a default OK button and
 * a cancel button, and several modal tests share it. TLater arms a one-shot timer so that an
 * action runs once ShowModal's loop is dispatching messages. Tests that change Application's main
 * form or MainFormOnTaskBar put them back before they end, so later tests start from the defaults.
 * Many checks compare a framework property with what the Win32 API reports for the window itself.
 */
#include "TestSupport.h"
#include "framework/Dialogs.h"
#include "framework/ExtCtrls.h"
#include "framework/StdCtrls.h"

#include <memory>

namespace {

// A form with an edit, an OK (default) and a Cancel (cancel) button.
struct TDialogForm {
  // The controls below are raw pointers created with the form as both owner and parent, and
  // nothing in this struct deletes them.
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TEdit* Edit;
  TButton* Ok;
  TButton* Cancel;
  TDialogForm() {
    Form->SetBounds(100, 100, 300, 200);
    Edit = new TEdit(Form.get());
    Edit->SetParent(Form.get());
    Ok = new TButton(Form.get());
    Ok->SetParent(Form.get());
    Ok->SetBounds(10, 100, 75, 25);
    // Being the default button is what lets Return in the edit end the modal loop with mrOk in the
    // Escape/Return test.
    Ok->SetDefault(true);
    Ok->SetModalResult(mrOk);
    Cancel = new TButton(Form.get());
    Cancel->SetParent(Form.get());
    Cancel->SetBounds(100, 100, 75, 25);
    // Being the cancel button is what turns Escape in the edit into a click that yields mrCancel.
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
  }
};

// Runs action once, a little after the modal loop has started.
class TLater {
public:
  // The Timer tests show that a timer ticks without SetEnabled being called, so constructing a
  // TLater arms it. The tick can only run inside a loop that dispatches messages, such as
  // ShowModal's.
  explicit TLater(std::function<void()> action) : FTimer(nullptr) {
    FTimer.SetInterval(20);
    // The lambda captures this, so the TLater must stay alive until the loop it serves has
    // finished; each test keeps it in a local for that reason.
    FTimer.OnTimer = [this, action](TObject*) {
      // The timer is disabled before the action runs. If the action pumps messages or enters
      // another loop, no second tick can then run it again.
      FTimer.SetEnabled(false);
      action();
    };
  }

private:
  // The timer is held by value, so it is destroyed together with its TLater at the end of the
  // test's scope.
  TTimer FTimer;
};

}  // namespace

// ---- Messages from outside -------------------------------------------------

// The framework's notifications through a window procedure come from another
// program (any program can send any number): their pointer parameters are
// never followed and they change nothing; the same notification by direct
// dispatch still works.
TEST(ForeignMessages, NotificationsThroughTheWindowChangeNothing) {
  // Steps 62–76 send every notification through the window procedure, as another program would.
  // Step 80 then sends one directly to prove the handler itself still works.
  TDialogForm d;
  d.Form->Show();
  d.Edit->SetFocus();
  ASSERT_EQ(d.Form->ActiveControl(), d.Edit);
  // A marker whose address is passed as every pointer parameter; if any handler wrote through that
  // address, the check after the loop would fail.
  int bogus = 0x5A5A5A5A;
  const LPARAM pointer = reinterpret_cast<LPARAM>(&bogus);
  const struct {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
  } sends[] = {
      {CM_FOCUSCHANGED, 0, pointer},       {CM_FOCUSCHANGED, 0, 0},
      {CM_CONTROLLISTCHANGE, WPARAM(pointer), 0}, {CM_MOUSEENTER, 0, pointer},
      {CM_RELEASE, 0, pointer},            {CN_DRAWITEM, 0, pointer},
      {CN_NOTIFY, 0, pointer},             {CN_COMMAND, 0, pointer},
  };
  for (const auto& s : sends) {
    // Each message goes to the form, the edit and the OK button through SendMessageW, the path any
    // outside program can use.
    for (HWND w : {d.Form->Handle(), d.Edit->Handle(), d.Ok->Handle()}) SendMessageW(w, s.Msg, s.WParam, s.LParam);
    // The message id is printed in hex so a failure names the message that moved the focus.
    EXPECT_EQ(d.Form->ActiveControl(), d.Edit) << std::hex << s.Msg;
  }
  EXPECT_EQ(bogus, 0x5A5A5A5A);
  // Even with a pointer in WParam, CM_CONTROLLISTCHANGE must leave the form with its three
  // controls.
  EXPECT_EQ(d.Form->ControlCount(), 3);
  // Perform dispatches to the control without passing through the window procedure, so here the
  // same notification is honoured and ActiveControl moves to OK.
  d.Form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(d.Ok));
  EXPECT_EQ(d.Form->ActiveControl(), d.Ok);
}

// ---- Modal forms -----------------------------------------------------------

TEST(ShowModal, ButtonWithModalResultEndsTheLoop) {
  TDialogForm d;
  // A second visible form lets the test see that ShowModal disables other windows while the loop
  // runs and re-enables them afterwards.
  TForm other(nullptr);
  other.SetBounds(0, 0, 100, 100);
  other.Show();
  bool otherDisabled = false;
  TLater later([&] {
    // This is sampled inside the loop, before the click ends it; the re-enabling is checked after
    // ShowModal returns.
    otherDisabled = !IsWindowEnabled(other.Handle());
    // BM_CLICK is handled synchronously, and OK's modal result of mrOk ends the loop.
    SendMessageW(d.Ok->Handle(), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(d.Form->ShowModal(), mrOk);
  EXPECT_EQ(d.Form->ModalResult(), mrOk);
  EXPECT_TRUE(otherDisabled);
  EXPECT_TRUE(IsWindowEnabled(other.Handle()));
  // After the loop the form is hidden both as a property and as a window, and Modal reports false.
  EXPECT_FALSE(d.Form->Visible());
  EXPECT_FALSE(IsWindowVisible(d.Form->Handle()));
  EXPECT_FALSE(d.Form->Modal());
}

TEST(ShowModal, EscapeClicksTheCancelButtonAndReturnTheDefault) {
  // Both TLater objects live to the end of the test. esc is created first, so it fires inside the
  // first ShowModal; ret only exists once that call has returned, so it fires in the second. The
  // keys are posted to the edit, and the form must route them to the cancel or default button. The
  // test also shows that one form can be shown modally twice.
  TDialogForm d;
  TLater esc([&] { PostMessageW(d.Edit->Handle(), WM_KEYDOWN, VK_ESCAPE, 0x00010001); });
  EXPECT_EQ(d.Form->ShowModal(), mrCancel);
  TLater ret([&] { PostMessageW(d.Edit->Handle(), WM_KEYDOWN, VK_RETURN, 0x001C0001); });
  EXPECT_EQ(d.Form->ShowModal(), mrOk);
}

TEST(ShowModal, SettingModalResultInCodeEndsItAndCloseCancels) {
  TDialogForm d;
  // Assigning a modal result from code ends the loop with that value, even one such as mrYes that
  // no button has.
  TLater set([&] { d.Form->SetModalResult(mrYes); });
  EXPECT_EQ(d.Form->ShowModal(), mrYes);
  // Close during a modal loop ends it with mrCancel.
  TLater close([&] { d.Form->Close(); });
  EXPECT_EQ(d.Form->ShowModal(), mrCancel);
}

TEST(ShowModal, CloseQueryCanRefuseTheEnd) {
  TDialogForm d;
  int asked = 0;
  // asked counts the queries: the first makes asked 1, and 1 > 1 is false, so the end is refused;
  // the second makes it 2 and allows the end.
  d.Form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
  TLater first([&] {
    // This first query is refused. The click is posted rather than sent, so it is handled by the
    // modal loop after this callback returns, and that second query lets the loop end with OK's
    // mrOk.
    d.Form->SetModalResult(mrOk);  // refused: the loop goes on
    PostMessageW(d.Ok->Handle(), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(d.Form->ShowModal(), mrOk);
  EXPECT_EQ(asked, 2);
}

TEST(ShowModal, AVisibleFormCannotBecomeModal) {
  // ShowModal on a form that is already showing throws EInvalidOperation instead of entering the
  // loop.
  TForm f(nullptr);
  f.Show();
  EXPECT_THROW(f.ShowModal(), EInvalidOperation);
}

// ---- Close -----------------------------------------------------------------

TEST(Close, CloseQueryDecidesAndOnCloseChoosesTheAction) {
  TForm f(nullptr);
  f.Show();
  bool allow = false;
  std::vector<TCloseAction> actions;
  // next is what the OnClose handler writes back; actions records the action each OnClose call was
  // offered.
  TCloseAction next = TCloseAction::caHide;
  f.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
  f.OnClose = [&](TObject*, TCloseAction& action) {
    actions.push_back(action);
    action = next;
  };
  // With the query refusing, Close never reaches OnClose and the form stays visible.
  f.Close();
  EXPECT_TRUE(f.Visible());
  EXPECT_TRUE(actions.empty());
  allow = true;
  // Now the query allows the close, but OnClose answers caNone, so the form still stays.
  next = TCloseAction::caNone;
  f.Close();
  EXPECT_TRUE(f.Visible());
  next = TCloseAction::caHide;
  SendMessageW(f.Handle(), WM_CLOSE, 0, 0);  // the close button's way
  EXPECT_FALSE(f.Visible());
  // Both OnClose calls were offered caHide, so the caNone chosen last time is not carried over to
  // the next close.
  EXPECT_EQ(actions, (std::vector<TCloseAction>{TCloseAction::caHide, TCloseAction::caHide}));
}

TEST(Close, AnErrorInCloseQueryIsReportedAndTheFormStays) {
  // TCapturedErrors collects the messages of errors the framework reports instead of letting them
  // escape.
  TCapturedErrors errors;
  TForm f(nullptr);
  f.Show();
  f.OnCloseQuery = [&](TObject*, bool&) { throw Exception("Unable to write to x"); };
  // The exception thrown by OnCloseQuery must not escape SendMessageW; it is reported, and the
  // close does not happen.
  SendMessageW(f.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(errors.Messages(), std::vector<String>{"Unable to write to x"});
  EXPECT_TRUE(f.Visible());
  EXPECT_TRUE(IsWindowVisible(f.Handle()));
}

TEST(Close, CaFreeReleasesTheFormAfterPendingMessages) {
  TWatcher watcher;
  // The form is created with new and is not deleted here, because caFree makes the framework free
  // it.
  auto* f = new TForm(nullptr);
  watcher.Watch(f);
  f->Show();
  f->OnClose = [](TObject*, TCloseAction& action) { action = TCloseAction::caFree; };
  int before = Screen->FormCount();
  f->Close();
  // Right after Close the form still exists; it is freed only once pending messages have been
  // handled, which WaitUntil then waits for.
  EXPECT_TRUE(watcher.Removed.empty());
  EXPECT_TRUE(WaitUntil([&] { return !watcher.Removed.empty(); }));
  EXPECT_EQ(Screen->FormCount(), before - 1);
}

TEST(Close, TheMainFormEndsTheApplication) {
  TForm f(nullptr);
  Application->SetMainForm(&f);
  f.Show();
  f.Close();
  // Closing the main form marks the application as terminated.
  EXPECT_TRUE(Application->Terminated());
  Application->SetMainForm(nullptr);
  MSG msg;
  // Any WM_QUIT that the termination posted to this thread is removed, so a later test's message
  // loop does not end at once.
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

// ---- Events, styles, geometry ---------------------------------------------

namespace {
// Every handler is set in the constructor, before any window exists, so the log starts with the
// creation. OnShow also records whether the window is already visible when it fires.
class TEventForm : public TForm {
public:
  explicit TEventForm(TComponent* owner) : TForm(owner) {
    OnCreate = [this](TObject*) { Log.push_back("create"); };
    OnShow = [this](TObject*) { Log.push_back(IsWindowVisible(Handle()) ? "show visible" : "show hidden"); };
    OnHide = [this](TObject*) { Log.push_back("hide"); };
  }
  std::vector<String> Log;
};
}  // namespace

TEST(FormEvents, CreateShowHideDestroyInOrder) {
  TEventForm* f = nullptr;
  std::vector<String> destroyed;
  // CreateForm builds a TEventForm with Application as owner and stores it in f. The main form is
  // cleared straight away, so no main form refers to f after it is deleted below.
  Application->CreateForm(f);
  Application->SetMainForm(nullptr);
  // OnDestroy is attached after creation, and deleting the form must fire it exactly once.
  f->OnDestroy = [&](TObject*) { destroyed.push_back("destroy"); };
  EXPECT_EQ(f->Owner(), Application);
  f->Show();
  f->Hide();
  EXPECT_EQ(f->Log, (std::vector<String>{"create", "show visible", "hide"}));
  delete f;
  EXPECT_EQ(destroyed, std::vector<String>{"destroy"});
}

// After OnShow or OnHide fails, Visible agrees with the window, and the
// next Hide or Show works.
TEST(FormEvents, FailedShowOrHideLeavesVisibleAsTheWindowIs) {
  // The test runs twice, once with OnShow throwing during Show and once with OnHide throwing
  // during Hide.
  for (bool failShow : {true, false}) {
    SCOPED_TRACE(failShow ? "OnShow throws" : "OnHide throws");
    TForm f(nullptr);
    auto fail = [](TObject*) { throw EInvalidOperation("event failed on purpose"); };
    if (failShow) {
      f.OnShow = fail;
      EXPECT_THROW(f.Show(), EInvalidOperation);
    } else {
      f.Show();
      f.OnHide = fail;
      EXPECT_THROW(f.Hide(), EInvalidOperation);
    }
    // Whatever state the window was left in, Visible and Showing must agree with the real window.
    bool visible = IsWindowVisible(f.Handle()) != 0;
    EXPECT_EQ(f.Visible(), visible);
    EXPECT_EQ(f.Showing(), visible);
    // The handlers are cleared so that the recovery steps below cannot throw again.
    f.OnShow = nullptr;
    f.OnHide = nullptr;
    // Toggling to the opposite state proves the form still responds after the failure; the final
    // Hide leaves it hidden in both runs.
    f.SetVisible(!visible);
    EXPECT_EQ(f.Visible(), !visible);
    EXPECT_EQ(IsWindowVisible(f.Handle()) != 0, !visible);
    f.Hide();
    EXPECT_FALSE(IsWindowVisible(f.Handle()));
  }
}

TEST(FormEvents, OnCreateFiresBeforeTheFirstWindowWithoutCreateForm) {
  // Without CreateForm, the constructor alone does not fire OnCreate. Only HandleNeeded, which
  // creates the window, fires it, and only once.
  TEventForm f(nullptr);
  EXPECT_TRUE(f.Log.empty());
  f.HandleNeeded();
  EXPECT_EQ(f.Log, std::vector<String>{"create"});
}

TEST(FormStyles, ToolWindowStayOnTopWithExactClientSize) {
  TForm f(nullptr);
  f.SetBorderStyle(TFormBorderStyle::bsToolWindow);
  f.SetFormStyle(TFormStyle::fsStayOnTop);
  // The client size is set before the window exists. After Show it must still be exactly 124 by
  // 103, with the tool-window frame added outside it.
  f.SetClientSize(124, 103);
  f.Show();
  RECT r{};
  GetClientRect(f.Handle(), &r);
  EXPECT_EQ(r.right, 124);
  EXPECT_EQ(r.bottom, 103);
  EXPECT_EQ(f.ClientWidth(), 124);
  LONG_PTR style = GetWindowLongPtrW(f.Handle(), GWL_STYLE);
  LONG_PTR ex = GetWindowLongPtrW(f.Handle(), GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  // A tool window keeps its system menu but has no minimize or maximize boxes and no sizing frame.
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  GetWindowRect(f.Handle(), &r);
  EXPECT_EQ(f.Width(), r.right - r.left);
  // Width and Height include the frame, so they match GetWindowRect and not the client area.
  EXPECT_EQ(f.Height(), r.bottom - r.top);
}

TEST(FormStyles, MainFormOnTaskBarGetsItsOwnButton) {
  TForm f(nullptr);
  Application->SetMainForm(&f);
  bool saved = Application->MainFormOnTaskBar;
  Application->MainFormOnTaskBar = true;
  f.HandleNeeded();
  // With MainFormOnTaskBar on, the main form gets its own taskbar button (WS_EX_APPWINDOW) and has
  // no owner window.
  EXPECT_TRUE(GetWindowLongPtrW(f.Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_EQ(GetWindow(f.Handle(), GW_OWNER), nullptr);
  Application->MainFormOnTaskBar = saved;
  Application->SetMainForm(nullptr);
  TForm second(nullptr);
  second.HandleNeeded();
  // A form that is not the main form is owned by the application's window.
  EXPECT_EQ(GetWindow(second.Handle(), GW_OWNER), Application->Handle());
}

TEST(FormStyles, ConstraintsLimitTheSize) {
  TForm f(nullptr);
  f.Constraints.MinWidth = 235;
  f.Constraints.MaxWidth = 541;
  f.Constraints.MinHeight = f.Constraints.MaxHeight = 416;
  // The requested 900 by 100 is clamped to MaxWidth 541 and to the fixed height of 416.
  f.SetBounds(0, 0, 900, 100);
  EXPECT_EQ(f.Width(), 541);
  EXPECT_EQ(f.Height(), 416);
  f.Show();
  f.SetWidth(100);
  // Once the window exists, a width below the minimum is raised to 235, both in the property and
  // in the real window.
  EXPECT_EQ(f.Width(), 235);
  RECT r{};
  GetWindowRect(f.Handle(), &r);
  EXPECT_EQ(r.right - r.left, 235);
}

TEST(FormStyles, AlphaBlendMakesTheWindowLayered) {
  TForm f(nullptr);
  f.SetAlphaBlend(true);
  f.SetAlphaBlendValue(128);
  f.Show();
  BYTE alpha = 0;
  DWORD flags = 0;
  // With alpha blending on, the window is layered with an alpha of 128.
  ASSERT_TRUE(GetLayeredWindowAttributes(f.Handle(), nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_TRUE(flags & LWA_ALPHA);
  f.SetAlphaBlend(false);
  // Turning alpha blending off removes the layered style again.
  EXPECT_FALSE(GetWindowLongPtrW(f.Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST(FormStyles, ScreenCenter) {
  TForm f(nullptr);
  f.SetBounds(0, 0, 200, 100);
  f.SetPosition(TPosition::poScreenCenter);
  f.Show();
  TRect area = Screen->WorkAreaRect();
  // The form is centred in the work area, not the whole screen. For a work area from 0 to 1920
  // wide, Left is 0 + (1920 − 200) / 2 = 860.
  EXPECT_EQ(f.Left(), area.Left + (area.Width() - 200) / 2);
  EXPECT_EQ(f.Top(), area.Top + (area.Height() - 100) / 2);
}

// ---- Focus and Tab ---------------------------------------------------------

TEST(Focus, TabFollowsTabOrderAndFiresEnterExit) {
  TForm f(nullptr);
  f.SetBounds(50, 50, 300, 200);
  TEdit* edits[3];
  for (int i = 0; i < 3; ++i) {
    // The edits are created in order, so before the change below their tab order is 0, 1, 2.
    edits[i] = new TEdit(&f);
    edits[i]->SetParent(&f);
    edits[i]->SetTop(i * 30);
  }
  // Moving edit 2 to tab order 0 pushes the other two back, giving the order 2, 0, 1.
  edits[2]->SetTabOrder(0);  // order: 2, 0, 1
  std::vector<String> log;
  for (int i = 0; i < 3; ++i) {
    edits[i]->OnEnter = [&, i](TObject*) { log.push_back("enter " + IntToStr(i)); };
    edits[i]->OnExit = [&, i](TObject*) { log.push_back("exit " + IntToStr(i)); };
  }
  // Show focuses the first control in tab order, which is edit 2.
  f.Show();
  ASSERT_TRUE(WaitUntil([&] { return f.ActiveControl() == edits[2]; }));
  // The Tab key is posted to whichever window has the focus, so it travels the normal message
  // path.
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0x000F0001);
  ASSERT_TRUE(WaitUntil([&] { return f.ActiveControl() == edits[0]; }));
  EXPECT_EQ(GetFocus(), edits[0]->Handle());
  edits[1]->SetEnabled(false);
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0x000F0001);
  // With edit 1 disabled, Tab from edit 0 wraps around to edit 2. The log shows that each move
  // fires OnExit on the old control before OnEnter on the new one.
  ASSERT_TRUE(WaitUntil([&] { return f.ActiveControl() == edits[2]; }));  // skips the disabled one
  EXPECT_EQ(log, (std::vector<String>{"enter 2", "exit 2", "enter 0", "exit 0", "enter 2"}));
}

TEST(Focus, KeyEventsReachTheFocusedEdit) {
  TForm f(nullptr);
  auto* e = new TEdit(&f);
  e->SetParent(&f);
  std::vector<WORD> ups;
  e->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { ups.push_back(key); };
  f.Show();
  ASSERT_TRUE(WaitUntil([&] { return GetFocus() == e->Handle(); }));
  // WM_CHAR puts the character into the text. The two WM_KEYUP messages reach OnKeyUp with their
  // virtual-key codes, and Pump handles all three.
  PostMessageW(e->Handle(), WM_CHAR, 'a', 0x001E0001);
  PostMessageW(e->Handle(), WM_KEYUP, 'A', 0xC01E0001);
  PostMessageW(e->Handle(), WM_KEYUP, VK_LEFT, 0xC14B0001);
  Pump();
  EXPECT_EQ(e->Text(), "a");
  EXPECT_EQ(ups, (std::vector<WORD>{'A', VK_LEFT}));
}

TEST(Edit, SelectAllAndCopyPutTheTextOnTheClipboard) {
  TForm f(nullptr);
  auto* e = new TEdit(&f);
  e->SetParent(&f);
  f.Show();
  int changes = 0;
  e->OnChange = [&](TObject*) { ++changes; };
  // Setting the text fires OnChange exactly once.
  e->SetText("#3C3D3D");
  EXPECT_EQ(changes, 1);
  e->SelectAll();
  EXPECT_EQ(e->SelStart(), 0);
  EXPECT_EQ(e->SelLength(), 7);
  e->CopyToClipboard();
  // The clipboard is read back as CF_UNICODETEXT, and the memory is unlocked before the clipboard
  // is closed.
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(h, nullptr);
  String text = FromWide(static_cast<const wchar_t*>(GlobalLock(h)));
  GlobalUnlock(h);
  CloseClipboard();
  EXPECT_EQ(text, "#3C3D3D");
}

// ---- Timer -----------------------------------------------------------------

TEST(Timer, TicksWhileEnabledAndStopsWhenDisabled) {
  // The timer is never enabled explicitly, so it ticks from the moment it is constructed.
  TTimer t(nullptr);
  int ticks = 0;
  t.SetInterval(10);
  t.OnTimer = [&](TObject*) { ++ticks; };
  EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }));
  t.SetEnabled(false);
  // One more pump after disabling the timer handles any tick that was already pending before the
  // count is recorded.
  Pump();
  int stopped = ticks;
  Pump(100);
  EXPECT_EQ(ticks, stopped);
  t.SetEnabled(true);
  // An enabled timer with a zero interval produces no ticks.
  t.SetInterval(0);  // no interval: no ticks
  Pump(100);
  EXPECT_EQ(ticks, stopped);
}

TEST(Timer, AnErrorInOnTimerIsReportedAndTheTimerGoesOn) {
  TCapturedErrors errors;
  TTimer t(nullptr);
  int ticks = 0;
  t.SetInterval(10);
  t.OnTimer = [&](TObject*) {
    // Only the first tick throws. The error is reported once and the timer keeps ticking up to 3.
    if (++ticks == 1) throw Exception("tick failed");
  };
  EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }));
  EXPECT_EQ(errors.Messages(), std::vector<String>{"tick failed"});
}

// ---- Application and screen ------------------------------------------------

TEST(ApplicationObject, HooksSeeTheApplicationWindowFirst) {
  std::vector<UINT> seen;
  // The hook sees messages before the application window handles them. Returning true with a
  // Result makes that Result the reply to SendMessageW; returning false passes the message on.
  int id = Application->HookMainWindow([&](TMessage& m) {
    if (m.Msg == CM_ACTIVATE || m.Msg == WM_USER + 9) seen.push_back(m.Msg);
    if (m.Msg == WM_USER + 9) {
      m.Result = 1234;
      return true;
    }
    return false;
  });
  EXPECT_EQ(SendMessageW(Application->Handle(), WM_USER + 9, 0, 0), 1234);
  SendMessageW(Application->Handle(), CM_ACTIVATE, 0, 0);
  Application->UnhookMainWindow(id);
  // After UnhookMainWindow the same message gets the application window's own reply of 0.
  EXPECT_EQ(SendMessageW(Application->Handle(), WM_USER + 9, 0, 0), 0);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 9, CM_ACTIVATE}));
}

TEST(ApplicationObject, ActivationChangesAnnounceThemselves) {
  std::vector<UINT> seen;
  int id = Application->HookMainWindow([&](TMessage& m) {
    if (m.Msg == CM_ACTIVATE || m.Msg == CM_DEACTIVATE) seen.push_back(m.Msg);
    return false;
  });
  bool was = Application->Active();
  // The application's active state is flipped, sent again unchanged, and then restored. If it
  // started active, this gives CM_DEACTIVATE, nothing, then CM_ACTIVATE, and the test leaves the
  // state as it found it.
  SendMessageW(Application->Handle(), WM_ACTIVATEAPP, !was, 0);
  SendMessageW(Application->Handle(), WM_ACTIVATEAPP, !was, 0);  // no change, no notice
  SendMessageW(Application->Handle(), WM_ACTIVATEAPP, was, 0);
  Application->UnhookMainWindow(id);
  EXPECT_EQ(seen, was ? (std::vector<UINT>{CM_DEACTIVATE, CM_ACTIVATE}) : (std::vector<UINT>{CM_ACTIVATE, CM_DEACTIVATE}));
}

TEST(ScreenObject, SizesMonitorsAndForms) {
  EXPECT_EQ(Screen->Width(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(Screen->Height(), GetSystemMetrics(SM_CYSCREEN));
  TRect wa = Screen->WorkAreaRect();
  EXPECT_GT(wa.Width(), 0);
  EXPECT_LE(wa.Height(), Screen->Height());
  auto monitors = Screen->Monitors();
  ASSERT_GE(monitors.size(), 1u);
  EXPECT_TRUE(std::any_of(monitors.begin(), monitors.end(), [](const TMonitor& m) { return m.Primary; }));
  // Each form joins the Screen's list when it is constructed and leaves it when destroyed, so this
  // form's index is the old count.
  int before = Screen->FormCount();
  {
    TForm f(nullptr);
    EXPECT_EQ(Screen->FormCount(), before + 1);
    EXPECT_EQ(Screen->Forms(before), &f);
    f.Show();
    // A form opened at its default place lies on the first monitor Screen lists.
    EXPECT_EQ(Screen->MonitorFromWindow(f.Handle()).Handle, monitors[0].Handle);
  }
  EXPECT_EQ(Screen->FormCount(), before);
  // Once the form is gone, the old index is out of range and Forms throws EListError.
  EXPECT_THROW(Screen->Forms(before), EListError);
}

// ---- Colour dialog ---------------------------------------------------------

namespace {
void PressLater(TCommonDialog& d, WPARAM id) {
  // The button press is posted to the dialog when OnShow fires, so the dialog handles it once its
  // own loop is running. d is captured by reference and must outlive Execute.
  d.OnShow = [&d, id](TObject*) { PostMessageW(d.Handle(), WM_COMMAND, id, 0); };
}
}  // namespace

TEST(ColorDialog, ConfirmReturnsTheColourAndCancelKeepsIt) {
  TColorDialog d(nullptr);
  int closes = 0;
  d.OnClose = [&](TObject*) { ++closes; };
  d.SetColor(RGBColor(60, 61, 61));
  PressLater(d, IDOK);
  // IDOK makes Execute return true with the colour as set, and the dialog's window is gone
  // afterwards.
  EXPECT_TRUE(d.Execute());
  EXPECT_EQ(d.Color(), RGBColor(60, 61, 61));
  EXPECT_EQ(d.Handle(), nullptr);
  d.SetColor(clRed);
  PressLater(d, IDCANCEL);
  // IDCANCEL makes Execute return false and leaves the colour unchanged. OnClose fires on both
  // runs.
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(d.Color(), clRed);
  EXPECT_EQ(closes, 2);
}

TEST(ColorDialog, CustomColoursAreColourWords) {
  TColorDialog d(nullptr);
  d.CustomColors()->Add("FF8000");
  d.CustomColors()->Add("ColorB=00FF80");
  d.CustomColors()->Add("nonsense");
  d.CustomColors()->Add("12345");
  PressLater(d, IDOK);
  EXPECT_TRUE(d.Execute());
  // Execute leaves exactly 16 custom colours as six-digit hex. A "Name=hex" entry keeps only its
  // hex part, the entries "nonsense" and the five-digit "12345" become FFFFFF, and the unused
  // slots are filled with FFFFFF.
  ASSERT_EQ(d.CustomColors()->Count(), 16);
  EXPECT_EQ(d.CustomColors()->Get(0), "FF8000");
  EXPECT_EQ(d.CustomColors()->Get(1), "00FF80");
  EXPECT_EQ(d.CustomColors()->Get(2), "FFFFFF");
  EXPECT_EQ(d.CustomColors()->Get(3), "FFFFFF");
  EXPECT_EQ(d.CustomColors()->Get(15), "FFFFFF");
}

TEST(ColorDialog, SystemColourIsResolvedBeforeTheRun) {
  TColorDialog d(nullptr);
  d.SetColor(clBtnFace);
  PressLater(d, IDOK);
  EXPECT_TRUE(d.Execute());
  // A system colour is turned into its RGB value before the dialog runs, so Color afterwards is
  // that RGB value.
  EXPECT_EQ(d.Color(), ColorToRGB(clBtnFace));
}

TEST(ColorDialog, AnErrorInOnShowIsReportedAndTheDialogStillRuns) {
  TCapturedErrors errors;
  TColorDialog d(nullptr);
  // The cancel is posted before the throw, so the dialog still runs and ends. The error is
  // reported instead of escaping Execute.
  d.OnShow = [&](TObject*) {
    PostMessageW(d.Handle(), WM_COMMAND, IDCANCEL, 0);
    throw Exception("show failed");
  };
  EXPECT_FALSE(d.Execute());
  EXPECT_EQ(errors.Messages(), std::vector<String>{"show failed"});
}
