// A hostile neighbour: another program on the same desktop that throws
// private messages at every window of a target process, by send and by post,
// with garbage and crafted parameters, and then checks that the target is
// still alive and answering. Scenes bring up the target's other windows
// (calculator, menus, message boxes, extended borders) one after another, and
// each scene's new windows get the whole attack: the skin engine's own
// messages, then every private number (WM_USER..0x7FFF, WM_APP..0xBFFF and the
// registered range 0xC000..0xFFFF).
//
//   hostile.exe --pid N [--seed S]                     attack a running process
//   hostile.exe --start PROGRAM [--seed S] [--scenes program|gallery] [--batch N] [--step N]
//                                                      start PROGRAM, attack it, end it
// (--batch: private numbers between two waits for the target, 2048; fewer
// tell more closely which numbers a target did not survive; --step N runs
// only the Nth step of the table).
//
// Exit code 0: the target survived every step and passed every check;
// 1: a check failed; 2: bad arguments or the target could not be found.
//
// Steps, scenes and checks are tables: add a row to Steps (sent in order to
// each new window), to a scene list, or to Checks (run after every scene).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr UINT SkinCommandMsg = 0xA100;
constexpr UINT PreviewMsg = 0xA400;
constexpr int LastSkinCode = 70;
constexpr int LastPreviewArg = 10;
constexpr DWORD PreviewMarker = 0x0000A400;
constexpr DWORD PreviewBlockSize = 30646;
constexpr UINT SendTimeoutMs = 1000;
constexpr int MaxTimeouts = 3;  // more than this: the target no longer answers

struct TTarget {
  DWORD Pid = 0;
  HANDLE Process = nullptr;
  std::vector<HWND> Windows;   // the windows the current step attacks
  std::vector<HWND> TopLevel;  // its top-level windows when the attack began
  std::set<HWND> Attacked;     // every window attacked so far
  std::set<std::wstring> FullClasses;  // classes that got every private number
};

struct TRun {
  std::mt19937_64 Rng;
  long long Sent = 0, Notified = 0, Posted = 0;  // sent and waited for, sent without waiting, posted
  int Timeouts = 0, Modal = 0;
  bool Stopped = false;  // the target stopped answering: later steps are skipped
  int Batch = 2048;      // private numbers between two waits for the target
};

// ---- Windows of the target ------------------------------------------------

BOOL CALLBACK CollectChild(HWND wnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(wnd);
  return TRUE;
}

struct TEnum {
  DWORD Pid;
  std::vector<HWND>* TopLevel;
};

BOOL CALLBACK CollectTop(HWND wnd, LPARAM param) {
  auto* e = reinterpret_cast<TEnum*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(wnd, &pid);
  if (pid == e->Pid) e->TopLevel->push_back(wnd);
  return TRUE;
}

std::vector<HWND> TopLevelWindows(DWORD pid) {
  std::vector<HWND> top;
  TEnum e{pid, &top};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&e));
  return top;
}

// Every top-level window of the process and all their descendants.
std::vector<HWND> AllWindows(DWORD pid) {
  std::vector<HWND> all = TopLevelWindows(pid);
  size_t top = all.size();
  for (size_t i = 0; i < top; ++i) EnumChildWindows(all[i], CollectChild, reinterpret_cast<LPARAM>(&all));
  return all;
}

std::wstring ClassOf(HWND wnd) {
  wchar_t name[128] = {};
  GetClassNameW(wnd, name, 128);
  return name;
}

std::wstring TextOf(HWND wnd) {
  wchar_t text[128] = {};
  DWORD_PTR n = 0;
  SendMessageTimeoutW(wnd, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, &n);
  return text;
}

