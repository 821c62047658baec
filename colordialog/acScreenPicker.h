#pragma once
// The eyedropper: a frozen copy of the whole virtual screen covers every
// monitor, a cross cursor moves over it with a magnifier beside it (the
// pixels around the cursor enlarged, the sampled colour's code and the
// screen position), and a preview panel may lie over the caller's
// selected-colour shape. Any mouse button, Enter or Space picks; Esc
// cancels. Arrow keys move the cursor one pixel per press (Shift: 10), keys
// 1, 3 and 5 choose the sample size. Everything read comes from the frozen
// copy, so the magnifier and the preview are never picked themselves.
#include <optional>

#include <windows.h>
#include "colordialog/sCssColor.h"
#include "framework/core/Types.h"

// The eyedropper's sample size (1, 3 or 5 pixels square): the tool window
// reads it from its settings and writes it back.
extern int acPickSampleSize;

struct TScreenPickOptions {
  // Disabled with the thread's other windows while picking; the activation
  // returns to it afterwards. May be nil.
  HWND Owner = nullptr;
  // The preview panel in screen coordinates; empty: none.
  TRect Preview;
  // Shown until the cross first moves; a translucent one over the checkerboard.
  TCssColor PreviewColor;
};

// Runs the eyedropper's nested modal loop on the calling (UI) thread and
// returns the picked colour, or nothing when it was cancelled (Esc, loss of
// activation, a quit message, which is handed on), when another pick is
// running, or when the screen could not be copied. Needs no dialog. The
// window, the screen copy and every device context are freed on return.
std::optional<TColor> RunEyedropper(const TScreenPickOptions& options = {});

// The colour dialog's eyedropper: the preview lies over the dialog's
// selected-colour shape (`previewScreenRect`, colour `previewColor`).
// True with `picked` set when a pixel was picked; picks are opaque.
bool PickScreenColor(HWND dialog, const TRect& previewScreenRect, TCssColor previewColor, TColor& picked);
