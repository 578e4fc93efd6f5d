#include "engine/items/parameter_file_rules.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace testprogram::testitem {
namespace {

TEST(ParameterFileRules, NewWayFirmware) {
  // The limits are tested from both sides: 0x13308176 is new-way and 0x13308177 is not; 0x13302177
  // is and 0x13302178 is not.
  const struct {
    std::uint32_t id;
    bool newWay;
  } cases[] = {
      {0x13308176, true},  {0x13308177, false}, {0x13308000, true}, {0x13302177, true},
      {0x13302178, false}, {0x13301100, false}, {0x25012345, false}, {0x13309100, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNewWayFirmware(c.id), c.newWay) << std::hex << c.id;
}

TEST(ParameterFileRules, OnePathRuleWhateverTheSequence) {
  TempDir dir;
  platform::setProgramFolderForTesting(dir.path() / "station");
  const std::string folder = (dir.path() / "station").string();
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"panel.xml", folder + "/panel.xml"},
      {"\\panel.xml", folder + "/panel.xml"},
      {"conf\\panel.xml", folder + "/conf/panel.xml"},
      {"\\conf\\panel.xml", folder + "/conf/panel.xml"},
      {"conf/panel.xml", folder + "/conf/panel.xml"},
      {"/data/panel.xml", "/data/panel.xml"},
      {"C:\\data\\panel.xml", "C:/data/panel.xml"},
      {"C:panel.xml", folder + "/C:panel.xml"},
      {"\\conf:v2\\panel.xml", folder + "/conf:v2/panel.xml"},  // ':' in a folder's name
      {"\\conf\\panel:v2.xml", folder + "/conf/panel:v2.xml"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParameterFilePath(c.name), c.path) << c.name;
  platform::setProgramFolderForTesting(std::nullopt);
}

}  // namespace
}  // namespace testprogram::testitem
