// Touch input reports of every form, decoded into a contact container of any size.
// The decoder writes only the slots its layout declares, a generic contact lands in
// the slot of its own number, and positions stay within their 15 or 16 bits.
#include <algorithm>
#include <string>

#include "device/controller/touch_decode.h"
#include "fuzz_support.h"

namespace {

using namespace lv_device;

constexpr const char* kTypes[] = {"S", "T", "U", "R"};
// Put into the t field of every slot before decoding. A slot that still holds it afterwards is
// taken as not written.
constexpr std::uint16_t kUntouched = 0xBEEF;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.byte();
  TouchLayout layout;
  layout.type = kTypes[mode & 3];
  // The cast makes bytes from 128 up negative, so the decoder also meets negative contact counts.
  layout.nTouchPerReport = static_cast<std::int8_t>(input.byte());
  layout.nBytesTouch = input.byte();
  layout.nTouchesMax = input.byte();
  TouchesContainer container(input.byte());
  const auto report = input.rest();
  switch ((mode >> 2) & 3) {
    case 0: layout.inputLength = 62; break;
    case 1: layout.inputLength = 82; break;
    case 2: layout.inputLength = 0; break;
    default: layout.inputLength = static_cast<std::uint16_t>(std::min<std::size_t>(report.size(), 0xFFFF));
  }
  for (auto& t : container.touches) t.t = kUntouched;
  const std::size_t slots = container.touches.size();

  const bool decoded = decodeTouchReport(report, layout, container);
  fuzz::check(container.touches.size() == slots, "decoding changed the container's size");
  const TouchForm form = touchFormFor(layout.type, layout.inputLength);
  // Forms other than Generic are allowed at least ten slots whatever the layout says: with
  // nTouchesMax at 4 the limit is 10 for them and 4 for Generic.
  const std::size_t declared =
      std::max<std::size_t>(layout.nTouchesMax, form == TouchForm::Generic ? 0 : 10);
  // Runs before the result is looked at, so a refused report must leave these slots alone too.
  for (std::size_t k = declared; k < slots; ++k) {
    fuzz::check(container.touches[k].t == kUntouched,
                "a slot beyond the layout's contacts was written: " + std::to_string(k));
  }
  if (!decoded) return 0;
  fuzz::check(form != TouchForm::None && form != TouchForm::Refused,
              "a report was decoded in a form that has none");
  // The container may have fewer slots than the layout declares, so the smaller number bounds the
  // loop.
  for (std::size_t k = 0; k < std::min(declared, slots); ++k) {
    const OneTouch& t = container.touches[k];
    // The upper bound is the largest 16-bit position over 32767, a little above 2.
    fuzz::check(t.x >= 0.0F && t.y >= 0.0F && t.x <= 65535.0F / 32767.0F && t.y <= 65535.0F / 32767.0F,
                "a contact lies outside the report's coordinate range");
    // ID 0 is passed over as a slot without a contact. Otherwise slot 2 must hold contact 3.
    if (form == TouchForm::Generic && t.ID != 0) {
      fuzz::check(t.ID == k + 1 && t.ID <= layout.nTouchesMax,
                  "a generic contact is not in the slot of its number");
      fuzz::check(t.xu <= 0x7FFF && t.yu <= 0x7FFF, "a generic contact has more than 15 bits");
    }
  }
  return 0;
}
