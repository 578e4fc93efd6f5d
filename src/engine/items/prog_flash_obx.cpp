// The firmware item's external image update ("Update Obx") and the forced ISP
// step, which the run engine's Obx step uses as well. While the external tool
// works the main window releases the controller: every tool run is framed by
// two connect/disconnect requests.

#include <filesystem>
#include <string>

#include "device/controller/lumivane_device.h"
#include "device/flash/flash.h"
#include "engine_core/recovery_identity.h"
#include "engine_core/test_item_services.h"
#include "engine_core/text_functions.h"
#include "engine/items/image_tool.h"
#include "engine/items/prog_flash.h"
#include "engine/items/prog_flash_kind.h"
#include "platform/paths.h"

namespace testprogram::testitem {
namespace {

namespace fs = std::filesystem;

// The update passed but the controller did not come back to the station.
constexpr std::uint32_t kErrorNotBackAfterUpdate = 1933;
// Back after the update, but in its boot loader (the firmware item's code for it).
constexpr std::uint32_t kErrorBootLoaderAfterUpdate = 1929;

bool regularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

double ProgFlash::UpdateObx() {
  const std::string toolName = FieldText(m_StrValue, prog_flash_kind::kExecuteFile);
  const std::string obxName = FieldText(m_StrValue, prog_flash_kind::kObxFile);
  std::int64_t force = FieldNumber(m_StrValue, prog_flash_kind::kForceIsp);
  if (ShowsRecoveryIdentity(*m_LumivaneDevice)) force = 0;
  const fs::path tool = ResolveItemPath(toolName);
  const fs::path obx = ResolveItemPath(obxName);
  // Both files are there before the forced ISP step erases anything: a
  // controller whose firmware start is erased must get its update.
  const bool filesThere = !toolName.empty() && !obxName.empty() && regularFile(tool) && regularFile(obx);
  m_Result = kResultPass;
  // The tool restarts the controller: only the unit it restarts counts as back.
  const lv_device::AwaitedUnit awaited(*m_LumivaneDevice);
  // Only what the step does to the result counts.
  if (filesThere && force == 1) ForceUsingISP(tool);

  if (m_Result == kResultPass && filesThere) {
    m_Result = kResultFail;
    SetRichText("Updating Obx ...", true);
    ReleaseController();
    services::sleepMs(kBeforeToolMs);
    const fs::path folder = platform::programFolder();
    // The tool gets the file that was checked: it runs in the program folder and
    // cannot read a Windows name of the setting.
    const platform::ProcessResult run = RunImageTool(tool, ImageToolCall::Update, obx.string(), folder);
    const bool updated = ImageUpdatePassed(run, folder);
    if (!updated) {
      const std::string trouble = ImageToolTrouble(run);
      if (!trouble.empty()) AddConsoleLine("Warning: " + tool.string() + ": " + trouble);
      SetRichText("Update Obx Fail.", true);
      AddLog("Update Obx Fail." + std::string(kLineBreak));
      Fail(1930, "Update Obx Error");
    }
    SetRichText("Updating Obx Done", true);
    services::sleepMs(kAfterToolMs);
    TakeControllerBack();
    // The tool's verdict counts once the controller has shown it: back on the
    // bus, taken back by the main window, out of its boot loader. The unit that
    // left being back decides first, as the reboot wait does: another unit
    // seen meanwhile (on another port) says nothing against it.
    const bool back = m_LumivaneDevice->RebootDevice() == lv_device::reboot::kDeviceBack;
    if (back && ShowsRecoveryIdentity(*m_LumivaneDevice)) {
      // Back, but in its boot loader: the update left no firmware running.
      AddConsoleLine(BootLoaderReturnText(*m_LumivaneDevice));
      if (updated) Fail(kErrorBootLoaderAfterUpdate, "Security Key Feedback Error");
    } else if (back) {
      if (updated) m_Result = kResultPass;
    } else if (const std::string other = awaited.otherUnitText(); !other.empty()) {
      AddConsoleLine(other);
      Fail(kErrorOtherController, kOtherControllerMessage);
    } else {
      AddConsoleLine("Warning: the controller did not come back after the Obx update !!");
      if (updated) Fail(kErrorNotBackAfterUpdate, "Timeout to Reconnect Device");
    }
  } else if (!filesThere) {
    SetRichText("File does not exists.", true);
    AddLog("File does not exists." + std::string(kLineBreak));
    Fail(1934, "File Does Not Exists");
  }
  m_LumivaneDevice->set_RebootDevice(lv_device::reboot::kIdle);
  return m_Result;
}

std::int32_t ProgFlash::ForceUsingISP(const fs::path& tool) {
  services::trace("ProgFlash::ForceUsingISP()");
  m_Result = kResultPass;
  if (m_LumivaneDevice == nullptr) return -1;
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  const bool access = MOD_EnableFlash() == 0;
  if (!access) {
    AddConsoleLine("Warning: Enable flash error !!");
    Fail(1909, "Enable Flash  Error");
  }
  SetRichText("Check boot sector ...", true);
  const bool bootOk = access && CheckBootSector();
  if (bootOk) {
    SetRichText("Erasing ...", true);
    const bool erased = EraseRegion(flash::region::kFirstSector);
    SetProgress(1, 100);
    if (!erased) {
      ConsoleErasing(flash::code::kRefused);
      Fail(1903, "Erasing Parameters Error");
    }
  }
  MOD_DisableFlash();
  if (m_Result != kResultPass) return -1;

  SetRichText("Reset Device ...", true);
  ReleaseController();
  services::sleepMs(kBeforeToolMs);
  const platform::ProcessResult run =
      RunImageTool(tool, ImageToolCall::Reset, "", platform::programFolder());
  const std::string trouble = ImageToolTrouble(run);
  if (!trouble.empty()) AddConsoleLine("Warning: " + tool.string() + ": " + trouble);
  SetRichText("Reset Done ...", true);
  services::sleepMs(kAfterToolMs);
  TakeControllerBack();
  // Passed only when the window has the controller back; a tool that did not
  // end well did not reset it.
  return trouble.empty() && device.RebootDevice() == lv_device::reboot::kDeviceBack ? 0 : -1;
}

}  // namespace testprogram::testitem
