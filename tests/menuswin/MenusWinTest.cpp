// Skinned popup menus on real windows, opened by real input: the system
// menus of a tool window and of a dialog-like form, a popup menu with every
// kind of item, their commands, the popup window's picture, and no handles
// left behind after many open/close cycles.
#include "controls/sLabelWin.h"
#include "controls/sPanelWin.h"
#include "frames/acEngineHooks.h"
#include "frames/sSkinMenus.h"
#include "frames/sSkinProvider.h"
#include "framework/WinUtils.h"
#include "skin/acImageScale.h"
#include "tests/framework/TestSupport.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

TRect WndRect(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return Rect(r.left, r.top, r.right, r.bottom);
}

// The visible popup menu window, waited for up to timeoutMs.
HWND WaitMenuWindow(int timeoutMs = 3000) {
  for (int t = 0; t < timeoutMs; t += 10) {
    for (HWND w = FindWindowExW(nullptr, nullptr, MAKEINTATOM(0x8000), nullptr); w;
         w = FindWindowExW(nullptr, w, MAKEINTATOM(0x8000), nullptr))
      if (IsWindowVisible(w)) return w;
    Sleep(10);
  }
  return nullptr;
}

COLORREF ScreenPixel(TPoint p) {
  HDC dc = GetDC(nullptr);
  const COLORREF c = GetPixel(dc, p.X, p.Y);
  ReleaseDC(nullptr, dc);
  return c;
}

COLORREF ToColorRef(TColor c) { return COLORREF(c & 0xFFFFFF); }

// Runs open() here (it shows a menu modally); meanwhile another thread waits
// for the popup window, runs inspect on it and leaves the menu by keys
// (inspect presses them; Escape when it pressed none).
bool WithOpenMenu(const std::function<void()>& open, const std::function<void(HWND)>& inspect) {
  std::atomic<bool> done{false}, found{false};
  std::thread watcher([&] {
    if (HWND w = WaitMenuWindow()) {
      found = true;
      Sleep(150);  // painted
      inspect(w);
    }
    done = true;
  });
  open();
  WaitUntil([&] { return done.load(); }, 6000);
  watcher.join();
  Pump(50);
  return found;
}

// The screen rectangle of item pos of the popup window's menu.
TRect ItemRect(HWND menuWnd, int pos) {
  HMENU menu = HMENU(SendMessageW(menuWnd, 0x01E1, 0, 0));  // MN_GETHMENU
  RECT r{};
  if (!menu || !GetMenuItemRect(nullptr, menu, UINT(pos), &r)) return TRect();
  return Rect(r.left, r.top, r.right, r.bottom);
}

class Menus : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InstallSkinEngineHooks();
    Manager = NewBuiltInSkinManager();
    Manager->Effects.AllowGlowing = false;
    Manager->AnimEffects.Minimizing.Active = false;
    Tool = new TForm(nullptr);
    Tool->SetBorderStyle(TFormBorderStyle::bsToolWindow);
    Tool->SetBounds(200, 200, 130, 125);
    Tool->SetCaption("");
    Tool->OnClose = [](TObject*, TCloseAction& a) {
      ++Closes;
      a = TCloseAction::caNone;
    };
    Tool->Show();
    Dlg = new TForm(nullptr);
    Dlg->SetBorderStyle(TFormBorderStyle::bsSingle);
    Dlg->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
    Dlg->SetBounds(450, 200, 400, 300);
    Dlg->SetCaption("Colour");
    new TsSkinProvider(Dlg);
    Dlg->Show();
    Pump(200);
  }
  static void TearDownTestSuite() {
    delete Dlg;
    delete Tool;
    delete Manager;
  }
  static void Activate(TForm* f) {
    if (IsIconic(f->Handle())) ShowWindow(f->Handle(), SW_RESTORE);
    SetForegroundWindow(f->Handle());
    SetActiveWindow(f->Handle());
    Pump(150);
  }
  static TsSkinableMenus* Engine() { return SkinableMenus(Manager); }
  static const TsGeneralData& Section(const char* name) { return Manager->gd[size_t(Manager->GetSkinIndex(name))]; }
  // Right click on the caption, as a user does.
  static void RightClickCaption(TForm* f) {
    const TRect wr = WndRect(f->Handle());
    SendMouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, TPoint(wr.Left + 40, wr.Top + 8));
    SendMouseInput(MOUSEEVENTF_RIGHTDOWN);
    SendMouseInput(MOUSEEVENTF_RIGHTUP);
    Pump(100);
  }
  // Alt+Space as the window hears it (an Alt key alone would start the
  // system's own keyboard menu mode under Wine).
  static void AltSpace(TForm* f) {
    PostMessageW(f->Handle(), WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
    Pump(100);
  }
  static inline TsSkinManager* Manager = nullptr;
  static inline TForm* Tool = nullptr;
  static inline TForm* Dlg = nullptr;
  static inline int Closes = 0;
};

