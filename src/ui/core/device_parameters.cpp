#include "ui/core/device_parameters.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "engine_core/text_functions.h"
#include "engine/parameter_files/parameter_names.h"
#include "engine/parameter_files/value_text.h"
#include "engine/parameter_files/xml_parameter_file.h"
#include "engine/parameter_files/xmls_codec.h"
#include "platform/keys.h"
#include "platform/number_text.h"
#include "platform/ui_services.h"
#include "ui/core/configuration_document.h"

namespace LumivaneGUI {
namespace {


constexpr std::string_view kMissingGroupText =
    "Corrupted XML! Group is not defined for at least one of the parameters.";
constexpr std::string_view kMissingGroupCaption = "Warning: Corrupted file";
constexpr std::string_view kDiscardedCaption = "Lumivane Warning: Parameter discarded";
constexpr std::string_view kRenameCaption = "Lumivane Warning: Parameters name changed";

using testprogram::ParameterRow;
using P = testprogram::ParameterField;
using R = testprogram::RandomAccessField;
using testprogram::placeOf;

// Ends the load, as the reader's own failures do; LoadXML turns either into the
// one ConfigurationLoadError.
using LoadFailure = ConfigurationReadError;

std::string trimmed(std::string_view text) { return std::string(platform::trimBlanks(text)); }

std::string asciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// A whole text of at most twelve decimal digits with an optional leading minus.
std::optional<std::int64_t> decimal(std::string_view text) {
  const std::size_t digits = text.size() - (text.starts_with('-') ? 1 : 0);
  if (digits > 12) return std::nullopt;
  return platform::parseNumber<std::int64_t>(text);
}

std::string hex4Upper(std::uint16_t value) { return "0x" + testprogram::UpperHex(value, 4); }

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool startsWith0xAnyCase(std::string_view text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// Both words silence the box that otherwise reports a discarded parameter on a reload.
bool isProtected(std::string_view protect) {
  const std::string lower = testprogram::asciiLower(protect);
  return lower == "true" || lower == "internal";
}


std::int32_t uiTypeOf(const std::string& text, std::string_view name) {
  const std::optional<std::int64_t> ui = decimal(trimmed(text));
  if (!ui || *ui < 0 || *ui > 0xFFFF) {
    throw LoadFailure{"UIType '" + text + "' of parameter " + std::string(name) +
                      " is not a decimal number"};
  }
  return static_cast<std::int32_t>(*ui);
}

// Checks on a legacy parameter's Data.
void checkLegacyValue(std::int32_t ui, const std::string& data, std::string_view name) {
  if ((ui == 2 || ui == 5) && startsWith(data, "0x")) {
    const std::optional<std::uint32_t> v = testprogram::hexAfterPrefix(data);
    if (!v || *v > 0xFFFF) {
      throw LoadFailure{"Data '" + data + "' of parameter " + std::string(name) +
                        " is not a 16-bit hexadecimal number"};
    }
  }
  // The on/off number is read in decimal from the fifth character on: "0x0001" gives "01", thus 1,
  // while "0x01" is too short and fails. A text without the prefix passes as it is.
  if (ui == 3 && data.size() > 2 && startsWith0xAnyCase(data)) {
    if (data.size() <= 4 || !decimal(data.substr(4))) {
      throw LoadFailure{"Data '" + data + "' of parameter " + std::string(name) +
                        " is not an on/off value"};
    }
  }
}

// `shown` is what a Recorded entry keeps and compares; `check` is the text a reload sets in the
// snapshot.
struct LegacyValue {
  std::string shown;
  std::string check;
};

// For type 2, "0x00FF" gives "255" in both fields, while "255" is shown unchanged and checks as
// "0x00FF". A decimal text that does not parse or fit keeps its shown form and checks as "0x0000".
LegacyValue legacyValue(std::int32_t ui, const std::string& data) {
  switch (ui) {
    case 2:
    case 5:
      if (startsWith(data, "0x")) {
        const std::string number = std::to_string(*testprogram::hexAfterPrefix(data));
        return {number, number};
      }
      {
        const std::optional<std::int64_t> d = decimal(data);
        if (ui == 2) {
          const bool fits = d && *d >= 0 && *d <= 0xFFFF;
          return {data, hex4Upper(fits ? static_cast<std::uint16_t>(*d) : 0)};
        }
        const bool fits = d && *d >= -32768 && *d <= 32767;
        // The cast through int16_t gives the two's complement form, so -2 becomes "0xFFFE".
        return {data, hex4Upper(fits ? static_cast<std::uint16_t>(static_cast<std::int16_t>(*d)) : 0)};
      }
    case 3:
      if (data.size() > 2 && startsWith0xAnyCase(data)) {
        const bool on = *decimal(data.substr(4)) != 0;
        return {on ? "True" : "False", on ? "0x0001" : "0x0000"};
      }
      // The text is shown as written; only "true", in either case, checks as on.
      return {data, testprogram::asciiLower(data) == "true" ? "0x0001" : "0x0000"};
    default:
      return {data, data};
  }
}

// Checks on a random-access parameter's Data; answers the value as shown.
std::string randomAccessShown(std::int32_t ui, const std::string& data, std::string_view name) {
  // As with a legacy on/off value, the first four characters are skipped: "0x0001" is shown as
  // "True". Here there is no plain-text alternative, so a Data of "True" fails the load.
  if (ui == 3) {
    const std::optional<std::int64_t> d = data.size() > 4 ? decimal(data.substr(4)) : std::nullopt;
    if (!d) {
      throw LoadFailure{"Data '" + data + "' of parameter " + std::string(name) +
                        " is not an on/off value"};
    }
    return *d != 0 ? "True" : "False";
  }
  // Four digits at most keep the number within 16 bits, which are then read as signed: "0xFFFE" is
  // shown as "-2".
  if (ui == 5) {
    const std::string digits = data.size() > 2 ? data.substr(2) : std::string();
    const std::optional<std::uint32_t> v =
        digits.size() <= 4 ? testprogram::parseHex(digits) : std::nullopt;
    if (!v) {
      throw LoadFailure{"Data '" + data + "' of parameter " + std::string(name) +
                        " is not a hexadecimal number of at most 4 digits"};
    }
    return std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(*v)));
  }
  return data;
}

// Callers pass the number of children present, which is also the zero-based position of the first
// one missing.
std::string missingChildText(std::string_view name, std::size_t position) {
  return "Parameter " + std::string(name) + " has no child element at position " +
         std::to_string(position);
}

std::string discardedText(std::string_view display) {
  return "Parameter '" + std::string(display) + "' does not exist. Parameter is discarded.";
}

// Every reader finds a random-access parameter by its name, so two elements of one
// name would leave it to the order of the reads which value the controller gets:
// such a file is refused before anything of it is taken. Elements that every
// reader passes over (no Group, an ignored group) name no parameter.
void refuseRepeatedRandomAccessNames(const std::vector<ParameterRow>& rows) {
  std::vector<std::string> names;
  for (const ParameterRow& row : rows) {
    if (!row.holds(R::Group, "Group") || testprogram::isIgnoredRandomGroup(row.text(R::Group))) continue;
    std::string name = trimmed(row.text(R::Name));
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      throw LoadFailure{"RandomAccessParameters names parameter '" + name + "' twice"};
    }
    names.push_back(std::move(name));
  }
}

}  // namespace

