// Writes the scrambled file of a test program from its XML source, as the
// program editor saves it, under the default station password of a keys file:
// how the demo programs of data/programs/ are made from the .xml beside them.
//   lv-write-program KEYS.ini X.lvcf.xml     writes X.lvcf.encp beside the source
// Every save hides the password in a fresh random trailer, so an X.lvcf.encp that
// already holds this program under this password is kept as it is: remaking the
// demo files leaves a tree that is up to date unchanged.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "ui/core/program_file_scrambling.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: lv-write-program KEYS.ini X.lvcf.xml\n";
    return 2;
  }
  const std::filesystem::path source = argv[2];
  if (source.extension() != ".xml") {
    std::cerr << "lv-write-program: " << source.string() << " is not an .xml program source\n";
    return 2;
  }
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::cerr << "lv-write-program: cannot read " << source.string() << "\n";
    return 1;
  }
  const std::vector<std::uint8_t> plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto keys = platform::Keys::fromFile(argv[1]);
  const auto& password = keys.powerKey();
  if (!password.ok()) {
    std::cerr << "lv-write-program: " << password.error() << "\n";
    return 1;
  }
  platform::ScopedKeys scoped(keys);
  std::filesystem::path plainName = source;
  plainName.replace_extension();
  const std::string target = plainName.string() + ".encp";
  if (std::filesystem::exists(target)) {
    const auto existing = LumivaneGUI::ReadProgramFile(target);
    if (existing && existing->password == password.value() &&
        std::ranges::equal(existing->plain, plain)) {
      std::cout << "kept " << target << ": it already holds this program\n";
      return 0;
    }
  }
  if (!LumivaneGUI::WriteProgramFile(plainName.string(), plain, password.value())) {
    std::cerr << "lv-write-program: cannot write " << plainName.string() << ".encp\n";
    return 1;
  }
  std::cout << "wrote " << plainName.string() << ".encp\n";
  return 0;
}
