#pragma once
// Stands in front of the process's UI for a while: every call goes on to it
// unchanged, and the texts of the messages and warnings it was handed are
// kept, so that a record of why the station stopped can say what the operator
// was told.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui_services.h"

namespace LumivaneGUI {

class RecordingUi final : public platform::UiServices {
 public:
  explicit RecordingUi(platform::UiServices& shown) : shown_(shown) {}

  void message(std::string_view text, std::string_view caption) override;
  void warning(std::string_view text, std::string_view caption) override;
  bool question(std::string_view text, std::string_view caption) override {
    return shown_.question(text, caption);
  }
  std::optional<std::string> chooseFile(std::string_view caption, std::string_view filter) override {
    return shown_.chooseFile(caption, filter);
  }
  std::optional<std::string> chooseFileIn(std::string_view folder, std::string_view caption,
                                          std::string_view filter) override {
    return shown_.chooseFileIn(folder, caption, filter);
  }
  std::optional<std::string> readBarCode(int expectedLength, int useCountdown) override {
    return shown_.readBarCode(expectedLength, useCountdown);
  }
  void pump() override { shown_.pump(); }
  bool isUiThread() const override { return shown_.isUiThread(); }

  // Each text once, in the order first shown.
  std::vector<std::string> told() const;

 private:
  void remember(std::string_view text);

  platform::UiServices& shown_;
  mutable std::mutex mutex_;
  std::vector<std::string> told_;
};

}  // namespace LumivaneGUI