// The base class carries the full text for the operator, while failure_ keeps the bare reason.
ConfigurationLoadError::ConfigurationLoadError(const std::string& failure)
    : std::runtime_error(
          "Ooops, an error occured. Please try again.\nLoadXML() has thrown an exception.\n -> " +
          failure),
      failure_(failure) {}

// The state of one load: copies of everything it may change, handed over at the end.
struct DeviceParameters::Load {
  DeviceParameters& owner;
  parameters::Parameters model;
  parameters::Parameters snapshot;
  RandomAccessTable table;
  std::string hash;
  std::vector<Recorded> legacy;
  std::vector<Recorded> randomAccess;
  // Concerns the legacy parameters and the header's hash; the random-access section decides for
  // itself by its own table.
  bool firstLoad = false;
  bool reservedSeen = false;
  // The records that elements of this reload have found already.
  std::vector<const Recorded*> matched;
  // Set when the operator accepts a renaming question. From then on reloadLegacy translates the
  // Phy names in that direction without asking again.
  bool firstRenameAccepted = false;
  bool secondRenameAccepted = false;
  std::vector<std::string> groups;  // lower case

  explicit Load(DeviceParameters& o)
      : owner(o),
        model(o.device_.m_Parameters),
        snapshot(o.snapshot_),
        table(o.table_),
        hash(o.hash_),
        legacy(o.legacy_),
        randomAccess(o.randomAccess_) {}

