// The skin gallery: one form showing every kind of control a skin paints,
// the engine's own controls beside standard controls that the skin adopts,
// for skin authors to see their skin at work.
#pragma once
#include "controls/sBitBtnWin.h"
#include "controls/sCurrEditWin.h"
#include "controls/sEditWin.h"
#include "controls/sLabelWin.h"
#include "controls/sPanelWin.h"
#include "controls/sSpeedButtonWin.h"
#include "frames/acCtrlAdapter.h"
#include "framework/ExtCtrls.h"
#include "framework/Forms.h"
#include "framework/Menus.h"
#include "framework/StdCtrls.h"
#include "skin/sSkinManager.h"

#include <windows.h>

#include <memory>
#include <vector>

class TGalleryForm : public TForm {
public:
  static constexpr const char* Title = "Quarnel skin gallery";
  static constexpr const char* BuiltInSkinName = "AlterMetro (internal)";

  // The manager carries the built-in skin from the program's resources
  // (skinModule; none when it has no such resource) and shows it.
  explicit TGalleryForm(TComponent* owner, HMODULE skinModule = GetModuleHandleW(nullptr));
  const char* ClassName() const override { return "TGalleryForm"; }

  // Shows the skin of a package file (.asz) or a skin folder. A path that
  // holds no skin, or a skin that fails to load, is reported in a message
  // box and the skin shown before stays; false then.
  bool LoadSkin(const String& path);
  // The skin a command line names: its first argument after the program's
  // name that is not a switch ("/..."); empty for none.
  static String SkinArgument(const std::vector<String>& commandLine);

  TsSkinManager* SM;

  // The engine's own controls.
  TsEdit* SkinnedEdit;
  TsBitBtn* BitBtn;
  TsSpeedButton* SpeedButton;
  TsPanel* SkinnedPanel;
  TsLabel* SkinnedLabel;
  TsCustomNumEdit* NumEdit;
  TsCurrencyEdit* CurrencyEdit;
  TsMaskEdit* MaskEdit;

  // Standard controls, skinned by adoption.
  TButton* PlainButton;
  TCheckBox* CheckBox;
  TRadioButton* RadioButton1;
  TRadioButton* RadioButton2;
  TGroupBox* GroupBox;
  TComboBox* ComboBox;
  TLabel* PlainLabel;
  TPanel* PlainPanel;
  TListBox* ListBox;
  TMemo* Memo;

  // The system's common controls on a panel, adopted by window class when
  // the form first shows (the windows exist from then on).
  TsPanel* CommonPanel;
  HWND ListView = nullptr, TreeView = nullptr, TabControl = nullptr, TrackBar = nullptr, UpDown = nullptr,
       UpDownBuddy = nullptr, StatusBar = nullptr;
  std::unique_ptr<TacProvider> CommonAdapters;

  // The bottom row of buttons; later demonstrations get theirs here.
  TsPanel* ButtonBar;
  TsBitBtn* CloseButton;
  TsBitBtn* MessageBoxButton;  // an information box with OK and Cancel

  // The form's popup menu: a right click anywhere on the form (or the menu
  // key) shows it, and the skin dresses it as it opens.
  TPopupMenu* DemoMenu;
  // The menu's switch for the skin's extended borders around every form.
  TMenuItem* ExtBordersItem;
  // Switches the skin manager's form and dialog show and hide animations
  // between none and AnimationTime milliseconds.
  TMenuItem* AnimationsItem;
  static constexpr uint16_t AnimationTime = 200;

  // Every control shown above, each with the label that names it.
  std::vector<TControl*> ShownControls() const;

  void WndProc(TMessage& message) override;

protected:
  void DoShow() override;

private:
  void CreateCommonControls();
  // Places the common controls and gives them a font for the form's scale.
  void LayOutCommonControls();
  TFontHandle FCommonFont;
  // A named row: its label at (x, y) and the control placed beside it.
  void AddRow(int x, int y, const String& name, TControl* control, int width, int height);
  TsLabel* AddHeader(int x, int y, const String& text);
  std::vector<TsLabel*> FRowLabels;
};
