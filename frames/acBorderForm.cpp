/*
 * Keeps a layered, frameless popup wrapped around a skinned form, drawing the skin's wider border
 * and its shadow outside the form's own rectangle. Measure takes the owner's frame layout and
 * widens it by the skin's sizes; PaintPicture fills a premultiplied 32-bit DIB with the shadow and
 * the frame; UpdateExBordersPos cuts the client hole out with a region, pushes the DIB through
 * UpdateLayeredWindow and keeps the popup directly above the owner. Mouse input on the popup
 * arrives as non-client messages, is hit-tested against the widened layout and forwarded to the
 * owner, while points over the shadow fall through a one-pixel region hole. For a skin change,
 * CaptureCover keeps the old look with its client, and CrossFade fades a new border in over it.
 */
#include "frames/acBorderForm.h"

#include "frames/acCaptionModel.h"
#include "frames/sSkinProvider.h"
#include "framework/WinUtils.h"
#include "skin/sSkinManagerRules.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Registered once per process by RegisterBorderClass, and used again by CreateNewForm for every
// border window.
constexpr wchar_t BorderClassName[] = L"TacBorderForm";
constexpr DWORD BorderExStyle = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW;  // 0x08080080
// Any answer other than HTCLIENT makes the system deliver the border's clicks as WM_NC* messages,
// which BorderProc sends on to FrameButton.
constexpr int HTBORDERWND = 19;  // the border window's own answer: its mouse arrives as non-client messages

// Border windows by handle: the window never carries an address.
std::map<HWND, TacBorderForm*>& Borders() {
  // Entries are added in CreateNewForm only after CreateWindowExW returns, and erased in the
  // destructor before DestroyWindow, so FromHandle gives null for a window that is still being
  // created or destroyed.
  static std::map<HWND, TacBorderForm*> map;
  return map;
}

// Messages sent while the window is being created come before its map entry exists, so they get
// default handling.
LRESULT CALLBACK BorderWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TacBorderForm* b = TacBorderForm::FromHandle(wnd);
  if (!b) return DefWindowProcW(wnd, msg, wParam, lParam);
  // Any C++ exception from BorderProc stops here, because letting it unwind through the system's
  // dispatch would cross a C boundary.
  try {
    return b->BorderProc(msg, wParam, lParam);
  } catch (...) {
    // Nothing escapes into the system; the border is drawn anew next time.
    HandleBoundaryException(b);
    return DefWindowProcW(wnd, msg, wParam, lParam);
  }
}

