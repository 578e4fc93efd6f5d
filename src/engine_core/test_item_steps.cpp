// Steps that the setup items (firmware, parameter file, reset, identity) take
// alike, written once so that their console lines and codes cannot drift apart.

#include <string>

#include "device/controller/lumivane_device.h"
#include "device/flash/flash.h"
#include "engine_core/test_item.h"
#include "engine_core/test_item_services.h"

namespace testprogram::testitem {

void TestItem::OpenDebugInterface() {
  if (m_LumivaneDevice == nullptr) return;
  m_LumivaneDevice->set_DebugInterfaceOpen(false);
  m_LumivaneDevice->ControllerStartDebugInterface();
}

void TestItem::CloseDebugInterface() {
  if (m_LumivaneDevice != nullptr) m_LumivaneDevice->ControllerStopDebugInterface();
}

bool TestItem::FlashAccessGranted(std::int32_t answer) {
  if (answer == 0) return true;
  AddConsoleLine("Enable Flash Error.");
  Fail(kErrorEnableFlash, "Enable Flash Error");
  return false;
}

bool TestItem::ParameterFlashStep(std::int32_t operation, std::int64_t pauseMs, std::string_view failureLine,
                                  std::uint32_t code, std::string_view message) {
  // Without a controller object nothing is taken, as with the device wrappers.
  const std::int32_t answer = m_LumivaneDevice != nullptr ? m_LumivaneDevice->PFlashOperation(operation) : -1;
  services::sleepMs(pauseMs);
  if (answer == flash::code::kDone) return true;
  AddConsoleLine(std::string(failureLine) + std::string(kLineBreak) + "Error code = " + std::to_string(answer));
  Fail(code, message);
  return false;
}

void TestItem::AddConsoleAndLog(std::string_view line) {
  AddConsoleLine(line);
  AddLog(std::string(line) + std::string(kLineBreak));
}

}  // namespace testprogram::testitem
