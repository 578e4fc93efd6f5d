#pragma once
// The firmware programmer: one firmware image in memory, loaded from a BIN
// file (or built from a raw firmware as a type S image), and the operations
// that write it into a type S controller's serial flash and drive the
// controller's parameter flash.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/controller/shared_value.h"
#include "device/flash/fw_section.h"

namespace UsbHid {
class usbHidCommunication;
}

namespace flash {

// Result codes of the loaders and of the serial-flash and parameter-flash operations.
namespace code {
inline constexpr std::int32_t kDone = 0;
inline constexpr std::int32_t kFileError = 1;  // cannot be opened, read or written; damaged
inline constexpr std::int32_t kTooBig = 2;
inline constexpr std::int32_t kEmpty = 3;
inline constexpr std::int32_t kChecksumMismatch = 4;
inline constexpr std::int32_t kChecksumFileNotCreated = 5;
inline constexpr std::int32_t kRefused = 6;  // command refused, or image for another family
inline constexpr std::int32_t kExceedsFirmwareBlock = 9;
inline constexpr std::int32_t kUnsupportedType = -1;
}  // namespace code

// `SetupConfigOpCode`: what the parameter flash is asked to do.
namespace pflash {
inline constexpr std::int32_t kLoad = 0;
inline constexpr std::int32_t kWrite = 1;
inline constexpr std::int32_t kErase = 2;
}  // namespace pflash

// Regions of the serial flash that erase, program and checksum operate on.
namespace region {
inline constexpr std::int32_t kLoadedImage = 2;  // the firmware block, as far as the image
inline constexpr std::int32_t kFirstSector = 12;  // the firmware block's first 4 KB
}  // namespace region

class Flash {
 public:
  static constexpr std::uint32_t kMaxImageBytes = 0x40000;
  static constexpr std::uint32_t kBufferBytes = kMaxImageBytes + 1;

  Flash();
  Flash(const Flash&) = delete;
  Flash& operator=(const Flash&) = delete;

  // ---- image files ----
  std::int32_t OpenFlashFile(const std::filesystem::path& path);
  std::int32_t OpenFlashFile_BK2047(const std::filesystem::path& path);
  // Loads an image held in memory as if read from `imageName` (which names its
  // checksum file).
  std::int32_t loadImage(std::span<const std::uint8_t> file, const std::filesystem::path& imageName);

  void ControllerType(std::string_view letter) { m_ControllerType.set(std::string(letter)); }
  std::string ControllerType() const { return m_ControllerType.get(); }

  // ---- serial flash of type S controllers (the touch interface) ----
  // 0 done, 6 refused. A failed unlock leaves flash access off again; a lock
  // takes every step even after one failed.
  std::int32_t UnlockFlash(UsbHid::usbHidCommunication& hid);
  std::int32_t LockFlash(UsbHid::usbHidCommunication& hid);
  // Inclusive ranges; the buffer receives the range only when all of it was read.
  bool EP0_SF_PageRead(UsbHid::usbHidCommunication& hid, std::uint32_t first, std::uint32_t last,
                       std::span<std::uint8_t> buffer);
  bool EP0_SF_PageWrite(UsbHid::usbHidCommunication& hid, std::uint32_t first, std::uint32_t last,
                        std::span<const std::uint8_t> data);
  // Erase, program and read-back of a region. A failure after write
  // protection was turned off turns it on again.
  bool SF_Erase_Chip(UsbHid::usbHidCommunication& hid, std::int32_t region, bool protectAfterwards);
  bool SF_Erase_Chip_Fast(UsbHid::usbHidCommunication& hid, std::int32_t region, bool protectAfterwards);
  bool SF_Program_Chip(UsbHid::usbHidCommunication& hid, std::int32_t region, bool protectAfterwards);
  bool SF_Checksum_Chip(UsbHid::usbHidCommunication& hid, std::int32_t region, std::uint16_t& checksum);
  bool SF_RecoveryFirmware_Checksum(UsbHid::usbHidCommunication& hid, std::int32_t region,
                                    std::uint32_t& computed, std::uint32_t& stored);
  bool EP0_HW_Reset(UsbHid::usbHidCommunication& hid);
  bool EP0_Get_Reg(UsbHid::usbHidCommunication& hid, std::uint32_t first, std::uint32_t last,
                   std::span<std::uint8_t> buffer);
  bool EP0_Set_Reg(UsbHid::usbHidCommunication& hid, std::uint32_t first, std::uint32_t last,
                   std::span<const std::uint8_t> buffer);

  // ---- parameter flash ----
  // `operation` a SetupConfigOpCode; 0 done, 6 refused, -1 type not served.
  std::int32_t PFlashOperation(std::int32_t operation, UsbHid::usbHidCommunication* vendor,
                               UsbHid::usbHidCommunication* touch, std::string_view typeLetter);

  // The loaded image: the first `firmwareSize` bytes of `flashBuffer`.
  std::span<const std::uint8_t> image() const {
    return std::span<const std::uint8_t>(flashBuffer).first(firmwareSize);
  }

  // ---- fields ----
  std::vector<std::uint8_t> flashBuffer;
  std::uint32_t m_FileSize = 0;
  std::uint32_t firmwareSize = 0;
  std::vector<FwSection> m_Sections;
  std::uint32_t m_ComputedFileChecksum = 0;
  std::uint32_t m_ExpectedFileChecksum = 0;

 private:
  lv_device::Guarded<std::string> m_ControllerType;
};

}  // namespace flash