TEST_F(Menus, ToolWindowSystemMenuOpensSkinnedAndCloses) {
  Activate(Tool);
  Closes = 0;
  const COLORREF ico = ToColorRef(Section("ICOLINE").Props[0].Color);
  const COLORREF line = ToColorRef(Section("MENUCAPTION").Props[0].FontColor.Color);
  COLORREF column = 0, divider = 0, normal = 0, hot = 0;
  int popups = 0;
  const bool found = WithOpenMenu([] { RightClickCaption(Tool); },
                                  [&](HWND w) {
                                    popups = Engine()->OpenPopupCount();
                                    const TRect move = ItemRect(w, 0), div = ItemRect(w, 1), close = ItemRect(w, 2);
                                    column = ScreenPixel(TPoint(move.Left + 6, move.Bottom - 2));
                                    divider = ScreenPixel(TPoint((div.Left + div.Right) / 2, div.Top + div.Height() / 2));
                                    normal = ScreenPixel(TPoint(close.Right - 4, close.Top + 2));
                                    SendKey(VK_UP);  // the last item, Close, becomes hot
                                    Sleep(150);
                                    hot = ScreenPixel(TPoint(close.Right - 4, close.Top + 2));
                                    SendKey(VK_RETURN);
                                  });
  ASSERT_TRUE(found);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(column, ico);
  EXPECT_EQ(divider, line);
  EXPECT_NE(normal, hot);
  // The hot item's gradient is a light blue of the skin.
  EXPECT_GT(GetBValue(hot), 0xF0);
  EXPECT_LT(GetRValue(hot), 0x90);
  Pump(100);
  EXPECT_EQ(Closes, 1);  // Close still works
  // The popup's picture and window went with the menu.
  EXPECT_EQ(Engine()->OpenPopupCount(), 0);
  EXPECT_EQ(Engine()->AdapterCount(), 0);
  EXPECT_EQ(ShownMenuCount(), 0);
}

TEST_F(Menus, DialogSystemMenuByAltSpaceHasSymbolsBoldCloseAndMinimizes) {
  Activate(Dlg);
  TsSkinProvider* p = ProviderOf(Dlg);
  ASSERT_TRUE(p);
  UINT defaultItem = 0;
  int count = 0;
  std::vector<bool> enabled;
  const bool found = WithOpenMenu([] { AltSpace(Dlg); },
                                  [&](HWND w) {
                                    HMENU menu = HMENU(SendMessageW(w, 0x01E1, 0, 0));
                                    defaultItem = GetMenuDefaultItem(menu, FALSE, 0);
                                    count = GetMenuItemCount(menu);
                                    for (int i = 0; i < count; ++i)
                                      enabled.push_back(!(GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_GRAYED));
                                    // Restore, Move, Size, Minimize, -, Close: down to Minimize.
                                    for (int i = 0; i < 6 && !(GetMenuState(menu, 3, MF_BYPOSITION) & MF_HILITE); ++i) {
                                      SendKey(VK_DOWN);
                                      Sleep(60);
                                    }
                                    SendKey((GetMenuState(menu, 3, MF_BYPOSITION) & MF_HILITE) ? VK_RETURN : VK_ESCAPE);
                                  });
  ASSERT_TRUE(found);
  EXPECT_EQ(defaultItem, UINT(SC_CLOSE));
  EXPECT_EQ(count, 6);
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, false, true, true, true}));
  EXPECT_TRUE(WaitUntil([] { return IsIconic(Dlg->Handle()) != 0; }, 2000));
  Activate(Dlg);
  EXPECT_EQ(SysMenuSymbol(SC_CLOSE), L'r');
  EXPECT_EQ(SysMenuSymbol(SC_MINIMIZE), L'0');
  EXPECT_EQ(SysMenuSymbol(SC_RESTORE), L'2');
  EXPECT_EQ(SysMenuSymbol(SC_MAXIMIZE), L'1');
  EXPECT_EQ(SysMenuSymbol(SC_MOVE), 0);
}

