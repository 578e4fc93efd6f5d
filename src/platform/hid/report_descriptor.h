#pragma once
// A HID report descriptor read the way Windows reads it: each top-level
// collection is a device of its own, with its usage and, for each kind of
// report, the length of each of its report ids in bytes, the id byte included
// (it counts even where the descriptor declares no id). A collection's
// capabilities are the largest of each kind.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/hid/host.h"

namespace hid {

enum class ReportKind { Input, Output, Feature };

struct TopLevelCollection {
  std::uint16_t usagePage = 0;
  std::uint16_t usage = 0;
  // Report id -> length in bytes, id byte included; id 0 where none is declared.
  std::map<std::uint8_t, std::uint16_t> input;
  std::map<std::uint8_t, std::uint16_t> output;
  std::map<std::uint8_t, std::uint16_t> feature;

  const std::map<std::uint8_t, std::uint16_t>& reports(ReportKind kind) const;
  // The length of report `id` of that kind; nullopt when the collection has none.
  std::optional<std::uint16_t> length(ReportKind kind, std::uint8_t id) const;
  Capabilities capabilities() const;
  // The collection whose reports raw touch input delivers (digitizer page, touch screen).
  bool isTouchScreen() const;
};

struct ReportDescriptor {
  bool declaresReportIds = false;
  std::vector<TopLevelCollection> collections;
};

// Never fails: a damaged or cut-off descriptor gives what came before the
// damage; device-supplied sizes saturate at the largest length rather than wrap.
ReportDescriptor parseReportDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace hid