  // Counts distinct groups over both sections together, ignoring case, so "Touch" and "touch" are
  // one group. The load fails at the first group beyond the limit.
  void countGroup(std::string_view group) {
    const std::string lower = testprogram::asciiLower(group);
    for (const auto& g : groups) {
      if (g == lower) return;
    }
    groups.push_back(lower);
    if (groups.size() > kMaxConfigurationGroups) {
      throw LoadFailure{"More than " + std::to_string(kMaxConfigurationGroups) +
                        " parameter groups; the next one is '" + std::string(group) + "'"};
    }
  }

  // False when the load ends here: a reload on a type R controller takes nothing
  // more, without a message.
  bool legacySection(const std::vector<ParameterRow>& rows) {
    if (rows.empty()) throw LoadFailure{"The Parameters section holds no parameter"};
    // Only the newer generation's elements carry a UID.
    if (rows.front().has(P::UID)) {
      platform::ui().message(testprogram::kConversionText, testprogram::kConversionCaption);
      throw LoadFailure{std::string(testprogram::kConversionText)};
    }
    for (const ParameterRow& row : rows) {
      if (!row.holds(P::Group, "Group")) {
        platform::ui().message(kMissingGroupText, kMissingGroupCaption);
        continue;
      }
      if (!firstLoad && owner.device_.ControllerType() == "R") return false;
      countGroup(row.text(P::Group));
      if (firstLoad) {
        firstLoadLegacy(row);
      } else {
        reloadLegacy(row);
      }
    }
    if (firstLoad) {
      model.create_label_vector_map();
      snapshot = model;
      snapshot.create_label_vector_map();
    }
    return true;
  }

  static std::int32_t hexField(const ParameterRow& row, P field, std::string_view name) {
    const std::string& text = row.text(field);
    const std::optional<std::uint32_t> v = testprogram::hexAfterPrefix(text);
    if (!v) {
      throw LoadFailure{"Child " + std::to_string(placeOf(field)) + " '" + text + "' of parameter " +
                        std::string(name) + " is not a hexadecimal number"};
    }
    return static_cast<std::int32_t>(*v);
  }

  static std::int32_t decimalField(const ParameterRow& row, P field, std::string_view name) {
    const std::string& text = row.text(field);
    const std::optional<std::int64_t> v = decimal(trimmed(text));
    if (!v || *v < INT32_MIN || *v > INT32_MAX) {
      throw LoadFailure{"Child " + std::to_string(placeOf(field)) + " '" + text + "' of parameter " +
                        std::string(name) + " is not a decimal number"};
    }
    return static_cast<std::int32_t>(*v);
  }

  void firstLoadLegacy(const ParameterRow& row) {
    // The newer generation's elements get no record.
    if (row.has(P::UID)) return;
    const std::string name = trimmed(row.text(P::Name));
    // A file with a Hash in its header also names each parameter's protection.
    if (!row.has(hash.empty() ? P::HighLimit : P::Protect)) throw LoadFailure{missingChildText(name, row.size())};
    const std::int32_t ui = uiTypeOf(row.text(P::UIType), name);
    const std::string& data = row.text(P::Data);
    checkLegacyValue(ui, data, name);
    const std::int32_t chip = decimalField(row, P::Chip, name);
    const std::int32_t size = decimalField(row, P::NbBytes, name);
    model.insertEntry(name, row.text(P::Description), ui, chip, hexField(row, P::Address, name),
                      hexField(row, P::Data, name), size, hexField(row, P::LowLimit, name),
                      hexField(row, P::HighLimit, name));
    std::string display = name;
    if (row.holds(P::DisplayName, "DisplayName")) display = row.text(P::DisplayName);
    legacy.push_back(Recorded{name, display, legacyValue(ui, data).shown, row.text(P::Group), 0});
  }

