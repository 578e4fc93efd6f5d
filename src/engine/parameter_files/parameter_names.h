#pragma once
// Where a parameter file's names and the parameter model's names differ, and the
// entries that are not applied to the model or not replaced by controller values.

#include <string>
#include <string_view>

namespace testprogram {

// Maps file names to model names. The first "Reserved" a file names stands for
// XMLS_ID1 and every later one for XMLS_ID2, so one mapper serves one file.
class ModelNameMapper {
 public:
  std::string toModel(std::string_view fileName);

 private:
  bool reservedSeen_ = false;
};

// Letter case folded in ASCII only, whatever the process locale.
std::string asciiLower(std::string_view text);
bool asciiEqualsIgnoreCase(std::string_view a, std::string_view b);

bool isXmlsIdName(std::string_view modelName);

// Calibration entries are applied (and read back) only when calibration is wanted;
// AUTOCAL_GEN_CONF not while the reference image is bypassed.
bool isSkippedOnLoad(std::string_view fileName, bool calibration, bool bypassRefImg);
// As on loading, and the timing entries that the controller tunes itself.
bool isSkippedInControllerImage(std::string_view fileName, bool calibration, bool bypassRefImg);

}  // namespace testprogram
