#include "platform/hid/report_descriptor.h"

#include <algorithm>
#include <array>

namespace hid {
namespace {

struct Globals {
  std::uint32_t usagePage = 0;
  std::uint32_t reportSize = 0;   // bits per field
  std::uint32_t reportCount = 0;  // fields
  std::uint32_t reportId = 0;
};

// Bits per report id of one collection, for each kind. Sizes and counts come
// from the device: the totals saturate rather than wrap, so that a hostile
// descriptor reads as oversized and never as a short report.
using Bits = std::array<std::map<std::uint32_t, std::uint64_t>, 3>;

std::map<std::uint8_t, std::uint16_t> lengths(const std::map<std::uint32_t, std::uint64_t>& bits) {
  std::map<std::uint8_t, std::uint16_t> out;
  for (const auto& [id, total] : bits) {
    if (id > 0xFF) continue;  // no report can carry such an id
    const std::uint64_t bytes = total / 8 + (total % 8 != 0 ? 1 : 0);
    out[static_cast<std::uint8_t>(id)] =
        static_cast<std::uint16_t>(std::min<std::uint64_t>(bytes, 0xFFFE) + 1);
  }
  return out;
}

std::uint16_t largest(const std::map<std::uint8_t, std::uint16_t>& reports) {
  std::uint16_t n = 0;
  for (const auto& [id, length] : reports) n = std::max(n, length);
  return n;
}

constexpr std::uint16_t kDigitizerPage = 0x0D;
constexpr std::uint16_t kTouchScreenUsage = 0x04;

}  // namespace

const std::map<std::uint8_t, std::uint16_t>& TopLevelCollection::reports(ReportKind kind) const {
  switch (kind) {
    case ReportKind::Input: return input;
    case ReportKind::Output: return output;
    case ReportKind::Feature: break;
  }
  return feature;
}

std::optional<std::uint16_t> TopLevelCollection::length(ReportKind kind, std::uint8_t id) const {
  const auto& r = reports(kind);
  const auto it = r.find(id);
  if (it == r.end()) return std::nullopt;
  return it->second;
}

Capabilities TopLevelCollection::capabilities() const {
  return {largest(input), largest(output), largest(feature)};
}

bool TopLevelCollection::isTouchScreen() const {
  return usagePage == kDigitizerPage && usage == kTouchScreenUsage;
}

ReportDescriptor parseReportDescriptor(std::span<const std::uint8_t> d) {
  ReportDescriptor out;
  std::vector<Bits> bits;
  Globals globals;
  std::vector<Globals> stack;
  // The first usage of the local items since the last main item; extended
  // when it carries its own page.
  std::uint32_t firstUsage = 0;
  bool hasUsage = false;
  bool usageExtended = false;
  int depth = 0;
  const auto current = [&]() -> Bits& {
    // Reports outside every collection join the one before them; before the
    // first, a collection of no usage of their own.
    if (bits.empty()) {
      out.collections.emplace_back();
      bits.emplace_back();
    }
    return bits.back();
  };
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
      if (tag == 8) kind = 0;
      if (tag == 9) kind = 1;
      if (tag == 11) kind = 2;
      if (kind >= 0) {
        auto& total = current()[static_cast<std::size_t>(kind)][globals.reportId];
        const std::uint64_t added = std::uint64_t{globals.reportSize} * globals.reportCount;
        total = added > UINT64_MAX - total ? UINT64_MAX : total + added;
      } else if (tag == 10) {  // collection
        if (depth == 0) {
          TopLevelCollection c;
          c.usagePage =
              static_cast<std::uint16_t>(usageExtended ? firstUsage >> 16 : globals.usagePage);
          c.usage = static_cast<std::uint16_t>(firstUsage & 0xFFFF);
          out.collections.push_back(c);
          bits.emplace_back();
        }
        ++depth;
      } else if (tag == 12) {  // end collection
        depth = std::max(depth - 1, 0);
      }
      firstUsage = 0;
      hasUsage = false;
      usageExtended = false;
    } else if (type == 1) {  // global
      switch (tag) {
        case 0: globals.usagePage = value; break;
        case 7: globals.reportSize = value; break;
        case 8:
          globals.reportId = value;
          out.declaresReportIds = true;
          break;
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
    } else if (type == 2 && tag == 0 && !hasUsage) {  // the first usage
      firstUsage = value;
      hasUsage = true;
      usageExtended = size == 4;
    }
    i += 1 + size;
  }
  for (std::size_t k = 0; k < bits.size(); ++k) {
    out.collections[k].input = lengths(bits[k][0]);
    out.collections[k].output = lengths(bits[k][1]);
    out.collections[k].feature = lengths(bits[k][2]);
  }
  return out;
}

}  // namespace hid
