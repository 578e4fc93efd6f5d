#pragma once
// Report descriptors laid out by hand, one item a line. The lengths in the
// comments are worked out on paper: data bits rounded up to bytes, plus the
// report id byte, which Windows counts even where the descriptor has no id.

#include <cstdint>
#include <vector>

namespace fakehid {

// A touch interface with a mouse and a vendor collection beside the digitizer.
//   Col01 mouse (01/02):         input id 2: 3 + 5 + 32 bits = 5 bytes -> 6
//   Col02 touch screen (0D/04):  input id 1: 61 bytes -> 62; feature 0x44: 63 -> 64,
//                                feature 6: 7 -> 8
//   Col03 vendor (FF00/01):      feature 0xF2: 63 -> 64, feature 9: 269 -> 270,
//                                output 4: 7 -> 8, output 0x0B: 1 -> 2
// Taken as one interface, the largest would be input 62, output 8, feature 270.
inline const std::vector<std::uint8_t> kMouseTouchVendor = {
    0x05, 0x01,        // Usage Page (Generic Desktop)
    0x09, 0x02,        // Usage (Mouse)
    0xA1, 0x01,        // Collection (Application)                  Col01
    0x85, 0x02,        //   Report ID (2)
    0x09, 0x01,        //   Usage (Pointer)
    0xA1, 0x00,        //   Collection (Physical)
    0x05, 0x09,        //     Usage Page (Button)
    0x19, 0x01,        //     Usage Minimum (1)
    0x29, 0x03,        //     Usage Maximum (3)
    0x15, 0x00,        //     Logical Minimum (0)
    0x25, 0x01,        //     Logical Maximum (1)
    0x75, 0x01,        //     Report Size (1)
    0x95, 0x03,        //     Report Count (3)
    0x81, 0x02,        //     Input (Data, Variable, Absolute)         3 bits
    0x95, 0x05,        //     Report Count (5)
    0x81, 0x03,        //     Input (Constant)                          5 bits
    0x05, 0x01,        //     Usage Page (Generic Desktop)
    0x09, 0x30,        //     Usage (X)
    0x09, 0x31,        //     Usage (Y)
    0x16, 0x00, 0x00,  //     Logical Minimum (0), two bytes
    0x26, 0xFF, 0x7F,  //     Logical Maximum (32767)
    0x75, 0x10,        //     Report Size (16)
    0x95, 0x02,        //     Report Count (2)
    0x81, 0x02,        //     Input (Data, Variable, Absolute)         32 bits
    0xC0,              //   End Collection
    0xC0,              // End Collection
    0x05, 0x0D,        // Usage Page (Digitizer)
    0x09, 0x04,        // Usage (Touch Screen)
    0xA1, 0x01,        // Collection (Application)                  Col02
    0x85, 0x01,        //   Report ID (1)
    0x09, 0x22,        //   Usage (Finger)
    0xA1, 0x02,        //   Collection (Logical)
    0x09, 0x51,        //     Usage (Contact Identifier)
    0x15, 0x00,        //     Logical Minimum (0)
    0x26, 0xFF, 0x00,  //     Logical Maximum (255)
    0x75, 0x08,        //     Report Size (8)
    0x95, 0x3D,        //     Report Count (61)
    0x81, 0x02,        //     Input (Data, Variable, Absolute)         61 bytes
    0xC0,              //   End Collection
    0x85, 0x44,        //   Report ID (0x44)
    0x09, 0x55,        //   Usage (Contact Count Maximum)
    0x95, 0x3F,        //   Report Count (63)
    0xB1, 0x02,        //   Feature (Data, Variable, Absolute)         63 bytes
    0x85, 0x06,        //   Report ID (6)
    0x09, 0x56,        //   Usage (Scan Time)
    0x95, 0x07,        //   Report Count (7)
    0xB1, 0x02,        //   Feature (Data, Variable, Absolute)         7 bytes
    0xC0,              // End Collection
    0x06, 0x00, 0xFF,  // Usage Page (Vendor Defined 0xFF00)
    0x09, 0x01,        // Usage (1)
    0xA1, 0x01,        // Collection (Application)                  Col03
    0x85, 0xF2,        //   Report ID (0xF2)
    0x09, 0x02,        //   Usage (2)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x3F,        //   Report Count (63)
    0xB1, 0x02,        //   Feature (Data, Variable, Absolute)         63 bytes
    0x85, 0x09,        //   Report ID (9)
    0x09, 0x03,        //   Usage (3)
    0x96, 0x0D, 0x01,  //   Report Count (269), two bytes
    0xB1, 0x02,        //   Feature (Data, Variable, Absolute)         269 bytes
    0x85, 0x04,        //   Report ID (4)
    0x09, 0x04,        //   Usage (4)
    0x95, 0x07,        //   Report Count (7)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)          7 bytes
    0x85, 0x0B,        //   Report ID (0x0B)
    0x09, 0x05,        //   Usage (5)
    0x95, 0x01,        //   Report Count (1)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)          1 byte
    0xC0,              // End Collection
};

// A vendor interface that declares no report id: one collection.
//   input 8 bytes -> 9, output 1 -> 2, feature 4 -> 5
inline const std::vector<std::uint8_t> kVendorWithoutIds = {
    0x06, 0x00, 0xFF,  // Usage Page (Vendor Defined 0xFF00)
    0x09, 0x01,        // Usage (1)
    0xA1, 0x01,        // Collection (Application)
    0x09, 0x02,        //   Usage (2)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x08,        //   Report Count (8)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)           8 bytes
    0x09, 0x03,        //   Usage (3)
    0x95, 0x01,        //   Report Count (1)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)          1 byte
    0x09, 0x04,        //   Usage (4)
    0x95, 0x04,        //   Report Count (4)
    0xB1, 0x02,        //   Feature (Data, Variable, Absolute)         4 bytes
    0xC0,              // End Collection
};

// A touch interface of one collection: the digitizer, with its feature and
// command reports.
//   input id 1: 61 bytes -> 62; feature 6: 7 -> 8, feature 7: 63 -> 64;
//   output 4: 7 -> 8
inline const std::vector<std::uint8_t> kTouchOnly = {
    0x05, 0x0D,        // Usage Page (Digitizer)
    0x09, 0x04,        // Usage (Touch Screen)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x01,        //   Report ID (1)
    0x09, 0x51,        //   Usage (Contact Identifier)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x3D,        //   Report Count (61)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)           61 bytes
    0x85, 0x06,        //   Report ID (6)
    0x09, 0x56,        //   Usage (Scan Time)
    0x95, 0x07,        //   Report Count (7)
    0xB1, 0x02,        //   Feature (Data, Variable, Absolute)         7 bytes
    0x85, 0x07,        //   Report ID (7)
    0x09, 0x57,        //   Usage (Surface Switch)
    0x95, 0x3F,        //   Report Count (63)
    0xB1, 0x02,        //   Feature (Data, Variable, Absolute)         63 bytes
    0x85, 0x04,        //   Report ID (4)
    0x09, 0x58,        //   Usage (Button Switch)
    0x95, 0x07,        //   Report Count (7)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)          7 bytes
    0xC0,              // End Collection
};

}  // namespace fakehid
