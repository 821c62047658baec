// The skin link of a control (its SkinData): section name and indexes, hot
// and focus state, the paint cache and when it is stale, the answers to the
// skin commands and window messages every skinned control shares, and the
// background requests between a control and its parents.
//
// How a control drives its link:
//   constructor:  SkinData = MakeControlLink<TCommands>(this, *this); SkinData->SetCOC(kind);
//                 TCommands derives from TsLinkCommands and overrides only what the
//                 control answers differently; from then on it sees the control's
//                 window messages before the control's WndProc does, until the link goes;
//   Loaded / first showing: SkinData->Loaded();
//   WndProc:      if (SM_SKINCMD) { if (link->Commands()->DispatchSkinCommand(m)) return; ...own codes... }
//                 then its own handling;
//   change:       link->MarkStale(TStaleReason::...) and invalidate;
//   paint:        if (link->CheckUpdating(false)) return;
//                 if (link->IsStale() && !link->UrgentPainting()) { rebuild link->Cache() with
//                   PaintSectionFromParent(link, parent, link->IsHot(), ...) and the content;
//                   link->MarkFresh(); }
//                 CopyCacheToDC(...); PaintGraphicChildren(...) for windowed owners.
// The cache reaches the screen only through CopyCacheToDC / CopyCacheToWindowDC.
#pragma once
#include "framework/Controls.h"
#include "framework/Graphics.h"
#include "paint/acBitmapBridge.h"
#include "paint/acControlKinds.h"
#include "paint/acPixelView.h"
#include "skin/sSkinCommands.h"
#include "skin/sSkinManager.h"

#include <cstdint>
#include <memory>

#include <windows.h>

// CtrlSkinState flags.
constexpr uint16_t cssFast = 0x0001;
constexpr uint16_t cssUncomputed = 0x0002;
constexpr uint16_t cssPrinting = 0x0200;
constexpr uint16_t cssLocked = 0x0800;


// The record of a background request (skin command 34, LParam = its address).
struct TBGRequest {
  TBitmap* Bmp = nullptr;  // answer: bitmap holding the background
  TColor Color = 0;        // answer: background colour
  TPoint Offset;           // in: the asker's origin in the answering window; answer: that point in Bmp
  TRect R;                 // in: what to draw with DrawNow
  TRect Borders;           // answer: the answering window's border band widths
  uint8_t Kind = 0;        // answer: 0 none, 1 colour only, 2 bitmap, 3 not ready
  bool DrawNow = false;    // in: draw into TargetDC
  HDC TargetDC = nullptr;
};
// The record of skin command 15 (and 26, whose answer is its first field).
struct TacSectionInfo {
  int32_t SkinIndex = -1;
  String Name;
  bool RepaintNeeded = false;
};

constexpr uint8_t bgNone = 0, bgColor = 1, bgBitmap = 2, bgNotReady = 3;

// Why a link's cache went stale. Kept (the last one) for diagnostics only:
// every reason asks for the same rebuild.
enum class TStaleReason : uint8_t {
  Created,  // never built
  Size,     // the owner was resized or its cache size no longer fits
  State,    // hot, pressed, down, active or enabled state changed
  Skin,     // skin loaded, refreshed, section or colours changed
  Content,  // the owner's own picture (glyph, caption, value) changed
  Parent,   // the background under the owner moved or changed
  Text,     // caption text or font changed
  Focus,    // focus came or went
  Fade,     // a fade needs the next picture
  Visible,  // shown or hidden
  Updating, // painting resumed after waiting
  Cleared,  // the cache was dropped
};

class TsLinkCommands;

class TsCommonData : public TPersistent {
public:
  TsCommonData(TObject* owner, bool createCacheBmp);
  ~TsCommonData() override;
  TsCommonData(const TsCommonData&) = delete;
  TsCommonData& operator=(const TsCommonData&) = delete;

  // ---- properties
  const String& SkinSection() const { return FSkinSection; }
  void SetSkinSection(const String& value);
  // The chosen manager, else the default one (may be nil).
  TsSkinManager* SkinManager() const;
  void SetSkinManager(TsSkinManager* value);
  bool ManagerStored() const { return FSkinManager != nullptr; }
  bool CustomColor() const { return FCustomColor; }
  void SetCustomColor(bool value);
  bool CustomFont() const { return FCustomFont; }
  void SetCustomFont(bool value);
  int HUEOffset() const { return FHUEOffset; }
  void SetHUEOffset(int value);
  int Saturation() const { return FSaturation; }
  void SetSaturation(int value);

