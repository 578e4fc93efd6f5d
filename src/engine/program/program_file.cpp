/*
 * Converts between program-file XML and plain item records. Reading finds the TestProgram element,
 * then passes the root's child elements one by one to readItem, which checks the type with the
 * caller's function and parses numbers with parseLimit and parseSubType. A sub-type is carried
 * from item to item, so elements must be read in document order. Writing builds the whole document
 * in memory before saving it, with limits worded by formatLimit.
 */
#include "engine/program/program_file.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>
#include <pugixml.hpp>

#include "platform/number_text.h"

namespace testprogram {
namespace {

using platform::trimBlanks;

// The null node that firstElement and nextElement return at the end matches no name.
bool named(const pugi::xml_node& node, const char* name) {
  return node && std::strcmp(node.name(), name) == 0;
}

pugi::xml_node firstElement(const pugi::xml_node& parent) {
  for (auto child = parent.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) return child;
  return {};
}

pugi::xml_node nextElement(const pugi::xml_node& node) {
  for (auto next = node.next_sibling(); next; next = next.next_sibling())
    if (next.type() == pugi::node_element) return next;
  return {};
}

// Only "false", in any letter case, switches off; "0", "no" and an empty text all count as on.
bool switchValue(std::string_view text) {
  constexpr std::string_view no = "false";
  if (text.size() != no.size()) return true;
  for (std::size_t i = 0; i < no.size(); ++i) {
    const char c = text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != no[i]) return true;
  }
  return false;
}

std::string notANumber(const char* element, std::string_view text) {
  std::string message = "Corrupted XML! ";
  message += element;
  message += " is not a number: ";
  message += text;
  return message;
}

// Reads one item element into `item`; the returned text is the reason it could not.
std::string readItem(const pugi::xml_node& element, KnownTestType isKnown,
                     std::uint32_t carriedSubType, ProgramFileItem& item) {
  const auto typeNode = firstElement(element);
  // TestType must be the first child element and TestName the second; the settings after them may
  // come in any order.
  if (!named(typeNode, "TestType")) return std::string(kMsgNoTestType);
  const auto nameNode = nextElement(typeNode);
  if (!named(nameNode, "TestName")) return std::string(kMsgNoTestName);
  item.testType = typeNode.text().get();
  item.testName = nameNode.text().get();
  if (!isKnown(item.testType)) return std::string(kMsgUnknownType) + item.testType;

  // The first SubType picks the constructor's defaults, while the loop below keeps the last one in
  // item.subType. With 2 and then 5, the item is constructed as 2 and then set to 5. Without a
  // SubType the carried value is used and item.subType stays absent.
  item.constructorSubType = carriedSubType;
  if (const auto first = element.child("SubType")) {
    const auto value = parseSubType(first.text().get());
    if (!value) return notANumber("SubType", first.text().get());
    item.constructorSubType = *value;
  }

  // The loop passes over TestType and TestName again; they match no branch, and unknown elements
  // are ignored the same way.
  for (auto child = firstElement(element); child; child = nextElement(child)) {
    const std::string_view text = child.text().get();
    if (named(child, "EnableConsole")) {
      item.enConsole = switchValue(text);
    } else if (named(child, "EnableLog")) {
      item.enLog = switchValue(text);
    } else if (named(child, "SubType")) {
      const auto value = parseSubType(text);
      if (!value) return notANumber("SubType", text);
      item.subType = value;
    } else if (named(child, "LowLimit") || named(child, "HighLimit")) {
      const auto value = parseLimit(text);
      if (!value) return notANumber(child.name(), text);
      (named(child, "LowLimit") ? item.lowLimit : item.highLimit) = value;
    } else if (named(child, "StrValue")) {
      item.strValue = std::string(text);
    }
  }
  return {};
}

}  // namespace

// The whole text must be one finite number. "+5" gives 5, but "+-5" keeps its plus and is refused
// by from_chars. "1.5x" fails because characters remain, and "inf" or "nan", which from_chars
// accepts, fail the finite test.
std::optional<double> parseLimit(std::string_view text) {
  text = trimBlanks(text);
  // A leading plus is a plain decimal form too; from_chars only takes the minus.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  double value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> parseSubType(std::string_view text) {
  text = trimBlanks(text);
  if (text.size() > 1 && text.front() == '+') text.remove_prefix(1);
  return platform::parseNumber<std::uint32_t>(text);
}

std::string formatLimit(double value) {
  char buffer[32];
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3. Sign, digits,
  // point and exponent fit well inside the 32 bytes.
  const auto [ptr, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  if (ec != std::errc()) return "0";
  return std::string(buffer, ptr);
}

ProgramFileContent readProgramFile(std::istream& in, KnownTestType isKnown) {
  ProgramFileContent content;
  pugi::xml_document doc;
  // The extra flag keeps a text of blanks when it is an element's only content, so a blank
  // StrValue is not read as empty.
  const auto parsed = doc.load(in, pugi::parse_default | pugi::parse_ws_pcdata_single);
  const auto program = parsed ? doc.find_node([](const pugi::xml_node& node) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), "TestProgram") == 0;
  })
                              : pugi::xml_node();
  if (!program) {
    // An empty name is set here rather than left absent, since absent means the program keeps its
    // own.
    content.programName = std::string();
    content.error = std::string(kMsgNoProgram);
    return content;
  }
  if (const auto name = program.attribute("name")) content.programName = name.value();

  std::uint32_t carriedSubType = 0;
  for (auto element = firstElement(doc.document_element()); element;
       element = nextElement(element)) {
    ProgramFileItem item;
    content.error = readItem(element, isKnown, carriedSubType, item);
    // The item that failed is dropped with whatever was read into it; those already in the list
    // stay.
    if (!content.error.empty()) break;
    // What carries on is the constructor's sub-type, not a later one in the same element. After an
    // item with SubType 3, an item stating none is constructed with 3.
    carriedSubType = item.constructorSubType;
    content.items.push_back(std::move(item));
  }
  return content;
}

bool writeProgramFile(std::ostream& out, std::string_view programName,
                      const std::vector<ProgramFileEntry>& entries) {
  pugi::xml_document doc;
  auto declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  auto root = doc.append_child("TestProgram");
  // The copy supplies the terminating null that a string_view does not promise.
  root.append_attribute("name") = std::string(programName).c_str();

  const auto add = [](pugi::xml_node& parent, const char* name, const std::string& text) {
    parent.append_child(name).text() = text.c_str();
  };
  for (const auto& entry : entries) {
    auto item = root.append_child("TestItem");
    add(item, "TestType", entry.testType);
    add(item, "TestName", entry.testName);
    add(item, "EnableConsole", entry.enConsole ? "True" : "False");
    add(item, "EnableLog", entry.enLog ? "True" : "False");
    if (!entry.writeSettings) continue;
    add(item, "SubType", std::to_string(entry.subType));
    add(item, "LowLimit", formatLimit(entry.lowLimit));
    add(item, "HighLimit", formatLimit(entry.highLimit));
    add(item, "StrValue", entry.strValue);
  }
  doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  // Flushing before the test brings out write errors that buffered output would otherwise hide.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace testprogram
