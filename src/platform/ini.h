#pragma once
// Reader of Windows-style INI files (config.ini, keys.ini) with the lookup rules the
// station's files were written for on Windows:
//  - section and key names match without regard to ASCII letter case; sections that
//    share a name count as one, searched in file order, and the first key found wins;
//  - a value is the text after the first '=', with spaces and tabs around it removed
//    and one pair of matching surrounding quotes (' or ") taken off, cut to 1023
//    characters;
//  - lines starting with ';' are comments; a missing file reads as an empty one;
//  - a missing key, or one with an empty value, gives the caller's default.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniFile {
 public:
  // Longest value handed out, as the station's 1024-character read buffers allowed.
  static constexpr std::size_t kMaxValueLength = 1023;

  // A missing, unreadable or refused file gives an empty IniFile (loaded() false;
  // error() says why when the file exists but is not read). The files loaded are
  // the station's settings, so they obey the rule of readTrustedFile: a file that
  // another user owns or may write, or a link of another user's, is refused.
  static IniFile load(const std::filesystem::path& file);
  // Parses `text` as the content of a file (loaded() true).
  static IniFile fromText(std::string_view text);

  IniFile() = default;

  bool loaded() const { return loaded_; }
  // Empty unless the file exists but could not be read.
  const std::string& error() const { return error_; }

  // The value as found (possibly empty), or nullopt when the key is absent.
  std::optional<std::string> find(std::string_view section, std::string_view key) const;

  // The value, or `dflt` when the key is absent or its value empty.
  std::string getString(std::string_view section, std::string_view key,
                        std::string_view dflt) const;

  // The value read as a decimal integer: an optional sign and the leading digits,
  // anything after them ignored. `dflt` when the key is absent, its value is empty,
  // it does not start with a number, or the number does not fit 32 bits.
  std::int32_t getInt(std::string_view section, std::string_view key, std::int32_t dflt) const;

  // Overwrites every name and value held with zeros and forgets them (a file of
  // secrets, once its values are taken).
  void wipe();

 private:
  struct Entry {
    std::string section;
    std::string key;
    std::string value;
  };

  std::vector<Entry> entries_;  // in file order
  bool loaded_ = false;
  std::string error_;
};

// While one lives, every section and key asked of any IniFile on its thread is
// kept, in order: what a settings reader reads, without restating it.
class IniLookupRecorder {
 public:
  struct Lookup {
    std::string section;
    std::string key;
  };
  IniLookupRecorder();
  ~IniLookupRecorder();
  IniLookupRecorder(const IniLookupRecorder&) = delete;
  IniLookupRecorder& operator=(const IniLookupRecorder&) = delete;

  const std::vector<Lookup>& lookups() const { return lookups_; }

 private:
  friend class IniFile;
  std::vector<Lookup> lookups_;
  IniLookupRecorder* previous_;
};

}  // namespace platform
