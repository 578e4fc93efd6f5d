#pragma once
// The XMLS container: the parameter-file document under two-key Triple-DES in CBC
// mode with PKCS #7 padding, under the XMLS key from keys.ini. The controller
// configuration files use the same cipher under the configuration-file key.
// Deciphered documents stay in memory; no plain copy is ever written.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/crypto.h"
#include "platform/keys.h"

namespace testprogram {

// True for a last path component ending in ".xmls" (any letter case).
bool isXmlsName(std::string_view path);

platform::crypto::Result encipherXmls(std::span<const std::uint8_t> plain,
                                      const platform::TripleDesKeyPair& key);
platform::crypto::Result decipherXmls(std::span<const std::uint8_t> stored,
                                      const platform::TripleDesKeyPair& key);

// The whole file as stored; the error names the file and the system's reason.
platform::crypto::Result readFileBytes(const std::string& path);

// The document of a parameter file: deciphered under the station's XMLS key for an
// XMLS name, as stored otherwise. Fails with "Read failed with error: " and the
// reason when the file cannot be read or deciphered.
platform::crypto::Result decrypt_XMLSFile(const std::string& path);

}  // namespace testprogram
