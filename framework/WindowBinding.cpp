#include "framework/Controls.h"
#include "framework/MessageOrigin.h"

#include <unordered_map>
#include <unordered_set>

// ---- Window classes, the handle map and the creation stack (GUI thread only) --

namespace {

struct TClassInfo {
  ATOM Atom = 0;
  WNDPROC DefProc = nullptr;
  bool System = false;
};

// Never freed: windows may still talk to us during static destruction.
std::unordered_map<HWND, TWinControl*>& WindowMap() {
  static auto* map = new std::unordered_map<HWND, TWinControl*>;
  return *map;
}

std::unordered_map<std::wstring, TClassInfo>& ClassRegistry() {
  static auto* reg = new std::unordered_map<std::wstring, TClassInfo>;
  return *reg;
}

std::unordered_map<ATOM, WNDPROC>& AtomProcs() {
  static auto* map = new std::unordered_map<ATOM, WNDPROC>;
  return *map;
}

// Classes of ours built on a system control.
std::unordered_set<ATOM>& SystemBasedAtoms() {
  static auto* set = new std::unordered_set<ATOM>;
  return *set;
}

// A window of ours built on a system control, which keeps its own messages
// in WM_USER..WM_APP - 1 and reads and writes through their parameters
// (cue banners, image lists, margins): those numbers are ours to send only.
bool SystemOwnedNumber(HWND wnd, UINT msg) {
  return msg >= WM_USER && msg < WM_APP && SystemBasedAtoms().count(ATOM(GetClassWord(wnd, GCW_ATOM))) &&
         FindControl(wnd);
}

// Our code never posts those numbers to such a window: a posted one comes
// from outside, and the thread's queue hands it out as WM_NULL.
LRESULT CALLBACK PostedGuardProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (msg->hwnd && SystemOwnedNumber(msg->hwnd, msg->message)) msg->message = WM_NULL;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void GuardPostedMessages() {
  thread_local HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, PostedGuardProc, nullptr, GetCurrentThreadId());
  (void)hook;
}

// Windows being created on this thread, innermost on top. The first message
// of a new window (WM_GETMINMAXINFO, WM_NCCREATE, or a hook's probe) binds it
// to the top record. A framework window created while another is being
// created (from a WH_CBT hook at HCBT_CREATEWND) pushes its own record, binds
// and pops it, and leaves the outer one waiting for its own first message.
struct TCreationRecord {
  TWinControl* Control;
  ATOM Atom;
  bool Bound;
  TCreationRecord* Outer;
};
thread_local TCreationRecord* CreationTop = nullptr;

}  // namespace

TWinControl* FindControl(HWND wnd) {
  if (!wnd) return nullptr;
  auto& map = WindowMap();
  auto it = map.find(wnd);
  return it == map.end() ? nullptr : it->second;
}

LRESULT CALLBACK ControlWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

TWinControl* FindDirectControl(HWND wnd) {
  TWinControl* c = FindControl(wnd);
  if (!c || GetWindowThreadProcessId(wnd, nullptr) != GetCurrentThreadId()) return nullptr;
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)) == ControlWndProc ? c : nullptr;
}

// ---- Window procedure ----------------------------------------------------

LRESULT CALLBACK ControlWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWinControl* c = FindControl(wnd);
  if (!c && CreationTop && !CreationTop->Bound && ATOM(GetClassWord(wnd, GCW_ATOM)) == CreationTop->Atom) {
    CreationTop->Bound = true;
    c = CreationTop->Control;
    c->FHandle = wnd;
    WindowMap()[wnd] = c;
  }
  // Sent from another thread or program: nothing there may reach the
  // system control's pointer-reading messages.
  if (c && SystemOwnedNumber(wnd, msg) && (InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_NOTIFY | ISMEX_CALLBACK)))
    return 0;
  if (!c || IsFrameworkNotification(msg)) {
    // A window of ours without object (its object is gone), or a notification
    // that did not come from our own code: the class default.
    auto& procs = AtomProcs();
    auto it = procs.find(ATOM(GetClassWord(wnd, GCW_ATOM)));
    WNDPROC def = it == procs.end() ? DefWindowProcW : it->second;
    return CallWindowProcW(def, wnd, msg, wParam, lParam);
  }
  TMessage m{msg, wParam, lParam, 0};
  c->MainWndProc(m);
  return m.Result;
}

