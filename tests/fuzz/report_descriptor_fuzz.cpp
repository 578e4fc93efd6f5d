// The HID report descriptor a device hands over, read for its top-level
// collections and their report lengths. A truncated last item is ignored, as the
// bytes after it are, so a descriptor that ends on a whole item reads the same
// with a cut item after it.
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

bool sameCollections(const hid::ReportDescriptor& a, const hid::ReportDescriptor& b) {
  if (a.declaresReportIds != b.declaresReportIds || a.collections.size() != b.collections.size())
    return false;
  for (std::size_t i = 0; i < a.collections.size(); ++i) {
    const auto& x = a.collections[i];
    const auto& y = b.collections[i];
    if (x.usagePage != y.usagePage || x.usage != y.usage || x.input != y.input ||
        x.output != y.output || x.feature != y.feature)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> descriptor(data, size);
  const hid::ReportDescriptor parsed = hid::parseReportDescriptor(descriptor);
  for (const auto& collection : parsed.collections) {
    for (const auto kind : {hid::ReportKind::Input, hid::ReportKind::Output, hid::ReportKind::Feature})
      for (const auto& [id, length] : collection.reports(kind))
        fuzz::check(length >= 1, "a report shorter than its id byte");
  }
  if (!endsOnWholeItem(descriptor)) return 0;
  // An Input item that announces four data bytes and carries one.
  std::vector<std::uint8_t> cut(descriptor.begin(), descriptor.end());
  cut.insert(cut.end(), {0x83, 0x01});
  fuzz::check(sameCollections(hid::parseReportDescriptor(cut), parsed),
              "a truncated last item changed the collections or their report lengths");
  return 0;
}
