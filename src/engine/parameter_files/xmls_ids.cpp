/*
 * Derives the two identification values from the tail of a SHA-1 digest.
 */
#include "engine/parameter_files/xmls_ids.h"

#include "platform/crypto.h"

namespace testprogram {

XmlsIds xmlsIdsOfDigest(std::span<const std::uint8_t, 20> d) {
  // High byte first: bytes 18 and 19 holding 0x12 and 0x34 give 0x1234, or 4660.
  return XmlsIds{static_cast<std::uint16_t>(d[18] * 256 + d[19]),
                 static_cast<std::uint16_t>(d[16] * 256 + d[17])};
}

XmlsIds xmlsIdsOf(std::span<const std::uint8_t> storedBytes) {
  const auto digest = platform::crypto::sha1(storedBytes);
  return xmlsIdsOfDigest(std::span<const std::uint8_t, 20>(digest));
}

}  // namespace testprogram
