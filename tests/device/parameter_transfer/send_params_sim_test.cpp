/*
 * Checks how ControllerSendParams sends the headed parameters that are not up to date as 0xC2
 * records, and what it reports to the user. Rejected records are gathered into one notice and do
 * not make the call fail, whereas an oversized record does.
 */
#include <gtest/gtest.h>

#include "device/parameters/tagged_record.h"
#include "tests/device/flash/flash_sim_fixture.h"

namespace lv_device {
namespace {

using flash::testing::FlashSim;

parameters::HeadedParameter headed(std::string name, parameters::TaggedType type, std::uint16_t length,
                                   std::string value) {
  parameters::HeadedParameter p;
  p.Name = std::move(name);
  p.ParamType = static_cast<std::uint8_t>(type);
  p.Length = length;
  p.Available = true;
  p.set_Value(value);
  return p;
}

TEST(SendParamsSim, RejectedRecordsAreListedOnOneLine) {
  FlashSim s("S2");  // no legacy table: protocol 2 loads none
  s.device.m_HeadedParameters.insert(5, headed("Gain", parameters::TaggedType::UInt16, 2, "7"));
  s.device.m_HeadedParameters.insert(9, headed("Mode", parameters::TaggedType::UInt8, 1, "1"));
  auto upToDate = headed("Skip", parameters::TaggedType::UInt8, 1, "1");
  upToDate.UpToDate = true;
  s.device.m_HeadedParameters.insert(11, upToDate);
  s.sim_.core->clearLog();
  // True although both records were rejected: the sending itself ran to its end.
  EXPECT_TRUE(s.device.ControllerSendParams());
  std::vector<std::vector<std::uint8_t>> records;
  for (const auto& r : s.sim_.core->log())
    if (r.kind == sim::Controller::LoggedReport::Kind::SetFeature && !r.bytes.empty() && r.bytes[0] == 0xC2)
      records.push_back(r.bytes);
  ASSERT_EQ(records.size(), 2U);
  // Key 5, length 2 and value 7 stand high byte first: 00 05, 00 02, 00 07.
  EXPECT_EQ(std::vector<std::uint8_t>(records[0].begin(), records[0].begin() + 9),
            (std::vector<std::uint8_t>{0xC2, 0x02, 3, 0x00, 0x05, 0x00, 0x02, 0x00, 0x07}));
  ASSERT_EQ(s.notices.size(), 1U);
  // The UID shown is the key plus one, so keys 5 and 9 appear as 6 and 10.
  EXPECT_EQ(s.notices[0].text, "Impossible to send parameter\r\n'Gain' / UID = 6'Mode' / UID = 10");
  EXPECT_EQ(s.notices[0].caption, "Lumivane GUI - Error");
}

TEST(SendParamsSim, OversizedRecordEndsTheSending) {
  FlashSim s("S2");
  s.device.m_HeadedParameters.insert(1, headed("Big", parameters::TaggedType::ByteString, 1017, "0x00"));
  EXPECT_FALSE(s.device.ControllerSendParams());
  // This failure is told by the return value alone, without a notice.
  EXPECT_TRUE(s.notices.empty());
  FlashSim p1("S");
  EXPECT_FALSE(p1.device.ControllerSendParams());
}

}  // namespace
}  // namespace lv_device
