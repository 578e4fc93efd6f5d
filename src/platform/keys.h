#pragma once
// The station's secrets: cipher keys and vectors, the program-file password trailer's
// constants, the default station password, the parameter-file authentication text and
// the library check's challenge and answer. They live in keys.ini beside config.ini,
// never in the source, and are read once. Nothing here logs or prints a value; error
// texts name the file, section and key, never what was found there.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace platform {


// Single DES: 8-byte key, 10-byte vector of which the cipher uses the first 8.
struct DesKeyPair {
  std::array<std::uint8_t, 8> key{};
  std::array<std::uint8_t, 10> iv{};
};

// Two-key Triple-DES: 16-byte key, 10-byte vector of which the cipher uses the first 8.
struct TripleDesKeyPair {
  std::array<std::uint8_t, 16> key{};
  std::array<std::uint8_t, 10> iv{};
};

// Where the 512-byte password trailer of a program file hides the password.
struct PasswordTrailerConstants {
  std::size_t indexPosition = 0;  // offset of the index byte; beyond 255 + 7 * stride
  std::size_t stride = 0;         // distance between the password bytes, at least 1
  std::uint32_t mask = 0;         // XORed over each big-endian 32-bit word
};

// What the identity item sends to the controller's library and what it must answer.
struct LibraryCheckValues {
  std::array<std::uint8_t, 17> challenge{};
  std::array<std::uint8_t, 16> answer{};
};

using StationPasswordBytes = std::array<std::uint8_t, 8>;

// What the owner and mode of the keys file allow: a refusal by the rule of every
// file the station takes its settings from (judgeFileOwnership: anyone but the
// station's user or root owns it, or group or others may write it), so that nobody
// else can put keys there; a warning when others may read it. Both name the file.
struct KeysFileAccess {
  std::string refusal;
  std::string warning;
};
KeysFileAccess judgeKeysFileAccess(const std::filesystem::path& file, std::uint32_t owner,
                                   std::uint32_t mode, std::uint32_t stationUser);

class KeyReader;

class Keys {
 public:
  static constexpr std::string_view kFileName = "keys.ini";
  static constexpr std::size_t kTrailerSize = 512;

  // Reads `file`. Never throws: a missing, unreadable or refused file
  // (judgeKeysFileAccess, readTrustedFile), one larger than any keys file (64 KiB), or a malformed
  // value, shows up as the error of the lookups concerned. The text read is wiped
  // once the keys are taken.
  static Keys fromFile(const std::filesystem::path& file);
  // Takes the keys from `text`, the content of `file`, and then overwrites every
  // byte of `text` with zeros.
  static Keys fromText(std::string& text, const std::filesystem::path& file);

  // keys.ini in the program folder.
  static std::filesystem::path stationFile();
  // The station's keys, read from stationFile() the first time they are asked for
  // (thread-safe), unless a ScopedKeys is in force.
  static const Keys& station();

  const Result<TripleDesKeyPair>& xmlsKey() const { return xmls_; }
  const Result<TripleDesKeyPair>& configurationFileKey() const { return configurationFile_; }
  const Result<DesKeyPair>& programFileKey() const { return programFile_; }
  const Result<PasswordTrailerConstants>& passwordTrailer() const { return passwordTrailer_; }
  // The default station password (`PowerKey`): eight 7-bit characters.
  const Result<StationPasswordBytes>& powerKey() const { return powerKey_; }
  // The authentication text of the station's own parameter files (40 hexadecimal
  // characters), as written into and required of the parameter-flash backups.
  const Result<std::string>& parameterFileAuthentication() const {
    return parameterFileAuthentication_;
  }
  const Result<LibraryCheckValues>& libraryCheck() const { return libraryCheck_; }

  // Why the whole file cannot be used (missing, unreadable, refused); empty when it
  // was read.
  const std::string& fileError() const { return fileError_; }
  // A caution about the file that did not stop it from being read; empty when none.
  const std::string& fileWarning() const { return fileWarning_; }
  // Every reason a key cannot be used: the file's when there is one, otherwise one
  // line per key that is missing or malformed, naming the file and the key.
  std::vector<std::string> problems() const;

 private:
  Keys();
  void take(const KeyReader& reader);

  std::string fileError_;
  std::string fileWarning_;

  Result<TripleDesKeyPair> xmls_;
  Result<TripleDesKeyPair> configurationFile_;
  Result<DesKeyPair> programFile_;
  Result<PasswordTrailerConstants> passwordTrailer_;
  Result<StationPasswordBytes> powerKey_;
  Result<std::string> parameterFileAuthentication_;
  Result<LibraryCheckValues> libraryCheck_;
};

// Makes `keys` the station's keys for the life of this object (tests).
class ScopedKeys {
 public:
  explicit ScopedKeys(const Keys& keys);
  ~ScopedKeys();
  ScopedKeys(const ScopedKeys&) = delete;
  ScopedKeys& operator=(const ScopedKeys&) = delete;

 private:
  const Keys* previous_;
};

}  // namespace platform
