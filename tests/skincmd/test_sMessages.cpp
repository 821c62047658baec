// Skin command delivery between real windows and controls: routing, the
// broadcasts' reach and skip rules, receivers that free things mid-delivery,
// and which senders a receiver may trust with pointers and addresses.
#include "framework/StdCtrls.h"
#include "skin/sMessages.h"
#include "tests/framework/TestSupport.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <type_traits>

namespace {

// Only the addresses of these two ints are used. MgrA and MgrB are two distinct LPARAM values that
// a receiver compares with its Manager field, so a command carrying MgrB never counts as the
// receiver's own.
int ManagerA, ManagerB;  // stand-ins for two skin managers
const LPARAM MgrA = reinterpret_cast<LPARAM>(&ManagerA);
const LPARAM MgrB = reinterpret_cast<LPARAM>(&ManagerB);

// One log entry per SM_SKINCMD received: the code from the high word of WParam, the argument from
// the low word, the LParam as sent, and whether IsTrustedSkinCommand accepted it at the moment it
// arrived.
struct TReceived {
  int Code;
  int Arg;
  LPARAM LParam;
  bool Trusted;
};

// A receiver on any framework class. Skin-aware ones answer code 7, apply
// 1/2/3 of their own manager, answer 26/27/61, and containers pass 1/2/3
// to their children; plain ones only record and leave everything to default handling.
template <class Base>
class TReceiver : public Base {
public:
  // Windowed bases get fixed 60 x 40 bounds. The if constexpr keeps the SetBounds call out of any
  // instantiation whose Base is not a TWinControl.
  TReceiver(TComponent* owner, bool skinAware) : Base(owner), SkinAware(skinAware) {
    if constexpr (std::is_base_of_v<TWinControl, Base>) this->SetBounds(0, 0, 60, 40);
  }
  bool SkinAware;
  // Defaults to MgrA, so commands built with MgrA are this receiver's own and bump ManagerChanges,
  // while those built with MgrB do not.
  LPARAM Manager = MgrA;
  // The value Answer writes through a trusted pointer for SKC_GETSKININDEX. Tests look for 42 in
  // the caller's int to prove the write happened.
  int32_t SectionIndex = 42;
  // Counts SKINLOADED, SKINREMOVED and REFRESH commands whose LParam equals Manager. Commands of
  // another manager are still logged but leave this at 0.
  int ManagerChanges = 0;
  std::vector<TReceived> Log;
  // Runs first; true = done (the receiver may be gone: nothing of it is touched after).
  std::function<bool(TMessage&)> OnCommand;

  // Number of logged commands with the given code; for a log of codes 26, 26, 7, Count(26) is 2.
  // Plain receivers log too, so a count of 1 proves delivery even when nothing answered.
  int Count(int code) const {
    int n = 0;
    for (const auto& r : Log) n += r.Code == code;
    return n;
  }
  // Exposes the protected Destroying() so a test can put a control into its being-destroyed state
  // without freeing it.
  void MarkDestroying() { this->Destroying(); }

