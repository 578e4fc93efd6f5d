#include <gtest/gtest.h>

#include "engine/program/test_program.h"
#include "support/temp_dir.h"

namespace testprogram {
namespace {

TEST(ProgramSettings, LoadIniFillsTheProgramAndTheSharedSwitches) {
  TempDir dir;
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
  EXPECT_FALSE(program.LoadINI(empty.path()));
  EXPECT_EQ(program.m_DefinedPID, 0u);
  EXPECT_EQ(program.m_RqxLvName, "");
  EXPECT_TRUE(TestProgram::m_DoPreTest);
  EXPECT_EQ(TestProgram::m_DefaultLocalMinThreshold, 100);
  EXPECT_FALSE(TestProgram::m_UseRqxLv);
}

}  // namespace
}  // namespace testprogram