// done turns true only after a successful registration or an existing class, so a failed attempt
// is tried again on the next call.
void RegisterBorderClass() {
  static bool done = false;
  if (done) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = BorderWndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = BorderClassName;
  done = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The halves are read as signed 16-bit values, so a point on a monitor left of or above the
// primary one stays negative: a low word of 0xFFF6 gives X = -10.
TPoint MsgPoint(LPARAM lParam) { return TPoint(short(LOWORD(lParam)), short(HIWORD(lParam))); }

// A premultiplied pixel from one that may carry straight alpha.
uint32_t Premultiplied(uint32_t p) {
  // A pixel with no colour channel above its alpha is taken as already premultiplied. Example: a =
  // 128, r = 200 gives (200 * 128 + 127) / 255 = 100.
  const uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  if (std::max({r, g, b}) <= a) return p;
  // c' = (c * a + 127) / 255
  return (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) | ((b * a + 127) / 255);
}

// Source coordinate of destination d in a nine-slice: the margins keep
// their size, the middle is stretched (nearest pixel).
int SliceSource(int d, int dstSize, int srcSize, int m0, int m1) {
  // Example with dstSize 100, srcSize 30 and margins 10: d = 5 gives 5, d = 95 gives 30 - 5 = 25,
  // and d = 50 gives 10 + (40 * 10) / 80 = 15.
  if (d < m0) return d;
  if (d >= dstSize - m1) return srcSize - (dstSize - d);
  const int srcMid = srcSize - m0 - m1, dstMid = dstSize - m0 - m1;
  // With no middle on either side, every middle pixel takes the first pixel after the left margin,
  // clamped into the source.
  if (srcMid <= 0 || dstMid <= 0) return std::clamp(m0, 0, srcSize - 1);
  return m0 + int((int64_t(d - m0) * srcMid) / dstMid);
}

TRect WndRect(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return Rect(r.left, r.top, r.right, r.bottom);
}

// The owner's WS_VISIBLE taken away while its border is shown, given back
// however the showing ends.
class THiddenStyle {
public:
  // Only a window that was visible has its bit removed, and only then is the bit set back,
  // provided the window still exists.
  explicit THiddenStyle(HWND wnd) : FWnd(wnd) {
    const LONG_PTR style = GetWindowLongPtrW(wnd, GWL_STYLE);
    FTaken = (style & WS_VISIBLE) != 0;
    if (FTaken) SetWindowLongPtrW(wnd, GWL_STYLE, style & ~LONG_PTR(WS_VISIBLE));
  }
  ~THiddenStyle() {
    if (FTaken && IsWindow(FWnd))
      SetWindowLongPtrW(FWnd, GWL_STYLE, GetWindowLongPtrW(FWnd, GWL_STYLE) | LONG_PTR(WS_VISIBLE));
  }
  THiddenStyle(const THiddenStyle&) = delete;
  THiddenStyle& operator=(const THiddenStyle&) = delete;

private:
  HWND FWnd;
  bool FTaken = false;
};

// The owner's icon (or the application's, the program's, the system's) into
// a picture whose pixels are premultiplied: drawn on a copy of the spot, the
// pixels it changed become opaque.
void DrawOwnerIcon(HWND owner, const TPixelView& pic, const TRect& r) {
  // Nothing is drawn outside the picture. The icon comes from the first source that answers, in
  // the order of the comment above.
  const TRect c = ClipRectToView(r, pic);
  if (c.IsEmpty()) return;
  HICON icon = HICON(SendMessageW(owner, WM_GETICON, ICON_SMALL, 0));
  if (!icon) icon = HICON(SendMessageW(owner, WM_GETICON, ICON_BIG, 0));
  if (!icon && Application && Application->Handle())
    icon = HICON(SendMessageW(Application->Handle(), WM_GETICON, ICON_SMALL2, 0));
  if (!icon) icon = ProgramFileIcon(false);
  if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
  uint32_t* px = nullptr;
  const TBitmapHandle bmp = TBitmapHandle::Counted(NewDib32(c.Width(), c.Height(), px));
  if (!bmp) return;
  // The clipped spot is copied out twice: once to compare against, and once as the DIB's
  // background, so the icon is blended over the real pixels.
  std::vector<uint32_t> before(size_t(c.Width()) * size_t(c.Height()));
  for (int y = 0; y < c.Height(); ++y)
    std::memcpy(&before[size_t(y) * size_t(c.Width())], pic.Row(c.Top + y) + c.Left, size_t(c.Width()) * 4);
  std::memcpy(px, before.data(), before.size() * 4);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp.Get());
  DrawIconEx(dc, r.Left - c.Left, r.Top - c.Top, icon, r.Width(), r.Height(), 0, nullptr, DI_NORMAL);
  // GDI may still be drawing into the DIB, so it is flushed before its bits are read.
  GdiFlush();
  for (int y = 0; y < c.Height(); ++y) {
    uint32_t* d = pic.Row(c.Top + y) + c.Left;
    for (int x = 0; x < c.Width(); ++x) {
      const size_t i = size_t(y) * size_t(c.Width()) + size_t(x);
      // A pixel the icon left unchanged keeps its own alpha; a changed one is made opaque. An icon
      // pixel that happens to match the colour beneath it counts as unchanged.
      d[x] = px[i] == before[i] ? px[i] : px[i] | 0xFF000000u;
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
}

}  // namespace

// Example: a 400x300 window with frame 4, caption 20, border width 8, title height 30 and shadow 5
// on each side gives ExtraSide 4, ExtraTop 6, OffsetX 9, OffsetY 11 and a 418x320 picture.
TacExBorderGeometry CalcExBorderGeometry(int windowWidth, int windowHeight, int frame, int caption, bool hasCaption,
                                         int exBorderWidth, int exTitleHeight, const TRect& shadow) {
  TacExBorderGeometry g;
  g.Shadow = shadow;
  g.ExtraSide = exBorderWidth - frame;
  // Without a caption the top is a side like the others.
  g.ExtraTop = hasCaption ? exTitleHeight - caption - frame : g.ExtraSide;
  g.OffsetX = exBorderWidth + shadow.Left - frame;
  g.OffsetY = shadow.Top + g.ExtraTop;
  g.Width = std::max(0, windowWidth + 2 * g.ExtraSide + shadow.Left + shadow.Right);
  g.Height = std::max(0, windowHeight + g.ExtraTop + g.ExtraSide + shadow.Top + shadow.Bottom);
  return g;
}

// ---- life

TacBorderForm::TacBorderForm(TacBorderOwner* owner) : FOwner(owner) { CreateNewForm(); }

// The map entry goes first, so messages that DestroyWindow sends no longer reach this object.
TacBorderForm::~TacBorderForm() {
  if (AForm) {
    Borders().erase(AForm);
    DestroyWindow(AForm);
    AForm = nullptr;
  }
  FreePicture();
  FreeCover();
}

TacBorderForm* TacBorderForm::FromHandle(HWND wnd) {
  auto it = Borders().find(wnd);
  return it == Borders().end() ? nullptr : it->second;
}

HWND TacBorderForm::OwnerHandle() const {
  return FOwner ? FOwner->ExOwnerHandle() : nullptr;
}

// Does nothing while a window exists. The window is owned by the owner form, so the system keeps
// it above that form and hides it together with the form.
void TacBorderForm::CreateNewForm() {
  if (AForm) return;
  RegisterBorderClass();
  const HWND owner = OwnerHandle();
  AForm = CreateWindowExW(BorderExStyle, BorderClassName, L"", WS_POPUP, 0, 0, 0, 0, owner, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  if (!AForm) return;
  Borders()[AForm] = this;
  ParentHandle = nullptr;  // made with its owner: there was none before
}

// FBits points into the DIB that FPicture holds, so both are dropped together, and the zero size
// makes PaintPicture build a new DIB.
void TacBorderForm::FreePicture() {
  FPicture.Reset();
  FBits = nullptr;
  FPicW = FPicH = 0;
}

// ---- geometry

const TacSkinModel& TacBorderForm::Skin() const {
  // The layout's scaled skin wins when there is one; otherwise the manager's own data is used.
  const TacSkinModel* scaled = FOwner->ExLayout().Skin;
  return scaled ? *scaled : *FOwner->ExSkinManager();
}

// FLayout is the owner's layout grown by the extra sides: with the numbers above, Width 408 and a
// client rectangle moved 4 right and 6 down. The caption height is then the title height less the
// border width.
void TacBorderForm::Measure() {
  const TacFrameLayout& own = FOwner->ExMeasure();
  const TacSkinModel* sm = &Skin();
  const TsSkinData& d = sm->CommonSkinData;
  const int frame = own.FrameWidth(), caption = own.CaptionHeight();
  const bool hasCaption = own.Wnd.WsCaption && caption > 0;
  FGeom = CalcExBorderGeometry(own.Wnd.Width, own.Wnd.Height, frame, caption, hasCaption, d.ExBorderWidth,
                               d.ExTitleHeight, sm->FormShadowSize);
  // The same frame at the skin's sizes; button states follow the form's.
  FLayout = own;
  TacFrameWindow& w = FLayout.Wnd;
  w.Width = own.Wnd.Width + 2 * FGeom.ExtraSide;
  w.Height = own.Wnd.Height + FGeom.ExtraTop + FGeom.ExtraSide;
  w.FrameWidth = d.ExBorderWidth;
  w.FormBorderWidth = 0;
  if (hasCaption) w.CyCaption = w.CySmCaption = std::max(0, d.ExTitleHeight - d.ExBorderWidth);
  w.ClientRect = OffsetRect(own.Wnd.ClientRect, FGeom.ExtraSide, FGeom.ExtraTop);
}

// The owner's client rectangle in the border picture's coordinates, which is where the hole goes.
TRect TacBorderForm::ContentRect() const {
  return OffsetRect(FOwner->ExLayout().Wnd.ClientRect, FGeom.OffsetX, FGeom.OffsetY);
}

// The frame's area inside the picture, with the skin's shadow offsets applied. Mouse points
// outside it count as being over the shadow.
TRect TacBorderForm::ShadowTestRect() const {
  const TsSkinData& d = Skin().CommonSkinData;
  const TRect& s = FGeom.Shadow;
  return Rect(s.Left - d.ExShadowOffs, s.Top - d.ExShadowOffsT, FGeom.Width + d.ExShadowOffsR - s.Right,
              FGeom.Height + d.ExShadowOffsB - s.Bottom);
}

// ---- picture

void TacBorderForm::PaintShadow() {
  const TacSkinModel* sm = &Skin();
  // The active or inactive shadow template follows the owner's activation.
  const TBitmap32& t = FOwner->ExActive() ? sm->ShdaTemplate : sm->ShdiTemplate;
  // The picture is cleared first, so an empty template leaves a fully transparent shadow.
  std::memset(FBits, 0, size_t(FPicW) * size_t(FPicH) * 4);
  if (t.Empty()) return;
  // The template's corners: the skin's border picture margins, else the shadow's.
  TRect m = sm->FormShadowSize;
  if (sm->IsValidImgIndex(sm->ConstData.ExBorder)) {
    const TsMaskData& md = sm->ma[size_t(sm->ConstData.ExBorder)];
    m = Rect(md.WL, md.WT, md.WR, md.WB);
  }
  // Each margin is capped at half the template, so the left and right slices (and the top and
  // bottom ones) never overlap.
  const int ml = std::clamp(int(m.Left), 0, t.Width() / 2), mr = std::clamp(int(m.Right), 0, t.Width() / 2);
  const int mt = std::clamp(int(m.Top), 0, t.Height() / 2), mb = std::clamp(int(m.Bottom), 0, t.Height() / 2);
  std::vector<int> sx(static_cast<size_t>(FPicW));
  // The source column of every destination x is worked out once and reused for every row.
  for (int x = 0; x < FPicW; ++x) sx[size_t(x)] = std::clamp(SliceSource(x, FPicW, t.Width(), ml, mr), 0, t.Width() - 1);
  for (int y = 0; y < FPicH; ++y) {
    const uint32_t* src = t.ScanLine(std::clamp(SliceSource(y, FPicH, t.Height(), mt, mb), 0, t.Height() - 1));
    uint32_t* dst = FBits + size_t(y) * size_t(FPicW);
    for (int x = 0; x < FPicW; ++x) dst[x] = Premultiplied(src[sx[size_t(x)]]);
  }
}

// Returns false only when the size is empty or no DIB can be made. A frame that fails to paint
// still leaves a valid shadow-only picture and returns true.
bool TacBorderForm::PaintPicture() {
  const int w = FGeom.Width, h = FGeom.Height;
  if (w <= 0 || h <= 0) return false;
  // The DIB is kept while the size is unchanged, so moves and repaints do not allocate a new one.
  if (!FPicture || FPicW != w || FPicH != h) {
    FreePicture();
    FPicture = TBitmapHandle::Counted(NewDib32(w, h, FBits));
    if (!FPicture) return false;
    FPicW = w;
    FPicH = h;
  }
  // Pending GDI work on the DIB must end before PaintShadow writes its bits directly.
  GdiFlush();
  PaintShadow();
  // The frame at the skin's sizes, painted apart and laid over the shadow opaque.
  const TPoint size = FLayout.CacheSize();
  if (size.X <= 0 || size.Y <= 0) return true;
  TBitmap32 frame(size.X, size.Y);
  TacFrameHooks hooks = FOwner->ExHooks();
  hooks.PaintClient = nullptr;  // the form shows its own client through the hole
  const HWND owner = OwnerHandle();
  hooks.DrawTitleIcon = [owner](const TPixelView& pic, const TRect& r) { DrawOwnerIcon(owner, pic, r); };
  // Forces the painter to draw the whole frame again rather than reuse a cached background.
  FPainter.BGChanged = true;
  if (!FPainter.PaintFrameCache(FLayout, TPixelView(frame), hooks)) return true;
  const int ox = FGeom.Shadow.Left, oy = FGeom.Shadow.Top;
  // The frame's cut corners keep the shadow below them: those few pixels
  // are kept aside while the frame is laid over the shadow.
  const std::vector<TRect> cuts = CalcCornerRects(FLayout);
  const auto forCutPixels = [&](const auto& fn) {
    for (const TRect& c : cuts)
      for (int y = std::max(0, oy + c.Top); y < std::min(h, oy + c.Bottom); ++y)
        for (int x = std::max(0, ox + c.Left); x < std::min(w, ox + c.Right); ++x)
          fn(FBits[size_t(y) * size_t(w) + size_t(x)]);
  };
  std::vector<uint32_t> under;
  // The same traversal fills and then empties under, so the kept pixels go back to exactly the
  // places they came from.
  forCutPixels([&](uint32_t& p) { under.push_back(p); });
  for (int y = 0; y < size.Y; ++y) {
    const int dy = oy + y;
    if (dy < 0 || dy >= h) continue;
    const uint32_t* s = frame.ScanLine(y);
    uint32_t* d = FBits + size_t(dy) * size_t(w);
    // The frame has no alpha of its own, so every pixel it covers is made opaque.
    for (int x = std::max(0, -ox); x < size.X && ox + x < w; ++x) d[ox + x] = s[x] | 0xFF000000u;
  }
  size_t next = 0;
  forCutPixels([&](uint32_t& p) { p = under[next++]; });
  // The hole is transparent in the picture too: where the system shapes a
  // layered window by its pixels rather than by its region, the owner's
  // client still shows through.
  if (!FOwner->ExLayout().Wnd.Maximized) {
    const TRect c = ClipRectToView(ContentRect(), TPixelView(FBits, w, h, w));
    for (int y = c.Top; y < c.Bottom; ++y)
      std::memset(FBits + size_t(y) * size_t(w) + size_t(c.Left), 0, size_t(c.Width()) * 4);
  }
  return true;
}

// ---- region

HRGN TacBorderForm::MakeRgn(int newWidth, int newHeight) {
  // The caller owns the returned region until it is handed to SetWindowRgn, which takes it over.
  if (!AForm) return nullptr;
  HRGN rgn = CreateRectRgn(0, 0, newWidth, newHeight);
  if (FOwner->ExLayout().Wnd.Maximized) {
    // A maximised form keeps only the inner rectangle.
    const int frame = FOwner->ExLayout().FrameWidth();
    const TRect& s = FGeom.Shadow;
    SetRectRgn(rgn, frame + FGeom.ExtraSide + s.Left, s.Top + 4, newWidth - frame - FGeom.ExtraSide - s.Right,
               newHeight - frame - FGeom.ExtraSide - s.Bottom);
    return rgn;
  }
  const TRect c = ContentRect();
  // The hole's own handle is freed by TRegionHandle; CombineRgn writes the difference back into
  // rgn.
  const TRegionHandle hole(CreateRectRgn(c.Left, c.Top, c.Right, c.Bottom));
  CombineRgn(rgn, rgn, hole.Get(), RGN_DIFF);
  return rgn;
}

// Also ends a pointer hole left by ClickThrough, because ResetRgn is cleared.
void TacBorderForm::UpdateRgn() {
  ResetRgn = false;
  if (AForm) SetWindowRgn(AForm, MakeRgn(FGeom.Width, FGeom.Height), FALSE);
}

// ---- positioning

HWND TacBorderForm::ZPlace(UINT& flags) const {
  // The insert-after window for SetWindowPos: placing the border below the window that is above
  // the owner puts it straight on top of the owner, so the hole shows the owner's client.
  const HWND owner = OwnerHandle();
  const HWND prev = GetWindow(owner, GW_HWNDPREV);
  if (prev == AForm) {
    flags |= SWP_NOZORDER;  // already in place
    return nullptr;
  }
  // A topmost owner needs a topmost border, or the border would end up below it.
  if (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) return HWND_TOPMOST;
  return prev ? prev : HWND_TOP;  // right over the form: the hole shows its client
}

void TacBorderForm::PlaceInZOrder(UINT flags) {
  const HWND after = ZPlace(flags);
  SetWindowPos(AForm, after, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE);
}

// Returns early while the application ends, while a call is already running (ExBorderShowing),
// while the owner cannot show a border, and while a skin-change cover is held; ReleaseCover calls
// this again once that cover is gone.
void TacBorderForm::UpdateExBordersPos(bool redraw, uint8_t blend) {
  if ((Application && Application->Terminated()) || ExBorderShowing || !FOwner) return;
  const HWND owner = OwnerHandle();
  if (!owner || !FOwner->ExCanShow() || FCover) return;
  TsSkinManager* sm = FOwner->ExSkinManager();
  // Not while the skin's data is half loaded or being announced; the
  // repaint that ends a skin change paints the new look.
  if (!sm || !sm->CommonSkinData.Active || TsSkinManager::SkinChanging) return;
  if (!AForm) CreateNewForm();
  if (!AForm) return;
  // A hidden owner hides its border and clears FShown, so the next visible call repaints it.
  if (!IsWindowVisible(owner)) {
    ShowWindow(AForm, SW_HIDE);
    FShown = false;
    return;
  }
  TFlagScope showing(ExBorderShowing);
  const TRect wr = WndRect(owner);
  // A plain move of an unchanged form: one call, no new measure.
  if (!redraw && FShown && wr.Width() == FOwnerSize.X && wr.Height() == FOwnerSize.Y) {
    const int left = wr.Left - FGeom.OffsetX, top = wr.Top - FGeom.OffsetY;
    UINT flags = SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING | SWP_NOREDRAW | SWP_NOSIZE;
    const HWND after = ZPlace(flags);
    if (left != LastTopLeft.X || top != LastTopLeft.Y || !(flags & SWP_NOZORDER))
      SetWindowPos(AForm, after, left, top, 0, 0, flags);
    LastTopLeft = Point(left, top);
    return;
  }
  const int oldW = FGeom.Width, oldH = FGeom.Height;
  Measure();
  FOwnerSize = Point(wr.Width(), wr.Height());
  // The first showing counts as a resize, so a freshly created border is always painted.
  const bool sized = oldW != FGeom.Width || oldH != FGeom.Height || !FShown;
  const int left = wr.Left - FGeom.OffsetX, top = wr.Top - FGeom.OffsetY;
  if (redraw || sized) {
    if (!PaintPicture()) return;
    ResetRgn = false;
    SetWindowRgn(AForm, MakeRgn(FGeom.Width, FGeom.Height), FALSE);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, FPicture.Get());
    POINT pos{left, top}, zero{0, 0};
    SIZE size{FGeom.Width, FGeom.Height};
    // The owner turns the requested blend into the layered window's overall opacity.
    const uint8_t alpha = FOwner->ExAlpha(blend);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    UpdateLayeredWindow(AForm, nullptr, &pos, &size, mem, &zero, 0, &bf, ULW_ALPHA);
    SelectObject(mem, old);
    DeleteDC(mem);
    {
      std::unique_ptr<THiddenStyle> hidden;
      // With blend 0 the owner's visible bit is off while the border is placed and shown, and is
      // set back as the block closes.
      if (blend == 0) hidden = std::make_unique<THiddenStyle>(owner);
      PlaceInZOrder(SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING | SWP_SHOWWINDOW);
    }
    FShown = true;
    LastTopLeft = Point(left, top);
    return;
  }
  // Redraw was not asked for and the size is the same: the border only moves and is placed in the
  // z-order again, keeping its pixels.
  UINT flags = SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING | SWP_NOREDRAW | SWP_NOSIZE;
  const HWND after = ZPlace(flags);
  SetWindowPos(AForm, after, left, top, 0, 0, flags);
  LastTopLeft = Point(left, top);
}

// ---- the skin change

void TacBorderForm::FreeCover() {
  // Zero sizes with no handle mark that no cover is held.
  FCover.Reset();
  FCoverW = FCoverH = 0;
}

// acRenderForm gives the owner's whole window picture. Its client pixels, in window coordinates,
// are copied opaque into pic, moved by the border offsets and clipped to both pictures.
void TacBorderForm::RenderClientInto(uint32_t* pic, int w, int h) {
  void* bits = nullptr;
  const HWND owner = OwnerHandle();
  const TBitmapHandle whole(owner ? acRenderForm(owner, &bits) : nullptr);
  if (!whole) return;
  RECT wr{};
  GetWindowRect(owner, &wr);
  const int ww = wr.right - wr.left, wh = wr.bottom - wr.top;
  const TRect c = FOwner->ExLayout().Wnd.ClientRect;
  const auto* src = static_cast<const uint32_t*>(bits);
  for (int y = std::max(0, int(c.Top)); y < std::min(int(c.Bottom), wh); ++y) {
    const int dy = y + FGeom.OffsetY;
    if (dy < 0 || dy >= h) continue;
    for (int x = std::max(0, int(c.Left)); x < std::min(int(c.Right), ww); ++x) {
      const int dx = x + FGeom.OffsetX;
      if (dx >= 0 && dx < w)
        pic[size_t(dy) * size_t(w) + size_t(dx)] = src[size_t(y) * size_t(ww) + size_t(x)] | 0xFF000000u;
    }
  }
}

// Needs a picture that is on screen. The cover is a copy of the current border picture with the
// client pasted into the hole, which keeps the form's old look whole.
bool TacBorderForm::CaptureCover() {
  if (!AForm || !FShown || !FBits || FPicW <= 0 || FPicH <= 0) return false;
  FreeCover();
  uint32_t* bits = nullptr;
  FCover = TBitmapHandle::Counted(NewDib32(FPicW, FPicH, bits));
  if (!FCover) return false;
  FCoverW = FPicW;
  FCoverH = FPicH;
  // Flushed so the copied bits are complete.
  GdiFlush();
  std::memcpy(bits, FBits, size_t(FPicW) * size_t(FPicH) * 4);
  RenderClientInto(bits, FCoverW, FCoverH);
  return true;
}

// A null position leaves the window where it is; only its size, pixels and overall opacity change.
void TacBorderForm::ShowBits(HBITMAP bmp, int w, int h, uint8_t opacity) {
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  POINT zero{0, 0};
  SIZE size{w, h};
  BLENDFUNCTION bf{AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
  UpdateLayeredWindow(AForm, nullptr, nullptr, &size, mem, &zero, 0, &bf, ULW_ALPHA);
  SelectObject(mem, old);
  DeleteDC(mem);
}

// The cover already holds the client, so the region, and with it the hole, is removed.
void TacBorderForm::ShowCover(uint8_t opacity) {
  if (!FCover || !AForm) return;
  // The kept picture holds the client too: no hole.
  SetWindowRgn(AForm, nullptr, FALSE);
  ResetRgn = false;
  ShowBits(FCover.Get(), FCoverW, FCoverH, opacity);
}

// Frees the cover and repaints at once, because UpdateExBordersPos does nothing while a cover
// exists.
void TacBorderForm::ReleaseCover() {
  if (!FCover) return;
  FreeCover();
  UpdateExBordersPos(true);
}

// Builds the new border picture with the client filled in, with no region, just above the window
// above, and shows it at opacity 0 so it is on screen but not yet seen.
bool TacBorderForm::PrepareWholePicture(HWND above) {
  const HWND owner = OwnerHandle();
  if (!AForm || !owner || !FOwner->ExCanShow()) return false;
  Measure();
  if (!PaintPicture()) return false;
  RenderClientInto(FBits, FPicW, FPicH);
  SetWindowRgn(AForm, nullptr, FALSE);
  const TRect wr = WndRect(owner);
  // Inserting after the window directly over above places the new border right on top of it.
  const HWND prev = above ? GetWindow(above, GW_HWNDPREV) : nullptr;
  SetWindowPos(AForm, prev ? prev : HWND_TOP, wr.Left - FGeom.OffsetX, wr.Top - FGeom.OffsetY, FGeom.Width,
               FGeom.Height, SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING | SWP_NOREDRAW);
  ShowBits(FPicture.Get(), FPicW, FPicH, 0);
  ShowWindow(AForm, SW_SHOWNOACTIVATE);
  return true;
}

// Each step raises the new picture's opacity and lowers the old cover to 3 * (blend - op),
// clamped. Example: blend 255 and op 200 give the cover 165. There are n + 1 steps 12 ms apart,
// and none when n is 0.
void TacBorderForm::CrossFade(TacBorderForm& from, TacBorderForm& to, int time, TacAnimType mode, uint8_t blend) {
  if (!to.PrepareWholePicture(from.AForm)) return;
  const int n = FadeSteps(time);
  TBitmapHandle frame;
  uint32_t* frameBits = nullptr;
  // In atAero every step redraws a zeroed frame with the whole picture stretched into that step's
  // rectangle, so pixels outside it stay transparent.
  if (mode == TacAnimType::atAero && n > 0) frame = TBitmapHandle::Counted(NewDib32(to.FPicW, to.FPicH, frameBits));
  HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
  HGDIOBJ oldSrc = SelectObject(src, to.FPicture.Get());
  HGDIOBJ oldDst = frame ? SelectObject(dst, frame.Get()) : nullptr;
  for (int k = 1; k <= n + 1 && n > 0; ++k) {
    const uint8_t op = FadeOpacity(k, n, blend);
    if (frame) {
      const TRect a = FadeAeroRect(k, n, to.FPicW, to.FPicH);
      std::memset(frameBits, 0, size_t(to.FPicW) * size_t(to.FPicH) * 4);
      SetStretchBltMode(dst, COLORONCOLOR);
      StretchBlt(dst, a.Left, a.Top, a.Width(), a.Height(), src, 0, 0, to.FPicW, to.FPicH, SRCCOPY);
      GdiFlush();
      to.ShowBits(frame.Get(), to.FPicW, to.FPicH, op);
    } else {
      to.ShowBits(to.FPicture.Get(), to.FPicW, to.FPicH, op);
    }
    from.ShowCover(uint8_t(std::clamp(3 * (int(blend) - int(op)), 0, 255)));
    Sleep(12);
  }
  SelectObject(src, oldSrc);
  if (frame) SelectObject(dst, oldDst);
  DeleteDC(src);
  DeleteDC(dst);
}

// ---- mouse

bool TacBorderForm::MouseAboveTheShadow(TPoint p) {
  if (ResetRgn) UpdateRgn();
  if ((Application && Application->Terminated()) || !FOwner || !FOwner->ExCanShow() || FOwner->ExLayout().Wnd.Maximized)
    return false;
  const TRect r = ShadowTestRect();
  const bool above = p.X < r.Left || p.X > r.Right || p.Y < r.Top || p.Y > r.Bottom;
  if (above) FOwner->ExCaption().Move(HTNOWHERE);
  return above;
}

// Screen point, to owner-window point, to border-picture point; -1 without a border or an owner.
int TacBorderForm::HitTestScreen(TPoint screen) {
  if (!AForm) return -1;
  const HWND owner = OwnerHandle();
  if (!owner) return -1;
  const TRect wr = WndRect(owner);
  return Ex_WMNCHitTest(TPoint(screen.X - wr.Left + FGeom.OffsetX, screen.Y - wr.Top + FGeom.OffsetY));
}

// Button rectangles are in frame coordinates, so the shadow offset and the border window's screen
// position are added. Empty while the border is not shown.
TRect TacBorderForm::ButtonOnScreen(int code) {
  const TsCaptionButton* b = FLayout.ButtonByHitCode(code);
  if (!b || b->Rect.IsEmpty() || !AForm || !FShown) return TRect();
  const TRect br = WndRect(AForm);
  return OffsetRect(b->Rect, br.Left + FGeom.Shadow.Left, br.Top + FGeom.Shadow.Top);
}

// Order: the owner's own answer (any nonzero one), then buttons, sizing edges, the caption band,
// the menu, and the size grip. -1 means no part of the frame, and is also the answer for a
// disabled owner.
int TacBorderForm::Ex_WMNCHitTest(TPoint p) {
  if (const int asked = FOwner->ExHitTest(p)) return asked;
  const HWND owner = OwnerHandle();
  if (!owner || !IsWindowEnabled(owner)) return -1;
  // Measured on demand when no geometry exists yet.
  if (FGeom.Width == 0) Measure();
  const TsSkinData& d = Skin().CommonSkinData;
  const TRect& s = FGeom.Shadow;
  // Buttons, counted as the form's own hit test counts them.
  const TPoint q(p.X - s.Left, p.Y - s.Top);
  bool onButton = false;
  for (const TsCaptionButton* b : {&FLayout.ButtonClose, &FLayout.ButtonMax, &FLayout.ButtonMin, &FLayout.ButtonHelp})
    onButton = onButton || b->Rect.Contains(q);
  for (const TacUserButton& u : FLayout.UserButtons) onButton = onButton || (u.Visible && u.Data.Rect.Contains(q));
  if (onButton) {
    const int code = FLayout.CaptionHitTest(q);
    // A caption answer of client means the point only touched a button rectangle, and the tests
    // below decide.
    if (code != acHTCLIENT) return code;
  }
  // Sizing edges.
  const TacFrameWindow& w = FOwner->ExLayout().Wnd;
  if (!w.Maximized && w.WsThickFrame) {
    const TRect r = ShadowTestRect();
    const int frame = std::max(FOwner->ExLayout().FrameWidth(), 1);
    // The top sizing band is 4 pixels; the others are as wide as the form's frame, at least 1.
    const bool top = p.Y >= r.Top && p.Y <= r.Top + 4, bottom = p.Y >= r.Bottom - frame && p.Y <= r.Bottom;
    if (p.X >= r.Left && p.X <= r.Left + frame) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    if (p.X >= r.Right - frame && p.X <= r.Right) return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  // The caption band also covers the shadow above the frame.
  const int band = d.ExBorderWidth + d.ExTitleHeight + s.Top;
  if (p.Y >= 0 && p.Y <= band) return FLayout.FIconRect.Contains(q) ? HTSYSMENU : HTCAPTION;
  if (p.Y <= band + FLayout.MenuHeight()) return HTMENU;
  const TRect grip = FLayout.GripRect();
  // Only the grip's top-left corner is compared, so everything in the content to its lower right
  // sizes the form.
  if (ContentRect().Contains(p) && !grip.IsEmpty() && q.X >= grip.Left && q.Y >= grip.Top) return HTBOTTOMRIGHT;
  return -1;
}

// False lets DefWindowProcW pick the cursor, for the shadow and for codes not listed.
bool TacBorderForm::Ex_WMSetCursor() {
  POINT c{};
  GetCursorPos(&c);
  RECT br{};
  GetWindowRect(AForm, &br);
  const TPoint p(c.x - br.left, c.y - br.top);
  if (MouseAboveTheShadow(p)) return false;
  LPCWSTR cursor = nullptr;
  switch (Ex_WMNCHitTest(p)) {
    case HTCAPTION:
    case HTMENU: cursor = IDC_ARROW; break;
    case HTLEFT:
    case HTRIGHT: cursor = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: cursor = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: cursor = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: cursor = IDC_SIZENESW; break;
    default: return false;
  }
  SetCursor(LoadCursorW(nullptr, cursor));
  return true;
}

// The owner's handler may destroy this border, so FForwarding is cleared only if the window still
// maps to this object.
LRESULT TacBorderForm::Forward(UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND owner = OwnerHandle();
  if (!owner) return 0;
  FForwarding = true;
  const HWND self = AForm;
  const LRESULT r = SendMessageW(owner, msg, wParam, lParam);
  if (FromHandle(self) == this) FForwarding = false;
  return r;
}

// The form over its monitor's whole width (or height) less the extra side,
// or back to where it was.
void TacBorderForm::Stretch(bool horizontal) {
  // Example: a work area from 0 to 1920 with ExtraSide 4 gives x = 4 and cx = 1912. A second call
  // brings back the saved left and width.
  const HWND owner = OwnerHandle();
  if (!owner) return;
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &mi);
  const RECT& a = mi.rcWork;
  const TRect wr = WndRect(owner);
  int x = wr.Left, y = wr.Top, cx = wr.Width(), cy = wr.Height();
  if (horizontal) {
    if (FStretchedH) {
      x = FNormalLeft, cx = FNormalWidth;
    } else {
      FNormalLeft = x, FNormalWidth = cx;
      x = a.left + FGeom.ExtraSide, cx = (a.right - a.left) - 2 * FGeom.ExtraSide;
    }
    FStretchedH = !FStretchedH;
  } else {
    if (FStretchedV) {
      y = FNormalTop, cy = FNormalHeight;
    } else {
      FNormalTop = y, FNormalHeight = cy;
      y = a.top + FGeom.ExtraTop, cy = (a.bottom - a.top) - FGeom.ExtraTop - FGeom.ExtraSide;
    }
    FStretchedV = !FStretchedV;
  }
  SetWindowPos(owner, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window has no frame, so this point is also its client point.
TPoint TacBorderForm::ScreenToBorder(LPARAM lParam) const {
  const TRect r = WndRect(AForm);
  const TPoint s = MsgPoint(lParam);
  return TPoint(s.X - r.Left, s.Y - r.Top);
}

// The border paints only through UpdateLayeredWindow, so erasing, non-client painting and
// WM_SHOWWINDOW are swallowed.
LRESULT TacBorderForm::BorderProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND wnd = AForm;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_NCPAINT:
      return 0;
    case WM_NCHITTEST: {
      // Over the shadow the default answer is kept; for this frameless popup that sends client
      // mouse messages to the default branch, which calls ClickThrough.
      const LRESULT def = DefWindowProcW(wnd, msg, wParam, lParam);
      return MouseAboveTheShadow(ScreenToBorder(lParam)) ? def : HTBORDERWND;
    }
    case WM_NCMOUSEMOVE: {
      if (TsSkinManager* sm = FOwner->ExSkinManager()) sm->SetActiveControl(nullptr);
      if (!FTracking) {
        // Asks once for WM_NCMOUSELEAVE, so the caption's hover state can be cleared when the
        // pointer leaves.
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE | TME_NONCLIENT, wnd, 0};
        FTracking = TrackMouseEvent(&t) != FALSE;
      }
      const int code = Ex_WMNCHitTest(ScreenToBorder(lParam));
      FOwner->ExCaption().Move(code);
      return code;
    }
    case WM_NCMOUSELEAVE:
      FTracking = false;
      FOwner->ExCaption().Leave();
      return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
      return FrameButton(msg, lParam);
    // The border never takes activation; a click brings its owner forward instead.
    case WM_MOUSEACTIVATE:
      if (const HWND owner = OwnerHandle()) SetForegroundWindow(owner);
      return MA_NOACTIVATE;
    case WM_SETCURSOR:
      if (Ex_WMSetCursor()) return TRUE;
      break;
    case WM_SHOWWINDOW:
      return 0;
    default:
      // The whole range of client mouse messages.
      if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) {
        ClickThrough(MsgPoint(lParam));  // the window has no frame: client is window
        return 0;
      }
      break;
  }
  return DefWindowProcW(wnd, msg, wParam, lParam);
}

