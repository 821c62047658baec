/*
 * Implements the control tree of the framework. TControl keeps bounds, visibility, colour, font
 * and text for windowless and windowed controls alike. TWinControl adds the Win32 window, the
 * child list and tab order, and message routing. Messages enter through WndProc, where TWinControl
 * tries its paint, mouse, key, child-notification and state handlers in turn before falling back
 * to TControl's. Graphic children get mouse messages and WM_PAINT from their parent, shifted to
 * their own origin. The captured and hovered controls and the list of canvases holding window DCs
 * are shared process-wide, and destructors and RemoveControl clear the pointers to a departing
 * control.
 */
#include "framework/Controls.h"

#include "framework/Forms.h"
#include "framework/Menus.h"

#include <algorithm>

// ---- Process-wide state (GUI thread only) --------------------------------

namespace {

std::vector<TControlCanvas*>& CanvasList() {
  // Allocated once and never deleted, so the list stays usable for canvases freed during static
  // destruction.
  static auto* list = new std::vector<TControlCanvas*>;
  return *list;
}

// Set only for a graphic control that holds the mouse through its parent's window. A windowed
// control's capture is the system's own and is read with GetCapture.
TControl* CaptureControl = nullptr;
// The control under the mouse as last set by TrackMouse, used to send enter and leave notices.
TControl* MouseControl = nullptr;

bool IsWindowed(const TControl* c) { return dynamic_cast<const TWinControl*>(c) != nullptr; }

}  // namespace

TControl* GetCaptureControl() { return CaptureControl; }

// Any current capture is released first, so passing nullptr only releases. A graphic control
// without a parent cannot take capture and leaves CaptureControl null.
void SetCaptureControl(TControl* control) {
  ReleaseCapture();
  CaptureControl = nullptr;
  if (!control) return;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    SetCapture(w->Handle());
  } else if (control->Parent()) {
    SetCapture(control->Parent()->Handle());
    CaptureControl = control;
  }
}

TControl* GetMouseControl() { return MouseControl; }

