/*
 * Drives a START press from beginning to end against a scripted window, then checks the password
 * comparison and the text formatting of the identity panel. The fixture owns the atomic flags and
 * hands them by reference to the control, so a test sets the state before start() and reads it
 * back afterwards. The fake window supplies the answers that steer the press, such as the hash,
 * the tick and the program state, and logs the steps it is asked for. Order is checked through
 * that log: "cover" comes first and "ended" last, even when a step throws.
 */
#include "ui/core/run_control.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <algorithm>
#include <string>
#include <vector>

#include "ui/core/identity_texts.h"

namespace LumivaneGUI {
namespace {

class FakeRunWindow : public RunControlWindow {
 public:
  // Reading a control that was never set inserts false, so an EXPECT_TRUE on an entry passes only
  // if setEnabled() was really called with true.
  std::map<Control, bool> enabled;
  bool ticked = false;
  ResultPicture picture = ResultPicture::None;
  std::string console;
  // Any value but 0 lets the press go on to the run; 0 makes it fail as an unknown controller.
  std::int32_t hash = 1;
  bool clean = false;
  testprogram::tPState state = testprogram::tPState::Passed;
  std::vector<std::string> log;
  // Points at the fixture's flag and must be set before start(), because threadRun() dereferences
  // it without a null check.
  std::atomic<bool>* running = nullptr;
  bool runningDuringRun = false;

