#include "colordialog/acScreenPicker.h"

#include "colordialog/acColorSwatch.h"

#include "colordialog/acScreenPickerMath.h"
#include "colormodel/sColorUtils.h"
#include "framework/Forms.h"
#include "framework/WinUtils.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// The pick window is a plain system window of a private class, not a
// framework form: no form skin provider attaches to it and no window adapter
// knows its class, so the skin engine leaves it and its painting alone.
static const wchar_t* const PickWindowClass = L"TacPickWindow";

int acPickSampleSize = 1;

namespace {

// The frozen screen: a top-down 32-bit DIB section of the whole virtual
// screen, selected into its own memory DC while the picker runs and
// deselected before either goes.
class TScreenCopy {
public:
  TScreenCopy(const TRect& bounds) : FBounds(bounds) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = bounds.Width();
    bi.bmiHeader.biHeight = -bounds.Height();
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    FBitmap.Reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!FBitmap || !FDC.Get() || !bits) return;
    FBits = static_cast<const uint32_t*>(bits);
    FOld = SelectObject(FDC.Get(), FBitmap.Get());
  }
  ~TScreenCopy() {
    if (FOld) SelectObject(FDC.Get(), FOld);
  }
  TScreenCopy(const TScreenCopy&) = delete;
  TScreenCopy& operator=(const TScreenCopy&) = delete;

  bool Valid() const { return FBits && FOld; }
  HDC DC() const { return FDC.Get(); }
  const uint32_t* Bits() const { return FBits; }
  int Width() const { return FBounds.Width(); }
  int Height() const { return FBounds.Height(); }
  // Screen coordinates of the copy's pixel (0, 0): the virtual screen's top
  // left, negative when a monitor lies left of or above the primary one.
  TPoint Origin() const { return Point(FBounds.Left, FBounds.Top); }

  // Copies the screen's pixels; the screen DC is held only for this copy.
  bool Capture() {
    TWindowDC screen(nullptr);
    if (!screen.Get()) return false;
    const int saved = SaveDC(screen.Get());
    const bool ok = BitBlt(FDC.Get(), 0, 0, Width(), Height(), screen.Get(), FBounds.Left, FBounds.Top,
                           SRCCOPY | CAPTUREBLT) != 0;
    if (saved) RestoreDC(screen.Get(), saved);
    GdiFlush();
    return ok;
  }

  // The colour at a client point of the covering window, averaged over the
  // sample square; points outside the copy read its nearest edge.
  TColor Sample(TPoint at, int size) const { return AverageSample(FBits, Width(), Height(), at, size); }

private:
  TRect FBounds;
  TMemoryDC FDC;
  TBitmapHandle FBitmap;
  HGDIOBJ FOld = nullptr;
  const uint32_t* FBits = nullptr;
};

struct TPickState {
  TScreenCopy* Copy = nullptr;
  HWND Wnd = nullptr;
  TRect Preview;  // client coordinates, border included; empty: none
  TCssColor PreviewColor;  // once tracked, the sample under the cross
  TPoint Cursor;  // client coordinates of the pixel under the cross
  bool Tracked = false;
  TMagnifierLayout Layout;
  int Dpi = 0;  // of the monitor the magnifier is on; its layout and font follow it
  TFontHandle Font;
  TRect Magnifier;  // client coordinates; empty before the first track
  TBitmap32 Grid;
  bool Done = false;
  bool Picked = false;
  TColor Result = 0;
  bool Shown = false;  // activation changes before the window is up are not a cancel
};

// One picker per thread at a time; the window procedure reaches its state
// only through this pointer, never through a message parameter.
thread_local TPickState* ActivePick = nullptr;

void InvalidateClient(HWND wnd, const TRect& r) {
  if (r.IsEmpty()) return;
  RECT rr{r.Left, r.Top, r.Right, r.Bottom};
  InvalidateRect(wnd, &rr, FALSE);
}

TRect ClientMonitorRect(const TPickState& s, TPoint client) {
  const TPoint origin = s.Copy->Origin();
  POINT p{client.X + origin.X, client.Y + origin.Y};
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  HMONITOR monitor = MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST);
  if (!monitor || !GetMonitorInfoW(monitor, &mi)) return Rect(0, 0, s.Copy->Width(), s.Copy->Height());
  return OffsetRect(Rect(mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom), -origin.X,
                    -origin.Y);
}

