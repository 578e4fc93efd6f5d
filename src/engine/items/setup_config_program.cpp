// The parameter-file item's programming sequences (standard and new way) and
// the steps they share with the compare: load and send the file, erase and write
// the parameter flash, load it back, read the controller back, build and keep
// the restore file, compare, check the XMLS ids, and keep the panel's
// calibration when asked.

#include <array>
#include <charconv>
#include <exception>
#include <span>
#include <system_error>

#include "device/controller/lumivane_device.h"
#include "device/flash/flash.h"
#include "device/parameters/parameter_error.h"
#include "engine_core/reboot_wait.h"
#include "engine_core/recovery_identity.h"
#include "engine_core/test_item_services.h"
#include "engine_core/text_functions.h"
#include "engine/items/kept_files.h"
#include "engine/items/parameter_file_rules.h"
#include "engine/items/setup_config.h"
#include "engine/parameter_files/parameter_file_codec.h"
#include "engine/parameter_files/xmls_ids.h"

namespace testprogram::testitem {
namespace {

// The controller's pause between two steps of the sequence (send, write, read, save, compare).
constexpr std::int64_t kStepPauseMs = 200;
// Between two identification values, each its own exchange.
constexpr std::int64_t kBetweenValuesMs = 10;
// After a second load pass made good what the first failed.
constexpr std::int64_t kAfterSecondLoadMs = 1000;

// Each failing step reports its own number, so an operator's error code points to one stage of the
// run. Codes that the compare reports too come in through StepCodes instead.
constexpr std::uint32_t kErrorLegacyModel = 1002;
constexpr std::uint32_t kErrorSendConfiguration = 1803;
constexpr std::uint32_t kErrorErase = 1804;
constexpr std::uint32_t kErrorWrite = 1805;
constexpr std::uint32_t kErrorIdentificationWrite = 1811;
constexpr std::uint32_t kErrorReboot = 1813;
constexpr std::uint32_t kErrorCalibration = 1833;
constexpr std::uint32_t kErrorSecurityKey = 1834;

// The calibration values of firmware from this top byte on are numbered tagged
// parameters, which this station never fills.
constexpr std::uint32_t kTaggedCalibrationFrom = 0x25;

}  // namespace

double SetupConfig::Program(bool withCalib, std::int32_t option, std::string_view name,
                            bool newWay) {
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  const std::string path = ParameterFilePath(name);
  m_Result = kResultPass;
  if (option == kOptionKeepCalibration) {
    SetRichText("Backup PFlash ...", true);
    BackUpCalibration();
    SetProgress(1, 100);
  }
  XXMLSTRUCT fileImage;
  if (Succeeded()) {
    SetRichText("Loading XML File ...", true);
    LoadAndSend(path, withCalib, newWay, fileImage);
  }
  if (Succeeded() && device.firmwareId() == 2) {
    AddConsoleLine("Warning: P-Flash feature is not supported in this version.");
    Fail(kErrorLegacyModel, "Not support legacy model");
  }
  if (Succeeded()) EraseAndWrite(newWay);

  if (newWay) {
    CloseDebugInterface();
    if (Succeeded() && option == kOptionReboot) RebootAndWait(true);
    if (Succeeded()) {
      OpenDebugInterface();
      MOD_DisableTouch();
    }
    // Without a reboot the working parameters still hold what was sent: only a
    // reload shows what the flash kept, for the compare and the calibration check.
    if (Succeeded() && option != kOptionReboot) ReloadFromFlash(kProgramCodes);
  } else if (Succeeded()) {
    services::trace("Reading Configuration ...");
    services::sleepMs(kStepPauseMs);
    ReloadFromFlash(kProgramCodes);
  }

  if (Succeeded()) ReadBack(kProgramCodes, "Reading Configuration ...", true);
  XXMLSTRUCT controllerImage;
  if (Succeeded()) SaveRestoreFile(withCalib, fileImage, controllerImage, kProgramCodes);
  if (Succeeded()) CompareImages(fileImage, controllerImage, kProgramCodes, "Updated successful !!");
  if (Succeeded() && m_Chk_XMLSID) {
    if (newWay) {
      SetRichText("Comparing XML ID ...", true);
      services::trace("Comparing XML ID ...");
    }
    CheckXmlsIds(fileImage, kProgramCodes);
    SetProgress(1, 100);
  }
  if (!newWay) {
    CloseDebugInterface();
    if (Succeeded() && option == kOptionReboot) RebootAndWait(false);
  }
  if (Succeeded() && option == kOptionKeepCalibration) CheckCalibration();
  MOD_EnableTouch();
  CloseDebugInterface();
  SettleRestoreFile("The restore file");
  return m_Result;
}

bool SetupConfig::LoadAndSend(const std::string& path, bool withCalib, bool newWay,
                              XXMLSTRUCT& fileImage) {
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  bool earlierWritesFailed = false;
  for (int pass = 0; pass < 2; ++pass) {
    ParameterFileCodec codec(ParameterFileTarget::of(device), m_BypassRefImg);
    const bool loaded = codec.LoadXMLS(path, withCalib, true, "", fileImage);
    if (loaded) {
      m_Result = kResultPass;
      // The second pass's load makes good what the first one's failed.
      if (m_ErrorCode == kProgramCodes.openFile) {
        m_ErrorCode = 0;
        m_ErrorMsg.clear();
      }
      services::sleepMs(kAfterSecondLoadMs);
    } else {
      AddConsoleLine("Warning: File error (file may be corrupted) !!");
      Fail(kProgramCodes.openFile, "Open File Error");
    }
    SetProgress(1, 100);
    m_Chk_XMLSID = codec.chkXmlsId();
    OpenDebugInterface();
    if (newWay) MOD_DisableTouch();

    int failedWrites = 0;
    if (loaded) {
      SetRichText("Writing Configuration ...", true);
      services::trace("Writing Configuration ...");
      if (device.tx_usb()) {
        device.m_Parameters.setConfiguration(device.m_Parameters.getConfiguration());
        if (!device.m_RandomAccessParameters.empty()) {
          services::sleepMs(kStepPauseMs);
          SetRichText("Writing Identification ...", true);
          for (auto& parameter : device.m_RandomAccessParameters) {
            if (parameter.UpToDate()) continue;
            if (device.writeRandomAccessParameter(parameter)) {
              parameter.set_UpToDate(true);
            } else {
              ++failedWrites;
              if (earlierWritesFailed) {
                AddConsoleLine("Warning: Impossible to update parameter.");
                Fail(kErrorIdentificationWrite, "Writing Identification Parameters Error");
              }
            }
            services::sleepMs(kBetweenValuesMs);
          }
          SetProgress(1, 100);
        }
      } else {
        AddConsoleLine("Error loading configuration to Lumivane device.");
        Fail(kErrorSendConfiguration, "Reading Configuration Error");
      }
    }
    if (!loaded) continue;
    if (failedWrites == 0 || earlierWritesFailed) break;
    earlierWritesFailed = true;
    MOD_EnableTouch();
    CloseDebugInterface();
  }
  return Succeeded();
}

void SetupConfig::EraseAndWrite(bool newWay) {
  const std::int32_t access = MOD_EnableFlash();
  if (!newWay) SetRichText("Check boot sector ...", true);
  if (FlashAccessGranted(access) && (newWay || CheckBootSector())) {
    // Even a refused erase may have cleared part of the flash.
    parameterFlashTouched_ = true;
    if (FlashOperation(flash::pflash::kErase, "Erasing Config ...",
                       "Warning: Error in erasing the parameters in Flash.", kErrorErase,
                       "Erasing Parameters Error")) {
      FlashOperation(flash::pflash::kWrite, "Writing Config ...",
                     "Error in writing the new parameters in Flash.", kErrorWrite,
                     "Writing Parameters Error");
    }
  }
  // The flash is locked again whether or not access was granted.
  MOD_DisableFlash();
}

// Has the controller load its parameters from flash, so that a following ReadBack reports stored
// values. `codes` lets the calling sequence choose the error number.
void SetupConfig::ReloadFromFlash(const StepCodes& codes) {
  if (FlashAccessGranted(MOD_EnableFlash())) {
    FlashOperation(flash::pflash::kLoad, "Reading Config ...",
                   "Error in reading the parameters from Flash.", codes.flashLoad,
                   "Reading Parameters Error");
  }
  MOD_DisableFlash();
}

// Wraps one flash step in its status text and progress. The progress reaches 100 on failure too;
// EraseAndWrite goes by the returned flag to hold back the write.
bool SetupConfig::FlashOperation(std::int32_t operation, std::string_view status,
                                 std::string_view failureLine, std::uint32_t code,
                                 std::string_view message) {
  SetRichText(status, true);
  const bool done = ParameterFlashStep(operation, 20, failureLine, code, message);
  SetProgress(1, 100);
  return done;
}

void SetupConfig::ReadBack(const StepCodes& codes, std::string_view status, bool withTrace) {
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  SetRichText(status, true);
  if (!device.rx_usb()) {
    AddConsoleLine("Warning: Configuration error !!");
    if (withTrace) services::trace("Writing Configuration Error");
    Fail(codes.rxUsb, "Writing Configuration Error");
  } else if (device.m_RandomAccessParameters.empty()) {
    device.m_Parameters.setConfiguration(device.m_Parameters.getConfiguration());
    AddConsoleLine("Warning: Identification Parameters Is Null !!");
    if (withTrace) services::trace("Identification Parameters Is Null");
    Fail(codes.noRandomTable, "Identification Parameters Is Null");
  } else {
    device.m_Parameters.setConfiguration(device.m_Parameters.getConfiguration());
    services::sleepMs(kStepPauseMs);
    SetRichText("Reading Identification ...", true);
    for (auto& parameter : device.m_RandomAccessParameters) {
      if (!device.readRandomAccessParameter(parameter)) {
        AddConsoleLine("Warning: Reading Identification  Parameters Error After Updated !!");
        Fail(codes.randomRead, "Reading Identification Parameters Error After Updated");
        break;
      }
      services::sleepMs(kBetweenValuesMs);
    }
  }
  SetProgress(1, 100);
}

void SetupConfig::SaveRestoreFile(bool withCalib, const XXMLSTRUCT& fileImage,
                                  XXMLSTRUCT& controllerImage, const StepCodes& codes) {
  services::sleepMs(kStepPauseMs);
  SetRichText("Saving XML file ...", true);
  ParameterFileCodec codec(ParameterFileTarget::of(*m_LumivaneDevice), m_BypassRefImg);
  if (codec.SaveXMLSStruc(withCalib, "", fileImage, controllerImage)) {
    restoreFile_ = KeptFilePath("tmpRestoreData", KeptFileSerial(*m_LumivaneDevice), ".xml");
    // The restore file is a record only: the codec has told the operator why it failed.
    if (!codec.SaveXMLS(restoreFile_->string(), "", controllerImage)) restoreFile_.reset();
  } else {
    AddConsoleLine("Warning: SaveXmlFile error !!");
    Fail(codes.save, "Saving XML File Error");
  }
  SetProgress(1, 100);
}

void SetupConfig::CompareImages(const XXMLSTRUCT& fileImage, const XXMLSTRUCT& controllerImage,
                                const StepCodes& codes, std::string_view carriedIdsLine) {
  services::sleepMs(kStepPauseMs);
  SetRichText("Comparing XML file ...", true);
  services::trace("Comparing XML file ...");
  if (ParameterFileCodec::CompareIniStruc(fileImage, controllerImage)) {
    if (!m_Chk_XMLSID) AddConsoleLine(carriedIdsLine);
  } else {
    AddConsoleLine("Warning: CompareXML error !!");
    Fail(codes.compare, "Comparing XML Error");
  }
  SetProgress(1, 100);
}

// Checks that the controller holds the ids of this very file, worked out again from the digest of
// its stored bytes. With protocol version 1 they are looked up in the model, which ReadBack must
// have refreshed; otherwise a single 32-bit id is compared.
void SetupConfig::CheckXmlsIds(const XXMLSTRUCT& fileImage, const StepCodes& codes) {
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  const auto& d = fileImage.digest;
  bool same = false;
  if (device.ProtocolVersion() == 1) {
    // The ids the file's load stamped into the model, as the controller now holds them.
    const XmlsIds ids = xmlsIdsOfDigest(std::span<const std::uint8_t, 20>(d.data(), 20));
    try {
      // The model keeps the ids as signed values and the cast brings back the unsigned ones: -2
      // reads as 0xFFFFFFFE.
      same = static_cast<std::uint32_t>(device.m_Parameters.get("XMLS_ID1")) == ids.XMLS_ID1 &&
             static_cast<std::uint32_t>(device.m_Parameters.get("XMLS_ID2")) == ids.XMLS_ID2;
    } catch (const parameters::ParameterError& e) {
      // `same` stays false, so an id the model cannot supply ends as a compare error and not as an
      // exception.
      AddConsoleLine("Warning: " + std::string(e.what()));
    }
  } else {
    // The last four digest bytes form the id, highest byte first: 12 34 56 78 in hex gives
    // 0x12345678.
    const std::uint32_t id = (std::uint32_t{d[16]} << 24) | (std::uint32_t{d[17]} << 16) |
                             (std::uint32_t{d[18]} << 8) | d[19];
    same = MOD_GetUInt32(1) == id;
  }
  if (same) {
    AddConsoleLine("Compared successful !!");
  } else {
    AddConsoleLine("Warning: Comparing XMLS_ID error !!");
    Fail(codes.xmlsIds, "Comparing XMLS_ID Error");
  }
}

namespace {

// The identity the table holds for the controller, read as the connection
// reads it: "Hardware ID" hexadecimal after its "0x", "Serial Number" decimal;
// 0 where an entry is missing or holds no number.
void writtenIdentity(const std::vector<lv_device::RandomAccessParameter>& table, RebootWait& how) {
  const auto decimal = [](std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0u;
  };
  for (const auto& parameter : table) {
    const std::string_view value = parameter.Value();
    if (parameter.Name() == "Hardware ID" && value.size() > 2)
      how.writtenHardwareId = parseHex(value.substr(2)).value_or(0);
    if (parameter.Name() == "Serial Number") how.writtenSerialNo = decimal(value);
  }
}

}  // namespace

void SetupConfig::RebootAndWait(bool newWay) {
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  RebootWait how = RebootWait::parameterFileItem();
  // The controller comes back with the identity the file has just given it.
  writtenIdentity(device.m_RandomAccessParameters, how);
  const RebootResult back = WaitForReboot(how);
  device.set_RebootDevice(lv_device::reboot::kIdle);
  if (!newWay || (back.outcome == RebootOutcome::Back && back.polls < RebootPollBound(how)))
    services::trace("Reset done !!");
  if (back.outcome == RebootOutcome::OtherController) {
    Fail(kErrorOtherController, kOtherControllerMessage);
  } else if (back.outcome == RebootOutcome::NeverLeft || back.outcome == RebootOutcome::NotSent) {
    // Still on the bus: what the flash kept was never loaded by a reboot.
    if (back.outcome == RebootOutcome::NeverLeft)
      AddConsoleLine("Warning: the controller did not leave the bus after the reset !!");
    Fail(kErrorReboot, "Timeout to Reset Device");
  } else if (back.outcome != RebootOutcome::Back) {
    Fail(kErrorReboot, "Timeout to Reboot Device");
  } else if (ShowsRecoveryIdentity(device)) {
    AddConsoleLine(BootLoaderReturnText(device));
    Fail(kErrorSecurityKey, "Security Key Feedback Error");
  } else if (newWay && device.Vnd_Check_HashCode() != 1) {
    Fail(kErrorSecurityKey, "Security Key Feedback Error");
  }
}

// ---- the panel's calibration -------------------------------------------------------

bool SetupConfig::ReadCalibration(CalibrationValues& values) {
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  if ((device.firmwareId() >> 24) >= kTaggedCalibrationFrom) {
    AddConsoleLine("Warning: the calibration values of firmware " +
                   UpperHex(device.firmwareId(), 8) +
                   " are not readable on this station, so they cannot be kept.");
    Fail(kErrorCalibration, "Calibration Values Not Readable");
    return false;
  }
  // The controller's own values as they are now, never what an earlier read left.
  if (!device.rx_usb()) {
    AddConsoleLine("Warning: Configuration error !!");
    Fail(kProgramCodes.rxUsb, "Writing Configuration Error");
    return false;
  }
  for (std::size_t i = 0; i < kCalibrationNames.size(); ++i) {
    try {
      values[i] = static_cast<std::uint16_t>(device.m_Parameters.get(kCalibrationNames[i]) & 0xFFFF);
    } catch (const parameters::ParameterError& e) {
      AddConsoleLine("Warning: " + std::string(e.what()));
      Fail(kErrorCalibration, std::string(kCalibrationNames[i]) + " Not In The Parameter Model");
      return false;
    }
  }
  return true;
}

bool SetupConfig::BackUpCalibration() {
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  if (calibrationBackup_) {
    // A re-burn after an attempt of this run: the panel's calibration is the one
    // taken before the first attempt touched anything; the model hands it on.
    for (std::size_t i = 0; i < kCalibrationNames.size(); ++i)
      device.m_Parameters.set(kCalibrationNames[i], (*calibrationBackup_)[i]);
    return true;
  }
  CalibrationValues values{};
  if (!ReadCalibration(values)) return false;
  calibrationBackup_ = values;
  const auto notKept = [this](const std::string& where) {
    AddConsoleLine("Warning: the calibration could not be kept " + where + ", so nothing is erased.");
    Fail(kErrorCalibration, "Calibration Copy Not Written");
    return false;
  };
  std::filesystem::path copy;
  try {
    copy = KeptFilePath(kCalibrationStem, KeptFileSerial(device), kCalibrationExtension);
  } catch (const std::exception& e) {
    // No folder to keep it in: the reason names the folder.
    return notKept("(" + std::string(e.what()) + ")");
  }
  ParameterFileCodec codec(ParameterFileTarget::of(device), m_BypassRefImg);
  if (!codec.SaveXMLS(copy.string(), "",
                      CalibrationCopyImage(values, device.firmwareId(), KeptFileSerial(device))))
    return notKept("in " + copy.string());
  calibrationCopy_ = copy;
  return true;
}

// Reads the calibration from the controller again and holds it against the backup, which must be
// set. The lines are logged for a match and a mismatch alike. The disk copy is deleted only on a
// pass, so after a mismatch the old values can still be found there.
void SetupConfig::CheckCalibration() {
  SetRichText("Checking Calibration Values ...", true);
  CalibrationValues after{};
  if (!ReadCalibration(after)) return;
  if (after != *calibrationBackup_) Fail(kErrorCalibration, "Comparing Calib Data Error");
  for (const std::string& line : CalibrationLines(after, *calibrationBackup_)) AddConsoleAndLog(line);
  if (Succeeded()) ForgetKeptFile(calibrationCopy_);
}

// Deletes the file and forgets its path. A failed delete is ignored, as a leftover file does not
// change the test result, and the path is given up even then.
void SetupConfig::ForgetKeptFile(std::optional<std::filesystem::path>& file) {
  if (!file) return;
  std::error_code ignored;
  std::filesystem::remove(*file, ignored);
  file.reset();
}

// After a failure the restore file stays, as a record of what the controller held at the
// read-back. If the run ended before the file was written, restoreFile_ is empty and neither
// branch does anything.
void SetupConfig::SettleRestoreFile(std::string_view what) {
  if (Succeeded()) {
    ForgetKeptFile(restoreFile_);
  } else {
    KeepFile(restoreFile_, what);
  }
}

void SetupConfig::KeepIfTouched(std::optional<std::filesystem::path>& file, std::string_view what) {
  if (parameterFlashTouched_) {
    KeepFile(file, what);
  } else {
    ForgetKeptFile(file);
  }
}

void SetupConfig::KeepFile(std::optional<std::filesystem::path>& file, std::string_view what) {
  if (!file) return;
  // A batch run shows no console: the test log names the file as well.
  AddConsoleAndLog("Warning: " + std::string(what) + " stays in " + file->string());
  file.reset();
}

}  // namespace testprogram::testitem
