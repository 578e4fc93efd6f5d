#include "engine/items/device_info.h"

#include <algorithm>
#include <array>

#include "device/controller/library_check.h"
#include "device/controller/lumivane_device.h"
#include "engine_core/test_item_services.h"
#include "engine_core/text_functions.h"
#include "engine/items/device_info_kind.h"
#include "platform/keys.h"

namespace testprogram::testitem {
namespace {

constexpr std::int32_t kProgressSteps = 5;
// Four fields of eight hexadecimal digits each, in the order hardware ID, firmware ID, width,
// height.
constexpr std::size_t kExpectedChars = 32;
constexpr std::size_t kFieldChars = 8;

// A step the model or the device layer threw out of, or a value the listing
// could not find.
constexpr std::uint32_t kErrorThrown = 1601;
constexpr std::uint32_t kErrorLibrarySet = 2001;
constexpr std::uint32_t kErrorLibraryGet = 2002;
constexpr std::uint32_t kErrorLibraryCompare = 3001;

// One expected field: hexadecimal with blanks around it allowed, 0 otherwise.
std::uint32_t expectedField(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return parseHex(field).value_or(0);
}

}  // namespace

DeviceInfo::DeviceInfo(std::uint32_t subType, std::int32_t position, std::string_view displayName,
                       lv_device::LumivaneDevice* device)
    : TestItem(subType, position, displayName, device) {
  SetupDesc(subType);
}

void DeviceInfo::SetupDesc(std::uint32_t subType) {
  services::trace("DeviceInfo::SetupDesc()");
  m_XML_TestType = device_info_kind::kDescription.name;
  if (const SubTypeDescription* row = device_info_kind::kDescription.subType(subType)) {
    m_XML_TestName = row->name;
    m_Description = row->description;
  }
  m_Type = "DeviceInfo\t: " + m_XML_TestName;
  m_enConsole = true;
  m_enLog = true;
}

void DeviceInfo::Execute() {
  TestItem::Execute();
  // A sub-type without a run sequence must not end failed with code 0.
  if (m_SubType != 15 && m_SubType != 107 && m_SubType != 16) {
    FailNotAvailable("DeviceInfo", kProgressSteps);
    return;
  }
  RunGuarded(
      kErrorThrown,
      [this] {
        if (!RunPrologue("DeviceInfo", kProgressSteps)) return;
        if (m_SubType == 15) {
          SetRichText("Check FWID ...", true);
          // The sub-type number doubles as the mask: 15 is 1 + 2 + 4 + 8, which selects all four
          // checks.
          m_Result = Check_FWID(m_SubType);
        } else if (m_SubType == 107) {
          SetRichText("Get HW/SN/FW ...", true);
          // 107 - 100 leaves 7, which is 1 + 2 + 4: hardware ID, serial number and firmware lines.
          m_Result = Get_HWSN(m_SubType - 100);
        } else {
          SetRichText("Check External Library ...", true);
          m_Result = Check_External_Library();
        }
        // The state has to be derived first, because the next line wipes the value it is judged
        // on.
        m_TestState = m_Result == kResultPass ? t_TState::Pass : t_TState::Fail;
        m_Result = 0;
        FullProgress();
      },
      [this] { FullProgress(); });
}

double DeviceInfo::Check_FWID(std::uint32_t mask) {
  services::trace("DeviceInfo::Check_FWID()");
  lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  // Cutting at 32 characters drops the measured half that an earlier run appended, so repeated
  // runs do not grow the string. A shorter string is filled up with '0': with only eight
  // characters given, the firmware ID, width and height are all expected to be 0.
  std::string text = m_StrValue.substr(0, std::min(m_StrValue.size(), kExpectedChars));
  text.resize(kExpectedChars, '0');

  std::uint16_t firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0, frameWidth = 0,
                frameHeight = 0;
  MOD_GetPhyParams(firstColumn, lastColumn, firstRow, lastRow, frameWidth, frameHeight);
  // First and last are both inclusive, hence the + 1: columns 0 to 79 give a width of 80.
  const auto width = static_cast<std::uint32_t>(lastColumn - firstColumn + 1);
  const auto height = static_cast<std::uint32_t>(lastRow - firstRow + 1);

  const std::array<std::uint32_t, 4> measured{device.hardwareId(), device.firmwareId(), width,
                                              height};
  const std::array<std::uint32_t, 4> bits{kCheckHardwareId, kCheckFirmwareId, kCheckWidth,
                                          kCheckHeight};
  // A field that is not selected is still written, as eight zeros, so that every field keeps its
  // fixed offset.
  for (std::size_t f = 0; f < measured.size(); ++f)
    text += (mask & bits[f]) ? UpperHex(measured[f], 8) : std::string(kFieldChars, '0');
  m_StrValue = text;

  std::array<std::uint32_t, 4> expected{};
  // Only the first 32 characters are parsed here: field 2, the width, comes from characters 16 to
  // 23.
  for (std::size_t f = 0; f < expected.size(); ++f)
    expected[f] = expectedField(std::string_view(text).substr(f * kFieldChars, kFieldChars));
  // Measured field f starts at 32 + 8 * f, so the firmware ID is shown from characters 40 to 47.
  const auto shown = [&text](std::size_t f) {
    return text.substr(kExpectedChars + f * kFieldChars, kFieldChars);
  };

  struct Field {
    std::string line;
    std::uint32_t code;
    const char* message;
  };
  // Width and height are shown in decimal although the parameter string holds them in hexadecimal:
  // an expected "00000050" appears as 80. All four lines are built in advance, and the mask
  // decides below which are shown.
  const std::array<Field, 4> fields{{
      {"H/W ID(H)=" + shown(0) + " (" + UpperHex(expected[0], 8) + ")", 1602, "HWID Is Error"},
      {"F/W ID(H)=" + shown(1) + " (" + UpperHex(expected[1], 8) + ")", 1603, "FWID Is Error"},
      {"TP Width=" + std::to_string(width) + " (" + std::to_string(expected[2]) + ")", 1604,
       "TP Width Is Error"},
      {"TP Height=" + std::to_string(height) + " (" + std::to_string(expected[3]) + ")", 1605,
       "TP Height Is Error"},
  }};
  bool differs = false;
  // The loop goes on after a mismatch so that each selected field gets its console line. If the
  // hardware ID and the height both differ, 1602 is reported first and 1605 last.
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (!(mask & bits[f])) continue;
    AddConsoleAndLog(fields[f].line);
    if (expected[f] != measured[f]) {
      differs = true;
      m_TestState = t_TState::Fail;
      Fail(fields[f].code, fields[f].message);
    }
  }
  // Execute compares this value with kResultPass, so an error code such as 1603 counts as a
  // failure there.
  return differs ? static_cast<double>(m_ErrorCode) : kResultPass;
}

