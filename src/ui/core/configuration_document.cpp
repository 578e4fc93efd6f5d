/*
 * Parses the XML buffer with pugixml, then takes the header hash and the parameter rows from the
 * tree. The root's first child serves as the header whatever its name, while the two sections are
 * looked up by name among the root's children. An absent section stays nullopt, so the caller can
 * tell it from one that is present.
 */
#include "ui/core/configuration_document.h"

#include <pugixml.hpp>

#include <array>
#include <string_view>

#include "engine_core/xml_elements.h"

namespace LumivaneGUI {
namespace {

// The header's fields after FirmwareName, in the only order the loader reads them.
std::optional<std::string> headerHashOf(const pugi::xml_node& header) {
  static constexpr std::array<std::string_view, 4> kOrder = {"MoreInfo", "Hash", "GUIVersion",
                                                              "AuthenticationHash"};
  std::optional<std::string> hash;
  std::size_t next = 0;
  for (pugi::xml_node child = header.first_child().next_sibling(); child; child = child.next_sibling()) {
    std::size_t found = kOrder.size();
    // The search starts at next, so fields may be missing but not go back: after Hash (index 1)
    // next is 2, and a second Hash finds no match.
    for (std::size_t i = next; i < kOrder.size(); ++i) {
      if (kOrder[i] == child.name()) {
        found = i;
        break;
      }
    }
    // An unknown or misplaced field ends the walk without an error; a Hash behind it is not seen.
    if (found == kOrder.size()) break;
    next = found + 1;
    if (kOrder[found] == "Hash") hash = testprogram::textOf(child);
  }
  return hash;
}

}  // namespace

ConfigurationDocument readConfigurationDocument(std::span<const std::uint8_t> document) {
  pugi::xml_document doc;
  if (!doc.load_buffer(document.data(), document.size(), pugi::parse_default, pugi::encoding_auto) ||
      !doc.document_element()) {
    throw ConfigurationReadError("Corrupted file");
  }
  const pugi::xml_node root = doc.document_element();
  const pugi::xml_node header = root.first_child();
  const pugi::xml_node firstOfHeader = header.first_child();
  // pugixml returns null nodes for missing children, so an empty root or header also fails here.
  if (firstOfHeader.type() != pugi::node_element || std::string_view(firstOfHeader.name()) != "FirmwareName") {
    throw ConfigurationReadError("FirmwareName not defined");
  }
  ConfigurationDocument read;
  read.headerHash = headerHashOf(header);
  if (const pugi::xml_node section = root.child("Parameters")) read.parameters = testprogram::parameterRows(section);
  if (const pugi::xml_node section = root.child("RandomAccessParameters"))
    read.randomAccess = testprogram::parameterRows(section);
  return read;
}

}  // namespace LumivaneGUI
