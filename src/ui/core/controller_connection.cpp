#include "ui/core/controller_connection.h"

#include <array>
#include <exception>
#include <stdexcept>

#include "device/controller/controller_protocol.h"
#include "device/controller/lumivane_device.h"
#include "device/parameters/parameter_error.h"
#include "engine_core/console_trace.h"
#include "engine/program/test_program.h"
#include "platform/clock.h"
#include "platform/ui_services.h"
#include "ui/core/configuration_file_choice.h"
#include "ui/core/station_messages.h"
#include "ui/core/command_line.h"
#include "ui/core/device_parameters.h"
#include "ui/core/identity_texts.h"
#include "ui/core/process_flags.h"

namespace LumivaneGUI {

namespace {

// After each command to the controller, before the next exchange.
constexpr std::int64_t kCommandPauseMs = 20;
// Before the vendor interface starts streaming.
constexpr std::int64_t kBeforeStreamingMs = 100;

constexpr std::uint16_t kRecoveryVid = 0xFFFF;
constexpr std::uint8_t kMcuStringIndex = 130;

// Used twice for one decision: identifyAndConfigure finds m_HidCustom for these types and
// CheckDeviceConnect later starts streaming on it, so both must get the same answer.
bool typeTakesVendorInterface(const std::string& type) { return type == "T" || type == "R"; }

// A failure between identification and the last identity read: the access message.
class AccessFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::uint32_t parseDecimal(std::string_view text, bool& ok) {
  ok = !text.empty();
  std::uint64_t value = 0;
  for (const char c : text) {
    // The range test runs one digit late, while value times ten still fits easily in 64 bits.
    // 4294967296 passes 32 bits only with its last digit and is caught after the loop.
    if (c < '0' || c > '9' || value > 0xFFFFFFFFull) {
      ok = false;
      return 0;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFull) ok = false;
  return ok ? static_cast<std::uint32_t>(value) : 0;
}

// Goes through the process clock, so the pauses of a connection follow whatever clock is
// installed.
void sleepMs(std::int64_t ms) { platform::clock().sleepMs(ms); }

}  // namespace

ControllerConnection::ControllerConnection(lv_device::LumivaneDevice& device,
                                           DeviceParameters& loader, ConnectionWindow& window,
                                           ConnectionSettings settings)
    : device_(device), loader_(loader), window_(window), settings_(std::move(settings)) {}

bool ControllerConnection::findController() {
  std::uint32_t definedVid = program_ ? program_->m_DefinedVID : 0;
  std::uint32_t definedPid = program_ ? program_->m_DefinedPID : 0;
  const bool idsFromCommandLine = p_RunBatchFile.load() && p_RunBatch_VidPid.load();
  bool defined = false;
  if (idsFromCommandLine) {
    definedVid = p_RunBatch_Vid.load();
    definedPid = p_RunBatch_Pid.load();
    if (program_) {
      program_->m_DefinedVID = definedVid;
      program_->m_DefinedPID = definedPid;
    }
  } else if (definedVid != 0 || definedPid != 0) {
    defined = true;
    if (definedPid == 0) {
      definedPid = 0xFFFF;
      if (program_) program_->m_DefinedPID = 0xFFFF;
    }
  }

  struct Pass {
    std::uint32_t vid;
    std::uint32_t pid;
  };
  const std::array<Pass, 4> passes{{
      {definedVid, defined && definedPid != 0xFFFF ? definedPid : 0u},
      {kRecoveryVid, 0},
      {settings_.makerVid1, 0},
      {settings_.makerVid2, 0},
  }};
  // Back from a reboot, the unit that left is looked for on its own port in
  // every pass (in its boot loader it answers only the second), and a unit on
  // another port is not connected at all: it is noted as another unit.
  const auto awaited = device_.m_UnitThatLeft.get();
  const std::string port = awaited ? awaited->portPath : std::string();
  const auto searched = [&](std::size_t i) { return i < 2 || passes[i].vid != 0; };  // maker ids: when configured
  std::string unopened;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    const Pass& pass = passes[i];
    if (!searched(i)) continue;
    device_.m_Parameters.setMyUsbVid(pass.vid);
    device_.m_Parameters.setMyUsbPid(pass.pid);
    const auto vid = static_cast<std::uint16_t>(pass.vid);
    const auto pid = static_cast<std::uint16_t>(pass.pid);
    if (port.empty()) {
      device_.m_HidTouch->findDevice(vid, pid);
    } else {
      device_.m_HidTouch->findDeviceOnPort(vid, pid, port);
    }
    if (!device_.m_HidTouch->isDeviceAttached()) {
      if (unopened.empty()) unopened = device_.m_HidTouch->openFailure();
      continue;
    }
    if (pass.pid == 0) {
      if (const auto real = parseCommandLineHex(device_.m_HidTouch->Real_PID())) {
        device_.m_Parameters.setMyUsbPid(*real);
      }
    }
    return true;
  }
  if (!port.empty()) {
    for (std::size_t i = 0; i < passes.size(); ++i) {
      if (!searched(i)) continue;
      const std::string elsewhere = device_.m_HidTouch->portOfAnother(
          static_cast<std::uint16_t>(passes[i].vid), static_cast<std::uint16_t>(passes[i].pid), port);
      if (elsewhere.empty()) continue;
      lv_device::ControllerUnit other;
      other.portPath = elsewhere;
      device_.m_OtherUnitSeen.set(other);
      break;
    }
  }
  // Seen but not opened: the operator learns which interface and why, rather
  // than only that no controller is there.
  if (!unopened.empty()) {
    const std::string text = std::string(kCannotOpenText) + unopened;
    window_.setConsole(text);
    testprogram::ConsoleShow(text.substr(2));
  }
  return false;
}

std::string ControllerConnection::chooseConfiguration() {
  const auto choice = chooseConfigurationFile(settings_.programFolder, device_.firmwareId());
  if (choice.found) return choice.name;
  auto& ui = platform::ui();
  ui.warning(
      "You have connected an unkown device, please choose the right configuration file. If "
      "it's the wrong file, a crash would happen.",
      kUnknownDeviceCaption);
  const auto picked = ui.chooseFileIn(testprogram::configurationFolder(settings_.programFolder).string(),
                                      "Load Configuration file", "All files (*.*)|*.*");
  window_.bringToFront();
  ui.pump();
  return picked ? *picked : choice.name;
}

void ControllerConnection::readRandomAccessIdentity() {
  for (auto& parameter : device_.m_RandomAccessParameters) {
    if (parameter.Name() == "Hardware ID") {
      std::uint32_t value = 0;
      if (device_.readRandomAccessParameter(parameter) && parameter.Value().size() > 2) {
        value = parseCommandLineHex(std::string_view(parameter.Value()).substr(2)).value_or(0);
      }
      device_.set_hardwareId(value);
    } else if (parameter.Name() == "Serial Number") {
      // One serial a controller: the entry where it holds a number, else the
      // identification report's, which the connection read first. A text
      // serial ("SN4711") would read 0 and tell no units apart.
      bool ok = false;
      const std::uint32_t value =
          device_.readRandomAccessParameter(parameter) ? parseDecimal(parameter.Value(), ok) : 0;
      if (ok) device_.set_serialNo(value);
    }
  }
}

bool ControllerConnection::identifyAndConfigure() {
  auto& touch = *device_.m_HidTouch;
  device_.readDeviceID();
  // An interface without feature reports cannot be identified at all; reports
  // merely too short for the layout leave the identifier to the controller check.
  if (device_.IdentificationReportShort() && touch.getFeatureByteLength() == 0) {
    window_.setConsole(kFirmwareIdFailText);
    device_.closeDevice();
    return false;
  }

  if (device_.firmwareId() == lv_device::protocol::kRefusedFirmwareId) {
    platform::ui().warning("Detected an unknown device, please plugin the right one !",
                           "Warning: Unknown device");
    window_.setConsole(kCannotFindText);
    device_.closeDevice();
    return false;
  }
  if (device_.Vnd_Check_HashCode() != 1) {
    window_.setConsole(kUnknownDeviceConsoleText);
    device_.closeDevice();
    return false;
  }

  const auto vid = static_cast<std::uint16_t>(device_.m_Parameters.getMyUsbVid());
  const auto pid = static_cast<std::uint16_t>(device_.m_Parameters.getMyUsbPid());
  // The other interfaces are the touch interface's unit's, whatever else is plugged.
  const std::string port = touch.portPath();
  if (typeTakesVendorInterface(device_.ControllerType()))
    device_.m_HidCustom->findDevice(vid, pid, port);

  xmlConfigPath_ = chooseConfiguration();
  bool configurationTouched = false;
  try {
    const auto document = decipherConfigurationFile(xmlConfigPath_);
    if (!document.ok()) throw AccessFailure(document.error());
    configurationTouched = true;
    loader_.LoadXML(document.value());

    device_.GetParametersByCommand();
    device_.openRandomAccessParameters();
    device_.m_HidParams->findDevice(vid, pid, port);
    if (!device_.m_RandomAccessParameters.empty()) readRandomAccessIdentity();
  } catch (const AccessFailure& e) {
    // The configuration file could not be taken: the box says which and why.
    failAccess(configurationTouched, e.what());
    return false;
  } catch (const ConfigurationLoadError& e) {
    // The file deciphered but could not be taken: the box names it and says why.
    failAccess(configurationTouched, "configuration file " + xmlConfigPath_ + ": " + e.failure());
    return false;
  } catch (const std::exception&) {
    // The parameter model and the access classes fail by a std::exception of
    // their own, about the controller rather than a file.
    failAccess(configurationTouched);
    return false;
  }

  if (device_.m_HidCustom) device_.m_HidCustom->ThreadPeriod(0);
  if (device_.m_HidParams) device_.m_HidParams->ThreadPeriod(0);
  window_.setConsole(kGoodDeviceText);
  return true;
}

void ControllerConnection::failAccess(bool configurationTouched, std::string_view reason) {
  platform::ui().warning(aboutFile(kAccessFailText, reason), kUnknownDeviceCaption);
  // Whatever a failed or a good load left in the model must not serve the next
  // controller.
  if (configurationTouched) loader_.destroyConfig();
  xmlConfigPath_.clear();
  device_.closeDevice();
}

bool ControllerConnection::connectDevice() {
  // findController uses m_HidTouch without checking it, so this test has to come first.
  if (!device_.m_HidTouch) return false;
  if (!findController()) return false;
  return identifyAndConfigure();
}

void ControllerConnection::openDebugInterface() {
  device_.set_DebugInterfaceOpen(false);
  // Type S has its own pair of commands. closeDebugInterface chooses by the same type, so the type
  // must not change between the two calls.
  if (device_.ControllerType() == "S") {
    device_.ControllerStartDebugInterface_RQ();
  } else {
    device_.ControllerStartDebugInterface();
  }
}

void ControllerConnection::closeDebugInterface() {
  if (device_.ControllerType() == "S") {
    device_.ControllerStopDebugInterface_RQ();
  } else {
    device_.ControllerStopDebugInterface();
  }
}

bool ControllerConnection::CheckDeviceConnect() {
  if (connecting_) return false;
  connecting_ = true;
  // Inside the window's tracking of a reboot the tracker writes the outcome,
  // and only over its own 55: the run thread may set another state meanwhile.
  const bool tracked = device_.RebootDevice() == lv_device::reboot::kTracking;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{connecting_};

  if (!connectDevice()) {
    device_.DSP_Stopped.store(true);
    window_.updateModelStatus(0);
    window_.setOpenCloseText("OPEN");
    return false;
  }
  device_.DSP_Stopped.store(false);
  window_.setOpenCloseText("CLOSE");
  window_.updateModelStatus(3);

  try {
    window_.registerRawInput();
    device_.ControllerSendCommand(device_.m_HidTouch.get(), 0, 255);
    sleepMs(kCommandPauseMs);
    if (typeTakesVendorInterface(device_.ControllerType())) {
      sleepMs(kBeforeStreamingMs);
      device_.m_HidCustom->enableStreaming();
    }
    sleepMs(kCommandPauseMs);
    openDebugInterface();
    bool ready = device_.rx_usb();
    if (ready && device_.ResizeArrays() == lv_device::ResizeResult::Fatal) {
      // A frame size outside what the station can hold: the controller is
      // given up rather than the station.
      closeDebugInterface();
      platform::ui().warning(kAccessFailText, kUnknownDeviceCaption);
      DeviceDisconnect();
      device_.m_FatalStop.store(false);
      return false;
    }
    device_.set_DeviceBootReady(ready);
    closeDebugInterface();
    function_GetXMLID();
  } catch (...) {
    platform::ui().warning(kAccessFailText, kUnknownDeviceCaption);
    DeviceDisconnect();
    return false;
  }
  if (!awaitedUnitIsBack()) return false;
  if (tracked) return true;
  for (std::int32_t state = device_.RebootDevice();
       state != lv_device::reboot::kTracking &&
       !device_.exchangeRebootDevice(state, lv_device::reboot::kDeviceBack);
       state = device_.RebootDevice()) {
  }
  return true;
}

bool ControllerConnection::awaitedUnitIsBack() {
  const auto left = device_.m_UnitThatLeft.get();
  if (!left) return true;
  const lv_device::ControllerUnit back = lv_device::currentUnit(device_);
  if (lv_device::sameUnit(*left, back)) return true;
  // Another controller than the one that left: its results would be logged
  // under the panel that left, so it is not taken.
  device_.m_OtherUnitSeen.set(back);
  testprogram::ConsoleShow("ControllerConnection::CheckDeviceConnect() not the controller that left: " +
                           lv_device::describeUnit(back) + " in place of " +
                           lv_device::describeUnit(*left));
  DeviceDisconnect();
  return false;
}

void ControllerConnection::function_GetXMLID() {
  openDebugInterface();
  sleepMs(kCommandPauseMs);
  const std::string type = device_.ControllerType();
  const bool attached = (device_.m_HidTouch && device_.m_HidTouch->isDeviceAttached()) ||
                        (device_.m_HidCustom && device_.m_HidCustom->isDeviceAttached());
  std::string mcu = device_.ICSerialNumber();
  if (type == "R") {
    device_.set_hardwareId(0);
    device_.set_serialNo(0);
  } else if (type == "S") {
    if (!device_.m_RandomAccessParameters.empty() && attached) {
      readRandomAccessIdentity();
    } else {
      device_.set_hardwareId(0);
      device_.set_serialNo(0);
    }
    bool ok = false;
    const auto answer = device_.m_HidTouch->get_index_string(kMcuStringIndex, ok);
    mcu = ok ? mcuText(std::span<const std::uint8_t>(answer)) : mcuText(std::nullopt);
    device_.set_ICSerialNumber(mcu);
  } else if (type == "U" && device_.firmwareId() >= 0x25000000u) {
    std::uint32_t hw = 0, sn = 0;
    if (attached) {
      if (const auto p = device_.m_HeadedParameters.find(199)) {
        const std::string text = p->get_Value();
        if (text.size() > 2) hw = parseCommandLineHex(text.substr(2)).value_or(0);
      }
      if (const auto p = device_.m_HeadedParameters.find(200)) {
        bool ok = false;
        sn = parseDecimal(p->get_Value(), ok);
      }
    }
    device_.set_hardwareId(hw);
    device_.set_serialNo(sn);
  }

  IdentityValues values;
  values.serialNumber = std::to_string(device_.serialNo());
  values.hardwareId = hardwareIdText(device_.hardwareId());
  values.mcu = mcu;
  values.xmlsId1 = "";
  values.xmlsId2 = "00000000";
  if (device_.ProtocolVersion() == 1 && attached) {
    for (auto [name, text] : {std::pair{"XMLS_ID1", &values.xmlsId1},
                              std::pair{"XMLS_ID2", &values.xmlsId2}}) {
      try {
        *text = xmlsIdText(device_.m_Parameters.get(name));
      } catch (const parameters::ParameterError&) {
        // A name the model does not know keeps its starting text.
      }
    }
  }
  closeDebugInterface();
  sleepMs(kCommandPauseMs);
  window_.showIdentity(values);
}

void ControllerConnection::DeviceDisconnect() {
  window_.updateModelStatus(1);
  if (device_.m_HidTouch) device_.ControllerSendCommand(device_.m_HidTouch.get(), 1, 255);
  sleepMs(kCommandPauseMs);
  device_.DSP_Stopped.store(true);
  loader_.destroyConfig();
  xmlConfigPath_.clear();
  if (device_.m_HidCustom) {
    device_.m_HidCustom->AbordThread();
    device_.m_HidCustom->detachUsbDevice();
  }
  if (device_.m_HidTouch) {
    device_.closeRandomAccessParameters();
    device_.m_HidTouch->AbordThread();
    device_.m_HidTouch->detachUsbDevice();
  }
  if (device_.m_HidParams) device_.m_HidParams->detachUsbDevice();
  device_.set_firmwareId(0);
  device_.set_hardwareId(0);
  device_.set_serialNo(0);
  device_.set_DebugInterfaceOpen(false);
  device_.set_ProtocolVersion(0);
  window_.setOpenCloseText("OPEN");
  window_.updateModelStatus(0);
}

}  // namespace LumivaneGUI
