#include "platform/hid/report_descriptor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace hid {
namespace {

enum Kind { kInput = 0, kOutput = 1, kFeature = 2 };

struct Globals {
  std::uint32_t reportSize = 0;   // bits per field
  std::uint32_t reportCount = 0;  // fields
  std::uint32_t reportId = 0;
};

// Bits per (kind, report id). Sizes and counts come from the device: the
// totals saturate rather than wrap, so that a hostile descriptor reads as
// oversized (and is cut to the largest length) and never as a short report.
using Totals = std::array<std::map<std::uint32_t, std::uint64_t>, 3>;

std::uint16_t lengthOf(const std::map<std::uint32_t, std::uint64_t>& reports) {
  std::uint64_t largest = 0;
  for (const auto& [id, bits] : reports) largest = std::max(largest, bits / 8 + (bits % 8 != 0 ? 1 : 0));
  if (reports.empty()) return 0;
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(largest + 1, 0xFFFF));
}

}  // namespace

Capabilities capabilitiesFromReportDescriptor(std::span<const std::uint8_t> d) {
  Totals totals;
  Globals globals;
  std::vector<Globals> stack;
  std::size_t i = 0;
  while (i < d.size()) {
    const std::uint8_t prefix = d[i];
    if (prefix == 0xFE) {  // long item: its size follows; nothing in it sizes reports
      if (i + 1 >= d.size()) break;
      i += 3 + std::size_t{d[i + 1]};
      continue;
    }
    static constexpr std::array<std::size_t, 4> sizes{0, 1, 2, 4};
    const std::size_t size = sizes[prefix & 3];
    if (i + 1 + size > d.size()) break;  // truncated item: ignore the rest
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < size; ++k) value |= std::uint32_t{d[i + 1 + k]} << (8 * k);
    const int type = (prefix >> 2) & 3;
    const int tag = prefix >> 4;
    if (type == 0) {  // main
      int kind = -1;
      if (tag == 8) kind = kInput;
      if (tag == 9) kind = kOutput;
      if (tag == 11) kind = kFeature;
      if (kind >= 0) {
        auto& bits = totals[static_cast<std::size_t>(kind)][globals.reportId];
        const std::uint64_t added = std::uint64_t{globals.reportSize} * globals.reportCount;
        bits = added > UINT64_MAX - bits ? UINT64_MAX : bits + added;
      }
    } else if (type == 1) {  // global
      switch (tag) {
        case 7: globals.reportSize = value; break;
        case 8: globals.reportId = value; break;
        case 9: globals.reportCount = value; break;
        case 10: stack.push_back(globals); break;
        case 11:
          if (!stack.empty()) {
            globals = stack.back();
            stack.pop_back();
          }
          break;
        default: break;
      }
    }
    i += 1 + size;
  }
  return {lengthOf(totals[kInput]), lengthOf(totals[kOutput]), lengthOf(totals[kFeature])};
}

}  // namespace hid
