// The form skin provider: its life with the form, its window procedure (a
// handler per concern), its answers to skin commands and the automatic
// provider of plain forms. The picture of the frame is in
// sSkinProviderPaint.cpp, the caption's input and commands in sSkinProviderNC.cpp.
#include "frames/sSkinProvider.h"

#include "frames/acAnimation.h"
#include "frames/acCtrlAdapter.h"
#include "frames/acMinAnim.h"
#include "frames/acSBAnimation.h"
#include "frames/sSkinMenus.h"
#include "frames/sSysMenu.h"
#include "framework/Menus.h"
#include "controls/acFade.h"
#include "framework/WinUtils.h"
#include "paint/sSkinPaintWin.h"
#include "skin/sMessages.h"

#include <algorithm>
#include <utility>

// ---- life cycle

TsSkinProvider::TsSkinProvider(TComponent* owner) : TComponent(owner) {
  // An owner that is not a form casts to nullptr, and Init then throws.
  Init(dynamic_cast<TCustomForm*>(owner));
}

TsSkinProvider* TsSkinProvider::CreateRT(TCustomForm* form) {
  auto* p = new TsSkinProvider(form);
  // Initialisation is deferred unless Init made this provider idle; FRunTime lets a designed
  // provider added later replace this one.
  p->FInitPending = !p->FIdle;
  p->FRunTime = true;
  // The first title bar among the form's components is taken; an idle provider takes none.
  for (int i = 0; i < form->ComponentCount() && !p->FIdle; ++i)
    if (auto* bar = dynamic_cast<TsTitleBar*>(form->Components(i))) {
      p->SetTitleBar(bar);
      break;
    }
  return p;
}

TsTitleBar::TsTitleBar(TComponent* owner) : TComponent(owner) {
  // A new title bar attaches itself only to a provider that has none yet.
  if (TsSkinProvider* p = ProviderOf(dynamic_cast<TCustomForm*>(owner)); p && !p->TitleBar()) p->SetTitleBar(this);
}

void TsSkinProvider::SetTitleBar(TsTitleBar* value) {
  if (value == FTitleBar) return;
  // The free notification moves from the old bar to the new one, so Notification can clear the
  // pointer when the bar is freed.
  if (FTitleBar) RemoveFreeNotification(FTitleBar);
  FTitleBar = value;
  if (FTitleBar) FreeNotification(FTitleBar);
  UpdateTitleBar();
}

void TsSkinProvider::UpdateTitleBar() {
  FLayout.HasTitleBar = FTitleBar != nullptr;
  // The layout flag always follows the bar; the caption is repainted only while the form has a
  // live window.
  if (!FIdle && FSkinData && FForm && FForm->HandleAllocated() && !FForm->IsDestroying()) UpdateTitle();
}

void TsSkinProvider::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == FTitleBar) {
    FTitleBar = nullptr;
    UpdateTitleBar();
  }
  if (component == FForm && FForm) {
    // The form's control part is gone, and our link went with it: from now
    // on nothing of the form is touched.
    UnregisterSkinnedForm(FForm);
    // With the link id zero, CallOld and BeforeDestruction no longer touch the form.
    FLinkId = 0;
    FForm = nullptr;
  }
}

TacResizeMode TsSkinProvider::ResizeMode() const {
  // While desktop composition is on, rmBorder is reported as rmStandard; every other mode passes
  // through.
  return FResizeMode == TacResizeMode::rmBorder && acCompositionEnabled() ? TacResizeMode::rmStandard : FResizeMode;
}

void TsSkinProvider::Init(TCustomForm* form) {
  if (!form) throw EInvalidOperation("TsSkinProvider component may be used with forms only!");
  FForm = form;
  // A second provider: a run-time one gives way, a designed one stays.
  for (int i = 0; i < form->ComponentCount(); ++i) {
    auto* other = dynamic_cast<TsSkinProvider*>(form->Components(i));
    if (!other || other == this || other->FIdle) continue;
    if (other->FRunTime) {
      other->Free();
      break;
    }
    FIdle = true;
    return;
  }
  // Skin data is made before the window procedure is attached, because NewWndProc reads FSkinData
  // on every message.
  FSkinData = std::make_unique<TsCommonData>(this, true);
  FSkinData->SetSkinSection("FORM");
  FSkinData->SetCOC(int(TControlKind::SkinProvider));
  // The link lives as long as the form's control (windows come and go under
  // it); the form tells us when it goes first.
  FLinkId = FForm->AttachWindowProc([this](TMessage& m) { NewWndProc(m); });
  FForm->FreeNotification(this);
  RegisterSkinnedForm(FForm);
  // The active state is taken now, since the activation that already happened came before the
  // hook.
  FFormActive = FForm->HandleAllocated() && GetActiveWindow() == FForm->Handle();
}

