/*
 * Checks how a TestProgram keeps its ordered item list and how it relays item events to its own
 * subscribers. The list tests build a three-item program and read it back as one string, comparing
 * stored positions with list indexes along the way. The event tests subscribe counters to the
 * program, raise four events on an item by hand and compare the tallies, so no item is executed.
 * Positions are stored in the items themselves: insertion renumbers them, while moves and removals
 * leave old numbers behind until updatePositions is called.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "engine/program/item_factory.h"
#include "engine/items/prog_flash.h"
#include "engine/program/test_program.h"
#include "panel/touch/draw_bar.h"

namespace testprogram {
namespace {

using ItemPtr = TestProgram::ItemPtr;

ItemPtr named(const std::string& name, ItemKind kind = ItemKind::OpenShort) {
  return makeItem(kind, 0, 99, name, nullptr, nullptr);
}

// The display names in list order, with each position checked against its index.
std::string order(const TestProgram& program, bool renumbered = true) {
  std::string names;
  int index = 0;
  for (const auto& item : program.getTestList()) {
    // A wrong position is reported with the item's name but does not stop the walk, so the
    // returned string still shows the whole order. Pass false where the numbers are expected to be
    // out of date, as after a move or a removal.
    if (renumbered) {
      EXPECT_EQ(item->get_Position(), index) << item->getTestName();
    }
    names += item->getTestName();
    ++index;
  }
  return names;
}

// Each insertion at 0 pushes the earlier items back, so adding c, b and a yields "abc" with
// positions 0, 1 and 2. The caller's own program is returned, not a copy.
TestProgram& threeItems(TestProgram& program) {
  program.addBeforeTestItem(0, named("c"));
  program.addBeforeTestItem(0, named("b"));
  program.addBeforeTestItem(0, named("a"));
  return program;
}

TEST(ProgramList, InsertGoesBeforeTheItemAtThePositionOrFirstOutsideTheList) {
  // Positions 0 to 2 name an existing item and x lands in front of it, so 1 gives "axbc". Position
  // 3 is one past the end, yet it puts x first instead of appending it, just as -1 and 17 do.
  const struct {
    std::int32_t position;
    const char* expected;
  } cases[] = {{0, "xabc"}, {1, "axbc"}, {2, "abxc"}, {3, "xabc"}, {-1, "xabc"}, {17, "xabc"}};
  for (const auto& c : cases) {
    TestProgram program;
    threeItems(program);
    ASSERT_EQ(order(program), "abc");
    program.addBeforeTestItem(c.position, named("x"));
    EXPECT_EQ(order(program), c.expected) << c.position;
    EXPECT_EQ(program.getItemCount(), 4);
  }
}

TEST(ProgramList, MovesSwapWithTheNeighbourAndRefuseAtTheEnds) {
  TestProgram program;
  threeItems(program);
  // This copy keeps the original order, so list[0] and list[2] still mean a and c after the
  // program's own list has changed.
  const auto list = program.getTestList();
  EXPECT_FALSE(program.moveUpTestItem(list[0]));
  EXPECT_FALSE(program.moveDownTestItem(list[2]));
  // An item that was not inserted and a null pointer are refused like a move past an end: false is
  // returned and the list stays as it was.
  EXPECT_FALSE(program.moveUpTestItem(named("stranger")));
  EXPECT_FALSE(program.moveDownTestItem(nullptr));
  EXPECT_EQ(order(program), "abc");

  // First c swaps with b to give "acb", then a swaps with c to give "cab". The positions are left
  // unchecked until updatePositions has run.
  EXPECT_TRUE(program.moveUpTestItem(list[2]));
  EXPECT_EQ(order(program, false), "acb");
  EXPECT_TRUE(program.moveDownTestItem(list[0]));
  EXPECT_EQ(order(program, false), "cab");
  program.updatePositions();
  EXPECT_EQ(order(program), "cab");
  EXPECT_EQ(program.getTestItem(0), list[2]);
}

TEST(ProgramList, RemoveTakesTheFirstAtThePositionAndLeavesTheNumbers) {
  TestProgram program;
  threeItems(program);
  // Removal goes by the stored position, not by the index. Once b is gone, c stands at index 1 but
  // still carries 2, so the second removal at 1 finds nothing and the count stays at 2.
  program.removeTestItem(1);
  EXPECT_EQ(order(program, false), "ac");
  EXPECT_EQ(program.getTestList()[1]->get_Position(), 2);
  program.removeTestItem(1);  // nothing there any more
  program.removeTestItem(-4);
  EXPECT_EQ(program.getItemCount(), 2);
  program.updatePositions();
  EXPECT_EQ(order(program), "ac");
}

TEST(ProgramList, AnAbsentPositionGivesADetachedEmptyBaseItem) {
  TestProgram program;
  threeItems(program);
  // A lookup that finds nothing returns a Base item instead of null. The unchanged count below
  // shows that this item does not join the program.
  const auto missing = program.getTestItem(7);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(kindOfItem(*missing), ItemKind::Base);
  EXPECT_EQ(missing->getTestName(), "Default");
  EXPECT_EQ(missing->get_Position(), 0);
  EXPECT_EQ(program.getItemCount(), 3);
  EXPECT_EQ(program.getTestItem(1)->getTestName(), "b");
}

TEST(ProgramList, AddedItemsAreBoundToTheControllerAndGetTheWindowHandle) {
  TestProgram program;
  lv_device::LumivaneDevice device;
  // The device is set before the insertion, because it is addBeforeTestItem that hands it on to an
  // item built with null pointers.
  program.setLumivaneDevice(&device);
  const auto drawing = named("d", ItemKind::DrawBar);
  program.addBeforeTestItem(0, drawing);
  EXPECT_EQ(drawing->getLumivaneDevice(), &device);
  EXPECT_EQ(std::dynamic_pointer_cast<testitem::DrawBar>(drawing)->get_WindowHandle(), nullptr);
}

TEST(ProgramList, ResetReturnsTheProgramAndItsItemsToIdle) {
  TestProgram program;
  threeItems(program);
  EXPECT_EQ(program.getState(), tPState::Idle);
  EXPECT_EQ(program.getProgramName(), "DefaultProgramName");
  program.Reset();
  EXPECT_EQ(program.getState(), tPState::Idle);
  EXPECT_EQ(program.getConsole(), "");
  for (const auto& item : program.getTestList())
    EXPECT_EQ(item->getState(), testitem::t_TState::Idle);
}

// Expected values are given by position, in the order start, stop, monitor, conDiscon. The
// defaulted comparison lets one check cover all four tallies.
struct Counts {
  int start = 0, stop = 0, monitor = 0, conDiscon = 0;
  bool operator==(const Counts&) const = default;
};

// The handlers capture program and counts by reference, so counts must outlive the program. The
// start handler also checks that the sender it receives is the program and not the item that
// raised the event.
void count(TestProgram& program, Counts& counts) {
  program.add_EventStartRun([&](TestProgram& sender) {
    EXPECT_EQ(&sender, &program);
    ++counts.start;
  });
  program.add_EventStopRun([&](TestProgram&) { ++counts.stop; });
  program.add_EventTPMonitorReset([&](TestProgram&) { ++counts.monitor; });
  program.add_EventClickConDisconButton([&](TestProgram&) { ++counts.conDiscon; });
}

// Raises the events whether or not the program listens to them, so a tally shows what the program
// relays for a kind, not what that kind would raise during a run.
void raiseAll(testitem::TestItem& item) {
  item.EventStartRun.raise(item);
  item.EventStopRun.raise(item);
  item.EventMonitorReset.raise(item);
  item.EventTriggerConDisconButton.raise(item);
}

TEST(ProgramEvents, EachKindRelaysItsEventsWhetherLoadedOrAdded) {
  // Start and stop are relayed for all five kinds, the monitor reset just for ProgFlash and
  // SetupConfig, and the button event for ProgFlash alone.
  const struct {
    ItemKind kind;
    Counts expected;
  } cases[] = {{ItemKind::ProgFlash, {1, 1, 1, 1}},
               {ItemKind::SetupConfig, {1, 1, 1, 0}},
               {ItemKind::OpenShort, {1, 1, 0, 0}},
               {ItemKind::TouchPanel, {1, 1, 0, 0}},
               {ItemKind::Base, {1, 1, 0, 0}}};
  for (const auto& c : cases) {
    const auto type = std::string(canonicalTestType(c.kind));
    SCOPED_TRACE(type);
    TestProgram added;
    Counts addedCounts;
    count(added, addedCounts);
    added.addBeforeTestItem(0, makeItem(c.kind, 0, 0, "x", nullptr, nullptr));
    raiseAll(*added.getTestItem(0));
    EXPECT_EQ(addedCounts, c.expected);

    // The same tallies are expected from an item read out of XML, so loading has to connect the
    // events just as insertion does.
    TestProgram loaded;
    Counts loadedCounts;
    count(loaded, loadedCounts);
    std::istringstream in("<TestProgram name='p'><TestItem><TestType>" + type +
                          "</TestType><TestName>x</TestName></TestItem></TestProgram>");
    ASSERT_TRUE(loaded.loadProgram(in));
    raiseAll(*loaded.getTestItem(0));
    EXPECT_EQ(loadedCounts, c.expected);
  }
}

TEST(ProgramEvents, RemovedItemsAndItemsOutlivingTheProgramRelayNothing) {
  Counts counts;
  ItemPtr survivor;
  {
    TestProgram program;
    count(program, counts);
    program.addBeforeTestItem(0, named("kept", ItemKind::ProgFlash));
    program.addBeforeTestItem(0, named("removed", ItemKind::ProgFlash));
    // The item inserted last stands at 0. Holding this pointer keeps it alive after the removal,
    // so its events can still be raised.
    const auto removed = program.getTestItem(0);
    program.removeTestItem(0);
    raiseAll(*removed);
    EXPECT_EQ(counts, Counts{});
    survivor = program.getTestList().at(0);
    raiseAll(*survivor);
    EXPECT_EQ(counts, (Counts{1, 1, 1, 1}));
  }
  // Since counts lives outside the block, an event that still got through would show up as a tally
  // of 2.
  raiseAll(*survivor);  // the program is gone: nothing may reach it
  EXPECT_EQ(counts, (Counts{1, 1, 1, 1}));
}

TEST(ProgramEvents, UnsubscribedHandlersAreNotCalled) {
  TestProgram program;
  int calls = 0;
  const auto token = program.add_EventStartRun([&](TestProgram&) { ++calls; });
  program.addBeforeTestItem(0, named("a"));
  // The handler is removed after the item was added, so the removal must also take effect for
  // items that are already connected.
  program.remove_EventStartRun(token);
  raiseAll(*program.getTestItem(0));
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace testprogram
