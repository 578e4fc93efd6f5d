#pragma once
// The files a setup item keeps for the panel while it changes the controller
// (a parameter-flash backup, a restore file, a calibration copy): each named after the controller's serial
// number and the local time, in the kept folder of the station folder, so that
// one panel's copy never takes the place of another's and a reboot of the
// machine or a log-out loses none. The item deletes one only once what it was
// kept for has been read back and compared.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace testprogram::testitem {

// "<stem>-<serial>-<yyyymmdd>-<hhmmss><extension>" in the kept folder, with
// "-2", "-3", ... before the extension when a file of that name is there already.
// Throws std::runtime_error when the kept folder cannot be made safe.
std::filesystem::path KeptFilePath(std::string_view stem, std::uint32_t serialNo,
                                   std::string_view extension);

}  // namespace testprogram::testitem
