/*
 * Implements the skinned single-line edit and the label bound to it. TsEdit paints from a cached
 * bitmap. PrepareCache fills that bitmap with the skin section or parent background, the text or
 * hint, and the disabled look when disabled. PaintClient and PaintBorder copy it to the window,
 * except that the system edit paints the client while SystemPaintsClient says so. SkinnedWndProc
 * routes skin commands to the link's handler, answers paint, erase, non-client and print messages
 * from the cache, and marks the cache stale after text, font, visibility and enabled changes.
 * TsBoundLabel creates, places and deletes a TsEditLabel beside the edit, and follows the edit's
 * size, visibility and enabled state.
 */
#include "controls/sEditWin.h"

#include "controls/acFade.h"
#include "controls/acGlow.h"
#include "framework/Forms.h"
#include "paint/sGraphUtils.h"
#include "paint/sSkinPaintWin.h"
#include "skin/sMessages.h"

#include <utility>

// ---- bound label

TsEditLabel::~TsEditLabel() {
  // A label destroyed from elsewhere reports it through LabelGone.
  if (BoundLabel) BoundLabel->LabelGone();
}

TsBoundLabel::TsBoundLabel(TWinControl* edit) : FEdit(edit), FFont(std::make_unique<TFont>()) {}

TsBoundLabel::~TsBoundLabel() {
  // The pointer is cleared before the delete, and the back pointer is nulled so the label's
  // destructor does not call LabelGone on this object.
  if (TsEditLabel* label = std::exchange(FTheLabel, nullptr)) {
    label->BoundLabel = nullptr;
    delete label;
  }
}

void TsBoundLabel::ApplyAlignment() {
  if (FTheLabel) FTheLabel->SetAlignment(TAlignment(BoundLabelAlignment(FLayout)));
}

void TsBoundLabel::SetActive(bool value) {
  if (value == Active()) return;
  if (!value) {
    // Same order as the destructor: detach, clear the back pointer, then delete.
    TsEditLabel* label = std::exchange(FTheLabel, nullptr);
    label->BoundLabel = nullptr;
    delete label;
    return;
  }
  // The label is built hidden and fully configured, and only then shown according to the edit's
  // visibility and aligned.
  auto* label = new TsEditLabel(FEdit);
  label->BoundLabel = this;
  FTheLabel = label;
  label->Hide();
  label->SetFont(FFont.get());
  ApplyAlignment();
  label->SetName(FEdit->Name() + "Label");
  // An empty caption falls back to the edit's name.
  if (FText.empty()) FText = FEdit->Name();
  // Parented to the edit's parent, so it sits beside the edit and not inside it.
  label->SetParent(FEdit->Parent());
  label->SetCaption(FText);
  label->SetEnabled(FEdit->Enabled());
  label->SetAutoSize(true);
  label->SetVisible(FEdit->Visible());
  AlignLabel();
}

void TsBoundLabel::SetCaption(const String& value) {
  if (value == FText) return;
  FText = value;
  if (FTheLabel) {
    FTheLabel->SetCaption(value);
    AlignLabel();
  }
}

void TsBoundLabel::SetLayout(TsCaptionLayout value) {
  if (value == FLayout) return;
  FLayout = value;
  ApplyAlignment();
  AlignLabel();
}

void TsBoundLabel::SetIndent(int value) {
  if (value == FIndent) return;
  FIndent = value;
  AlignLabel();
}

void TsBoundLabel::SetMaxWidth(int value) {
  if (value == FMaxWidth) return;
  FMaxWidth = value;
  AlignLabel();
}

void TsBoundLabel::SetFont(const TFont* value) {
  if (!FTheLabel) {
    // Without a label, the font is stored and handed over when SetActive creates one.
    FFont->Assign(value);
    return;
  }
  FTheLabel->SetFont(value);
  FTheLabel->SetParent(FEdit->Parent());
  AlignLabel();
}

void TsBoundLabel::SetUseSkinColor(bool value) {
  if (FTheLabel) FTheLabel->SetUseSkinColor(value);
}

