// The editor's rules on the virtual clock, with scripted dialogs and real program
// files in a station folder of the test's own.
#include "ui/core/program_editor.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "engine_core/test_item.h"
#include "engine/program/test_program.h"
#include "support/editor_station.h"
#include "support/file_text.h"
#include "ui/core/item_catalogue.h"

namespace {

namespace fs = std::filesystem;
using namespace LumivaneGUI;
using Dialog = ScriptedEditorDialogs::Dialog;

using testsupport::kStationPassword;
constexpr const char* kDefaultPassword = testsupport::kDefaultStationPassword;
// Short name for the helper that turns text into the form that the device and Encrypt_PswFile take
// a password in.
const auto bytes8 = testsupport::passwordBytes;

// Builds one TestItem element. Both switches are fixed to True, so the "False" that editRow enters
// is a real change and getEnLog tells whether it was stored. The arguments go in without escaping
// and must not contain markup characters.
std::string item(const char* type, const char* name, int subType, const char* low,
                 const char* high, const char* params) {
  return std::string("  <TestItem>\r\n    <TestType>") + type + "</TestType>\r\n    <TestName>" +
         name + "</TestName>\r\n    <EnableConsole>True</EnableConsole>\r\n"
         "    <EnableLog>True</EnableLog>\r\n    <SubType>" + std::to_string(subType) +
         "</SubType>\r\n    <LowLimit>" + low + "</LowLimit>\r\n    <HighLimit>" + high +
         "</HighLimit>\r\n    <StrValue>" + params + "</StrValue>\r\n  </TestItem>\r\n";
}

// Wraps finished item elements into a whole program. The name given here is what the editor's name
// box shows after loading.
std::string programXml(const std::string& name, const std::string& items) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TestProgram name=\"" + name + "\">\r\n" +
         items + "</TestProgram>\r\n";
}

// The tests count on this order: row 0 is the noise item, row 1 open short and row 2 the draw bar.
// The types and names differ, so a move or a deletion can be seen.
const std::string kThreeItems =
    item("NoiseTest", "ADC Level - Min", 0, "100", "0", "0;0;0") +
    item("OpenShort", "Open Short - Avg", 0, "10", "900", "8;0;0;0;0") +
    item("DrawBar", "Draw Test", 0, "5", "200", "0;0");

// Every file below `folder` with its bytes, to show what an operation wrote.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
  // The map sorts by relative path, so two snapshots compare equal whatever order the folder is
  // walked in. An added, removed or rewritten file makes them differ.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Folders are passed over, so a new empty folder does not count as a difference.
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).string()] = testsupport::readText(entry.path());
    }
  }
  return files;
}

// Gives each test its own station folder with a working program of three items, a device and
// scripted dialogs. Tests queue the answers the dialogs will give, drive the editor through its
// public calls, and then compare the recorded messages and the files on disk.
class Editor : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works on a half-written
  // station.
  void SetUp() override { ASSERT_TRUE(station.written); }

  // `plain` is the name without a scrambled ending; the tests find the result under that name with
  // ".encp" added. The function returns void because ASSERT macros need that, and a failure leaves
  // only this helper.
  void writeProgram(const fs::path& plain, const std::string& xml, std::string_view password) {
    ASSERT_TRUE(testsupport::writeProgramFile(plain, xml, password));
  }
  fs::path working() const { return station.working(); }
  std::string workingEnc() const { return station.workingEnc(); }

  // The program a password-form file holds, and its password.
  std::pair<std::string, std::string> read(const fs::path& encp) const {
    const auto content = ReadProgramFile(encp.string());
    // An unreadable file gives a pair of empty strings. Two unreadable files would therefore
    // compare equal, so tests that compare two reads also check the content of one of them.
    if (!content) return {};
    return {std::string(content->plain.begin(), content->plain.end()),
            std::string(content->password.begin(), content->password.end())};
  }
  // Loads the deciphered XML through the real program loader, so the names come back in the order
  // a later start would see them.
  std::vector<std::string> itemNames(const fs::path& encp) const {
    testprogram::TestProgram program;
    std::istringstream in(read(encp).first);
    program.loadProgram(in);
    std::vector<std::string> names;
    for (const auto& i : program.getTestList()) names.push_back(i->getTestName());
    return names;
  }

  // Every editor made here shares the fixture's device and dialogs, so the dialog counts run on
  // when a test makes a second editor.
  std::unique_ptr<ProgramEditor> presetEditor() {
    auto made = std::make_unique<ProgramEditor>(device, dialogs);
    made->Preset(workingEnc());
    return made;
  }
  // Shows row `row` and edits its Enable Log switch, leaving that edit pending.
  void editRow(ProgramEditor& e, int row) {
    e.selectionChanged(row);
    // editEnded works on the rows shown, so without a sheet there is nothing to edit. The ASSERT
    // ends only this helper, not the calling test.
    ASSERT_NE(e.sheet(), nullptr);
    e.editEnded(1, "False");
    ASSERT_TRUE(e.updateEnabled());
  }

  // Must stay the first member: the references below are bound to its parts, and members are
  // initialised in the order of their declaration.
  testsupport::EditorStation station{programXml("Working", kThreeItems)};
  TempDir& dir = station.dir;
  lv_device::LumivaneDevice& device = station.device;
  ScriptedEditorDialogs& dialogs = station.dialogs;
};