  // ---- the scale it paints at
  // The dots per inch the owner is painted for: set by SetDpi (an adopted
  // foreign window's, as the system tells it), else the owner control's or
  // the provider's form's CurrentPPI, else 96.
  int Dpi() const;
  // 0 (or less): follow the owner again. Any other value is kept within
  // 96 .. MaxSkinDpi: it may come from another program's message.
  void SetDpi(int dpi);
  // The skin to paint with: the manager's model at Dpi() (the manager itself
  // at 96); nil without a manager. Same indexes as the manager's.
  const TacSkinModel* Model() const;

  // ---- the owner
  // The owner when it is a control, else nil (a provider's link).
  TControl* OwnerControl() const { return FOwnerControl; }
  // An adapter's link follows the window it adopts; a link with reactions
  // in its owner's chain keeps its owner.
  void SetOwnerControl(TControl* control);
  // The owner's kind code (TControlKind), set by the owner's constructor.
  int COC() const { return FCOC; }
  void SetCOC(int kind) { FCOC = kind; }

  // ---- the reactions
  // The reactions to skin commands and window messages: TsLinkCommands or
  // the owner's own class derived from it. The first ones set join the
  // owner control's window-procedure chain, under every link attached
  // later and above its WndProc; they see each window message first and
  // leave the chain with the link. Skin commands pass by: the owner's
  // WndProc dispatches them to Commands(), so that a derived control can
  // still watch or refuse one first. A derived control sets its own class
  // over its base's; the place in the chain stays.
  void SetCommands(std::unique_ptr<TsLinkCommands> commands);
  TsLinkCommands* Commands() const { return FCommands.get(); }

  // ---- operations
  void Loaded();
  void UpdateIndexes();
  bool Skinned(bool checkSkinActive = false) const;
  void Invalidate(bool updateNow = false);
  void BeginUpdate();
  void EndUpdate(bool repaint = false);
  bool RepaintIfMoved();
  void EnsureCacheBitmap();
  // State index for the painting routines: 0 normal, 1 hot.
  int IsHot() const;
  bool NeedsCache() const;
  bool CheckUpdating(bool reset);
  void SyncControlColors(bool repaint);
  void UpdateBGType();
  int ComputeFastState();
  void UpdateCtrlSkinState(bool broadcast);
  TColor GetControlColor(int state, HWND handle = nullptr) const;
  int MaxBorderWidth() const;
  void GetParentCacheInfo(TCacheInfo& ci);
  void AssignDefaultSection();
  // Answers a background request from this link (skin command 34).
  void FillBGRequest(TBGRequest& req, int state, HWND handle = nullptr);
  // The section record (nil when not skinned) and its Props index for a state.
  const TsGeneralData* Section() const;
  int PropsOf(int state) const;
  TPixelView CacheView() const { return FCacheBmp ? PixelView(*FCacheBmp) : TPixelView(); }

  // ---- what the link resolved from its section (UpdateIndexes)
  int SkinIndex() const { return FSkinIndex; }
  int BorderIndex() const { return FBorderIndex; }
  // Another border mask until the next UpdateIndexes (a test's keyed mask).
  void SetBorderIndex(int index) { FBorderIndex = index; }
  int Texture() const { return FTexture; }
  int HotTexture() const { return FHotTexture; }
  // How the section's background is composed (UpdateBGType).
  uint16_t BGType() const { return FBGType; }

  // ---- the owner's state as the link keeps it
  bool Focused() const { return FFocused; }
  bool MouseAbove() const { return FMouseAbove; }
  // The owner's own view of the pointer (a pressed button under capture).
  void SetMouseAbove(bool value) { FMouseAbove = value; }
  // The glow shown for the owner (-1: none); the glow code keeps it.
  int GlowID() const { return FGlowID; }
  void SetGlowID(int id) { FGlowID = id; }
  // cssFast, cssUncomputed, cssPrinting, cssLocked.
  uint16_t CtrlSkinState() const { return FCtrlSkinState; }
  // Set and cleared by skin command 9: paint from the cache as it is.
  bool UrgentPainting() const { return FUrgentPainting; }
  // The owner was last painted only partly (skin commands 11 and 22).
  bool HalfVisible() const { return FHalfVisible; }
  // The target DC while the owner is printed (skin command 38), else nil.
  HDC PrintDC() const { return FPrintDC; }

