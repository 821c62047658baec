// The skin engine's replaceable calls, all in one place. A lower layer calls
// up through these slots; the Win32 side fills them once at start
// (InstallSkinEngineHooks) and tests replace single slots and put them back.
// Portable: window handles are only named here, never used.
#pragma once
#include "framework/core/Types.h"
#include "skin/sSkinData.h"

#include <cstdint>

struct HWND__;
struct HMENU__;
class TPopupMenu;
struct TPixelView;
class TsSkinManager;
enum class TacAnimType;
enum class TacAnimEvent;

// The skin engine's message boxes (errors, version warnings, "/acver").
using TacMessageBoxFunc = int (*)(const String& text, const String& caption, unsigned flags);
// Plays the skin-change fade of one frozen form (time in ms, mode, the form's blend value).
using TacSkinFadeFunc = void (*)(HWND__* form, int time, TacAnimType mode, uint8_t blend);
// Frees every glow window, at once (true) or when the message loop allows.
using TacFreeGlowsFunc = void (*)(bool destroyWindows);
// Hides the glow of an id.
using TacHideGlowFunc = void (*)(int glowID);
// Whether the mouse is still above a skin link's control (Result of code 37).
using TacMouseAboveQuery = bool (*)(intptr_t skinLink);
// Gives a top-level window its automatic form provider.
using TacAutoSkinFormFunc = void (*)(TsSkinManager* manager, HWND__* wnd);
// Gives a system dialog (class "#32770") its adapter when the rules admit it.
using TacAutoSkinDialogFunc = void (*)(TsSkinManager* manager, HWND__* wnd);
// A window is being destroyed: records of dialogs already gone are freed.
using TacWindowDestroyingFunc = void (*)(HWND__* wnd);
// The manager's skin goes (inactive or destroyed): its system dialogs get their procedures back.
using TacReleaseDialogsFunc = void (*)(TsSkinManager* manager);
// Tells a form's provider that an animation of the form ended.
using TacAfterFormAnimationFunc = void (*)(HWND__* form, TacAnimEvent animType);
// The application's minimise (false) or restore (true) command, animated for
// the main form; true when it was carried out.
using TacAnimateApplicationFunc = bool (*)(bool restore);
// Shows a built system menu and returns the chosen command (0 for none).
using TacTrackSysMenuFunc = unsigned (*)(HMENU__* menu, int x, int y, HWND__* wnd);
// A control's context menu is about to open: the menu engine of the manager skins it.
using TacSkinPopupMenuFunc = void (*)(TsSkinManager* manager, TPopupMenu* menu);
// What the skin change asks of a form's extended border.
enum class TacBorderStep {
  Capture,       // keep a picture of the form's present look, border included
  ShowCaptured,  // show that picture in the border window over the form (frozen)
  Release,       // forget the picture; the border follows the form again
};
// True when the form has an extended border and the step was carried out.
using TacBorderCoverFunc = bool (*)(HWND__* form, TacBorderStep step);
// Plays the skin-change fade of a form through its extended border (the
// captured old look fading out over the new one); false when the form has
// no captured border, so the plain fade plays instead.
using TacBorderFadeFunc = bool (*)(HWND__* form, int time, TacAnimType mode, uint8_t blend);
// The platform's four-triangle gradient fill of the clipped rectangle; whether it painted.
using TacTriangleGradientFunc = bool (*)(const TPixelView& bmp, const TRect& r, const TsGradArray& pieces);

struct TacHooks {
  // Skin data -> user: nil = the stock message box (acDefaultMessageBox).
  TacMessageBoxFunc ShowMessage = nullptr;
  // Manager -> screen: nil = the stock fade (acDefaultSkinFade).
  TacSkinFadeFunc PlaySkinFade = nullptr;
  // Manager -> glow layer: glows are pictures of the old skin. Nil = no glow was ever shown.
  TacFreeGlowsFunc FreeAllGlows = nullptr;
  // Painting layer -> glow layer: a link dropping its glow id must not leave the window behind.
  TacHideGlowFunc HideGlow = nullptr;
  // Manager -> painting layer: asked on a lost hover. Nil = never above.
  TacMouseAboveQuery SkinLinkMouseAbove = nullptr;
  // Manager's activation hook -> frames layer. Nil = forms stay unskinned.
  TacAutoSkinFormFunc AutoSkinForm = nullptr;
  // Manager's creation and activation hook -> frames layer. Nil = system dialogs stay unskinned.
  TacAutoSkinDialogFunc AutoSkinDialog = nullptr;
  // Manager's hook -> frames layer. Nil = nobody is told.
  TacWindowDestroyingFunc WindowDestroying = nullptr;
  // Manager's hook removal -> frames layer. Nil = no dialog was ever skinned.
  TacReleaseDialogsFunc ReleaseDialogs = nullptr;
  // Manager -> frames layer, after the skin-change fade. Nil = nobody is told.
  TacAfterFormAnimationFunc AfterFormAnimation = nullptr;
  // Manager's application hook -> frames layer. Nil = the system minimises and restores alone.
  TacAnimateApplicationFunc AnimateApplication = nullptr;
  // System menu -> screen: nil = the stock tracking (DefaultTrackSysMenu).
  TacTrackSysMenuFunc TrackSysMenu = nullptr;
  // Painting layer -> menu engine. Nil = context menus keep the system's look.
  TacSkinPopupMenuFunc SkinPopupMenu = nullptr;
  // Manager's skin change -> frames layer. Nil = no form has an extended border.
  TacBorderCoverFunc BorderCover = nullptr;
  TacBorderFadeFunc BorderSkinFade = nullptr;
  // Portable gradients -> platform: nil = mode 2 paints nothing.
  TacTriangleGradientFunc TriangleGradient = nullptr;
};

// The slots in use by the whole process.
extern TacHooks acHooks;
