#pragma once
// The table of what a new test item of each kind and sub-type shows (XML names,
// label, description, default parameters and limits), and the one check of an
// item against its row, shared by the suites of every item family.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "engine_core/test_item.h"

namespace testsupport {

// A new item of one kind; suites that run it hand it their controller object.
using MakeItem = std::function<std::unique_ptr<testprogram::testitem::TestItem>(
    std::uint32_t subType, lv_device::LumivaneDevice* device)>;

struct ItemKindRow {
  MakeItem make;
  std::uint32_t subType;
  const char* kind;
  const char* name;
  const char* label;
  const char* description;
  const char* params;
  double low;
  double high;
};

// A new item of the row's kind, named "Default" and with console and log on,
// shows what the row says.
inline void expectItemMatchesRow(const ItemKindRow& row) {
  const std::unique_ptr<testprogram::testitem::TestItem> item = row.make(row.subType, nullptr);
  SCOPED_TRACE(row.label);
  EXPECT_EQ(item->get_XML_TestType(), row.kind);
  EXPECT_EQ(item->get_XML_TestName(), row.name);
  EXPECT_EQ(item->get_Type(), row.label);
  EXPECT_EQ(item->get_Description(), row.description);
  EXPECT_EQ(item->get_StrValue(), row.params);
  EXPECT_EQ(item->get_LowLimit(), row.low);
  EXPECT_EQ(item->get_HighLimit(), row.high);
  EXPECT_EQ(item->get_SubType(), row.subType);
  EXPECT_EQ(item->getTestName(), "Default");
  EXPECT_TRUE(item->getEnConsole());
  EXPECT_TRUE(item->getEnLog());
}

}  // namespace testsupport