TEST_F(Editor, PresetLoadsTheWorkingProgramWithoutAskingAnything) {
  const auto e = presetEditor();
  EXPECT_EQ(e->program().getItemCount(), 3);
  EXPECT_EQ(e->nameBox(), "Working");
  EXPECT_EQ(e->fileName(), workingEnc());
  EXPECT_EQ(e->newFileName(), "");
  // Loading selects no row, so there is no sheet and the row buttons stay off although the program
  // has three items.
  EXPECT_EQ(e->sheet(), nullptr);
  EXPECT_FALSE(e->deleteEnabled());
  EXPECT_FALSE(e->moveEnabled());
  EXPECT_FALSE(e->updateEnabled());
  EXPECT_EQ(dialogs.passwordsAsked, 0u);
  EXPECT_TRUE(dialogs.messages.empty());
  // The loaded items were handed the editor's device, the same object and not a second one.
  EXPECT_EQ(e->program().getTestItem(0)->getLumivaneDevice(), &device);
}

TEST_F(Editor, AProgramFileThatCannotBeReadLeavesAnEmptyProgramSilently) {
  ProgramEditor e(device, dialogs);
  e.Preset((dir / "missing.lvcf.enc").string());
  EXPECT_EQ(e.program().getItemCount(), 0);
  // This is the name of a program that was never loaded. It is not the "defaultProgram" that
  // newProgram gives.
  EXPECT_EQ(e.nameBox(), "DefaultProgramName");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Editor, TheStationPasswordIsAskedOnceAtTheFirstInsertOfEachEditor) {
  auto e = presetEditor();
  // One entry for each of the next three questions: closed without OK, a wrong password, then the
  // right one.
  dialogs.passwords = {std::nullopt, "Wrong123", kStationPassword};
  EXPECT_FALSE(e->beginInsert().has_value());  // closed without OK: no message
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(e->beginInsert().has_value());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Warning: Wrong password !!");
  EXPECT_EQ(dialogs.messages[0].caption, "Error Message");
  // No row selected: the item count, which puts the new item first.
  EXPECT_EQ(e->beginInsert(), std::optional<std::int32_t>(3));
  EXPECT_TRUE(e->passwordConfirmed());
  e->selectionChanged(1);
  // With row 1 selected the insert position is 1. The password is confirmed by now, so this call
  // asks nothing and the count below stays at 3.
  EXPECT_EQ(e->beginInsert(), std::optional<std::int32_t>(1));
  EXPECT_EQ(dialogs.passwordsAsked, 3u);

  // The confirmation belongs to the editor and not to the device, so the new editor asks again and
  // the count goes from 3 to 4.
  e = presetEditor();
  dialogs.passwords = {kStationPassword};
  EXPECT_TRUE(e->beginInsert().has_value());
  EXPECT_EQ(dialogs.passwordsAsked, 4u);
}

TEST_F(Editor, AfterThePickerTheListIsShownAfreshAndPendingEditsGoWithoutAQuestion) {
  const auto e = presetEditor();
  editRow(*e, 0);
  insertCatalogueItem(e->program(), *catalogueEntryOf(1002), 3);  // Reset Device
  EXPECT_TRUE(e->activated());
  EXPECT_FALSE(e->program().m_UpdateStatus);
  EXPECT_EQ(e->sheet(), nullptr);
  EXPECT_FALSE(e->updateEnabled());
  EXPECT_FALSE(e->selectedRow().has_value());
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_EQ(e->program().getItemCount(), 4);
  EXPECT_EQ(e->program().getTestItem(0)->getTestName(), "Reset Device");
  EXPECT_TRUE(e->program().getTestItem(1)->getEnLog());  // the edit was never stored
  EXPECT_FALSE(e->activated());
}

