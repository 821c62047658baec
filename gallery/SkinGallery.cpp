// The skin gallery program: skingallery.exe [SKIN], where SKIN is a skin
// package (.asz) or a skin folder; without it the built-in skin shows.
#include "frames/acEngineHooks.h"
#include "gallery/GalleryForm.h"
#include "framework/WinUtils.h"
#include "skin/sSkinManager.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int exitCode = 0;
  try {
    InstallSkinEngineHooks();
    InitSkinEngine();
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    TGalleryForm* form = nullptr;
    Application->CreateForm(form);
    // A skin that cannot be shown has been reported; the built-in one stays.
    if (const String skin = TGalleryForm::SkinArgument(CommandLineArgs()); !skin.empty()) form->LoadSkin(skin);
    Application->Run();
  } catch (...) {
    Application->HandleException(Application);
    exitCode = 1;
  }
  Application->Shutdown();
  return exitCode;
}
