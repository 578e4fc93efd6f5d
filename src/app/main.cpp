// The station's entry point: one process, one main window. Without a display the
// station still runs on Qt's offscreen platform, and its message boxes go to the
// console with their default answer, since no operator can see them.
#include <QApplication>
#include <QGuiApplication>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "engine_core/console_trace.h"
#include "platform/core_dumps.h"
#include "platform/hid/host.h"
#include "platform/paths.h"
#include "platform/system_calls.h"
#include "platform/trace_sink.h"
#include "platform/ui_services.h"
#include "ui/core/command_line.h"
#include "app/hid_host_selection.h"
#include "ui/core/identity_texts.h"
#include "ui/widgets/main_window.h"
#include "ui/widgets/qt_ui_services.h"

namespace {

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

bool hasDisplay() { return named("DISPLAY") || named("WAYLAND_DISPLAY"); }

constexpr std::string_view kOutOfCoreDumpsTrace =
    "The station is kept out of core dumps: its memory holds keys.";

// Without "DEBUG" or "MSG" the console trace goes nowhere.
class SilentTrace final : public platform::TraceSink {
 public:
  void write(std::string_view) override {}
};

}  // namespace

int main(int argc, char** argv) {
  // Before anything reads the keys.
  const bool keptOutOfCoreDumps = platform::keepOutOfCoreDumps();
  if (!keptOutOfCoreDumps) {
    std::cerr << "Warning: a core dump of the station would hold its keys: "
              << platform::errnoText(errno) << '\n';
  }
  // An X display that is named but not there would stop Qt with an abort: Qt falls
  // back to offscreen, on which a batch run needs no window, and an interactive
  // start says that it has no display.
  bool fallBackFromX = false;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    if (!hasDisplay()) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (!named("WAYLAND_DISPLAY")) {
      setenv("QT_QPA_PLATFORM", "xcb;offscreen", 1);
      fallBackFromX = true;
    }
  }
  std::vector<std::string> given;
  for (int i = 1; i < argc; ++i) given.emplace_back(argv[i]);
  const LumivaneGUI::CommandArguments arguments = LumivaneGUI::windowArguments(given);
  const LumivaneGUI::CommandLine line = LumivaneGUI::parseCommandLine(arguments);

  std::unique_ptr<hid::Host> host;
  try {
    host = LumivaneGUI::makeHostFromEnvironment();
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return LumivaneGUI::exitCodeFor(line.runBatchFile);
  }
  hid::ScopedHost scopedHost(*host);
  // Whatever the trace options, a simulated start is never silent.
  if (LumivaneGUI::hostIsSimulated()) std::cerr << LumivaneGUI::kSimulatedTraceText << '\n';

  QApplication app(argc, argv);
  const QString platformName = QGuiApplication::platformName();
  const bool operatorSees = platformName != QLatin1String("offscreen") &&
                            platformName != QLatin1String("minimal");
  if (fallBackFromX && !operatorSees && !line.runBatchFile) {
    std::cerr << "Lumivane GUI - Error: cannot open the display \"" << std::getenv("DISPLAY")
              << "\"; an interactive start needs one (a batch run does not).\n";
    return 1;
  }
  LumivaneGUI::QtUiServices ui(operatorSees);
  platform::ScopedUi scopedUi(ui);

  SilentTrace silent;
  std::optional<platform::ScopedTraceSink> quiet;
  if (!line.debug && !(line.msg && line.runBatchFile)) quiet.emplace(silent);
  if (keptOutOfCoreDumps) testprogram::ConsoleShow(kOutOfCoreDumpsTrace);

  int code = LumivaneGUI::exitCodeFor(line.runBatchFile);
  try {
    LumivaneGUI::MainForm window(arguments, platform::programFolder());
    ui.setParent(&window);
    ui.setPumpHook([&window] { window.handleMessage({}); });
    if (const auto stop = window.startUp()) return *stop;
    if (window.batchMode()) return window.runBatch();
    window.show();
    app.exec();
    code = LumivaneGUI::exitCodeFor(false);
  } catch (const std::exception& e) {
    std::cerr << "Lumivane GUI - Error: " << e.what() << '\n';
  }
  return code;
}
