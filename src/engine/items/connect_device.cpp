#include "engine/items/connect_device.h"

#include <string>

#include "device/controller/lumivane_device.h"
#include "engine_core/reboot_wait.h"
#include "engine_core/recovery_identity.h"
#include "engine_core/test_item_services.h"
#include "engine/items/connect_device_kind.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 14;

constexpr std::uint32_t kErrorThrown = 1004;  // the device layer threw out of a step
constexpr std::uint32_t kErrorNeverLeft = 1005;
constexpr std::uint32_t kErrorNotBack = 1006;
constexpr std::uint32_t kErrorSecurityKey = 1007;

}  // namespace

ConnectDevice::ConnectDevice(std::uint32_t subType, std::int32_t position,
                             std::string_view displayName, lv_device::LumivaneDevice* device)
    : TestItem(subType, position, displayName, device) {
  SetupDesc(subType);
}

void ConnectDevice::SetupDesc(std::uint32_t subType) {
  services::trace("ConnectDevice::SetupDesc()");
  m_XML_TestType = connect_device_kind::kDescription.name;
  if (const SubTypeDescription* row = connect_device_kind::kDescription.subType(subType)) {
    m_XML_TestName = row->name;
    m_Description = row->description;
  }
  m_Type = "ConnectDevice\t: " + m_XML_TestName;
  m_LowLimit = 0;
  m_HighLimit = 1;
  m_enConsole = true;
  m_enLog = true;
}

void ConnectDevice::Execute() {
  TestItem::Execute();
  // A sub-type without a run sequence must not end without a verdict and a code.
  if (m_SubType != 2) {
    FailNotAvailable("ConnectDevice", kProgressSteps);
    return;
  }
  bool started = false;
  const auto finish = [this] {
    FullProgress();
    EventStopRun.raise(*this);
  };
  RunGuarded(
      kErrorThrown,
      [&] {
        if (!RunPrologue("ConnectDevice", kProgressSteps)) return;
        started = true;
        lv_device::LumivaneDevice& device = *m_LumivaneDevice;
        EventStartRun.raise(*this);
        m_Result = kResultPass;
        // A reset that cannot be sent is none: the controller that was never
        // asked would be counted as rebooted by whatever the bus shows.
        OpenDebugInterface();
        if (!device.DebugInterfaceOpen()) {
          AddConsoleLine("Warning: the debug interface could not be opened for the reset !!");
          Fail(kErrorOpenDevice, "Open Device Error");
        } else if (const std::int32_t locked = MOD_DisableFlash(); locked != 0) {
          AddConsoleLine("Warning: the flash could not be locked for the reset (" + std::to_string(locked) + ") !!");
          Fail(kErrorEnableFlash, "Enable Flash Error");
        }
        CloseDebugInterface();
        const RebootResult back =
            m_Result == kResultPass ? WaitForReboot(RebootWait::resetItem()) : RebootResult{RebootOutcome::NotSent, 0};
        device.set_RebootDevice(lv_device::reboot::kIdle);
        if (m_Result != kResultPass) {
          // Failed before the request, with its code.
        } else if (back.outcome == RebootOutcome::NeverLeft || back.outcome == RebootOutcome::NotSent) {
          Fail(kErrorNeverLeft, "Timeout to Reset Device");
        } else if (back.outcome == RebootOutcome::OtherController) {
          Fail(kErrorOtherController, kOtherControllerMessage);
        } else if (back.outcome == RebootOutcome::NotBack) {
          Fail(kErrorNotBack, "Timeout to Reboot Device");
        } else if (ShowsRecoveryIdentity(device)) {
          // The boot loader answers the controller check but runs no firmware.
          AddConsoleLine(BootLoaderReturnText(device));
          Fail(kErrorSecurityKey, "Security Key Feedback Error");
        } else if (device.Vnd_Check_HashCode() != 1) {
          Fail(kErrorSecurityKey, "Security Key Feedback Error");
        }
        m_TestState = m_Result == kResultPass ? t_TState::Pass : t_TState::Fail;
        finish();
      },
      [&] {
        if (!started) return;
        // Whatever stopped the wait, the main window must not go on tracking a reboot.
        m_LumivaneDevice->set_RebootDevice(lv_device::reboot::kIdle);
        finish();
      });
}

void ConnectDevice::Dispose(bool disposing) { TestItem::Dispose(disposing); }

}  // namespace testprogram::testitem
