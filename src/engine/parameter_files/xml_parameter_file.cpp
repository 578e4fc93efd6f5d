#include "engine/parameter_files/xml_parameter_file.h"

#include <pugixml.hpp>

#include <optional>
#include <sstream>
#include <vector>

#include "engine_core/text_functions.h"
#include "engine_core/xml_elements.h"
#include "engine/parameter_files/parameter_row.h"
#include "platform/compiler_quirks.h"

namespace testprogram {
namespace {

// The header's inner XML as the file writes it (entities stay escaped).
std::string innerXml(const pugi::xml_node& node) {
  // Each child is printed raw, without indentation, so that the tag search in between() sees plain
  // "<Tag>" and "</Tag>" marks.
  std::ostringstream out;
  for (pugi::xml_node child : node.children()) {
    child.print(out, "", pugi::format_raw, pugi::encoding_utf8);
  }
  return out.str();
}

// Returns the text between the first opening tag and the next closing tag, or an empty string if
// either is absent. The angle brackets are part of the search, so "Hash" does not match inside
// "<AuthenticationHash>". An opening tag with attributes is not found.
std::string between(const std::string& inner, std::string_view tag) {
  LV_GCC12_FALSE_POSITIVE_BEGIN("-Wrestrict")
  const std::string open = "<" + std::string(tag) + ">";
  const std::string close = "</" + std::string(tag) + ">";
  LV_GCC12_FALSE_POSITIVE_END
  const std::size_t start = inner.find(open);
  if (start == std::string::npos) return {};
  const std::size_t from = start + open.size();
  // Starting behind the opening tag keeps an earlier closing tag from matching, so the length
  // below cannot go negative.
  const std::size_t end = inner.find(close, from);
  if (end == std::string::npos) return {};
  return inner.substr(from, end - from);
}

// A header text as stored in the image (raw inner XML) back to plain text, so that
// the writer's escaping gives the file's text again instead of escaping it twice.
std::string unescapedHeaderText(const std::string& raw) {
  // The wrapper element gives the parser a root. A stored "A &amp; B" becomes "A & B" here and is
  // escaped once on saving; without this step the file would get "A &amp;amp; B".
  pugi::xml_document fragment;
  const std::string wrapped = "<x>" + raw + "</x>";
  if (!fragment.load_buffer(wrapped.data(), wrapped.size(), pugi::parse_default,
                            pugi::encoding_utf8)) {
    // Text that is not well-formed XML, such as one with a bare "<", is used as it stands and
    // escaped on saving.
    return raw;
  }
  return fragment.first_child().text().get();
}

// The index counts from zero and the message from one: index 0 is reported as "Parameter 1".
std::string failureText(std::string_view section, std::size_t index, std::size_t count,
                        std::string_view needed) {
  return "Parameter " + std::to_string(index + 1) + " of " + std::string(section) + " has " +
         std::to_string(count) + " child elements; " + std::string(needed);
}

// The fields a row must hold, up to and with Protect.
std::string neededText(std::size_t fields) { return "at least " + std::to_string(fields) + " are needed"; }

std::string tooLongText(std::string_view name) {
  return "The Data of parameter [" + std::string(name) + "] is longer than " +
         std::to_string(kMaxDataLength) + " characters";
}

// The fields both sections hold, each at its own section's place. Data keeps
// the file's text; the others are kept as the station's narrow text.
template <class Field, class Entry>
void readSharedFields(const ParameterRow& row, Entry& entry) {
  entry.Group = TextToAnsi(row.text(Field::Group));
  entry.SubGroup = TextToAnsi(row.text(Field::SubGroup));
  entry.Name = TextToAnsi(row.text(Field::Name));
  entry.Description = TextToAnsi(row.text(Field::Description));
  entry.UIType = TextToAnsi(row.text(Field::UIType));
  entry.Address = TextToAnsi(row.text(Field::Address));
  entry.Data = row.text(Field::Data);
  entry.NbBytes = TextToAnsi(row.text(Field::NbBytes));
  entry.Protect = TextToAnsi(row.text(Field::Protect));
  if (row.has(Field::DisplayName)) entry.DisplayName = TextToAnsi(row.text(Field::DisplayName));
}

template <class Entry>
std::optional<ReadFailure> dataTooLong(const Entry& entry) {
  if (entry.Data.size() <= kMaxDataLength) return std::nullopt;
  return ReadFailure{tooLongText(entry.Name), std::string(kReadErrorCaption)};
}

void appendText(pugi::xml_node parent, const char* name, std::string_view text) {
  // The copy supplies the terminating zero that set() needs and a string_view does not promise.
  // Escaping happens when the document is saved.
  parent.append_child(name).text().set(std::string(text).c_str());
}

}  // namespace

std::variant<XXMLSTRUCT, ReadFailure> readParameterDocument(std::span<const std::uint8_t> document,
                                                            const ReaderContext& context) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer(document.data(), document.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed) {
    return ReadFailure{std::string(parsed.description()) + " at offset " +
                           std::to_string(parsed.offset),
                       std::string(kCorruptedFileCaption)};
  }
  const pugi::xml_node root = doc.document_element();
  if (!root) return ReadFailure{"The document has no root element", std::string(kReadErrorCaption)};

