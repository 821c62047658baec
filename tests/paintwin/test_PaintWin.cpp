// The skin link in live windows: the repaint protocol, background requests
// through transparent parents, hover staleness, the trust rule of skin
// commands, and the painters that end on a device context.
#include "paint/sCommonData.h"
#include "paint/sGlyphUtils.h"
#include "paint/sGradient.h"
#include "paint/sGraphUtils.h"
#include "paint/sSkinPaint.h"
#include "paint/sSkinPaintWin.h"
#include "tests/skinmgr/SkinMgrSupport.h"

#include <gtest/gtest.h>

namespace {

// Packs a pixel's own coordinates into an opaque colour: x goes to bits 8 to 15 and y to the low
// byte, so CoordPixel(13, 24) is 0xFF000D18. Any coordinate under 256 keeps its own byte. The
// tests fill caches with these values so that a copied pixel tells where it was read from.
constexpr uint32_t CoordPixel(int x, int y) { return 0xFF000000u | (uint32_t(x) << 8) | uint32_t(y); }

// A windowed control driving its link the way the skinned controls do.
class TLinkCtl : public TCustomControl {
public:
  // The commands receive a raw pointer to the link, so the link is built first and then takes
  // ownership of them through SetCommands. The class code (COC) is set before the section, so the
  // section is resolved on a link that already has its code.
  TLinkCtl(TComponent* owner, const String& section, int coc, bool cache) : TCustomControl(owner) {
    Link = std::make_unique<TsCommonData>(this, cache);
    Link->SetCommands(std::make_unique<TsLinkCommands>(Link.get()));
    Link->SetCOC(coc);
    Link->SetSkinSection(section);
  }
  const char* ClassName() const override { return "TLinkCtl"; }
  // WM_FONTCHANGE is logged on entry, so "control" marks the point where the message reaches this
  // WndProc.
  void WndProc(TMessage& m) override {
    if (Log && m.Msg == WM_FONTCHANGE) Log->push_back("control");
    // On SKC_PREPARECACHE the cache is rebuilt before the command is offered to the link's
    // commands. A command those commands consume and return from therefore still leaves a fresh
    // cache behind.
    if (m.Msg == SM_SKINCMD && SkinCommandCode(m) == SKC_PREPARECACHE) Rebuild();
    // Link is checked first because a test resets it. After that, skin commands fall through to
    // TCustomControl::WndProc.
    if (m.Msg == SM_SKINCMD && Link && Link->Commands()->DispatchSkinCommand(m)) return;
    TCustomControl::WndProc(m);
  }
  // Sizes the cache, paints the section into it as seen from the parent at this control's
  // position, and only then marks the link fresh. That order lets the next PaintWindow skip
  // rebuilding. Rebuilds counts each call, which the staleness test checks.
  void Rebuild() {
    Link->EnsureCacheBitmap();
    PaintSectionFromParent(Link.get(), Parent(), Link->IsHot(), Rect(0, 0, Width(), Height()), Point(Left(), Top()),
                           Link->Cache(), true);
    ++Rebuilds;
    Link->MarkFresh();
  }
  // Paints is counted before the early return, so skipped paints count too. A stale cache is
  // rebuilt only when the link does not report urgent painting. The whole cache is then copied to
  // the same rectangle of the DC.
  void PaintWindow(HDC dc) override {
    ++Paints;
    if (!Link || Link->CheckUpdating(false)) return;
    if (Link->IsStale() && !Link->UrgentPainting()) Rebuild();
    CopyCacheToDC(this, Link.get(), Rect(0, 0, Width(), Height()), Rect(0, 0, Width(), Height()), dc, false);
  }
  std::unique_ptr<TsCommonData> Link;
  // Call counters that the tests compare: rebuilds of the cache and entries into PaintWindow.
  int Rebuilds = 0, Paints = 0;
  std::vector<String>* Log = nullptr;  // where WM_FONTCHANGE went
};

// The shared reactions but for two: the hover survives a change of the
// enabled state, and a font change is written to a log on its way.
class TOwnReactions : public TsLinkCommands {
public:
  // The log is held by reference, so the vector it names must outlive these reactions.
  TOwnReactions(TsCommonData* link, std::vector<String>& log) : TsLinkCommands(link), Log(log) {}

protected:
  // Skips the shared reaction to a change of the enabled state. The hover flag therefore stays set
  // when the control is disabled.
  bool OnEnabledChanged(TMessage&) override { return false; }
  // Logs first and then defers to the shared reaction. A font change still clears the hover in
  // both variants, and "reactions" is logged before the message reaches the control's WndProc.
  bool OnFontChange(TMessage& m) override {
    Log.push_back("reactions");
    return TsLinkCommands::OnFontChange(m);
  }

private:
  std::vector<String>& Log;
};

// Stands where a form's skin provider stands: a component of the form that
// owns a link and answers the form's skin commands through it.
class TFormLinkOwner : public TComponent {
public:
  // The link is cached, with class code 224. Skin commands that HandleSkinCommand accepts stop
  // here, and every other message goes to the form's previous procedure.
  TFormLinkOwner(TCustomForm* form, const String& section) : TComponent(form), FForm(form) {
    Link = std::make_unique<TsCommonData>(this, true);
    Link->SetCOC(224);
    Link->SetSkinSection(section);
    // The lambda reads FId when a message arrives. The id returned here is already stored by the
    // time the lambda passes a message on.
    FId = form->AttachWindowProc([this](TMessage& m) {
      if (m.Msg == SM_SKINCMD && HandleSkinCommand(m, Link.get())) return;
      FForm->CallPreviousWindowProc(FId, m);
    });
  }
  // Detaches the procedure so the form no longer calls a lambda that captured this destroyed
  // owner.
  ~TFormLinkOwner() override { FForm->DetachWindowProc(FId); }
  std::unique_ptr<TsCommonData> Link;

private:
  // The form whose window procedure chain is hooked. It is not owned here.
  TCustomForm* FForm;
  int FId = 0;
};

// A windowless child that paints a 2 x 2 red square at its top-left and leaves the rest.
class TDot : public TGraphicControl {
public:
  explicit TDot(TComponent* owner) : TGraphicControl(owner) {}
  // The brush colour 0x0000FF reads back from the 32-bit pixels as 0xFF0000, which the tests check
  // at the dot's place.
  void Paint() override {
    Canvas()->Brush()->SetColor(0x0000FF);
    Canvas()->FillRect(Rect(0, 0, 2, 2));
  }
};

// One skin manager and one shown form serve every test. Each test's controls are kept in Made and
// deleted in TearDown.
class PaintWin : public testing::Test {
protected:
  // The internal skin is loaded and activated before the three extra sections are appended to gd.
  // The tests look those sections up by name through GetSkinIndex.
  static void SetUpTestSuite() {
    Manager = new TsSkinManager(nullptr);
    AddPackageAsInternalSkin(*Manager, "AlterMetro (internal)");
    Manager->SetSkinName("AlterMetro (internal)");
    // Two sections of our own: a fully transparent one and a gradient one (answers with its cache).
    TsGeneralData clear;
    clear.ClassName = "TESTCLEAR";
    clear.States = 1;
    clear.Transparency = 100;
    // Both the section and its first two property states are set fully transparent, so requests
    // pass through a control that uses this section.
    clear.Props[0].Transparency = clear.Props[1].Transparency = 100;
    Manager->gd.push_back(clear);
    TsGeneralData base;
    base.ClassName = "TESTBASE";
    base.States = 1;
    // One gradient piece running from white to black at 100 percent. This gives the section a
    // painted picture of its own, which requests answer from the cache.
    base.GradientPercent = base.Props[0].GradientPercent = 100;
    base.GradientArray = base.Props[0].GradientArray = {{0xFFFFFF, 0, 100, 0, 0}};
    Manager->gd.push_back(base);
    TsGeneralData plain;  // a plain colour, no border: fast
    plain.ClassName = "TESTPLAIN";
    plain.States = 1;
    Manager->gd.push_back(plain);
    // A shown 300 x 200 form gives the children real windows to paint in.
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 300, 200);
    Form->Show();
  }
  static void TearDownTestSuite() {
    // The form is deleted before the manager it was painted with.
    delete Form;
    delete Manager;
    Manager = nullptr;
  }
  // Deletes the controls in reverse order of creation. A child added after its parent, such as a
  // child inside a panel, goes before that parent.
  void TearDown() override {
    for (auto it = Made.rbegin(); it != Made.rend(); ++it) delete *it;
  }
  // The control is ownerless and recorded in Made for deletion. Bounds are set before the parent,
  // and Handle() creates the window at once, so the test can send messages and redraw immediately.
  TLinkCtl* Add(TWinControl* parent, const String& section, int coc, bool cache, TRect b) {
    auto* c = new TLinkCtl(nullptr, section, coc, cache);
    Made.push_back(c);
    c->SetBoundsRect(b);
    c->SetParent(parent);
    c->Handle();
    return c;
  }
  // Dispatches every message waiting in this thread's queue without blocking.
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  static inline TsSkinManager* Manager = nullptr;
  static inline TForm* Form = nullptr;
  std::vector<TLinkCtl*> Made;
};

