// Status replies: protocol 1's feature report and protocol 2's bulk reply, and the
// flags they set. The words are read from their places in the reply, and the counts
// the flags carry stay within the bits they come from.
#include <string>

#include "device/controller/lumivane_device.h"
#include "device/controller/status_decode.h"
#include "fuzz_support.h"

namespace {

using namespace lv_device;

// Bytes past the end count as zero, so the helper can be given any offset; bytes 34 12 at `at`
// give 0x1234.
std::uint16_t le(std::span<const std::uint8_t> r, std::size_t at) {
  const std::uint16_t low = at < r.size() ? r[at] : 0;
  const std::uint16_t high = at + 1 < r.size() ? r[at + 1] : 0;
  return static_cast<std::uint16_t>(low | (high << 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.byte();
  const std::uint32_t firmwareId = static_cast<std::uint32_t>(input.u16()) << 16 | input.u16();
  const auto reply = input.rest();

  StatusWords words;
  // Bit 0 of the mode byte picks the bulk or the feature reply; the other seven bits go to the
  // palm rule further down.
  if ((mode & 1) != 0) {
    const auto bulk = statusWordsFromBulk(reply);
    if (!bulk) {
      // The size is tested first, so reply[1] is read only when at least 12 bytes exist. A refusal
      // is right for a short reply or for one whose second byte is not 5.
      fuzz::check(reply.size() < 12 || reply[1] != 5, "a whole status reply was refused");
      return 0;
    }
    fuzz::check(reply.size() >= 12 && bulk->hasImgSource, "a short status reply was taken");
    // Each word has its high byte first: 12 34 at offsets 6 and 7 must give a w1 of 0x1234.
    fuzz::check(bulk->w1 == (reply[6] << 8 | reply[7]) && bulk->w2 == (reply[8] << 8 | reply[9]) &&
                    bulk->imgSource == (reply[10] << 8 | reply[11]),
                "a bulk status word is not read big-endian from its place");
    words = *bulk;
  } else {
    const auto feature = statusWordsFromFeature(reply);
    if (!feature) {
      fuzz::check(reply.size() < 8, "a whole status report was refused");
      return 0;
    }
    fuzz::check(reply.size() >= 8, "a short status report was taken");
    words = *feature;
    fuzz::check(words.w1 == le(reply, 0) && words.w2 == le(reply, 2) && words.w3 == le(reply, 4) &&
                    words.w4 == le(reply, 6) && !words.hasImgSource,
                "a feature status word is not read little-endian from its place");
  }

  LumivaneDevice device;
  // The shift leaves 0 to 127, so the signed cast cannot turn negative.
  const bool decodeW4 = powerOnPalmRule(firmwareId, static_cast<std::int8_t>(mode >> 1));
  applyStatusWords(device, words, decodeW4);
  const std::int32_t localMin = device.Status_N_localmin;
  // The rule's answer also sets the limit: the count may reach 255 when W4 is decoded, otherwise
  // 31.
  fuzz::check(localMin >= 0 && localMin <= (decodeW4 ? 0xFF : 0x1F),
              "the local-minimum count leaves its bits: " + std::to_string(localMin));
  // A w2 of 0x0A03 must give a counter of 10.
  fuzz::check(device.Status_ResetCounter == (words.w2 >> 8), "the reset counter is not W2's high byte");
  return 0;
}
