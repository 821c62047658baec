/*
 * Installs the platform, paint, glow and menu hooks every time, and form and dialog skinning only
 * when formSkinning is true.
 */
#include "frames/acEngineHooks.h"

#include "controls/acGlow.h"
#include "frames/acDialogs.h"
#include "frames/sSkinMenus.h"
#include "frames/sSkinProvider.h"
#include "paint/sSkinPaintWin.h"
#include "skin/acSkinWin.h"

void InstallSkinEngineHooks(bool formSkinning) {
  InstallWin32SkinPlatform();
  InstallWin32PaintPlatform();
  InstallGlowHooks();
  InstallMenuSkinning();
  if (formSkinning) {
    InstallFormSkinning();
    InstallDialogSkinning();
  }
}