TEST_F(PaintWin, TheLinkResolvesItsSection) {
  // Every test below assumes the internal skin loaded and is active.
  ASSERT_TRUE(Manager->CommonSkinData.Active);
  TLinkCtl* c = Add(Form, "edit", 3, true, Rect(0, 0, 40, 20));
  // The section name comes back in upper case, and its index matches the manager's lookup of that
  // name.
  EXPECT_EQ(c->Link->SkinSection(), "EDIT");
  EXPECT_EQ(c->Link->SkinIndex(), Manager->GetSkinIndex("EDIT"));
  EXPECT_FALSE(c->Link->ManagerStored());
  // Setting the manager that is already in use still reports nothing stored.
  c->Link->SetSkinManager(Manager);  // the default one: stored as none
  EXPECT_FALSE(c->Link->ManagerStored());
  c->Link->SetSkinSection("");
  // An empty section resolves to "UNKNOWN" with index -1.
  EXPECT_EQ(c->Link->SkinSection(), "UNKNOWN");
  EXPECT_EQ(c->Link->SkinIndex(), -1);
  // Code 94 maps to "BUTTON" whatever name is given. Code 200 falls back to the name itself.
  EXPECT_EQ(DefaultSectionOf(94, "X"), "BUTTON");
  EXPECT_EQ(DefaultSectionOf(200, "TFoo"), "TFoo");
}

