#pragma once
// The few serial-flash steps identification needs on a type S controller:
// open flash access, read a range, close it again. They drive the
// controller's register window with the checksummed transport.

#include <cstdint>
#include <span>

#include "device/hid/usb_hid_communication.h"

namespace lv_device::sflash {

inline constexpr std::uint32_t kRegFlashAccess = 0x9006800C;
inline constexpr std::uint32_t kFlashAccessBits = (1U << 5) | (1U << 6) | (1U << 8);
inline constexpr std::uint32_t kRegSpiControl = 0x90040000;
inline constexpr std::uint32_t kRegSpiTransmit = 0x90040008;
inline constexpr std::uint32_t kRegSpiReceive = 0x90040010;
inline constexpr std::uint32_t kRegSpiStatus = 0x90040014;
inline constexpr std::uint32_t kSpiRun = 1U << 31;
inline constexpr std::uint32_t kSpiRoom = 1U << 1;
inline constexpr std::uint32_t kSpiBusy = 1U << 4;
inline constexpr std::uint8_t kInstrWriteEnable = 0x06;
inline constexpr std::uint8_t kInstrWriteDisable = 0x04;

bool EP0_Get_Reg(UsbHid::usbHidCommunication& hid, std::uint32_t first, std::uint32_t last,
                 std::span<std::uint8_t> out);
bool EP0_Set_Reg(UsbHid::usbHidCommunication& hid, std::uint32_t first, std::uint32_t last,
                 std::span<const std::uint8_t> data);
// 0 done, 6 refused.
int UnlockFlash(UsbHid::usbHidCommunication& hid);
int LockFlash(UsbHid::usbHidCommunication& hid);
// Inclusive range; the buffer receives it only when every chunk was read.
bool EP0_SF_PageRead(UsbHid::usbHidCommunication& hid, std::uint32_t first, std::uint32_t last,
                     std::span<std::uint8_t> out);

}  // namespace lv_device::sflash