  // Logging comes before OnCommand and Answer, so every delivery is counted and its trust is read
  // on arrival. Codes that neither OnCommand nor Answer takes, and all other messages, go to
  // Base::WndProc.
  void WndProc(TMessage& m) override {
    if (m.Msg == SM_SKINCMD) {
      Log.push_back({SkinCommandCode(m), m.WParamLo(), m.LParam, IsTrustedSkinCommand(m)});
      if (OnCommand && OnCommand(m)) return;
      // Plain receivers skip Answer entirely, so their result comes from default handling; the
      // tests expect that result to be 0.
      if (SkinAware && Answer(m)) return;
    }
    Base::WndProc(m);
  }

private:
  // Returns true when it has set the result itself, which keeps Base::WndProc from seeing the
  // command as well.
  bool Answer(TMessage& m) {
    switch (SkinCommandCode(m)) {
      case SKC_ISSKINNED: m.Result = 1; return true;
      case SKC_SKINLOADED: case SKC_SKINREMOVED: case SKC_REFRESH:
        // Commands of another manager fall through to the same pass-on below, so a container's
        // children still receive them and judge the manager for themselves.
        if (m.LParam == Manager) ++ManagerChanges;
        // Forms leave their controls to the broadcast, which reaches them itself.
        if constexpr (std::is_base_of_v<TWinControl, Base> && !std::is_base_of_v<TCustomForm, Base>)
          BroadcastToControls(this, m);
        // Windowed containers have already passed the command to their children, graphic ones
        // included, before this return.
        return true;
      case SKC_GETSKININDEX:
        // TrustedSkinPointer yields null for an untrusted sender, so raw, posted and other-thread
        // sends leave the caller's int unchanged (the trust tests keep -1).
        if (auto* p = reinterpret_cast<int32_t*>(TrustedSkinPointer(m))) *p = SectionIndex;
        return true;
      // Only trusted senders learn the manager's address; any other sender gets 0.
      case SKC_GETMANAGER: m.Result = IsTrustedSkinCommand(m) ? Manager : 0; return true;
      // X goes in the low word and Y in the high word: LOWORD is 6 and HIWORD is 32.
      case SKC_GETOFFSET: m.Result = MAKELONG(6, 32); return true;
      // Unknown codes, including 0 and 0xFFFF, go to Base::WndProc.
      default: return false;
    }
  }
};

using TWinReceiver = TReceiver<TCustomControl>;
using TGraphicReceiver = TReceiver<TGraphicControl>;
using TFormReceiver = TReceiver<TForm>;

// A child with its window when the parent has one.
template <class T>
T* Child(TWinControl* parent, bool skinAware) {
  // The parent is also the owner, so deleting a form frees every child made here.
  auto* c = new T(parent, skinAware);
  c->SetParent(parent);
  // A window is made only when the parent already has one, so children of a windowless parent stay
  // windowless for the direct-dispatch tests.
  if constexpr (std::is_base_of_v<TWinControl, T>)
    if (parent->HandleAllocated()) c->HandleNeeded();
  return c;
}

// A form with its window, not shown (showing and hiding an active window costs
// seconds under a virtual display).
TFormReceiver* FormWithWindow(bool skinAware, TComponent* owner = Application) {
  // With a nullptr owner the form is not among Application's components, so the caller frees it
  // itself, as the unique_ptr tests do.
  auto* f = new TFormReceiver(owner, skinAware);
  f->SetBounds(30, 30, 240, 160);
  // Creates the window without showing it.
  f->HandleNeeded();
  return f;
}

// A window of another thread, as another program's window would be.
class TForeignWindow {
public:
  // FThreadId is stored before FWnd, so once the wait below ends, the id the destructor posts to
  // is already valid. The window belongs to the worker thread, so sends to it from the test thread
  // cross threads.
  TForeignWindow() {
    FThread = std::thread([this] {
      HWND w = CreateWindowExW(0, L"STATIC", L"foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
      FThreadId = GetCurrentThreadId();
      FWnd = w;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      DestroyWindow(w);
    });
    while (!FWnd) Sleep(1);
  }
  // WM_QUIT makes GetMessageW return 0, which ends the loop. The window is then destroyed on its
  // own thread before join returns.
  ~TForeignWindow() {
    PostThreadMessageW(FThreadId, WM_QUIT, 0, 0);
    FThread.join();
  }
  HWND Wnd() const { return FWnd; }

private:
  std::thread FThread;
  // Atomic because the worker thread writes these and the constructing thread reads them.
  std::atomic<HWND> FWnd{nullptr};
  std::atomic<DWORD> FThreadId{0};
};

// Runs fn on another thread while this one keeps handling messages (its sends arrive here).
void OnOtherThread(const std::function<void()>& fn) {
  // A send from another thread to a window of this thread is handled only while this thread
  // retrieves messages. The PeekMessageW loop lets those sends through, where fn would otherwise
  // block forever. The references captured stay valid because join comes before return.
  std::atomic<bool> done{false};
  std::thread other([&] {
    fn();
    done = true;
  });
  MSG msg;
  while (!done) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(1);
  }
  other.join();
}

// ---- The message -----------------------------------------------------------

TEST(MakeSkinCommand, CodeInTheHighWordArgumentInTheLow) {
  // WParam is code << 16 | arg; for code 26 (0x1A) and arg 5 that gives 0x1A0005, and for 62 with
  // 0xFFFF it gives 0x3EFFFF.
  struct {
    int Code, Arg;
    LPARAM LParam;
    WPARAM WParam;
  } cases[] = {{1, 0, MgrA, 0x10000}, {8, 1, 0, 0x80001}, {26, 5, 0x1234, 0x1A0005}, {62, 0xFFFF, 1, 0x3EFFFF}};
  for (const auto& c : cases) {
    TMessage m = MakeSkinCommand(c.Code, c.Arg, c.LParam);
    EXPECT_EQ(m.Msg, 0xA100u);
    EXPECT_EQ(m.WParam, c.WParam) << c.Code;
    EXPECT_EQ(m.LParam, c.LParam);
    EXPECT_EQ(m.Result, 0);
    EXPECT_EQ(SkinCommandCode(m), c.Code);
  }
}

// Every code from 0 to 70 is checked, so adding a code to either set, or dropping one, fails here.
// Seven codes carry a pointer and four answer an address.
TEST(SkinCommandRules, PointerAndAddressCodes) {
  for (int code = 0; code <= 70; ++code) {
    bool pointer = code == 15 || code == 24 || code == 25 || code == 26 || code == 34 || code == 35 || code == 38;
    bool address = code == 4 || code == 27 || code == 37 || code == 60;
    EXPECT_EQ(SkinCommandCarriesPointer(code), pointer) << code;
    EXPECT_EQ(SkinCommandAnswersAddress(code), address) << code;
  }
}

// ---- One receiver ----------------------------------------------------------

TEST(SendSkinCommand, WindowlessControlGetsADirectDispatch) {
  // Without an owner and without a window. The send must reach the graphic child without making
  // the parent create a window.
  TWinReceiver parent(nullptr, false);  // no window needed
  auto* g = Child<TGraphicReceiver>(&parent, true);
  EXPECT_EQ(SendSkinCommand(g, SKC_ISSKINNED), 1);
  EXPECT_FALSE(parent.HandleAllocated());
  ASSERT_EQ(g->Log.size(), 1u);
  // A direct dispatch counts as trusted.
  EXPECT_TRUE(g->Log[0].Trusted);
}

// A windowed control without a window answers 0, and the send does not create a window for it.
TEST(SendSkinCommand, WindowedControlWithoutWindowOrBeingDestroyedGetsNothing) {
  std::unique_ptr<TFormReceiver> form(FormWithWindow(false, nullptr));
  auto* noWindow = new TWinReceiver(nullptr, true);
  EXPECT_EQ(SendSkinCommand(noWindow, SKC_ISSKINNED), 0);
  EXPECT_FALSE(noWindow->HandleAllocated());
  delete noWindow;

  auto* c = Child<TWinReceiver>(form.get(), true);
  HWND wnd = c->Handle();
  EXPECT_EQ(SendSkinCommand(c, SKC_ISSKINNED), 1);
  // csDestroyingHandle blocks the control overload and the HWND overload alike; being destroyed
  // does too.
  c->ControlState.Include(csDestroyingHandle);
  EXPECT_EQ(SendSkinCommand(c, SKC_ISSKINNED), 0);
  EXPECT_EQ(SendSkinCommand(wnd, SKC_ISSKINNED), 0);
  c->ControlState.Exclude(csDestroyingHandle);
  c->MarkDestroying();
  EXPECT_EQ(SendSkinCommand(c, SKC_ISSKINNED), 0);
  EXPECT_EQ(SendSkinCommand(wnd, SKC_ISSKINNED), 0);
  EXPECT_EQ(c->Log.size(), 1u) << "only the first send arrived";
  // A null control and a null window both answer 0.
  EXPECT_EQ(SendSkinCommand(static_cast<TControl*>(nullptr), SKC_ISSKINNED), 0);
  EXPECT_EQ(SendSkinCommand(HWND(nullptr), SKC_ISSKINNED), 0);
}

// IsSkinAware asks with code 7. The plain receiver logs the question but lets default handling
// answer 0, as do the edit, the plain form, another thread's window and the desktop.
TEST(IsSkinAware, OnlyReceiversThatAnswerSeven) {
  std::unique_ptr<TFormReceiver> form(FormWithWindow(false, nullptr));
  auto* skinned = Child<TWinReceiver>(form.get(), true);
  auto* plain = Child<TWinReceiver>(form.get(), false);
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  TForeignWindow foreign;
  EXPECT_TRUE(IsSkinAware(skinned->Handle()));
  EXPECT_FALSE(IsSkinAware(plain->Handle()));
  EXPECT_FALSE(IsSkinAware(edit->Handle()));
  EXPECT_FALSE(IsSkinAware(form->Handle()));
  EXPECT_FALSE(IsSkinAware(foreign.Wnd()));
  EXPECT_FALSE(IsSkinAware(GetDesktopWindow()));
  EXPECT_EQ(plain->Count(SKC_ISSKINNED), 1) << "the plain control was asked and passed it on";
}

// These codes fall through Answer to default handling, windowed and graphic receivers alike.
// 0xFFFF fills the whole high word.
TEST(SendSkinCommand, UnhandledCodesAnswerZero) {
  std::unique_ptr<TFormReceiver> form(FormWithWindow(false, nullptr));
  auto* skinned = Child<TWinReceiver>(form.get(), true);
  auto* g = Child<TGraphicReceiver>(form.get(), true);
  for (int code : {0, 5, 12, 28, 50, 63, 70, 0xFFFF}) {
    EXPECT_EQ(SendSkinCommand(skinned, code, 1, MgrA), 0) << code;
    EXPECT_EQ(SendSkinCommand(g, code, 1, MgrA), 0) << code;
  }
}

TEST(SendSkinCommand, OffsetAnswerHasXLowYHigh) {
  std::unique_ptr<TFormReceiver> form(FormWithWindow(true, nullptr));
  LRESULT r = SendSkinCommand(form.get(), SKC_GETOFFSET);
  EXPECT_EQ(LOWORD(r), 6);
  EXPECT_EQ(HIWORD(r), 32);
}

// The exception thrown by the receiver is caught inside delivery and reported once, with its
// message, to the TCapturedErrors alive in this test. The send then answers 0.
TEST(SendSkinCommand, ReceiverFaultIsReportedAndAnswersZero) {
  TCapturedErrors errors;
  TWinReceiver parent(nullptr, false);
  auto* g = Child<TGraphicReceiver>(&parent, true);
  g->OnCommand = [](TMessage&) -> bool { throw EInvalidOperation("receiver failed"); };
  EXPECT_EQ(SendSkinCommand(g, SKC_ISSKINNED), 0);
  ASSERT_EQ(errors.Messages().size(), 1u);
  EXPECT_EQ(errors.Messages()[0], "receiver failed");
}

// ---- Broadcasts ------------------------------------------------------------

TEST(BroadcastToForms, PlainFormAndSkinnedControlsInsidePlainContainersAreReached) {
  // Reach: a plain container is not told, yet the skin-aware controls inside it are. Each control
  // gets the command once, whether through the broadcast or through a skin-aware container.
  auto* form = FormWithWindow(false);
  auto* panel = Child<TWinReceiver>(form, false);
  auto* inner = Child<TWinReceiver>(panel, true);
  auto* innerGraphic = Child<TGraphicReceiver>(panel, true);
  auto* container = Child<TWinReceiver>(form, true);  // passes the command on itself
  auto* containerGraphic = Child<TGraphicReceiver>(container, true);
  Pump();
  TMessage m = MakeSkinCommand(SKC_SKINLOADED, 0, MgrA);
  BroadcastToForms(m);
  EXPECT_EQ(form->Count(SKC_SKINLOADED), 1);
  EXPECT_EQ(panel->Count(SKC_SKINLOADED), 0) << "a plain container is not told";
  for (auto* r : {inner, container}) {
    EXPECT_EQ(r->Count(SKC_SKINLOADED), 1);
    EXPECT_EQ(r->ManagerChanges, 1);
  }
  for (auto* r : {innerGraphic, containerGraphic}) {
    EXPECT_EQ(r->Count(SKC_SKINLOADED), 1);
    EXPECT_EQ(r->ManagerChanges, 1);
  }
  for (auto* r : {inner, container}) EXPECT_TRUE(r->Log.back().Trusted);
  EXPECT_TRUE(innerGraphic->Log.back().Trusted);
  EXPECT_TRUE(containerGraphic->Log.back().Trusted) << "passed on by its container with BroadcastToControls";
  delete form;
}

// Commands naming MgrB are still delivered (three logged) but change nothing. One MgrA refresh
// then moves each counter by exactly one.
TEST(BroadcastToForms, OtherManagersCommandsChangeNothing) {
  auto* form = FormWithWindow(false);
  auto* c = Child<TWinReceiver>(form, true);
  auto* g = Child<TGraphicReceiver>(form, true);
  Pump();
  for (int code : {SKC_SKINLOADED, SKC_SKINREMOVED, SKC_REFRESH}) {
    TMessage m = MakeSkinCommand(code, 0, MgrB);
    BroadcastToForms(m);
  }
  EXPECT_EQ(c->Count(SKC_SKINLOADED) + c->Count(SKC_SKINREMOVED) + c->Count(SKC_REFRESH), 3);
  EXPECT_EQ(c->ManagerChanges, 0);
  EXPECT_EQ(g->ManagerChanges, 0);
  TMessage own = MakeSkinCommand(SKC_REFRESH, 0, MgrA);
  BroadcastToForms(own);
  EXPECT_EQ(c->ManagerChanges, 1);
  EXPECT_EQ(g->ManagerChanges, 1);
  delete form;
}

// Forms owned by Application are reached unless they are loading or are skin-aware without being
// listed. Listed forms are reached through the list, their children too. A second registration
// adds no entry, and unregistering stops delivery (counts stay 1).
TEST(BroadcastToForms, SkipRulesAndTheSkinnedFormList) {
  auto* plain = FormWithWindow(false);
  auto* skinned = FormWithWindow(true);        // reached through the list only
  auto* unregistered = FormWithWindow(true);   // skin-aware and not listed: not reached
  auto* loading = FormWithWindow(false);
  auto* notOwned = FormWithWindow(true, nullptr);  // a provider's form not owned by the application
  auto* onListedForm = Child<TWinReceiver>(notOwned, true);
  loading->BeginLoading();
  RegisterSkinnedForm(skinned);
  RegisterSkinnedForm(notOwned);
  RegisterSkinnedForm(notOwned);  // listed once
  EXPECT_EQ(std::count(SkinnedForms().begin(), SkinnedForms().end(), notOwned), 1);
  TMessage m = MakeSkinCommand(SKC_REFRESH, 0, MgrA);
  BroadcastToForms(m);
  EXPECT_EQ(plain->Count(SKC_REFRESH), 1);
  EXPECT_EQ(skinned->Count(SKC_REFRESH), 1);
  EXPECT_EQ(unregistered->Count(SKC_REFRESH), 0);
  EXPECT_EQ(loading->Count(SKC_REFRESH), 0);
  EXPECT_EQ(notOwned->Count(SKC_REFRESH), 1);
  EXPECT_EQ(onListedForm->Count(SKC_REFRESH), 1);
  UnregisterSkinnedForm(skinned);
  UnregisterSkinnedForm(notOwned);
  EXPECT_TRUE(SkinnedForms().empty());
  BroadcastToForms(m);
  EXPECT_EQ(skinned->Count(SKC_REFRESH), 1);
  EXPECT_EQ(notOwned->Count(SKC_REFRESH), 1);
  loading->EndLoading();
  for (TComponent* f : std::initializer_list<TComponent*>{plain, skinned, unregistered, loading, notOwned}) delete f;
}

// Only a visible registered window is reached; a hidden one is skipped, and neither is reached
// once unregistered.
TEST(BroadcastToForms, VisibleHookedWindowsGetIt) {
  // Adapted windows outside the framework's forms, here two forms nobody owns.
  std::unique_ptr<TFormReceiver> visible(FormWithWindow(false, nullptr));
  std::unique_ptr<TFormReceiver> invisible(FormWithWindow(false, nullptr));
  ShowWindow(visible->Handle(), SW_SHOWNOACTIVATE);
  RegisterHookedWindow(visible->Handle());
  RegisterHookedWindow(invisible->Handle());
  TMessage m = MakeSkinCommand(SKC_REPAINTNOW);
  BroadcastToForms(m);
  EXPECT_EQ(visible->Count(SKC_REPAINTNOW), 1);
  EXPECT_EQ(invisible->Count(SKC_REPAINTNOW), 0);
  UnregisterHookedWindow(visible->Handle());
  UnregisterHookedWindow(invisible->Handle());
  BroadcastToForms(m);
  EXPECT_EQ(visible->Count(SKC_REPAINTNOW), 1);
  // Hides the shown form without activating anything before the unique_ptr frees it.
  SetWindowPos(visible->Handle(), nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

// first, second and last are owned by Application; listed is not and would come after them. A
// handler freeing two forms must end the whole delivery, so the listed form gets nothing. base + 1
// shows only last remains of the three.
TEST(BroadcastToForms, ReceiverFreeingFormsEndsTheDeliveryCleanly) {
  int base = Application->ComponentCount();
  auto* first = FormWithWindow(false);
  auto* second = FormWithWindow(false);
  auto* last = FormWithWindow(false);
  auto* listed = FormWithWindow(true, nullptr);
  RegisterSkinnedForm(listed);
  // Delivery runs last to first: freeing two forms leaves the next index past the count.
  last->OnCommand = [&](TMessage& m) {
    if (SkinCommandCode(m) != SKC_REFRESH) return false;
    delete second;
    delete first;
    return false;
  };
  TMessage m = MakeSkinCommand(SKC_REFRESH, 0, MgrA);
  BroadcastToForms(m);
  EXPECT_EQ(last->Count(SKC_REFRESH), 1);
  EXPECT_EQ(listed->Count(SKC_REFRESH), 0) << "the whole delivery ended";
  EXPECT_EQ(Application->ComponentCount(), base + 1);
  UnregisterSkinnedForm(listed);
  delete listed;
  delete last;
}

// doomed is created later, so it is reached before keep. Its child frees it, and with it both
// children, then returns true so WndProc touches nothing. Delivery to that form stops, yet the
// broadcast still reaches keep.
TEST(BroadcastToControls, ChildFreeingItsFormDuringDeliveryStopsThere) {
  auto* keep = FormWithWindow(false);
  auto* doomed = FormWithWindow(false);  // reached first (last created)
  auto* killer = Child<TGraphicReceiver>(doomed, true);
  Child<TGraphicReceiver>(doomed, true);
  killer->OnCommand = [&](TMessage&) {
    delete doomed;  // frees the killer too
    return true;
  };
  TMessage m = MakeSkinCommand(SKC_REFRESH, 0, MgrA);
  BroadcastToForms(m);  // must not touch the freed form or its children
  EXPECT_EQ(keep->Count(SKC_REFRESH), 1) << "the earlier form is still reached";
  delete keep;
}

// Children are reached in creation order a, b, c. A child marked as being destroyed ends the
// delivery: a has the command, while b and c have nothing.
TEST(BroadcastToControls, StopsAtTheFirstChildBeingDestroyed) {
  std::unique_ptr<TFormReceiver> form(FormWithWindow(false, nullptr));
  auto* a = Child<TGraphicReceiver>(form.get(), true);
  auto* b = Child<TWinReceiver>(form.get(), true);
  auto* c = Child<TGraphicReceiver>(form.get(), true);
  Pump();
  b->MarkDestroying();
  TMessage m = MakeSkinCommand(SKC_BGCHANGED);
  BroadcastToControls(form.get(), m);
  EXPECT_EQ(a->Count(SKC_BGCHANGED), 1);
  EXPECT_EQ(b->Log.size(), 0u);
  EXPECT_EQ(c->Count(SKC_BGCHANGED), 0);
}

// Unlike SendSkinCommand, which gives a windowless windowed control nothing, the broadcast
// dispatches to it directly. That delivery is trusted and creates no window.
TEST(BroadcastToControls, WindowedChildWithoutWindowGetsADirectDispatch) {
  TWinReceiver parent(nullptr, false);
  auto* w = Child<TWinReceiver>(&parent, true);
  TMessage m = MakeSkinCommand(SKC_CLEARCACHE);
  BroadcastToControls(&parent, m);
  EXPECT_FALSE(w->HandleAllocated());
  ASSERT_EQ(w->Count(SKC_CLEARCACHE), 1);
  EXPECT_TRUE(w->Log[0].Trusted);
}

// Every direct child window gets the command, skin-aware or not, but neither a grandchild nor the
// parent itself does.
TEST(SendToChildWindows, DirectChildrenOnly) {
  std::unique_ptr<TFormReceiver> form(FormWithWindow(false, nullptr));
  auto* a = Child<TWinReceiver>(form.get(), false);
  auto* b = Child<TWinReceiver>(form.get(), true);
  auto* grandChild = Child<TWinReceiver>(a, true);
  Pump();
  TMessage m = MakeSkinCommand(SKC_STOPANIMATION);
  SendToChildWindows(form->Handle(), m);
  EXPECT_EQ(a->Count(SKC_STOPANIMATION), 1);
  EXPECT_EQ(b->Count(SKC_STOPANIMATION), 1);
  EXPECT_EQ(grandChild->Count(SKC_STOPANIMATION), 0);
  EXPECT_EQ(form->Count(SKC_STOPANIMATION), 0);
}

// a destroys b's window mid-delivery: b is skipped and c is still reached.
TEST(SendToChildWindows, ReceiverDestroyingASiblingsWindow) {
  std::unique_ptr<TFormReceiver> form(FormWithWindow(false, nullptr));
  auto* a = Child<TWinReceiver>(form.get(), true);
  auto* b = Child<TWinReceiver>(form.get(), true);
  auto* c = Child<TWinReceiver>(form.get(), true);
  a->OnCommand = [&](TMessage&) {
    b->DestroyHandle();
    return false;
  };
  TMessage m = MakeSkinCommand(SKC_STOPANIMATION);
  SendToChildWindows(form->Handle(), m);
  EXPECT_EQ(a->Count(SKC_STOPANIMATION), 1);
  EXPECT_EQ(b->Count(SKC_STOPANIMATION), 0);
  EXPECT_EQ(c->Count(SKC_STOPANIMATION), 1);
}

// ---- Trust -------------------------------------------------------------------

class SkinCommandTrust : public ::testing::Test {
protected:
  // The target is a skin-aware windowed child with its window; FWnd is kept for the raw sends that
  // bypass SendSkinCommand.
  void SetUp() override {
    FForm.reset(FormWithWindow(false, nullptr));
    FTarget = Child<TWinReceiver>(FForm.get(), true);
    FWnd = FTarget->Handle();
    Pump();
  }
  // The WParam exactly as MakeSkinCommand builds it, so raw sends differ from trusted ones only in
  // how they are sent.
  WPARAM Wp(int code) const { return MakeSkinCommand(code).WParam; }
  std::unique_ptr<TFormReceiver> FForm;
  TWinReceiver* FTarget = nullptr;
  HWND FWnd = nullptr;
};

// The answer goes through the pointer, and Result stays 0. The HWND overload is trusted as well,
// and GETMANAGER returns MgrA.
TEST_F(SkinCommandTrust, OurSendWritesThroughThePointer) {
  int32_t index = -1;
  EXPECT_EQ(SendSkinCommand(FTarget, SKC_GETSKININDEX, 0, reinterpret_cast<LPARAM>(&index)), 0) << "not in Result";
  EXPECT_EQ(index, 42);
  index = -1;
  SendSkinCommand(FWnd, SKC_GETSKININDEX, 0, reinterpret_cast<LPARAM>(&index));
  EXPECT_EQ(index, 42);
  EXPECT_EQ(SendSkinCommand(FTarget, SKC_GETMANAGER), MgrA);
}

// Our own windows get commands straight to their handler, but one whose
// procedure someone replaced gets them through that procedure, still trusted.
TEST_F(SkinCommandTrust, ASubclassedWindowGetsThemThroughItsProcedure) {
  // Static because the procedure is a captureless lambda turned by unary + into a plain function
  // pointer, which cannot capture.
  static int seen;
  static WNDPROC previous;
  seen = 0;
  // SetWindowLongPtrW returns the procedure it replaces. The new one counts SM_SKINCMD and
  // forwards every message to it with CallWindowProcW.
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      FWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        seen += msg == SM_SKINCMD;
        return CallWindowProcW(previous, w, msg, wp, lp);
      })));
  int32_t index = -1;
  SendSkinCommand(FTarget, SKC_GETSKININDEX, 0, reinterpret_cast<LPARAM>(&index));
  // Restores the window's own procedure before the second send.
  SetWindowLongPtrW(FWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(index, 42);
  SendSkinCommand(FTarget, SKC_GETSKININDEX, 0, reinterpret_cast<LPARAM>(&index));
  EXPECT_EQ(seen, 1) << "its own procedure back: straight to the handler";
}

