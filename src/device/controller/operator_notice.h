#pragma once
// The device layer's two messages to the operator (the sleeping controller and
// the frame-size stop). They go to the sink the station installed (its UI
// services); without one they are dropped, as in a batch run without a UI.

#include <functional>
#include <string_view>

namespace lv_device {

enum class NoticeIcon { Information, Warning };

using OperatorNoticeSink =
    std::function<void(std::string_view text, std::string_view caption, NoticeIcon icon)>;

// Installs the sink for the life of the process (or until replaced); returns
// the previous one so that tests can restore it.
OperatorNoticeSink setOperatorNoticeSink(OperatorNoticeSink sink);

// Shows the message and waits until the operator has closed it.
void showOperatorMessage(std::string_view text, std::string_view caption, NoticeIcon icon);

}  // namespace lv_device
