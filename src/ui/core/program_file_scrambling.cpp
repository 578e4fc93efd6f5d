#include "ui/core/program_file_scrambling.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_replace.h"
#include "platform/system_calls.h"
#include "platform/trusted_file.h"

namespace LumivaneGUI {
namespace {

namespace fs = std::filesystem;
namespace crypto = platform::crypto;

constexpr std::size_t kTrailerSize = platform::Keys::kTrailerSize;
constexpr std::size_t kPasswordSize = std::tuple_size_v<ProgramPassword>;
// The station's pause after each program file it writes or reads.
constexpr std::int64_t kProgramFilePauseMs = 10;

// The position where the last path component starts; the name rules look only there,
// so a folder called "old.lvcf" cannot steer them.
std::size_t baseStart(std::string_view name) {
  // Without a separator the whole name is the last component, hence 0; "a/x.enc" gives 2.
  const auto slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Last occurrence of `ext` in `base`, or npos.
std::size_t lastOf(std::string_view base, std::string_view ext) { return base.rfind(ext); }

// An extension counts as present when its last occurrence stands after the first
// character of the name.
bool present(std::size_t pos) { return pos != std::string_view::npos && pos > 0; }
// Not the opposite of present(): an extension at position 0, as in a file named just ".enc", is
// neither present nor nowhere.
bool nowhere(std::string_view base, std::string_view ext) {
  return base.find(ext) == std::string_view::npos;
}
bool presentAfter(std::size_t pos, std::size_t anchor) {
  return present(pos) && pos > anchor;
}

bool isFile(const std::string& name) {
  // With an error code passed in, a path that cannot be examined answers false instead of
  // throwing.
  std::error_code ec;
  return !name.empty() && fs::is_regular_file(fs::path(name), ec);
}

// The whole file, or the reason it cannot be read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& name,
                                                       std::string* error) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    if (error) *error = platform::errnoText(errno);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) {
    if (error) *error = platform::errnoText(errno);
    return std::nullopt;
  }
  // An empty file arrives here as an empty vector, which is a success and distinct from nullopt.
  return bytes;
}

// Far beyond any program a station runs; a file that large is not one.
constexpr std::size_t kMaxProgramFileBytes = 64u << 20;

using ProgramBytes = platform::Result<std::vector<std::uint8_t>>;

// A program file, read only when it obeys the rule of the station's settings: it is
// code the station runs, and its items name the tools the station starts. Else the
// failure says why; a missing file is no refusal, and its failure has no words.
ProgramBytes readProgramFileBytes(const std::string& name) {
  platform::TrustedFileText read = platform::readTrustedFile("program file", name, kMaxProgramFileBytes);
  if (!read.error.empty()) return ProgramBytes::failure(read.missing ? std::string() : std::move(read.error));
  return ProgramBytes::success(std::vector<std::uint8_t>(read.text.begin(), read.text.end()));
}

// XOR undoes itself, so the same call with the same mask both hides and reveals a trailer.
void maskTrailer(std::span<std::uint8_t> trailer, std::uint32_t mask) {
  // Each 32-bit word is read big-endian, XORed and written back the same way, which
  // comes to XORing every byte with the mask byte of its place in the word.
  for (std::size_t i = 0; i < trailer.size(); ++i) {
    // With mask 0x11223344, byte 0 is shifted by 24 and meets 0x11, byte 3 by 0 and meets 0x44,
    // and byte 4 starts over with 0x11.
    const unsigned shift = 8u * (3u - static_cast<unsigned>(i % 4));
    trailer[i] = static_cast<std::uint8_t>(trailer[i] ^ ((mask >> shift) & 0xFFu));
  }
}

bool usable(const platform::PasswordTrailerConstants& c) {
  // The start offset is a byte, at most 255, so the last password byte lands no further than this.
  // The index position must lie beyond it, or a password byte could overwrite the offset that
  // readTrailer needs. A stride of 3, for example, reaches 276, so the index position must be at
  // least 277.
  const std::size_t reach = 255 + (kPasswordSize - 1) * c.stride;
  return c.stride >= 1 && reach < c.indexPosition && c.indexPosition < kTrailerSize;
}

