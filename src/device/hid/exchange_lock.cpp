/*
 * Gives all holders of one physical path the same mutex, remembered by weak pointers so that it
 * lives only as long as somebody holds it.
 */
#include "device/hid/exchange_lock.h"

#include <map>

namespace UsbHid {

std::shared_ptr<std::mutex> exchangeLockFor(const std::string& physicalPath) {
  static std::mutex registryMutex;
  static std::map<std::string, std::weak_ptr<std::mutex>> registry;
  std::lock_guard guard(registryMutex);
  for (auto it = registry.begin(); it != registry.end();) {
    it = it->second.expired() ? registry.erase(it) : std::next(it);
  }
  // Unknown paths must not share a lock, so each gets its own.
  if (physicalPath.empty()) return std::make_shared<std::mutex>();
  auto& slot = registry[physicalPath];
  if (auto lock = slot.lock()) return lock;
  auto lock = std::make_shared<std::mutex>();
  slot = lock;
  return lock;
}

}  // namespace UsbHid
