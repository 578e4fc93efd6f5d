#pragma once
// The numbered parameters of a protocol-2 controller, keyed by 16-bit id and kept
// in ascending id order.
//
// The set is shared state of the controller object; its operations take one
// mutex and hand out copies, so that no caller holds a reference into the set
// while another thread changes it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "device/parameters/headed_parameter.h"
#include "device/parameters/tagged_record.h"

namespace parameters {

class HeadedParameters {
 public:
  using Map = std::map<std::uint16_t, HeadedParameter>;

  HeadedParameters() = default;
  HeadedParameters(const HeadedParameters&) = delete;
  HeadedParameters& operator=(const HeadedParameters&) = delete;

  // Adds the parameter, or replaces the one with the same id.
  void insert(std::uint16_t id, HeadedParameter parameter);
  bool contains(std::uint16_t id) const;
  std::optional<HeadedParameter> find(std::uint16_t id) const;
  // Applies the parameter's own value rule; false when the id is not in the set.
  bool setValue(std::uint16_t id, std::string_view text);
  std::vector<std::uint16_t> ids() const;  // ascending
  Map snapshot() const;
  void clear();
  bool empty() const;
  std::size_t size() const;

  // The tagged record of one parameter; an id not in the set gives an empty
  // array with `ok` false. Throws TaggedRecordError as encodeTaggedRecord does.
  // The parameter is not changed.
  std::vector<std::uint8_t> PacketizeOne(std::uint16_t id, bool& ok) const;

 private:
  mutable std::mutex mutex_;
  Map m_Parameters;
};

}  // namespace parameters
