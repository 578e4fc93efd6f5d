#include "ui/core/program_editor.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <sstream>

#include "device/controller/lumivane_device.h"
#include "engine_core/text_functions.h"
#include "engine/program/test_program.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "ui/core/password_change_rules.h"
#include "ui/core/process_flags.h"
#include "ui/core/program_file_scrambling.h"
#include "ui/core/run_control.h"

namespace LumivaneGUI {
namespace {

namespace fs = std::filesystem;

// A file operation's button stays disabled while it runs, whatever way it ends.
class Running {
 public:
  explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
  ~Running() { flag_ = false; }
  // A copy would clear the flag when it died, while the operation was still running.
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  bool& flag_;
};

void pauseMs(std::int64_t ms) { platform::clock().sleepMs(ms); }

bool isDefaultPassword(const ProgramPassword& password) {
  const auto& key = platform::Keys::station().powerKey();
  // A key that is not ok matches no password, and its value is not touched.
  return key.ok() && key.value() == password;
}

// equivalent() asks the file system and gives no match when a file does not exist yet, as with a
// new save target. The paths are then compared as text, made absolute and normalized, so
// "x/../p.encp" and "p.encp" still match.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  const fs::path left = fs::absolute(a, ec).lexically_normal();
  const fs::path right = fs::absolute(b, ec).lexically_normal();
  return !ec && left == right;
}

// Only a view: the string must outlive the span and stay unchanged.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

ProgramEditor::ProgramEditor(lv_device::LumivaneDevice& device, EditorDialogs& dialogs)
    : m_LumivaneDevice(device), dialogs_(dialogs), m_TestProgram(makeProgram()) {}

ProgramEditor::~ProgramEditor() = default;

// The status flag starts lowered so that activated() does not take a fresh program for a changed
// one.
std::unique_ptr<testprogram::TestProgram> ProgramEditor::makeProgram() const {
  auto program = std::make_unique<testprogram::TestProgram>();
  program->setLumivaneDevice(&m_LumivaneDevice);
  program->m_UpdateStatus = false;
  return program;
}

void ProgramEditor::replaceProgram(std::unique_ptr<testprogram::TestProgram> program) {
  // The rows shown go with the program they belong to.
  selected_.reset();
  m_FocusItem.reset();
  b_ListMessage = false;
  clearButtons();
  m_TestProgram = std::move(program);
  // Must follow the swap, because it counts the items of the new program.
  updateButtons();
}

// Clearing m_NewFileName makes save() write to the working program until another file is opened.
// If the file cannot be read, the editor starts with an empty program.
void ProgramEditor::Preset(const std::string& fileName) {
  m_FileName = fileName;
  m_NewFileName.clear();
  auto program = makeProgram();
  // The working program is read from its password form in memory, as the main
  // window read it; no plain copy is written.
  if (const auto content = ReadProgramFile(fileName + "p")) {
    std::istringstream in(std::string(content->plain.begin(), content->plain.end()));
    program->loadProgram(in);
    pauseMs(100);
  }
  replaceProgram(std::move(program));
  nameBox_ = m_TestProgram->getProgramName();
  // replaceProgram() enabled delete and move if there are items, but no row is selected yet, so
  // they are switched off again.
  clearButtons();
}

// ---- list ----------------------------------------------------------------------------

void ProgramEditor::updateButtons() {
  if (m_TestProgram->getItemCount() > 0) {
    deleteEnabled_ = true;
    moveEnabled_ = true;
  } else {
    clearButtons();
  }
}

// Dropping the sheet also drops edits not yet stored. It goes together with updateEnabled_, which
// keeps the rule that Update is enabled only while a sheet exists.
void ProgramEditor::clearButtons() {
  deleteEnabled_ = false;
  moveEnabled_ = false;
  updateEnabled_ = false;
  sheet_.reset();
}

// Gives the row for the insertion, or nullopt when the password was cancelled or wrong. A right
// password is asked for once per editor. Without a selection the row is the item count, the end of
// the list: 5 for five items.
std::optional<std::int32_t> ProgramEditor::beginInsert() {
  if (!b_BypassPassword) {
    const auto typed = dialogs_.askPassword();
    dialogs_.bringToFront();
    if (!typed) return std::nullopt;
    if (!passwordOpensCover(typed, m_LumivaneDevice.DefinedPSW())) {
      dialogs_.message(kWrongPassword, kErrorCaption);
      return std::nullopt;
    }
    b_BypassPassword = true;
  }
  return selected_ ? *selected_ : m_TestProgram->getItemCount();
}

// Consumes the program's update flag: the first call after a change clears the selection and
// returns true, later ones return false until the flag is raised again.
bool ProgramEditor::activated() {
  if (!m_TestProgram->m_UpdateStatus) return false;
  selected_.reset();
  clearButtons();
  m_TestProgram->m_UpdateStatus = false;
  return true;
}

// Goes back to the row of the item being edited, searching by item because its position may have
// changed. Needs a sheet; selectionChanged() calls it only with edits pending, when there is one.
void ProgramEditor::selectSheetRowAgain() {
  const auto items = m_TestProgram->getTestList();
  const auto found = std::find(items.begin(), items.end(), sheet_->item());
  if (found == items.end()) {
    selected_.reset();
    return;
  }
  selected_ = static_cast<std::int32_t>(found - items.begin());
  m_FocusItem = sheet_->item();
  i_OldListIndex = *selected_;
}

void ProgramEditor::selectionChanged(std::optional<std::int32_t> row) {
  if (row && (*row < 0 || *row >= m_TestProgram->getItemCount())) row.reset();
  selected_ = row;
  if (!row) {
    if (!updateEnabled_) clearButtons();
    return;
  }
  m_FocusItem = m_TestProgram->getTestItem(*row);
  // Pending rows belong to one item: selecting its row wherever it now stands keeps
  // them; selecting another item's row asks first.
  const bool rowsOfAnotherItem = !sheet_ || sheet_->item() != m_FocusItem;
  if (updateEnabled_ && rowsOfAnotherItem) {
    if (b_ListMessage) {
      selectSheetRowAgain();
      b_ListMessage = false;
      return;
    }
    // Yes keeps the edits for UPDATE; No drops them.
    if (dialogs_.question(kParametersChanged, kMessageCaption, DefaultAnswer::Yes)) {
      selectSheetRowAgain();
      b_ListMessage = true;
      return;
    }
    updateEnabled_ = false;
    b_ListMessage = false;
  }
  if (updateEnabled_) {
    i_OldListIndex = *row;
    return;
  }
  deleteEnabled_ = true;
  moveEnabled_ = m_TestProgram->getItemCount() > 1;
  sheet_.emplace(m_FocusItem);
  i_OldListIndex = *row;
}

void ProgramEditor::deleteItem() {
  if (!selected_) return;
  const std::int32_t i = *selected_;
  m_TestProgram->removeTestItem(i);
  // The shown rows were the deleted item's: they go with it, edited or not.
  selected_.reset();
  m_FocusItem.reset();
  clearButtons();
  m_TestProgram->updatePositions();
  updateButtons();
}

void ProgramEditor::move(bool up) {
  if (!selected_) return;
  const std::int32_t i = *selected_;
  const auto item = m_TestProgram->getTestItem(i);
  const bool moved = up ? m_TestProgram->moveUpTestItem(item) : m_TestProgram->moveDownTestItem(item);
  m_TestProgram->updatePositions();
  selected_.reset();
  // At either end of the list the move fails and the row stays i; otherwise row 3 moved up is
  // selected as row 2. The item is the same, so its pending edits survive.
  selectionChanged(moved ? (up ? i - 1 : i + 1) : i);
}

void ProgramEditor::moveUp() { move(true); }
void ProgramEditor::moveDown() { move(false); }

// ---- edit area -----------------------------------------------------------------------

std::optional<std::string_view> ProgramEditor::refusedEdit(std::size_t row,
                                                          std::string_view text) const {
  return sheet_ ? sheet_->refusedEdit(row, text) : std::nullopt;
}

void ProgramEditor::editEnded(std::size_t row, std::string_view text) {
  if (sheet_ && sheet_->endEdit(row, text)) updateEnabled_ = true;
}

void ProgramEditor::rowDoubleClicked(std::size_t row) {
  // The flag is up while the file dialog is open, so a second double click then does nothing.
  if (g_UpdatingTestParameter || !sheet_) return;
  const auto dialog = sheet_->fileDialog(row);
  if (!dialog) return;
  updateEnabled_ = true;
  const auto item = sheet_->item();
  const std::string folder = testprogram::GetCurrentPath();
  std::optional<std::string> chosen;
  {
    Running showing(g_UpdatingTestParameter);
    chosen = dialogs_.chooseItemFile(*dialog, folder);
  }
  // The sheet may have changed while the dialog was open; the file is used only if the rows still
  // belong to the same item.
  if (!chosen || !sheet_ || sheet_->item() != item) return;
  if (const auto refused = sheet_->chooseFile(row, *chosen, folder)) {
    dialogs_.message(aboutFile(*refused, *chosen), kErrorCaption);
  }
}

void ProgramEditor::update() {
  if (!sheet_ || !updateEnabled_) return;
  // Lowered before storing, so another call does nothing until the next edit.
  updateEnabled_ = false;
  // Rows are stored only into the item they were filled from.
  if (sheet_->item() != m_FocusItem) return;
  sheet_->store();
}

// ---- program files ---------------------------------------------------------------

void ProgramEditor::newProgram() {
  Running running(newRunning_);
  replaceProgram(makeProgram());
  nameBox_ = kNewProgramName;
}

void ProgramEditor::openProgram() {
  Running running(openRunning_);
  const auto chosen =
      dialogs_.chooseProgramToOpen(kOpenProgramDialog, testprogram::GetCurrentPath());
  dialogs_.bringToFront();
  if (!chosen) return;

  const std::string plain = Dec_fileName(*chosen);
  const std::string pswFile = plain + ".encp";
  ProgramPassword password{};
  if (plain.empty()) {
    dialogs_.message(aboutFile(kDecodePswFileFail, *chosen), kErrorCaption);
    return;
  }
  const auto desForm = Decrypt_PswFile(pswFile, password);
  if (!desForm) {
    dialogs_.message(desForm.error().empty() ? aboutFile(kDecodePswFileFail, pswFile) : desForm.error(),
                     kErrorCaption);
    return;
  }
  const auto typed = dialogs_.askPassword();
  dialogs_.bringToFront();
  if (!typed) return;
  if (!passwordOpensCover(typed, password) && !isDefaultPassword(password)) {
    dialogs_.message(kWrongPassword, kMessageCaption);
    return;
  }
  const auto xml = DecryptProgramBytes(*desForm);
  if (!xml.ok()) {
    dialogs_.message(aboutFile(kDecodeFileFail, pswFile), kErrorCaption);
    return;
  }
  auto program = makeProgram();
  std::istringstream in(std::string(xml.value().begin(), xml.value().end()));
  const bool whole = program->loadProgram(in);
  pauseMs(100);
  // A damaged file was told to the operator while loading; the program edited so far
  // stays, so that nothing half-read can be saved over the working program.
  if (!whole) return;
  m_NewFileName = *chosen;
  replaceProgram(std::move(program));
  nameBox_ = m_TestProgram->getProgramName();
}

bool ProgramEditor::saveRefused() {
  if (nameBox_.empty()) {
    dialogs_.message(kProgramFileNull, kErrorCaption);
    return true;
  }
  if (stationPasswordIsDefault(m_LumivaneDevice.DefinedPSW())) {
    dialogs_.message(kChangePasswordFirst, kErrorCaption);
    return true;
  }
  return false;
}

bool ProgramEditor::mayReplace(const std::string& chosenName) {
  const std::string plain = Dec_fileName(chosenName);
  if (plain.empty()) return true;  // writing it reports the name
  const std::string target = plain + ".encp";
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(target, ec))) return true;
  // The working program is replaced by every save anyway.
  const std::string working = Dec_fileName(m_FileName);
  if (!working.empty() && sameFile(target, working + ".encp")) return true;
  // Enter must not replace another program.
  return dialogs_.question(aboutFile(kReplaceProgram, target), kMessageCaption, DefaultAnswer::No);
}

