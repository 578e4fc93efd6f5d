#pragma once
// What a parameter-file item kept for the panel, read apart from the item: the
// files its console names ("Warning: <what> stays in <path>") and the six values
// of a calibration copy.

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "engine/items/calibration_values.h"
#include "engine/parameter_files/xml_parameter_file.h"
#include "engine/parameter_files/xmls_codec.h"

namespace testprogram::testitem::itemtest {

// The files the console says it kept, by what it kept them for.
inline std::map<std::string, std::string> keptByConsole(const std::string& console) {
  std::map<std::string, std::string> kept;
  const std::string head = "Warning: ", middle = " stays in ", end = "\r\n";
  for (std::size_t at = console.find(head); at != std::string::npos;
       at = console.find(head, at + 1)) {
    const std::size_t stays = console.find(middle, at);
    const std::size_t stop = console.find(end, at);
    if (stays == std::string::npos || stop == std::string::npos || stays > stop) continue;
    const std::size_t what = at + head.size(), path = stays + middle.size();
    kept[console.substr(what, stays - what)] = console.substr(path, stop - path);
  }
  return kept;
}

// The six values of a calibration copy.
inline std::optional<CalibrationValues> copyValues(const std::string& path) {
  const auto plain = decrypt_XMLSFile(path);
  if (!plain) return std::nullopt;
  const auto read = readParameterDocument(plain.value(), ReaderContext{1, false});
  const auto* image = std::get_if<XXMLSTRUCT>(&read);
  if (image == nullptr || image->params.size() != kCalibrationNames.size()) return std::nullopt;
  CalibrationValues values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (image->params[i].Name != kCalibrationNames[i]) return std::nullopt;
    values[i] = static_cast<CalibrationValues::value_type>(std::stoul(image->params[i].Data, nullptr, 16));
  }
  return values;
}

}  // namespace testprogram::testitem::itemtest
