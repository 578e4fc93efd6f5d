#include "ui/core/recording_ui.h"

#include <algorithm>

namespace LumivaneGUI {

void RecordingUi::message(std::string_view text, std::string_view caption) {
  remember(text);
  shown_.message(text, caption);
}

void RecordingUi::warning(std::string_view text, std::string_view caption) {
  remember(text);
  shown_.warning(text, caption);
}

std::vector<std::string> RecordingUi::told() const {
  std::lock_guard lock(mutex_);
  return told_;
}

void RecordingUi::remember(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (std::find(told_.begin(), told_.end(), text) == told_.end()) told_.emplace_back(text);
}

}  // namespace LumivaneGUI
