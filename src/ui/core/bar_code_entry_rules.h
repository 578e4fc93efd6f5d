#pragma once
// The rules of the bar-code prompt: which key press hands over the code, and the
// 30-second countdown. A scanner types the code and Enter, so the code arrives in one
// go; a code of the wrong length followed by Enter is thrown away; a code typed by hand
// to the expected length is handed over by the next key. The countdown runs on the
// process clock, so tests drive it with a virtual clock.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace LumivaneGUI {

enum class BarCodeKeyAction {
  Type,      // let the key reach the entry box
  ClearBox,  // empty the box, keep the window open
  Deliver,   // the code is taken: empty the box, stop the timer, close the window
};

class BarCodeEntryRules {
 public:
  static constexpr int kCountdownSeconds = 30;
  static constexpr int kMaxLength = 50;
  static constexpr std::string_view kCountdownPrefix = "Wait the barcode input : ";
  static constexpr std::string_view kCountdownSuffix = " seconds";

  BarCodeEntryRules(int expectedLength, int useCountdown)
      : expectedLength_(expectedLength), useCountdown_(useCountdown) {}

  // What the window says from the start, before any countdown: what to scan, with
  // the length the code must have when one is expected.
  std::string promptText() const;

  // The window was shown; the first time, with the countdown switch 1, the countdown
  // starts from the clock's present time.
  void shown();

  // Brings the tick count up to the whole seconds passed since the countdown started.
  // Returns true when the countdown text changed. At the 30th tick the code becomes an
  // empty text and the window is to close.
  bool poll();

  // A key press in the entry box, seen before its character is added; `boxText` is
  // the box's text at that moment.
  BarCodeKeyAction keyPressed(bool isEnter, std::string_view boxText);

  // The close box was used: no code.
  void closedByUser() { running_ = false; closed_ = true; }

  bool countdownRunning() const { return running_; }
  bool shouldClose() const { return closed_; }
  int tickCount() const { return tickCount_; }
  // Empty until the first tick.
  const std::string& countdownText() const { return countdownText_; }
  // The accepted code: the typed code, an empty text after the countdown ran out,
  // none when the window was closed with its close box.
  const std::optional<std::string>& sBarCode() const { return barCode_; }

 private:
  static std::size_t characterCount(std::string_view utf8);

  int expectedLength_;
  int useCountdown_;
  bool everShown_ = false;
  bool running_ = false;
  bool closed_ = false;
  platform::TimePoint startedAt_{};
  int tickCount_ = 0;
  std::string countdownText_;
  std::optional<std::string> barCode_;
};

}  // namespace LumivaneGUI
