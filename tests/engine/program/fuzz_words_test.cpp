// The program-file fuzzer starts from a word list; a kind name it lacks is one the
// fuzzer seldom builds, so every name a program file may carry for a kind is on it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "engine/program/item_factory.h"

namespace testprogram {
namespace {

TEST(ProgramFileFuzzWords, TheWordListHoldsEveryNameOfEveryKind) {
  const std::string path = std::string(LV_SOURCE_DIR) + "/tests/fuzz/dict/program_file.dict";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::set<std::string> words;
  for (std::string line; std::getline(in, line);) words.insert(line);
  for (const KindDescription* kind : itemKinds()) {
    EXPECT_TRUE(words.contains('"' + std::string(kind->name) + '"'))
        << path << " lacks the kind name \"" << kind->name << "\"";
    for (std::string_view legacy : kind->legacyNames) {
      EXPECT_TRUE(words.contains('"' + std::string(legacy) + '"'))
          << path << " lacks \"" << legacy << "\", an older name of " << kind->name;
    }
  }
}

}  // namespace
}  // namespace testprogram
