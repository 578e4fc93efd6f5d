/*
 * Checks the golden file at three levels: the text made from known limits, the replacement of a
 * file on disk, and a whole capture through TestProgram. The text is split into lines and number
 * rows by two small parsers that the format and capture tests share. Capture tests start with an
 * earlier file in place, so a failed capture can be shown to leave it alone. The successful
 * capture is checked against statistics worked out again from the simulated panel's own frames.
 */
#include "engine/program/golden_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "engine/program/test_program.h"
#include "platform/hid/host.h"
#include "sim/host.h"
#include "sim/lumivane_controller.h"
#include "platform/virtual_clock.h"
#include "support/temp_dir.h"
#include "support/file_text.h"

namespace testprogram {
namespace {

using testsupport::readText;

// Splits at CRLF only, so a bare LF stays inside its line and shows up in the comparisons. A
// closing CRLF adds no empty line: "a\r\nb\r\n" gives "a" and "b".
std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));  // an unterminated tail shows as a line
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Turns "CS_MIN=3000,3001" into 3000 and 3001. The checks here are not fatal, so a wrong key or
// field is reported and parsing goes on; a field that does not start as a number then makes stoul
// throw, which also fails the test.
std::vector<unsigned> values(const std::string& line, const std::string& key) {
  EXPECT_EQ(line.substr(0, key.size() + 1), key + "=") << line;
  std::vector<unsigned> out;
  std::stringstream list(line.substr(key.size() + 1));
  std::string field;
  while (std::getline(list, field, ',')) {
    EXPECT_FALSE(field.empty()) << line;
    EXPECT_EQ(field.find_first_not_of("0123456789"), std::string::npos) << field;
    out.push_back(static_cast<unsigned>(std::stoul(field)));
  }
  return out;
}

// Distinct values everywhere, so that a swapped index or key shows.
GoldenLimits sample() {
  GoldenLimits limits;
  for (std::size_t cs = 0; cs < kGoldenFileSense; ++cs) {
    limits.csAvg[cs] = static_cast<std::uint16_t>(1000 + cs);
    limits.csStd[cs] = static_cast<std::uint16_t>(2000 + cs);
    limits.csMin[cs] = static_cast<std::uint16_t>(3000 + cs);
    // Counts down from 65535 so that the top of the 16-bit range is written too.
    limits.csMax[cs] = static_cast<std::uint16_t>(65535 - cs);
  }
  for (std::size_t cd = 0; cd < kGoldenFileDrive; ++cd) {
    limits.cdAvg[cd] = static_cast<std::uint16_t>(4000 + cd);
    limits.cdStd[cd] = static_cast<std::uint16_t>(5000 + cd);
    for (std::size_t cs = 0; cs < kGoldenFileSense; ++cs) {
      // Steps of 200 per drive line keep the cells of a table apart: drive 1, sense 3 holds 203
      // here and 30203 in the deviations, while drive 3, sense 1 holds 601.
      limits.rawAvg[cd][cs] = static_cast<std::uint16_t>(cd * 200 + cs);
      limits.rawStd[cd][cs] = static_cast<std::uint16_t>(30000 + cd * 200 + cs);
    }
  }
  return limits;
}

TEST(GoldenFile, HasTheSectionsKeysAndValuesInOrder) {
  const auto limits = sample();
  const auto text = formatGoldenFile(limits);
  // The text must not open with a UTF-8 byte order mark.
  EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  EXPECT_EQ(text.find(' '), std::string::npos);

  const auto lines = crlfLines(text);
  // Nine lines precede the first raw table and one heading stands between the two, which leaves 79
  // rows for each: 9 + 79 + 1 + 79 = 168.
  ASSERT_EQ(lines.size(), 168u);
  EXPECT_EQ(lines[0], "[OPEN_SHORT]");
  // An ASSERT inside the lambda leaves only the lambda, so a row of the wrong length does not stop
  // the rows after it from being checked.
  const auto expectRow = [&](std::size_t at, const std::string& key, auto const& row) {
    const auto got = values(lines[at], key);
    ASSERT_EQ(got.size(), row.size()) << key;
    for (std::size_t i = 0; i < row.size(); ++i) EXPECT_EQ(got[i], row[i]) << key << " " << i;
  };
  expectRow(1, "CS_AVG", limits.csAvg);
  expectRow(2, "CD_AVG", limits.cdAvg);
  expectRow(3, "CS_STD", limits.csStd);
  expectRow(4, "CD_STD", limits.cdStd);
  EXPECT_EQ(lines[5], "[NOISE]");
  expectRow(6, "CS_MIN", limits.csMin);
  expectRow(7, "CS_MAX", limits.csMax);
  EXPECT_EQ(lines[8], "[RAW_AVG]");
  EXPECT_EQ(lines[88], "[RAW_STD]");
  for (std::size_t cd = 0; cd < kGoldenFileDrive; ++cd) {
    const auto key = "CD_" + std::to_string(cd);
    expectRow(9 + cd, key, limits.rawAvg[cd]);
    expectRow(89 + cd, key, limits.rawStd[cd]);
  }
}

