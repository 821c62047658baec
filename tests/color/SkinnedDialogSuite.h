// A Wine test suite whose colour dialogs run as the program runs them:
// skinned by the built-in skin through the default manager.
#pragma once
#include "colordialog/sColorDialog.h"
#include "colordialog/sSkinHook.h"
#include "frames/acEngineHooks.h"
#include "tests/framework/TestSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

#include <functional>

class SkinnedDialogSuite : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InstallSkinEngineHooks(false);
    Manager = NewBuiltInSkinManager();
    DefaultSkinManagerQuery = nullptr;
    InstallSkinnedColorDialog();  // switches the default-manager check on by itself
  }
  static void TearDownTestSuite() {
    SkinnedColorDialogRunner = RunSystemColorChooser;
    DefaultSkinManagerQuery = nullptr;
    delete Manager;
    Manager = nullptr;
  }
  // Executes the dialog; the script runs in its modal loop once the form is
  // shown and in front (a form it leaves open is cancelled). No error report
  // may come meanwhile.
  static bool RunScript(TsColorDialog& dialog, const std::function<void(TsColorDialogForm&)>& script) {
    TCapturedErrors errors;
    dialog.OnShow = [&](TObject*) {
      TsColorDialogForm& f = *acColorDialogForm;
      SetForegroundWindow(f.Handle());
      Pump(150);
      script(f);
      if (f.ModalResult() == mrNone) f.SetModalResult(mrCancel);
    };
    const bool ok = dialog.Execute();
    EXPECT_TRUE(errors.Messages().empty()) << (errors.Messages().empty() ? "" : errors.Messages()[0]);
    return ok;
  }
  static inline TsSkinManager* Manager = nullptr;
};
