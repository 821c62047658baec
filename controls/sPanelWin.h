// The skinned panel: a container painted from its section, cached or as a
// plain fill, with its caption and an OnPaint picture over the background;
// and the drag bar that moves a window.
#pragma once
#include "colormodel/sColorGrid.h"
#include "controls/sPanel.h"
#include "framework/Controls.h"
#include "paint/sCommonData.h"

#include <functional>
#include <memory>

using TacPaintEvent = std::function<void(TObject* sender, TCanvas* canvas)>;
enum class TacVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };

class TsPanel : public TCustomControl {
public:
  explicit TsPanel(TComponent* owner);
  ~TsPanel() override;
  const char* ClassName() const override { return "TsPanel"; }

  TsCommonData* SkinData() const { return FCommonData.get(); }
  TacBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TacBevelCut value);
  TacBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TacBevelCut value);
  int BevelWidth = 1;
  int BorderWidth = 0;
  bool ShowCaption = true;
  TAlignment Alignment = taCenter;
  TacVerticalAlignment VerticalAlignment = TacVerticalAlignment::taVerticalCenter;
  TacPaintEvent OnPaint;
  // A dotted frame round the whole panel shows that it has the focus.
  bool ShowFocusFrame = false;

  void Loaded() override;
  bool PrepareCache();
  void OurPaint(HDC dc, bool sendUpdated);
  void WriteText(const TRect& r, TCanvas* canvas, HDC dc);
  void WndProc(TMessage& message) override;

protected:
  void CreateWnd() override;
  void PaintWindow(HDC dc) override;
  // The picture over the background and caption: OnPaint by default.
  virtual void PaintPicture(TCanvas* canvas);
  virtual bool WantsFocusFrame() const { return ShowFocusFrame; }

  std::unique_ptr<TsCommonData> FCommonData;

private:
  class TCommands;  // the panel's answers to skin commands
  bool UsesCache() const;
  bool CacheMatchesSize() const;
  void PaintFast(HDC dc);
  void PaintFocusFrame(HDC dc);
  TacBevelCut FBevelOuter = TacBevelCut::bvRaised;
  TacBevelCut FBevelInner = TacBevelCut::bvNone;
  TacBevelCut FOldBevel = TacBevelCut::bvRaised;
};

// A bar that moves DraggedControl (its form by default) when dragged.
class TsDragBar : public TsPanel {
public:
  explicit TsDragBar(TComponent* owner);
  const char* ClassName() const override { return "TsDragBar"; }
  // Forgotten when the control is freed.
  TWinControl* DraggedControl() const { return FDraggedControl; }
  void SetDraggedControl(TWinControl* value);
  void Loaded() override;
  void WndProc(TMessage& message) override;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TWinControl* FDraggedControl = nullptr;
};

// A skinned panel showing a grid of colour cells; a click selects a cell.
// The cells, geometry and selection live in Grid (the windowless logic).
class TsColorsPanel : public TsPanel {
public:
  explicit TsColorsPanel(TComponent* owner);
  const char* ClassName() const override { return "TsColorsPanel"; }

  TacColorGrid& Grid() { return FGrid; }
  const TStringList& Colors() const { return FGrid.Colors(); }
  void SetColors(const TStrings& value) { FGrid.SetColors(value); }
  int ItemIndex() const { return FGrid.ItemIndex(); }
  void SetItemIndex(int value) { FGrid.SetItemIndex(value); }
  int Count() const { return FGrid.Count(); }
  TColor ColorValue() const { return FGrid.ColorValue(); }
  int GetItemByCoord(TPoint p) const { return FGrid.GetItemByCoord(p); }
  void GenerateColors() { FGrid.GenerateColors(); }
  // Fills each cell with its colour.
  void PaintColors(HDC dc);

  TNotifyEvent OnChange;

  void Loaded() override;
  void WndProc(TMessage& message) override;

protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void PaintWindow(HDC dc) override;
  void PaintPicture(TCanvas* canvas) override;
  // A selected cell is framed instead.
  bool WantsFocusFrame() const override { return ShowFocusFrame && FGrid.ItemIndex() < 0; }
  // The cells and their margins scale with the panel.
  void ChangeScale(int from, int to) override;

private:
  void PaintSelection(HDC dc);
  TacColorGrid FGrid;
};
