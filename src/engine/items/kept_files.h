#pragma once
// The files a setup item keeps for the panel while it changes the controller
// (a parameter-flash backup, a restore file, a calibration copy): each named after the controller's serial
// number and the local time, in the kept folder of the station folder, so that
// one panel's copy never takes the place of another's and a reboot of the
// machine or a log-out loses none. The item deletes one only once what it was
// kept for has been read back and compared.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace lv_device {
class LumivaneDevice;
}

namespace testprogram::testitem {

// What the firmware item keeps a parameter-flash backup as, and the
// parameter-file item the panel's calibration.
inline constexpr std::string_view kBackupStem = "param-fw";
inline constexpr std::string_view kBackupExtension = ".xmls";
inline constexpr std::string_view kCalibrationStem = "calibration";
inline constexpr std::string_view kCalibrationExtension = ".xmls";

// The serial number a controller's kept files are named after, and found by:
// the one value both take, so that a backup is always found by the name it got.
std::uint32_t KeptFileSerial(const lv_device::LumivaneDevice& device);

// "<stem>-<serial>-<yyyymmdd>-<hhmmss><extension>" in the kept folder, with
// "-2", "-3", ... before the extension when a file of that name is there already.
// Throws std::runtime_error when the kept folder cannot be made safe.
std::filesystem::path KeptFilePath(std::string_view stem, std::uint32_t serialNo,
                                   std::string_view extension);

// The files of `stem` and `extension` the kept folder holds, by name: those of
// the controller `serialNo`, or every controller's when none is given. Links and
// other files are none; a kept folder that cannot be used holds none.
std::vector<std::filesystem::path> KeptFiles(std::string_view stem, std::string_view extension,
                                             std::optional<std::uint32_t> serialNo = std::nullopt);
// The parameter-flash backups among them.
std::vector<std::filesystem::path> KeptBackups(std::optional<std::uint32_t> serialNo = std::nullopt);

}  // namespace testprogram::testitem
