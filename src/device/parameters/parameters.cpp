/*
 * Keeps an ordered list of parameter entries and finds them through a separate map from name to
 * list position. Entries are appended or loaded first, then indexed; get and set resolve the name
 * through that index, and set checks the limits before it stores. Methods ending in Locked expect
 * the caller to hold the mutex already.
 */
#include "device/parameters/parameters.h"

#include <algorithm>
#include <string>

#include "device/parameters/default_table.h"
#include "device/parameters/value_text.h"

namespace parameters {
namespace {

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string limitsText(std::int32_t low, std::int32_t high) {
  return std::to_string(low) + ".." + std::to_string(high);
}

// A chip entry carries two register bytes; each must lie within the limits.
void checkLimits(const ConfigEntry& entry, std::int32_t value) {
  const std::int32_t low = entry.lowLimit;
  const std::int32_t high = entry.highLimit;
  // Always throws, so a check after a failed one is not reached and the first bad part is the one
  // reported.
  const auto fail = [&](std::string_view part, std::int32_t checked) {
    throw ParameterError(ParameterError::kBadValue,
                         "value " + std::to_string(value) + " of parameter " + quoted(entry.name) +
                             " is outside the limits " + limitsText(low, high) + " (" +
                             std::string(part) + " " + std::to_string(checked) + ")");
  };
  if (entry.chip < 1) {
    if (value < low || value > high) fail("value", value);
    return;
  }
  // The upper part is not masked, so bits above 16 and the sign stay in it. With limits 0..255,
  // 0x1234 splits into 18 and 52 and passes, while 0x12345 gives an upper part of 291 and is
  // refused.
  const std::int32_t upper = value >> 8;
  if (upper < low || upper > high) fail("upper part", upper);
  const std::int32_t lower = value & 0xFF;
  if (lower < low || lower > high) fail("lower byte", lower);
}

bool sameNamesInOrder(const std::vector<ConfigEntry>& a, const std::vector<ConfigEntry>& b) {
  // The four-iterator form also compares lengths, so a list that is merely a prefix of the other
  // does not match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const ConfigEntry& x, const ConfigEntry& y) { return x.name == y.name; });
}

}  // namespace

// Written by hand because a mutex cannot be copied. Only the source is locked, since no other
// thread can reach an object still under construction.
Parameters::Parameters(const Parameters& other) {
  std::lock_guard lock(other.mutex_);
  configuration = other.configuration;
  configuration_map = other.configuration_map;
  myUsbVid.store(other.myUsbVid.load());
  myUsbPid.store(other.myUsbPid.load());
}

Parameters& Parameters::operator=(const Parameters& other) {
  // Without this exit, self-assignment would lock the same mutex twice.
  if (this == &other) return *this;
  // Takes both mutexes with deadlock avoidance, so a = b and b = a can run at once on two threads.
  std::scoped_lock lock(mutex_, other.mutex_);
  configuration = other.configuration;
  configuration_map = other.configuration_map;
  myUsbVid.store(other.myUsbVid.load());
  myUsbPid.store(other.myUsbPid.load());
  return *this;
}

void Parameters::clear() {
  std::lock_guard lock(mutex_);
  // List and index go together; the USB ids keep their values.
  configuration.clear();
  configuration_map.clear();
}

bool Parameters::isEmpty() const {
  std::lock_guard lock(mutex_);
  return configuration.empty();
}

std::uint16_t Parameters::get_Size() const {
  std::lock_guard lock(mutex_);
  // The count wraps at 16 bits: 65536 entries would read as 0, so isEmpty asks the list itself.
  return static_cast<std::uint16_t>(configuration.size());
}

bool Parameters::insertEntry(std::string_view name, std::string_view description,
                             std::int32_t uiType, std::int32_t chip, std::int32_t address,
                             std::int32_t value, std::int32_t nbBytes, std::int32_t lowLimit,
                             std::int32_t highLimit) {
  // A UI kind outside 0..3 is kept as given: nothing in the station reads it.
  ConfigEntry entry{std::string(name), std::string(description), uiType, chip, address,
                    value, nbBytes, lowLimit, highLimit};
  std::lock_guard lock(mutex_);
  // Appending leaves existing positions valid, but the new name stays unknown to get and set until
  // create_label_vector_map runs.
  configuration.push_back(std::move(entry));
  return true;
}

void Parameters::create_label_vector_map() {
  std::lock_guard lock(mutex_);
  rebuildIndexLocked();
}

bool Parameters::create_default_config() {
  std::vector<ConfigEntry> entries;
  const auto table = defaultParameterTable();
  entries.reserve(table.size());
  for (const DefaultParameterRow& row : table) {
    entries.push_back(ConfigEntry{std::string(row.name), std::string(row.description),
                                  kDefaultUiType, row.chip, row.address, row.value,
                                  kDefaultNbBytes, kDefaultLowLimit, kDefaultHighLimit});
  }
  // The table is copied before locking; the swap and the reindexing share one lock, so no reader
  // sees the new list with the old index.
  std::lock_guard lock(mutex_);
  configuration = std::move(entries);
  rebuildIndexLocked();
  return true;
}

std::int32_t Parameters::get(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return configuration[positionLocked(name)].value;
}

void Parameters::set(std::string_view name, std::int32_t value) {
  std::lock_guard lock(mutex_);
  ConfigEntry& entry = configuration[positionLocked(name)];
  // Throws before the assignment, which leaves the old value in place.
  checkLimits(entry, value);
  entry.value = value;
}

void Parameters::set(std::string_view name, std::string_view valueText) {
  std::lock_guard lock(mutex_);
  ConfigEntry& entry = configuration[positionLocked(name)];
  // The name is resolved first, so an unknown name with unreadable text reports kUnknownName, not
  // kBadValue.
  const std::optional<std::int32_t> value = copyconvert(valueText);
  if (!value) {
    throw ParameterError(ParameterError::kBadValue, "value text " + quoted(valueText) +
                                                        " of parameter " + quoted(name) +
                                                        " is not a number");
  }
  checkLimits(entry, *value);
  entry.value = *value;
}

std::vector<ConfigEntry> Parameters::getConfiguration() const {
  std::lock_guard lock(mutex_);
  return configuration;
}

void Parameters::setConfiguration(const std::vector<ConfigEntry>& entries) {
  std::lock_guard lock(mutex_);
  // Must be worked out before the assignment below overwrites the old names.
  const bool indexStillFits = sameNamesInOrder(configuration, entries);
  configuration = entries;
  // An index that was never built stays unbuilt, as after insertEntry.
  if (!indexStillFits && !configuration_map.empty()) rebuildIndexLocked();
}

void Parameters::rebuildIndexLocked() {
  configuration_map.clear();
  for (std::size_t i = 0; i < configuration.size(); ++i) {
    // try_emplace ignores a key already present: names A, B, A give A at 0 and B at 1, and the
    // third entry is reachable only through the list.
    configuration_map.try_emplace(configuration[i].name, i);  // first position wins
  }
}

std::size_t Parameters::positionLocked(std::string_view name) const {
  // A filled list whose index was never built also counts as empty here.
  if (configuration.empty() || configuration_map.empty()) {
    throw ParameterError(ParameterError::kUnknownName,
                         "parameter " + quoted(name) + " requested from an empty parameter model");
  }
  const auto found = configuration_map.find(name);
  // The range test keeps the callers' unchecked indexing inside the list.
  if (found == configuration_map.end() || found->second >= configuration.size()) {
    throw ParameterError(ParameterError::kUnknownName, "unknown parameter " + quoted(name));
  }
  return found->second;
}

}  // namespace parameters
