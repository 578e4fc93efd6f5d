/*
 * Turns key presses and clock polls into the prompt's single outcome. running_ lets poll() count,
 * closed_ makes keyPressed() stop judging keys, and each path that sets closed_ also clears
 * running_. No timer lives here, so the countdown moves only while the caller keeps calling
 * poll().
 */
#include "ui/core/bar_code_entry_rules.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace LumivaneGUI {

std::string BarCodeEntryRules::promptText() const {
  if (expectedLength_ <= 0) return "Scan the bar code.";
  return "Scan the bar code (" + std::to_string(expectedLength_) +
         (expectedLength_ == 1 ? " character)." : " characters).");
}

void BarCodeEntryRules::shown() {
  if (everShown_) return;
  everShown_ = true;
  if (useCountdown_ == 1 && !closed_) {
    tickCount_ = 0;
    startedAt_ = platform::clock().now();
    running_ = true;
  }
}

bool BarCodeEntryRules::poll() {
  if (!running_) return false;
  const auto elapsed = platform::clock().now() - startedAt_;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  // The clamp covers late polls: after 42 s it gives 30 ticks, so the text shows 0 seconds and the
  // prompt closes.
  const int ticks = static_cast<int>(std::clamp<std::int64_t>(seconds, 0, kCountdownSeconds));
  if (ticks == tickCount_) return false;
  tickCount_ = ticks;
  countdownText_ = std::string(kCountdownPrefix) + std::to_string(kCountdownSeconds - tickCount_) +
                   std::string(kCountdownSuffix);
  if (tickCount_ >= kCountdownSeconds) {
    barCode_ = std::string();
    running_ = false;
    closed_ = true;
  }
  return true;
}

BarCodeKeyAction BarCodeEntryRules::keyPressed(bool isEnter, std::string_view boxText) {
  if (closed_) return BarCodeKeyAction::Type;
  // A negative length never completes, and the test must precede the cast to an unsigned type.
  // With length 0, an empty box is complete and any key delivers it.
  const bool complete =
      expectedLength_ >= 0 && characterCount(boxText) == static_cast<std::size_t>(expectedLength_);
  if (!complete) return isEnter ? BarCodeKeyAction::ClearBox : BarCodeKeyAction::Type;
  barCode_ = std::string(boxText);
  running_ = false;
  closed_ = true;
  return BarCodeKeyAction::Deliver;
}

std::size_t BarCodeEntryRules::characterCount(std::string_view utf8) {
  // Continuation bytes of a multi-byte character do not start a character.
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    // "é" is C3 A9; A9 & C0 gives 80, so only C3 counts.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace LumivaneGUI
