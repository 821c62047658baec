/*
 * Supplies the Win32 helpers the framework shares: UTF-8/UTF-16 conversion, the executable's path,
 * DPI queries, command-line splitting, text measuring and system error text. It also hands out
 * small executable stubs from a page pool, each binding a fixed first argument to a target
 * function. It keeps counts of GDI objects and device contexts, and creates hidden utility windows
 * whose messages go to a heap-held TWndMethod kept in GWLP_USERDATA. Each AllocateHWnd needs a
 * matching DeallocateHWnd, which unhooks the window and deletes that method.
 */
#include "framework/WinUtils.h"

#include <cstring>
#include <mutex>
#include <vector>

#include <shellapi.h>

// Two passes: a call with a null buffer returns the needed length, and a second fills a string of
// exactly that size. Empty input returns early because a zero length makes the call fail, and the
// int cast limits input to INT_MAX.
std::wstring ToWide(std::string_view s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
  return w;
}

String FromWide(std::wstring_view s) {
  if (s.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
  String r(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), r.data(), n, nullptr, nullptr);
  return r;
}

// A null pointer gives an empty String instead of building a view from null.
String FromWide(const wchar_t* s) { return s ? FromWide(std::wstring_view(s)) : String(); }

// A result that fills the whole buffer means the name was cut short, so the buffer doubles and the
// call is retried; n < size means the name fit.
String ExeFileName() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
    if (n < buf.size()) {
      buf.resize(n);
      return FromWide(buf);
    }
    // Sizes run 260, 520, … 16640, 33280; once that reaches 32768, whatever was returned is kept.
    if (buf.size() >= 32768) return FromWide(buf);
    buf.resize(buf.size() * 2);
  }
}

String ExeFilePath() { return ExtractFilePath(ExeFileName()); }

