#pragma once
// The main window's hold on the one controller: find it on the bus, identify it,
// load the configuration file kept for its firmware, read its parameters, start
// its data paths and fill the identity panel; and release it again. Everything
// here runs on the UI thread; the widgets implement ConnectionWindow.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lv_device {
class LumivaneDevice;
}
namespace testprogram {
class TestProgram;
}

namespace LumivaneGUI {

class DeviceParameters;

inline constexpr std::string_view kGoodDeviceText = "\r\nYou have connected a good device !";
inline constexpr std::string_view kFirmwareIdFailText = "\r\nWarning: get Firmware ID is fail !";
inline constexpr std::string_view kCannotFindText = "\r\nWarning: can't find the device !";
// Followed by the interface's hardware id, its path and the reason.
inline constexpr std::string_view kCannotOpenText =
    "\r\nWarning: a controller was found but cannot be opened: ";
inline constexpr std::string_view kUnknownDeviceConsoleText =
    "\r\nYou have connected an unkown device, please plug in the lumivane device. Thank you.";
inline constexpr std::string_view kAccessFailText =
    "Exception: Access the device is fail, a crash would happen !";
inline constexpr std::string_view kUnknownDeviceCaption = "Lumivane Warning: Unknown device";

struct IdentityValues {
  std::string serialNumber;  // decimal
  std::string hardwareId;    // eight upper-case hexadecimal digits
  std::string mcu;
  std::string xmlsId1;
  std::string xmlsId2;
};

class ConnectionWindow {
 public:
  virtual ~ConnectionWindow() = default;
  // Replaces the whole console box.
  virtual void setConsole(std::string_view text) = 0;
  virtual void setOpenCloseText(std::string_view text) = 0;
  virtual void updateModelStatus(int n) = 0;
  virtual void showIdentity(const IdentityValues& values) = 0;
  // Raw input of the touch interface for this window.
  virtual void registerRawInput() = 0;
  virtual void bringToFront() = 0;
};

struct ConnectionSettings {
  std::filesystem::path programFolder;
  // The maker's two vendor ids, searched in the third and fourth pass (0: no pass).
  std::uint16_t makerVid1 = 0;
  std::uint16_t makerVid2 = 0;
};

class ControllerConnection {
 public:
  ControllerConnection(lv_device::LumivaneDevice& device, DeviceParameters& loader,
                       ConnectionWindow& window, ConnectionSettings settings);

  void setProgram(testprogram::TestProgram* program) { program_ = program; }

  bool connectDevice();
  // False, touching nothing, when called again while a connection is under way
  // (a message box or the file dialog of the first lets events through). While
  // a reboot wait awaits a unit, another unit found is released again: false.
  bool CheckDeviceConnect();
  void function_GetXMLID();
  void DeviceDisconnect();

  bool connecting() const { return connecting_; }
  const std::string& m_XMLConfigPath() const { return xmlConfigPath_; }

 private:
  bool findController();
  bool identifyAndConfigure();
  std::string chooseConfiguration();
  void readRandomAccessIdentity();
  void openDebugInterface();
  void closeDebugInterface();
  void failAccess(bool configurationTouched, std::string_view reason = {});
  // During a reboot wait: true when the unit connected now is the one that
  // left; another unit is released and noted on the controller object.
  bool awaitedUnitIsBack();

  lv_device::LumivaneDevice& device_;
  DeviceParameters& loader_;
  ConnectionWindow& window_;
  ConnectionSettings settings_;
  testprogram::TestProgram* program_ = nullptr;
  std::string xmlConfigPath_;
  bool connecting_ = false;
};

}  // namespace LumivaneGUI
