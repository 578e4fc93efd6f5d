#pragma once
// The program editor's dialogs for tests: answers come from queues the test fills
// (an empty queue cancels, or answers No), and every box shown is recorded. A hook
// lets a test act while a dialog is up, as an operator could.

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/program_editor.h"

class ScriptedEditorDialogs final : public LumivaneGUI::EditorDialogs {
 public:
  enum class Dialog { Password, OpenProgram, SaveProgram, ItemFile };
  struct Box {
    std::string text;
    std::string caption;
    // A question's default button.
    LumivaneGUI::DefaultAnswer byDefault = LumivaneGUI::DefaultAnswer::Yes;
  };

  std::deque<std::optional<std::string>> passwords;
  std::deque<std::optional<std::string>> programsToOpen;
  std::deque<std::optional<std::string>> programsToSave;
  std::deque<std::optional<std::string>> itemFiles;
  std::deque<bool> answers;
  // Runs while a dialog is showing, before it answers.
  std::function<void(Dialog)> whileShowing;

  std::vector<Box> messages;
  std::vector<Box> questions;
  std::vector<LumivaneGUI::FileDialogSpec> itemFileDialogs;
  std::vector<LumivaneGUI::FileDialogSpec> programDialogs;
  std::vector<std::string> folders;  // the starting folder of each file dialog
  std::size_t passwordsAsked = 0;

  // The texts of the message boxes, in order.
  std::vector<std::string> messageTexts() const;

  std::optional<std::string> askPassword() override;
  std::optional<std::string> chooseProgramToOpen(const LumivaneGUI::FileDialogSpec& dialog,
                                                 const std::string& folder) override;
  std::optional<std::string> chooseProgramToSave(const LumivaneGUI::FileDialogSpec& dialog,
                                                 const std::string& folder) override;
  std::optional<std::string> chooseItemFile(const LumivaneGUI::FileDialogSpec& dialog,
                                            const std::string& folder) override;
  void message(std::string_view text, std::string_view caption) override;
  bool question(std::string_view text, std::string_view caption,
                LumivaneGUI::DefaultAnswer byDefault) override;
  void bringToFront() override {}

 private:
  std::optional<std::string> next(std::deque<std::optional<std::string>>& queue, Dialog dialog);
};
