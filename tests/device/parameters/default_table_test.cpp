/*
 * Checks the table built by create_default_config: its size and order, the columns all rows share,
 * and chosen values and descriptions. The fixture builds a fresh table for each test and keeps a
 * copy of its rows in entries, so tests look at that copy as well as asking the model by name. The
 * last test makes sure that building the defaults replaces what was there.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "device/parameters/parameters.h"

namespace parameters {
namespace {

struct Spot {
  // A plain character pointer, which lets the table of spots be constexpr.
  const char* name;
  std::int32_t chip;
  std::int32_t address;
  std::int32_t value;
};

// Values the controller's defaults are known by; written from the table of
// defaults, not read back from the code.
constexpr Spot kSpots[] = {
    {"XMLS_ID1", 0, 0, 0},
    {"LVS_CFG", 0, 0, 0xFFFF},
    {"USB_DBG_CFG", 0, 0, 0xFFFF},
    {"USB_N_TOUCHES", 0, 0, 5},
    {"Phy_Frmbuf_W", 0, 0, 64},
    {"Phy_Frmbuf_H", 0, 0, 40},
    {"Phy_Xn", 0, 0, 31},
    {"Phy_Y1", 0, 0, 1},
    {"Phy_Yn", 0, 0, 16},
    {"Phy_H_mm(x10)", 0, 40, 7},
    {"FPGA_MODE", 1, 128, 0x0202},
    {"DATA_DIR", 1, 130, 0x0303},
    {"GEN_CONF", 1, 0, 0x4707},
    {"DAQ_CONF7", 1, 23, 0},
    {"DAQ_CONF8", 1, 24, 0x0101},
    {"DAQ_CONF11", 1, 27, 0xFBFB},
    {"DAQ_CONF13", 1, 29, 0x04A4},
    {"DAQ_CONF15", 1, 31, 0x1111},
    {"CD_CHNSEL4", 2, 36, 0xFF01},
    {"CS_CHNSEL0", 2, 38, 0xFFFE},
    {"CS_CHNSEL5", 2, 43, 0xFF00},
    {"REF_CAL", 1, 52, 0x3838},
    {"SP_LN_CS", 2, 65, 0x482A},
    {"CDCK_OFF_DLY", 1, 69, 0xE1E1},
    {"CD_CS_CFG", 2, 72, 0},
    {"SYNC_CFG", 1, 73, 0},
    {"EXTENDED3", 1, 79, 0x1414},
    {"TEST3", 2, 115, 0},
    {"CSIF_BURST_TIM1PRD", 0, 0, 0x2800},
    {"CSIF_PROC_MODE", 2, 0, 0},
    {"BYP_TDF", 0, 0, 0},
    {"BYP_EDGESENS", 0, 0, 1},
    {"CAL_NFRAMES", 0, 0, 4096},
    {"ALGO_RSVD0", 0, 0, 0x7F00},
    {"DWT_THRESH_FACT", 0, 0, 768},
    {"ALGO_RSVD1", 0, 0, 465},
    {"THRESHOLD", 0, 0, 1000},
    {"YLPF_H1", 0, 0, 20905},
    {"ALGO_RSVD7", 0, 0, 1},
    {"ALGO_RSVD9", 0, 0, 0x2000},
    {"TRK_DA2_MINASSIGN", 0, 0, 1},
    {"CALIBRATION_A00", 0, 0, 0x4000},
    {"CALIBRATION_A10", 0, 0, 0},
    {"CALIBRATION_A11", 0, 0, 0x4000},
    {"LCD_H_mm(x10)", 0, 0, 0},
};

class DefaultTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model.create_default_config());
    entries = model.getConfiguration();
  }
  // Gives a pointer into entries, valid as long as that vector is not changed, or null when no row
  // has the name.
  const ConfigEntry* entry(const std::string& name) const {
    for (const ConfigEntry& e : entries)
      if (e.name == name) return &e;
    return nullptr;
  }
  Parameters model;
  std::vector<ConfigEntry> entries;
};

TEST_F(DefaultTable, Has190UniqueRowsInBlockOrder) {
  ASSERT_EQ(model.get_Size(), 190);
  // Has to stop the test on a wrong size, since the fixed indexes below would otherwise reach past
  // the end.
  ASSERT_EQ(entries.size(), 190u);
  EXPECT_EQ(entries.front().name, "XMLS_ID1");
  EXPECT_EQ(entries[1].name, "XMLS_ID2");
  EXPECT_EQ(entries[25].name, "GEN_CONF");
  EXPECT_EQ(entries[26].name, "DAQ_CONF0");
  EXPECT_EQ(entries[159].name, "ENH_TOUCH_SEPARATION");
  // Rows 160 to 187 are the 28 WHCK_ rows, the same number the description count below expects.
  EXPECT_EQ(entries[160].name, "WHCK_ENABLE");
  EXPECT_EQ(entries[187].name, "WHCK_LOCK_CIRC_ADVANCE");
  EXPECT_EQ(entries[188].name, "LCD_W_mm(x10)");
  EXPECT_EQ(entries.back().name, "LCD_H_mm(x10)");
  std::set<std::string> names;
  for (const ConfigEntry& e : entries) names.insert(e.name);
  // A set keeps a repeated name once, so 190 names mean there are no duplicates.
  EXPECT_EQ(names.size(), 190u);
}

TEST_F(DefaultTable, ChipCountsAndCommonColumns) {
  std::map<std::int32_t, int> chips;
  int describedOtherwise = 0;
  for (const ConfigEntry& e : entries) {
    ++chips[e.chip];
    EXPECT_EQ(e.uiType, 1) << e.name;
    EXPECT_EQ(e.nbBytes, 2) << e.name;
    EXPECT_EQ(e.lowLimit, 0) << e.name;
    EXPECT_EQ(e.highLimit, 0xFFFF) << e.name;
    // For the other rows the description simply repeats the name.
    if (e.description != e.name) {
      ++describedOtherwise;
      EXPECT_TRUE(e.name.starts_with("WHCK_")) << e.name;
    }
  }
  // 125 + 36 + 29 = 190, so the three chips account for the whole table.
  EXPECT_EQ(chips[0], 125);
  EXPECT_EQ(chips[1], 36);
  EXPECT_EQ(chips[2], 29);
  // Checked after the lookups, which would themselves add a missing chip with count 0; a fourth
  // key would mean an unexpected chip number.
  EXPECT_EQ(chips.size(), 3u);
  EXPECT_EQ(describedOtherwise, 28);
}

TEST_F(DefaultTable, SpotValues) {
  for (const Spot& spot : kSpots) {
    SCOPED_TRACE(spot.name);
    const ConfigEntry* e = entry(spot.name);
    // Ends the test before a null pointer is used; the trace above names the spot that was
    // missing.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->chip, spot.chip);
    EXPECT_EQ(e->address, spot.address);
    EXPECT_EQ(e->value, spot.value);
    // The lookup by name must agree with the copied row.
    EXPECT_EQ(model.get(spot.name), spot.value);
  }
}

TEST_F(DefaultTable, WhckDescriptions) {
  const std::pair<const char*, const char*> cases[] = {
      {"WHCK_ENABLE", "TE"},           {"WHCK_LOCK_DX_SPEC", "TLDXS"},
      {"WHCK_LOCK_DIA", "TLD"},        {"WHCK_LOCK5_DY", "TL5DY"},
      {"WHCK_CHKCIRC_PHMAX", "TCP"},   {"WHCK_LOCK_CIRC_ADVANCE", "TLCA"},
  };
  for (const auto& [name, description] : cases) {
    const ConfigEntry* e = entry(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->description, description) << name;
  }
}

TEST_F(DefaultTable, ReplacesAnEarlierConfiguration) {
  // Adds a row to the 190 from SetUp, so a rebuild that only appended or overwrote by name would
  // leave it behind.
  model.insertEntry("EXTRA", "EXTRA", 1, 0, 0, 0, 2, 0, 10);
  EXPECT_TRUE(model.create_default_config());
  EXPECT_EQ(model.get_Size(), 190);
  // A name that is not in the table throws, which proves the extra row is gone and not merely left
  // out of the count.
  EXPECT_THROW(model.get("EXTRA"), ParameterError);
}

}  // namespace
}  // namespace parameters
