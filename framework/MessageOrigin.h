// Where a message may have come from.
#pragma once
#include "framework/Messages.h"

// The framework's private notifications travel by direct dispatch only: one
// that arrives through a window procedure was sent by some other program (or
// thread) with parameters nobody may trust, and is left to the window's
// class default.
inline bool IsFrameworkNotification(UINT msg) {
  return (msg >= CM_BASE && msg <= CM_LAST) || (msg >= CN_BASE && msg < CN_BASE + 0x400);
}