std::optional<std::vector<std::uint8_t>> makeTrailer(const ProgramPassword& password) {
  const auto constants = platform::Keys::station().passwordTrailer();
  if (!constants.ok() || !usable(constants.value())) return std::nullopt;
  const auto& c = constants.value();
  auto filler = crypto::randomBytes(kTrailerSize);
  if (!filler.ok()) return std::nullopt;
  std::vector<std::uint8_t> trailer = std::move(filler).value();
  const std::size_t v = trailer[c.indexPosition];
  for (std::size_t i = 0; i < kPasswordSize; ++i) trailer[v + i * c.stride] = password[i];
  maskTrailer(trailer, c.mask);
  return trailer;
}

std::optional<ProgramPassword> readTrailer(std::span<const std::uint8_t> masked) {
  const auto constants = platform::Keys::station().passwordTrailer();
  if (!constants.ok() || !usable(constants.value()) || masked.size() != kTrailerSize) {
    return std::nullopt;
  }
  const auto& c = constants.value();
  std::vector<std::uint8_t> trailer(masked.begin(), masked.end());
  maskTrailer(trailer, c.mask);
  const std::size_t v = trailer[c.indexPosition];
  ProgramPassword password{};
  for (std::size_t i = 0; i < kPasswordSize; ++i) password[i] = trailer[v + i * c.stride];
  return password;
}

// The password-form name that belongs to a DES-form name, or empty when `name` is not
// one: ".enc" must occur, ".encp" must not stand after the first character.
std::string pswFileNameFor(const std::string& name) {
  const std::size_t start = baseStart(name);
  const std::string_view base = std::string_view(name).substr(start);
  if (present(lastOf(base, ".encp"))) return {};
  // The search for ".enc" would also match inside ".encp", which is why that form is turned away
  // first. "X.lvcf.enc" becomes "X.lvcf.encp", and anything after the last ".enc" is dropped.
  const std::size_t enc = lastOf(base, ".enc");
  if (enc == std::string_view::npos) return {};
  return name.substr(0, start + enc + 4) + "p";
}

bool isPswFileName(const std::string& name) {
  return present(lastOf(std::string_view(name).substr(baseStart(name)), ".encp"));
}

}  // namespace

std::string Dec_fileName(const std::string& name) {
  const std::size_t start = baseStart(name);
  const std::string dir = name.substr(0, start);
  const std::string_view base = std::string_view(name).substr(start);

  const std::size_t lvcf = lastOf(base, ".lvcf");
  const std::size_t lvs = lastOf(base, ".lvs");
  const std::size_t enc = lastOf(base, ".enc");
  const std::size_t encp = lastOf(base, ".encp");

  // An inner ".lvcf" is kept when a wrapper extension follows it, or when no other extension
  // occurs: "X.lvcf.encp" gives "X.lvcf". In "X.enc.lvcf" the ".enc" stands before it, so this
  // rule fails and the last one yields "X.lvcf" from the stem.
  if (present(lvcf) &&
      (presentAfter(encp, lvcf) || presentAfter(enc, lvcf) || presentAfter(lvs, lvcf) ||
       (nowhere(base, ".enc") && nowhere(base, ".lvs")))) {
    return dir + std::string(base.substr(0, lvcf + 5));
  }
  if (present(lvs) && (presentAfter(enc, lvs) || nowhere(base, ".enc")) &&
      (presentAfter(encp, lvs) || nowhere(base, ".encp"))) {
    return dir + std::string(base.substr(0, lvs + 4));
  }
  // Without a usable inner extension the stem gets ".lvcf", so "X.encp" gives "X.lvcf". Testing
  // ".encp" first matters for "a.encp.enc", which gives "a.lvcf" rather than "a.encp.lvcf".
  if (present(encp)) return dir + std::string(base.substr(0, encp)) + ".lvcf";
  if (present(enc)) return dir + std::string(base.substr(0, enc)) + ".lvcf";
  return {};
}

crypto::Result EncryptProgramBytes(std::span<const std::uint8_t> plain) {
  const auto key = platform::Keys::station().programFileKey();
  // A key that cannot be fetched is passed on as a failed result, so callers handle it like a
  // cipher failure.
  if (!key.ok()) return crypto::Result::failure(key.error());
  return crypto::desCbcEncrypt(key.value().key, key.value().iv, plain);
}

