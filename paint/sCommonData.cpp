/*
 * Links a control, or a non-visual component serving its owner form, to a skin manager:
 * TsCommonData resolves a section name into indexes in the manager's model for the current DPI and
 * tracks hover, focus, update and cache state. SetCommands chains a procedure into the owner's
 * window procedure so TsLinkCommands reacts to window messages, and HandleSkinCommand sends skin
 * commands through the same class. Background requests (TBGRequest) climb parent chains: each link
 * answers with a colour, its cache bitmap or "not ready", and otherwise the parent paints itself
 * into the requester's DC. The copy routines then blit caches to a DC with self-drawing children
 * clipped out, and PaintGraphicChildren composes windowless children off screen.
 */
#include "paint/sCommonData.h"

#include "framework/Forms.h"
#include "framework/StdCtrls.h"

#include <cstring>
#include "framework/WinUtils.h"
#include "paint/sGraphUtils.h"
#include "paint/sMaskDraw.h"
#include "paint/sSkinPaintWin.h"
#include "skin/acImageScale.h"
#include "skin/acSkinColors.h"

#include <algorithm>
#include <utility>

namespace {

bool BeingDestroyed(const TControl* c) { return c->IsDestroying() || c->ControlState.Contains(csDestroyingHandle); }
bool Designing(const TComponent* c) { return (c->ComponentState() & csDesigning) != 0; }
bool Windowed(const TControl* c) { return dynamic_cast<const TWinControl*>(c) != nullptr; }

// The colour a parent gives its children: its answer to 21 when it is skinned, else its Color.
TColor ParentColorOf(TWinControl* parent) {
  // With no parent the answer is clFuchsia; the other paths convert the colour to RGB.
  if (!parent) return clFuchsia;
  if (SendSkinCommand(parent, SKC_ISSKINNED) == 1) return TColor(SendSkinCommand(parent, SKC_GETCOLOR));
  return ColorToRGB(parent->Color());
}

// Sends a command to every child: windowed ones with a window by message, the others directly.
void SendToChildren(TWinControl* parent, int code, int arg = 0, LPARAM lParam = 0) {
  if (!parent) return;
  TMessage m = MakeSkinCommand(code, arg, lParam);
  BroadcastToControls(parent, m);
}

}  // namespace

// ---- TsCommonData

namespace {
// std::exchange sets the id to -1 before HideGlow runs, so a second or nested call finds -1 and
// does nothing; a negative id means no glow is shown.
void DropGlow(int& glowID) {
  const int id = std::exchange(glowID, -1);
  if (id >= 0 && acHooks.HideGlow) acHooks.HideGlow(id);
}
}  // namespace

// A null FOwnerControl, given when the owner is not a TControl, selects the provider path
// (ProviderForm) in most methods below; without createCacheBmp the cache bitmap is made later by
// EnsureCacheBitmap.
TsCommonData::TsCommonData(TObject* owner, bool createCacheBmp)
    : FOwnerControl(dynamic_cast<TControl*>(owner)), FOwnerObject(owner) {
  if (createCacheBmp) FCacheBmp = CreateCacheBitmap();
}

TsCommonData::~TsCommonData() {
  // The chained procedure captures this, so it is detached before the fields are cleared;
  // otherwise the owner's next message would reach a destroyed link.
  if (FChainId && FOwnerControl) FOwnerControl->DetachWindowProc(FChainId);
  FChainId = 0;
  FSkinIndex = FBorderIndex = FTexture = FHotTexture = -1;
  FOwnerControl = nullptr;
  FOwnerObject = nullptr;
  FSkinManager = nullptr;
  DropGlow(FGlowID);
}

void TsCommonData::SetCommands(std::unique_ptr<TsLinkCommands> commands) {
  FCommands = std::move(commands);
  // The hook is added at most once (a nonzero FChainId means it is attached) and only with an
  // owner control and commands; ChainedMessage reads FCommands on each message, so commands
  // replaced later are still used by the existing hook.
  if (FChainId || !FOwnerControl || !FCommands) return;
  FChainId = FOwnerControl->AttachWindowProc([this](TMessage& m) { ChainedMessage(m); });
}

void TsCommonData::ChainedMessage(TMessage& m) {
  // Copied first: an answer may free the owner and its link.
  TControl* owner = FOwnerControl;
  const int id = FChainId;
  // Skin commands skip DispatchWindowMessage; any other message that a handler reports as handled
  // goes no further, and the rest pass on to the previous procedure in the chain, found through
  // the copied owner and id.
  if (m.Msg != SM_SKINCMD && FCommands && FCommands->DispatchWindowMessage(m)) return;
  owner->CallPreviousWindowProc(id, m);
}

void TsCommonData::SetOwnerControl(TControl* control) {
  // The hook is registered on the current owner's chain and the destructor detaches it through
  // FOwnerControl, so the owner cannot change while attached.
  if (FChainId) throw EInvalidArgument("A skin link in its owner's window-procedure chain keeps its owner");
  FOwnerControl = control;
}

TCustomForm* TsCommonData::ProviderForm() const {
  // Only the controlless case has a provider form: the owner object must be a TComponent whose
  // Owner is a TCustomForm, otherwise nullptr.
  if (FOwnerControl || !FOwnerObject) return nullptr;
  const auto* provider = dynamic_cast<const TComponent*>(FOwnerObject);
  return provider ? dynamic_cast<TCustomForm*>(provider->Owner()) : nullptr;
}

bool TsCommonData::OwnerGone() const {
  // With a control, gone means it is destroying or its handle is being destroyed; without one,
  // only a null owner object counts.
  return FOwnerControl ? BeingDestroyed(FOwnerControl) : (FOwnerObject == nullptr);
}

bool TsCommonData::OwnerReadyForPainting() const {
  TControl* c = FOwnerControl;
  // Painting waits for a parent and for loading, creating and state reading to end; a windowed
  // owner also needs its handle, while a windowless one passes once these tests hold.
  if (!c || !c->Parent() || OwnerGone() || c->IsLoading()) return false;
  if (c->ControlState.Contains(csCreating) || c->ControlState.Contains(csReadingState)) return false;
  auto* w = OwnerWin();
  return !w || w->HandleAllocated();
}

void TsCommonData::SendToOwner(int code, LPARAM lParam) {
  // Goes to the control if there is one, else to the provider form's handle when it exists and the
  // form is not being destroyed; in any other case the command is dropped.
  if (FOwnerControl)
    SendSkinCommand(FOwnerControl, code, 0, lParam);
  else if (TCustomForm* form = ProviderForm(); form && form->HandleAllocated() && !form->IsDestroying())
    SendSkinCommand(form->Handle(), code, 0, lParam);
}

// A null FSkinManager stands for DefaultManager, so the link follows whichever manager that is at
// the time.
TsSkinManager* TsCommonData::SkinManager() const { return FSkinManager ? FSkinManager : DefaultManager; }

// Zero or less clears the override so Dpi() falls back to the owner; other values are clamped, so
// a value below BaseDpi becomes BaseDpi.
void TsCommonData::SetDpi(int dpi) { FDpi = dpi <= 0 ? 0 : std::clamp(dpi, BaseDpi, MaxSkinDpi); }

// Lookup order: the override, the owner control's PPI, the provider form's PPI, then BaseDpi.
int TsCommonData::Dpi() const {
  if (FDpi > 0) return FDpi;
  if (FOwnerControl) return FOwnerControl->CurrentPPI();
  if (TCustomForm* form = ProviderForm()) return form->CurrentPPI();
  return BaseDpi;
}

const TacSkinModel* TsCommonData::Model() const {
  const TsSkinManager* sm = SkinManager();
  return sm ? &sm->ForDpi(Dpi()) : nullptr;
}

const TsGeneralData* TsCommonData::Section() const {
  const TacSkinModel* sm = Model();
  // Null when there is no manager or the index is not valid in this DPI's model, so callers must
  // test the result.
  return sm && sm->IsValidSkinIndex(FSkinIndex) ? &sm->gd[size_t(FSkinIndex)] : nullptr;
}

int TsCommonData::PropsOf(int state) const {
  const TsGeneralData* gd = Section();
  return gd ? PropsIndex(state, gd->States) : 0;
}

