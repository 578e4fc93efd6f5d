#include "sim/collection_profile.h"

namespace sim {

const std::vector<std::uint8_t>& touchWithVendorCollectionDescriptor() {
  static const std::vector<std::uint8_t> descriptor = {
      0x06, 0x00, 0xFF,  // Usage Page (Vendor Defined 0xFF00)
      0x09, 0x01,        // Usage (1)
      0xA1, 0x01,        // Collection (Application)                  Col01
      0x15, 0x00,        //   Logical Minimum (0)
      0x26, 0xFF, 0x00,  //   Logical Maximum (255)
      0x75, 0x08,        //   Report Size (8)
      0x85, 0x09,        //   Report ID (9)
      0x09, 0x02,        //   Usage (2)
      0x95, 0x40,        //   Report Count (64)
      0x81, 0x02,        //   Input (Data, Variable, Absolute)         64 bytes -> 65
      0x85, 0x0A,        //   Report ID (0x0A)
      0x09, 0x03,        //   Usage (3)
      0x96, 0x0D, 0x01,  //   Report Count (269)
      0xB1, 0x02,        //   Feature (Data, Variable, Absolute)       269 bytes -> 270
      0xC0,              // End Collection
      0x05, 0x0D,        // Usage Page (Digitizer)
      0x09, 0x04,        // Usage (Touch Screen)
      0xA1, 0x01,        // Collection (Application)                  Col02
      0x85, 0x01,        //   Report ID (1)
      0x09, 0x22,        //   Usage (Finger)
      0x95, 0x3D,        //   Report Count (61)
      0x81, 0x02,        //   Input (Data, Variable, Absolute)         61 bytes -> 62
      0x06, 0x00, 0xFF,  //   Usage Page (Vendor Defined 0xFF00)
      0x85, 0x06,        //   Report ID (6): transport request
      0x09, 0x06,        //   Usage (6)
      0x95, 0x07,        //   Report Count (7)
      0xB1, 0x02,        //   Feature (Data, Variable, Absolute)       7 bytes -> 8
      0x95, 0x3F,        //   Report Count (63), for every feature below
      0x85, 0x07,        //   Report ID (7): transport read chunk
      0x09, 0x07,        //   Usage (7)
      0xB1, 0x02,        //   Feature (Data, Variable, Absolute)       63 bytes -> 64
      0x85, 0x08,        //   Report ID (8): transport write chunk
      0x09, 0x08,        //   Usage (8)
      0xB1, 0x02,        //   Feature (Data, Variable, Absolute)       63 bytes -> 64
      0x85, 0x44,        //   Report ID (0x44): identification
      0x09, 0x44,        //   Usage (0x44)
      0xB1, 0x02,        //   Feature (Data, Variable, Absolute)       63 bytes -> 64
      0x85, 0xF0,        //   Report ID (0xF0): status
      0x09, 0xF0,        //   Usage (0xF0)
      0xB1, 0x02,        //   Feature (Data, Variable, Absolute)       63 bytes -> 64
      0x85, 0xF2,        //   Report ID (0xF2): firmware identifier
      0x09, 0xF2,        //   Usage (0xF2)
      0xB1, 0x02,        //   Feature (Data, Variable, Absolute)       63 bytes -> 64
      0x85, 0xF3,        //   Report ID (0xF3): wake probe, random access
      0x09, 0xF3,        //   Usage (0xF3)
      0xB1, 0x02,        //   Feature (Data, Variable, Absolute)       63 bytes -> 64
      0x85, 0xF1,        //   Report ID (0xF1): command
      0x09, 0xF1,        //   Usage (0xF1)
      0x95, 0x07,        //   Report Count (7)
      0x91, 0x02,        //   Output (Data, Variable, Absolute)        7 bytes -> 8
      0xC0,              // End Collection
  };
  return descriptor;
}

}  // namespace sim