double DeviceInfo::Get_HWSN(std::uint32_t mask) {
  services::trace("DeviceInfo::Get_HWSN()");
  const lv_device::LumivaneDevice& device = *m_LumivaneDevice;
  if (mask & kListHardwareId) AddConsoleAndLog("H/W ID(H)=" + UpperHex(device.hardwareId(), 8));
  if (mask & kListSerial) AddConsoleAndLog("SN=" + std::to_string(device.serialNo()));
  if (mask & kListFirmware) AddConsoleAndLog("F/W ID(H)=" + getFWID());
  // The model throws for a name its configuration lacks: the run then stops on it.
  for (const char* name : {"XMLS_ID1", "XMLS_ID2"}) {
    const auto value = static_cast<std::uint32_t>(device.m_Parameters.get(name));
    // These two values are listed with four hexadecimal digits, unlike the eight of the hardware
    // ID.
    AddConsoleAndLog(std::string(name) + "(H)=" + UpperHex(value, 4));
  }
  return kResultPass;
}

// Builds the text from the eight hexadecimal digits. 0x13302178 gives "13302178": digit 4 is '2',
// hence "S", the first four digits give 1.3.30, and the low twelve bits, 0x178, are printed in
// decimal as r376. A family digit other than 1 or 2 is shown as "X".
std::string FirmwareText(std::uint32_t firmwareId) {
  if (firmwareId == 0) return {};
  const std::string digits = UpperHex(firmwareId, 8);
  const char family = digits[4];
  const char* letter = family == '1' ? "T" : family == '2' ? "S" : "X";
  return std::string(letter) + digits[0] + "." + digits[1] + "." + digits.substr(2, 2) + " (r" +
         std::to_string(firmwareId & 0xFFF) + ")";
}

std::string DeviceInfo::getFWID() {
  services::trace("DeviceInfo::getFWID()");
  return FirmwareText(m_LumivaneDevice->firmwareId());
}

double DeviceInfo::Check_External_Library() {
  services::trace("DeviceInfo::Check External Library()");
  const auto& values = platform::Keys::station().libraryCheck();
  // Without the station's check values nothing is sent to the controller. The reason goes to the
  // console and the item fails with the same code as a wrong answer, 3001.
  if (!values) {
    AddConsoleLine("Warning: " + values.error());
    Fail(kErrorLibraryCompare, "Compare External Library Error");
    return kResultFail;
  }
  // The device's smart pointer keeps ownership; this raw pointer is only lent to the check.
  UsbHid::usbHidCommunication* touch = m_LumivaneDevice->m_HidTouch.get();
  using lv_device::LibraryCheckOutcome;
  switch (lv_device::RunLibraryCheck(touch, values.value())) {
    case LibraryCheckOutcome::Answered:
      SetRichText("Finish.", true);
      return kResultPass;
    case LibraryCheckOutcome::SetRefused:
      Fail(kErrorLibrarySet, "Set Feature Error");
      return kResultFail;
    case LibraryCheckOutcome::GetFailed:
      Fail(kErrorLibraryGet, "Get Feature Error");
      return kResultFail;
    case LibraryCheckOutcome::WrongAnswer:
      SetRichText("Compare Error", true);
      Fail(kErrorLibraryCompare, "Compare External Library Error");
      return kResultFail;
  }
  // Reached only for an outcome that the switch does not list, which then counts as a failure.
  return kResultFail;
}

void DeviceInfo::Dispose(bool disposing) { TestItem::Dispose(disposing); }

}  // namespace testprogram::testitem
