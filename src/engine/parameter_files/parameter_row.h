#pragma once
// One parameter element of a parameter file or a controller configuration file,
// read by field. Both files hold a parameter's fields as child elements in a fixed
// order; every reader names a field by the tables below instead of by its place.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

namespace testprogram {

// The fields of an element of the Parameters section, in their order.
enum class ParameterField : std::size_t {
  Group, SubGroup, Name, Description, UIType, Chip, Address, Data, NbBytes,
  LowLimit, HighLimit, Protect, DisplayName, AsHexa, UID,
};

// The fields of an element of the RandomAccessParameters section, in their order.
enum class RandomAccessField : std::size_t {
  Group, SubGroup, Name, Description, UIType, Address, Data, NbBytes, Protect, DisplayName,
};

// The place of a field among the element's children.
template <class Field>
constexpr std::size_t placeOf(Field field) {
  return static_cast<std::size_t>(field);
}

// The child elements of one parameter element (comments and text between them do
// not count), each with its element name and text. It owns its texts, so it
// outlives the document it was read from.
class ParameterRow {
 public:
  explicit ParameterRow(const pugi::xml_node& element);

  std::size_t size() const { return children_.size(); }
  bool empty() const { return children_.empty(); }

  template <class Field>
  bool has(Field field) const {
    return placeOf(field) < children_.size();
  }
  // The field's text; empty when the row is too short to hold it.
  template <class Field>
  const std::string& text(Field field) const {
    return has(field) ? children_[placeOf(field)].second : empty_;
  }
  // The element name of the child where `field` belongs (files name them after
  // their field, but a reader that relies on it checks).
  template <class Field>
  std::string_view elementName(Field field) const {
    return has(field) ? std::string_view(children_[placeOf(field)].first) : std::string_view();
  }
  // Whether the child where `field` belongs is that field by its element name.
  template <class Field>
  bool holds(Field field, std::string_view name) const {
    return elementName(field) == name;
  }

 private:
  std::vector<std::pair<std::string, std::string>> children_;
  std::string empty_;
};

// The parameter elements of one section, in their order.
std::vector<ParameterRow> parameterRows(const pugi::xml_node& section);

}  // namespace testprogram
