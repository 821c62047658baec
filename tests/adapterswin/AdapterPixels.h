// What an adapted window shows on screen, for the adapter tests.
#pragma once
#include "framework/core/Types.h"
#include "paint/acPixelView.h"
#include "tests/framework/TestSupport.h"

#include <cstdint>
#include <vector>

#include <windows.h>

inline TRect ScreenRect(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return Rect(r.left, r.top, r.right, r.bottom);
}

