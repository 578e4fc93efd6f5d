// The parameter-flash backup and restore around a firmware update: the panel's
// tuned parameters go into a protected parameter file named after the controller
// and the time, in the station folder's kept folder (which outlasts a reboot of
// the machine), and come back from it afterwards. The file is deleted only once a
// restore of it has been read back and compared equal.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "device/flash/flash.h"
#include "device/parameters/config_entry.h"
#include "engine_core/test_item_services.h"
#include "engine/items/kept_files.h"
#include "engine/items/prog_flash.h"
#include "engine/parameter_files/configuration_files.h"
#include "engine/parameter_files/parameter_file_codec.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/ui_services.h"

namespace testprogram::testitem {
namespace {

// After the identification report, before the controller check reads it.
constexpr std::int64_t kAfterIdentificationMs = 10;

namespace fs = std::filesystem;

// The firmware identifier of a controller that the station reads as the
// legacy model without a parameter flash.
constexpr std::uint32_t kLegacyFirmwareId = 2;

// A file of the kept folder, or nullopt with the reason when the folder cannot be used.
template <typename Name>
std::optional<fs::path> inKeptFolder(Name&& name, std::string& why) {
  try {
    return name();
  } catch (const std::exception& e) {
    why = e.what();
    return std::nullopt;
  }
}

// The file a restore writes to be checked by: beside its backup and named after
// it, so that every restore of one backup replaces the same file and the file
// goes when the backup goes.
fs::path restoreCheckFile(const fs::path& backup) {
  return backup.parent_path() / ("tmpStavlo-" + backup.filename().string());
}

// Every entry of the working parameters reads all ones: what a load of an
// erased parameter flash gives, which holds no tuning of the panel's.
bool readsErased(const std::vector<parameters::ConfigEntry>& entries) {
  constexpr std::int32_t kErasedWord = 0xFFFF;
  return !entries.empty() && std::all_of(entries.begin(), entries.end(), [](const parameters::ConfigEntry& e) {
    return e.chip == kErasedWord && e.address == kErasedWord && e.value == kErasedWord;
  });
}

}  // namespace

bool ProgFlash::BackupConfig(std::int32_t codeBase) {
  services::trace("TestItem::BackupConfig()");
  m_Result = kResultFail;
  if (m_LumivaneDevice == nullptr) return false;
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  device.readFeatureReport();
  services::sleepMs(kAfterIdentificationMs);
  if (device.Vnd_Check_HashCode() != 1) {
    platform::ui().message("Security Key Feedback Error !!", "Lumivane GUI - Message");
    return false;
  }

  // This search takes every revision as it is.
  const std::uint32_t firmwareId = device.firmwareId();
  const ConfigurationFileSearch found = findConfigurationFile(
      platform::programFolder(), firmwareId, firmwareId & 0xFFFu, regularFileExists);
  if (!found.found) {
    AddConsoleLine("Warning: Open Default XML File Error !!");
    Fail(static_cast<std::uint32_t>(codeBase + 12), "Open Default XML File Error");
  } else {
    m_Result = kResultPass;
  }

  ParameterFileCodec codec(ParameterFileTarget::of(device), m_BypassRefImg);
  XXMLSTRUCT fileImage;
  if (m_Result == kResultPass) {
    // Deciphered in memory: no plain copy of the template is written.
    const platform::crypto::Result plain = decipherConfigurationFile(found.name);
    if (!plain || !codec.LoadXMLSDocument(plain.value(), false, found.name + ".tmp.xml", true, true, "",
                                          fileImage)) {
      Fail(static_cast<std::uint32_t>(codeBase + 13), "Load Default XML File Error");
    }
  }

  if (m_Result == kResultPass) {
    if (FlashAccessGranted(MOD_EnableFlash())) {
      SetRichText("Reading Config ...", true);
      ParameterFlashStep(flash::pflash::kLoad, 20, "Error in reading the parameters from Flash.", codeBase + 15,
                         "Reading Parameters Error");
    }
    MOD_DisableFlash();
  }

  if (m_Result == kResultPass) {
    SetRichText("Writing Configuration ...", true);
    if (!device.rx_usb()) {
      AddConsoleLine("Warning: Configuration error !!");
      Fail(static_cast<std::uint32_t>(codeBase + 16), "Writing Configuration Error");
    } else if (readsErased(device.m_Parameters.getConfiguration())) {
      // Restoring it would pass a panel whose tuning is gone (or kept elsewhere).
      AddConsoleLine("Warning: the parameter flash reads erased: it holds no parameters to back up !!");
      AddLog("PFlash Reads Erased, No Backup." + std::string(kLineBreak));
      Fail(static_cast<std::uint32_t>(codeBase + 14), "Parameter Flash Reads Erased");
    } else if (!device.m_RandomAccessParameters.empty()) {
      ReadIdentification(static_cast<std::uint32_t>(codeBase + 17));
    } else {
      AddConsoleLine("Warning: Identification Parameters Is Null !!");
      Fail(static_cast<std::uint32_t>(codeBase + 18), "Identification Parameters Is Null");
    }
  }

  if (m_Result == kResultPass) {
    SetRichText("Saving XMLS file ...", true);
    const auto& authentication = platform::Keys::station().parameterFileAuthentication();
    std::string why = authentication ? "" : authentication.error();
    const auto name = [&] { return KeptFilePath(kBackupStem, KeptFileSerial(device), kBackupExtension); };
    const std::optional<fs::path> target = authentication ? inKeptFolder(name, why) : std::nullopt;
    XXMLSTRUCT controllerImage;
    const bool saved = target &&
                       codec.SaveXMLSStruc(true, authentication.value(), fileImage, controllerImage) &&
                       codec.SaveXMLS(target->string(), authentication.value(), controllerImage);
    if (saved) {
      m_BackupFile = *target;
    } else {
      if (!why.empty()) AddConsoleLine("Warning: " + why);
      AddConsoleLine("Warning: SaveXmlFile error !!");
      Fail(static_cast<std::uint32_t>(codeBase + 19), "Saving XML File Error");
    }
  }

  MOD_EnableTouch();
  return m_Result == kResultPass;
}

bool ProgFlash::RestoreConfig(bool calibration, bool stamping, std::int32_t codeBase) {
  services::trace("TestItem::RestoreConfig()");
  m_Result = kResultFail;
  if (m_LumivaneDevice == nullptr) return false;
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  ParameterFileCodec codec(ParameterFileTarget::of(device), m_BypassRefImg);

  SetRichText("Loading XMLS File ...", true);
  XXMLSTRUCT fileImage;
  const auto& authentication = platform::Keys::station().parameterFileAuthentication();
  // Only the station's own backups are restored.
  if (!m_BackupFile.empty() && authentication &&
      codec.LoadXMLS(m_BackupFile.string(), calibration, stamping, authentication.value(), fileImage)) {
    m_Result = kResultPass;
  } else {
    if (!authentication) AddConsoleLine("Warning: " + authentication.error());
    AddConsoleLine("Warning: File error (file may be corrupted) !!");
    Fail(static_cast<std::uint32_t>(codeBase + 21), "Open File Error");
  }
  m_Chk_XMLSID = codec.chkXmlsId();

  if (m_Result == kResultPass) {
    SetRichText("Writing Configuration ...", true);
    if (!device.tx_usb()) {
      AddConsoleLine("Error loading configuration to Lumivane device.");
      Fail(static_cast<std::uint32_t>(codeBase + 25), "Reading Configuration Error");
    } else if (!device.m_RandomAccessParameters.empty()) {
      SetRichText("Writing Identification ...", true);
      for (auto& parameter : device.m_RandomAccessParameters) {
        if (device.writeRandomAccessParameter(parameter)) {
          parameter.set_UpToDate(true);
          continue;
        }
        AddConsoleLine("Warning: Impossible to update parameter.");
        Fail(static_cast<std::uint32_t>(codeBase + 22), "Writing Identification Parameters Error");
      }
    }
  }

  if (m_Result == kResultPass) {
    if (device.firmwareId() == kLegacyFirmwareId) {
      AddConsoleLine("Warning: P-Flash feature is not supported in this version.");
      Fail(1002, "Not support legacy model");
    } else {
      if (FlashAccessGranted(MOD_EnableFlash())) {
        SetRichText("Erasing Config ...", true);
        if (ParameterFlashStep(flash::pflash::kErase, 20, "Warning: Error in erasing the parameters in Flash.",
                               codeBase + 23, "Erasing Parameters Error")) {
          SetRichText("Writing Config ...", true);
          ParameterFlashStep(flash::pflash::kWrite, 20, "Error in writing the new parameters in Flash.",
                             codeBase + 24, "Writing Parameters Error");
        }
      }
      MOD_DisableFlash();
    }
  }

  if (m_Result == kResultPass) {
    if (FlashAccessGranted(MOD_EnableFlash())) {
      SetRichText("Reading Config ...", true);
      ParameterFlashStep(flash::pflash::kLoad, 20, "Error in reading the parameters from Flash.", codeBase + 27,
                         "Reading Parameters Error");
      SetProgress(1, 100);
    }
    MOD_DisableFlash();
  }

  if (m_Result == kResultPass) {
    SetRichText("Writing Configuration ...", true);
    if (!device.rx_usb()) {
      AddConsoleLine("Warning: Configuration error !!");
      Fail(static_cast<std::uint32_t>(codeBase + 28), "Writing Configuration Error");
    }
    SetProgress(1, 100);
  }

  // The identification values are compared as the controller now holds them,
  // not as they were written: a controller that lost them in the update and
  // does not take them again must not free the only copy.
  if (m_Result == kResultPass && !device.m_RandomAccessParameters.empty())
    ReadIdentification(static_cast<std::uint32_t>(codeBase + 26));

  XXMLSTRUCT controllerImage;
  if (m_Result == kResultPass) {
    SetRichText("Saving XML file ...", true);
    if (codec.SaveXMLSStruc(calibration, "", fileImage, controllerImage)) {
      // The check file is for the engineer; its fate does not count.
      codec.SaveXMLS(restoreCheckFile(m_BackupFile).string(), "", controllerImage);
    } else {
      AddConsoleLine("Warning: SaveXmlFile error !!");
      Fail(static_cast<std::uint32_t>(codeBase + 30), "Saving XML File Error");
    }
    SetProgress(1, 100);
  }

  if (m_Result == kResultPass) {
    SetRichText("Comparing XML file ...", true);
    if (ParameterFileCodec::CompareIniStruc(fileImage, controllerImage)) {
      if (!m_Chk_XMLSID) AddConsoleLine("Updated successful !!");
    } else {
      AddConsoleLine("Warning: CompareXML error !!");
      Fail(static_cast<std::uint32_t>(codeBase + 31), "Comparing XML Error");
    }
    SetProgress(1, 100);
  }

  MOD_EnableTouch();
  // Only a restore that was read back and compared frees its backup.
  if (m_Result == kResultPass && !m_BackupFile.empty()) {
    std::error_code ec;
    fs::remove(restoreCheckFile(m_BackupFile), ec);
    if (fs::remove(m_BackupFile, ec) || !fs::exists(m_BackupFile, ec)) m_BackupFile.clear();
  }
  return m_Result == kResultPass;
}

bool ProgFlash::ReadIdentification(std::uint32_t failCode) {
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  SetRichText("Reading Identification ...", true);
  for (auto& parameter : device.m_RandomAccessParameters) {
    if (device.readRandomAccessParameter(parameter)) continue;
    AddConsoleLine("Warning: Reading Identification  Parameters Error After Updated !!");
    Fail(failCode, "Reading Identification Parameters Error");
    return false;
  }
  return true;
}

bool ProgFlash::BackupFailedOnTheStation() const {
  // No controller configuration, one not deciphered, no key or kept folder
  // for the file: none of them is the controller's answer.
  for (const std::int32_t step : {12, 13, 19})
    if (m_ErrorCode == static_cast<std::uint32_t>(kBackupCodeBase + step)) return true;
  return false;
}

bool ProgFlash::FindUnrestoredBackup() {
  if (!m_UnrestoredBackup.empty()) return true;
  std::vector<fs::path> kept = KeptBackups(KeptFileSerial(*m_LumivaneDevice));
  std::erase(kept, m_BackupFile);
  if (kept.empty()) return false;
  // The oldest first: it was made before any of the others' runs erased anything.
  m_UnrestoredBackup = kept.front();
  for (const fs::path& file : kept) {
    AddConsoleLine("Warning: the parameter-flash backup " + file.string() +
                   " of this controller was never restored !!");
    AddLog("Unrestored PFlash Backup " + file.string() +
           ": put it back with a SetupConfig item \"Program Flash (XMLS)\" of option 0 naming this file, "
           "then move the file out of " + file.parent_path().string() + "." + std::string(kLineBreak));
  }
  return true;
}

bool ProgFlash::StopsForUnrestoredBackup() {
  // A boot loader does not show the panel's serial number: its backups are
  // looked for once the controller is back with its firmware.
  if (m_Recovery || !FindUnrestoredBackup()) return false;
  FailForUnrestoredBackup();
  return true;
}

void ProgFlash::FailForUnrestoredBackup() {
  Fail(kErrorUnrestoredBackup, "Unrestored PFlash Backup " + m_UnrestoredBackup.filename().string());
}

void ProgFlash::SettleBackup() {
  std::error_code ec;
  if (!m_BackupFile.empty() && !m_ParameterFlashTouched &&
      (fs::remove(m_BackupFile, ec) || !fs::exists(m_BackupFile, ec)))
    m_BackupFile.clear();
  if (m_ParameterFlashTouched && !m_BackedUp) {
    AddConsoleLine("Warning: the parameter flash was erased and not restored: no backup of it was made !!");
    AddLog("PFlash Erased, Not Restored." + std::string(kLineBreak));
  }
}

}  // namespace testprogram::testitem
