// The scrambled program files: the .enc form (the program under DES) and the .encp
// form (that followed by the password trailer), and the name rules that pick the
// plain name. A file that deciphers, stored again, must give the same program and
// the same password, and the DES form must be the one the station writes.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "ui/core/program_file_scrambling.h"

namespace {

using namespace LumivaneGUI;

void checkNameRules(std::string_view name) {
  const std::string text(name);
  const std::string plain = Dec_fileName(text);
  if (plain.empty()) return;
  // The rules look at the last path component only: the folder stays as it was.
  const auto cut = text.find_last_of("/\\");
  const std::string folder = cut == std::string::npos ? "" : text.substr(0, cut + 1);
  fuzz::check(plain.compare(0, folder.size(), folder) == 0,
              "the plain name of '" + text + "' leaves its folder: '" + plain + "'");
  fuzz::check(plain.size() > folder.size(), "the plain name of '" + text + "' names no file");
}

void checkDesForm(std::span<const std::uint8_t> stored) {
  const auto plain = DecryptProgramBytes(stored);
  if (!plain.ok()) return;
  const auto again = EncryptProgramBytes(plain.value());
  fuzz::check(again.ok(), "a deciphered program cannot be enciphered again");
  fuzz::check(std::vector<std::uint8_t>(stored.begin(), stored.end()) == again.value(),
              "a deciphered program enciphers to other bytes");
}

void checkPasswordForm(std::span<const std::uint8_t> stored) {
  const auto name = fuzz::writeScratch("fuzz.lvcf.encp", stored).string();
  const auto content = ReadProgramFile(name);
  if (!content) return;
  const std::string plainName = (fuzz::scratchFolder() / "again.lvcf").string();
  fuzz::check(WriteProgramFile(plainName, content->plain, content->password),
              "a program that was read cannot be written");
  const auto reread = ReadProgramFile(plainName + ".encp");
  fuzz::check(reread.ok(), "a program the station wrote cannot be read");
  fuzz::check(reread->plain == content->plain, "a rewritten program reads another program");
  fuzz::check(reread->password == content->password, "a rewritten program reads another password");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUpStation();
  fuzz::Input input(data, size);
  checkNameRules(input.piece());
  const auto stored = input.rest();
  checkDesForm(stored);
  checkPasswordForm(stored);
  return 0;
}
