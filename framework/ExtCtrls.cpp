/*
 * Implements four controls. TShape paints one rectangle with a brush and pen it owns, and repaints
 * when either one changes. TImage draws its picture's bitmap stretched, centred or at the origin,
 * and sets or clears csOpaque according to whether the drawn bitmap covers the whole control.
 * TTimer keeps one window timer on a utility window, restarting it through UpdateTimer whenever
 * Enabled or Interval changes, and calls OnTimer from that window's WM_TIMER. TPanel fills its
 * client area, draws the outer bevel and then the inner one, each shrinking the rectangle, and
 * draws its caption in what remains.
 */
#include "framework/ExtCtrls.h"

// ---- TShape --------------------------------------------------------------

TShape::TShape(TComponent* owner) : TGraphicControl(owner), FBrush(new TBrush), FPen(new TPen) {
  FWidth = 65;
  FHeight = 65;
  ControlStyle.Include(csOpaque);
  // psInsideFrame keeps the whole pen width inside the 0..FWidth, 0..FHeight rectangle that Paint
  // draws.
  FPen->SetStyle(TPenStyle::psInsideFrame);
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
  FPen->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape() {
  // Detached before the objects are freed, so their lambdas, which capture this, cannot run once
  // the control is being torn down.
  FBrush->OnChange = nullptr;
  FPen->OnChange = nullptr;
  delete FBrush;
  delete FPen;
}

void TShape::Paint() {
  TCanvas* c = Canvas();
  c->SetPen(FPen);
  c->SetBrush(FBrush);
  c->Rectangle(0, 0, FWidth, FHeight);
}

// ---- TImage --------------------------------------------------------------

TImage::TImage(TComponent* owner) : TGraphicControl(owner), FPicture(new TPicture) {
  FWidth = 105;
  FHeight = 105;
  ControlStyle.Include(csReplicatable);
  FPicture->OnChange = [this](TObject*) { PictureChanged(); };
}

TImage::~TImage() {
  FPicture->OnChange = nullptr;
  delete FPicture;
}

TCanvas* TImage::Canvas() {
  TBitmap* bmp = FPicture->Bitmap();
  // A 24-bit bitmap the size of the control, 105x105 for a new image, so the returned canvas draws
  // on visible pixels; a bitmap that is not empty keeps its size.
  if (bmp->Empty()) {
    bmp->SetPixelFormat(TPixelFormat::pf24bit);
    bmp->SetSize(FWidth, FHeight);
  }
  return bmp->Canvas();
}

void TImage::SetStretch(bool value) {
  if (value == FStretch) return;
  FStretch = value;
  PictureChanged();
}

void TImage::SetCenter(bool value) {
  if (value == FCenter) return;
  FCenter = value;
  PictureChanged();
}

void TImage::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  PictureChanged();
}

TRect TImage::DestRect() const {
  int w = FPicture->Width(), h = FPicture->Height();
  // Stretch takes precedence over Center. Centring a 45x25 picture in 105x105 gives x 30, y 40 and
  // the rectangle 30,40,75,65; a picture larger than the control gets negative offsets and is
  // cropped evenly on both sides.
  if (FStretch) return Rect(0, 0, FWidth, FHeight);
  if (FCenter) {
    int x = (FWidth - w) / 2, y = (FHeight - h) / 2;
    return Rect(x, y, x + w, y + h);
  }
  return Rect(0, 0, w, h);
}

void TImage::PictureChanged() {
  TRect d = DestRect();
  // csOpaque is claimed only when the drawn rectangle spans the whole control and no pixel of it
  // is transparent; any gap or transparency clears it.
  bool covers = !FTransparent && !FPicture->Bitmap()->Empty() && d.Left <= 0 && d.Top <= 0 && d.Right >= FWidth &&
                d.Bottom >= FHeight;
  if (covers)
    ControlStyle.Include(csOpaque);
  else
    ControlStyle.Exclude(csOpaque);
  Invalidate();
}

void TImage::Paint() {
  TBitmap* bmp = FPicture->Bitmap();
  if (bmp->Empty()) return;
  bool wasTransparent = bmp->Transparent();
  if (FTransparent != wasTransparent) {
    // Moving the handler out means flipping the flag and setting it back raises no change
    // notification, and the bitmap's own flag is left as it was.
    auto notify = std::move(bmp->OnChange);  // painting is no change of the picture
    bmp->SetTransparent(FTransparent);
    TGraphicControl::Canvas()->StretchDraw(DestRect(), bmp);
    bmp->SetTransparent(wasTransparent);
    bmp->OnChange = std::move(notify);
    return;
  }
  TGraphicControl::Canvas()->StretchDraw(DestRect(), bmp);
}