// Clicks over the shadow are dropped. The others go to the owner at the border's screen position,
// with HTSYSMENU, the hit code, HTNOWHERE or -1 as wParam depending on the message.
LRESULT TacBorderForm::FrameButton(UINT msg, LPARAM lParam) {
  const TPoint p = ScreenToBorder(lParam);
  if (MouseAboveTheShadow(p)) return 0;
  const int code = Ex_WMNCHitTest(p);
  switch (msg) {
    case WM_NCLBUTTONDOWN:
      return Forward(msg, code == HTSYSMENU ? WPARAM(HTSYSMENU) : WPARAM(-1), lParam);
    case WM_NCRBUTTONDOWN:
      return Forward(msg, WPARAM(code < 0 ? HTNOWHERE : code), lParam);
    case WM_NCLBUTTONDBLCLK:
      // The edges stretch the owner; the title, the icon and the buttons
      // are the owner's caption input.
      if (code == HTLEFT || code == HTRIGHT || code == HTTOP || code == HTBOTTOM) {
        const TacFrameWindow& w = FOwner->ExLayout().Wnd;
        // Only a sizable, non-maximised form is stretched; the double-click is eaten either way.
        if (w.WsThickFrame && !w.Maximized) Stretch(code == HTLEFT || code == HTRIGHT);
        return 0;
      }
      return Forward(msg, WPARAM(-1), lParam);
    default:
      return Forward(msg, WPARAM(-1), lParam);
  }
}

// Over the frame this does nothing. ResetRgn makes the next MouseAboveTheShadow call put back the
// full region, so the hole lasts only for the next click.
void TacBorderForm::ClickThrough(TPoint p) {
  if (!MouseAboveTheShadow(p)) return;
  // A one-pixel hole under the pointer: the next click goes to the window below.
  HRGN rgn = MakeRgn(FGeom.Width, FGeom.Height);
  const TRegionHandle hole(CreateRectRgn(p.X, p.Y, p.X + 1, p.Y + 1));
  CombineRgn(rgn, rgn, hole.Get(), RGN_DIFF);
  SetWindowRgn(AForm, rgn, FALSE);
  ResetRgn = true;
}
