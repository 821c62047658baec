/*
 * Implements a skinned container panel, a drag bar that moves a control when dragged, and a panel
 * that shows a colour grid. The panel either builds a cached picture (parent background, section,
 * caption, OnPaint picture) and copies it to the DC, or fills one flat colour in PaintFast;
 * UsesCache chooses. The nested command class reacts to skin commands, then sends each one on to
 * every child, so a skin change reaches the whole tree. WndProc sends SM_SKINCMD to that class and
 * marks the cache stale on size, move, visibility and colour changes.
 */
#include "controls/sPanelWin.h"

#include "controls/acFade.h"
#include "framework/Forms.h"
#include "paint/sGraphUtils.h"
#include "paint/sSkinPaintWin.h"
#include "skin/sMessages.h"

namespace {
void TellChildren(TWinControl* w, int code, LPARAM lParam = 0) {
  // Every control gets it, windowed or graphic, with wParam 0.
  for (int i = 0; i < w->ControlCount(); ++i) SendSkinCommand(w->Controls(i), code, 0, lParam);
}
}  // namespace

// Commands a container passes on go to the children after the panel's own reaction.
class TsPanel::TCommands : public TsLinkCommands {
public:
  TCommands(TsCommonData* link, TsPanel& p) : TsLinkCommands(link), P(p) {}

protected:
  // Unskinned or without a window the panel paints as a plain one.
  bool WantsWindowMessages() override { return Link->Skinned() && P.HandleAllocated(); }
  bool OnSkinLoaded(TMessage& m) override {
    P.ControlStyle.Exclude(csOpaque);
    // Only the manager named in lParam updates the link; the children get the command either way.
    if (Ours(m)) ::HandleSkinCommand(m, Link);
    return PassOn(m);
  }
  bool OnSkinRemoved(TMessage& m) override {
    P.ControlStyle.Exclude(csOpaque);
    if (Ours(m)) {
      ::HandleSkinCommand(m, Link);
      P.Invalidate();
    }
    return PassOn(m);
  }
  bool OnRefresh(TMessage& m) override {
    if (Ours(m)) {
      ::HandleSkinCommand(m, Link);
      // Redraws at once only when the window is visible and not loading.
      if (P.HandleAllocated() && !P.IsLoading() && IsWindowVisible(P.Handle())) Redraw();
    }
    return PassOn(m);
  }
  bool OnParentReady(TMessage&) override {
    // A panel left updating redraws once CheckUpdating(true) reports it clear, then passes the
    // readiness on to its children unless a form animation is running.
    if (Link->Updating() && !Link->CheckUpdating(true) && P.HandleAllocated()) Redraw();
    if (!acFormAnimating) TellChildren(&P, SKC_PARENTREADY);
    return true;
  }
  bool OnIsSkinned(TMessage& m) override { return Answer(m, 1); }
  bool OnIsUpdating(TMessage& m) override {
    if (Link->CheckUpdating(false)) return Answer(m, 1);
    if (!P.UsesCache() || Link->CustomColor()) return Answer(m, 0);
    // A stale picture of the right size is rebuilt when a child asks
    // for the background; one never built at this size is not there yet.
    return Answer(m, P.CacheMatchesSize() ? 0 : 1);
  }
  bool OnPrepareCache(TMessage& m) override {
    // A failed build leaves the link updating, and the answer stays 1 while it is.
    if (!Link->Updating() && !P.PrepareCache()) Link->SetUpdating(true);
    return Answer(m, Link->Updating() ? 1 : 0);
  }
  bool OnGetBackground(TMessage& m, TBGRequest* p) override;

private:
  // Compared by value: a panel without a manager takes commands that name none.
  bool Ours(const TMessage& m) const { return m.LParam == LPARAM(Link->SkinManager()); }
  bool PassOn(const TMessage& m) {
    // Children get the same code and lParam, so they test the same manager.
    TellChildren(&P, SkinCommandCode(m), m.LParam);
    return true;
  }
  void Redraw() {
    // RDW_FRAME repaints the non-client area too; RDW_UPDATENOW paints before returning.
    RedrawWindow(P.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
  }

  TsPanel& P;
};

bool TsPanel::TCommands::OnGetBackground(TMessage& m, TBGRequest* p) {
  if (!p) return Answer(m, 0);
  TBGRequest& req = *p;
  // A stale cache or one of another size is rebuilt before answering; if that fails the asker gets
  // bgNotReady.
  if (P.UsesCache() && (Link->IsStale() || Link->CacheView().Width != P.Width() ||
                        Link->CacheView().Height != P.Height()))
    if (!Link->Updating() && !P.PrepareCache()) {
      req.Kind = bgNotReady;
      return Answer(m, 0);
    }
  ::HandleSkinCommand(m, Link);
  // A border between window and client moves the asker's origin in our cache.
  if (req.Kind == bgBitmap && !req.DrawNow && P.ClientWidth() != P.Width()) {
    // Half the size difference is the border on each side: Width 100 and ClientWidth 96 give b =
    // 2, added to both offsets.
    const int b = (P.Width() - P.ClientWidth()) / 2;
    req.Offset.X += b;
    req.Offset.Y += b;
  }
  return true;
}

TsPanel::TsPanel(TComponent* owner) : TCustomControl(owner) {
  ControlStyle.Include(csAcceptsControls);
  FCommonData = MakeControlLink<TCommands>(this, *this);
  FCommonData->SetCOC(int(TControlKind::Panel));
  SetBounds(Left(), Top(), 185, 41);
}

TsPanel::~TsPanel() {
  // The window goes first, so messages raised while it is destroyed still find the link.
  DestroyHandle();
  FCommonData.reset();
}

void TsPanel::CreateWnd() {
  TCustomControl::CreateWnd();
  // The link is loaded again once the window exists, and at Loaded.
  FCommonData->Loaded();
}

void TsPanel::Loaded() {
  TCustomControl::Loaded();
  FCommonData->Loaded();
  // SetBevelOuter compares the next bevel against this one to choose the section.
  FOldBevel = FBevelOuter;
}

void TsPanel::SetBevelOuter(TacBevelCut value) {
  if (value == FBevelOuter) return;
  FBevelOuter = value;
  // The section is reassigned only when it changes; the picture is invalidated either way.
  const String section = PanelSectionAfterBevelChange(FCommonData->SkinSection(), FOldBevel, value);
  FOldBevel = value;
  if (section != FCommonData->SkinSection()) FCommonData->SetSkinSection(section);
  FCommonData->Invalidate(false);
}

void TsPanel::SetBevelInner(TacBevelCut value) {
  if (value == FBevelInner) return;
  FBevelInner = value;
  FCommonData->Invalidate(false);
}

bool TsPanel::CacheMatchesSize() const {
  const TBitmap* bmp = FCommonData->Cache();
  return bmp && bmp->Width() == Width() && bmp->Height() == Height();
}

bool TsPanel::UsesCache() const {
  // A cache is used when the section needs one without a custom colour, during form animation, or
  // when the section has a border width.
  return (FCommonData->NeedsCache() && !FCommonData->CustomColor()) || acFormAnimating ||
         FCommonData->MaxBorderWidth() > 0;
}

bool TsPanel::PrepareCache() {
  TsCommonData* link = FCommonData.get();
  // No parent or no skin: no picture. A zero or negative size fails after the bitmap is ensured.
  if (!Parent() || !link->Skinned()) return false;
  link->EnsureCacheBitmap();
  if (Width() <= 0 || Height() <= 0) return false;
  const TRect r = Rect(0, 0, Width(), Height());
  // When the parent is not ready the link is marked updating, so OnParentReady redraws later.
  if (!PaintSectionFromParent(link, Parent(), 0, r, Point(Left(), Top()), link->Cache(), true)) {
    link->SetUpdating(true);
    return false;
  }
  const int inset = PanelClientInset(BevelWidth, FBevelInner, FBevelOuter, BorderWidth);
  const TRect client = Rect(inset, inset, Width() - inset, Height() - inset);
  TCanvas* canvas = link->Cache()->Canvas();
  // The caption goes in first, so an OnPaint picture lies over it.
  WriteText(client, canvas, nullptr);
  PaintPicture(canvas);
  link->MarkFresh();
  return true;
}

void TsPanel::WriteText(const TRect& r, TCanvas* canvas, HDC dc) {
  const String caption = Caption();
  // Nothing to do without a caption, with ShowCaption off, or without a canvas or DC.
  if (!ShowCaption || caption.empty() || (!canvas && !dc)) return;
  TsCommonData* link = FCommonData.get();
  UINT flags = DrawTextAlignment(Alignment);
  TRect tr = r;
  TCanvas temp;
  // A bare DC is wrapped in a temporary canvas, detached again at the end.
  if (!canvas) {
    temp.SetHandle(dc);
    canvas = &temp;
  }
  canvas->SetFont(Font());
  if (VerticalAlignment == TacVerticalAlignment::taVerticalCenter) {
    TRect m = r;
    // The wrapped caption is measured to centre it; its top never goes above r.Top.
    canvas->DrawText(caption, m, flags | DT_WORDBREAK | DT_CALCRECT);
    tr.Top = r.Top + PanelCaptionTop(r.Height(), m.Height(), BorderWidth) - BorderWidth;
    tr.Top = std::max(tr.Top, r.Top);
    flags |= DT_WORDBREAK;
  } else {
    // Top and bottom alignment draw a single line.
    flags |= DT_SINGLELINE | (VerticalAlignment == TacVerticalAlignment::taAlignBottom ? DT_BOTTOM : DT_TOP);
  }
  TBitmap* bmp = link->Cache();
  // In the cache the text goes through WriteText32 with the skin section; elsewhere it is drawn
  // with a clear brush in the section's font colour, or the font's own without a section.
  if (bmp && canvas == bmp->Canvas()) {
    WriteText32(bmp, caption, true, link->SkinManager(), false, link->SkinIndex(), flags, tr, Font());
  } else {
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    const TsGeneralData* gd = link->Section();
    canvas->Font()->SetColor(gd ? gd->Props[0].FontColor.Color : Font()->Color());
    canvas->DrawText(caption, tr, flags);
  }
  if (canvas == &temp) temp.SetHandle(nullptr);
}

void TsPanel::PaintFast(HDC dc) {
  TsCommonData* link = FCommonData.get();
  // Cleared first; set again only when the parent's background is not ready.
  link->SetUpdating(false);
  const TsGeneralData* gd = link->Section();
  if (!gd) return;
  TColor color;
  if (link->CustomColor()) {
    color = ColorToRGB(Color());
  } else {
    TBGRequest req;
    RequestControlBG(req, Parent(), false);
    if (req.Kind == bgNotReady) {
      link->SetUpdating(true);
      return;
    }
    const TColor parent = BGRequestColor(req);
    const TacPanelFill fill = PanelFill(gd->Props[0].Transparency);
    // The section's transparency picks its colour, the parent's, or a mix of both with the parent
    // weighted by ParentWeight * 100.
    color = fill.Kind == TacPanelFill::pfSection ? gd->Props[0].Color
            : fill.Kind == TacPanelFill::pfParent ? parent
                                                  : MixColors(parent, gd->Props[0].Color, int(fill.ParentWeight * 100));
  }
  FillDC(dc, Rect(0, 0, Width(), Height()), color);
  const int inset = PanelClientInset(BevelWidth, FBevelInner, FBevelOuter, BorderWidth);
  WriteText(Rect(inset, inset, Width() - inset, Height() - inset), nullptr, dc);
  TCanvas c;
  c.SetHandle(dc);
  PaintPicture(&c);
  c.SetHandle(nullptr);
  link->MarkFresh();
}

void TsPanel::OurPaint(HDC dc, bool sendUpdated) {
  TsCommonData* link = FCommonData.get();
  if (!dc || !Showing() || !link->Skinned()) return;
  if (UsesCache()) {
    RECT clip{};
    // An empty clip or a postponed paint draws nothing.
    if (GetClipBox(dc, &clip) == NULLREGION || link->CheckUpdating(false)) return;
    // With repaint-on-move set, a clip smaller than the panel in either direction counts as a
    // partial view and forces a rebuild.
    const bool half = link->RepaintIfMoved() && (clip.right - clip.left < Width() || clip.bottom - clip.top < Height());
    // A rebuild is skipped during urgent painting; a failed rebuild skips the whole paint.
    if ((half || link->IsStale() || link->CacheView().Width != Width() || link->CacheView().Height != Height()) &&
        !link->UrgentPainting() && !PrepareCache())
      return;
    const TRect all = Rect(0, 0, Width(), Height());
    CopyCacheToDC(this, link, all, all, dc, false);
    // Graphic children are drawn over the copied picture in the same DC.
    PaintGraphicChildren(dc, this, false, 0, Point(0, 0));
  } else {
    PaintFast(dc);
    PaintGraphicChildren(dc, this, false, 0, Point(0, 0));
  }
  // WM_PRINT passes false, so printing does not notify the children.
  if (sendUpdated && !acFormAnimating) TellChildren(this, SKC_PARENTREADY);
}

void TsPanel::PaintWindow(HDC dc) {
  if (!FCommonData->Skinned()) {
    // Unskinned, the default painting runs and the OnPaint picture goes over it.
    TCustomControl::PaintWindow(dc);
    TCanvas c;
    c.SetHandle(dc);
    PaintPicture(&c);
    c.SetHandle(nullptr);
  } else {
    OurPaint(dc, true);
  }
  if (Focused() && WantsFocusFrame()) PaintFocusFrame(dc);
}

// Over the picture, never in the cache: the focus comes and goes without a rebuild.
void TsPanel::PaintFocusFrame(HDC dc) {
  // A dotted pen with NULL_BRUSH outlines the panel without filling it; the white background
  // colour shows between dots when the DC's background mode is opaque.
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  SetBkColor(dc, RGB(255, 255, 255));
  Rectangle(dc, 0, 0, Width(), Height());
  // The old objects are selected back before the pen is deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void TsPanel::PaintPicture(TCanvas* canvas) {
  if (OnPaint) OnPaint(this, canvas);
}

void TsPanel::WndProc(TMessage& m) {
  // The whole panel is invalidated, without erasing, so the focus frame appears or goes.
  if ((m.Msg == WM_SETFOCUS || m.Msg == WM_KILLFOCUS) && ShowFocusFrame && HandleAllocated())
    InvalidateRect(Handle(), nullptr, FALSE);
  TsCommonData* link = FCommonData.get();
  if (!link) {
    TCustomControl::WndProc(m);
    return;
  }
  if (m.Msg == SM_SKINCMD) {
    // A command the panel's commands leave unhandled goes to the default handling.
    if (!link->Commands()->DispatchSkinCommand(m)) TCustomControl::WndProc(m);
    return;
  }
  if (!link->Skinned() || !HandleAllocated()) {
    // Erasing is reported done so the background is not painted over before the picture.
    if (m.Msg == WM_ERASEBKGND && OnPaint) {
      m.Result = 1;
      return;
    }
    TCustomControl::WndProc(m);
    return;
  }
  switch (m.Msg) {
    case WM_ERASEBKGND:
      // The skinned paint covers the whole panel, so erasing is reported done without painting.
      m.Result = 1;
      return;
    case WM_SIZE:
      link->MarkStale(TStaleReason::Size);
      break;
    case WM_PRINT:
      // The picture is rebuilt and painted into the given DC, whatever its state.
      link->SetUpdating(false);
      link->EnsureCacheBitmap();
      PrepareCache();
      OurPaint(reinterpret_cast<HDC>(m.WParam), false);
      m.Result = 0;
      return;
    case WM_WINDOWPOSCHANGING:
      // A see-through section depends on what lies beneath, so a move invalidates the cache.
      if (const TsGeneralData* gd = link->Section(); gd && !gd->Props.empty() && gd->Props[0].Transparency > 0)
        link->MarkStale(TStaleReason::Parent);
      break;
    case CM_VISIBLECHANGED:
      link->MarkStale(TStaleReason::Visible);
      link->SetUpdating(false);
      if (Visible()) {
        // The picture is ready before the children ask for their backgrounds.
        if (UsesCache()) PrepareCache();
        TCustomControl::WndProc(m);
        // Each child gets CM_VISIBLECHANGED with its own visibility, after the picture exists.
        for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_VISIBLECHANGED, Controls(i)->Visible());
        return;
      }
      break;
    case CM_COLORCHANGED:
      if (link->CustomColor()) link->MarkStale(TStaleReason::Content);
      break;
    case CM_TEXTCHANGED:
      // Once placed, a caption change invalidates the picture; the default handling is skipped.
      if (Parent()) link->Invalidate(false);
      m.Result = 0;
      return;
    default:
      break;
  }
  TCustomControl::WndProc(m);
  switch (m.Msg) {
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
      // After the default handling, a stale cache repaints the panel.
      if (link->IsStale()) Invalidate();
      break;
    case WM_SETFONT:
      // A new font only affects the picture when there is a caption to draw.
      if (!Caption().empty()) link->Invalidate(false);
      break;
    case CM_ENABLEDCHANGED:
      link->Invalidate(false);
      break;
    default:
      break;
  }
}

