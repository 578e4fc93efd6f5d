#include "engine/items/connect_device.h"

#include "engine/core/test_item_services.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 14;

}  // namespace

ConnectDevice::ConnectDevice(std::uint32_t subType) : TestItem(subType) { SetupKind(subType); }

ConnectDevice::ConnectDevice(std::uint32_t subType, std::int32_t position,
                             std::string_view displayName)
    : TestItem(subType, position, displayName) {
  SetupKind(subType);
}

ConnectDevice::ConnectDevice(std::uint32_t subType, std::int32_t position,
                             std::string_view displayName, lv_device::LumivaneDevice* device)
    : TestItem(subType, position, displayName, device) {
  SetupKind(subType);
}

void ConnectDevice::SetupKind(std::uint32_t subType) {
  services::trace("ConnectDevice::SetupDesc()");
  m_XML_TestType = "ConnectDevice";
  if (subType == 2) {
    m_XML_TestName = "Reset Device";
    m_Description = "Reset Device is intended to send reboot command to device";
  }
  m_Type = "ConnectDevice\t: " + m_XML_TestName;
  m_LowLimit = 0;
  m_HighLimit = 1;
  m_enConsole = true;
  m_enLog = true;
}

void ConnectDevice::Execute() { FailNotAvailable("ConnectDevice", kProgressSteps); }

void ConnectDevice::Dispose(bool disposing) { TestItem::Dispose(disposing); }

}  // namespace testprogram::testitem