  XXMLSTRUCT image;
  const pugi::xml_node header = root.first_child();
  if (header) {
    const std::string inner = innerXml(header);
    image.header.Hash = between(inner, "Hash");
    image.header.FirmwareName = between(inner, "FirmwareName");
    image.header.MoreInfo = between(inner, "MoreInfo");
    image.header.AuthenticationHash = between(inner, "AuthenticationHash");
  }

  using P = ParameterField;
  using R = RandomAccessField;
  if (const pugi::xml_node section = root.child("Parameters")) {
    const std::vector<ParameterRow> rows = parameterRows(section);
    // Only the newer generation's elements carry a UID.
    if (context.touchAttached && context.protocolVersion == 1 && !rows.empty() &&
        rows.front().has(P::UID)) {
      return ReadFailure{std::string(kConversionText), std::string(kConversionCaption)};
    }
    if (context.touchAttached && context.protocolVersion == 1 && rows.empty()) {
      return ReadFailure{"The Parameters section holds no Parameter element",
                         std::string(kReadErrorCaption)};
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const ParameterRow& row = rows[i];
      if (!row.has(P::Protect)) {
        return ReadFailure{failureText("Parameters", i, row.size(), neededText(placeOf(P::Protect) + 1)),
                           std::string(kReadErrorCaption)};
      }
      if (row.has(P::AsHexa) && !row.has(P::UID)) {
        return ReadFailure{failureText("Parameters", i, row.size(), "AsHexa comes without UID"),
                           std::string(kReadErrorCaption)};
      }
      XXMLPARAMS entry;
      readSharedFields<P>(row, entry);
      entry.Chip = TextToAnsi(row.text(P::Chip));
      entry.LowLimit = TextToAnsi(row.text(P::LowLimit));
      entry.HighLimit = TextToAnsi(row.text(P::HighLimit));
      if (row.has(P::AsHexa)) {
        entry.AsHexa = TextToAnsi(row.text(P::AsHexa));
        entry.UID = TextToAnsi(row.text(P::UID));
      }
      if (auto tooLong = dataTooLong(entry)) return *tooLong;
      image.params.push_back(std::move(entry));
    }
  }
  image.parameterCount = static_cast<std::int32_t>(image.params.size());

