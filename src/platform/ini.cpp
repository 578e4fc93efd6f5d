/*
 * Turns INI text into a flat list of section, key and value entries and answers lookups by
 * scanning it in order. Loading passes the text of a file through the same parser that takes text
 * directly. The string and integer getters both go through find, which also reports to the
 * thread's current recorder. Quotes and the length limit are applied at lookup, so entries hold
 * values as written, merely trimmed.
 */
#include "platform/ini.h"

#include <charconv>

#include "platform/crypto.h"
#include "platform/trusted_file.h"

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t";

constexpr std::string_view kSettingsFileWhat = "settings file";
// Far more than every key of the station's settings file.
constexpr std::size_t kMaxFileBytes = 1024 * 1024;

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// Maps A to Z alone, so names match the same way in any locale and bytes above 127 must be equal.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view unquote(std::string_view v) {
  // The size check keeps a lone quote from counting as both ends of a pair.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

}  // namespace

IniFile IniFile::load(const std::filesystem::path& file) {
  IniFile ini;
  const TrustedFileText read = readTrustedFile(kSettingsFileWhat, file, kMaxFileBytes);
  // A missing file leaves error_ empty as well as loaded_ false, which is how callers tell it from
  // a refused one.
  if (read.missing) return ini;
  if (!read.error.empty()) {
    ini.error_ = read.error;
    return ini;
  }
  return fromText(read.text);
}

IniFile IniFile::fromText(std::string_view text) {
  IniFile ini;
  ini.loaded_ = true;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte-order mark

  std::string section;
  while (!text.empty()) {
    const auto eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    line = trim(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // The last bracket closes the name, so "[a]b] x" opens section "a]b" and the rest is
      // dropped.
      const auto close = line.rfind(']');
      if (close != std::string_view::npos) {
        section = std::string(trim(line.substr(1, close - 1)));
        continue;
      }
      // No closing bracket: Windows reads such a line as a key line.
    }
    // Without '=' the substr below takes the whole line as the key, and its value is empty.
    const auto eq = line.find('=');
    const std::string_view key = trim(line.substr(0, eq));
    if (key.empty()) continue;
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view{} : trim(line.substr(eq + 1));
    ini.entries_.push_back({section, std::string(key), std::string(value)});
  }
  return ini;
}

namespace {
thread_local IniLookupRecorder* tRecorder = nullptr;
}  // namespace

// Recorders nest like a stack: the innermost alone receives lookups, so they must end in reverse
// order of creation, on the thread that made them.
IniLookupRecorder::IniLookupRecorder() : previous_(tRecorder) { tRecorder = this; }
IniLookupRecorder::~IniLookupRecorder() { tRecorder = previous_; }

std::optional<std::string> IniFile::find(std::string_view section, std::string_view key) const {
  // Recorded before the search, so absent keys are kept too.
  if (tRecorder != nullptr) {
    tRecorder->lookups_.push_back({std::string(section), std::string(key)});
  }
  for (const auto& e : entries_) {
    if (sameName(e.section, section) && sameName(e.key, key)) {
      std::string_view v = unquote(e.value);
      if (v.size() > kMaxValueLength) v = v.substr(0, kMaxValueLength);
      return std::string(v);
    }
  }
  return std::nullopt;
}

std::string IniFile::getString(std::string_view section, std::string_view key,
                               std::string_view dflt) const {
  auto value = find(section, key);
  if (!value || value->empty()) return std::string(dflt);
  return std::move(*value);
}

std::int32_t IniFile::getInt(std::string_view section, std::string_view key,
                             std::int32_t dflt) const {
  const auto value = find(section, key);
  if (!value) return dflt;
  std::string_view v = *value;
  std::size_t end = 0;
  if (end < v.size() && (v[end] == '-' || v[end] == '+')) ++end;
  const auto digits = end;
  while (end < v.size() && v[end] >= '0' && v[end] <= '9') ++end;
  if (end == digits) return dflt;
  std::string_view number = v.substr(0, end);
  // from_chars accepts a minus sign but no plus.
  if (number.front() == '+') number.remove_prefix(1);
  std::int32_t result = 0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), result);
  // "12abc" gives 12, while "2147483648" is out of range and gives dflt.
  if (ec != std::errc() || ptr != number.data() + number.size()) return dflt;
  return result;
}

// Cleansing comes before clear(), which would release the strings with their text still in memory;
// loaded_ and error_ stay as they were.
void IniFile::wipe() {
  for (auto& e : entries_) {
    crypto::cleanse(e.section);
    crypto::cleanse(e.key);
    crypto::cleanse(e.value);
  }
  entries_.clear();
}

}  // namespace platform
