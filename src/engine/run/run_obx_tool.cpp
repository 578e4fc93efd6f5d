#include "engine/run/run_obx_tool.h"

#include "engine_core/console_trace.h"
#include "engine/items/image_tool.h"
#include "engine/items/prog_flash.h"
#include "platform/clock.h"

namespace testprogram {

std::int32_t RunObxTool(const ObxToolRequest& request) {
  if (request.device == nullptr) return -1;
  if (request.call == ObxToolCall::ForceIsp) {
    // The forced ISP step of a temporary firmware item, on the run's own views.
    testitem::ProgFlash item(2, 0, "Update Obx", request.device);
    item.DefProgress(request.progressBar, request.richTextBox);
    item.EventTriggerConDisconButton.add([&request](testitem::TestItem&) {
      if (request.requestConDiscon) request.requestConDiscon();
    });
    return item.ForceUsingISP(request.tool);
  }
  if (request.requestConDiscon) request.requestConDiscon();
  platform::clock().sleepMs(kBeforeToolMs);
  const platform::ProcessResult run =
      RunImageTool(request.tool, ImageToolCall::Update, request.obxFileName, request.programFolder);
  if (const std::string trouble = ImageToolTrouble(run); !trouble.empty())
    ConsoleShow("TestProgram::RunObxTool() " + request.tool.string() + ": " + trouble);
  platform::clock().sleepMs(kAfterToolMs);
  if (request.requestConDiscon) request.requestConDiscon();
  // Judged here by the rule the firmware item uses; the caller counts it only
  // once the controller is back.
  return ImageUpdatePassed(run, request.programFolder) ? 0 : -1;
}

}  // namespace testprogram
