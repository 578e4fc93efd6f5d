#pragma once
// A controller setting reached by its memory address rather than through the
// parameter table (identification texts, serial numbers, calibration and timing
// registers), and the conversion of its value text to and from the bytes the
// controller keeps, by value kind and controller family.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lv_device {

// Value kinds (`UIType`).
namespace ui_type {
inline constexpr std::uint16_t kNone = 0;
inline constexpr std::uint16_t kHexBytes = 1;
inline constexpr std::uint16_t kDecimal = 2;
inline constexpr std::uint16_t kOnOff = 3;
inline constexpr std::uint16_t kUtf16Text = 4;
inline constexpr std::uint16_t kBase64 = 6;
inline constexpr std::uint16_t kAsciiText = 7;
}  // namespace ui_type

// The group whose parameters a type S controller serves through the feature
// report; the others are reached as registers.
inline constexpr std::string_view kIdentificationGroup = "Identification";

// Feature report 0xF3 of the random-access handle: byte 1 the length code,
// bytes 2-5 the address, the value bytes after it.
namespace random_access {
inline constexpr std::uint8_t kReport = 0xF3;
inline constexpr std::uint8_t kAddressOnly = 0x04;  // length code of a bare address (arms a read)
inline constexpr std::uint8_t kLongData = 0x40;     // length-code bit: a further chunk of a long write
inline constexpr std::size_t kAddress = 2;
inline constexpr std::size_t kReplyData = 6;
inline constexpr std::size_t kReadChunk = 56;
inline constexpr std::size_t kWriteChunk = 60;
}  // namespace random_access

// How a controller family lays out addresses and values.
enum class RandomAccessForm {
  BigEndian,     // types T and R
  LittleEndian,  // type S
};

// The form of a controller type letter; nothing for the families that have no
// random-access channel.
std::optional<RandomAccessForm> randomAccessForm(std::string_view typeLetter);

class RandomAccessParameter {
 public:
  RandomAccessParameter() = default;
  RandomAccessParameter(std::string name, std::string description, std::string group,
                        std::string subGroup, std::uint32_t address, std::uint16_t uiType,
                        std::uint16_t nbBytes, std::string value);

  const std::string& Name() const { return m_Name; }
  const std::string& Description() const { return m_Description; }
  const std::string& Group() const { return m_Group; }
  const std::string& SubGroup() const { return m_SubGroup; }
  std::uint32_t Address() const { return m_Address; }
  std::uint16_t UIType() const { return m_UIType; }
  std::uint16_t NbBytes() const { return m_NbBytes; }
  const std::string& Value() const { return m_Value; }
  bool UpToDate() const { return m_UpToDate; }

  void set_Name(std::string v) { m_Name = std::move(v); }
  void set_Description(std::string v) { m_Description = std::move(v); }
  void set_Group(std::string v) { m_Group = std::move(v); }
  void set_SubGroup(std::string v) { m_SubGroup = std::move(v); }
  void set_Address(std::uint32_t v) { m_Address = v; }
  void set_UIType(std::uint16_t v) { m_UIType = v; }
  void set_NbBytes(std::uint16_t v) { m_NbBytes = v; }
  // A different text means the controller may no longer hold it.
  void set_Value(std::string v);
  void set_UpToDate(bool v) { m_UpToDate = v; }

  // Type S parameters outside the identification group are registers.
  bool isRegister() const { return m_Group != kIdentificationGroup; }

 private:
  std::string m_Name;
  std::string m_Description;
  std::string m_Group;
  std::string m_SubGroup;
  std::uint32_t m_Address = 0;
  std::uint16_t m_UIType = ui_type::kNone;
  std::uint16_t m_NbBytes = 0;
  std::string m_Value;
  bool m_UpToDate = false;
};

// ---- value codecs ---------------------------------------------------------

// The value text of `bytes` (the parameter's `NbBytes` bytes as the controller
// keeps them). Kind 0 keeps `current`. Nothing when the kind is unknown or the
// bytes cannot hold a value of that kind.
std::optional<std::string> decodeRandomAccessValue(std::uint16_t uiType, RandomAccessForm form,
                                                   std::span<const std::uint8_t> bytes,
                                                   std::string_view current);

// The `nbBytes` bytes to write for `value`. Nothing when the text cannot be
// converted: unknown kind, a text that does not fit (a value is never cut),
// a hexadecimal text shorter than its positions, bad Base64.
std::optional<std::vector<std::uint8_t>> encodeRandomAccessValue(std::uint16_t uiType,
                                                                  RandomAccessForm form,
                                                                  std::string_view value,
                                                                  std::uint16_t nbBytes);

// A 32-bit address in the form's byte order.
void putRandomAccessAddress(std::span<std::uint8_t> at, RandomAccessForm form, std::uint32_t address);

}  // namespace lv_device
