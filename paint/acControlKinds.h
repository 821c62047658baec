#pragma once
// Owner kinds of a skin link (its COC). One list gives the named kinds, the
// section a kind takes when none is set and the kind sets that steer hot
// state, glow and caching. Portable.

#include "framework/core/SysUtils.h"

// Kind classes.
constexpr unsigned kcEdit = 1;        // Color and Font.Color follow the skin, with focus and hot state
constexpr unsigned kcContainer = 2;   // never hot by the mouse
constexpr unsigned kcPanel = 4;       // no glow on mouse enter, no cache while not hot in the fast state
constexpr unsigned kcParentFont = 8;  // its caption takes the font of the section it sits on

// K(name, code, default section, classes) names a kind our controls use;
// R(first, last, default section, classes) is a run of codes no control here
// sets. Rows in ascending code order; nullptr: the owner's class name.
#define QN_CONTROL_KINDS(K, R)                                        \
  R(2, 2, "EDIT", kcEdit)                                             \
  K(Edit, 3, "EDIT", kcEdit)                                          \
  R(4, 8, "EDIT", kcEdit)                                             \
  R(9, 9, nullptr, kcEdit)                                            \
  K(AdaptedListView, 10, "EDIT", kcEdit)                              \
  R(11, 18, "COMBOBOX", kcEdit)                                       \
  R(19, 19, "BAR", kcContainer)                                       \
  R(20, 20, "BARTITLE", 0)                                            \
  R(32, 33, "CHECKBOX", kcParentFont)                                 \
  K(CurrencyEdit, 41, "EDIT", kcEdit)                                 \
  R(50, 50, "CHECKBOX", 0)                                            \
  K(Panel, 51, "PANEL", kcContainer | kcPanel)                        \
  R(52, 52, "PANEL_LOW", kcContainer | kcPanel)                       \
  R(53, 53, "TOOLBAR", kcContainer)                                   \
  R(54, 54, "TOOLBAR", kcContainer | kcPanel)                         \
  R(55, 55, nullptr, kcContainer)                                     \
  K(DragBar, 56, "DRAGBAR", kcContainer | kcPanel)                    \
  R(57, 57, "TABSHEET", kcContainer | kcPanel)                        \
  R(58, 58, "PANEL_LOW", kcContainer | kcPanel)                       \
  R(59, 59, "PANEL", kcContainer | kcPanel)                           \
  R(60, 60, "TOOLBAR", kcContainer | kcPanel)                         \
  R(61, 67, nullptr, kcContainer)                                     \
  R(68, 68, "PANEL", kcContainer | kcPanel)                           \
  R(69, 72, nullptr, kcContainer)                                     \
  R(73, 73, "PANEL", kcContainer | kcPanel)                           \
  R(74, 74, "GROUPBOX", kcContainer | kcPanel | kcParentFont)         \
  R(75, 75, "SPLITTER", 0)                                            \
  R(76, 76, "EDIT", kcEdit)                                           \
  R(77, 77, nullptr, kcEdit)                                          \
  R(78, 78, "EDIT", kcEdit)                                           \
  R(79, 80, nullptr, kcEdit)                                          \
  R(81, 82, "COMBOBOX", kcEdit)                                       \
  R(83, 84, "EDIT", kcEdit)                                           \
  R(85, 85, "EDIT", 0)                                                \
  K(SpeedButton, 92, "SPEEDBUTTON", 0)                                \
  R(93, 93, "BUTTON", 0)                                              \
  K(BitBtn, 94, "BUTTON", 0)                                          \
  R(95, 95, "SPEEDBUTTON", 0)                                         \
  R(96, 96, "EDIT", kcEdit)                                           \
  R(98, 98, "TOOLBUTTON", 0)                                          \
  R(110, 110, nullptr, kcContainer | kcPanel)                         \
  R(131, 131, "EDIT", kcEdit)                                         \
  R(132, 137, nullptr, kcEdit)                                        \
  K(ComboEdit, 138, nullptr, kcEdit)                                  \
  R(139, 139, nullptr, kcEdit)                                        \
  R(140, 140, "EDIT", kcEdit)                                         \
  R(141, 141, "PAGECONTROL", kcContainer | kcPanel)                   \
  R(142, 142, nullptr, kcContainer)                                   \
  R(143, 143, "PAGECONTROL", kcContainer | kcPanel)                   \
  R(144, 150, nullptr, kcContainer)                                   \
  R(151, 151, "STATUSBAR", kcContainer | kcPanel)                     \
  R(152, 152, "CHECKBOX", kcContainer)                                \
  R(153, 160, nullptr, kcContainer)                                   \
  R(161, 161, "GAUGE", kcContainer | kcPanel)                         \
  R(165, 165, "TRACKBAR", 0)                                          \
  K(SkinProvider, 224, nullptr, 0)                                    \
  K(FrameAdapter, 226, "GROUPBOX", kcPanel)                           \
  K(AdaptedControl, 230, "EDIT", 0)                                   \
  K(AdaptedEdit, 231, nullptr, kcEdit)

enum class TControlKind : int {
#define QN_KIND_NAME(name, code, section, classes) name = code,
#define QN_KIND_SKIP(first, last, section, classes)
  QN_CONTROL_KINDS(QN_KIND_NAME, QN_KIND_SKIP)
#undef QN_KIND_NAME
#undef QN_KIND_SKIP
};

struct TKindInfo {
  int First;
  int Last;
  const char* Section;  // nullptr: the owner's class name
  unsigned Classes;
};

// The row holding code, or nullptr for a code in no row.
const TKindInfo* KindInfo(int code);
bool KindHas(int code, unsigned classes);

// Kind sets of owners (COC).
inline bool IsEditKind(int coc) { return KindHas(coc, kcEdit); }
inline bool IsContainerKind(int coc) { return KindHas(coc, kcContainer); }
inline bool IsPanelKind(int coc) { return KindHas(coc, kcPanel); }
// The section a kind takes when none is set; className for unknown kinds.
String DefaultSectionOf(int coc, const String& className);