// Raw SendMessageW on this thread, PostMessageW and sends from another thread must neither write
// through the pointer nor learn the manager. Every logged entry except the initial SKC_ISSKINNED
// must be untrusted.
TEST_F(SkinCommandTrust, RawSendPostAndOtherThreadsAreNotTrusted) {
  SendSkinCommand(FTarget, SKC_ISSKINNED);  // the thread has sent before
  int32_t index = -1;
  LPARAM p = reinterpret_cast<LPARAM>(&index);
  EXPECT_EQ(SendMessageW(FWnd, SM_SKINCMD, Wp(SKC_GETSKININDEX), p), 0);
  EXPECT_EQ(SendMessageW(FWnd, SM_SKINCMD, Wp(SKC_GETMANAGER), 0), 0);
  PostMessageW(FWnd, SM_SKINCMD, Wp(SKC_GETSKININDEX), p);
  Pump(50);
  LRESULT managerAnswer = -1;
  OnOtherThread([&] {
    SendMessageW(FWnd, SM_SKINCMD, Wp(SKC_GETSKININDEX), p);
    managerAnswer = SendMessageW(FWnd, SM_SKINCMD, Wp(SKC_GETMANAGER), 0);
  });
  EXPECT_EQ(managerAnswer, 0);
  EXPECT_EQ(index, -1);
  for (const auto& r : FTarget->Log) EXPECT_FALSE(r.Code != SKC_ISSKINNED && r.Trusted) << r.Code;
}

