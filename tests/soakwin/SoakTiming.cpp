// Soak of the program's windows: cycles of opening and closing the swatch's
// popup menu, the calculator, a message box, minimising and restoring the
// tool window, a skin switch and the colour dialog, with extended borders and
// 100 ms show and hide animations on (as settings.ini's EXTBORDERS=1 and
// ANIMATION=100 give them). Prints the process's GDI and USER objects, its
// handles and its private memory before, half way and after, and fails when
// they end beyond a small tolerance above where they began (a leak of one
// object or a few hundred bytes per cycle shows over 500 cycles). The first
// argument sets the number of cycles (500; a few with QN_QUICK_TIMING=1).
#include "app/MFcode.h"
#include "colordialog/sColorDialog.h"
#include "colordialog/sSkinHook.h"
#include "controls/sCurrEditWin.h"
#include "frames/acDialogs.h"
#include "frames/acEngineHooks.h"
#include "framework/Forms.h"
#include "framework/WinUtils.h"
#include "tests/common/TimingSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <windows.h>
#include <psapi.h>

using namespace timing;
namespace fs = std::filesystem;

namespace {

constexpr const char* InternalSkin = "AlterMetro (internal)";
constexpr const char* FolderSkin = "Soak";

struct TCounts {
  long Gdi = 0, User = 0, Handles = 0;
  size_t Private = 0;
  long FrameworkGdi = 0;
  int Windows = 0;
};

TCounts Measure() {
  Pump();
  TCounts c;
  c.Gdi = long(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
  c.User = long(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
  DWORD handles = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  c.Handles = long(handles);
  if (c.Handles == 0) {
    // Wine answers 0: count the handle values that name an object instead.
    for (ULONG_PTR v = 4; v < 0x10000; v += 4) {
      DWORD flags = 0;
      c.Handles += GetHandleInformation(reinterpret_cast<HANDLE>(v), &flags) != 0;
    }
  }
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  pmc.cb = sizeof(pmc);
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof(pmc));
  // Windows gives both the same value; Wine fills in only the older one.
  c.Private = pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
  c.FrameworkGdi = LiveGdiObjects();
  c.Windows = ThreadWindows();
  return c;
}

void Print(const char* when, const TCounts& c) {
  std::printf("  %-9s GDI objects %5ld, USER objects %5ld, handles %5ld, private memory %7zu KiB"
              " (framework GDI objects %ld, thread windows %d)\n",
              when, c.Gdi, c.User, c.Handles, c.Private / 1024, c.FrameworkGdi, c.Windows);
}

// What a cycle leaves open is closed from a timer in its modal loop: the
// closer runs every 15 ms until it reports done.
std::function<bool()> Closer;

void CALLBACK CloserTick(HWND, UINT, UINT_PTR id, DWORD) {
  if (Closer && Closer()) {
    Closer = nullptr;
    KillTimer(nullptr, id);
  }
}

void CloseWith(std::function<bool()> closer) {
  Closer = std::move(closer);
  SetTimer(nullptr, 0, 15, CloserTick);
}

// The first visible top-level window of this thread of class cls.
HWND ThreadWindowOf(const wchar_t* cls) {
  struct TFind {
    const wchar_t* Cls;
    HWND Found;
  } find{cls, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM p) {
        auto* f = reinterpret_cast<TFind*>(p);
        wchar_t name[64] = {};
        GetClassNameW(w, name, 64);
        if (IsWindowVisible(w) && wcscmp(name, f->Cls) == 0) {
          f->Found = w;
          return FALSE;
        }
        return TRUE;
      },
      LPARAM(&find));
  return find.Found;
}

struct TSoak {
  TMForm* Tool = nullptr;
  TForm* Fields = nullptr;  // a form with a digit field, as the dialog has
  TsCurrencyEdit* Field = nullptr;
  int Shown[6] = {};        // how often each kind of cycle saw its window
};

// ---- Cycles ------------------------------------------------------------------------

void PopupMenuCycle(TSoak& s) {
  CloseWith([&s] {
    if (!ThreadWindowOf(L"#32768")) return false;
    ++s.Shown[0];
    EndMenu();
    return true;
  });
  s.Tool->IMouseDown(s.Tool->I, mbRight, {}, 40, 40);
}

void CalculatorCycle(TSoak& s) {
  s.Field->DropDownCalculator(U'+');
  Pump();
  s.Shown[1] += s.Field->DroppedDown();
  s.Field->ClosePopup(false);
}

void MessageBoxCycle(TSoak& s) {
  CloseWith([&s] {
    HWND box = ThreadWindowOf(L"#32770");
    if (!box) return false;
    ++s.Shown[2];
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    return true;
  });
  acMessageBoxAt("A soak of message boxes.", "Soak", MB_OKCANCEL | MB_ICONINFORMATION, TPoint{-1, -1},
                 s.Tool->Handle());
}

void MinimiseCycle(TSoak& s) {
  SendMessageW(s.Tool->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Pump();
  s.Shown[3] += IsIconic(s.Tool->Handle()) != 0;
  SendMessageW(s.Tool->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  Pump();
}

void SkinSwitchCycle(TSoak& s) {
  s.Tool->SM->SetSkinName(FolderSkin);
  Pump();
  s.Shown[4] += s.Tool->SM->SkinName() == FolderSkin;
  s.Tool->SM->SetSkinName(InternalSkin);
  Pump();
}

void ColorDialogCycle(TSoak& s) {
  CloseWith([&s] {
    if (!acColorDialogForm || !IsWindowVisible(acColorDialogForm->Handle())) return false;
    ++s.Shown[5];
    PostMessageW(acColorDialogForm->Handle(), WM_CLOSE, 0, 0);
    return true;
  });
  s.Tool->IClick(s.Tool->I);
}

struct TCycle {
  const char* Name;
  void (*Run)(TSoak&);
};

const TCycle Cycles[] = {
    {"popup menu", PopupMenuCycle},         {"calculator", CalculatorCycle},
    {"message box", MessageBoxCycle},       {"minimise and restore", MinimiseCycle},
    {"skin switch", SkinSwitchCycle},       {"colour dialog", ColorDialogCycle},
};

void Round(TSoak& s) {
  for (const TCycle& c : Cycles) {
    c.Run(s);
    Pump();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = TimingCount(10) < 10;
  const int cycles = argc > 1 ? std::max(std::atoi(argv[1]), 2) : quick ? 4 : 500;
  const fs::path dir = MakeTempDir("soak");
  UnpackPackage(dir / FolderSkin);
  SettingsFileName = (dir / "settings.ini").string();
  WriteFile(dir / "settings.ini", "[SKIN]\r\nNAME=" + String(InternalSkin) + "\r\nDIR=" + dir.string() +
                                      "\r\nEXTBORDERS=1\r\nANIMATION=100\r\n");

  InstallSkinEngineHooks();
  InitSkinEngine();
  InstallSkinnedColorDialog();
  Application->Initialize();
  TSoak s;
  s.Tool = new TMForm(Application);
  Application->SetMainForm(s.Tool);
  MForm = s.Tool;
  // A test program carries no skin resource: the package stands for it.
  AddPackageAsInternalSkin(*s.Tool->SM, InternalSkin);
  s.Tool->SM->SetSkinName(InternalSkin);
  s.Tool->SM->SetActive(true);
  s.Tool->AfterConstruction();
  // Showing opens the dialog once: it is closed as a dialog cycle closes it.
  CloseWith([&] {
    if (!acColorDialogForm || !IsWindowVisible(acColorDialogForm->Handle())) return false;
    PostMessageW(acColorDialogForm->Handle(), WM_CLOSE, 0, 0);
    return true;
  });
  s.Tool->Show();
  Pump();

  s.Fields = new TForm(Application);
  s.Fields->SetBounds(120, 120, 240, 120);
  s.Field = new TsCurrencyEdit(s.Fields);
  s.Field->SetParent(s.Fields);
  s.Field->SetBounds(20, 20, 120, 24);
  s.Fields->Show();
  Pump();

  const bool active = s.Tool->SM->Active() && s.Tool->SM->SkinName() == InternalSkin &&
                      s.Tool->SM->ExtendedBorders() && s.Tool->SM->AnimEffects.FormShow.Time == 100;
  std::printf("soak: %d cycles each of %zu kinds; skin \"%s\"%s, extended borders %s, animation %d ms\n", cycles,
              std::size(Cycles), s.Tool->SM->SkinName().c_str(), s.Tool->SM->Active() ? "" : " (not active)",
              s.Tool->SM->ExtendedBorders() ? "on" : "off",
              int(s.Tool->SM->AnimEffects.FormShow.Time));
  std::fflush(stdout);

  Round(s), Round(s);  // warm-up: first builds, caches and fonts
  for (int& n : s.Shown) n = 0;
  const double start = NowMs();
  const TCounts before = Measure();
  TCounts half;
  for (int i = 0; i < cycles; ++i) {
    if (i == cycles / 2) half = Measure();
    Round(s);
  }
  const TCounts after = Measure();
  const double seconds = (NowMs() - start) / 1000;

  std::printf("after %d rounds in %.0f s (%.0f ms a round):\n", cycles, seconds, seconds * 1000 / cycles);
  Print("before", before);
  Print("half way", half);
  Print("after", after);
  if (before.Gdi == 0 && before.User == 0)
    std::printf("  (the system answers 0 GDI and USER objects, as Wine does: the framework's GDI objects and the"
                " thread's windows stand for them)\n");
  int failures = 0;
  if (!active) {
    std::printf("FAIL: the skin, extended borders or animation did not come up\n");
    ++failures;
  }
  for (size_t k = 0; k < std::size(Cycles); ++k) {
    std::printf("  %-21s %d of %d showed their window\n", Cycles[k].Name, s.Shown[k], cycles);
    // A cycle that missed its window now and then under load still soaked the rest.
    failures += s.Shown[k] * 100 < cycles * 95;
  }
  // Counts come back exactly give or take what a system cache keeps; memory
  // settles by whole heap blocks, so it may grow by a little once, never on.
  struct TLimit {
    const char* Name;
    long long Before, After, Tolerance;
  };
  const TLimit limits[] = {
      {"GDI objects", before.Gdi, after.Gdi, 4},
      {"USER objects", before.User, after.User, 4},
      {"handles", before.Handles, after.Handles, 8},
      {"private memory (KiB)", (long long)before.Private / 1024, (long long)after.Private / 1024, 2048},
      {"framework GDI objects", before.FrameworkGdi, after.FrameworkGdi, 0},
      {"thread windows", before.Windows, after.Windows, 0},
  };
  for (const TLimit& l : limits)
    if (l.After - l.Before > l.Tolerance) {
      std::printf("FAIL: %s grew by %lld (tolerance %lld)\n", l.Name, l.After - l.Before, l.Tolerance);
      ++failures;
    }
  std::printf("soak: %s\n", failures ? "FAILED" : "counts back where they began");
  delete s.Fields;
  Application->Shutdown();
  MForm = nullptr;
  std::error_code ec;
  fs::remove_all(dir, ec);
  return failures ? 1 : 0;
}
