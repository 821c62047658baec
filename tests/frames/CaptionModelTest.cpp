// The caption buttons' input model: sequences of pointer input and timer
// ticks against the states, repaints and commands they must give.
#include "frames/acCaptionModel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Records what the model asks, one short entry per call:
// "20=1" a state change drawn now, "20=0-" one left to the next frame paint,
// "Close" a command, "hold"/"free" the pointer, "wait"/"stop" the icon's timer,
// and "pass" for an input the model did not take.
class TRecorder : public TacCaptionOwner {
public:
  // Only these five codes get an entry in Enabled, so the title, icon and client codes have no
  // button and are never stored.
  TRecorder() {
    for (int code : {acHTMINBUTTON, acHTMAXBUTTON, acHTCLOSE, acHTHELP, acHTUDBTN}) Enabled[code] = true;
  }
  TsCaptionButton* CaptionButton(int code) override {
    // A button exists for any code with an entry in Enabled, even one switched off by Disable, so
    // a disabled button still keeps its state.
    return Enabled.count(code) ? &Buttons[code] : nullptr;
  }
  bool CaptionButtonEnabled(int code) override { return Enabled[code]; }
  void CaptionButtonChanged(int code, bool repaint) override {
    // Logs the state the model has just set, for example "20=2" for a pressed close button; the
    // trailing "-" marks a change the model chose not to repaint now.
    Log.push_back(std::to_string(code) + "=" + std::to_string(Buttons[code].State) + (repaint ? "" : "-"));
  }
  void CaptionCommand(TacCaptionCommand command, int) override {
    static const char* const names[] = {"Minimize", "Maximize", "Close", "Help", "UserDown",
                                        "UserUp", "TitleDoubleClick", "IconDoubleClick", "SystemMenu"};
    // The command's numeric value indexes the names, so this array must follow TacCaptionCommand's
    // order.
    Log.push_back(names[int(command)]);
  }
  void HoldCaptionPointer(bool hold) override { Log.push_back(hold ? "hold" : "free"); }
  void WaitForSecondClick(bool wait) override { Log.push_back(wait ? "wait" : "stop"); }

  // Holds the enabled flag for each code that has a button; Disable flips the flag and leaves the
  // entry in place.
  std::map<int, bool> Enabled;
  // A button's state is created at 0 when first reached through CaptionButton or
  // CaptionButtonChanged.
  std::map<int, TsCaptionButton> Buttons;
  std::vector<std::string> Log;
};

// Leave, Lost, Timer and Cold call model methods that return nothing; Disable changes only the
// owner, as a window would do behind the model's back.
enum Op { Move, Press, Release, Dbl, RRelease, Leave, Lost, Timer, Cold, Disable };
struct Step {
  Op Do;
  // Ops that need no hit code, such as Leave and Timer, keep 0.
  int Code = 0;
};

struct Case {
  const char* Name;
  std::vector<Step> Steps;
  std::vector<std::string> Log;
  // The hit code expected from Hot() at the end; it is 0 in most cases and -1 after the Leave
  // cases.
  int Hot;
  bool Pressed = false;
  bool Waiting = false;
};

// Short names for the hit-test codes, so the case table stays readable.
constexpr int Min = acHTMINBUTTON, Max = acHTMAXBUTTON, Close = acHTCLOSE, Help = acHTHELP, User = acHTUDBTN,
              Caption = acHTCAPTION, Icon = acHTSYSMENU, Client = acHTCLIENT;

// Calls the model method for one step and logs "pass" after that call's own entries whenever the
// model declines the input.
void Feed(TacCaptionModel& m, TRecorder& r, const Step& s) {
  // Starts true so the steps with no return value never log "pass".
  bool taken = true;
  switch (s.Do) {
    case Move: taken = m.Move(s.Code); break;
    case Press: taken = m.Press(s.Code); break;
    case Release: taken = m.Release(s.Code); break;
    case Dbl: taken = m.DoubleClick(s.Code); break;
    case RRelease: taken = m.RightRelease(s.Code); break;
    case Leave: m.Leave(); break;
    case Lost: m.CaptureLost(); break;
    case Timer: m.IconTimeout(); break;
    case Cold: m.SetHot(s.Code, false); break;
    case Disable: r.Enabled[s.Code] = false; break;
  }
  if (!taken) r.Log.push_back("pass");
}

