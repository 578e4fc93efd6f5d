/*
 * Feeds hand-built touch reports to decodeTouchReport and checks the TouchesContainer it fills.
 * The type letter and input length choose the form through touchFormFor; the generic form then
 * takes its offsets from the TouchLayout counts, while the 62- and 82-byte forms have fixed ones.
 * The container outlives a single report, which matters when a generic frame is split over
 * several.
 */
#include "device/controller/touch_decode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace lv_device {
namespace {

// Generic form report with NTouchPerReport 10, NBytesTouch 5: 5 x 10 contact
// bytes from byte 1, time stamp at 51-52, count at 53.
std::vector<std::uint8_t> genericReport() {
  std::vector<std::uint8_t> r(64, 0);
  r[0] = 1;
  return r;
}

void putContact(std::vector<std::uint8_t>& r, int k, std::uint8_t status, std::uint16_t x,
                std::uint16_t y) {
  // Contact k starts at byte 1 + 5 * k, so contact 2 fills bytes 11 to 15, with both coordinates
  // low byte first.
  const auto at = static_cast<std::size_t>(1 + 5 * k);
  r[at] = status;
  r[at + 1] = static_cast<std::uint8_t>(x);
  r[at + 2] = static_cast<std::uint8_t>(x >> 8);
  r[at + 3] = static_cast<std::uint8_t>(y);
  r[at + 4] = static_cast<std::uint8_t>(y >> 8);
}

TouchLayout layout(const char* type, std::uint16_t length) {
  TouchLayout l;
  l.type = type;
  l.inputLength = length;
  return l;
}

TEST(TouchDecode, FormsByTypeAndLength) {
  EXPECT_EQ(touchFormFor("S", 62), TouchForm::Fixed62);
  EXPECT_EQ(touchFormFor("T", 62), TouchForm::Fixed62);
  EXPECT_EQ(touchFormFor("U", 82), TouchForm::Fixed82);
  // Length alone does not choose the form: 82 bytes are fixed for U but generic for S.
  EXPECT_EQ(touchFormFor("S", 82), TouchForm::Generic);
  EXPECT_EQ(touchFormFor("S", 64), TouchForm::Generic);
  EXPECT_EQ(touchFormFor("T", 0), TouchForm::None);
  EXPECT_EQ(touchFormFor("R", 62), TouchForm::Refused);
  EXPECT_EQ(touchFormFor("X", 64), TouchForm::Refused);
}

TEST(TouchDecode, GenericContactFillsSlotOfItsNumber) {
  auto r = genericReport();
  // The number is in the status byte from bit 3 up and the tip in bit 0: 0x19 is 3 * 8 + 1. Number
  // 3 goes to slot 2, whatever its place in the report. The x value 0xFFFF must come out as 32767,
  // which scales to 1.0.
  putContact(r, 0, 0x19, 0xFFFF, 0x4000);  // number 3, tip
  putContact(r, 1, 0x00, 0x1234, 0x1234);  // empty
  putContact(r, 2, 0x50, 100, 200);        // number 10, no tip
  r[51] = 0x34;
  r[52] = 0x12;
  r[53] = 2;
  TouchesContainer c(10);
  ASSERT_TRUE(decodeTouchReport(r, layout("S", 64), c));
  EXPECT_EQ(c.TimeStamp, 0x1234);
  EXPECT_EQ(c.nTotal, 2);
  EXPECT_EQ(c.touches[2].ID, 3);
  EXPECT_TRUE(c.touches[2].tipsw);
  EXPECT_EQ(c.touches[2].xu, 32767);
  EXPECT_FLOAT_EQ(c.touches[2].x, 1.0F);
  EXPECT_EQ(c.touches[2].yu, 0x4000);
  EXPECT_EQ(c.touches[2].t, 0x1234);
  EXPECT_EQ(c.touches[9].ID, 10);
  EXPECT_FALSE(c.touches[9].tipsw);
  EXPECT_EQ(c.touches[1].ID, 0);
  EXPECT_EQ(c.touches[0].ID, 0);
}

TEST(TouchDecode, ContinuationReportAddsToTheCount) {
  TouchesContainer c(10);
  auto first = genericReport();
  putContact(first, 0, 0x09, 10, 10);
  first[53] = 2;
  ASSERT_TRUE(decodeTouchReport(first, layout("S", 64), c));
  EXPECT_EQ(c.nTotal, 2);
  auto next = genericReport();
  putContact(next, 0, 0x11, 20, 20);
  // A count of 0 marks a continuation, so the one contact found here is added to the earlier
  // total: 2 + 1 = 3. A caller must keep the same container between the two reports.
  next[53] = 0;
  ASSERT_TRUE(decodeTouchReport(next, layout("S", 64), c));
  EXPECT_EQ(c.nTotal, 3);
  EXPECT_EQ(c.touches[1].ID, 2);
  EXPECT_EQ(c.touches[0].ID, 0);  // cleared by the new report
}

TEST(TouchDecode, ContactAboveTheMaximumRejectsTheReport) {
  auto r = genericReport();
  putContact(r, 0, 0x09, 10, 10);
  // Number 11 has no slot in a container of ten. Decoding stops there with false but does not undo
  // earlier slots, so the contents must not be used after a failure.
  putContact(r, 1, 11 << 3, 10, 10);
  r[53] = 2;
  TouchesContainer c(10);
  EXPECT_FALSE(decodeTouchReport(r, layout("T", 64), c));
  EXPECT_EQ(c.touches[0].ID, 1);  // filled before the refused contact
}

TEST(TouchDecode, GenericNeedsReportIdOne) {
  auto r = genericReport();
  r[0] = 0;
  TouchesContainer c(10);
  EXPECT_FALSE(decodeTouchReport(r, layout("S", 64), c));
}

TEST(TouchDecode, DeviceCountsBeyondTheReportAreRefused) {
  auto r = genericReport();
  TouchesContainer c(10);
  TouchLayout l = layout("S", 64);
  // Twelve contacts end at byte 60, which puts the time stamp at 61-62 and the count at 63, the
  // last byte of the report.
  l.nTouchPerReport = 12;  // count would lie at byte 63: still inside
  EXPECT_TRUE(decodeTouchReport(r, l, c));
  l.nTouchPerReport = 13;  // contacts and count past the 64-byte report
  EXPECT_FALSE(decodeTouchReport(r, l, c));
  l.nTouchPerReport = 10;
  l.nBytesTouch = 7;  // time stamp at 71
  EXPECT_FALSE(decodeTouchReport(r, l, c));
  l.nBytesTouch = 5;
  // The layout still claims 64 bytes, so the size of the span itself has to be checked too: the
  // time stamp at 51 lies beyond these 40.
  EXPECT_FALSE(decodeTouchReport(std::span(r).first(40), l, c));
}

TEST(TouchDecode, SmallContainerIsRefused) {
  auto r = genericReport();
  // Five slots are fewer than the ten contacts a report can carry, which is enough to refuse it
  // even though this one is empty.
  TouchesContainer c(5);
  EXPECT_FALSE(decodeTouchReport(r, layout("S", 64), c));
  std::vector<std::uint8_t> fixed(62, 0);
  EXPECT_FALSE(decodeTouchReport(fixed, layout("S", 62), c));
}

TEST(TouchDecode, Fixed62TypeSTakesTipFromStatusBit4) {
  std::vector<std::uint8_t> r(62, 0);
  // Contacts take six bytes from byte 1: status, id, x, y. The second starts at 7 and the count
  // follows the tenth at 1 + 6 * 10 = 61. Slots go by position here, so id 7 lands in slot 0.
  r[1] = 0x10;  // tip
  r[2] = 7;     // id
  r[3] = 0xFF;
  r[4] = 0xFF;  // x 65535
  r[5] = 0x00;
  r[6] = 0x40;
  r[7 + 0] = 0x00;  // contact 2: no tip
  r[7 + 1] = 8;
  r[61] = 2;
  TouchesContainer c(10);
  ASSERT_TRUE(decodeTouchReport(r, layout("S", 62), c));
  EXPECT_EQ(c.nTotal, 2);
  EXPECT_EQ(c.touches[0].ID, 7);
  EXPECT_TRUE(c.touches[0].tipsw);
  EXPECT_EQ(c.touches[0].xu, 65535);
  // The full 16 bits are kept in this form but still divided by 32767, so x reaches about 2.00003
  // and needs a tolerance.
  EXPECT_NEAR(c.touches[0].x, 2.0F, 0.001F);
  EXPECT_EQ(c.touches[0].yu, 0x4000);
  EXPECT_EQ(c.touches[1].ID, 8);
  EXPECT_FALSE(c.touches[1].tipsw);

  ASSERT_TRUE(decodeTouchReport(r, layout("T", 62), c));
  EXPECT_FALSE(c.touches[0].tipsw);  // T and U leave the tip switch off
}

TEST(TouchDecode, Fixed82CarriesTime) {
  // Contacts take eight bytes here, the last two being their own time, low byte first: 0x22, 0x11
  // reads as 0x1122. The count is at 1 + 8 * 10 = 81.
  std::vector<std::uint8_t> r(82, 0);
  r[2] = 1;
  r[3] = 100;
  r[5] = 50;
  r[7] = 0x22;
  r[8] = 0x11;
  r[81] = 1;
  TouchesContainer c(10);
  ASSERT_TRUE(decodeTouchReport(r, layout("U", 82), c));
  EXPECT_EQ(c.touches[0].t, 0x1122);
  EXPECT_EQ(c.touches[0].xu, 100);
  EXPECT_EQ(c.touches[0].yu, 50);
  EXPECT_EQ(c.nTotal, 1);
}

TEST(TouchDecode, OtherTypesAndEmptyLengthGiveFalse) {
  std::vector<std::uint8_t> r(62, 0);
  TouchesContainer c(10);
  // The length fits a fixed form, so it is the type letter that refuses these two; the last case
  // has a good type but no length.
  EXPECT_FALSE(decodeTouchReport(r, layout("R", 62), c));
  EXPECT_FALSE(decodeTouchReport(r, layout("X", 62), c));
  EXPECT_FALSE(decodeTouchReport(r, layout("S", 0), c));
}

}  // namespace
}  // namespace lv_device