void TsCommonData::SetSkinManager(TsSkinManager* value) {
  // Storing null for DefaultManager keeps the link following DefaultManager if it changes.
  if (value == DefaultManager) value = nullptr;
  FSkinManager = value;
  // While the owner loads only the pointer is stored; indexes are resolved later through Loaded.
  if (FOwnerControl && FOwnerControl->IsLoading()) return;
  TsSkinManager* sm = SkinManager();
  if (sm && !sm->gd.empty())
    UpdateIndexes();
  else
    FSkinIndex = -1;
  // The owner gets SKC_REFRESH when the skin has sections and this section resolved, else
  // SKC_SKINREMOVED; the manager pointer rides in lParam, which OurManager compares on the
  // receiving side.
  if (FOwnerControl && FOwnerControl->Parent() && !OwnerGone())
    SendToOwner(sm && !sm->gd.empty() && FSkinIndex >= 0 ? SKC_REFRESH : SKC_SKINREMOVED, LPARAM(sm));
}

void TsCommonData::SetSkinSection(const String& value) {
  if (value == FSkinSection) return;
  // An empty name becomes "UNKNOWN" and any name is stored in upper case, so section lookups see
  // one spelling.
  FSkinSection = value.empty() ? String("UNKNOWN") : UpperCase(value);
  TsSkinManager* sm = SkinManager();
  if (sm && !sm->gd.empty())
    UpdateIndexes();
  else
    FSkinIndex = -1;
  if (FOwnerControl) {
    TControl* c = FOwnerControl;
    // The owner is not notified during loading, state reading, teardown, before it has a parent,
    // or between BeginUpdate and EndUpdate; the glow is dropped in every case with a control.
    if (!c->IsLoading() && !c->ControlState.Contains(csReadingState) && !OwnerGone() && c->Parent() && !FUpdating)
      SendToOwner(FSkinIndex >= 0 ? SKC_REFRESH : SKC_SKINREMOVED, LPARAM(sm));
    DropGlow(FGlowID);
  } else {
    // Without an owner control only the stale mark is set; repainting comes from Invalidate.
    MarkStale(TStaleReason::Skin);
  }
}

void TsCommonData::SetCustomColor(bool value) {
  if (value == FCustomColor) return;
  FCustomColor = value;
  // Colours are resynced at once unless the owner is still loading; Loaded resyncs them later.
  if (!FOwnerControl || !FOwnerControl->IsLoading()) SyncControlColors(true);
}

void TsCommonData::SetCustomFont(bool value) {
  if (value == FCustomFont) return;
  FCustomFont = value;
  if (!FOwnerControl || !FOwnerControl->IsLoading()) SyncControlColors(true);
}

void TsCommonData::SetHUEOffset(int value) {
  if (value == FHUEOffset) return;
  FHUEOffset = value;
  // Loaded re-resolves the section and resyncs colours so the shifted colours take effect, then
  // the owner repaints.
  Loaded();
  Invalidate(false);
}

void TsCommonData::SetSaturation(int value) {
  if (value == FSaturation) return;
  FSaturation = value;
  Loaded();
  Invalidate(false);
}

void TsCommonData::Loaded() {
  AssignDefaultSection();
  TControl* c = FOwnerControl;
  // A skinned, placed, non-loading owner is announced to its parent form with SKC_CONTROLADDED
  // when windowed, and its colours are resynced without a repaint.
  if (Skinned() && c && c->Parent() && !c->IsLoading()) {
    if (Windowed(c))
      if (TCustomForm* form = GetParentForm(c)) SendSkinCommand(form, SKC_CONTROLADDED, 0, LPARAM(c));
    SyncControlColors(false);
  }
}

void TsCommonData::AssignDefaultSection() {
  // A named section is only re-resolved; an empty one gets a default from the control kind FCOC
  // and the class name, or "UNKNOWN" without an owner control.
  if (!FSkinSection.empty()) {
    UpdateIndexes();
    return;
  }
  String className = FOwnerObject && FOwnerControl ? String(FOwnerControl->ClassName()) : String("UNKNOWN");
  SetSkinSection(DefaultSectionOf(FCOC, className));
}

void TsCommonData::UpdateIndexes() {
  // Marked stale first so the cache is rebuilt whatever the lookup finds; the skin state is reset
  // to uncomputed and then recomputed without a broadcast.
  MarkStale(TStaleReason::Skin);
  TsSkinManager* sm = SkinManager();
  // An inactive or missing manager gives -1, and the texture indexes are then cleared too.
  FSkinIndex = sm && sm->Active() ? sm->GetSkinIndex(FSkinSection) : -1;
  UpdateBGType();
  FCtrlSkinState = cssUncomputed;
  if (FSkinIndex >= 0) {
    FBorderIndex = sm->gd[size_t(FSkinIndex)].BorderIndex;
    // Normal and hot textures are looked up under the keys "PATTERN" and "HOTPATTERN" of this
    // section.
    FTexture = sm->GetTextureIndex(FSkinIndex, FSkinSection, "PATTERN");
    FHotTexture = sm->GetTextureIndex(FSkinIndex, FSkinSection, "HOTPATTERN");
    UpdateCtrlSkinState(false);
  } else {
    FTexture = FHotTexture = -1;
  }
}

bool TsCommonData::Skinned(bool checkSkinActive) const {
  // Any exception thrown while checking is taken as "not skinned".
  try {
    TsSkinManager* sm = SkinManager();
    if (FSkinSection.empty() || !sm || sm->IsDestroying() || !sm->IsValidSkinIndex(FSkinIndex) || OwnerGone())
      return false;
    // checkSkinActive further requires the manager's CommonSkinData.Active flag.
    return checkSkinActive ? sm->CommonSkinData.Active : true;
  } catch (...) {
    return false;
  }
}

void TsCommonData::Invalidate(bool updateNow) {
  TControl* c = FOwnerControl;
  if (!c) {
    // A controlless link can only mark its content stale and redraw the whole provider form with
    // its children.
    MarkStale(TStaleReason::Content);
    if (TCustomForm* form = ProviderForm(); form && form->HandleAllocated() && !form->IsDestroying())
      RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return;
  }
  // During loading or teardown nothing is marked; otherwise content is marked stale even when
  // painting is not yet possible, so the next paint rebuilds the cache.
  if (c->IsLoading() || OwnerGone()) return;
  MarkStale(TStaleReason::Content);
  if (!OwnerReadyForPainting()) return;
  if (auto* w = OwnerWin()) {
    // A hidden window repaints whole when it shows.
    if (IsWindowVisible(w->Handle()))
      RedrawWindow(w->Handle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | (updateNow ? RDW_UPDATENOW : 0));
  } else
    c->Repaint();
}

void TsCommonData::BeginUpdate() {
  // The counter nests, but FUpdating and cssLocked are set by every BeginUpdate and cleared by
  // every EndUpdate; only the count reaching zero sends SKC_ENDUPDATE and repaints.
  ++FUpdateCount;
  FUpdating = true;
  FCtrlSkinState |= cssLocked;
  SendToOwner(SKC_BEGINUPDATE);
}

void TsCommonData::EndUpdate(bool repaint) {
  --FUpdateCount;
  FUpdating = false;
  FCtrlSkinState &= uint16_t(~cssLocked);
  if (FUpdateCount <= 0) {
    SendToOwner(SKC_ENDUPDATE);
    if (repaint) Invalidate(false);
  }
}

bool TsCommonData::RepaintIfMoved() {
  // True means a move needs a repaint: urgent painting, an unskinned link and a disabled owner
  // always do, an opaque section (Transparency <= 0) never does, and a translucent one does when
  // its parent says its background depends on position.
  if (FUrgentPainting || !Skinned()) return true;
  if (FOwnerControl && !FOwnerControl->Enabled()) return true;
  const TsGeneralData* gd = Section();
  if (gd->Transparency <= 0) return false;
  TWinControl* parent = FOwnerControl ? FOwnerControl->Parent() : nullptr;
  return parent && parent->HandleAllocated() && SendSkinCommand(parent, SKC_ISPOSITIONDEPENDENT) != 0;
}

void TsCommonData::EnsureCacheBitmap() {
  if (!FCacheBmp) FCacheBmp = CreateCacheBitmap();
  // The cache is forced to 32 bits per pixel; its size follows the owner control, clamped at zero,
  // and without a control the current size is kept.
  if (FCacheBmp->PixelFormat() != TPixelFormat::pf32bit) FCacheBmp->SetPixelFormat(TPixelFormat::pf32bit);
  const int w = FOwnerControl ? std::max(0, FOwnerControl->Width()) : FCacheBmp->Width();
  const int h = FOwnerControl ? std::max(0, FOwnerControl->Height()) : FCacheBmp->Height();
  if (FCacheBmp->Width() == w && FCacheBmp->Height() == h) return;
  try {
    FCacheBmp->SetSize(w, h);
  } catch (const Exception&) {
    FCacheBmp->SetSize(0, 0);  // too large: no cache, nothing painted, no error box
  }
}

void TsCommonData::DropCache() {
  // The bitmap object is kept at size 0x0, so Cache() stays non-null but Empty().
  if (FCacheBmp) FCacheBmp->SetSize(0, 0);
  MarkStale(TStaleReason::Cleared);
}

