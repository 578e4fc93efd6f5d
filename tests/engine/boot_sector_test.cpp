// The boot-sector check of the items that write the controller's flash.
#include <gtest/gtest.h>

#include "engine_core/test_item.h"
#include "sim/flash_module.h"
#include "tests/engine/station_fixture.h"

namespace testprogram::testitem {
namespace {

// Runs CheckBootSector between enabling and disabling the flash, as its own item. If enabling
// fails, the assertion leaves Execute at once and passed stays false.
class BootCheckItem : public TestItem {
 public:
  explicit BootCheckItem(lv_device::LumivaneDevice& device) : TestItem(0, 0, "boot", &device) {}
  void Execute() override {
    ASSERT_EQ(MOD_EnableFlash(), 0);
    passed = CheckBootSector();
    MOD_DisableFlash();
  }
  bool passed = false;
};

using BootSector = testsupport::StationFixture;

TEST_F(BootSector, TheMarkerDecidesAndAFailedReadIsItsOwnError) {
  struct Case {
    const char* what;
    std::array<std::uint8_t, 4> marker;
    bool refuseReads;
    bool passed;
    std::uint32_t code;
    const char* message;
    const char* console;
    // Bytes appear in hex without zero padding: 0x0C is logged as "C" and 0x00 as "0".
    const char* log;
  };
  const Case table[] = {
      {"boot loader in place", {0x5D, 0x1C, 0x9B, 0x7A}, false, true, 0, "", "", ""},
      {"marker wrong", {0x5D, 0x0C, 0x9B, 0x00}, false, false, 1932, "Boot Magic Number Error",
       "Stop: boot magic number error !!\r\n",
       "buffer[0] : 5D buffer[1] : C buffer[2] : 9B buffer[3] : 0\r\n"},
      {"read refused", {0x5D, 0x1C, 0x9B, 0x7A}, true, false, 1931, "Read Boot Sector Error",
       "Warning: Read boot sector error !!\r\n", ""},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // The fixture outlives the rows: without this, the box shown for the wrong marker would still
    // be found in the refused-read row.
    ui.clear();
    sim::setBootMarker(*controller.flash, c.marker);
    {
      std::lock_guard lock(controller.flash->mutex);
      // Set for each row, refused or not. The refused row keeps the right marker, so its failure
      // can only come from the read.
      controller.flash->refuseReads = c.refuseReads;
    }
    BootCheckItem item(device);
    item.Execute();
    EXPECT_EQ(item.passed, c.passed);
    EXPECT_EQ(item.get_Errorcode(), c.code);
    EXPECT_EQ(item.get_ErrorMsg(), c.message);
    EXPECT_EQ(item.getConsole(), c.console);
    EXPECT_EQ(item.getLogContent(), c.log);
    const bool boxShown = ui.sawText(
        "Serious error in checking the boot magic number!\nPlease keep the pcb board and contact the FAE!");
    // The box belongs to the wrong marker alone; a refused read fails with 1931 and must not show
    // it.
    EXPECT_EQ(boxShown, c.code == 1932);
  }
}

}  // namespace
}  // namespace testprogram::testitem
