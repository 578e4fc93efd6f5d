#pragma once
// One numbered parameter of a protocol-2 controller, its value held as text.

#include <cstdint>
#include <string>
#include <string_view>

namespace parameters {

struct HeadedParameter {
  std::string Name;
  std::string Description;
  std::uint8_t ParamType = 0;
  std::uint16_t Length = 0;         // data bytes in the tagged record
  std::string Protection = "Internal";
  bool Available = false;           // only parameters the controller has are sent
  bool UpToDate = false;            // parameters in step with the controller are not sent
  bool AsHexa = false;

  const std::string& get_Value() const { return Value; }
  // A text starting with "0x" (lower-case x) is in hexadecimal form. Only a
  // changed text makes the parameter due for sending again.
  void set_Value(std::string_view text) {
    AsHexa = text.starts_with("0x");
    if (text != Value) {
      Value = std::string(text);
      UpToDate = false;
    }
  }

  friend bool operator==(const HeadedParameter&, const HeadedParameter&) = default;

 private:
  std::string Value;
};

}  // namespace parameters
