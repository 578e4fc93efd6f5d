#include "engine/items/setup_config.h"

#include <charconv>

#include "device/controller/lumivane_device.h"
#include "engine_core/test_item_services.h"
#include "engine/items/parameter_file_rules.h"
#include "engine/items/reburn_count.h"
#include "engine/items/setup_config_kind.h"
#include "engine/parameter_files/parameter_file_codec.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 14;

// A step the model, the device layer or the file system threw out of.
constexpr std::uint32_t kErrorThrown = 1801;
// A programming item's low limit that no 32-bit number holds.
constexpr std::uint32_t kErrorOptionOutOfRange = 1814;

// The limit as the C locale writes it, shortest form ("-1e+308", "nan").
std::string limitText(double limit) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, limit);
  return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

}  // namespace

// Filled by position, so the order must follow the fields of StepCodes: 1802 is openFile and 1832
// is xmlsIds.
const SetupConfig::StepCodes SetupConfig::kProgramCodes{1802, 1807, 1808, 1837,
                                                        1838, 1809, 1810, 1832};
const SetupConfig::StepCodes SetupConfig::kCompareCodes{2002, 2004, 2005, 2008,
                                                        2009, 2006, 2007, 2010};

SetupConfig::SetupConfig(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                         lv_device::LumivaneDevice* device)
    : TestItem(subType, position, displayName, device) {
  SetupDesc(subType);
}

void SetupConfig::SetupDesc(std::uint32_t subType) {
  services::trace("SetupConfig::SetupDesc()");
  m_XML_TestType = setup_config_kind::kDescription.name;
  if (const SubTypeDescription* row = setup_config_kind::kDescription.subType(subType)) {
    m_XML_TestName = row->name;
    m_Description = row->description;
    m_StrValue = row->params;
  }
  m_Type = "SetupConfig\t: " + m_XML_TestName;
  m_enConsole = true;
  m_enLog = true;
}

void SetupConfig::Execute() {
  TestItem::Execute();
  // A sub-type without a run sequence must not end failed with code 0.
  if (m_SubType != 0 && m_SubType != 1 && m_SubType != 3) {
    FailNotAvailable("SetupConfig", kProgressSteps);
    return;
  }
  calibrationBackup_.reset();
  calibrationCopy_.reset();
  restoreFile_.reset();
  compareRestoreFile_.reset();
  parameterFlashTouched_ = false;
  bool started = false;
  RunGuarded(
      kErrorThrown,
      [&] {
        if (!RunPrologue("SetupConfig", kProgressSteps)) return;
        started = true;
        OpenDebugInterface();
        EventStartRun.raise(*this);
        const bool newWay = IsNewWayFirmware(m_LumivaneDevice->firmwareId());
        if (m_SubType == 0) {
          SetRichText("XMLS Update to Flash ...", true);
          RunProgramming(newWay);
        } else if (m_SubType == 1) {
          SetRichText("XMLS Compare from Flash ...", true);
          m_Result = CompareConfig(true);
        } else {
          SetRichText("XMLS Update to Flash in the new way...", true);
          RunProgramming(true);
        }
        m_TestState = Succeeded() ? t_TState::Pass : t_TState::Fail;
        m_Result = 0;
        KeepIfTouched(calibrationCopy_, "The calibration before programming");
        CloseDebugInterface();
        FullProgress();
        EventStopRun.raise(*this);
      },
      [&] {
        if (!started) return;
        // The controller is given back its touch processing whatever stopped the run;
        // what the run kept for the panel stays, and the console says where.
        KeepIfTouched(calibrationCopy_, "The calibration before programming");
        KeepIfTouched(restoreFile_, "The restore file");
        KeepIfTouched(compareRestoreFile_, "The compare's restore file");
        CleanUpStep([this] { MOD_EnableTouch(); });
        CleanUpStep([this] { CloseDebugInterface(); });
        FullProgress();
        EventStopRun.raise(*this);
      });
}

std::optional<std::int32_t> SetupConfig::ProgramOption(double lowLimit) {
  // A limit that is not a number fails the range too.
  if (!WithinInt32(lowLimit)) return std::nullopt;
  return static_cast<std::int32_t>(RowNumber(setup_config_kind::kProgramOption, lowLimit));
}

void SetupConfig::RunProgramming(bool newWay) {
  // One reading of the limit decides the calibration, the backup and the reboot alike.
  const std::optional<std::int32_t> option = ProgramOption(m_LowLimit);
  if (!option) {
    const std::string limit = limitText(m_LowLimit);
    AddConsoleLine("Warning: the option (low limit) " + limit +
                   " lies outside the 32-bit range; the options are 0, 1 and 2 !!");
    Fail(kErrorOptionOutOfRange, "Option Out Of Range: " + limit);
    // Nothing was sent or erased; the controller ends as every sequence leaves it.
    MOD_EnableTouch();
    return;
  }
  const bool withCalib = *option != kOptionKeepCalibration;
  m_Result = newWay ? UpdateConfigNew(withCalib, *option) : UpdateConfig(withCalib, *option);
}

