#pragma once
// The files a setup item keeps for the panel while it changes the controller
// (a restore file, a calibration copy): each named after the controller's serial
// number and the local time, in the station's private temp folder, so that one
// panel's copy never takes the place of another's. The item deletes one only
// once what it was kept for has been read back and compared.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace testprogram::testitem {

// "<stem>-<serial>-<yyyymmdd>-<hhmmss><extension>" in the private temp folder, with
// "-2", "-3", ... before the extension when a file of that name is there already.
// Throws std::runtime_error when the private folder cannot be made safe.
std::filesystem::path KeptFilePath(std::string_view stem, std::uint32_t serialNo,
                                   std::string_view extension);

}  // namespace testprogram::testitem
