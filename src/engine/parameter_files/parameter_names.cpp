/*
 * Holds the name rules that stand between a parameter file and the parameter model: which names
 * are translated, which entries are passed over and how letter case is folded. The skip rules
 * build on each other, so a change to the loading rule also changes the controller-image rule.
 * Apart from the "Reserved" flag in ModelNameMapper, results depend on the arguments alone.
 */
#include "engine/parameter_files/parameter_names.h"

#include <algorithm>
#include <array>

#include "engine/parameter_files/parameter_file_image.h"

namespace testprogram {
namespace {

// Passed over by both skip rules unless calibration is wanted.
constexpr std::array<std::string_view, 6> kCalibrationNames = {
    "CALIBRATION_A00", "CALIBRATION_A01", "CALIBRATION_A10",
    "CALIBRATION_A11", "CALIBRATION_B0",  "CALIBRATION_B1"};
constexpr std::array<std::string_view, 4> kControllerTunedNames = {
    "TRK_DA1_MINASSIGN", "CSIF_NCLK_S0", "CSIF_NCLK_S1", "CSIF_NCLK_S2"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
  // An exact, case-sensitive match, unlike the group test below.
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Because "Reserved" is resolved by a flag, the order of calls matters: call this once per entry,
// in file order. A second call for the same "Reserved" entry would give XMLS_ID2. Names without a
// rule come back unchanged.
std::string ModelNameMapper::toModel(std::string_view fileName) {
  if (fileName == "Phy_W_mm") return "Phy_W_mm(x10)";
  if (fileName == "Phy_H_mm") return "Phy_H_mm(x10)";
  if (fileName == "Reserved") {
    const bool first = !reservedSeen_;
    reservedSeen_ = true;
    return first ? "XMLS_ID1" : "XMLS_ID2";
  }
  // The numbered names have a fixed meaning and leave reservedSeen_ alone.
  if (fileName == "Reserved_1") return "XMLS_ID1";
  if (fileName == "Reserved_2") return "XMLS_ID2";
  return std::string(fileName);
}

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool asciiEqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Folding keeps the length, so the size test can settle unequal lengths without making two
  // copies.
  return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

bool isXmlsIdName(std::string_view modelName) {
  return modelName == "XMLS_ID1" || modelName == "XMLS_ID2";
}

bool isSkippedOnLoad(std::string_view fileName, bool calibration, bool bypassRefImg) {
  if (!calibration && among(kCalibrationNames, fileName)) return true;
  return bypassRefImg && fileName == "AUTOCAL_GEN_CONF";
}

bool isSkippedInControllerImage(std::string_view fileName, bool calibration, bool bypassRefImg) {
  return isSkippedOnLoad(fileName, calibration, bypassRefImg) ||
         among(kControllerTunedNames, fileName);
}

// The whole name must match: "General" is ignored, "General2" is not.
bool isIgnoredRandomGroup(std::string_view group) {
  const std::string lower = asciiLower(group);
  return lower == "interfaces" || lower == "general" || lower == "tcop";
}

}  // namespace testprogram