  // ---- the cache state: the paint code rebuilds the cache while it is stale
  void MarkStale(TStaleReason reason) {
    BGChanged = true;
    FStaleReason = reason;
  }
  bool IsStale() const { return BGChanged; }
  // The cache was rebuilt.
  void MarkFresh() { BGChanged = false; }
  TStaleReason StaleReason() const { return FStaleReason; }
  // Frees the cache's pixels (the bitmap object stays, 0 x 0) and marks it stale.
  void DropCache();
  // Painting waits: the background under the owner cannot be built yet.
  void SetUpdating(bool value) { FUpdating = value; }
  bool Updating() const { return FUpdating; }
  // The cache bitmap, or nil for a link created without one.
  TBitmap* Cache() const { return FCacheBmp.get(); }

private:
  friend class TsLinkCommands;
  TWinControl* OwnerWin() const { return dynamic_cast<TWinControl*>(FOwnerControl); }
  // The form of a provider owner (the component that owns the provider); nil for controls.
  TCustomForm* ProviderForm() const;
  bool OwnerGone() const;
  bool OwnerReadyForPainting() const;
  void SendToOwner(int code, LPARAM lParam = 0);
  void SetOwnerColors(int props);
  // The reactions' place in the owner's chain: a window message there.
  void ChainedMessage(TMessage& m);

  String FSkinSection;
  bool FCustomFont = false;
  bool FCustomColor = false;
  int FUpdateCount = 0;
  int FHUEOffset = 0;
  int FSaturation = 0;
  int FGlowID = -1;
  int FDpi = 0;
  TsSkinManager* FSkinManager = nullptr;
  int FBorderIndex = -1;
  int FSkinIndex = -1;
  int FTexture = -1;
  int FHotTexture = -1;
  bool FUrgentPainting = false;
  bool FHalfVisible = true;
  TControl* FOwnerControl = nullptr;
  TObject* FOwnerObject = nullptr;
  int FCOC = 0;
  bool FFocused = false;
  bool FMouseAbove = false;
  uint16_t FCtrlSkinState = cssUncomputed;
  uint16_t FBGType = 0;
  HDC FPrintDC = nullptr;
  // The cache and its state: only through the verbs above.
  std::unique_ptr<TBitmap> FCacheBmp;
  bool BGChanged = true;
  bool FUpdating = false;
  TStaleReason FStaleReason = TStaleReason::Created;
  std::unique_ptr<TsLinkCommands> FCommands;
  int FChainId = 0;  // the reactions' link in the owner's chain, 0: none
};

// A link that publishes per-control colour shifts.
class TsCtrlSkinData : public TsCommonData {
public:
  using TsCommonData::TsCommonData;
};

// The link of a control (skin command 37 through our own sender), or nil.
TsCommonData* SkinLinkOf(TControl* control);

// The link's shared reactions to a skin command, for a handler that adds
// to them (true: answered). A nil link answers nothing.
bool HandleSkinCommand(TMessage& message, TsCommonData* link);

// The skin link's reactions: to skin commands (through the one decoder of
// TSkinCommandTarget) and to the window messages of its owner (through
// DispatchWindowMessage, the one switch over them). A control derives its
// own class and overrides the handlers it answers differently; the link
// keeps one object of it (TsCommonData::SetCommands).
class TsLinkCommands : public TSkinCommandTarget {
public:
  explicit TsLinkCommands(TsCommonData* link) : Link(link) {}
  // True: answered (Result set); the owner's own handling is skipped.
  bool DispatchWindowMessage(TMessage& m);

protected:
  // Whether window messages reach the handlers now (a control that leaves
  // them to itself while unskinned or without a window says no).
  virtual bool WantsWindowMessages() { return true; }
  // Window messages; like the skin commands' handlers, true = answered.
  virtual bool OnWindowMoved(TMessage& m);                 // WM_MOVE
  virtual bool OnWindowSized(TMessage& m);                 // WM_SIZE
  virtual bool OnFocusChanged(TMessage& m, bool focused);  // WM_SETFOCUS, WM_KILLFOCUS
  virtual bool OnFontChange(TMessage& m);                  // WM_FONTCHANGE
  virtual bool OnEnabledChanged(TMessage& m);              // CM_ENABLEDCHANGED
  virtual bool OnUpdateUIState(TMessage& m);               // WM_UPDATEUISTATE
  virtual bool OnContextMenu(TMessage& m);                 // WM_CONTEXTMENU
  virtual bool OnParentNotify(TMessage& m);                // WM_PARENTNOTIFY
  virtual bool OnVisibleChanged(TMessage& m);              // CM_VISIBLECHANGED
  // CM_MOUSEENTER, CM_MOUSELEAVE of the owner itself (a child's pass by).
  virtual bool OnHover(TMessage& m, bool entered);
  virtual bool OnShowingChanged(TMessage& m);              // CM_SHOWINGCHANGED
  // CM_DPICHANGED: the cache was painted for the old scale.
  virtual bool OnDpiChanged(TMessage& m);
  // Notes the focus of a focusable owner that shows; false (nothing noted) otherwise.
  bool NoteFocus(bool focused);

