#pragma once
// A station folder for the program editor's tests: the test keys, the virtual clock,
// the program folder pinned to a fresh folder holding the working program, and the
// controller object with a station password that is not the default one. Header
// only: the suites that use it link the editor's libraries themselves.

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/virtual_clock.h"
#include "support/scripted_editor_dialogs.h"
#include "support/temp_dir.h"
#include "ui/core/process_flags.h"
#include "ui/core/program_file_scrambling.h"

namespace testsupport {

inline constexpr const char* kStationPassword = "Station1";
inline constexpr const char* kDefaultStationPassword = "TestPSW1";  // PowerKey of the test keys

inline LumivaneGUI::ProgramPassword passwordBytes(std::string_view text) {
  LumivaneGUI::ProgramPassword p{};
  std::copy_n(text.begin(), std::min(text.size(), p.size()), p.begin());
  return p;
}

// X.lvcf.encp for the plain name X.lvcf, folders made; false when it was not written.
inline bool writeProgramFile(const std::filesystem::path& plain, const std::string& xml,
                             std::string_view password) {
  const std::vector<std::uint8_t> bytes(xml.begin(), xml.end());
  std::filesystem::create_directories(plain.parent_path());
  return LumivaneGUI::WriteProgramFile(plain.string(), bytes, passwordBytes(password));
}

class EditorStation {
 public:
  explicit EditorStation(const std::string& workingXml) {
    platform::setProgramFolderForTesting(dir.path());
    device.set_DefinedPSW(passwordBytes(kStationPassword));
    written = writeProgramFile(working(), workingXml, kStationPassword);
    LumivaneGUI::g_UpdateConfig.store(false);
  }
  ~EditorStation() { platform::setProgramFolderForTesting(std::nullopt); }
  EditorStation(const EditorStation&) = delete;
  EditorStation& operator=(const EditorStation&) = delete;

  std::filesystem::path working() const { return dir / "stavlo_config.lvcf"; }
  // The name the main window hands the editor.
  std::string workingEnc() const { return working().string() + ".enc"; }

  platform::VirtualClock clock;
  platform::ScopedClock scopedClock{clock};
  platform::Keys keys = platform::Keys::fromFile(std::filesystem::path(LV_FIXTURES_DIR) / "keys" /
                                                 "keys.ini");
  platform::ScopedKeys scopedKeys{keys};
  TempDir dir;
  lv_device::LumivaneDevice device;
  ScriptedEditorDialogs dialogs;
  bool written = false;
};

}  // namespace testsupport
