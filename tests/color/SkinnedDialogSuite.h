// A Wine test suite whose colour dialogs run as the program runs them:
// skinned by the built-in skin through the default manager.
#pragma once
#include "colordialog/sColorDialog.h"
#include "colordialog/sSkinHook.h"
#include "frames/acEngineHooks.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

class SkinnedDialogSuite : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InstallSkinEngineHooks(false);
    Manager = NewBuiltInSkinManager();
    DefaultSkinManagerQuery = [] { return DefaultManager != nullptr; };
    InstallSkinnedColorDialog();
  }
  static void TearDownTestSuite() {
    SkinnedColorDialogRunner = RunSystemColorChooser;
    DefaultSkinManagerQuery = nullptr;
    delete Manager;
    Manager = nullptr;
  }
  static inline TsSkinManager* Manager = nullptr;
};
