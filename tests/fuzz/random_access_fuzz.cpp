// Random-access values: the bytes a controller keeps for a setting turned into its
// value text, and a value text turned into the bytes to write, for every value kind
// and both byte orders. An encoded value always has the parameter's size, and the
// kinds that carry their value whole give it back unchanged.
#include <algorithm>
#include <string>
#include <vector>

#include "device/controller/random_access_parameter.h"
#include "fuzz_support.h"

namespace {

using namespace lv_device;

constexpr std::uint16_t kKinds[] = {ui_type::kNone,      ui_type::kHexBytes, ui_type::kDecimal,
                                    ui_type::kOnOff,     ui_type::kUtf16Text, ui_type::kBase64,
                                    ui_type::kAsciiText, 5};

void checkBytesToText(std::uint16_t kind, RandomAccessForm form,
                      std::span<const std::uint8_t> bytes) {
  const auto text = decodeRandomAccessValue(kind, form, bytes, "current");
  if (!text) return;
  const auto nb = static_cast<std::uint16_t>(bytes.size());
  const auto back = encodeRandomAccessValue(kind, form, *text, nb);
  if (kind == ui_type::kHexBytes || kind == ui_type::kBase64 ||
      (kind == ui_type::kDecimal && (nb == 2 || nb == 4))) {
    fuzz::check(back.has_value(), "a value read from the controller cannot be written back");
    fuzz::check(*back == std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                "a value read from the controller writes back other bytes: " + *text);
  }
  if (kind == ui_type::kHexBytes) {
    fuzz::check(text->size() == 2 + 2 * bytes.size(), "a hexadecimal value of the wrong length");
  }
}

void checkTextToBytes(std::uint16_t kind, RandomAccessForm form, std::string_view text,
                      std::uint16_t nb) {
  const auto bytes = encodeRandomAccessValue(kind, form, text, nb);
  if (!bytes) return;
  fuzz::check(bytes->size() == nb, "an encoded value is not the parameter's size");
  const auto back = decodeRandomAccessValue(kind, form, *bytes, "current");
  const bool plainText = text.find('\0') == std::string_view::npos &&
                         std::all_of(text.begin(), text.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (kind == ui_type::kAsciiText && plainText) {
    fuzz::check(back && *back == text, "an ASCII value reads back otherwise");
  }
  if (kind == ui_type::kUtf16Text && plainText) {
    fuzz::check(back && *back == text, "a text value reads back otherwise");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.byte();
  const std::uint16_t kind = kKinds[mode & 7];
  const RandomAccessForm form =
      (mode & 8) != 0 ? RandomAccessForm::BigEndian : RandomAccessForm::LittleEndian;
  const std::uint16_t nb = input.byte();
  const std::string_view text = input.piece();
  checkTextToBytes(kind, form, text, nb);
  checkBytesToText(kind, form, input.rest());
  return 0;
}
