/*
 * Window-free state rules of the speed button, used by its painting and its mouse handling.
 */
#include "controls/sSpeedButton.h"

int SpeedButtonCurrentState(bool downOrExclusive, bool menuOwnerMode, bool isHot, bool hotState) {
  if (downOrExclusive && !menuOwnerMode) return 2;
  if (isHot || hotState || menuOwnerMode) return 1;
  return 0;
}

bool DropDownPressOpensMenu(int x, int width, bool hasMenu, bool hasOnClick, int partWidth) {
  if (!hasMenu) return false;
  // With width 60 and partWidth 16, a button with a click handler opens the menu only for x from
  // 44 to 59.
  return !hasOnClick || (x >= width - partWidth && x < width);
}

int DropDownArrowState(bool droppedDown, bool downOrPressed, bool isHot) {
  return droppedDown || downOrPressed ? 2 : int(isHot);
}
