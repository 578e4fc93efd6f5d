#pragma once
// The station's ciphers and digests: single DES (program files), two-key Triple-DES
// (parameter and controller configuration files), SHA-1 (XMLS ids) and Base64, all over
// OpenSSL's EVP layer. Every operation works on whole buffers in memory; a failure
// (wrong key, bad padding, damaged input, missing provider) comes back as an error text,
// never as an empty buffer that looks like success.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace platform::crypto {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kDesKeySize = 8;
inline constexpr std::size_t kTripleDesKeySize = 16;  // two-key Triple-DES (K1 K2 K1)
inline constexpr std::size_t kBlockSize = 8;           // the vector's first 8 bytes are used
inline constexpr std::size_t kSha1Size = 20;

// Bytes or the reason there are none.
using Result = platform::Result<Bytes>;

// Loads OpenSSL's legacy provider (single DES lives there) together with the default
// one, once per process and thread-safe. Returns an error text when it cannot be
// loaded, std::nullopt when single DES is usable.
std::optional<std::string> ensureLegacyProvider();

// DES in CBC mode with PKCS #7 padding. `key` must be 8 bytes, `iv` at least 8 bytes
// (longer vectors are cut to the first block, as the station's 10-byte vectors are).
Result desCbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                     std::span<const std::uint8_t> plain);
Result desCbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                     std::span<const std::uint8_t> cipher);

// Two-key Triple-DES (EDE) in CBC mode with PKCS #7 padding; `key` is 16 bytes.
Result tripleDesCbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                           std::span<const std::uint8_t> plain);
Result tripleDesCbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                           std::span<const std::uint8_t> cipher);

std::array<std::uint8_t, kSha1Size> sha1(std::span<const std::uint8_t> data);

// Standard Base64 without line breaks.
std::string base64Encode(std::span<const std::uint8_t> data);
// Accepts line breaks and blanks between groups; anything else that is not Base64
// (bad characters, a missing padding, a cut group) is an error.
Result base64Decode(std::string_view text);

// Unpredictable bytes from OpenSSL's generator (trailer filler and the like).
Result randomBytes(std::size_t count);

// Overwrites the bytes with zeros in a way the compiler may not leave out, for
// buffers that held a secret before they are freed (OpenSSL's cleanse).
void cleanse(std::span<std::uint8_t> bytes);
void cleanse(std::string& text);

// Text helpers for keys written as hexadecimal digits.
std::optional<Bytes> fromHex(std::string_view hex);
std::string toHex(std::span<const std::uint8_t> bytes);

}  // namespace platform::crypto