TsSkinProvider::~TsSkinProvider() = default;

void TsSkinProvider::BeforeDestruction() {
  // The border form goes first, then caption buttons and the timer; SetFormTimer(nullptr) frees
  // the timer.
  FBorderForm.reset();
  if (!FIdle && FSkinData) {
    FreeCaptionButtons();
    SetFormTimer(nullptr);
  }
  if (!FIdle && FForm) {
    if (FLinkId) FForm->DetachWindowProc(FLinkId);
    FLinkId = 0;
    UnregisterSkinnedForm(FForm);
    FForm->RemoveFreeNotification(this);
    // The system's frame is restored only while the form lives and has a window; the procedure is
    // detached before this.
    if (!FForm->IsDestroying() && FForm->HandleAllocated()) {
      // The form goes on with the system's frame: its style bit, no region, a fresh frame.
      UpdateSysMenuStyle(false);
      SetWindowRgn(FForm->Handle(), nullptr, TRUE);
      SetWindowPos(FForm->Handle(), nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  TComponent::BeforeDestruction();
}

void TsSkinProvider::Loaded() {
  TComponent::Loaded();
  // A provider with initialisation pending runs LoadInit later, in NewWndProc, on its first hit
  // test, non-client paint or becoming visible.
  if (!FIdle && !FInitPending && FSkinData && FSkinData->SkinManager() && Skinned()) LoadInit();
}

bool TsSkinProvider::Skinned() const { return !FIdle && FSkinData && FSkinData->Skinned(); }

void TsSkinProvider::LoadInit() {
  // The attribute gets FDrawNonClientArea, so transitions are off exactly while the skin draws the
  // frame.
  if (FForm->HandleAllocated() && acCompositionEnabled() && acDwm().SetWindowAttribute) {
    BOOL off = FDrawNonClientArea;
    acDwm().SetWindowAttribute(FForm->Handle(), 3 /* transitions force-disabled */, &off, sizeof(off));
  }
  PrepareForm();
  if (!FAdapter) InitAdapter();
}

void TsSkinProvider::InitAdapter() {
  if (!Skinned() || (ComponentState() & csDesigning)) return;
  AdoptControls(nullptr);
}

void TsSkinProvider::AdoptControls(TWinControl* owner) {
  if (!Skinned() || !FForm || FForm->IsDestroying()) return;
  if (!FAdapter) FAdapter = std::make_unique<TacCtrlAdapter>(this);
  FAdapter->AddAllItems(owner);
}

void TsSkinProvider::PrepareForm() {
  // Does nothing while initialisation is pending, when idle, without a window or without an active
  // manager.
  if (FInitPending || FIdle || !FForm || !FForm->HandleAllocated()) return;
  TsSkinManager* sm = FSkinData->SkinManager();
  if (!sm || !sm->Active()) return;
  FSkinData->Loaded();
  // The system menu is made once and regenerated on each call.
  if (!FSystemMenu) FSystemMenu = new TsSystemMenu(this);
  FSystemMenu->Generate();
  UpdateSysMenuStyle(FDrawNonClientArea);
  FSkinData->UpdateIndexes();
  FillWnd();
  FLayout.UpdateIndexes();
  FLayout.InitButtonImages();
  FRgnChanged = true;
  FSkinData->MarkStale(TStaleReason::Skin);
  // The form takes the skin's colour only when it is neither loading nor being destroyed,
  // UseGlobalColor is on and no custom colour is set.
  if (!FForm->IsLoading() && !FForm->IsDestroying() && UseGlobalColor && !FSkinData->CustomColor())
    FForm->SetColor(sm->GetGlobalColor());
}

void TsSkinProvider::SetDrawNonClientArea(bool value) {
  if (value == FDrawNonClientArea) return;
  FDrawNonClientArea = value;
  if (!FForm->HandleAllocated()) return;
  UpdateSysMenuStyle(value && Skinned());
  // The region is removed only when the skin stops drawing the frame; the applied region is
  // forgotten with it.
  if (!value) SetWindowRgn(FForm->Handle(), nullptr, TRUE), FRegionSet = false, FAppliedRgn.clear();
  FRgnChanged = true;
  FSkinData->MarkStale(TStaleReason::Content);
  // SWP_FRAMECHANGED makes the system recompute the non-client area for the new style.
  SetWindowPos(FForm->Handle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TsSkinProvider::UpdateTitle() {
  if (FIdle || !FSkinData) return;
  FSkinData->MarkStale(TStaleReason::Text);
  // A wParam of 1 asks for the whole frame to be repainted.
  if (FForm && FForm->HandleAllocated() && !FForm->IsDestroying()) SendMessageW(FForm->Handle(), WM_NCPAINT, 1, 0);
}

// ---- the minimise animation's state

bool TsSkinProvider::Animating() const { return (FFormState & (acFS_MINIMIZING | acFS_RESTORING)) != 0; }

// Minimising and restoring exclude each other: entering one clears the other.
void TsSkinProvider::EnterMinimizing() { FFormState = (FFormState | acFS_MINIMIZING) & ~acFS_RESTORING; }

void TsSkinProvider::EnterRestoring() { FFormState = (FFormState & ~acFS_MINIMIZING) | acFS_RESTORING; }

void TsSkinProvider::LeaveAnimation(int bits) { FFormState &= ~bits; }

void TsSkinProvider::SetFormTimer(TacThreadedTimer* timer) {
  if (timer == FFormTimer) return;
  // Passing the current timer does nothing; any other value frees the old timer before storing the
  // new one, so nullptr just frees.
  if (FFormTimer) std::exchange(FFormTimer, nullptr)->Free();
  FFormTimer = timer;
}

// ---- window procedure

void TsSkinProvider::CallOld(TMessage& m) {
  // Once the form has gone (link id 0) the message is dropped unhandled and m stays as it was.
  if (FLinkId) FForm->CallPreviousWindowProc(FLinkId, m);
}

void TsSkinProvider::CallOldHidden(TMessage& m) {
  const HWND wnd = FForm->Handle();
  // With redraw off the system's default handling paints no caption of its own.
  const bool hide = FDrawNonClientArea && IsWindowVisible(wnd);
  // Redraw is switched back on also when the old handling throws, but only if the window still
  // exists.
  if (hide) SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
  try {
    CallOld(m);
  } catch (...) {
    if (hide && IsWindow(wnd)) SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
    throw;
  }
  if (hide && IsWindow(wnd)) SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
}

void TsSkinProvider::SendFrameRepaint() {
  if (FForm->HandleAllocated()) SendMessageW(FForm->Handle(), WM_NCPAINT, 1, 0);
}

// Codes the provider leaves go on to the form's own handling.
class TsSkinProvider::TCommands : public TSkinCommandTarget {
public:
  explicit TCommands(TsSkinProvider& p) : P(p), Link(p.FSkinData.get()) {}

protected:
  bool OnIsSkinned(TMessage& m) override { return Answer(m, 1); }
  void* SkinProvider() override { return &P; }
  void* SkinManagerAddress() override { return Link->SkinManager(); }
  TsCommonData* SkinLink() override { return Link; }
  // X goes into the low word and Y into the high word, each cut to 16 bits.
  bool OnGetOffset(TMessage& m) override { return Answer(m, MAKELONG(WORD(P.OffsetX()), WORD(P.OffsetY()))); }
  bool OnBGChanged(TMessage&) override {
    Link->MarkStale(TStaleReason::Parent);
    return true;
  }
  bool OnGetColor(TMessage& m) override {
    // Skinned forms report the layout's form colour, others the form's colour as RGB.
    return Answer(m, LRESULT(P.Skinned() ? P.FLayout.FormColor() : ColorToRGB(P.FForm->Color())));
  }
  bool OnMouseLeave(TMessage&) override {
    P.CaptionModel().Leave();
    return true;
  }
  bool OnSkinState(TMessage& m) override { return ::HandleSkinCommand(m, Link); }
  bool OnGetBackground(TMessage& m, TBGRequest* req) override;
  bool OnSkinLoaded(TMessage& m) override;
  bool OnSkinRemoved(TMessage& m) override;
  bool OnRefresh(TMessage& m) override;
  bool OnControlAdded(TMessage&, TWinControl* control) override {
    if (!P.FForm->IsLoading()) P.AdoptControls(control);
    return true;
  }
  bool OnSetUpdating(TMessage& m) override {
    // A low word of 1 turns updating on, any other value off; turning it on also marks the cache
    // stale.
    Link->SetUpdating(m.WParamLo() == 1);
    if (Link->Updating()) Link->MarkStale(TStaleReason::Updating);
    return true;
  }
  // Only the frame's own updating: the cache is rebuilt for the asker on request.
  bool OnIsUpdating(TMessage& m) override { return Answer(m, Link->Updating() ? 1 : 0); }
  bool OnParentReady(TMessage&) override {
    // Only a frame still updating is released and repainted; otherwise the notice does nothing.
    if (Link->Updating()) {
      Link->SetUpdating(false);
      P.SendFrameRepaint();
    }
    return true;
  }
  bool OnTitleChanged(TMessage& m) override {
    // An LParam of 1 means the text changed, so the caption is redrawn from fresh text; the frame
    // repaints either way.
    if (m.LParam == 1) Link->MarkStale(TStaleReason::Text);
    P.SendFrameRepaint();
    return true;
  }

private:
  // A command naming another manager is declined here, so it falls through to the form's old
  // procedure.
  bool Ours(const TMessage& m) const {
    TsSkinManager* sm = Link->SkinManager();
    return sm && m.LParam == LPARAM(sm);
  }

  TsSkinProvider& P;
  TsCommonData* const Link;
};

bool TsSkinProvider::TCommands::OnGetBackground(TMessage& m, TBGRequest* p) {
  // The result is always 0; the answer travels in the request, and a null request is accepted
  // without one.
  m.Result = 0;
  if (!p) return true;
  TBGRequest& req = *p;
  // A plain colour is given when the form is not skinned, the skin does not draw the frame or the
  // frame cache could not be painted.
  if (!P.Skinned() || !P.FDrawNonClientArea || !P.PaintFrameCache()) {
    req.Kind = bgColor;
    req.Color = P.Skinned() ? Link->GetControlColor(0) : ColorToRGB(P.FForm->Color());
    if (req.DrawNow && req.TargetDC) FillDC(req.TargetDC, req.R, req.Color);
    return true;
  }
  // The asker's origin in the client is (OffsetX, OffsetY) further in the whole-window cache.
  req.Offset.X += P.OffsetX();
  // Example: an asker at client (10, 10) with offsets (8, 31) reads the cache from (18, 41).
  req.Offset.Y += P.OffsetY();
  req.Kind = bgBitmap;
  if (req.DrawNow) {
    if (req.TargetDC)
      CopyCacheToDC(nullptr, Link, OffsetRect(req.R, req.Offset.X - req.R.Left, req.Offset.Y - req.R.Top), req.R,
                    req.TargetDC, false);
  } else {
    // Without DrawNow the asker gets the cache bitmap itself to copy from.
    req.Bmp = Link->Cache();
  }
  return true;
}

bool TsSkinProvider::TCommands::OnSkinLoaded(TMessage& m) {
  // Declining returns false, so NewWndProc passes the command on to the old procedure.
  if (!Ours(m)) return false;
  ::HandleSkinCommand(m, Link);
  // PrepareForm reloads indexes and images for the new skin before the cache is marked stale and
  // the region recomputed.
  P.PrepareForm();
  Link->MarkStale(TStaleReason::Skin);
  P.FRgnChanged = true;
  if (P.FForm->HandleAllocated()) {
    P.UpdateExBorders(true);
    P.SendFrameRepaint();
    RedrawWindow(P.FForm->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  P.AdoptControls(nullptr);
  return true;
}

bool TsSkinProvider::TCommands::OnSkinRemoved(TMessage& m) {
  if (!Ours(m)) return false;
  // Caption buttons and the border form go before the link hears of the removal.
  P.FreeCaptionButtons();
  P.FBorderForm.reset();
  ::HandleSkinCommand(m, Link);
  // Every adopted window gets its procedure, theme and colours back.
  P.FAdapter.reset();
  TacCtrlAdapter::RestoreLabels(P.FForm);
  P.UpdateSysMenuStyle(false);
  if (P.FForm->HandleAllocated()) {
    SetWindowRgn(P.FForm->Handle(), nullptr, TRUE);
    P.FRegionSet = false;
    P.FAppliedRgn.clear();
    // The form's colour returns to clBtnFace only when the skin had set it.
    if (P.UseGlobalColor && !Link->CustomColor()) P.FForm->SetColor(clBtnFace);
    SetWindowPos(P.FForm->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The cache is dropped last, after the frame change has been asked for.
  Link->DropCache();
  return true;
}

bool TsSkinProvider::TCommands::OnRefresh(TMessage& m) {
  if (!Ours(m)) return false;
  // A removed skin left the link updating, and every child waits while
  // it is: the repaint ends that, also for a form not shown now.
  Link->SetUpdating(false);
  P.FRgnChanged = true;
  Link->MarkStale(TStaleReason::Skin);
  // Ours has confirmed a manager, so SkinManager() is not null here.
  if (P.UseGlobalColor && !Link->CustomColor() && !P.FForm->IsLoading()) P.FForm->SetColor(Link->SkinManager()->GetGlobalColor());
  P.AdoptControls(nullptr);
  if (P.FForm->HandleAllocated() && IsWindowVisible(P.FForm->Handle()))
    RedrawWindow(P.FForm->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  P.UpdateExBorders(true);
  // The adapted controls get the refresh command too, after the form's own refresh.
  if (P.FAdapter) P.FAdapter->WndProc(m);
  return true;
}

// A fresh command target per command; it keeps only references to this provider and its link.
bool TsSkinProvider::HandleSkinCommand(TMessage& m) { return TCommands(*this).DispatchSkinCommand(m); }

// ---- the window procedure

void TsSkinProvider::NewWndProc(TMessage& m) {
  // An idle provider, or one without skin data, leaves every message to the form.
  if (FIdle || !FSkinData) {
    CallOld(m);
    return;
  }
  if (m.Msg == SM_SKINCMD) {
    if (!HandleSkinCommand(m)) CallOld(m);
    return;
  }
  // The deferred initialisation runs on the first hit test, non-client paint or becoming visible,
  // and only once.
  if (FInitPending && (m.Msg == WM_NCHITTEST || m.Msg == WM_NCPAINT || (m.Msg == CM_VISIBLECHANGED && m.WParam))) {
    FInitPending = false;
    LoadInit();
  }
  if (m.Msg == WM_NCDESTROY) {
    // The old procedure destroys the window first; the provider outlives it and only forgets what
    // belonged to that window.
    CallOld(m);
    WindowGone();
    return;
  }
  // While the form or provider is being destroyed, or the skin is off, the form handles everything
  // itself.
  if (FForm->IsDestroying() || IsDestroying() || !Skinned() || !FForm->HandleAllocated()) {
    CallOld(m);
    return;
  }
  // Each group returns true when it handled the message fully; the first such group ends dispatch,
  // in this order.
  if (FrameMessage(m) || PlacementMessage(m) || ClientMessage(m) || SessionMessage(m) || MenuMessage(m) ||
      ChildMessage(m))
    return;
  if (m.Msg == WM_SYSCOMMAND) return SysCommand(m);
  if (FDrawNonClientArea && CaptionInput(m)) return;
  CallOld(m);
}

// The caption's input while the skin draws the frame (the system's otherwise).
bool TsSkinProvider::CaptionInput(TMessage& m) {
  if (m.Msg == WM_NCHITTEST) return NCHitTest(m);
  if (m.Msg == WM_NCMOUSEMOVE) {
    // Mouse moves over a disabled form's frame go to the old procedure, and the manager's active
    // control does not change.
    if (!FForm->Enabled()) return false;
    if (TsSkinManager* sm = FSkinData->SkinManager()) sm->SetActiveControl(FForm->Handle());
  }
  return CaptionMessage(m);
}

// The window went (the form may make another): what belonged to it goes too.
void TsSkinProvider::WindowGone() {
  FreeCaptionButtons();
  FBorderForm.reset();
  CaptionModel().CaptureLost();
  CaptionModel().SetHot(0, false);
  FRegionSet = false;
  FAppliedRgn.clear();
  FRgnChanged = true;
  FSysMenuRemoved = false;
  FMeasuredCaption = "\x01";
  FSkinData->MarkStale(TStaleReason::Size);
}

bool TsSkinProvider::FrameMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_NCCREATE:
      CallOld(m);
      PrepareForm();
      return true;
    case WM_NCPAINT:
      // The first non-client paint prepares a form not prepared yet.
      if (!FSystemMenu) PrepareForm();
      // When the skin does not draw the frame, the system paints it.
      if (!FDrawNonClientArea) return false;
      PaintNonClient();
      UpdateExBorders(true);
      m.Result = 0;
      return true;
    case WM_NCACTIVATE:
      if (!FDrawNonClientArea) return false;
      Activate(m);
      return true;
    case WM_SETTEXT:
      // Hidden so the default text handling paints no caption; cached glows and text are then
      // dropped and the skinned frame repainted.
      CallOldHidden(m);
      FPainter.DropGlows();
      FSkinData->MarkStale(TStaleReason::Text);
      SendFrameRepaint();
      return true;
    case WM_SETICON:
      CallOldHidden(m);
      FSkinData->MarkStale(TStaleReason::Content);
      SendFrameRepaint();
      return true;
    case WM_ACTIVATE:
      CallOld(m);
      // Each activation refreshes the system menu's items.
      if (LOWORD(m.WParam) != WA_INACTIVE && FSystemMenu) FSystemMenu->UpdateItems(false);
      return true;
    case CM_ENABLEDCHANGED:
      CallOld(m);
      FSkinData->MarkStale(TStaleReason::State);
      SendFrameRepaint();
      return true;
    case CM_DPICHANGED:
      CallOld(m);
      DpiChanged();
      return true;
    default:
      return false;
  }
}

void TsSkinProvider::DpiChanged() {
  // Fonts, measured caption and glows are dropped even for an unskinned form; the rest needs a
  // window and a skin.
  FCaptionFontSet = false;
  FMeasuredCaption = "\x01";
  FPainter.DropGlows();
  if (!FForm->HandleAllocated() || !Skinned()) return;
  FillWnd();
  FLayout.UpdateIndexes();
  FLayout.InitButtonImages();
  FSkinData->DropCache();
  FPainter.BGChanged = true;
  FRgnChanged = true;
  SendFrameRepaint();
}

bool TsSkinProvider::PlacementMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_SIZE:
      Resized(m);
      return true;
    case WM_WINDOWPOSCHANGING:
      WindowPosChanging(m);
      // The snapped position is set before the old handler sees the WINDOWPOS.
      CallOld(m);
      // Minimised by other means than the minimise command.
      if (const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.LParam); pos && FForm->HandleAllocated())
        MinAnimPosChanging(this, *pos);
      return true;
    case WM_WINDOWPOSCHANGED:
      CallOld(m);
      // The extra borders follow the new position and size.
      UpdateExBorders(false);
      return true;
    case WM_GETMINMAXINFO:
      // The limits are filled in before the old handler runs, which then sees them.
      MinMaxInfo(m);
      CallOld(m);
      return true;
    case WM_QUERYREGIONCHANGE:  // a skinned form accepts region changes
    case WM_QUERYREGIONCHANGE_OLD:
      // Answering 0 accepts the region change.
      m.Result = 0;
      return true;
    default:
      return false;
  }
}

bool TsSkinProvider::ClientMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      // With client drawing off or the form not showing, the old procedure erases as usual.
      if (!DrawClientArea || !FForm->Showing()) return false;
      // Within our own BeginPaint the paint that asked copies the same background next.
      if (!FInBeginPaint) CopyClientBackground(HDC(m.WParam));
      // A result of 1 tells the system the background is erased.
      m.Result = 1;
      return true;
    case WM_PAINT:
      if (!DrawClientArea || !FForm->Showing()) return false;
      WmPaint(m);
      return true;
    case WM_PRINT:
      return Print(m);
    case WM_PRINTCLIENT:
      // Answered 0 without painting anything.
      m.Result = 0;
      return true;
    case CM_VISIBLECHANGED:
      CallOld(m);
      // A hidden form drops its cache; it is rebuilt when shown again.
      if (!m.WParam) FSkinData->DropCache();
      return true;
    default:
      return false;
  }
}

bool TsSkinProvider::SessionMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_QUERYENDSESSION:
      // Fades end before the session does; the wait is bounded.
      acFadeStop = true;
      if (!Application || !Application->Terminated()) WaitForButtonFades(500);
      CallOld(m);
      if (!m.Result) acFadeStop = false;  // refused here: the session goes on
      return true;
    case WM_ENDSESSION:
      if (!m.WParam) acFadeStop = false;  // cancelled elsewhere: fades play again
      CallOld(m);
      return true;
    default:
      return false;
  }
}

// Standard controls are adopted when the form shows and as children come;
// the show animation then plays, a hide animation starts before the form goes.
bool TsSkinProvider::ChildMessage(TMessage& m) {
  switch (m.Msg) {
    case CM_SHOWINGCHANGED:
      // Controls are adopted before the showing change is passed on.
      if (FForm->Showing()) AdoptControls(nullptr);
      // When no animation plays, the change is passed on plainly; otherwise the animation passes
      // it on itself.
      if (!AnimateShowingChange(this, [&] { CallOld(m); })) CallOld(m);
      return true;
    case CM_CONTROLLISTCHANGE:
      CallOld(m);
      // WParam is the control and LParam nonzero for added, zero for removed; non-windowed
      // controls and forms without an adapter are left alone.
      if (auto* w = dynamic_cast<TWinControl*>(reinterpret_cast<TControl*>(m.WParam)); w && FAdapter) {
        if (m.LParam)
          FAdapter->AddNewItem(w);
        else
          FAdapter->RemoveItem(FAdapter->IndexOf(w));  // its window gets its own procedure back
      }
      return true;
    case WM_PARENTNOTIFY:
      CallOld(m);
      // A new child window, outside form loading, gets adopted at once.
      if (LOWORD(m.WParam) == WM_CREATE && !FForm->IsLoading()) AdoptControls(nullptr);
      return true;
    default:
      return false;
  }
}

// ---- skinned popup menus

bool TsSkinProvider::MenuMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      // Our own owner-drawn menu items, found by menu and command; a control's items pass on.
      return DispatchMenuMessage(m.Msg, m.WParam, m.LParam, m.Result);
    case WM_CONTEXTMENU:
      // The form's popup menu is skinned before it opens; returning false lets the message reach
      // the old procedure, which shows it.
      SkinPopupMenu(SkinData()->SkinManager(), FForm->PopupMenu());
      return false;
    case WM_INITMENUPOPUP:
      // A menu of ours that nobody skinned before showing it (the system then measures it).
      CallOld(m);
      SkinOpeningMenu(SkinData()->SkinManager(), HMENU(m.WParam));
      return true;
    default:
      return false;
  }
}

