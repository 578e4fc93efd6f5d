#pragma once
// The external image tool's share of the run's Obx update step: the forced ISP
// step and the tool run that writes the Obx image, judged by its exit status and
// Log.txt. The run engine frames the step (lock, datalog lines, reboot check);
// what touches the tool and the controller's flash is behind RunObxTool alone.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine_core/test_item_views.h"

namespace lv_device {
class LumivaneDevice;
}

namespace testprogram {

enum class ObxToolCall {
  // Erase the start of the firmware area through a temporary firmware item
  // ("Update Obx", sub-type 2) and let the tool reset the controller.
  ForceIsp,
  // The tool with "-v" and the Obx file, framed by the two connect/disconnect
  // requests (500 ms before, 2500 ms after).
  Update,
};

struct ObxToolRequest {
  ObxToolCall call = ObxToolCall::Update;
  lv_device::LumivaneDevice* device = nullptr;
  std::filesystem::path programFolder;
  std::filesystem::path tool;   // checked to exist before the call
  std::string obxFileName;      // the Obx file as checked to exist
  std::shared_ptr<testitem::ProgressBar> progressBar;
  std::shared_ptr<testitem::RichTextBox> richTextBox;
  // Raises the program's connect/disconnect request to the main window and
  // returns once the window has answered.
  std::function<void()> requestConDiscon;
};

// 0 done, -1 failed. ForceIsp: the forced ISP step passed (the controller is
// back, reboot state 22). Update: the tool ended with exit status 0 and its
// Log.txt passes; the caller then checks the reboot state before it counts that.
std::int32_t RunObxTool(const ObxToolRequest& request);

}  // namespace testprogram
