#include "engine/items/bar_code_info.h"

#include "engine_core/test_item_services.h"
#include "engine/items/bar_code_info_kind.h"
#include "engine/items/bar_code_rule.h"
#include "platform/ui_services.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 14;
constexpr std::uint32_t kErrorBarCode = 1000;  // "Get Barcode Error"

}  // namespace

BarCodeInfo::BarCodeInfo(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                         lv_device::LumivaneDevice* device)
    : TestItem(subType, position, displayName, device) {
  SetupDesc(subType);
}

void BarCodeInfo::SetupDesc(std::uint32_t subType) {
  services::trace("BarCodeInfo::SetupDesc()");
  m_XML_TestType = bar_code_info_kind::kDescription.name;
  if (const SubTypeDescription* row = bar_code_info_kind::kDescription.subType(subType)) {
    m_XML_TestName = row->name;
    m_Description = row->description;
    m_StrValue = row->params;
  }
  m_Type = "BarCodeInfo\t: " + m_XML_TestName;
  m_LowLimit = 0;
  m_HighLimit = 1;
  m_enConsole = true;
  m_enLog = true;
}

void BarCodeInfo::Execute() {
  TestItem::Execute();
  bool started = false;
  const auto finish = [this] {
    FullProgress();
    EventStopRun.raise(*this);
  };
  RunGuarded(
      kErrorBarCode,
      [&] {
        if (!RunPrologue("BarCodeInfo", kProgressSteps)) return;
        started = true;
        m_BarCodeLength = FieldInt(m_StrValue, bar_code_info_kind::kBarCodeLength);
        m_UseCountdown =
            static_cast<std::int32_t>(FieldNumber(m_StrValue, bar_code_info_kind::kUseCountdown));
        const std::optional<std::string> code =
            platform::ui().readBarCode(m_BarCodeLength, m_UseCountdown);
        m_BarCode = code.value_or(std::string());
        const platform::Result<void> safe = IsSafeBarCode(m_BarCode);
        if (m_BarCode.empty()) {
          Fail(kErrorBarCode, "Get Barcode Error");
        } else if (!safe) {
          // The code names the run's log file and goes on the dispatch tool's
          // command line: one that cannot is no code for this run.
          AddConsoleLine("Warning: bar code refused: " + safe.error());
          m_BarCode.clear();
          Fail(kErrorBarCode, "Get Barcode Error");
        } else {
          m_Result = kResultPass;
        }
        m_TestState = m_Result == kResultPass ? t_TState::Pass : t_TState::Fail;
        finish();
      },
      [&] {
        if (started) finish();
      });
}

void BarCodeInfo::Dispose(bool disposing) { TestItem::Dispose(disposing); }

}  // namespace testprogram::testitem
