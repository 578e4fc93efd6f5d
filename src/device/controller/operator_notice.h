#pragma once
// The device layer's two messages to the operator (the sleeping controller and
// the frame-size stop), shown through the station's UI services.

#include <string_view>

namespace lv_device {

enum class NoticeIcon { Information, Warning };

// Shows the message and returns when the operator has closed it. The UI
// services' message box has no icon choice; the icon is kept for the day it has.
void showOperatorMessage(std::string_view text, std::string_view caption, NoticeIcon icon);

}  // namespace lv_device
