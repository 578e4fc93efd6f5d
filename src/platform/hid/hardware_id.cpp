/*
 * Finds the USB identity behind a hidraw node by reading small sysfs attribute files, and turns
 * such an identity into hardware id text. The walk climbs from the node's folder towards the root,
 * gathering the interface number and the uevent ids on the way, and ends at the first folder that
 * has both a vendor and a product id. Unreadable or malformed attributes become nullopt and are
 * passed over, so a sparse tree yields a thinner identity instead of an error.
 */
#include "platform/hid/hardware_id.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/number_text.h"

namespace hid {
namespace {

// Ten characters are enough for the largest 32-bit decimal, 4294967295; longer text is refused
// before it is parsed.
std::optional<std::uint32_t> parseNumber(std::string_view text, int base) {
  text = platform::trimBlanks(text);
  if (text.size() > 10) return std::nullopt;
  return platform::parseNumber<std::uint32_t>(text, base);
}

// nullopt means the file could not be opened; an empty file gives empty text.
std::optional<std::string> readSmallFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  if (text.size() > 4096) text.resize(4096);
  return text;
}

std::optional<std::uint32_t> hexFile(const std::filesystem::path& p) {
  const auto t = readSmallFile(p);
  return t ? parseHexAttribute(*t) : std::nullopt;
}

std::optional<std::uint32_t> decimalFile(const std::filesystem::path& p) {
  const auto t = readSmallFile(p);
  return t ? parseDecimalAttribute(*t) : std::nullopt;
}

}  // namespace

// The longest text, with revision and interface, takes 36 characters, so n stays below the 80
// bytes and room() cannot wrap round.
std::string hardwareIdText(const UsbIdentity& id, std::optional<int> collection) {
  char text[80];
  int n = std::snprintf(text, sizeof text, "HID\\VID_%04X&PID_%04X", id.vendorId, id.productId);
  const auto room = [&] { return sizeof text - static_cast<std::size_t>(n); };
  if (id.revision) n += std::snprintf(text + n, room(), "&REV_%04X", *id.revision);
  if (id.composite && id.interfaceNumber) {
    n += std::snprintf(text + n, room(), "&MI_%02X",
                       static_cast<unsigned>(*id.interfaceNumber & 0xFF));
  }
  return collection ? collectionHardwareId(text, *collection) : std::string(text);
}

// The clamp keeps the number to two digits, so "&Col99" and its terminator fit in the 8 bytes; a
// collection of 120 is written as 99.
std::string collectionHardwareId(std::string_view interfaceId, int collection) {
  char part[8];
  std::snprintf(part, sizeof part, "&Col%02d", std::clamp(collection, 0, 99));
  return std::string(interfaceId) + part;
}

std::optional<std::uint32_t> parseHexAttribute(std::string_view text) {
  text = platform::trimBlanks(text);
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  return parseNumber(text, 16);
}

std::optional<std::uint32_t> parseDecimalAttribute(std::string_view text) {
  return parseNumber(text, 10);
}

// The first HID_ID line decides: if it is malformed the answer is nullopt, and later lines are not
// tried. For "0003:000029BD:00004101" the bus is skipped, and the ids are 0x29BD and 0x4101.
std::optional<UsbIdentity> identityFromHidUevent(std::string_view uevent) {
  constexpr std::string_view key = "HID_ID=";
  for (std::size_t start = 0; start < uevent.size();) {
    std::size_t end = uevent.find('\n', start);
    if (end == std::string_view::npos) end = uevent.size();
    const auto line = platform::trimBlanks(uevent.substr(start, end - start));
    start = end + 1;
    if (!line.starts_with(key)) continue;
    // bus:vendor:product, each hexadecimal.
    const auto fields = line.substr(key.size());
    const auto c1 = fields.find(':');
    const auto c2 = c1 == std::string_view::npos ? c1 : fields.find(':', c1 + 1);
    if (c2 == std::string_view::npos) return std::nullopt;
    const auto vid = parseHexAttribute(fields.substr(c1 + 1, c2 - c1 - 1));
    const auto pid = parseHexAttribute(fields.substr(c2 + 1));
    if (!vid || !pid || *vid > 0xFFFF || *pid > 0xFFFF) return std::nullopt;
    UsbIdentity id;
    id.vendorId = static_cast<std::uint16_t>(*vid);
    id.productId = static_cast<std::uint16_t>(*pid);
    return id;
  }
  return std::nullopt;
}

std::optional<UsbIdentity> usbIdentityFromSysfs(const std::filesystem::path& hidrawSysfsDir) {
  std::error_code ec;
  // Links are resolved first, because parent_path only cuts text: the parents of an unresolved
  // link would not be the device's parents.
  std::filesystem::path dir = std::filesystem::weakly_canonical(hidrawSysfsDir, ec);
  if (ec) dir = hidrawSysfsDir;
  std::optional<int> interfaceNumber;
  std::optional<UsbIdentity> fromUevent;
  for (int depth = 0; depth < 32 && !dir.empty(); ++depth) {
    // The interface's folder lies below the device's, so its number is met earlier and must be
    // remembered until the ids turn up.
    if (!interfaceNumber) {
      if (const auto n = hexFile(dir / "bInterfaceNumber")) interfaceNumber = static_cast<int>(*n);
    }
    if (!fromUevent) {
      if (const auto u = readSmallFile(dir / "uevent")) fromUevent = identityFromHidUevent(*u);
    }
    const auto vid = hexFile(dir / "idVendor");
    const auto pid = hexFile(dir / "idProduct");
    // The nearest folder with both ids wins, which keeps the walk from going on to the hub above
    // the device.
    if (vid && pid && *vid <= 0xFFFF && *pid <= 0xFFFF) {
      UsbIdentity id;
      id.vendorId = static_cast<std::uint16_t>(*vid);
      id.productId = static_cast<std::uint16_t>(*pid);
      if (const auto rev = hexFile(dir / "bcdDevice"); rev && *rev <= 0xFFFF) {
        id.revision = static_cast<std::uint16_t>(*rev);
      }
      const auto count = decimalFile(dir / "bNumInterfaces");
      id.composite = count && *count > 1;
      id.interfaceNumber = interfaceNumber;
      id.physicalPath = dir.string();
      id.portPath = id.physicalPath;
      if (const auto bus = decimalFile(dir / "busnum")) id.busNumber = static_cast<int>(*bus);
      if (const auto dev = decimalFile(dir / "devnum")) id.deviceAddress = static_cast<int>(*dev);
      return id;
    }
    if (dir == dir.root_path() || !dir.has_parent_path()) break;
    dir = dir.parent_path();
  }
  // Without a USB parent, portPath, the revision and the bus numbers keep their defaults.
  if (fromUevent) fromUevent->physicalPath = hidrawSysfsDir.string();
  return fromUevent;
}

}  // namespace hid
