// The controller search of the station executable by each source of ids: the
// command line's vendor and product id, [DEVICE] VID_HEX and PID_HEX, and the
// maker's second vendor id. The simulated controller is 29BD:4101.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/demo_station.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tests/e2e/station_fixture.h"

namespace {

struct SearchCase {
  const char* name;
  const char* settings;  // lines of config.ini after its [Connection] timing: more keys, more sections
  std::vector<std::string> ids;
  bool found;
};

class ControllerSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ControllerSearch, FindsTheControllerOnlyByTheIdsItWasGiven) {
  const SearchCase c = GetParam();
  TempDir dir;
  testsupport::layOutDemoStation(dir.path(), "demo_pass");
  // No maker id but the one a case names: the simulated controller is found
  // through that source or not at all.
  dir.write("config.ini", std::string("[Connection]\r\nFastConnection=True\r\nConnectionDelay=10\r\n") +
                              c.settings + "[Test]\r\nDPT=False\r\n");
  // The ids stand in the places 4 and 5, after the two option words.
  std::vector<std::string> args{"demo_pass.lvcf.encp", "MSG"};
  if (!c.ids.empty()) args.emplace_back("");
  args.insert(args.end(), c.ids.begin(), c.ids.end());
  const auto result = lv_e2e::runStation(dir.path(), "sim", args);
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output.find("Device not found !") == std::string::npos, c.found) << result.output;
  const std::string log = testsupport::readText(dir / "stavlo_testlog.txt");
  EXPECT_EQ(log.find(">>TouchPanel, Use Global Reference Image, PASS, 0000") != std::string::npos, c.found) << log;
}

void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Sources, ControllerSearch,
    ::testing::Values(
        // The command line's ids search any product of the given vendor.
        SearchCase{"CommandLineIds", "", {"29BD", "4101"}, true},
        SearchCase{"CommandLineIdsOfAnotherProduct", "", {"29BD", "4102"}, true},
        SearchCase{"CommandLineIdsOfAnotherVendor", "", {"29BE", "4101"}, false},
        // [DEVICE]: vendor and product as given; a vendor alone, any of its products.
        SearchCase{"DeviceVidAndPid", "[DEVICE]\r\nVID_HEX=29BD\r\nPID_HEX=4101\r\n", {}, true},
        SearchCase{"DeviceVidWithAnotherPid", "[DEVICE]\r\nVID_HEX=29BD\r\nPID_HEX=4102\r\n", {}, false},
        SearchCase{"DeviceVidAlone", "[DEVICE]\r\nVID_HEX=29BD\r\n", {}, true},
        SearchCase{"MakerVid2", "MakerVID2=29BD\r\n", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
