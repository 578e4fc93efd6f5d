/*
 * Holds the locked access to a map of numbered parameters and turns single entries into tagged
 * records. Lookups return copies, so changes go back through insert or setValue. Separate calls
 * are separate locked steps, and an id seen by contains or ids can be gone before the next call.
 */
#include "device/parameters/headed_parameters.h"

#include <utility>

namespace parameters {

void HeadedParameters::insert(std::uint16_t id, HeadedParameter parameter) {
  std::lock_guard lock(mutex_);
  // Replaces the whole entry, including its UpToDate and Available flags, not just the value.
  m_Parameters.insert_or_assign(id, std::move(parameter));
}

bool HeadedParameters::contains(std::uint16_t id) const {
  std::lock_guard lock(mutex_);
  return m_Parameters.contains(id);
}

std::optional<HeadedParameter> HeadedParameters::find(std::uint16_t id) const {
  std::lock_guard lock(mutex_);
  const auto found = m_Parameters.find(id);
  if (found == m_Parameters.end()) return std::nullopt;
  return found->second;
}

bool HeadedParameters::setValue(std::uint16_t id, std::string_view text) {
  std::lock_guard lock(mutex_);
  const auto found = m_Parameters.find(id);
  if (found == m_Parameters.end()) return false;
  // set_Value clears UpToDate only when the text differs, yet an unchanged text still returns true
  // here.
  found->second.set_Value(text);
  return true;
}

std::vector<std::uint16_t> HeadedParameters::ids() const {
  std::lock_guard lock(mutex_);
  std::vector<std::uint16_t> result;
  result.reserve(m_Parameters.size());
  for (const auto& [id, parameter] : m_Parameters) result.push_back(id);
  return result;
}

HeadedParameters::Map HeadedParameters::snapshot() const {
  std::lock_guard lock(mutex_);
  return m_Parameters;
}

void HeadedParameters::clear() {
  std::lock_guard lock(mutex_);
  m_Parameters.clear();
}

bool HeadedParameters::empty() const {
  std::lock_guard lock(mutex_);
  return m_Parameters.empty();
}

std::size_t HeadedParameters::size() const {
  std::lock_guard lock(mutex_);
  return m_Parameters.size();
}

std::vector<std::uint8_t> HeadedParameters::PacketizeOne(std::uint16_t id, bool& ok) const {
  // find locks and releases the mutex itself. Taking the non-recursive mutex here as well would
  // deadlock, and encoding works on the copy without blocking other threads.
  const std::optional<HeadedParameter> parameter = find(id);
  if (!parameter) {
    ok = false;
    return {};
  }
  return encodeTaggedRecord(id, *parameter, ok);
}

}  // namespace parameters
