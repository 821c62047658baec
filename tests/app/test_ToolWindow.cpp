// The tool window in-process: settings, session end, key release, the pick
// flow through the real system chooser, auto-close and the write error on close.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/MFcode.h"
#include "colordialog/acScreenPicker.h"
#include "colordialog/sColorField.h"
#include "colordialog/sContrast.h"
#include "framework/WinUtils.h"
#include "tests/color/ChooserDriver.h"

namespace {

namespace fs = std::filesystem;

// Packs the channels into a TColor with red in the low byte, green in bits 8–15 and blue in bits
// 16–23; for example Rgb(0, 255, 128) is 0 | 0xFF00 | 0x800000 = 0x80FF00.
constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// WM_QUIT messages seen by Pump: closing the main form ends the program by
// posting one (the application's own Terminated flag never resets).
int QuitMessages = 0;

// Drains the thread's queue in five rounds with a short sleep between them, so that messages
// posted while earlier ones are dispatched, and timers that come due, are handled before the test
// checks anything.
void Pump() {
  MSG msg;
  for (int i = 0; i < 5; ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // WM_QUIT is counted and skipped rather than ending the loop, so a case can assert how many
      // quits a close posted and still go on pumping.
      if (msg.message == WM_QUIT) {
        ++QuitMessages;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // The sleeps make each Pump take at least about 50 ms, which gives posted input and timers
    // time to arrive.
    Sleep(10);
  }
}

// Sends the message through the framework's loop, as the program's own loop would.
void PumpApplication() {
  // The framework's own handling runs first, which is the path key releases take to the form's
  // handler; Pump then catches whatever that posted.
  Application->ProcessMessages();
  Pump();
}

void SetClipboardText(const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The size includes the terminating null: "before" takes 7 wchar_t, which is 14 bytes.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  memcpy(GlobalLock(mem), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(mem);
  // Once SetClipboardData succeeds the system owns the memory, so it is not freed here.
  SetClipboardData(CF_UNICODETEXT, mem);
  CloseClipboard();
}

std::wstring ClipboardText() {
  // Distinct marker strings show whether the clipboard held no Unicode text or could not be
  // opened, so a failing assertion tells the two apart.
  std::wstring result = L"<no text>";
  if (!OpenClipboard(nullptr)) return L"<cannot open>";
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    result = static_cast<const wchar_t*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return result;
}

// Reads a key's value straight from the file, not through the program.
String ProfileValue(const String& file, const char* section, const char* key) {
  wchar_t buf[256] = {};
  // "<absent>" comes back when the section or key is missing, and tests compare against it to
  // prove that a key was never written.
  GetPrivateProfileStringW(ToWide(section).c_str(), ToWide(key).c_str(), L"<absent>", buf, 256,
                           ToWide(file).c_str());
  return FromWide(buf);
}

// Non-blank lines of a text file without their line ends.
std::vector<String> FileLines(const String& file) {
  // Binary mode keeps the '\r' so it can be stripped here, which gives the same lines for CRLF and
  // LF files.
  std::ifstream in(file, std::ios::binary);
  std::vector<String> lines;
  String line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are dropped, so an exact line-list comparison does not depend on the blank lines
    // a writer puts between sections.
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

void WriteFile(const String& file, const String& text) {
  // Binary mode writes the "\r\n" in the text as it stands, without a second '\r' being added on
  // Windows.
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// Presses and releases keys as hardware input. The right Shift needs the
// extended flag for Wine to tell it from the left one; Windows takes it too.
void KeyDown(BYTE vk) {
  // keybd_event injects the key as hardware input with its scan code, so GetAsyncKeyState and the
  // focused window both see it as a real press.
  keybd_event(vk, BYTE(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)), vk == VK_RSHIFT ? KEYEVENTF_EXTENDEDKEY : 0, 0);
}
void KeyUp(BYTE vk) {
  keybd_event(vk, BYTE(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)),
              KEYEVENTF_KEYUP | (vk == VK_RSHIFT ? KEYEVENTF_EXTENDEDKEY : 0), 0);
}
// The high bit of GetAsyncKeyState is set while the key is physically down.
bool AsyncDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

// A script that sets the fields to r, g, b and confirms.
TChooserScript Confirming(int r, int g, int b) {
  // Action is left at its default, which this helper relies on to confirm the dialog after the
  // fields are filled in.
  TChooserScript script;
  script.SetRgb = true;
  script.R = r, script.G = g, script.B = b;
  return script;
}

class ToolWindow : public ::testing::Test {
protected:
  // Each case gets its own temporary folder and resets the process-wide settings globals, because
  // earlier cases change AutoClose, CopyFormat, PickHotKey and the quit count.
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // The counter is shared by every case in the process; for example, the second case in process
    // 1234 uses the folder "qn-app-1234-2\".
    static int counter = 0;
    FDir = FromWide(tmp) + "qn-app-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) + "\\";
    fs::create_directories(fs::path(ToWide(FDir)));
    // The file itself is not created, so any case that writes nothing first sees a first run with
    // all defaults.
    SettingsFileName = FDir + "settings.ini";
    AutoClose = false;
    CopyFormat = TCssFormat::Hex;
    PickHotKey = DefaultPickHotKey;
    QuitMessages = 0;
  }

  void TearDown() override {
    // Releases both Shift keys in case a failing case left one down; otherwise later keyboard
    // cases would see Shift held.
    KeyUp(VK_LSHIFT);
    KeyUp(VK_RSHIFT);
    delete FForm;
    FForm = nullptr;
    MForm = nullptr;
    // UnwritableSettings installs a handler that captures its fixture, so it is cleared before
    // that fixture is destroyed.
    Application->OnException = nullptr;
    // A case that closed the main form ended the application: the next one
    // starts with a fresh one, as a new run of the program would.
    if (Application->Terminated()) {
      delete Application;
      Application = new TApplication(nullptr);
      Application->Initialize();
    }
    MSG msg;
    // Drops any WM_QUIT still queued, so the next case starts with an empty quit count and a loop
    // that keeps running.
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    SettingsFileName.clear();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(fs::path(ToWide(FDir)), ec);
  }

  // Creates the tool window as the program does (OnCreate loads the settings)
  // and counts the close queries.
  TMForm* CreateForm() {
    // The form is made the main form before AfterConstruction runs OnCreate, so closing it ends
    // the application as in the real program; MForm is pointed at it as well.
    FForm = new TMForm(Application);
    Application->SetMainForm(FForm);
    MForm = FForm;
    FForm->AfterConstruction();
    // The form's own close-query handler is captured and still called, so its saving logic runs
    // while FCloseQueries counts each query.
    auto original = FForm->OnCloseQuery;
    FForm->OnCloseQuery = [this, original](TObject* sender, bool& canClose) {
      ++FCloseQueries;
      original(sender, canClose);
    };
    return FForm;
  }

  // Shows the window; its OnShow opens the chooser, which the script answers.
  void ShowForm(TChooserScript& script) {
    {
      // The driver exists only while Show runs, since OnShow opens the chooser inside it; the Pump
      // after the block runs without a driver.
      TChooserDriver driver(script);
      FForm->Show();
    }
    Pump();
  }

  void ShowCancelled() {
    TChooserScript script;
    script.Action = TChooserScript::Cancel;
    ShowForm(script);
    // A fatal assertion in this helper returns only from the helper, so the calling case goes on
    // with its later checks.
    ASSERT_EQ(script.Runs, 1);
  }

  // A click on the swatch, delivered as mouse messages to the form.
  void ClickSwatch(TChooserScript& script) {
    HWND wnd = FForm->Handle();
    // These are form client coordinates 20 right and 30 down from the image's top-left corner, so
    // the click lands on the swatch.
    LPARAM at = MAKELPARAM(FForm->I->Left() + 20, FForm->I->Top() + 30);
    // The driver stays alive through Pump, because the chooser opens only when the posted mouse
    // messages are dispatched.
    TChooserDriver driver(script);
    PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(wnd, WM_LBUTTONUP, 0, at);
    Pump();
  }

  // A cancelled click on the swatch: the dialog opened once, seeded with r, g, b.
  void ExpectClickSeeds(int r, int g, int b) {
    TChooserScript script;
    script.Action = TChooserScript::Cancel;
    ClickSwatch(script);
    ASSERT_EQ(script.Runs, 1);
    EXPECT_EQ(script.ShownR, r);
    EXPECT_EQ(script.ShownG, g);
    EXPECT_EQ(script.ShownB, b);
  }

  TColor SwatchPixel(int x, int y) {
    // Each scan-line pixel is read as a 32-bit value with blue in the low byte and red in bits
    // 16–23; 0x00123456 becomes R 0x12, G 0x34, B 0x56.
    uint32_t p = FForm->I->Picture()->Bitmap()->ScanLine(y)[x];
    return RGBColor(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
  }

  // Every pixel of the swatch bitmap has the colour.
  void ExpectSwatch(TColor color) {
    TBitmap* bmp = FForm->I->Picture()->Bitmap();
    // The swatch bitmap is 129×81, so (128, 80) is its last pixel; the five samples are the four
    // corners and the centre (64, 40).
    ASSERT_EQ(bmp->Width(), 129);
    ASSERT_EQ(bmp->Height(), 81);
    EXPECT_EQ(SwatchPixel(0, 0), color);
    EXPECT_EQ(SwatchPixel(64, 40), color);
    EXPECT_EQ(SwatchPixel(128, 80), color);
    EXPECT_EQ(SwatchPixel(128, 0), color);
    EXPECT_EQ(SwatchPixel(0, 80), color);
  }

  void TypeCode(const String& text) {
    FForm->E->SetText(text);
    // A posted key-up for End, with lParam 0xC0000001 (repeat count 1, previous-state and
    // transition bits set as on a real release), runs the form's key-release handler on whatever
    // text was just set.
    PostMessageW(FForm->E->Handle(), WM_KEYUP, VK_END, 0xC0000001);
    PumpApplication();
  }

  // The text of a menu item by its place.
  static String MenuText(HMENU m, int pos) {
    wchar_t buf[128] = {};
    // The position is a zero-based index; a separator gives empty text.
    GetMenuStringW(m, UINT(pos), buf, 128, MF_BYPOSITION);
    return FromWide(buf);
  }

  String FDir;
  TMForm* FForm = nullptr;
  // Counts calls of the form's close query through the wrapper installed in CreateForm.
  int FCloseQueries = 0;
};

// ------------------------------------------------------------ settings file

TEST_F(ToolWindow, FirstRunPlacesTheWindowAtTheRightEdgeAboveTheTaskBar) {
  CreateForm();
  // With no settings file, the window's right edge sits on the screen's right edge and its bottom
  // on the bottom of the work area.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(FForm->Left(), GetSystemMetrics(SM_CXSCREEN) - FForm->Width());
  // work.bottom - work.top is the height of the work area, which matches its bottom edge only when
  // the work area starts at the top of the screen.
  EXPECT_EQ(FForm->Top(), work.bottom - work.top - FForm->Height());
  EXPECT_FALSE(AutoClose);
  ShowCancelled();
  RECT r{};
  // The real window rectangle after showing must agree with the form's Left, Top, Width and
  // Height.
  GetWindowRect(FForm->Handle(), &r);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom, work.bottom - work.top);
  EXPECT_EQ(r.right - r.left, FForm->Width());
  EXPECT_EQ(r.bottom - r.top, FForm->Height());
}

TEST_F(ToolWindow, OuterSizeIsTheClientAreaPlusTheToolWindowFrame) {
  CreateForm();
  ShowCancelled();
  RECT client{};
  GetClientRect(FForm->Handle(), &client);
  // The client area has a fixed size of 124×103; the outer size adds the frame of a tool window.
  EXPECT_EQ(client.right, 124);
  EXPECT_EQ(client.bottom, 103);
  EXPECT_NE(GetWindowLongPtrW(FForm->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  EXPECT_NE(GetWindowLongPtrW(FForm->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(ToolWindow, FirstRunWritesAllThreeKeysInOrderOnClose) {
  CreateForm();
  ShowCancelled();
  // Neither creating nor showing the form writes the file; only a close does.
  ASSERT_FALSE(fs::exists(fs::path(ToWide(SettingsFileName))));
  FForm->Close();
  EXPECT_EQ(FCloseQueries, 1);
  ASSERT_TRUE(fs::exists(fs::path(ToWide(SettingsFileName))));
  // The exact order is [POS] with X then Y, then [SYS] with AUTOCLOSE, and nothing else on a first
  // run.
  std::vector<String> expected{"[POS]", "X=" + IntToStr(FForm->Left()), "Y=" + IntToStr(FForm->Top()), "[SYS]",
                               "AUTOCLOSE=0"};
  EXPECT_EQ(FileLines(SettingsFileName), expected);
}

TEST_F(ToolWindow, StoredSettingsAreReadAndWrittenBack) {
  WriteFile(SettingsFileName, "[POS]\r\nX=100\r\nY=200\r\n[SYS]\r\nAUTOCLOSE=1\r\n");
  CreateForm();
  EXPECT_EQ(FForm->Left(), 100);
  EXPECT_EQ(FForm->Top(), 200);
  EXPECT_TRUE(AutoClose);
  FForm->SetLeft(300);
  FForm->SetTop(310);
  FForm->Close();
  // Reading the file directly proves the values reached the disk, not just the program's memory.
  EXPECT_EQ(ProfileValue(SettingsFileName, "POS", "X"), "300");
  EXPECT_EQ(ProfileValue(SettingsFileName, "POS", "Y"), "310");
  EXPECT_EQ(ProfileValue(SettingsFileName, "SYS", "AUTOCLOSE"), "1");
}

TEST_F(ToolWindow, HexadecimalSettingsAreReadAndBadOnesGiveTheDefaults) {
  // "0x20" reads as 32 and "$30" as 48, and "0x1" is non-zero, so auto-close is on.
  WriteFile(SettingsFileName, "[POS]\r\nX=0x20\r\nY=$30\r\n[SYS]\r\nAUTOCLOSE=0x1\r\n");
  CreateForm();
  EXPECT_EQ(FForm->Left(), 32);
  EXPECT_EQ(FForm->Top(), 48);
  EXPECT_TRUE(AutoClose);
  // Deleting without Close writes nothing, so the second file's contents are what the next form
  // reads.
  delete FForm;
  FForm = nullptr;

  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // "12abc" is not a whole number and Y is empty, so both fall back to the first-run position;
  // "yes" reads as off.
  WriteFile(SettingsFileName, "[POS]\r\nX=12abc\r\nY=\r\n[SYS]\r\nAUTOCLOSE=yes\r\n");
  // Preset to on, so the check below proves the load itself turned it off.
  AutoClose = true;
  CreateForm();
  EXPECT_EQ(FForm->Left(), GetSystemMetrics(SM_CXSCREEN) - FForm->Width());
  EXPECT_EQ(FForm->Top(), work.bottom - work.top - FForm->Height());
  EXPECT_FALSE(AutoClose);
}

TEST_F(ToolWindow, AnyNonZeroAutoCloseIsOn) {
  WriteFile(SettingsFileName, "[SYS]\r\nAUTOCLOSE=7\r\n");
  CreateForm();
  EXPECT_TRUE(AutoClose);
}

// A stored position off every monitor comes back onto the nearest work
// area by the least move; a visible one is kept (StoredSettings... above).
TEST_F(ToolWindow, OffScreenPositionComesBackOntoTheWorkArea) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // X = -3000 and Y = 5000 are off every monitor; each axis moves the least distance needed, so X
  // becomes work.left and the bottom edge lands on work.bottom.
  WriteFile(SettingsFileName, "[POS]\r\nX=-3000\r\nY=5000\r\n");
  CreateForm();
  EXPECT_EQ(FForm->Left(), work.left);
  EXPECT_EQ(FForm->Top(), work.bottom - FForm->Height());
  ShowCancelled();
  RECT r{};
  GetWindowRect(FForm->Handle(), &r);
  EXPECT_EQ(r.left, work.left);
  EXPECT_EQ(r.bottom, work.bottom);
  FForm->Close();
  // The position after correction is what close writes back, not the stored off-screen value.
  EXPECT_EQ(ProfileValue(SettingsFileName, "POS", "X"), IntToStr(work.left));
  EXPECT_EQ(ProfileValue(SettingsFileName, "POS", "Y"), IntToStr(work.bottom - FForm->Height()));
}

// The eyedropper's sample size: 1, 3 or 5, anything else 1; written back
// only once it is set, so a first run still writes three keys.
TEST_F(ToolWindow, SampleSizeIsReadCheckedAndWrittenBack) {
  struct Case {
    const char* Stored;
    int Read;
    const char* Written;
  } cases[] = {{"3", 3, "3"}, {"5", 5, "5"}, {"4", 1, "1"}, {"x", 1, "1"}, {nullptr, 1, "<absent>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored ? c.Stored : "absent");
    // An empty String writes an empty file, so the previous case's key does not carry over.
    WriteFile(SettingsFileName, c.Stored ? String("[SYS]\r\nSAMPLE=") + c.Stored + "\r\n" : String());
    // The global is preset to 5 each time, so every case, including "absent", proves the load
    // overwrote it.
    acPickSampleSize = 5;
    CreateForm();
    EXPECT_EQ(acPickSampleSize, c.Read);
    FForm->Close();
    EXPECT_EQ(ProfileValue(SettingsFileName, "SYS", "SAMPLE"), c.Written);
    delete FForm;
    FForm = nullptr;
  }
  // Chosen while picking: remembered.
  WriteFile(SettingsFileName, "");
  CreateForm();
  acPickSampleSize = 3;
  FForm->Close();
  EXPECT_EQ(ProfileValue(SettingsFileName, "SYS", "SAMPLE"), "3");
  // The sample size is a process-wide global, so the default is restored for later cases.
  acPickSampleSize = 1;
}

TEST_F(ToolWindow, AnimationTimeIsReadAndWrittenBack) {
  struct Case {
    const char* Stored;
    int Time;
    const char* Written;
  } cases[] = {{"100", 100, "100"}, {"0", 0, "0"}, {"-5", 0, "0"}, {"x", 0, "0"}, {nullptr, 0, "<absent>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored ? c.Stored : "absent");
    WriteFile(SettingsFileName, c.Stored ? String("[SKIN]\r\nANIMATION=") + c.Stored + "\r\n" : String());
    CreateForm();
    const TacAnimEffects& e = FForm->SM->AnimEffects;
    // All four animations take the same stored time, and the form's show animation uses the Aero
    // mode whatever the time.
    for (const TacFormAnimation* a : {static_cast<const TacFormAnimation*>(&e.FormShow),
                                      static_cast<const TacFormAnimation*>(&e.FormHide),
                                      static_cast<const TacFormAnimation*>(&e.DialogShow),
                                      static_cast<const TacFormAnimation*>(&e.DialogHide)})
      EXPECT_EQ(a->Time, c.Time);
    EXPECT_EQ(e.FormShow.Mode, TacAnimType::atAero);
    FForm->Close();
    EXPECT_EQ(ProfileValue(SettingsFileName, "SKIN", "ANIMATION"), c.Written);
    delete FForm;
    FForm = nullptr;
  }
}

TEST_F(ToolWindow, ExtendedBordersAreReadAndWrittenBack) {
  struct Case {
    const char* Stored;
    bool On;
    const char* Written;
  } cases[] = {{"1", true, "1"}, {"0", false, "0"}, {"x", false, "0"}, {nullptr, false, "<absent>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored ? c.Stored : "absent");
    WriteFile(SettingsFileName, c.Stored ? String("[SKIN]\r\nEXTBORDERS=") + c.Stored + "\r\n" : String());
    CreateForm();
    EXPECT_EQ(FForm->SM->ExtendedBorders(), c.On);
    FForm->Close();
    EXPECT_EQ(ProfileValue(SettingsFileName, "SKIN", "EXTBORDERS"), c.Written);
    delete FForm;
    FForm = nullptr;
  }
}

// Ending the Windows session saves as closing does: the system asks every
// top-level window, the tool window's close query runs once and the
// program ends.
TEST_F(ToolWindow, SessionEndWritesTheSettingsWithThePosition) {
  // Windows may ask either top-level window first, so both orders are checked; in each the close
  // query must run exactly once.
  for (bool formFirst : {true, false}) {
    SCOPED_TRACE(formFirst ? "tool window asked first" : "application window asked first");
    std::error_code ec;
    // The file is removed each round, so the second round's values come from its own write.
    fs::remove(fs::path(ToWide(SettingsFileName)), ec);
    FCloseQueries = 0;
    QuitMessages = 0;
    CreateForm();
    ShowCancelled();
    // A different X per round (210 or 220) shows which round's write the file holds.
    FForm->SetBounds(formFirst ? 210 : 220, 230, FForm->Width(), FForm->Height());
    HWND first = formFirst ? FForm->Handle() : Application->Handle();
    HWND second = formFirst ? Application->Handle() : FForm->Handle();
    // TRUE lets the session end; both windows must agree.
    EXPECT_EQ(SendMessageW(first, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_EQ(SendMessageW(second, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    SendMessageW(first, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    SendMessageW(second, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    Pump();
    EXPECT_EQ(FCloseQueries, 1);
    EXPECT_EQ(ProfileValue(SettingsFileName, "POS", "X"), formFirst ? "210" : "220");
    EXPECT_EQ(ProfileValue(SettingsFileName, "POS", "Y"), "230");
    EXPECT_EQ(ProfileValue(SettingsFileName, "SYS", "AUTOCLOSE"), "0");
    // At least one quit is required, but the number posted along the session-end path is not
    // fixed.
    EXPECT_GE(QuitMessages, 1);
    delete FForm;
    FForm = nullptr;
  }
}

// ------------------------------------------------------------- first showing

TEST_F(ToolWindow, ShowingOpensTheChooserWithWhiteAndAWhiteSwatch) {
  CreateForm();
  TChooserScript script;
  script.Action = TChooserScript::Cancel;
  ShowForm(script);
  EXPECT_EQ(script.Runs, 1);
  // The chooser opens fully expanded, with the custom-colour part shown.
  EXPECT_TRUE(script.FullOpen);
  EXPECT_EQ(script.ShownR, 255);  // "#FFF" is the CSS short form of white
  EXPECT_EQ(script.ShownG, 255);
  EXPECT_EQ(script.ShownB, 255);
  EXPECT_EQ(FForm->E->Text(), "#FFF");
  ExpectSwatch(clWhite);
}

// ---------------------------------------------------------------- key release

TEST_F(ToolWindow, KeyReleaseFillsTheSwatchFromLowerCaseCode) {
  CreateForm();
  ShowCancelled();
  // Lower-case hex digits are accepted: 00, ff and 80 give green 255 and blue 128.
  TypeCode("#00ff80");
  ExpectSwatch(Rgb(0, 255, 128));
}

TEST_F(ToolWindow, KeyReleaseWithFiveDigitsTakesASingleDigitBlue) {
  CreateForm();
  ShowCancelled();
  // After '#' the digits are read in pairs, "12", "34", then the lone "5", which gives blue 0x05.
  TypeCode("#12345");
  ExpectSwatch(Rgb(0x12, 0x34, 0x05));
}

TEST_F(ToolWindow, KeyReleaseWithAnEmptyPairKeepsTheSwatch) {
  CreateForm();
  ShowCancelled();
  TypeCode("#102030");
  ExpectSwatch(Rgb(0x10, 0x20, 0x30));
  // A space among the digits, non-hex letters and empty text are all rejected, and the swatch
  // keeps the last colour that parsed.
  TypeCode("#12 4");
  ExpectSwatch(Rgb(0x10, 0x20, 0x30));
  TypeCode("#GG0000");
  ExpectSwatch(Rgb(0x10, 0x20, 0x30));
  TypeCode("");
  ExpectSwatch(Rgb(0x10, 0x20, 0x30));
}

TEST_F(ToolWindow, KeyReleaseSkipsTheFirstCharacterWhateverItIs) {
  CreateForm();
  ShowCancelled();
  // The leading '1' is dropped like a '#', leaving "234567", which gives 0x23, 0x45, 0x67.
  TypeCode("1234567");
  ExpectSwatch(Rgb(0x23, 0x45, 0x67));
  TypeCode("\xC3\xA9" "ABCDEF");  // a two-byte first character is skipped whole
  ExpectSwatch(Rgb(0xAB, 0xCD, 0xEF));
}

TEST_F(ToolWindow, KeyReleaseIgnoresCharactersAfterTheSixthDigit) {
  CreateForm();
  ShowCancelled();
  // Only the first six digits count: "FF0000" is red, and "1234" after it is ignored.
  TypeCode("#FF00001234");
  ExpectSwatch(Rgb(255, 0, 0));
}

TEST_F(ToolWindow, RealKeyboardInputRepaintsTheSwatch) {
  CreateForm();
  ShowCancelled();
  // The window must be in the foreground for the injected keys to reach this thread's focused
  // edit.
  SetForegroundWindow(FForm->Handle());
  FForm->E->SetFocus();
  PumpApplication();
  ASSERT_EQ(GetFocus(), FForm->E->Handle());
  FForm->E->SetText("#0000FF");
  // A Shift release alone triggers the handler too.
  KeyDown(VK_LSHIFT);
  PumpApplication();
  KeyUp(VK_LSHIFT);
  PumpApplication();
  ExpectSwatch(Rgb(0, 0, 255));
  // Typing: the edit receives the characters, every release repaints.
  FForm->E->SetText("#00000");
  // The caret goes to the end of the five-digit text, so the typed '8' makes "#000008".
  FForm->E->SetSelStart(6);
  KeyDown('8');
  KeyUp('8');
  PumpApplication();
  EXPECT_EQ(FForm->E->Text(), "#000008");
  ExpectSwatch(Rgb(0, 0, 8));
}

TEST_F(ToolWindow, SwatchIsPaintedOnScreen) {
  CreateForm();
  ShowCancelled();
  TypeCode("#123456");
  // RDW_UPDATENOW paints at once, so GetPixel reads the swatch from the screen; the point (60, 70)
  // lies inside the image.
  RedrawWindow(FForm->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpApplication();
  HDC dc = GetDC(FForm->Handle());
  COLORREF c = GetPixel(dc, 60, 70);
  ReleaseDC(FForm->Handle(), dc);
  EXPECT_EQ(c, RGB(0x12, 0x34, 0x56));
}

// ------------------------------------------------------------------ pick flow

TEST_F(ToolWindow, ConfirmedColourGoesToSwatchEditAndClipboard) {
  CreateForm();
  ShowCancelled();
  // The clipboard is seeded so the check below proves the pick replaced its contents.
  SetClipboardText(L"before");
  TChooserScript script = Confirming(60, 61, 61);
  ClickSwatch(script);
  ASSERT_EQ(script.Runs, 1);
  EXPECT_FALSE(script.TimedOut);
  // 60, 61, 61 are 0x3C, 0x3D, 0x3D; after the pick the whole seven-character code is selected.
  EXPECT_EQ(FForm->E->Text(), "#3C3D3D");
  EXPECT_EQ(FForm->E->SelStart(), 0);
  EXPECT_EQ(FForm->E->SelLength(), 7);
  EXPECT_EQ(ClipboardText(), L"#3C3D3D");
  ExpectSwatch(Rgb(60, 61, 61));
  // The dialog keeps the confirmed colour as its own Color.
  EXPECT_EQ(FForm->CD->Color(), Rgb(60, 61, 61));
  EXPECT_EQ(FCloseQueries, 0) << "auto-close is off";
}

TEST_F(ToolWindow, ConfirmingTheFirstChooserFillsEverything) {
  CreateForm();
  TChooserScript script = Confirming(255, 0, 128);
  ShowForm(script);
  EXPECT_EQ(FForm->E->Text(), "#FF0080");
  EXPECT_EQ(ClipboardText(), L"#FF0080");
  ExpectSwatch(Rgb(255, 0, 128));
}

TEST_F(ToolWindow, EditCodeSeedsTheChooser) {
  CreateForm();
  ShowCancelled();
  // Text set without a key release still seeds the dialog through the same parse rule; "#12345"
  // gives blue 0x05.
  FForm->E->SetText("#12345");
  ExpectClickSeeds(0x12, 0x34, 0x05);
}

TEST_F(ToolWindow, MalformedCodeSeedsTheLastConfirmedColour) {
  CreateForm();
  ShowCancelled();
  TChooserScript pick = Confirming(1, 2, 3);
  ClickSwatch(pick);
  ASSERT_EQ(FForm->E->Text(), "#010203");
  // "#zz" does not parse, so the dialog opens with the last confirmed colour instead.
  FForm->E->SetText("#zz");
  ExpectClickSeeds(1, 2, 3);
}

TEST_F(ToolWindow, CancelChangesNothing) {
  CreateForm();
  ShowCancelled();
  TypeCode("#102030");
  SetClipboardText(L"keep me");
  TChooserScript script = Confirming(200, 201, 202);
  // The fields are filled in but the dialog is cancelled, so the values 200, 201 and 202 must not
  // appear anywhere.
  script.Action = TChooserScript::Cancel;
  ClickSwatch(script);
  ASSERT_EQ(script.Runs, 1);
  EXPECT_EQ(FForm->E->Text(), "#102030");
  EXPECT_EQ(ClipboardText(), L"keep me");
  ExpectSwatch(Rgb(0x10, 0x20, 0x30));
  // The dialog's Color takes the seed on opening even though the pick was cancelled.
  EXPECT_EQ(FForm->CD->Color(), Rgb(0x10, 0x20, 0x30));  // only seeded
}

// -------------------------------------------------------------- CSS formats

TEST_F(ToolWindow, FormatSettingChoosesWhatAPickCopies) {
  // Format keys are matched without regard to case ("HWB"); "name" for a colour without a CSS
  // name, and an unknown key, both give hex. The edit always shows hex.
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"hex", L"#FF8000"},         {"rgb", L"rgb(255 128 0)"}, {"hsl", L"hsl(30.1 100% 50%)"},
      {"HWB", L"hwb(30.1 0% 0%)"}, {"oklch", L"oklch(73.19% 0.1858 52.98)"},
      {"name", L"#FF8000"},        {"nonsense", L"#FF8000"}};
  for (const auto& [format, copied] : cases) {
    SCOPED_TRACE(format);
    WriteFile(SettingsFileName, String("[SYS]\r\nFORMAT=") + format + "\r\n");
    CreateForm();
    TChooserScript script = Confirming(255, 128, 0);
    ShowForm(script);
    EXPECT_EQ(ClipboardText(), copied);
    EXPECT_EQ(FForm->E->Text(), "#FF8000");
    delete FForm;
    FForm = nullptr;
  }
  WriteFile(SettingsFileName, "[SYS]\r\nFORMAT=name\r\n");
  CreateForm();
  TChooserScript aqua = Confirming(0, 255, 255);
  // 0, 255, 255 has a CSS name, so the "name" format copies "aqua".
  ShowForm(aqua);
  EXPECT_EQ(ClipboardText(), L"aqua");
}

TEST_F(ToolWindow, SwatchMenuOffersEveryFormatAndRemembersTheChoice) {
  CreateForm();
  ShowCancelled();
  TypeCode("#FF8000");
  const std::vector<String> skins = FForm->SkinMenuItems();
  TPopupMenu popup(nullptr);
  FForm->BuildSwatchMenu(popup, skins);
  HMENU menu = popup.CreateHandle();
  ASSERT_TRUE(menu);
  const int n = GetMenuItemCount(menu);
  // The skin items come first, then a separator and six more items, hence skins.size() + 7.
  ASSERT_EQ(n, int(skins.size()) + 7);
  const int first = int(skins.size());
  EXPECT_EQ(GetMenuState(menu, UINT(first), MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
  const char* items[] = {"Copy as", "After picking, copy", "Recent colours", "", "Export colours...",
                         "Import colours..."};
  // The empty entry in items is a separator between "Recent colours" and the export item.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(MenuText(menu, first + 1 + i), items[i]);
  auto text = MenuText;
  HMENU copyAs = GetSubMenu(menu, first + 1), afterPick = GetSubMenu(menu, first + 2);
  // Each copy item names its format beside what it copies.
  const char* expected[] = {"Hex\t#FF8000",
                            "RGB\trgb(255 128 0)",
                            "HSL\thsl(30.1 100% 50%)",
                            "HWB\thwb(30.1 0% 0%)",
                            "Lab\tlab(67.82 45.49 74.84)",
                            "LCH\tlch(67.82 87.58 58.71)",
                            "Oklab\toklab(73.19% 0.11186 0.14836)",
                            "Oklch\toklch(73.19% 0.1858 52.98)",
                            "Display P3\tcolor(display-p3 0.9361 0.529 0.1987)",
                            "Name\t#FF8000"};
  // Ties the expected list to the number of formats, so adding a format fails to compile until a
  // line is added here.
  static_assert(std::size(expected) == CssFormatCount);
  for (int i = 0; i < CssFormatCount; ++i) {
    EXPECT_EQ(text(copyAs, i), expected[i]);
    EXPECT_EQ(text(afterPick, i), CssFormatKey(CssFormats[size_t(i)]));
    // Only Hex is checked, since SetUp reset CopyFormat to Hex.
    EXPECT_EQ((GetMenuState(afterPick, UINT(i), MF_BYPOSITION) & MF_CHECKED) != 0, i == 0) << i;
  }
  popup.DestroyHandle();

  // A command id is the base plus the format's index; "Copy as" copies at once without changing
  // CopyFormat, while the format command changes it, and close then writes "oklch".
  FForm->SwatchMenuCommand(TMForm::CopyAsCommand + UINT(TCssFormat::Hsl), skins);
  EXPECT_EQ(ClipboardText(), L"hsl(30.1 100% 50%)");
  FForm->SwatchMenuCommand(TMForm::FormatCommand + UINT(TCssFormat::Oklch), skins);
  EXPECT_EQ(CopyFormat, TCssFormat::Oklch);
  FForm->Close();
  EXPECT_EQ(ProfileValue(SettingsFileName, "SYS", "FORMAT"), "oklch");
  // CopyFormat is process-wide, so the default is restored.
  CopyFormat = TCssFormat::Hex;
}

TEST_F(ToolWindow, CssTextInTheEditRepaintsAndSeedsTheDialog) {
  CreateForm();
  ShowCancelled();
  // CSS text is parsed as well: the rgb() function, a named colour inside a declaration
  // (RebeccaPurple is 0x663399), and as a last resort the digit-pair rule.
  TypeCode("rgb(255, 128, 0)");
  ExpectSwatch(Rgb(255, 128, 0));
  TypeCode("rgb(255, 128");  // half typed: the swatch stays
  ExpectSwatch(Rgb(255, 128, 0));
  TypeCode("color: RebeccaPurple;");
  ExpectSwatch(Rgb(0x66, 0x33, 0x99));
  TypeCode("#12345");  // none of the CSS forms: the old rule
  ExpectSwatch(Rgb(0x12, 0x34, 0x05));
  // Pasted as a user would, then the swatch is clicked.
  FForm->E->SetFocus();
  FForm->E->SelectAll();
  SetClipboardText(L"rgb(255, 128, 0)");
  // WM_PASTE replaces the selection with the clipboard text; the posted key-up for 'V' stands in
  // for releasing Ctrl+V so the release handler runs.
  SendMessageW(FForm->E->Handle(), WM_PASTE, 0, 0);
  PostMessageW(FForm->E->Handle(), WM_KEYUP, 'V', 0xC0000001);
  PumpApplication();
  ExpectSwatch(Rgb(255, 128, 0));
  ExpectClickSeeds(255, 128, 0);
}

// The edit's own context menu, driven as a user drives it: a right click,
// then a click on "Paste" (a key would reach the edit too when released).
// The swatch follows the pasted text.
TEST_F(ToolWindow, PasteFromTheContextMenuRepaintsTheSwatch) {
  CreateForm();
  ShowCancelled();
  SetForegroundWindow(FForm->Handle());
  FForm->E->SetFocus();
  FForm->E->SelectAll();
  SetClipboardText(L"#0A141E");
  PumpApplication();
  // A point inside the edit, in screen coordinates, so the right click lands on it.
  const TPoint at = FForm->E->ClientToScreen(Point(40, 12));
  SetCursorPos(at.X, at.Y);
  // The menu runs its own loop inside the right click: the item is clicked
  // from a second thread once the menu is up.
  bool clicked = false;
  // The menu's modal loop blocks this thread, so a second thread polls for up to about five
  // seconds for the menu window, fetches its HMENU, finds "&Paste" and clicks its centre.
  std::thread user([&clicked] {
    for (int i = 0; i < 100 && !clicked; ++i) {
      Sleep(50);
      HWND menuWnd = FindWindowW(L"#32768", nullptr);
      HMENU menu = menuWnd ? HMENU(SendMessageW(menuWnd, MN_GETHMENU, 0, 0)) : nullptr;
      for (int item = 0; menu && item < GetMenuItemCount(menu); ++item) {
        wchar_t text[64] = {};
        GetMenuStringW(menu, UINT(item), text, 64, MF_BYPOSITION);
        RECT r{};
        // Items other than "&Paste", and items whose rectangle cannot be read, are skipped.
        if (wcscmp(text, L"&Paste") != 0 || !GetMenuItemRect(nullptr, menu, UINT(item), &r)) continue;
        SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Sleep(100);
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        clicked = true;
      }
    }
  });
  mouse_event(MOUSEEVENTF_RIGHTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0);
  // Pumps until the pasted text appears, at most 50 rounds, so the menu's loop and the following
  // messages are processed.
  for (int i = 0; i < 50 && FForm->E->Text() != "#0A141E"; ++i) PumpApplication();
  // The thread is joined before the asserts, so it never outlives the case.
  user.join();
  PumpApplication();
  ASSERT_TRUE(clicked);
  EXPECT_EQ(FForm->E->Text(), "#0A141E");
  ExpectSwatch(Rgb(10, 20, 30));
}

// A translucent code shows over the checkerboard; the dialog is seeded with
// its opacity and its Against colour comes from the settings.
TEST_F(ToolWindow, TranslucentCodesAndTheAgainstColourPersist) {
  WriteFile(SettingsFileName, "[COLORS]\r\nAGAINST=#112233\r\n");
  CreateForm();
  // The Against colour is read from [COLORS] AGAINST when the form is created.
  ASSERT_TRUE(FForm->CD->Against());
  EXPECT_EQ(*FForm->CD->Against(), (TCssColor{Rgb(0x11, 0x22, 0x33)}));
  ShowCancelled();
  // Eight digits add alpha: 0x80 gives opacity 128, so each swatch pixel is the colour composited
  // over the checkerboard; x = 0 and x = CheckerSize fall in neighbouring squares.
  TypeCode("#FF800080");
  EXPECT_EQ(SwatchPixel(0, 0), CompositeOver({Rgb(255, 128, 0), 128}, CheckerColor(0, 0)));
  EXPECT_EQ(SwatchPixel(CheckerSize, 0), CompositeOver({Rgb(255, 128, 0), 128}, CheckerColor(CheckerSize, 0)));
  EXPECT_EQ(FForm->CurrentColor(), (TCssColor{Rgb(255, 128, 0), 128}));
  // An Against colour with alpha is written back in eight-digit form.
  FForm->CD->SetAgainst(TCssColor{Rgb(0, 0, 0), 0x80});
  FForm->Close();
  EXPECT_EQ(ProfileValue(SettingsFileName, "COLORS", "AGAINST"), "#00000080");
}

TEST_F(ToolWindow, NoAgainstKeyUntilOneIsChosen) {
  CreateForm();
  ShowCancelled();
  FForm->Close();
  // Without a chosen Against colour, close leaves the key out altogether.
  EXPECT_EQ(ProfileValue(SettingsFileName, "COLORS", "AGAINST"), "<absent>");
}

TEST_F(ToolWindow, EnterInTheEditOpensTheDialog) {
  CreateForm();
  ShowCancelled();
  SetForegroundWindow(FForm->Handle());
  FForm->E->SetFocus();
  PumpApplication();
  ASSERT_EQ(GetFocus(), FForm->E->Handle());
  FForm->E->SetText("#3C3D3D");
  TChooserScript script;
  script.Action = TChooserScript::Cancel;
  {
    TChooserDriver driver(script);
    // Enter in the focused edit opens the dialog seeded from its text, and cancelling leaves the
    // text as it was.
    KeyDown(VK_RETURN);
    KeyUp(VK_RETURN);
    PumpApplication();
  }
  ASSERT_EQ(script.Runs, 1);
  EXPECT_EQ(script.ShownR, 0x3C);
  EXPECT_EQ(FForm->E->Text(), "#3C3D3D");
}

TEST(PickHotKey, ReadsModifiersAndOneKey) {
  struct Case {
    const char* Text;
    bool Ok;
    UINT Modifiers, Key;
  } cases[] = {
      {"Ctrl+Alt+C", true, MOD_CONTROL | MOD_ALT, 'C'},
      {" shift + win + f12 ", true, MOD_SHIFT | MOD_WIN, VK_F12},
      {"Control+7", true, MOD_CONTROL, '7'},
      {"F1", true, 0, VK_F1},
      {"", false, 0, 0},
      {"Ctrl+", false, 0, 0},
      {"Ctrl+Alt", false, 0, 0},
      {"Hyper+C", false, 0, 0},
      {"Ctrl+F25", false, 0, 0},
      {"Ctrl+CC", false, 0, 0},
  };
  for (const Case& c : cases) {
    // The outputs are preset to 99 and checked only on success, since a failed parse may leave
    // them in any state.
    UINT modifiers = 99, key = 99;
    EXPECT_EQ(ParseHotKey(c.Text, modifiers, key), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(modifiers, c.Modifiers) << c.Text;
      EXPECT_EQ(key, c.Key) << c.Text;
    }
  }
}

TEST_F(ToolWindow, HotKeyFromTheSettingsIsRegistered) {
  WriteFile(SettingsFileName, "[SYS]\r\nHOTKEY=Ctrl+Alt+F9\r\n");
  CreateForm();
  ShowCancelled();
  EXPECT_EQ(PickHotKey, "Ctrl+Alt+F9");
  EXPECT_TRUE(FForm->HotKeyRegistered());
  // Taken now: a second registration of the same keys fails.
  EXPECT_FALSE(RegisterHotKey(nullptr, 7, MOD_CONTROL | MOD_ALT, VK_F9));
}

TEST_F(ToolWindow, HotKeyPickCopiesAtOnceInTheFormat) {
  WriteFile(SettingsFileName, "[SYS]\r\nFORMAT=hsl\r\n");
  CreateForm();
  ShowCancelled();
  TypeCode("#FF8000");
  RedrawWindow(FForm->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpApplication();
  // Text changed without a key release leaves the swatch orange, so a correct copy proves the pick
  // sampled the screen and not the edit.
  FForm->E->SetText("#000000");  // no key release: the swatch stays orange
  POINT at{FForm->I->Left() + 40, FForm->I->Top() + 40};
  ClientToScreen(FForm->Handle(), &at);
  std::thread clicker([at] {
    // Waits up to about five seconds for the picker window to be visible, then a little longer
    // before moving the mouse.
    auto pickWindow = [] { return IsWindowVisible(FindWindowW(L"TacPickWindow", nullptr)) != FALSE; };
    for (int i = 0; i < 500 && !pickWindow(); ++i) Sleep(10);
    Sleep(200);
    INPUT in{};
    in.type = INPUT_MOUSE;
    // Absolute coordinates are scaled to 0..65535; x = 959 on a 1920-wide screen gives 959 × 65535
    // / 1919 = 32750.
    in.mi.dx = LONG(at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = LONG(at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(in));
    Sleep(150);
    for (DWORD flags : {DWORD(MOUSEEVENTF_LEFTDOWN), DWORD(MOUSEEVENTF_LEFTUP)}) {
      in.mi.dwFlags = flags;
      SendInput(1, &in, sizeof(in));
    }
    // A picker that missed the click is left with Esc rather than hanging.
    for (int i = 0; i < 200 && pickWindow(); ++i) Sleep(10);
    // Both calls run through the comma operator, pressing and releasing Esc.
    if (pickWindow()) KeyDown(VK_ESCAPE), KeyUp(VK_ESCAPE);
  });
  // The hot-key message is posted straight to the form instead of pressing the keys, and the
  // picker runs inside its handling.
  PostMessageW(FForm->Handle(), WM_HOTKEY, 1, 0);
  PumpApplication();
  clicker.join();
  PumpApplication();
  // The sampled orange is copied at once in the stored HSL format, and the edit and swatch follow.
  EXPECT_EQ(ClipboardText(), L"hsl(30.1 100% 50%)");
  EXPECT_EQ(FForm->E->Text(), "#FF8000");
  ExpectSwatch(Rgb(255, 128, 0));
}

// --------------------------------------------------------- colours that stay

// A pick goes first in [COLORS] HISTORY at once, not only on close; entries
// that are not colours are skipped and the list is cut at HISTORYSIZE.
TEST_F(ToolWindow, APickGoesFirstInTheStoredHistoryAtOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "#3C3D3D"},
      {"[SYS]\r\nHISTORYSIZE=3\r\n[COLORS]\r\nHISTORY=#010203,junk,#3C3D3D,#0000FF,#00FF00\r\n",
       "#3C3D3D,#010203,#0000FF"},
      {"[SYS]\r\nHISTORYSIZE=0\r\n", "<absent>"},
  };
  for (auto [settings, history] : cases) {
    SCOPED_TRACE(settings);
    WriteFile(SettingsFileName, settings);
    CreateForm();
    TChooserScript script = Confirming(60, 61, 61);
    ShowForm(script);
    EXPECT_EQ(ProfileValue(SettingsFileName, "COLORS", "HISTORY"), history);
    // No close happened, so the history was written at the moment of the pick.
    EXPECT_EQ(FCloseQueries, 0);
    delete FForm;
    FForm = nullptr;
  }
}

TEST_F(ToolWindow, RecentColoursListThePicksAndChoosingOneCopiesIt) {
  String stored;
  // Builds 25 entries, "#000001" through "#000019"; %02X makes 25 into "19".
  for (int i = 1; i <= 25; ++i) stored += Format("%s#0000%02X", i > 1 ? "," : "", i);
  WriteFile(SettingsFileName, "[SYS]\r\nFORMAT=rgb\r\n[COLORS]\r\nHISTORY=" + stored + "\r\n");
  CreateForm();
  ShowCancelled();
  TPopupMenu popup(nullptr);
  FForm->BuildSwatchMenu(popup, {});
  TMenuItem* recent = popup.Items()->Items(3);
  ASSERT_EQ(recent->Caption, "Recent colours");
  EXPECT_TRUE(recent->Enabled);
  // Twenty colours are shown (index 19 is the twentieth), followed by a separator and the clear
  // item; the captions use the stored rgb format.
  ASSERT_EQ(recent->Count(), TMForm::RecentColorsShown + 2);
  EXPECT_EQ(recent->Items(0)->Caption, "rgb(0 0 1)");
  EXPECT_EQ(recent->Items(19)->Caption, "rgb(0 0 20)");
  EXPECT_EQ(recent->Items(19)->Swatch, Rgb(0, 0, 20));
  EXPECT_TRUE(recent->Items(20)->IsLine());
  EXPECT_EQ(recent->Items(21)->Caption, "Clear recent colours");

  // Choosing the third entry copies it in rgb form, puts its hex code in the edit and moves it to
  // the front of the stored history.
  recent->Items(2)->Click();
  EXPECT_EQ(ClipboardText(), L"rgb(0 0 3)");
  EXPECT_EQ(FForm->E->Text(), "#000003");
  ExpectSwatch(Rgb(0, 0, 3));
  // Three entries of eight characters each ("#RRGGBB,") make 24.
  EXPECT_EQ(ProfileValue(SettingsFileName, "COLORS", "HISTORY").substr(0, 24), "#000003,#000001,#000002,");

  FForm->SwatchMenuCommand(TMForm::ClearRecentCommand, {});
  // Clearing writes an empty value, not an absent key, and the Recent colours item is then
  // disabled.
  EXPECT_EQ(ProfileValue(SettingsFileName, "COLORS", "HISTORY"), "");
  FForm->BuildSwatchMenu(popup, {});
  EXPECT_FALSE(popup.Items()->Items(3)->Enabled);
}

// The dialog's custom colours come from [COLORS] CUSTOM and go back there
// when they change, not when they stay as they were.
TEST_F(ToolWindow, CustomColoursAreReadAndWrittenWhenTheyChange) {
  // There are always 16 slots; "junk" leaves its slot white so later entries keep their places,
  // and hex is stored upper case.
  WriteFile(SettingsFileName, "[COLORS]\r\nCUSTOM=#FF8000,junk,#00ff00\r\n");
  CreateForm();
  TStrings* custom = FForm->CD->CustomColors();
  ASSERT_EQ(custom->Count(), 16);
  EXPECT_EQ(custom->Get(0), "FF8000");
  EXPECT_EQ(custom->Get(1), "FFFFFF");
  EXPECT_EQ(custom->Get(2), "00FF00");
  ShowCancelled();
  // Showing and cancelling leave the custom colours as they were, so the file still holds the
  // original text, junk included.
  EXPECT_EQ(ProfileValue(SettingsFileName, "COLORS", "CUSTOM"), "#FF8000,junk,#00ff00") << "unchanged: not written";
  TStringList changed;
  changed.Assign(custom);
  changed.Put(1, "123456");
  FForm->CD->CustomColorsChanged(changed);  // "Add to custom colors set" in the open dialog
  // A change writes all 16 slots with '#' in upper case, empty slots as nothing, which gives 15
  // commas.
  EXPECT_EQ(ProfileValue(SettingsFileName, "COLORS", "CUSTOM"), "#FF8000,#123456,#00FF00,,,,,,,,,,,,,");
}

TEST_F(ToolWindow, ExportAndImportGoThroughFilesAndChangeNothingOnFailure) {
  WriteFile(SettingsFileName, "[COLORS]\r\nHISTORY=#FF0000,#123456\r\nCUSTOM=#123456,#00FFFF\r\n");
  CreateForm();
  const String gpl = FDir + "out.gpl";
  // The export lists the custom colours, then the history, each colour once: #123456 is in both
  // but appears once. Entries carry their CSS name or "color-" and a number, with the channels
  // right-aligned.
  FForm->ExportColorsTo(gpl);
  EXPECT_EQ(FileLines(gpl), (std::vector<String>{"GIMP Palette", "Name: Quarnel", "Columns: 8", "#",
                                                  " 18  52  86\tcolor-1", "  0 255 255\taqua", "255   0   0\tred"}));
  // An unsupported extension throws before anything is written, and the folder count below shows
  // that no temporary file is left either.
  EXPECT_THROW(FForm->ExportColorsTo(FDir + "out.txt"), EPaletteError);
  EXPECT_FALSE(fs::exists(fs::path(ToWide(FDir + "out.txt"))));
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(ToWide(FDir))), fs::directory_iterator()), 2)
      << "settings.ini and out.gpl, no temporary file";

  // tomato (FF6347) and #010203 are found in the CSS and replace the custom colours, and the new
  // set is written at once.
  WriteFile(FDir + "in.css", ".a { color: tomato; background: #010203; }");
  EXPECT_EQ(FForm->ImportColorsFrom(FDir + "in.css"),
            "Imported 2 colours from " + FDir + "in.css as the custom colours.");
  EXPECT_EQ(FForm->CD->CustomColors()->Get(0), "FF6347");
  EXPECT_EQ(ProfileValue(SettingsFileName, "COLORS", "CUSTOM"), "#FF6347,#010203,,,,,,,,,,,,,,");
  WriteFile(FDir + "bad.gpl", "GIMP Palette\n1 2\n");
  // A malformed palette, a CSS file without colours and a missing file each throw, and the custom
  // colours stay as they were.
  for (const char* name : {"bad.gpl", "none.css", "missing.ase"}) {
    WriteFile(FDir + "none.css", "p { margin: 0 }");
    EXPECT_THROW(FForm->ImportColorsFrom(FDir + name), EPaletteError) << name;
    EXPECT_EQ(FForm->CD->CustomColors()->Get(0), "FF6347") << name;
  }
  EXPECT_EQ(ProfileValue(SettingsFileName, "COLORS", "CUSTOM"), "#FF6347,#010203,,,,,,,,,,,,,,");
}

// ----------------------------------------------------------------- auto-close

TEST_F(ToolWindow, AutoCloseOnClosesAfterConfirming) {
  // Confirming with auto-close on runs one close query and posts one quit; the stored position is
  // written back unchanged.
  WriteFile(SettingsFileName, "[POS]\r\nX=40\r\nY=50\r\n[SYS]\r\nAUTOCLOSE=1\r\n");
  CreateForm();
  TChooserScript script = Confirming(9, 9, 9);
  ShowForm(script);
  EXPECT_EQ(FCloseQueries, 1);
  EXPECT_EQ(QuitMessages, 1);
  EXPECT_EQ(ClipboardText(), L"#090909");
  EXPECT_EQ(ProfileValue(SettingsFileName, "SYS", "AUTOCLOSE"), "1");
  EXPECT_EQ(ProfileValue(SettingsFileName, "POS", "X"), "40");
}

TEST_F(ToolWindow, AutoCloseOnCancelDoesNotClose) {
  WriteFile(SettingsFileName, "[SYS]\r\nAUTOCLOSE=1\r\n");
  CreateForm();
  ShowCancelled();
  EXPECT_EQ(FCloseQueries, 0);
  EXPECT_EQ(QuitMessages, 0);
}

TEST_F(ToolWindow, AutoCloseOffStaysOpen) {
  WriteFile(SettingsFileName, "[SYS]\r\nAUTOCLOSE=0\r\n");
  CreateForm();
  TChooserScript script;
  // SetRgb without R, G or B confirms with the script's default values; auto-close is off, so the
  // window stays visible.
  script.SetRgb = true;
  ShowForm(script);
  EXPECT_EQ(FCloseQueries, 0);
  EXPECT_EQ(QuitMessages, 0);
  EXPECT_TRUE(IsWindowVisible(FForm->Handle()));
}

TEST_F(ToolWindow, LeftShiftHeldKeepsTheWindowOpen) {
  WriteFile(SettingsFileName, "[SYS]\r\nAUTOCLOSE=1\r\n");
  CreateForm();
  TChooserScript script = Confirming(0x3C, 0x3D, 0x3D);
  bool leftSeen = false;
  // The hook presses left Shift while the chooser is open; leftSeen proves the system registered
  // the press.
  script.BeforeClose = [&] {
    KeyDown(VK_LSHIFT);
    leftSeen = AsyncDown(VK_LSHIFT);
  };
  ShowForm(script);
  KeyUp(VK_LSHIFT);
  ASSERT_TRUE(leftSeen);
  EXPECT_EQ(FCloseQueries, 0);
  EXPECT_EQ(QuitMessages, 0);
  EXPECT_TRUE(IsWindowVisible(FForm->Handle()));
  EXPECT_EQ(ClipboardText(), L"#3C3D3D");
}

TEST_F(ToolWindow, RightShiftHeldStillCloses) {
  WriteFile(SettingsFileName, "[SYS]\r\nAUTOCLOSE=1\r\n");
  CreateForm();
  TChooserScript script;
  script.SetRgb = true;
  // leftSeen starts true, so the check below proves that right Shift, sent with the extended flag,
  // was not taken for left.
  bool rightSeen = false, leftSeen = true;
  script.BeforeClose = [&] {
    KeyDown(VK_RSHIFT);
    rightSeen = AsyncDown(VK_RSHIFT);
    leftSeen = AsyncDown(VK_LSHIFT);
  };
  ShowForm(script);
  KeyUp(VK_RSHIFT);
  ASSERT_TRUE(rightSeen);
  ASSERT_FALSE(leftSeen);
  EXPECT_EQ(FCloseQueries, 1);
  EXPECT_EQ(QuitMessages, 1);
}

// ---------------------------------------------------------------- write error

class UnwritableSettings : public ToolWindow {
protected:
  void SetUp() override {
    ToolWindow::SetUp();
    // A folder where the file should be: reading gives defaults, writing fails.
    fs::create_directories(fs::path(ToWide(SettingsFileName)));
    // Exceptions are collected here instead of being shown, so a case can count the reports.
    Application->OnException = [this](TObject*, const std::exception& e) { FReports.push_back(e.what()); };
  }
  std::vector<String> FReports;
};

// An unwritable file never keeps the program open: the error is reported
// once and the close goes on.
TEST_F(UnwritableSettings, CloseReportsTheWriteErrorOnceAndCloses) {
  CreateForm();
  ShowCancelled();
  PostMessageW(FForm->Handle(), WM_CLOSE, 0, 0);
  Pump();
  ASSERT_EQ(FReports.size(), 1u);
  // The report names the settings path.
  EXPECT_EQ(FReports[0], "Unable to write to " + SettingsFileName);
  EXPECT_EQ(FCloseQueries, 1);
  EXPECT_EQ(QuitMessages, 1);
}

TEST_F(UnwritableSettings, AutoCloseAfterConfirmReportsOnceAndCloses) {
  CreateForm();
  ShowCancelled();
  // Set after creation because the unreadable file gave the default, off.
  AutoClose = true;
  TChooserScript script = Confirming(5, 6, 7);
  ClickSwatch(script);
  ASSERT_EQ(script.Runs, 1);
  EXPECT_EQ(FForm->E->Text(), "#050607");
  EXPECT_EQ(ClipboardText(), L"#050607");
  ASSERT_EQ(FReports.size(), 1u);
  EXPECT_EQ(FReports[0], "Unable to write to " + SettingsFileName);
  EXPECT_EQ(QuitMessages, 1);
}

// Picks go on and copy; the history that cannot be written is reported once.
TEST_F(UnwritableSettings, PicksReportTheWriteErrorOnce) {
  CreateForm();
  ShowCancelled();
  for (int v : {1, 2}) {
    TChooserScript script = Confirming(v, v, v);
    ClickSwatch(script);
    // Each pick still copies although the history write fails.
    EXPECT_EQ(ClipboardText(), v == 1 ? L"#010101" : L"#020202");
  }
  // Both picks are kept in memory, and the failing write is reported only once across them.
  EXPECT_EQ(FForm->History().Colors().size(), 2u);
  ASSERT_EQ(FReports.size(), 1u);
  EXPECT_EQ(FReports[0], "Unable to write to " + SettingsFileName);
}

TEST_F(UnwritableSettings, SessionEndReportsTheWriteErrorAndLetsTheSessionEnd) {
  CreateForm();
  ShowCancelled();
  EXPECT_EQ(SendMessageW(FForm->Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
  ASSERT_EQ(FReports.size(), 1u);
  EXPECT_EQ(FReports[0], "Unable to write to " + SettingsFileName);
  EXPECT_EQ(FCloseQueries, 1);
  // WM_ENDSESSION with FALSE means the session did not end, so the next query runs the close query
  // again and reports again.
  SendMessageW(FForm->Handle(), WM_ENDSESSION, FALSE, 0);  // someone else refused: the next query asks again
  EXPECT_EQ(SendMessageW(Application->Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_EQ(FCloseQueries, 2);
  EXPECT_EQ(FReports.size(), 2u);
}

// Without an OnException handler the report is a message box with the text.
TEST_F(ToolWindow, WriteErrorWithoutHandlerShowsAMessageBox) {
  fs::create_directories(fs::path(ToWide(SettingsFileName)));
  CreateForm();
  ShowCancelled();
  // Static, because the callbacks below are captureless lambdas turned into plain function
  // pointers and cannot capture locals.
  static std::wstring boxText;
  static int boxes;
  boxText.clear();
  boxes = 0;
  // The thread timer fires every 50 ms while Pump dispatches, looks for a visible dialog-class
  // window on this thread that is not the chooser (the chooser has a red field), reads its text
  // and presses OK.
  UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM) -> BOOL {
          wchar_t cls[32] = {};
          GetClassNameW(w, cls, 32);
          if (wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(w) || GetDlgItem(w, TChooserDriver::RedField))
            return TRUE;
          wchar_t text[512] = {};
          GetDlgItemTextW(w, 0xFFFF, text, 512);  // the message box's text field
          boxText = text;
          ++boxes;
          PostMessageW(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
          return FALSE;
        },
        0);
  });
  PostMessageW(FForm->Handle(), WM_CLOSE, 0, 0);
  // Pumps until one box has been answered, at most 100 rounds.
  for (int i = 0; i < 100 && boxes == 0; ++i) Pump();
  KillTimer(nullptr, timer);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(FromWide(boxText), "Unable to write to " + SettingsFileName);
  // The close goes on after the box is dismissed and posts exactly one quit.
  EXPECT_EQ(QuitMessages, 1);
}

}  // namespace
