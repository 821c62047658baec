// The skinned speed button: a windowless button painted from its section.
#pragma once
#include "controls/acFade.h"
#include "controls/sSpeedButton.h"
#include "framework/Controls.h"
#include "framework/Forms.h"
#include "paint/sCommonData.h"
#include "paint/sGlyphUtils.h"

#include <functional>
#include <memory>
#include <vector>

// One line of a drop-down button's menu; "-" makes a separator.
struct TacMenuItem {
  String Caption;
  TNotifyEvent OnClick;
};

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider, tbsTextButton };

// Glyph fields as TsBitBtn's (TacButtonGlyph).
class TsSpeedButton : public TGraphicControl, public TacButtonGlyph {
public:
  explicit TsSpeedButton(TComponent* owner);
  ~TsSpeedButton() override;
  const char* ClassName() const override { return "TsSpeedButton"; }

  TsCommonData* SkinData() const { return FCommonData.get(); }
  TacAnimatEvents AnimatEvents = AnimatEvent(aeGlobalDef);
  TToolButtonStyle ButtonStyle = TToolButtonStyle::tbsButton;
  bool Down() const { return FDown; }
  void SetDown(bool value);
  bool ShowCaption = true;
  // The menu of a tbsDropDown button, shown under it.
  std::vector<TacMenuItem> DropdownMenu;
  bool DroppedDown() const { return FDroppedDown; }
  unsigned DisabledKind;
  // Shown under the pointer while it rests on the button (not while pressed).
  String Hint;
  int Spacing = 4;
  int Margin = -1;
  TacButtonLayout Layout = TacButtonLayout::blGlyphLeft;
  std::function<void(TObject* sender, TBitmap* bmp)> OnPaint;
  TsFadeTimer* FadeTimer = nullptr;

  int CurrentState();
  bool PrepareCache();
  // Where the glyph and the caption go in the state last painted.
  TRect ImgRect() const;
  TRect CaptionRect() const { return FCaptionRect; }
  int GlyphWidth() const { return GlyphSize().X; }
  int GlyphHeight() const { return GlyphSize().Y; }
  void SetParent(TWinControl* value) override;
  void WndProc(TMessage& message) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // Drawn over the section, caption and glyph of the state, before a disabled look.
  virtual void PaintGlyph(int /*state*/) {}

private:
  class TCommands;  // the button's answers to skin commands
  void StateChanged(TacAnimatEvent event, bool clicked);
  void UpdateHint(bool show);
  void DropDown();
  void PaintArrowPart(const TRect& part, int mainState);
  void PaintCaptionAndGlyph(const TRect& main, int state);
  TRect FCaptionRect;
  TPoint FGlyphPos;
  bool FPaintedPressed = false;
  std::unique_ptr<TsCommonData> FCommonData;
  bool FDown = false;
  bool FPressed = false;
  bool FPainting = false;
  bool FDroppedDown = false;
  THintWindow FHintWnd;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);  // checked after the modal menu
};
