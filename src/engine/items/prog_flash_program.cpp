// The firmware item's own flash work: programming, compare and re-burn, and the
// recovery-firmware check.

#include <cstdio>
#include <string>

#include "device/controller/lumivane_device.h"
#include "device/flash/flash.h"
#include "engine_core/recovery_identity.h"
#include "engine_core/test_item_services.h"
#include "engine_core/text_functions.h"
#include "engine/items/prog_flash.h"
#include "engine/items/prog_flash_kind.h"
#include "engine/items/reburn_count.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kCodeBase = ProgFlash::kBackupCodeBase;
// The controller stayed on the bus after the reset that was to start the new firmware.
constexpr std::uint32_t kErrorNeverLeft = 1908;
// Firmware from this identifier on judges only the main firmware sections.
constexpr std::uint32_t kSectionChoiceFrom = 0x13200000;
constexpr std::uint8_t kMainFirmwareSection = 3;
constexpr std::uint8_t kInternalParameterSection = 5;

// Pads to at least four hex digits, so 0x1a2 prints as 01a2. A larger value prints in full, at
// most eight digits, which the 16-byte buffer holds.
std::string checksumText(std::uint32_t value, bool upperCase) {
  char text[16];
  std::snprintf(text, sizeof text, upperCase ? "%04X" : "%04x", static_cast<unsigned>(value));
  return text;
}

std::string checksumWarning(std::uint32_t got, std::uint32_t expected, bool upperCase) {
  return "Warning: Checksum (0x" + checksumText(got, upperCase) + ") is not as expected (0x" +
         checksumText(expected, upperCase) + ")";
}

}  // namespace

double ProgFlash::Programming() {
  // Recovery mode: served as type S. Its parameter flash may still hold the
  // panel's tuning, so the backup is tried there too.
  TakeRecoveryAsTypeS();
  // The limits as their rows read them, which is what the editor shows.
  const std::int64_t restore = RowNumber(prog_flash_kind::kRestorePFlash, m_HighLimit);
  const bool keep = restore >= 1;
  const bool reboot = RowNumber(prog_flash_kind::kRebootDut, m_LowLimit) != 0 || restore >= 2;
  // What was backed up comes back; a recovery-mode controller that gave no
  // backup has nothing to restore.
  if (ProgramImage(m_StrValue, keep, reboot) == kResultPass && !m_BackupFile.empty()) Restore();
  return m_Result;
}

double ProgFlash::ProgramImage(const std::string& path, bool backup, bool reboot) {
  TakeRecoveryAsTypeS();
  // The panel's tuning may be only in a backup an earlier run kept: erasing
  // anything now could leave nothing to put back but that file.
  if (StopsForUnrestoredBackup()) {
    FullProgress();
    return m_Result;
  }
  // One backup per run: a later pass finds the parameter flash erased and must
  // not replace the good backup with it.
  if (backup && m_BackupFile.empty()) {
    SetRichText("Backup PFlash ...", true);
    if (BackupConfig(kCodeBase)) {
      m_BackedUp = true;
      SetProgress(1, 100);
    } else if (m_Recovery && !BackupFailedOnTheStation()) {
      // Recovery is how a controller without firmware comes back: what its boot
      // loader cannot answer is said, and programming goes on.
      GoOnWithoutBackup();
    } else {
      Fail(1911, "Backup PFlash Is Error");
      FullProgress();
      return m_Result;
    }
  }
  const std::string resolved = ResolveItemPath(path);
  m_Result = kResultFail;
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  SetRichText("Loading file ...", true);
  if (device.m_Flash.OpenFlashFile_BK2047(resolved) != flash::code::kDone) {
    AddConsoleLine("Warning: File error (file may be corrupted) !! Path: " + resolved);
    Fail(1902, "Open File Error");
    return m_Result;
  }
  SetProgress(1, 100);
  ChooseSections(true);
  OpenDebugInterface();
  if (MOD_EnableFlash() != 0) {
    AddConsoleLine("Warning: Enable flash error !!");
    Fail(1909, "Enable Flash  Error");
  } else {
    WriteImage();
  }
  MOD_DisableFlash();
  CloseDebugInterface();
  if (m_Result == kResultPass && reboot) RebootAndClassify();
  return m_Result;
}

