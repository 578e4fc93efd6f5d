/*
 * Checks the rules behind a run one by one, on plain values and on small files in temporary
 * folders, with no controller connected. The first tests cover the text of the log lines, the
 * firmware generation, the panel check and the scaling of reference images. The later ones follow
 * the bar code from its check to the tool's arguments and the move of the datalog, and then turn
 * to the Obx tool's log and to when tools may start. Tables hold values on both sides of a limit,
 * and each failure message names its case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine_core/test_item.h"
#include "engine/items/image_tool.h"
#include "engine_core/datalog_texts.h"
#include "engine/program/run_data.h"
#include "engine/items/bar_code_rule.h"
#include "engine/run/run_engine_rules.h"
#include "panel/touch/reference_images.h"
#include "panel/touch/firmware_generation.h"
#include "engine/run/run_obx_tool.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace testprogram {
namespace {

using testitem::t_TState;
using testsupport::readText;

// An item whose outcome the test sets.
class ReportedItem : public testitem::TestItem {
 public:
  // Puts the outcome straight into the base class fields, so a report line can be formatted
  // without executing the item.
  ReportedItem(t_TState state, std::uint32_t code, std::string message) : TestItem(0) {
    SetNames("ProgFlash", "Program Firmware", "ProgFlash\t: ");
    m_TestState = state;
    m_ErrorCode = code;
    m_ErrorMsg = std::move(message);
  }
};

// The code is padded to four digits but never cut: 7 gives 0007 and 123456 stays whole. Code and
// message of a failure are replaced separately: code 0 becomes 1098 even when there is a message,
// while the stock text appears only when the message is empty. A pass prints (null) in place of
// its message.
TEST(ReportLine, FieldsForEveryOutcome) {
  struct Case {
    t_TState state;
    std::uint32_t code;
    const char* message;
    const char* expected;
  } cases[] = {
      {t_TState::Pass, 0, "", ">>ProgFlash, Program Firmware, PASS, 0000, (null), 2024/01/02 03:04:05"},
      // A pass hides whatever code the item left.
      {t_TState::Pass, 1905, "x", ">>ProgFlash, Program Firmware, PASS, 0000, (null), 2024/01/02 03:04:05"},
      {t_TState::Fail, 1905, "Writing Flash Error",
       ">>ProgFlash, Program Firmware, FAIL, 1905, Writing Flash Error, 2024/01/02 03:04:05"},
      {t_TState::Fail, 7, "Seven", ">>ProgFlash, Program Firmware, FAIL, 0007, Seven, 2024/01/02 03:04:05"},
      // A failure without a code of its own never shows the passing code.
      {t_TState::Fail, 0, "", ">>ProgFlash, Program Firmware, FAIL, 1098, Item ended without a verdict, 2024/01/02 03:04:05"},
      {t_TState::Fail, 0, "Why", ">>ProgFlash, Program Firmware, FAIL, 1098, Why, 2024/01/02 03:04:05"},
      {t_TState::Fail, 123456, "Big", ">>ProgFlash, Program Firmware, FAIL, 123456, Big, 2024/01/02 03:04:05"},
      // An item that stayed idle or ended in error counts as failed.
      {t_TState::Idle, 0, "", ">>ProgFlash, Program Firmware, FAIL, 1098, Item ended without a verdict, 2024/01/02 03:04:05"},
      {t_TState::Error, 1001, "Open Device Error",
       ">>ProgFlash, Program Firmware, FAIL, 1001, Open Device Error, 2024/01/02 03:04:05"},
  };
  for (const auto& c : cases) {
    const ReportedItem item(c.state, c.code, c.message);
    // The time is passed in, so the expected text can be exact to the second.
    EXPECT_EQ(FormatReportLine(item, "2024/01/02 03:04:05"), c.expected);
  }
}

TEST(IdentityLine, RevisionInDecimalAndIdsInUpperCaseHex) {
  // The revision is the low 12 bits of the firmware id: 0x178 is 376, and 0x972 in the next line
  // is 2418. The ids are padded to at least four hex digits, and a longer one such as 0x12345 is
  // not cut.
  EXPECT_EQ(FormatIdentityLine(0x13302178, 0x1a2b, 0x5), "FWID = 376\t XMLS_ID1 = 0x1A2B\t XMLS_ID2 = 0x0005");
  EXPECT_EQ(FormatIdentityLine(0x13302972, 0x12345, 0), "FWID = 2418\t XMLS_ID1 = 0x12345\t XMLS_ID2 = 0x0000");
}

TEST(FirmwareGeneration, RevisionDecidesAndTwentyFourEighteenIsOld) {
  // Revisions from 375 on are current, with 2418 as the one exception in this table. Its
  // neighbours 2417 and 2419 are listed to show that the exception is a single value and not a
  // second limit.
  const struct {
    std::uint32_t revision;
    bool current;
  } cases[] = {{0, false}, {374, false}, {375, true}, {376, true}, {2417, true}, {2418, false}, {2419, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsCurrentFirmware(0x13302000 | c.revision), c.current) << c.revision;
  }
}

// Both ends belong to the window: columns 2 to 7 and rows 1 to 8, so 6 x 8 = 48 of the 100 cells.
// Columns and rows differ in number, which exposes code that swaps them.
lv_device::FrameGeometry window10x10() {
  return {.width = 10, .height = 10, .firstCS = 2, .lastCS = 7, .firstCD = 1, .lastCD = 8};
}

// Both limits are strict. A cell must exceed 5000 for its row to count, and more than five rows
// must count for a panel to be present. The cases sit directly on and directly above each limit.
TEST(PanelCheck, MoreThanFiveRowsAboveFiveThousand) {
  const lv_device::FrameGeometry w = window10x10();
  struct Case {
    int rowsHigh;
    std::uint16_t value;
    std::size_t counted;
    bool present;
  } cases[] = {
      {5, 5001, 5, false},
      {6, 5001, 6, true},
      {8, 5000, 0, false},  // exactly 5000 is not above
      {8, 5001, 8, true},
  };
  for (const auto& c : cases) {
    // The background of 3000 stays below the limit. Cells are stored row by row, ten to a row, so
    // the first high cell is at (1 + 0) * 10 + 7 = 17. One such cell is enough for its row.
    std::vector<std::uint16_t> frame(100, 3000);
    // One high cell per row, in the window's last column.
    for (int r = 0; r < c.rowsHigh; ++r) frame[(w.firstCD + r) * 10 + w.lastCS] = c.value;
    EXPECT_EQ(CountPanelRows(frame, w), c.counted) << c.rowsHigh << " " << c.value;
    EXPECT_EQ(PanelPresent(CountPanelRows(frame, w)), c.present);
  }
  // Cells outside the window's rows or columns do not count.
  std::vector<std::uint16_t> outside(100, 3000);
  // This loop raises the first and last column, the next one the first and last row. Together they
  // form a border around the frame that the window never touches, so the count must stay 0.
  for (int r = 0; r < 10; ++r) {
    outside[r * 10 + 0] = 9000;
    outside[r * 10 + 9] = 9000;
  }
  for (int c = 0; c < 10; ++c) {
    outside[c] = 9000;
    outside[90 + c] = 9000;
  }
  EXPECT_EQ(CountPanelRows(outside, w), 0u);
}

// The parameter 0x0207 holds the gain 2 in its high byte and the shift 7 in its low byte. Nodes
// are scaled when the shift is 7, the gain is not 0 and the configuration is 2, 5, 6 or 7. The
// other cases in the table must return the raw frame.
TEST(ReferenceImages, GainRuleAndLimit) {
  const lv_device::FrameGeometry w = window10x10();
  std::vector<std::uint16_t> frame(100);
  // Each node gets its own value, 1000 to 1099, so that a node copied from the wrong place shows
  // up in the raw cases.
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint16_t>(1000 + i);
  // In the window image this node has index (1 - 1) * 6 + (5 - 2) = 3, which the last check of the
  // test uses.
  frame[15] = 60000;  // row 1, column 5: inside the window
  struct Case {
    const char* what;
    std::int32_t algoRsvd7;
    std::int32_t lvsCfg;
    std::uint32_t gain;  // 0: raw
  } cases[] = {
      {"gain 2 shift 7 cfg 2", 0x0207, 2, 2},   {"cfg 5", 0x0207, 5, 2},
      {"cfg 6", 0x0207, 6, 2},                  {"cfg 7 gain 255", 0xFF07, 7, 255},
      {"shift not 7", 0x0206, 2, 0},            {"gain 0", 0x0007, 2, 0},
      {"configuration 3", 0x0207, 3, 0},        {"gain 1 is scaled", 0x0107, 2, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::uint16_t> all, win;
    CaptureReferenceImages(frame, w, c.algoRsvd7, c.lvsCfg, all, win);
    ASSERT_EQ(all.size(), 100u) << c.what;
    ASSERT_EQ(win.size(), 6u * 8u) << c.what;
    for (std::size_t i = 0; i < 100; ++i) {
      // A node of 1034 with gain 2 becomes 2068 >> 7 = 16. The product is taken in 32 bits,
      // because 60000 * 255 = 15300000 does not fit in 16, and the shifted 119531 is then limited
      // to 65535.
      const std::uint32_t expected =
          c.gain == 0 ? frame[i] : std::min<std::uint32_t>((frame[i] * c.gain) >> 7, 65535);
      ASSERT_EQ(all[i], expected) << c.what << " node " << i;
    }
    // Row by row over the window.
    EXPECT_EQ(win[0], all[1 * 10 + 2]) << c.what;
    // The sixth value ends the first window row at column 7. The next one must jump to column 2 of
    // the following row, from frame index 17 to 22.
    EXPECT_EQ(win[5], all[1 * 10 + 7]) << c.what;
    EXPECT_EQ(win[6], all[2 * 10 + 2]) << c.what;
    EXPECT_EQ(win.back(), all[8 * 10 + 7]) << c.what;
  }
  // States the limit as a plain number, apart from the loop, whose expected values come from the
  // same formula.
  std::vector<std::uint16_t> all, win;
  CaptureReferenceImages(frame, w, 0xFF07, 2, all, win);
  EXPECT_EQ(all[15], 65535);  // 60000 * 255 >> 7 is far above 16 bits
  EXPECT_EQ(win[3], 65535);
}

// Letters, digits, dash, underscore and dot are accepted, but not a dot in front. An empty code, a
// slash or backslash, a space, a semicolon and bytes beyond ASCII are refused.
TEST(BarCode, OnlyPlainNamesMayNameAFileOrGoOnACommandLine) {
  const struct {
    const char* code;
    bool safe;
  } cases[] = {{"ABC", true},      {"a-b_c.9", true},  {"SN-0001.x", true}, {"", false},
               {".hidden", false}, {"../x", false},    {"a/b", false},      {"a b", false},
               {"a;rm", false},    {"\xc3\xa9", false}, {"a\\b", false}};
  for (const auto& c : cases) {
    const platform::Result<void> safe = IsSafeBarCode(c.code);
    EXPECT_EQ(safe.ok(), c.safe) << c.code;
    // A refusal must carry a reason, and an accepted code must not, since callers show this text
    // to the operator.
    EXPECT_EQ(safe.error().empty(), c.safe) << c.code;
  }
}

// The bar code is an element of its own and not joined to the verdict. An empty one is left out,
// so the list then has two elements.
TEST(Dispatch, CompanyWordVerdictAndTheBarCodeAsItsOwnArgument) {
  EXPECT_EQ(DispatchArguments(true, "ABC"), (std::vector<std::string>{"Kelmoray", "PASS", "ABC"}));
  EXPECT_EQ(DispatchArguments(false, ""), (std::vector<std::string>{"Kelmoray", "FAIL"}));
}

// None of the older run may remain in the target, and the log must exist again at once, empty, for
// the next run.
TEST(DatalogMove, ReplacesAnOlderFileAndLeavesAnEmptyLog) {
  TempDir dir;
  const auto log = dir.write("stavlo_testlog.txt", "run lines\r\n");
  dir.write("ABC.txt", "older run\r\n");
  const auto moved = MoveDatalogToBarCodeFile(log, "ABC");
  ASSERT_TRUE(moved.ok()) << moved.error();
  EXPECT_EQ(readText(dir / "ABC.txt"), "run lines\r\n");
  ASSERT_TRUE(std::filesystem::exists(log));
  EXPECT_EQ(std::filesystem::file_size(log), 0u);
}

// A refused name and a move that fails in the file system both come back as a result with a
// reason, and in both cases the log keeps its lines.
TEST(DatalogMove, AnUnsafeBarCodeOrAFailedMoveKeepsTheLog) {
  TempDir dir;
  const auto log = dir.write("stavlo_testlog.txt", "run lines\r\n");
  const auto escaped = MoveDatalogToBarCodeFile(log, "../escape");
  EXPECT_FALSE(escaped.ok());
  EXPECT_FALSE(escaped.error().empty());
  // This is where the code would lead if it were joined to the folder unchecked.
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.txt"));
  // A folder of that name cannot be replaced by the log.
  dir.write("DIR.txt/keep", "keep");
  // The code passes as a name here, but DIR.txt is a folder with a file in it, so the failure
  // comes from the move itself.
  const auto ontoFolder = MoveDatalogToBarCodeFile(log, "DIR");
  EXPECT_FALSE(ontoFolder.ok());
  EXPECT_FALSE(ontoFolder.error().empty());
  EXPECT_EQ(readText(log), "run lines\r\n");
  EXPECT_EQ(readText(dir / "DIR.txt/keep"), "keep");
}

// A target is recognised by the file it leads to as well as by its name. SN1 to SN4 are harmless
// names, and only the planted link makes each of them a station file.
TEST(DatalogMove, ABarCodeNamingAStationFileLeavesEveryFileAsItWas) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    const char* code;
    std::function<void(const TempDir&)> plant;
  };
  const std::vector<Case> table{
      {"the datalog's own name", "stavlo_testlog", [](const TempDir&) {}},
      {"a hard link to the datalog", "SN1",
       [](const TempDir& d) { fs::create_hard_link(d / "stavlo_testlog.txt", d / "SN1.txt"); }},
      {"a symbolic link to the datalog", "SN2",
       [](const TempDir& d) { fs::create_symlink(d / "stavlo_testlog.txt", d / "SN2.txt"); }},
      {"the Obx tool's log", "Log", [](const TempDir&) {}},
      {"a hard link to the keys", "SN3",
       [](const TempDir& d) { fs::create_hard_link(d / "keys.ini", d / "SN3.txt"); }},
      {"a link to the settings", "SN4",
       [](const TempDir& d) { fs::create_symlink(d / "config.ini", d / "SN4.txt"); }},
  };
  for (const auto& c : table) {
    // A fresh folder for each case keeps the links of one from reaching the next.
    TempDir dir;
    const auto log = dir.write("stavlo_testlog.txt", "run lines\r\n");
    dir.write("Log.txt", ">> FAIL <<\r\n");
    dir.write("keys.ini", "[Station]\r\n");
    dir.write("config.ini", "[Test]\r\n");
    // The links are made after the files, because a hard link needs an existing target.
    c.plant(dir);
    const auto moved = MoveDatalogToBarCodeFile(log, c.code);
    EXPECT_FALSE(moved.ok()) << c.what;
    // The wording tells this refusal from a move that was tried and failed, which would also be
    // not ok.
    EXPECT_NE(moved.error().find("station's own file"), std::string::npos) << c.what << ": " << moved.error();
    EXPECT_EQ(readText(log), "run lines\r\n") << c.what;
    EXPECT_EQ(readText(dir / "Log.txt"), ">> FAIL <<\r\n") << c.what;
    EXPECT_EQ(readText(dir / "keys.ini"), "[Station]\r\n") << c.what;
    EXPECT_EQ(readText(dir / "config.ini"), "[Test]\r\n") << c.what;
  }
}

TEST(ObxLog, LastFailAfterLastPassFails) {
  TempDir dir;
  const auto lines = [](std::vector<std::string> v) {
    std::string text;
    for (const auto& l : v) text += l + "\r\n";
    return text;
  };
  const struct {
    std::string content;
    bool passed;
  } cases[] = {
      {lines({"a", "b", "c", "x >> PASS << y", "d", ">> FAIL <<"}), false},
      {lines({"a", "b", ">> FAIL <<", "c", "d", "e", "f", ">> PASS <<"}), true},
      {lines({"nothing", "here"}), true},
      {lines({">> FAIL <<"}), false},  // a FAIL on the first line with no PASS at all
      {lines({">> PASS << >> FAIL <<"}), true},
      {lines({"", ">> FAIL <<"}), false},
  };
  for (const auto& c : cases) {
    const auto file = dir.write("Log.txt", c.content);
    EXPECT_EQ(ObxLogPassed(file), c.passed) << c.content;
  }
  // A file that is not there fails, unlike one that is there without a marker.
  EXPECT_FALSE(ObxLogPassed(dir / "missing.txt"));
}

TEST(ObxTool, AToolOthersMayWriteIsNotStarted) {
  TempDir dir;
  // If it were started, the script would leave started.txt in its working folder, so the absence
  // of that file proves that nothing ran.
  const auto tool = dir.write("RQX_LV", "#!/bin/sh\necho started > started.txt\n");
  std::filesystem::permissions(tool, std::filesystem::perms::all);  // 0777
  // Both kinds of call must be refused before a process starts, with the same reason.
  for (const ImageToolCall call : {ImageToolCall::Update, ImageToolCall::Reset}) {
    const platform::ProcessResult run = RunImageTool(tool, call, "image.obx", dir.path());
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.error, "image tool " + tool.string() +
                             " is refused: group or others may write it (mode 0777)");
    EXPECT_NE(ImageToolTrouble(run), "") << "an update it did not make fails";
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "started.txt"));
}

// The request holds only the callback and the kind of call. Both kinds must return -1 before the
// callback is used, so no connection change is asked for on behalf of a tool that cannot run.
TEST(ObxTool, WithoutAControllerObjectNothingRuns) {
  ObxToolRequest request;
  int requests = 0;
  request.requestConDiscon = [&] { ++requests; };
  request.call = ObxToolCall::ForceIsp;
  EXPECT_EQ(RunObxTool(request), -1);
  request.call = ObxToolCall::Update;
  EXPECT_EQ(RunObxTool(request), -1);
  EXPECT_EQ(requests, 0);
}

}  // namespace
}  // namespace testprogram
