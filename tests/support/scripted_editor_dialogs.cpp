/*
 * Plays the editor's dialogs from scripted answers: each call first records what it was given,
 * then takes the front entry of its queue. Password and file dialogs share one helper, which also
 * runs the test's hook; message and question boxes bypass it, so the hook never sees them.
 */
#include "support/scripted_editor_dialogs.h"

std::vector<std::string> ScriptedEditorDialogs::messageTexts() const {
  std::vector<std::string> texts;
  for (const auto& box : messages) texts.push_back(box.text);
  return texts;
}

std::optional<std::string> ScriptedEditorDialogs::next(
    std::deque<std::optional<std::string>>& queue, Dialog dialog) {
  // Runs before the queue is looked at, so an answer the hook pushes can serve this same dialog.
  if (whileShowing) whileShowing(dialog);
  if (queue.empty()) return std::nullopt;
  // A queued nullopt cancels just this one dialog: with {nullopt, "a"} the first call cancels and
  // the second gives "a".
  auto answer = queue.front();
  queue.pop_front();
  return answer;
}

std::optional<std::string> ScriptedEditorDialogs::askPassword() {
  ++passwordsAsked;
  return next(passwords, Dialog::Password);
}

std::optional<std::string> ScriptedEditorDialogs::chooseProgramToOpen(
    const LumivaneGUI::FileDialogSpec& dialog, const std::string& folder) {
  programDialogs.push_back(dialog);
  folders.push_back(folder);
  return next(programsToOpen, Dialog::OpenProgram);
}

std::optional<std::string> ScriptedEditorDialogs::chooseProgramToSave(
    const LumivaneGUI::FileDialogSpec& dialog, const std::string& folder) {
  programDialogs.push_back(dialog);
  folders.push_back(folder);
  return next(programsToSave, Dialog::SaveProgram);
}

std::optional<std::string> ScriptedEditorDialogs::chooseItemFile(
    const LumivaneGUI::FileDialogSpec& dialog, const std::string& folder) {
  itemFileDialogs.push_back(dialog);
  // The open, save and item-file choosers share this list, so its indexes match neither dialog
  // list once both kinds have been shown.
  folders.push_back(folder);
  return next(itemFiles, Dialog::ItemFile);
}

void ScriptedEditorDialogs::message(std::string_view text, std::string_view caption) {
  messages.push_back({std::string(text), std::string(caption)});
}

bool ScriptedEditorDialogs::question(std::string_view text, std::string_view caption,
                                     LumivaneGUI::DefaultAnswer byDefault) {
  questions.push_back({std::string(text), std::string(caption), byDefault});
  // The default button is only recorded; it does not sway the answer, even when it is Yes.
  if (answers.empty()) return false;
  const bool yes = answers.front();
  answers.pop_front();
  return yes;
}
