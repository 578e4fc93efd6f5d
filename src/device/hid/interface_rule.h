#pragma once
// Which of the controller's HID interfaces an interface object takes, judged
// from the interface's lower-cased hardware id.

#include <cstdint>
#include <string>
#include <string_view>

namespace UsbHid {

// Rule 0: the touch interface; rule 1: the vendor interface.
bool interfaceRuleAccepts(int rule, std::string_view lowerHardwareId);

// "vid_29bd&pid_4101"; with product id 0 the text ends at "pid_" (any product).
std::string hardwareIdMatchText(std::uint16_t vendorId, std::uint16_t productId);

std::string toLower(std::string_view text);

}  // namespace UsbHid
