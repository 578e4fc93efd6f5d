#include "platform/keys.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/crypto.h"
#include "platform/ini.h"
#include "platform/number_text.h"
#include "platform/paths.h"
#include "platform/trusted_file.h"

namespace platform {
namespace {

// Null means no override. Only the pointer is held, so the Keys behind it must outlive the
// ScopedKeys that set it.
std::atomic<const Keys*> g_override{nullptr};

// Far more than the few keys and the trailer constants a keys file holds.
constexpr std::size_t kMaxKeysFileBytes = 64 * 1024;

constexpr std::string_view kKeysFileWhat = "keys file";

// The warning for a keys file others may read; empty when they may not.
std::string othersMayRead(const std::filesystem::path& file, std::uint32_t mode) {
  if ((mode & S_IROTH) == 0) return {};
  return "keys file " + file.string() + " may be read by other users (mode " + modeText(mode) +
         "); keep it 0600";
}

// Wipes a key's text once the conversion that needed it is done.
struct WipeWhenDone {
  Result<std::string>& text;
  ~WipeWhenDone() {
    // The cast writes into the KeyValue's own string, so the guarded object must not be declared
    // const. A failed one has no key text to wipe.
    if (text.ok()) crypto::cleanse(const_cast<std::string&>(text.value()));
  }
};

}  // namespace

// Takes the keys from one parsed keys file and reports every problem by file,
// section and key only: the values themselves must never reach a message, a log or
// a trace. What it parsed is wiped when the keys have been taken.
class KeyReader {
 public:
  // An empty fileError means that the file was read. Otherwise every lookup fails with that error,
  // whatever the IniFile holds.
  KeyReader(const std::filesystem::path& file, IniFile ini, std::string fileError)
      : file_(file), fileError_(std::move(fileError)), ini_(std::move(ini)) {}
  ~KeyReader() { ini_.wipe(); }
  KeyReader(const KeyReader&) = delete;
  KeyReader& operator=(const KeyReader&) = delete;

  template <std::size_t N>
  Result<std::array<std::uint8_t, N>> hex(std::string_view section, std::string_view key) const {
    using Value = Result<std::array<std::uint8_t, N>>;
    auto text = raw(section, key);
    const WipeWhenDone wipe{text};
    if (!text.ok()) return Value::failure(text.error());
    auto bytes = crypto::fromHex(text.value());
    if (!bytes || bytes->size() != N) {
      return Value::failure(where(section, key) + " must be " + std::to_string(2 * N) +
                             " hexadecimal digits (" + std::to_string(N) + " bytes)");
    }
    std::array<std::uint8_t, N> out{};
    std::copy(bytes->begin(), bytes->end(), out.begin());
    crypto::cleanse(*bytes);
    return Value::success(out);
  }

  Result<std::size_t> number(std::string_view section, std::string_view key) const {
    auto text = raw(section, key);
    const WipeWhenDone wipe{text};
    if (!text.ok()) return Result<std::size_t>::failure(text.error());
    const std::optional<std::size_t> value = parseNumber<std::size_t>(text.value());
    if (!value) return Result<std::size_t>::failure(where(section, key) + " must be a decimal number");
    return Result<std::size_t>::success(*value);
  }

  Result<std::string> raw(std::string_view section, std::string_view key) const {
    if (!fileError_.empty()) {
      return Result<std::string>::failure(fileError_ + " (needed: " + where(section, key) + ")");
    }
    auto value = ini_.find(section, key);
    if (!value || value->empty()) {
      return Result<std::string>::failure(where(section, key) + " is missing");
    }
    return Result<std::string>::success(std::move(*value));
  }

  std::string where(std::string_view section, std::string_view key) const {
    return file_.string() + ": [" + std::string(section) + "] " + std::string(key);
  }

  const std::string& fileError() const { return fileError_; }

