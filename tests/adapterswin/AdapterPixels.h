// What an adapted window shows on screen, for the adapter tests.
#pragma once
#include "framework/core/Types.h"
#include "paint/acPixelView.h"

#include <cstdint>
#include <vector>

#include <windows.h>

inline TRect ScreenRect(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return Rect(r.left, r.top, r.right, r.bottom);
}

// What the window shows, row by row, as 0x00RRGGBB.
inline std::vector<uint32_t> WindowPixels(HWND wnd) {
  const TRect r = ScreenRect(wnd);
  const int w = r.Width(), h = r.Height();
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = GetWindowDC(wnd);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* first = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> out(first, first + size_t(w) * size_t(h));
  for (uint32_t& p : out) p &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(wnd, dc);
  return out;
}