// The system's own windows (common controls, standard controls of a message
// box, the IME window) keep their own messages in WM_USER..0x7FFF and read and
// write through their parameters: those numbers are the system's business,
// not the program's, and are left out for them. Windows of the program's own
// classes get them all, those built on a system control too.
bool SystemOwnsUserRange(HWND wnd) {
  const std::wstring c = ClassOf(wnd);
  static const wchar_t* const prefixes[] = {L"Sys", L"msctls_", L"tooltips_class32", L"ToolbarWindow32",
                                            L"ComboBoxEx32", L"ReBarWindow32", L"RICHEDIT", L"RichEdit",
                                            L"NativeFontCtl", L"DirectUIHWND", L"IME"};
  for (const wchar_t* p : prefixes)
    if (c.compare(0, wcslen(p), p) == 0) return true;
  static const wchar_t* const names[] = {L"Button", L"Edit", L"ComboBox", L"ComboLBox", L"ListBox", L"Static",
                                         L"ScrollBar", L"#32770", L"#32768"};
  for (const wchar_t* n : names)
    if (_wcsicmp(c.c_str(), n) == 0) return true;
  return false;
}

bool ProcessAlive(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

bool Answers(HWND wnd, UINT timeoutMs) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &result) != 0;
}

// ---- Delivery ----------------------------------------------------------------

void Send(TRun& run, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (run.Stopped) return;
  DWORD_PTR result = 0;
  SetLastError(0);
  ++run.Sent;
  if (SendMessageTimeoutW(wnd, msg, wParam, lParam, SMTO_ABORTIFHUNG, SendTimeoutMs, &result) ||
      GetLastError() != ERROR_TIMEOUT || !IsWindow(wnd))
    return;
  // A message that opened a modal loop leaves the target answering others.
  HWND top = GetAncestor(wnd, GA_ROOT);
  if (top && Answers(top, 2000)) {
    ++run.Modal;
    std::printf("note: message 0x%04X to a %ls window opened a modal loop\n", msg, ClassOf(wnd).c_str());
    return;
  }
  if (++run.Timeouts > MaxTimeouts) run.Stopped = true;
}

void Post(TRun& run, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (run.Stopped) return;
  if (PostMessageW(wnd, msg, wParam, lParam)) ++run.Posted;
}

// Lets the target drain what was posted before the next batch (its queue is finite).
void Drain(TRun& run, const TTarget& target) {
  for (HWND w : target.TopLevel)
    if (IsWindow(w)) Send(run, w, WM_NULL, 0, 0);
  Sleep(5);
}

// ---- Parameters ----------------------------------------------------------------

int OwnStatic = 0x5A5A5A5A;

// Values a careless receiver would read or write through: small integers, all
// ones, addresses that are valid only in this program, the usual image base of
// a 64-bit program (valid but read-only in the target), and high addresses.
std::vector<LPARAM> CraftedLParams(TRun& run) {
  static std::vector<char> heap(256, 'x');
  int onStack = 0;
  std::vector<LPARAM> v = {
      0, 1, 2, 3, 4, 16, 255, 0xFFFF, 0x10000, 0x7FFFFFFF, LPARAM(0xFFFFFFFFu), LPARAM(-1),
      reinterpret_cast<LPARAM>(&onStack), reinterpret_cast<LPARAM>(heap.data()),
      reinterpret_cast<LPARAM>(&OwnStatic), reinterpret_cast<LPARAM>(&CraftedLParams),
      LPARAM(0x140000000ull), LPARAM(0x140001000ull), LPARAM(0x00007FFFFFFF0000ull),
      LPARAM(0xFFFF800000000000ull), LPARAM(0x8000000000000000ull)};
  v.push_back(LPARAM(run.Rng()));
  v.push_back(LPARAM(run.Rng() & 0xFFFFFFFFu));
  return v;
}

WPARAM Command(TRun& run, int code) { return WPARAM(DWORD(code) << 16 | DWORD(run.Rng() & 0xFFFF)); }

// ---- Steps ------------------------------------------------------------------------

int OnlyStep = 0;  // 1-based: only that step of the table (and the windows named as they go); 0: all

// Codes whose LParam a receiver reads or writes through, that hand out
// addresses, or that compare LParam with a manager: every crafted LParam.
bool Dangerous(int code) {
  switch (code) {
    case 1: case 2: case 3: case 4: case 15: case 24: case 26: case 27: case 29: case 30:
    case 34: case 35: case 37: case 38: case 60:
      return true;
    default:
      return false;
  }
}

