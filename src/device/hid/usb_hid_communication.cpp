#include "device/hid/usb_hid_communication.h"

namespace UsbHid {

usbHidCommunication::usbHidCommunication(std::int32_t iInterface_, std::int32_t interfaceCount_,
                                         std::int32_t outputLength, std::int32_t inputLength,
                                         std::int32_t pauseMs)
    : iInterface(iInterface_),
      interfaceCount(interfaceCount_),
      outBufLen(outputLength),
      inBufLen(inputLength),
      outputBuffer(static_cast<std::size_t>(outputLength > 0 ? outputLength : 0)),
      inputBuffer(static_cast<std::size_t>(inputLength > 0 ? inputLength : 0)),
      threadPeriod(static_cast<std::uint32_t>(pauseMs > 0 ? pauseMs : 0)) {}

usbHidCommunication::~usbHidCommunication() = default;

}  // namespace UsbHid