void TsSkinProvider::Activate(TMessage& m) {
  if (!FSystemMenu) PrepareForm();
  const bool active = m.WParam != 0;
  const TsGeneralData* gd = FSkinData->Section();
  // The state is stale when activation changes, and always when the section has more than one
  // state.
  if (active != FFormActive || (gd && gd->States > 1)) FSkinData->MarkStale(TStaleReason::State);
  FFormActive = active;
  // The system must not draw its caption: lParam -1 asks it to leave the frame alone.
  TMessage d = m;
  d.LParam = -1;
  CallOld(d);
  m.Result = d.Result;
  // An inactive form loses its hot caption element.
  if (!active) SetHotHT(0, false);
  SendFrameRepaint();
}


void TsSkinProvider::Resized(TMessage& m) {
  CallOld(m);
  FPainter.DropGlows();
  const TRect wr = WindowRectNow();
  TBitmap& cache = *FSkinData->Cache();
  // The cache is rebuilt on a size change and also on maximise or restore, even at an unchanged
  // size.
  if (cache.Width() != wr.Width() || cache.Height() != wr.Height() || m.WParam == SIZE_MAXIMIZED ||
      m.WParam == SIZE_RESTORED) {
    FSkinData->MarkStale(TStaleReason::Size);
    FRgnChanged = true;
    if (FForm->Showing() && IsWindowVisible(FForm->Handle())) {
      // The size change itself brings the frame paint; the client follows the new cache.
      RedrawWindow(FForm->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
      // Child controls are told the background changed so they fetch the new cache.
      TMessage bg = MakeSkinCommand(SKC_BGCHANGED);
      BroadcastToControls(FForm, bg);
    }
  }
  FLastClientRect = FForm->ClientRect();
}

void TsSkinProvider::SnapTo(WINDOWPOS& pos) {
  const HWND wnd = FForm->Handle();
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST), &mi);
  // Stay-on-top forms snap to the whole monitor, others to its work area.
  const RECT area = FForm->FormStyle() == TFormStyle::fsStayOnTop ? mi.rcMonitor : mi.rcWork;
  const TRect wr = WindowRectNow();
  const int w = wr.Width(), h = wr.Height(), b = SnapBuffer;
  // A window edge within the buffer of an area edge is moved flush. Example: buffer 10, right edge
  // 1920, width 800, x 1115 gives 1915 - 1920 = -5, so x becomes 1120; x 7 against a left edge of
  // 0 becomes 0.
  auto snap = [b](int& p, int edge, int size) {
    if (std::abs(p + size - edge) < b) p = edge - size;
  };
  snap(pos.x, area.right, w);
  snap(pos.y, area.bottom, h);
  // Left and top are checked last, so they win when both edges of a direction are within the
  // buffer.
  snap(pos.x, area.left, 0);
  snap(pos.y, area.top, 0);
}

