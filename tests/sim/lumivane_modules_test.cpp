/*
 * Checks how simulated controllers are put together from a profile name: which modules they carry,
 * what their flash and parameter image hold, and that installing a module twice yields the first
 * one. Where a test reads a module's memory directly, it holds that module's own mutex. The last
 * test takes the outer way instead, through a host, the HID layer and the flash programmer, and
 * finds the same platform number there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "device/controller/controller_protocol.h"
#include "device/flash/flash.h"
#include "device/flash/flash_map.h"
#include "device/hid/usb_hid_communication.h"
#include "device/hid/wire_bytes.h"
#include "platform/hid/host.h"
#include "platform/virtual_clock.h"
#include "sim/host.h"
#include "sim/lumivane_controller.h"
#include "sim/standard_controller.h"

namespace sim {
namespace {

namespace p = lv_device::protocol;

// The controller the station meets under LUMIVANE_HID=sim.
TEST(LumivaneModules, DemoTypeSControllerCarriesItsFlashAndParameters) {
  // The result is dereferenced without a check, so the name has to be one the factory knows.
  auto lc = *makeLumivaneController("S");
  ASSERT_TRUE(lc.flash);
  ASSERT_TRUE(lc.parameters);
  {
    // The inner scope releases this mutex before the one of the parameters is taken, so the two
    // are not held together.
    std::lock_guard lock(lc.flash->mutex);
    EXPECT_TRUE(firmwareBlockValid(lc.flash->nor));
    EXPECT_FALSE(lc.flash->recoveryMode);
    const auto platform = UsbHid::wire::get16(lc.flash->nor.bytes(), flash::layout::kPlatformIdOffset);
    EXPECT_EQ(platform, 0x3301);
    EXPECT_EQ(std::count(p::kRefusedPlatforms.begin(), p::kRefusedPlatforms.end(), platform), 0);
  }
  std::lock_guard lock(lc.parameters->mutex);
  const auto hw = lc.parameters->getRandomAccess(kHardwareIdAddress, kHardwareIdBytes);
  EXPECT_EQ(UsbHid::wire::get32(hw, 0), lc.state->identity.hardwareId);
  const auto sn = lc.parameters->getRandomAccess(kSerialNumberAddress, kSerialNumberBytes);
  // The serial number as decimal text, as a production line writes it (0x12345).
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sn.data())), "74565");
}

TEST(LumivaneModules, InstallingAModuleAgainHandsBackTheSameOne) {
  auto lc = *makeLumivaneController("S");
  // Pointers are compared, not contents: a new module with equal bytes would fail, because those
  // who installed it earlier would no longer share its state.
  EXPECT_EQ(installSerialFlash(lc.core, lc.state), lc.flash);
  EXPECT_EQ(installParameterStore(*lc.core, lc.state), lc.parameters);
}

TEST(LumivaneModules, OnlyTypeSHasASerialFlash) {
  for (const char* name : {"S", "S2", "S8", "recovery"}) {
    EXPECT_TRUE(makeLumivaneController(name)->flash) << name;
  }
  for (const char* name : {"T", "U", "R", "X"}) {
    auto lc = *makeLumivaneController(name);
    EXPECT_FALSE(lc.flash) << name;
    EXPECT_TRUE(lc.parameters) << name;
  }
}

TEST(LumivaneModules, TypesTAndRBootWithAnImageTheirStreamCanCarry) {
  // Their image closes with the check word: the XOR of all 765 words is 0.
  for (const char* name : {"T", "T1313", "R"}) {
    auto lc = *makeLumivaneController(name);
    std::lock_guard lock(lc.parameters->mutex);
    const auto& image = lc.parameters->working;
    std::uint16_t all = 0, first762 = 0;
    // Words are two bytes wide, so 765 of them cover bytes 0 to 1529 of the image.
    for (std::size_t w = 0; w < 765; ++w) all ^= UsbHid::wire::get16(image, 2 * w).value();
    for (std::size_t w = 0; w < 762; ++w) first762 ^= UsbHid::wire::get16(image, 2 * w).value();
    EXPECT_EQ(all, 0) << name;
    // The last word, 764, equals the XOR of words 0 to 761 and cancels it. For the total to be 0,
    // words 762 and 763 must then cancel each other, that is, be equal.
    EXPECT_EQ(UsbHid::wire::get16(image, 2 * 764), first762) << name;
    // An image of zeros would pass both checks above, so this one shows that there is content to
    // check.
    EXPECT_NE(first762, 0) << name;
  }
}

// A controller that starts in its boot loader has no firmware to start.
TEST(LumivaneModules, RecoveryControllerHasAnErasedFirmwareBlock) {
  auto lc = *makeLumivaneController("recovery");
  std::lock_guard lock(lc.flash->mutex);
  EXPECT_TRUE(lc.flash->recoveryMode);
  EXPECT_FALSE(firmwareBlockValid(lc.flash->nor));
  // The identifiers are kept beside the flash bytes, so the vendor id is there although the
  // firmware block is not valid.
  EXPECT_EQ(lc.flash->firmwareIds.vendorId, kDemoVendorId);
}

// The standard controller the host of a profile serves reads its boot area
// through the programmer: the serial flash module is installed.
TEST(LumivaneModules, StandardControllerGetsTheSerialFlash) {
  // Destruction runs in reverse order, so the device and the scoped guards go before the host and
  // the clock they were given.
  platform::VirtualClock clock;
  platform::ScopedClock scopedClock(clock);
  const auto profile = *lumivaneProfile("S");
  Host host(makeStandardController(profile.usb));
  hid::ScopedHost scopedHost(host);
  UsbHid::usbHidCommunication touch(0, 2, 8, 65, 2);
  touch.findDevice(profile.usb.vendorId, profile.usb.productId);
  ASSERT_TRUE(touch.isDeviceAttached());
  flash::Flash programmer;
  ASSERT_EQ(programmer.UnlockFlash(touch), flash::code::kDone);
  std::array<std::uint8_t, 8> boot{};
  // 24 to 31 with both ends counted makes eight bytes, as many as boot holds. EXPECT rather than
  // ASSERT lets the test go on to lock the flash again when the read fails.
  EXPECT_TRUE(programmer.EP0_SF_PageRead(touch, 24, 31, boot));
  EXPECT_EQ(programmer.LockFlash(touch), flash::code::kDone);
  EXPECT_EQ(UsbHid::wire::get16(boot, 0), 0x3301);
}

}  // namespace
}  // namespace sim