TEST_F(Editor, ThePendingEditQuestionHasThreeOutcomes) {
  const auto e = presetEditor();
  const auto first = e->program().getTestItem(0);
  editRow(*e, 0);

  // Yes: the row with the edits is selected again, its rows still pending.
  dialogs.answers = {true};
  e->selectionChanged(2);
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0].text,
            "Warning: Parameters have changed, do you want to update it ? (Yes=PASS / No=FAIL)");
  EXPECT_EQ(dialogs.questions[0].caption, "Lumivane GUI - Message");
  // Enter keeps the edits.
  EXPECT_EQ(dialogs.questions[0].byDefault, DefaultAnswer::Yes);
  EXPECT_EQ(e->selectedRow(), std::optional<std::int32_t>(0));
  EXPECT_EQ(e->sheet()->item(), first);
  EXPECT_TRUE(e->updateEnabled());

  // The next move away while the edits are pending is turned back without a question.
  e->selectionChanged(1);
  EXPECT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(e->selectedRow(), std::optional<std::int32_t>(0));
  EXPECT_TRUE(e->updateEnabled());

  // No: the edits go and the new row's item shows.
  dialogs.answers = {false};
  e->selectionChanged(2);
  EXPECT_EQ(dialogs.questions.size(), 2u);
  EXPECT_EQ(e->selectedRow(), std::optional<std::int32_t>(2));
  EXPECT_EQ(e->sheet()->item(), e->program().getTestItem(2));
  EXPECT_FALSE(e->updateEnabled());
  EXPECT_TRUE(first->getEnLog());
  EXPECT_TRUE(e->deleteEnabled());
  EXPECT_TRUE(e->moveEnabled());
}

TEST_F(Editor, UpdateStoresTheRowsIntoTheItemTheyWereFilledFrom) {
  const auto e = presetEditor();
  editRow(*e, 1);
  e->update();
  EXPECT_FALSE(e->updateEnabled());
  EXPECT_FALSE(e->program().getTestItem(1)->getEnLog());
  // The neighbours on both sides keep their switch, so the edit did not land one row off.
  EXPECT_TRUE(e->program().getTestItem(0)->getEnLog());
  EXPECT_TRUE(e->program().getTestItem(2)->getEnLog());
}

TEST_F(Editor, MovingAnItemWithPendingEditsTakesTheEditsAlong) {
  const auto e = presetEditor();
  // Both items are held before the move, because afterwards an index no longer tells which item
  // was edited.
  const auto noise = e->program().getTestItem(0);
  const auto openShort = e->program().getTestItem(1);
  editRow(*e, 0);
  e->moveDown();
  // A move changes the selected row, but the edited item stays selected, so the pending-edit
  // question would be out of place.
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_EQ(e->selectedRow(), std::optional<std::int32_t>(1));
  EXPECT_EQ(e->program().getTestItem(1), noise);
  EXPECT_EQ(e->sheet()->item(), noise);
  EXPECT_TRUE(e->updateEnabled());
  e->update();
  // The edit was made in row 0 and stored after the move to row 1. It must reach the noise item,
  // not the open short item that took over row 0.
  EXPECT_FALSE(noise->getEnLog());
  EXPECT_TRUE(openShort->getEnLog());

  // Without pending edits: the moved item is shown again at its new place.
  e->moveUp();
  EXPECT_EQ(e->program().getTestItem(0), noise);
  EXPECT_EQ(e->selectedRow(), std::optional<std::int32_t>(0));
  EXPECT_EQ(e->sheet()->item(), noise);
  // The first row cannot move up: order and selection stay.
  e->moveUp();
  EXPECT_EQ(e->program().getTestItem(0), noise);
  EXPECT_EQ(e->selectedRow(), std::optional<std::int32_t>(0));
  e->selectionChanged(2);
  // Row 2 is the last one, so moving down changes neither the order nor the selection.
  e->moveDown();
  EXPECT_EQ(e->selectedRow(), std::optional<std::int32_t>(2));
  EXPECT_EQ(e->program().getTestItem(2)->getXmlTestType(), "DrawBar");
  // Each stored position matches its index again after the moves, both the successful ones and
  // those refused at the ends.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(e->program().getTestItem(i)->get_Position(), i);
}