// Walks up to the root of the tree. The result is null when that root is not a form.
TCustomForm* GetParentForm(const TControl* control) {
  const TControl* c = control;
  while (c && c->Parent()) c = c->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// Mouse messages carry Shift, Ctrl and the buttons in wParam but not Alt, so Alt is read from the
// key state; GetKeyState is negative while a key is down.
TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

TShiftState KeyboardShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// crNone gives no cursor at all. Any value not listed, crDefault among them, gives the arrow.
HCURSOR CursorHandle(TCursor cursor) {
  const wchar_t* id = IDC_ARROW;
  switch (cursor) {
    case crNone: return nullptr;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass: id = IDC_WAIT; break;
    case crNo: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    default: break;
  }
  return LoadCursorW(nullptr, id);
}

// ---- TControlCanvas ------------------------------------------------------

TControlCanvas::~TControlCanvas() { FreeHandle(); }

// A graphic control borrows its parent's window DC, with the origin moved to the control's
// top-left and clipping cut to its size, so drawing at (0,0) lands on the control. Example: a
// control at (10,20) sized 50x30 draws into parent pixels 10 to 59 across and 20 to 49 down.
void TControlCanvas::CreateHandle() {
  if (!FControl) return;
  if (auto* w = dynamic_cast<TWinControl*>(FControl)) {
    FWnd = w->Handle();
    FDC = GetDC(FWnd);
  } else if (FControl->Parent()) {
    FWnd = FControl->Parent()->Handle();
    FDC = GetDC(FWnd);
    if (FDC) {
      SetViewportOrgEx(FDC, FControl->Left(), FControl->Top(), nullptr);
      IntersectClipRect(FDC, 0, 0, FControl->Width(), FControl->Height());
    }
  }
  // No control, no parent, or a failed GetDC leaves the canvas without a handle and off the list.
  if (!FDC) return;
  NoteDCAcquired(FDC);
  SetHandle(FDC);
  // Listed so FreeDeviceContexts can give the DC back later.
  CanvasList().push_back(this);
}

void TControlCanvas::FreeHandle() {
  if (!FDC) return;
  // The canvas drops the handle before the DC is released, so it never holds a released DC.
  SetHandle(nullptr);
  ReleaseDC(FWnd, FDC);
  NoteDCReleased(FDC);
  FDC = nullptr;
  FWnd = nullptr;
  auto& list = CanvasList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Paints on a DC owned by the caller, such as a WM_PAINT DC, after releasing any DC of its own.
// The lock and the handle are undone on normal and exceptional exit alike, so the canvas never
// keeps the caller's DC.
void TControlCanvas::PaintOn(HDC dc, const std::function<void()>& paint) {
  FreeHandle();
  Lock();
  SetHandle(dc);
  SetFont(FControl->Font());
  Brush()->SetColor(FControl->Color());
  try {
    paint();
  } catch (...) {
    SetHandle(nullptr);
    Unlock();
    throw;
  }
  SetHandle(nullptr);
  Unlock();
}

void FreeDeviceContexts() {
  // Iterates over a copy because FreeHandle erases from the list. Locked canvases keep their DCs.
  auto list = CanvasList();
  for (TControlCanvas* c : list)
    if (c->LockCount() == 0) c->FreeHandle();
  FreeBitmapCanvasDCs();
}

// ---- TControl ------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner), FFont(new TFont) {
  ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  // Every change to the font, whether from code or from the parent, goes through FontChanged.
  FFont->OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl() {
  // The process-wide pointers to this control are cleared before it leaves its parent, so no later
  // message reaches a dead object.
  ForgetWindowProcs();
  if (MouseControl == this) MouseControl = nullptr;
  if (CaptureControl == this) CaptureControl = nullptr;
  if (FParent) FParent->RemoveControl(this);
  delete FFont;
}

void TControl::SetParent(TWinControl* value) {
  if (value == FParent) return;
  if (value == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // Moves by removal and then insertion. InsertControl sets FParent, so this method never writes
  // it itself.
  if (FParent) FParent->RemoveControl(this);
  if (value) value->InsertControl(this);
}

// Negative sizes become zero. The old area and the new area are both invalidated, so the parent
// repaints where the control was and where it is. Resize runs only when the size changed, not for
// a move.
void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  bool resized = width != FWidth || height != FHeight;
  Invalidate();
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  Invalidate();
  if (resized) Resize();
}

// Stores bounds reported by the window without invalidating or calling Resize. WM_SIZE calls
// Resize separately.
void TControl::UpdateBoundsFrom(int left, int top, int width, int height) {
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
}

void TControl::SetClientSize(int width, int height) { SetBounds(FLeft, FTop, width, height); }

void TControl::ScaleForPPI(int ppi) {
  // A bad ppi or the current one returns at once, so repeated calls with the same value do
  // nothing.
  if (!PlausibleDpi(ppi) || ppi == FCurrentPPI) return;
  const int old = FCurrentPPI;
  // Set first: code that lays out in Resize asks ScaleValue for the new scale.
  FCurrentPPI = ppi;
  ChangeScale(old, ppi);
  if (auto* w = dynamic_cast<TWinControl*>(this))
    for (TControl* c : std::vector<TControl*>(w->FControls)) c->ScaleForPPI(ppi);
  // The old ppi goes in wParam and the new one in lParam.
  Perform(CM_DPICHANGED, WPARAM(old), LPARAM(ppi));
}

void TControl::ChangeScale(int from, int to) {
  // Edges, not sizes, are scaled: controls that touched still touch, and
  // each edge comes back to its pixel when scaled back.
  auto scale = [&](int v) { return MulDiv(v, to, from); };
  ScaleOwnFont(from, to);
  const int left = scale(FLeft), top = scale(FTop);
  // Example: 96 to 144 with left 10 and width 11 gives left 15 and right MulDiv(21) = 32 (31.5
  // rounded), so width 17. Scaling back gives 10 and 21, which restores width 11.
  SetBounds(left, top, scale(FLeft + FWidth) - left, scale(FTop + FHeight) - top);
}

void TControl::ScaleOwnFont(int from, int to) {
  // A parent font arrives already scaled with the parent's.
  if (FParentFont && FParent) return;
  FFont->SetPixelsPerInch(to);
  // Example: height -12 at 96 ppi becomes -18 at 144.
  FFont->SetHeight(MulDiv(FFont->Height(), to, from));
}

TPoint TControl::ClientOrigin() const {
  // Without a parent, the control's own position serves as the origin.
  if (!FParent) return Point(FLeft, FTop);
  TPoint p = FParent->ClientOrigin();
  return Point(p.X + FLeft, p.Y + FTop);
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return Point(p.X + o.X, p.Y + o.Y);
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return Point(p.X - o.X, p.Y - o.Y);
}

void TControl::SetVisible(bool value) {
  if (value == FVisible) return;
  // Hiding invalidates while FVisible is still true, because Invalidate does nothing for an
  // invisible control.
  if (!value) Invalidate();
  FVisible = value;
  Perform(CM_VISIBLECHANGED, value);
}

// Visible only counts while every ancestor is visible too.
bool TControl::Showing() const { return FVisible && (!FParent || FParent->Showing()); }

void TControl::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor value) {
  if (value == FColor) {
    // Setting the current colour again still breaks the link to the parent's colour.
    FParentColor = false;
    return;
  }
  FColor = value;
  FParentColor = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value) {
  if (value == FParentColor) return;
  FParentColor = value;
  // Turning the link on pulls the parent's value at once. Turning it off keeps the current value.
  if (value && FParent) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentFont(bool value) {
  if (value == FParentFont) return;
  FParentFont = value;
  if (value && FParent) Perform(CM_PARENTFONTCHANGED);
}

void TControl::FontChanged() {
  // A font copied from the parent keeps ParentFont, while any other change ends it.
  if (!FUpdatingFontFromParent) FParentFont = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetCursor(TCursor value) {
  if (value == FCursor) return;
  FCursor = value;
  Perform(CM_CURSORCHANGED);
}

// Goes through WM_GETTEXTLENGTH and WM_GETTEXT so a windowed control reads its window text. The
// count returned is clamped to 0..len, so text that changed between the two calls cannot overrun
// the buffer.
String TControl::Text() const {
  auto* self = const_cast<TControl*>(this);
  LRESULT len = self->Perform(WM_GETTEXTLENGTH);
  if (len <= 0) return {};
  std::wstring buf(size_t(len) + 1, L'\0');
  LRESULT n = self->Perform(WM_GETTEXT, WPARAM(len + 1), reinterpret_cast<LPARAM>(buf.data()));
  buf.resize(size_t(std::clamp<LRESULT>(n, 0, len)));
  return FromWide(buf);
}

void TControl::SetText(const String& value) {
  // Equal text sends nothing, so CM_TEXTCHANGED fires only on a real change.
  if (Text() == value) return;
  std::wstring w = ToWide(value);
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
  Perform(CM_TEXTCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* value) {
  if (value == FPopupMenu) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = value;
  // The free notification makes Notification clear FPopupMenu when the menu is destroyed.
  if (value) value->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FPopupMenu) FPopupMenu = nullptr;
}

bool TControl::ShowContextMenu(TMessage& m) {
  // An lParam of -1 means the menu was asked for from the keyboard, and it then opens at the
  // target's top-left corner. Otherwise lParam holds screen coordinates, cast through short so
  // negative positions on other monitors survive.
  const bool byKey = m.LParam == -1;
  TPoint at{short(LOWORD(m.LParam)), short(HIWORD(m.LParam))};
  TControl* target = this;
  if (!byKey) {
    // A graphic control has no window of its own: its parent hears the click for it.
    if (auto* w = dynamic_cast<TWinControl*>(this))
      if (TControl* child = w->ControlAtPos(ScreenToClient(at)); child && child->FPopupMenu) target = child;
  }
  TPopupMenu* menu = target->FPopupMenu;
  // Returning false lets the message go on to DefaultHandler.
  if (!menu || !target->Enabled()) return false;
  if (byKey) at = target->ClientToScreen(TPoint{0, 0});
  // The form hears the menu's messages, so that its skin can paint the items.
  TWinControl* host = GetParentForm(target);
  // Without a form, a windowed target hosts the menu itself and a graphic one uses its parent.
  if (!host) host = IsWindowed(target) ? static_cast<TWinControl*>(target) : target->Parent();
  if (!host || !host->HandleAllocated()) return false;
  m.Result = 0;
  menu->Popup(at.X, at.Y, host->Handle());
  return true;
}

void TControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_CONTEXTMENU:
      if (ShowContextMenu(m)) return;
      break;
    case WM_LBUTTONDOWN: HandleMouseButton(m, mbLeft, true, false); break;
    case WM_LBUTTONDBLCLK: HandleMouseButton(m, mbLeft, true, true); break;
    case WM_LBUTTONUP: HandleMouseButton(m, mbLeft, false, false); break;
    case WM_RBUTTONDOWN: HandleMouseButton(m, mbRight, true, false); break;
    case WM_RBUTTONDBLCLK: HandleMouseButton(m, mbRight, true, true); break;
    case WM_RBUTTONUP: HandleMouseButton(m, mbRight, false, false); break;
    case WM_MBUTTONDOWN: HandleMouseButton(m, mbMiddle, true, false); break;
    case WM_MBUTTONDBLCLK: HandleMouseButton(m, mbMiddle, true, true); break;
    case WM_MBUTTONUP: HandleMouseButton(m, mbMiddle, false, false); break;
    case WM_MOUSEMOVE:
      MouseMove(KeysToShiftState(m.WParam), m.XPos(), m.YPos());
      break;
    case CM_MOUSEENTER:
      if (OnMouseEnter) OnMouseEnter(this);
      break;
    case CM_MOUSELEAVE:
      if (OnMouseLeave) OnMouseLeave(this);
      break;
    case CM_PARENTFONTCHANGED:
      // The flag keeps FontChanged from clearing FParentFont while the parent's font is copied,
      // and it is reset even if Assign throws.
      if (FParentFont && FParent) {
        FUpdatingFontFromParent = true;
        try {
          FFont->Assign(FParent->Font());
        } catch (...) {
          FUpdatingFontFromParent = false;
          throw;
        }
        FUpdatingFontFromParent = false;
      }
      break;
    case CM_PARENTCOLORCHANGED:
      // Only a real change sends CM_COLORCHANGED, which for a windowed control passes on to its
      // own children.
      if (FParentColor && FParent && FColor != FParent->Color()) {
        FColor = FParent->Color();
        Perform(CM_COLORCHANGED);
      }
      break;
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
      // A windowed control repaints through its own window. A graphic one must ask its parent to
      // repaint its area.
      if (!IsWindowed(this)) Invalidate();
      break;
  }
  // Every message that was not a shown context menu reaches DefaultHandler, including the ones
  // handled above.
  DefaultHandler(m);
}

// A click needs a left press and a left release on the same control, with the release inside its
// client area; csClicked marks the press. Example: pressing, dragging off the control and
// releasing runs MouseUp but not Click. A double click calls DblClick before MouseDown, with
// ssDouble in the shift state.
void TControl::HandleMouseButton(TMessage& m, TMouseButton button, bool down, bool dbl) {
  TShiftState shift = KeysToShiftState(m.WParam);
  int x = m.XPos(), y = m.YPos();
  if (down) {
    if (ControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (button == mbLeft) {
      ControlState.Include(csLButtonDown);
      if (ControlStyle.Contains(csClickEvents)) ControlState.Include(csClicked);
    }
    if (dbl) {
      shift.Include(ssDouble);
      if (ControlStyle.Contains(csDoubleClicks)) DblClick();
    }
    MouseDown(button, shift, x, y);
  } else {
    if (button == mbLeft) ControlState.Exclude(csLButtonDown);
    if (ControlStyle.Contains(csCaptureMouse) && MouseCapture()) SetMouseCapture(false);
    if (button == mbLeft && ControlState.Contains(csClicked)) {
      ControlState.Exclude(csClicked);
      if (ClientRect().Contains(Point(x, y))) Click();
    }
    MouseUp(button, shift, x, y);
  }
}

// Without a window, the text lives in FText and these three messages are answered from it.
void TControl::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    case WM_GETTEXTLENGTH:
      m.Result = LRESULT(ToWide(FText).size());
      break;
    case WM_GETTEXT: {
      std::wstring w = ToWide(FText);
      size_t cap = size_t(m.WParam);
      auto* buf = reinterpret_cast<wchar_t*>(m.LParam);
      if (!buf || cap == 0) {
        m.Result = 0;
        break;
      }
      // At most cap-1 characters are copied and the buffer is always terminated, and the result
      // counts the characters copied. Example: "Hello" with cap 4 gives "Hel" and 3.
      size_t n = std::min(w.size(), cap - 1);
      std::copy_n(w.c_str(), n, buf);
      buf[n] = L'\0';
      m.Result = LRESULT(n);
      break;
    }
    case WM_SETTEXT:
      FText = FromWide(reinterpret_cast<const wchar_t*>(m.LParam));
      m.Result = TRUE;
      break;
    default:
      break;
  }
}

