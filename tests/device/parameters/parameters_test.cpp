#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "device/parameters/parameters.h"
#include "device/parameters/value_text.h"

namespace parameters {
namespace {

// Runs `call` and answers the code it threw, or 0 when it did not throw.
template <typename Call>
int thrownCode(Call&& call) {
  try {
    call();
  } catch (const ParameterError& error) {
    return error.code();
  }
  return 0;
}

TEST(ParameterModel, NewModelIsEmptyWithZeroIds) {
  Parameters model;
  EXPECT_TRUE(model.isEmpty());
  EXPECT_EQ(model.get_Size(), 0);
  EXPECT_EQ(model.getMyUsbVid(), 0u);
  EXPECT_EQ(model.getMyUsbPid(), 0u);
  EXPECT_EQ(thrownCode([&] { model.get("GEN_CONF"); }), 1);
  EXPECT_EQ(thrownCode([&] { model.set("GEN_CONF", 1); }), 1);
}

TEST(ParameterModel, LookupNeedsTheIndex) {
  Parameters model;
  model.insertEntry("A", "A", 1, 0, 0, 5, 2, 0, 10);
  EXPECT_FALSE(model.isEmpty());
  EXPECT_EQ(thrownCode([&] { model.get("A"); }), 1);  // not indexed yet
  model.create_label_vector_map();
  EXPECT_EQ(model.get("A"), 5);
}

TEST(ParameterModel, UnknownNamesThrowOneAndNameThemselves) {
  Parameters model;
  model.create_default_config();
  for (const char* name : {"Phy_X0", "Tuning_Num", "GEN_CONF2", "gen_conf", ""}) {
    SCOPED_TRACE(name);
    try {
      model.get(name);
      ADD_FAILURE() << "no error";
    } catch (const ParameterError& error) {
      EXPECT_EQ(error.code(), ParameterError::kUnknownName);
      EXPECT_NE(std::string(error.what()).find(std::string("'") + name + "'"), std::string::npos)
          << error.what();
    }
  }
}

TEST(ParameterModel, ClearEmptiesEntriesButKeepsIds) {
  Parameters model;
  model.create_default_config();
  model.setMyUsbVid(0x1234);
  model.setMyUsbPid(0x0042);
  model.clear();
  EXPECT_TRUE(model.isEmpty());
  EXPECT_EQ(thrownCode([&] { model.get("XMLS_ID1"); }), 1);
  EXPECT_EQ(model.getMyUsbVid(), 0x1234u);
  EXPECT_EQ(model.getMyUsbPid(), 0x0042u);
}

TEST(ParameterModel, RepeatedNameReachesTheFirstEntry) {
  Parameters model;
  model.insertEntry("DUP", "first", 1, 0, 0, 1, 2, 0, 100);
  model.insertEntry("DUP", "second", 1, 0, 0, 2, 2, 0, 100);
  model.create_label_vector_map();
  EXPECT_EQ(model.get("DUP"), 1);
  model.set("DUP", 50);
  const auto entries = model.getConfiguration();
  EXPECT_EQ(entries[0].value, 50);
  EXPECT_EQ(entries[1].value, 2);
}

TEST(ParameterModel, InsertKeepsAllNineFieldsAndUnusualUiKinds) {
  Parameters model;
  EXPECT_TRUE(model.insertEntry("N", "D", 7, 2, 33, -4, 1, -10, 99));
  const ConfigEntry expected{"N", "D", 7, 2, 33, -4, 1, -10, 99};
  EXPECT_EQ(model.getConfiguration().at(0), expected);
}

// copyconvert: the text forms a typed or stored value may take.
struct TextCase {
  const char* text;
  std::optional<std::int32_t> value;
};

constexpr TextCase kTextCases[] = {
    {"0x1F", 31},
    {"31", 31},
    {" 31", 31},
    {"\t+31", 31},
    {"-31", -31},
    {"12abc", 12},
    {"0x", 0},          // two characters: read as decimal
    {"0X1F", 0},        // upper-case X is no prefix: the decimal read stops after 0
    {"0x1fG", 31},      // reading stops at the first non-hexadecimal character
    {"0x7FFFFFFF", 0x7FFFFFFF},
    {"-2147483648", INT32_MIN},
    {"2147483647", INT32_MAX},
    {"", std::nullopt},
    {"abc", std::nullopt},
    {"0x80000000", std::nullopt},
    {"0xG1", std::nullopt},
    {"0x-1", std::nullopt},
    {"2147483648", std::nullopt},
    {"-", std::nullopt},
    {"+-3", std::nullopt},
    {"   ", std::nullopt},
};

TEST(CopyConvert, TextForms) {
  for (const TextCase& c : kTextCases) {
    EXPECT_EQ(copyconvert(c.text), c.value) << "'" << c.text << "'";
  }
}

TEST(ParameterModel, SetByTextStoresOrThrowsTwo) {
  Parameters model;
  model.insertEntry("P", "P", 1, 0, 0, 0, 2, 0, 0xFFFF);
  model.create_label_vector_map();
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.text);
    model.set("P", std::int32_t{77});
    const bool fits = c.value && *c.value >= 0 && *c.value <= 0xFFFF;
    EXPECT_EQ(thrownCode([&] { model.set("P", std::string_view(c.text)); }), fits ? 0 : 2);
    EXPECT_EQ(model.get("P"), fits ? *c.value : 77);
  }
}

