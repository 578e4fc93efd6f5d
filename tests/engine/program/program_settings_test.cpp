/*
 * Writes small config.ini files into a temporary directory, has LoadINI read them and checks where
 * each value ends up. Some settings land in the program object, others in static switches shared
 * by all programs, and the refused firmware goes on to the attached device. The static switches
 * outlive a test, so each test loads its own settings before it checks anything.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "engine/program/test_program.h"
#include "platform/trace_sink.h"
#include "support/temp_dir.h"

namespace testprogram {
namespace {

TEST(ProgramSettings, LoadIniFillsTheProgramAndTheSharedSwitches) {
  TempDir dir;
  // The ids are hexadecimal without a prefix: 0110 becomes 0x110, which is 272. A bare F is enough
  // for false, and the quotes around the file name are dropped while its inner space stays.
  dir.write("config.ini",
            "[DEVICE]\nPID_HEX=0110\nVID_HEX=04D8\n[Test]\nDPT=F\nDefaultLocalMinThreshold=70\n"
            "[RQX_LV]\nUseRqxLv=True\nRqxLvName=tool.exe\nObxFileName=\"a b.obx\"\n");
  TestProgram program;
  TestProgram other;
  ASSERT_TRUE(program.LoadINI(dir.path()));
  EXPECT_EQ(program.m_DefinedPID, 0x110u);
  EXPECT_EQ(program.m_DefinedVID, 0x4D8u);
  EXPECT_EQ(program.m_RqxLvName, "tool.exe");
  EXPECT_EQ(program.m_ObxFileName, "a b.obx");
  EXPECT_EQ(other.m_RqxLvName, "");  // per program
  EXPECT_FALSE(TestProgram::m_DoPreTest);  // shared by every program
  EXPECT_EQ(TestProgram::m_DefaultLocalMinThreshold, 70);
  EXPECT_TRUE(TestProgram::m_UseRqxLv);

  // A station without the file falls back to every default.
  TempDir empty;
  // False reports the absent file, yet the fields are still written: the threshold goes from 70
  // back to 100 instead of keeping what the first load left.
  EXPECT_FALSE(program.LoadINI(empty.path()));
  EXPECT_EQ(program.m_DefinedPID, 0u);
  EXPECT_EQ(program.m_RqxLvName, "");
  EXPECT_TRUE(TestProgram::m_DoPreTest);
  EXPECT_EQ(TestProgram::m_DefaultLocalMinThreshold, 100);
  EXPECT_FALSE(TestProgram::m_UseRqxLv);
}

// Every field LoadINI fills, as one value that compares whole.
struct Loaded {
  // The members are filled by position, both in loaded() and in the defaults of the test below, so
  // adding or moving one means changing both. Two swapped bools would still compile.
  std::uint32_t pid, vid;
  std::string rqxLvName, obxFileName;
  bool doPreTest;
  std::int32_t threshold;
  bool cleanLog, rePlugin, saveId, useTrunvex, useRqxLv, forceIsp;
  bool operator==(const Loaded&) const = default;
};

Loaded loaded(const TestProgram& p) {
  return {p.m_DefinedPID,
          p.m_DefinedVID,
          p.m_RqxLvName,
          p.m_ObxFileName,
          TestProgram::m_DoPreTest.load(),
          TestProgram::m_DefaultLocalMinThreshold.load(),
          TestProgram::m_CleanLogBeforeTest.load(),
          TestProgram::m_EnableButtonNeedRePlugin.load(),
          TestProgram::m_SaveIDInLog.load(),
          TestProgram::m_UseTrunvex.load(),
          TestProgram::m_UseRqxLv.load(),
          TestProgram::m_ForceUsingISP.load()};
}

TEST(ProgramSettings, EachKeyReachesItsOwnFieldAndNoOther) {
  // The defaults, written out by hand.
  const Loaded defaults{0, 0, "", "", true, 100, false, false, false, false, false, false};
  struct Case {
    const char* ini;
    std::function<void(Loaded&)> change;
  };
  // Each row pairs one key with the single member it may change; the whole-value comparison then
  // catches a key that reaches a second field as well.
  const std::vector<Case> cases{
      {"[DEVICE]\nPID_HEX=0110\n", [](Loaded& l) { l.pid = 0x110; }},
      {"[DEVICE]\nVID_HEX=04D8\n", [](Loaded& l) { l.vid = 0x4D8; }},
      {"[RQX_LV]\nRqxLvName=tool.exe\n", [](Loaded& l) { l.rqxLvName = "tool.exe"; }},
      {"[RQX_LV]\nObxFileName=image.obx\n", [](Loaded& l) { l.obxFileName = "image.obx"; }},
      {"[Test]\nDPT=False\n", [](Loaded& l) { l.doPreTest = false; }},
      {"[Test]\nDefaultLocalMinThreshold=70\n", [](Loaded& l) { l.threshold = 70; }},
      {"[Test]\nCleanLogBeforeTest=True\n", [](Loaded& l) { l.cleanLog = true; }},
      {"[Test]\nEnableButtonNeedRePlugin=True\n", [](Loaded& l) { l.rePlugin = true; }},
      {"[Device]\nSaveIDInLog=True\n", [](Loaded& l) { l.saveId = true; }},
      {"[Trunvex]\nUseTrunvex=True\n", [](Loaded& l) { l.useTrunvex = true; }},
      {"[RQX_LV]\nUseRqxLv=True\n", [](Loaded& l) { l.useRqxLv = true; }},
      {"[RQX_LV]\nForceUsingISP=True\n", [](Loaded& l) { l.forceIsp = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    TempDir dir;
    dir.write("config.ini", c.ini);
    TestProgram program;
    // The new program does not reset the static switches, which still hold the previous row's
    // value. The row passes only if LoadINI puts absent keys back to their defaults: after
    // CleanLogBeforeTest=True, the next row must find cleanLog false again.
    ASSERT_TRUE(program.LoadINI(dir.path()));
    Loaded expected = defaults;
    c.change(expected);
    EXPECT_TRUE(loaded(program) == expected);
  }
  TempDir empty;
  TestProgram program;
  // The last row left ForceUsingISP on, so this load has something to undo.
  EXPECT_FALSE(program.LoadINI(empty.path()));
  EXPECT_TRUE(loaded(program) == defaults);
}

TEST(ProgramSettings, TheRefusedFirmwareReachesTheControllerCheck) {
  TempDir dir;
  dir.write("config.ini", "[DEVICE]\nRefusedFirmware=S1.3.30\n");
  lv_device::LumivaneDevice device;
  TestProgram program;
  // Attached before the load, because it is LoadINI that hands the text to the device.
  program.setLumivaneDevice(&device);
  ASSERT_TRUE(program.LoadINI(dir.path()));
  EXPECT_EQ(device.m_RefusedFirmwareText.get(), "S1.3.30");

  // Read again after an edit: a key taken out refuses nothing any more.
  dir.write("config.ini", "[DEVICE]\n");
  ASSERT_TRUE(program.LoadINI(dir.path()));
  EXPECT_EQ(device.m_RefusedFirmwareText.get(), "");
}

// A refused firmware that is no firmware text would refuse every controller
// whose text holds it ("S": every type S): it refuses none, and reading the
// settings says so on the console, naming it.
TEST(ProgramSettings, ARefusedFirmwareOfAnotherFormIsSaidAndRefusesNothing) {
  platform::CapturingTraceSink sink;
  // Declared after the sink and so destroyed before it, which means the sink outlives its
  // installation.
  platform::ScopedTraceSink installed(sink);
  TempDir dir;
  dir.write("config.ini", "[DEVICE]\nRefusedFirmware=S\n");
  lv_device::LumivaneDevice device;
  TestProgram program;
  program.setLumivaneDevice(&device);
  ASSERT_TRUE(program.LoadINI(dir.path()));
  EXPECT_EQ(device.m_RefusedFirmwareText.get(), "");
  std::string said;
  // Joined into one text so that the search does not depend on which line carries the message, and
  // a failure prints them all.
  for (const auto& line : sink.lines()) said += line;
  EXPECT_NE(said.find("RefusedFirmware=\"S\""), std::string::npos) << said;
}

}  // namespace
}  // namespace testprogram
