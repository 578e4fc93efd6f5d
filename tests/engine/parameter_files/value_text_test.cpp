/*
 * Checks four groups of small text rules: printing a parameter value as hex, reading hex and
 * decimal text back, mapping file names to model names, and deciding which parameters, groups and
 * file names are skipped or recognised. Most tests are tables whose rows each name an input and
 * the exact result, so a rule is changed by changing its row. The mapper is the one object here
 * that carries state between calls; the rest are free functions.
 */
#include "engine/parameter_files/value_text.h"

#include <gtest/gtest.h>

#include "engine/parameter_files/parameter_file_image.h"
#include "engine/parameter_files/parameter_names.h"
#include "engine/parameter_files/xmls_codec.h"

namespace testprogram {
namespace {

TEST(ParameterValueText, WritesLowerCaseDigitsPaddedByUiTypeAndSize) {
  const struct {
    std::int32_t uiType, nbBytes, value;
    std::optional<std::string> text;
  } cases[] = {
      {1, 2, 255, "0x00ff"},         {1, 1, 255, "0xff"},       {1, 4, 0x13302FFE, "0x13302ffe"},
      {0, 4, 1, "0x00000001"},       {1, 3, 1, "0x000001"},     {1, 1, 0x1234, "0x1234"},
      {3, 2, -1, "0xffffffff"},      {2, 1, 7, "0x0007"},       {5, 4, 0xABCDE, "0xabcde"},
      {0, 0, 0, "0x0"},              {4, 2, 1, std::nullopt},   {6, 2, 1, std::nullopt},
      {1, 2, -2, "0xfffffffe"},
  };
  // For types 0 and 1 the size sets a minimum width of two digits a byte: 255 in two bytes gives
  // 0x00ff. Type 2 with one byte still gets four digits, and type 5 with four bytes gets no
  // padding. Larger values are not cut, and -2 prints as its 32-bit pattern, 0xfffffffe.
  for (const auto& c : cases) {
    EXPECT_EQ(formatValueText(c.uiType, c.nbBytes, c.value), c.text)
        << c.uiType << "/" << c.nbBytes << "/" << c.value;
  }
}

TEST(ParameterValueText, ReadsDataAsHexWithOrWithoutPrefixAndRefusesOtherText) {
  const struct {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {{"0x00FF", 255},       {"00ff", 255},     {"0X10", 16},     {"0xffffffff", -1},
               {"0x", 0},             {"", 0},           {"0xZZ", {}},     {"true", {}},
               {"0x100000000", {}},   {"12 ", {}},       {"-1", {}},       {"0x0001", 1}};
  // Eight digits fill all 32 bits, so 0xffffffff reads as -1, while a ninth digit is refused.
  // Empty text and a bare prefix count as 0, not as a refusal.
  for (const auto& c : cases) EXPECT_EQ(readDataHex(c.text), c.value) << c.text;
}

TEST(ParameterValueText, LeadingDecimalCountsEmptyOrNonNumericAsZero) {
  EXPECT_EQ(leadingDecimal("4"), 4);
  EXPECT_EQ(leadingDecimal("12abc"), 12);
  EXPECT_EQ(leadingDecimal(""), 0);
  EXPECT_EQ(leadingDecimal("x1"), 0);
}

TEST(ParameterFileNames, MapsFileNamesToModelNamesPerFile) {
  ModelNameMapper mapper;
  EXPECT_EQ(mapper.toModel("Phy_W_mm"), "Phy_W_mm(x10)");
  EXPECT_EQ(mapper.toModel("Phy_H_mm"), "Phy_H_mm(x10)");
  // The order of these calls matters: the first plain Reserved becomes ID1 and the later ones ID2,
  // while the numbered names map directly whatever came before.
  EXPECT_EQ(mapper.toModel("Reserved"), "XMLS_ID1");
  EXPECT_EQ(mapper.toModel("Reserved"), "XMLS_ID2");
  EXPECT_EQ(mapper.toModel("Reserved"), "XMLS_ID2");
  EXPECT_EQ(mapper.toModel("Reserved_1"), "XMLS_ID1");
  EXPECT_EQ(mapper.toModel("Reserved_2"), "XMLS_ID2");
  EXPECT_EQ(mapper.toModel("phy_w_mm"), "phy_w_mm");
  EXPECT_EQ(mapper.toModel("GAIN"), "GAIN");
}

TEST(ParameterFileNames, SkipRulesForLoadingAndTheControllerImage) {
  const struct {
    const char* name;
    bool calibration, bypass, skippedOnLoad, skippedInImage;
  } cases[] = {
      {"CALIBRATION_A00", false, false, true, true},  {"CALIBRATION_B1", false, false, true, true},
      {"CALIBRATION_A11", true, false, false, false}, {"AUTOCAL_GEN_CONF", false, true, true, true},
      {"AUTOCAL_GEN_CONF", true, false, false, false}, {"TRK_DA1_MINASSIGN", false, false, false, true},
      {"CSIF_NCLK_S0", true, false, false, true},     {"CSIF_NCLK_S2", true, true, false, true},
      {"GAIN", false, true, false, false},            {"calibration_a00", false, false, false, false},
  };
  // The two functions differ: TRK_DA1_MINASSIGN and both CSIF_NCLK rows are loaded from the file
  // but left out of the controller image.
  for (const auto& c : cases) {
    EXPECT_EQ(isSkippedOnLoad(c.name, c.calibration, c.bypass), c.skippedOnLoad) << c.name;
    EXPECT_EQ(isSkippedInControllerImage(c.name, c.calibration, c.bypass), c.skippedInImage)
        << c.name;
  }
}

TEST(ParameterFileNames, IgnoredGroupsAndXmlsNamesInAnyCase) {
  for (const char* g : {"interfaces", "Interfaces", "GENERAL", "tcop", "TCoP"}) {
    EXPECT_TRUE(isIgnoredRandomGroup(g)) << g;
  }
  for (const char* g : {"Identification", "interface", "general ", ""}) {
    EXPECT_FALSE(isIgnoredRandomGroup(g)) << g;
  }
  EXPECT_TRUE(isXmlsName("a/b/x.XMLS"));
  EXPECT_TRUE(isXmlsName("C:\\p\\x.xmls"));
  EXPECT_FALSE(isXmlsName("x.xml"));
  // The ending of the file itself counts, not that of a folder on the way.
  EXPECT_FALSE(isXmlsName("dir.xmls/x.xml"));
}

}  // namespace
}  // namespace testprogram
