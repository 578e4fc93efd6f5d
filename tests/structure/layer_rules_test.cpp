/*
 * Runs layerViolations over the real source tree, which must give no finding, and over small
 * temporary trees that hold the same ten headers plus one planted file. The planted cases show
 * that the check can fail as well as pass, which the first test alone could not tell from a
 * checker that finds nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/layer_rules.h"
#include "support/temp_dir.h"

namespace structure {
namespace {

TEST(LayerRules, TheStationsTreeKeepsItsLayers) {
  const std::vector<std::string> found = layerViolations(LV_SOURCE_DIR);
  std::string listed;
  // The findings go into the failure message one per line, so a broken rule can be located from
  // the test output.
  for (const auto& line : found) listed += line + "\n";
  EXPECT_TRUE(found.empty()) << listed;
}

struct Planted {
  const char* name;
  const char* file;
  const char* text;
  const char* says;  // empty: the tree stays clean
};

// GoogleTest prints a parameter with this operator when there is one; otherwise a failure would
// show the raw bytes of the struct, which are only pointers.
std::ostream& operator<<(std::ostream& out, const Planted& p) { return out << p.name; }

class PlantedTree : public ::testing::TestWithParam<Planted> {};

// The headers must exist because layerViolations skips an include it cannot find on disk. A new
// case that names another header needs it in the list, or its broken rule yields no finding.
TEST_P(PlantedTree, OnlyABrokenRuleIsFound) {
  TempDir tree;
  // One header in each layer a planted file may name.
  for (const char* header : {"src/platform/clock.h", "src/device/hid/link.h", "src/engine_core/test_item.h",
                             "src/panel/touch/touch_panel.h", "src/engine/items/reset.h",
                             "src/engine/run/run_rules.h", "src/ui/core/tracker.h", "src/ui/widgets/window.h",
                             "sim/host.h", "tests/support/fake.h"})
    tree.write(header, "#pragma once\n");
  tree.write(GetParam().file, GetParam().text);
  const std::vector<std::string> found = layerViolations(tree.path());
  // Made a std::string first: comparing the const char* itself with a literal would compare
  // addresses.
  if (std::string(GetParam().says).empty()) {
    EXPECT_TRUE(found.empty()) << (found.empty() ? "" : found.front());
  } else {
    // ASSERT ends the test here when nothing was found, so front() below is not called on an empty
    // vector. A planted text must therefore give exactly one finding.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found.front().find(GetParam().file), std::string::npos) << found.front();
    EXPECT_NE(found.front().find(GetParam().says), std::string::npos) << found.front();
  }
}

// The lambda turns the first field into part of the test's name, so it must be unique and fit for
// an identifier. DownwardIncludes goes from rank 8 to 7, 3 and 0; SameLayer shows that equal ranks
// pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedTree,
    ::testing::Values(
        Planted{"DownwardIncludes", "src/ui/core/a.cpp",
                "#include \"engine/run/run_rules.h\"\n#include \"panel/touch/touch_panel.h\"\n"
                "#include \"platform/clock.h\"\n#include <vector>\n",
                ""},
        Planted{"SameLayer", "src/engine/items/b.cpp", "#include \"engine/items/reset.h\"\n", ""},
        Planted{"PlatformIncludesUi", "src/platform/a.cpp", "#include \"ui/core/tracker.h\"\n",
                "a layer above its own"},
        Planted{"EngineCoreIncludesRun", "src/engine_core/a.cpp", "#include \"engine/run/run_rules.h\"\n",
                "a layer above its own"},
        Planted{"ItemsIncludeRun", "src/engine/items/a.cpp", "#include \"engine/run/run_rules.h\"\n",
                "a layer above its own"},
        Planted{"PanelIncludesItems", "src/panel/a.cpp", "  #  include \"engine/items/reset.h\"\n",
                "a layer above its own"},
        Planted{"WidgetsIncludeSimulator", "src/ui/widgets/a.cpp", "#include \"sim/host.h\"\n",
                "a layer above its own"},
        Planted{"SimulatorIncludesEngine", "sim/a.cpp", "#include \"engine_core/test_item.h\"\n",
                "a layer above its own"},
        Planted{"AppIncludesSimulator", "src/app/a.cpp", "#include \"sim/host.h\"\n", ""},
        Planted{"StationIncludesTestSupport", "src/device/a.cpp", "#include \"tests/support/fake.h\"\n",
                "in no layer"},
        Planted{"IoctlInDevice", "src/device/a.cpp", "int f(int fd) { return ioctl(fd, 7, 0); }\n",
                "ioctl outside the hidraw backend"},
        Planted{"IoctlHeaderInSimulator", "sim/a.cpp", "#include <sys/ioctl.h>\n",
                "ioctl outside the hidraw backend"},
        Planted{"IoctlInHidrawBackend", "src/platform/hid/hidraw_x.cpp",
                "#include <sys/ioctl.h>\nint f(int fd) { return ioctl(fd, 7, 0); }\n", ""},
        Planted{"IoctlInAComment", "src/device/a.cpp", "// each feature ioctl(...) is the backend's\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace structure
