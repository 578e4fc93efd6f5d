#pragma once
// What every fuzz target shares: a reader that splits the input into the pieces a
// target needs, a check that stops the fuzzer on a broken promise, a scratch folder
// for parsers that read files, a UI that shows nothing, and the test keys.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

// Prints `what` and aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void fail(std::string_view what);
inline void check(bool holds, std::string_view what) {
  if (!holds) fail(what);
}

// Takes the input from the front; once it is used up every read gives zeros.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  std::uint8_t byte();
  std::uint16_t u16();
  // The text up to the next zero byte (which is taken off), or the rest.
  std::string_view piece();
  std::span<const std::uint8_t> rest();
  std::string_view restText();

 private:
  std::span<const std::uint8_t> bytes_;
};

std::string_view asText(std::span<const std::uint8_t> bytes);
std::span<const std::uint8_t> asBytes(std::string_view text);

// A folder of this fuzzer's own, made on first use: the folder LV_FUZZ_SCRATCH names
// (emptied first), else a temporary one removed when the fuzzer ends. It is also the
// station folder (program folder) the parsers see.
const std::filesystem::path& scratchFolder();
// Writes `bytes` to `scratchFolder() / name`, replacing what stood there; a
// file that cannot be written throws, which stops the fuzzer.
std::filesystem::path writeScratch(std::string_view name, std::span<const std::uint8_t> bytes);

// Once per process: message boxes go nowhere and questions are answered no, pauses
// pass on a virtual clock, random bytes are the same in every run, the station
// folder is the scratch folder, and the station's keys are the test keys.
void setUpStation();

}  // namespace fuzz
