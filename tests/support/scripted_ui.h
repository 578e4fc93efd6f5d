#pragma once
// A UI for tests: records everything shown or asked, answers questions and file
// choices from queues filled by the test, counts pumps. Safe to call from any thread.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ui_services.h"

class ScriptedUi final : public platform::UiServices {
 public:
  enum class Kind { Message, Question, FileChoice, BarCode };
  struct Shown {
    Kind kind;
    std::string caption;
    std::string text;  // for a file choice: the filter; for a bar code: "<length>;<countdown>"
    bool operator==(const Shown&) const = default;
  };

  // The constructing thread is the UI thread until setUiThread says otherwise.
  ScriptedUi();

  // Answers for the next questions, in order; an empty queue answers no.
  void queueAnswer(bool yes);
  // Choices for the next file dialogs, in order; an empty queue cancels.
  void queueFile(std::optional<std::string> file);
  // What the next bar-code prompts give, in order; an empty queue gives none.
  void queueBarCode(std::optional<std::string> code);
  // Runs `action` (outside the lock) after each call is recorded, before it returns:
  // lets a test act at the moment a box appears (unplug the controller, ...).
  void onShow(std::function<void(const Shown&)> action);
  void setUiThread(std::thread::id id);

  std::vector<Shown> shown() const;     // everything, in order
  std::vector<Shown> messages() const;  // message boxes only
  std::vector<Shown> questions() const;
  // True when a recorded text contains `part`.
  bool sawText(std::string_view part) const;
  // Questions and file choices that found their queue empty.
  std::size_t unanswered() const;
  std::size_t pumps() const;
  void clear();

  void message(std::string_view text, std::string_view caption) override;
  bool question(std::string_view text, std::string_view caption) override;
  std::optional<std::string> chooseFile(std::string_view caption,
                                        std::string_view filter) override;
  std::optional<std::string> readBarCode(int expectedLength, int useCountdown) override;
  void pump() override;
  bool isUiThread() const override;

 private:
  void record(Kind kind, std::string_view caption, std::string_view text);
  std::vector<Shown> only(Kind kind) const;
  std::optional<std::string> take(std::deque<std::optional<std::string>>& queue);

  mutable std::mutex mutex_;
  std::vector<Shown> shown_;
  std::deque<bool> answers_;
  std::deque<std::optional<std::string>> files_;
  std::deque<std::optional<std::string>> barCodes_;
  std::function<void(const Shown&)> onShow_;
  std::thread::id uiThread_;
  std::size_t unanswered_ = 0;
  std::size_t pumps_ = 0;
};