TEST_F(Editor, DeletingAnItemWithPendingEditsDropsTheEditsWithIt) {
  const auto e = presetEditor();
  editRow(*e, 0);
  e->deleteItem();
  // The edits belonged to the deleted item, so there is nothing left to ask about.
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_EQ(e->program().getItemCount(), 2);
  EXPECT_EQ(e->sheet(), nullptr);
  EXPECT_FALSE(e->updateEnabled());
  // Delete stays enabled while the program still has items, even with no row selected. It goes off
  // below, once the last item is gone.
  EXPECT_TRUE(e->deleteEnabled());
  // UPDATE has nothing to store into another item.
  e->update();
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(e->program().getTestItem(i)->getEnLog());
  // With no row selected, Delete does nothing.
  e->deleteItem();
  EXPECT_EQ(e->program().getItemCount(), 2);

  // A deletion leaves no row selected, so row 0 has to be selected again before each of the two
  // that empty the program.
  e->selectionChanged(0);
  e->deleteItem();
  e->selectionChanged(0);
  e->deleteItem();
  EXPECT_EQ(e->program().getItemCount(), 0);
  EXPECT_FALSE(e->deleteEnabled());
  EXPECT_FALSE(e->moveEnabled());
}

TEST_F(Editor, NewReplacesTheProgramAndDropsItsRows) {
  const auto e = presetEditor();
  editRow(*e, 0);
  // The replaced program takes the edited item with it, so the sheet and its pending edit must go
  // as well.
  e->newProgram();
  EXPECT_EQ(e->program().getItemCount(), 0);
  EXPECT_EQ(e->nameBox(), "defaultProgram");
  EXPECT_EQ(e->sheet(), nullptr);
  EXPECT_FALSE(e->updateEnabled());
  EXPECT_FALSE(e->deleteEnabled());
  EXPECT_TRUE(e->newEnabled());
}

TEST_F(Editor, AFileRowChoosesItsFileAndLeavesTheEditPendingEvenWhenCancelled) {
  const auto e = presetEditor();
  insertCatalogueItem(e->program(), *catalogueEntryOf(6000), 3);  // Program Firmware, first
  // Takes in the inserted item and clears the selection, so this has to come before a row is
  // selected.
  e->activated();
  e->selectionChanged(0);
  const std::size_t binRow = 4;
  // Guards the row number: if the sheet's layout changes, the test stops here and does not
  // double-click some other row.
  ASSERT_EQ(e->sheet()->rows()[binRow].label, "BIN File");
  e->rowDoubleClicked(0);  // a switch row: nothing
  EXPECT_TRUE(dialogs.itemFileDialogs.empty());
  EXPECT_FALSE(e->updateEnabled());

  e->rowDoubleClicked(binRow);  // cancelled
  ASSERT_EQ(dialogs.itemFileDialogs.size(), 1u);
  EXPECT_EQ(dialogs.itemFileDialogs[0].title, "Load Firmware file");
  // The file chooser was offered the station folder to start in.
  EXPECT_EQ(dialogs.folders.back(), dir.path().string());
  EXPECT_TRUE(e->updateEnabled());

  // No such file is written in this test; the editor stores the path that was chosen.
  dialogs.itemFiles = {(dir / "fw" / "new.bin").string()};
  // A second double-click while the chooser shows is ignored.
  dialogs.whileShowing = [&](Dialog d) {
    if (d == Dialog::ItemFile) e->rowDoubleClicked(binRow);
  };
  e->rowDoubleClicked(binRow);
  // One cancelled chooser and this one make two. A chooser opened by the nested double-click would
  // have made it three.
  EXPECT_EQ(dialogs.itemFileDialogs.size(), 2u);
  e->update();
  // The path is stored relative to the station folder and with backslashes: fw/new.bin below the
  // folder becomes \fw\new.bin.
  EXPECT_EQ(e->program().getTestItem(0)->getStrValue(), "\\fw\\new.bin");
}

// Adds a second program under a password other than the station's, and a folder to save into, for
// the tests that open and save files.
class EditorFiles : public Editor {
 protected:
  void SetUp() override {
    // Overriding SetUp hides the base version from GoogleTest, so it is called here by hand, and
    // first.
    Editor::SetUp();
    writeProgram(dir / "other" / "x.lvcf", programXml("Other", item("OpenShort", "Open Short - Avg",
                                                                     0, "1", "2", "8;0;0;0;0")),
                 "Other123");
    fs::create_directories(dir / "out");
  }
};

