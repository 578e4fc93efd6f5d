// The bar-code item: what the prompt gives becomes the run's bar code, or fails
// the item with "Get Barcode Error".
#include "engine/items/bar_code_info.h"

#include <gtest/gtest.h>

#include "tests/engine/items/item_fixture.h"
#include "tests/engine/run/run_fixture.h"

namespace testprogram::testitem::itemtest {
namespace {

struct BarCodeInfoTest : ItemFixture {};

// Each row gives the parameter string, the prompt's answer and the expected outcome. In "19;0" the
// first field is the code length, matching the 19 characters of `nineteen`. Fields that are no
// numbers become 0, and length 0 accepts the two characters of "X1".
TEST_F(BarCodeInfoTest, WhatThePromptGives) {
  const std::string nineteen = "LV4411-2026-0000042";
  const struct {
    const char* what;
    std::string strValue;
    // An empty string stands for a countdown that ran out and nullopt for a closed prompt; both
    // end in the same error.
    std::optional<std::string> answer;
    const char* asked;
    t_TState state;
    std::string barCode;
  } cases[] = {
      {"a scan of the length", "19;0", nineteen, "19;0", t_TState::Pass, nineteen},
      {"countdown ran out", "19;1", std::string(), "19;1", t_TState::Fail, ""},
      {"closed without a code", "19;0", std::nullopt, "19;0", t_TState::Fail, ""},
      {"fields that are no numbers", "abc;x", std::string("X1"), "0;0", t_TState::Pass, "X1"},
      {"no parameter string", "", std::string("X2"), "0;0", t_TState::Pass, "X2"},
      // A code that cannot name the log file nor stand on a command line.
      {"path in the code", "8;0", std::string("../x;rm"), "8;0", t_TState::Fail, ""},
      {"leading dot", "5;0", std::string(".hide"), "5;0", t_TState::Fail, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one scripted UI, so earlier prompts must go for the count of one below to
    // hold.
    ui.clear();
    ui.queueBarCode(c.answer);
    BarCodeInfo item(0, 0, "Get BarCode", &device());
    item.set_StrValue(c.strValue);
    int starts = 0, stops = 0;
    item.EventStartRun.add([&](TestItem&) { ++starts; });
    item.EventStopRun.add([&](TestItem&) { ++stops; });
    item.Execute();
    EXPECT_EQ(item.getState(), c.state);
    EXPECT_EQ(item.getBarCode(), c.barCode);
    EXPECT_EQ(item.get_Errorcode(), c.state == t_TState::Pass ? 0u : 1000u);
    EXPECT_EQ(item.get_ErrorMsg(), c.state == t_TState::Pass ? "" : "Get Barcode Error");
    // The item raises no start event, yet one stop event in every row, passed or failed.
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(stops, 1);
    const auto asked = ui.shown();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, ScriptedUi::Kind::BarCode);
    EXPECT_EQ(asked[0].text, c.asked);
  }
}

TEST_F(BarCodeInfoTest, RefusedCodeSaysWhy) {
  // Three characters, as "3;0" asks, so the length cannot be the reason for the refusal.
  ui.queueBarCode("a b");
  BarCodeInfo item(0, 0, "Get BarCode", &device());
  item.set_StrValue("3;0");
  item.Execute();
  EXPECT_NE(item.getConsole().find("Warning: bar code refused: "), std::string::npos)
      << item.getConsole();
}

TEST_F(BarCodeInfoTest, NoControllerNoPrompt) {
  // This device was never connected; the item must fail before it asks the operator for anything.
  lv_device::LumivaneDevice none;
  BarCodeInfo item(0, 0, "Get BarCode", &none);
  item.Execute();
  EXPECT_EQ(item.get_Errorcode(), 1001u);
  EXPECT_TRUE(ui.shown().empty());
}

using runtest::readAll;
using runtest::RunFixture;

TEST_F(RunFixture, TheScannedCodeNamesTheRunsLog) {
  // Without a controller the item would end in error 1001 and no code would reach the run.
  connect();
  ui.queueBarCode("PANEL-0042");
  add(std::make_shared<BarCodeInfo>(0, 0, "Get BarCode", &device));
  TestProgram::m_DoPreTest = false;
  run(true);
  // The log takes the scanned code as its file name, and the item's own line has to be in it
  // although the name was known only once the item had run.
  EXPECT_TRUE(std::filesystem::exists(dir / "PANEL-0042.txt"));
  EXPECT_NE(readAll(dir / "PANEL-0042.txt").find(">>BarCodeInfo, Get BarCode, PASS, 0000"),
            std::string::npos)
      << readAll(dir / "PANEL-0042.txt");
}

}  // namespace
}  // namespace testprogram::testitem::itemtest
