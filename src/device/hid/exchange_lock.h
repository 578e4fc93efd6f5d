#pragma once
// One lock per physical controller, shared by every interface object on it, so
// that a transport exchange (request through last chunk) is never interleaved
// with another caller's reports.

#include <memory>
#include <mutex>
#include <string>

namespace UsbHid {

std::shared_ptr<std::mutex> exchangeLockFor(const std::string& physicalPath);

}  // namespace UsbHid