// Every skin command code to every window by send and by post: the dangerous
// ones with every crafted LParam, the others with a rotating few of them.
void SkinCommandsEverywhere(TTarget& target, TRun& run) {
  constexpr size_t fewSent = 4, fewPosted = 2;
  size_t rotation = 0;
  for (HWND w : target.Windows) {
    for (int code = 0; code <= LastSkinCode; ++code) {
      auto crafted = CraftedLParams(run);
      size_t n = crafted.size();
      size_t count = Dangerous(code) ? n : fewSent;
      for (size_t i = 0; i < count; ++i) Send(run, w, SkinCommandMsg, Command(run, code), crafted[(rotation++) % n]);
      for (size_t i = 0; i < fewPosted; ++i) Post(run, w, SkinCommandMsg, Command(run, code), crafted[run.Rng() % n]);
    }
    Drain(run, target);
  }
}

// The preview message with every argument, sent and posted, with a rotating few LParams.
void PreviewMessagesEverywhere(TTarget& target, TRun& run) {
  constexpr size_t few = 4;
  size_t rotation = 0;
  for (HWND w : target.Windows) {
    for (int arg = 0; arg <= LastPreviewArg; ++arg) {
      auto crafted = CraftedLParams(run);
      for (size_t i = 0; i < few; ++i) {
        LPARAM lp = crafted[(rotation++) % crafted.size()];
        Send(run, w, PreviewMsg, WPARAM(arg), lp);
        Post(run, w, PreviewMsg, WPARAM(arg), lp);
      }
    }
    Drain(run, target);
  }
}

// Data-copy blocks of wrong sizes and markers, no terminators, and one of the
// exact size and marker filled with garbage.
void DataBlocksEverywhere(TTarget& target, TRun& run) {
  const DWORD sizes[] = {0, 1, 3, 4, 8, 100, PreviewBlockSize - 1, PreviewBlockSize, PreviewBlockSize + 1, 65536};
  const DWORD markers[] = {PreviewMarker, 0, 0xA401, 0xFFFFFFFF, 0x00A40000};
  const ULONG_PTR dataKinds[] = {7, 0, PreviewMarker, 0xFFFFFFFF};
  std::vector<BYTE> buffer(65536 + 16);
  for (auto& b : buffer) b = BYTE(run.Rng() | 1);  // never a zero: no terminator anywhere
  for (HWND w : target.Windows) {
    for (DWORD size : sizes)
      for (DWORD marker : markers) {
        if (size >= 4) std::memcpy(buffer.data(), &marker, 4);
        buffer[run.Rng() % buffer.size()] = BYTE(run.Rng() | 1);
        COPYDATASTRUCT cds{dataKinds[run.Rng() % 4], size, size ? buffer.data() : nullptr};
        Send(run, w, WM_COPYDATA, WPARAM(run.Rng() & 1 ? 7 : 0), reinterpret_cast<LPARAM>(&cds));
      }
    Drain(run, target);
  }
}

// Every private message number to every window of each class, each number
// with a crafted WParam and LParam (a rotating pair, so the numbers see
// pointer-like and random values): sent without waiting for the answer, so
// the target handles them back to back as sent messages; every 16th also sent
// and waited for, and posted. Further windows of a class already attacked,
// and the system's own windows, get every 16th number (a different 16th for
// each); the latter only in the two ranges above their own.
void PrivateNumbersEverywhere(TTarget& target, TRun& run) {
  struct TRange {
    UINT First, Last;
  };
  const TRange ranges[] = {{WM_USER, 0x7FFF}, {WM_APP, 0xBFFF}, {0xC000, 0xFFFF}};
  constexpr UINT Sample = 16;
  size_t rotation = 0;
  for (HWND w : target.Windows) {
    const bool skipUser = SystemOwnsUserRange(w);
    const bool first = !skipUser && target.FullClasses.insert(ClassOf(w)).second;
    const UINT offset = UINT(run.Rng() % Sample);
    if (OnlyStep) std::printf("  window %p: %ls%s\n", (void*)w, ClassOf(w).c_str(), first ? " (every number)" : ""), std::fflush(stdout);
    int sinceDrain = 0;
    for (const TRange& r : ranges) {
      if (skipUser && r.First == WM_USER) continue;
      auto crafted = CraftedLParams(run);
      const size_t n = crafted.size();
      for (UINT msg = r.First; msg <= r.Last; ++msg) {
        if (run.Stopped) {
          std::printf("  the target stopped answering at message 0x%04X (the last %d numbers) to a %ls window\n", msg,
                      run.Batch, ClassOf(w).c_str());
          return;
        }
        if (!first && msg % Sample != offset) continue;
        const WPARAM wp = WPARAM(crafted[(rotation + 7) % n]);
        const LPARAM lp = crafted[rotation++ % n];
        if (SendNotifyMessageW(w, msg, wp, lp)) ++run.Notified;
        if (msg % Sample == offset) {
          Send(run, w, msg, WPARAM(run.Rng()), crafted[run.Rng() % n]);
          Post(run, w, msg, WPARAM(run.Rng()), crafted[run.Rng() % n]);
        }
        if (++sinceDrain == run.Batch) {
          sinceDrain = 0;
          Drain(run, target);
          if (!IsWindow(w)) break;
        }
      }
    }
    Drain(run, target);
  }
}

