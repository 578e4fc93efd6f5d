#pragma once
// Parameter files for the parameter-file item's tests, made from a controller
// object's own table: every entry of its legacy table (UI type 1, two bytes) and
// its random-access table, with the values a test asks for in place of the
// object's.

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "device/controller/lumivane_device.h"
#include "engine/parameter_files/parameter_file_image.h"
#include "engine/parameter_files/value_text.h"
#include "engine/parameter_files/xml_parameter_file.h"
#include "engine/parameter_files/xmls_codec.h"
#include "platform/keys.h"

namespace testprogram::testitem::itemtest {

struct FileForm {
  bool withXmlsIds = true;                     // the XMLS_ID1 and XMLS_ID2 entries
  std::map<std::string, std::int32_t> values;  // in place of the table's
  std::map<std::string, std::string> random;   // random-access values in place of the table's
  std::set<std::string> without;               // entries left out
};

inline std::string ParameterFileXml(const lv_device::LumivaneDevice& device, const FileForm& form) {
  XXMLSTRUCT image;
  image.header.FirmwareName = "S 1.3.30 test panel";
  image.header.MoreInfo = "item test";
  for (const auto& entry : device.m_Parameters.getConfiguration()) {
    if (form.without.contains(entry.name)) continue;
    if (!form.withXmlsIds && (entry.name == "XMLS_ID1" || entry.name == "XMLS_ID2")) continue;
    const auto given = form.values.find(entry.name);
    const std::int32_t value = given != form.values.end() ? given->second : entry.value;
    char address[16];
    std::snprintf(address, sizeof address, "0x%04x", static_cast<unsigned>(entry.address));
    XXMLPARAMS p;
    p.Group = "Controller";
    p.SubGroup = "General";
    p.Name = entry.name;
    p.Description = entry.description;
    p.UIType = "1";
    p.Chip = std::to_string(entry.chip);
    p.Address = address;
    p.Data = *formatValueText(1, 2, value);
    p.NbBytes = "2";
    p.LowLimit = "0x0000";
    p.HighLimit = "0xffff";
    p.Protect = "false";
    image.params.push_back(p);
  }
  for (const auto& parameter : device.m_RandomAccessParameters) {
    char address[16];
    std::snprintf(address, sizeof address, "0x%08x", static_cast<unsigned>(parameter.Address()));
    XXMLRANDOM r;
    r.Group = parameter.Group();
    r.SubGroup = parameter.SubGroup();
    r.Name = parameter.Name();
    r.Description = parameter.Description();
    r.UIType = std::to_string(parameter.UIType());
    r.Address = address;
    const auto given = form.random.find(parameter.Name());
    r.Data = given != form.random.end() ? given->second : parameter.Value();
    r.NbBytes = std::to_string(parameter.NbBytes());
    r.Protect = "false";
    image.random.push_back(r);
  }
  image.parameterCount = static_cast<std::int32_t>(image.params.size());
  image.randomCount = static_cast<std::int32_t>(image.random.size());
  return writeParameterDocument(image, "", true);
}

// The same document as an XMLS file's bytes, under the station's XMLS key.
inline std::string ParameterFileXmls(const lv_device::LumivaneDevice& device, const FileForm& form) {
  const std::string xml = ParameterFileXml(device, form);
  const auto cipher =
      encipherXmls(std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()),
                   platform::Keys::station().xmlsKey().value());
  return std::string(cipher.value().begin(), cipher.value().end());
}

}  // namespace testprogram::testitem::itemtest
