#pragma once
// The plain-XML program file: its items as the file states them, before any item
// object exists. Reading stops at the first element that cannot be an item and
// keeps the ones before it; writing gives the canonical form. Numbers are read and
// written in the C locale whatever the station's locale, so a program written on
// one station reads the same on every other.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testprogram {

// One item element. `constructorSubType` picks the kind's defaults; the optional
// fields then replace those defaults, each with its last value in the element.
struct ProgramFileItem {
  std::string testType;
  std::string testName;
  std::uint32_t constructorSubType = 0;
  std::optional<bool> enConsole;
  std::optional<bool> enLog;
  std::optional<std::uint32_t> subType;
  std::optional<double> lowLimit;
  std::optional<double> highLimit;
  std::optional<std::string> strValue;

  bool operator==(const ProgramFileItem&) const = default;
};

struct ProgramFileContent {
  // Absent when the root states no name: the program keeps the one it has.
  std::optional<std::string> programName;
  std::vector<ProgramFileItem> items;
  // The operator's message when reading stopped early; empty when all was read.
  std::string error;
};

// Tells whether a `TestType` text names a kind the station can make.
using KnownTestType = bool (*)(std::string_view testType);

ProgramFileContent readProgramFile(std::istream& in, KnownTestType isKnown);

// What one item contributes to the written file.
struct ProgramFileEntry {
  std::string testType;
  std::string testName;
  bool enConsole = true;
  bool enLog = true;
  // The base kind writes its four common elements only.
  bool writeSettings = true;
  std::uint32_t subType = 0;
  double lowLimit = 0;
  double highLimit = 0;
  std::string strValue;
};

// Writes the document and flushes; false when the stream failed.
bool writeProgramFile(std::ostream& out, std::string_view programName,
                      const std::vector<ProgramFileEntry>& entries);

// The file's number forms, shared with whatever else reads or shows them.
std::string formatLimit(double value);
std::optional<double> parseLimit(std::string_view text);
std::optional<std::uint32_t> parseSubType(std::string_view text);

inline constexpr std::string_view kMsgNoProgram = "Corrupted XML! TestProgram is not defined";
inline constexpr std::string_view kMsgNoTestType = "Corrupted XML! TestType not defined";
inline constexpr std::string_view kMsgNoTestName = "Corrupted XML! TestName not defined";
inline constexpr std::string_view kMsgUnknownType = "Unknown Test Type: ";

}  // namespace testprogram
