// Whole runs of small programs against the simulated controller on the
// virtual clock: the datalog lines, the program state, the pre-test paths.

#include "run_fixture.h"

#include <sys/resource.h>

#include <csignal>

#include "panel/touch/touch_panel.h"

namespace testprogram::runtest {
namespace {

using Lines = std::vector<std::string>;

std::shared_ptr<testitem::TestItem> referenceImageItem(lv_device::LumivaneDevice& device) {
  return std::make_shared<testitem::TouchPanel>(11, 0, "Use Global Reference Image", &device);
}

// An empty part is found at position 0, so it counts as contained.
bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST_F(RunFixture, InteractiveRunOfPassingItemsPasses) {
  connect();
  // The setting is a static of the class, not of one object, so it also holds for programs that a
  // test builds itself later on.
  TestProgram::m_DoPreTest = false;
  add(referenceImageItem(device));
  auto stub = addStub("A", t_TState::Pass);
  int colourRequests = 0;
  program.add_EventChangeRichTextBoxColor([&](TestProgram&) { ++colourRequests; });

  run(false);

  EXPECT_EQ(program.getState(), tPState::Passed);
  EXPECT_EQ(logLinesWithoutStamps(),
            (Lines{">>TouchPanel, Use Global Reference Image, PASS, 0000, (null)", "stub log of A",
                   ">>StubItem, Stub A, PASS, 0000, (null)", ">> PASS <<"}));
  // Every report line carries its time stamp.
  for (const auto& line : logLines()) {
    // The prefix picks out the stub's report: the verdict starts with ">> " and the stub's own log
    // text has no ">>" at all. If withoutStamp gave the line back unchanged, there would have been
    // no stamp to cut.
    if (line.starts_with(">>S")) {
      EXPECT_NE(withoutStamp(line), line);
    }
  }
  EXPECT_EQ(program.m_Tested, 1);
  // Two items passed in a single run, so this count goes by items, while m_Tested above stays at
  // 1.
  EXPECT_EQ(program.m_Passed, 2);
  EXPECT_EQ(program.m_Failed, 0);
  EXPECT_EQ(colourRequests, 1);
  // The capture item filled the images; the stub got them as valid ones.
  EXPECT_EQ(stub->sawReferenceFlag, -1);
  EXPECT_EQ(stub->sawUseGlobalData, 1);
  EXPECT_EQ(testitem::TestItem::allImage().size(), std::size_t{kWidth} * kHeight);
  // First and last are both part of the window, hence the + 1 on each axis: a range from 2 to 5
  // would give 4 places, not 3. The braces make the product a std::size_t one.
  EXPECT_EQ(testitem::TestItem::windowImage().size(),
            std::size_t{kLastCS - kFirstCS + 1} * (kLastCD - kFirstCD + 1));
  const std::string console = program.getConsole();
  EXPECT_TRUE(contains(console, "Please don't touch the TP.")) << console;
  EXPECT_TRUE(contains(console, "stub console of A\r\n>>StubItem, Stub A, PASS")) << console;
  EXPECT_TRUE(console.ends_with("\r\n>> PASS <<\r\n")) << console;
  // In a run that passes, the text box holds exactly the console text; the Obx failure below
  // leaves just its message there.
  EXPECT_EQ(box->text(), console);
}

TEST_F(RunFixture, BatchRunIsFramedWithVersionAndIdentityLines) {
  connect();
  TestProgram::m_DoPreTest = false;
  TestProgram::m_SaveIDInLog = true;
  // The two values differ in length to show the padding to four hex digits: 0x1A2B stays as it is
  // and 5 becomes 0x0005, while the FWID in the same line is decimal.
  setParameter("XMLS_ID1", 0x1A2B);
  setParameter("XMLS_ID2", 5);
  add(referenceImageItem(device));
  addStub("A", t_TState::Pass);

  run(true);

  EXPECT_EQ(program.getState(), tPState::Passed);
  EXPECT_EQ(logLinesWithoutStamps(),
            (Lines{"##Batch File Start##", "RQX441X-Stavlo V1.0.8.3",
                   "FWID = 376\t XMLS_ID1 = 0x1A2B\t XMLS_ID2 = 0x0005",
                   ">>TouchPanel, Use Global Reference Image, PASS, 0000, (null)", "stub log of A",
                   ">>StubItem, Stub A, PASS, 0000, (null)", ">> PASS <<", "##Batch File End##"}));
  // No window was asked anything in a batch run.
  EXPECT_TRUE(ui.messages().empty());
  // This is the prompt that the interactive run of the same two items does print.
  EXPECT_FALSE(contains(program.getConsole(), "Please don't touch the TP."));
}

TEST_F(RunFixture, BatchRunWithAFailedItemEndsFailed) {
  connect();
  TestProgram::m_DoPreTest = false;
  // The code is padded to four digits in the report, so 7 reads 0007, and the text takes the place
  // where a passing item shows (null).
  addStub("F", t_TState::Fail, 7, "Seven");

  run(true);

  EXPECT_EQ(program.getState(), tPState::Failed);
  EXPECT_EQ(logLinesWithoutStamps(),
            (Lines{"##Batch File Start##", "RQX441X-Stavlo V1.0.8.3", "stub log of F",
                   ">>StubItem, Stub F, FAIL, 0007, Seven", ">> FAIL <<", "##Batch File End##"}));
  EXPECT_EQ(program.m_Failed, 1);
}

TEST_F(RunFixture, VerdictWithAndWithoutRunningOn) {
  connect();
  TestProgram::m_DoPreTest = false;
  for (const bool runOn : {false, true}) {
    SCOPED_TRACE(runOn ? "run on" : "stop");
    // Runs append to an existing datalog, so without this the second pass of the loop would also
    // read the lines of the first.
    std::filesystem::remove(logFile());
    TestProgram prog;
    prog.setLumivaneDevice(&device);
    auto failed = std::make_shared<StubItem>("F", t_TState::Fail, 12, "Bad");
    auto passed = std::make_shared<StubItem>("P", t_TState::Pass);
    // Position -1 puts an item ahead of those already there. The passing item is therefore added
    // first to run last: F runs, fails, and P shows whether the run went on.
    prog.addBeforeTestItem(-1, passed);
    prog.addBeforeTestItem(-1, failed);
    prog.StartLot("lot");
    prog.Execute(true, runOn);

    // With runOn set, P still passes after the failure, and that later pass must not lift the
    // verdict back to Passed.
    EXPECT_EQ(prog.getState(), tPState::Failed);
    EXPECT_EQ(failed->runs, 1);
    EXPECT_EQ(passed->runs, runOn ? 1 : 0);
    Lines expected{"##Batch File Start##", "RQX441X-Stavlo V1.0.8.3", "stub log of F",
                   ">>StubItem, Stub F, FAIL, 0012, Bad"};
    if (runOn) {
      expected.push_back("stub log of P");
      expected.push_back(">>StubItem, Stub P, PASS, 0000, (null)");
    }
    expected.push_back(">> FAIL <<");
    expected.push_back("##Batch File End##");
    EXPECT_EQ(logLinesWithoutStamps(), expected);
  }
}

TEST_F(RunFixture, TheVerdictLineNeedsAnEarlierDatalogLine) {
  connect();
  TestProgram::m_DoPreTest = false;
  auto quiet = addStub("Q", t_TState::Pass);
  // This silences both lines the stub would leave, its own log text and its report, so the verdict
  // is the only candidate for the datalog.
  quiet->set_enLog(false);
  commitItems();

  // Interactive: nothing else reached the datalog, so neither does the verdict.
  run(false);
  EXPECT_EQ(program.getState(), tPState::Passed);
  EXPECT_TRUE(readAll(logFile()).empty());
  // WriteFile is the flag that lets the verdict into the datalog. It is still false here because
  // the silent item never set it, although the run itself counts as passed.
  EXPECT_FALSE(program.runData().WriteFile.load());

  // Batch: the header set the flag.
  run(true);
  // The program and the silent item are the same as in the run before, so the verdict line appears
  // through the batch header alone.
  EXPECT_EQ(program.getState(), tPState::Passed);
  EXPECT_EQ(logLinesWithoutStamps(), (Lines{"##Batch File Start##", "RQX441X-Stavlo V1.0.8.3",
                                            ">> PASS <<", "##Batch File End##"}));
  EXPECT_TRUE(program.runData().WriteFile.load());
}

TEST_F(RunFixture, AnEmptyProgramFailsWithItsMessage) {
  connect();
  TestProgram::m_DoPreTest = false;
  run(true);
  EXPECT_EQ(program.getState(), tPState::Failed);
  // The raw lines are compared here, which also shows that the header, verdict, message and footer
  // carry no time stamp. The message follows the verdict instead of coming before it.
  EXPECT_EQ(logLines(), (Lines{"##Batch File Start##", "RQX441X-Stavlo V1.0.8.3", ">> FAIL <<",
                               "Warning : There is no test item.", "##Batch File End##"}));
  EXPECT_TRUE(contains(program.getConsole(), ">> FAIL <<\r\nWarning : There is no test item.\r\n"));
}

TEST_F(RunFixture, WithoutAPanelTheRunFailsBeforeTheFirstItem) {
  connect();
  controller.state->panel.setKind(sim::PanelKind::NoPanel);  // no row above 5000
  auto stub = addStub("A", t_TState::Pass);
  run(false);
  EXPECT_EQ(program.getState(), tPState::Failed);
  // The state alone would not tell this from an item that ran and failed; the run count shows that
  // the panel check came first.
  EXPECT_EQ(stub->runs, 0);
  EXPECT_TRUE(contains(box->text(), "Warning : There is no TP. Please check the device.")) << box->text();
  EXPECT_TRUE(contains(program.getConsole(),
                       ">> FAIL <<\r\nWarning : There is no TP. Please check the device."));
}

struct PreTestCase {
  std::uint32_t revision;
  // The expected branch is given for each revision because it does not follow from the size of the
  // number: 2418 is above 375 and still takes the same path as 374.
  bool older;
};

// RunFixture already brings the test base class, so just the parameter interface is added;
// TestWithParam would bring that base in a second time.
class PreTestPath : public RunFixture, public ::testing::WithParamInterface<PreTestCase> {};

TEST_P(PreTestPath, FirmwareRevisionChoosesLocalMinimumOrCalibration) {
  const auto c = GetParam();
  connect(c.revision);  // the simulated good panel reads above 5000
  TestProgram::m_DefaultLocalMinThreshold = 77;
  // A time-out of an earlier run must not fail this one.
  testitem::dftLocalMinTimeout = true;
  auto stub = addStub("A", t_TState::Pass);

  run(true);

  const auto cmds = commands();
  // The commands the controller received decide this, not the log: the pair 2, 255 among them
  // marks a calibration.
  const bool calibrated =
      std::find(cmds.begin(), cmds.end(), std::pair<int, int>{2, 255}) != cmds.end();
  EXPECT_EQ(calibrated, c.older);
  // Raw data mode 0 for the panel check; mode 8 for the reference frame
  // only where the set-up got as far as taking it.
  EXPECT_NE(std::find(cmds.begin(), cmds.end(), std::pair<int, int>{16, 0}), cmds.end());
  EXPECT_EQ(std::find(cmds.begin(), cmds.end(), std::pair<int, int>{16, 8}) != cmds.end(), c.older);
  EXPECT_FALSE(testitem::defaultLocalMin.load());
  const auto lines = logLinesWithoutStamps();
  // The checks below index lines[2] and count back from the end. With fewer than three lines,
  // size() - 3 would wrap round to a huge index, so the test has to stop here.
  ASSERT_GE(lines.size(), 3u);
  if (c.older) {
    // The palm check of this station's touch-panel kind cannot pass: the run
    // stops with its report line and message.
    EXPECT_EQ(stub->runs, 0);
    EXPECT_EQ(program.getState(), tPState::Failed);
    // Indexes 0 and 1 are the batch header and the version line, so the failed check is the first
    // thing the run itself reports.
    EXPECT_TRUE(lines[2].starts_with(">>TouchPanel, Local Min Check, FAIL, ")) << lines[2];
    // Counted from the end: the footer is last, the message comes before it and the verdict before
    // that.
    EXPECT_EQ(lines[lines.size() - 3], ">> FAIL <<");
    EXPECT_EQ(lines[lines.size() - 2], "Error : Palm detection failed.");
    EXPECT_EQ(program.m_Failed, 1);
  } else {
    // Current firmware takes the default local-minimum mode, which this
    // station's touch-panel kind cannot run: the set-up fails instead of
    // letting the items judge an unprepared panel.
    EXPECT_TRUE(contains(program.getConsole(), "Initializing ....."));
    EXPECT_TRUE(contains(program.getConsole(), "Warning : Initializing tool error."));
    EXPECT_EQ(stub->runs, 0);
    EXPECT_EQ(program.getState(), tPState::Failed);
    // The datalog gets the bare message, while the console shows it with "Warning : " in front.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Initializing tool error."), lines.end());
  }
  EXPECT_EQ(lines.back(), "##Batch File End##");
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PreTestCase. Without it a failing case would show the raw bytes of the struct.
void PrintTo(const PreTestCase& c, std::ostream* out) { *out << "revision " << c.revision; }

// The generator names the cases r374, r375 and r2418. GoogleTest needs names that are unique and
// made of letters, digits and underscores, so a revision may be listed just once.
INSTANTIATE_TEST_SUITE_P(Revisions, PreTestPath,
                         ::testing::Values(PreTestCase{374, true}, PreTestCase{375, false},
                                           PreTestCase{2418, true}),
                         [](const auto& info) { return "r" + std::to_string(info.param.revision); });

TEST_F(RunFixture, CalibrationThatNeverEndsTimesOutAfterThirtyPolls) {
  connect(374);
  {
    // The simulated controller's state has its own mutex, and the flag is changed under it.
    std::lock_guard lock(controller.state->mutex);
    controller.state->calibrationStuck = true;
  }
  auto stub = addStub("A", t_TState::Pass);
  const auto start = clock.now();

  run(true);

  // The time is read from the virtual clock, so the 32 seconds are simulated and the test does not
  // sit through them. It is a lower bound: giving up too early fails the test, extra set-up time
  // does not.
  EXPECT_GE(clock.now() - start, std::chrono::seconds(32));
  EXPECT_EQ(stub->runs, 0);
  EXPECT_EQ(program.getState(), tPState::Failed);
  const auto lines = logLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], ">> FAIL <<");
  EXPECT_EQ(lines[lines.size() - 2], "Error : Calibration is timeout !!");
  EXPECT_TRUE(contains(box->text(), "Error : Calibration is timeout !!"));
}

TEST_F(RunFixture, ACalibrationThatEndsGoesOnToThePalmCheck) {
  connect(374);
  addStub("A", t_TState::Pass);
  run(true);
  EXPECT_FALSE(contains(program.getConsole(), "Calibration is timeout"));
  // The palm check comes after the calibration, so its message proves that the run got past the
  // wait and did not merely leave out the time-out text.
  EXPECT_TRUE(contains(program.getConsole(), "Error : Palm detection failed."));
}

// Each case damages the parameters of a connected controller and expects the run to end before its
// item, with the message between the verdict and the footer.
TEST_F(RunFixture, SetUpFaultsFailTheRunWithAMessage) {
  const struct {
    const char* what;
    std::function<void(RunFixture&)> spoil;
    const char* message;
  } cases[] = {
      {"window outside the frame", [](RunFixture& f) { f.setParameter("Phy_Xn", 48); }, "outside the frame"},
      {"unknown parameter", [](RunFixture& f) { f.device.m_Parameters.clear(); }, "Warning : "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram prog;
    connect();
    // The fault goes in after connect and before Execute, so it is the run's own set-up that meets
    // it, not the connection.
    c.spoil(*this);
    // The set-up that trips over these faults runs even when the pre-test is switched off.
    TestProgram::m_DoPreTest = false;
    auto stub = std::make_shared<StubItem>("A", t_TState::Pass);
    prog.setLumivaneDevice(&device);
    prog.addBeforeTestItem(-1, stub);
    std::filesystem::remove(logFile());
    prog.StartLot("lot");
    prog.Execute(true, false);
    EXPECT_EQ(prog.getState(), tPState::Failed);
    EXPECT_EQ(stub->runs, 0);
    const auto lines = logLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], ">> FAIL <<");
    EXPECT_TRUE(contains(lines[lines.size() - 2], c.message)) << lines[lines.size() - 2];
  }
}