crypto::Result DecryptProgramBytes(std::span<const std::uint8_t> desForm) {
  const auto key = platform::Keys::station().programFileKey();
  if (!key.ok()) return crypto::Result::failure(key.error());
  return crypto::desCbcDecrypt(key.value().key, key.value().iv, desForm);
}

bool Encrypt_file(const std::string& name) {
  if (!isFile(name)) return false;
  std::string error;
  const auto plain = readWholeFile(name, &error);
  if (!plain) {
    std::cout << error << std::endl;
    return false;
  }
  const auto des = EncryptProgramBytes(*plain);
  if (!des.ok()) {
    std::cout << "Failed to create DES Symmetric CryptoStream with error: " << des.error()
              << std::endl;
    return false;
  }
  const platform::ReplaceResult written = platform::replaceFile(name + ".enc", des.value());
  if (written.ok()) return true;
  std::cout << (written.failed == platform::ReplaceStep::Create
                    ? "Failed to create/open filestream with error: "
                    : "Write failed with error: ")
            << written.error << std::endl;
  return false;
}

std::optional<std::vector<std::uint8_t>> Decrypt_file(const std::string& name) {
  if (!isFile(name) || Dec_fileName(name).empty()) return std::nullopt;
  const auto des = readProgramFileBytes(name);
  if (!des) return std::nullopt;
  auto plain = DecryptProgramBytes(*des);
  if (!plain.ok()) return std::nullopt;
  return std::move(plain).value();
}

bool Encrypt_PswFile(const std::string& name, const ProgramPassword& password) {
  if (!isFile(name)) return false;
  const std::string output = pswFileNameFor(name);
  if (output.empty()) return false;
  auto bytes = readWholeFile(name, nullptr);
  if (!bytes) return false;
  const auto trailer = makeTrailer(password);
  if (!trailer) return false;
  bytes->insert(bytes->end(), trailer->begin(), trailer->end());
  if (!platform::replaceFile(output, *bytes).ok()) return false;
  platform::clock().sleepMs(kProgramFilePauseMs);
  return true;
}

platform::Result<std::vector<std::uint8_t>> Decrypt_PswFile(const std::string& name,
                                                            ProgramPassword& password) {
  if (!isFile(name) || !isPswFileName(name)) return ProgramBytes::failure({});
  ProgramBytes read = readProgramFileBytes(name);
  if (!read || read->size() < kTrailerSize) return read.ok() ? ProgramBytes::failure({}) : read;
  std::vector<std::uint8_t> bytes = std::move(read).value();
  const std::size_t desSize = bytes.size() - kTrailerSize;
  const auto found = readTrailer(std::span(bytes).subspan(desSize));
  if (!found) return ProgramBytes::failure({});
  bytes.resize(desSize);
  password = *found;
  platform::clock().sleepMs(kProgramFilePauseMs);
  return ProgramBytes::success(std::move(bytes));
}

bool WriteProgramFile(const std::string& plainName, std::span<const std::uint8_t> plain,
                      const ProgramPassword& password) {
  if (plainName.empty()) return false;
  const auto des = EncryptProgramBytes(plain);
  return des.ok() && WriteEncipheredProgramFile(plainName, des.value(), password);
}

bool WriteEncipheredProgramFile(const std::string& plainName,
                                std::span<const std::uint8_t> desForm,
                                const ProgramPassword& password) {
  if (plainName.empty()) return false;
  const auto trailer = makeTrailer(password);
  if (!trailer) return false;
  std::vector<std::uint8_t> bytes(desForm.begin(), desForm.end());
  bytes.insert(bytes.end(), trailer->begin(), trailer->end());
  if (!platform::replaceFile(plainName + ".encp", bytes).ok()) return false;
  platform::clock().sleepMs(kProgramFilePauseMs);
  return true;
}

platform::Result<ProgramFileContent> ReadProgramFile(const std::string& encpName) {
  using Answer = platform::Result<ProgramFileContent>;
  ProgramFileContent content;
  const auto des = Decrypt_PswFile(encpName, content.password);
  if (!des) return Answer::failure(des.error());
  auto plain = DecryptProgramBytes(*des);
  if (!plain.ok()) return Answer::failure({});
  content.plain = std::move(plain).value();
  return Answer::success(std::move(content));
}

}  // namespace LumivaneGUI