void TsBoundLabel::AlignLabel() {
  // Missing or hidden labels are not placed; a later CM_VISIBLECHANGED aligns the label once it
  // shows.
  if (!FTheLabel || !FTheLabel->Visible()) return;
  FTheLabel->SetMaxWidth(FMaxWidth);
  if (FTheLabel->Parent() != FEdit->Parent()) FTheLabel->SetParent(FEdit->Parent());
  // Decided by the caption on one line: the wrapped label is narrower and
  // would switch wrapping off again at the next alignment.
  const int oneLine = LabelWidthWithin(FTheLabel->SingleLineWidth(), FMaxWidth);
  // An empty answer leaves the wrapping as it is.
  if (const auto wrap = BoundLabelWordWrap(FMaxWidth, oneLine)) FTheLabel->SetWordWrap(*wrap);
  FTheLabel->AdjustBounds();
  // Placed by its final size: wrapping changes the height.
  const TSize size{FTheLabel->Width(), FTheLabel->Height()};
  const TPoint pos = BoundLabelPos(FLayout, FEdit->BoundsRect(), size, FIndent);
  FTheLabel->SetBounds(pos.X, pos.Y, size.cx, size.cy);
}

void TsBoundLabel::HandleOwnerMsg(const TMessage& m, TControl* owner) {
  // Size and position changes realign the label; visibility and enabled state are copied over
  // first, then it is realigned.
  if (!FTheLabel || !owner) return;
  switch (m.Msg) {
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
      AlignLabel();
      break;
    case CM_VISIBLECHANGED:
      FTheLabel->SetVisible(owner->Visible());
      AlignLabel();
      break;
    case CM_ENABLEDCHANGED:
      FTheLabel->SetEnabled(owner->Enabled());
      AlignLabel();
      break;
    default:
      break;
  }
}

// ---- TsEdit

TsEdit::TsEdit(TComponent* owner) : TEdit(owner), FDisabledKind(dkBlended) {
  // The link and its command handler come first, then the control kind and the bound label.
  FCommonData = MakeControlLink<TCommands>(this, *this);
  FCommonData->SetCOC(int(TControlKind::Edit));
  FBoundLabel = std::make_unique<TsBoundLabel>(this);
}

TsEdit::~TsEdit() {
  // The bound label goes first, deleting its label while the edit still exists; then the glow is
  // hidden.
  FBoundLabel.reset();
  HideLinkGlow(FCommonData.get());
  // The window goes while the link is still there to answer its last messages.
  DestroyHandle();
  FCommonData.reset();
}

void TsEdit::Loaded() {
  TEdit::Loaded();
  FCommonData->Loaded();
}

void TsEdit::CreateWnd() {
  TEdit::CreateWnd();
  FCommonData->Loaded();
}

void TsEdit::SetDisabledKind(unsigned value) {
  if (value == FDisabledKind) return;
  FDisabledKind = value;
  FCommonData->Invalidate(false);
}

void TsEdit::SetTextHint(const String& value) {
  if (value == FTextHint) return;
  FTextHint = value;
  FCommonData->Invalidate(false);
}

TacEditFrame TsEdit::Frame() const {
  TacEditFrame f;
  f.SingleBorder = BorderStyle() == TBorderStyle::bsSingle;
  f.Ctl3D = Ctl3D();
  return f;
}

int TsEdit::BorderWidth() const { return EditBorderWidth(Frame()); }

bool TsEdit::PrepareCache() {
  TsCommonData* link = FCommonData.get();
  // Fails without a parent, without a size, or when the parent's background is not ready. The
  // callers then set the link to updating.
  if (!Parent()) return false;
  link->EnsureCacheBitmap();
  if (Width() <= 0 || Height() <= 0) return false;
  const TRect r = Rect(0, 0, Width(), Height());
  const TPoint pos = Point(Left(), Top());
  const int state = link->IsHot();
  TBGRequest req;
  // A bordered edit paints its skin section from the parent. A borderless one paints the parent
  // background in BorderlessState, which TsMaskEdit fixes at 0.
  if (BorderStyle() == TBorderStyle::bsSingle) {
    if (!PaintSectionFromParent(link, Parent(), state, r, pos, link->Cache(), false)) return false;
  } else {
    RequestControlBG(req, Parent(), false);
    if (req.Kind == bgNotReady) return false;
    TCacheInfo ci;
    BGRequestToCacheInfo(req, ci);
    PaintLinkBG(link, ci, BorderlessState(state), r, pos, link->CacheView());
  }
  PaintText();
  // The disabled look is laid over the finished cache, using the parent's colour and background.
  if (!Enabled()) {
    RequestControlBG(req, Parent(), false);
    TCacheInfo ci;
    BGRequestToCacheInfo(req, ci);
    PaintDisabledLook(link->CacheView(), FDisabledKind, ColorToRGB(Parent()->Color()), pos, ci);
  }
  link->MarkFresh();
  return true;
}