 private:
  std::filesystem::path file_;
  std::string fileError_;
  IniFile ini_;
};

namespace {

template <std::size_t K>
Result<std::conditional_t<K == 8, DesKeyPair, TripleDesKeyPair>> keyPair(
    const KeyReader& reader, std::string_view section) {
  using Pair = std::conditional_t<K == 8, DesKeyPair, TripleDesKeyPair>;
  const auto key = reader.hex<K>(section, "Key");
  if (!key.ok()) return Result<Pair>::failure(key.error());
  const auto iv = reader.hex<10>(section, "IV");
  if (!iv.ok()) return Result<Pair>::failure(iv.error());
  return Result<Pair>::success(Pair{key.value(), iv.value()});
}

Result<PasswordTrailerConstants> trailer(const KeyReader& reader) {
  using Value = Result<PasswordTrailerConstants>;
  constexpr std::string_view kSection = "PasswordTrailer";
  const auto index = reader.number(kSection, "IndexPosition");
  if (!index.ok()) return Value::failure(index.error());
  const auto stride = reader.number(kSection, "Stride");
  if (!stride.ok()) return Value::failure(stride.error());
  const auto mask = reader.hex<4>(kSection, "Mask");
  if (!mask.ok()) return Value::failure(mask.error());

  // The eight password bytes of an index 0..255 must stay inside the trailer and never
  // reach the index byte, or a password would overwrite its own index.
  const std::size_t s = stride.value();
  if (s < 1 || s > (Keys::kTrailerSize - 1 - 255) / 7) {
    return Value::failure(reader.where(kSection, "Stride") + " must be 1 to " +
                           std::to_string((Keys::kTrailerSize - 1 - 255) / 7));
  }
  const std::size_t reach = 255 + 7 * s;
  if (index.value() <= reach || index.value() >= Keys::kTrailerSize) {
    return Value::failure(reader.where(kSection, "IndexPosition") + " must lie above " +
                           std::to_string(reach) + " and below " +
                           std::to_string(Keys::kTrailerSize));
  }
  const auto& m = mask.value();
  const std::uint32_t word = (std::uint32_t{m[0]} << 24) | (std::uint32_t{m[1]} << 16) |
                             (std::uint32_t{m[2]} << 8) | std::uint32_t{m[3]};
  return Value::success(PasswordTrailerConstants{index.value(), s, word});
}

Result<StationPasswordBytes> readPowerKey(const KeyReader& reader) {
  using Value = Result<StationPasswordBytes>;
  auto text = reader.raw("Station", "PowerKey");
  const WipeWhenDone wipe{text};
  if (!text.ok()) return Value::failure(text.error());
  const auto& s = text.value();
  const bool printable = std::all_of(s.begin(), s.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b <= 0x7E;
  });
  if (s.size() != 8 || !printable) {
    return Value::failure(reader.where("Station", "PowerKey") +
                           " must be exactly eight 7-bit characters");
  }
  StationPasswordBytes out{};
  std::copy(s.begin(), s.end(), out.begin());
  return Value::success(out);
}

Result<std::string> authentication(const KeyReader& reader) {
  const auto text = reader.raw("ParameterFile", "AuthenticationHash");
  if (!text.ok()) return text;
  const auto bytes = crypto::fromHex(text.value());
  if (text.value().size() != 40 || !bytes) {
    return Result<std::string>::failure(reader.where("ParameterFile", "AuthenticationHash") +
                                          " must be 40 hexadecimal characters");
  }
  return text;
}

Result<LibraryCheckValues> readLibraryCheck(const KeyReader& reader) {
  using Value = Result<LibraryCheckValues>;
  const auto challenge = reader.hex<17>("LibraryCheck", "Challenge");
  if (!challenge.ok()) return Value::failure(challenge.error());
  const auto answer = reader.hex<16>("LibraryCheck", "Answer");
  if (!answer.ok()) return Value::failure(answer.error());
  return Value::success(LibraryCheckValues{challenge.value(), answer.value()});
}

constexpr const char* kNotRead = "keys not read";

}  // namespace