int TsCommonData::IsHot() const {
  TControl* c = FOwnerControl;
  // Answers 0 or 1: never hot without a live, enabled owner or at design time; the focus flag
  // wins, real keyboard focus counts except for panel kinds, and the mouse counts except for
  // container kinds.
  if (!c || OwnerGone() || !c->Enabled() || Designing(c)) return 0;
  if (FFocused) return 1;
  if (auto* w = OwnerWin(); w && w->HandleAllocated() && GetFocus() == w->Handle())
    if (!IsPanelKind(FCOC)) return 1;
  return FMouseAbove && !IsContainerKind(FCOC) ? 1 : 0;
}

bool TsCommonData::NeedsCache() const {
  // Only a link whose state word has cssFast can skip the cache, and then only while it is not hot
  // or is a panel kind.
  if (!(FCtrlSkinState & cssFast)) return true;
  return !IsPanelKind(FCOC) && IsHot() != 0;
}

bool TsCommonData::CheckUpdating(bool reset) {
  // reset drops the old flag so only present conditions decide; a true answer is latched into
  // FUpdating so later checks keep waiting.
  if (reset) FUpdating = false;
  TsSkinManager* sm = SkinManager();
  // With no manager, or one at design time, painting never waits.
  if (!sm || Designing(sm)) return false;
  bool wait = false;
  // A link that can paint without a cache waits only on its own flag; otherwise a control waits on
  // its flag or a parent reporting SKC_ISUPDATING, and a provider waits on its form's parent.
  if (!NeedsCache() && FUpdating)
    wait = true;
  else if (FOwnerControl && !OwnerGone())
    wait = FUpdating || (FOwnerControl->Parent() && SendSkinCommand(FOwnerControl->Parent(), SKC_ISUPDATING) != 0);
  else if (TCustomForm* form = ProviderForm())
    wait = form->Parent() && SendSkinCommand(form->Parent(), SKC_ISUPDATING) != 0;
  if (wait) FUpdating = true;
  return wait;
}

void TsCommonData::SetOwnerColors(int props) {
  const TsGeneralData* gd = Section();
  TControl* c = FOwnerControl;
  if (!gd || !c) return;
  if (!FCustomColor)
    c->SetColor(ShiftedColor(props < 0 ? gd->Color : gd->Props[size_t(props)].Color, FHUEOffset, FSaturation));
  // AdaptedListView owners keep their own font colour.
  if (!FCustomFont && FCOC != int(TControlKind::AdaptedListView))
    c->Font()->SetColor(ShiftedColor(gd->Props[size_t(std::max(props, 0))].FontColor.Color, FHUEOffset, FSaturation));
}

void TsCommonData::SyncControlColors(bool repaint) {
  auto* w = OwnerWin();
  // Only edit kinds with an allocated window take skin colours here.
  if (!Skinned() || !IsEditKind(FCOC) || !w || !w->HandleAllocated()) return;
  SetOwnerColors(-1);
  if (repaint) Invalidate(false);
}

void TsCommonData::UpdateBGType() {
  FBGType = 0;
  const TsGeneralData* gd = Section();
  if (!gd) return;
  // The image adds 4; the first gradient's Mode1 adds 2 for 0, 1 for 1, both bits for 2 and
  // nothing otherwise, so an image with mode 2 gives 7.
  if (gd->ImagePercent != 0) FBGType |= 4;
  if (gd->GradientPercent != 0 && !gd->GradientArray.empty()) {
    switch (gd->GradientArray[0].Mode1) {
      case 0: FBGType |= 2; break;
      case 1: FBGType |= 1; break;
      case 2: FBGType |= 3; break;
      default: break;
    }
  }
}

// Returns 0 for slow, 1 for fast and 2 when it cannot yet tell; a link without a section counts as
// fast.
int TsCommonData::ComputeFastState() {
  const TacSkinModel* sm = Model();
  const TsGeneralData* gd = Section();
  if (!gd) return 1;
  // A border mask that draws its centre covers the whole control, so it is slow.
  if (sm->IsValidImgIndex(FBorderIndex) && (sm->ma[size_t(FBorderIndex)].DrawMode & dmDrawCentre)) return 0;
  if (gd->Transparency == 100) {
    // A fully transparent section whose normal texture's mode maps to 10 in DrawModeTable is slow.
    if (sm->IsValidImgIndex(gd->TextureNormal) && DrawModeTable(sm->ma[size_t(gd->TextureNormal)].DrawMode) == 10)
      return 0;
    TCustomForm* form = ProviderForm();
    TWinControl* parent = FOwnerControl ? FOwnerControl->Parent() : form ? form->Parent() : nullptr;
    if (!parent) return 0;
    // An unskinned parent gives 1; a parent without a handle cannot be asked yet, so the answer is
    // 2.
    if (!parent->HandleAllocated()) return 2;
    // The parent's state word: cssUncomputed alone is "cannot tell yet" (2), else bit 0 is its fast flag.
    if (SendSkinCommand(parent, SKC_ISSKINNED) == 1) return int(SendSkinCommand(parent, SKC_SKINSTATE) & 0xFFFF);
    return 1;
  }
  if (gd->Transparency != 0 || gd->ImagePercent != 0 || gd->GradientPercent != 0) return 0;
  // No form here gets an extended-border window, so a provider's form is fast on the same terms.
  return gd->ImgTL < 0 && gd->ImgTR < 0 && gd->ImgBL < 0 && gd->ImgBR < 0 ? 1 : 0;
}

void TsCommonData::UpdateCtrlSkinState(bool broadcast) {
  // The fast bit is cleared first so an undecided (2) result leaves it off.
  FCtrlSkinState &= uint16_t(~cssFast);
  TControl* c = FOwnerControl;
  if (c && IsContainerKind(FCOC)) {
    const int r = ComputeFastState();
    // On 2 the word keeps cssUncomputed and nothing is broadcast, so OnSkinState tries again on a
    // later query.
    if (r == 2) return;
    if (r & 1) FCtrlSkinState |= cssFast;
    FCtrlSkinState &= uint16_t(~cssUncomputed);
  } else if (TCustomForm* form = ProviderForm()) {
    // The form answers its transparent children (code 36) from this word.
    const int r = ComputeFastState();
    if (r == 2) return;
    if (r & 1) {
      // A provider form counts as fast only when its border style is not bsSizeable.
      if (form->BorderStyle() != TFormBorderStyle::bsSizeable) FCtrlSkinState |= cssFast;
      FCtrlSkinState &= uint16_t(~cssUncomputed);
    } else {
      // A slow result clears the whole word, including locked and printing bits.
      FCtrlSkinState = 0;
    }
    // lParam 1 makes each child's OnSkinState recompute and broadcast in turn, so the change walks
    // down the whole tree.
    if (broadcast) SendToChildren(form, SKC_SKINSTATE, 0, 1);
    return;
  }
  // Non-container controls get no cssFast bit and only pass the broadcast to their children.
  if (broadcast) SendToChildren(OwnerWin(), SKC_SKINSTATE, 0, 1);
}

TColor TsCommonData::GetControlColor(int state, HWND handle) const {
  const TsGeneralData* gd = Skinned() ? Section() : nullptr;
  if (gd && !FCustomColor) {
    // Any positive state uses Props[1] when the section has a second state, else Props[0].
    const int s = state > 0 && gd->States > 1 ? 1 : 0;
    const int t = ClampPercent(gd->Props[size_t(s)].Transparency);
    const TColor c = gd->Props[size_t(s)].Color;
    if (t == 0) return c;
    TColor parent;
    // The parent colour comes from the parent control, else the handle's parent window via
    // SKC_GETCOLOR; a link with no handle uses the constant 0xFF00000F, and a handle without a
    // parent gets clFuchsia.
    if (FOwnerControl)
      parent = FOwnerControl->Parent() ? ParentColorOf(FOwnerControl->Parent()) : clFuchsia;
    else if (handle && GetParent(handle))
      parent = TColor(SendSkinCommand(GetParent(handle), SKC_GETCOLOR));
    else if (!handle)
      parent = 0xFF00000F;
    else
      parent = clFuchsia;
    // Transparency 0 returns the own colour unmixed, 100 the parent's colour, and anything between
    // blends the two by t.
    if (t == 100) return ColorToRGB(parent);
    return MixColors(ColorToRGB(parent), c, t);
  }
  // Unskinned or custom-coloured links report the control's or provider form's Color.
  if (FOwnerControl) return FOwnerControl->Color();
  if (TCustomForm* form = ProviderForm()) return form->Color();
  return TColor(0xFF00000F);
}