TsDragBar::TsDragBar(TComponent* owner) : TsPanel(owner) {
  FCommonData->SetCOC(int(TControlKind::DragBar));
  ControlStyle.Exclude(csParentBackground);
  SetCaption(" ");
  SetBounds(Left(), Top(), Width(), 20);
  SetColor(clActiveCaption);
  SetCursor(crHandPoint);
  Alignment = taCenter;
}

void TsDragBar::SetDraggedControl(TWinControl* value) {
  if (value == FDraggedControl) return;
  // Free notification clears FDraggedControl in Notification when that control is destroyed.
  if (FDraggedControl) RemoveFreeNotification(FDraggedControl);
  FDraggedControl = value;
  if (value) FreeNotification(value);
}

void TsDragBar::Notification(TComponent* component, TOperation operation) {
  TsPanel::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FDraggedControl) FDraggedControl = nullptr;
}

void TsDragBar::Loaded() {
  TsPanel::Loaded();
  // A bar with no target drags its form.
  if (!FDraggedControl) SetDraggedControl(GetParentForm(this));
  if (!ParentFont()) {
    // With its own font the text is bold, and caption-coloured when unskinned.
    if (!FCommonData->Skinned()) Font()->SetColor(clCaptionText);
    Font()->SetStyle(TFontStyles{fsBold});
  }
}

