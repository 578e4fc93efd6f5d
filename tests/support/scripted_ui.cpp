/*
 * Stands in for an operator across threads, with one mutex guarding the queues, the record, the
 * counters, the hook and the UI thread id. A question, file choice or bar code first takes its
 * answer, then goes through record(), which stores the call and runs the hook; a message has only
 * the second step. The lock is released between the two, so concurrent calls may be recorded in a
 * different order from the one in which they took answers.
 */
#include "support/scripted_ui.h"

#include <utility>

ScriptedUi::ScriptedUi() : uiThread_(std::this_thread::get_id()) {}

void ScriptedUi::queueAnswer(bool yes) {
  std::lock_guard guard(mutex_);
  answers_.push_back(yes);
}

void ScriptedUi::queueFile(std::optional<std::string> file) {
  std::lock_guard guard(mutex_);
  files_.push_back(std::move(file));
}

void ScriptedUi::queueBarCode(std::optional<std::string> code) {
  std::lock_guard guard(mutex_);
  barCodes_.push_back(std::move(code));
}

void ScriptedUi::onShow(std::function<void(const Shown&)> action) {
  std::lock_guard guard(mutex_);
  onShow_ = std::move(action);
}

void ScriptedUi::setUiThread(std::thread::id id) {
  std::lock_guard guard(mutex_);
  uiThread_ = id;
}

std::vector<ScriptedUi::Shown> ScriptedUi::shown() const {
  std::lock_guard guard(mutex_);
  return shown_;
}

// Takes the lock itself, so a caller must not already hold it: std::mutex is not recursive.
std::vector<ScriptedUi::Shown> ScriptedUi::only(Kind kind) const {
  std::lock_guard guard(mutex_);
  std::vector<Shown> out;
  for (const auto& s : shown_) {
    if (s.kind == kind) out.push_back(s);
  }
  return out;
}

std::vector<ScriptedUi::Shown> ScriptedUi::messages() const { return only(Kind::Message); }
std::vector<ScriptedUi::Shown> ScriptedUi::questions() const { return only(Kind::Question); }

bool ScriptedUi::sawText(std::string_view part) const {
  std::lock_guard guard(mutex_);
  for (const auto& s : shown_) {
    if (s.text.find(part) != std::string::npos) return true;
  }
  return false;
}

std::size_t ScriptedUi::unanswered() const {
  std::lock_guard guard(mutex_);
  return unanswered_;
}

std::size_t ScriptedUi::pumps() const {
  std::lock_guard guard(mutex_);
  return pumps_;
}

// The hook and the UI thread id survive a clear.
void ScriptedUi::clear() {
  std::lock_guard guard(mutex_);
  shown_.clear();
  answers_.clear();
  files_.clear();
  barCodes_.clear();
  unanswered_ = 0;
  pumps_ = 0;
}

void ScriptedUi::record(Kind kind, std::string_view caption, std::string_view text) {
  std::function<void(const Shown&)> action;
  Shown entry{kind, std::string(caption), std::string(text)};
  {
    std::lock_guard guard(mutex_);
    shown_.push_back(entry);
    // Copied under the lock and called after it is released, so the hook can queue answers or read
    // shown() without deadlock, and may even replace itself while running.
    action = onShow_;
  }
  if (action) action(entry);
}

void ScriptedUi::message(std::string_view text, std::string_view caption) {
  record(Kind::Message, caption, text);
}

bool ScriptedUi::question(std::string_view text, std::string_view caption) {
  // The answer is settled before the hook runs: one queued from the hook goes to the next
  // question, not this one.
  bool answer = false;
  {
    std::lock_guard guard(mutex_);
    if (answers_.empty()) {
      ++unanswered_;
    } else {
      answer = answers_.front();
      answers_.pop_front();
    }
  }
  record(Kind::Question, caption, text);
  return answer;
}

// A queued nullopt is a scripted cancel and is not counted as unanswered; only an empty queue is.
std::optional<std::string> ScriptedUi::take(std::deque<std::optional<std::string>>& queue) {
  std::lock_guard guard(mutex_);
  if (queue.empty()) {
    ++unanswered_;
    return std::nullopt;
  }
  std::optional<std::string> next = std::move(queue.front());
  queue.pop_front();
  return next;
}

std::optional<std::string> ScriptedUi::chooseFile(std::string_view caption,
                                                  std::string_view filter) {
  std::optional<std::string> file = take(files_);
  record(Kind::FileChoice, caption, filter);
  return file;
}

std::optional<std::string> ScriptedUi::readBarCode(int expectedLength, int useCountdown) {
  std::optional<std::string> code = take(barCodes_);
  // readBarCode(10, 0) is recorded with the text "10;0".
  record(Kind::BarCode, "BarCodeRead",
         std::to_string(expectedLength) + ";" + std::to_string(useCountdown));
  return code;
}

void ScriptedUi::pump() {
  std::lock_guard guard(mutex_);
  ++pumps_;
}

bool ScriptedUi::isUiThread() const {
  std::lock_guard guard(mutex_);
  return std::this_thread::get_id() == uiThread_;
}
