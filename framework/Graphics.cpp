/*
 * Wraps GDI drawing objects: a font, brush and pen that build their handles lazily and mark them
 * stale on each change; a canvas that selects those handles into its DC only when a drawing call
 * needs them; and a 32-bit top-down DIB bitmap whose canvas takes a memory DC from a shared,
 * capped pool. A changed font, brush or pen fires OnChange, and the canvas's handlers deselect it
 * so the next RequireObjects selects the rebuilt handle. Drawing calls wrap their work in Changing
 * and Changed, and a bitmap's canvas forwards Changed as the bitmap's own change. A bitmap canvas
 * gives its DC back when the pool is full and it is unlocked, or when the bitmap's handle is asked
 * for. TPicture holds one bitmap and relays its changes.
 */
#include "framework/Graphics.h"

#include <algorithm>
#include <cstring>

namespace {
// System colours come from the running desktop once any drawing code is linked in.
const bool SysColorsInstalled = (SetSysColorSource([](int index) -> TColor { return GetSysColor(index); }), true);
}  // namespace

int ScreenPixelsPerInch() {
  // Read once per process from the screen DC's LOGPIXELSY and cached; no DC, or a non-positive
  // answer, falls back to 96.
  static int ppi = [] {
    TWindowDC dc(nullptr);
    int v = dc.Get() ? GetDeviceCaps(dc.Get(), LOGPIXELSY) : 96;
    return v > 0 ? v : 96;
  }();
  return ppi;
}

// Only marks the handle stale, so a run of property changes costs one handle creation on the next
// Handle() call; listeners are told after the flag is set.
void TGraphicsObject::Changed() {
  FHandleStale = true;
  if (OnChange) OnChange(this);
}

// ---- TFont ---------------------------------------------------------------

TFont::TFont() = default;
TFont::~TFont() = default;

// Copies every field, FPixelsPerInch included, then sends one Changed; self-assignment returns
// without a notification, and a non-font source goes to the base class.
void TFont::Assign(const TPersistent* source) {
  if (auto* f = dynamic_cast<const TFont*>(source)) {
    if (f == this) return;
    FName = f->FName;
    FHeight = f->FHeight;
    FStyle = f->FStyle;
    FColor = f->FColor;
    FCharset = f->FCharset;
    FQuality = f->FQuality;
    FOrientation = f->FOrientation;
    FPixelsPerInch = f->FPixelsPerInch;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

// FPixelsPerInch is left out, so two fonts with the same pixel height compare equal even when
// their Size in points differs.
bool TFont::Equals(const TFont& o) const {
  return FName == o.FName && FHeight == o.FHeight && FStyle == o.FStyle && FColor == o.FColor &&
         FCharset == o.FCharset && FQuality == o.FQuality && FOrientation == o.FOrientation;
}

LOGFONTW TFont::LogFont() const {
  LOGFONTW lf{};
  lf.lfHeight = FHeight;
  // Both angles take FOrientation, so the baseline and each glyph turn together; style maps only
  // to FW_BOLD or FW_NORMAL.
  lf.lfEscapement = lf.lfOrientation = FOrientation;
  lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = FStyle.Contains(fsItalic);
  lf.lfUnderline = FStyle.Contains(fsUnderline);
  lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
  lf.lfCharSet = FCharset;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  // Indexed by FQuality's ordinal, so the enum's order must match these six entries.
  static const BYTE qualities[] = {DEFAULT_QUALITY, DRAFT_QUALITY, PROOF_QUALITY,
                                   NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY, CLEARTYPE_QUALITY};
  lf.lfQuality = qualities[int(FQuality)];
  lf.lfPitchAndFamily = DEFAULT_PITCH;
  std::wstring name = ToWide(FName);
  // At most LF_FACESIZE-1 characters are copied into the zeroed struct, so the terminator survives
  // and a longer name is cut.
  wcsncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
  return lf;
}

// A new handle replaces the old one through Reset, and FGeneration grows by one on each rebuild.
HFONT TFont::Handle() {
  if (FHandleStale || !FHandle) {
    LOGFONTW lf = LogFont();
    FHandle.Reset(CreateFontIndirectW(&lf));
    FHandleStale = false;
    ++FGeneration;
  }
  return FHandle.Get();
}

void TFont::SetHandle(HFONT font) {
  LOGFONTW lf{};
  // A null handle or a failed GetObjectW leaves the font untouched. Any weight at or above FW_BOLD
  // becomes fsBold, so finer weights are lost, and quality is not read back.
  if (!font || !GetObjectW(font, sizeof(lf), &lf)) return;
  FName = FromWide(lf.lfFaceName);
  FHeight = lf.lfHeight;
  FStyle = {};
  if (lf.lfWeight >= FW_BOLD) FStyle.Include(fsBold);
  if (lf.lfItalic) FStyle.Include(fsItalic);
  if (lf.lfUnderline) FStyle.Include(fsUnderline);
  if (lf.lfStrikeOut) FStyle.Include(fsStrikeOut);
  FCharset = lf.lfCharSet;
  FOrientation = lf.lfEscapement;
  Changed();
}

void TFont::SetName(const String& value) {
  // An empty name is ignored rather than stored.
  if (value.empty() || value == FName) return;
  FName = value;
  Changed();
}

void TFont::SetHeight(int value) {
  if (value == FHeight) return;
  FHeight = value;
  Changed();
}

// Points from pixel height: FHeight -16 at 96 PPI gives -MulDiv(-16, 72, 96) = 12; a positive
// (cell) height yields a negative size.
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

// The inverse: 12 points at 96 PPI sets height -MulDiv(12, 96, 72) = -16, a negative character
// height, so GDI matches the glyph height rather than the cell height.
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, FPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}

void TFont::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  // The colour is no part of the GDI font: keep the handle, also for the
  // listeners that ask for it while told.
  ChangedKeepingHandle();
}