// While enabled and hot, the system edit draws the client and the skin only the frame.
bool TsEdit::SystemPaintsClient() { return Enabled() && FCommonData->IsHot(); }

void TsEdit::DrawCacheText(const String& text, const TRect& r, UINT flags) {
  TsCommonData* link = FCommonData.get();
  // Alignment comes from PaintedAlignment, so subclasses can paint differently while unfocused.
  flags |= DrawTextAlignment(PaintedAlignment());
  WriteText32(link->Cache(), text, Enabled(), link->Model(), link->IsHot() != 0, link->SkinIndex(), flags,
              r, Font());
}

void TsEdit::PaintText() {
  TsCommonData* link = FCommonData.get();
  TBitmap* bmp = link->Cache();
  if (!bmp || bmp->Empty()) return;
  const TRect tr = EditTextRect(Frame(), Width(), Height());
  UINT flags = DT_SINGLELINE | DT_NOPREFIX | DT_TOP;
  const String text = PaintedText();
  if (!text.empty()) {
    DrawCacheText(PasswordChar() ? PasswordDisplayText(text, char32_t(PasswordChar())) : text, tr, flags);
  } else if (!FTextHint.empty()) {
    TCanvas* canvas = bmp->Canvas();
    canvas->SetFont(Font());
    // Skinned, the hint mixes the font colour with the background at 65; unskinned, it uses the
    // system grey text colour.
    const TColor hint = link->Skinned() ? MixColors(ColorToRGB(Font()->Color()), ColorToRGB(Color()), 65)
                                        : TColor(clGrayText);
    canvas->Font()->SetColor(hint);
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    TRect r = tr;
    canvas->DrawText(FTextHint, r, flags | DrawTextAlignment(PaintedAlignment()));
    canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
    // GDI leaves alpha 0 under the text; the cache is opaque.
    const TPixelView v = link->CacheView();
    for (int y = 0; y < v.Height; ++y)
      for (int x = 0; x < v.Width; ++x) v.At(x, y) |= 0xFF000000u;
  }
}

bool TsEdit::Stale() const {
  TsCommonData* link = FCommonData.get();
  // A redraw is needed when the link is stale, when the control is not at least half visible, or
  // when the parent answers SKC_ISHALFVISIBLE with a nonzero value.
  if (link->IsStale() || !link->HalfVisible()) return true;
  if (Parent() && Parent()->HandleAllocated() && SendSkinCommand(Parent(), SKC_ISHALFVISIBLE) != 0) return true;
  return false;
}

void TsEdit::ExcludeChildren(HDC dc) {
  // Client-to-window shift of the children: a single 3D border gives 1 + 2 − 1 = 2, a flat one 1,
  // no border −1.
  const int shift = (BorderStyle() == TBorderStyle::bsSingle ? (Ctl3D() ? 1 : 0) + 2 : 0) - 1;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* child = Controls(i);
    if (!child->Visible()) continue;
    const TRect r = OffsetRect(child->BoundsRect(), shift, shift);
    ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  }
}

// Where the client area starts in the window: graphic children are placed
// in client coordinates, a window DC counts from the frame's corner.
static TPoint ClientOffsetInWindow(HWND wnd) {
  POINT o{0, 0};
  RECT w{};
  ClientToScreen(wnd, &o);
  GetWindowRect(wnd, &w);
  // A client origin at screen (102,52) in a window at (100,50) gives (2,2).
  return Point(o.x - w.left, o.y - w.top);
}

