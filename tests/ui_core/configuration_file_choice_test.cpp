/*
 * Checks which configuration file is picked for a firmware id, and how its name is built. The set
 * of existing files is simulated by a callback, so nothing is read from disk.
 */
#include "ui/core/configuration_file_choice.h"

#include <gtest/gtest.h>

#include <set>

namespace LumivaneGUI {
namespace {

std::string nameFor(std::uint32_t number) { return "/st/conf/Config-" + std::to_string(number); }

struct ChoiceCase {
  const char* what;
  std::uint32_t firmwareId;
  std::set<std::uint32_t> files;  // Config-<number> files present
  std::uint32_t expectedNumber;
  bool found;
};

TEST(ConfigurationFileChoice, ExactLowerAndMappedRevisions) {
  // The low 12 bits hold the revision, and the search stays within the same upper part. Two
  // revisions are mapped first, even if their own file exists: 0x972 looks for 0x172, and 0xFFE
  // for 0xFFF.
  const std::uint32_t upper = 0x13302000;
  const std::vector<ChoiceCase> table{
      {"exact", upper + 0x175, {upper + 0x175, upper + 0x170}, upper + 0x175, true},
      {"nearest lower", upper + 0x175, {upper + 0x170, upper + 0x100}, upper + 0x170, true},
      {"never higher", upper + 0x175, {upper + 0x176}, upper, false},
      {"0x972 takes 0x172", upper + 0x972, {upper + 0x972, upper + 0x172}, upper + 0x172, true},
      {"0x972 then lower", upper + 0x972, {upper + 0x171}, upper + 0x171, true},
      {"recovery 0xFFE takes 0xFFF", 0x13302FFE, {0x13302FFF, 0x13302FFE}, 0x13302FFF, true},
      {"recovery falls down", 0x13302FFE, {upper + 0x200}, upper + 0x200, true},
      {"revision 0 file", upper + 0x10, {upper}, upper, true},
      {"none at all", upper + 0x10, {}, upper, false},
  };
  for (const auto& c : table) {
    const auto choice = chooseConfigurationFile("/st", c.firmwareId, [&](const std::string& n) {
      for (auto f : c.files) {
        if (n == nameFor(f)) return true;
      }
      return false;
    });
    // The name is filled in even when nothing is found; it is then the one for revision 0, so
    // found has to be checked.
    EXPECT_EQ(choice.name, nameFor(c.expectedNumber)) << c.what;
    EXPECT_EQ(choice.found, c.found) << c.what;
  }
}

TEST(ConfigurationFileChoice, NumberIsUnsignedDecimal) {
  // The third argument replaces the low 12 bits: 0x13302FFE with 0xFFF gives 0x13302FFF, which is
  // 321925119. The second number lies above the signed 32-bit range and would print as negative if
  // treated as signed.
  EXPECT_EQ(configurationFileName("/st", 0x13302FFE, 0xFFF), "/st/conf/Config-321925119");
  EXPECT_EQ(configurationFileName("/st", 0xF0000123, 0x123), "/st/conf/Config-4026532131");
}

}  // namespace
}  // namespace LumivaneGUI
