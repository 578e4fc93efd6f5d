/*
 * Keeps the ordered list of shared items and ties them to the program. Items enter through
 * loadProgram or addBeforeTestItem, which call adopt to bind the device and subscribe the relays,
 * and leave through removeTestItem or the destructor, which call release. In between, the relayed
 * item events surface as the program's own. The position stored in an item is separate from its
 * place in the list: removing and swapping leave it stale until updatePositions runs, while
 * lookups go by the stored value.
 */
#include "engine/program/test_program.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "engine/program/program_file.h"
#include "platform/ui_services.h"

namespace testprogram {

using testitem::TestItem;

namespace {

constexpr std::string_view kMessageCaption = "Lumivane GUI - Message";

// Corrupt program files are told to the operator in a message box.
void tellOperator(std::string_view message) { platform::ui().message(message, kMessageCaption); }

}  // namespace

TestProgram::TestProgram() = default;

TestProgram::~TestProgram() {
  // Items may outlive the program through getTestList: take our relays off them.
  for (const auto& item : m_TestList) release(item);
}

std::int32_t TestProgram::getItemCount() const {
  return static_cast<std::int32_t>(m_TestList.size());
}

// Looks for the stored position, not the index: after removing 1 from 0, 1, 2, position 2 still
// finds the last item and position 1 gives the detached one.
TestProgram::ItemPtr TestProgram::getTestItem(std::int32_t position) const {
  for (const auto& item : m_TestList)
    if (item->get_Position() == position) return item;
  return std::make_shared<TestItem>(0);
}

std::vector<TestProgram::ItemPtr> TestProgram::getTestList() const { return m_TestList; }

// The handlers capture this, so release has to run before the program dies. Adopting an item twice
// would overwrite its tokens and leave the first subscriptions with no way to remove them. Relays
// the kind does not need keep token 0.
void TestProgram::adopt(const ItemPtr& item, ItemKind kind) {
  item->setLumivaneDevice(m_LumivaneDevice);
  giveWindowHandle(*item, m_WindowHandle);
  Relays relays;
  relays.startRun = item->EventStartRun.add([this](TestItem&) { CatchStartRun(); });
  relays.stopRun = item->EventStopRun.add([this](TestItem&) { CatchStopRun(); });
  const auto extra = relaysOfKind(kind);
  if (extra.monitorReset)
    relays.monitorReset = item->EventMonitorReset.add([this](TestItem&) { CatchMonitorReset(); });
  if (extra.conDisconButton)
    relays.conDiscon = item->EventTriggerConDisconButton.add(
        [this](TestItem&) { CatchClickConDisconButton(); });
  m_Relays[item.get()] = relays;
}

void TestProgram::release(const ItemPtr& item) {
  const auto found = m_Relays.find(item.get());
  if (found == m_Relays.end()) return;
  item->EventStartRun.remove(found->second.startRun);
  item->EventStopRun.remove(found->second.stopRun);
  item->EventMonitorReset.remove(found->second.monitorReset);
  item->EventTriggerConDisconButton.remove(found->second.conDiscon);
  m_Relays.erase(found);
}

void TestProgram::addBeforeTestItem(std::int32_t position, ItemPtr item) {
  if (!item) return;
  // The same item twice would be run twice and renumbered as two.
  if (std::find(m_TestList.begin(), m_TestList.end(), item) != m_TestList.end()) return;
  // Comes before the insertion, which moves the pointer out of item.
  adopt(item, kindOfItem(*item));
  auto where = m_TestList.begin();
  // With stored positions 0, 2, 3 after a removal, position 1 matches no item and falls back to
  // index 1, ahead of the item at 2. Position 3 equals the count, so the new item goes first.
  if (position >= 0 && position < getItemCount()) {
    const auto target = std::find_if(m_TestList.begin(), m_TestList.end(), [&](const ItemPtr& i) {
      return i->get_Position() == position;
    });
    // Positions not renumbered since a removal may name no item: the index then.
    where = target != m_TestList.end() ? target : m_TestList.begin() + position;
  }
  m_TestList.insert(where, std::move(item));
  updatePositions();
}

void TestProgram::removeTestItem(std::int32_t position) {
  const auto found = std::find_if(m_TestList.begin(), m_TestList.end(), [&](const ItemPtr& i) {
    return i->get_Position() == position;
  });
  if (found == m_TestList.end()) return;
  // Comes before the erase, which may drop the last reference to the item whose address keys the
  // relays.
  release(*found);
  m_TestList.erase(found);
}

// Stored positions do not move with the items, so call updatePositions before looking up by
// position.
bool TestProgram::moveUpTestItem(const ItemPtr& item) {
  const auto found = std::find(m_TestList.begin(), m_TestList.end(), item);
  if (found == m_TestList.end() || found == m_TestList.begin()) return false;
  std::iter_swap(found, found - 1);
  return true;
}

bool TestProgram::moveDownTestItem(const ItemPtr& item) {
  const auto found = std::find(m_TestList.begin(), m_TestList.end(), item);
  // The end test comes first, since found + 1 is not valid on the end iterator.
  if (found == m_TestList.end() || found + 1 == m_TestList.end()) return false;
  std::iter_swap(found, found + 1);
  return true;
}

void TestProgram::updatePositions() {
  std::int32_t position = 0;
  for (const auto& item : m_TestList) item->set_Position(position++);
}

bool TestProgram::setProgramName(std::string_view name) {
  m_ProgramName = std::string(name);
  return true;
}

// Returns a copy made under the lock, so the caller can use it while another thread appends.
std::string TestProgram::getConsole() const {
  std::lock_guard lock(m_ConsoleMutex);
  return m_Console;
}

void TestProgram::setConsole(std::string text) {
  std::lock_guard lock(m_ConsoleMutex);
  m_Console = std::move(text);
}

void TestProgram::appendConsole(std::string_view text) {
  std::lock_guard lock(m_ConsoleMutex);
  m_Console += text;
}

void TestProgram::Reset() {
  setState(tPState::Idle);
  setConsole({});
  for (const auto& item : m_TestList) item->Reset();
}

bool TestProgram::loadProgram(std::istream& in) {
  auto content = readProgramFile(in, isKnownTestType);
  if (content.programName) m_ProgramName = *content.programName;
  // Callers load into a new program; appending elsewhere still numbers on.
  auto position = getItemCount();
  for (const auto& entry : content.items) {
    // This has a value: readProgramFile was given isKnownTestType and returns no entry that failed
    // it.
    const auto kind = *kindOfTestType(entry.testType);
    auto item = makeItem(kind, entry.constructorSubType, position++, entry.testName,
                         m_LumivaneDevice, m_WindowHandle);
    adopt(item, kind);
    if (entry.enConsole) item->set_enConsole(*entry.enConsole);
    if (entry.enLog) item->set_enLog(*entry.enLog);
    if (entry.subType) item->set_SubType(*entry.subType);
    if (entry.lowLimit) item->set_LowLimit(*entry.lowLimit);
    if (entry.highLimit) item->set_HighLimit(*entry.highLimit);
    if (entry.strValue) item->set_StrValue(*entry.strValue);
    m_TestList.push_back(std::move(item));
  }
  // Items read ahead of an error are already in the list when the operator is told.
  if (content.error.empty()) return true;
  tellOperator(content.error);
  return false;
}

bool TestProgram::saveProgram(std::ostream& out) const {
  std::vector<ProgramFileEntry> entries;
  entries.reserve(m_TestList.size());
  for (const auto& item : m_TestList) {
    const auto kind = kindOfItem(*item);
    ProgramFileEntry entry;
    entry.testType = canonicalTestType(kind);
    entry.testName = item->getTestName();
    entry.enConsole = item->get_enConsole();
    entry.enLog = item->get_enLog();
    // For the base kind the writer leaves out sub-type, limits and text, so the values gathered
    // below are dropped.
    entry.writeSettings = kind != ItemKind::Base;
    entry.subType = item->get_SubType();
    entry.lowLimit = item->get_LowLimit();
    entry.highLimit = item->get_HighLimit();
    entry.strValue = item->get_StrValue();
    entries.push_back(std::move(entry));
  }
  return writeProgramFile(out, m_ProgramName, entries);
}

}  // namespace testprogram