  // Maps a file's name to the model's. It remembers the first "Reserved" it meets, so it must be
  // called once per element and in file order: the first gives XMLS_ID1, a later one XMLS_ID2.
  std::string modelName(const std::string& fileName) {
    if (fileName == "Phy_H_mm") return "Phy_H_mm(x10)";
    if (fileName == "Phy_W_mm") return "Phy_W_mm(x10)";
    if (fileName == "Reserved") {
      const bool first = !reservedSeen;
      reservedSeen = true;
      return first ? "XMLS_ID1" : "XMLS_ID2";
    }
    if (fileName == "Reserved_1") return "XMLS_ID1";
    if (fileName == "Reserved_2") return "XMLS_ID2";
    return fileName;
  }

  // A record that no earlier element of this reload found: a file may hold two
  // parameters of one name (the two "Reserved" entries), each with its own record.
  Recorded* findRecorded(const std::string& name, const std::string& display) {
    for (Recorded& r : legacy) {
      if (std::find(matched.begin(), matched.end(), &r) != matched.end()) continue;
      // Either name of the element may match either name of the record. An empty display name is
      // left out, or it would match records whose display name is empty.
      if (r.name == name || r.displayName == name ||
          (!display.empty() && (r.name == display || r.displayName == display))) {
        return &r;
      }
    }
    return nullptr;
  }

  // Ignores `matched`, unlike findRecorded, so a renamed parameter can reach a record that an
  // earlier element has already found.
  Recorded* findRecordedInGroup(const std::string& name, const std::string& group) {
    for (Recorded& r : legacy) {
      if (r.name == name && r.group == group) return &r;
    }
    return nullptr;
  }

  static std::string renameQuestion(const std::string& fileName, bool first) {
    return "Parameter '" + fileName + (first ? "' does no longer exist." : "' does not exist.") +
           "\nParameters Phy_X0, Phy_X1, Phy_Y0 and Phy_Y1 " +
           (first ? "are respectively replaced" : "were respectively replaced") +
           " by Phy_X1, Phy_Xn, Phy_Y1 and Phy_Yn.\nClick Ok to accept theses changes.\n"
           "Click Cancel to discard parameter " +
           fileName;
  }

