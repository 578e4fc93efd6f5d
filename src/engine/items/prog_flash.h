#pragma once
// The firmware item: programs a firmware image into the controller's flash,
// compares the flash with an image and re-burns it, checks the recovery
// firmware, or updates the controller through the external image tool. It keeps
// the panel's parameter flash across an update: backed up to a file before
// anything is erased and restored afterwards; a backup stays on disk until a
// restore of it has been read back and compared.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine_core/test_item.h"

namespace testprogram::testitem {

class ProgFlash : public TestItem {
 public:
  explicit ProgFlash(std::uint32_t subType, std::int32_t position = 0,
                     std::string_view displayName = "Default",
                     lv_device::LumivaneDevice* device = nullptr);

  ItemKind Kind() const override { return ItemKind::ProgFlash; }

  // The numbering of the backup's and the restore's codes in this item.
  static constexpr std::int32_t kBackupCodeBase = 1900;
  // A backup of this controller that an earlier run kept was never restored.
  static constexpr std::uint32_t kErrorUnrestoredBackup = 1935;

  void Execute() override;
  void Dispose(bool disposing) override;

  const std::string& get_BINFilePath() const { return m_BINFilePath; }
  std::int32_t get_ReburnOption() const { return m_ReburnOption; }
  std::int32_t get_ReburnBINFileTimes() const { return m_ReburnBINFileTimes; }

  // The forced ISP step with the tool at `tool` (a checked path): erases the
  // start of the firmware area and lets the tool reset the controller. 0 done,
  // -1 failed; the flash steps' failures also set the result and error code.
  std::int32_t ForceUsingISP(const std::filesystem::path& tool);

  // The parameter flash into a protected parameter file (the backup file of
  // this run), and that file back into the controller, its parameter flash and
  // a compare of what the controller then holds. `codeBase` numbers the error
  // codes (1900: 1912..1919 and 1921..1931). Each sets the result, and on
  // failure the error code and message.
  bool BackupConfig(std::int32_t codeBase);
  bool RestoreConfig(bool calibration, bool stamping, std::int32_t codeBase);
  // The backup this item holds; empty when it holds none.
  const std::filesystem::path& backupFile() const { return m_BackupFile; }

 private:
  void SetupDesc(std::uint32_t subType);

  // The sub-types' operations: 100 or 999.
  double Programming();
  double Compare();
  double CheckRecoveryFirmware();
  double UpdateObx();

  // One programming pass: backup when asked (and none is held yet), load,
  // boot check, erase, program, verify, then the reboot wait and the
  // classification check when asked.
  double ProgramImage(const std::string& path, bool backup, bool reboot);
  // Serial-flash steps of a pass once the image is loaded; flash access is on.
  void WriteImage();
  // The reboot wait of a pass and the check of what came back.
  void RebootAndClassify();
  void Restore();
  // A recovery-mode controller whose backup failed: the console and the log say
  // so, and the failure does not stand as the item's.
  void GoOnWithoutBackup();
  // Reads every identification value from the controller; the first that
  // cannot be read fails the item with `failCode`.
  bool ReadIdentification(std::uint32_t failCode);
  // Whether the backup's failure was the station's own (its configuration files,
  // its keys, its kept folder), which no controller answer excuses.
  bool BackupFailedOnTheStation() const;
  // A backup of this controller in the kept folder that no restore has freed
  // (not this run's own): named on the console and in the log with how it is
  // put back. True when there is one.
  bool FindUnrestoredBackup();
  // Outside recovery mode such a backup fails the item before it erases
  // anything (true: the pass stops). A controller in recovery mode is
  // programmed, as recovery needs, and the item fails once it is back with its
  // firmware and its serial number.
  bool StopsForUnrestoredBackup();
  void FailForUnrestoredBackup();
  // When the item ends: a backup of a parameter flash that was never touched
  // goes, and one erased without a backup to restore is said.
  void SettleBackup();
  // The sections an image's checksums are judged on.
  void ChooseSections(bool byFirmwareGeneration);
  // True when every checked section's device checksum equals its file
  // checksum; otherwise the console names the last checked pair.
  bool SectionsMatch();
  // Recovery mode (m_Recovery): the controller is served as type S.
  void TakeRecoveryAsTypeS();
  // A backup still held when the item ends is named on the console.
  void NameKeptBackup();
  // The connect/disconnect requests around a tool run: the main window releases
  // the controller for the tool, and takes it back (reboot state 22 when it could).
  void ReleaseController();
  void TakeControllerBack();
  void ConsoleErasing(std::int32_t code);
  // Erases `region` of the serial flash, with serial-flash instructions in
  // recovery mode and with the controller's commands otherwise.
  bool EraseRegion(std::int32_t region);

  std::string m_BINFilePath;
  std::int32_t m_ReburnOption = 0;
  std::int32_t m_ReburnBINFileTimes = 0;
  std::filesystem::path m_BackupFile;
  // This run made a backup (it may since have been restored and freed).
  bool m_BackedUp = false;
  // This run sent the parameter-flash erase: from then on the flash may hold
  // less than the backup.
  bool m_ParameterFlashTouched = false;
  // A kept backup of this controller from an earlier run, never restored.
  std::filesystem::path m_UnrestoredBackup;
  bool m_Recovery = false;
  // Between the two requests of a tool run.
  bool m_ControllerReleased = false;
};

}  // namespace testprogram::testitem