void TFont::SetCharset(BYTE value) {
  if (value == FCharset) return;
  FCharset = value;
  Changed();
}

void TFont::SetQuality(TFontQuality value) {
  if (value == FQuality) return;
  FQuality = value;
  Changed();
}

void TFont::SetOrientation(int value) {
  if (value == FOrientation) return;
  FOrientation = value;
  Changed();
}

// ---- TBrush, TPen --------------------------------------------------------

void TBrush::Assign(const TPersistent* source) {
  if (auto* b = dynamic_cast<const TBrush*>(source)) {
    if (b == this) return;
    FColor = b->FColor;
    FStyle = b->FStyle;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

HBRUSH TBrush::Handle() {
  // A clear brush returns the stock null brush, which FHandle does not hold; the cached handle is
  // left as it is.
  if (FStyle == TBrushStyle::bsClear) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  if (FHandleStale || !FHandle) {
    LOGBRUSH lb{};
    lb.lbColor = ColorToRGB(FColor);
    if (FStyle == TBrushStyle::bsSolid) {
      lb.lbStyle = BS_SOLID;
    } else {
      // Indexed by the style's ordinal; this branch only runs for styles other than solid and
      // clear.
      static const int hatches[] = {0, 0, HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
      lb.lbStyle = BS_HATCHED;
      lb.lbHatch = ULONG_PTR(hatches[int(FStyle)]);
    }
    FHandle.Reset(CreateBrushIndirect(&lb));
    FHandleStale = false;
  }
  return FHandle.Get();
}

void TBrush::SetColor(TColor value) {
  // On a clear brush the call always goes through, even with the same colour, and makes the brush
  // solid, so assigning a colour makes it paint.
  if (value == FColor && FStyle != TBrushStyle::bsClear) return;
  FColor = value;
  if (FStyle == TBrushStyle::bsClear) FStyle = TBrushStyle::bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}

void TPen::Assign(const TPersistent* source) {
  if (auto* p = dynamic_cast<const TPen*>(source)) {
    if (p == this) return;
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    FMode = p->FMode;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

HPEN TPen::Handle() {
  if (FHandleStale || !FHandle) {
    static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    FHandle.Reset(CreatePen(styles[int(FStyle)], FWidth, ColorToRGB(FColor)));
    FHandleStale = false;
  }
  return FHandle.Get();
}

void TPen::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Changed();
}

void TPen::SetWidth(int value) {
  // Negative widths are clamped to 0.
  if (value < 0) value = 0;
  if (value == FWidth) return;
  FWidth = value;
  Changed();
}

void TPen::SetStyle(TPenStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}

void TPen::SetMode(TPenMode value) {
  if (value == FMode) return;
  FMode = value;
  // The mode is applied with SetROP2 at draw time and is no part of the pen handle, so after
  // notifying listeners the stale flag is put back and an existing handle is reused.
  bool stale = FHandleStale;
  Changed();
  FHandleStale = stale;
}

// ---- TCanvas -------------------------------------------------------------

TCanvas::TCanvas() : FFont(new TFont), FBrush(new TBrush), FPen(new TPen) {
  // A changed object is deselected now; its new handle is selected on next use.
  FFont->OnChange = [this](TObject*) {
    // Puts the DC's previous font back so the stale handle is no longer selected when TFont
    // rebuilds it.
    if (FFontSelected && FHandle) SelectObject(FHandle, FOldFont);
    FFontSelected = false;
  };
  FBrush->OnChange = [this](TObject*) {
    if (FBrushSelected && FHandle) SelectObject(FHandle, FOldBrush);
    FBrushSelected = false;
  };
  FPen->OnChange = [this](TObject*) {
    if (FPenSelected && FHandle) SelectObject(FHandle, FOldPen);
    FPenSelected = false;
  };
}

TCanvas::~TCanvas() {
  // Deselects before deleting the objects so the DC never keeps a handle of a deleted font, brush
  // or pen.
  DeselectHandles();
  delete FFont;
  delete FBrush;
  delete FPen;
}

HDC TCanvas::Handle() {
  // CreateHandle is virtual; a canvas that still has no DC after it refuses drawing with
  // EInvalidOperation.
  if (!FHandle) CreateHandle();
  if (!FHandle) throw EInvalidOperation("Canvas does not allow drawing");
  return FHandle;
}

void TCanvas::SetHandle(HDC dc) {
  // The same DC is a no-op that keeps the current selection; otherwise the objects go back into
  // the old DC before it is dropped.
  if (dc == FHandle) return;
  DeselectHandles();
  FHandle = dc;
}

void TCanvas::DeselectHandles() {
  if (FHandle) {
    if (FFontSelected) SelectObject(FHandle, FOldFont);
    if (FBrushSelected) SelectObject(FHandle, FOldBrush);
    if (FPenSelected) SelectObject(FHandle, FOldPen);
  }
  FFontSelected = FBrushSelected = FPenSelected = false;
}

// Each handle is selected at most once until a change deselects it, but colours and modes are set
// on every call because they are DC state: text colour from the font, background colour and opaque
// or transparent mode from the brush, raster operation from the pen mode.
void TCanvas::RequireObjects(bool font, bool brush, bool pen) {
  HDC dc = Handle();
  if (font) {
    if (!FFontSelected) {
      FOldFont = SelectObject(dc, FFont->Handle());
      FFontSelected = true;
    }
    SetTextColor(dc, ColorToRGB(FFont->Color()));
  }
  if (brush) {
    if (!FBrushSelected) {
      FOldBrush = SelectObject(dc, FBrush->Handle());
      FBrushSelected = true;
    }
    SetBkColor(dc, ColorToRGB(FBrush->Color()));
    SetBkMode(dc, FBrush->Style() == TBrushStyle::bsClear ? TRANSPARENT : OPAQUE);
  }
  if (pen) {
    if (!FPenSelected) {
      FOldPen = SelectObject(dc, FPen->Handle());
      FPenSelected = true;
    }
    // Indexed by the pen mode's ordinal, so the enum's order must match this table.
    static const int rops[] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN, R2_XORPEN, R2_MERGEPEN, R2_MASKPEN};
    SetROP2(dc, rops[int(FPen->Mode())]);
  }
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

void TCanvas::FillRect(const TRect& r) {
  Changing();
  RequireObjects(false, true, false);
  RECT rc{r.Left, r.Top, r.Right, r.Bottom};
  // A clear brush draws nothing here, though Changing and Changed still fire.
  if (FBrush->Style() != TBrushStyle::bsClear) ::FillRect(FHandle, &rc, FBrush->Handle());
  Changed();
}

void TCanvas::FrameRect(const TRect& r) {
  Changing();
  RequireObjects(false, true, false);
  RECT rc{r.Left, r.Top, r.Right, r.Bottom};
  if (FBrush->Style() != TBrushStyle::bsClear) ::FrameRect(FHandle, &rc, FBrush->Handle());
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Changing();
  // The pen draws the border and the brush fills; a clear brush selects the null stock brush,
  // leaving the inside untouched.
  RequireObjects(false, true, true);
  ::Rectangle(FHandle, x1, y1, x2, y2);
  Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
  Changing();
  RequireObjects(false, true, true);
  ::RoundRect(FHandle, x1, y1, x2, y2, w, h);
  Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Changing();
  RequireObjects(false, true, true);
  ::Ellipse(FHandle, x1, y1, x2, y2);
  Changed();
}

// Draws nothing, so no Changing or Changed, but it still forces the DC to exist.
void TCanvas::MoveTo(int x, int y) { MoveToEx(Handle(), x, y, nullptr); }

void TCanvas::LineTo(int x, int y) {
  Changing();
  // The brush is required too because its background colour and mode fill the gaps of a styled
  // pen.
  RequireObjects(false, true, true);
  ::LineTo(FHandle, x, y);
  Changed();
}

TPoint TCanvas::PenPos() {
  POINT p{};
  GetCurrentPositionEx(Handle(), &p);
  return {p.x, p.y};
}

static std::vector<POINT> ToPoints(const std::vector<TPoint>& pts) {
  std::vector<POINT> r(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) r[i] = {pts[i].X, pts[i].Y};
  return r;
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  // An empty list returns before Changing, so no notification is sent.
  if (points.empty()) return;
  Changing();
  RequireObjects(false, true, true);
  auto p = ToPoints(points);
  ::Polygon(FHandle, p.data(), int(p.size()));
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  Changing();
  RequireObjects(false, true, true);
  auto p = ToPoints(points);
  ::Polyline(FHandle, p.data(), int(p.size()));
  Changed();
}

TColor TCanvas::Pixel(int x, int y) {
  COLORREF c = GetPixel(Handle(), x, y);
  // CLR_INVALID, for example a point outside the clip region, maps to clNone.
  return c == CLR_INVALID ? clNone : TColor(c);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  Changing();
  ::SetPixel(Handle(), x, y, ColorToRGB(color));
  Changed();
}

void TCanvas::TextOut(int x, int y, const String& text) {
  Changing();
  RequireObjects(true, true, false);
  std::wstring w = ToWide(text);
  ExtTextOutW(FHandle, x, y, 0, nullptr, w.c_str(), UINT(w.size()), nullptr);
  // ExtTextOutW leaves the current position where it was, so it is moved to the end of the text
  // for a following PenPos or LineTo.
  MoveToEx(FHandle, x + TextWidth(text), y, nullptr);
  Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const String& text) {
  Changing();
  RequireObjects(true, true, false);
  std::wstring w = ToWide(text);
  RECT rc{r.Left, r.Top, r.Right, r.Bottom};
  // ETO_CLIPPED keeps glyphs inside r; a non-clear brush also fills r with the background colour
  // behind the text.
  UINT opts = ETO_CLIPPED | (FBrush->Style() != TBrushStyle::bsClear ? ETO_OPAQUE : 0);
  ExtTextOutW(FHandle, x, y, opts, &rc, w.c_str(), UINT(w.size()), nullptr);
  Changed();
}

int TCanvas::DrawText(const String& text, TRect& r, UINT format) {
  // With DT_CALCRECT nothing is drawn: no Changing or Changed fires, and r receives the measured
  // rectangle; otherwise r stays as passed.
  bool calc = (format & DT_CALCRECT) != 0;
  if (!calc) Changing();
  RequireObjects(true, true, false);
  std::wstring w = ToWide(text);
  RECT rc{r.Left, r.Top, r.Right, r.Bottom};
  int h = ::DrawTextW(FHandle, w.c_str(), int(w.size()), &rc, format);
  if (calc) r = {rc.left, rc.top, rc.right, rc.bottom};
  if (!calc) Changed();
  return h;
}

TSize TCanvas::TextExtent(const String& text) {
  // Measuring needs only the font and sends no change notification.
  RequireObjects(true, false, false);
  std::wstring w = ToWide(text);
  SIZE s{};
  GetTextExtentPoint32W(FHandle, w.c_str(), int(w.size()), &s);
  return {s.cx, s.cy};
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& srcRect) {
  if (!source) return;
  Changing();
  RequireObjects(false, true, false);
  Lock();  // taking the source DC must not take ours away
  HDC src;
  // If the source's Handle throws, the lock is undone before rethrowing so this canvas is not left
  // locked.
  try {
    src = source->Handle();
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
  // Equal sizes use BitBlt; otherwise StretchBlt scales the source into dest, both with FCopyMode.
  if (dest.Width() == srcRect.Width() && dest.Height() == srcRect.Height())
    BitBlt(FHandle, dest.Left, dest.Top, dest.Width(), dest.Height(), src, srcRect.Left, srcRect.Top, FCopyMode);
  else
    StretchBlt(FHandle, dest.Left, dest.Top, dest.Width(), dest.Height(), src, srcRect.Left, srcRect.Top,
               srcRect.Width(), srcRect.Height(), FCopyMode);
  Changed();
}

void TCanvas::Draw(int x, int y, TBitmap* bitmap) {
  // A null or empty bitmap draws nothing; at the bitmap's own size StretchDraw takes its BitBlt
  // path.
  if (!bitmap || bitmap->Empty()) return;
  StretchDraw(Rect(x, y, x + bitmap->Width(), y + bitmap->Height()), bitmap);
}

void TCanvas::StretchDraw(const TRect& dest, TBitmap* bitmap) {
  if (!bitmap || bitmap->Empty() || dest.IsEmpty()) return;
  Changing();
  HDC dc = Handle();
  Lock();  // taking the source DC must not take ours away
  HDC src;
  try {
    src = bitmap->Canvas()->Handle();
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
  int w = bitmap->Width(), h = bitmap->Height();
  // TransparentBlt skips pixels of the transparent colour and scales to dest, without using
  // FCopyMode.
  if (bitmap->Transparent()) {
    TransparentBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), src, 0, 0, w, h,
                   ColorToRGB(bitmap->TransparentColor()));
  } else if (dest.Width() == w && dest.Height() == h) {
    BitBlt(dc, dest.Left, dest.Top, w, h, src, 0, 0, FCopyMode);
  } else {
    // COLORONCOLOR drops removed rows and columns instead of blending them.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), src, 0, 0, w, h, FCopyMode);
  }
  Changed();
}

TRect TCanvas::ClipRect() {
  RECT rc{};
  GetClipBox(Handle(), &rc);
  return {rc.left, rc.top, rc.right, rc.bottom};
}

// ---- TBitmap -------------------------------------------------------------

class TBitmapCanvas;

namespace {
// Bitmap canvases holding a DC, in the order they took it.
std::vector<TBitmapCanvas*>& BitmapCanvasList() {
  // Allocated once and never deleted, so it still exists if a bitmap canvas is destroyed during
  // static destruction.
  static auto* list = new std::vector<TBitmapCanvas*>;
  return *list;
}
}  // namespace

class TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
  ~TBitmapCanvas() override { FreeHandle(); }

  // Gives the DC back; the bitmap leaves it and may be selected elsewhere.
  void FreeHandle() {
    if (!FDC) return;
    // The order matters: objects leave the DC, the DC's original bitmap goes back so the bitmap is
    // free, the DC is deleted, and then the font, brush and pen release their handles.
    SetHandle(nullptr);  // font, brush and pen out first
    if (FBitmap->FOldBitmap) SelectObject(FDC->Get(), FBitmap->FOldBitmap);
    FBitmap->FCanvasDC = nullptr;
    FBitmap->FOldBitmap = nullptr;
    FDC.reset();
    Font()->ReleaseHandle();
    Brush()->ReleaseHandle();
    Pen()->ReleaseHandle();
    auto& list = BitmapCanvasList();
    // Keeps the list, and BitmapCanvasDCCount, equal to the canvases that hold a DC.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }

protected:
  void CreateHandle() override {
    auto& list = BitmapCanvasList();
    // While the pool is at the cap, unlocked canvases are freed oldest first; FreeHandle erases
    // the entry, so i only advances past locked ones. With a cap of 4 and [A locked, B, C, D], B
    // is freed and the loop stops at size 3; if all are locked, the pool grows past the cap.
    for (size_t i = 0; list.size() >= size_t(MaxBitmapCanvasDCs) && i < list.size();) {
      if (list[i]->LockCount() == 0)
        list[i]->FreeHandle();
      else
        ++i;
    }
    auto dc = std::make_unique<TMemoryDC>();
    if (!dc->Get()) throw EOutOfResources("Out of system resources");
    FBitmap->FOldBitmap = nullptr;
    if (FBitmap->FHandle) {
      HGDIOBJ prev = SelectObject(dc->Get(), FBitmap->FHandle.Get());
      // SelectObject fails when the bitmap is already in another DC; the new DC is then released
      // by its unique_ptr before FCanvasDC is set.
      if (!prev) throw EInvalidOperation("Cannot draw on a bitmap that is selected into another device context");
      FBitmap->FOldBitmap = prev;
    }
    FBitmap->FCanvasDC = dc->Get();
    FDC = std::move(dc);
    SetHandle(FDC->Get());
    // Appended last, so this canvas is the last to be reclaimed.
    list.push_back(this);
  }

private:
  TBitmap* FBitmap;
  std::unique_ptr<TMemoryDC> FDC;
};

int BitmapCanvasDCCount() { return int(BitmapCanvasList().size()); }

void FreeBitmapCanvasDCs() {
  // Iterates a copy because FreeHandle erases from the list; locked canvases keep their DC.
  auto list = BitmapCanvasList();
  for (TBitmapCanvas* c : list)
    if (c->LockCount() == 0) c->FreeHandle();
}

HBITMAP TBitmap::Handle() const {
  // Asking for the handle takes the bitmap out of an unlocked canvas's DC so the caller can select
  // it elsewhere; the canvas selects it again on its next drawing call.
  if (FCanvasDC && FCanvas->LockCount() == 0) static_cast<TBitmapCanvas*>(FCanvas)->FreeHandle();
  return FHandle.Get();
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

TBitmap::~TBitmap() {
  delete FCanvas;  // deselects this bitmap from the canvas DC before the handle goes
}

void TBitmap::SelectInto(HDC dc) {
  if (!dc || !FHandle) return;
  HGDIOBJ prev = SelectObject(dc, FHandle.Get());
  // Records the displaced object only when none is recorded; SetSize clears it first, so
  // FreeHandle restores the DC's original bitmap.
  if (!FOldBitmap) FOldBitmap = prev;
}

void TBitmap::SetSize(int width, int height) {
  // Sizes are checked before any allocation; a zero width or height is allowed and leaves no
  // handle.
  if (width < 0 || height < 0 || width > TBitmap32::MaxDimension || height > TBitmap32::MaxDimension)
    throw EInvalidArgument(Format("Invalid bitmap size %d x %d", width, height));
  if (width == FWidth && height == FHeight) return;
  TBitmapHandle newHandle;
  uint32_t* newBits = nullptr;
  if (width > 0 && height > 0) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // A 32-bit DIB section gives both a handle and direct pixel access; rows are width*4 bytes
    // with no padding.
    newHandle.Reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!newHandle) throw EOutOfResources(Format("Out of system resources for a %d x %d bitmap", width, height));
    newBits = static_cast<uint32_t*>(bits);
    // Pending GDI drawing on the DIB must finish before the CPU writes its bits.
    GdiFlush();
    std::memset(newBits, 0, size_t(width) * size_t(height) * 4);
    if (FBits) {
      // Old pixels are copied row by row into the top-left corner, clipped to the smaller size:
      // 10x10 to 20x5 keeps 10 pixels of each of the first 5 rows, the rest zero.
      int w = std::min(width, FWidth), h = std::min(height, FHeight);
      for (int y = 0; y < h; ++y) std::memcpy(newBits + size_t(y) * width, FBits + size_t(y) * FWidth, size_t(w) * 4);
    }
  }
  // Take the old bitmap out of the canvas DC before it is deleted.
  if (FCanvasDC && FOldBitmap) {
    SelectObject(FCanvasDC, FOldBitmap);
    FOldBitmap = nullptr;
  }
  FHandle = std::move(newHandle);
  FBits = newBits;
  FWidth = width;
  FHeight = height;
  // The new handle goes into an open canvas DC so drawing continues on the resized bitmap; with no
  // handle SelectInto does nothing.
  SelectInto(FCanvasDC);
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
  if (value == FPixelFormat) return;
  FPixelFormat = value;
  Changed();
}

uint32_t* TBitmap::ScanLine(int y) {
  // Rows are top-down, so row 0 is the top of the image.
  if (y < 0 || y >= FHeight || !FBits) throw EInvalidArgument(Format("Scan line %d out of range", y));
  GdiFlush();
  return FBits + size_t(y) * size_t(FWidth);
}

const uint32_t* TBitmap::ScanLine(int y) const { return const_cast<TBitmap*>(this)->ScanLine(y); }

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) {
    auto* c = new TBitmapCanvas(this);
    // Canvas drawing reports through the bitmap's Changed, which sets Modified.
    c->OnChange = [this](TObject*) { Changed(); };
    FCanvas = c;
  }
  return FCanvas;
}

void TBitmap::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Changed();
}

