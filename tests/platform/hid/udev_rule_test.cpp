// The shipped udev rule, applied the way udev applies it to the devices a
// station meets: a controller's hidraw nodes and its USB device node reach the
// operator both through the group and through the seat; the recovery identity,
// a placeholder any device can show, opens only what a recovery controller needs;
// no other device is touched.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_text.h"

namespace {

using Attributes = std::map<std::string, std::string>;

// A device as udev sees it: its subsystem and properties, and the sysfs
// attributes of the device itself and of each parent, nearest first.
struct Device {
  std::string subsystem;
  Attributes env;
  std::vector<Attributes> chain;  // chain[0] is the device itself
};

struct Grant {
  std::optional<std::string> mode, group;
  bool uaccess = false;
  bool operator==(const Grant&) const = default;
};

struct Match {
  std::string key, op, value;
};

// One rule line: its matches and assignments, as udev splits them.
std::vector<Match> parseRule(std::string_view line) {
  std::vector<Match> parts;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == ',')) ++at;
    if (at >= line.size()) break;
    const auto opAt = line.find_first_of("=!+", at);
    const auto quote = line.find('"', opAt);
    const auto end = line.find('"', quote + 1);
    if (opAt == std::string_view::npos || quote == std::string_view::npos || end == std::string_view::npos) break;
    parts.push_back({std::string(line.substr(at, opAt - at)), std::string(line.substr(opAt, quote - opAt)),
                     std::string(line.substr(quote + 1, end - quote - 1))});
    at = end + 1;
  }
  return parts;
}

std::string inBraces(const std::string& key) {
  const auto open = key.find('{');
  return key.substr(open + 1, key.size() - open - 2);
}

// Applies the rule file to `device`, in order, as udev would: every ATTRS match
// of one rule must hold on one and the same device of the chain.
Grant apply(const std::string& rules, Device device) {
  Grant grant;
  std::istringstream lines(rules);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto parts = parseRule(line);
    bool matches = true;
    std::vector<std::pair<std::string, std::string>> attrs;
    for (const auto& p : parts) {
      if (p.op != "==" && p.op != "!=") continue;
      bool holds = false;
      if (p.key == "SUBSYSTEM") {
        holds = device.subsystem == p.value;
      } else if (p.key.starts_with("ENV{")) {
        holds = device.env[inBraces(p.key)] == p.value;
      } else if (p.key.starts_with("ATTR{")) {
        const auto& own = device.chain.front();
        const auto it = own.find(inBraces(p.key));
        holds = it != own.end() && it->second == p.value;
      } else if (p.key.starts_with("ATTRS{")) {
        attrs.emplace_back(inBraces(p.key), p.value);
        continue;
      } else {
        ADD_FAILURE() << "a match this test does not know: " << p.key << " in " << line;
      }
      if (p.op == "!=") holds = !holds;
      matches = matches && holds;
    }
    if (!attrs.empty()) {
      bool onOne = false;
      for (const auto& level : device.chain) {
        bool all = true;
        for (const auto& [name, value] : attrs) {
          const auto it = level.find(name);
          all = all && it != level.end() && it->second == value;
        }
        onOne = onOne || all;
      }
      matches = matches && onOne;
    }
    if (!matches) continue;
    for (const auto& p : parts) {
      if (p.op == "==" || p.op == "!=") continue;
      if (p.key == "MODE") grant.mode = p.value;
      else if (p.key == "GROUP") grant.group = p.value;
      else if (p.key == "TAG" && p.op == "+=" && p.value == "uaccess") grant.uaccess = true;
      else if (p.key.starts_with("ENV{")) device.env[inBraces(p.key)] = p.value;
      else ADD_FAILURE() << "an assignment this test does not know: " << p.key << " in " << line;
    }
  }
  return grant;
}

Device hidrawNode(const std::string& vendor, const std::string& product, const std::string& interface) {
  return {"hidraw", {}, {{}, {}, {{"bInterfaceNumber", interface}}, {{"idVendor", vendor}, {"idProduct", product}}}};
}

Device usbDevice(const std::string& vendor, const std::string& product) {
  return {"usb", {{"DEVTYPE", "usb_device"}}, {{{"idVendor", vendor}, {"idProduct", product}, {"bNumInterfaces", " 2"}}}};
}

struct RuleCase {
  const char* what;
  Device device;
  bool opened;
};

const Grant kOpened{"0660", "plugdev", true};

TEST(UdevRule, OpensWhatAStationDrivesAndNothingElse) {
  const std::string rules = testsupport::readText(std::string(LV_SOURCE_DIR) + "/data/udev/70-lumivane.rules");
  ASSERT_FALSE(rules.empty());
  const RuleCase cases[] = {
      {"a controller's touch interface", hidrawNode("29bd", "4101", "00"), true},
      {"a controller's vendor interface", hidrawNode("29bd", "4101", "01"), true},
      {"a controller's USB device (its strings)", usbDevice("29bd", "4101"), true},
      {"a recovery controller's touch interface", hidrawNode("ffff", "0001", "00"), true},
      {"a recovery controller's USB device (its strings)", usbDevice("ffff", "0001"), true},
      // The station drives a controller in recovery mode through interface 0 alone.
      {"another interface of the recovery identity", hidrawNode("ffff", "0001", "01"), false},
      {"another product of the placeholder vendor", hidrawNode("ffff", "0002", "00"), false},
      {"another maker's device", hidrawNode("046d", "c52b", "00"), false},
      {"another maker's USB device", usbDevice("046d", "c52b"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(apply(rules, c.device), c.opened ? kOpened : Grant{});
  }
}

}  // namespace
