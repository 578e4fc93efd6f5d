// The random source below is OpenSSL's replaceable method, which OpenSSL 3 marks as
// deprecated; this file alone uses it.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "fuzz_support.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "platform/virtual_clock.h"
#include "support/temp_dir.h"

namespace fuzz {

void fail(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

std::uint8_t Input::byte() {
  if (bytes_.empty()) return 0;
  const std::uint8_t b = bytes_.front();
  bytes_ = bytes_.subspan(1);
  return b;
}

std::uint16_t Input::u16() {
  // The low byte is read in a statement of its own because the operands of | have no fixed order.
  // Bytes 34 12 give 0x1234, and a single last byte gets a zero high byte.
  const std::uint16_t low = byte();
  return static_cast<std::uint16_t>(low | (byte() << 8));
}

std::string_view Input::piece() {
  const auto end = std::find(bytes_.begin(), bytes_.end(), std::uint8_t{0});
  const auto length = static_cast<std::size_t>(end - bytes_.begin());
  const std::string_view text = asText(bytes_.first(length));
  // Without a zero byte, length + 1 would reach past the end, so the step is capped at what is
  // left.
  bytes_ = bytes_.subspan(std::min(length + 1, bytes_.size()));
  return text;
}

std::span<const std::uint8_t> Input::rest() {
  const auto all = bytes_;
  bytes_ = {};
  return all;
}

std::string_view Input::restText() { return asText(rest()); }

std::string_view asText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::span<const std::uint8_t> asBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

namespace {

// The folder LV_FUZZ_SCRATCH names, emptied first, when it is set: a run whose
// paths are the same every time shows the fuzzer the same texts, and so takes
// the same path from the same seed (scripts/fuzz.sh names one). Else a
// temporary folder of its own.
class Scratch {
 public:
  Scratch() {
    const char* named = std::getenv("LV_FUZZ_SCRATCH");
    if (named == nullptr || *named == '\0') {
      temporary_.emplace();
      path_ = temporary_->path();
      return;
    }
    path_ = named;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::optional<TempDir> temporary_;
  std::filesystem::path path_;
};

const Scratch& scratch() {
  static const Scratch folder;
  return folder;
}

// What the station draws at random (the filler of a program file's password
// trailer, the names of the temporary files it replaces files through) comes from
// here: the same bytes in every run, so that a run from the same seed reads the
// same files and takes the same path.
int sameRandomBytes(unsigned char* out, int count) {
  static std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    out[i] = static_cast<unsigned char>(state >> 56);
  }
  return 1;
}
int randomReady() { return 1; }
const RAND_METHOD kSameRandom = {nullptr, sameRandomBytes, nullptr, nullptr, sameRandomBytes, randomReady};

}  // namespace

const std::filesystem::path& scratchFolder() { return scratch().path(); }

std::filesystem::path writeScratch(std::string_view name, std::span<const std::uint8_t> bytes) {
  const auto file = scratchFolder() / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write scratch file " + file.string());
  return file;
}

void setUpStation() {
  static const bool done = [] {
    static std::ostream nowhere(nullptr);
    static platform::ConsoleUi quiet(nowhere);
    static const platform::ScopedUi ui(quiet);
    static platform::VirtualClock clock;
    static const platform::ScopedClock scopedClock(clock);
    if (RAND_set_rand_method(&kSameRandom) != 1) fail("the fuzzers' random source cannot be installed");
    platform::setProgramFolderForTesting(scratchFolder());
    const auto file = std::filesystem::path(LV_FIXTURES_DIR) / "keys" / "keys.ini";
    static const platform::Keys keys = platform::Keys::fromFile(file);
    // The fuzzers are built through scripts/fuzz.sh's fixed folder, which stands for
    // the tree only while it is there: without the keys every deciphering target
    // would pass without trying.
    if (const auto key = keys.configurationFileKey(); !key.ok()) {
      fail("the test keys cannot be taken (scripts/fuzz.sh lays out their folder): " + key.error());
    }
    static const platform::ScopedKeys scoped(keys);
    return true;
  }();
  (void)done;
}

}  // namespace fuzz
