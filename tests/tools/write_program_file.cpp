// Writes the scrambled file of a test program from its XML source, as the
// program editor saves it, under the default station password of a keys file:
// how the demo programs of data/programs/ are made from the .xml beside them.
//   lv-write-program KEYS.ini X.lvcf.xml     writes X.lvcf.encp beside the source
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
  if (!LumivaneGUI::WriteProgramFile(plainName.string(), plain, password.value())) {
    std::cerr << "lv-write-program: cannot write " << plainName.string() << ".encp\n";
    return 1;
  }
  std::cout << "wrote " << plainName.string() << ".encp\n";
  return 0;
}
