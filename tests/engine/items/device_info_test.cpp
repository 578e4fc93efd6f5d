// The identity item on the simulated controller: the identity check against the
// parameter string, the identity listing, the firmware text and the library check.
#include "engine/items/device_info.h"

#include <gtest/gtest.h>

#include "sim/library_check.h"
#include "support/file_text.h"
#include "tests/engine/items/item_fixture.h"

namespace testprogram::testitem::itemtest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The simulated controller of profile "S": firmware 0x13302178, hardware
// 0x00A10B02, serial 0x12345; the default table's sensing window is columns 0-31
// and rows 1-16, so the panel is 32 wide and 16 high.
constexpr const char* kMatching = "00A10B02133021780000002000000010";

// Builds items on the bench's current station object. An item keeps a plain pointer to that
// object, and fresh() destroys it with its bench, so an item must be made after the last call of
// fresh() and must not be run once another follows.
struct DeviceInfoTest : ItemFixture {
  std::unique_ptr<DeviceInfo> item(std::uint32_t subType, std::string strValue = "") {
    auto made = std::make_unique<DeviceInfo>(subType, 0, "identity", &device());
    made->set_StrValue(strValue);
    return made;
  }
};

// The parameter string is read as four fields of eight characters: hardware, firmware, width and
// height. The fields are judged in that order and a later mismatch replaces the code of an earlier
// one, so the row with hardware ending in 03 and firmware ending in 79 reports 1603 and not 1602.
// Text that is no hex number fails like a wrong value and does not throw.
TEST_F(DeviceInfoTest, IdentityCheckAgainstTheParameterString) {
  const struct {
    std::string strValue;
    t_TState state;
    std::uint32_t code;
    const char* message;
    std::vector<std::string> lines;
  } cases[] = {
      {kMatching, t_TState::Pass, 0, "",
       {"H/W ID(H)=00A10B02 (00A10B02)", "F/W ID(H)=13302178 (13302178)", "TP Width=32 (32)",
        "TP Height=16 (16)"}},
      // The previous run's 64 characters are cut back to the expected 32.
      {std::string(kMatching) + "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", t_TState::Pass, 0, "", {}},
      // Blanks around a field are allowed; 0x780 is 1920 on both sides of the line.
      {" A10B02 133021780000078000000010", t_TState::Fail, 1604, "TP Width Is Error",
       {"H/W ID(H)=00A10B02 (00A10B02)", "F/W ID(H)=13302178 (13302178)", "TP Width=32 (1920)",
        "TP Height=16 (16)"}},
      // Every field differs: the last one names the failure.
      {"", t_TState::Fail, 1605, "TP Height Is Error",
       {"H/W ID(H)=00A10B02 (00000000)", "F/W ID(H)=13302178 (00000000)", "TP Width=32 (0)",
        "TP Height=16 (0)"}},
      {"zzzzzzzz13302177", t_TState::Fail, 1605, "TP Height Is Error", {}},
      // 31 characters: the '0' that pads it completes the height.
      {"00A10B0213302177000000200000001", t_TState::Fail, 1603, "FWID Is Error", {}},
      {"00A10B0313302179000000200000001000", t_TState::Fail, 1603, "FWID Is Error", {}},
      {"00A10B03133021780000002000000010", t_TState::Fail, 1602, "HWID Is Error", {}},
  };
  // One controller serves all the rows, since the check changes nothing on it that a later row
  // depends on; only the item is new each time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strValue);
    auto identity = item(15, c.strValue);
    identity->Execute();
    EXPECT_EQ(identity->getState(), c.state);
    EXPECT_EQ(identity->get_Errorcode(), c.code);
    EXPECT_EQ(identity->get_ErrorMsg(), c.message);
    EXPECT_EQ(identity->getResult(), 0.0);
    // After a run the string holds two halves of 32 characters, the expected identity and then the
    // one read from the controller. An empty or short expectation is filled up first, so the
    // second half starts at 32 in every row.
    EXPECT_EQ(identity->get_StrValue().size(), 64u);
    EXPECT_EQ(identity->get_StrValue().substr(32), "00A10B02133021780000002000000010");
    // Rows without lines are judged by state, code and string alone.
    if (c.lines.empty()) continue;
    // The heading goes to the console only. In each line the controller's value comes first and
    // the expected one stands in brackets, so "TP Width=32 (1920)" is a 32 wide panel checked
    // against 0x780.
    std::string console = "Check FWID ...\r\n", log;
    for (const auto& l : c.lines) {
      console += l + "\r\n";
      log += l + "\r\n";
    }
    EXPECT_EQ(identity->getConsole(), console);
    EXPECT_EQ(identity->getLogContent(), log);
  }
}