int WindowDpi(HWND wnd) {
  // Windows 10's call, looked up once: older systems answer the system DPI.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  // With a null wnd, or a system without the call, the screen DC's LOGPIXELSX is used, and a zero
  // from either source falls back to 96.
  if (getDpiForWindow && wnd) {
    const UINT dpi = getDpiForWindow(wnd);
    if (dpi != 0) return int(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int MonitorDpi(HMONITOR monitor) {
  // Windows 8.1's call, looked up once; before it one DPI held for all monitors.
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  // The static lambda loads the library once and keeps it loaded for the process.
  static const auto getDpiForMonitor = [] {
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                  : nullptr;
  }();
  UINT x = 0, y = 0;
  // x is used only when PlausibleDpi accepts it; any other case falls back to WindowDpi(nullptr).
  if (getDpiForMonitor && monitor && SUCCEEDED(getDpiForMonitor(monitor, 0 /* effective */, &x, &y)) &&
      PlausibleDpi(int(x)))
    return int(x);
  return WindowDpi(nullptr);
}

std::vector<String> CommandLineArgs() {
  std::vector<String> args;
  int count = 0;
  // argv is a single block that is freed once its strings are converted; if the split fails, the
  // vector stays empty.
  if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) args.push_back(FromWide(argv[i]));
    LocalFree(argv);
  }
  return args;
}

SIZE SingleLineTextSize(HFONT font, std::wstring_view text) {
  if (text.empty()) return SIZE{0, 0};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT grows the zero rect to the text's extent without drawing, and DT_NOPREFIX keeps
  // '&' from being taken as an accelerator mark. The screen DC is used, so the size is in screen
  // pixels.
  DrawTextW(dc, text.data(), int(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return SIZE{r.right, r.bottom};
}

String SysErrorMessage(DWORD code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the call stores a pointer into text, hence the cast of &text. TrimRight
  // strips the trailing line break of system messages, and an unknown code gives "System error N".
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  String r = n ? TrimRight(FromWide(std::wstring_view(text, n))) : "System error " + IntToStr(code);
  if (text) LocalFree(text);
  return r;
}

// ---- Thunks --------------------------------------------------------------
// Stubs live in executable pages carved into fixed slots; a free list keeps
// them reusable. Everything runs on the GUI thread, but a mutex keeps a stray
// worker-thread window from corrupting the list.

namespace {

// Every stub is written into bytes 0 to 21, so each slot holds one.
constexpr size_t ThunkSlot = 32;

struct TThunkPool {
  std::mutex Lock;
  std::vector<void*> Free;

  void* Allocate() {
    std::lock_guard<std::mutex> g(Lock);
    if (Free.empty()) {
      SYSTEM_INFO si;
      GetSystemInfo(&si);
      size_t size = si.dwPageSize;
      auto* page = static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
      if (!page) throw EOutOfResources("Out of memory for window procedure stubs");
      // Pushed from the page's end downward so the lowest slot is popped first; a 4096-byte page
      // yields 128 slots, and pages are never given back.
      for (size_t off = size; off >= ThunkSlot; off -= ThunkSlot) Free.push_back(page + off - ThunkSlot);
    }
    void* p = Free.back();
    Free.pop_back();
    return p;
  }
  void Release(void* p) {
    std::lock_guard<std::mutex> g(Lock);
    // Overwrites the old stub before the slot is reused.
    std::memset(p, 0xCC, ThunkSlot);
    Free.push_back(p);
  }
};

TThunkPool& ThunkPool() {
  static TThunkPool* pool = new TThunkPool;  // never freed: stubs may be called during shutdown
  return *pool;
}

}  // namespace

TWndProcThunk::TWndProcThunk(void* self, TTarget target) {
  auto* code = static_cast<uint8_t*>(ThunkPool().Allocate());
  uint64_t s = reinterpret_cast<uint64_t>(self), t = reinterpret_cast<uint64_t>(target);
  // mov rcx, self ; mov rax, target ; jmp rax
  code[0] = 0x48; code[1] = 0xB9; std::memcpy(code + 2, &s, 8);
  code[10] = 0x48; code[11] = 0xB8; std::memcpy(code + 12, &t, 8);
  code[20] = 0xFF; code[21] = 0xE0;
  // The slot may have held an earlier stub, so the cache is flushed before anything jumps to the
  // new bytes.
  FlushInstructionCache(GetCurrentProcess(), code, ThunkSlot);
  FCode = code;
}

TWndProcThunk::~TWndProcThunk() {
  if (FCode) ThunkPool().Release(FCode);
}

// Our own stub is released first, and the source is left null so its destructor frees nothing.
TWndProcThunk& TWndProcThunk::operator=(TWndProcThunk&& o) noexcept {
  if (this != &o) {
    if (FCode) ThunkPool().Release(FCode);
    FCode = std::exchange(o.FCode, nullptr);
  }
  return *this;
}

// ---- GDI bookkeeping -----------------------------------------------------

namespace {
TGdiCounters GdiCount;
}

const TGdiCounters& GdiCounters() { return GdiCount; }

namespace {
long LiveDCs = 0;
}

long LiveDeviceContexts() { return LiveDCs; }

void NoteDCAcquired(HDC dc) {
  if (dc) ++LiveDCs;
}

void NoteDCReleased(HDC dc) {
  if (dc) --LiveDCs;
}

void NoteGdiCreated(const void* handle) {
  if (handle) ++GdiCount.Created;
}

HBITMAP NewDib32(int w, int h, uint32_t*& bits) {
  bits = nullptr;
  if (w <= 0 || h <= 0) return nullptr;
  BITMAPINFO bi{};
  // The negative height makes the DIB top-down, so row y starts at bits + y * w. bits is cleared
  // beforehand so every failure leaves it null.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* b = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &b, nullptr, 0);
  if (!bmp) return nullptr;
  NoteGdiCreated(bmp);
  bits = static_cast<uint32_t*>(b);
  return bmp;
}

void NoteGdiDeleted(bool ok) {
  if (ok)
    ++GdiCount.Deleted;
  else
    ++GdiCount.FailedDeletes;
}

// ---- Utility windows -----------------------------------------------------

namespace {

const wchar_t UtilWindowClass[] = L"TPUtilWindow";

LRESULT CALLBACK UtilWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchToWndMethod(wnd, msg, wParam, lParam, nullptr);
}

}  // namespace

bool RegisterPlainClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name;
  // An already registered class also counts as success, so repeated registration does no harm.
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

namespace {

void RegisterUtilClass() {
  // The static initializer makes registration run only once.
  static bool done = RegisterPlainClass(UtilWindowClass, DefWindowProcW);
  (void)done;
}

}  // namespace

LRESULT DispatchToWndMethod(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, TObject* sender) {
  // Before the method is stored, the pointer is null and messages go to DefWindowProcW.
  auto* method = reinterpret_cast<TWndMethod*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
  if (!method) return DefWindowProcW(wnd, msg, wParam, lParam);
  TMessage m{msg, wParam, lParam, 0};
  // Exceptions stop here and go to HandleBoundaryException, so none leaves the window procedure;
  // Result keeps 0 unless the method set it.
  try {
    (*method)(m);
  } catch (...) {
    HandleBoundaryException(sender);
  }
  return m.Result;
}

HWND AllocateHWnd(TWndMethod method) {
  RegisterUtilClass();
  // A zero-sized popup tool window that is never shown, so it only receives messages.
  HWND wnd = CreateWindowExW(WS_EX_TOOLWINDOW, UtilWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (!wnd) throw EOutOfResources("Cannot create a utility window: " + SysErrorMessage(GetLastError()));
  if (method) {
    // The method is stored before the procedure is swapped in. With a null method the window keeps
    // DefWindowProcW.
    SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new TWndMethod(std::move(method))));
    SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&UtilWndProc));
  }
  return wnd;
}

void DeallocateHWnd(HWND wnd) {
  if (!wnd || !IsWindow(wnd)) return;
  auto* method = reinterpret_cast<TWndMethod*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
  // The procedure and user data are reset before DestroyWindow, so its destroy messages never
  // reach the method that is deleted afterwards.
  SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
  SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
  DestroyWindow(wnd);
  delete method;
}