// The magnifier's text and frame take the scale of the monitor under the
// cross; the pick itself stays on physical pixels.
void UseMonitorScale(TPickState& s, TPoint client) {
  const TPoint origin = s.Copy->Origin();
  const int dpi = MonitorDpi(MonitorFromPoint(POINT{client.X + origin.X, client.Y + origin.Y}, MONITOR_DEFAULTTONEAREST));
  if (dpi == s.Dpi && s.Font) return;
  s.Dpi = dpi;
  s.Layout = MagnifierLayoutForDpi(dpi);
  // The system's dialog font, as big as it is at 96 DPI on a 96-DPI monitor.
  LOGFONTW lf{};
  if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf)) wcscpy(lf.lfFaceName, L"Tahoma");
  lf.lfHeight = -MulDiv(11, dpi, 96);
  lf.lfWidth = 0;
  s.Font.Reset(CreateFontIndirectW(&lf));
}

// The cross is over `client`: the preview and the magnifier follow it.
void Track(TPickState& s, TPoint client) {
  client.X = std::clamp(client.X, 0, s.Copy->Width() - 1);
  client.Y = std::clamp(client.Y, 0, s.Copy->Height() - 1);
  s.Cursor = client;
  s.Tracked = true;
  const TCssColor c{s.Copy->Sample(client, acPickSampleSize)};
  if (c != s.PreviewColor) {
    s.PreviewColor = c;
    InvalidateClient(s.Wnd, s.Preview);
  }
  InvalidateClient(s.Wnd, s.Magnifier);
  UseMonitorScale(s, client);
  s.Magnifier = PlaceMagnifier(client, s.Layout, ClientMonitorRect(s, client));
  InvalidateClient(s.Wnd, s.Magnifier);
}

// Moves the pointer itself by whole physical pixels, from where it really
// is (earlier moves may still wait in the queue), kept on the virtual screen.
void Nudge(TPickState& s, int dx, int dy) {
  POINT p{};
  if (!GetCursorPos(&p)) return;
  const TPoint origin = s.Copy->Origin();
  p.x = std::clamp(int(p.x) + dx, origin.X, origin.X + s.Copy->Width() - 1);
  p.y = std::clamp(int(p.y) + dy, origin.Y, origin.Y + s.Copy->Height() - 1);
  SetCursorPos(p.x, p.y);
  Track(s, Point(p.x - origin.X, p.y - origin.Y));
}

void PaintMagnifierOn(HDC dc, TPickState& s) {
  const TMagnifierLayout& l = s.Layout;
  const TRect& r = s.Magnifier;
  PaintMagnifier(s.Grid, s.Copy->Bits(), s.Copy->Width(), s.Copy->Height(), s.Cursor, acPickSampleSize, l);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), s.Grid.Width(), -s.Grid.Height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  SetDIBitsToDevice(dc, r.Left, r.Top, DWORD(s.Grid.Width()), DWORD(s.Grid.Height()), 0, 0, 0,
                    UINT(s.Grid.Height()), s.Grid.Bits(), &bi, DIB_RGB_COLORS);
  // The text band: the sampled colour's code and the pixel's screen position.
  RECT band{r.Left, r.Top + l.GridSize(), r.Right, r.Bottom};
  TBrushHandle frame(CreateSolidBrush(RGB(128, 128, 128)));
  TBrushHandle fill(CreateSolidBrush(RGB(32, 32, 32)));
  FillRect(dc, &band, fill.Get());
  band.top -= 1;
  FrameRect(dc, &band, frame.Get());
  const TPoint origin = s.Copy->Origin();
  // Painted only once tracked, so the preview already holds the sample.
  String code = "#" + ColorToHtmlCode(s.PreviewColor.Color);
  if (acPickSampleSize > 1) code += "  " + IntToStr(acPickSampleSize) + "x" + IntToStr(acPickSampleSize);
  const std::wstring line1 = ToWide(code);
  const std::wstring line2 = ToWide(IntToStr(s.Cursor.X + origin.X) + ", " + IntToStr(s.Cursor.Y + origin.Y));
  HGDIOBJ oldFont = SelectObject(dc, s.Font ? HGDIOBJ(s.Font.Get()) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  const int lineHeight = l.TextHeight / 2, indent = MulDiv(4, s.Dpi > 0 ? s.Dpi : 96, 96);
  TextOutW(dc, r.Left + indent, r.Top + l.GridSize() + 1, line1.c_str(), int(line1.size()));
  TextOutW(dc, r.Left + indent, r.Top + l.GridSize() + lineHeight, line2.c_str(), int(line2.size()));
  SelectObject(dc, oldFont);
}

