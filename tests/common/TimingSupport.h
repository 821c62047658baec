// Helpers of the Wine timing programs: queue draining and the counts that
// must come back to where they started.
#pragma once
#include "framework/WinUtils.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

// The time of each of count steps in microseconds, the paints each step
// caused included.
template <class Step>
std::vector<double> StepTimesUs(int count, const Step& step) {
  LARGE_INTEGER f, a, b;
  QueryPerformanceFrequency(&f);
  std::vector<double> us;
  for (int i = 0; i < count; ++i) {
    QueryPerformanceCounter(&a);
    step(i);
    Pump();
    QueryPerformanceCounter(&b);
    us.push_back(double(b.QuadPart - a.QuadPart) * 1e6 / double(f.QuadPart));
  }
  return us;
}

// The value below which the share q (0..1) of the times lies.
inline double Percentile(std::vector<double> t, double q) {
  if (t.empty()) return 0;
  std::sort(t.begin(), t.end());
  return t[std::min(t.size() - 1, size_t(double(t.size()) * q))];
}

// The performance counter in milliseconds.
inline double NowMs() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * 1000.0 / double(f.QuadPart);
}

}  // namespace timing