void ProgFlash::WriteImage() {
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  flash::Flash& programmer = device.m_Flash;
  UsbHid::usbHidCommunication* touch = device.m_HidTouch.get();
  SetRichText("Check boot sector ...", true);
  if (!CheckBootSector()) return;

  SetRichText("Erasing Config ...", true);
  SetProgress(1, 100);
  // Even a refused erase may have cleared part of the flash.
  m_ParameterFlashTouched = true;
  if (!ParameterFlashStep(flash::pflash::kErase, 100, "Warning: Error in erasing the parameters in Flash.", 1903,
                          "Erasing Parameters Error"))
    return;

  SetRichText("Erasing ...", true);
  const bool cleared = EraseRegion(flash::region::kLoadedImage);
  SetProgress(1, 100);
  if (!cleared) {
    ConsoleErasing(flash::code::kRefused);
    Fail(1904, "Erasing Flash Error");
    return;
  }

  SetRichText("Programming ...", true);
  const bool programmed = programmer.SF_Program_Chip(*touch, flash::region::kLoadedImage, true);
  SetProgress(1, 100);
  if (!programmed) {
    AddConsoleLine("Warning: Programming error !!");
    Fail(1905, "Writing Flash Error");
    return;
  }

  SetRichText("Verifying ...", true);
  std::uint16_t checksum = 0;
  const bool read = programmer.SF_Checksum_Chip(*touch, flash::region::kLoadedImage, checksum);
  SetProgress(1, 100);
  if (!read) {
    AddConsoleLine("Warning: Checksum error !!");
    Fail(1906, "Verifying Flash Error");
    return;
  }
  if (!SectionsMatch()) {
    Fail(1907, "Checksum Is Error");
    return;
  }
  AddConsoleLine("Updated successful !!");
  m_Result = kResultPass;
}

// A controller that shows the recovery identity is erased with SF_Erase_Chip, any other with
// SF_Erase_Chip_Fast. The identity is asked anew on each call. Without a touch channel it answers
// false and erases nothing. The forced ISP step uses it too, for the first sector.
bool ProgFlash::EraseRegion(std::int32_t region) {
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  UsbHid::usbHidCommunication* touch = device.m_HidTouch.get();
  if (touch == nullptr) return false;
  return ShowsRecoveryIdentity(device) ? device.m_Flash.SF_Erase_Chip(*touch, region, true)
                                       : device.m_Flash.SF_Erase_Chip_Fast(*touch, region, true);
}

void ProgFlash::RebootAndClassify() {
  const RebootResult wait = WaitForReboot(RebootWait::firmwareItem());
  if (wait.outcome == RebootOutcome::OtherController) {
    Fail(kErrorOtherController, kOtherControllerMessage);
    return;
  }
  if (wait.outcome == RebootOutcome::NeverLeft) {
    // Still on the bus: the old firmware runs, and the new one was never started.
    m_LumivaneDevice->set_RebootDevice(lv_device::reboot::kIdle);
    AddConsoleLine("Warning: the controller did not leave the bus after the reset !!");
    Fail(kErrorNeverLeft, "Timeout to Reset Device");
    return;
  }
  if (wait.outcome != RebootOutcome::Back) {
    AddConsoleLine("Warning: the controller did not come back after the reboot !!");
    Fail(1909, "Timeout to Reboot Device");
    return;
  }
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  // A controller back in its boot loader does not run the firmware just written.
  if (device.Vnd_Check_HashCode() != 1 || ShowsRecoveryIdentity(device)) {
    if (ShowsRecoveryIdentity(device))
      AddConsoleLine("Warning: the controller came back in its boot loader !!");
    Fail(1929, "Security Key Feedback Error");
  }
}

void ProgFlash::GoOnWithoutBackup() {
  const std::string why = std::to_string(m_ErrorCode) + " " + m_ErrorMsg;
  AddConsoleLine("Warning: the controller in recovery mode gave no parameter-flash backup (" + why +
                 "); programming goes on without one !!");
  AddLog("No PFlash Backup In Recovery Mode (" + why + ")." + std::string(kLineBreak));
  // The backup's failure is not the item's: the programming decides the verdict.
  m_ErrorCode = 0;
  m_ErrorMsg.clear();
}

// Needs a backup from this run and an image that passed; both callers check this first. It opens
// the debug interface itself because ProgramImage has closed it by then.
void ProgFlash::Restore() {
  OpenDebugInterface();
  SetRichText("Restoring the previous PFlash values ...", true);
  if (!RestoreConfig(true, false, kCodeBase)) Fail(1910, "Restore PFlash Is Error");
  SetProgress(1, 100);
  CloseDebugInterface();
}

// Marks the sections that SectionsMatch will judge. With the flag set, firmware 0x13100000 lies
// below the limit and gets every section checked, while 0x13200000 gets only type 3. A single
// section of type 5 in the image widens the choice to all sections in either case. No mark is ever
// cleared here.
void ProgFlash::ChooseSections(bool byFirmwareGeneration) {
  auto& sections = m_LumivaneDevice->m_Flash.m_Sections;
  if (byFirmwareGeneration && m_LumivaneDevice->firmwareId() < kSectionChoiceFrom) {
    for (auto& s : sections) s.Checked = true;
  }
  bool internal = false;
  for (auto& s : sections) {
    if (s.Type == kMainFirmwareSection) s.Checked = true;
    internal = internal || s.Type == kInternalParameterSection;
  }
  if (internal) {
    for (auto& s : sections) s.Checked = true;
  }
}