TEST_F(EditorFiles, ACancelledOrFailedOpenChangesNothing) {
  const auto e = presetEditor();
  editRow(*e, 0);
  // Taken after the edit and before the first OPEN, so any file that one of the four tries leaves
  // behind shows up in the comparison.
  const auto before = filesIn(dir.path());

  e->openProgram();  // cancelled at the file dialog
  dialogs.programsToOpen = {(dir / "other" / "b.encp").string()};  // looks for b.lvcf.encp
  e->openProgram();
  dialogs.programsToOpen = {(dir / "other" / "x.lvcf.encp").string()};
  dialogs.passwords = {"Wrong123"};
  e->openProgram();
  // The scripted dialogs use up their entries, so the same file has to be queued again for the
  // next try.
  dialogs.programsToOpen = {(dir / "other" / "x.lvcf.encp").string()};
  e->openProgram();  // password dialog closed without OK

  // Four tries give two messages: a dialog the user closed is not reported, while a file that
  // cannot be read and a wrong password are.
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].text,
            "Warning: Decode Psw File is Fail !!\n" + (dir / "other" / "b.lvcf.encp").string());
  EXPECT_EQ(dialogs.messages[0].caption, "Error Message");
  EXPECT_EQ(dialogs.messages[1].text, "Warning: Wrong password !!");
  EXPECT_EQ(dialogs.messages[1].caption, "Lumivane GUI - Message");
  EXPECT_EQ(e->program().getItemCount(), 3);
  EXPECT_EQ(e->nameBox(), "Working");
  EXPECT_EQ(e->newFileName(), "");
  EXPECT_TRUE(e->updateEnabled());
  // The sheet still belongs to the item of the unchanged program, so the pending edit can be
  // stored as before.
  EXPECT_EQ(e->sheet()->item(), e->program().getTestItem(0));
  EXPECT_TRUE(e->openEnabled());
  // Nothing deciphered was left beside the chosen file.
  EXPECT_EQ(filesIn(dir.path()), before);

  // A SAVE now still writes the program being edited.
  e->save();
  // Three items, where x.lvcf.encp holds one: the refused file did not become the target of SAVE.
  EXPECT_EQ(itemNames(working().string() + ".encp").size(), 3u);
}

TEST_F(EditorFiles, OpenTakesAFileUnderItsOwnPasswordOrTheDefaultOne) {
  const auto e = presetEditor();
  dialogs.programsToOpen = {(dir / "other" / "x.lvcf.encp").string()};
  dialogs.passwords = {"Other123"};
  e->openProgram();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(e->program().getItemCount(), 1);
  EXPECT_EQ(e->nameBox(), "Other");
  // The opened file is remembered under its full name; a later SAVE writes to it.
  EXPECT_EQ(e->newFileName(), (dir / "other" / "x.lvcf.encp").string());
  EXPECT_EQ(e->program().getTestItem(0)->getLumivaneDevice(), &device);
  // OPEN never changes the station password.
  EXPECT_EQ(device.DefinedPSW(), bytes8(kStationPassword));

  writeProgram(dir / "other" / "d.lvcf", programXml("Stamped", ""), kDefaultPassword);
  dialogs.programsToOpen = {(dir / "other" / "d.lvcf.encp").string()};
  dialogs.passwords = {""};
  e->openProgram();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(e->nameBox(), "Stamped");
}

TEST_F(EditorFiles, AProgramOthersMayChangeIsNotOpenedAndTheRefusalSaysWhy) {
  const auto e = presetEditor();
  const fs::path file = dir / "other" / "x.lvcf.encp";
  fs::permissions(file, fs::perms::others_write, fs::perm_options::add);
  dialogs.programsToOpen = {file.string()};
  dialogs.passwords = {"Other123"};
  e->openProgram();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text.rfind("program file " + file.string() + " is refused: group or others may write it (mode 0", 0),
            0u)
      << dialogs.messages[0].text;
  EXPECT_EQ(dialogs.messages[0].caption, "Error Message");
  EXPECT_EQ(dialogs.passwordsAsked, 0u) << "no password is asked for a program that is not read";
  EXPECT_EQ(e->nameBox(), "Working");
}