TEST(GoldenFile, ReplacesAnOlderFileWhole) {
  TempDir dir;
  const auto file = dir.write(std::string(kGoldenFileName), "old content that is longer\r\n");
  const auto written = writeGoldenFile(file, sample());
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(readText(file), formatGoldenFile(sample()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary left behind
}

TEST(GoldenFile, AFailedWriteLeavesTheOlderFileAsItWas) {
  TempDir dir;
  // The target is a folder holding a file: it cannot be replaced by a rename.
  const auto blocked = dir.path() / "blocked";
  dir.write("blocked/keep.txt", "keep");
  const auto refused = writeGoldenFile(blocked, sample());
  EXPECT_FALSE(refused.ok());
  EXPECT_FALSE(refused.error().empty());
  EXPECT_EQ(readText(blocked / "keep.txt"), "keep");
  // Nothing but the folder is left: no temporary of the failed write.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);

  // A missing parent folder is a failure as well; the write is not expected to create it.
  EXPECT_FALSE(writeGoldenFile(dir.path() / "no such folder" / "g.ini", sample()).ok());
}

// The members depend on their order: the clock exists before it is installed, and dir before the
// path built from it. SetUp puts an older file in place whose text the failure tests look for
// afterwards.
struct GoldenCapture : ::testing::Test {
  platform::VirtualClock clock;
  platform::ScopedClock installed{clock};
  TempDir dir;
  std::filesystem::path file = dir / std::string(kGoldenFileName);
  void SetUp() override { dir.write(std::string(kGoldenFileName), "earlier capture\r\n"); }
};

TEST_F(GoldenCapture, WithoutAControllerNothingIsWritten) {
  TestProgram program;
  EXPECT_FALSE(program.SaveGoldenFile(dir.path()));
  EXPECT_EQ(program.getState(), tPState::Failed);
  EXPECT_NE(program.getConsole().find("No Lumivane device connected"), std::string::npos);
  EXPECT_EQ(readText(file), "earlier capture\r\n");
}

// The device is present and its model accepted, so the failure comes from reading the frame, later
// than in the test without a controller.
TEST_F(GoldenCapture, AFrameThatCannotBeReadWritesNothing) {
  lv_device::LumivaneDevice device;
  // The recovery identity passes the model check without any interface.
  device.m_Parameters.setMyUsbVid(0xFFFF);
  device.m_Parameters.setMyUsbPid(1);
  device.m_firmwareId = 0x13302FFE;
  TestProgram program;
  program.setLumivaneDevice(&device);
  EXPECT_FALSE(program.SaveGoldenFile(dir.path()));
  EXPECT_EQ(program.getState(), tPState::Failed);
  EXPECT_NE(program.getConsole().find(">>Golden Sample, Get Image Data Is Error !!"),
            std::string::npos)
      << program.getConsole();
  // A failed capture must not report a pass anywhere in the console, not even before the error.
  EXPECT_EQ(program.getConsole().find(">> PASS <<"), std::string::npos);
  EXPECT_EQ(readText(file), "earlier capture\r\n");
}

// A type S controller on the simulated link, measuring a known good panel.
struct SimulatedGoldenSample : GoldenCapture {
  // The host is built on the controller's core and installed before the device is created, and
  // destruction runs the other way round, so the device never outlives the link it uses.
  sim::LumivaneController controller = *sim::makeLumivaneController("S");
  sim::Host host{controller.core};
  hid::ScopedHost installedHost{host};
  lv_device::LumivaneDevice device;
  TestProgram program;

  // The measured area is smaller than the file's tables. Sense lines such as 1 and 41 and drive
  // lines such as 0 and 30 lie outside it, and the file must hold 0 for them.
  static constexpr unsigned kFirstCS = 2, kLastCS = 40, kFirstCD = 1, kLastCD = 29;

  void SetUp() override {
    // This override hides the base version, which must still run to write the earlier file.
    GoldenCapture::SetUp();
    // The ids come from the simulated controller itself, so the search finds it whatever its
    // profile holds.
    const auto& usb = controller.core->profile();
    device.m_HidTouch->findDevice(usb.vendorId, usb.productId);
    ASSERT_TRUE(device.m_HidTouch->isDeviceAttached());
    device.readDeviceID();
    ASSERT_EQ(device.ControllerType(), "S");
    device.set_DeviceBootReady(true);
    ASSERT_EQ(device.ResizeArrays(), lv_device::ResizeResult::Done);
    device.m_FirstCS = kFirstCS;
    device.m_LastCS = kLastCS;
    device.m_FirstCD = kFirstCD;
    device.m_LastCD = kLastCD;
    program.setLumivaneDevice(&device);
  }
};

// Keeps running sums, so no readings are stored. The deviation is the root of the mean square less
// the squared mean, over the full count: 2 and 4 give mean 3 and deviation sqrt(10 - 9) = 1.
// Rounding can push that difference just below zero, hence the max. With nothing added both
// results are 0, which is what the file holds outside the measured area.
struct Moments {
  double sum = 0, squares = 0;
  int count = 0;
  void add(double v) {
    sum += v;
    squares += v * v;
    ++count;
  }
  double mean() const { return count ? sum / count : 0; }
  double deviation() const {
    return count ? std::sqrt(std::max(0.0, squares / count - mean() * mean())) : 0;
  }
};

TEST_F(SimulatedGoldenSample, WritesWhatThePanelMeasures) {
  ASSERT_TRUE(program.SaveGoldenFile(dir.path())) << program.getConsole();
  EXPECT_EQ(program.getState(), tPState::Passed);
  const auto console = program.getConsole();
  // The verdict is ten characters long and must be the very end of the console, with no line break
  // after it.
  EXPECT_EQ(console.substr(console.size() - 10), ">> PASS <<");

  // The capture read nine frames in a row: one for the ADC level, then the
  // open/short item's eight.
  const auto& panel = controller.state->panel;
  const auto last = controller.state->lastFrameNumber;
  // Guards the subtraction of 8 below: with last at 8, frame 0 is the ADC level's and frames 1 to
  // 8 are the open/short item's.
  ASSERT_GE(last, 8u);
  const auto width = panel.width();
  // Frames are laid out by the panel's width, unlike the cell table further down, whose rows are
  // kGoldenFileSense long.
  const auto at = [&](const std::vector<std::uint16_t>& f, unsigned cs, unsigned cd) {
    return f[cd * width + cs];
  };

  const auto lines = crlfLines(readText(file));
  ASSERT_EQ(lines.size(), 168u);
  const auto csMin = values(lines[6], "CS_MIN");
  const auto csMax = values(lines[7], "CS_MAX");
  const auto noiseFrame = panel.frame(last - 8);
  for (unsigned cs = 0; cs < kGoldenFileSense; ++cs) {
    unsigned lo = 0, hi = 0;
    if (cs >= kFirstCS && cs <= kLastCS) {
      // Starts at the largest 16-bit value so that the first reading replaces it; lines outside
      // the area skip this and keep 0 for both limits.
      lo = 0xFFFF;
      for (unsigned cd = kFirstCD; cd <= kLastCD; ++cd) {
        lo = std::min<unsigned>(lo, at(noiseFrame, cs, cd));
        hi = std::max<unsigned>(hi, at(noiseFrame, cs, cd));
      }
    }
    EXPECT_EQ(csMin[cs], lo) << "CS " << cs;
    EXPECT_EQ(csMax[cs], hi) << "CS " << cs;
  }

  std::vector<Moments> sense(kGoldenFileSense), drive(kGoldenFileDrive),
      cell(kGoldenFileSense * kGoldenFileDrive);
  for (auto n = last - 7; n <= last; ++n) {
    const auto frame = panel.frame(n);
    for (unsigned cd = kFirstCD; cd <= kLastCD; ++cd) {
      for (unsigned cs = kFirstCS; cs <= kLastCS; ++cs) {
        const double v = at(frame, cs, cd);
        sense[cs].add(v);
        drive[cd].add(v);
        cell[cd * kGoldenFileSense + cs].add(v);
      }
    }
  }
  // Within one count: the file holds whole numbers.
  const auto near = [](unsigned got, double want) { return std::abs(got - want) <= 1.0; };
  const auto csAvg = values(lines[1], "CS_AVG"), csStd = values(lines[3], "CS_STD");
  // Runs over the whole table, not just the measured area, so the unmeasured lines are compared
  // with the 0 of an empty Moments.
  for (unsigned cs = 0; cs < kGoldenFileSense; ++cs) {
    EXPECT_TRUE(near(csAvg[cs], sense[cs].mean())) << cs << ": " << csAvg[cs];
    EXPECT_TRUE(near(csStd[cs], sense[cs].deviation())) << cs << ": " << csStd[cs];
  }
  const auto cdAvg = values(lines[2], "CD_AVG"), cdStd = values(lines[4], "CD_STD");
  for (unsigned cd = 0; cd < kGoldenFileDrive; ++cd) {
    EXPECT_TRUE(near(cdAvg[cd], drive[cd].mean())) << cd << ": " << cdAvg[cd];
    EXPECT_TRUE(near(cdStd[cd], drive[cd].deviation())) << cd << ": " << cdStd[cd];
  }
  for (unsigned cd = 0; cd < kGoldenFileDrive; ++cd) {
    const auto key = "CD_" + std::to_string(cd);
    // The variable std does not get in the way of the namespace, since a name before :: is looked
    // up among namespaces and types only.
    const auto avg = values(lines[9 + cd], key), std = values(lines[89 + cd], key);
    ASSERT_EQ(avg.size(), kGoldenFileSense);
    for (unsigned cs = 0; cs < kGoldenFileSense; ++cs) {
      const auto& m = cell[cd * kGoldenFileSense + cs];
      EXPECT_TRUE(near(avg[cs], m.mean())) << key << " CS " << cs;
      EXPECT_TRUE(near(std[cs], m.deviation())) << key << " CS " << cs;
    }
  }
}

// Two names beside the golden file are already taken, one by a link to a file in another folder.
// The capture must succeed without following the link or overwriting either file.
TEST_F(SimulatedGoldenSample, ACaptureNeverWritesThroughANamePlantedBesideTheFile) {
  TempDir outside;
  const auto victim = outside.write("victim.ini", "outside the station folder");
  std::filesystem::create_symlink(victim, dir / (std::string(kGoldenFileName) + ".tmp"));
  const auto planted = dir.write(std::string(kGoldenFileName) + ".saving", "someone's file");
  ASSERT_TRUE(program.SaveGoldenFile(dir.path())) << program.getConsole();
  EXPECT_EQ(readText(victim), "outside the station folder");
  EXPECT_EQ(readText(planted), "someone's file");
  // A full count of lines shows that the new file was written whole despite the names in use.
  EXPECT_EQ(crlfLines(readText(file)).size(), 168u);
}

TEST_F(SimulatedGoldenSample, AControllerOfAnotherTypeWritesNothing) {
  // Changed after the set-up for type S has succeeded, so the type is the one thing that differs
  // from the capture that passes.
  device.set_ControllerType("U");
  EXPECT_FALSE(program.SaveGoldenFile(dir.path()));
  EXPECT_EQ(program.getState(), tPState::Failed);
  EXPECT_EQ(readText(file), "earlier capture\r\n");
}

TEST_F(SimulatedGoldenSample, ControllerGoneMidCaptureLeavesTheOlderFile) {
  // The ADC level frame arrives; the controller is gone before the open/short frames.
  controller.core->unplugAtReport(40);
  EXPECT_FALSE(program.SaveGoldenFile(dir.path()));
  // At least one frame but fewer than the nine of a full capture shows that the controller went
  // away between the first frame and the last.
  EXPECT_GE(controller.state->framesServed, 1u);
  EXPECT_LT(controller.state->framesServed, 9u);
  EXPECT_EQ(readText(file), "earlier capture\r\n");
  EXPECT_NE(program.getConsole().find("Get Image Data Is Error"), std::string::npos);
}

}  // namespace
}  // namespace testprogram