  void reloadLegacy(const ParameterRow& row) {
    // The first load passed over the newer generation's elements without a record;
    // checking them now would fail a file that loaded.
    if (row.has(P::UID)) return;
    if (!row.has(P::Data)) throw LoadFailure{missingChildText(trimmed(row.text(P::Name)), row.size())};
    const std::string fileName = trimmed(row.text(P::Name));
    const std::string display = trimmed(row.text(P::DisplayName));
    std::string name = modelName(fileName);

    if (firstRenameAccepted || secondRenameAccepted) {
      static constexpr std::array<std::array<std::string_view, 2>, 4> kFirst = {
          {{"Phy_X0", "Phy_X1"}, {"Phy_X1", "Phy_Xn"}, {"Phy_Y0", "Phy_Y1"}, {"Phy_Y1", "Phy_Yn"}}};
      bool renamed = false;
      for (const auto& [from, to] : kFirst) {
        const std::string_view src = firstRenameAccepted ? from : to;
        const std::string_view dst = firstRenameAccepted ? to : from;
        if (name == src) {
          name = std::string(dst);
          renamed = true;
          break;
        }
      }
      if (!renamed) return;
    }

    // A first load keeps the file's names, so the same file is found again by them:
    // an element whose name the reload changes ("Reserved", "Phy_W_mm") looks for
    // its own record first, and takes one of the model's name only when there is
    // none. Else, in a file that also names "XMLS_ID1" or "Phy_W_mm(x10)", it would
    // take that element's record and change its value at every reconnection.
    const bool ownNameFirst = name != fileName && !firstRenameAccepted && !secondRenameAccepted;
    Recorded* found = findRecorded(ownNameFirst ? fileName : name, display);
    if (found == nullptr && ownNameFirst) found = findRecorded(name, display);
    if (found == nullptr) {
      const std::string& group = row.text(P::Group);
      if ((name == "Phy_X0" || fileName == "Phy_Y0") && !firstRenameAccepted) {
        if (!platform::ui().question(renameQuestion(fileName, true), kRenameCaption)) return;
        firstRenameAccepted = true;
        name = name == "Phy_X0" ? "Phy_X1" : "Phy_Y1";
        found = findRecordedInGroup(name, group);
        if (found == nullptr) throw LoadFailure{"No parameter " + name + " in group " + group};
      } else if ((name == "Phy_Xn" || fileName == "Phy_Yn") && !secondRenameAccepted) {
        if (!platform::ui().question(renameQuestion(fileName, false), kRenameCaption)) return;
        secondRenameAccepted = true;
        name = name == "Phy_Xn" ? "Phy_X1" : "Phy_Y1";
        found = findRecordedInGroup(name, group);
        if (found == nullptr) throw LoadFailure{"No parameter " + name + " in group " + group};
      } else {
        if (!isProtected(row.text(P::Protect))) {
          platform::ui().message(discardedText(display.empty() ? row.text(P::Name) : display),
                                 kDiscardedCaption);
        }
        return;
      }
    }

    matched.push_back(found);
    const std::int32_t ui = uiTypeOf(row.text(P::UIType), fileName);
    const std::string& data = row.text(P::Data);
    checkLegacyValue(ui, data, fileName);
    const LegacyValue value = legacyValue(ui, data);
    if (!testprogram::asciiEqualsIgnoreCase(value.shown, found->shownValue)) {
      found->shownValue = value.shown;
      try {
        snapshot.set(found->name, std::string_view(value.check));
      } catch (const parameters::ParameterError& e) {
        throw LoadFailure{"Parameter " + found->name + ": " + e.what() + " (code " +
                          std::to_string(e.code()) + ")"};
      }
    }
  }

  void randomAccessSection(const std::vector<ParameterRow>& rows) {
    const bool firstTable = table.empty();
    if (firstTable) randomAccess.clear();
    for (const ParameterRow& row : rows) {
      if (!row.holds(R::Group, "Group")) {
        platform::ui().message(kMissingGroupText, kMissingGroupCaption);
        continue;
      }
      if (testprogram::isIgnoredRandomGroup(row.text(R::Group))) continue;
      countGroup(row.text(R::Group));
      const std::string name = trimmed(row.text(R::Name));
      // A first table from a file with a Hash in its header also names the protection.
      if (!row.has(firstTable && !hash.empty() ? R::Protect : R::NbBytes))
        throw LoadFailure{missingChildText(name, row.size())};
      std::string display = name;
      if (row.holds(R::DisplayName, "DisplayName")) display = row.text(R::DisplayName);
      if (firstTable) {
        firstLoadRandomAccess(row, name, display);
      } else {
        reloadRandomAccess(row, name, display);
      }
    }
  }

  void firstLoadRandomAccess(const ParameterRow& row, const std::string& name, const std::string& display) {
    const std::int32_t ui = uiTypeOf(row.text(R::UIType), name);
    const std::string& data = row.text(R::Data);
    const std::string shown = randomAccessShown(ui, data, name);
    const std::string& address = row.text(R::Address);
    if (address.size() < 2) throw LoadFailure{"Address '" + address + "' of parameter " + name};
    const std::uint32_t at = testprogram::hexAfterPrefix(address).value_or(0);
    const std::optional<std::int64_t> nb = decimal(trimmed(row.text(R::NbBytes)));
    const std::uint16_t size =
        nb && *nb >= 0 && *nb <= 0xFFFF ? static_cast<std::uint16_t>(*nb) : std::uint16_t{0};
    if ((ui == 0 || ui == 1) && size % 2 != 0) {
      platform::ui().message(
          "Parameter '" + name + "' is an Hex. Its 'NbBytes' must be even, not odd.",
          kDiscardedCaption);
      return;
    }
    if (ui == 4 && size < 8) {
      platform::ui().message("Parameter '" + name + "' is a String. Its 'NbBytes' must be at least 8",
                             kDiscardedCaption);
      return;
    }
    table.emplace_back(name, row.text(R::Description), row.text(R::Group), row.text(R::SubGroup), at,
                       static_cast<std::uint16_t>(ui), size, data);
    randomAccess.push_back(Recorded{name, display, shown, row.text(R::Group), table.size() - 1});
  }