// Each case gets a fresh recorder and model, so no state carries over from one case to the next.
TEST(CaptionModel, InputSequences) {
  const Case cases[] = {
      {"hover moves from button to button", {{Move, Close}, {Move, Max}}, {"20=1", "20=0", "9=1"}, Max},
      {"the title and the client clear the hover",
       {{Move, Close}, {Move, Caption}, {Move, Help}, {Move, Client}},
       {"20=1", "20=0", "pass", "21=1", "21=0", "pass"}, 0},
      {"a click runs the button's command",
       {{Move, Close}, {Press, Close}, {Release, Close}},
       {"20=1", "20=2", "hold", "free", "20=0", "Close"}, 0},
      {"each system button has its command",
       {{Press, Min}, {Release, Min}, {Press, Max}, {Release, Max}, {Press, Help}, {Release, Help}},
       {"8=2", "hold", "free", "8=0", "Minimize", "9=2", "hold", "free", "9=0", "Maximize", "21=2", "hold", "free",
        "21=0", "Help"}, 0},
      {"released off the button: no command",
       {{Press, Close}, {Move, Caption}, {Release, Caption}},
       {"20=2", "hold", "20=0", "free"}, 0},
      {"back over the held button it looks pressed again and clicks",
       {{Press, Close}, {Move, Caption}, {Move, Close}, {Release, Close}},
       {"20=2", "hold", "20=0", "20=2", "free", "20=0", "Close"}, 0},
      {"a disabled button refuses the press", {{Move, Close}, {Disable, Close}, {Press, Close}, {Release, Close}},
       {"20=1", "20=0", "pass"}, 0},
      {"a button disabled while held gives no click",
       {{Press, Close}, {Disable, Close}, {Release, Close}}, {"20=2", "hold", "free", "20=0"}, 0},
      {"a user button hears its press and its release",
       {{Press, User}, {Release, User}}, {"1000=2", "hold", "UserDown", "free", "1000=0", "UserUp"}, 0},
      {"a press elsewhere clears the hover and goes on", {{Move, Min}, {Press, Caption}}, {"8=1", "8=0", "pass"}, 0},
      {"one click on the icon drops the menu after the wait",
       {{Move, Close}, {Press, Icon}, {Timer}}, {"20=1", "20=0", "wait", "stop", "SystemMenu"}, 0},
      {"a double click on the icon closes and no menu follows",
       {{Press, Icon}, {Dbl, Icon}, {Timer}}, {"wait", "stop", "IconDoubleClick", "stop"}, 0},
      {"a button pressed during the wait cancels the menu",
       {{Press, Icon}, {Press, Min}, {Timer}}, {"wait", "8=2", "hold", "stop"}, Min, true},
      {"a double click on the title asks its command", {{Dbl, Caption}, {Dbl, Client}},
       {"TitleDoubleClick", "pass"}, 0},
      {"a double click on a button is a press", {{Dbl, Close}}, {"20=2", "hold"}, Close, true},
      {"leaving drops the hover", {{Move, Max}, {Leave}}, {"9=1", "9=0"}, -1},
      {"leaving keeps a held button", {{Press, Max}, {Leave}}, {"9=2", "hold"}, Max, true},
      {"a lost capture ends the press without a click",
       {{Press, Close}, {Lost}, {Release, Close}}, {"20=2", "hold", "20=0", "pass"}, 0},
      {"a right click on the title or icon asks for the menu and ends the wait",
       {{Move, Close}, {Press, Icon}, {RRelease, Caption}, {RRelease, Client}, {Timer}},
       {"20=1", "20=0", "wait", "stop", "pass", "stop"}, 0},
      {"a cold clear changes the look without a repaint", {{Move, Help}, {Cold, 0}}, {"21=1", "21=0-"}, 0},
      {"the icon's wait shows in the state", {{Press, Icon}}, {"wait"}, 0, false, true},
  };
  // SCOPED_TRACE labels every failure with the case's name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecorder r;
    TacCaptionModel m(r);
    for (const Step& s : c.Steps) Feed(m, r, s);
    EXPECT_EQ(r.Log, c.Log);
    EXPECT_EQ(m.Hot(), c.Hot);
    EXPECT_EQ(m.Pressed(), c.Pressed);
    EXPECT_EQ(m.IconWaiting(), c.Waiting);
    // Each button the model reached must be idle except the expected hot one, which is 1 when
    // hovered and 2 when pressed; in "a button pressed during the wait", for example, button 8
    // ends at 2.
    for (const auto& [code, b] : r.Buttons)
      EXPECT_EQ(b.State, code == c.Hot ? (c.Pressed ? 2 : 1) : 0) << code;
  }
}

// Forgetting the user buttons drops a held user button completely: the model clears hot, clears
// pressed and frees the pointer.
TEST(CaptionModel, RemadeUserButtonsAreForgotten) {
  TRecorder r;
  TacCaptionModel m(r);
  m.Press(User);
  m.ForgetUserButtons();
  EXPECT_EQ(m.Hot(), 0);
  EXPECT_FALSE(m.Pressed());
  EXPECT_EQ(r.Log.back(), "free");
  m.Move(Close);
  m.ForgetUserButtons();  // a system button stays
  EXPECT_EQ(m.Hot(), Close);
}

// The command may free the window and the model: nothing of it is touched after.
TEST(CaptionModel, ClickCommandIsTheLastThingDone) {
  // Deletes the model from inside its own command callback while Release is still running.
  struct TFreeing : TRecorder {
    TacCaptionModel* Model = nullptr;
    void CaptionCommand(TacCaptionCommand command, int code) override {
      TRecorder::CaptionCommand(command, code);
      delete Model;
      Model = nullptr;
    }
  } r;
  r.Model = new TacCaptionModel(r);
  r.Model->Press(Close);
  // Release must still return true after the model is gone, so it cannot read any member after the
  // command.
  EXPECT_TRUE(r.Model->Release(Close));
  // A null Model shows that the command and the delete both ran during Release.
  EXPECT_EQ(r.Model, nullptr);
  EXPECT_EQ(r.Log.back(), "Close");
}

}  // namespace
