/*
 * Routes SM_SKINCMD messages to the virtual handlers of TSkinCommandTarget. DispatchSkinCommand
 * reads the command code and whether the sender is trusted. Commands that carry a pointer, or that
 * answer with an address, get 0 from an untrusted sender before any handler runs.
 * Address-returning commands go through a small lambda that passes a nil address on. Unknown codes
 * return false, so the receiver keeps its default handling.
 */
#include "skin/sSkinCommands.h"

#include "framework/Forms.h"

namespace {
template <class T>
T* Pointer(const TMessage& m) {
  // Reinterprets the pointer carried by the message without checking it; in this file it is used
  // only inside the switch, which runs after the trust test in DispatchSkinCommand.
  return reinterpret_cast<T*>(TrustedSkinPointer(m));
}
}  // namespace

bool TSkinCommandTarget::DispatchSkinCommand(TMessage& m) {
  // Any other message returns false untouched, so the caller's normal message handling goes on.
  if (m.Msg != SM_SKINCMD) return false;
  const int code = SkinCommandCode(m);
  const bool trusted = IsTrustedSkinCommand(m);
  // Answer stores 0 and returns true, so an untrusted sender sees a handled command with result 0
  // and the receiver's default handling is skipped too.
  if ((SkinCommandCarriesPointer(code) || SkinCommandAnswersAddress(code)) && !trusted) return Answer(m, 0);
  // A nil address makes the lambda return false, so the command is passed on rather than answered
  // with 0.
  auto address = [&m](const void* p) { return p && Answer(m, LRESULT(p)); };
  switch (code) {
    case SKC_SKINLOADED:          return OnSkinLoaded(m);
    case SKC_SKINREMOVED:         return OnSkinRemoved(m);
    case SKC_REFRESH:             return OnRefresh(m);
    case SKC_GETPROVIDER:         return address(SkinProvider());
    case SKC_PARENTREADY:         return OnParentReady(m);
    case SKC_ISSKINNED:           return OnIsSkinned(m);
    case SKC_SETUPDATING:         return OnSetUpdating(m);
    case SKC_SETURGENT:           return OnSetUrgent(m);
    case SKC_ISUPDATING:          return OnIsUpdating(m);
    case SKC_ISHALFVISIBLE:       return OnIsHalfVisible(m);
    case SKC_SECTIONCHANGED:      return OnSectionChanged(m);
    case SKC_SETSECTION:          return OnSetSection(m, Pointer<const TacSectionInfo>(m));
    case SKC_STOPANIMATION:       return OnStopAnimation(m);
    case SKC_BGCHANGED:           return OnBGChanged(m);
    case SKC_ISPOSITIONDEPENDENT: return OnIsPositionDependent(m);
    case SKC_MOVED:               return OnMoved(m);
    case SKC_GETCOLOR:            return OnGetColor(m);
    case SKC_SETHALFVISIBLE:      return OnSetHalfVisible(m);
    case SKC_PREPARECACHE:        return OnPrepareCache(m);
    case SKC_FADEFRAME:           return OnFadeFrame(m, Pointer<TBitmap>(m));
    case SKC_GETSKININDEX:        return OnGetSkinIndex(m, Pointer<int32_t>(m));
    case SKC_GETMANAGER:          return address(SkinManagerAddress());
    case SKC_MOUSELEAVE:          return OnMouseLeave(m);
    case SKC_CLEARCACHE:          return OnClearCache(m);
    case SKC_GETBACKGROUND:       return OnGetBackground(m, Pointer<TBGRequest>(m));
    case SKC_SKINSTATE:           return OnSkinState(m);
    case SKC_GETSKINLINK:         return address(SkinLink());
    // The device context comes straight from LParam, unlike the pointer commands that go through
    // Pointer.
    case SKC_SETPRINTDC:          return OnSetPrintDC(m, reinterpret_cast<HDC>(m.LParam));
    // Answered even when Application is null, because it bypasses the address lambda.
    case SKC_GETAPPLICATION:      return Answer(m, LRESULT(Application));
    case SKC_GETOFFSET:           return OnGetOffset(m);
    case SKC_TITLECHANGED:        return OnTitleChanged(m);
    case SKC_CONTROLADDED:        return OnControlAdded(m, Pointer<TWinControl>(m));
    // Unknown codes are left to the receiver's default handling.
    default:                      return false;
  }
}
