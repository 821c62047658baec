// The calculator popup form: skinned panels, a drag bar with two tool
// buttons, the display, the memory mark and 26 speed buttons over the
// window-free logic of sCalcUnit.h. A numeric edit drops it down.
#pragma once
#include "controls/sCalcUnit.h"
#include "controls/sPanelWin.h"
#include "controls/sSpeedButtonWin.h"
#include "framework/Forms.h"
#include "framework/Menus.h"

#include <array>

class TsCustomNumEdit;

class TsCalcForm : public TForm {
public:
  explicit TsCalcForm(TComponent* owner);
  ~TsCalcForm() override;
  const char* ClassName() const override { return "TsCalcForm"; }

  TsPanel* FMainPanel;
  TsDragBar* sDragBar1;
  TsSpeedButton *sToolButton1, *sToolButton3;
  TsPanel* FCalculatorPanel;
  TsPanel* FDisplayPanel;
  TsPanel* FCalcPanel;
  std::array<TsSpeedButton*, 26> FButtons{};  // sSpeedButton1 .. sSpeedButton26
  // Copy and Paste on a right click; OK and Cancel stay hidden (Enter and
  // Esc reach CalcKey first).
  TPopupMenu* PopupMenu1;
  TMenuItem *N1, *N2, *OK1, *Cancel1;
  TNotifyEvent FOnOk, FOnCancel;

  TacCalcLogic& Logic() { return FLogic; }
  // The edit that owns the popup, or nil; results go back into it.
  TsCustomNumEdit* FEditor = nullptr;
  void SetEditor(TsCustomNumEdit* editor);

  // Runs a key as typed or as its button sends it (clipboard, beep and the
  // hand-over to the edit included).
  void CalcKey(char32_t key);
  void Copy();
  void Paste();
  void SetText(const String& s) { FLogic.SetText(s); }
  const String& Text() const { return FLogic.Text(); }
  // Shows the menu at a screen point; the chosen command runs when it closes.
  void ShowContextMenu(TPoint screen);
  // How often the window region was applied (it must not be on every
  // non-client paint).
  int RegionApplies() const { return FRegionApplies; }

  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;

private:
  TsPanel* MakePanel(TWinControl* parent, const char* name, int l, int t, int w, int h, const char* section);
  void Layout();
  void OK1Click();
  void FormCreate();
  void FormShow();
  void FormKeyPress(wchar_t& key);
  void Finish(unsigned effects);
  void ShowText();
  void UpdateMemoryLabel();
  void UpdateRegion();
  void CloseUp();
  TacCalcLogic FLogic;
  std::vector<TRect> FAppliedCuts;
  bool FRegionSet = false;
  int FRegionApplies = 0;
};