int TsCommonData::MaxBorderWidth() const {
  const TacSkinModel* sm = Model();
  if (!sm || !sm->IsValidImgIndex(FBorderIndex)) return 0;
  const TsMaskData& md = sm->ma[size_t(FBorderIndex)];
  // A hot-only border mask draws nothing in the normal state, so it counts as zero width;
  // otherwise the widest side wins, e.g. WL 2, WT 3, WR 2, WB 5 gives 5.
  if (md.DrawMode & dmHotOnly) return 0;
  return std::max({md.WL, md.WT, md.WR, md.WB});
}

void TsCommonData::GetParentCacheInfo(TCacheInfo& ci) {
  ci = TCacheInfo();
  TControl* c = FOwnerControl;
  if (Skinned() && c) {
    TBGRequest req;
    // The parent control is asked first, then the parent window of the owner's handle; without
    // either the cache info is just the control's own colour.
    if (c->Parent())
      RequestControlBG(req, c->Parent(), false);
    else if (auto* w = OwnerWin(); w && w->HandleAllocated() && GetParent(w->Handle()))
      RequestWindowBG(req, GetParent(w->Handle()), false);
    else {
      ci.FillColor = GetControlColor(0);
      return;
    }
    BGRequestToCacheInfo(req, ci);
    // A parent that is not ready reports clFuchsia and Ready false, so corners are not blended
    // with a missing picture.
    if (req.Kind == bgNotReady) {
      ci.FillColor = clFuchsia;
      ci.Ready = false;
    }
    return;
  }
  ci.FillColor = GetControlColor(0);
}

// Answers a child's background request by this section's transparency in the given state: opaque
// and plain gives a colour, opaque and decorated gives the cache, full transparency forwards to
// the own parent, partial needs the cache; unskinned or custom links always give a colour.
void TsCommonData::FillBGRequest(TBGRequest& req, int state, HWND handle) {
  req.Bmp = nullptr;
  TControl* c = FOwnerControl;
  if (!Skinned() || FCustomColor) {
    req.Kind = bgColor;
    req.Color = ColorToRGB(GetControlColor(0));
    return;
  }
  const TacSkinModel* sm = Model();
  const TsGeneralData& gd = *Section();
  const int s = PropsIndex(state, gd.States);
  const int t = ClampPercent(gd.Props[size_t(s)].Transparency);
  const int g = gd.Props[size_t(s)].GradientPercent, i = gd.Props[size_t(s)].ImagePercent;
  const bool corners = gd.ImgTL >= 0 || gd.ImgTR >= 0 || gd.ImgBL >= 0 || gd.ImgBR >= 0;
  const bool haveCache = Cache() && !Cache()->Empty();
  auto answerBitmap = [&] {
    req.Kind = bgBitmap;
    if (req.DrawNow) {
      if (req.TargetDC)
        CopyCacheToDC(nullptr, this, OffsetRect(req.R, req.Offset.X - req.R.Left, req.Offset.Y - req.R.Top), req.R,
                      req.TargetDC, false);
    } else {
      // Offset stays: the asker's origin is the same point in our cache.
      req.Bmp = FCacheBmp.get();
    }
  };
  if (t == 0 && g <= 0 && i <= 0 && !corners) {
    req.Kind = bgColor;
    req.Color = GetControlColor(state);
    // A visible border mask still lies over the colour, so the band widths and the cache go with
    // the answer for the asker to copy from.
    if (sm->IsValidImgIndex(FBorderIndex) && !(sm->ma[size_t(FBorderIndex)].DrawMode & dmHotOnly)) {
      // The border band comes from the cache; Offset stays the asker's origin in it.
      const TsMaskData& md = sm->ma[size_t(FBorderIndex)];
      req.Borders = Rect(md.WL, md.WT, md.WR, md.WB);
      req.Bmp = FCacheBmp.get();
    }
    if (req.DrawNow && req.TargetDC) FillDC(req.TargetDC, req.R, req.Color);
    return;
  }
  if (t == 0) {
    // The global colour is the fallback if the asker cannot wait for the cache.
    req.Color = sm->GetGlobalColor();
    // A missing cache, or one sized for an earlier layout, cannot serve the asker, which is told
    // to wait.
    if (!haveCache || (c && (FCacheBmp->Width() != c->Width() || FCacheBmp->Height() != c->Height()))) {
      req.Kind = bgNotReady;
      return;
    }
    answerBitmap();
    return;
  }
  if (t == 100) {
    // A fast transparent link, or one without a cache object, forwards the request to its parent
    // instead of answering from its own picture.
    if ((FCtrlSkinState & cssFast) || !FCacheBmp) {
      TCustomForm* form = ProviderForm();
      if (TControl* placed = c ? c : form; placed && placed->Parent()) {
        // The owner's position is added so the parent sees the asker's point in its own
        // coordinates, e.g. a child at (12,8) asking at (0,0) makes the parent answer for (12,8).
        req.Offset.X += placed->Left();
        req.Offset.Y += placed->Top();
        RequestControlBG(req, placed->Parent(), req.DrawNow);
      } else if (!handle) {
        req.Kind = bgColor;
        req.Color = DefaultManager ? DefaultManager->GetGlobalColor() : TColor(0xFF00000F);
      } else if (HWND parent = GetParent(handle)) {
        RECT wr{};
        GetWindowRect(handle, &wr);
        POINT p{wr.left, wr.top};
        ScreenToClient(parent, &p);
        const TPoint before = req.Offset;
        req.Offset.X += p.x;
        req.Offset.Y += p.y;
        if (!RequestWindowBG(req, parent, req.DrawNow) || req.Kind != bgBitmap) req.Offset = before;
      }
      return;
    }
    // A stale cache asks the owner to prepare it through SKC_PREPARECACHE before it is handed out.
    if (IsStale() && c) SendToOwner(SKC_PREPARECACHE);
    if (!FCacheBmp || FCacheBmp->Empty()) {
      req.Kind = bgNotReady;
      return;
    }
    answerBitmap();
    return;
  }
  if (!FCacheBmp) {
    req.Kind = bgColor;
    req.Color = clFuchsia;
    return;
  }
  if (FCacheBmp->Empty()) {
    // Partly transparent content with an empty cache makes this link wait for updating and tells
    // the asker it is not ready.
    SetUpdating(true);
    req.Kind = bgNotReady;
    return;
  }
  answerBitmap();
}

TsCommonData* SkinLinkOf(TControl* control) {
  // The control answers SKC_GETSKINLINK with its link's address, which is cast back from the
  // result; a null control gives nullptr.
  return control ? reinterpret_cast<TsCommonData*>(SendSkinCommand(control, SKC_GETSKINLINK)) : nullptr;
}

// ---- window messages

bool TsLinkCommands::DispatchWindowMessage(TMessage& m) {
  // Nothing is handled without a link or when the commands do not want window messages, so every
  // message then reaches the previous procedure.
  if (!Link || !WantsWindowMessages()) return false;
  switch (m.Msg) {
    case WM_MOVE:            return OnWindowMoved(m);
    case WM_SIZE:            return OnWindowSized(m);
    case WM_SETFOCUS:        return OnFocusChanged(m, true);
    case WM_KILLFOCUS:       return OnFocusChanged(m, false);
    case WM_FONTCHANGE:      return OnFontChange(m);
    case CM_ENABLEDCHANGED:  return OnEnabledChanged(m);
    case WM_UPDATEUISTATE:   return OnUpdateUIState(m);
    case WM_CONTEXTMENU:     return OnContextMenu(m);
    case WM_PARENTNOTIFY:    return OnParentNotify(m);
    case CM_VISIBLECHANGED:  return OnVisibleChanged(m);
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // Children report their own enter and leave to their parents too.
      if (m.LParam && m.LParam != LPARAM(Link->FOwnerControl)) return false;
      return OnHover(m, m.Msg == CM_MOUSEENTER);
    case CM_SHOWINGCHANGED:  return OnShowingChanged(m);
    case CM_DPICHANGED:      return OnDpiChanged(m);
    default:                 return false;
  }
}

bool TsLinkCommands::OnWindowMoved(TMessage&) {
  // The message always passes on; when moving needs a repaint the background is marked stale and
  // the owner gets SKC_MOVED with 1, which OnMoved turns into a full invalidate.
  if (Link->RepaintIfMoved()) {
    Link->MarkStale(TStaleReason::Parent);
    if (TControl* c = Link->FOwnerControl) SendSkinCommand(c, SKC_MOVED, 1);
  }
  return false;
}