struct TStep {
  const char* Name;
  void (*Run)(TTarget&, TRun&);
};

const TStep Steps[] = {
    {"skin commands 0..70 with crafted parameters", SkinCommandsEverywhere},
    {"preview message with arguments 0..10", PreviewMessagesEverywhere},
    {"data-copy blocks of wrong sizes and markers", DataBlocksEverywhere},
    {"every private number (WM_USER..0x7FFF, WM_APP..0xBFFF, 0xC000..0xFFFF)", PrivateNumbersEverywhere},
};

// ---- Checks ------------------------------------------------------------------------

// Each check returns an empty string when it passes, else what went wrong.
std::string AliveCheck(TTarget& target, const std::vector<HWND>&) {
  return ProcessAlive(target.Process) ? "" : "the target process ended";
}

std::string AnswersCheck(TTarget& target, const std::vector<HWND>&) {
  for (HWND w : target.TopLevel) {
    if (!IsWindow(w)) return "a top-level window is gone";
    if (!Answers(w, 5000)) return "a top-level window does not answer";
  }
  return "";
}

std::string WindowsKeptCheck(TTarget&, const std::vector<HWND>& scene) {
  int lost = 0;
  for (HWND w : scene) lost += !IsWindow(w);
  return lost ? std::to_string(lost) + " of its windows were destroyed" : "";
}

struct TCheck {
  const char* Name;
  std::string (*Run)(TTarget&, const std::vector<HWND>&);
};

const TCheck Checks[] = {
    {"target process alive", AliveCheck},
    {"top-level windows answer", AnswersCheck},
    {"the scene's windows still exist", WindowsKeptCheck},
};

// ---- Scenes ------------------------------------------------------------------------

// The first window of the process (top-level or child) whose class is `cls`
// and, when given, whose text is `text`.
HWND FindWindowOf(const TTarget& target, const wchar_t* cls, const wchar_t* text = nullptr) {
  for (HWND w : AllWindows(target.Pid))
    if (ClassOf(w) == cls && (!text || TextOf(w) == text) && IsWindowVisible(w)) return w;
  return nullptr;
}

// Waits until a visible window of class `cls` shows in the process (any, when nullptr).
HWND WaitForClass(const TTarget& target, const wchar_t* cls, DWORD timeoutMs = 30000) {
  const DWORD start = GetTickCount();
  do {
    for (HWND w : TopLevelWindows(target.Pid))
      if (IsWindowVisible(w) && (!cls || ClassOf(w) == cls) && !target.Attacked.count(w)) return w;
    Sleep(50);
  } while (GetTickCount() - start < timeoutMs);
  return nullptr;
}

bool WaitUntilHidden(HWND wnd, DWORD timeoutMs = 5000) {
  const DWORD start = GetTickCount();
  while (IsWindow(wnd) && IsWindowVisible(wnd)) {
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(50);
  }
  return true;
}

void PostKey(HWND wnd, WORD key) {
  PostMessageW(wnd, WM_KEYDOWN, key, 1);
  PostMessageW(wnd, WM_KEYUP, key, LPARAM(0xC0000001));
}

