/*
 * Holds the process-wide Application and Screen objects, which are created and destroyed by a
 * static object in this file. Each form adds itself to Screen's form list when constructed and
 * removes itself when destroyed; Application frees a released form only while it is still in that
 * list. Application owns a hidden window that takes deferred releases, session-end queries and
 * hooks, and runs the message step (ProcessMessage, or Idle when the queue is empty) that both Run
 * and ShowModal loop on. TCustomForm turns its border style and icons into window styles, scales
 * for the monitor's DPI before and after its window is made, places itself when shown, and handles
 * modal and non-modal closing. Screen answers monitor and work-area queries, and THintWindow shows
 * a one-line tip window.
 */
#include "framework/Forms.h"

#include <algorithm>

#include <commctrl.h>

// Null before the static TGlobals below has run and after it is destroyed, which is why code in
// this file checks them before use.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

struct TGlobals {
  TGlobals() {
    Application = new TApplication(nullptr);
    Screen = new TScreen(nullptr);
  }
  ~TGlobals() {
    // Application goes first: its Shutdown frees the forms, whose destructors still reach Screen
    // to remove themselves from FForms.
    delete Application;
    Application = nullptr;
    delete Screen;
    Screen = nullptr;
  }
} Globals;

}  // namespace

// Called from catch blocks: HandleException reads the exception in flight through
// std::current_exception. The function is noexcept, so a failure while reporting cannot escape.
void HandleBoundaryException(TObject* sender) noexcept {
  try {
    if (Application) Application->HandleException(sender);
  } catch (...) {
    // The report itself failed; nothing more can be done at this boundary.
  }
}

// A bound of 0 or less means no bound. The maximum is applied after the minimum, so it wins on a
// conflict: MinWidth 300, MaxWidth 200 and width 100 give 300, then 200.
void TSizeConstraints::Apply(int& width, int& height) const {
  if (MinWidth > 0 && width < MinWidth) width = MinWidth;
  if (MinHeight > 0 && height < MinHeight) height = MinHeight;
  if (MaxWidth > 0 && width > MaxWidth) width = MaxWidth;
  if (MaxHeight > 0 && height > MaxHeight) height = MaxHeight;
}

// ---- TCustomForm ---------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner), FCanvas(new TControlCanvas(this)) {
  FVisible = false;
  FParentFont = false;
  FColor = clBtnFace;
  FBrush->SetColor(FColor);
  FWidth = 320;
  FHeight = 240;
  ControlStyle.Include(csAcceptsControls);
  // Registration here is what lets a CM_RELEASE posted for this form free it later.
  if (Screen) Screen->FForms.push_back(this);
}

TCustomForm::~TCustomForm() {
  // The qualified call runs this class's version from the destructor, so OnDestroy fires before
  // the form is unlinked from Application and Screen.
  TCustomForm::BeforeDestruction();
  // The application's main form pointer is cleared so that it never refers to a freed form.
  if (Application && Application->FMainForm == this) Application->FMainForm = nullptr;
  if (Screen) {
    auto& forms = Screen->FForms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  }
  Destroying();
  DestroyHandle();
  delete FCanvas;
  FCanvas = nullptr;
}

void TCustomForm::AfterConstruction() {
  // FCreated makes OnCreate fire once, whether AfterConstruction is called by the creator or
  // reached first through CreateWnd.
  if (FCreated) return;
  FCreated = true;
  DoCreate();
}

void TCustomForm::BeforeDestruction() {
  FireDestroy();
  TWinControl::BeforeDestruction();
}

void TCustomForm::FireDestroy() {
  // FDestroyed makes OnDestroy fire once, whether Shutdown's first pass or the destructor gets
  // here first.
  if (FDestroyed) return;
  FDestroyed = true;
  try {
    DoDestroy();
  } catch (...) {
    HandleBoundaryException(this);
  }
}

