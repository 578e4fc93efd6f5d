/*
 * Turns the problems and the warning of the loaded keys into one message, one per line, captioned
 * as an error only when there are problems.
 */
#include "ui/core/keys_report.h"

#include "ui/core/station_messages.h"

namespace LumivaneGUI {

std::optional<KeysReport> keysStartupReport(const platform::Keys& keys) {
  const auto problems = keys.problems();
  if (problems.empty() && keys.fileWarning().empty()) return std::nullopt;
  KeysReport report;
  for (const auto& problem : problems) report.text += problem + "\n";
  if (!keys.fileWarning().empty()) report.text += keys.fileWarning() + "\n";
  if (problems.empty()) {
    report.caption = kMessageCaption;
    // Without problems the warning is certain to be there, so this removes its newline.
    report.text.pop_back();
  } else {
    report.caption = kStationErrorCaption;
    report.text += kKeysGoOnText;
  }
  return report;
}

}  // namespace LumivaneGUI