TEST_F(Menus, EveryItemKindIsMeasuredAndChosenItemsRun) {
  Activate(Dlg);
  TPopupMenu menu(nullptr);
  BuildDemoMenu(menu);
  Engine()->HookPopupMenu(&menu, true);
  ASSERT_TRUE(menu.OwnerDraw);
  std::vector<int> heights;
  TRect header, grid;
  const bool found = WithOpenMenu(
      [&] {
        const TRect wr = WndRect(Dlg->Handle());
        menu.Popup(wr.Left + 60, wr.Top + 60, Dlg->Handle());
      },
      [&](HWND w) {
        for (int i = 0; i < 4; ++i) heights.push_back(ItemRect(w, i).Height());
        header = ItemRect(w, 0);
        grid = ItemRect(w, 3);
        HMENU h = HMENU(SendMessageW(w, 0x01E1, 0, 0));
        for (int i = 0; i < 8 && !(GetMenuState(h, 3, MF_BYPOSITION) & MF_HILITE); ++i) {
          SendKey(VK_DOWN);
          Sleep(60);
        }
        SendKey((GetMenuState(h, 3, MF_BYPOSITION) & MF_HILITE) ? VK_RETURN : VK_ESCAPE);
      });
  ASSERT_TRUE(found);
  // Header, two normal items, a checked one; a divider is 2 high.
  ASSERT_EQ(heights.size(), 4u);
  EXPECT_GT(heights[0], 0);
  EXPECT_EQ(heights[1], heights[2]);
  EXPECT_FALSE(menu.Items()->Items(3)->Checked) << "Show grid toggled by its click";
  // Unhooking removes only the engine's handlers and owner drawing.
  TMenuItem* own = menu.Items()->Items(1);
  own->OnMeasureItem = nullptr;
  own->OnAdvancedDrawItem = [](TObject*, TCanvas*, const TRect&, TOwnerDrawState) {};
  own->HandlersOwner = nullptr;
  Engine()->HookPopupMenu(&menu, false);
  EXPECT_FALSE(menu.OwnerDraw);
  EXPECT_FALSE(menu.Items()->Items(2)->OnAdvancedDrawItem);
  EXPECT_TRUE(own->OnAdvancedDrawItem);
}

