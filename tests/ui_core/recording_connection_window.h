#pragma once
// The connection pass's window, without widgets: it keeps what the pass last showed
// so a test can read it back.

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
  void setConsole(std::string_view text) override { console = text; }
  void setOpenCloseText(std::string_view text) override { openClose = text; }
  void updateModelStatus(int n) override { statuses.push_back(n); }
  void showIdentity(const IdentityValues&) override { ++identities; }
  void registerRawInput() override {}
  void bringToFront() override {}
};

}  // namespace LumivaneGUI
