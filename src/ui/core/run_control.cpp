#include "ui/core/run_control.h"

#include "device/controller/lumivane_device.h"
#include "platform/keys.h"

namespace LumivaneGUI {

RunControl::RunControl(std::atomic<std::int32_t>& rebootState,
                       std::atomic<bool>& executionLock, std::atomic<bool>& processGoing,
                       std::atomic<bool>& noStop, RunControlWindow& window)
    : rebootState_(rebootState),
      executionLock_(executionLock),
      processGoing_(processGoing),
      noStop_(noStop),
      window_(window) {}

ResultPicture RunControl::pictureFor(testprogram::tPState state) {
  return state == testprogram::tPState::Passed ? ResultPicture::Pass : ResultPicture::Fail;
}

bool RunControl::startAllowed() const {
  return !processGoing_.load() && !executionLock_.load();
}

void RunControl::disableForRun() {
  for (const Control c : {Control::OpenClose, Control::Start, Control::Golden, Control::Config,
                          Control::ChangePassword}) {
    window_.setEnabled(c, false);
  }
  window_.showCover();
  window_.showPicture(ResultPicture::Run);
  // The tick is read once and the box is then disabled, so the choice stays fixed for the whole
  // run.
  noStop_.store(window_.continueTicked());
  window_.setEnabled(Control::Continue, false);
}

void RunControl::enableAfterRun() {
  window_.setEnabled(Control::OpenClose, true);
  // While the re-plug lock is held, START stays disabled although the other buttons return.
  window_.setEnabled(Control::Start, !executionLock_.load());
  for (const Control c :
       {Control::Golden, Control::Config, Control::ChangePassword, Control::Continue}) {
    window_.setEnabled(c, true);
  }
  // The flag must fall before runEnded, because held-back device notices are to be handled with no
  // run going on.
  processGoing_.store(false);
  window_.bringToFront();
  window_.runEnded();
}

bool RunControl::start() {
  rebootState_.store(lv_device::reboot::kIdle);
  processGoing_.store(true);
  disableForRun();
  // Decided once, when the run has ended: logged and handed on by then.
  std::optional<ResultPicture> verdict;
  try {
    window_.wakeUp();
    if (window_.checkHashCode() != 1) {
      window_.setConsole(kUnknownDeviceText);
    } else {
      if (window_.cleanLogBeforeTest()) window_.cleanLog();
      window_.prepareRun();
      window_.threadRun();
      verdict = pictureFor(window_.programState());
    }
  } catch (...) {
    // START is a button's slot: nothing may leave it, and a run that broke off
    // is a failure that still gives the buttons back.
  }
  if (verdict) refreshAfterRun();
  window_.showPicture(verdict.value_or(ResultPicture::Fail));
  enableAfterRun();
  return verdict.has_value();
}

void RunControl::refreshAfterRun() {
  std::string why;
  try {
    window_.function_GetXMLID();
    return;
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "unknown error";
  }
  try {
    window_.warnAfterRun("Warning: MainForm::function_GetXMLID() failed after the run: " + why);
  } catch (...) {
    // The warning could not be shown; the verdict and the buttons still come.
  }
}

bool passwordOpensCover(const std::optional<std::string>& typed,
                        const std::array<std::uint8_t, 8>& stationPassword) {
  // The length is compared first, so seven typed characters are refused without indexing past the
  // text.
  if (!typed || typed->size() != stationPassword.size()) return false;
  for (std::size_t i = 0; i < stationPassword.size(); ++i) {
    if (static_cast<std::uint8_t>((*typed)[i]) != stationPassword[i]) return false;
  }
  return true;
}

bool stationPasswordIsDefault(const std::array<std::uint8_t, 8>& stationPassword) {
  const auto& key = platform::Keys::station().powerKey();
  return !key.ok() || key.value() == stationPassword;
}

}  // namespace LumivaneGUI
