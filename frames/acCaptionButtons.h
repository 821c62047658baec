// The caption buttons of a skinned frame on the screen, shared by a form's
// provider and a system dialog's adapter: the input model fed from the
// window's messages, the repaint of one button with its fade and glow, the
// pointer held for a pressed button and the icon's wait for a second click.
// It is also what the extended border asks of its owner.
#pragma once
#include "frames/acBorderForm.h"
#include "frames/acCaptionModel.h"
#include "frames/sFramePaint.h"
#include "framework/Messages.h"

#include <windows.h>

class TacSBAnimation;
class TsCommonData;

class TacCaptionButtons : public TacBorderOwner, protected TacCaptionOwner {
public:
  TacCaptionButtons(const TacCaptionButtons&) = delete;
  TacCaptionButtons& operator=(const TacCaptionButtons&) = delete;

  TacCaptionModel& CaptionModel() { return FCaption; }
  // The hot or pressed button's hit code (0 none, -1 after the pointer left).
  int CurrentHT() const { return FCaption.Hot(); }
  bool PendingPress() const { return FCaption.Pressed(); }
  void SetHotHT(int code, bool repaint = true) { FCaption.SetHot(code, repaint); }
  // Draws one button in its state into the cache and onto the window (fading
  // when glowing is allowed), or has the border window paint it.
  void RepaintCaptionButton(int code);
  // The skin's glow around a hot minimise, maximise or close button; hidden
  // when the button is not hot.
  void UpdateButtonGlow(int code, TsCaptionButton& b);
  void HideButtonGlows();
  // The fade of a system button (made on first use when create); nil for other codes.
  TacSBAnimation* Animation(int code, bool create);

  // ---- where the buttons are drawn (for the fades)
  virtual TacFrameLayout& CaptionLayout() = 0;
  virtual TacFramePainter& CaptionPainter() = 0;
  // The link holding the window cache.
  virtual TsCommonData* CaptionLink() const = 0;
  virtual TacBorderForm* CaptionBorder() const = 0;

  // ---- the extended border's questions answered here
  TacCaptionModel& ExCaption() override { return FCaption; }

protected:
  TacCaptionButtons() = default;
  // Owners call FreeCaptionButtons while their layout still exists.
  ~TacCaptionButtons() = default;
  // Fades and glows go (before the window or the skin goes).
  void FreeCaptionButtons();

  // The non-client mouse, the held pointer's moves and release, a lost
  // capture, the icon's timer and the system-menu request; true when m is
  // done. A WParam of -1 is honoured only from our own border window.
  bool CaptionMessage(TMessage& m);
  // The screen point of the message being handled (for user buttons' events).
  TPoint CaptionPoint() const { return FPoint; }
  // The hit code of a screen point.
  virtual int CaptionHitCode(TPoint screen) = 0;
  virtual void DropSysMenu(int x, int y) = 0;

  // ---- TacCaptionOwner (CaptionButtonEnabled and CaptionCommand by the window)
  TsCaptionButton* CaptionButton(int code) override { return CaptionLayout().ButtonByHitCode(code); }
  void CaptionButtonChanged(int code, bool repaint) override;
  void HoldCaptionPointer(bool hold) override;
  void WaitForSecondClick(bool wait) override;

private:
  bool ButtonMessage(TMessage& m, TPoint screen);
  TacCaptionModel FCaption{*this};
  TacSBAnimation* FAnims[4] = {};  // close, maximise, minimise, help
  TPoint FPoint;
};

// The skin's glow around a caption button that is hot (State 1) at a screen
// rectangle, owned by owner so that it stays above it and follows it;
// hidden otherwise. b.GlowID keeps the glow.
void ShowCaptionButtonGlow(TsSkinManager* sm, const TacFrameLayout& layout, int code, TsCaptionButton& b,
                           const TRect& onScreen, HWND owner);
