#pragma once
// The one object that stands for the connected touch controller. The main
// window, the run engine, the items and the touch viewers read many of its
// fields directly; every field that more than one thread touches is atomic or
// guarded.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/controller/controller_unit.h"
#include "device/controller/full_screen_surface.h"
#include "device/controller/random_access_parameter.h"
#include "device/controller/shared_value.h"
#include "device/controller/touches.h"
#include "device/flash/flash.h"
#include "device/hid/usb_hid_communication.h"
#include "device/parameters/headed_parameters.h"
#include "device/parameters/parameters.h"

namespace lv_device {

// Reboot state values shared by the setup items and the main window.
namespace reboot {
inline constexpr std::int32_t kIdle = 0;
inline constexpr std::int32_t kRequested = 1;
inline constexpr std::int32_t kWaiting = 2;
inline constexpr std::int32_t kDeviceGone = 12;
inline constexpr std::int32_t kDeviceBack = 22;
inline constexpr std::int32_t kReconnectFailed = 23;
inline constexpr std::int32_t kTracking = 55;
inline constexpr std::int32_t kTrackingEnded = 99;
}  // namespace reboot

// Outcome of sizing the frame buffers. `Fatal` is the device layer's one
// fatal stop: the message has been shown and the process must end with exit
// code 1 (main does that; the device layer never ends the process itself).
enum class ResizeResult { Done, Fatal };

class LumivaneDevice {
 public:
  LumivaneDevice();
  ~LumivaneDevice();
  LumivaneDevice(const LumivaneDevice&) = delete;
  LumivaneDevice& operator=(const LumivaneDevice&) = delete;

  // ---- Owned objects ----
  std::unique_ptr<UsbHid::usbHidCommunication> m_HidTouch;
  std::unique_ptr<UsbHid::usbHidCommunication> m_HidCustom;
  std::unique_ptr<UsbHid::usbHidCommunication> m_HidParams;  // made by openRandomAccessParameters
  std::shared_ptr<FullScreenSurface> m_FullScreen;            // filled by the drawing items
  // The legacy parameter table; it also holds the vendor and product id to look for.
  parameters::Parameters m_Parameters;
  parameters::HeadedParameters m_HeadedParameters;

  // ---- Identification ----
  std::atomic<std::uint32_t> m_firmwareId{0};
  // The last identification pass met feature reports too short for the layout it
  // reads, and so read no identifier from them.
  std::atomic<bool> m_IdentificationReportShort{false};
  std::atomic<std::uint32_t> m_hardwareId{0};
  // The controller's one serial number in a run: it names its kept files,
  // its identity checks and its log lines. The connection sets it (readDeviceID,
  // then the random-access "Serial Number" when that reads as a number).
  std::atomic<std::uint32_t> m_serialNo{0};
  // The serial of the identification report last read (readFeatureReport).
  std::atomic<std::uint32_t> m_reportSerialNo{0};
  std::atomic<std::uint16_t> m_revisionId{0};
  std::atomic<std::uint16_t> m_build_no{0};
  std::atomic<std::uint16_t> m_SVNRevision{0};
  Guarded<std::string> m_ControllerType;
  std::atomic<std::uint8_t> m_ProtocolVersion{0};
  std::atomic<std::uint8_t> m_AlgorithmVersion{0};
  std::atomic<bool> m_ImagePolling{false};
  std::atomic<bool> m_isISPMode{false};
  Guarded<std::string> m_ICSerialNumber;
  std::atomic<std::uint8_t> m_nTouchesMax{10};
  std::atomic<std::int32_t> m_NTouchPerReport{10};
  std::atomic<std::uint8_t> m_NBytesTouch{5};

  // ---- Command parameters (read by GetParametersByCommand) ----
  std::atomic<bool> m_SupportCommandSpeedup{false};
  std::atomic<std::int32_t> m_Command_XMLS_ID1{0};
  std::atomic<std::int32_t> m_Command_XMLS_ID2{0};
  std::atomic<std::int32_t> m_Command_Phy_Frmbuf_W{0};
  std::atomic<std::int32_t> m_Command_Phy_Frmbuf_H{0};
  std::atomic<std::int32_t> m_Command_Phy_X0{0};
  std::atomic<std::int32_t> m_Command_Phy_X1{0};
  std::atomic<std::int32_t> m_Command_Phy_Y0{0};
  std::atomic<std::int32_t> m_Command_Phy_Y1{0};
  std::atomic<std::int32_t> m_Command_LVS_CFG{0};
  std::atomic<std::int32_t> m_Command_LCD_W_mm_x10{0};
  std::atomic<std::int32_t> m_Command_LCD_H_mm_x10{0};
  std::atomic<std::int32_t> m_Command_AUTOCAL_GEN_CFG{0};
  std::atomic<std::int32_t> m_Command_CAL_NFRAMES{0};
  std::atomic<std::int32_t> m_Command_THRESHOLD{0};