// A window not on screen is wholly invalidated when it shows; marking parts
// of it before then only costs a trip to the window manager apiece.
void TControl::Invalidate() {
  if (FParent && FParent->HandleAllocated() && FVisible && IsWindowVisible(FParent->Handle())) {
    RECT r{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
    // The erase flag is off for csOpaque controls, which cover their whole area themselves.
    InvalidateRect(FParent->Handle(), &r, !ControlStyle.Contains(csOpaque));
  }
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::Update() {
  // A graphic control has no window to update, so the parent's pending paint, which includes it,
  // is flushed.
  if (FParent) FParent->Update();
}

// The z order of graphic controls is their order in FControls, painted first to last, so the last
// one is on top. A windowed control is also moved in the system's order.
void TControl::BringToFront() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.push_back(this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.insert(list.begin(), this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

bool TControl::MouseCapture() const {
  // A windowed control holds capture through the system, a graphic one through CaptureControl.
  if (auto* w = dynamic_cast<const TWinControl*>(this)) return w->HandleAllocated() && GetCapture() == w->FHandle;
  return CaptureControl == this;
}

void TControl::SetMouseCapture(bool value) {
  if (value == MouseCapture()) return;
  SetCaptureControl(value ? this : nullptr);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// ---- TWinControl ---------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner), FBrush(new TBrush) {
  FBrush->SetColor(FColor);
}

TWinControl::~TWinControl() {
  Destroying();
  if (FParent) FParent->RemoveControl(this);
  DestroyHandle();  // only when deleted without Free: derived parts are gone by now
  // Children are deleted from the back. Each is unlinked first, so its own destructor finds no
  // parent to leave.
  while (!FControls.empty()) {
    TControl* c = FControls.back();
    RemoveControl(c);
    c->BeforeDestruction();
    delete c;
  }
  delete FBrush;
}

void TWinControl::BeforeDestruction() {
  TControl::BeforeDestruction();
  // Destroys the window while the object is still whole, so handlers called during destruction
  // reach the full object.
  DestroyHandle();
}

HWND TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
}

// The parent's window is made first, since a child window needs it. The second check skips
// creation if making the parent already made this window.
void TWinControl::HandleNeeded() {
  if (FHandle) return;
  if (FParent) FParent->HandleNeeded();
  if (!FHandle) CreateHandle();
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  CreateWnd();
}

void TWinControl::CreateParams(TCreateParams& p) {
  p.Caption = ToWide(FText);
  p.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (!FEnabled) p.Style |= WS_DISABLED;
  if (FTabStop) p.Style |= WS_TABSTOP;
  p.X = FLeft;
  p.Y = FTop;
  p.Width = FWidth;
  p.Height = FHeight;
  // A control without a parent object uses the window set through SetParentWindow.
  p.WndParent = FParent ? FParent->FHandle : FParentWindow;
  p.ClassStyle = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  p.ClassCursor = LoadCursorW(nullptr, IDC_ARROW);
  const char* name = ClassName();
  p.WinClassName = ToWide(name);
}

// Children's windows are destroyed first, over a copy of the list. csDestroyingHandle is set for
// the duration.
void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  ControlState.Include(csDestroyingHandle);
  for (TControl* c : std::vector<TControl*>(FControls))
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
  FShowing = false;
  ControlState.Exclude(csDestroyingHandle);
}

void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  DestroyHandle();
  // UpdateShowing makes a new window only if the control is currently to be shown.
  UpdateShowing();
}

void TWinControl::SetParentWindow(HWND value) {
  // Applies only to a control without a parent object. Clearing the window destroys the handle.
  if (FParent || value == FParentWindow) return;
  FParentWindow = value;
  if (FHandle) {
    if (value)
      ::SetParent(FHandle, value);
    else
      DestroyHandle();
  }
  UpdateShowing();
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) throw EListError(Format("List index out of bounds (%d)", index));
  return FControls[size_t(index)];
}

