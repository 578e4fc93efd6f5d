#include "platform/ui_services.h"

#include <atomic>
#include <iostream>

namespace platform {
namespace {

// Read from any thread (the run thread asks while the UI thread may install).
std::atomic<UiServices*>& installed() {
  static std::atomic<UiServices*> current{nullptr};
  return current;
}

}  // namespace

std::optional<std::string> UiServices::readBarCode(int /*expectedLength*/, int /*useCountdown*/) {
  return std::nullopt;
}

ConsoleUi::ConsoleUi() : out_(std::cerr) {}
ConsoleUi::ConsoleUi(std::ostream& out) : out_(out) {}

void ConsoleUi::print(std::string_view caption, std::string_view text) {
  std::string line;
  line.reserve(caption.size() + text.size() + 4);
  line.append("[").append(caption).append("] ").append(text).append("\n");
  std::lock_guard guard(mutex_);
  out_ << line << std::flush;
}

void ConsoleUi::message(std::string_view text, std::string_view caption) {
  print(caption, text);
}

bool ConsoleUi::question(std::string_view text, std::string_view caption) {
  // Nobody is there to answer; "no" is the answer that changes nothing.
  print(caption, text);
  return false;
}

std::optional<std::string> ConsoleUi::chooseFile(std::string_view caption, std::string_view) {
  print(caption, "no file can be chosen without a window");
  return std::nullopt;
}

UiServices& ui() {
  if (UiServices* s = installed().load()) return *s;
  static ConsoleUi console;
  return console;
}

ScopedUi::ScopedUi(UiServices& services) : previous_(installed().exchange(&services)) {}
ScopedUi::~ScopedUi() { installed().store(previous_); }

}  // namespace platform