Keys::Keys()
    : xmls_(Result<TripleDesKeyPair>::failure(kNotRead)),
      configurationFile_(Result<TripleDesKeyPair>::failure(kNotRead)),
      programFile_(Result<DesKeyPair>::failure(kNotRead)),
      passwordTrailer_(Result<PasswordTrailerConstants>::failure(kNotRead)),
      powerKey_(Result<StationPasswordBytes>::failure(kNotRead)),
      parameterFileAuthentication_(Result<std::string>::failure(kNotRead)),
      libraryCheck_(Result<LibraryCheckValues>::failure(kNotRead)) {}

KeysFileAccess judgeKeysFileAccess(const std::filesystem::path& file, std::uint32_t owner,
                                   std::uint32_t mode, std::uint32_t stationUser) {
  KeysFileAccess access;
  access.refusal = judgeFileOwnership(kKeysFileWhat, file, owner, mode, stationUser);
  access.warning = othersMayRead(file, mode);
  return access;
}

Keys Keys::fromFile(const std::filesystem::path& file) {
  TrustedFileText read = readTrustedFile(kKeysFileWhat, file, kMaxKeysFileBytes);
  Keys keys = read.error.empty() ? fromText(read.text, file) : Keys();
  crypto::cleanse(read.text);
  if (!read.error.empty()) keys.take(KeyReader(file, IniFile(), read.error));
  keys.fileWarning_ = othersMayRead(file, read.mode);
  return keys;
}

// Takes the text by non-const reference in order to wipe it: the caller's string is of no use
// afterwards.
Keys Keys::fromText(std::string& text, const std::filesystem::path& file) {
  Keys keys;
  IniFile ini = IniFile::fromText(text);
  crypto::cleanse(text);
  // The reader is a temporary, so the parsed entries are wiped at the end of this statement, once
  // the keys have been taken.
  keys.take(KeyReader(file, std::move(ini), {}));
  return keys;
}

std::vector<std::string> Keys::problems() const {
  // One file error stands for all, since each key would only repeat it.
  if (!fileError_.empty()) return {fileError_};
  std::vector<std::string> found;
  for (const std::string* error :
       {&xmls_.error(), &configurationFile_.error(), &programFile_.error(),
        &passwordTrailer_.error(), &powerKey_.error(), &parameterFileAuthentication_.error(),
        &libraryCheck_.error()}) {
    if (!error->empty()) found.push_back(*error);
  }
  return found;
}

// Replaces every key, whether with a value or a failure, so nothing from an earlier state remains.
void Keys::take(const KeyReader& reader) {
  fileError_ = reader.fileError();
  Keys& keys = *this;
  keys.xmls_ = keyPair<16>(reader, "XMLS");
  keys.configurationFile_ = keyPair<16>(reader, "ConfigFile");
  keys.programFile_ = keyPair<8>(reader, "ProgramFile");
  keys.passwordTrailer_ = trailer(reader);
  keys.powerKey_ = readPowerKey(reader);
  keys.parameterFileAuthentication_ = authentication(reader);
  keys.libraryCheck_ = readLibraryCheck(reader);
}

std::filesystem::path Keys::stationFile() { return programFolder() / std::string(kFileName); }

const Keys& Keys::station() {
  // Looked up before the static below, so that the station's file is not read while an override is
  // in force. The acquire pairs with the release in ScopedKeys: a thread that sees the pointer
  // also sees the finished Keys.
  if (const Keys* scoped = g_override.load(std::memory_order_acquire)) return *scoped;
  // Initialised once even when several threads arrive together; later changes to the file go
  // unnoticed until the process restarts.
  static const Keys keys = fromFile(stationFile());
  return keys;
}

// Remembers the override it replaces, so nested scopes work as long as they end in reverse order;
// ending the outer one first would bring back the wrong set.
ScopedKeys::ScopedKeys(const Keys& keys)
    : previous_(g_override.exchange(&keys, std::memory_order_acq_rel)) {}

ScopedKeys::~ScopedKeys() { g_override.store(previous_, std::memory_order_release); }

}  // namespace platform
