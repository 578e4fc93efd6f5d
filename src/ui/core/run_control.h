#pragma once
// START and the state of the main window's buttons around a run, without the
// widgets: the window implements RunControlWindow and RunControl decides.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/program/test_program.h"

namespace LumivaneGUI {

enum class Control { OpenClose, Start, Golden, Config, ChangePassword, Continue };
enum class ResultPicture { None, Pass, Fail, Run };

inline constexpr std::string_view kUnknownDeviceText =
    "You have connected an unkown device, please plug in the lumivane device. Thank you.";

class RunControlWindow {
 public:
  virtual ~RunControlWindow() = default;
  // ---- controls ----
  virtual void setEnabled(Control control, bool enabled) = 0;
  virtual bool continueTicked() = 0;
  virtual void showPicture(ResultPicture picture) = 0;
  virtual void showCover() = 0;
  virtual void setConsole(std::string_view text) = 0;
  virtual void bringToFront() = 0;
  // ---- the controller and the program ----
  virtual void wakeUp() = 0;
  virtual std::int32_t checkHashCode() = 0;
  virtual bool cleanLogBeforeTest() = 0;
  virtual void cleanLog() = 0;
  // PrepareEnv, DefProgress and StartLot("").
  virtual void prepareRun() = 0;
  // Starts the run and returns when it has ended.
  virtual void threadRun() = 0;
  virtual testprogram::tPState programState() = 0;
  virtual void function_GetXMLID() = 0;
  // A run has ended: device notices held back during it are handled now.
  virtual void runEnded() = 0;
  // A step after the run failed: a warning on the trace and in the console box,
  // below the run's lines; the run's verdict stands.
  virtual void warnAfterRun(std::string_view text) = 0;
};

class RunControl {
 public:
  RunControl(std::atomic<std::int32_t>& rebootState, std::atomic<bool>& executionLock,
             std::atomic<bool>& processGoing, std::atomic<bool>& noStop,
             RunControlWindow& window);

  // One press of START; returns when the run has ended and the buttons are back.
  // Never throws: a step before the run's end that throws ends the press with
  // the FAIL picture; the identity panel's refresh after it may only warn, and
  // the picture shows the run's verdict.
  // True when a run took place (its verdict is logged by then).
  bool start();
  // The picture a finished run shows.
  static ResultPicture pictureFor(testprogram::tPState state);
  // START after a connection: enabled unless a run is going on or the re-plug lock holds.
  bool startAllowed() const;

 private:
  void disableForRun();
  void enableAfterRun();
  // The identity panel read again after the run; a failure only warns.
  void refreshAfterRun();

  std::atomic<std::int32_t>& rebootState_;
  std::atomic<bool>& executionLock_;
  std::atomic<bool>& processGoing_;
  std::atomic<bool>& noStop_;
  RunControlWindow& window_;
};

// The password cover opens when the dialog was confirmed (a text) and that text is
// the station password read as eight characters.
bool passwordOpensCover(const std::optional<std::string>& typed,
                        const std::array<std::uint8_t, 8>& stationPassword);

// The station password is still the default one (PowerKey of keys.ini), or keys.ini
// holds no readable default to tell it by: editing and saving programs stay refused.
bool stationPasswordIsDefault(const std::array<std::uint8_t, 8>& stationPassword);

}  // namespace LumivaneGUI
