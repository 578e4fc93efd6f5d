#include "device/controller/status_decode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "device/controller/lumivane_device.h"

namespace lv_device {
namespace {

struct PalmCase {
  std::uint32_t firmwareId;
  int lvsCfg;
  bool decoded;
};

TEST(StatusDecode, PowerOnPalmRuleBoundaries) {
  const PalmCase cases[] = {
      {0x13302199, 2, true},  {0x13302198, 2, false}, {0x13302199, 3, false},
      {0x1330833C, 5, true},  {0x1330833C, 6, true},  {0x1330833C, 7, true},
      {0x1330833B, 5, false}, {0x1330833C, 4, false}, {0x13308189, 3, true},
      {0x13308188, 3, false}, {0x13308FFF, 2, false}, {0x13301FFF, 2, false},
      {0x13302FFF, 5, false},
  };
  // The limits are inclusive: at LVS_CFG 2, 0x13302199 passes and 0x13302198 does not. A high
  // revision alone is not enough, since 0x13302FFF still fails at LVS_CFG 5.
  for (const auto& c : cases) {
    EXPECT_EQ(powerOnPalmRule(c.firmwareId, c.lvsCfg), c.decoded)
        << std::hex << c.firmwareId << " LVS_CFG " << c.lvsCfg;
  }
}

TEST(StatusDecode, FeatureReportTooShortForTheFourWordsIsRefused) {
  // Seven bytes: W4's high byte is missing, so no word may be taken from it.
  const std::array<std::uint8_t, 7> report{0xF0, 0x10, 0x81, 0x03, 0x24, 0x01, 0x02};
  EXPECT_FALSE(statusWordsFromFeature(report).has_value());
  EXPECT_FALSE(statusWordsFromFeature(std::span<const std::uint8_t>{}).has_value());
}

TEST(StatusDecode, FeatureReportKeepsTheReportIdInTheFirstWord) {
  // 0xF0 report: id, W1 high, W2 (calibration full, 3 resets), W3 (pop finish,
  // 9 local minima), W4 (processing, 7 local minima).
  const std::array<std::uint8_t, 8> report{0xF0, 0x10, 0x81, 0x03, 0x24, 0x01, 0x02, 0x07};
  LumivaneDevice d;
  applyStatusWords(d, statusWordsFromFeature(report).value(), false);
  EXPECT_TRUE(d.Status_FlashMode);
  EXPECT_TRUE(d.Status_UpdateFW);
  EXPECT_TRUE(d.Status_UpdatePFlash);
  EXPECT_TRUE(d.Status_UpdateRefImg);
  EXPECT_FALSE(d.Status_SoftReset);
  EXPECT_FALSE(d.Status_ParameterMode);
  EXPECT_TRUE(d.Status_AlgoEnable);
  EXPECT_FALSE(d.Status_RetrievePFlash);
  EXPECT_TRUE(d.Status_CalibrationFull);
  EXPECT_FALSE(d.Status_CalibrationAuto);
  EXPECT_TRUE(d.Status_TouchesDetected);
  EXPECT_EQ(d.Status_ResetCounter, 3);
  EXPECT_FALSE(d.Status_PopLocalMin);
  EXPECT_TRUE(d.Status_PopFinish);
  EXPECT_EQ(d.Status_N_localmin, 9);
  EXPECT_FALSE(d.Status_PowerOnPalmProcessing);  // W4 not decoded: untouched

  applyStatusWords(d, statusWordsFromFeature(report).value(), true);
  EXPECT_TRUE(d.Status_PowerOnPalmProcessing);
  EXPECT_FALSE(d.Status_PowerOnPalmNotReady);
  EXPECT_FALSE(d.Status_PowerOnPalmFinish);
  EXPECT_EQ(d.Status_N_localmin, 7);
}

TEST(StatusDecode, EmptyPalmByteMeansNotReady) {
  LumivaneDevice d;
  StatusWords w;
  w.w4 = 0x0300;
  applyStatusWords(d, w, true);
  EXPECT_TRUE(d.Status_PowerOnPalmNotReady);
  EXPECT_EQ(d.Status_N_localmin, 3);
  // The device is reused on purpose: a non-zero low byte has to clear the NotReady flag that the
  // previous decode set.
  w.w4 = 0x0005;
  applyStatusWords(d, w, true);
  EXPECT_FALSE(d.Status_PowerOnPalmNotReady);
  EXPECT_TRUE(d.Status_SetTestCommandReady);
  EXPECT_TRUE(d.Status_PowerOnPalmFinish);
  EXPECT_TRUE(d.Status_PowerOnPalmByPass);
}

TEST(StatusDecode, BulkReplyIsBigEndianAndNeedsTwelveBytesAndSelector) {
  // Selector 5 sits in byte 1, W1 in bytes 6-7, W2 in 8-9 and the image source in 10-11, high byte
  // first, unlike the feature report.
  const std::vector<std::uint8_t> reply{0xC0, 0x05, 0, 0, 0, 0, 0x00, 0x10, 0x00, 0x01, 0x12, 0x34};
  const auto w = statusWordsFromBulk(reply);
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->w1, 0x0010);
  EXPECT_EQ(w->w2, 0x0001);
  EXPECT_EQ(w->imgSource, 0x1234);
  EXPECT_EQ(w->w3, 0);
  LumivaneDevice d;
  applyStatusWords(d, *w, false);
  EXPECT_TRUE(d.Status_FlashMode);
  EXPECT_TRUE(d.Status_CalibrationFull);
  EXPECT_EQ(d.Status_ImgSource, 0x1234);

  EXPECT_FALSE(statusWordsFromBulk(std::span(reply).first(11)).has_value());
  auto wrongSelector = reply;
  wrongSelector[1] = 4;
  EXPECT_FALSE(statusWordsFromBulk(wrongSelector).has_value());
}

}  // namespace
}  // namespace lv_device
