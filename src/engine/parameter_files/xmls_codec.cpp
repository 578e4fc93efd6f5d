/*
 * Loads parameter files into memory and deciphers those whose name calls for it. decrypt_XMLSFile
 * drives the rest: it reads the stored bytes, and only for an XMLS name fetches the station's key
 * and deciphers with it. The first failing step ends the load, its reason passed on behind one
 * common prefix.
 */
#include "engine/parameter_files/xmls_codec.h"

#include <cerrno>
#include <fstream>
#include <iterator>

#include "engine/parameter_files/parameter_names.h"
#include "platform/system_calls.h"

namespace testprogram {
namespace {

using platform::crypto::Result;

// Either slash ends a folder, so "a\b/c.XMLS" gives "c.XMLS"; a path without one is its own last
// component.
std::string_view lastComponent(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

bool isXmlsName(std::string_view path) {
  const std::string_view name = lastComponent(path);
  // The size test comes first because size() - 5 would wrap on a shorter name.
  return name.size() >= 5 && asciiLower(name.substr(name.size() - 5)) == ".xmls";
}

Result encipherXmls(std::span<const std::uint8_t> plain, const platform::TripleDesKeyPair& key) {
  return platform::crypto::tripleDesCbcEncrypt(key.key, key.iv, plain);
}

Result decipherXmls(std::span<const std::uint8_t> stored, const platform::TripleDesKeyPair& key) {
  return platform::crypto::tripleDesCbcDecrypt(key.key, key.iv, stored);
}

Result readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return Result::failure("cannot open " + path + ": " + platform::errnoText(errno));
  }
  platform::crypto::Bytes bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  if (in.bad()) return Result::failure("cannot read " + path);
  return Result::success(std::move(bytes));
}

Result decrypt_XMLSFile(const std::string& path) {
  Result stored = readFileBytes(path);
  if (!stored) return Result::failure("Read failed with error: " + stored.error());
  // Returning before the key lookup lets a plain document load even when the key cannot be had.
  if (!isXmlsName(path)) return stored;
  const auto& key = platform::Keys::station().xmlsKey();
  if (!key) return Result::failure("Read failed with error: " + key.error());
  Result plain = decipherXmls(stored.value(), key.value());
  if (!plain) return Result::failure("Read failed with error: " + plain.error());
  return plain;
}

}  // namespace testprogram