  // Skin commands.
  bool OnSkinLoaded(TMessage& m) override;
  bool OnSkinRemoved(TMessage& m) override;
  bool OnRefresh(TMessage& m) override;
  bool OnParentReady(TMessage& m) override;
  bool OnIsSkinned(TMessage& m) override;
  bool OnSetUpdating(TMessage& m) override;
  bool OnSetUrgent(TMessage& m) override;
  bool OnIsUpdating(TMessage& m) override;
  bool OnIsHalfVisible(TMessage& m) override;
  bool OnSectionChanged(TMessage& m) override;
  bool OnSetSection(TMessage& m, const TacSectionInfo* info) override;
  bool OnBGChanged(TMessage& m) override;
  bool OnIsPositionDependent(TMessage& m) override;
  bool OnMoved(TMessage& m) override;
  bool OnGetColor(TMessage& m) override;
  bool OnSetHalfVisible(TMessage& m) override;
  bool OnPrepareCache(TMessage& m) override;
  bool OnGetSkinIndex(TMessage& m, int32_t* index) override;
  bool OnClearCache(TMessage& m) override;
  bool OnGetBackground(TMessage& m, TBGRequest* req) override;
  bool OnSkinState(TMessage& m) override;
  bool OnSetPrintDC(TMessage& m, HDC dc) override;
  TsCommonData* SkinLink() override { return Link; }
  // The command names the link's manager (compared by value only, never used).
  bool OurManager(const TMessage& m) const;

  TsCommonData* const Link;
};

// A control's link (with a cache) and its reactions: T, made of the link
// and args, in the control's window-procedure chain from now on.
template <class T = TsLinkCommands, class... Args>
std::unique_ptr<TsCommonData> MakeControlLink(TControl* owner, Args&... args) {
  auto link = std::make_unique<TsCommonData>(owner, true);
  link->SetCommands(std::make_unique<T>(link.get(), args...));
  return link;
}

// Background requests. The asker's own position is not in Offset: painters
// add it (Pos); every parent that passes a request on adds its own.
bool RequestControlBG(TBGRequest& req, TWinControl* parent, bool drawNow);
bool RequestWindowBG(TBGRequest& req, HWND wnd, bool drawNow);
// The plain colour an answered request stands for: its colour, or for a
// bitmap answer (a form answers from its whole-window cache even where its
// client is one colour) the pixel at the asker's origin.
TColor BGRequestColor(const TBGRequest& req);
void BGRequestToCacheInfo(const TBGRequest& req, TCacheInfo& ci);
void GetWindowCacheInfo(HWND wnd, TCacheInfo& ci);

// The one road from a cache to the screen: srcRect's top-left of the cache to
// dstRect of dc, leaving out graphic and opaque children (moved by offset).
// from: the picture to copy when it is not the link's cache (a fade frame,
// an off-screen composition); link may then be nil and corners are left alone.
void CopyCacheToDC(TControl* control, TsCommonData* link, const TRect& srcRect, const TRect& dstRect, HDC dc,
                   bool updateCorners, int offsetX = 0, int offsetY = 0, TBitmap* from = nullptr);
// The same for a foreign window: its visible child windows are left out, a
// group box child only by its frame (caption height from code 27, the side
// bands as wide as the "GROUPBOX" section's border margins); none are on a
// DC of another window (a child erasing through its parent).
void CopyCacheToWindowDC(HWND wnd, TsCommonData* link, const TRect& srcRect, const TRect& dstRect, HDC dc,
                         bool updateCorners, int offsetX = 0, int offsetY = 0, TBitmap* from = nullptr);
// The fast border of a control in the fast state (its inside is a plain
// colour): the border goes into the link's cache over the parent's
// background, gaps up to borderWidth take the control's colour, and the
// band reaches dc (borderWidth wide, else the mask's own widths) when dc is
// not the cache's. Without a border mask a positive borderWidth is filled on
// dc. clientRect: what is left for the owner to fill.
void PaintBorderFast(HDC dc, const TRect& r, int borderWidth, TsCommonData* link, int state, TRect& clientRect);

// Paints the windowless children of a skinned windowed parent onto dc,
// which shows the parent at offset, each over the background under it.
void PaintGraphicChildren(HDC dc, TWinControl* parent, bool checkState, int reserved, TPoint offset);
