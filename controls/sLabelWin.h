// The skinned label: transparent text whose colour follows the skin, over an
// optional section background.
#pragma once
#include "controls/sLabel.h"
#include "framework/Controls.h"

class TsCustomLabel : public TGraphicControl {
public:
  explicit TsCustomLabel(TComponent* owner);
  const char* ClassName() const override { return "TsCustomLabel"; }

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool value);
  const String& SkinSection() const { return FSkinSection; }
  void SetSkinSection(const String& value);
  // The widest the label may become; 0 = no limit.
  int MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(int value);

  // The colour the text is drawn in.
  virtual TColor CurrentFontColor();
  // The parent's background colour under the label.
  TColor ParentBGColor() const;
  void AdjustBounds();
  // The caption's width on one line.
  int SingleLineWidth() const;
  void SetParent(TWinControl* value) override;
  void SetBounds(int left, int top, int width, int height) override;
  void WndProc(TMessage& message) override;

protected:
  void Paint() override;
  virtual void DoDrawText(TRect& r, UINT flags);
  UINT TextFlags() const;
  TRect MeasureText(bool wrap, int wrapWidth) const;

  String FSkinSection;
  int FSkinIndex = -1;

private:
  bool FAutoSize = true;
  TAlignment FAlignment = taLeftJustify;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
  bool FPainting = false;
  int FMaxWidth = 0;
};

class TsLabel : public TsCustomLabel {
public:
  explicit TsLabel(TComponent* owner) : TsCustomLabel(owner) {}
  const char* ClassName() const override { return "TsLabel"; }
  bool UseSkinColor() const { return FUseSkinColor; }
  void SetUseSkinColor(bool value);
  TColor CurrentFontColor() override;

private:
  bool FUseSkinColor = true;
};