// The split-byte rule: a register entry (chip 1 or 2) holds two bytes, each
// checked against the limits on its own; a firmware quantity (chip 0) is checked
// whole.
struct LimitCase {
  std::int32_t chip;
  std::int32_t low;
  std::int32_t high;
  std::int32_t value;
  bool accepted;
};

constexpr LimitCase kLimitCases[] = {
    {1, 0, 0x7F, 0x7F7F, true},
    {1, 0, 0x7F, 0x807F, false},   // upper byte 0x80
    {1, 0, 0x7F, 0x7F80, false},   // lower byte 0x80
    {0, 0, 0x7F, 0x7F7F, false},
    {0, 0, 0x7F, 0x807F, false},
    {0, 0, 0x7F, 0x7F80, false},
    {0, 0, 0x7F, 0x7F, true},
    {1, 0, 0x7F, 0x7F, true},      // upper part 0
    {0, 0, 0xFFFF, -1, false},
    {1, 0, 0xFFFF, -1, false},     // the shifted value stays negative
    {2, 0, 0xFFFF, -1, false},
    {0, 0, 0xFFFF, 0x10000, false},
    {1, 0, 0xFFFF, 0x10000, true}, // 0x100 and 0x00 both within 0..0xFFFF
    {2, 0, 0xFFFF, 0xFFFFFF, true},
    {2, 0, 0xFFFF, 0x1000000, false},
    {0, 0, 0xFFFF, 0xFFFF, true},
    {0, 0, 0xFFFF, 0, true},
    {1, 0x10, 0x20, 0x1515, true},
    {1, 0x10, 0x20, 0x1505, false},  // lower byte below the low limit
    {-1, 0, 10, 10, true},           // below 1 counts as a firmware quantity
    {-1, 0, 10, 0x0A0A, false},
};

TEST(ParameterModel, LimitChecks) {
  for (const LimitCase& c : kLimitCases) {
    SCOPED_TRACE(testing::Message() << "chip " << c.chip << " limits " << c.low << ".." << c.high
                                    << " value " << c.value);
    Parameters model;
    model.insertEntry("P", "P", 1, c.chip, 0, 3, 2, c.low, c.high);
    model.create_label_vector_map();
    EXPECT_EQ(thrownCode([&] { model.set("P", c.value); }), c.accepted ? 0 : 2);
    EXPECT_EQ(model.get("P"), c.accepted ? c.value : 3);
  }
}

