// Placing a window back on the monitors' work areas.
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/Placement.h"

namespace {

// Turns a position and size into the edge form Rect takes, so Sized(100, 200, 130, 125) spans 100
// to 230 across and 200 to 325 down.
TRect Sized(int left, int top, int w, int h) { return Rect(left, top, left + w, top + h); }

// A primary 1920x1080 monitor with a task bar of 40 at the bottom, and a
// 1280x1024 monitor left of it, its top 100 above the primary's.
const TRect Primary = Rect(0, 0, 1920, 1040);
// Its work area is all 1024 rows, from -100 to 924, with no task bar, and it ends at x 0 where the
// primary begins.
const TRect LeftOfPrimary = Rect(-1280, -100, 0, 924);

// In the expected rects, a window stored at 5000, 5000 is pulled back to 1920 - 130 = 1790 and
// 1040 - 125 = 915, flush with the primary work area's bottom-right corner.
TEST(PlaceOnWorkAreas, KeepsVisiblePositionsAndBringsBackTheOthers) {
  const std::vector<TRect> both{Primary, LeftOfPrimary};
  struct Case {
    const char* Name;
    TRect Stored;
    std::vector<TRect> Areas;
    // The work areas given for this case; with an empty list, the stored rect comes back
    // unchanged.
    TRect Expected;
  } cases[] = {
      {"inside the primary", Sized(100, 200, 130, 125), both, Sized(100, 200, 130, 125)},
      {"on the monitor left and above", Sized(-1200, -90, 130, 125), both, Sized(-1200, -90, 130, 125)},
      {"across both monitors", Sized(-60, 300, 130, 125), both, Sized(-60, 300, 130, 125)},
      {"right edge, above the task bar", Sized(1790, 915, 130, 125), both, Sized(1790, 915, 130, 125)},
      {"monitor unplugged", Sized(-1200, -90, 130, 125), {Primary}, Sized(0, 0, 130, 125)},
      {"far right and down", Sized(5000, 5000, 130, 125), both, Sized(1790, 915, 130, 125)},
      {"half under the task bar", Sized(500, 1000, 130, 125), both, Sized(500, 915, 130, 125)},
      {"past the left monitor's top", Sized(-700, -300, 130, 125), both, Sized(-700, -100, 130, 125)},
      {"in the gap below the left monitor", Sized(-400, 960, 130, 100), both, Sized(-400, 824, 130, 100)},
      {"mostly on the left monitor", Sized(-100, 850, 130, 125), both, Sized(-130, 799, 130, 125)},
      {"larger than the work area", Sized(-50, -50, 3000, 2000), {Primary}, Sized(0, 0, 3000, 2000)},
      {"no monitors", Sized(-3000, 5000, 130, 125), {}, Sized(-3000, 5000, 130, 125)},
  };
  for (const Case& c : cases) {
    // Labels any failing expectation with the case's name, since every case goes through the same
    // assertion line.
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(PlaceOnWorkAreas(c.Stored, c.Areas), c.Expected);
  }
}

}  // namespace