TEST_F(PaintWin, AStaleCacheIsRebuiltOnceNotOnEveryPaint) {
  TLinkCtl* c = Add(Form, "EDIT", 3, true, Rect(5, 5, 60, 25));
  // Three forced repaints give at least three paints but only the first rebuilds the cache.
  for (int i = 0; i < 3; ++i) RedrawWindow(c->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GE(c->Paints, 3);
  EXPECT_EQ(c->Rebuilds, 1);
  // SetBounds takes a width, so the width goes from 55 (Rect right 60 minus left 5) to 70. The new
  // size makes the link stale, and of the next two paints only one rebuilds.
  c->SetBounds(5, 5, 70, 25);  // size: stale again
  RedrawWindow(c->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RedrawWindow(c->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(c->Rebuilds, 2);
  EXPECT_EQ(c->Link->Cache()->Width(), 70);
  // A changed background also makes the cache stale again.
  SendSkinCommand(c, SKC_BGCHANGED);
  RedrawWindow(c->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(c->Rebuilds, 3);
}

TEST_F(PaintWin, ACacheTooLargeForABitmapStaysEmptyWithoutAnError) {
  // Built on the stack without a parent. The 20000-pixel width is what EnsureCacheBitmap leaves
  // empty.
  TLinkCtl big(nullptr, "EDIT", 3, true);
  big.SetBounds(0, 0, 20000, 30);
  EXPECT_NO_THROW(big.Link->EnsureCacheBitmap());
  EXPECT_TRUE(big.Link->Cache()->Empty());
  // Painting a section into the empty cache must not throw either.
  EXPECT_NO_THROW(PaintSection(big.Link.get(), TCacheInfo(), false, 0, Rect(0, 0, 20000, 30), Point(0, 0),
                               big.Link->Cache(), true));
}

TEST_F(PaintWin, DroppingTheCacheEmptiesItAndMarksItStale) {
  // Runs once with a cache bitmap and once without one. In both runs DropCache must turn a fresh
  // link stale.
  for (const bool withCache : {true, false}) {
    TsCommonData link(nullptr, withCache);
    if (withCache) link.Cache()->SetSize(4, 4);
    link.MarkFresh();
    link.DropCache();
    EXPECT_TRUE(link.IsStale()) << withCache;
    // Without a cache Cache() stays null. With one, the bitmap object remains but is emptied.
    ASSERT_EQ(link.Cache() != nullptr, withCache);
    EXPECT_TRUE(!withCache || link.Cache()->Empty());
  }
}

TEST_F(PaintWin, ParentBackgroundReachesAChildThroughATransparentPanel) {
  TLinkCtl* base = Add(Form, "TESTBASE", 51, true, Rect(0, 0, 120, 90));
  // The base is rebuilt first so its cache exists at 120 x 90. The coordinate pixels then
  // overwrite the gradient.
  base->Rebuild();
  const TPixelView cache = base->Link->CacheView();
  for (int y = 0; y < cache.Height; ++y)
    for (int x = 0; x < cache.Width; ++x) cache.At(x, y) = CoordPixel(x, y);
  // The panel sits at (10, 20) in the base and the child at (3, 4) in the panel. Child pixel (x,
  // y) must therefore be base pixel (x + 13, y + 24), so (0, 0) reads CoordPixel(13, 24).
  TLinkCtl* panel = Add(base, "TESTCLEAR", 51, false, Rect(10, 20, 80, 70));    // no cache: passes requests on
  TLinkCtl* child = Add(panel, "TESTCLEAR", 92, true, Rect(3, 4, 23, 14));
  child->Rebuild();
  const TPixelView got = child->Link->CacheView();
  ASSERT_EQ(got.Width, 20);
  for (auto [x, y] : {std::pair{0, 0}, {19, 0}, {0, 9}, {19, 9}, {7, 5}})
    EXPECT_EQ(got.At(x, y), CoordPixel(x + 13, y + 24)) << x << "," << y;
  // A panel with its own finished cache answers from it at the same offsets.
  TLinkCtl* panel2 = Add(base, "TESTCLEAR", 51, true, Rect(30, 40, 90, 80));
  // The panel's cache is built after the base holds the coordinates, so the panel's pixels carry
  // the base's coordinates shifted by (30, 40).
  panel2->Rebuild();
  TLinkCtl* child2 = Add(panel2, "TESTCLEAR", 92, true, Rect(2, 1, 12, 6));
  child2->Rebuild();
  // Child2 sits at (2, 1) in the panel, so its pixel (0, 0) is base (32, 41) and its pixel (9, 4)
  // is base (41, 45).
  EXPECT_EQ(child2->Link->CacheView().At(0, 0), CoordPixel(32, 41));
  EXPECT_EQ(child2->Link->CacheView().At(9, 4), CoordPixel(41, 45));
}

TEST_F(PaintWin, CacheCopyLeavesGraphicChildrenToTheirOwnPass) {
  TLinkCtl* base = Add(Form, "TESTBASE", 51, true, Rect(0, 0, 30, 20));
  base->Rebuild();
  const TPixelView cache = base->Link->CacheView();
  for (int y = 0; y < cache.Height; ++y)
    for (int x = 0; x < cache.Width; ++x) cache.At(x, y) = CoordPixel(x, y);
  auto* dot = new TDot(nullptr);
  // SetBounds takes a width and a height, so the dot covers base pixels x 4 to 9 and y 5 to 7.
  dot->SetBounds(4, 5, 6, 3);
  dot->SetParent(base);
  auto target = CreateCacheBitmap(40, 30);
  const TPixelView t = PixelView(*target);
  FillPixels(t.Bits, 40 * 30, 0xFF000000u);
  HDC dc = target->Canvas()->Handle();
  target->Canvas()->Lock();
  // The base is drawn at (2, 3) of the target, so target (x, y) shows base (x - 2, y - 3). The
  // dot's place lands at target x 6 to 11 and y 8 to 10.
  CopyCacheToDC(base, base->Link.get(), Rect(0, 0, 30, 20), Rect(2, 3, 32, 23), dc, false, 2, 3);
  const TPixelView a = PixelView(*target);
  EXPECT_EQ(a.At(2, 3) & 0xFFFFFF, CoordPixel(0, 0) & 0xFFFFFF);
  EXPECT_EQ(a.At(31, 22) & 0xFFFFFF, CoordPixel(29, 19) & 0xFFFFFF);
  EXPECT_EQ(a.At(6, 8) & 0xFFFFFF, 0u);  // the child's place is left out
  EXPECT_EQ(a.At(1, 3) & 0xFFFFFF, 0u);  // nothing outside dstRect
  // Painting the graphic children fills the dot's area with the parent's background and then runs
  // the dot's own Paint. Target (11, 10) therefore shows base (9, 7), while (6, 8) and (7, 9) turn
  // red.
  PaintGraphicChildren(dc, base, false, 0, Point(2, 3));
  target->Canvas()->Unlock();
  const TPixelView b = PixelView(*target);
  EXPECT_EQ(b.At(6, 8) & 0xFFFFFF, 0xFF0000u);                      // the child's own pixels
  EXPECT_EQ(b.At(7, 9) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(b.At(11, 10) & 0xFFFFFF, CoordPixel(9, 7) & 0xFFFFFF);  // the parent's background under the rest
  delete dot;
}

TEST_F(PaintWin, RequestsAnswerByTransparencyAndReadiness) {
  TLinkCtl* base = Add(Form, "TESTBASE", 51, true, Rect(0, 0, 50, 50));
  // One request object is reused, so each call overwrites Kind.
  TBGRequest req;
  base->Link->DropCache();
  // An opaque section whose cache was dropped answers bgNotReady rather than a picture.
  RequestControlBG(req, base, false);
  EXPECT_EQ(req.Kind, bgNotReady);  // opaque own layer, cache not built yet
  base->Rebuild();
  RequestControlBG(req, base, false);
  EXPECT_EQ(req.Kind, bgBitmap);
  // Once the cache is built the answer points straight at the link's cache bitmap.
  EXPECT_EQ(req.Bmp, base->Link->Cache());
  // Drawn at once: the cache at Offset lands at R of the target.
  const TPixelView cache = base->Link->CacheView();
  for (int y = 0; y < cache.Height; ++y)
    for (int x = 0; x < cache.Width; ++x) cache.At(x, y) = CoordPixel(x, y);
  auto target = CreateCacheBitmap(8, 8);
  req = TBGRequest();
  // Drawing at once copies cache (Offset + p - R.TopLeft) to target p within R. Target (1, 1) gets
  // cache (3, 4), target (5, 5) gets cache (7, 8), and target (0, 0) outside R stays zero.
  req.Offset = Point(3, 4);
  req.R = Rect(1, 1, 6, 6);
  req.TargetDC = target->Canvas()->Handle();
  target->Canvas()->Lock();
  RequestControlBG(req, base, true);
  target->Canvas()->Unlock();
  EXPECT_EQ(req.Kind, bgBitmap);
  EXPECT_EQ(PixelView(*target).At(1, 1) & 0xFFFFFF, CoordPixel(3, 4) & 0xFFFFFF);
  EXPECT_EQ(PixelView(*target).At(5, 5) & 0xFFFFFF, CoordPixel(7, 8) & 0xFFFFFF);
  EXPECT_EQ(PixelView(*target).At(0, 0), 0u);
  // Half transparent without a cache: colour "none".
  Manager->gd[size_t(Manager->GetSkinIndex("TESTCLEAR"))].Props[0].Transparency = 50;
  TLinkCtl* half = Add(Form, "TESTCLEAR", 51, false, Rect(0, 0, 10, 10));
  RequestControlBG(req, half, false);
  Manager->gd[size_t(Manager->GetSkinIndex("TESTCLEAR"))].Props[0].Transparency = 100;
  // A half-transparent control without a cache answers with a colour, and the colour is clFuchsia.
  EXPECT_EQ(req.Kind, bgColor);
  EXPECT_EQ(req.Color, clFuchsia);
}

TEST_F(PaintWin, HoverMarksOnlyEditKindsStale) {
  struct Case {
    int Coc;
    bool Stale, Above;
  };
  // Each case is the class code, whether entering and leaving mark the cache stale, and whether
  // MouseAbove follows the mouse. With 3 both happen, with 51 neither, and with 92 only MouseAbove
  // changes.
  for (const Case& k : {Case{3, true, true}, Case{51, false, false}, Case{92, false, true}}) {
    TLinkCtl* c = Add(Form, "EDIT", k.Coc, true, Rect(0, 0, 40, 20));
    // The check relies on the EDIT section having a second, hot state.
    ASSERT_GE(Manager->gd[size_t(c->Link->SkinIndex())].States, 2);
    c->Link->MarkFresh();
    c->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(c->Link->IsStale(), k.Stale) << k.Coc;
    EXPECT_EQ(c->Link->MouseAbove(), k.Above) << k.Coc;
    c->Link->MarkFresh();
    c->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(c->Link->IsStale(), k.Stale) << k.Coc;
    EXPECT_FALSE(c->Link->MouseAbove());
    c->Link->MarkFresh();
    // Painting alone must never mark the cache stale.
    c->Perform(WM_PAINT);  // painting alone never marks it stale
    EXPECT_FALSE(c->Link->IsStale());
  }
}

TEST_F(PaintWin, AControlOverridesOnlyTheReactionsItAnswersDifferently) {
  struct Case {
    bool Own;
    bool AboveAfterDisabling;
  };
  // Without its own reactions the control loses the hover when disabled. With TOwnReactions it
  // keeps it.
  for (const Case& k : {Case{false, false}, Case{true, true}}) {
    TLinkCtl* c = Add(Form, "EDIT", 92, true, Rect(0, 0, 40, 20));
    std::vector<String> log;
    if (k.Own) c->Link->SetCommands(std::make_unique<TOwnReactions>(c->Link.get(), log));
    c->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(c->Link->MouseAbove()) << k.Own;
    c->SetEnabled(false);
    EXPECT_EQ(c->Link->MouseAbove(), k.AboveAfterDisabling) << k.Own;
    c->SetEnabled(true);
    // The font change clears the hover either way, and only TOwnReactions writes to the log.
    c->Perform(WM_FONTCHANGE);
    EXPECT_FALSE(c->Link->MouseAbove()) << k.Own;
    EXPECT_EQ(log.size(), k.Own ? 1u : 0u);
  }
}

// Made with the link, the reactions keep one place in the control's chain
// (under links attached later, over the control's WndProc) and leave it
// with the link.
TEST_F(PaintWin, TheReactionsSitOnceBeforeTheControlAndGoWithTheLink) {
  // The expected order shows the procedure attached later runs first, then the reactions, then the
  // control's WndProc.
  TLinkCtl* c = Add(Form, "EDIT", 3, true, Rect(0, 0, 40, 20));
  std::vector<String> log;
  c->Log = &log;
  c->Link->SetCommands(std::make_unique<TOwnReactions>(c->Link.get(), log));
  int later = 0;
  // The lambda captures later by reference, so it sees the id once AttachWindowProc has returned.
  later = c->AttachWindowProc([&](TMessage& m) {
    if (m.Msg == WM_FONTCHANGE) log.push_back("later link");
    c->CallPreviousWindowProc(later, m);
  });
  c->Perform(WM_FONTCHANGE);
  EXPECT_EQ(log, (std::vector<String>{"later link", "reactions", "control"}));
  // WM_UPDATEUISTATE returns 1 while the link's reactions are in the chain and 0 once the link is
  // gone.
  EXPECT_EQ(c->Perform(WM_UPDATEUISTATE), 1);
  log.clear();
  // Resetting the link takes its reactions out of the chain, while the later procedure stays in
  // place.
  c->Link.reset();
  c->Perform(WM_FONTCHANGE);
  EXPECT_EQ(log, (std::vector<String>{"later link", "control"}));
  EXPECT_EQ(c->Perform(WM_UPDATEUISTATE), 0);
  // True shows the later procedure was still attached after the link left.
  EXPECT_TRUE(c->DetachWindowProc(later));
}

TEST_F(PaintWin, SkinCommandsNamingAnotherManagerChangeNothing) {
  TLinkCtl* c = Add(Form, "EDIT", 3, true, Rect(0, 0, 40, 20));
  // Each of these three codes carries an LPARAM that is not this manager. None of them may mark
  // the cache stale or change the section index.
  for (int code : {SKC_SKINLOADED, SKC_REFRESH, SKC_SKINREMOVED}) {
    c->Link->MarkFresh();
    SendSkinCommand(c, code, 0, LPARAM(0x1234));
    EXPECT_FALSE(c->Link->IsStale()) << code;
    EXPECT_EQ(c->Link->SkinIndex(), Manager->GetSkinIndex("EDIT")) << code;
  }
  c->Link->MarkFresh();
  // The same command naming the suite's manager does mark it stale.
  SendSkinCommand(c, SKC_SKINLOADED, 0, LPARAM(Manager));
  EXPECT_TRUE(c->Link->IsStale());
}

TEST_F(PaintWin, PointerCommandsFromRawSendersAreIgnored) {
  TLinkCtl* c = Add(Form, "EDIT", 3, true, Rect(0, 0, 40, 20));
  c->Rebuild();
  const HWND h = c->Handle();
  // 777 is a marker value: if it is unchanged, nothing was written through the pointer.
  int32_t index = 777;
  // A plain SendMessageW reaches the window directly. Pointer-carrying commands sent this way
  // return 0 and write nothing.
  EXPECT_EQ(SendMessageW(h, SM_SKINCMD, MAKEWPARAM(0, SKC_GETSKININDEX), LPARAM(&index)), 0);
  EXPECT_EQ(index, 777);
  TBGRequest req;
  SendMessageW(h, SM_SKINCMD, MAKEWPARAM(0, SKC_GETBACKGROUND), LPARAM(&req));
  EXPECT_EQ(req.Kind, bgNone);
  EXPECT_EQ(req.Bmp, nullptr);
  EXPECT_EQ(SendMessageW(h, SM_SKINCMD, MAKEWPARAM(0, SKC_GETSKINLINK), 0), 0);
  // Our own sender is trusted.
  SendSkinCommand(c, SKC_GETSKININDEX, 0, LPARAM(&index));
  EXPECT_EQ(index, c->Link->SkinIndex());
  EXPECT_EQ(SkinLinkOf(c), c->Link.get());
}

TEST_F(PaintWin, TheApplicationIsAnsweredToOurOwnSendersOnly) {
  TLinkCtl* c = Add(Form, "EDIT", 3, true, Rect(0, 0, 40, 20));
  // The application pointer is returned through SendSkinCommand, while a raw message returns 0.
  EXPECT_EQ(SendSkinCommand(c, SKC_GETAPPLICATION), LRESULT(Application));
  EXPECT_EQ(SendMessageW(c->Handle(), SM_SKINCMD, MAKEWPARAM(0, SKC_GETAPPLICATION), 0), 0);
}

TEST_F(PaintWin, PaintSectionToDCPaintsTheSectionAtR) {
  const int edit = Manager->GetSkinIndex("EDIT");
  ASSERT_GE(edit, 0);
  TCacheInfo ci;
  ci.FillColor = 0x336699;
  // The reference picture is the section painted into a 60 x 24 bitmap with the same fill colour
  // and state.
  TBitmap32 want = CreateBmp32(60, 24);
  PaintSectionByIndex(edit, "EDIT", ci, 1, Rect(0, 0, 60, 24), Point(0, 0), TPixelView(want), Manager);
  auto target = CreateCacheBitmap(80, 40);
  const TPixelView view = PixelView(*target);
  FillPixels(view.Bits, 80 * 40, 0xFF123456);
  target->Canvas()->Lock();
  // The target rectangle is also 60 x 24, at (7, 9). The next two calls, with a zero-width
  // rectangle and with index -1, must leave the target untouched.
  PaintSectionToDC(edit, "EDIT", ci, Manager, target->Canvas()->Handle(), Point(0, 0), Rect(7, 9, 67, 33), 1, false);
  PaintSectionToDC(edit, "EDIT", ci, Manager, target->Canvas()->Handle(), Point(0, 0), Rect(0, 0, 0, 5), 1, false);
  PaintSectionToDC(-1, "EDIT", ci, Manager, target->Canvas()->Handle(), Point(0, 0), Rect(0, 0, 5, 5), 1, false);
  target->Canvas()->Unlock();
  const TPixelView got = PixelView(*target);
  int differ = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) {
      const bool inside = x >= 7 && x < 67 && y >= 9 && y < 33;
      const uint32_t expect = inside ? want.ScanLine(y - 9)[x - 7] : 0xFF123456u;
      // Only the colour channels are compared. Everything outside (7, 9, 67, 33) must keep
      // 0xFF123456.
      differ += (got.At(x, y) & 0xFFFFFF) != (expect & 0xFFFFFF);
    }
  EXPECT_EQ(differ, 0);
  EXPECT_NE(want.ScanLine(0)[30] & 0xFFFFFF, want.ScanLine(12)[30] & 0xFFFFFF);  // the border is there
}

TEST_F(PaintWin, FillDCBorderFillsTheFourBands) {
  auto bmp = CreateCacheBitmap(10, 8);
  const TPixelView v = PixelView(*bmp);
  FillPixels(v.Bits, 80, 0);
  bmp->Canvas()->Lock();
  // Within (1, 1, 9, 7) the bands end up as the top row 1, the left column 1, the bottom rows 5
  // and 6, and the right columns 6 to 8.
  FillDCBorder(bmp->Canvas()->Handle(), Rect(1, 1, 9, 7), 1, 0x0000FF, 2, 3, 1);
  bmp->Canvas()->Unlock();
  const TPixelView got = PixelView(*bmp);
  int red = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inR = x >= 1 && x < 9 && y >= 1 && y < 7;
      const bool band = inR && (y < 2 || x < 2 || y >= 5 || x >= 6);
      EXPECT_EQ((got.At(x, y) & 0xFFFFFF) == 0xFF0000, band) << x << "," << y;
      red += band;
    }
  // The rectangle holds 8 x 6 = 48 pixels. The inside, x 2 to 5 and y 2 to 4, holds 12 of them,
  // which leaves 36 in the bands.
  EXPECT_EQ(red, 36);
}

TEST_F(PaintWin, TriangleGradientsUseThePlatformFill) {
  TBitmap32 bmp = CreateBmp32(41, 21);
  const TsGradArray pieces = {{0x0000FF, 0, 0, 2, 0}, {0xFF0000, 0, 0, 2, 0}};
  ASSERT_TRUE(PaintGradient(TPixelView(bmp), Rect(0, 0, 41, 21), pieces));
  // A colour of 0x0000FF reads back as 0xFFFF0000 in the pixels, and 0xFF0000 as 0xFF0000FF.
  EXPECT_EQ(bmp.ScanLine(0)[0], 0xFFFF0000u);    // vertex 0: red
  EXPECT_EQ(bmp.ScanLine(10)[20], 0xFF0000FFu);  // centre: blue, as is every later vertex
  // The bottom-right corner carries no red.
  EXPECT_EQ(bmp.ScanLine(20)[40] & 0xFF0000, 0u);
}

TEST_F(PaintWin, WriteText32ColoursOnlyWhatTheTextCovers) {
  auto bmp = CreateCacheBitmap(40, 20);
  const TPixelView v = PixelView(*bmp);
  // The background is white with alpha 0, so any pixel the text touches differs from it.
  FillPixels(v.Bits, 800, 0x00FFFFFF);
  TFont font;
  font.SetColor(0x0000FF);
  WriteText32(bmp.get(), "Wy", true, nullptr, false, -1, DT_LEFT | DT_TOP | DT_SINGLELINE, Rect(2, 2, 38, 18), &font);
  const TPixelView got = PixelView(*bmp);
  int covered = 0, pure = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint32_t p = got.At(x, y);
      if (p == 0x00FFFFFFu) continue;
      ++covered;
      // Every touched pixel comes out opaque and inside the text rectangle. Some are exactly the
      // font colour.
      EXPECT_EQ(p >> 24, 0xFFu);
      EXPECT_TRUE(x >= 2 && x < 38 && y >= 2 && y < 18);
      pure += p == 0xFFFF0000u;
    }
  EXPECT_GT(covered, 10);
  EXPECT_GT(pure, 0);
}

TEST_F(PaintWin, TextComesOutTheSameWhateverWasDrawnBefore) {
  TFont font;
  // Writes other text into a separate bitmap first, then returns the pixels of "W.W" written into
  // a fresh 40 x 20 bitmap.
  auto after = [&](const char* before) {
    auto big = CreateCacheBitmap(160, 40);
    FillPixels(PixelView(*big).Bits, 160 * 40, 0x00FFFFFF);
    WriteText32(big.get(), before, true, nullptr, false, -1, DT_LEFT | DT_TOP | DT_SINGLELINE, Rect(0, 0, 160, 40), &font);
    auto bmp = CreateCacheBitmap(40, 20);
    FillPixels(PixelView(*bmp).Bits, 800, 0x00FFFFFF);
    // Wider than its rectangle and unclipped.
    WriteText32(bmp.get(), "W.W", true, nullptr, false, -1, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP,
                Rect(2, 2, 12, 18), &font);
    const TPixelView v = PixelView(*bmp);
    return std::vector<uint32_t>(v.Bits, v.Bits + 800);
  };
  const std::vector<uint32_t> first = after("WWWWWWWWWWWW");
  // Two very different earlier strings must leave identical results.
  EXPECT_EQ(after("iiiiiiiiiiiiiiiiii"), first);
  int outside = 0, ink = 0;
  for (int i = 0; i < 800; ++i) {
    const int x = i % 40, y = i / 40;
    const bool in = x >= 2 && x < 12 && y >= 2 && y < 18;
    (in ? ink : outside) += first[size_t(i)] != 0x00FFFFFFu;
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(ink, 0);
  EXPECT_LT(ink, 120);  // of 160: letters, not a filled box
}

TEST_F(PaintWin, TextGlowColoursAroundTheTextOnly) {
  auto bmp = CreateCacheBitmap(60, 40);
  const TPixelView v = PixelView(*bmp);
  FillPixels(v.Bits, 60 * 40, 0x00000000);
  TCoverage8 mask;
  const TRect r = Rect(20, 14, 40, 26);
  // The rectangle is 20 wide. With size 3 the mask is 20 + 2 x 7 = 34 wide.
  TextGlow(bmp.get(), "W", r, mask, 0x00FF00, 3, gsAll, DT_LEFT | DT_TOP | DT_SINGLELINE, nullptr);
  EXPECT_EQ(mask.Width(), r.Width() + 2 * 7);
  const TPixelView got = PixelView(*bmp);
  int glowing = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      const uint32_t p = got.At(x, y);
      if (p == 0) continue;
      ++glowing;
      // Only the green channel and the alpha byte may rise, since the glow colour is 0x00FF00.
      EXPECT_EQ(p & 0xFF00FF, 0u);  // only the glow colour's channel rises
      // Glowing pixels must lie in the rectangle shifted by 1 and grown by 7, which is x 14 to 47
      // and y 8 to 33.
      EXPECT_TRUE(x >= r.Left + 1 - 7 && x < r.Right + 1 + 7 && y >= r.Top + 1 - 7 && y < r.Bottom + 1 + 7);
    }
  EXPECT_GT(glowing, 20);
}

TEST_F(PaintWin, FontSectionComesFromTheNearestQualifyingParent) {
  const int panel = Manager->GetSkinIndex("PANEL");
  ASSERT_GE(panel, 0);
  // The search starts at inner, passes the transparent "TESTCLEAR" control, and reaches the PANEL
  // control.
  TLinkCtl* outer = Add(Form, "PANEL", 51, true, Rect(0, 0, 100, 80));
  TLinkCtl* clear = Add(outer, "TESTCLEAR", 51, false, Rect(5, 5, 60, 60));
  TLinkCtl* inner = Add(clear, "EDIT", 3, true, Rect(1, 1, 20, 10));
  TsGeneralData& gd = Manager->gd[size_t(panel)];
  const bool saved = gd.GiveOwnFont;
  gd.GiveOwnFont = true;
  // With GiveOwnFont set, PANEL is found. Without it the search finds nothing and returns the -7
  // it was given.
  EXPECT_EQ(FindFontSection(inner, -7, Manager, 0), panel);
  gd.GiveOwnFont = false;
  EXPECT_EQ(FindFontSection(inner, -7, Manager, 0), -7);
  // The flag is restored because the manager's sections are shared by the whole suite.
  gd.GiveOwnFont = saved;
}

// The link of a form's provider talks to the form: update brackets and
// redraws reach its window, the form's parent is asked whether to wait.
TEST_F(PaintWin, AProviderLinkWorksThroughItsForm) {
  TCountingForm form(Application);
  form.SetBounds(20, 20, 120, 90);
  ShowWindow(form.Handle(), SW_SHOWNOACTIVATE);
  TFormLinkOwner provider(&form, "TESTPLAIN");
  TsCommonData* link = provider.Link.get();
  // Nested brackets: the form's record shows both BeginUpdate calls but only one of the two
  // EndUpdate calls.
  link->BeginUpdate();
  link->BeginUpdate();
  link->EndUpdate(false);
  link->EndUpdate(false);
  EXPECT_EQ(form.Order(), (std::vector<int>{SKC_BEGINUPDATE, SKC_BEGINUPDATE, SKC_ENDUPDATE}));
  Pump();
  // Pumping and then validating clears any pending update region, so the GetUpdateRect check only
  // sees what Invalidate adds.
  ValidateRect(form.Handle(), nullptr);
  link->MarkFresh();
  // Invalidate both marks the link stale and leaves an update region on the form's window.
  link->Invalidate(false);
  EXPECT_TRUE(link->IsStale());
  EXPECT_TRUE(GetUpdateRect(form.Handle(), nullptr, FALSE));
  Pump();

  TLinkCtl* host = Add(Form, "TESTBASE", 51, true, Rect(0, 0, 100, 80));
  TForm embedded(nullptr);
  TFormLinkOwner inner(&embedded, "TESTPLAIN");
  // A form without a parent has nothing to wait for.
  EXPECT_FALSE(inner.Link->CheckUpdating(true));  // no parent: nothing to wait for
  embedded.SetParent(host);
  // Once the embedded form sits in a host whose cache is stale, its link reports that it must
  // wait. The wait ends after the host rebuilds.
  host->Link->MarkStale(TStaleReason::Content);  // the host's picture is stale
  EXPECT_TRUE(inner.Link->CheckUpdating(true));
  host->Rebuild();
  EXPECT_FALSE(inner.Link->CheckUpdating(true));
  // The embedded form is detached from the host, which Made keeps alive until TearDown.
  embedded.SetParent(nullptr);
}

// A transparent child learns from the form's provider whether the form is a
// plain colour; a sizeable form never counts as fast.
TEST_F(PaintWin, TransparentChildrenTakeTheFastStateOfTheFormsProvider) {
  struct Case {
    TFormBorderStyle Style;
    const char* Section;
    uint16_t FormState;
    bool ChildFast;
  };
  // A tool window with the plain section is fast, and so is its transparent child. A sizeable form
  // is never fast, and neither is a gradient section.
  for (const Case& k : {Case{TFormBorderStyle::bsToolWindow, "TESTPLAIN", cssFast, true},
                        Case{TFormBorderStyle::bsSizeable, "TESTPLAIN", 0, false},
                        Case{TFormBorderStyle::bsToolWindow, "TESTBASE", 0, false}}) {
    TForm form(Application);
    form.SetBorderStyle(k.Style);
    form.SetBounds(0, 0, 100, 80);
    form.Handle();
    TFormLinkOwner provider(&form, k.Section);
    EXPECT_EQ(provider.Link->CtrlSkinState(), k.FormState) << k.Section;
    TLinkCtl* child = Add(&form, "TESTCLEAR", 51, false, Rect(5, 5, 40, 30));
    child->Link->UpdateCtrlSkinState(false);
    EXPECT_EQ(child->Link->CtrlSkinState(), k.ChildFast ? cssFast : 0) << k.Section;
    // The child is taken out of Made and deleted here because its form is local to this iteration.
    Made.pop_back();
    delete child;
  }
}

// In the fast state only the border band comes from the cache: it lands on
// the target DC as wide as the owner asks (or as the border is), over the
// parent's colour, and the client rectangle is what is left.
TEST_F(PaintWin, FastBorderPaintsTheBandOntoTheTarget) {
  TLinkCtl* edit = Add(Form, "EDIT", 3, true, Rect(4, 4, 64, 30));
  TsSkinManager* sm = edit->Link->SkinManager();
  // The EDIT section must have a border image, because its mask widths give the expected band when
  // no width is asked for.
  ASSERT_TRUE(sm->IsValidImgIndex(edit->Link->BorderIndex()));
  const TsMaskData& mask = sm->ma[size_t(edit->Link->BorderIndex())];
  const TRect r = Rect(0, 0, 60, 26);
  for (int borderWidth : {0, 4}) {
    auto target = CreateCacheBitmap(60, 26);
    FillPixels(PixelView(*target).Bits, 60 * 26, 0x00123456);
    TRect client;
    target->Canvas()->Lock();
    PaintBorderFast(target->Canvas()->Handle(), r, borderWidth, edit->Link.get(), 0, client);
    target->Canvas()->Unlock();
    // A width of 0 takes the mask's four widths, while 4 gives client (4, 4, 56, 22).
    const int l = borderWidth ? borderWidth : mask.WL, t = borderWidth ? borderWidth : mask.WT;
    const int rt = borderWidth ? borderWidth : mask.WR, b = borderWidth ? borderWidth : mask.WB;
    EXPECT_EQ(client, Rect(l, t, 60 - rt, 26 - b)) << borderWidth;
    const TPixelView got = PixelView(*target), cache = edit->Link->CacheView();
    int wrong = 0;
    for (int y = 0; y < 26; ++y)
      for (int x = 0; x < 60; ++x) {
        const bool band = !client.Contains(Point(x, y));
        // Band pixels must match the link's cache at the same coordinates. Client pixels must keep
        // the fill exactly, alpha included.
        wrong += band ? (got.At(x, y) & 0xFFFFFF) != (cache.At(x, y) & 0xFFFFFF) : got.At(x, y) != 0x00123456u;
      }
    EXPECT_EQ(wrong, 0) << borderWidth;
  }
  TRect client;
  // With no DC and no link, the client comes back as the whole rectangle.
  PaintBorderFast(nullptr, r, 3, nullptr, 0, client);
  EXPECT_EQ(client, r);
}

}  // namespace