// Sends the notice with lParam 1 before the control joins, then pulls the parent's colour, font
// and scale into it. Each windowed child joins the end of the tab list.
void TWinControl::InsertControl(TControl* control) {
  if (!control || control->FParent == this) return;
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 1);
  FControls.push_back(control);
  control->FParent = this;
  if (auto* w = dynamic_cast<TWinControl*>(control)) FTabList.push_back(w);
  control->Perform(CM_PARENTCOLORCHANGED);
  control->Perform(CM_PARENTFONTCHANGED);
  // A control made at another scale (96 DPI, in code) joins this one's.
  control->ScaleForPPI(FCurrentPPI);
  if (!IsWindowed(control)) control->Invalidate();
}

// Sends the notice with lParam 0 before removal. The control is searched for again afterwards,
// because a handler of the notice can change the list.
void TWinControl::RemoveControl(TControl* control) {
  auto it = std::find(FControls.begin(), FControls.end(), control);
  if (it == FControls.end()) return;
  if (!IsWindowed(control)) control->Invalidate();
  if (TCustomForm* form = GetParentForm(this)) form->ControlRemoved(control);
  if (MouseControl == control) MouseControl = nullptr;
  if (CaptureControl == control) SetCaptureControl(nullptr);
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 0);
  it = std::find(FControls.begin(), FControls.end(), control);
  if (it != FControls.end()) FControls.erase(it);
  FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), control), FTabList.end());
  control->FParent = nullptr;
}

