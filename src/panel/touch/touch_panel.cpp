/*
 * Routes a touch-panel run by sub-type: 7 goes to the local-minimum check, 11 to the reference
 * capture, and the rest report that they are not available. The capture wraps its work in the
 * prologue, the debug interface and the start and stop events. Inside them UseGlobalReferenceImage
 * reads the window and one frame, then fills the global images and raises the flag that they are
 * set.
 */
#include "panel/touch/touch_panel.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "engine_core/test_item_services.h"
#include "panel/touch/firmware_generation.h"
#include "panel/touch/full_screen.h"
#include "panel/touch/local_min_flags.h"
#include "panel/touch/reference_images.h"
#include "panel/touch/touch_panel_kind.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 8;

}  // namespace

TouchPanel::TouchPanel(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                       lv_device::LumivaneDevice* device)
    : TestItem(subType, position, displayName, device) {
  SetupDesc(subType);
}

void TouchPanel::SetupDesc(std::uint32_t subType) {
  m_XML_TestType = touch_panel_kind::kDescription.name;
  m_Type = "TouchPanel\t: " + m_XML_TestName;
  m_LowLimit = 0;
  m_HighLimit = 0;
  m_StrValue.clear();
  // An unlisted sub-type keeps the zero limits, the empty parameters and the label made from the
  // existing name.
  if (const SubTypeDescription* s = touch_panel_kind::kDescription.subType(subType)) {
    SetNames(touch_panel_kind::kDescription.name, s->name, "TouchPanel\t: ");
    m_LowLimit = s->low;
    m_HighLimit = s->high;
    m_StrValue = s->params;
    m_Description = s->description;
  }
}

// From this call on, localMinThresholdPercent answers with the given percentage and no longer
// reads the parameter string. The return value is a constant and does not follow the argument.
std::int32_t TouchPanel::SetDefaultLocalMinThreshold(std::int32_t percent) {
  m_UseDefaultThreshold = true;
  m_DefaultThresholdPercent = percent;
  return 100;
}

std::int32_t TouchPanel::localMinThresholdPercent() const {
  // A separate flag decides, not the value, so an override of 0 is honoured too.
  if (m_UseDefaultThreshold) return m_DefaultThresholdPercent;
  return FieldInt(m_StrValue, touch_panel_kind::kLocalMinThreshold, 100);
}

void TouchPanel::PrepareEnv(std::shared_ptr<FullScreen> /*fullScreen*/, std::int32_t width,
                            std::int32_t height) {
  m_Width = width;
  m_Height = height;
  // The surface passed in is ignored and a new hidden one takes the device's slot on each call.
  // Without a device only the size is kept.
  if (m_LumivaneDevice != nullptr)
    m_LumivaneDevice->m_FullScreen = std::make_shared<FullScreen>(width, height, false, 0);
}

void TouchPanel::Dispose(bool disposing) { TestItem::Dispose(disposing); }

void TouchPanel::Execute() {
  switch (m_SubType) {
    case 7:
      ExecuteLocalMinCheck();
      return;
    case 11:
      ExecuteReferenceCapture();
      return;
    default:
      FailNotAvailable("TouchPanel", kProgressSteps);
      return;
  }
}

void TouchPanel::ExecuteLocalMinCheck() {
  // The null test must stand before firmwareId, which needs a device. The flag is on only around
  // the engine's pre-test, so an ordinary run of sub-type 7 takes the branch below. A firmware id
  // of 0x1177 has revision 0x177, which is 375, and just qualifies.
  const bool defaultMode = defaultLocalMin.load() && m_LumivaneDevice != nullptr &&
                           IsCurrentFirmware(m_LumivaneDevice->firmwareId());
  if (!defaultMode) {
    FailNotAvailable("TouchPanel", kProgressSteps);
    return;
  }
  // The default mode leaves the progress bar and the console as they are.
  services::trace("TouchPanel::Execute()");
  // Cleared first, so that no code or message from an earlier run remains.
  m_ErrorCode = 0;
  m_ErrorMsg.clear();
  if (CheckModel() != kModelServed) {
    // The test state separates the two causes: Error means the device could not be opened,
    // anything else that its model is not served.
    m_ErrorCode = m_TestState == t_TState::Error ? kErrorOpenDevice : kErrorUnsupportedModel;
    m_ErrorMsg = m_TestState == t_TState::Error ? "Open Device Error" : "Not support this model";
    return;
  }
  FailUnavailable("TouchPanel \"" + m_XML_TestName + "\" default mode");
}