// ---- TTimer --------------------------------------------------------------

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  // The utility window sends its messages to WndProc; UpdateTimer then starts the timer with the
  // defaults, enabled at 1000 ms.
  FWindow = AllocateHWnd([this](TMessage& m) { WndProc(m); });
  UpdateTimer();
}

TTimer::~TTimer() {
  FEnabled = false;
  // Only a timer that was actually set is killed; 1 is the only timer id this class uses.
  if (FRunning) KillTimer(FWindow, 1);
  DeallocateHWnd(FWindow);
}

void TTimer::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  UpdateTimer();
}

void TTimer::SetInterval(UINT value) {
  if (value == FInterval) return;
  FInterval = value;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // The timer is always killed and set again rather than adjusted, so a new interval counts from
  // now. An interval of 0 leaves it stopped even while Enabled.
  if (FRunning) KillTimer(FWindow, 1);
  FRunning = false;
  if (FEnabled && FInterval != 0) {
    // On failure FRunning stays false, so neither a later update nor the destructor kills a timer
    // that was never set.
    if (!SetTimer(FWindow, 1, FInterval, nullptr)) throw EOutOfResources("Not enough timers available");
    FRunning = true;
  }
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}

void TTimer::WndProc(TMessage& m) {
  if (m.Msg == WM_TIMER) {
    // An exception is reported and swallowed here, so it never unwinds into the message dispatch,
    // and the timer keeps firing.
    try {
      Timer();
    } catch (...) {
      HandleBoundaryException(this);
    }
    m.Result = 0;
    return;
  }
  m.Result = DefWindowProcW(FWindow, m.Msg, m.WParam, m.LParam);
}

// ---- TPanel --------------------------------------------------------------

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
  FWidth = 185;
  FHeight = 41;
  FColor = clBtnFace;
  FParentColor = true;
  FBrush->SetColor(FColor);
  ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks};
}

void TPanel::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  p.Style |= WS_CLIPCHILDREN;
  if (FBorderStyle == TBorderStyle::bsSingle) p.Style |= WS_BORDER;
}

void TPanel::SetBevelOuter(TBevelCut value) {
  if (value == FBevelOuter) return;
  FBevelOuter = value;
  Invalidate();
}

void TPanel::SetBevelInner(TBevelCut value) {
  if (value == FBevelInner) return;
  FBevelInner = value;
  Invalidate();
}

void TPanel::SetBevelWidth(int value) {
  // Values below 1 are clamped before the comparison, so 0 and -3 both become 1 and are ignored if
  // the width is already 1.
  if (value < 1) value = 1;
  if (value == FBevelWidth) return;
  FBevelWidth = value;
  Invalidate();
}

void TPanel::SetBorderStyle(TBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  // WS_BORDER is chosen in CreateParams, so a new border style only takes effect on a recreated
  // window.
  RecreateWnd();
  Perform(CM_BORDERCHANGED);
}

void TPanel::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Invalidate();
}

namespace {

// Draws one bevel of the given width inside r and moves r inside it.
void DrawBevel(HDC dc, RECT& r, TBevelCut cut, int width) {
  if (cut == TBevelCut::bvNone) return;
  // Each pass draws a one-pixel edge and shrinks r by one pixel on every side. For example, width
  // 2 on a 185x41 client leaves 181x37 for the inner bevel. bvSpace shrinks r without drawing
  // anything.
  for (int i = 0; i < width; ++i) {
    if (cut != TBevelCut::bvSpace)
      DrawEdge(dc, &r, cut == TBevelCut::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    InflateRect(&r, -1, -1);
  }
}

}  // namespace

void TPanel::Paint() {
  TCanvas* c = Canvas();
  TRect client = ClientRect();
  c->Brush()->SetColor(FColor);
  c->FillRect(client);
  RECT r{client.Left, client.Top, client.Right, client.Bottom};
  // The outer bevel is drawn first and the inner one inside what it leaves; the caption is then
  // laid out in the rectangle left by both.
  DrawBevel(c->Handle(), r, FBevelOuter, FBevelWidth);
  DrawBevel(c->Handle(), r, FBevelInner, FBevelWidth);
  const String caption = Caption();
  if (caption.empty()) return;
  c->SetFont(Font());
  if (!FEnabled) c->Font()->SetColor(clGrayText);
  SetBkMode(c->Handle(), TRANSPARENT);
  TRect text = Rect(r.left, r.top, r.right, r.bottom);
  c->DrawText(caption, text, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | DrawTextAlignment(FAlignment));
}

void TPanel::WndProc(TMessage& m) {
  // Caption and enabled state both change what Paint draws, so the panel is invalidated before the
  // base class handles the message.
  if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_ENABLEDCHANGED) Invalidate();
  TCustomControl::WndProc(m);
}