TEST(ParameterModel, LimitFailureNamesParameterAndLimits) {
  Parameters model;
  model.create_default_config();
  try {
    model.set("THRESHOLD", 70000);
    FAIL() << "no error";
  } catch (const ParameterError& error) {
    EXPECT_EQ(error.code(), 2);
    const std::string message = error.what();
    EXPECT_NE(message.find("'THRESHOLD'"), std::string::npos) << message;
    EXPECT_NE(message.find("0..65535"), std::string::npos) << message;
  }
  EXPECT_EQ(model.get("THRESHOLD"), 1000);
}

TEST(ParameterModel, SnapshotRestoreKeepsLookups) {
  Parameters model;
  model.create_default_config();
  auto snapshot = model.getConfiguration();
  model.set("THRESHOLD", 5);
  EXPECT_EQ(snapshot[118].name, "THRESHOLD");
  EXPECT_EQ(snapshot[118].value, 1000);  // the snapshot is a copy
  snapshot[13].value = 80;               // Phy_Frmbuf_W
  model.setConfiguration(snapshot);
  EXPECT_EQ(model.get("THRESHOLD"), 1000);
  EXPECT_EQ(model.get("Phy_Frmbuf_W"), 80);
  EXPECT_EQ(model.get_Size(), 190);
}

// A list handed back in another order or length must never let a name reach
// another entry, or one past the end.
TEST(ParameterModel, MismatchedListGetsAFreshIndex) {
  Parameters model;
  model.create_default_config();

  auto reversed = model.getConfiguration();
  std::reverse(reversed.begin(), reversed.end());
  model.setConfiguration(reversed);
  EXPECT_EQ(model.get("USB_N_TOUCHES"), 5);
  EXPECT_EQ(model.get("Phy_Frmbuf_H"), 40);
  EXPECT_EQ(model.getConfiguration().front().name, "LCD_H_mm(x10)");

  std::vector<ConfigEntry> shorter = {ConfigEntry{"ONLY", "ONLY", 1, 0, 0, 9, 2, 0, 10}};
  model.setConfiguration(shorter);
  EXPECT_EQ(model.get_Size(), 1);
  EXPECT_EQ(model.get("ONLY"), 9);
  EXPECT_EQ(thrownCode([&] { model.get("LCD_H_mm(x10)"); }), 1);
  EXPECT_EQ(thrownCode([&] { model.get("XMLS_ID1"); }), 1);

  model.setConfiguration({});
  EXPECT_TRUE(model.isEmpty());
  EXPECT_EQ(thrownCode([&] { model.get("ONLY"); }), 1);
}

TEST(ParameterModel, ListOnAnUnindexedModelStaysUnindexed) {
  Parameters model;
  model.setConfiguration({ConfigEntry{"A", "A", 1, 0, 0, 1, 2, 0, 10}});
  EXPECT_EQ(model.get_Size(), 1);
  EXPECT_EQ(thrownCode([&] { model.get("A"); }), 1);
  model.create_label_vector_map();
  EXPECT_EQ(model.get("A"), 1);
}

TEST(ParameterModel, CopiesAreIndependent) {
  Parameters model;
  model.create_default_config();
  model.setMyUsbVid(0x2A2A);
  Parameters copy(model);
  copy.set("THRESHOLD", 1);
  EXPECT_EQ(model.get("THRESHOLD"), 1000);
  EXPECT_EQ(copy.get("THRESHOLD"), 1);
  EXPECT_EQ(copy.getMyUsbVid(), 0x2A2Au);
}

// The UI thread rewrites the model while the run thread reads it: a reader sees
// either a complete configuration or a clean "unknown name", never a torn one.
TEST(ParameterModel, ReaderDuringReloadSeesWholeStates) {
  Parameters model;
  model.create_default_config();
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop.load()) {
      try {
        if (model.get("USB_N_TOUCHES") != 5) ++bad;
      } catch (const ParameterError& error) {
        if (error.code() != 1) ++bad;
      }
    }
  });
  for (int i = 0; i < 200; ++i) {
    model.clear();
    model.create_default_config();
    auto list = model.getConfiguration();
    std::reverse(list.begin(), list.end());
    model.setConfiguration(list);
  }
  stop.store(true);
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace parameters