void TWinControl::MainWndProc(TMessage& m) {
  HWND wnd = FHandle;
  try {
    Dispatch(m);
  } catch (...) {
    HandleBoundaryException(this);
  }
  if (m.Msg == WM_NCDESTROY) {
    WindowMap().erase(wnd);
    if (FHandle == wnd) {
      FHandle = nullptr;
      FShowing = false;
      FTrackingLeave = false;
    }
  }
}

// ---- Creating and destroying the window ------------------------------------

namespace {

const TClassInfo& RegisterControlClass(const TCreateParams& p) {
  auto& reg = ClassRegistry();
  auto it = reg.find(p.WinClassName);
  if (it != reg.end()) return it->second;
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  TClassInfo info;
  if (!p.SystemClass.empty()) {
    if (!GetClassInfoExW(nullptr, p.SystemClass.c_str(), &wc))
      throw EInvalidOperation("Unknown window class " + FromWide(p.SystemClass));
    info.DefProc = wc.lpfnWndProc;
    info.System = true;
    wc.style &= ~UINT(CS_GLOBALCLASS);
    wc.cbSize = sizeof(wc);
  } else {
    info.DefProc = DefWindowProcW;
    wc.style = p.ClassStyle;
    wc.hCursor = p.ClassCursor;
    wc.hbrBackground = p.Background;
  }
  wc.hInstance = inst;
  wc.lpfnWndProc = ControlWndProc;
  wc.lpszClassName = p.WinClassName.c_str();
  wc.lpszMenuName = nullptr;
  info.Atom = RegisterClassExW(&wc);
  if (!info.Atom) throw EOutOfResources("Cannot register window class " + FromWide(p.WinClassName));
  if (info.System) SystemBasedAtoms().insert(info.Atom);
  AtomProcs()[info.Atom] = info.DefProc;
  return reg[p.WinClassName] = info;
}

}  // namespace

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  if ((p.Style & WS_CHILD) && !p.WndParent)
    throw EInvalidOperation(Format("Control '%s' has no parent window", Name().c_str()));
  const TClassInfo& info = RegisterControlClass(p);
  if (info.System) GuardPostedMessages();
  FDefWndProc = info.DefProc;
  ControlState.Include(csCreating);
  TCreationRecord record{this, info.Atom, false, CreationTop};
  CreationTop = &record;
  try {
    CreateWindowHandle(p);
  } catch (...) {
    CreationTop = record.Outer;
    ControlState.Exclude(csCreating);
    throw;
  }
  CreationTop = record.Outer;
  ControlState.Exclude(csCreating);
  if (!FHandle) throw EOutOfResources("Error creating window: " + SysErrorMessage(GetLastError()));
  Perform(WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), FALSE);
  FFontSent = FFont->HandleGeneration();
  for (TControl* c : std::vector<TControl*>(FControls))
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->FVisible) w->HandleNeeded();
}

void TWinControl::CreateWindowHandle(const TCreateParams& p) {
  HWND wnd = CreateWindowExW(p.ExStyle, p.WinClassName.c_str(), p.Caption.c_str(), p.Style, p.X, p.Y, p.Width,
                             p.Height, p.WndParent, nullptr, GetModuleHandleW(nullptr), p.Param);
  if (wnd && !FHandle) {
    // The window never sent a message (unusual); bind now.
    FHandle = wnd;
    WindowMap()[wnd] = this;
  }
}

void TWinControl::DestroyWnd() {
  if (!FHandle) return;
  FText = Text();
  HWND wnd = FHandle;
  DestroyWindow(wnd);
  if (FHandle == wnd) {  // the window was subclassed away and we missed WM_NCDESTROY
    WindowMap().erase(wnd);
    FHandle = nullptr;
  }
}