void TsSkinProvider::WindowPosChanging(TMessage& m) {
  auto* pos = reinterpret_cast<WINDOWPOS*>(m.LParam);
  // No snapping without a position, with the option off, while loading, maximised, for a size-only
  // change, at (0, 0) or when the form is not showing.
  if (!pos || !ScreenSnap || FForm->IsLoading() || IsZoomed(FForm->Handle()) || (pos->flags & SWP_NOMOVE) ||
      (pos->x == 0 && pos->y == 0) || !FForm->Showing())
    return;
  SnapTo(*pos);
}

void TsSkinProvider::MinMaxInfo(TMessage& m) {
  auto* mmi = reinterpret_cast<MINMAXINFO*>(m.LParam);
  if (!mmi || !FDrawNonClientArea || FForm->BorderStyle() == TFormBorderStyle::bsNone || FForm->Parent()) return;
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(MonitorFromWindow(FForm->Handle(), MONITOR_DEFAULTTONEAREST), &mi);
  const RECT area = FForm->FormStyle() == TFormStyle::fsStayOnTop ? mi.rcMonitor : mi.rcWork;
  // The maximised frame extends by the frame width beyond the area on every side. Example: work
  // area at the monitor's origin and a frame width of 4 give position (-4, -4) and a size 8 larger
  // each way.
  const int a = FLayout.FrameWidth();
  mmi->ptMaxPosition = {area.left - mi.rcMonitor.left - a, area.top - mi.rcMonitor.top - a};
  mmi->ptMaxSize = {area.right - area.left + 2 * a, area.bottom - area.top + 2 * a};
}

