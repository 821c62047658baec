// Helpers of the Wine timing programs: queue draining and the counts that
// must come back to where they started.
#pragma once
#include "framework/WinUtils.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace timing {

inline void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

inline int ThreadWindows() {
  int n = 0;
  EnumThreadWindows(GetCurrentThreadId(), [](HWND, LPARAM p) { ++*reinterpret_cast<int*>(p); return TRUE; },
                    LPARAM(&n));
  return n;
}

// How many times to repeat a measurement: full, or a tenth (at least 3) when
// QN_QUICK_TIMING is set, as the test run does: there a timing program only
// has to finish without leftovers; its figures are not read.
inline int TimingCount(int full) {
  const char* quick = std::getenv("QN_QUICK_TIMING");
  return quick && *quick && *quick != '0' ? std::max(3, full / 10) : full;
}

inline long LiveGdiObjects() { return GdiCounters().Created - GdiCounters().Deleted; }

}  // namespace timing
