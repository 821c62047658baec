// Glow windows: the section's "GLOW0" picture shown around a hot control in
// a click-through layered window that is never activated.
#pragma once
#include "controls/acGlowFadeMath.h"
#include "framework/Controls.h"
#include "framework/core/Classes.h"
#include "framework/core/Types.h"
#include "skin/sSkinManager.h"

#include <windows.h>

class TsCommonData;

class TacGlowEffect : public TObject {
public:
  // dpi: the scale of the window the glow belongs to; the mask is that
  // model's (same index at every scale).
  TacGlowEffect(TsSkinManager* skinManager, int maskIndex, int margin, int dpi = 96);
  ~TacGlowEffect() override;
  TacGlowEffect(const TacGlowEffect&) = delete;
  TacGlowEffect& operator=(const TacGlowEffect&) = delete;

  static int IntBorderWidth() { return 2; }
  // R in screen coordinates, clipRect the visible part of the control in its
  // own coordinates. Nothing when the window exists or nothing is visible.
  void Show(const TRect& r, const TRect& clipRect, HWND ownerWnd, int alpha);
  // The glow picture of w x h: the mask's border drawn on transparent black.
  bool CreateAlphaBmp(TBitmap32& bmp, int w, int h) const;
  HWND Wnd() const { return FWnd; }
  // Destroys the window now (true) or when the message loop allows.
  void CloseWindow(bool now);
  // Keeps the window where it was against its owner after the owner moved.
  void FollowOwner();
  HWND OwnerWnd() const { return FOwner; }

  TsSkinManager* SkinManager;
  int MaskIndex;
  int Margin;
  int Dpi;
  // The skin at Dpi, asked for each time: a scaled copy goes with the next load.
  const TacSkinModel* Model() const { return SkinManager ? &SkinManager->ForDpi(Dpi) : nullptr; }

private:
  HWND FWnd = nullptr;
  HWND FOwner = nullptr;
  POINT FOffset{};  // from the owner's top-left
};

// The ex-style of a glow window: layered, tool window, transparent, no activate.
constexpr DWORD GlowWindowExStyle = 0x080800A0;

// margin is in pixels at dpi (a section's GlowMargin of the model at dpi).
int ShowGlow(const TRect& r, const TRect& clipRect, const String& skinSection, TsSkinManager* skinManager,
             HWND ownerWnd, int alpha, int margin, const String& maskName = "GLOW", int dpi = 96);
void HideGlow(int& glowID);
// Hides the glow a link keeps (its id becomes -1).
void HideLinkGlow(TsCommonData* link);
// Frees every glow (destroyWindows false at shutdown: the windows go with the
// loop). Ids handed out before name nothing afterwards. The skin manager runs
// it when it announces or removes a skin, and when the default one goes.
void FreeAllGlows(bool destroyWindows) noexcept;
// Fills the glow layer's slots of acHooks (hide one, free all); part of
// InstallSkinEngineHooks.
void InstallGlowHooks();
// The glow of a linked control on mouse enter (or a repeat).
void ShowLinkGlow(TsCommonData* link, bool repeat, HWND handle = nullptr);
// The glow of a control follows its link: shown on mouse enter, hidden on
// leave, move, size, hide, disable, skin removal and destruction.
void LinkGlowMessage(const TMessage& message, TsCommonData* link);
// The live glow of an id (nil when none) and the table size (for leak checks).
TacGlowEffect* GlowOf(int glowID);
size_t GlowTableCapacity();
size_t LiveGlowCount();

// Set while a glow window is being destroyed or released.
extern bool acGlowDestroying;
// Global hot-tracking suppression (no glows while set).
extern bool acHotSuppressed;