// Every write to a file fails while this lives, as on a full disk: the process may
// grow no file beyond its size now (the signal that would end it is ignored).
class NoFileGrows {
 public:
  // The signal is ignored before the limit drops. In the other order, a write in between would
  // raise SIGXFSZ with its default action and end the test process.
  NoFileGrows() {
    ::getrlimit(RLIMIT_FSIZE, &kept_);
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = kept_;
    // Just the soft limit goes to 0. The hard limit stays as it was, because an unprivileged
    // process could not raise that one again and the destructor could not undo the change.
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  // This undoes the constructor in reverse: the limit is lifted first, while the signal is still
  // ignored, and then the old handler comes back.
  ~NoFileGrows() {
    ::setrlimit(RLIMIT_FSIZE, &kept_);
    std::signal(SIGXFSZ, previousSignal_);
  }
  // A copy would lift the limit when it was destroyed, while the first object was still meant to
  // hold it.
  NoFileGrows(const NoFileGrows&) = delete;
  NoFileGrows& operator=(const NoFileGrows&) = delete;

 private:
  rlimit kept_{};
  void (*previousSignal_)(int) = SIG_DFL;
};

TEST_F(RunFixture, ALostDatalogLineFailsTheRun) {
  connect();
  TestProgram::m_DoPreTest = false;
  addStub("A", t_TState::Pass);
  {
    // The limit holds for the whole process, including test output that goes to a file, so the
    // block ends it before the first expectation.
    const NoFileGrows full;
    run(true);
  }
  // The item itself passed; the lost line alone turns the run into a fail.
  EXPECT_EQ(program.getState(), tPState::Failed);
  EXPECT_TRUE(contains(program.getConsole(), "Warning: Cannot write the datalog file")) << program.getConsole();
  EXPECT_TRUE(contains(program.getConsole(), ">> FAIL <<"));
}

// A batch run shows no console: a line the datalog lost is told where the
// operator looks (standard error without a window, a box with one), naming
// the datalog and the reason, once for each line lost.
TEST_F(RunFixture, ALostDatalogLineIsToldToTheOperatorNamingTheDatalog) {
  connect();
  TestProgram::m_DoPreTest = false;
  addStub("A", t_TState::Pass);
  {
    const NoFileGrows full;
    run(true);
  }
  const std::string named = "Cannot write the datalog file \"" + logFile().string() + "\": ";
  std::size_t told = 0;
  for (const auto& m : ui.messages()) {
    if (m.caption != "Stavlo: Error in writing datalog file") continue;
    ++told;
    EXPECT_TRUE(m.text.starts_with(named)) << m.text;
    // The text must go on after the colon. A message equal to the prefix would name the file but
    // give no reason.
    EXPECT_GT(m.text.size(), named.size()) << "no reason: " << m.text;
  }
  // The batch header, the item's line and the verdict.
  EXPECT_EQ(told, 3u);
}

TEST_F(RunFixture, ADatalogThatCannotOpenFailsTheRun) {
  connect();
  TestProgram::m_DoPreTest = false;
  // A folder under the datalog's name makes opening it for writing fail, whatever rights the test
  // runs with.
  std::filesystem::create_directory(logFile());
  addStub("A", t_TState::Pass);
  run(false);
  EXPECT_EQ(program.getState(), tPState::Failed);
  EXPECT_TRUE(program.getConsole().ends_with("\r\n>> FAIL <<\r\n")) << program.getConsole();
  ASSERT_FALSE(ui.messages().empty());
  EXPECT_TRUE(contains(ui.messages().front().text, "Cannot open the datalog file"));
}

// Passes, and leaves a folder where the datalog was, so that the datalog opens
// for the batch header but no longer for the verdict.
class BlocksTheDatalog : public StubItem {
 public:
  explicit BlocksTheDatalog(std::filesystem::path log) : StubItem("B", t_TState::Pass), log_(std::move(log)) {
    // With its own lines off, the item writes nothing after it has blocked the path, so the
    // verdict is the first line to meet the folder.
    set_enLog(false);
  }
  void Execute() override {
    StubItem::Execute();
    // The file has to go first, since create_directory cannot put a folder where a file of that
    // name exists. The batch header already written goes with it.
    std::filesystem::remove(log_);
    std::filesystem::create_directory(log_);
  }

