/*
 * Passes text and caption to the UI services; the icon goes unused.
 */
#include "device/controller/operator_notice.h"

#include "platform/ui_services.h"

namespace lv_device {

void showOperatorMessage(std::string_view text, std::string_view caption, NoticeIcon) {
  platform::ui().message(text, caption);
}

}  // namespace lv_device
