// The extended border of a skinned window (a form or a system dialog): a
// layered, never activated window owned by the skinned window that shows
// the skin's larger frame and the shadow around it, and takes the mouse over
// that area. The window itself is cut down to its client area meanwhile.
#pragma once
#include "frames/sFramePaint.h"
#include "framework/WinUtils.h"
#include "framework/core/Types.h"

#include <cstdint>

#include <windows.h>

class TacCaptionModel;
class TsSkinManager;
enum class TacAnimType;

// What a border window needs from the window it surrounds: a form's
// provider or a system dialog's adapter.
class TacBorderOwner {
public:
  virtual HWND ExOwnerHandle() const = 0;
  virtual TsSkinManager* ExSkinManager() const = 0;
  // Skinned, drawing its frame and not going away.
  virtual bool ExCanShow() const = 0;
  // The owner's frame at the system's sizes, measured now; and as last measured.
  virtual const TacFrameLayout& ExMeasure() = 0;
  virtual const TacFrameLayout& ExLayout() const = 0;
  virtual TacFrameHooks ExHooks() = 0;
  virtual bool ExActive() const = 0;
  // The constant opacity of the border for a wanted blend.
  virtual uint8_t ExAlpha(uint8_t blend) const { return blend; }
  // The owner's caption input: the border's pointer feeds it.
  virtual TacCaptionModel& ExCaption() = 0;
  // Asked first by the border's hit test (the point in the border window); a
  // non-zero answer is used.
  virtual int ExHitTest(TPoint) { return 0; }

protected:
  ~TacBorderOwner() = default;
};

// The border window's size and where the form lies in it, from the form's
// window size and frame metrics, the skin's extended values and the shadow
// margins. Window-free, so that tests can state it.
struct TacExBorderGeometry {
  int ExtraSide = 0;  // ExBorderWidth - frame
  int ExtraTop = 0;   // ExTitleHeight - caption - frame
  int OffsetX = 0;    // the form's left inside the border window
  int OffsetY = 0;    // the form's top inside the border window
  int Width = 0;      // the border window's size
  int Height = 0;
  TRect Shadow;       // shadow margins: left, top, right, bottom
};
TacExBorderGeometry CalcExBorderGeometry(int windowWidth, int windowHeight, int frame, int caption, bool hasCaption,
                                         int exBorderWidth, int exTitleHeight, const TRect& shadow);

class TacBorderForm : public TPersistent {
public:
  // Makes the (hidden) border window at once.
  explicit TacBorderForm(TacBorderOwner* owner);
  ~TacBorderForm() override;
  TacBorderForm(const TacBorderForm&) = delete;
  TacBorderForm& operator=(const TacBorderForm&) = delete;

  TacBorderOwner* FOwner = nullptr;
  TPoint LastTopLeft;
  bool acInMouseMsg = false;
  HWND AForm = nullptr;          // the layered border window
  bool ExBorderShowing = false;  // a positioning runs (re-entrance guard)
  HWND ParentHandle = nullptr;   // the border window's owner before ours
  bool ResetRgn = false;         // a click-through hole is open

  void CreateNewForm();
  // Positions the border window around the form and, with redraw or a new
  // size, paints and shows it at constant opacity blend.
  void UpdateExBordersPos(bool redraw = true, uint8_t blend = 255);
  // The border window minus the form's client area (nil without a window).
  HRGN MakeRgn(int newWidth, int newHeight);
  void UpdateRgn();
  // p relative to the border window; -1 where the form's own client is.
  int Ex_WMNCHitTest(TPoint p);
  // Sets the sizing or arrow cursor for the pointer; false leaves it to the default.
  bool Ex_WMSetCursor();
  // p relative to the border window; restores a click-through hole first.
  bool MouseAboveTheShadow(TPoint p);
  // Screen point to the border's hit code (-1 outside its own parts).
  int HitTestScreen(TPoint screen);
  // Where a caption button lies on the screen in the border (empty: nowhere).
  TRect ButtonOnScreen(int code);

  HWND OwnerHandle() const;
  const TacExBorderGeometry& Geometry() const { return FGeom; }
  int OffsetX() const { return FGeom.OffsetX; }
  int OffsetY() const { return FGeom.OffsetY; }
  TRect ShadowSize() const { return FGeom.Shadow; }
  // True only while this border window hands the owner a non-client
  // message whose code the owner must take from Ex_WMNCHitTest.
  bool Forwarding() const { return FForwarding; }
  // The picture last put on the screen (premultiplied, border window size).
  const uint32_t* PictureBits() const { return FBits; }
  // The frame layout at the skin's sizes (buttons in frame coordinates:
  // add Shadow.Left and Shadow.Top for the border window's).
  const TacFrameLayout& Layout() const { return FLayout; }

  // ---- the skin change
  // Keeps the picture shown now, the owner's client as it looks now laid
  // into the hole; while it is kept the border no longer follows the owner.
  bool CaptureCover();
  bool HasCover() const { return bool(FCover); }
  // Shows the kept picture over the whole owner (no hole) at an opacity.
  void ShowCover(uint8_t opacity);
  // Forgets the kept picture and paints the border anew.
  void ReleaseCover();
  // The new look in `to` fading in over the old look kept in `from`, which
  // fades out over the last third; both windows stay where they are.
  static void CrossFade(TacBorderForm& from, TacBorderForm& to, int time, TacAnimType mode, uint8_t blend);

  LRESULT BorderProc(UINT msg, WPARAM wParam, LPARAM lParam);
  static TacBorderForm* FromHandle(HWND wnd);

private:
  // The skin at the owner's scale (its layout's), else the manager.
  const TacSkinModel& Skin() const;
  void Measure();
  bool PaintPicture();
  void PaintShadow();
  void FreePicture();
  void FreeCover();
  // The owner's client as it looks now into pic (border coordinates), opaque.
  void RenderClientInto(uint32_t* pic, int w, int h);
  // The whole new look (client included) shown over `above`'s place at opacity 0.
  bool PrepareWholePicture(HWND above);
  void ShowBits(HBITMAP bmp, int w, int h, uint8_t opacity);
  // The window the border goes after (nil with SWP_NOZORDER added when it is in place).
  HWND ZPlace(UINT& flags) const;
  void PlaceInZOrder(UINT flags);
  LRESULT Forward(UINT msg, WPARAM wParam, LPARAM lParam);
  TPoint ScreenToBorder(LPARAM lParam) const;
  // A mouse button over the frame: the owner's, unless over the shadow.
  LRESULT FrameButton(UINT msg, LPARAM lParam);
  // Over the shadow the pointer's next click goes to the window below.
  void ClickThrough(TPoint p);
  void Stretch(bool horizontal);
  TRect ShadowTestRect() const;
  TRect ContentRect() const;  // the form's client area in border coordinates

  TacFrameLayout FLayout;
  TacFramePainter FPainter;
  TacExBorderGeometry FGeom;
  TBitmapHandle FPicture;
  uint32_t* FBits = nullptr;
  int FPicW = 0, FPicH = 0;
  TBitmapHandle FCover;  // the old look kept for the skin change
  int FCoverW = 0, FCoverH = 0;
  bool FForwarding = false;
  bool FTracking = false;
  bool FShown = false;
  TPoint FOwnerSize;  // the form's window size at the last measure
  // The form's normal left/width and top/height while stretched across its monitor.
  bool FStretchedH = false, FStretchedV = false;
  int FNormalLeft = 0, FNormalWidth = 0, FNormalTop = 0, FNormalHeight = 0;
};