// The frozen screen, the preview and the magnifier, composed off screen so
// that the window never shows a half-drawn magnifier.
void Paint(TPickState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(s.Wnd, &ps);
  if (!dc) return;
  const RECT& u = ps.rcPaint;
  const int w = u.right - u.left, h = u.bottom - u.top;
  TMemoryDC mem;
  TBitmapHandle buffer(w > 0 && h > 0 ? CreateCompatibleBitmap(dc, w, h) : nullptr);
  if (mem.Get() && buffer) {
    HGDIOBJ old = SelectObject(mem.Get(), buffer.Get());
    SetViewportOrgEx(mem.Get(), -u.left, -u.top, nullptr);
    BitBlt(mem.Get(), u.left, u.top, w, h, s.Copy->DC(), u.left, u.top, SRCCOPY);
    if (!s.Preview.IsEmpty()) {
      // Single border, no bevel: a frame of one pixel around the colour.
      RECT r{s.Preview.Left, s.Preview.Top, s.Preview.Right, s.Preview.Bottom};
      TBrushHandle frame(CreateSolidBrush(RGB(0, 0, 0)));
      FrameRect(mem.Get(), &r, frame.Get());
      const TRect inside = Rect(s.Preview.Left + 1, s.Preview.Top + 1, s.Preview.Right - 1, s.Preview.Bottom - 1);
      PaintColorSwatch(mem.Get(), inside, s.PreviewColor);
    }
    if (s.Tracked && !IntersectRect(s.Magnifier, Rect(u.left, u.top, u.right, u.bottom)).IsEmpty())
      PaintMagnifierOn(mem.Get(), s);
    SetViewportOrgEx(mem.Get(), 0, 0, nullptr);
    BitBlt(dc, u.left, u.top, w, h, mem.Get(), 0, 0, SRCCOPY);
    SelectObject(mem.Get(), old);
  } else {
    // No memory for the composition: the frozen screen alone still shows.
    BitBlt(dc, u.left, u.top, w, h, s.Copy->DC(), u.left, u.top, SRCCOPY);
  }
  EndPaint(s.Wnd, &ps);
}

void Finish(TPickState& s, bool picked, TColor color) {
  if (s.Done) return;
  s.Done = true;
  s.Picked = picked;
  s.Result = color;
  // A message sent from another thread is handled inside GetMessage, which
  // then goes on waiting: a posted message wakes the loop to see the end.
  if (s.Wnd) PostMessageW(s.Wnd, WM_NULL, 0, 0);
}

TPoint MessagePoint(LPARAM lParam) { return Point(short(LOWORD(lParam)), short(HIWORD(lParam))); }

void KeyDown(TPickState& s, WPARAM key, LPARAM lParam) {
  // One pixel per press: the keyboard's repeats of a held arrow move nothing.
  const bool repeat = (lParam & (LPARAM(1) << 30)) != 0;
  const int step = GetKeyState(VK_SHIFT) < 0 ? 10 : 1;
  switch (key) {
    case VK_ESCAPE: Finish(s, false, 0); return;
    case VK_RETURN:
    case VK_SPACE:
      if (!repeat) Finish(s, true, s.Copy->Sample(s.Cursor, acPickSampleSize));
      return;
    case VK_LEFT: if (!repeat) Nudge(s, -step, 0); return;
    case VK_RIGHT: if (!repeat) Nudge(s, step, 0); return;
    case VK_UP: if (!repeat) Nudge(s, 0, -step); return;
    case VK_DOWN: if (!repeat) Nudge(s, 0, step); return;
    default: break;
  }
  int size = 0;
  if (key >= '1' && key <= '9') size = int(key - '0');
  if (key >= VK_NUMPAD1 && key <= VK_NUMPAD9) size = int(key - VK_NUMPAD0);
  if (size == 0 || ValidSampleSize(size) != size) return;
  acPickSampleSize = size;
  Track(s, s.Cursor);
}

LRESULT HandlePickMessage(TPickState& s, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(s); return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_CROSS));
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE: Track(s, MessagePoint(lParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
      Finish(s, true, s.Copy->Sample(MessagePoint(lParam), acPickSampleSize));
      return msg == WM_XBUTTONDOWN || msg == WM_XBUTTONDBLCLK ? TRUE : 0;
    case WM_KEYDOWN: KeyDown(s, wParam, lParam); return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE && s.Shown) Finish(s, false, 0);
      break;
    case WM_ACTIVATEAPP:
      if (!wParam && s.Shown) Finish(s, false, 0);
      break;
    case WM_CANCELMODE: Finish(s, false, 0); break;
    case WM_CLOSE: Finish(s, false, 0); return 0;
    default: break;
  }
  return DefWindowProcW(wnd, msg, wParam, lParam);
}

LRESULT CALLBACK PickWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TPickState* s = ActivePick;
  if (!s || s->Wnd != wnd) return DefWindowProcW(wnd, msg, wParam, lParam);
  try {
    return HandlePickMessage(*s, wnd, msg, wParam, lParam);
  } catch (...) {
    Finish(*s, false, 0);
    HandleBoundaryException(nullptr);
    return 0;
  }
}

