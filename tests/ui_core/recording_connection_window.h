#pragma once
// The connection pass's window, without widgets: it keeps what the pass last showed
// so a test can read it back.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/controller_connection.h"

namespace LumivaneGUI {

class RecordingWindow : public ConnectionWindow {
 public:
  std::string console, openClose;
  std::vector<int> statuses;
  int identities = 0;
  IdentityValues identity;  // the last shown
  // Runs while the identity is shown (the end of a connection pass).
  std::function<void()> whileShowing;
  void setConsole(std::string_view text) override { console = text; }
  void setOpenCloseText(std::string_view text) override { openClose = text; }
  void updateModelStatus(int n) override { statuses.push_back(n); }
  void showIdentity(const IdentityValues& values) override {
    ++identities;
    identity = values;
    if (whileShowing) whileShowing();
  }
  void registerRawInput() override {}
  void bringToFront() override {}
};

}  // namespace LumivaneGUI