  if (context.protocolVersion == 1 || !context.touchAttached) {
    if (const pugi::xml_node section = root.child("RandomAccessParameters")) {
      const std::vector<ParameterRow> rows = parameterRows(section);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const ParameterRow& row = rows[i];
        if (!row.empty() && isIgnoredRandomGroup(row.text(R::Group))) continue;
        if (!row.has(R::Protect)) {
          return ReadFailure{
              failureText("RandomAccessParameters", i, row.size(), neededText(placeOf(R::Protect) + 1)),
              std::string(kReadErrorCaption)};
        }
        XXMLRANDOM entry;
        readSharedFields<R>(row, entry);
        if (auto tooLong = dataTooLong(entry)) return *tooLong;
        image.random.push_back(std::move(entry));
      }
    }
  }
  image.randomCount = static_cast<std::int32_t>(image.random.size());
  return image;
}

// The image is not changed, and its digest is not written. Entries go out in list order; the
// stored counts are not consulted.
std::string writeParameterDocument(const XXMLSTRUCT& image, std::string_view authenticationHash,
                                   bool withRandomAccess) {
  pugi::xml_document doc;
  // pugixml adds a declaration of its own when saving a document that has none; this one brings
  // the encoding and standalone attributes.
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  declaration.append_attribute("standalone") = "yes";
  pugi::xml_node root = doc.append_child("Configuration");
  root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";

  pugi::xml_node header = root.append_child("Header");
  appendText(header, "FirmwareName", unescapedHeaderText(image.header.FirmwareName));
  appendText(header, "MoreInfo", unescapedHeaderText(image.header.MoreInfo));
  appendText(header, "Hash", unescapedHeaderText(image.header.Hash));
  appendText(header, "AuthenticationHash",
             authenticationHash.empty() ? unescapedHeaderText(image.header.AuthenticationHash)
                                        : std::string(authenticationHash));

  if (withRandomAccess) {
    pugi::xml_node section = root.append_child("RandomAccessParameters");
    for (const XXMLRANDOM& e : image.random) {
      // The reader drops these groups as well, so this matters for images filled in some other
      // way.
      if (isIgnoredRandomGroup(e.Group)) continue;
      pugi::xml_node p = section.append_child("Parameter");
      appendText(p, "Group", e.Group);
      appendText(p, "SubGroup", e.SubGroup);
      appendText(p, "Name", e.Name);
      appendText(p, "Description", e.Description);
      appendText(p, "UIType", e.UIType);
      appendText(p, "Address", e.Address);
      appendText(p, "Data", e.Data);
      appendText(p, "NbBytes", e.NbBytes);
      appendText(p, "Protect", e.Protect);
      // DisplayName is the last child here, so leaving out an empty one shifts no other position.
      if (!e.DisplayName.empty()) appendText(p, "DisplayName", e.DisplayName);
    }
  }

  pugi::xml_node section = root.append_child("Parameters");
  for (const XXMLPARAMS& e : image.params) {
    pugi::xml_node p = section.append_child("Parameter");
    appendText(p, "Group", e.Group);
    appendText(p, "SubGroup", e.SubGroup);
    appendText(p, "Name", e.Name);
    appendText(p, "Description", e.Description);
    appendText(p, "UIType", e.UIType);
    appendText(p, "Chip", e.Chip);
    appendText(p, "Address", e.Address);
    appendText(p, "Data", e.Data);
    appendText(p, "NbBytes", e.NbBytes);
    appendText(p, "LowLimit", e.LowLimit);
    appendText(p, "HighLimit", e.HighLimit);
    appendText(p, "Protect", e.Protect);
    // Children are read by position: an entry with AsHexa or UID keeps its
    // DisplayName place even when empty, and the two come together.
    const bool withIdentity = !e.AsHexa.empty() || !e.UID.empty();
    if (!e.DisplayName.empty() || withIdentity) appendText(p, "DisplayName", e.DisplayName);
    // Both are written even if one is empty: 12 fixed children, DisplayName and this pair make 15.
    // Writing just one would give 14, which the reader refuses.
    if (withIdentity) {
      appendText(p, "AsHexa", e.AsHexa);
      appendText(p, "UID", e.UID);
    }
  }

  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

}  // namespace testprogram