  // ---- Frame geometry and buffers ----
  std::atomic<std::uint16_t> m_FrameWidth{48};
  std::atomic<std::uint16_t> m_FrameHeight{32};
  std::atomic<std::uint16_t> m_FirstCS{0};
  std::atomic<std::uint16_t> m_LastCS{0};
  std::atomic<std::uint16_t> m_FirstCD{0};
  std::atomic<std::uint16_t> m_LastCD{0};
  std::vector<std::uint16_t> m_Image;     // guarded by m_FrameMutex
  std::vector<std::uint8_t> m_inBuffer;   // guarded by m_FrameMutex
  std::atomic<std::uint32_t> m_frameSizeMax{0};
  std::atomic<std::uint32_t> m_rawDataBufSize{0};
  std::atomic<std::int32_t> m_USB_DBG_CFG{0};
  mutable std::mutex m_FrameMutex;

  // ---- Status flags (written by ControllerUpdateStatus) ----
  std::atomic<bool> Status_SoftReset{false};
  std::atomic<bool> Status_ParameterMode{false};
  std::atomic<bool> Status_FlashMode{false};
  std::atomic<bool> Status_UpdateFW{false};
  std::atomic<bool> Status_UpdatePFlash{false};
  std::atomic<bool> Status_UpdateRefImg{false};
  std::atomic<bool> Status_RetrievePFlash{false};
  std::atomic<bool> Status_RetrieveRefImg{false};
  std::atomic<bool> Status_AlgoEnable{false};
  std::atomic<bool> Status_CalibrationFull{false};
  std::atomic<bool> Status_CalibrationAuto{false};
  std::atomic<bool> Status_TouchesDetected{false};
  std::atomic<std::uint8_t> Status_ResetCounter{0};
  std::atomic<bool> Status_PopLocalMin{false};
  std::atomic<bool> Status_PopRegion{false};
  std::atomic<bool> Status_PopFinish{false};
  std::atomic<std::int32_t> Status_N_localmin{0};
  std::atomic<bool> Status_PowerOnPalmNotReady{false};
  std::atomic<bool> Status_SetTestCommandReady{false};
  std::atomic<bool> Status_PowerOnPalmFinish{false};
  std::atomic<bool> Status_PowerOnPalmProcessing{false};
  std::atomic<bool> Status_PowerOnPalmByPass{false};
  std::atomic<std::uint16_t> Status_ImgSource{0};

  // ---- Shared state kept for other parts ----
  std::atomic<std::int32_t> m_RebootDevice{reboot::kIdle};
  // While a reboot wait lasts: the unit that left (AwaitedUnit), and the last
  // other unit that the connection found in its place and refused.
  Guarded<std::optional<ControllerUnit>> m_UnitThatLeft;
  Guarded<std::optional<ControllerUnit>> m_OtherUnitSeen;
  std::atomic<bool> m_DebugInterfaceOpen{false};
  std::atomic<std::uint16_t> m_currentImgSrc{0};
  std::atomic<bool> m_DeviceBootReady{false};
  std::atomic<bool> m_Status_Execution_Button_Lock{false};
  std::atomic<bool> DSP_Stopped{false};
  Guarded<std::array<std::uint8_t, 8>> m_DefinedPSW;

  // Set once the frame-size stop happened; main ends the process with 1.
  std::atomic<bool> m_FatalStop{false};

  // The refused-firmware text of the controller check (a station setting;
  // empty refuses nothing).
  Guarded<std::string> m_RefusedFirmwareText;

