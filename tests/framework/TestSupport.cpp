/*
 * Helpers for the GUI tests. They pump application messages, with or without a condition and a
 * timeout, and swap the application's error handler. They also synthesise mouse and keyboard
 * input, read and write the clipboard, find a visible dialog of this thread, and copy a window's
 * pixels. A global test environment initialises the application once and turns any unexpected
 * error report into a test failure. `TCapturedErrors` replaces that handler while it lives and
 * puts back the one it found, so nested instances must end in reverse order.
 */
#include "TestSupport.h"

#include <atomic>

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
  DWORD start = GetTickCount();
  while (!pred()) {
    // On timeout pred is evaluated once more, so a condition met during the last pump still
    // counts. Unsigned subtraction of tick counts stays correct across wraparound.
    if (int(GetTickCount() - start) > timeoutMs) return pred();
    Application->ProcessMessages();
    Sleep(2);
  }
  return true;
}

void Pump(int ms) {
  DWORD start = GetTickCount();
  do {
    Application->ProcessMessages();
    // Pump() with 0 runs one ProcessMessages and never sleeps. Pump(200) keeps pumping with 2 ms
    // sleeps for 200 ms.
    if (ms) Sleep(2);
  } while (int(GetTickCount() - start) < ms);
}

TCapturedErrors::TCapturedErrors() : FSaved(Application->OnException) {
  // The handler captures this, so the object must live as long as the handler stays installed; the
  // destructor restores the saved one.
  Application->OnException = [this](TObject*, const std::exception& e) { FMessages.push_back(e.what()); };
}

TCapturedErrors::~TCapturedErrors() { Application->OnException = FSaved; }

String TempPath(const String& name) {
  static std::atomic<int> counter{0};
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  // The process id and the call counter make names differ between calls and between test
  // processes.
  return FromWide(dir) + "qnfw_" + IntToStr(GetCurrentProcessId()) + "_" + IntToStr(counter++) + "_" + name;
}

namespace {

// Outside a test that captures them, a reported error fails the running test
// instead of opening a message box nobody would close.
class TNoMessageBoxes : public ::testing::Environment {
public:
  void SetUp() override {
    // The application is initialised before any test runs.
    Application->Initialize();
    Application->OnException = [](TObject*, const std::exception& e) {
      ADD_FAILURE() << "Unexpected error report: " << e.what();
    };
  }
};

// The test framework takes ownership of the environment and runs SetUp before the first test.
const auto* Env = ::testing::AddGlobalTestEnvironment(new TNoMessageBoxes);

}  // namespace

void SendMouseInput(DWORD flags, TPoint screen, DWORD data) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  in.mi.mouseData = data;
  if (screen.X >= 0) {
    // Absolute coordinates run from 0 to 65535 across the screen; on a 1920-pixel-wide screen, x
    // 959 gives 959 * 65535 / 1919 = 32750.
    in.mi.dx = LONG(screen.X * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = LONG(screen.Y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags |= MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  }
  SendInput(1, &in, sizeof(in));
}

void SendKey(WORD vk) {
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  // Key down and key up go in one call, so they reach the queue together.
  in[0].ki.wVk = in[1].ki.wVk = vk;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof(INPUT));
}

void SendText(const wchar_t* text) {
  for (const wchar_t* p = text; *p; ++p) {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    // With KEYEVENTF_UNICODE the character goes in wScan and no virtual key is used, so the
    // keyboard layout does not matter.
    in[0].ki.wScan = in[1].ki.wScan = WORD(*p);
    in[0].ki.dwFlags = KEYEVENTF_UNICODE;
    in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
  }
}

void SetClipboardText(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  // The byte count includes the terminator.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    memcpy(GlobalLock(mem), text.c_str(), bytes);
    GlobalUnlock(mem);
    // Once SetClipboardData succeeds the system owns mem; only on failure is it freed here.
    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  }
  CloseClipboard();
}

std::wstring ClipboardText() {
  if (!OpenClipboard(nullptr)) return L"<cannot open>";
  std::wstring result = L"<no text>";
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    // The text is copied into result before the handle is unlocked.
    result = static_cast<const wchar_t*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return result;
}

HWND VisibleDialogOfThisThread() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM p) -> BOOL {
        wchar_t cls[16] = {};
        GetClassNameW(w, cls, 16);
        // Returning FALSE stops the enumeration at the first visible dialog.
        if (wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(w)) return TRUE;
        *reinterpret_cast<HWND*>(p) = w;
        return FALSE;
      },
      LPARAM(&found));
  return found;
}

// Everything the window shows (frame included), row by row, as 0x00RRGGBB.
std::vector<uint32_t> WindowPixels(HWND wnd) {
  RECT wr{};
  GetWindowRect(wnd, &wr);
  const int w = wr.right - wr.left, h = wr.bottom - wr.top;
  BITMAPINFO bi{};
  // A negative height gives top-down rows, and 32 bits per pixel give one uint32_t per pixel.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = GetWindowDC(wnd);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  // GdiFlush makes sure the copy has reached the bits before they are read.
  GdiFlush();
  const auto* first = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> out(first, first + size_t(w) * size_t(h));
  // The top byte is cleared, leaving only red, green and blue.
  for (uint32_t& p : out) p &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(wnd, dc);
  return out;
}
