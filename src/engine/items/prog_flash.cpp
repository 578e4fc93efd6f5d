#include "engine/items/prog_flash.h"

#include "device/controller/lumivane_device.h"
#include "engine_core/recovery_identity.h"
#include "engine_core/test_item_services.h"
#include "engine/items/prog_flash_kind.h"

namespace testprogram::testitem {
namespace {

// After the start event, before the sub-type's sequence begins.
constexpr std::int64_t kAfterStartMs = 200;

constexpr std::int32_t kProgressSteps = 18;

// A sub-type the kind does not have fails with a code of its own: a FAIL never
// carries code 0.
constexpr std::uint32_t kErrorNoSuchSubType = 1900;
// Something below the item threw out of a step.
constexpr std::uint32_t kErrorThrown = 1901;

}  // namespace

ProgFlash::ProgFlash(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                     lv_device::LumivaneDevice* device)
    : TestItem(subType, position, displayName, device) {
  SetupDesc(subType);
}

void ProgFlash::SetupDesc(std::uint32_t subType) {
  m_XML_TestType = prog_flash_kind::kDescription.name;
  if (const SubTypeDescription* row = prog_flash_kind::kDescription.subType(subType)) {
    m_XML_TestName = row->name;
    m_Description = row->description;
    m_StrValue = row->params;
  }
  m_Type = "ProgFlash\t: " + m_XML_TestName;
  m_enConsole = true;
  m_enLog = true;
  m_LowLimit = 0;
  m_HighLimit = 0;
}

void ProgFlash::Execute() {
  m_Recovery = false;
  // A backup kept by an earlier run stays on disk, named in that run's console.
  m_BackupFile.clear();
  m_BackedUp = false;
  m_ParameterFlashTouched = false;
  m_UnrestoredBackup.clear();
  m_ControllerReleased = false;
  bool started = false;
  RunGuarded(
      kErrorThrown,
      [&] {
        if (!RunPrologue("ProgFlash", kProgressSteps)) return;
        started = true;
        OpenDebugInterface();
        EventStartRun.raise(*this);
        services::sleepMs(kAfterStartMs);
        double result = kResultFail;
        switch (m_SubType) {
          case 0:
            SetRichText("Firmware Update to Flash ...", true);
            result = Programming();
            break;
          case 1:
            SetRichText("Firmware Compare from Flash ...", true);
            result = Compare();
            break;
          case 2:
            SetRichText("Obx Update to Flash ...", true);
            result = UpdateObx();
            break;
          case 3:
            SetRichText("Check Recovery Firmware ...", true);
            result = CheckRecoveryFirmware();
            break;
          default:
            AddConsoleLine("Warning: ProgFlash has no sub-type " + std::to_string(m_SubType) + " !!");
            Fail(kErrorNoSuchSubType, "No Such Sub-type");
            break;
        }
        // Back with its firmware, a controller that was in recovery mode shows its
        // serial number again.
        if (result == kResultPass && m_Recovery && !ShowsRecoveryIdentity(*m_LumivaneDevice) &&
            FindUnrestoredBackup()) {
          FailForUnrestoredBackup();
          result = kResultFail;
        }
        SettleBackup();
        NameKeptBackup();
        m_TestState = result == kResultPass ? t_TState::Pass : t_TState::Fail;
        m_Result = 0;
        CloseDebugInterface();
        FullProgress();
        EventStopRun.raise(*this);
      },
      [&] {
        if (!started) return;
        // Whatever stopped the run: the backup it holds is named, the main window
        // tracks no reboot and has the controller back, and the controller gets
        // its flash access closed and its touch processing back.
        SettleBackup();
        NameKeptBackup();
        m_LumivaneDevice->set_RebootDevice(lv_device::reboot::kIdle);
        if (m_ControllerReleased) TakeControllerBack();
        CleanUpStep([this] { MOD_DisableFlash(); });
        CleanUpStep([this] { MOD_EnableTouch(); });
        CleanUpStep([this] { CloseDebugInterface(); });
        FullProgress();
        EventStopRun.raise(*this);
      });
}

void ProgFlash::Dispose(bool disposing) { TestItem::Dispose(disposing); }

void ProgFlash::TakeRecoveryAsTypeS() {
  if (m_LumivaneDevice == nullptr || !ShowsRecoveryIdentity(*m_LumivaneDevice)) return;
  // The device and its flash object each take the controller type, so both are set to keep them in
  // agreement.
  m_LumivaneDevice->set_ControllerType("S");
  m_LumivaneDevice->m_Flash.ControllerType("S");
  m_Recovery = true;
}

void ProgFlash::ConsoleErasing(std::int32_t code) {
  AddConsoleLine("Warning: Error in erasing the parameters in Flash." + std::string(kLineBreak) +
                 "Error code = " + std::to_string(code));
}

void ProgFlash::ReleaseController() {
  m_ControllerReleased = true;
  EventTriggerConDisconButton.raise(*this);
}

void ProgFlash::TakeControllerBack() {
  m_ControllerReleased = false;
  EventTriggerConDisconButton.raise(*this);
}

void ProgFlash::NameKeptBackup() {
  if (m_BackupFile.empty()) return;
  // A batch run shows no console: the test log names the file as well.
  AddConsoleAndLog("Warning: the parameter-flash backup is kept in " + m_BackupFile.string() + " !!");
}

}  // namespace testprogram::testitem
