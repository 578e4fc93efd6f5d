#pragma once
// The fingerprint of a parameter file: two 16-bit values from the SHA-1 digest of
// the file as stored (the enciphered bytes of an XMLS file).

#include <array>
#include <cstdint>
#include <span>

namespace testprogram {

struct XmlsIds {
  std::uint16_t XMLS_ID1 = 0;  // digest bytes 18 and 19
  std::uint16_t XMLS_ID2 = 0;  // digest bytes 16 and 17

  friend bool operator==(const XmlsIds&, const XmlsIds&) = default;
};

XmlsIds xmlsIdsOfDigest(std::span<const std::uint8_t, 20> digest);
XmlsIds xmlsIdsOf(std::span<const std::uint8_t> storedBytes);

}  // namespace testprogram