TColor TBitmap::TransparentColor() const {
  // A fixed colour other than clDefault wins; otherwise the bottom-left pixel, first of the last
  // top-down row, is used, and an empty bitmap gives clDefault.
  if (FTransparentMode == TTransparentMode::tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  if (Empty()) return clDefault;
  return PixelToColor(ScanLine(FHeight - 1)[0]);
}

void TBitmap::SetTransparentColor(TColor value) {
  FTransparentColor = value;
  // Setting clDefault switches back to automatic mode.
  FTransparentMode = value == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
  if (value == FTransparentMode) return;
  FTransparentMode = value;
  Changed();
}

void TBitmap::Changed() {
  Modified = true;
  if (OnChange) OnChange(this);
}

void TBitmap::Assign(const TPersistent* source) {
  if (auto* b = dynamic_cast<const TBitmap*>(source)) {
    if (b == this) return;
    // Listeners are detached while SetSize runs so they get one notification at the end; resizing
    // to 0x0 first means the second SetSize never copies the old pixels.
    auto notify = std::move(OnChange);  // one change notification for the whole copy
    SetSize(0, 0);
    SetSize(b->FWidth, b->FHeight);
    if (FBits && b->FBits) {
      GdiFlush();
      std::memcpy(FBits, b->FBits, size_t(FWidth) * size_t(FHeight) * 4);
    }
    FPixelFormat = b->FPixelFormat;
    FTransparent = b->FTransparent;
    FTransparentMode = b->FTransparentMode;
    FTransparentColor = b->FTransparentColor;
    OnChange = std::move(notify);
    Changed();
    return;
  }
  // A null source empties the bitmap, notifying listeners through SetSize.
  if (source == nullptr) {
    SetSize(0, 0);
    return;
  }
  TPersistent::Assign(source);
}

void TBitmap::Assign(const TBitmap32& source) {
  // Same single-notification pattern; PixelCount()*4 bytes matches the 32-bit pixels.
  auto notify = std::move(OnChange);
  SetSize(0, 0);
  SetSize(source.Width(), source.Height());
  if (FBits && !source.Empty()) {
    GdiFlush();
    std::memcpy(FBits, source.Bits(), source.PixelCount() * 4);
  }
  FPixelFormat = source.PixelFormat;
  OnChange = std::move(notify);
  Changed();
}

void TBitmap::AssignTo(TBitmap32& dest) const {
  // Only size, pixels and pixel format are carried over, not the transparency settings.
  dest.SetSize(FWidth, FHeight);
  if (FBits && !dest.Empty()) {
    GdiFlush();
    std::memcpy(dest.Bits(), FBits, dest.PixelCount() * 4);
  }
  dest.PixelFormat = FPixelFormat;
}

// ---- TPicture ------------------------------------------------------------

TPicture::TPicture() : FBitmap(new TBitmap) {
  // Relays the bitmap's change with the picture as sender.
  FBitmap->OnChange = [this](TObject*) {
    if (OnChange) OnChange(this);
  };
}

TPicture::~TPicture() { delete FBitmap; }

void TPicture::Assign(const TPersistent* source) {
  if (auto* p = dynamic_cast<const TPicture*>(source)) {
    // Only the bitmap is copied; a TBitmap or a null source also goes to the bitmap, so null
    // empties it.
    FBitmap->Assign(p->FBitmap);
    return;
  }
  if (dynamic_cast<const TBitmap*>(source) || !source) {
    FBitmap->Assign(source);
    return;
  }
  TPersistent::Assign(source);
}