  void setEnabled(Control c, bool e) override { enabled[c] = e; }
  bool continueTicked() override { return ticked; }
  void showPicture(ResultPicture p) override { picture = p; }
  void showCover() override { log.push_back("cover"); }
  void setConsole(std::string_view t) override { console = t; }
  void bringToFront() override {}
  void wakeUp() override { log.push_back("wake"); }
  std::int32_t checkHashCode() override { return hash; }
  bool cleanLogBeforeTest() override { return clean; }
  void cleanLog() override { log.push_back("cleanLog"); }
  void prepareRun() override {
    log.push_back("prepare");
    if (prepareThrows) throw std::runtime_error("no full-screen surface");
  }
  bool prepareThrows = false;
  void threadRun() override {
    log.push_back("run");
    // Sampled here because the flag is already false again when start() returns.
    runningDuringRun = running->load();
  }
  testprogram::tPState programState() override { return state; }
  void function_GetXMLID() override {
    log.push_back("ids");
    if (identityThrows) throw std::runtime_error("controller gone");
  }
  bool identityThrows = false;
  void runEnded() override { log.push_back("ended"); }
  void warnAfterRun(std::string_view text) override { log.push_back("warned " + std::string(text)); }
};

// Members are built in declaration order, so the flags and the window must stay above the control
// that takes references to them.
struct Fixture {
  // Starts non-zero so that finding 0 after a press proves that start() reset it.
  std::atomic<std::int32_t> reboot{22};
  std::atomic<bool> lock{false};
  std::atomic<bool> running{false};
  // Starts true so that the false expected for an unticked box can only come from the press.
  std::atomic<bool> noStop{true};
  FakeRunWindow window;
  RunControl control{reboot, lock, running, noStop, window};
  Fixture() { window.running = &running; }
};

TEST(RunControl, AStepThatThrowsEndsThePressFailedWithTheButtonsBack) {
  Fixture f;
  f.window.prepareThrows = true;
  // Preset to the opposite of the expected result, so the check fails unless start() returns and
  // assigns false.
  bool ran = true;
  EXPECT_NO_THROW(ran = f.control.start());
  EXPECT_FALSE(ran) << "no run took place";
  EXPECT_EQ(f.window.picture, ResultPicture::Fail);
  EXPECT_EQ(std::count(f.window.log.begin(), f.window.log.end(), "run"), 0);
  EXPECT_FALSE(f.running.load());
  EXPECT_TRUE(f.window.enabled[Control::Start]);
  EXPECT_TRUE(f.window.enabled[Control::OpenClose]);
  EXPECT_EQ(f.window.log.back(), "ended");
}

// The verdict is the run's: the identity panel's refresh after it may fail,
// which is said as a warning, and the picture still shows what the run
// decided, logged and handed on.
TEST(RunControl, ARefreshThatThrowsAfterTheRunWarnsAndKeepsTheRunsVerdict) {
  using S = testprogram::tPState;
  const struct {
    const char* name;
    S state;
    ResultPicture picture;
  } cases[] = {{"passed", S::Passed, ResultPicture::Pass}, {"failed", S::Failed, ResultPicture::Fail}};
  for (const auto& c : cases) {
    Fixture f;
    f.window.identityThrows = true;
    f.window.state = c.state;
    EXPECT_NO_THROW(f.control.start());
    EXPECT_EQ(f.window.picture, c.picture) << c.name;
    // The exception's what() text ends the warning, and the count of 1 also rules out a repeated
    // warning.
    EXPECT_EQ(std::count(f.window.log.begin(), f.window.log.end(),
                         "warned Warning: MainForm::function_GetXMLID() failed after the run: controller gone"),
              1)
        << c.name << ": " << ::testing::PrintToString(f.window.log);
    EXPECT_TRUE(f.window.enabled[Control::Start]) << c.name;
    EXPECT_EQ(f.window.log.back(), "ended") << c.name;
  }
}

TEST(RunControl, PassOnlyForPassedState) {
  using S = testprogram::tPState;
  const std::vector<std::pair<S, ResultPicture>> table{{S::Passed, ResultPicture::Pass},
                                                       {S::Failed, ResultPicture::Fail},
                                                       {S::Error, ResultPicture::Fail},
                                                       {S::Idle, ResultPicture::Fail},
                                                       {S::Running, ResultPicture::Fail}};
  for (const auto& [state, picture] : table) {
    Fixture f;
    f.window.state = state;
    // True means that a run took place, not that it passed: Failed and Error return true as well.
    EXPECT_TRUE(f.control.start());
    EXPECT_EQ(f.window.picture, picture);
    EXPECT_EQ(f.reboot.load(), 0);
    EXPECT_TRUE(f.window.runningDuringRun);
    EXPECT_FALSE(f.running.load());
    EXPECT_EQ(f.window.log.back(), "ended");
  }
}

TEST(RunControl, UnknownControllerFailsWithoutARun) {
  Fixture f;
  f.window.hash = 0;
  EXPECT_FALSE(f.control.start());
  EXPECT_EQ(f.window.picture, ResultPicture::Fail);
  EXPECT_EQ(f.window.console, kUnknownDeviceText);
  EXPECT_EQ(std::count(f.window.log.begin(), f.window.log.end(), "run"), 0);
  EXPECT_TRUE(f.window.enabled[Control::Start]);
}

TEST(RunControl, CheckBoxGivesTheRunOnFlagAndTheLockKeepsStartDisabled) {
  Fixture f;
  f.window.ticked = false;
  f.window.clean = true;
  // With the lock held, START stays disabled after the press while the other two controls come
  // back.
  f.lock = true;
  f.control.start();
  EXPECT_FALSE(f.noStop.load());
  EXPECT_FALSE(f.window.enabled[Control::Start]);
  EXPECT_TRUE(f.window.enabled[Control::OpenClose]);
  EXPECT_TRUE(f.window.enabled[Control::Continue]);
  EXPECT_EQ(f.window.log.front(), "cover");
  EXPECT_NE(std::find(f.window.log.begin(), f.window.log.end(), "cleanLog"), f.window.log.end());
  // The same control answers differently once the lock is released, so the flag is read at the
  // time of the call.
  EXPECT_FALSE(f.control.startAllowed());
  f.lock = false;
  EXPECT_TRUE(f.control.startAllowed());
}

// The comparison is case-sensitive, a seven-character prefix is refused, and so is an absent
// entry.
TEST(PasswordCover, OnlyTheStationPasswordOpensIt) {
  const std::array<std::uint8_t, 8> psw{'A', 'b', 'c', 'd', '1', '2', '3', '4'};
  EXPECT_TRUE(passwordOpensCover(std::string("Abcd1234"), psw));
  EXPECT_FALSE(passwordOpensCover(std::string("abcd1234"), psw));
  EXPECT_FALSE(passwordOpensCover(std::string("Abcd123"), psw));
  EXPECT_FALSE(passwordOpensCover(std::nullopt, psw));
}

TEST(IdentityTexts, PanelTexts) {
  // The R and B suffix needs both a text starting with S and non-zero numbers: 12 and 3 give
  // "R12-B3", while 0 and 0 or a leading T leave the text bare.
  EXPECT_EQ(modelText("S1.3.30 (r375)", 12, 3), "F/W ID : S1.3.30 (r375) R12-B3");
  EXPECT_EQ(modelText("S1.3.30 (r375)", 0, 0), "F/W ID : S1.3.30 (r375)");
  EXPECT_EQ(modelText("T1.3.30 (r375)", 12, 3), "F/W ID : T1.3.30 (r375)");
  EXPECT_EQ(connectedStatusText(0x29bd, 0x1), "DUT (VID=0x29BD, PID=0x0001) is connected !");
  EXPECT_EQ(statusLineText("Unload device !", false), "Unload device !");
  EXPECT_EQ(statusLineText("Unload device !", true), "[Simulated controller] Unload device !");
  const std::vector<std::uint8_t> answer{'A', 'B', '1', '2', '-', 'x', 'y', 'z'};
  EXPECT_EQ(mcuText(std::span<const std::uint8_t>(answer)), "AB12");
  EXPECT_EQ(mcuText(std::nullopt), "RQX441X");
  // The width is a minimum: 0xAB is padded to four digits, but 0x12345 keeps all five.
  EXPECT_EQ(xmlsIdText(0xAB), "00AB");
  EXPECT_EQ(xmlsIdText(0x12345), "12345");
  EXPECT_EQ(hardwareIdText(0xABC), "00000ABC");
}

}  // namespace
}  // namespace LumivaneGUI
