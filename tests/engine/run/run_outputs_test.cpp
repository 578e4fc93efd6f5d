// What a run leaves behind it: the datalog under the scanned bar code and the
// verdict handed to the dispatch tool (a stand-in script that records its
// arguments).

#include "run_fixture.h"

#include <algorithm>
#include <fstream>
#include <functional>

#include "support/another_user.h"

namespace testprogram::runtest {
namespace {

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// The pre-test is off after SetUp, so the verdict of a run comes from the queued items unless a
// test turns it on again.
struct RunOutputs : RunFixture {
  void SetUp() override {
    RunFixture::SetUp();
    connect();
    TestProgram::m_DoPreTest = false;
  }
  // Queues a stub that reports the code while it executes, as a scanning item does. The code
  // therefore reaches the program during run(), not here.
  void scan(std::string code, t_TState outcome = t_TState::Pass) {
    auto item = addStub("Get BarCode", outcome);
    item->barCodeToScan = std::move(code);
  }
  // Mode 0700 lets the owner start the script and keeps group and others from writing it, which
  // the run insists on. The copy throws if a tool is already there, so a test that installs it
  // twice must remove the first.
  void installDispatchTool() {
    const auto tool = dir / std::string(kDispatchToolName);
    std::filesystem::copy_file(std::filesystem::path(LV_FIXTURES_DIR) / "run_engine" / "record_args.sh", tool);
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    TestProgram::m_UseTrunvex = true;
  }
  std::filesystem::path argsFile() const { return dir / "dispatch_args.txt"; }
};

// The older ABC.txt must be replaced, not appended to: exactly the three lines of this run remain
// in it. The datalog itself must still exist afterwards, but empty.
TEST_F(RunOutputs, TheDatalogMovesToTheBarCodeFile) {
  dir.write("ABC.txt", "older run\r\n");
  scan("ABC");
  run(false);
  EXPECT_EQ(program.getState(), tPState::Passed);
  EXPECT_EQ(program.runData().m_BarCode, "ABC");
  const auto moved = crlfLines(readAll(dir / "ABC.txt"));
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_EQ(moved[0], "stub log of Get BarCode");
  EXPECT_EQ(withoutStamp(moved[1]), ">>StubItem, Stub Get BarCode, PASS, 0000, (null)");
  EXPECT_EQ(moved[2], ">> PASS <<");
  ASSERT_TRUE(std::filesystem::exists(logFile()));
  EXPECT_EQ(std::filesystem::file_size(logFile()), 0u);
}

TEST_F(RunOutputs, ABarCodeThatCannotNameAFileLeavesTheDatalog) {
  // Taken as a path, this code would put the file beside the test folder instead of inside it.
  scan("../ABC");
  run(false);
  EXPECT_EQ(program.getState(), tPState::Passed);
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "ABC.txt"));
  EXPECT_EQ(crlfLines(readAll(logFile())).back(), ">> PASS <<");
  EXPECT_TRUE(contains(program.getConsole(), "Warning: the datalog stays in stavlo_testlog.txt"))
      << program.getConsole();
}

TEST_F(RunOutputs, ABarCodeNamingTheDatalogItselfLeavesItWhole) {
  // With .txt added, this code is the datalog's own name, so source and target would be one file.
  // All three lines must survive.
  scan("stavlo_testlog");
  run(false);
  EXPECT_EQ(program.getState(), tPState::Passed);
  const auto lines = crlfLines(readAll(logFile()));
  ASSERT_EQ(lines.size(), 3u) << readAll(logFile());
  EXPECT_EQ(lines[2], ">> PASS <<");
  EXPECT_TRUE(contains(program.getConsole(),
                       "Warning: the datalog stays in stavlo_testlog.txt: the bar code names the "
                       "station's own file stavlo_testlog.txt"))
      << program.getConsole();
}

// No test log may take a simulated verdict for a panel's; a real controller's
// log is written as it always was.
TEST_F(RunOutputs, ARunOnTheSimulatedControllerSaysSoAboveItsVerdict) {
  // No bar code is scanned, so both runs add to the same datalog. The second run() has nothing
  // queued and repeats the item already in the program, this time with the simulation flag off.
  addStub("Measure", t_TState::Pass);
  TestProgram::m_SimulatedController = true;
  run(true);
  TestProgram::m_SimulatedController = false;
  run(true);
  const auto lines = logLinesWithoutStamps();
  const std::vector<std::string> oneRun = {
      "##Batch File Start##", "RQX441X-Stavlo V1.0.8.3", "stub log of Measure",
      ">>StubItem, Stub Measure, PASS, 0000, (null)"};
  std::vector<std::string> expected = oneRun;
  expected.insert(expected.end(),
                  {"The controller was simulated (LUMIVANE_HID): no real panel was tested.",
                   ">> PASS <<", "##Batch File End##"});
  // The second block differs from the first only in lacking the line about the simulation.
  expected.insert(expected.end(), oneRun.begin(), oneRun.end());
  expected.insert(expected.end(), {">> PASS <<", "##Batch File End##"});
  EXPECT_EQ(lines, expected);
}

TEST_F(RunOutputs, TheDispatchToolGetsTheVerdictAndTheBarCode) {
  installDispatchTool();
  scan("SN-42.a");
  run(false);
  // The script records one argument per line, so this shows three separate arguments in their
  // order.
  EXPECT_EQ(readAll(argsFile()), "Kelmoray\nPASS\nSN-42.a\n");
  // With the dispatch tool the datalog stays.
  EXPECT_FALSE(std::filesystem::exists(dir / "SN-42.a.txt"));
  EXPECT_EQ(crlfLines(readAll(logFile())).back(), ">> PASS <<");
}

