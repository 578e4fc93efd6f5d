#pragma once
// The steps the programmer builds its flash operations from: the controller's
// register window over the checksummed transport, and single serial-flash
// instructions driven through the SPI registers. Every step answers false at
// its first failure; an instruction that fails after starting its transfer
// stops the transfer again before it answers.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "device/hid/usb_hid_communication.h"

namespace flash::link {

using Hid = UsbHid::usbHidCommunication;

// n = last - first + 1 bytes (at most the window size) at `first`.
bool getRegisters(Hid& hid, std::uint32_t first, std::uint32_t last, std::span<std::uint8_t> out);
bool setRegisters(Hid& hid, std::uint32_t first, std::uint32_t last, std::span<const std::uint8_t> data);

bool readWord(Hid& hid, std::uint32_t reg, std::uint32_t& value);
bool writeWord(Hid& hid, std::uint32_t reg, std::uint32_t value);
// Read-modify-write; a failed read ends the change before any write.
bool changeBits(Hid& hid, std::uint32_t reg, std::uint32_t bits, bool set);

// One instruction with its further bytes (write status: the value; sector
// erase: the address bytes).
bool instruction(Hid& hid, std::uint8_t code, std::span<const std::uint8_t> further = {});
// The status register; nothing when it could not be read.
std::optional<std::uint8_t> readStatus(Hid& hid);
// Busy (true), idle (false), or nothing when the status could not be read.
std::optional<bool> busy(Hid& hid);

// Polls the flash until it is idle: pauses `pauseMs` after each busy answer and
// gives up when `busyBudget` busy answers have been used (a failed status read
// gives up at once). The budget is shared across one operation.
bool waitIdle(Hid& hid, std::int64_t pauseMs, int& busyBudget);

// Block protection on or off: write enable, status read-modify-write, idle wait.
bool setProtection(Hid& hid, bool on);

// The controller's own erase of a 4 KB sector or 64 KB block at `address`.
bool eraseCommand(Hid& hid, std::uint8_t operation, std::uint32_t address);

// The sector erase address bytes: bits 16-19, then 8-15, then 0-7.
std::array<std::uint8_t, 3> sectorAddress(std::uint32_t address);

}  // namespace flash::link
