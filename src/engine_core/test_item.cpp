#include "engine_core/test_item.h"

#include <string>

#include "engine_core/test_item_services.h"

namespace testprogram::testitem {

std::vector<std::uint16_t> TestItem::m_ptrWindowImg;
std::vector<std::uint16_t> TestItem::m_ptrAllImg;

TestItem::TestItem(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                   lv_device::LumivaneDevice* device)
    : m_TestName(displayName), m_Position(position), m_LumivaneDevice(device) {
  // A new item never inherits the reference images of an earlier run.
  isUseGlobalData.store(0);
  SetupDesc(subType);
}

TestItem::~TestItem() = default;

void TestItem::SetupDesc(std::uint32_t subType) {
  m_Description = "TestItem is a basic test. It is intended to run basic operation.";
  m_XML_TestType = "TestItem";
  m_XML_TestName = "New Item";
  m_Type = "TestItem\t: New Item";
  m_SubType = subType;
  m_enConsole = true;
  m_enLog = true;
}

void TestItem::SetNames(std::string_view kindName, std::string_view subTypeName,
                        std::string_view labelPrefix) {
  m_XML_TestType = std::string(kindName);
  m_XML_TestName = std::string(subTypeName);
  m_Type = std::string(labelPrefix) + std::string(subTypeName);
}

void TestItem::Reset() {
  m_Console.clear();
  m_LogContent.clear();
  m_TestState = t_TState::Idle;
  m_Result = 0;
  m_ErrorCode = 0;
  m_ErrorMsg.clear();
}

void TestItem::Execute() { m_BypassRefImg = false; }

void TestItem::SetInitRefImage(std::span<std::uint16_t> windowImg, std::span<std::uint16_t> allImg,
                               std::int32_t& globalReferenceBeSet) {
  globalWindowImg = windowImg;
  globalAllImg = allImg;
  m_GlobalReferenceBeSet = &globalReferenceBeSet;
}

void TestItem::PrepareEnv(std::shared_ptr<FullScreen> /*fullScreen*/, std::int32_t /*width*/,
                          std::int32_t /*height*/) {}

void TestItem::DefProgress(std::shared_ptr<ProgressBar> progressBar,
                           std::shared_ptr<RichTextBox> richTextBox) {
  m_progressBar = std::move(progressBar);
  m_richTextBox = std::move(richTextBox);
}

void TestItem::SetProgress(std::int32_t steps, std::int32_t pauseMs) {
  for (std::int32_t i = 0; i < steps; ++i) {
    if (m_progressBar) {
      m_progressBar->performStep();
      m_progressBar->refresh();
    }
    if (pauseMs > 0) services::sleepMs(pauseMs / 10);
  }
  services::pump();
}

void TestItem::ResetProgress(std::int32_t step, std::int32_t maximum) {
  if (!m_progressBar) return;
  m_progressBar->setStep(step);
  m_progressBar->setMaximum(maximum);
  m_progressBar->setValue(0);
}

void TestItem::FullProgress() {
  if (m_progressBar) m_progressBar->setValue(m_progressBar->maximum());
}

void TestItem::SetRichText(std::string_view text, bool lineBreak) {
  m_Console += text;
  if (lineBreak) m_Console += kLineBreak;
  if (m_richTextBox) {
    m_richTextBox->setText(m_Console);
    m_richTextBox->refresh();
  }
  // Long enough for the console to show the text before the item goes on.
  constexpr std::int64_t kConsoleShowMs = 10;
  services::sleepMs(kConsoleShowMs);
  services::pump();
}

void TestItem::MarkStopped(std::string_view why) {
  Fail(m_ErrorCode != 0 ? m_ErrorCode : kErrorStopped, why);
  m_TestState = t_TState::Error;
}

void TestItem::SetRefData(std::span<const std::uint16_t> windowImg,
                          std::span<const std::uint16_t> allImg) {
  // Copies, so that no item is left reading arrays the program has replaced.
  m_ptrWindowImg.assign(windowImg.begin(), windowImg.end());
  m_ptrAllImg.assign(allImg.begin(), allImg.end());
  isUseGlobalData.store(1);
}

void TestItem::ReportResult() {}

void TestItem::SetBarCode(bool scanned, std::string_view code) {
  m_BarCode = scanned ? std::string(code) : std::string();
}

void TestItem::Dispose(bool /*disposing*/) { disposed_ = true; }

const std::vector<std::uint16_t>& TestItem::windowImage() { return m_ptrWindowImg; }
const std::vector<std::uint16_t>& TestItem::allImage() { return m_ptrAllImg; }

void TestItem::AddConsoleLine(std::string_view text) {
  m_Console += text;
  m_Console += kLineBreak;
}

void TestItem::AddLog(std::string_view text) { m_LogContent += text; }

void TestItem::Fail(std::uint32_t errorCode, std::string_view message) {
  m_Result = kResultFail;
  m_ErrorCode = errorCode;
  m_ErrorMsg = std::string(message);
}

void TestItem::BeginRun(std::string_view className, std::int32_t progressMax) {
  services::trace(std::string(className) + "::Execute()");
  ResetProgress(1, progressMax);
  m_ErrorCode = 0;
  m_ErrorMsg.clear();
  SetProgress(1, 100);
}

bool TestItem::RunPrologue(std::string_view className, std::int32_t progressMax) {
  BeginRun(className, progressMax);
  return CheckController();
}

bool TestItem::CheckController() {
  const std::int32_t model = CheckModel();
  if (model == kModelServed) return true;
  if (model == kModelNoDevice) {
    m_ErrorCode = kErrorOpenDevice;
    m_ErrorMsg = "Open Device Error";
  } else {
    m_ErrorCode = kErrorUnsupportedModel;
    m_ErrorMsg = "Not support this model";
  }
  FullProgress();
  return false;
}

void TestItem::RunGuarded(std::uint32_t stoppedCode, const std::function<void()>& body,
                          const std::function<void()>& cleanUp) {
  const auto stopped = [this, stoppedCode](std::string_view what) {
    const std::string why = m_XML_TestType + " stopped: " + std::string(what);
    AddConsoleLine("Warning: " + why);
    if (m_ErrorCode == 0) Fail(stoppedCode, why);
    m_Result = kResultFail;
    m_TestState = t_TState::Fail;
  };
  const auto guarded = [&stopped](const std::function<void()>& step) {
    try {
      step();
      return true;
    } catch (const std::exception& e) {
      stopped(e.what());
    } catch (...) {
      stopped("an unknown error");
    }
    return false;
  };
  if (!guarded(body)) guarded(cleanUp);
}

void TestItem::CleanUpStep(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
  }
}

void TestItem::FailNotAvailable(std::string_view className, std::int32_t progressMax) {
  if (!RunPrologue(className, progressMax)) return;
  FailUnavailable(m_XML_TestType + " \"" + m_XML_TestName + "\"");
  FullProgress();
}

void TestItem::FailUnavailable(std::string_view what) {
  const std::string text = std::string(what) + " is not available on this station";
  AddConsoleLine("Warning: " + text + " !!");
  Fail(kErrorNotAvailable, text);
  m_TestState = t_TState::Fail;
}

}  // namespace testprogram::testitem
