// The simulated type S controller restarting after a soft reset or a register
// reset, its knobs, and the moments at which a test may pull its cable.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "device/controller/controller_protocol.h"
#include "device/flash/flash_map.h"
#include "support/temp_dir.h"
#include "tests/device/flash/flash_sim_fixture.h"

namespace flash {
namespace {

using namespace std::chrono_literals;
using testing::FlashSim;
using Bytes = std::vector<std::uint8_t>;
namespace p = lv_device::protocol;

// Sends the reset command and returns while the controller is still on the bus. Leaving and coming
// back happen on the virtual clock, so a caller has to advance it to see either.
void softReset(FlashSim& s) {
  s.device.ControllerSendCommand(s.device.m_HidTouch.get(), p::kCmdSoftReset, p::kSoftResetValue);
}

// Takes the state mutex itself, so call it without holding that lock.
std::uint32_t simFirmwareId(const FlashSim& s) {
  std::lock_guard lock(s.sim_.state->mutex);
  return s.sim_.state->identity.firmwareId;
}

// The advances add up to 4, 6, 1491 and 1501 ms. These bracket both moments closely: the
// controller is gone between 4 and 6 ms and back between 1491 and 1501 ms after the command.
TEST(RestartSim, SoftResetLeavesTheBusAndComesBackWithItsFirmware) {
  FlashSim s;
  softReset(s);
  s.clock.advance(4ms);
  EXPECT_TRUE(s.sim_.core->present()) << "gone only after 5 ms";
  s.clock.advance(2ms);
  EXPECT_FALSE(s.sim_.core->present());
  s.clock.advance(1485ms);
  EXPECT_FALSE(s.sim_.core->present()) << "back only after 1500 ms";
  s.clock.advance(10ms);
  ASSERT_TRUE(s.sim_.core->present());
  EXPECT_EQ(s.sim_.core->profile().vendorId, sim::kDemoVendorId);
  EXPECT_EQ(s.sim_.core->profile().productId, sim::kDemoProductId);
  EXPECT_EQ(simFirmwareId(s), 0x13302178U);
  std::lock_guard lock(s.side->mutex);
  EXPECT_EQ(s.side->resets, 1U);
}

// Command and value must both match for a reset. Five seconds is well past the 1500 ms return
// time, but the simulated controller would be back by then, so the attached handle is checked as
// well.
TEST(RestartSim, ACommandNineWithAnotherValueIsNoReset) {
  FlashSim s;
  s.device.ControllerSendCommand(s.device.m_HidTouch.get(), p::kCmdSoftReset, 1);
  s.clock.advance(5s);
  EXPECT_TRUE(s.sim_.core->present());
  EXPECT_TRUE(s.device.m_HidTouch->isDeviceAttached());
}

// A restart fills the working table from the lasting one, unless the lasting one is erased to
// 0xFF, in which case the built-in table is used. The lasting copy itself is not repaired: it
// stays 0xFF.
TEST(RestartSim, WorkingParametersComeFromTheParameterFlashAfterARestart) {
  for (const bool erased : {false, true}) {
    FlashSim s;
    Bytes builtIn, kept(lv_device::kParameterImageBytes, 0x5A);
    {
      std::lock_guard lock(s.store->mutex);
      builtIn = s.store->builtIn;
      EXPECT_EQ(s.store->lasting, builtIn) << "a programmed controller holds its table";
      s.store->lasting = erased ? Bytes(lv_device::kParameterImageBytes, 0xFF) : kept;
      // 0x11 differs from the 0x5A and 0xFF fills, so a working table left over from before the
      // reset can't pass for a reloaded one.
      s.store->working.assign(s.store->working.size(), 0x11);
    }
    {
      std::lock_guard lock(s.sim_.state->mutex);
      // Both flags are raised first so that finding them false afterwards shows the restart
      // cleared them.
      s.sim_.state->flashMode = true;
      s.sim_.state->touchProcessing = true;
    }
    softReset(s);
    s.clock.advance(2s);
    ASSERT_TRUE(s.sim_.core->present());
    {
      std::lock_guard lock(s.store->mutex);
      EXPECT_EQ(s.store->working, erased ? builtIn : kept) << erased;
      EXPECT_EQ(s.store->lasting, erased ? Bytes(lv_device::kParameterImageBytes, 0xFF) : kept)
          << "the parameter flash survives";
    }
    std::lock_guard lock(s.sim_.state->mutex);
    EXPECT_FALSE(s.sim_.state->flashMode);
    EXPECT_FALSE(s.sim_.state->touchProcessing);
  }
}

// LockFlash is deliberately absent here: the closed flash at the end is the work of the reset
// alone. Erasing the first sector is enough to make the firmware block bad, which brings the
// controller back with the recovery vendor id and firmware id 0.
TEST(RestartSim, RegisterResetClosesFlashAccessAndComesBackInRecoveryOnABadBlock) {
  FlashSim s;
  Flash& f = s.programmer();
  ASSERT_EQ(f.UnlockFlash(s.touch()), code::kDone);
  ASSERT_TRUE(f.SF_Erase_Chip_Fast(s.touch(), region::kFirstSector, true));
  ASSERT_TRUE(f.EP0_HW_Reset(s.touch()));
  s.clock.advance(2s);
  ASSERT_TRUE(s.sim_.core->present());
  EXPECT_EQ(s.sim_.core->profile().vendorId, p::kRecoveryVid);
  EXPECT_EQ(simFirmwareId(s), 0U);
  EXPECT_TRUE(s.flashClosed());
}

TEST(RestartSim, KnobsOfTheRestart) {
  struct Case {
    const char* what;
    void (*set)(sim::RestartKnobs&);
    bool presentAfter;
    std::uint32_t firmwareId;
    std::uint16_t vendorId;
  };
  // Rows with presentAfter false end before the id checks, so their firmware and vendor ids are
  // placeholders that nothing compares.
  const Case table[] = {
      {"never leaves", [](sim::RestartKnobs& k) { k.neverLeave = true; }, true, 0x13302178, sim::kDemoVendorId},
      {"never returns", [](sim::RestartKnobs& k) { k.neverReturn = true; }, false, 0x13302178, 0},
      {"firmware 0", [](sim::RestartKnobs& k) { k.firmwareId = 0; }, true, 0, sim::kDemoVendorId},
      {"another firmware", [](sim::RestartKnobs& k) { k.firmwareId = 0x13302179; }, true, 0x13302179,
       sim::kDemoVendorId},
      {"another vendor id", [](sim::RestartKnobs& k) { k.usbIds = sim::Controller::UsbIds{0x1234, 0x5678}; },
       true, 0x13302178, 0x1234},
      {"slow to come back", [](sim::RestartKnobs& k) { k.back = std::chrono::seconds(30); }, false, 0x13302178, 0},
  };
  for (const Case& c : table) {
    FlashSim s;
    {
      std::lock_guard lock(s.side->mutex);
      c.set(s.side->restart);
    }
    softReset(s);
    // Ten seconds lies between the normal return after 1.5 s and the 30 s of the slow row, so that
    // row is still absent when it is checked.
    s.clock.advance(10s);
    EXPECT_EQ(s.sim_.core->present(), c.presentAfter) << c.what;
    if (!c.presentAfter) continue;
    EXPECT_EQ(simFirmwareId(s), c.firmwareId) << c.what;
    EXPECT_EQ(s.sim_.core->profile().vendorId, c.vendorId) << c.what;
  }
}

// The platform reported after the restart differs from the one before it, so the test attaches
// again and reads the device ID anew. The refusal shows up as a special firmware id, not as a
// failed attach.
TEST(RestartSim, ARefusedPlatformAfterTheRestartMakesTheControllerRefused) {
  FlashSim s;
  {
    std::lock_guard lock(s.side->mutex);
    s.side->restart.platform = p::MV480P;
  }
  softReset(s);
  s.clock.advance(2s);
  ASSERT_TRUE(s.attach());
  s.device.readDeviceID();
  EXPECT_EQ(s.device.firmwareId(), p::kRefusedFirmwareId);
}

TEST(RestartSim, ACablePulledAtTheRestartNeverComesBack) {
  FlashSim s;
  s.sim_.core->unplugAtStep(sim::Step::Restart);
  softReset(s);
  s.clock.advance(30s);
  EXPECT_FALSE(s.sim_.core->present());
}

// The marker occupies addresses 0 to 3, and the last address of a page read is inclusive, hence 3
// for four bytes. The flash has to be unlocked before it is read.
TEST(RestartSim, TheBootMarkerKnobChangesTheBootArea) {
  FlashSim s;
  sim::setBootMarker(*s.side, {0x5D, 0x1C, 0x9B, 0x00});
  std::array<std::uint8_t, 4> marker{};
  ASSERT_EQ(s.programmer().UnlockFlash(s.touch()), code::kDone);
  ASSERT_TRUE(s.programmer().EP0_SF_PageRead(s.touch(), 0, 3, marker));
  EXPECT_EQ(marker, (std::array<std::uint8_t, 4>{0x5D, 0x1C, 0x9B, 0x00}));
}

// The pointer to member selects one knob per case, and the inner loop shows that the other two
// operations still succeed. A new simulator for each case keeps one knob from leaking into the
// next.
TEST(RestartSim, RefusedParameterFlashOperations) {
  struct Case {
    bool sim::ParameterStore::*knob;
    std::int32_t operation;
  };
  for (const Case c : {Case{&sim::ParameterStore::refuseLoad, pflash::kLoad},
                       Case{&sim::ParameterStore::refuseWrite, pflash::kWrite},
                       Case{&sim::ParameterStore::refuseErase, pflash::kErase}}) {
    FlashSim s;
    {
      std::lock_guard lock(s.store->mutex);
      (*s.store).*c.knob = true;
    }
    EXPECT_EQ(s.device.PFlashOperation(c.operation), code::kRefused) << c.operation;
    for (const std::int32_t other : {pflash::kLoad, pflash::kWrite, pflash::kErase}) {
      if (other != c.operation) {
        EXPECT_EQ(s.device.PFlashOperation(other), code::kDone) << other;
      }
    }
  }
}

// Each step of an update at which the cable can come out: the report that
// reaches it is refused and the controller is gone.
TEST(RestartSim, TheCableComesOutAtTheChosenStep) {
  // The folder is shared by the four cases. Loading leaves a checksum file beside fw.bin, and
  // later cases load against it, so the raw bytes must stay the same from case to case.
  TempDir dir;
  struct Case {
    sim::Step step;
    std::uint32_t nth;
  };
  for (const Case c : {Case{sim::Step::ParameterFlashErase, 1}, Case{sim::Step::FirmwareErase, 2},
                       Case{sim::Step::FlashPageWrite, 7}, Case{sim::Step::FirmwareRead, 3}}) {
    FlashSim s;
    // 0x3000 raw bytes become 439 blocks of 28 plus a 32-byte header, 12324 bytes in all. That
    // covers four sectors, so there is a second erase at which to pull the cable.
    Bytes raw(0x3000, 0x42);
    const auto path = dir.write("fw.bin", std::string(raw.begin(), raw.end()));
    Flash& f = s.programmer();
    ASSERT_EQ(f.OpenFlashFile_BK2047(path), code::kDone);
    ASSERT_EQ(f.UnlockFlash(s.touch()), code::kDone);
    // Armed after the unlock, so loading and unlocking run with the cable still in place.
    s.sim_.core->unplugAtStep(c.step, c.nth);
    // The phases are chained with &&, so none starts after a failed one. The flags therefore tell
    // where the run stopped: a pull during the read leaves erased and programmed true and read
    // false.
    const bool erased = s.device.PFlashOperation(pflash::kErase) == code::kDone;
    const bool cleared = erased && f.SF_Erase_Chip_Fast(s.touch(), region::kLoadedImage, true);
    const bool programmed = cleared && f.SF_Program_Chip(s.touch(), region::kLoadedImage, true);
    std::uint16_t checksum = 0;
    const bool read = programmed && f.SF_Checksum_Chip(s.touch(), region::kLoadedImage, checksum);
    EXPECT_FALSE(read) << static_cast<int>(c.step);
    EXPECT_FALSE(s.sim_.core->present()) << static_cast<int>(c.step);
    EXPECT_EQ(erased, c.step != sim::Step::ParameterFlashErase);
    EXPECT_EQ(programmed, c.step == sim::Step::FirmwareRead);
  }
}

}  // namespace
}  // namespace flash
