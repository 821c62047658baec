/*
 * Chains message handlers onto windows in two ways. Each control keeps an ordered list of links;
 * Dispatch and Perform enter at the topmost live link, and a link's method reaches the ones
 * beneath it through CallPreviousWindowProc until the control's own WndProc ends the chain.
 * TWindowSubclass attaches one method to a window: a framework control gets a link in that list,
 * and any other window gets an executable stub installed as its window procedure, listed per
 * window in SubclassStubs. A link or stub detached or destroyed while one of its calls is running
 * is only marked, and is freed once its call depth falls to zero.
 */
#include "framework/Controls.h"
#include "framework/MessageOrigin.h"

#include <algorithm>
#include <unordered_map>

// ---- Window-procedure links ---------------------------------------------

struct TControl::TWndLink {
  // Taken from an increasing counter; callers pass it back to detach the link or to reach the
  // links below it.
  int Id = 0;
  TControl* Control = nullptr;  // nullptr once the control is gone
  TWndMethod Method;
  int Depth = 0;          // calls in progress
  bool Detached = false;  // erased when Depth drops to 0
};

namespace {
int NextWndLinkId = 0;
}

// Marks each link detached and cut from this control, so a link still inside a call neither runs
// against nor erases from the list of a control that is gone.
void TControl::ForgetWindowProcs() {
  for (auto& link : FWndLinks) {
    link->Control = nullptr;
    link->Detached = true;
  }
}

// The new link goes on top, so it sees each message before every earlier link; an empty method is
// refused.
int TControl::AttachWindowProc(TWndMethod method) {
  if (!method) throw EInvalidArgument("A window procedure link needs a method");
  auto link = std::make_shared<TWndLink>();
  link->Id = ++NextWndLinkId;
  link->Control = this;
  link->Method = std::move(method);
  FWndLinks.push_back(std::move(link));
  return FWndLinks.back()->Id;
}

bool TControl::DetachWindowProc(int id) {
  auto it = std::find_if(FWndLinks.begin(), FWndLinks.end(),
                         [id](const auto& l) { return l->Id == id && !l->Detached; });
  if (it == FWndLinks.end()) return false;
  // Read before the link is marked, since WindowProcOnTop skips detached links.
  bool onTop = WindowProcOnTop(id);
  (*it)->Detached = true;
  // A link inside its own call stays listed (detached) so that its
  // CallPreviousWindowProc still finds the links below it.
  if ((*it)->Depth == 0) FWndLinks.erase(it);
  return onTop;
}

// True when id is the topmost link not detached; false on an empty or fully detached list.
bool TControl::WindowProcOnTop(int id) const {
  for (auto it = FWndLinks.rbegin(); it != FWndLinks.rend(); ++it)
    if (!(*it)->Detached) return (*it)->Id == id;
  return false;
}

// An unknown id, such as an erased link's, gives index 0, which skips every link and goes straight
// to WndProc.
void TControl::CallPreviousWindowProc(int id, TMessage& m) {
  auto it = std::find_if(FWndLinks.begin(), FWndLinks.end(), [id](const auto& l) { return l->Id == id; });
  CallLinkBelow(it == FWndLinks.end() ? 0 : size_t(it - FWndLinks.begin()), m);
}

// Calls the nearest live link below index end, or WndProc when none is left. With links A, B, C
// and C detached, end 3 skips C and calls B; B's CallPreviousWindowProc gives end 1 and calls A;
// A's gives end 0 and reaches WndProc.
void TControl::CallLinkBelow(size_t end, TMessage& m) {
  size_t i = std::min(end, FWndLinks.size());
  while (i > 0 && FWndLinks[i - 1]->Detached) --i;
  if (i == 0) {
    WndProc(m);
    return;
  }
  // This shared copy keeps the link alive if its method erases it from the list or frees the
  // control.
  std::shared_ptr<TWndLink> link = FWndLinks[i - 1];
  struct TDepth {
    TWndLink* Link;
    ~TDepth() {
      // The link outlives a control freed during its call; the list does not.
      if (--Link->Depth == 0 && Link->Detached && Link->Control) {
        auto& links = Link->Control->FWndLinks;
        links.erase(std::remove_if(links.begin(), links.end(), [this](const auto& l) { return l.get() == Link; }),
                    links.end());
      }
    }
  } depth{link.get()};
  ++link->Depth;
  link->Method(m);
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  CallLinkBelow(FWndLinks.size(), m);
  return m.Result;
}

void TControl::Dispatch(TMessage& message) { CallLinkBelow(FWndLinks.size(), message); }

// ---- Subclassing ---------------------------------------------------------

struct TWindowSubclass::TRecord {
  HWND Wnd = nullptr;
  WNDPROC Prev = nullptr;
  TWindowSubclass* Owner = nullptr;  // nullptr: pass-through
  TWndProcThunk Thunk;
  int Depth = 0;                      // nesting of calls in progress
  bool Dead = false;                  // free when Depth drops to 0

  static LRESULT Target(void* self, UINT msg, WPARAM wParam, LPARAM lParam);
  void Finish() {
    if (Dead && Depth == 0) delete this;
  }
};

struct TWindowSubclass::TLinkRecord {
  TWindowSubclass* Owner = nullptr;  // nullptr: pass-through
  TWinControl* Control = nullptr;
  HWND Wnd = nullptr;
  int Id = 0;
};

namespace {

// The stubs of each foreign window, so that one of them can find the stub
// directly above it and unlink itself.
std::unordered_map<HWND, std::vector<TWindowSubclass::TRecord*>>& SubclassStubs() {
  static auto* map = new std::unordered_map<HWND, std::vector<TWindowSubclass::TRecord*>>;
  return *map;
}

void ForgetStub(TWindowSubclass::TRecord* rec) {
  auto& map = SubclassStubs();
  auto it = map.find(rec->Wnd);
  if (it == map.end()) return;
  auto& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), rec), list.end());
  if (list.empty()) map.erase(it);
}

}  // namespace

