#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "device/controller/controller_protocol.h"
#include "device/controller/parameter_image.h"
#include "device/hid/wire_bytes.h"
#include "tests/device/flash/flash_sim_fixture.h"

namespace lv_device {
namespace {

using flash::testing::FlashSim;
using Bytes = std::vector<std::uint8_t>;

// Gives entry k the value base + k, so that a value landing in the wrong entry shows up. Calling
// it again with another base before a read overwrites the sent values, so that a match afterwards
// can only come from the controller.
void fillTable(LumivaneDevice& d, std::int32_t base) {
  ASSERT_TRUE(d.m_Parameters.create_default_config());
  auto table = d.m_Parameters.getConfiguration();
  for (std::size_t k = 0; k < table.size(); ++k) table[k].value = base + static_cast<std::int32_t>(k);
  d.m_Parameters.setConfiguration(table);
}

TEST(ParameterTransferSim, TypeSImageRoundTrips190Entries) {
  FlashSim s;
  fillTable(s.device, 2000);
  const auto sent = s.device.m_Parameters.getConfiguration();
  ASSERT_EQ(sent.size(), 190U);
  ASSERT_TRUE(s.device.tx_usb());
  {
    std::lock_guard lock(s.store->mutex);
    Bytes expected(kParameterImageBytes, 0);
    ASSERT_TRUE(confd2usbd(sent, std::span<std::uint8_t>(expected), kParameterImageBytes));
    EXPECT_EQ(s.store->working, expected);
    // The controller changes one value in its working memory.
    ASSERT_TRUE(UsbHid::wire::put16(s.store->working, 6 * 7 + 4, 4242));
  }
  fillTable(s.device, 0);
  ASSERT_TRUE(s.device.rx_usb());
  auto back = s.device.m_Parameters.getConfiguration();
  auto expected = sent;
  expected[7].value = 4242;
  EXPECT_EQ(back, expected);

  // Into the lasting parameter flash and back.
  EXPECT_EQ(s.device.PFlashOperation(flash::pflash::kWrite), flash::code::kDone);
  {
    std::lock_guard lock(s.store->mutex);
    std::fill(s.store->working.begin(), s.store->working.end(), 0);
  }
  EXPECT_EQ(s.device.PFlashOperation(flash::pflash::kLoad), flash::code::kDone);
  ASSERT_TRUE(s.device.rx_usb());
  EXPECT_EQ(s.device.m_Parameters.getConfiguration(), expected);
}

TEST(ParameterTransferSim, FailuresAndRefusedTypes) {
  FlashSim s;
  fillTable(s.device, 1);
  const auto before = s.device.m_Parameters.getConfiguration();
  // The refusal hits the second report, when the read has already begun; the table must still not
  // be partly overwritten.
  s.sim_.core->refuseReportAt(2);
  EXPECT_FALSE(s.device.rx_usb());
  EXPECT_EQ(s.device.m_Parameters.getConfiguration(), before) << "a failed read changes nothing";
  s.sim_.core->dropNextChunk();
  EXPECT_FALSE(s.device.rx_usb());
  EXPECT_EQ(s.device.m_Parameters.getConfiguration(), before);
  s.sim_.core->refuseReportAt(3);
  EXPECT_FALSE(s.device.tx_usb());

  s.device.set_ControllerType("U");
  // Emptying the log here lets the checks below prove that a refused type or protocol version is
  // turned down before any report goes out.
  s.sim_.core->clearLog();
  EXPECT_FALSE(s.device.rx_usb());
  EXPECT_FALSE(s.device.tx_usb());
  EXPECT_TRUE(s.sim_.core->log().empty());
  // Back to type S, so that protocol version 2 alone is the cause of the next refusals.
  s.device.set_ControllerType("S");
  s.device.set_ProtocolVersion(2);
  EXPECT_FALSE(s.device.tx_usb());
  EXPECT_FALSE(s.device.rx_usb());
  EXPECT_TRUE(s.sim_.core->log().empty());
}

// The controller's stream switched to the parameter image, and (a bounded real
// time) until the vendor interface's input thread has put the controller's image
// into the input buffer: the station's fixed pause before it copies the buffer
// takes no real time on the virtual clock.
bool streamCarriesImage(FlashSim& s) {
  s.device.ControllerSendCommand(s.device.m_HidTouch.get(), protocol::kCmdImageSource, kImageSourceParameters);
  Bytes image;
  {
    // The image is copied under the store's lock and compared later under the input buffer's lock,
    // so the two locks are never held together.
    std::lock_guard lock(s.store->mutex);
    image = s.store->working;
  }
  // At most 500 tries with a 1 ms real sleep between them, so a stream that never carries the
  // image gives false instead of hanging the test.
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard lock(s.device.m_HidCustom->inputMutex);
      const auto& in = s.device.m_HidCustom->inputBuffer;
      // The buffer has one byte in front of the image. Requiring it to be strictly longer than the
      // image keeps the comparison from begin() + 1 inside the buffer.
      if (in.size() > image.size() && std::equal(image.begin(), image.end(), in.begin() + 1)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(ParameterTransferSim, TypeTImageThatIsNotTakenIsAFailedSend) {
  FlashSim s("T");
  ASSERT_TRUE(s.attachVendor());
  s.device.readDeviceID();
  fillTable(s.device, 300);
  Bytes before;
  {
    std::lock_guard lock(s.store->mutex);
    before = s.store->working;
  }
  // The image's first byte (entry 0's chip) stands in the report id's place.
  auto table = s.device.m_Parameters.getConfiguration();
  // The image is written low byte first, so chip 0x5A makes byte 0 equal 0x5A, the report id
  // refused below.
  table[0].chip = 0x5A;
  s.device.m_Parameters.setConfiguration(table);
  s.sim_.core->refuseReportId(0x5A);
  EXPECT_FALSE(s.device.tx_usb());
  std::lock_guard lock(s.store->mutex);
  EXPECT_EQ(s.store->working, before);
}

TEST(ParameterTransferSim, TypeTSendsTheImageWholeInTheOutputReport) {
  FlashSim s("T");
  ASSERT_TRUE(s.attachVendor());
  s.device.readDeviceID();  // commands go in the report form of the firmware
  fillTable(s.device, 300);
  auto table = s.device.m_Parameters.getConfiguration();
  table[0].chip = 0x1234;
  table[0].address = 0x5678;
  s.device.m_Parameters.setConfiguration(table);
  const auto sent = s.device.m_Parameters.getConfiguration();
  s.sim_.core->clearLog();
  ASSERT_TRUE(s.device.tx_usb());
  Bytes report;
  for (const auto& r : s.sim_.core->log()) {
    if (r.kind == sim::Controller::LoggedReport::Kind::Output && r.iface == 1) report = r.bytes;
  }
  // The vendor output report of 1531 bytes: the 1530 image bytes from byte 0,
  // then the padding.
  ASSERT_EQ(report.size(), 1531U);
  EXPECT_EQ(Bytes(report.begin(), report.begin() + 6), (Bytes{0x34, 0x12, 0x78, 0x56, 0x2C, 0x01}))
      << "entry 0: chip, address, value 300";
  EXPECT_EQ(report[2 * 32], 0x36) << "entry 10's value 310 in word 32";
  EXPECT_EQ(report[2 * 32 + 1], 0x01);
  std::uint16_t check = 0;
  for (std::size_t w = 0; w < 762; ++w) check ^= static_cast<std::uint16_t>(report[2 * w] | report[2 * w + 1] << 8);
  EXPECT_EQ(report[1528] | report[1529] << 8, check) << "check word: XOR of words 0 to 761";
  EXPECT_EQ(report[1530], 0xFF);

  {
    // The controller keeps the image and changes one value of it.
    std::lock_guard lock(s.store->mutex);
    EXPECT_EQ(s.store->working, Bytes(report.begin(), report.begin() + kParameterImageBytes));
    auto& image = s.store->working;
    ASSERT_TRUE(UsbHid::wire::put16(image, 2 * (3 * 10 + 2), 999));
    ASSERT_TRUE(UsbHid::wire::put16(
        image, 2 * kCheckWord,
        static_cast<std::uint16_t>(UsbHid::wire::get16(image, 2 * kCheckWord).value() ^ 310 ^ 999)));
  }
  // The station reads it back from the controller's stream.
  s.device.ControllerStartDebugInterface();
  ASSERT_TRUE(s.device.DebugInterfaceOpen());
  ASSERT_TRUE(streamCarriesImage(s));
  fillTable(s.device, 0);
  ASSERT_TRUE(s.device.rx_usb());
  auto expected = sent;
  expected[10].value = 999;
  EXPECT_EQ(s.device.m_Parameters.getConfiguration(), expected);
  EXPECT_EQ(s.sim_.state->imageSource, 0) << "image source restored";
  s.device.ControllerStopDebugInterface();

  // An image whose check fails is never taken.
  {
    std::lock_guard lock(s.store->mutex);
    s.store->working[7] ^= 0x01;
  }
  s.device.ControllerStartDebugInterface();
  ASSERT_TRUE(streamCarriesImage(s));
  fillTable(s.device, 0);
  const auto before = s.device.m_Parameters.getConfiguration();
  EXPECT_FALSE(s.device.rx_usb());
  EXPECT_EQ(s.device.m_Parameters.getConfiguration(), before);
  s.device.ControllerStopDebugInterface();
}

TEST(ParameterTransferSim, CommandParameterBlock) {
  FlashSim s;
  // Words are low byte first: 34 12 at byte 4 is 0x1234, 78 56 is 0x5678, then come width 48 and
  // height 32.
  s.sim_.core->setIndexedString(129, std::vector<std::uint8_t>{0, 0, 0, 0, 0x34, 0x12, 0x78, 0x56, 48, 0, 32, 0});
  s.device.GetParametersByCommand();
  EXPECT_TRUE(s.device.m_SupportCommandSpeedup);
  EXPECT_EQ(s.device.m_Command_XMLS_ID1, 0x1234);
  EXPECT_EQ(s.device.m_Command_XMLS_ID2, 0x5678);
  EXPECT_EQ(s.device.m_Command_Phy_Frmbuf_W, 48);
  EXPECT_EQ(s.device.m_Command_Phy_Frmbuf_H, 32);
  EXPECT_EQ(s.device.m_Command_THRESHOLD, 0);
  s.sim_.core->refuseReportAt(1);
  // With the string request failing too, the earlier values are cleared to 0 and the speed-up flag
  // is taken back, unlike the parameter table, which keeps its contents after a failed read.
  s.sim_.core->setStalled(true);
  s.device.GetParametersByCommand();
  s.sim_.core->setStalled(false);
  EXPECT_FALSE(s.device.m_SupportCommandSpeedup);
  EXPECT_EQ(s.device.m_Command_XMLS_ID1, 0);
  EXPECT_EQ(s.device.m_Command_Phy_Frmbuf_W, 0);
}

}  // namespace
}  // namespace lv_device