// The listing mixes number bases: the serial 0x12345 appears in decimal as 74565, while the two
// XMLS ids appear as four hex digits, so 0x0B48 keeps its leading zero.
TEST_F(DeviceInfoTest, IdentityListingNamesEveryIdentifier) {
  device().m_Parameters.set("XMLS_ID1", 0xAD34);
  device().m_Parameters.set("XMLS_ID2", 0x0B48);
  auto listing = item(107);
  listing->Execute();
  EXPECT_EQ(listing->getState(), t_TState::Pass);
  const std::string lines =
      "H/W ID(H)=00A10B02\r\nSN=74565\r\nF/W ID(H)=S1.3.30 (r376)\r\n"
      "XMLS_ID1(H)=AD34\r\nXMLS_ID2(H)=0B48\r\n";
  EXPECT_EQ(listing->getConsole(), "Get HW/SN/FW ...\r\n" + lines);
  EXPECT_EQ(listing->getLogContent(), lines);
}

// The replaced table knows XMLS_ID2 but not XMLS_ID1, so the lookup fails on the first id and the
// message must carry that name. The code only has to differ from 0; its value is not fixed here.
TEST_F(DeviceInfoTest, ListingOfAModelWithoutTheIdsFailsNamingTheMissingOne) {
  device().m_Parameters = parameters::Parameters();
  device().m_Parameters.insertEntry("XMLS_ID2", "", 0, 0, 0, 0, 2, 0, 0xFFFF);
  device().m_Parameters.create_label_vector_map();
  auto listing = item(107);
  listing->Execute();
  EXPECT_EQ(listing->getState(), t_TState::Fail);
  EXPECT_NE(listing->get_Errorcode(), 0u);
  EXPECT_NE(listing->get_ErrorMsg().find("XMLS_ID1"), std::string::npos) << listing->get_ErrorMsg();
}