TEST_F(RunOutputs, WithoutABarCodeTheToolGetsTheVerdictAlone) {
  installDispatchTool();
  addStub("A", t_TState::Fail, 3, "Bad");
  run(false);
  // Without a bar code there is no third argument at all, not even an empty one.
  EXPECT_EQ(readAll(argsFile()), "Kelmoray\nFAIL\n");
}

TEST_F(RunOutputs, ARunThatFailedInThePreTestSendsFail) {
  installDispatchTool();
  // SetUp turned the pre-test off. The stub itself would pass, so the FAIL handed on can only come
  // from the panel check.
  TestProgram::m_DoPreTest = true;
  controller.state->panel.setKind(sim::PanelKind::NoPanel);  // fails the panel check
  addStub("A", t_TState::Pass);
  run(false);
  EXPECT_EQ(program.getState(), tPState::Failed);
  EXPECT_EQ(readAll(argsFile()), "Kelmoray\nFAIL\n");
}

TEST_F(RunOutputs, ABarCodeUnfitForACommandLineDoesNotStartTheTool) {
  installDispatchTool();
  // A space is enough to make the code unfit. The missing argument file proves that the script
  // never ran, since running it would have written one.
  scan("A B");
  run(false);
  EXPECT_FALSE(std::filesystem::exists(argsFile()));
  EXPECT_TRUE(contains(program.getConsole(), "Warning: Trunvex.exe not started")) << program.getConsole();
}

TEST_F(RunOutputs, ADispatchToolNotTheStationsOwnIsNotStarted) {
  installDispatchTool();
  const auto tool = dir / std::string(kDispatchToolName);
  std::filesystem::permissions(tool, std::filesystem::perms::all);  // 0777: anyone may put code in it
  // No item is queued: the tool is refused whatever the run had to report.
  run(false);
  EXPECT_FALSE(std::filesystem::exists(argsFile()));
  EXPECT_TRUE(contains(program.getConsole(), "Warning: Trunvex.exe not started: dispatch tool " +
                                                 tool.string() +
                                                 " is refused: group or others may write it (mode 0777)"))
      << program.getConsole();

  // The mode is put right first, so that only the owner is left as a ground for the second
  // refusal.
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  // The refusal by mode has already been checked when a user without root rights skips the rest.
  if (!testsupport::handToAnotherUser(tool)) GTEST_SKIP() << "only root can hand the tool to another user";
  run(false);
  EXPECT_FALSE(std::filesystem::exists(argsFile()));
  EXPECT_TRUE(contains(program.getConsole(), "is refused: it belongs to user 4242")) << program.getConsole();
}

// A batch run shows no console: a verdict that was not handed on, or that
// the tool may not have taken, is said on standard error (the UI's message
// without a window), naming the tool and why. An interactive run says it on
// its console.
TEST_F(RunOutputs, AVerdictNotHandedOnIsToldToTheOperatorOfABatchRun) {
  // Each case spoils one thing about the hand-over and gives the start of the warning it must
  // cause. For the unfit bar code the reason itself is left open.
  const auto tool = dir / std::string(kDispatchToolName);
  const struct {
    const char* name;
    std::function<void()> spoil;
    std::string said;
  } cases[] = {
      {"refused_tool", [&] { std::filesystem::permissions(tool, std::filesystem::perms::all); },
       "Warning: Trunvex.exe not started: dispatch tool " + tool.string() +
           " is refused: group or others may write it (mode 0777)"},
      {"bar_code_unfit", [&] { scan("A B"); }, "Warning: Trunvex.exe not started: "},
      {"tool_ends_badly",
       [&] {
         // Truncating an existing file keeps its mode, so the new script is still executable and
         // private to the owner. The temporary stream closes at the end of the statement, before
         // the tool is started.
         std::ofstream(tool, std::ios::trunc) << "#!/bin/sh\nexit 3\n";
       },
       "Warning: Trunvex.exe did not end well: exit code 3"},
  };
  // The six passes share one program and one folder. Each therefore starts with a fresh tool and
  // no messages, and takes its items out of the program at the end.
  for (const auto& c : cases) {
    for (const bool batch : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (batch ? ", batch" : ", interactive"));
      // Does nothing on the first pass, when no tool is there yet. Later it clears the way for the
      // copy, which does not overwrite.
      std::filesystem::remove(tool);
      installDispatchTool();
      ui.clear();
      // Must follow the installation, because two of the cases change the installed tool.
      c.spoil();
      run(batch);
      EXPECT_TRUE(contains(program.getConsole(), c.said)) << program.getConsole();
      const auto shown = ui.messages();
      const auto told =
          std::count_if(shown.begin(), shown.end(), [&](const auto& m) { return m.text.starts_with(c.said); });
      // Exactly one message in a batch run, so a repeated warning fails too. An interactive run
      // shows none, as its console already has the text.
      EXPECT_EQ(told, batch ? 1 : 0);
      while (program.getItemCount() > 0) program.removeTestItem(0);
    }
  }
}

// The datalog name is a symbolic link here. Opening it for truncation would follow the link and
// empty the other file, so both the target's text and the link must be unchanged.
TEST_F(RunOutputs, CleanLogNeverEmptiesTheFileALinkLeadsTo) {
  const auto victim = dir.write("another_users_notes.txt", "kept\r\n");
  std::filesystem::create_symlink(victim, logFile());
  program.CleanLog();
  EXPECT_EQ(readAll(victim), "kept\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(logFile()));
}

// An ordinary datalog is emptied in place: the file must still be there, with size 0.
TEST_F(RunOutputs, CleanLogEmptiesTheDatalog) {
  dir.write(std::string(kDatalogFileName), "earlier\r\n");
  program.CleanLog();
  EXPECT_EQ(std::filesystem::file_size(logFile()), 0u);
}

}  // namespace
}  // namespace testprogram::runtest