// Runs the owner's method while attached and alive, otherwise hands the message to the procedure
// the stub replaced; the depth count keeps the record alive across reentrant calls.
LRESULT TWindowSubclass::TRecord::Target(void* self, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* rec = static_cast<TRecord*>(self);
  TMessage m{msg, wParam, lParam, 0};
  ++rec->Depth;
  // Our notifications never travel through a foreign window's procedure.
  if (rec->Owner && !rec->Dead && !IsFrameworkNotification(msg)) {
    try {
      rec->Owner->FMethod(m);
    } catch (...) {
      HandleBoundaryException(nullptr);
    }
  } else {
    m.Result = CallWindowProcW(rec->Prev, rec->Wnd, msg, wParam, lParam);
  }
  // The stub unhooks itself: it restores Prev only while still on top, because a procedure
  // installed above it keeps its own saved pointer, and it cuts the owner loose; Finish then frees
  // the record once no call remains.
  if (msg == WM_NCDESTROY && !rec->Dead) {
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(rec->Wnd, GWLP_WNDPROC)) == rec->Thunk.Proc())
      SetWindowLongPtrW(rec->Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(rec->Prev));
    if (rec->Owner) rec->Owner->FRecord = nullptr;
    rec->Owner = nullptr;
    rec->Dead = true;
    ForgetStub(rec);
  }
  --rec->Depth;
  rec->Finish();
  return m.Result;
}

TWindowSubclass::TWindowSubclass(TWndMethod method) : FMethod(std::move(method)) {}

TWindowSubclass::~TWindowSubclass() { Detach(); }

// Returns false when already attached or when wnd is not a window. A framework control is hooked
// through its link list, and the lambda's capture keeps the link alive after the owner drops it;
// any other window gets a stub.
bool TWindowSubclass::Attach(HWND wnd) {
  if (Attached() || !IsWindow(wnd)) return false;
  if (TWinControl* control = FindControl(wnd)) {
    auto link = std::make_shared<TLinkRecord>();
    link->Owner = this;
    link->Control = control;
    link->Wnd = wnd;
    link->Id = control->AttachWindowProc([link](TMessage& m) {
      if (link->Owner)
        link->Owner->FMethod(m);
      else
        link->Control->CallPreviousWindowProc(link->Id, m);
      // Inside its own call the link stays listed, detached, until its depth falls to zero.
      if (m.Msg == WM_NCDESTROY && link->Owner) {
        link->Owner->FLink.reset();
        link->Owner = nullptr;
        link->Control->DetachWindowProc(link->Id);
      }
    });
    FLink = std::move(link);
    return true;
  }
  auto* rec = new TRecord;
  rec->Wnd = wnd;
  rec->Owner = this;
  rec->Thunk = TWndProcThunk(rec, &TRecord::Target);
  rec->Prev = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC));
  SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(rec->Thunk.Proc()));
  SubclassStubs()[wnd].push_back(rec);
  FRecord = rec;
  return true;
}

// Returns true only when the method came off the top of the chain; false when it was gone already,
// was unlinked lower down, or stays as a pass-through.
bool TWindowSubclass::Detach() {
  if (std::shared_ptr<TLinkRecord> link = std::move(FLink)) {
    link->Owner = nullptr;
    // A window gone without WM_NCDESTROY reaching us: the link, if still
    // listed, passes everything on.
    if (FindControl(link->Wnd) != link->Control) return false;
    return link->Control->DetachWindowProc(link->Id);
  }
  TRecord* rec = std::exchange(FRecord, nullptr);
  if (!rec) return false;
  rec->Owner = nullptr;
  // With the window gone there is no procedure to restore, so the record is only dropped and
  // freed.
  if (!IsWindow(rec->Wnd)) {
    ForgetStub(rec);
    rec->Dead = true;
    rec->Finish();
    return false;
  }
  WNDPROC top = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(rec->Wnd, GWLP_WNDPROC));
  if (top == rec->Thunk.Proc()) {
    SetWindowLongPtrW(rec->Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(rec->Prev));
    ForgetStub(rec);
    rec->Dead = true;
    rec->Finish();
    return true;
  }
  // Directly below another stub of ours: that one calls our previous
  // procedure from now on.
  for (TRecord* above : SubclassStubs()[rec->Wnd])
    if (above != rec && !above->Dead && above->Prev == rec->Thunk.Proc()) {
      above->Prev = rec->Prev;
      ForgetStub(rec);
      rec->Dead = true;
      rec->Finish();
      return false;
    }
  // Below a foreign procedure that saved our stub: it stays as a pass-through.
  return false;
}

bool TWindowSubclass::Attached() const { return FRecord != nullptr || FLink != nullptr; }
HWND TWindowSubclass::Handle() const { return FLink ? FLink->Wnd : FRecord ? FRecord->Wnd : nullptr; }
WNDPROC TWindowSubclass::PreviousProc() const { return FRecord ? FRecord->Prev : nullptr; }
WNDPROC TWindowSubclass::Proc() const { return FRecord ? FRecord->Thunk.Proc() : nullptr; }

// With neither a link nor a previous procedure the result is 0.
void TWindowSubclass::CallPrevious(TMessage& m) const {
  if (FLink)
    FLink->Control->CallPreviousWindowProc(FLink->Id, m);
  else if (FRecord && FRecord->Prev)
    m.Result = CallWindowProcW(FRecord->Prev, FRecord->Wnd, m.Msg, m.WParam, m.LParam);
  else
    m.Result = 0;
}
