// Program start: the application object, the tool window, the message loop.
#include "app/ColorStore.h"
#include "app/MFcode.h"
#include "colordialog/sColorDialog.h"
#include "frames/acDialogs.h"
#include "frames/acEngineHooks.h"
#include "framework/WinUtils.h"
#include "skin/sSkinManager.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // "/export FILE" and "/import FILE" run without a window.
  if (const auto code = RunColorCommand(CommandLineArgs(), SettingsPath())) return *code;
  int exitCode = 0;
  try {
    InstallSkinEngineHooks();
    InitSkinEngine();
    InstallSkinnedColorDialog();
    Application->Initialize();
    // Error reports come as the engine's message box, in the skin like every other window of ours.
    Application->OnException = [](TObject*, const std::exception& e) {
      const String title = Application->Title.empty() ? "Quarnel" : Application->Title;
      acMessageBoxAt(e.what(), title, MB_OK | MB_ICONSTOP | MB_TASKMODAL, TPoint{-1, -1}, GetActiveWindow());
    };
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(MForm);
    ShowPendingEngineInfo();  // when no skin came up to show it in
    Application->Run();
  } catch (...) {
    Application->HandleException(Application);
    exitCode = 1;
  }
  // The forms go now, while the function-local statics they use still exist.
  Application->Shutdown();
  MForm = nullptr;
  return exitCode;
}