bool TsLinkCommands::OnWindowSized(TMessage&) {
  if (!Link->Skinned()) return false;
  Link->MarkStale(TStaleReason::Size);
  const TsGeneralData* gd = Link->Section();
  // Children sample a gradient that stretches with this size, so they are told they moved when the
  // section has one.
  if (auto* w = Link->OwnerWin(); w && gd && gd->GradientPercent > 0) SendToChildren(w, SKC_MOVED, 1);
  return false;
}

bool TsLinkCommands::NoteFocus(bool focused) {
  auto* w = Link->OwnerWin();
  // Focus is recorded only for windows that can take it and are showing; false stops
  // OnFocusChanged.
  if (!w || !w->CanFocus() || !w->Showing()) return false;
  Link->FFocused = focused;
  return true;
}

bool TsLinkCommands::OnFocusChanged(TMessage&, bool focused) {
  if (!NoteFocus(focused)) return false;
  Link->MarkStale(TStaleReason::Focus);
  const TsGeneralData* gd = Link->Section();
  // Colour swaps need an edit kind with at least two states.
  if (!Link->Skinned() || !IsEditKind(Link->FCOC) || !gd || gd->States < 2) return false;
  auto* w = Link->OwnerWin();
  if (focused) {
    if (!Link->FCustomColor) w->SetColor(gd->Props[1].Color);
    w->Invalidate();
  } else if (w->Enabled()) {
    if (!Link->FCustomColor && !Link->IsHot()) w->SetColor(gd->Props[0].Color);
    w->Invalidate();
  }
  return false;
}

bool TsLinkCommands::OnFontChange(TMessage&) {
  // Hover and focus flags are cleared because later enter, leave and focus messages set them
  // again.
  Link->FMouseAbove = Link->FFocused = false;
  return false;
}

bool TsLinkCommands::OnEnabledChanged(TMessage&) {
  Link->FMouseAbove = Link->FFocused = false;
  return false;
}

// When skinned, Answer(m, 1)'s result is returned, so this message can stop here instead of
// reaching the previous procedure.
bool TsLinkCommands::OnUpdateUIState(TMessage& m) { return Link->Skinned() && Answer(m, 1); }

bool TsLinkCommands::OnContextMenu(TMessage&) {
  TControl* c = Link->FOwnerControl;
  // The popup is skinned through the hook only when one is installed; the message still passes on.
  if (c && c->PopupMenu() && acHooks.SkinPopupMenu) acHooks.SkinPopupMenu(Link->SkinManager(), c->PopupMenu());
  return false;
}

bool TsLinkCommands::OnParentNotify(TMessage& m) {
  auto* w = Link->OwnerWin();
  // A WM_CREATE notice in the low word means a child window was made, and the owner is announced
  // to its form again outside design time and loading.
  if (w && LOWORD(m.WParam) == WM_CREATE && !(w->ComponentState() & (csDesigning | csLoading)))
    if (TCustomForm* form = GetParentForm(w)) SendSkinCommand(form, SKC_CONTROLADDED, 0, LPARAM(w));
  return false;
}

bool TsLinkCommands::OnVisibleChanged(TMessage& m) {
  if (!Link->Cache()) return false;
  // Showing ends this link's waiting; hiding empties its cache and its children's, since they
  // would be out of date when shown again.
  if (m.WParam) {
    Link->SetUpdating(false);
  } else {
    Link->DropCache();
    SendToChildren(Link->OwnerWin(), SKC_CLEARCACHE);
  }
  return false;
}