// True for this control itself and for any descendant.
bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

// Searches from the top of the z order, the last child, downward, so the topmost hit wins. A
// csNoStdEvents child that answers CM_HITTEST with 0 lets the point through to the controls below
// it.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWindowed) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible() || (!allowDisabled && !c->Enabled())) continue;
    if (!allowWindowed && IsWindowed(c)) continue;
    if (c->BoundsRect().Contains(p)) {
      TPoint local = Point(p.X - c->Left(), p.Y - c->Top());
      if (c->Perform(CM_HITTEST, 0, MAKELPARAM(local.X, local.Y)) == 0 && c->ControlStyle.Contains(csNoStdEvents))
        continue;
      return c;
    }
  }
  return nullptr;
}

// Stops at the first child that sets a non-zero Result and returns that value.
LRESULT TWinControl::Broadcast(TMessage& message) {
  for (TControl* c : std::vector<TControl*>(FControls)) {
    c->Dispatch(message);
    if (message.Result != 0) return message.Result;
  }
  return 0;
}

void TWinControl::NotifyControls(UINT msg) {
  for (TControl* c : std::vector<TControl*>(FControls)) c->Perform(msg);
}

int TWinControl::TabOrder() const {
  if (!FParent) return -1;
  auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : int(it - list.begin());
}

void TWinControl::SetTabOrder(int value) {
  if (!FParent) return;
  auto& list = FParent->FTabList;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Example: 99 with three other controls in the list puts this one last, at index 3.
  value = std::clamp(value, 0, int(list.size()));
  list.insert(list.begin() + value, this);
}