// While the trusted send is in flight, a posted copy and an other-thread copy arrive with the same
// WParam and LParam. The once flag keeps the nested arrival from posting and sending again. Log[0]
// is the original, since logging precedes OnCommand.
TEST_F(SkinCommandTrust, DuplicatesArrivingDuringATrustedSendAreNotTrusted) {
  int32_t index = -1;
  LPARAM p = reinterpret_cast<LPARAM>(&index);
  bool once = false;
  FTarget->OnCommand = [&](TMessage& m) {
    if (once || SkinCommandCode(m) != SKC_GETSKININDEX) return false;
    once = true;
    // The same command posted and sent from another thread while ours is in flight.
    PostMessageW(FWnd, SM_SKINCMD, m.WParam, m.LParam);
    OnOtherThread([&] { SendMessageW(FWnd, SM_SKINCMD, m.WParam, m.LParam); });
    return false;
  };
  FTarget->SectionIndex = 42;
  SendSkinCommand(FTarget, SKC_GETSKININDEX, 0, p);
  EXPECT_EQ(index, 42);
  ASSERT_EQ(FTarget->Count(SKC_GETSKININDEX), 2) << "the posted copy never arrives, the other thread's does";
  EXPECT_TRUE(FTarget->Log[0].Trusted);
  EXPECT_FALSE(FTarget->Log[1].Trusted);
}

}  // namespace