void TsEdit::PaintClient(HDC dc) {
  TsCommonData* link = FCommonData.get();
  PAINTSTRUCT ps{};
  // BeginPaint only for a real WM_PAINT, with no DC given and no form animating.
  const bool begin = !acFormAnimating && !dc;
  if (begin) BeginPaint(Handle(), &ps);
  HDC target = dc;
  int saved = 0;
  if (!target) {
    // Without a DC, drawing goes through the window DC so the frame is included.
    target = GetWindowDC(Handle());
    saved = SaveDC(target);
  }
  if (!link->CheckUpdating(false)) {
    bool ok = true;
    // A stale cache is rebuilt unless painting is urgent. A failed rebuild sets updating, and
    // OnParentReady repaints once the parent is ready.
    if (Stale() && !link->UrgentPainting()) ok = PrepareCache();
    if (!ok) {
      link->SetUpdating(true);
    } else if (!link->CacheView().Empty()) {
      const TRect all = Rect(0, 0, Width(), Height());
      const int saved2 = SaveDC(target);
      // Visible children are clipped out so the cache copy does not paint over them.
      ExcludeChildren(target);
      const TPoint off = dc ? Point(0, 0) : ClientOffsetInWindow(Handle());
      CopyCacheToDC(this, link, all, all, target, true, off.X, off.Y);
      RestoreDC(target, saved2);
    }
  }
  if (!dc) {
    RestoreDC(target, saved);
    ReleaseDC(Handle(), target);
  }
  if (begin) EndPaint(Handle(), &ps);
}

// A client paint on its way copies the whole cache, edge included (except
// while the system edit paints a hot one): painting the edge before it as
// well would take a second window DC and copy for nothing.
bool TsEdit::ClientPaintDrawsEdge() {
  if (acFormAnimating || SystemPaintsClient()) return false;
  // A pending update region means a WM_PAINT is coming to copy the edge.
  return GetUpdateRect(Handle(), nullptr, FALSE) != 0;
}

void TsEdit::PaintBorder() {
  TsCommonData* link = FCommonData.get();
  if (link->CheckUpdating(false)) return;
  if (Stale() && !PrepareCache()) {
    link->SetUpdating(true);
    return;
  }
  const int b = FrameBand();
  // Borderless: no band, so there is nothing to draw.
  if (b <= 0 || link->CacheView().Empty()) return;
  HDC dc = GetWindowDC(Handle());
  const int w = Width(), h = Height();
  const int saved = SaveDC(dc);
  // Only the band is drawn: for 80×21 with band 2, the rectangle (2,2)-(78,19) is clipped out.
  ExcludeClipRect(dc, b, b, w - b, h - b);
  const TRect all = Rect(0, 0, w, h);
  const TPoint off = ClientOffsetInWindow(Handle());
  CopyCacheToDC(this, link, all, all, dc, true, off.X, off.Y);
  RestoreDC(dc, saved);
  ReleaseDC(Handle(), dc);
}

void TsEdit::PrintTo(HDC dc, LPARAM flags) {
  TsCommonData* link = FCommonData.get();
  // Updating is cleared so the cache is built for printing whatever the paint state.
  link->SetUpdating(false);
  if (!PrepareCache() || !dc) return;
  const int b = FrameBand();
  const int saved = SaveDC(dc);
  if (flags & PRF_CLIENT) {
    POINT org{};
    GetViewportOrgEx(dc, &org);
    // PRF_CLIENT prints only the inside, shifted by −band so the cache's inside lands at the DC's
    // client origin. Otherwise only the frame is printed.
    SetViewportOrgEx(dc, org.x - b, org.y - b, nullptr);
    IntersectClipRect(dc, b, b, Width() - b, Height() - b);
  } else {
    ExcludeClipRect(dc, b, b, Width() - b, Height() - b);
  }
  const TRect all = Rect(0, 0, Width(), Height());
  CopyCacheToDC(this, link, all, all, dc, true);
  RestoreDC(dc, saved);
}

bool TsEdit::TCommands::OnParentReady(TMessage& m) {
  const bool handled = TsLinkCommands::OnParentReady(m);
  // A control that skipped painting while updating invalidates itself and sends WM_NCPAINT once
  // CheckUpdating(true) reports false, repainting client and frame.
  if (Link->Updating() && !Link->CheckUpdating(true) && E.HandleAllocated()) {
    E.Invalidate();
    SendMessageW(E.Handle(), WM_NCPAINT, 0, 0);
  }
  return handled;
}