void TCustomForm::ControlRemoved(TControl* control) {
  // Cleared when the removed control is the active one or a windowed control that contains it, for
  // example a panel holding the focused edit.
  if (FActiveControl && control && (FActiveControl == control ||
                                    (dynamic_cast<TWinControl*>(control) &&
                                     static_cast<TWinControl*>(control)->ContainsControl(FActiveControl))))
    FActiveControl = nullptr;
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintWindow(HDC dc) {
  // The canvas is bound to the given DC only for the duration of the Paint call.
  FCanvas->PaintOn(dc, [this] { Paint(); });
}

namespace {

// The base style is always a popup that clips children and siblings. Example: bsDialog with system
// menu, minimize and help keeps only system menu and help, so it gets WS_SYSMENU and, with no
// minimize or maximize box, WS_EX_CONTEXTHELP. bsNone never gets a system menu.
void FormStyles(TFormBorderStyle border, TBorderIcons icons, DWORD& style, DWORD& exStyle) {
  style = WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  exStyle = 0;
  switch (border) {
    case TFormBorderStyle::bsNone: break;
    case TFormBorderStyle::bsSingle: style |= WS_CAPTION; break;
    case TFormBorderStyle::bsSizeable: style |= WS_CAPTION | WS_THICKFRAME; break;
    case TFormBorderStyle::bsDialog:
      style |= WS_CAPTION;
      exStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      icons = icons * TBorderIcons{biSystemMenu, biHelp};
      break;
    case TFormBorderStyle::bsToolWindow:
      style |= WS_CAPTION;
      exStyle |= WS_EX_TOOLWINDOW;
      icons = icons * TBorderIcons{biSystemMenu};
      break;
    case TFormBorderStyle::bsSizeToolWin:
      style |= WS_CAPTION | WS_THICKFRAME;
      exStyle |= WS_EX_TOOLWINDOW;
      icons = icons * TBorderIcons{biSystemMenu};
      break;
  }
  if (border != TFormBorderStyle::bsNone && icons.Contains(biSystemMenu)) {
    style |= WS_SYSMENU;
    if (icons.Contains(biMinimize)) style |= WS_MINIMIZEBOX;
    if (icons.Contains(biMaximize)) style |= WS_MAXIMIZEBOX;
    if (icons.Contains(biHelp) && !icons.Contains(biMinimize) && !icons.Contains(biMaximize))
      exStyle |= WS_EX_CONTEXTHELP;
  }
}

}  // namespace

void TCustomForm::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  DWORD style, exStyle;
  FormStyles(FBorderStyle, FBorderIcons, style, exStyle);
  // The style is replaced outright rather than added to the base class's, so WS_DISABLED is added
  // back from FEnabled.
  p.Style = style;
  if (!FEnabled) p.Style |= WS_DISABLED;
  p.ExStyle = exStyle;
  if (FFormStyle == TFormStyle::fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
  if (FAlphaBlend) p.ExStyle |= WS_EX_LAYERED;
  if (FPosition == TPosition::poDefault || FPosition == TPosition::poDefaultPosOnly) p.X = p.Y = CW_USEDEFAULT;
  p.WndParent = ParentWindow();
  // The main form either gets its own taskbar button or is owned by the application window. Any
  // other form is owned by the main form once that form has a window, and by the application
  // window before then.
  if (!p.WndParent && Application) {
    TCustomForm* mainForm = Application->MainForm();
    if (mainForm == this) {
      if (Application->MainFormOnTaskBar)
        p.ExStyle |= WS_EX_APPWINDOW;
      else
        p.WndParent = Application->Handle();
    } else if (mainForm && mainForm->HandleAllocated()) {
      p.WndParent = mainForm->Handle();
    } else {
      p.WndParent = Application->Handle();
    }
  }
  p.ClassStyle = CS_DBLCLKS;
  p.WinClassName = ToWide(ClassName());
}

void TCustomForm::CreateWnd() {
  // CreateWnd can be reached before AfterConstruction was called; this makes OnCreate come before
  // any window exists.
  if (!FCreated) AfterConstruction();
  // Laid out for the monitor it opens on before any window exists, so that
  // no window is made at one scale and moved to another.
  const RECT r{FLeft, FTop, FLeft + FWidth, FTop + FHeight};
  // A rectangle that lies on no monitor is scaled for the primary one.
  ScaleForDpi(MonitorDpi(MonitorFromRect(&r, MONITOR_DEFAULTTOPRIMARY)));
  TWinControl::CreateWnd();
  // The system has the last word (a default position may be elsewhere).
  ScaleForDpi(WindowDpi(FHandle));
  // The layered alpha needs a handle, so it is applied only after the window exists.
  if (FAlphaBlend) ApplyAlphaBlend();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  if (FHandle) {
    DWORD style, exStyle;
    FormStyles(FBorderStyle, FBorderIcons, style, exStyle);
    // Only the state bits survive the swap; every other style bit comes from FormStyles. The
    // extended bits kept are the ones set by FormStyle, AlphaBlend and the taskbar choice.
    LONG_PTR keep = GetWindowLongPtrW(FHandle, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE);
    LONG_PTR exKeep = GetWindowLongPtrW(FHandle, GWL_EXSTYLE) & (WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_APPWINDOW);
    SetWindowLongPtrW(FHandle, GWL_STYLE, LONG_PTR(style) | keep);
    SetWindowLongPtrW(FHandle, GWL_EXSTYLE, LONG_PTR(exStyle) | exKeep);
    // SWP_FRAMECHANGED makes the system measure the non-client area again for the new styles
    // without moving, sizing or activating the window.
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Perform(CM_BORDERCHANGED);
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
  if (value == FBorderIcons) return;
  FBorderIcons = value;
  if (FHandle) {
    auto border = FBorderStyle;
    // The out-of-range value makes SetBorderStyle's equality test fail, so it rewrites the styles
    // using the new icons while the border stays the same.
    FBorderStyle = TFormBorderStyle(-1);  // force the style refresh
    SetBorderStyle(border);
  }
}

void TCustomForm::SetFormStyle(TFormStyle value) {
  if (value == FFormStyle) return;
  FFormStyle = value;
  if (FHandle)
    SetWindowPos(FHandle, value == TFormStyle::fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TWindowState TCustomForm::WindowState() const {
  // With a window, the live state is read, so a minimize or maximize done by the user is reported;
  // without one, the stored value is returned.
  if (FHandle) {
    if (IsIconic(FHandle)) return TWindowState::wsMinimized;
    if (IsZoomed(FHandle)) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
  }
  return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState value) {
  FWindowState = value;
  if (FHandle && Showing()) {
    // Indexed by the enum's value: 0 restores, 1 minimizes, 2 maximizes. Without a showing window
    // the value is only stored, and ShowingChanged applies it later.
    static const int cmds[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
    ShowWindow(FHandle, cmds[int(value)]);
  }
}

void TCustomForm::SetAlphaBlend(bool value) {
  if (value == FAlphaBlend) return;
  FAlphaBlend = value;
  if (FHandle) {
    if (value) {
      ApplyAlphaBlend();
    } else {
      // Turning blending off drops WS_EX_LAYERED and redraws the frame, the client area and all
      // children.
      LONG_PTR ex = GetWindowLongPtrW(FHandle, GWL_EXSTYLE);
      SetWindowLongPtrW(FHandle, GWL_EXSTYLE, ex & ~LONG_PTR(WS_EX_LAYERED));
      RedrawWindow(FHandle, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }
  }
}

void TCustomForm::SetAlphaBlendValue(BYTE value) {
  FAlphaBlendValue = value;
  if (FHandle && FAlphaBlend) ApplyAlphaBlend();
}

void TCustomForm::ApplyAlphaBlend() {
  LONG_PTR ex = GetWindowLongPtrW(FHandle, GWL_EXSTYLE);
  // The layered bit is added only if it is missing; the alpha is then set every time.
  if (!(ex & WS_EX_LAYERED)) SetWindowLongPtrW(FHandle, GWL_EXSTYLE, ex | WS_EX_LAYERED);
  SetLayeredWindowAttributes(FHandle, 0, FAlphaBlendValue, LWA_ALPHA);
}

bool TCustomForm::Active() const { return FHandle && GetActiveWindow() == FHandle; }

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control && GetParentForm(control) != this)
    throw EInvalidOperation("Invalid active control: it is not on this form");
  // Focus moves now only if this form is the active window and the control can take focus.
  // Otherwise the control is just remembered, and FocusFirstControl uses it on the next
  // activation.
  if (control && FHandle && Active() && control->CanFocus()) {
    control->SetFocus();
    return;
  }
  FActiveControl = control;
}

void TCustomForm::FocusFirstControl() {
  TWinControl* c = FActiveControl;
  // A remembered control that cannot take focus is replaced by the one FindNextControl finds from
  // the start of the tab order.
  if (!c || !c->CanFocus()) c = FindNextControl(nullptr, true, true, false);
  if (c && c->CanFocus()) ::SetFocus(c->Handle());
}

void TCustomForm::ApplyPosition() {
  int x = FLeft, y = FTop;
  // Without Screen the work area is an empty rectangle at 0,0.
  TRect area = Screen ? Screen->WorkAreaRect() : Rect(0, 0, 0, 0);
  switch (FPosition) {
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter:
      // A work area of 0,0,1920,1040 and a 320x240 form give x 800 and y 400.
      x = area.Left + (area.Width() - FWidth) / 2;
      y = area.Top + (area.Height() - FHeight) / 2;
      break;
    case TPosition::poMainFormCenter:
    case TPosition::poOwnerFormCenter: {
      TCustomForm* center = FPosition == TPosition::poMainFormCenter ? (Application ? Application->MainForm() : nullptr)
                                                                    : dynamic_cast<TCustomForm*>(Owner());
      // A form asked to centre on itself, or one with no form to centre on, is centred on the work
      // area instead.
      if (center && center != this) {
        x = center->Left() + (center->Width() - FWidth) / 2;
        y = center->Top() + (center->Height() - FHeight) / 2;
      } else {
        x = area.Left + (area.Width() - FWidth) / 2;
        y = area.Top + (area.Height() - FHeight) / 2;
      }
      break;
    }
    default:
      // Every other position keeps the form where it is.
      return;
  }
  SetBounds(x, y, FWidth, FHeight);
}

void TCustomForm::ScaleForDpi(int dpi, const TRect* suggested) {
  // A DPI outside the plausible range, or equal to the current one, changes nothing.
  if (!PlausibleDpi(dpi) || dpi == CurrentPPI()) return;
  // FScaleTarget points at the caller's rectangle, so it is cleared on both the normal and the
  // exception path.
  FScaleTarget = suggested;
  try {
    ScaleForPPI(dpi);
  } catch (...) {
    FScaleTarget = nullptr;
    throw;
  }
  FScaleTarget = nullptr;
  if (FHandle && IsWindowVisible(FHandle))
    RedrawWindow(FHandle, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TCustomForm::ChangeScale(int from, int to) {
  // MulDiv rounds the result: 200 at 96 to 144 becomes 300, and a constraint of 0 stays 0, so a
  // missing bound stays missing.
  auto scale = [&](int v) { return MulDiv(v, to, from); };
  Constraints.MinWidth = scale(Constraints.MinWidth);
  Constraints.MinHeight = scale(Constraints.MinHeight);
  Constraints.MaxWidth = scale(Constraints.MaxWidth);
  Constraints.MaxHeight = scale(Constraints.MaxHeight);
  ScaleOwnFont(from, to);
  if (FScaleTarget) {
    // A system-suggested rectangle is taken as given, after Constraints are applied in SetBounds.
    SetBounds(FScaleTarget->Left, FScaleTarget->Top, FScaleTarget->Width(), FScaleTarget->Height());
    return;
  }
  // The place stays (it is the monitor's, in physical pixels). The client
  // area scales; the frame is the system's or the skin's, already measured
  // for the scale the window has or is made at, so it is not scaled again.
  const TRect client = ClientRect();
  // For example, a 320x240 form with a 304x201 client going from 96 to 144: the client becomes
  // 456x302, since 301.5 rounds up, and the 16x39 frame is kept, giving 472x341.
  SetBounds(FLeft, FTop, FWidth - client.Width() + scale(client.Width()),
            FHeight - client.Height() + scale(client.Height()));
}

void TCustomForm::DpiChanged(TMessage& m) {
  m.Result = 0;
  // The new DPI is carried in the low word of wParam.
  const int dpi = LOWORD(m.WParam);
  if (!PlausibleDpi(dpi) || dpi == CurrentPPI()) return;
  // The rectangle is read by copy, never through the pointer: a message from
  // another program may carry any value. One that does not look like this
  // form at the new scale is not taken.
  RECT r{};
  SIZE_T read = 0;
  const bool got = m.LParam && ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(m.LParam), &r,
                                                 sizeof(r), &read) && read == sizeof(r);
  const TRect suggested = Rect(r.left, r.top, r.right, r.bottom);
  const int expectW = MulDiv(FWidth, dpi, CurrentPPI()), expectH = MulDiv(FHeight, dpi, CurrentPPI());
  // A 320-pixel-wide form going from 96 to 144 is expected at 480, so suggested widths from 240 to
  // 1024 are accepted.
  auto fits = [](int v, int expect) { return v > 0 && v >= expect / 2 && v <= expect * 2 + 64; };
  const bool plausible = got && fits(suggested.Width(), expectW) && fits(suggested.Height(), expectH);
  ScaleForDpi(dpi, plausible ? &suggested : nullptr);
}

void TCustomForm::SetBounds(int left, int top, int width, int height) {
  // Every bounds change of a form passes through the constraints, including the ones made while
  // scaling.
  Constraints.Apply(width, height);
  TWinControl::SetBounds(left, top, width, height);
}

TModalResult TCustomForm::ShowModal() {
  if (FVisible || !FEnabled || FModal) throw EInvalidOperation("Cannot make a visible window modal");
  // Mouse capture is released, and the previously active window is saved for restore.
  SetCaptureControl(nullptr);
  HWND activeWnd = GetActiveWindow();
  HandleNeeded();
  // Every other enabled, visible top-level window of the thread is disabled.
  struct TEnum {
    HWND Self;
    std::vector<HWND> Windows;
  } e{FHandle, {}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND wnd, LPARAM lp) -> BOOL {
        auto* en = reinterpret_cast<TEnum*>(lp);
        if (wnd != en->Self && IsWindowVisible(wnd) && IsWindowEnabled(wnd)) en->Windows.push_back(wnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&e));
  // Each window disabled here is re-enabled by restore, unless it has been destroyed in the
  // meantime.
  for (HWND w : e.Windows) EnableWindow(w, FALSE);
  FModal = true;
  // Application is used without a null check, so ShowModal requires it to exist.
  ++Application->FModalLevel;
  auto restore = [&] {
    for (HWND w : e.Windows)
      if (IsWindow(w)) EnableWindow(w, TRUE);
    if (activeWnd && IsWindow(activeWnd)) SetActiveWindow(activeWnd);
    FModal = false;
    --Application->FModalLevel;
  };
  FModalResult = mrNone;
  try {
    Show();
    // Each pass handles one message or idles. Termination of the application ends the loop with
    // mrCancel; otherwise a result set by any handler goes through CloseModal, which may set it
    // back to mrNone and keep the form up.
    do {
      Application->HandleMessage();
      if (Application->Terminated())
        FModalResult = mrCancel;
      else if (FModalResult != mrNone)
        CloseModal();
    } while (FModalResult == mrNone);
    // The windows are enabled again before Hide, so that when this window disappears activation
    // can pass to one of them; restore enables them again afterwards.
    for (HWND w : e.Windows)
      if (IsWindow(w)) EnableWindow(w, TRUE);
    Hide();
  } catch (...) {
    // On an exception, the same restore runs and the form is hidden before the exception is passed
    // on.
    restore();
    if (FVisible) Hide();
    throw;
  }
  restore();
  return FModalResult;
}

void TCustomForm::CloseModal() {
  // A refused close query puts the result back to mrNone, so the modal loop keeps running.
  if (!CloseQuery()) {
    FModalResult = mrNone;
    return;
  }
  // caNone cancels the close; caFree also posts a release. With any other action the loop ends,
  // and ShowModal hides the form.
  TCloseAction action = TCloseAction::caHide;
  DoClose(action);
  if (action == TCloseAction::caNone)
    FModalResult = mrNone;
  else if (action == TCloseAction::caFree)
    Release();
}

void TCustomForm::Close() {
  // A modal form only records the result here; the modal loop then calls CloseModal, which runs
  // the queries.
  if (FModal) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  bool isMain = Application && Application->MainForm() == this;
  // The main form defaults to caFree, which ends the application rather than freeing the form.
  TCloseAction action = isMain ? TCloseAction::caFree : TCloseAction::caHide;
  DoClose(action);
  switch (action) {
    case TCloseAction::caHide: Hide(); break;
    case TCloseAction::caMinimize: SetWindowState(TWindowState::wsMinimized); break;
    case TCloseAction::caFree:
      if (isMain)
        Application->Terminate();
      else
        Release();
      break;
    case TCloseAction::caNone: break;
  }
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

// An exception is reported and counted as consent, so it never blocks the session from ending.
bool TCustomForm::SessionCloseQuery() {
  try {
    return CloseQuery();
  } catch (...) {
    HandleBoundaryException(this);
    return true;
  }
}

void TCustomForm::Release() {
  // The free is deferred through the application window, so handlers running on this form can
  // return before it is destroyed.
  if (Application) PostMessageW(Application->Handle(), CM_RELEASE, 0, reinterpret_cast<LPARAM>(this));
}

void TCustomForm::ShowingChanged() {
  if (!Showing()) {
    DoHide();
    ShowWindow(FHandle, SW_HIDE);
    return;
  }
  // The first show always places the form; the centring positions are recomputed on every show.
  if (!FPositioned || FPosition == TPosition::poScreenCenter || FPosition == TPosition::poDesktopCenter ||
      FPosition == TPosition::poMainFormCenter || FPosition == TPosition::poOwnerFormCenter) {
    FPositioned = true;
    ApplyPosition();
  }
  if (FFormStyle == TFormStyle::fsStayOnTop)
    SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Indexed like SetWindowState's table, by the enum value 0, 1 or 2.
  static const int cmds[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
  ShowWindow(FHandle, cmds[int(FWindowState)]);
  DoShow();
}

void TCustomForm::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_SHOWINGCHANGED:
      ShowingChanged();
      return;
    case WM_CLOSE:
      Close();
      m.Result = 0;
      return;
    case WM_QUERYENDSESSION:
      // For the main form the answer goes through Application, which caches it for this query.
      if (Application && Application->MainForm() == this)
        m.Result = Application->QueryEndSession();
      else
        m.Result = SessionCloseQuery();
      return;
    case WM_ENDSESSION:
      if (Application && Application->MainForm() == this) Application->EndSession(m.WParam != 0);
      m.Result = 0;
      return;
    case WM_ACTIVATE:
      // Default processing runs first, then focus is given, but only to a form that is not
      // minimized.
      DefaultHandler(m);
      if (LOWORD(m.WParam) != WA_INACTIVE) {
        if (!IsIconic(FHandle)) FocusFirstControl();
        if (OnActivate) OnActivate(this);
      } else if (OnDeactivate) {
        OnDeactivate(this);
      }
      m.Result = 0;
      return;
    case WM_ACTIVATEAPP:
      if (Application) Application->SetActive(m.WParam != 0);
      break;
    case WM_DPICHANGED:
      DpiChanged(m);
      return;
    case WM_GETMINMAXINFO: {
      // The default limits are filled in first; each constraint above 0 then overrides the
      // matching tracking size, so resizing by the user respects it.
      DefaultHandler(m);
      auto* mmi = reinterpret_cast<MINMAXINFO*>(m.LParam);
      if (Constraints.MinWidth > 0) mmi->ptMinTrackSize.x = Constraints.MinWidth;
      if (Constraints.MinHeight > 0) mmi->ptMinTrackSize.y = Constraints.MinHeight;
      if (Constraints.MaxWidth > 0) mmi->ptMaxTrackSize.x = Constraints.MaxWidth;
      if (Constraints.MaxHeight > 0) mmi->ptMaxTrackSize.y = Constraints.MaxHeight;
      return;
    }
    case CM_FOCUSCHANGED: {
      auto* c = reinterpret_cast<TWinControl*>(m.LParam);
      // FActiveControl changes before CM_EXIT is sent, and CM_ENTER goes out only if no exit
      // handler has changed the active control meanwhile.
      if (c != FActiveControl) {
        TWinControl* old = FActiveControl;
        FActiveControl = c;
        if (old) old->Perform(CM_EXIT);
        if (c && FActiveControl == c) c->Perform(CM_ENTER);
      }
      return;
    }
    case CM_CONTROLLISTCHANGE:
      // An LParam of 0 marks a removal; the message then continues to the base class.
      if (m.LParam == 0) ControlRemoved(reinterpret_cast<TControl*>(m.WParam));
      break;
    case CM_DIALOGKEY: {
      WORD key = WORD(m.WParam);
      // GetKeyState is negative while a key is down, so this takes Tab with neither Ctrl nor Alt
      // held; holding Shift moves backwards.
      if (key == VK_TAB && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
        SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
        m.Result = 1;
        return;
      }
      break;  // Return and Escape: the children's default and cancel buttons
    }
    default:
      break;
  }
  TWinControl::WndProc(m);
}

void TCustomForm::DefaultHandler(TMessage& m) {
  if (FHandle) {
    // With a window, messages go straight to DefWindowProcW.
    m.Result = DefWindowProcW(FHandle, m.Msg, m.WParam, m.LParam);
    return;
  }
  TWinControl::DefaultHandler(m);
}

// ---- TApplication --------------------------------------------------------

namespace {

const wchar_t AppWindowClass[] = L"TApplication";

LRESULT CALLBACK AppWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchToWndMethod(wnd, msg, wParam, lParam, Application);
}

}  // namespace

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() { Shutdown(); }

void TApplication::Shutdown() {
  FTerminated = true;
  for (int i = ComponentCount() - 1; i >= 0; --i)
    if (auto* f = dynamic_cast<TCustomForm*>(Components(i))) f->FireDestroy();  // every OnDestroy before any form goes
  // Free the forms while the application window still exists.
  while (ComponentCount() > 0) {
    TComponent* c = Components(ComponentCount() - 1);
    // Each component is removed before it is freed, so the count drops on every pass even when
    // Free throws, and the loop ends.
    RemoveComponent(c);
    try {
      c->Free();
    } catch (...) {
      HandleBoundaryException(this);
    }
  }
  FMainForm = nullptr;
  if (FHandle) {
    // The pointer is cleared from the window before it is destroyed, and the handler is deleted
    // only after the window is gone.
    auto* handler = reinterpret_cast<TWndMethod*>(GetWindowLongPtrW(FHandle, GWLP_USERDATA));
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
    FHandle = nullptr;
    delete handler;
  }
}

void TApplication::Initialize() {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  Handle();
}

HWND TApplication::Handle() {
  if (FHandle) return FHandle;
  // The class is registered once per process; a failure surfaces as the CreateWindowExW error
  // below.
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = AppWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = AppWindowClass;
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  // Without a Title, the executable's name without its extension is used.
  std::wstring title = ToWide(Title.empty() ? ChangeFileExt(ExtractFileName(ExeFileName()), "") : Title);
  FHandle = CreateWindowExW(0, AppWindowClass, title.c_str(), WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU |
                            WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!FHandle) throw EOutOfResources("Cannot create the application window: " + SysErrorMessage(GetLastError()));
  // Forms without an icon of their own show the program's, asked of this
  // window with WM_GETICON, which a class icon does not answer.
  if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"))
    SendMessageW(FHandle, WM_SETICON, ICON_BIG, LPARAM(icon));
  // The handler object is owned through GWLP_USERDATA and deleted in Shutdown.
  SetWindowLongPtrW(FHandle, GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(new TWndMethod([this](TMessage& m) { WndProc(m); })));
  return FHandle;
}

int TApplication::HookMainWindow(TWindowHook hook) {
  // Ids come from a counter, so each unhook removes only the hook it was returned for.
  int id = FNextHookId++;
  FHooks.emplace_back(id, std::move(hook));
  return id;
}

void TApplication::UnhookMainWindow(int id) {
  FHooks.erase(std::remove_if(FHooks.begin(), FHooks.end(), [id](auto& h) { return h.first == id; }), FHooks.end());
}

void TApplication::WndProc(TMessage& m) {
  auto hooks = FHooks;  // a hook may unhook itself
  // A hook that returns true consumes the message; nothing after it sees it.
  for (auto& h : hooks)
    if (h.second && h.second(m)) return;
  switch (m.Msg) {
    case WM_ACTIVATEAPP:
      SetActive(m.WParam != 0);
      break;
    case CM_ACTIVATE:
    case CM_DEACTIVATE:
      m.Result = 0;
      return;
    case CM_RELEASE: {
      auto* form = reinterpret_cast<TCustomForm*>(m.LParam);
      // Only a form still in Screen's list is freed, so a second release, or one for a form
      // already destroyed, is ignored.
      if (Screen && std::find(Screen->FForms.begin(), Screen->FForms.end(), form) != Screen->FForms.end())
        form->Free();
      m.Result = 0;
      return;
    }
    case WM_CLOSE:
      if (FMainForm) FMainForm->Close();
      m.Result = 0;
      return;
    case WM_QUERYENDSESSION:
      m.Result = QueryEndSession();
      return;
    case WM_ENDSESSION:
      EndSession(m.WParam != 0);
      m.Result = 0;
      return;
    default:
      break;
  }
  m.Result = DefWindowProcW(FHandle, m.Msg, m.WParam, m.LParam);
}

bool TApplication::QueryEndSession() {
  // A negative value means not yet asked. The answer is kept until EndSession resets it, so the
  // main form and the application window share one query per session end.
  if (FSessionAnswer < 0) FSessionAnswer = !FMainForm || FMainForm->SessionCloseQuery();
  return FSessionAnswer != 0;
}

void TApplication::EndSession(bool ending) {
  FSessionAnswer = -1;
  if (ending) Terminate();
}

void TApplication::SetActive(bool active) {
  if (active == FActive) return;
  FActive = active;
  // The notification goes to the application window, where hooks may act on it before it is
  // answered with 0.
  if (FHandle) SendMessageW(FHandle, active ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0);
}

bool TApplication::IsKeyMsg(MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  HWND wnd = msg.hwnd;
  TWinControl* c = nullptr;
  while (wnd && !(c = FindControl(wnd))) wnd = GetParent(wnd);
  if (!c) return false;
  // The control is offered the key as CN_BASE plus the message; a nonzero result consumes it, and
  // it is then neither translated nor dispatched.
  return c->Perform(CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
}

bool TApplication::ProcessMessage(MSG& msg) {
  // Returns false only on an empty queue, which makes HandleMessage idle.
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    FTerminated = true;
    return true;
  }
  bool handled = false;
  try {
    handled = IsKeyMsg(msg);
  } catch (...) {
    HandleBoundaryException(this);
    handled = true;
  }
  if (!handled) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

void TApplication::Idle() {
  FreeDeviceContexts();
  if (OnIdle) {
    try {
      OnIdle(this);
    } catch (...) {
      HandleException(this);
    }
  }
  // WaitMessage blocks until a new message arrives; it is skipped after termination so the loop
  // can end.
  if (!FTerminated) WaitMessage();
}

void TApplication::HandleMessage() {
  MSG msg;
  if (!ProcessMessage(msg)) Idle();
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
  }
}

void TApplication::Run() {
  FTerminated = false;
  // Without a main form Run returns at once.
  if (!FMainForm) return;
  try {
    FMainForm->Show();
  } catch (...) {
    HandleException(FMainForm);
  }
  while (!FTerminated) HandleMessage();
}

void TApplication::Terminate() {
  FTerminated = true;
  // The posted WM_QUIT also sets FTerminated when ProcessMessage takes it, which ends any running
  // loop.
  PostQuitMessage(0);
}

void TApplication::HandleException(TObject* sender) {
  std::exception_ptr p = std::current_exception();
  auto report = [&](const std::exception& e) {
    if (OnException)
      OnException(sender, e);
    else
      ShowException(e);
  };
  try {
    // With no exception in flight, nothing is reported.
    if (p) std::rethrow_exception(p);
  } catch (const std::exception& e) {
    report(e);
  } catch (...) {
    report(Exception("Unknown exception"));
  }
}

void TApplication::ShowException(const std::exception& e) {
  String text = e.what();
  std::wstring title = ToWide(Title.empty() ? ChangeFileExt(ExtractFileName(ExeFileName()), "") : Title);
  MessageBoxW(GetActiveWindow(), ToWide(text).c_str(), title.c_str(), MB_OK | MB_ICONSTOP);
}

// ---- TScreen -------------------------------------------------------------

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}
TScreen::~TScreen() = default;

TCustomForm* TScreen::Forms(int index) const {
  // Valid indexes run from 0 to FormCount() - 1.
  if (index < 0 || index >= FormCount()) throw EListError(Format("List index out of bounds (%d)", index));
  return FForms[size_t(index)];
}

TCustomForm* TScreen::ActiveForm() const { return dynamic_cast<TCustomForm*>(FindControl(GetActiveWindow())); }

TWinControl* TScreen::ActiveControl() const {
  TCustomForm* f = ActiveForm();
  return f ? f->ActiveControl() : nullptr;
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::DesktopRect() const {
  int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return Rect(x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

TRect TScreen::WorkAreaRect() const {
  RECT r{};
  // If the query fails, the whole primary screen is used.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return Rect(0, 0, Width(), Height());
  return Rect(r.left, r.top, r.right, r.bottom);
}

namespace {

TMonitor MonitorOf(HMONITOR mon, int num) {
  TMonitor m;
  m.Handle = mon;
  m.MonitorNum = num;
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  if (GetMonitorInfoW(mon, &mi)) {
    m.BoundsRect = Rect(mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom);
    m.WorkareaRect = Rect(mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom);
    m.Primary = (mi.dwFlags & MONITORINFOF_PRIMARY) != 0;
  }
  return m;
}

}  // namespace

std::vector<TMonitor> TScreen::Monitors() const {
  std::vector<HMONITOR> handles;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR mon, HDC, LPRECT, LPARAM lp) -> BOOL {
        reinterpret_cast<std::vector<HMONITOR>*>(lp)->push_back(mon);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&handles));
  std::vector<TMonitor> result;
  // MonitorNum is the position in the system's enumeration order.
  for (size_t i = 0; i < handles.size(); ++i) result.push_back(MonitorOf(handles[i], int(i)));
  return result;
}

TMonitor TScreen::MonitorFromWindow(HWND wnd) const {
  HMONITOR mon = ::MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST);
  for (const TMonitor& m : Monitors())
    if (m.Handle == mon) return m;
  // A monitor not found in the enumeration is returned with number 0.
  return MonitorOf(mon, 0);
}

TMonitor TScreen::MonitorFromPoint(TPoint p) const {
  HMONITOR mon = ::MonitorFromPoint(POINT{p.X, p.Y}, MONITOR_DEFAULTTONEAREST);
  for (const TMonitor& m : Monitors())
    if (m.Handle == mon) return m;
  return MonitorOf(mon, 0);
}

TMonitor TScreen::MonitorFromRect(const TRect& r) const {
  RECT rc{r.Left, r.Top, r.Right, r.Bottom};
  HMONITOR mon = ::MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST);
  for (const TMonitor& m : Monitors())
    if (m.Handle == mon) return m;
  return MonitorOf(mon, 0);
}

void TScreen::SetCursor(TCursor value) {
  if (value == FCursor) return;
  FCursor = value;
  POINT p{};
  GetCursorPos(&p);
  if (value != crDefault)
    ::SetCursor(CursorHandle(value));
  else
    SetCursorPos(p.x, p.y);  // makes the window under the cursor set its own again
}

// ---- hint window

namespace {

constexpr wchar_t HintWindowClass[] = L"THintWindow";

HFONT HintFont() {
  // Created once from the system's status font and kept for the life of the process.
  static HFONT font = [] {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    return CreateFontIndirectW(&ncm.lfStatusFont);
  }();
  return font;
}

LRESULT CALLBACK HintWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCHITTEST:
      // HTTRANSPARENT passes mouse input to the windows below, and MA_NOACTIVATE keeps a click
      // from activating the tip.
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(wnd, &ps);
      RECT r{};
      GetClientRect(wnd, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
      // Only the first 511 characters are painted.
      wchar_t text[512] = {};
      const int n = GetWindowTextW(wnd, text, 512);
      HGDIOBJ old = SelectObject(dc, HintFont());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
      // These insets, plus the one-pixel WS_BORDER on each side, account for the 8 and 4 pixels
      // that ActivateHint adds to the text size.
      InflateRect(&r, -3, -1);
      DrawTextW(dc, text, n, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
      SelectObject(dc, old);
      EndPaint(wnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(wnd, msg, wParam, lParam);
  }
}

}  // namespace

void THintWindow::ActivateHint(TPoint at, const String& text) {
  // Empty text hides the tip by destroying its window.
  if (text.empty()) {
    ReleaseHandle();
    return;
  }
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_SAVEBITS | CS_DROPSHADOW;
    wc.lpfnWndProc = HintWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = HintWindowClass;
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) return;
  const std::wstring wide = ToWide(text);
  const SIZE size = SingleLineTextSize(HintFont(), wide);
  const int w = int(size.cx) + 8, h = int(size.cy) + 4;
  // Kept inside the work area of the point's monitor.
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  int x = at.X, y = at.Y;
  if (GetMonitorInfoW(MonitorFromPoint(POINT{at.X, at.Y}, MONITOR_DEFAULTTONEAREST), &mi)) {
    // Clamped from both sides: with the work area's right edge at 1920, a width of 120 and X 1850,
    // x becomes 1800.
    x = std::max(int(mi.rcWork.left), std::min(x, int(mi.rcWork.right) - w));
    y = std::max(int(mi.rcWork.top), std::min(y, int(mi.rcWork.bottom) - h));
  }
  // A live window is reused and only retitled; otherwise a new one is created at the final place
  // and size.
  if (!FHandle || !IsWindow(FHandle))
    FHandle = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, HintWindowClass, wide.c_str(),
                              WS_POPUP | WS_BORDER, x, y, w, h, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  else
    SetWindowTextW(FHandle, wide.c_str());
  // If the window cannot be created, the call returns and the previous text is kept.
  if (!FHandle) return;
  FText = text;
  SetWindowPos(FHandle, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Invalidating makes the new text paint even when the window's size does not change.
  InvalidateRect(FHandle, nullptr, TRUE);
}

void THintWindow::ReleaseHandle() {
  if (FHandle && IsWindow(FHandle)) DestroyWindow(FHandle);
  FHandle = nullptr;
  FText.clear();
}

bool THintWindow::Showing() const { return FHandle && IsWindowVisible(FHandle); }
