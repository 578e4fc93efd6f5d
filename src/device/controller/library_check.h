#pragma once
// The challenge-and-answer exchange with the controller's library: set, set,
// get on the touch interface. The reports carry secrets, so the exchange runs
// inside a hid::SecretExchange and nothing here traces or keeps their bytes.

#include "device/hid/usb_hid_communication.h"
#include "platform/keys.h"

namespace lv_device {

enum class LibraryCheckOutcome { Answered, SetRefused, GetFailed, WrongAnswer };

LibraryCheckOutcome RunLibraryCheck(UsbHid::usbHidCommunication* touch,
                                    const platform::LibraryCheckValues& values);

}  // namespace lv_device
