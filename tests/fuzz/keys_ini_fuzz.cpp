// keys.ini: every key the station reads from it. A key is either usable as its kind
// requires or refused with a reason, and no reason ever repeats key material.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/ini.h"
#include "platform/keys.h"

namespace {

bool hexOnly(std::string_view text) {
  for (const char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

template <typename T>
void checkKey(const platform::Result<T>& value, const std::vector<std::string>& secrets) {
  if (value.ok()) return;
  fuzz::check(!value.error().empty(), "a refused key gives no reason");
  for (const auto& secret : secrets) {
    fuzz::check(value.error().find(secret) == std::string::npos,
                "a key's reason repeats the key: " + value.error());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUpStation();
  const auto path = fuzz::writeScratch("keys.ini", {data, size});
  const platform::Keys keys = platform::Keys::fromFile(path);

  // Key material as the file holds it: hexadecimal values of 16 digits or more
  // (no reason text can hold such a run by itself), and the station password.
  const auto ini = platform::IniFile::fromText(fuzz::asText({data, size}));
  std::vector<std::string> secrets;
  for (const char* section : {"XMLS", "ConfigFile", "ProgramFile"}) {
    for (const char* key : {"Key", "IV"}) {
      if (const auto v = ini.find(section, key); v && v->size() >= 16 && hexOnly(*v)) secrets.push_back(*v);
    }
  }
  for (const auto& [section, key] : {std::pair{"LibraryCheck", "Challenge"},
                                     std::pair{"LibraryCheck", "Answer"},
                                     std::pair{"ParameterFile", "AuthenticationHash"}}) {
    if (const auto v = ini.find(section, key); v && v->size() >= 16 && hexOnly(*v)) secrets.push_back(*v);
  }
  checkKey(keys.xmlsKey(), secrets);
  checkKey(keys.configurationFileKey(), secrets);
  checkKey(keys.programFileKey(), secrets);
  checkKey(keys.powerKey(), secrets);
  checkKey(keys.parameterFileAuthentication(), secrets);
  checkKey(keys.libraryCheck(), secrets);
  checkKey(keys.passwordTrailer(), secrets);

  if (keys.passwordTrailer().ok()) {
    const auto& t = keys.passwordTrailer().value();
    fuzz::check(t.stride >= 1 && 255 + 7 * t.stride < t.indexPosition &&
                    t.indexPosition < platform::Keys::kTrailerSize,
                "password trailer constants that reach outside the trailer were taken");
  }
  if (keys.powerKey().ok()) {
    for (const auto b : keys.powerKey().value()) {
      fuzz::check(b >= 0x20 && b <= 0x7E, "a station password with a character outside 7-bit text");
    }
  }
  if (keys.parameterFileAuthentication().ok()) {
    const auto& text = keys.parameterFileAuthentication().value();
    fuzz::check(text.size() == 40 && hexOnly(text), "an authentication text of the wrong form");
  }
  return 0;
}
