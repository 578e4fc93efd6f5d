/*
 * Turns text values into tagged binary records and checks the bytes, the success flag and the
 * exceptions. A parameter goes into a HeadedParameters set under a 16-bit id, PacketizeOne finds
 * it by that id, and its type, field length and text form decide the outcome. Id, length and
 * numbers are stored high byte first, while text descriptors hold UTF-16 units low byte first.
 * Further tests cover the flags that follow a value change and the set's id order. Each test
 * builds its own objects, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/parameters/headed_parameters.h"

namespace parameters {
namespace {

using Bytes = std::vector<std::uint8_t>;

HeadedParameter parameter(std::uint8_t type, std::uint16_t length, std::string_view value) {
  HeadedParameter p;
  p.Name = "P";
  p.ParamType = type;
  p.Length = length;
  p.Available = true;
  // Set through the call rather than a plain field because it also derives AsHexa from a leading
  // "0x" in the text.
  p.set_Value(value);
  return p;
}

// NotBuilt still returns a full-size record, with zero data bytes wherever the table lists them,
// and only the flag reports it: type 7 with length 1 gives 02 07 00 51 00 01 00. Error means a
// TaggedRecordError and no record at all.
enum class Outcome { Built, NotBuilt, Error };

struct RecordCase {
  const char* what;
  std::uint16_t id;
  std::uint8_t type;
  // Size of the data field, not of the value: a u8 of 7 in a field of 3 becomes 07 00 00, and a
  // field too small for the type is an Error.
  std::uint16_t length;
  std::string value;
  Outcome outcome;
  // Left empty, it skips the byte comparison; for "0x0AZZ0C" only the flag and the size of 9 are
  // checked.
  Bytes record;  // whole record, checked for Built and NotBuilt alike
};

// Every record is written out by hand: marker, type as sent, id, length, data.
const RecordCase kRecordCases[] = {
    {"u16 decimal", 0x0102, 3, 2, "4660", Outcome::Built,
     {0x02, 0x03, 0x01, 0x02, 0x00, 0x02, 0x12, 0x34}},
    {"u16 hexadecimal", 0x0102, 3, 2, "0x1234", Outcome::Built,
     {0x02, 0x03, 0x01, 0x02, 0x00, 0x02, 0x12, 0x34}},
    {"s32 negative", 0x0007, 6, 4, "-2", Outcome::Built,
     {0x02, 0x06, 0x00, 0x07, 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0xFE}},
    {"s8 negative", 0x0010, 2, 1, "-128", Outcome::Built,
     {0x02, 0x02, 0x00, 0x10, 0x00, 0x01, 0x80}},
    {"s16 negative", 0xABCD, 4, 2, "-300", Outcome::Built,
     {0x02, 0x04, 0xAB, 0xCD, 0x00, 0x02, 0xFE, 0xD4}},
    {"u32 largest", 0x0001, 5, 4, "4294967295", Outcome::Built,
     {0x02, 0x05, 0x00, 0x01, 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"u8 in a longer field", 0x0003, 1, 3, "7", Outcome::Built,
     {0x02, 0x01, 0x00, 0x03, 0x00, 0x03, 0x07, 0x00, 0x00}},
    {"u8 hexadecimal surplus ignored", 0x0003, 1, 1, "0xA5FF", Outcome::Built,
     {0x02, 0x01, 0x00, 0x03, 0x00, 0x01, 0xA5}},
    {"bool True", 0x0020, 9, 2, "True", Outcome::Built,
     {0x02, 0x09, 0x00, 0x20, 0x00, 0x02, 0x00, 0x01}},
    {"bool false", 0x0020, 9, 2, "false", Outcome::Built,
     {0x02, 0x09, 0x00, 0x20, 0x00, 0x02, 0x00, 0x00}},
    {"bool 0x0000", 0x0020, 9, 2, "0x0000", Outcome::Built,
     {0x02, 0x09, 0x00, 0x20, 0x00, 0x02, 0x00, 0x00}},
    {"bool 0x0001", 0x0020, 9, 2, "0x0001", Outcome::Built,
     {0x02, 0x09, 0x00, 0x20, 0x00, 0x02, 0x00, 0x01}},
    {"bool 0X0001 is plain text", 0x0020, 9, 2, "0X0001", Outcome::Built,
     {0x02, 0x09, 0x00, 0x20, 0x00, 0x02, 0x00, 0x00}},
    {"byte string first three pairs", 0x0030, 10, 3, "0x0A0B0C0D", Outcome::Built,
     {0x02, 0x0A, 0x00, 0x30, 0x00, 0x03, 0x0A, 0x0B, 0x0C}},
    {"byte string 42 sent as 10", 0x0031, 42, 2, "0xbeef", Outcome::Built,
     {0x02, 0x0A, 0x00, 0x31, 0x00, 0x02, 0xBE, 0xEF}},
    {"text as string descriptor", 0x0040, 26, 10, "ABC", Outcome::Built,
     {0x02, 0x0A, 0x00, 0x40, 0x00, 0x0A, 0x08, 0x03, 0x41, 0x00, 0x42, 0x00, 0x43, 0x00, 0x00,
      0x00}},
    {"text non-ASCII", 0x0041, 26, 4, "\xC3\xA9", Outcome::Built,  // U+00E9
     {0x02, 0x0A, 0x00, 0x41, 0x00, 0x04, 0x04, 0x03, 0xE9, 0x00}},
    {"type 0", 0x0050, 0, 2, "5", Outcome::NotBuilt, {0x02, 0x00, 0x00, 0x50, 0x00, 0x02, 0x00, 0x00}},
    {"type 7", 0x0051, 7, 1, "5", Outcome::NotBuilt, {0x02, 0x07, 0x00, 0x51, 0x00, 0x01, 0x00}},
    {"type 8", 0x0052, 8, 0, "5", Outcome::NotBuilt, {0x02, 0x08, 0x00, 0x52, 0x00, 0x00}},
    {"unknown type", 0x0053, 11, 1, "5", Outcome::NotBuilt, {0x02, 0x00, 0x00, 0x53, 0x00, 0x01, 0x00}},
    {"byte string in decimal form", 0x0054, 10, 1, "5", Outcome::NotBuilt,
     {0x02, 0x0A, 0x00, 0x54, 0x00, 0x01, 0x00}},
    {"text in hexadecimal form", 0x0055, 26, 2, "0x4142", Outcome::NotBuilt,
     {0x02, 0x0A, 0x00, 0x55, 0x00, 0x02, 0x00, 0x00}},
    {"byte string with a non-hexadecimal pair", 0x0030, 10, 3, "0x0AZZ0C", Outcome::NotBuilt, {}},
    {"byte string too few pairs", 0x0030, 10, 3, "0x0A0B", Outcome::Error, {}},
    {"u16 hexadecimal too few digits", 0x0001, 3, 2, "0x123", Outcome::Error, {}},
    {"u8 no room", 0x0001, 1, 0, "7", Outcome::Error, {}},
    {"u32 no room", 0x0001, 5, 3, "7", Outcome::Error, {}},
    {"bool no room", 0x0001, 9, 1, "true", Outcome::Error, {}},
    {"u8 out of range", 0x0001, 1, 1, "256", Outcome::Error, {}},
    {"s8 out of range", 0x0001, 2, 1, "-129", Outcome::Error, {}},
    {"u16 negative", 0x0001, 3, 2, "-1", Outcome::Error, {}},
    {"s32 not a number", 0x0001, 6, 4, "12abc", Outcome::Error, {}},
    {"u16 empty", 0x0001, 3, 2, "", Outcome::Error, {}},
    {"text longer than its room", 0x0001, 26, 10, "ABCDE", Outcome::Error, {}},
    {"text longer than a descriptor", 0x0001, 26, 400, std::string(127, 'a'), Outcome::Error, {}},
    {"text broken UTF-8", 0x0001, 26, 10, "\xC3", Outcome::Error, {}},
    {"text over-long UTF-8", 0x0001, 26, 10, "\xC0\xAF", Outcome::Error, {}},
};

TEST(TaggedRecord, Encodings) {
  for (const RecordCase& c : kRecordCases) {
    SCOPED_TRACE(c.what);
    HeadedParameters set;
    const HeadedParameter p = parameter(c.type, c.length, c.value);
    set.insert(c.id, p);
    // Starts true so that a NotBuilt case passes only if the call clears the flag;
    // LongestDescriptorFits starts from false to cover the other direction.
    bool ok = true;
    if (c.outcome == Outcome::Error) {
      EXPECT_THROW(set.PacketizeOne(c.id, ok), TaggedRecordError);
      // No record exists after a throw, so the checks below do not apply.
      continue;
    }
    const Bytes record = set.PacketizeOne(c.id, ok);
    EXPECT_EQ(ok, c.outcome == Outcome::Built);
    // The header takes 6 bytes: marker 1, type 1, id 2, length 2. This holds for NotBuilt as well.
    EXPECT_EQ(record.size(), c.length + 6u);
    if (!c.record.empty()) {
      EXPECT_EQ(record, c.record);
    }
    // find gives an optional, so this also fails if the entry has vanished from the set.
    EXPECT_EQ(set.find(c.id), p);  // encoding never changes the parameter
  }
}

// A descriptor states its own size in one byte: 2 header bytes plus 2 per character. 126
// characters give 254, the largest even size that fits; 127 would need 256, which the table
// expects to be an Error.
TEST(TaggedRecord, LongestDescriptorFits) {
  HeadedParameters set;
  set.insert(9, parameter(26, 254, std::string(126, 'z')));
  bool ok = false;
  const Bytes record = set.PacketizeOne(9, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(record.size(), 260u);
  // Data begins at index 6 with the descriptor's size, then 3, the USB descriptor type for
  // strings.
  EXPECT_EQ(record[6], 254);
  EXPECT_EQ(record[7], 3);
  EXPECT_EQ(record[8], 'z');
  EXPECT_EQ(record[9], 0);
  // High byte of the last 'z', which shows the text fills the field to its end.
  EXPECT_EQ(record[259], 0);
}

// An absent id yields an empty record, unlike NotBuilt, which keeps its header. Both an empty set
// and one holding another id are tried.
TEST(TaggedRecord, MissingIdGivesNothing) {
  HeadedParameters set;
  bool ok = true;
  EXPECT_TRUE(set.PacketizeOne(0x0102, ok).empty());
  EXPECT_FALSE(ok);
  set.insert(1, parameter(3, 2, "1"));
  // Raised again, or the false left by the first call would satisfy the check below.
  ok = true;
  EXPECT_TRUE(set.PacketizeOne(2, ok).empty());
  EXPECT_FALSE(ok);
}

TEST(HeadedParameter, StartsBlank) {
  const HeadedParameter p;
  EXPECT_EQ(p.Name, "");
  EXPECT_EQ(p.ParamType, 0);
  EXPECT_EQ(p.Length, 0);
  EXPECT_EQ(p.Protection, "Internal");
  EXPECT_FALSE(p.Available);
  EXPECT_FALSE(p.UpToDate);
  EXPECT_FALSE(p.AsHexa);
  EXPECT_EQ(p.get_Value(), "");
}

// UpToDate drops only when the text changes, and AsHexa follows the prefix of the current text.
TEST(HeadedParameter, ValueRule) {
  HeadedParameter p;
  p.UpToDate = true;
  p.set_Value("0x10");
  EXPECT_FALSE(p.UpToDate);
  EXPECT_TRUE(p.AsHexa);
  p.UpToDate = true;
  p.set_Value("0x10");  // the same text again
  EXPECT_TRUE(p.UpToDate);
  EXPECT_TRUE(p.AsHexa);
  // 0x10 and 16 are the same number, yet this counts as a change: the comparison is on the text.
  p.set_Value("16");
  EXPECT_FALSE(p.UpToDate);
  EXPECT_FALSE(p.AsHexa);
  EXPECT_EQ(p.get_Value(), "16");
  // Only a lower-case x marks hexadecimal, in line with the "bool 0X0001" record case.
  p.set_Value("0X10");
  EXPECT_FALSE(p.AsHexa);
}

TEST(HeadedParameters, KeptInIdOrderOncePerId) {
  HeadedParameters set;
  EXPECT_TRUE(set.empty());
  set.insert(0x0300, parameter(3, 2, "3"));
  set.insert(0x0001, parameter(3, 2, "1"));
  set.insert(0x0200, parameter(3, 2, "2"));
  // Inserting under an id already present replaces the entry, so the size stays 3 and the later
  // value is found.
  set.insert(0x0001, parameter(3, 2, "one"));
  EXPECT_EQ(set.size(), 3u);
  EXPECT_EQ(set.ids(), (std::vector<std::uint16_t>{0x0001, 0x0200, 0x0300}));
  EXPECT_EQ(set.find(0x0001)->get_Value(), "one");
  EXPECT_TRUE(set.contains(0x0200));
  EXPECT_FALSE(set.contains(0x0201));
  EXPECT_FALSE(set.find(0x0201).has_value());

  EXPECT_TRUE(set.setValue(0x0200, "0x0002"));
  EXPECT_TRUE(set.find(0x0200)->AsHexa);
  // An id that is not in the set is reported by false, not by an exception.
  EXPECT_FALSE(set.setValue(0x0201, "1"));

  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_TRUE(set.snapshot().empty());
}

}  // namespace
}  // namespace parameters