void PostClick(HWND wnd, int x, int y, bool right = false) {
  PostMessageW(wnd, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageW(wnd, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Opens what a scene shows: the window that must appear (or nullptr when the
// scene could not be set up); the scene closes it again with Close.
struct TScene {
  const char* Name;
  std::function<HWND(TTarget&)> Open;
  std::function<bool(TTarget&, HWND)> Close;
};

HWND Nothing(TTarget&) { return nullptr; }
bool Stay(TTarget&, HWND) { return true; }

// A digit field of the colour dialog or the gallery: '+' drops its calculator down.
HWND OpenCalculator(TTarget& target, const wchar_t* fieldClass) {
  HWND field = FindWindowOf(target, fieldClass);
  if (!field) return nullptr;
  PostClick(field, 8, 8);
  PostMessageW(field, WM_CHAR, L'+', 1);
  return WaitForClass(target, L"TsCalcForm");
}

bool CloseCalculator(TTarget&, HWND calc) {
  PostKey(calc, VK_ESCAPE);
  if (WaitUntilHidden(calc, 2000)) return true;
  PostKey(calc, VK_ESCAPE);
  return WaitUntilHidden(calc);
}

// A popup menu: Escape to its window (the menu loop reads the keyboard from the queue).
bool CloseMenu(TTarget&, HWND menu) {
  for (int i = 0; i < 3 && IsWindow(menu) && IsWindowVisible(menu); ++i) {
    PostKey(menu, VK_ESCAPE);
    WaitUntilHidden(menu, 1500);
  }
  return !IsWindow(menu) || !IsWindowVisible(menu);
}

// The program: the tool window and its colour dialog (open from the start),
// the dialog's calculator, the swatch's popup menu, then the glow of the
// tool window's edit under the pointer.
const std::vector<TScene>& ProgramScenes() {
  static const std::vector<TScene> scenes = {
      {"the tool window and the colour dialog", Nothing, Stay},
      {"the colour dialog's calculator", [](TTarget& t) { return OpenCalculator(t, L"TsCurrencyEdit"); },
       CloseCalculator},
      {"the swatch's popup menu",
       [](TTarget& t) -> HWND {
         HWND dialog = FindWindowOf(t, L"TsColorDialogForm");
         if (!dialog) return nullptr;
         PostMessageW(dialog, WM_CLOSE, 0, 0);
         if (!WaitUntilHidden(dialog)) return nullptr;
         HWND tool = FindWindowOf(t, L"TMForm");
         if (!tool) return nullptr;
         PostClick(tool, 60, 60, true);
         return WaitForClass(t, L"#32768");
       },
       CloseMenu},
      {"the glow of the edit under the pointer",
       [](TTarget& t) -> HWND {
         HWND edit = FindWindowOf(t, L"TsEdit");
         if (!edit) return nullptr;
         RECT r{};
         GetWindowRect(edit, &r);
         SetCursorPos(r.left + 20, r.top + 8);
         Sleep(100);
         SetCursorPos(r.left + 21, r.top + 9);  // Wine may want a second move after a warp
         return WaitForClass(t, L"TacGlowWnd");
       },
       Stay},
  };
  return scenes;
}

// The gallery form's popup menu, asked for as a right click would.
HWND OpenGalleryMenu(TTarget& t) {
  HWND form = FindWindowOf(t, L"TGalleryForm");
  if (!form) return nullptr;
  RECT r{};
  GetWindowRect(form, &r);
  PostMessageW(form, WM_CONTEXTMENU, WPARAM(form), MAKELPARAM(r.left + 40, r.top + 60));
  return WaitForClass(t, L"#32768");
}

// The gallery: the form with its own, adopted and common controls, the
// calculator, a message box, the popup menu, then extended borders chosen
// from that menu.
const std::vector<TScene>& GalleryScenes() {
  static const std::vector<TScene> scenes = {
      {"the gallery form and its adopted controls", Nothing, Stay},
      {"the calculator", [](TTarget& t) { return OpenCalculator(t, L"TsCustomNumEdit"); }, CloseCalculator},
      {"a message box",
       [](TTarget& t) -> HWND {
         HWND button = FindWindowOf(t, L"TsBitBtn", L"Message box");
         if (!button) return nullptr;
         PostClick(button, 10, 10);
         return WaitForClass(t, nullptr);
       },
       [](TTarget&, HWND box) {
         PostKey(box, VK_ESCAPE);
         if (WaitUntilHidden(box, 2000)) return true;
         PostMessageW(box, WM_CLOSE, 0, 0);
         return WaitUntilHidden(box);
       }},
      {"the form's popup menu",
       OpenGalleryMenu,
       CloseMenu},
      {"extended borders",
       [](TTarget& t) -> HWND {
         HWND menu = OpenGalleryMenu(t);
         if (!menu) return nullptr;
         // From the bottom: the animations switch, then the borders switch.
         PostKey(menu, VK_UP), PostKey(menu, VK_UP), PostKey(menu, VK_RETURN);
         WaitUntilHidden(menu);
         return WaitForClass(t, L"TacBorderForm");
       },
       Stay},
  };
  return scenes;
}

// ---- Start ------------------------------------------------------------------------

// Waits until the process shows a visible top-level window and its window set
// stops changing for half a second.
bool WaitForWindows(const TTarget& target, DWORD timeoutMs) {
  DWORD start = GetTickCount(), stableSince = 0;
  size_t lastCount = 0;
  while (GetTickCount() - start < timeoutMs) {
    if (!ProcessAlive(target.Process)) return false;
    auto all = AllWindows(target.Pid);
    bool visible = false;
    for (HWND w : TopLevelWindows(target.Pid)) visible |= IsWindowVisible(w) != 0;
    if (!visible || all.size() != lastCount) {
      lastCount = all.size();
      stableSince = GetTickCount();
    } else if (GetTickCount() - stableSince >= 500) {
      return true;
    }
    Sleep(50);
  }
  return false;
}

// The classes of a window list, each once, with their counts.
std::string ClassSummary(const std::vector<HWND>& windows) {
  std::vector<std::pair<std::wstring, int>> counts;
  for (HWND w : windows) {
    const std::wstring c = ClassOf(w);
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == c; });
    if (it == counts.end()) counts.push_back({c, 1});
    else ++it->second;
  }
  std::string out;
  for (const auto& [c, n] : counts) {
    out += out.empty() ? "" : ", ";
    for (wchar_t ch : c) out += char(ch < 128 ? ch : '?');
    if (n > 1) out += " x" + std::to_string(n);
  }
  return out;
}

// Attacks the windows of the process that no earlier scene attacked, then runs the checks on them.
int AttackScene(TTarget& target, TRun& run, const TScene& scene) {
  std::vector<HWND> fresh;
  for (HWND w : AllWindows(target.Pid))
    if (!target.Attacked.count(w)) fresh.push_back(w);
  target.TopLevel = TopLevelWindows(target.Pid);
  std::printf("scene: %s: %zu new windows (%s)\n", scene.Name, fresh.size(), ClassSummary(fresh).c_str());
  const long long sentBefore = run.Sent, notifiedBefore = run.Notified, postedBefore = run.Posted;
  const DWORD sceneStart = GetTickCount();
  for (const TStep& step : Steps) {
    if (OnlyStep > 0 && &step != &Steps[OnlyStep - 1]) continue;
    target.Windows.clear();
    for (HWND w : fresh)
      if (IsWindow(w)) target.Windows.push_back(w);
    DWORD start = GetTickCount();
    step.Run(target, run);
    std::printf("  step: %s: %lu ms%s\n", step.Name, GetTickCount() - start,
                run.Stopped ? " (target stopped answering)" : "");
    std::fflush(stdout);
  }
  target.Attacked.insert(fresh.begin(), fresh.end());
  int failures = 0;
  for (const TCheck& check : Checks) {
    std::string problem = check.Run(target, fresh);
    std::printf("  %s: %s%s\n", problem.empty() ? "ok" : "FAIL", check.Name, problem.empty() ? "" : (": " + problem).c_str());
    failures += !problem.empty();
  }
  std::printf("  %lld sent (%lld waited for), %lld posted in %lu ms\n",
              run.Sent - sentBefore + run.Notified - notifiedBefore, run.Sent - sentBefore, run.Posted - postedBefore,
              GetTickCount() - sceneStart);
  std::fflush(stdout);
  return failures;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  TTarget target;
  std::wstring program, scenesName;
  uint64_t seed = GetTickCount64();
  int batch = 2048;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::wstring opt = argv[i];
    if (opt == L"--pid") target.Pid = DWORD(wcstoul(argv[i + 1], nullptr, 10));
    else if (opt == L"--start") program = argv[i + 1];
    else if (opt == L"--seed") seed = wcstoull(argv[i + 1], nullptr, 10);
    else if (opt == L"--scenes") scenesName = argv[i + 1];
    else if (opt == L"--batch") batch = std::max(1, _wtoi(argv[i + 1]));
    else if (opt == L"--step") OnlyStep = _wtoi(argv[i + 1]);
    else return std::fprintf(stderr, "hostile: unknown option %ls\n", opt.c_str()), 2;
  }
  bool byPid = target.Pid != 0, byStart = !program.empty();
  if (byPid == byStart || (!scenesName.empty() && scenesName != L"program" && scenesName != L"gallery")) {
    std::fprintf(stderr, "usage: hostile --pid N | --start PROGRAM [--seed S] [--scenes program|gallery]\n");
    return 2;
  }
  PROCESS_INFORMATION pi{};
  if (!program.empty()) {
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    std::wstring cmd = L"\"" + program + L"\"";
    std::wstring dir = program.substr(0, program.find_last_of(L"\\/") + 1);
    if (!CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
      std::fprintf(stderr, "hostile: cannot start %ls (error %lu)\n", program.c_str(), GetLastError());
      return 2;
    }
    target.Pid = pi.dwProcessId;
    target.Process = pi.hProcess;
  } else {
    target.Process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, target.Pid);
    if (!target.Process) return std::fprintf(stderr, "hostile: no process %lu\n", target.Pid), 2;
  }
  auto finish = [&](int code) {
    if (pi.hProcess) TerminateProcess(pi.hProcess, 0), WaitForSingleObject(pi.hProcess, 5000);
    if (pi.hThread) CloseHandle(pi.hThread);
    CloseHandle(target.Process);
    return code;
  };
  if (!WaitForWindows(target, 30000)) {
    std::fprintf(stderr, "hostile: process %lu shows no window\n", target.Pid);
    return finish(2);
  }
  const std::vector<TScene>& scenes = scenesName == L"gallery" ? GalleryScenes() : ProgramScenes();
  std::printf("hostile: target %lu, %zu windows at start, %zu scenes, seed %llu\n", target.Pid,
              AllWindows(target.Pid).size(), scenes.size(), (unsigned long long)seed);

  TRun run;
  run.Rng.seed(seed);
  run.Batch = batch;
  int failures = 0;
  const DWORD start = GetTickCount();
  for (size_t i = 0; i < scenes.size() && !run.Stopped; ++i) {
    const TScene& scene = scenes[i];
    // The attack leaves posted messages queued: the next scene's clicks and
    // keys wait behind them, so let the target work through them first.
    if (i > 0) WaitForInputIdle(target.Process, 60000);
    HWND shown = i == 0 ? nullptr : scene.Open(target);
    if (i > 0 && !shown) {
      std::printf("FAIL: scene: %s: its window did not appear\n", scene.Name);
      ++failures;
      continue;
    }
    if (shown) WaitForWindows(target, 3000);
    failures += AttackScene(target, run, scene);
    if (shown && !scene.Close(target, shown)) {
      std::printf("FAIL: scene: %s: its window did not close\n", scene.Name);
      ++failures;
    }
  }
  if (run.Stopped) {
    std::printf("FAIL: the target stopped answering during the attack\n");
    ++failures;
  }
  std::string alive = AliveCheck(target, {});
  if (!alive.empty()) std::printf("FAIL: %s\n", alive.c_str()), ++failures;
  std::printf("hostile: %zu windows of %zu classes, %lld messages sent (%lld of them waited for), %lld posted, "
              "%d modal loops, %d timeouts in %lu s, %s, %d failure(s)\n",
              target.Attacked.size(), target.FullClasses.size(), run.Sent + run.Notified, run.Sent, run.Posted,
              run.Modal, run.Timeouts, (GetTickCount() - start) / 1000, alive.empty() ? "target alive" : "target gone",
              failures);
  return finish(failures ? 1 : 0);
}