double SetupConfig::UpdateConfig(bool withCalib, std::int32_t option) {
  services::trace("SetupConfig::UpdateConfig()");
  return Program(withCalib, option, m_StrValue, false);
}

double SetupConfig::UpdateConfigNew(bool withCalib, std::int32_t option) {
  services::trace("SetupConfig::UpdateConfigNew()");
  return Program(withCalib, option, m_StrValue, true);
}

// Takes option and path as arguments because during a compare m_StrValue holds the three-part
// parameter string and m_LowLimit steers the compare itself.
double SetupConfig::ReburnXML(bool withCalib, std::int32_t option, std::string_view path) {
  services::trace("SetupConfig::ReburnXML()");
  return Program(withCalib, option, path, false);
}

double SetupConfig::ReburnXMLNew(bool withCalib, std::int32_t option, std::string_view path) {
  services::trace("SetupConfig::ReburnXMLNew()");
  return Program(withCalib, option, path, true);
}

double SetupConfig::CompareConfig(bool withCalib) {
  services::trace("SetupConfig::CompareConfig()");
  m_XMLFilePath = FieldText(m_StrValue, setup_config_kind::kCompareXmlFile);
  m_ReburnOption =
      static_cast<std::int32_t>(FieldNumber(m_StrValue, setup_config_kind::kReburnOption));
  m_ReburnXMLFileTimes = FieldInt(m_StrValue, setup_config_kind::kReburnTimes);
  const std::string path = ParameterFilePath(m_XMLFilePath);
  m_Result = kResultFail;
  m_BypassRefImg = RowNumber(setup_config_kind::kBypassReferenceImage, m_HighLimit) != 0;

  SetRichText("Loading XML File ...", true);
  XXMLSTRUCT fileImage;
  ParameterFileCodec codec(ParameterFileTarget::of(*m_LumivaneDevice), m_BypassRefImg);
  if (codec.LoadXMLS(path, withCalib, true, "", fileImage)) {
    m_Result = kResultPass;
  } else {
    AddConsoleLine("Warning: File error (file may be corrupted) !!");
    Fail(kCompareCodes.openFile, "Open File Error");
  }
  m_Chk_XMLSID = codec.chkXmlsId();
  SetProgress(1, 100);
  OpenDebugInterface();

  if (Succeeded()) ReloadFromFlash(kCompareCodes);
  if (Succeeded()) ReadBack(kCompareCodes, "Writing Configuration ...", false);
  XXMLSTRUCT controllerImage;
  const bool withCalibration = RowNumber(setup_config_kind::kBypassCalibration, m_LowLimit) == 0;
  if (Succeeded()) SaveRestoreFile(withCalibration, fileImage, controllerImage, kCompareCodes);
  if (Succeeded()) CompareImages(fileImage, controllerImage, kCompareCodes, "Compared successful !!");
  if (Succeeded() && m_Chk_XMLSID) CheckXmlsIds(fileImage, kCompareCodes);
  MOD_EnableTouch();
  CloseDebugInterface();
  // What the compare read is what the flash still holds, until a re-burn erases it.
  compareRestoreFile_ = std::move(restoreFile_);
  restoreFile_.reset();

  if (m_Result == kResultFail && m_ReburnXMLFileTimes > 0) {
    SetRichText("Compare XML Fail. Reburn XML ...", true);
    std::string cut;
    const std::int32_t count = ReburnAttempts(m_ReburnXMLFileTimes, cut);
    if (!cut.empty()) AddConsoleLine(cut);
    const bool newWay = IsNewWayFirmware(m_LumivaneDevice->firmwareId());
    const bool reburnWithCalib = m_ReburnOption != kOptionKeepCalibration;
    for (std::int32_t attempt = 0; m_Result == kResultFail && attempt < count; ++attempt) {
      m_Result = newWay ? ReburnXMLNew(reburnWithCalib, m_ReburnOption, m_XMLFilePath)
                        : ReburnXML(reburnWithCalib, m_ReburnOption, m_XMLFilePath);
    }
    const char* outcome = m_Result == kResultPass ? "Reburn XML OK." : "Reburn XML File Fail.";
    AddLog(std::string(outcome) + std::string(kLineBreak));
    AddConsoleLine(outcome);
  }
  // A re-burn that passed left the flash as it should be.
  if (Succeeded()) ForgetKeptFile(compareRestoreFile_);
  KeepIfTouched(compareRestoreFile_, "The compare's restore file");
  return m_Result;
}

void SetupConfig::Dispose(bool disposing) { TestItem::Dispose(disposing); }

}  // namespace testprogram::testitem
