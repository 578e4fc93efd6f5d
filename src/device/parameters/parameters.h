#pragma once
// The named parameter set of a controller with name-based parameter access: the
// entries in the controller's parameter-block order, a name index beside them,
// and the USB ids by which the controller is found.
//
// The UI thread loads and changes the set while the run thread reads it, so the
// list and the index sit behind one mutex and every operation takes it for its
// whole length; the ids are atomic.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "device/parameters/config_entry.h"
#include "device/parameters/parameter_error.h"

namespace parameters {

class Parameters {
 public:
  Parameters() = default;
  Parameters(const Parameters& other);
  Parameters& operator=(const Parameters& other);

  void clear();
  bool isEmpty() const;
  std::uint16_t get_Size() const;

  // Appends at the end of the list; the index is not rebuilt.
  bool insertEntry(std::string_view name, std::string_view description,
                   std::int32_t uiType, std::int32_t chip, std::int32_t address,
                   std::int32_t value, std::int32_t nbBytes, std::int32_t lowLimit,
                   std::int32_t highLimit);
  // Rebuilds the index from the list; a repeated name keeps its first position.
  void create_label_vector_map();
  // Replaces everything with the built-in default table and indexes it.
  bool create_default_config();

  // Throw ParameterError: kUnknownName for an empty model or an unknown name,
  // kBadValue for a value outside the entry's limits or a text that is not a
  // number. A failed set changes nothing.
  std::int32_t get(std::string_view name) const;
  void set(std::string_view name, std::int32_t value);
  void set(std::string_view name, std::string_view valueText);

  // Snapshot and restore. A list with the same names in the same positions keeps
  // the index; any other list gets a fresh index, so that a lookup never reaches
  // the wrong entry or one past the end.
  std::vector<ConfigEntry> getConfiguration() const;
  void setConfiguration(const std::vector<ConfigEntry>& entries);

  std::uint32_t getMyUsbVid() const { return myUsbVid.load(); }
  std::uint32_t getMyUsbPid() const { return myUsbPid.load(); }
  void setMyUsbVid(std::uint32_t vid) { myUsbVid.store(vid); }
  void setMyUsbPid(std::uint32_t pid) { myUsbPid.store(pid); }

 private:
  using NameIndex = std::map<std::string, std::size_t, std::less<>>;

  void rebuildIndexLocked();
  std::size_t positionLocked(std::string_view name) const;

  mutable std::mutex mutex_;
  std::vector<ConfigEntry> configuration;
  NameIndex configuration_map;
  std::atomic<std::uint32_t> myUsbVid{0};
  std::atomic<std::uint32_t> myUsbPid{0};
};

}  // namespace parameters
