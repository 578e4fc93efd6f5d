// The fake kernel keeps the answers of Linux's hidraw and USB HID drivers where
// the backend above cannot tell them apart, so that what the backend is tested
// against stays what a station meets.
#include <gtest/gtest.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/virtual_clock.h"
#include "support/fake_hidraw.h"
#include "support/hid_descriptors.h"

namespace {

class FakeKernel : public ::testing::Test {
 protected:
  int openNode() {
    kernel.addNode(fakehid::controllerNode("/dev/hidraw2", fakehid::kTouchOnly));
    return kernel.open("/dev/hidraw2", 0);
  }

  platform::VirtualClock clock;
  platform::ScopedClock scopedClock{clock};
  fakehid::FakeHidraw kernel;
};

TEST_F(FakeKernel, AnUnpluggedNodeAnswersEioToReadAndEnodevToWriteAndIoctls) {
  const int fd = openNode();
  ASSERT_GE(fd, 0);
  kernel.removeNode("/dev/hidraw2");
  std::vector<std::uint8_t> buffer(8, 0x04);
  errno = 0;
  EXPECT_EQ(kernel.read(fd, buffer), -1);
  EXPECT_EQ(errno, EIO);
  errno = 0;
  EXPECT_EQ(kernel.write(fd, buffer), -1);
  EXPECT_EQ(errno, ENODEV);
  int size = 0;
  errno = 0;
  EXPECT_EQ(kernel.ioctl(fd, HIDIOCGRDESCSIZE, &size), -1);
  EXPECT_EQ(errno, ENODEV);
  pollfd p{fd, POLLIN, 0};
  EXPECT_EQ(kernel.poll({&p, 1}, 0), 1);
  EXPECT_EQ(p.revents & (POLLHUP | POLLERR), POLLHUP | POLLERR);
}

TEST_F(FakeKernel, HidiocgrdescRefusesTheFullDescriptorSizeAndCopiesWhatTheDescriptorHolds) {
  const int fd = openNode();
  ASSERT_GE(fd, 0);
  hidraw_report_descriptor d{};
  d.size = HID_MAX_DESCRIPTOR_SIZE;
  errno = 0;
  EXPECT_EQ(kernel.ioctl(fd, HIDIOCGRDESC, &d), -1);
  EXPECT_EQ(errno, EINVAL);
  d.size = HID_MAX_DESCRIPTOR_SIZE - 1;
  EXPECT_EQ(kernel.ioctl(fd, HIDIOCGRDESC, &d), 0);
  EXPECT_TRUE(std::equal(fakehid::kTouchOnly.begin(), fakehid::kTouchOnly.end(), d.value));
}

}  // namespace