TEST_F(EditorFiles, OpenOfADamagedFileKeepsTheProgramBeingEdited) {
  const auto e = presetEditor();
  // A DES form that does not decipher: the trailer is sound, the body is not.
  dir.write("other/bad.lvcf.enc", "these bytes are no DES form at all");
  // Adds a password trailer without checking the body. The body is 34 bytes long, which is not a
  // multiple of the 8-byte DES block, so it cannot be deciphered.
  ASSERT_TRUE(Encrypt_PswFile((dir / "other" / "bad.lvcf.enc").string(), bytes8("Other123")));
  // Leaves only the password form, so OPEN cannot fall back on the file it was made from.
  fs::remove(dir / "other" / "bad.lvcf.enc");
  dialogs.programsToOpen = {(dir / "other" / "bad.lvcf.encp").string()};
  dialogs.passwords = {"Other123"};
  e->openProgram();
  // "Decode File" and not "Decode Psw File": the password step succeeded and the failure came in
  // the step after it.
  ASSERT_EQ(dialogs.messageTexts(),
            std::vector<std::string>{"Warning: Decode File is Fail !!\n" +
                                     (dir / "other" / "bad.lvcf.encp").string()});

  // XML that breaks off after one item: told while loading, and nothing changes.
  writeProgram(dir / "other" / "cut.lvcf",
               programXml("Cut", item("OpenShort", "Open Short - Avg", 0, "1", "2", "8") +
                                     "  <TestItem><TestName>x</TestName></TestItem>\r\n"),
               "Other123");
  dialogs.programsToOpen = {(dir / "other" / "cut.lvcf.encp").string()};
  dialogs.passwords = {"Other123"};
  e->openProgram();
  // The cut file's first item is complete, so a count of 3 also shows that no half-loaded program
  // was taken over.
  EXPECT_EQ(e->program().getItemCount(), 3);
  EXPECT_EQ(e->nameBox(), "Working");
  EXPECT_EQ(e->newFileName(), "");
}

TEST_F(EditorFiles, TheTwoRefusalsOfSavingWriteNothing) {
  const auto e = presetEditor();
  const auto before = filesIn(dir.path());
  e->setNameBox("");
  // Queued so that a save dialog would have had an answer; no dialog may come up to use it.
  dialogs.programsToSave = {(dir / "out" / "new.enc").string()};
  e->saveAs();
  e->save();
  // A proper name again, so that only the station password can be the reason for the next refusal.
  e->setNameBox("Named");
  device.set_DefinedPSW(bytes8(kDefaultPassword));
  e->saveAs();
  e->save();
  // Two messages for each reason, because SAVE AS and SAVE make the same checks.
  EXPECT_EQ(dialogs.messageTexts(),
            (std::vector<std::string>{"Warning: Program File is NULL !!",
                                      "Warning: Program File is NULL !!",
                                      "Warning: Change password first !!",
                                      "Warning: Change password first !!"}));
  for (const auto& box : dialogs.messages) EXPECT_EQ(box.caption, "Error Message");
  EXPECT_TRUE(dialogs.folders.empty());  // no save dialog was shown
  EXPECT_EQ(filesIn(dir.path()), before);
}

TEST_F(EditorFiles, SaveAsWritesTheChosenFileAndThenTheWorkingProgramOnly) {
  const auto e = presetEditor();
  // Files of the engineer's own that share the saved program's name.
  dir.write("out/new.lvcf", "the engineer's plain notes");
  dir.write("out/new.lvcf.enc", "the engineer's other file");
  e->setNameBox("  Renamed  ");
  dialogs.programsToSave = {(dir / "out" / "new.enc").string()};
  e->saveAs();
  // front() is evaluated only when the check fails, and then there is at least one message.
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messageTexts().front();
  EXPECT_EQ(dialogs.folders, std::vector<std::string>{dir.path().string()});

  // The chosen new.enc was turned into the program name new.lvcf and written in its password form,
  // new.lvcf.encp.
  const auto saved = read(dir / "out" / "new.lvcf.encp");
  // The blanks around the name typed into the box are not saved.
  EXPECT_NE(saved.first.find("<TestProgram name=\"Renamed\">"), std::string::npos);
  EXPECT_EQ(saved.second, kStationPassword);
  // The working program gets the same text under the same password as the chosen file.
  EXPECT_EQ(read(working().string() + ".encp"), saved);
  EXPECT_EQ(itemNames(dir / "out" / "new.lvcf.encp"),
            (std::vector<std::string>{"ADC Level - Min", "Open Short - Avg", "Draw Test"}));
  EXPECT_EQ(testsupport::readText(dir / "out" / "new.lvcf"), "the engineer's plain notes");
  EXPECT_EQ(testsupport::readText(dir / "out" / "new.lvcf.enc"), "the engineer's other file");
  const auto files = filesIn(dir.path());
  // Any intermediate file left over from saving would raise this count.
  EXPECT_EQ(files.size(), 5u);  // working, other/x, and the three in out/
  EXPECT_TRUE(e->saveAsEnabled());
}