// A control's popup menu opens on the menu key under the control's corner, or
// on a click over a graphic child with a menu of its own; the skin dresses
// it first. A menu of ours opened undressed is dressed as it opens; a menu
// handle that is not ours is only looked up. A freed menu is forgotten.
TEST_F(Menus, ContextMenusOfControlsAreSkinnedAsTheyOpen) {
  Activate(Dlg);
  auto* panel = new TsPanel(Dlg);
  panel->SetParent(Dlg);
  panel->SetBounds(20, 20, 200, 120);
  auto* label = new TsLabel(panel);
  label->SetParent(panel);
  label->SetBounds(100, 60, 60, 20);
  auto* panelMenu = new TPopupMenu(nullptr);
  BuildDemoMenu(*panelMenu);
  TPopupMenu labelMenu(nullptr);
  labelMenu.Items()->Add("Label item");
  panel->SetPopupMenu(panelMenu);
  label->SetPopupMenu(&labelMenu);
  Pump(50);
  struct TShown {
    TPoint At;
    bool OwnerDrawn = false;
  };
  auto watch = [](TPopupMenu& menu, TShown& shown) {
    menu.Track = [&shown](HMENU h, int x, int y, HWND) -> UINT {
      MENUITEMINFOW mii{};
      mii.cbSize = sizeof(mii);
      mii.fMask = MIIM_FTYPE;
      shown = {TPoint(x, y), GetMenuItemInfoW(h, 0, TRUE, &mii) && (mii.fType & MFT_OWNERDRAW)};
      return 0;
    };
  };
  TShown byKey, overLabel;
  watch(*panelMenu, byKey);
  watch(labelMenu, overLabel);
  SendMessageW(panel->Handle(), WM_CONTEXTMENU, WPARAM(panel->Handle()), -1);
  EXPECT_EQ(byKey.At, panel->ClientToScreen(TPoint(0, 0)));
  EXPECT_TRUE(byKey.OwnerDrawn);
  const TPoint onLabel = panel->ClientToScreen(TPoint(110, 65));
  SendMessageW(panel->Handle(), WM_CONTEXTMENU, WPARAM(panel->Handle()), MAKELPARAM(onLabel.X, onLabel.Y));
  EXPECT_EQ(overLabel.At, onLabel);
  EXPECT_FALSE(overLabel.OwnerDrawn) << "the skin dresses it at WM_INITMENUPOPUP, which the stand-in skips";

  TPopupMenu late(nullptr);
  BuildDemoMenu(late);
  ASSERT_TRUE(late.CreateHandle());
  HMENU foreign = CreatePopupMenu();
  SendMessageW(Dlg->Handle(), WM_INITMENUPOPUP, WPARAM(foreign), 0);
  SendMessageW(Dlg->Handle(), WM_INITMENUPOPUP, WPARAM(0x5A5A), 0);
  EXPECT_FALSE(late.OwnerDraw);
  SendMessageW(Dlg->Handle(), WM_INITMENUPOPUP, WPARAM(late.Handle()), 0);
  EXPECT_TRUE(late.OwnerDraw);
  TMenuItem* sub = nullptr;
  for (int i = 0; i < late.Items()->Count() && !sub; ++i)
    if (late.Items()->Items(i)->Handle()) sub = late.Items()->Items(i);
  ASSERT_NE(sub, nullptr);
  MENUITEMINFOW mii{};
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfoW(sub->Handle(), 0, TRUE, &mii));
  EXPECT_TRUE(mii.fType & MFT_OWNERDRAW) << "sub-menus are dressed with their parent";
  late.DestroyHandle();
  DestroyMenu(foreign);

  delete panelMenu;
  EXPECT_EQ(panel->PopupMenu(), nullptr);
  delete panel;
}

