// The HID report descriptor a device hands over, read for its report lengths. A
// truncated last item is ignored, as the bytes after it are, so a descriptor that
// ends on a whole item reads the same with a cut item after it.
#include <vector>

#include "fuzz_support.h"
#include "platform/hid/report_descriptor.h"

namespace {

// Whether the items of `d` end exactly at its end (short items and long items).
bool endsOnWholeItem(std::span<const std::uint8_t> d) {
  static constexpr std::size_t kDataBytes[] = {0, 1, 2, 4};
  std::size_t i = 0;
  while (i < d.size()) {
    if (d[i] == 0xFE) {
      if (i + 1 >= d.size()) return false;
      i += 3 + std::size_t{d[i + 1]};
    } else {
      i += 1 + kDataBytes[d[i] & 3];
    }
  }
  return i == d.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> descriptor(data, size);
  const hid::Capabilities caps = hid::capabilitiesFromReportDescriptor(descriptor);
  if (!endsOnWholeItem(descriptor)) return 0;
  // An Input item that announces four data bytes and carries one.
  std::vector<std::uint8_t> cut(descriptor.begin(), descriptor.end());
  cut.insert(cut.end(), {0x83, 0x01});
  fuzz::check(hid::capabilitiesFromReportDescriptor(cut) == caps,
              "a truncated last item changed the report lengths");
  return 0;
}
