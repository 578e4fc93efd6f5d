#pragma once
// What the station's file readers take from a pugixml node: its child elements
// (comments and text between them do not count as fields) and its text.

#include <string>
#include <vector>

#include <pugixml.hpp>

namespace testprogram {

inline std::vector<pugi::xml_node> elementChildren(const pugi::xml_node& parent) {
  std::vector<pugi::xml_node> children;
  for (pugi::xml_node child : parent.children()) {
    if (child.type() == pugi::node_element) children.push_back(child);
  }
  return children;
}

inline std::string textOf(const pugi::xml_node& node) { return node.text().get(); }

}  // namespace testprogram
