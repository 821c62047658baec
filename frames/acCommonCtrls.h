// Adapters of the system's common controls that keep their data to
// themselves: track bars, up-downs, status bars and tab controls. Each
// paints the whole control from its skin sections into its link's cache,
// reading positions, items and texts from the control at every paint; the
// control keeps its input handling (keys, clicks, repeat timers).
#pragma once
#include "frames/acSBUtils.h"

#include <vector>

// Track bars: the parent's background, the section, the channel
// (SLIDERCHANNEL, else the EDIT section), the ticks (TICKHORZ / TICKVERT,
// else short lines in the section's font colour) and the thumb (SLIDERMASK,
// else the scroll bars' thumb section) in its state.
class TacTrackWnd : public TacMainWnd {
public:
  using TacMainWnd::TacMainWnd;
  void acWndProc(TMessage& m) override;
  bool PrepareCache() override;
  // 2 while the thumb is dragged, 1 under the pointer, else 0.
  int ThumbState() const;
  bool Vertical() const;
  // The control's channel and thumb, client coordinates.
  TRect ChannelRect() const;
  TRect ThumbRect() const;
  // The pixels along the bar where ticks stand (none: TBS_NOTICKS).
  std::vector<int> TickPixels() const;

protected:
  void PaintChannel(const TPixelView& view, const TCacheInfo& ci);
  void PaintTicks(const TPixelView& view);
  void PaintThumb(const TPixelView& view, const TCacheInfo& ci);
  bool FThumbPressed = false;  // the press began on the thumb
};

// Up-downs: two small buttons from the section (SPEEDBUTTON_SMALL), one
// above the other or side by side (UDS_HORZ), each hot under the pointer
// and pressed while held, with the skin's scroll arrows on them.
class TacSpinWnd : public TacMainWnd {
public:
  using TacMainWnd::TacMainWnd;
  void acWndProc(TMessage& m) override;
  bool PrepareCache() override;
  bool Horizontal() const;
  // The state of button 0 (up or left) and 1: 2 pressed, 1 hot, 0.
  int HalfState(int half) const;

private:
  int FPressedHalf = -1;
};

// Status bars: the section over the whole bar, each panel framed by it with
// its text in the section's font colour, and the skin's grip picture when
// the bar has a size grip.
class TacStatusBarWnd : public TacMainWnd {
public:
  using TacMainWnd::TacMainWnd;
  void acWndProc(TMessage& m) override;
  bool PrepareCache() override;
  // The panels in client coordinates (one in simple mode).
  std::vector<TRect> PanelRects() const;
};

// Tab controls: the body from the section (PAGECONTROL), the tabs from
// TABTOP, TABBOTTOM, TABLEFT or TABRIGHT by the control's side: the
// selected one pressed and a little larger, the one under the pointer hot.
class TacTabControlWnd : public TacMainWnd {
public:
  using TacMainWnd::TacMainWnd;
  void acWndProc(TMessage& m) override;
  bool PrepareCache() override;
  // The section name of the tabs and its index (falls back to TABTOP).
  String TabSection() const;
  int TabSkinIndex() const;
  // A tab's rectangle as painted (the selected one enlarged), client coordinates.
  TRect TabRect(int index) const;
  // The body under the tabs, client coordinates.
  TRect BodyRect() const;
  // The tab's state: 2 selected, 1 under the pointer, else 0.
  int TabState(int index) const;
};

// Framework page controls: as tab controls.
class TacPageControlWnd : public TacTabControlWnd {
public:
  using TacTabControlWnd::TacTabControlWnd;
};

// The column header of a list view: each column from the section
// (COLHEADER), hot under the pointer and pressed while held, its text in
// the state's font colour; what lies right of the last column in the
// normal state. The list view's adapter makes and owns it.
class TacHeaderWnd : public TacMainWnd {
public:
  using TacMainWnd::TacMainWnd;
  void acWndProc(TMessage& m) override;
  bool PrepareCache() override;
  int ItemCount() const;
  TRect ItemRect(int index) const;
  // 2 pressed, 1 under the pointer, else 0.
  int ItemState(int index) const;

private:
  int FPressedItem = -1;
};

// A new, not yet attached adapter of a list view's header.
TacMainWnd* CreateHeaderAdapter(HWND wnd, TsSkinManager* skinManager, bool dlgMode);