bool RegisterPickClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (GetClassInfoExW(instance, PickWindowClass, &wc)) return true;
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = PickWndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_CROSS);
  wc.lpszClassName = PickWindowClass;
  return RegisterClassExW(&wc) != 0;
}

// Disables the thread's other visible top-level windows as a modal window
// does, and gives back their state, the active window and the focus.
class TModalScope {
public:
  TModalScope() : FActive(GetActiveWindow()), FFocus(GetFocus()) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND wnd, LPARAM lp) -> BOOL {
          auto* list = reinterpret_cast<std::vector<HWND>*>(lp);
          if (IsWindowVisible(wnd) && IsWindowEnabled(wnd)) list->push_back(wnd);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&FDisabled));
    for (HWND w : FDisabled) EnableWindow(w, FALSE);
  }
  ~TModalScope() {
    Enable();
    if (FActive && IsWindow(FActive)) SetActiveWindow(FActive);
    if (FFocus && IsWindow(FFocus)) SetFocus(FFocus);
  }
  void Enable() {
    for (HWND w : FDisabled)
      if (IsWindow(w)) EnableWindow(w, TRUE);
    FDisabled.clear();
  }
  TModalScope(const TModalScope&) = delete;
  TModalScope& operator=(const TModalScope&) = delete;

private:
  HWND FActive;
  HWND FFocus;
  std::vector<HWND> FDisabled;
};

struct TWindowOwner {
  HWND Wnd = nullptr;
  ~TWindowOwner() {
    if (Wnd && IsWindow(Wnd)) DestroyWindow(Wnd);
  }
};

struct TActiveScope {
  TPickState* Previous;
  explicit TActiveScope(TPickState* s) : Previous(ActivePick) { ActivePick = s; }
  ~TActiveScope() { ActivePick = Previous; }
};

}  // namespace

std::optional<TColor> RunEyedropper(const TScreenPickOptions& options) {
  if (ActivePick) return std::nullopt;  // one pick at a time

  // Every monitor at once, so that a pick is right wherever the cursor goes.
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const TRect screen =
      Rect(left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN));
  if (screen.IsEmpty()) return std::nullopt;

  TScreenCopy copy(screen);
  if (!copy.Valid() || !copy.Capture()) return std::nullopt;

  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterPickClass(instance)) return std::nullopt;

  TPickState state;
  state.Copy = &copy;
  state.Preview = options.Preview.IsEmpty() ? TRect() : OffsetRect(options.Preview, -screen.Left, -screen.Top);
  state.PreviewColor = {options.PreviewColor.Color & 0xFFFFFF, options.PreviewColor.Alpha};
  acPickSampleSize = ValidSampleSize(acPickSampleSize);
  TActiveScope active(&state);

  TModalScope modal;
  TWindowOwner window;
  // The state must know the handle before the first message arrives.
  window.Wnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, PickWindowClass, L"", WS_POPUP, screen.Left,
                               screen.Top, screen.Width(), screen.Height(), options.Owner, nullptr, instance, nullptr);
  if (!window.Wnd) return std::nullopt;
  state.Wnd = window.Wnd;
  POINT cursor{};
  if (GetCursorPos(&cursor)) Track(state, Point(cursor.x - screen.Left, cursor.y - screen.Top));
  ShowWindow(window.Wnd, SW_SHOW);
  SetForegroundWindow(window.Wnd);
  SetActiveWindow(window.Wnd);
  SetFocus(window.Wnd);
  UpdateWindow(window.Wnd);
  state.Shown = GetActiveWindow() == window.Wnd;

  MSG msg;
  while (!state.Done) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {  // quitting: end the pick and leave the quit for the outer loop
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (got < 0) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (!state.Shown && GetActiveWindow() == window.Wnd) state.Shown = true;
    if (Application && Application->Terminated()) break;
  }
  // The owners are enabled before the window goes, so the activation
  // returns to the dialog and not to some other program.
  state.Done = true;
  modal.Enable();
  DestroyWindow(window.Wnd);
  window.Wnd = nullptr;
  if (!state.Picked) return std::nullopt;
  return state.Result;
}

bool PickScreenColor(HWND dialog, const TRect& previewScreenRect, TCssColor previewColor, TColor& picked) {
  TScreenPickOptions options;
  options.Owner = dialog;
  options.Preview = previewScreenRect;
  options.PreviewColor = previewColor;
  const std::optional<TColor> result = RunEyedropper(options);
  if (!result) return false;
  picked = *result;
  return true;
}
