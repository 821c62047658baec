/*
 * Paints a colour swatch: an opaque colour as a solid GDI fill, a translucent one over a
 * checkerboard in a 32-bit bitmap that DrawBitmap32 copies out.
 */
#include "colordialog/acColorSwatch.h"

#include "colordialog/sColorField.h"
#include "framework/WinUtils.h"

void DrawBitmap32(HDC dc, int x, int y, const TBitmap32& bmp) {
  if (!dc || bmp.Empty()) return;
  BITMAPINFO bi{};
  // A negative height makes the DIB top-down, so bitmap row 0 lands at y.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), bmp.Width(), -bmp.Height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  SetDIBitsToDevice(dc, x, y, DWORD(bmp.Width()), DWORD(bmp.Height()), 0, 0, 0, UINT(bmp.Height()), bmp.Bits(), &bi,
                    DIB_RGB_COLORS);
}

void PaintColorSwatch(HDC dc, const TRect& r, TCssColor color) {
  if (!dc || r.IsEmpty()) return;
  // Only alpha 255 gets the plain fill; even 254 goes over the checkerboard.
  if (color.Alpha == 255) {
    const TBrushHandle brush(CreateSolidBrush(COLORREF(color.Color & 0xFFFFFF)));
    const RECT rr{r.Left, r.Top, r.Right, r.Bottom};
    FillRect(dc, &rr, brush.Get());
    return;
  }
  TBitmap32 bmp(r.Width(), r.Height());
  PaintOverChecker(bmp, color);
  DrawBitmap32(dc, r.Left, r.Top, bmp);
}
