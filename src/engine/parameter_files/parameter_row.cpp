#include "engine/parameter_files/parameter_row.h"

#include "engine_core/xml_elements.h"

namespace testprogram {

ParameterRow::ParameterRow(const pugi::xml_node& element) {
  for (const pugi::xml_node& child : elementChildren(element)) children_.emplace_back(child.name(), textOf(child));
}

std::vector<ParameterRow> parameterRows(const pugi::xml_node& section) {
  std::vector<ParameterRow> rows;
  for (const pugi::xml_node& element : elementChildren(section)) rows.emplace_back(element);
  return rows;
}

}  // namespace testprogram
