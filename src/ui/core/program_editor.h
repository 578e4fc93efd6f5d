#pragma once
// The test-program editor's rules, below its window: the program being edited, the
// list selection and the detail rows shown for it, the question about edits not yet
// stored, the station password asked once per window, and the program files it opens
// and saves. The window shows this state and hands every click and edit here.
//
// The rows in the edit area stay bound to the item they were filled from: moving,
// deleting or replacing items never stores one item's rows into another. OPEN keeps
// the program being edited until the chosen file has loaded, so a cancelled or failed
// OPEN leaves nothing for a later SAVE to write over the working program. Programs
// are deciphered and written in memory; the only files written are the saved program
// and the working program, each as a new file renamed into place.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/detail_row_rules.h"
#include "ui/core/item_detail_sheet.h"
#include "ui/core/station_messages.h"

namespace lv_device {
class LumivaneDevice;
}
namespace testprogram {
class TestProgram;
}

namespace LumivaneGUI {

// The answer Enter gives to a question: the one that loses nothing.
enum class DefaultAnswer { Yes, No };

// What the editor asks of its window.
class EditorDialogs {
 public:
  virtual ~EditorDialogs() = default;
  // The password dialog, "Enter PASSWORD ..." with at most 8 characters; nullopt when
  // it was closed without OK.
  virtual std::optional<std::string> askPassword() = 0;
  // kOpenProgramDialog.
  virtual std::optional<std::string> chooseProgramToOpen(const FileDialogSpec& dialog,
                                                         const std::string& folder) = 0;
  // kSaveProgramDialog. The chosen name only names the program (its .encp form is
  // written), so the dialog itself does not ask about replacing a file.
  virtual std::optional<std::string> chooseProgramToSave(const FileDialogSpec& dialog,
                                                         const std::string& folder) = 0;
  virtual std::optional<std::string> chooseItemFile(const FileDialogSpec& dialog,
                                                    const std::string& folder) = 0;
  // One OK button and the information icon.
  virtual void message(std::string_view text, std::string_view caption) = 0;
  // Yes and No buttons and the question icon, `byDefault` the default button; true
  // for Yes.
  virtual bool question(std::string_view text, std::string_view caption,
                        DefaultAnswer byDefault) = 0;
  // After each dialog the editor comes back to the front.
  virtual void bringToFront() = 0;
};

inline constexpr FileDialogSpec kOpenProgramDialog{"Load Test Program",
                                                   "encode psw files (*.encp)|*.encp"};
// Lists the files saves write, so that the names in use show.
inline constexpr FileDialogSpec kSaveProgramDialog{"Save Test Program",
                                                   "encode psw files (*.encp)|*.encp"};

inline constexpr std::string_view kWrongPassword = "Warning: Wrong password !!";
inline constexpr std::string_view kParametersChanged =
    "Warning: Parameters have changed, do you want to update it ? (Yes=PASS / No=FAIL)";
inline constexpr std::string_view kReplaceProgram =
    "Warning: Program file already exists, do you want to replace it ?";
inline constexpr std::string_view kProgramFileNull = "Warning: Program File is NULL !!";
inline constexpr std::string_view kNewProgramName = "defaultProgram";

class ProgramEditor {
 public:
  ProgramEditor(lv_device::LumivaneDevice& device, EditorDialogs& dialogs);
  ~ProgramEditor();
  ProgramEditor(const ProgramEditor&) = delete;
  ProgramEditor& operator=(const ProgramEditor&) = delete;

  // Loads the station's program file, given in its .enc form, to edit; no password
  // is asked. A file that cannot be read leaves an empty program, without a message.
  void Preset(const std::string& fileName);

  // ---- what the window shows ----
  testprogram::TestProgram& program() { return *m_TestProgram; }
  const testprogram::TestProgram& program() const { return *m_TestProgram; }
  const std::string& nameBox() const { return nameBox_; }
  void setNameBox(std::string text) { nameBox_ = std::move(text); }
  std::optional<std::int32_t> selectedRow() const { return selected_; }
  // The rows of the edit area; none when it is empty.
  const ItemDetailSheet* sheet() const { return sheet_ ? &*sheet_ : nullptr; }
  bool updateEnabled() const { return updateEnabled_; }
  bool deleteEnabled() const { return deleteEnabled_; }
  bool moveEnabled() const { return moveEnabled_; }
  bool newEnabled() const { return !newRunning_; }
  bool openEnabled() const { return !openRunning_; }
  bool saveEnabled() const { return !saveRunning_; }
  bool saveAsEnabled() const { return !saveAsRunning_; }
  bool passwordConfirmed() const { return b_BypassPassword; }
  const std::string& fileName() const { return m_FileName; }
  const std::string& newFileName() const { return m_NewFileName; }

  // ---- list ----
  // Insert Item: the insert position for the picker, or nullopt when the station
  // password was not confirmed (asked once per editor).
  std::optional<std::int32_t> beginInsert();
  // The editor became the active window: after the picker changed the program, the
  // list shows it again and the edit area is emptied (edits not yet stored go). True
  // when it did.
  bool activated();
  void selectionChanged(std::optional<std::int32_t> row);
  void deleteItem();
  void moveUp();
  void moveDown();

  // ---- edit area ----
  std::optional<std::string_view> refusedEdit(std::size_t row, std::string_view text) const;
  void editEnded(std::size_t row, std::string_view text);
  // A double-click on a row: a file row opens its chooser.
  void rowDoubleClicked(std::size_t row);
  void update();

  // ---- program files ----
  void newProgram();
  void openProgram();
  void save();
  void saveAs();

  // ---- closing ----
  // Refused while a file operation runs.
  bool mayClose() const;
  // Tells the main window to read the working program again.
  void closed();

 private:
  std::unique_ptr<testprogram::TestProgram> makeProgram() const;
  void replaceProgram(std::unique_ptr<testprogram::TestProgram> program);
  void updateButtons();
  void clearButtons();
  void selectSheetRowAgain();
  void move(bool up);
  bool saveRefused();
  // SAVE AS onto a program file other than the working one asks first.
  bool mayReplace(const std::string& chosenName);
  // The program's DES form as saved, which the working program then takes too.
  std::optional<std::vector<std::uint8_t>> writeProgram(const std::string& chosenName);
  void replaceWorkingProgram(const std::string& savedPlainName,
                             std::span<const std::uint8_t> desForm);

  lv_device::LumivaneDevice& m_LumivaneDevice;
  EditorDialogs& dialogs_;
  std::unique_ptr<testprogram::TestProgram> m_TestProgram;
  std::string m_FileName;
  std::string m_NewFileName;
  std::string nameBox_;
  std::optional<std::int32_t> selected_;
  std::shared_ptr<testprogram::testitem::TestItem> m_FocusItem;
  std::optional<ItemDetailSheet> sheet_;
  std::int32_t i_OldListIndex = 0;
  bool b_ListMessage = false;
  bool b_BypassPassword = false;
  bool g_UpdatingTestParameter = false;
  bool updateEnabled_ = false;
  bool deleteEnabled_ = false;
  bool moveEnabled_ = false;
  bool newRunning_ = false;
  bool openRunning_ = false;
  bool saveRunning_ = false;
  bool saveAsRunning_ = false;
};

}  // namespace LumivaneGUI