void TouchPanel::ExecuteReferenceCapture() {
  // Leaving here comes before the start event and the debug interface, so neither is left without
  // its counterpart. The dereference that follows depends on a true result meaning that a device
  // is present.
  if (!RunPrologue("TouchPanel", kProgressSteps)) return;
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  device.set_DebugInterfaceOpen(false);
  device.ControllerStartDebugInterface();
  EventStartRun.raise(*this);
  SetRichText("Use Global Reference Image ...", true);
  // Failures detected inside come back as a result, so the debug interface is still stopped and
  // the stop event still raised.
  m_Result = UseGlobalReferenceImage();
  m_TestState = m_Result == kResultPass ? t_TState::Pass : t_TState::Fail;
  // The outcome now lives in m_TestState; resetting m_Result any earlier would lose it.
  m_Result = 0;
  device.ControllerStopDebugInterface();
  FullProgress();
  EventStopRun.raise(*this);
}

// Records the failure and returns the fail result, which lets a caller report and leave in one
// statement.
std::int32_t TouchPanel::FailCapture(std::uint32_t code, std::string_view message) {
  AddConsoleLine("Warning: " + std::string(message) + " !!");
  Fail(code, message);
  return static_cast<std::int32_t>(kResultFail);
}

std::int32_t TouchPanel::UseGlobalReferenceImage() {
  if (m_LumivaneDevice == nullptr || m_GlobalReferenceBeSet == nullptr)
    return FailCapture(kErrorNoReferenceImage, "No reference image to fill");
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  // The window, the gain and the extraction are the run engine's own, so that
  // the images it hands on are the same whichever of the two took them.
  lv_device::FrameGeometry window;
  std::int32_t algoRsvd7 = 0, lvsCfg = 0;
  // Two kinds of error end up in the handler: a window outside its frame and a parameter name the
  // model lacks. Their own text is appended to the message.
  try {
    window = testprogram::ReadSensingWindow(*this);
    algoRsvd7 = device.m_Parameters.get("ALGO_RSVD7");
    lvsCfg = device.m_Parameters.get("LVS_CFG");
  } catch (const std::exception& e) {
    return FailCapture(kErrorReferenceParameters, std::string("Reference image parameters: ") + e.what());
  }
  // The three sizes must agree before anything is read, because the copies at the end write into
  // the global images in place and do not enlarge them.
  if (window.nodes() != device.frameNodes() || globalAllImg.size() != window.nodes() ||
      globalWindowImg.size() != window.windowNodes())
    return FailCapture(kErrorReferenceSize, "Reference image size does not match the frame");
  std::vector<std::uint16_t> frame(window.nodes(), 0);
  // Returning here leaves the global images and their flag untouched.
  if (!device.ControllerGetImg(frame, true)) return FailCapture(kErrorReferenceFrame, "Get Image Data Is Error");
  std::vector<std::uint16_t> all, inWindow;
  testprogram::CaptureReferenceImages(frame, window, algoRsvd7, lvsCfg, all, inWindow);
  // Both images are complete in local vectors before the first global value changes. The flag is
  // set after both copies, so whoever sees it set after this call finds both images filled.
  std::copy(all.begin(), all.end(), globalAllImg.begin());
  std::copy(inWindow.begin(), inWindow.end(), globalWindowImg.begin());
  *m_GlobalReferenceBeSet = 1;
  return static_cast<std::int32_t>(kResultPass);
}

}  // namespace testprogram::testitem