TEST_F(Menus, AlphaBlendMakesThePopupTranslucentAndPopupsCanBeSwitchedOff) {
  Activate(Tool);
  struct {
    uint8_t alpha;
    bool skinned;
  } cases[] = {{200, true}, {255, true}, {255, false}};
  for (const auto& c : cases) {
    Manager->MenuSupport.AlphaBlend = c.alpha;
    Manager->SetSkinnedPopups(c.skinned);
    bool layered = false;
    BYTE alpha = 0;
    int popups = -1;
    ASSERT_TRUE(WithOpenMenu([] { RightClickCaption(Tool); },
                             [&](HWND w) {
                               layered = (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
                               DWORD flags = 0;
                               if (layered) GetLayeredWindowAttributes(w, nullptr, &alpha, &flags);
                               popups = Engine()->OpenPopupCount();
                               SendKey(VK_ESCAPE);
                             }));
    EXPECT_EQ(layered, c.alpha < 255) << int(c.alpha);
    if (layered) {
      EXPECT_EQ(alpha, c.alpha);
    }
    EXPECT_EQ(popups, c.skinned ? 1 : 0) << "an unskinned menu is the system's own";
  }
  Manager->MenuSupport.AlphaBlend = 255;
  Manager->SetSkinnedPopups(true);
}

TEST_F(Menus, ItemsAreFoundByMenuAndCommandNeverByItemData) {
  TPopupMenu menu(nullptr);
  BuildDemoMenu(menu);
  int drawn = 0;
  TMenuItem* open = menu.Items()->Items(1);
  open->OnAdvancedDrawItem = [&](TObject* s, TCanvas*, const TRect&, TOwnerDrawState) { drawn += s == open; };
  open->OnMeasureItem = [](TObject*, TCanvas*, int& w, int& h) { w = 77, h = 19; };
  menu.OwnerDraw = true;
  HMENU h = menu.CreateHandle();
  ASSERT_TRUE(h);
  HDC dc = GetDC(nullptr);
  LRESULT result = 0;
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_MENU;
  dis.itemID = open->Command();
  dis.hDC = dc;
  dis.itemData = ULONG_PTR(0xDEADBEEF);  // another program's pointer: never followed
  dis.hwndItem = HWND(h);
  EXPECT_TRUE(DispatchMenuMessage(WM_DRAWITEM, 0, LPARAM(&dis), result));
  EXPECT_EQ(drawn, 1);
  dis.hwndItem = HWND(CreatePopupMenu());  // a menu that is not ours
  EXPECT_FALSE(DispatchMenuMessage(WM_DRAWITEM, 0, LPARAM(&dis), result));
  DestroyMenu(HMENU(dis.hwndItem));
  dis.hwndItem = HWND(h);
  dis.itemID = 0xFFFF;  // no such command in it
  EXPECT_FALSE(DispatchMenuMessage(WM_DRAWITEM, 0, LPARAM(&dis), result));
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_MENU;
  mis.itemID = open->Command();
  mis.itemData = ULONG_PTR(0xDEADBEEF);
  EXPECT_TRUE(DispatchMenuMessage(WM_MEASUREITEM, 0, LPARAM(&mis), result));
  EXPECT_EQ(mis.itemWidth, 77u);
  EXPECT_EQ(mis.itemHeight, 19u);
  ReleaseDC(nullptr, dc);
  menu.DestroyHandle();
  // Once the menu is no longer shown its commands answer nothing.
  mis.itemWidth = 0;
  EXPECT_FALSE(DispatchMenuMessage(WM_MEASUREITEM, 0, LPARAM(&mis), result));
  EXPECT_EQ(ShownMenuCount(), 0);
}

TEST_F(Menus, ANewSkinForgetsTheMenuBorderWidth) {
  EXPECT_EQ(Engine()->SkinBorderWidth(), 3);  // the built-in skin's "MAINMENU" mask
  Engine()->FSkinBorderWidth = 7;             // as read from an earlier skin
  EXPECT_EQ(Engine()->SkinBorderWidth(), 7);  // read once
  Manager->UpdateSkin(false);
  EXPECT_EQ(Engine()->SkinBorderWidth(), 3);
}

TEST_F(Menus, TwentyOpenCloseCyclesLeaveNoHandles) {
  Activate(Tool);
  auto cycle = [] { return WithOpenMenu([] { RightClickCaption(Tool); }, [](HWND) { SendKey(VK_ESCAPE); }); };
  ASSERT_TRUE(cycle());  // fonts and first-use objects are made here
  Pump(100);
  const HANDLE self = GetCurrentProcess();
  const DWORD gdi = GetGuiResources(self, GR_GDIOBJECTS), user = GetGuiResources(self, GR_USEROBJECTS);
  const long ownGdi = GdiCounters().Created - GdiCounters().Deleted, dcs = LiveDeviceContexts();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(cycle()) << i;
  Pump(100);
  EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), gdi);
  EXPECT_EQ(GetGuiResources(self, GR_USEROBJECTS), user);
  EXPECT_EQ(GdiCounters().Created - GdiCounters().Deleted, ownGdi);
  EXPECT_EQ(LiveDeviceContexts(), dcs);
  EXPECT_EQ(Engine()->OpenPopupCount(), 0);
  EXPECT_EQ(Engine()->AdapterCount(), 0);
  EXPECT_EQ(ShownMenuCount(), 0);
}

}  // namespace

// Menus of a window at another scale are measured in the menu font made for
// it, with the skin's border and the fixed margins scaled; back at 96 they
// measure as before.
TEST_F(Menus, ItemsAreMeasuredAtTheMenusScale) {
  TPopupMenu menu(nullptr);
  BuildDemoMenu(menu);
  Engine()->HookPopupMenu(&menu, true);
  TMenuItem* open = menu.Items()->Items(1);
  TBitmap canvasOwner(8, 8);
  auto measure = [&](int dpi) {
    Engine()->SetDpi(dpi);
    int w = 0, h = 0;
    open->OnMeasureItem(open, canvasOwner.Canvas(), w, h);
    return TPoint(w, h);
  };
  const TPoint at96 = measure(96);
  const int border96 = Engine()->SkinBorderWidth();
  const TPoint at144 = measure(144);
  EXPECT_EQ(Engine()->Dpi(), 144);
  EXPECT_EQ(Engine()->SkinBorderWidth(), ScaleSize(border96, 144));
  EXPECT_GE(at144.X * 10, at96.X * 14);
  EXPECT_GE(at144.Y * 10, at96.Y * 14);
  EXPECT_EQ(measure(96), at96);
  EXPECT_EQ(Engine()->SkinBorderWidth(), border96);
}
