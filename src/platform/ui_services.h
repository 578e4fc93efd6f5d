#pragma once
// What the run thread and the layers below the windows may show or ask the operator.
// The windows install an implementation that carries each call over to the UI thread
// and waits for the answer; batch runs and tools without windows use the console one;
// tests install a scripted one.

#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class UiServices {
 public:
  virtual ~UiServices() = default;

  // A message box with an OK button only; returns when the operator has closed it.
  virtual void message(std::string_view text, std::string_view caption) = 0;
  // A yes/no question; true for yes.
  virtual bool question(std::string_view text, std::string_view caption) = 0;
  // A file to open, chosen by the operator; `filter` in the Windows dialog form
  // ("Bin files (*.bin)|*.bin"). nullopt when the operator cancels.
  virtual std::optional<std::string> chooseFile(std::string_view caption,
                                                std::string_view filter) = 0;
  // The same box with a warning icon, for the controller connection's failures.
  // A UI without icons shows it as a message.
  virtual void warning(std::string_view text, std::string_view caption) {
    message(text, caption);
  }
  // The same file choice, opening in `folder`. A UI without folders chooses as
  // chooseFile does.
  virtual std::optional<std::string> chooseFileIn(std::string_view folder,
                                                  std::string_view caption,
                                                  std::string_view filter) {
    (void)folder;
    return chooseFile(caption, filter);
  }
  // The bar-code prompt with the expected length and the countdown switch (1: it
  // closes after 30 s). The code typed or scanned; an empty text when the countdown
  // ran out; nullopt when the prompt was closed without a code, or at once when no
  // operator can answer it (no display), which is all a UI without a prompt gives.
  virtual std::optional<std::string> readBarCode(int expectedLength, int useCountdown);
  // Lets the UI handle its pending events (long waits on the UI thread call this).
  virtual void pump() = 0;
  // True on the thread that owns the windows.
  virtual bool isUiThread() const = 0;
};

// Prints messages and questions to a stream (standard error by default) as
// "[caption] text"; questions are answered no, file choices cancelled; there are no
// events to pump and every thread counts as the UI thread.
class ConsoleUi final : public UiServices {
 public:
  ConsoleUi();
  explicit ConsoleUi(std::ostream& out);

  void message(std::string_view text, std::string_view caption) override;
  bool question(std::string_view text, std::string_view caption) override;
  std::optional<std::string> chooseFile(std::string_view caption,
                                        std::string_view filter) override;
  void pump() override {}
  bool isUiThread() const override { return true; }

 private:
  void print(std::string_view caption, std::string_view text);

  std::ostream& out_;
  std::mutex mutex_;
};

// The process's UI services: a console one unless another was installed.
UiServices& ui();

// Installs `services` as the process's UI services for the life of this object.
class ScopedUi {
 public:
  explicit ScopedUi(UiServices& services);
  ~ScopedUi();
  ScopedUi(const ScopedUi&) = delete;
  ScopedUi& operator=(const ScopedUi&) = delete;

 private:
  UiServices* previous_;
};

}  // namespace platform