std::optional<std::vector<std::uint8_t>> ProgramEditor::writeProgram(const std::string& chosenName) {
  const std::string plain = Dec_fileName(chosenName);
  if (plain.empty()) {
    dialogs_.message(aboutFile(kEncodeFileFail, chosenName), kErrorCaption);
    return std::nullopt;
  }
  const std::string target = plain + ".encp";
  m_TestProgram->setProgramName(PasswordChangeRules::trimBlanks(nameBox_));
  std::ostringstream out;
  if (!m_TestProgram->saveProgram(out)) {
    dialogs_.message(aboutFile(kEncodeFileFail, target), kErrorCaption);
    return std::nullopt;
  }
  const std::string xml = out.str();
  pauseMs(500);
  auto des = EncryptProgramBytes(bytesOf(xml));
  if (!des.ok()) {
    dialogs_.message(aboutFile(kEncodeFileFail, target), kErrorCaption);
    return std::nullopt;
  }
  pauseMs(1000);
  if (!WriteEncipheredProgramFile(plain, des.value(), m_LumivaneDevice.DefinedPSW())) {
    dialogs_.message(aboutFile(kEncodePswFileFail, target), kErrorCaption);
    return std::nullopt;
  }
  return std::move(des).value();
}

void ProgramEditor::replaceWorkingProgram(const std::string& savedPlainName,
                                          std::span<const std::uint8_t> desForm) {
  pauseMs(200);
  const std::string working = Dec_fileName(m_FileName);
  if (working.empty()) {
    dialogs_.message(aboutFile(kEncodePswFileFail, m_FileName), kErrorCaption);
    return;
  }
  // Saved onto the working program itself: it is already in place.
  if (sameFile(working + ".encp", savedPlainName + ".encp")) return;
  // If this fails, the file saved before it remains; only the working program was not replaced.
  if (!WriteEncipheredProgramFile(working, desForm, m_LumivaneDevice.DefinedPSW())) {
    dialogs_.message(aboutFile(kEncodePswFileFail, working + ".encp"), kErrorCaption);
  }
}

// With an opened file, that file is written first and the working program follows only on success.
// Otherwise the working program itself is the only target.
void ProgramEditor::save() {
  if (saveRefused()) return;
  Running running(saveRunning_);
  const bool opened = !m_NewFileName.empty();
  const std::string& source = opened ? m_NewFileName : m_FileName;
  const auto des = writeProgram(source);
  if (des && opened) replaceWorkingProgram(Dec_fileName(source), *des);
}

void ProgramEditor::saveAs() {
  if (saveRefused()) return;
  Running running(saveAsRunning_);
  const auto chosen =
      dialogs_.chooseProgramToSave(kSaveProgramDialog, testprogram::GetCurrentPath());
  dialogs_.bringToFront();
  if (!chosen || !mayReplace(*chosen)) return;
  if (const auto des = writeProgram(*chosen)) replaceWorkingProgram(Dec_fileName(*chosen), *des);
}

// ---- closing ---------------------------------------------------------------------

bool ProgramEditor::mayClose() const {
  return !newRunning_ && !openRunning_ && !saveRunning_ && !saveAsRunning_;
}

// Raised at every close, whether or not anything was saved.
void ProgramEditor::closed() { g_UpdateConfig.store(true); }

}  // namespace LumivaneGUI