// ---- automatic provider

namespace {

bool ExcludedClass(const String& name) { return name == "TApplication" || name == "TfcPopup"; }

// A form whose window is being made and not yet bound to it.
bool FormBeingCreated() {
  // Forms are searched from the last in the screen's list.
  for (int i = Screen->FormCount() - 1; i >= 0; --i) {
    TCustomForm* form = Screen->Forms(i);
    if (form && !form->IsDestroying() && !form->HandleAllocated() && form->ControlState.Contains(csCreating))
      return true;
  }
  return false;
}

void AutoSkinForm(TsSkinManager* manager, HWND wnd) {
  if (!manager || !Screen || !wnd || !IsWindow(wnd)) return;
  const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
  // Borderless popups are never skinned.
  if ((style & WS_POPUP) && !(style & WS_BORDER)) return;
  // A window still being created that no form is making is not a form:
  // it is not probed before its own procedure has seen its first message.
  const bool creating = !FindControl(wnd);
  if (creating && !FormBeingCreated()) return;
  if (IsSkinAware(wnd)) return;  // also binds a form's new window to it
  for (int i = Screen->FormCount() - 1; i >= 0; --i) {
    TCustomForm* form = Screen->Forms(i);
    if (!form || form->IsDestroying() || !form->HandleAllocated() || form->Handle() != wnd) continue;
    // A form whose Tag has every bit of -98 set is left unskinned.
    if ((form->Tag & -98) == -98) return;
    // The main form is not given a provider while its window is still being created.
    if (creating && Application && form == Application->MainForm()) return;
    if (form->IsLoading()) return;
    if (ExcludedClass(form->ClassName())) return;
    if (!manager->SkinningRules().Contains(srStdForms)) return;
    // Any provider on the form, idle or not, means none is added.
    for (int c = 0; c < form->ComponentCount(); ++c)
      if (dynamic_cast<TsSkinProvider*>(form->Components(c))) return;
    TsSkinProvider* p = TsSkinProvider::CreateRT(form);
    // A run-time provider keeps the form's own colour and makes no skinned menu.
    p->UseGlobalColor = false;
    p->MakeSkinMenu = false;
    if (creating) return;  // nothing shown yet; its first paints are skinned
    // With composition on the client is repainted now and the frame by an explicit paint;
    // otherwise pending paints run first and the frame is invalidated.
    if (acCompositionEnabled()) {
      RedrawWindow(wnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
      SendMessageW(wnd, WM_NCPAINT, 1, 0);
    } else {
      UpdateWindow(wnd);
      RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
    }
    return;
  }
}

}  // namespace

void InstallFormSkinning() {
  acHooks.AutoSkinForm = AutoSkinForm;
  acHooks.AfterFormAnimation = [](HWND wnd, TacAnimEvent animType) {
    if (auto* form = dynamic_cast<TCustomForm*>(FindControl(wnd)))
      if (TsSkinProvider* p = ProviderOf(form); p && p->OnAfterAnimation) p->OnAfterAnimation(p, animType);
  };
  acHooks.AnimateApplication = MinAnimApplication;
  acHooks.BorderCover = [](HWND wnd, TacBorderStep step) {
    TsSkinProvider* p = ProviderOf(dynamic_cast<TCustomForm*>(FindControl(wnd)));
    TacBorderForm* b = p ? p->BorderForm() : nullptr;
    if (!b) return false;
    switch (step) {
      case TacBorderStep::Capture:
        return b->CaptureCover();
      case TacBorderStep::ShowCaptured:
        // The cover shows at the form's alpha-blend value when it uses one, else at 255.
        b->ShowCover(p->Form()->AlphaBlend() ? p->Form()->AlphaBlendValue() : 255);
        return b->HasCover();
      case TacBorderStep::Release:
        // Release reports false when there was no cover to release.
        if (!b->HasCover()) return false;
        b->ReleaseCover();
        return true;
    }
    return false;
  };
  acHooks.BorderSkinFade = [](HWND wnd, int time, TacAnimType mode, uint8_t blend) {
    TsSkinProvider* p = ProviderOf(dynamic_cast<TCustomForm*>(FindControl(wnd)));
    return p && p->PlayExBorderFade(time, mode, blend);
  };
}

TsSkinProvider* ProviderOf(TCustomForm* form) {
  if (!form) return nullptr;
  for (int c = 0; c < form->ComponentCount(); ++c)
    if (auto* p = dynamic_cast<TsSkinProvider*>(form->Components(c)); p && !p->Idle()) return p;
  return nullptr;
}
