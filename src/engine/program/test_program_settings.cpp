// The program's settings from config.ini and the golden-limit file's folder.

#include "device/controller/lumivane_device.h"
#include "engine_core/console_trace.h"
#include "engine_core/reboot_wait.h"
#include "engine_core/settings.h"
#include "engine/items/image_tool.h"
#include "engine/program/test_program.h"
#include "platform/paths.h"

namespace testprogram {

// Uses the same folder that the parameterless SaveGoldenFile() writes to, so the settings and the
// golden limits lie side by side.
bool TestProgram::LoadINI() { return LoadINI(platform::programFolder()); }

// The return value only says whether the file was found. The members are assigned either way, so
// without a file they take what readStationSettings left in settings, and nothing from an earlier
// load survives.
bool TestProgram::LoadINI(const std::filesystem::path& folder) {
  StationSettings settings;
  const bool found = readStationSettings(folder / kSettingsFileName, settings);
  for (const std::string& warning : settings.warnings) ConsoleShow("Warning: " + warning);
  m_DefinedPID = settings.definedPid;
  m_DefinedVID = settings.definedVid;
  m_RqxLvName = settings.rqxLvName;
  m_ObxFileName = settings.obxFileName;
  m_DoPreTest = settings.doPreTest;
  m_DefaultLocalMinThreshold = settings.defaultLocalMinThreshold;
  m_CleanLogBeforeTest = settings.cleanLogBeforeTest;
  m_EnableButtonNeedRePlugin = settings.enableButtonNeedRePlugin;
  m_SaveIDInLog = settings.saveIdInLog;
  m_UseTrunvex = settings.useTrunvex;
  m_UseRqxLv = settings.useRqxLv;
  m_ForceUsingISP = settings.forceUsingIsp;
  // These two are globals, not members of the program: a load changes them for whatever reads
  // them, not just for this TestProgram.
  testitem::g_BatchRebootPolls = settings.batchRebootPolls;
  g_ImageToolTimeoutS = settings.toolTimeoutS;
  // The controller check of the connection and of the items reads it there.
  if (m_LumivaneDevice != nullptr) m_LumivaneDevice->m_RefusedFirmwareText.set(settings.refusedFirmwareText);
  return found;
}

bool TestProgram::SaveGoldenFile() { return SaveGoldenFile(platform::programFolder()); }

}  // namespace testprogram
