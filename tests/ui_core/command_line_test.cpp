/*
 * Checks how start arguments turn into a parsed command line, a program file path and an exit
 * code. windowArguments first brings the raw list to the fixed five texts, and parseCommandLine
 * reads flags and ids from those five by position. The table gives such sets of five directly, so
 * its rows do not depend on the padding step. The remaining tests call the smaller functions for
 * hexadecimal ids, file names and the exit code on their own.
 */
#include "ui/core/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace LumivaneGUI {
namespace {

// A short list is padded with empty texts. Six arguments are not cut down to five: the whole list
// is dropped, just as for an empty one.
TEST(WindowArguments, OneToFiveInOrderOtherwiseFiveEmpty) {
  const std::vector<std::string> two{"prog.lvcf", "NOSTOP"};
  EXPECT_EQ(windowArguments(two), (CommandArguments{"prog.lvcf", "NOSTOP", "", "", ""}));
  const std::vector<std::string> six{"a", "b", "c", "d", "e", "f"};
  EXPECT_EQ(windowArguments(six), CommandArguments{});
  EXPECT_EQ(windowArguments({}), CommandArguments{});
}

// In the rows batch follows the first argument alone: text there sets it, even the word NOSTOP.
struct LineCase {
  CommandArguments args;
  bool batch, noStop, debug, msg, vidPid;
  std::uint32_t vid, pid;
};

class CommandLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTable, Flags) {
  const LineCase& c = GetParam();
  const CommandLine line = parseCommandLine(c.args);
  EXPECT_EQ(line.runBatchFile, c.batch);
  EXPECT_EQ(line.noStop, c.noStop);
  EXPECT_EQ(line.debug, c.debug);
  EXPECT_EQ(line.msg, c.msg);
  EXPECT_EQ(line.vidPid, c.vidPid);
  // The ids are compared only for an accepted pair, so the zeros in the other rows are fillers and
  // not expectations.
  if (c.vidPid) {
    EXPECT_EQ(line.vid, c.vid);
    EXPECT_EQ(line.pid, c.pid);
  }
}

// The row's five arguments by their letters and digits, one underscore before each.
std::string lineName(const LineCase& c) {
  // Test names must be unique and made of letters, digits and underscores. The underscore before
  // each argument keeps empty positions apart: {"p", "MSG", "DEBUG", "", ""} gives
  // args_p_MSG_DEBUG__.
  std::string name = "args";
  for (const std::string& a : c.args) {
    name += '_';
    for (char ch : a)
      if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  }
  return name;
}

void PrintTo(const LineCase& c, std::ostream* out) { *out << lineName(c); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTable,
    ::testing::Values(
        LineCase{{"", "", "", "", ""}, false, false, false, false, false, 0, 0},
        LineCase{{"p.lvcf.encp", "NOSTOP", "", "", ""}, true, true, false, false, false, 0, 0},
        // Words in either position, case included.
        LineCase{{"p", "MSG", "DEBUG", "", ""}, true, false, true, true, false, 0, 0},
        LineCase{{"p", "nostop", "Debug", "", ""}, true, false, false, false, false, 0, 0},
        LineCase{{"p", "", "NOSTOP", "29bd", "4101"}, true, true, false, false, true, 0x29BD,
                 0x4101},
        // Blanks around the digits are taken; a prefix is not.
        LineCase{{"p", "", "", " 29BD ", "1\t"}, true, false, false, false, true, 0x29BD, 1},
        LineCase{{"p", "", "", "0x29BD", "4101"}, true, false, false, false, false, 0, 0},
        // Only one id: the pair counts as not given.
        LineCase{{"p", "", "", "29BD", ""}, true, false, false, false, false, 0, 0},
        LineCase{{"p", "", "", "", "4101"}, true, false, false, false, false, 0, 0},
        LineCase{{"p", "", "", "xyz", "4101"}, true, false, false, false, false, 0, 0},
        // Option words outside positions 2 and 3 do nothing.
        LineCase{{"NOSTOP", "", "", "", ""}, true, false, false, false, false, 0, 0}),
    [](const auto& info) { return lineName(info.param); });

// One bad digit in "12G4" drops the good "4101" with it. Nine hexadecimal digits no longer fit 32
// bits and give no value, while eight F digits are the largest that do.
TEST(CommandLine, NonHexIdsAreRefusedNotFatal) {
  const CommandLine line = parseCommandLine({"p", "", "", "12G4", "4101"});
  EXPECT_FALSE(line.vidPid);
  EXPECT_TRUE(line.idsRefused);
  EXPECT_FALSE(parseCommandLineHex("123456789").has_value());
  EXPECT_EQ(parseCommandLineHex("FFFFFFFF"), 0xFFFFFFFFu);
}

struct PathCase {
  std::string argument;
  std::string expected;
};

// A bare name is joined to the folder passed in, so "prog.encp" becomes /st/prog.lvcf.enc.
// "progs\\a.lvcf" already has a folder and therefore stays relative, without /st.
TEST(ProgramFilePath, AllProgramFormsReadTheEncpFileInTheProgramFolder) {
  const std::vector<PathCase> table{
      {"", "/st/stavlo_config.lvcf.enc"},
      {"prog.lvcf", "/st/prog.lvcf.enc"},
      {"prog.lvcf.enc", "/st/prog.lvcf.enc"},
      {"prog.lvcf.encp", "/st/prog.lvcf.enc"},
      {"prog.encp", "/st/prog.lvcf.enc"},
      // A name with a folder is taken as it stands; Windows separators map.
      {"/data/progs/a.lvcf.encp", "/data/progs/a.lvcf.enc"},
      {"progs\\a.lvcf", "progs/a.lvcf.enc"},
      // No program-file extension: nothing is named.
      {"prog", ".enc"},
  };
  for (const auto& c : table) {
    EXPECT_EQ(programFilePath(c.argument, "/st"), c.expected) << c.argument;
  }
}

// The batch flag is the sole input, so 1 says nothing about how a batch run went.
TEST(ExitCode, ZeroInteractiveOneForEveryBatchStart) {
  EXPECT_EQ(exitCodeFor(false), 0);
  EXPECT_EQ(exitCodeFor(true), 1);
}

}  // namespace
}  // namespace LumivaneGUI
