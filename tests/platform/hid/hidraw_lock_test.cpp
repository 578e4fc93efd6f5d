// One controller, one station: the hidraw backend holds an exclusive advisory
// lock on every node of the controller it has open, and a second station (or a
// tool of another operator's) finds the controller busy and is told who holds it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/hid/hidraw_host.h"
#include "platform/hid/hidraw_system.h"
#include "platform/virtual_clock.h"
#include "support/fake_hidraw.h"
#include "support/hid_descriptors.h"
#include "support/temp_dir.h"

namespace {

using fakehid::FakeHidraw;

class HidrawLock : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel.addNode(fakehid::controllerNode("/dev/hidraw3", fakehid::kTouchOnly, 0));
    kernel.addNode(fakehid::controllerNode("/dev/hidraw4", fakehid::kVendorWithoutIds, 1));
  }

  platform::VirtualClock clock;
  platform::ScopedClock scopedClock{clock};
  FakeHidraw kernel;
};

TEST_F(HidrawLock, ASecondStationFindsTheControllerBusyAndIsToldWhoHoldsIt) {
  kernel.setProcess(1101, "lumivane-station");
  const auto first = hid::makeHidrawHost(kernel);
  // One station opens each interface more than once (a writer, a reader, the
  // random-access parameters): its own handles never shut each other out.
  auto writer = first->open("/dev/hidraw3", hid::Access::Write);
  auto reader = first->open("/dev/hidraw3", hid::Access::None);
  auto vendor = first->open("/dev/hidraw4", hid::Access::Read);
  ASSERT_TRUE(writer && reader && vendor);
  EXPECT_TRUE(kernel.nodeLocked("/dev/hidraw3"));
  EXPECT_TRUE(kernel.nodeLocked("/dev/hidraw4"));

  kernel.setProcess(2202, "lumivane-station");
  const auto second = hid::makeHidrawHost(kernel);
  for (const char* node : {"/dev/hidraw3", "/dev/hidraw4"}) {
    SCOPED_TRACE(node);
    EXPECT_FALSE(second->open(node, hid::Access::Write));
    EXPECT_EQ(second->openError(node), "the controller is busy: process 1101 (lumivane-station) holds it");
  }
  EXPECT_FALSE(second->openTouchInput("/dev/hidraw3"));

  // The lock lasts as long as the first station holds any handle of the node.
  writer.reset();
  EXPECT_FALSE(second->open("/dev/hidraw3", hid::Access::Write)) << "the reader still holds it";
  reader.reset();
  EXPECT_FALSE(kernel.nodeLocked("/dev/hidraw3"));
  EXPECT_TRUE(second->open("/dev/hidraw3", hid::Access::Write));
  EXPECT_EQ(second->openError("/dev/hidraw3"), "");
  EXPECT_EQ(kernel.violations(), std::vector<std::string>{});
}

TEST_F(HidrawLock, AHolderTheSystemDoesNotNameIsStillBusy) {
  // A process of another namespace shows no id.
  kernel.setProcess(0, "");
  const auto first = hid::makeHidrawHost(kernel);
  auto writer = first->open("/dev/hidraw3", hid::Access::Write);
  ASSERT_TRUE(writer);
  kernel.setProcess(2202, "lumivane-station");
  const auto second = hid::makeHidrawHost(kernel);
  EXPECT_FALSE(second->open("/dev/hidraw3", hid::Access::Write));
  EXPECT_EQ(second->openError("/dev/hidraw3"), "the controller is busy: another process holds it");
}

// The system's own answer: two descriptors of one file, the second refused while
// the first holds the lock, and /proc/locks names this test process.
TEST(HidrawLockSystem, TheRealSystemNamesThisProcessAsTheHolder) {
  TempDir dir;
  const auto file = dir.write("node", "");
  hid::HidrawSystem& system = hid::systemHidraw();
  const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const int other = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_GE(other, 0);
  EXPECT_EQ(system.flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(system.flock(other, LOCK_EX | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  const auto holder = system.lockHolder(other);
  ASSERT_TRUE(holder.has_value());
  EXPECT_EQ(holder->pid, ::getpid());
  EXPECT_EQ(holder->name, "test_platform");
  ::close(held);
  EXPECT_FALSE(system.lockHolder(other).has_value());
  ::close(other);
}

struct ProcLocksCase {
  const char* what;
  const char* text;
  std::optional<int> holder;
};

// The file of the cases: device 0xfe:0x00 (fe00), inode 10953396.
const ProcLocksCase kProcLocks[] = {
    {"a flock lock on the file", "1: FLOCK  ADVISORY  WRITE 4321 fe:00:10953396 0 EOF\n", 4321},
    {"among others", "1: POSIX  ADVISORY  WRITE 77 fe:00:10953396 0 EOF\n"
                     "2: FLOCK  ADVISORY  WRITE 88 08:01:10953396 0 EOF\n"
                     "3: FLOCK  ADVISORY  WRITE 99 fe:00:11 0 EOF\n"
                     "4: FLOCK  ADVISORY  WRITE 4321 fe:00:10953396 0 EOF\n",
     4321},
    {"a waiter holds nothing", "1: -> FLOCK  ADVISORY  WRITE 55 fe:00:10953396 0 EOF\n", std::nullopt},
    {"a record lock is no flock", "1: POSIX  ADVISORY  WRITE 77 fe:00:10953396 0 EOF\n", std::nullopt},
    // As on btrfs, where stat shows another device number than the lock table.
    {"only another device's number", "1: FLOCK  ADVISORY  WRITE 88 08:01:10953396 0 EOF\n", 88},
    {"two holders of that inode on other devices",
     "1: FLOCK  ADVISORY  WRITE 88 08:01:10953396 0 EOF\n2: FLOCK  ADVISORY  WRITE 89 08:02:10953396 0 EOF\n",
     std::nullopt},
    {"a holder of another namespace", "1: FLOCK  ADVISORY  WRITE 0 fe:00:10953396 0 EOF\n", std::nullopt},
    {"no locks at all", "", std::nullopt},
    {"a torn line", "1: FLOCK  ADVISORY  WRITE 4321 fe:00", std::nullopt},
};

TEST(ProcLocks, TheFlockHolderOfTheFileIsFound) {
  for (const auto& c : kProcLocks) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hid::flockHolderIn(c.text, ::makedev(0xfe, 0x00), 10953396), c.holder);
  }
}

}  // namespace