// Passes only when at least one section is checked and each checked one has equal checksums. A
// difference in an unchecked section does not count.
bool ProgFlash::SectionsMatch() {
  bool checkedAny = false;
  bool allEqual = true;
  const flash::FwSection* quoted = nullptr;
  for (const auto& s : m_LumivaneDevice->m_Flash.m_Sections) {
    if (!s.Checked) continue;
    checkedAny = true;
    allEqual = allEqual && s.ChecksumFromDevice == s.ChecksumFromFile;
    quoted = &s;
  }
  if (checkedAny && allEqual) return true;
  if (quoted == nullptr) {
    // Nothing was compared: never a pass.
    AddConsoleLine("Warning: the image has no section to verify !!");
  } else {
    AddConsoleLine(checksumWarning(quoted->ChecksumFromDevice, quoted->ChecksumFromFile, false));
  }
  return false;
}

double ProgFlash::Compare() {
  m_BINFilePath = FieldText(m_StrValue, prog_flash_kind::kCompareBinFile);
  m_ReburnOption = FieldInt(m_StrValue, prog_flash_kind::kReburnOption);
  m_ReburnBINFileTimes = FieldInt(m_StrValue, prog_flash_kind::kReburnTimes);
  const std::string resolved = ResolveItemPath(m_BINFilePath);
  m_Result = kResultFail;
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  SetRichText("Loading file ...", true);
  const std::int32_t loaded = device.m_Flash.OpenFlashFile_BK2047(resolved);
  SetProgress(1, 100);
  ChooseSections(false);
  OpenDebugInterface();
  if (loaded != flash::code::kDone) {
    AddConsoleLine("Warning: File error !! Path: " + resolved);
    Fail(2102, "Open File Error");
  } else if (FlashAccessGranted(MOD_EnableFlash())) {
    SetRichText("Verifying ...", true);
    std::uint16_t checksum = 0;
    const bool read = device.m_HidTouch &&
                      device.m_Flash.SF_Checksum_Chip(*device.m_HidTouch, flash::region::kLoadedImage, checksum);
    SetProgress(1, 100);
    if (!read) {
      AddConsoleLine("Warning: Checksum error !!");
      Fail(2103, "Verifying Flash Error");
    } else if (SectionsMatch()) {
      AddConsoleLine("Compared successful !!");
      m_Result = kResultPass;
    } else {
      Fail(2104, "Checksum Is Error");
    }
  }
  MOD_DisableFlash();
  CloseDebugInterface();

  if (m_ReburnBINFileTimes <= 0 || m_Result != kResultFail) return m_Result;
  std::string cut;
  const std::int32_t count = ReburnAttempts(m_ReburnBINFileTimes, cut);
  if (!cut.empty()) AddConsoleLine(cut);
  OpenDebugInterface();
  for (std::int32_t attempts = 0; m_Result == kResultFail && attempts < count; ++attempts)
    ProgramImage(m_BINFilePath, m_ReburnOption > 0, true);
  CloseDebugInterface();
  // The parameter flash that a re-burn erased gets its backup back.
  if (m_Result == kResultPass && !m_BackupFile.empty()) Restore();
  if (m_Result == kResultPass) {
    AddLog("Reburn BIN File OK." + std::string(kLineBreak));
    AddConsoleLine("Reburn BIN OK.");
  } else {
    AddLog("Reburn BIN File Fail." + std::string(kLineBreak));
    AddConsoleLine("Reburn BIN File Fail.");
    m_Result = kResultFail;
  }
  return m_Result;
}

// Writes nothing to the flash: one call hands back a computed and a stored checksum, and the item
// passes when they are equal. With 0x1A2 against 0x1A3 it fails with 1907 and the console shows
// 0x01A2 and 0x01A3.
double ProgFlash::CheckRecoveryFirmware() {
  m_Result = kResultFail;
  TakeRecoveryAsTypeS();
  SetProgress(1, 100);
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  if (MOD_EnableFlash() != 0) {
    AddConsoleLine("Warning: Enable flash error !!");
    Fail(1909, "Enable Flash  Error");
  } else {
    SetRichText("Verifying ...", true);
    std::uint32_t computed = 0, stored = 0;
    const bool read = device.m_HidTouch && device.m_Flash.SF_RecoveryFirmware_Checksum(
                                               *device.m_HidTouch, flash::region::kLoadedImage, computed, stored);
    if (!read) {
      AddConsoleLine("Warning: Checksum error !!");
      Fail(1930, "Get Checksum Error");
    } else {
      SetProgress(1, 100);
      if (computed == stored) {
        AddConsoleLine("Updated successful !!");
        m_Result = kResultPass;
      } else {
        AddConsoleLine(checksumWarning(computed, stored, true));
        Fail(1907, "Checksum Is Error");
      }
    }
  }
  MOD_DisableFlash();
  return m_Result;
}

}  // namespace testprogram::testitem