  // ---- Property accessors ----
  std::uint32_t firmwareId() const { return m_firmwareId.load(); }
  void set_firmwareId(std::uint32_t v) { m_firmwareId.store(v); }
  std::uint32_t hardwareId() const { return m_hardwareId.load(); }
  void set_hardwareId(std::uint32_t v) { m_hardwareId.store(v); }
  std::uint32_t serialNo() const { return m_serialNo.load(); }
  std::uint32_t reportSerialNo() const { return m_reportSerialNo.load(); }
  void set_serialNo(std::uint32_t v) { m_serialNo.store(v); }
  std::uint16_t revisionId() const { return m_revisionId.load(); }
  std::uint16_t build_no() const { return m_build_no.load(); }
  std::string ControllerType() const { return m_ControllerType.get(); }
  void set_ControllerType(std::string_view v) { m_ControllerType.set(std::string(v)); }
  std::uint16_t SVNRevision() const { return m_SVNRevision.load(); }
  void set_SVNRevision(std::uint16_t v) { m_SVNRevision.store(v); }
  std::uint8_t ProtocolVersion() const { return m_ProtocolVersion.load(); }
  void set_ProtocolVersion(std::uint8_t v) { m_ProtocolVersion.store(v); }
  bool IsISPMode() const { return m_isISPMode.load(); }
  void set_IsISPMode(bool v) { m_isISPMode.store(v); }
  std::string ICSerialNumber() const { return m_ICSerialNumber.get(); }
  void set_ICSerialNumber(std::string_view v) { m_ICSerialNumber.set(std::string(v)); }
  std::uint8_t nTouchesMax() const { return m_nTouchesMax.load(); }
  std::int32_t NTouchPerReport() const { return m_NTouchPerReport.load(); }
  std::uint16_t currentImgSrc() const { return m_currentImgSrc.load(); }
  void set_currentImgSrc(std::uint16_t v) { m_currentImgSrc.store(v); }
  bool DebugInterfaceOpen() const { return m_DebugInterfaceOpen.load(); }
  void set_DebugInterfaceOpen(bool v) { m_DebugInterfaceOpen.store(v); }
  bool DeviceBootReady() const { return m_DeviceBootReady.load(); }
  void set_DeviceBootReady(bool v) { m_DeviceBootReady.store(v); }
  std::int32_t RebootDevice() const { return m_RebootDevice.load(); }
  void set_RebootDevice(std::int32_t v) { m_RebootDevice.store(v); }
  // Where the run thread and the window's thread meet: the state changes only
  // from the value the caller saw.
  bool exchangeRebootDevice(std::int32_t expected, std::int32_t desired) {
    return m_RebootDevice.compare_exchange_strong(expected, desired);
  }
  bool Status_Execution_Button_Lock() const { return m_Status_Execution_Button_Lock.load(); }
  void set_Status_Execution_Button_Lock(bool v) { m_Status_Execution_Button_Lock.store(v); }
  std::array<std::uint8_t, 8> DefinedPSW() const { return m_DefinedPSW.get(); }
  void set_DefinedPSW(const std::array<std::uint8_t, 8>& v) { m_DefinedPSW.set(v); }

  // Type letter, then d.d.dd and " (r<revision>)"; "I" in recovery mode.
  std::string fwIdString() const;

  // ---- Identification and the controller check ----
  void readDeviceID();
  void readFeatureReport();
  bool IdentificationReportShort() const { return m_IdentificationReportShort.load(); }
  bool GetPlatformIDFromFlash(std::span<std::uint8_t, 8> buffer);
  std::int32_t Vnd_Check_HashCode();
  void closeDevice();
  void openRandomAccessParameters();
  void closeRandomAccessParameters();
  void clearParameters();

  // ---- Commands and status ----
  // True when the command went out (the controller may still refuse it).
  bool ControllerSendCommand(UsbHid::usbHidCommunication* hid, std::uint8_t code,
                             std::uint16_t value);
  bool ControllerUpdateStatus();
  std::int16_t CalibrationOnGoing();
  std::int16_t IsInFlashMode();
  std::vector<std::uint8_t> ControllerGetBuffer(bool& ok);
  void ControllerStartDebugInterface();
  void ControllerStopDebugInterface();
  void ControllerStartDebugInterface_RQ();
  void ControllerStopDebugInterface_RQ();
  void openThread();
  void closeThread();

  // ---- Touches ----
  bool ControllerGetTouches(TouchesContainer& container);

  // ---- Raw frames ----
  ResizeResult ResizeArrays();
  bool updateImageData();
  // Copies the whole frame; false (destination untouched) when the frame
  // could not be fetched or the destination is too small.
  bool ControllerGetImg(std::span<std::uint16_t> destination, bool refresh);
  bool ControllerGetImg(std::span<std::uint16_t> destination);

  std::uint32_t frameNodes() const {
    return static_cast<std::uint32_t>(m_FrameWidth.load()) * m_FrameHeight.load();
  }

  // ---- Parameter image, random-access parameters and the programmer ----
  // (lumivane_device_parameter_transfer.cpp, lumivane_device_random_access.cpp,
  // lumivane_device_parameter_flash.cpp)
  flash::Flash m_Flash;
  // Filled by the configuration loader from the parameter file's random-access section.
  std::vector<RandomAccessParameter> m_RandomAccessParameters;
  bool tx_usb();
  bool rx_usb();
  bool ControllerGetParams();
  bool ControllerSendParams();
  void GetParametersByCommand();
  bool readRandomAccessParameter(RandomAccessParameter& parameter);
  bool writeRandomAccessParameter(RandomAccessParameter& parameter);
  std::int32_t PFlashOperation(std::int32_t operation);

 private:
  bool touchAttached() const;
  bool customAttached() const;
  void pumpMessages();
  bool waitForStream(bool wantData);
};

}  // namespace lv_device