// The patterns of a filter in its Windows form, "Text|pattern|Text|pattern".
bool filterLists(std::string_view filter, const std::string& fileName) {
  std::vector<std::string> parts;
  std::stringstream in{std::string(filter)};
  for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
  for (std::size_t i = 1; i < parts.size(); i += 2) {
    std::stringstream patterns(parts[i]);
    for (std::string pattern; std::getline(patterns, pattern, ';');) {
      if (fnmatch(pattern.c_str(), fileName.c_str(), 0) == 0) return true;
    }
  }
  return false;
}

TEST_F(EditorFiles, TheSaveDialogListsTheProgramFilesTheStationWrites) {
  const auto e = presetEditor();
  dialogs.programsToSave = {(dir / "out" / "new.enc").string()};
  e->saveAs();
  ASSERT_EQ(dialogs.programDialogs.size(), 1u);
  EXPECT_EQ(dialogs.programDialogs[0].title, "Save Test Program");
  std::vector<std::string> programFiles;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (entry.is_regular_file()) programFiles.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(programFiles.size(), 3u);  // the saved one, the working one and other/x
  for (const auto& name : programFiles) {
    EXPECT_TRUE(filterLists(dialogs.programDialogs[0].filter, name)) << name;
  }
}

TEST_F(EditorFiles, SaveAsAsksBeforeReplacingAnotherProgram) {
  const auto e = presetEditor();
  const fs::path other = dir / "other" / "x.lvcf.encp";
  const auto otherBefore = testsupport::readText(other);
  const auto workingBefore = testsupport::readText(working().string() + ".encp");
  e->setNameBox("Replacing");

  // Chosen by the name the dialog lists, and by the name that makes the same file.
  dialogs.programsToSave = {other.string(), (dir / "other" / "x.enc").string()};
  dialogs.answers = {false, false};
  e->saveAs();
  e->saveAs();
  ASSERT_EQ(dialogs.questions.size(), 2u);
  for (const auto& box : dialogs.questions) {
    EXPECT_EQ(box.text, "Warning: Program file already exists, do you want to replace it ?\n" +
                            other.string());
    EXPECT_EQ(box.caption, "Lumivane GUI - Message");
    EXPECT_EQ(box.byDefault, DefaultAnswer::No) << "Enter would replace another program";
  }
  EXPECT_EQ(testsupport::readText(other), otherBefore);
  EXPECT_EQ(testsupport::readText(working().string() + ".encp"), workingBefore);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(e->saveAsEnabled());

  dialogs.programsToSave = {other.string()};
  dialogs.answers = {true};
  e->saveAs();
  EXPECT_EQ(dialogs.questions.size(), 3u);
  EXPECT_NE(read(other).first.find("name=\"Replacing\""), std::string::npos);
  EXPECT_EQ(read(other).second, kStationPassword);
  EXPECT_EQ(read(working().string() + ".encp"), read(other));

  // A new name and the working program, which every save replaces, are not asked about.
  dialogs.programsToSave = {(dir / "out" / "new.enc").string(), workingEnc()};
  e->saveAs();
  e->saveAs();
  EXPECT_EQ(dialogs.questions.size(), 3u);
  EXPECT_TRUE(fs::exists(dir / "out" / "new.lvcf.encp"));
}