bool TsLinkCommands::OnHover(TMessage&, bool entered) {
  TControl* c = Link->FOwnerControl;
  if (!c || !Link->Skinned() || Designing(c)) return false;
  // Containers do not track hover, so IsHot never counts the mouse for them.
  if (!IsContainerKind(Link->FCOC)) Link->FMouseAbove = entered;
  auto* w = Link->OwnerWin();
  TsSkinManager* sm = Link->SkinManager();
  // Entering makes this window the manager's active control.
  if (entered && sm && w && w->HandleAllocated()) sm->SetActiveControl(w->Handle());
  const TsGeneralData* gd = Link->Section();
  if (!IsEditKind(Link->FCOC) || Link->FCOC == int(TControlKind::AdaptedListView) || !gd || gd->States < 2)
    return false;
  const TColor before = c->Color();
  // Leaving keeps the hot colours while IsHot still holds through focus; colour and font are
  // changed only when not custom.
  if (entered || !Link->IsHot()) {
    if (!Link->FCustomColor) c->SetColor(gd->Props[entered ? 1 : 0].Color);
    if (!Link->FCustomFont) c->Font()->SetColor(gd->Props[entered ? 1 : 0].FontColor.Color);
  }
  if (entered || c->Visible()) Link->MarkStale(TStaleReason::State);
  if (w && w->HandleAllocated()) {
    // The client is invalidated only when the colour changed or the cache is stale, but the frame
    // is always redrawn, without children.
    if (c->Color() != before || Link->IsStale()) w->Invalidate();
    RedrawWindow(w->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
  }
  return false;
}

bool TsLinkCommands::OnShowingChanged(TMessage&) {
  // A control that becomes shown re-runs Loaded, which re-resolves its section and colours.
  if (TControl* c = Link->FOwnerControl; c && c->Visible()) Link->Loaded();
  return false;
}

bool TsLinkCommands::OnDpiChanged(TMessage&) {
  // Cache and glow were built for the old DPI, so both are dropped before the repaint.
  Link->DropCache();
  DropGlow(Link->FGlowID);
  Link->Invalidate(false);
  return false;
}

// ---- skin commands

bool HandleSkinCommand(TMessage& m, TsCommonData* link) {
  // A TsLinkCommands is built around the link for each command; a null link handles nothing.
  return link && TsLinkCommands(link).DispatchSkinCommand(m);
}

bool TsLinkCommands::OurManager(const TMessage& m) const {
  TsSkinManager* sm = Link->SkinManager();
  // Managers send their own address in lParam, so broadcasts from other managers are ignored.
  return sm && m.LParam == LPARAM(sm);
}

bool TsLinkCommands::OnSkinLoaded(TMessage& m) {
  if (OurManager(m)) {
    Link->UpdateIndexes();
    Link->UpdateCtrlSkinState(false);
  }
  return false;
}

bool TsLinkCommands::OnSkinRemoved(TMessage& m) {
  if (!OurManager(m)) return false;
  TControl* c = Link->FOwnerControl;
  auto* w = dynamic_cast<TWinControl*>(c);
  TsSkinManager* sm = Link->SkinManager();
  // All indexes are cleared; a manager that is going away is forgotten so SkinManager() falls back
  // to DefaultManager.
  Link->FSkinIndex = Link->FBorderIndex = Link->FTexture = Link->FHotTexture = -1;
  if (sm && sm->IsDestroying()) Link->FSkinManager = nullptr;
  Link->SetUpdating(true);
  Link->DropCache();
  // Edit controls go back to the system window colours unless custom, with their frame redrawn;
  // other windowed owners reset the font colour of each child whose class name contains "Label".
  if (dynamic_cast<TCustomEdit*>(c)) {
    if (!Link->FCustomColor) c->SetColor(clWindow);
    if (!Link->FCustomFont) c->Font()->SetColor(clWindowText);
    if (w->HandleAllocated())
      RedrawWindow(w->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  } else if (w) {
    for (int i = 0; i < w->ControlCount(); ++i)
      if (std::strstr(w->Controls(i)->ClassName(), "Label")) w->Controls(i)->Font()->SetColor(clWindowText);
  }
  return false;
}

bool TsLinkCommands::OnRefresh(TMessage& m) {
  if (OurManager(m)) {
    // A refresh from the own manager marks the cache stale, ends waiting, resyncs colours with a
    // repaint and recomputes the fast state.
    Link->MarkStale(TStaleReason::Skin);
    Link->SetUpdating(false);
    Link->SyncControlColors(true);
    Link->UpdateCtrlSkinState(false);
  }
  return false;
}

bool TsLinkCommands::OnParentReady(TMessage&) {
  auto* w = dynamic_cast<TWinControl*>(Link->FOwnerControl);
  // A link that was waiting and no longer has to (CheckUpdating(true) is false) repaints itself
  // and its children at once.
  if (w && Link->Updating() && !Link->CheckUpdating(true) && w->HandleAllocated())
    RedrawWindow(w->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // While a form animates its children wait: the form redraws them all at its end.
  if (w && !Designing(w) && !TsSkinManager::FormAnimating) SendToChildren(w, SKC_PARENTREADY);
  return false;
}

bool TsLinkCommands::OnIsSkinned(TMessage& m) { return Answer(m, Link->Skinned() ? 1 : 0); }

bool TsLinkCommands::OnSetUpdating(TMessage& m) {
  // A low word of 1 sets updating; any other value clears it.
  Link->SetUpdating(m.WParamLo() == 1);
  return false;
}

bool TsLinkCommands::OnSetUrgent(TMessage& m) {
  Link->FUrgentPainting = m.WParamLo() == 1;
  return false;
}

// A stale cache counts as updating, so children asking through SKC_ISUPDATING wait for it.
bool TsLinkCommands::OnIsUpdating(TMessage& m) { return Answer(m, Link->IsStale() || Link->Updating() ? 1 : 0); }

bool TsLinkCommands::OnIsHalfVisible(TMessage& m) { return Answer(m, Link->FHalfVisible ? 1 : 0); }

bool TsLinkCommands::OnSectionChanged(TMessage&) {
  // Only the link whose section equals the manager's ChangedSection repaints.
  if (!Link->SkinSection().empty() && UpperCase(Link->SkinSection()) == TsSkinManager::ChangedSection) Link->Invalidate(false);
  return false;
}

bool TsLinkCommands::OnSetSection(TMessage&, const TacSectionInfo* info) {
  if (info) Link->SetSkinSection(info->Name);
  return false;
}

bool TsLinkCommands::OnBGChanged(TMessage&) {
  Link->MarkStale(TStaleReason::Parent);
  return false;
}

bool TsLinkCommands::OnIsPositionDependent(TMessage& m) {
  const TsGeneralData* gd = Link->Section();
  // Without a resolved section the command is passed on unanswered.
  if (!gd || Link->FSkinIndex < 0) return false;
  const TacSkinModel* sm = Link->Model();
  TControl* c = Link->FOwnerControl;
  TWinControl* parent = c ? c->Parent() : nullptr;
  // A translucent link inherits the parent's answer; gradients, images or a move that needs a
  // repaint always depend on position, and otherwise a centre-drawn border mask decides.
  if (gd->Transparency > 0 && parent) return Answer(m, SendSkinCommand(parent, SKC_ISPOSITIONDEPENDENT));
  if (gd->GradientPercent + gd->ImagePercent > 0 || Link->RepaintIfMoved()) return Answer(m, 1);
  return Answer(m, sm->IsValidImgIndex(Link->FBorderIndex) && (sm->ma[size_t(Link->FBorderIndex)].DrawMode & dmDrawCentre)
                       ? 1 : 0);
}

bool TsLinkCommands::OnMoved(TMessage& m) {
  auto* w = dynamic_cast<TWinControl*>(Link->FOwnerControl);
  const bool moved = Link->RepaintIfMoved();
  if (moved) Link->MarkStale(TStaleReason::Parent);
  if (w && w->HandleAllocated()) {
    // A low word of 1 invalidates this window and its children without erasing; children are told
    // with 0, so only the first window does the full invalidate.
    if (m.WParamLo() == 1) RedrawWindow(w->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_NOERASE | RDW_NOINTERNALPAINT);
    if (moved) SendToChildren(w, SKC_MOVED, 0);
  }
  return false;
}

bool TsLinkCommands::OnGetColor(TMessage& m) {
  TControl* c = Link->FOwnerControl;
  if (!c) return false;
  const TsGeneralData* gd = Link->Skinned() ? Link->Section() : nullptr;
  // Unskinned controls answer with their own Color in RGB.
  if (!gd) return Answer(m, LRESULT(ColorToRGB(c->Color())));
  const int t = ClampPercent(gd->Transparency);
  TWinControl* parent = c->Parent();
  TColor color;
  // Unlike GetControlColor this uses the section's base Color and Transparency, not a state's
  // Props; a translucent control without a parent answers with its own Color.
  if (t == 0)
    color = gd->Color;
  else if (!parent)
    color = ColorToRGB(c->Color());
  else if (t == 100)
    color = ParentColorOf(parent);
  else
    color = MixColors(ParentColorOf(parent), gd->Color, t);
  return Answer(m, LRESULT(color));
}

bool TsLinkCommands::OnSetHalfVisible(TMessage&) {
  Link->FHalfVisible = true;
  return false;
}

bool TsLinkCommands::OnPrepareCache(TMessage&) {
  // Answering SKC_PREPARECACHE here only clears the stale mark.
  Link->MarkFresh();
  return false;
}

bool TsLinkCommands::OnGetSkinIndex(TMessage&, int32_t* index) {
  // Handled even with a null pointer, so the previous procedure never sees this command.
  if (index) *index = Link->FSkinIndex;
  return true;
}

bool TsLinkCommands::OnClearCache(TMessage&) {
  Link->DropCache();
  SendToChildren(dynamic_cast<TWinControl*>(Link->FOwnerControl), SKC_CLEARCACHE);
  return false;
}

bool TsLinkCommands::OnGetBackground(TMessage&, TBGRequest* req) {
  auto* w = dynamic_cast<TWinControl*>(Link->FOwnerControl);
  if (req)
    Link->FillBGRequest(*req, Link->FFocused || Link->FMouseAbove ? 1 : 0,
                        w && w->HandleAllocated() ? w->Handle() : nullptr);
  return true;
}

bool TsLinkCommands::OnSkinState(TMessage& m) {
  // lParam 1 forces a recompute with broadcast; otherwise only a word equal to cssUncomputed is
  // recomputed. The answer is the state word.
  if (m.LParam == 1)
    Link->UpdateCtrlSkinState(true);
  else if (Link->FCtrlSkinState == cssUncomputed)
    Link->UpdateCtrlSkinState(false);
  return Answer(m, Link->FCtrlSkinState);
}

bool TsLinkCommands::OnSetPrintDC(TMessage&, HDC dc) {
  Link->FPrintDC = dc;
  // The print DC is kept and mirrored by the cssPrinting bit so painting code can check the word
  // alone.
  if (Link->FPrintDC)
    Link->FCtrlSkinState |= cssPrinting;
  else
    Link->FCtrlSkinState &= uint16_t(~cssPrinting);
  return true;
}

// ---- background requests

namespace {
// A parent that keeps no picture paints itself (background, then content)
// into the requester's DC, moved to the request's offset and clipped to it.
template <class Send>
void PaintParentIntoRequest(const TBGRequest& req, Send send) {
  if (!req.TargetDC) return;
  const int saved = SaveDC(req.TargetDC);
  POINT org{};
  GetViewportOrgEx(req.TargetDC, &org);
  // The origin moves by -Offset so the parent's point at Offset lands on the asker's origin:
  // Offset (40,20) with R (0,0,10,10) has the parent paint its area (40,20,50,30) into the asker's
  // (0,0,10,10). RestoreDC undoes both origin and clip.
  SetViewportOrgEx(req.TargetDC, org.x - req.Offset.X, org.y - req.Offset.Y, nullptr);
  const TRect r = OffsetRect(req.R, req.Offset.X, req.Offset.Y);
  IntersectClipRect(req.TargetDC, r.Left, r.Top, r.Right, r.Bottom);
  send(WM_ERASEBKGND, WPARAM(req.TargetDC));
  send(WM_PAINT, WPARAM(req.TargetDC));
  RestoreDC(req.TargetDC, saved);
}
}  // namespace

bool RequestControlBG(TBGRequest& req, TWinControl* parent, bool drawNow) {
  // The request is reset so answers from an earlier parent cannot leak into this one.
  req.Bmp = nullptr;
  req.Kind = bgNone;
  req.DrawNow = drawNow;
  req.Borders = TRect();
  if (!parent) {
    req.Kind = bgColor;
    // Without a parent the answer is the default manager's global colour, or the constant
    // 0xFF00000F without a manager.
    req.Color = DefaultManager ? DefaultManager->GetGlobalColor() : TColor(0xFF00000F);
    return true;
  }
  SendSkinCommand(parent, SKC_GETBACKGROUND, 0, LPARAM(&req));
  // bgNone means the parent did not answer; with DrawNow it paints itself into the target and the
  // kind stays bgNone.
  if (req.Kind != bgNone) return true;
  if (drawNow) {
    PaintParentIntoRequest(req, [parent](UINT msg, WPARAM dc) { parent->Perform(msg, dc, 0); });
  } else {
    req.Kind = bgColor;
    const TColor answer = TColor(SendSkinCommand(parent, SKC_GETCOLOR));
    // A zero SKC_GETCOLOR answer falls back to the parent's Color in RGB. This function always
    // returns true.
    req.Color = answer != 0 ? answer : ColorToRGB(parent->Color());
  }
  return true;
}

// True only when the window answered with a kind; false for an invalid window or the fallback,
// which FillBGRequest uses to restore the offset.
bool RequestWindowBG(TBGRequest& req, HWND wnd, bool drawNow) {
  req.Bmp = nullptr;
  req.Kind = bgNone;
  req.DrawNow = drawNow;
  req.Borders = TRect();
  if (!wnd || !IsWindow(wnd)) return false;
  SendSkinCommand(wnd, SKC_GETBACKGROUND, 0, LPARAM(&req));
  if (req.Kind != bgNone) return true;
  if (drawNow) {
    PaintParentIntoRequest(req, [wnd](UINT msg, WPARAM dc) { SendMessageW(wnd, msg, dc, 0); });
  } else {
    // Without DrawNow only Color is set and Kind stays bgNone.
    req.Color = DefaultManager ? DefaultManager->GetGlobalColor() : TColor(0xFF00000F);
  }
  return false;
}

TColor BGRequestColor(const TBGRequest& req) {
  if (req.Kind == bgBitmap && req.Bmp) {
    const TPixelView view = PixelView(*req.Bmp);
    // The bitmap's pixel at Offset is used only inside its bounds; otherwise, and for any other
    // kind, Color is returned in RGB.
    if (view.Bounds().Contains(req.Offset)) return PixelToColor(view.At(req.Offset.X, req.Offset.Y));
  }
  return ColorToRGB(req.Color);
}

void BGRequestToCacheInfo(const TBGRequest& req, TCacheInfo& ci) {
  ci = TCacheInfo();
  ci.Bmp = req.Bmp ? PixelView(*req.Bmp) : TPixelView();
  ci.X = req.Offset.X;
  ci.Y = req.Offset.Y;
  // Ready needs a bitmap answer with non-empty pixels; otherwise the fill colour and the border
  // band rectangle are passed, with clFuchsia kept unconverted.
  if (req.Kind == bgBitmap && !ci.Bmp.Empty()) {
    ci.Ready = true;
    ci.FillColor = clFuchsia;
  } else {
    ci.Ready = false;
    ci.FillColor = req.Color == clFuchsia ? clFuchsia : ColorToRGB(req.Color);
    ci.FillRect = req.Borders;
  }
}

void GetWindowCacheInfo(HWND wnd, TCacheInfo& ci) {
  ci = TCacheInfo();
  // A window without a parent keeps the default cache info.
  HWND parent = wnd ? GetParent(wnd) : nullptr;
  if (!parent) return;
  TBGRequest req;
  RequestWindowBG(req, parent, false);
  BGRequestToCacheInfo(req, ci);
}

// ---- to the screen

namespace {
// What the road copies: the given picture, else the link's cache; nil when empty.
TBitmap* CopySource(TsCommonData* link, TBitmap* from) {
  TBitmap* bmp = from ? from : link ? link->Cache() : nullptr;
  return bmp && !bmp->Empty() ? bmp : nullptr;
}

void BlitFrom(TBitmap& source, const TRect& srcRect, const TRect& dstRect, HDC dc) {
  TCanvas* canvas = source.Canvas();
  // The canvas is locked around BitBlt so its DC handle stays valid during the copy.
  canvas->Lock();
  BitBlt(dc, dstRect.Left, dstRect.Top, dstRect.Width(), dstRect.Height(), canvas->Handle(), srcRect.Left,
         srcRect.Top, SRCCOPY);
  canvas->Unlock();
}

// Leaves rectangles out of a DC's clip until it goes. The DC's state is
// saved only once there is something to leave out: a plain copy (the frame's
// strips on every non-client paint) stays one blit.
class TClipOut {
public:
  explicit TClipOut(HDC dc) : FDC(dc) {}
  ~TClipOut() {
    if (FSaved) RestoreDC(FDC, FSaved);
  }
  TClipOut(const TClipOut&) = delete;
  TClipOut& operator=(const TClipOut&) = delete;
  void Exclude(int left, int top, int right, int bottom) {
    // SaveDC runs on the first exclusion only, so the destructor's single RestoreDC undoes all of
    // them.
    if (!FSaved) FSaved = SaveDC(FDC);
    ExcludeClipRect(FDC, left, top, right, bottom);
  }

private:
  HDC FDC;
  int FSaved = 0;
};
}  // namespace

void CopyCacheToDC(TControl* control, TsCommonData* link, const TRect& srcRect, const TRect& dstRect, HDC dc,
                   bool updateCorners, int offsetX, int offsetY, TBitmap* from) {
  TBitmap* source = CopySource(link, from);
  if (!source || !dc || dstRect.IsEmpty()) return;
  const TacSkinModel* sm = link ? link->Model() : nullptr;
  // Corners are refreshed only when copying the link's own cache with a valid border mask: they
  // are blended with the parent's background, shifted by the control's position into parent
  // coordinates.
  if (updateCorners && !from && sm && sm->IsValidImgIndex(link->BorderIndex())) {
    TCacheInfo ci;
    link->GetParentCacheInfo(ci);
    if (control) ci.X += control->Left(), ci.Y += control->Top();
    UpdateCornerPixels(link->CacheView(), sm->ma[size_t(link->BorderIndex())], link->IsHot(), crAll, ci);
  }
  TClipOut clip(dc);
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    for (int i = 0; i < w->ControlCount(); ++i) {
      TControl* child = w->Controls(i);
      if (!child->Visible()) continue;
      // Visible windowless children, and windowed children that are opaque or at design time, are
      // clipped out where they touch dstRect; other windowed children are painted over.
      const bool graphic = dynamic_cast<TWinControl*>(child) == nullptr;
      if (!graphic && !child->ControlStyle.Contains(csOpaque) && !Designing(child)) continue;
      const TRect r = OffsetRect(child->BoundsRect(), offsetX, offsetY);
      if (IntersectRect(r, dstRect).IsEmpty()) continue;
      clip.Exclude(r.Left, r.Top, r.Right, r.Bottom);
    }
  }
  BlitFrom(*source, srcRect, dstRect, dc);
}

void CopyCacheToWindowDC(HWND wnd, TsCommonData* link, const TRect& srcRect, const TRect& dstRect, HDC dc,
                         bool updateCorners, int offsetX, int offsetY, TBitmap* from) {
  TBitmap* source = CopySource(link, from);
  if (!source || !dc || dstRect.IsEmpty()) return;
  TsSkinManager* sm = link ? link->SkinManager() : nullptr;
  const TacSkinModel* model = link ? link->Model() : nullptr;
  if (updateCorners && !from && model && model->IsValidImgIndex(link->BorderIndex())) {
    TCacheInfo ci;
    GetWindowCacheInfo(wnd, ci);
    UpdateCornerPixels(link->CacheView(), model->ma[size_t(link->BorderIndex())], link->IsHot(), crAll, ci);
  }
  TClipOut clip(dc);
  // A child that asks for its background (a transparent tool bar erasing
  // through its parent) hands over its own DC: left out, it would get nothing.
  const HWND dcWindow = WindowFromDC(dc);
  // Children are clipped only when the DC has no window or belongs to wnd itself.
  if (wnd && (!dcWindow || dcWindow == wnd)) {
    int bandL = 0, bandR = 0, bandB = 0;
    if (sm) {
      const int box = sm->GetSkinIndex("GROUPBOX");
      const int mask = box >= 0 ? sm->GetMaskIndex(box, "GROUPBOX", "BORDERSMASK") : -1;
      const int dpi = link ? link->Dpi() : BaseDpi;
      // Group-box band widths come from the skin's GROUPBOX BORDERSMASK, scaled to the link's DPI;
      // without that mask they stay zero.
      if (mask >= 0)
        bandL = ScaleSize(sm->MaskWidthLeft(mask), dpi), bandR = ScaleSize(sm->MaskWidthRight(mask), dpi),
        bandB = ScaleSize(sm->MaskWidthBottom(mask), dpi);
    }
    for (HWND child = GetWindow(wnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsWindowVisible(child)) continue;
      RECT wr{};
      GetWindowRect(child, &wr);
      // Child rectangles are mapped from screen to wnd's client coordinates before the offset is
      // added.
      MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT*>(&wr), 2);
      const TRect r = OffsetRect(Rect(wr.left, wr.top, wr.right, wr.bottom), offsetX, offsetY);
      if (IntersectRect(r, dstRect).IsEmpty()) continue;
      const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
      const LONG_PTR exStyle = GetWindowLongPtrW(child, GWL_EXSTYLE);
      if ((style & 7) == 7 && !(exStyle & WS_EX_CLIENTEDGE)) {
        // A group box: only its frame covers the parent.
        // Its caption is as high as its font (code 27 answers a manager, not a height).
        int caption = 0;
        if (HDC cdc = GetDC(child)) {
          // The child's WM_GETFONT answer is used, else the default GUI font, and the old font is
          // put back before the DC is released.
          HGDIOBJ old = SelectObject(cdc, HGDIOBJ(SendMessageW(child, WM_GETFONT, 0, 0)) ?: GetStockObject(DEFAULT_GUI_FONT));
          TEXTMETRICW tm{};
          if (GetTextMetricsW(cdc, &tm)) caption = tm.tmHeight;
          SelectObject(cdc, old);
          ReleaseDC(child, cdc);
        }
        clip.Exclude(r.Left, r.Top, r.Right, r.Top + caption);
        clip.Exclude(r.Left, r.Top, r.Left + bandL, r.Bottom);
        clip.Exclude(r.Right - bandR, r.Top, r.Right, r.Bottom);
        clip.Exclude(r.Left, r.Bottom - bandB, r.Right, r.Bottom);
      } else {
        clip.Exclude(r.Left, r.Top, r.Right, r.Bottom);
      }
    }
  }
  BlitFrom(*source, srcRect, dstRect, dc);
}

void PaintBorderFast(HDC dc, const TRect& r, int borderWidth, TsCommonData* link, int state, TRect& clientRect) {
  // clientRect starts as r so early returns leave the whole rectangle as client.
  clientRect = r;
  if (!link) return;
  const TColor color = link->GetControlColor(state);
  const TacSkinModel* sm = link->Model();
  const TsGeneralData* gd = link->Section();
  if (!sm || !gd || !sm->IsValidImgIndex(link->BorderIndex())) {
    if (borderWidth > 0) {
      // Without a border mask a plain border of borderWidth is filled in the control colour and
      // the client rectangle comes from PaintBorderFastCache with an empty view.
      if (dc) FillDCBorder(dc, r, borderWidth, color, borderWidth, borderWidth, borderWidth);
      clientRect = PaintBorderFastCache(TPixelView(), r, borderWidth, nullptr, 0, color, TCacheInfo());
    }
    return;
  }
  TCacheInfo ci;
  link->GetParentCacheInfo(ci);
  if (TControl* c = link->OwnerControl()) ci.X += c->Left(), ci.Y += c->Top();
  const TsMaskData& mask = sm->ma[size_t(link->BorderIndex())];
  link->EnsureCacheBitmap();
  TCanvas* canvas = link->Cache()->Canvas();
  const bool dcIsCache = dc && canvas->HandleAllocated() && canvas->Handle() == dc;
  // When dc is the cache's own DC, pending GDI drawing is flushed before the cache's pixels are
  // written directly.
  if (dcIsCache) GdiFlush();
  // The state is clamped to the section's last state, e.g. state 2 with one state uses 0.
  clientRect = PaintBorderFastCache(link->CacheView(), r, borderWidth, &mask, std::min(state, std::max(gd->States, 1) - 1),
                                    color, ci);
  if (!dc || dcIsCache) return;
  // The band the owner leaves to us: r outside the client rectangle.
  const TRect& c = clientRect;
  // For r (0,0,100,50) and client (2,2,98,48) the bands are (0,0,100,2), (0,2,2,48), (98,2,100,48)
  // and (0,48,100,50); empty bands are skipped.
  const TRect bands[] = {Rect(r.Left, r.Top, r.Right, c.Top), Rect(r.Left, c.Top, c.Left, c.Bottom),
                         Rect(c.Right, c.Top, r.Right, c.Bottom), Rect(r.Left, c.Bottom, r.Right, r.Bottom)};
  for (const TRect& band : bands)
    if (band.Width() > 0 && band.Height() > 0) CopyCacheToDC(nullptr, link, band, band, dc, false);
}

namespace {
// Set while PaintGraphicChildren runs, so a child's paint that calls it again for any parent
// returns at once.
bool PaintingGraphicChildren = false;

// dc shows the parent at offset.
bool CountingChild(TControl* child, HDC dc, TPoint offset) {
  // Only windowless children count, when not being destroyed, visible or at design time, non-zero
  // in size, and touching the DC's clip.
  if (dynamic_cast<TWinControl*>(child) || BeingDestroyed(child)) return false;
  if (!child->Visible() && !Designing(child)) return false;
  if (child->Width() <= 0 || child->Height() <= 0) return false;
  const TRect b = OffsetRect(child->BoundsRect(), offset.X, offset.Y);
  RECT r{b.Left, b.Top, b.Right, b.Bottom};
  return RectVisible(dc, &r) != 0;
}
}  // namespace

void PaintGraphicChildren(HDC dc, TWinControl* parent, bool checkState, int, TPoint offset) {
  if (!dc || !parent || PaintingGraphicChildren) return;
  if (checkState && !parent->Visible() && !Designing(parent)) return;
  RECT clip{};
  // An empty clip paints nothing; the parent is only marked half-visible.
  if (GetClipBox(dc, &clip) == NULLREGION || IsRectEmpty(&clip)) {
    SendSkinCommand(parent, SKC_SETHALFVISIBLE);
    return;
  }
  PaintingGraphicChildren = true;
  try {
    TBGRequest req;
    std::unique_ptr<TBitmap> off;
    TsCommonData* parentLink = SkinLinkOf(parent);
    std::vector<TControl*> painted;
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* child = parent->Controls(i);
      if (!CountingChild(child, dc, offset)) continue;
      // The parent's background and a parent-sized bitmap are fetched once, on the first child
      // that will paint.
      if (!off) {
        RequestControlBG(req, parent, false);
        off = CreateCacheBitmap(parent->Width(), parent->Height());
      }
      const TPixelView view = PixelView(*off);
      const TRect b = child->BoundsRect();
      // Each child's area is prefilled: opaque children with their own colour, else the parent's
      // bitmap at the request offset, else the parent's colour.
      if (child->ControlStyle.Contains(csOpaque)) {
        FillRect32(view, b, TColor(SendSkinCommand(child, SKC_GETCOLOR)), 0xFF);
      } else if (req.Kind == bgBitmap && req.Bmp) {
        CopyRect32(view, b.Left, b.Top, PixelView(*req.Bmp),
                   Rect(b.Left + req.Offset.X, b.Top + req.Offset.Y, b.Right + req.Offset.X, b.Bottom + req.Offset.Y));
      } else {
        FillRect32(view, b, ColorToRGB(req.Color), 0xFF);
        // The parent's border band still shows where the child overlaps it.
        if (parentLink && parentLink->Cache() && !parentLink->Cache()->Empty() && !req.Borders.IsEmpty()) {
          const TPixelView cache = parentLink->CacheView();
          const TRect inner = Rect(req.Borders.Left, req.Borders.Top, cache.Width - req.Borders.Right,
                                   cache.Height - req.Borders.Bottom);
          // Pixels in the parent's border band (outside inner) are copied from its cache, kept
          // inside both the cache and the off-screen view.
          for (int y = std::max(b.Top, 0); y < std::min(b.Bottom, cache.Height); ++y)
            for (int x = std::max(b.Left, 0); x < std::min(b.Right, cache.Width); ++x)
              if (!inner.Contains(Point(x, y)) && x < view.Width && y < view.Height) view.At(x, y) = cache.At(x, y);
        }
      }
      HDC odc = off->Canvas()->Handle();
      off->Canvas()->Lock();
      const int s = SaveDC(odc);
      // The child paints with its own origin at (0,0) and is clipped to its bounds within the
      // shared bitmap.
      SetViewportOrgEx(odc, b.Left, b.Top, nullptr);
      IntersectClipRect(odc, 0, 0, b.Width(), b.Height());
      RECT vis{b.Left + offset.X, b.Top + offset.Y, b.Right + offset.X, b.Bottom + offset.Y};
      // A child not fully inside the DC's clip box is marked half-visible before it paints.
      if (!(clip.left <= vis.left && clip.top <= vis.top && clip.right >= vis.right && clip.bottom >= vis.bottom))
        SendSkinCommand(child, SKC_SETHALFVISIBLE);
      child->Perform(WM_PAINT, WPARAM(odc), 0);
      RestoreDC(odc, s);
      off->Canvas()->Unlock();
      painted.push_back(child);
    }
    if (off) {
      GdiFlush();
      const TPixelView view = PixelView(*off);
      for (TControl* child : painted) {
        const TRect b = child->BoundsRect();
        // A child whose top-left pixel has the low 24 bits 0xFF00FF after painting is not copied
        // to the DC.
        if (b.Left >= 0 && b.Top >= 0 && b.Left < view.Width && b.Top < view.Height &&
            (view.At(b.Left, b.Top) & 0xFFFFFF) == 0xFF00FF)
          continue;
        CopyCacheToDC(nullptr, nullptr, b, OffsetRect(b, offset.X, offset.Y), dc, false, 0, 0, off.get());
      }
    }
  } catch (...) {
    // The guard is cleared on the error path too, or every later call would return at once.
    PaintingGraphicChildren = false;
    throw;
  }
  PaintingGraphicChildren = false;
}
