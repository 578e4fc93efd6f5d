#pragma once
// The station's UI services on Qt: a call from the run thread is carried over to
// the UI thread and the caller waits for the answer. With no operator to see a box
// (no display), boxes go to the console and take their default answer, as
// platform::ConsoleUi gives them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui_services.h"

class QWidget;

namespace LumivaneGUI {

class QtUiServices final : public platform::UiServices {
 public:
  // `interactive` false: boxes go to standard error and take their default answer.
  explicit QtUiServices(bool interactive);

  void message(std::string_view text, std::string_view caption) override;
  bool question(std::string_view text, std::string_view caption) override;
  std::optional<std::string> chooseFile(std::string_view caption,
                                        std::string_view filter) override;
  void warning(std::string_view text, std::string_view caption) override;
  std::optional<std::string> chooseFileIn(std::string_view folder, std::string_view caption,
                                          std::string_view filter) override;
  // The bar-code window, shown without blocking the UI thread's events until it
  // closes. Without an operator it is not shown and no code comes.
  std::optional<std::string> readBarCode(int expectedLength, int useCountdown) override;
  // Processes pending events of the UI thread, then runs the pump hook (the main
  // window's device-change monitor). Does nothing on another thread.
  void pump() override;
  bool isUiThread() const override;

  // The boxes a window on the UI thread asks for itself: they belong to `asking`, so
  // that a window manager keeps them above it, and `asking` is in front again after
  // the answer. `noByDefault` makes No the button Enter presses. Without an operator
  // they go to the console as the boxes above do.
  void messageFor(QWidget& asking, std::string_view text, std::string_view caption);
  bool questionFor(QWidget& asking, std::string_view text, std::string_view caption,
                   bool noByDefault);

  // The window the boxes above belong to (the main window).
  void setParent(QWidget* parent) { parent_ = parent; }
  void setPumpHook(std::function<void()> hook) { pumpHook_ = std::move(hook); }
  bool interactive() const { return interactive_; }

  // Runs `work` on the UI thread and waits for it (at once when already there).
  static void runOnUiThread(const std::function<void()>& work);

 private:
  // A box with an OK button belonging to `owner`; `icon` is a QMessageBox::Icon.
  // `ownerToFront`: `owner` comes to the front after the answer.
  void showBox(int icon, std::string_view text, std::string_view caption, QWidget* owner,
               bool ownerToFront);
  bool ask(std::string_view text, std::string_view caption, QWidget* owner, bool noByDefault,
           bool ownerToFront);

  bool interactive_;
  QWidget* parent_ = nullptr;
  std::function<void()> pumpHook_;
  bool pumping_ = false;
  platform::ConsoleUi console_;
};

// "All files (*.*)|*.*" in the Windows form to Qt's "All files (*.*)".
std::string qtFileFilter(std::string_view windowsFilter);

}  // namespace LumivaneGUI