  static bool discardedByFirstLoad(const ParameterRow& row) {
    const std::optional<std::int64_t> ui = decimal(trimmed(row.text(R::UIType)));
    const std::optional<std::int64_t> nb = decimal(trimmed(row.text(R::NbBytes)));
    if (!ui) return false;
    const std::int64_t size = nb.value_or(0);
    return ((*ui == 0 || *ui == 1) && size % 2 != 0) || (*ui == 4 && size < 8);
  }

  void reloadRandomAccess(const ParameterRow& row, const std::string& name, const std::string& display) {
    lv_device::RandomAccessParameter* parameter = nullptr;
    std::size_t position = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (table[i].Name() == name) {
        parameter = &table[i];
        position = i;
        break;
      }
    }
    if (parameter == nullptr) {
      // The first load discarded it with its own box already.
      if (discardedByFirstLoad(row)) return;
      if (!isProtected(row.text(R::Protect))) {
        platform::ui().message(discardedText(row.has(R::DisplayName) ? display : row.text(R::Name)),
                               kDiscardedCaption);
      }
      return;
    }
    const std::int32_t ui = uiTypeOf(row.text(R::UIType), name);
    const std::string& data = row.text(R::Data);
    const std::string shown = randomAccessShown(ui, data, name);
    Recorded* recorded = nullptr;
    for (Recorded& r : randomAccess) {
      if (r.position == position) recorded = &r;
    }
    if (recorded == nullptr) {
      randomAccess.push_back(Recorded{name, display, "", row.text(R::Group), position});
      recorded = &randomAccess.back();
    }
    if (shown != recorded->shownValue) {
      // The parameter keeps the file's text: the controller codecs read that form,
      // not the form shown to the operator.
      parameter->set_Value(data);
      parameter->set_UpToDate(false);
      recorded->shownValue = shown;
    }
  }

  void run(std::span<const std::uint8_t> bytes) {
    const ConfigurationDocument document = readConfigurationDocument(bytes);
    // Only protocol-1 controllers take a configuration file.
    if (owner.device_.ProtocolVersion() != 1) return;
    if (document.randomAccess) refuseRepeatedRandomAccessNames(*document.randomAccess);
    firstLoad = model.isEmpty();
    if (firstLoad) {
      hash = document.headerHash ? asciiUpper(*document.headerHash) : std::string();
      legacy.clear();
    }
    if (document.parameters && !legacySection(*document.parameters)) return;
    if (document.randomAccess) randomAccessSection(*document.randomAccess);
  }

  // The one place where a load changes its owner. It runs after a complete load and also after
  // StopLoad, but not after a failure.
  void commit() {
    owner.device_.m_Parameters = model;
    owner.table_ = std::move(table);
    owner.snapshot_ = std::move(snapshot);
    owner.hash_ = std::move(hash);
    owner.legacy_ = std::move(legacy);
    owner.randomAccess_ = std::move(randomAccess);
  }
};

DeviceParameters::DeviceParameters(lv_device::LumivaneDevice& device)
    : device_(device), table_(device.m_RandomAccessParameters) {
  // Starting empty makes the first LoadXML take its entries from the document instead of comparing
  // them.
  device_.clearParameters();
  table_.clear();
}

void DeviceParameters::LoadXML(std::span<const std::uint8_t> document) {
  Load load(*this);
  try {
    load.run(document);
  } catch (const LoadFailure& failure) {
    throw ConfigurationLoadError(failure.what());
  }
  load.commit();
}

// hash_ is left alone here; the next first load clears it in scanHeader.
void DeviceParameters::destroyConfig() {
  device_.clearParameters();
  table_.clear();
  snapshot_.clear();
  if (!device_.m_HeadedParameters.empty()) device_.m_HeadedParameters.clear();
  legacy_.clear();
  randomAccess_.clear();
}

}  // namespace LumivaneGUI
