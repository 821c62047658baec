// Window-free arithmetic of skinned scroll bars: the bar thickness and arrow
// length, the room the bars take at the non-client size calculation, the bar
// and corner rectangles, the thumb, which part of a bar a point is on, the
// window hit codes, the position a dragged thumb stands for, and the timers.
// The Win32 adapter (acScrollWnd) measures the window and asks this file.
#pragma once
#include "framework/core/Types.h"

#include <cstdint>

// Timer ids and periods (ms): hover tracking, the first arrow repeat, the
// following repeats.
constexpr unsigned acScrollHoverTimer = 0xFFF2;
constexpr unsigned acScrollFirstRepeatTimer = 0xFFFD;
constexpr unsigned acScrollRepeatTimer = 0xFFFE;
constexpr unsigned acScrollHoverPeriod = 20;
constexpr unsigned acScrollFirstRepeatDelay = 300;
constexpr unsigned acScrollRepeatPeriod = 55;

// Parts of a bar, numbered like the scroll codes they send.
constexpr int sbpNone = -1;
constexpr int sbpArrowBefore = 0;  // SB_LINELEFT / SB_LINEUP
constexpr int sbpArrowAfter = 1;   // SB_LINERIGHT / SB_LINEDOWN
constexpr int sbpPageBefore = 2;   // SB_PAGELEFT / SB_PAGEUP
constexpr int sbpPageAfter = 3;    // SB_PAGERIGHT / SB_PAGEDOWN
constexpr int sbpThumb = 5;        // SB_THUMBTRACK

// Bar kinds (the system's SB_HORZ and SB_VERT).
constexpr int sbHorz = 0;
constexpr int sbVert = 1;

// fScrollFlags bits.
constexpr uint16_t sfArrowBeforeDisabled = 0x0002;
constexpr uint16_t sfArrowAfterDisabled = 0x0004;
constexpr uint16_t sfDisableNoScroll = 0x0010;  // counts as disabled while the range is empty
constexpr uint16_t sfHasBar = 0x0100;

// Hit codes the bars answer (the system's values).
constexpr int acHTNOWHERE_SB = 0, acHTHSCROLL = 6, acHTVSCROLL = 7, acHTBOTTOMRIGHT_SB = 17;
// "Not on a bar: ask the previous window procedure."
constexpr int acHTPASS = -1;

// The smallest thumb of both bars.
constexpr int acMinThumbSize = 16;
// Ranges above this give a zero-size thumb at offset 0.
constexpr uint32_t acMaxThumbRange = 0x7FFFFFFE;

// The system's MulDiv: a x b / c in 64 bits, rounded half away from zero;
// -1 when c is 0 or the result does not fit in 32 bits.
int acMulDiv(int a, int b, int c);

// The scroll data of one bar as the system keeps it.
struct TacScrollData {
  int Min = 0;
  int Max = 0;
  unsigned Page = 0;
  int Pos = 0;
  int TrackPos = 0;
  // max - min, as the unsigned value the thumb rules compare.
  uint32_t Range() const { return uint32_t(Max) - uint32_t(Min); }
  // The range holds something to scroll (max >= page, min < max, max != 0).
  bool HasRange() const { return Max >= int(Page) && Min < Max && Max != 0; }
  // The highest position a scroll can reach: max - max(page, 1) + 1, never below min.
  int LastPos() const;
};

// Thickness of both bars: scrollSize when 0 or more, else the system's width.
constexpr int ScrollThickness(int scrollSize, int systemWidth) { return scrollSize >= 0 ? scrollSize : systemWidth; }

// Arrow button length. arrowLength: the bar's nArrowLength (negative: a
// multiple of the default). arrowReserved / arrowMaskSize: the arrow
// section's reserved flag and arrow picture size (0 without one);
// trackReserved: the track section's reserved flag (no arrows at all).
int ArrowLength(int arrowLength, int thickness, bool arrowReserved, int arrowMaskSize, bool trackReserved);

// The non-client size calculation after the system's own (run without the
// scroll style bits): the client rectangle loses the bars' room where it has
// it, and the bars that got room become visible.
struct TacScrollNCCalc {
  TRect Client;
  bool HorzVisible = false;
  bool VertVisible = false;
};
TacScrollNCCalc ScrollNCCalc(const TRect& client, bool hasHorz, bool hasVert, bool leftScrollbar, int thickness);

// A window with its border thicknesses (from the last size calculation) and
// its visible bars; any coordinate system (screen or window).
struct TacScrollFrame {
  TRect Window;
  int LeftEdge = 0, TopEdge = 0, RightEdge = 0, BottomEdge = 0;
  int Thickness = 0;
  bool HorzVisible = false;
  bool VertVisible = false;
  bool LeftScrollbar = false;
  // Empty for a bar that is not visible; the corner box only with both.
  TRect HorzBar() const;
  TRect VertBar() const;
  TRect Corner() const;
  TRect Bar(int kind) const { return kind == sbVert ? VertBar() : HorzBar(); }
};

// The thumb of one bar, along the bar (Start from the bar's start).
struct TacThumb {
  int Size = 0;
  int Offset = 0;       // from the track's start (after the first arrow)
  int Start = 0;        // from the bar's start: arrow length + offset
  int Track = 0;        // L: bar length - 2 x arrow length (negative when the arrows overlap)
  bool Drawn = false;   // painted (the bar is enabled and the track has room)
  bool Hittable = false;  // a press can take it (smaller than the track)
};
TacThumb CalcThumb(int barLength, int arrowLength, const TacScrollData& si, int minThumb, bool enabled);

// The part at coordinate x along a bar of barLength (0 = the bar's start).
int ScrollPartAt(int x, int barLength, int arrowLength, const TacThumb& thumb);

// The window hit code at p: 6 / 7 on a visible bar (0 when that bar is
// disabled), 17 in the corner box at the grip position, acHTPASS elsewhere.
int ScrollHitTest(const TacScrollFrame& f, TPoint p, bool horzEnabled, bool vertEnabled, bool gripPosition);

// Where a dragged thumb goes and the position it stands for. cursor and
// grabOffset along the bar (from the bar's start); the thumb stays on the
// track between the arrows.
struct TacThumbDrag {
  int Start = 0;  // the thumb's new start, from the bar's start
  int Pos = 0;    // the scroll position, min ... LastPos()
};
TacThumbDrag DragThumb(int cursor, int grabOffset, int barLength, int arrowLength, int thumbSize,
                       const TacScrollData& si);

// The pieces a bar is painted in, from the bar's start: the two track parts
// (split at the thumb's middle), the arrows and the thumb. A bar shorter than
// two arrows is split in two halves, each one track part and one arrow.
struct TacBarLayout {
  int Length = 0;
  int Arrow = 0;          // each arrow's length as painted
  int TrackBeforeStart = 0, TrackBeforeEnd = 0;
  int TrackAfterStart = 0, TrackAfterEnd = 0;
  int ArrowAfterStart = 0;
  bool ThumbDrawn = false;
  int ThumbStart = 0, ThumbSize = 0;
};
TacBarLayout LayoutBar(int barLength, int arrowLength, const TacThumb& thumb);
