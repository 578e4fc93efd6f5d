#pragma once
// A deciphered controller configuration file read into what the loader takes
// from it: the header's Hash and the rows of the two parameter sections. The
// loader decides what a row means for the parameter model; this reader only walks
// the XML, so that both can be read and changed apart.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/parameter_files/parameter_row.h"

namespace LumivaneGUI {

// A configuration file the loader cannot take; what() says why.
class ConfigurationReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ConfigurationDocument {
  // The header's Hash text when the header holds one in its order (MoreInfo,
  // Hash, GUIVersion, AuthenticationHash after FirmwareName).
  std::optional<std::string> headerHash;
  std::optional<std::vector<testprogram::ParameterRow>> parameters;
  std::optional<std::vector<testprogram::ParameterRow>> randomAccess;
};

// Throws ConfigurationReadError for a document that is no XML ("Corrupted file")
// or whose header does not begin with FirmwareName ("FirmwareName not defined").
ConfigurationDocument readConfigurationDocument(std::span<const std::uint8_t> document);

}  // namespace LumivaneGUI
