// Skin commands decoded in one place. A receiver derives from
// TSkinCommandTarget and overrides the handlers of the commands it answers;
// DispatchSkinCommand is the only switch over the command codes.
#pragma once
#include "skin/sMessages.h"

#include <cstdint>

class TsCommonData;
class TWinControl;
class TBitmap;
struct TBGRequest;
struct TacSectionInfo;

class TSkinCommandTarget {
public:
  virtual ~TSkinCommandTarget() = default;
  // True: answered (Result set), the receiver skips its default handling.
  // Pointer-carrying commands and address answers are honoured only for our
  // own senders (IsTrustedSkinCommand); from anyone else they answer 0 here,
  // before any handler runs.
  bool DispatchSkinCommand(TMessage& m);

protected:
  // Every handler returns true when it answered; the defaults answer nothing.
  virtual bool OnSkinLoaded(TMessage&) { return false; }
  virtual bool OnSkinRemoved(TMessage&) { return false; }
  virtual bool OnRefresh(TMessage&) { return false; }
  virtual bool OnParentReady(TMessage&) { return false; }
  virtual bool OnIsSkinned(TMessage&) { return false; }
  virtual bool OnSetUpdating(TMessage&) { return false; }
  virtual bool OnSetUrgent(TMessage&) { return false; }
  virtual bool OnIsUpdating(TMessage&) { return false; }
  virtual bool OnIsHalfVisible(TMessage&) { return false; }
  virtual bool OnSectionChanged(TMessage&) { return false; }
  virtual bool OnSetSection(TMessage&, const TacSectionInfo*) { return false; }
  virtual bool OnStopAnimation(TMessage&) { return false; }
  virtual bool OnBGChanged(TMessage&) { return false; }
  virtual bool OnIsPositionDependent(TMessage&) { return false; }
  virtual bool OnMoved(TMessage&) { return false; }
  virtual bool OnGetColor(TMessage&) { return false; }
  virtual bool OnSetHalfVisible(TMessage&) { return false; }
  virtual bool OnPrepareCache(TMessage&) { return false; }
  virtual bool OnFadeFrame(TMessage&, TBitmap*) { return false; }
  virtual bool OnGetSkinIndex(TMessage&, int32_t*) { return false; }
  virtual bool OnMouseLeave(TMessage&) { return false; }
  virtual bool OnClearCache(TMessage&) { return false; }
  virtual bool OnGetBackground(TMessage&, TBGRequest*) { return false; }
  virtual bool OnSkinState(TMessage&) { return false; }
  virtual bool OnSetPrintDC(TMessage&, HDC) { return false; }
  virtual bool OnGetOffset(TMessage&) { return false; }
  virtual bool OnTitleChanged(TMessage&) { return false; }
  // control: the windowed control that was told of a new child, or nil.
  virtual bool OnControlAdded(TMessage&, TWinControl*) { return false; }
  // Addresses handed to our own senders; nil passes the command on.
  virtual void* SkinProvider() { return nullptr; }
  virtual void* SkinManagerAddress() { return nullptr; }
  virtual TsCommonData* SkinLink() { return nullptr; }

  static bool Answer(TMessage& m, LRESULT result) {
    m.Result = result;
    return true;
  }
};