// Commands of another manager go on to the system.
bool TsEdit::TCommands::Reskin(TMessage& m, bool redraw) {
  if (m.LParam != LPARAM(Link->SkinManager())) return false;
  ::HandleSkinCommand(m, Link);
  LinkGlowMessage(m, Link);
  if (redraw && !acFormAnimating && E.HandleAllocated() && IsWindowVisible(E.Handle()))
    RedrawWindow(E.Handle(), nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
  return true;
}

bool TsEdit::SkinReady() const {
  return HandleAllocated() && Parent() && !IsLoading() && !IsDestroying() && FCommonData->Skinned();
}

void TsEdit::WndProc(TMessage& m) {
  SkinnedWndProc(m);
  // The bound label sees every message after the edit has handled it.
  if (FBoundLabel) FBoundLabel->HandleOwnerMsg(m, this);
}

void TsEdit::SkinnedWndProc(TMessage& m) {
  TsCommonData* link = FCommonData.get();
  if (!link) {
    TEdit::WndProc(m);
    return;
  }
  if (m.Msg == SM_SKINCMD) {
    // Skin commands the handler declines go to the plain edit.
    if (!link->Commands()->DispatchSkinCommand(m)) TEdit::WndProc(m);
    return;
  }
  // Until the skin is ready, every message goes to the plain edit, and the glow is still informed.
  if (!SkinReady()) {
    TEdit::WndProc(m);
    LinkGlowMessage(m, link);
    return;
  }
  switch (m.Msg) {
    case WM_PAINT:
      link->CheckUpdating(false);
      // While animating or updating, BeginPaint and EndPaint validate the region without drawing,
      // so WM_PAINT stops repeating.
      if (acFormAnimating || link->Updating()) {
        PAINTSTRUCT ps{};
        BeginPaint(Handle(), &ps);
        EndPaint(Handle(), &ps);
        m.Result = 0;
        return;
      }
      if (SystemPaintsClient()) {
        TEdit::WndProc(m);
        return;
      }
      PaintClient(reinterpret_cast<HDC>(m.WParam));
      m.Result = 0;
      return;
    case WM_ERASEBKGND:
      // Erasing is suppressed unless the system paints the client, since the cache covers the
      // whole area.
      if (acFormAnimating || link->Updating() || !SystemPaintsClient()) {
        m.Result = 1;
        return;
      }
      break;
    case WM_NCPAINT:
      // A window not on screen has nothing to show; its next paint rebuilds.
      if (IsWindowVisible(Handle()) && !ClientPaintDrawsEdge()) PaintBorder();
      m.Result = 0;
      return;
    case WM_PRINT:
      PrintTo(reinterpret_cast<HDC>(m.WParam), m.LParam);
      if (SystemPaintsClient() && (m.LParam & PRF_CLIENT) && m.WParam) {
        // The system edit draws the focused client area itself.
        const int b = FrameBand();
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        POINT org{};
        GetViewportOrgEx(dc, &org);
        // PrintTo restored the DC, so the viewport is moved by +band for the client print to land
        // inside the frame, then put back.
        SetViewportOrgEx(dc, org.x + b, org.y + b, nullptr);
        TMessage pc{WM_PRINTCLIENT, m.WParam, PRF_CLIENT, 0};
        TEdit::WndProc(pc);
        SetViewportOrgEx(dc, org.x, org.y, nullptr);
      }
      m.Result = 0;
      return;
    case CM_COLORCHANGED:
      // Only a custom colour changes the cached background.
      if (link->CustomColor()) link->MarkStale(TStaleReason::Content);
      break;
    default:
      break;
  }
  TEdit::WndProc(m);
  switch (m.Msg) {
    case WM_SETTEXT:
    case WM_SETFONT:
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      // After the base has applied a text, font, visibility or enabled change, the text is marked
      // stale and the client repainted at once, then the frame.
      if (!IsLoading() && !acFormAnimating && HandleAllocated()) {
        link->MarkStale(TStaleReason::Text);
        if (IsWindowVisible(Handle())) {
          RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
          SendMessageW(Handle(), WM_NCPAINT, 0, 0);
        }
      }
      break;
    case WM_SIZE:
      // A resize repaints the frame at its new size.
      if (HandleAllocated() && IsWindowVisible(Handle())) SendMessageW(Handle(), WM_NCPAINT, 0, 0);
      break;
    default:
      break;
  }
  LinkGlowMessage(m, link);
}
