#pragma once
// The hidraw backend's trace of every exchange in hex (setTraceSink, or
// LUMIVANE_HID_TRACE=1 for standard error). A report exchanged while the
// calling thread holds a SecretExchange is traced without its bytes.

#include <cstdint>
#include <span>
#include <string_view>

namespace hid {

// "hid <path> <what> -> <result>:" and the bytes in hex.
void traceExchange(std::string_view what, std::string_view path,
                   std::span<const std::uint8_t> bytes, long result);
// "hid <path> <text>".
void traceNote(std::string_view path, std::string_view text);

}  // namespace hid
