// The skin link of a control (its SkinData): section name and indexes, hot
// and focus state, the paint cache and when it is stale, the answers to the
// skin commands and window messages every skinned control shares, and the
// background requests between a control and its parents.
//
// How a control drives its link:
//   constructor:  SkinData = std::make_unique<TsCommonData>(this, true); SkinData->COC = kind;
//   Loaded / first showing: SkinData->Loaded();
//   WndProc:      if (SM_SKINCMD) { if (HandleSkinCommand(m, link)) return; ...own codes... }
//                 else if (HandleWindowMessage(m, link)) return; then its own handling;
//   change:       link->MarkStale(TStaleReason::...) and invalidate;
//   paint:        if (link->CheckUpdating(false)) return;
//                 if (link->IsStale() && !link->UrgentPainting) { rebuild link->Cache() with
//                   PaintSectionFromParent(link, parent, link->IsHot(), ...) and the content;
//                   link->MarkFresh(); }
//                 CopyCacheToDC(...); PaintGraphicChildren(...) for windowed owners.
// The cache reaches the screen only through CopyCacheToDC / CopyCacheToWindowDC.
#pragma once
#include "framework/Controls.h"
#include "framework/Graphics.h"
#include "paint/acControlKinds.h"
#include "paint/acPixelView.h"
#include "skin/sSkinCommands.h"
#include "skin/sSkinManager.h"

#include <cstdint>
#include <memory>

#include <windows.h>

// A view of a 32-bit bitmap's pixels (empty for other formats or an empty
// bitmap). Valid until the bitmap is resized or freed.
TPixelView PixelView(TBitmap& bmp);
// A 32-bit bitmap of w x h (negative sizes become 0).
std::unique_ptr<TBitmap> CreateCacheBitmap(int w = 0, int h = 0);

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
  void SetHUEOffset(int value);
  void SetSaturation(int value);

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

  // ---- fields (read and set by the owner's paint code)
  bool FCustomFont = false;
  bool FCustomColor = false;
  int FUpdateCount = 0;
  int FHUEOffset = 0;
  int FSaturation = 0;
  int GlowID = -1;
  int BorderIndex = -1;
  int SkinIndex = -1;
  int Texture = -1;
  int HotTexture = -1;
  void* GraphControl = nullptr;
  bool UrgentPainting = false;
  bool HalfVisible = true;
  TControl* FOwnerControl = nullptr;
  TObject* FOwnerObject = nullptr;
  HRGN FRegion = nullptr;
  int COC = 0;
  bool FFocused = false;
  bool FMouseAbove = false;
  uint16_t CtrlSkinState = cssUncomputed;
  uint16_t BGType = 0;
  HDC PrintDC = nullptr;
  TRect InvalidRectH, InvalidRectV;

private:
  friend class TsLinkCommands;
  TWinControl* OwnerWin() const { return dynamic_cast<TWinControl*>(FOwnerControl); }
  // The form of a provider owner (the component that owns the provider); nil for controls.
  TCustomForm* ProviderForm() const;
  bool OwnerGone() const;
  bool OwnerReadyForPainting() const;
  void SendToOwner(int code, LPARAM lParam = 0);
  void SetOwnerColors(int props);
  String FSkinSection;
  TsSkinManager* FSkinManager = nullptr;
  // The cache and its state: only through the verbs above.
  std::unique_ptr<TBitmap> FCacheBmp;
  bool BGChanged = true;
  bool FUpdating = false;
  TStaleReason FStaleReason = TStaleReason::Created;
};

// A link that publishes per-control colour shifts.
class TsCtrlSkinData : public TsCommonData {
public:
  using TsCommonData::TsCommonData;
  int HUEOffset() const { return FHUEOffset; }
  int Saturation() const { return FSaturation; }
};

// The link of a control (skin command 37 through our own sender), or nil.
TsCommonData* SkinLinkOf(TControl* control);

// The shared reactions. True: answered, Result set, the owner skips its own
// handling. A nil link answers nothing.
bool HandleWindowMessage(TMessage& message, TsCommonData* link);
bool HandleSkinCommand(TMessage& message, TsCommonData* link);

// The skin link's reactions to skin commands; a control derives its own
// target from this one and overrides the commands it answers differently.
class TsLinkCommands : public TSkinCommandTarget {
public:
  explicit TsLinkCommands(TsCommonData* link) : Link(link) {}

protected:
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