// The first four hex digits give the version, the fifth selects the letter (1 is T, 2 is S, 5 is
// X) and the last three are the revision, written in decimal. For 0x13302178 that is 1.3.30, then
// 2 for S, then 0x178, which is 376.
TEST(FirmwareText, LetterDigitsAndRevision) {
  const struct {
    std::uint32_t id;
    const char* text;
  } cases[] = {
      {0, ""},
      {0x13302FFE, "S1.3.30 (r4094)"},
      {0x13302178, "S1.3.30 (r376)"},
      {0x13221066, "T1.3.22 (r102)"},
      {0x25012345, "S2.5.01 (r837)"},
      {0x13305200, "X1.3.30 (r512)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FirmwareText(c.id), c.text) << std::hex << c.id;
}

// The challenge and answer of tests/fixtures/keys/keys.ini, laid out by hand.
const Bytes kChallenge{0x8f, 0x1a, 0x21, 0x99, 0xa6, 0x53, 0xaf, 0xed, 0x7b,
                       0x75, 0x1b, 0xdc, 0x6f, 0x43, 0xca, 0xf1, 0x9b};

// Lays out an expected report of 64 bytes: the head from byte 0, the tail from tailAt, zeros
// elsewhere. The tail must end within the 64 bytes, as the copy does not check it; the two uses
// below both end at byte 24.
Bytes report(std::initializer_list<std::uint8_t> head, std::size_t tailAt, const Bytes& tail) {
  Bytes r(64, 0);
  std::copy(head.begin(), head.end(), r.begin());
  std::copy(tail.begin(), tail.end(), r.begin() + static_cast<std::ptrdiff_t>(tailAt));
  return r;
}

// Fixes the exact exchange: the challenge goes out in report 8, the request for the answer in
// report 6, and the answer is fetched with report 7. The order matters as much as the bytes, so
// the log is compared entry by entry.
TEST_F(DeviceInfoTest, LibraryCheckSendsSetSetGetAndPasses) {
  // Connecting the bench already talked to the controller; clearing the log here makes the count
  // of three below cover the item alone.
  controller().core->clearLog();
  auto check = item(16);
  check->Execute();
  EXPECT_EQ(check->getState(), t_TState::Pass);
  EXPECT_EQ(check->getConsole(), "Check External Library ...\r\nFinish.\r\n");

  const auto log = controller().core->log();
  // Stops the test here on a short log, since the lines below index it without a further check.
  ASSERT_EQ(log.size(), 3u);
  using Kind = sim::Controller::LoggedReport::Kind;
  EXPECT_EQ(log[0].kind, Kind::SetFeature);
  EXPECT_EQ(log[0].bytes, report({0x08, 0xA7, 0x11}, 8, kChallenge));
  EXPECT_EQ(log[1].kind, Kind::SetFeature);
  // The request repeats the challenge without its first four bytes, so 17 - 4 = 13 bytes stand
  // from byte 12 on.
  EXPECT_EQ(log[1].bytes, report({0x06, 0xA0, 0x10}, 12, Bytes(kChallenge.begin() + 4, kChallenge.end())));
  EXPECT_EQ(log[2].kind, Kind::GetFeature);
  // Of the read only the report id and the length are compared; whether the answer is right shows
  // in the Pass above.
  EXPECT_EQ(log[2].bytes[0], 0x07);
  EXPECT_EQ(log[2].bytes.size(), 64u);
}

// Each row breaks one step of the exchange. Both refused sends share code 2001, a refused read
// gives 2002, and an answer that arrives but does not match gives 3001, whether the controller
// answers wrongly or holds other library values.
TEST_F(DeviceInfoTest, LibraryCheckFailures) {
  const struct {
    const char* what;
    std::function<void(sim::LumivaneController&)> knob;
    std::uint32_t code;
    const char* message;
  } cases[] = {
      {"challenge refused", [](auto& c) { c.core->refuseReportId(8); }, 2001, "Set Feature Error"},
      {"answer request refused", [](auto& c) { c.core->refuseReportId(6); }, 2001,
       "Set Feature Error"},
      {"answer not read", [](auto& c) { c.core->refuseReportId(7); }, 2002, "Get Feature Error"},
      {"wrong answer",
       [](auto& c) {
         std::lock_guard lock(c.library->mutex);
         c.library->wrongAnswer = true;
       },
       3001, "Compare External Library Error"},
      {"another library",
       [](auto& c) {
         platform::LibraryCheckValues other;
         other.challenge[0] = 1;
         std::lock_guard lock(c.library->mutex);
         c.library->values = other;
       },
       3001, "Compare External Library Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The knobs stay set on a controller, so each row gets a new one; otherwise the refusal of
    // report 8 would end every later row at its first step. The knob and the item must follow this
    // call because it replaces both controller and device.
    fresh();
    c.knob(controller());
    auto check = item(16);
    check->Execute();
    EXPECT_EQ(check->getState(), t_TState::Fail);
    EXPECT_EQ(check->get_Errorcode(), c.code);
    EXPECT_EQ(check->get_ErrorMsg(), c.message);
  }
}

// Renaming the section keeps the rest of the key file intact, so only the library settings are
// missing. The item then fails before its first report.
TEST_F(DeviceInfoTest, LibraryCheckWithoutItsSettingsSendsNothingAndSaysWhy) {
  std::string text = testsupport::readText(kTestKeys);
  text = testsupport::replaced(text, "[LibraryCheck]", "[Elsewhere]");
  const platform::Keys without = platform::Keys::fromFile(dir.write("keys.ini", text));
  // These keys take the place of the fixture's until the scope ends. The key object is declared
  // first so that it outlives the guard.
  platform::ScopedKeys scoped(without);
  controller().core->clearLog();
  auto check = item(16);
  check->Execute();
  EXPECT_EQ(check->getState(), t_TState::Fail);
  // The code is the same as for a wrong answer; only the console text, which names the section,
  // tells the two apart.
  EXPECT_EQ(check->get_Errorcode(), 3001u);
  EXPECT_NE(check->getConsole().find("LibraryCheck"), std::string::npos) << check->getConsole();
  EXPECT_TRUE(controller().core->log().empty());
}

// A sub-type the item has no sequence for must end in Fail with a reason, not pass without having
// done anything.
TEST_F(DeviceInfoTest, SubTypeWithoutASequenceFailsWithItsReason) {
  auto refImg = item(200);
  refImg->Execute();
  EXPECT_EQ(refImg->getState(), t_TState::Fail);
  EXPECT_NE(refImg->get_ErrorMsg().find("not available on this station"), std::string::npos);
}

}  // namespace
}  // namespace testprogram::testitem::itemtest
