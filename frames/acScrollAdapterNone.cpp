// The factory of the scroll-capable adapters where none are built: windows
// of those kinds are left as they are.
#include "frames/acSBUtils.h"

TacMainWnd* CreateScrollAdapter(TacScrollKind, HWND, TsCommonData*, TsSkinManager*, const String&, bool) {
  return nullptr;
}