 private:
  std::filesystem::path log_;
};

TEST_F(RunFixture, AVerdictTheDatalogCannotOpenForIsAFail) {
  connect();
  TestProgram::m_DoPreTest = false;
  add(std::make_shared<BlocksTheDatalog>(logFile()));
  run(true);
  EXPECT_EQ(program.getState(), tPState::Failed);
  EXPECT_TRUE(contains(program.getConsole(), "\r\n>> FAIL <<\r\n##Batch File End##"))
      << program.getConsole();
  // The pass must not show even for a moment: an operator could read a PASS line that a later FAIL
  // takes back.
  EXPECT_FALSE(contains(program.getConsole(), ">> PASS <<"));
}

// Passes, then throws before its run has ended.
class ThrowsAfterPass : public StubItem {
 public:
  ThrowsAfterPass() : StubItem("T", t_TState::Pass) {}
  void Execute() override {
    // The base sets the Pass result first, so the exception has to override a result that already
    // stands.
    StubItem::Execute();
    throw std::runtime_error("controller went away");
  }
};

TEST_F(RunFixture, AnItemThatThrowsAfterItsPassFailsTheRun) {
  connect();
  TestProgram::m_DoPreTest = false;
  add(std::make_shared<ThrowsAfterPass>());
  run(true);
  EXPECT_EQ(program.getState(), tPState::Failed);
  const Lines lines = logLinesWithoutStamps();
  ASSERT_GE(lines.size(), 3u);
  // The exception becomes the item's report: FAIL in place of the pass, code 1098, and the
  // exception's text after "stopped: ". The run then still writes its verdict and footer.
  EXPECT_EQ(lines[lines.size() - 3], ">>StubItem, Stub T, FAIL, 1098, stopped: controller went away");
  EXPECT_EQ(lines[lines.size() - 2], ">> FAIL <<");
  EXPECT_EQ(program.m_Failed, 1);
}

// A failed Obx step ends the run before any item, and its record still ends
// with the verdict: the datalog's last verdict is never an earlier panel's.
TEST_F(RunFixture, AnObxUpdateThatCannotRunFailsTheRunBeforeAnyItemAndEndsItsRecordFail) {
  const struct {
    const char* name;
    bool batch;
    // The datalog lines expected before and after the Obx step's own lines; the batch case adds
    // its header and footer here.
    std::vector<std::string> head, tail;
  } cases[] = {
      {"interactive", false, {}, {">> FAIL <<", "Update Obx Fail."}},
      {"batch",
       true,
       {"##Batch File Start##", "RQX441X-Stavlo V1.0.8.3"},
       {">> FAIL <<", "Update Obx Fail.", "##Batch File End##"}},
  };
  connect();
  TestProgram::m_DoPreTest = false;
  TestProgram::m_UseRqxLv = true;
  program.m_RqxLvName = "RQX_LV.exe";
  program.m_ObxFileName = "image.obx";
  dir.write("RQX_LV.exe", "tool");
  dir.write("image.obx", "image");
  // A PASS verdict lying in this file must not make the failed step count as passed.
  dir.write("Log.txt", ">> PASS <<\r\n");
  auto stub = addStub("A", t_TState::Pass);
  commitItems();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier panel's pass ends the datalog.
    dir.write(std::string(kDatalogFileName), ">> PASS <<\r\n");
    // The failed step of the case before leaves the lock set, and a set lock would keep the step
    // out of this run.
    device.set_Status_Execution_Button_Lock(false);
    stub->runs = 0;
    run(c.batch);

    EXPECT_EQ(program.getState(), tPState::Failed);
    EXPECT_EQ(stub->runs, 0);
    EXPECT_TRUE(device.Status_Execution_Button_Lock());
    EXPECT_EQ(box->text(), "Update Obx Fail.");
    EXPECT_NE(program.getConsole().find(">> FAIL <<"), std::string::npos) << program.getConsole();
    std::vector<std::string> expected{">> PASS <<"};
    expected.insert(expected.end(), c.head.begin(), c.head.end());
    for (const char* line : {"Update Obx Start.", "Connection Timout After Updating Obx.", ">>Update Obx Fail.", ""})
      expected.emplace_back(line);
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    auto lines = logLines();
    ASSERT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(lines);
    // One earlier verdict, then the head, then two lines of the step come before it: index 3 in
    // the interactive case (1 + 0 + 2) and 5 in the batch case (1 + 2 + 2).
    const std::size_t failLine = 1 + c.head.size() + 2;
    EXPECT_TRUE(lines[failLine].starts_with(">>Update Obx Fail. 20")) << lines[failLine];
    EXPECT_EQ(lines[failLine].size(), std::string(">>Update Obx Fail. ").size() + 19);
    // The 19 characters of date and time change from run to run. Once their start and length are
    // checked, the line is cut to fixed text so that the whole datalog can be compared at once.
    lines[failLine] = ">>Update Obx Fail.";
    EXPECT_EQ(lines, expected);
  }

  // The lock keeps the step out of the next run until the panel is re-plugged.
  std::filesystem::remove(logFile());
  run(false);
  EXPECT_EQ(stub->runs, 1);
  EXPECT_EQ(program.getState(), tPState::Passed);
}

TEST_F(RunFixture, ReplugRuleLocksStartAfterTheItems) {
  connect();
  TestProgram::m_DoPreTest = false;
  TestProgram::m_EnableButtonNeedRePlugin = true;
  addStub("A", t_TState::Pass);
  run(false);
  EXPECT_EQ(program.getState(), tPState::Passed);
  // The run passed, so the lock comes from the re-plug rule here and not from a failure, as it
  // does in the Obx test.
  EXPECT_TRUE(device.Status_Execution_Button_Lock());
}

}  // namespace
}  // namespace testprogram::runtest
