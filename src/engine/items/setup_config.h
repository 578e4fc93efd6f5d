#pragma once
// The parameter-file item: brings the controller's parameter flash into line
// with a parameter file, or compares them and re-burns.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/items/calibration_values.h"
#include "engine_core/test_item.h"
#include "engine/parameter_files/parameter_file_image.h"

namespace testprogram::testitem {

class SetupConfig : public TestItem {
 public:
  explicit SetupConfig(std::uint32_t subType, std::int32_t position = 0,
                       std::string_view displayName = "Default",
                       lv_device::LumivaneDevice* device = nullptr);

  ItemKind Kind() const override { return ItemKind::SetupConfig; }

  void Execute() override;
  void Dispose(bool disposing) override;

  // The sequences; each answers 100 or 999. UpdateConfig and UpdateConfigNew take
  // the item's own parameter string and the option the run read from `m_LowLimit`.
  double UpdateConfig(bool withCalib, std::int32_t option);
  double UpdateConfigNew(bool withCalib, std::int32_t option);
  double ReburnXML(bool withCalib, std::int32_t option, std::string_view path);
  double ReburnXMLNew(bool withCalib, std::int32_t option, std::string_view path);
  double CompareConfig(bool withCalib);

  const std::string& get_XMLFilePath() const { return m_XMLFilePath; }
  std::int32_t get_ReburnOption() const { return m_ReburnOption; }
  std::int32_t get_ReburnXMLFileTimes() const { return m_ReburnXMLFileTimes; }

  // Options of the programming sequences (`m_LowLimit`, or the compare's re-burn option).
  static constexpr std::int32_t kOptionVerify = 0;
  static constexpr std::int32_t kOptionReboot = 1;
  static constexpr std::int32_t kOptionKeepCalibration = 2;

  // The option a programming item's low limit gives, compared as the exact values
  // 0, 1 and 2: any other number within the 32-bit range asks for none of them and
  // programs and verifies only, as 0 does. Nothing for a limit that is not a number
  // or lies beyond that range, which the item refuses.
  static std::optional<std::int32_t> ProgramOption(double lowLimit);

 private:
  // The codes a step fails with: the programming sequences' and the compare's.
  struct StepCodes {
    std::uint32_t openFile, flashLoad, rxUsb, randomRead, noRandomTable, save, compare, xmlsIds;
  };
  static const StepCodes kProgramCodes;
  static const StepCodes kCompareCodes;

  void SetupDesc(std::uint32_t subType);
  // Sub-types 0 and 3: the option read once, then the sequence.
  void RunProgramming(bool newWay);
  bool Succeeded() const { return m_Result == kResultPass; }

  // Both programming sequences.
  double Program(bool withCalib, std::int32_t option, std::string_view name, bool newWay);
  bool LoadAndSend(const std::string& path, bool withCalib, bool newWay, XXMLSTRUCT& fileImage);
  void EraseAndWrite(bool newWay);
  // Loads the parameter flash into the working parameters.
  void ReloadFromFlash(const StepCodes& codes);
  // One parameter-flash operation: its status line, the step with 20 ms and a
  // progress step; any answer but 0 fails with `code`.
  bool FlashOperation(std::int32_t operation, std::string_view status,
                      std::string_view failureLine, std::uint32_t code, std::string_view message);
  void ReadBack(const StepCodes& codes, std::string_view status, bool withTrace);
  void SaveRestoreFile(bool withCalib, const XXMLSTRUCT& fileImage, XXMLSTRUCT& controllerImage,
                       const StepCodes& codes);
  void CompareImages(const XXMLSTRUCT& fileImage, const XXMLSTRUCT& controllerImage,
                     const StepCodes& codes, std::string_view carriedIdsLine);
  void CheckXmlsIds(const XXMLSTRUCT& fileImage, const StepCodes& codes);
  // The reboot of option 1; the new way also asks the controller check of the
  // controller that came back.
  void RebootAndWait(bool newWay);

  // Calibration kept across programming (option 2).
  bool BackUpCalibration();
  bool ReadCalibration(CalibrationValues& values);
  void CheckCalibration();
  void ForgetKeptFile(std::optional<std::filesystem::path>& file);
  void KeepFile(std::optional<std::filesystem::path>& file, std::string_view what);
  // A copy of what the parameter flash held guards it only once the item has
  // begun to erase the flash: before that it goes, after that it stays and the
  // console names it.
  void KeepIfTouched(std::optional<std::filesystem::path>& file, std::string_view what);
  // The restore file goes once the sequence passed; otherwise it stays and the
  // console names it.
  void SettleRestoreFile(std::string_view what);

  std::string m_XMLFilePath;
  std::int32_t m_ReburnOption = 0;
  std::int32_t m_ReburnXMLFileTimes = 0;

  // One run's calibration backup: taken once, before anything is erased, and used
  // by every re-burn attempt of the run after it.
  std::optional<CalibrationValues> calibrationBackup_;
  std::optional<std::filesystem::path> calibrationCopy_;
  std::optional<std::filesystem::path> restoreFile_;
  // The compare's restore file while its re-burns run.
  std::optional<std::filesystem::path> compareRestoreFile_;
  // This run sent the parameter-flash erase.
  bool parameterFlashTouched_ = false;
};

}  // namespace testprogram::testitem
