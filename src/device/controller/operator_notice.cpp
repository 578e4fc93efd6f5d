#include "device/controller/operator_notice.h"

#include <mutex>

namespace lv_device {

namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
OperatorNoticeSink& sinkSlot() {
  static OperatorNoticeSink s;
  return s;
}
}  // namespace

OperatorNoticeSink setOperatorNoticeSink(OperatorNoticeSink sink) {
  std::lock_guard lock(sinkMutex());
  OperatorNoticeSink previous = std::move(sinkSlot());
  sinkSlot() = std::move(sink);
  return previous;
}

void showOperatorMessage(std::string_view text, std::string_view caption, NoticeIcon icon) {
  OperatorNoticeSink sink;
  {
    std::lock_guard lock(sinkMutex());
    sink = sinkSlot();
  }
  if (sink) sink(text, caption, icon);
}

}  // namespace lv_device