TEST_F(EditorFiles, SaveWritesTheOpenedFileOrElseTheWorkingProgram) {
  const auto e = presetEditor();
  // The raw bytes, so that even a rewrite with the same program inside would be noticed.
  const std::string otherBefore = testsupport::readText(dir / "other" / "x.lvcf.encp");
  e->selectionChanged(0);
  e->deleteItem();
  e->save();  // no file opened: the working program itself
  EXPECT_EQ(itemNames(working().string() + ".encp").size(), 2u);
  EXPECT_EQ(testsupport::readText(dir / "other" / "x.lvcf.encp"), otherBefore);

  dialogs.programsToOpen = {(dir / "other" / "x.lvcf.encp").string()};
  dialogs.passwords = {"Other123"};
  e->openProgram();
  e->newProgram();  // the opened file stays the one SAVE writes
  // The new program has no items, so position 0 is also the item count.
  insertCatalogueItem(e->program(), *catalogueEntryOf(2200), 0);
  e->activated();
  e->save();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(itemNames(dir / "other" / "x.lvcf.encp"), std::vector<std::string>{"Get BarCode"});
  // The file was under "Other123" before. Saving puts it under the station password, whichever
  // password opened it.
  EXPECT_EQ(read(dir / "other" / "x.lvcf.encp").second, kStationPassword);
  EXPECT_EQ(read(working().string() + ".encp"), read(dir / "other" / "x.lvcf.encp"));
  EXPECT_NE(read(dir / "other" / "x.lvcf.encp").first.find("name=\"defaultProgram\""),
            std::string::npos);
}

TEST_F(EditorFiles, SavingTheWorkingProgramOntoItselfNeedsNoCopy) {
  const auto e = presetEditor();
  // The opened file and the working program are now one file, so the second write of a SAVE would
  // have itself as its source.
  dialogs.programsToOpen = {working().string() + ".encp"};
  dialogs.passwords = {kStationPassword};
  e->openProgram();
  e->setNameBox("Again");
  e->save();
  // The chosen name ends in ".enc", but it leads to the same ".encp" file as the working program.
  dialogs.programsToSave = {workingEnc()};
  e->saveAs();
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_NE(read(working().string() + ".encp").first.find("name=\"Again\""), std::string::npos);
  // Only the working program and other/x: saving one file onto itself leaves no copy beside it.
  EXPECT_EQ(filesIn(dir.path()).size(), 2u);
}

TEST_F(EditorFiles, AFailedSaveSaysWhichFileAndLeavesTheWorkingProgram) {
  const auto e = presetEditor();
  const std::string workingBefore = testsupport::readText(working().string() + ".encp");
  dir.write("out/plain-file", "a file, not a folder");
  // A folder that is a file: no one can write there, root included.
  dialogs.programsToSave = {(dir / "out" / "plain-file" / "new.enc").string(),
                            (dir / "out" / "noextension").string()};
  // The first target fails when it is written and is named in its derived form. The second has no
  // usable ending, so the message repeats the path just as it was chosen.
  e->saveAs();
  e->saveAs();
  EXPECT_EQ(dialogs.messageTexts(),
            (std::vector<std::string>{
                "Warning: Encode Psw File is Fail !!\n" +
                    (dir / "out" / "plain-file" / "new.lvcf.encp").string(),
                "Warning: Encode File is Fail !!\n" + (dir / "out" / "noextension").string()}));
  // The working program is replaced only after the chosen file was written, so a failed save
  // leaves it byte for byte as it was.
  EXPECT_EQ(testsupport::readText(working().string() + ".encp"), workingBefore);
  EXPECT_TRUE(e->saveAsEnabled());
  // A failed operation must end its busy state too, or the editor could never be closed again.
  EXPECT_TRUE(e->mayClose());
}

TEST_F(EditorFiles, TheEditorCannotCloseWhileAFileOperationRunsAndClosingAsksForAReload) {
  const auto e = presetEditor();
  std::vector<bool> mayClose;
  // Runs each time a dialog comes up and notes whether the editor would let itself be closed at
  // that moment.
  dialogs.whileShowing = [&](Dialog) { mayClose.push_back(e->mayClose()); };
  e->openProgram();
  e->saveAs();
  dialogs.programsToOpen = {(dir / "other" / "x.lvcf.encp").string()};
  e->openProgram();  // the password dialog shows while OPEN runs
  // One file dialog from the cancelled OPEN, one from the cancelled SAVE AS, and a file and a
  // password dialog from the second OPEN make four.
  EXPECT_EQ(mayClose, (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(e->mayClose());
  // The flag is global, so this check also needs it to be false when the test starts.
  EXPECT_FALSE(g_UpdateConfig.load());
  e->closed();
  EXPECT_TRUE(g_UpdateConfig.load());
}

}  // namespace