void TWinControl::SetTabStop(bool value) {
  if (value == FTabStop) return;
  FTabStop = value;
  if (FHandle) {
    LONG_PTR style = GetWindowLongPtrW(FHandle, GWL_STYLE);
    SetWindowLongPtrW(FHandle, GWL_STYLE, value ? (style | WS_TABSTOP) : (style & ~LONG_PTR(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED);
}

// Depth first: each windowed child is followed by its own tab list.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* c : FTabList) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

// Walks the flattened tab list cyclically from current. If current is not in it, start is placed
// so the first step lands on the first entry going forward or the last going backward. Example:
// four controls with current at index 3 going forward tries 0, 1 and 2, then stops on reaching 3
// again.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int n = int(list.size());
  auto it = std::find(list.begin(), list.end(), current);
  int start = it == list.end() ? (goForward ? n - 1 : 0) : int(it - list.begin());
  int i = start;
  do {
    i = goForward ? (i + 1) % n : (i == 0 ? n - 1 : i - 1);
    TWinControl* c = list[size_t(i)];
    if (c != current && (!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this) && c->CanFocus())
      return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  if (TWinControl* c = FindNextControl(current, goForward, checkTabStop, false)) c->SetFocus();
}

bool TWinControl::CanFocus() const {
  // Focus needs this control and every ancestor to be visible and enabled.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

// Without a window, the client size is estimated by taking off the frame that AdjustWindowRectEx
// adds for the style CreateParams would give, and it never goes below zero.
TRect TWinControl::ClientRect() const {
  if (FHandle) {
    RECT r{};
    GetClientRect(FHandle, &r);
    return Rect(r.left, r.top, r.right, r.bottom);
  }
  TCreateParams p;
  const_cast<TWinControl*>(this)->CreateParams(p);
  RECT r{0, 0, 0, 0};
  AdjustWindowRectEx(&r, p.Style, FALSE, p.ExStyle);
  return Rect(0, 0, std::max(0, FWidth - int(r.right - r.left)), std::max(0, FHeight - int(r.bottom - r.top)));
}

TPoint TWinControl::ClientOrigin() const {
  if (FHandle) {
    POINT p{0, 0};
    ::ClientToScreen(FHandle, &p);
    return Point(p.x, p.y);
  }
  return TControl::ClientOrigin();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  // A minimized window is not moved, and its new bounds are only stored below.
  if (FHandle && !IsIconic(FHandle)) {
    SetWindowPos(FHandle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The system may refuse parts of it (constraints); UpdateBounds took what it did.
    return;
  }
  bool resized = width != FWidth || height != FHeight;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  if (resized) Resize();
}

void TWinControl::SetClientSize(int width, int height) {
  TRect c = ClientRect();
  // Example: a window 200 wide with a 184-wide client asked for a client of 300 becomes 316 wide.
  SetBounds(FLeft, FTop, FWidth - c.Width() + width, FHeight - c.Height() + height);
}

void TWinControl::UpdateBounds() {
  // A minimized window's rectangle is not its normal bounds, so it is ignored. A child window's
  // rectangle is mapped into its parent's client coordinates.
  if (!FHandle || IsIconic(FHandle)) return;
  RECT r{};
  GetWindowRect(FHandle, &r);
  if (GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_CHILD) {
    if (HWND parent = GetParent(FHandle)) MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  }
  UpdateBoundsFrom(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TWinControl::SetParent(TWinControl* value) {
  if (value == FParent) return;
  TControl::SetParent(value);
  // The window moves under the new parent's window, or is destroyed when there is none and no
  // parent window either.
  if (FHandle) {
    if (value && value->FHandle)
      ::SetParent(FHandle, value->FHandle);
    else if (!FParentWindow)
      DestroyHandle();
  }
  UpdateShowing();
}

void TWinControl::Invalidate() {
  if (FHandle && IsWindowVisible(FHandle)) InvalidateRect(FHandle, nullptr, !ControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::SetEnabled(bool value) { TControl::SetEnabled(value); }

void TWinControl::UpdateShowing() {
  // Showing only when visible and the parent is showing, or, for a control without a parent, when
  // it has a parent window or is top-level.
  bool show = FVisible && (FParent ? FParent->FShowing : (FParentWindow || IsTopLevel()));
  auto updateChildren = [this] {
    for (TControl* c : std::vector<TControl*>(FControls))
      if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
  };
  try {
    if (show && !FHandle) {
      if (FParent && !FParent->FHandle) return;  // the parent creates us with itself
      CreateHandle();
    }
    // Without a window, or with no change, only the children are brought up to date.
    bool changed = FHandle && show != FShowing;
    if (!changed) {
      updateChildren();
      return;
    }
    // Children appear inside the still hidden window before it shows, and go
    // after it hid.
    FShowing = show;
    if (show) updateChildren();
    Perform(CM_SHOWINGCHANGED);
  } catch (...) {
    // A failure anywhere in showing or hiding (window creation, OnShow,
    // OnHide) leaves Showing, and Visible when it was this control's own
    // change, as the window actually is, so that the next Show or Hide works.
    bool actual = FHandle && (GetWindowLongPtrW(FHandle, GWL_STYLE) & WS_VISIBLE) != 0;
    FShowing = actual;
    if (FVisible == show) FVisible = actual;
    throw;
  }
  if (!show) updateChildren();
}

void TWinControl::PaintWindow(HDC dc) {
  // Only a control subclassing a system window procedure has painting of its own to call here.
  if (FDefWndProc != DefWindowProcW) {
    TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
    DefaultHandler(m);
  }
}

// Paints graphic children in list order, starting from first when given. Each gets the DC moved to
// its origin and clipped to its size, and the DC is restored even when a paint throws. Children
// outside the update region are skipped.
void TWinControl::PaintControls(HDC dc, TControl* first) {
  auto it = FControls.begin();
  if (first) it = std::find(FControls.begin(), FControls.end(), first);
  for (; it != FControls.end(); ++it) {
    TControl* c = *it;
    if (IsWindowed(c) || !c->Visible()) continue;
    RECT r{c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()};
    if (!RectVisible(dc, &r)) continue;
    int saved = SaveDC(dc);
    POINT org{};
    GetViewportOrgEx(dc, &org);
    SetViewportOrgEx(dc, org.x + c->Left(), org.y + c->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
    try {
      c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    } catch (...) {
      RestoreDC(dc, saved);
      throw;
    }
    RestoreDC(dc, saved);
  }
}

void TWinControl::PaintHandler(TMessage& m) {
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  PAINTSTRUCT ps{};
  bool own = dc == nullptr;
  // wParam carries a DC when a caller paints into its own. Only a DC from BeginPaint is ended
  // here, on both exits.
  if (own) dc = BeginPaint(FHandle, &ps);
  try {
    PaintWindow(dc);
    PaintControls(dc, nullptr);
  } catch (...) {
    if (own) EndPaint(FHandle, &ps);
    throw;
  }
  if (own) EndPaint(FHandle, &ps);
  m.Result = 0;
}

// Leave goes to the old control before enter goes to the new one, and enter is skipped if the
// leave handler already moved MouseControl. TrackMouseEvent is armed once per window until
// WM_MOUSELEAVE clears FTrackingLeave.
void TWinControl::TrackMouse(TControl* target) {
  if (MouseControl != target) {
    TControl* old = MouseControl;
    MouseControl = target;
    if (old) old->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(old));
    if (MouseControl == target && target) target->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(target));
  }
  if (!FTrackingLeave && FHandle) {
    TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, FHandle, 0};
    FTrackingLeave = TrackMouseEvent(&tme) != 0;
  }
}

bool TWinControl::RouteMouse(TMessage& m) {
  TControl* target = nullptr;
  // A graphic child holding capture keeps getting the mouse even outside its bounds.
  if (CaptureControl && CaptureControl->Parent() == this)
    target = CaptureControl;
  else
    target = ControlAtPos(Point(m.XPos(), m.YPos()));
  if (m.Msg == WM_MOUSEMOVE) TrackMouse(target ? target : this);
  if (!target) return false;
  TMessage cm = m;
  // Example: a click at (30,40) on a child at (10,20) reaches the child as (20,20).
  cm.LParam = MAKELPARAM(m.XPos() - target->Left(), m.YPos() - target->Top());
  target->Dispatch(cm);
  m.Result = cm.Result;
  return true;
}

bool TWinControl::WantsKey(WORD key) {
  // CM_WANTSPECIALKEY comes first. Otherwise DLGC_WANTALLKEYS takes every key but Tab, which also
  // needs DLGC_WANTTAB.
  if (Perform(CM_WANTSPECIALKEY, key) != 0) return true;
  LRESULT code = Perform(WM_GETDLGCODE);
  if (code & DLGC_WANTALLKEYS) return key != VK_TAB || (code & DLGC_WANTTAB);
  if (key == VK_TAB) return (code & DLGC_WANTTAB) != 0;
  return false;
}

// A form with KeyPreview sees its controls' keys first.
static TCustomForm* PreviewForm(TWinControl* c) {
  TCustomForm* form = GetParentForm(c);
  return form && form != static_cast<TControl*>(c) && form->KeyPreview ? form : nullptr;
}

void TWinControl::DoKeyDown(WORD& key, TShiftState shift) {
  if (TCustomForm* f = PreviewForm(this); f && f->OnKeyDown) f->OnKeyDown(f, key, shift);
  // A preview handler that sets key to 0 swallows it before the control's own handler.
  if (key != 0 && OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::DoKeyUp(WORD& key, TShiftState shift) {
  if (TCustomForm* f = PreviewForm(this); f && f->OnKeyUp) f->OnKeyUp(f, key, shift);
  if (key != 0 && OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::DoKeyPress(wchar_t& key) {
  if (TCustomForm* f = PreviewForm(this); f && f->OnKeyPress) f->OnKeyPress(f, key);
  if (key != 0 && OnKeyPress) OnKeyPress(this, key);
}

namespace {

// Notifications a child window sends its parent go back to the child's own
// object as CN_BASE + message, so each control handles its own.
bool ReflectToChild(const TWinControl* parent, HWND child, TMessage& m) {
  // Nothing is reflected for a window with no control object or for the parent itself.
  TWinControl* c = child ? FindControl(child) : nullptr;
  if (!c || c == parent) return false;
  m.Result = c->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
  return true;
}

}  // namespace

void TWinControl::WndProc(TMessage& m) {
  // The handlers are tried in this order, and the first that returns true ends the message.
  if (PaintMessage(m) || MouseMessage(m) || KeyMessage(m) || ChildNotification(m) || StateMessage(m)) return;
  TControl::WndProc(m);
}

bool TWinControl::PaintMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT: {
      bool graphicChildren = std::any_of(FControls.begin(), FControls.end(),
                                         [](TControl* c) { return !IsWindowed(c) && c->Visible(); });
      // A subclassed system control paints itself unless graphic children or csCustomPaint need
      // PaintHandler.
      if (FDefWndProc != DefWindowProcW && !graphicChildren && !ControlState.Contains(csCustomPaint))
        DefaultHandler(m);
      else
        PaintHandler(m);
      return true;
    }
    case WM_ERASEBKGND:
      // A subclassed system control erases its own background.
      if (FDefWndProc != DefWindowProcW) return false;
      if (!ControlStyle.Contains(csOpaque)) {
        RECT r{};
        GetClientRect(FHandle, &r);
        ::FillRect(reinterpret_cast<HDC>(m.WParam), &r, FBrush->Handle());
      }
      m.Result = 1;
      return true;
    default:
      return false;
  }
}

bool TWinControl::MouseMessage(TMessage& m) {
  // All mouse messages except the wheels go to RouteMouse. The wheels go on to the normal
  // handlers.
  if ((m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST) && m.Msg != WM_MOUSEWHEEL && m.Msg != WM_MOUSEHWHEEL)
    return RouteMouse(m);
  switch (m.Msg) {
    case WM_MOUSELEAVE:
      FTrackingLeave = false;
      // Only a leave for this window itself or one of its graphic children is passed on here. A
      // windowed child gets its own WM_MOUSELEAVE.
      if (MouseControl && (MouseControl == this || (MouseControl->Parent() == this && !IsWindowed(MouseControl)))) {
        TControl* old = MouseControl;
        MouseControl = nullptr;
        old->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(old));
      }
      return false;
    case WM_CAPTURECHANGED:
      if (CaptureControl && CaptureControl->Parent() == this) CaptureControl = nullptr;
      return false;
    case WM_SETCURSOR: {
      // Only cursor requests for this window's client area are taken. A screen-wide cursor
      // overrides the control's own.
      if (LOWORD(m.LParam) != HTCLIENT || reinterpret_cast<HWND>(m.WParam) != FHandle) return false;
      TCursor cursor = Screen ? Screen->Cursor() : crDefault;
      if (cursor == crDefault) {
        POINT p{};
        GetCursorPos(&p);
        ::ScreenToClient(FHandle, &p);
        TControl* c = ControlAtPos(Point(p.x, p.y), true);
        cursor = (c ? c : this)->Cursor();
      }
      if (cursor == crDefault) return false;
      ::SetCursor(CursorHandle(cursor));
      m.Result = TRUE;
      return true;
    }
    default:
      return false;
  }
}

bool TWinControl::KeyMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = WORD(m.WParam);
      if (m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN)
        DoKeyDown(key, KeyboardShiftState());
      else
        DoKeyUp(key, KeyboardShiftState());
      // A handler that set key to 0 ends the message; otherwise the possibly changed key goes on.
      if (key == 0) return true;
      m.WParam = key;
      return false;
    }
    case WM_CHAR: {
      wchar_t ch = wchar_t(m.WParam);
      DoKeyPress(ch);
      if (ch == 0) return true;
      m.WParam = ch;
      return false;
    }
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: {
      WORD key = WORD(m.WParam);
      // Tab, Enter, Escape and Cancel go to the form as CM_DIALOGKEY unless the control wants
      // them. A non-zero answer means the form took the key.
      bool dialogKey = key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_CANCEL;
      if (dialogKey && !WantsKey(key)) {
        if (TCustomForm* form = GetParentForm(this)) {
          if (form->Perform(CM_DIALOGKEY, key, m.LParam) != 0) {
            m.Result = 1;
            return true;
          }
        }
      }
      m.Result = 0;
      return true;
    }
    case CN_SYSCHAR:
      if (TCustomForm* form = GetParentForm(this)) m.Result = form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam);
      return true;
    case CN_CHAR:
    case CN_KEYUP:
      m.Result = 0;
      return true;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      // Children with a default or cancel role answer these.
      Broadcast(m);
      return true;
    default:
      return false;
  }
}

bool TWinControl::ChildNotification(TMessage& m) {
  switch (m.Msg) {
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_HSCROLL:
    case WM_VSCROLL:
      // For these messages lParam holds the child's window handle.
      return ReflectToChild(this, reinterpret_cast<HWND>(m.LParam), m);
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
      return hdr && ReflectToChild(this, hdr->hwndFrom, m);
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
      return dis && ReflectToChild(this, dis->hwndItem, m);
    }
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORLISTBOX: {
      HDC dc = reinterpret_cast<HDC>(m.WParam);
      // Reflected colour requests are answered with the control's own font colour, background
      // colour and brush.
      SetTextColor(dc, ColorToRGB(FFont->Color()));
      SetBkColor(dc, ColorToRGB(FBrush->Color()));
      m.Result = reinterpret_cast<LRESULT>(FBrush->Handle());
      return true;
    }
    default:
      return false;
  }
}

bool TWinControl::StateMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_SETFOCUS:
      DefaultHandler(m);
      // The form hears of focus moving to any control other than itself.
      if (TCustomForm* form = GetParentForm(this); form && form != static_cast<TControl*>(this))
        form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(this));
      return true;
    case WM_WINDOWPOSCHANGED:
      UpdateBounds();
      return false;
    case WM_SIZE:
      DefaultHandler(m);
      Resize();
      return true;
    case CM_SHOWINGCHANGED:
      // Shows or hides the window without moving, sizing, reordering or activating it.
      if (FHandle)
        SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                         (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
      return true;
    case CM_VISIBLECHANGED:
      UpdateShowing();
      return false;
    case CM_ENABLEDCHANGED:
      if (FHandle) EnableWindow(FHandle, FEnabled);
      return false;
    case CM_COLORCHANGED:
      FBrush->SetColor(FColor);
      NotifyControls(CM_PARENTCOLORCHANGED);
      Invalidate();
      return false;
    case CM_FONTCHANGED:
      if (FHandle) {
        // A colour change keeps the font: the window needs a repaint, not the
        // font again (a system edit lays its text out anew for each one).
        // Handle() first: it makes a stale font anew and counts it.
        const HFONT font = FFont->Handle();
        if (FFont->HandleGeneration() != FFontSent) {
          FFontSent = FFont->HandleGeneration();
          Perform(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        } else {
          Invalidate();
        }
      }
      NotifyControls(CM_PARENTFONTCHANGED);
      return false;
    case CM_ENTER:
      if (OnEnter) OnEnter(this);
      return false;
    case CM_EXIT:
      if (OnExit) OnExit(this);
      return false;
    default:
      return false;
  }
}

void TWinControl::DefaultHandler(TMessage& m) {
  // A subclassed window passes unhandled messages to its original procedure. Without a window, the
  // TControl text handling answers instead.
  if (FHandle && FDefWndProc) {
    m.Result = CallWindowProcW(FDefWndProc, FHandle, m.Msg, m.WParam, m.LParam);
    return;
  }
  TControl::DefaultHandler(m);
}

// ---- TGraphicControl, TCustomControl ---------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), FCanvas(new TControlCanvas(this)) {}

TGraphicControl::~TGraphicControl() { delete FCanvas; }

void TGraphicControl::WndProc(TMessage& m) {
  // A graphic control paints only into a DC passed in by its parent's PaintControls.
  if (m.Msg == WM_PAINT && m.WParam) {
    FCanvas->PaintOn(reinterpret_cast<HDC>(m.WParam), [this] { Paint(); });
    m.Result = 0;
    return;
  }
  TControl::WndProc(m);
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), FCanvas(new TControlCanvas(this)) {
  // csCustomPaint sends WM_PAINT through PaintHandler even for a subclassed window, so PaintWindow
  // and Paint always run.
  ControlState.Include(csCustomPaint);
}

TCustomControl::~TCustomControl() {
  delete FCanvas;
  // Nulled after deletion, so nothing running during the rest of destruction reaches a freed
  // canvas.
  FCanvas = nullptr;
}

void TCustomControl::PaintWindow(HDC dc) {
  FCanvas->PaintOn(dc, [this] { Paint(); });
}