namespace {
// Without a skin the bar looks like a system caption.
class TCaptionLookWithoutSkin : public TSkinCommandTarget {
public:
  explicit TCaptionLookWithoutSkin(TControl& c) : C(c) {}

protected:
  bool OnSkinRemoved(TMessage&) override {
    // Restores the caption look; the command itself still reaches the panel.
    C.SetColor(clActiveCaption);
    C.ControlStyle.Exclude(csParentBackground);
    return false;
  }

private:
  TControl& C;
};
}  // namespace

void TsDragBar::WndProc(TMessage& m) {
  if (m.Msg == WM_LBUTTONDOWN && FDraggedControl && FDraggedControl->HandleAllocated()) {
    // Capture is released so the system's move loop can take the mouse.
    ReleaseCapture();
    // A drag by the caption: the system moves the window until the button is up.
    SendMessageW(FDraggedControl->Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
    // The move has ended when SendMessageW returns; OnClick and OnMouseUp are raised here, with
    // coordinates 0, 0.
    if (OnClick) OnClick(this);
    if (OnMouseUp) OnMouseUp(this, mbLeft, TShiftState(), 0, 0);
    m.Result = 0;
    return;
  }
  if (m.Msg == SM_SKINCMD) {
    TMessage seen = m;  // watched: the panel answers
    TCaptionLookWithoutSkin(*this).DispatchSkinCommand(seen);
  }
  TsPanel::WndProc(m);
}

// ---- TsColorsPanel

TsColorsPanel::TsColorsPanel(TComponent* owner) : TsPanel(owner) {
  SetCaption(" ");
  SetBounds(Left(), Top(), 140, 60);
  // Grid changes reach OnChange with the panel as sender.
  FGrid.OnChange = [this] {
    if (OnChange) OnChange(this);
  };
  FGrid.OnInvalidate = [this] {
    // A changed grid makes the picture stale and repaints at once when there is a window.
    FCommonData->MarkStale(TStaleReason::Content);
    if (HandleAllocated()) Repaint();
  };
  // Generated at construction and again after loading.
  FGrid.GenerateColors();
}

void TsColorsPanel::Loaded() {
  TsPanel::Loaded();
  FGrid.GenerateColors();
}

void TsColorsPanel::ChangeScale(int from, int to) {
  TsPanel::ChangeScale(from, to);
  // Size and margin scale by to/from: a width of 16 going from 96 to 144 becomes 24.
  FGrid.SetItemWidth(MulDiv(FGrid.ItemWidth(), to, from));
  FGrid.SetItemHeight(MulDiv(FGrid.ItemHeight(), to, from));
  FGrid.SetItemMargin(MulDiv(FGrid.ItemMargin(), to, from));
}

void TsColorsPanel::PaintColors(HDC dc) {
  for (const TsColInfo& cell : FGrid.ColorsArray()) FillDC(dc, cell.R, cell.Color);
}

void TsColorsPanel::PaintPicture(TCanvas* canvas) {
  // An OnPaint handler replaces the grid.
  if (OnPaint)
    OnPaint(this, canvas);
  else
    PaintColors(canvas->Handle());
}

void TsColorsPanel::PaintSelection(HDC dc) {
  TColorGridFrame frame;
  // No selection is drawn when OnPaint draws, or when the grid gives no frame.
  if (OnPaint || !FGrid.SelectionFrame(frame)) return;
  auto outline = [dc](const TRect& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT rr{r.Left, r.Top, r.Right, r.Bottom};
    FrameRect(dc, &rr, brush);
    DeleteObject(brush);
  };
  // A white and a black outline, each with its own rectangle, mark the selected cell.
  outline(frame.White, RGB(255, 255, 255));
  outline(frame.Black, RGB(0, 0, 0));
  if (Focused()) {
    RECT rr{frame.Focus.Left, frame.Focus.Top, frame.Focus.Right, frame.Focus.Bottom};
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    // The focus rectangle is drawn only while the panel has the focus.
    DrawFocusRect(dc, &rr);
  }
}

void TsColorsPanel::PaintWindow(HDC dc) {
  TsPanel::PaintWindow(dc);
  // The selection is drawn after the panel, so it never goes into the cached picture.
  PaintSelection(dc);
}

void TsColorsPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TsPanel::MouseDown(button, shift, x, y);
  // The panel takes the focus before the grid handles the click at x, y.
  if (CanFocus()) SetFocus();
  FGrid.MouseDown(x, y);
}

void TsColorsPanel::WndProc(TMessage& m) {
  TsPanel::WndProc(m);
  // The focus rectangle follows the focus.
  if ((m.Msg == WM_SETFOCUS || m.Msg == WM_KILLFOCUS) && FGrid.ItemIndex() >= 0 && HandleAllocated()) Invalidate();
}
