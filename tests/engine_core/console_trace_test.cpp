#include "engine_core/console_trace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/trace_sink.h"
#include "platform/virtual_clock.h"

using namespace std::chrono_literals;
using testprogram::ConsoleShow;
using testprogram::FormatTimeStamp;
using testprogram::GetTimeNow;

namespace {

// Year 999 becomes 0999, so the date keeps its width. Hour 20 stays 20 and midnight is 00, with no
// twelve-hour form.
TEST(TimeStamp, PadsEveryFieldAndUsesTheTwentyFourHourClock) {
  const struct {
    platform::LocalTime time;
    const char* withDate;
    const char* timeOnly;
  } cases[] = {
      {{2015, 12, 29, 8, 5, 9}, "2015/12/29 08:05:09", "08:05:09"},
      {{2015, 12, 29, 20, 5, 9}, "2015/12/29 20:05:09", "20:05:09"},
      {{2026, 1, 2, 0, 0, 0}, "2026/01/02 00:00:00", "00:00:00"},
      {{999, 1, 1, 23, 59, 59}, "0999/01/01 23:59:59", "23:59:59"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatTimeStamp(c.time), c.withDate);
    EXPECT_EQ(FormatTimeStamp(c.time, false), c.timeOnly);
  }
}

class ConsoleTrace : public ::testing::Test {
 protected:
  // The clock and the sink are declared before their installers: members go in reverse order, so
  // each is uninstalled before it is destroyed.
  platform::VirtualClock clock_{platform::LocalTime{2015, 12, 29, 8, 5, 9}};
  platform::ScopedClock installedClock_{clock_};
  platform::CapturingTraceSink sink_;
  platform::ScopedTraceSink installedSink_{sink_};
};

TEST_F(ConsoleTrace, GetTimeNowReadsTheProcessClockEachCall) {
  EXPECT_EQ(GetTimeNow(true, 1), "2015/12/29 08:05:09");
  clock_.sleep(12h);
  EXPECT_EQ(GetTimeNow(), "2015/12/29 20:05:09");
  // 20:05:09 plus 4 h 55 min is 25:00:09, which must carry into the next day as 01:00:09.
  clock_.sleep(4h + 55min);
  EXPECT_EQ(GetTimeNow(), "2015/12/30 01:00:09");
}

TEST_F(ConsoleTrace, EachCallWritesOneStampedLine) {
  ConsoleShow("ProgFlash::Execute()");
  clock_.sleep(2s);
  ConsoleShow("");
  EXPECT_EQ(sink_.lines(), (std::vector<std::string>{"ProgFlash::Execute() - 2015/12/29 08:05:09\n",
                                                     " - 2015/12/29 08:05:11\n"}));
}

TEST_F(ConsoleTrace, TextIsWrittenAsItIs) {
  // The text must not be used as a format string: %s or %n would then read arguments that were
  // never passed.
  ConsoleShow("100%s done %d %n \\n");
  // The literal is split before the "e" because e is a hex digit and would be read as part of the
  // \x9F escape.
  ConsoleShow("Gr\xC3\xBC\xC3\x9F" "e\xFF");  // valid UTF-8 stays, a stray byte is substituted
  const auto lines = sink_.lines();
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0], "100%s done %d %n \\n - 2015/12/29 08:05:09\n");
  EXPECT_EQ(lines[1], "Gr\xC3\xBC\xC3\x9F" "e? - 2015/12/29 08:05:09\n");
}

TEST_F(ConsoleTrace, LinesFromSeveralThreadsStayWhole) {
  constexpr int kThreads = 4;
  constexpr int kLines = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) ConsoleShow("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  for (auto& th : threads) th.join();
  const auto lines = sink_.lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  // With 200 lines counted and 200 distinct texts, none was lost, doubled or mixed with another.
  std::set<std::string> unique(lines.begin(), lines.end());
  EXPECT_EQ(unique.size(), lines.size());
  for (const auto& line : lines) EXPECT_TRUE(line.ends_with(" - 2015/12/29 08:05:09\n")) << line;
}

TEST(TraceSink, ScopedSinkIsRemovedAgain) {
  platform::CapturingTraceSink outer;
  platform::ScopedTraceSink installOuter(outer);
  {
    platform::CapturingTraceSink inner;
    platform::ScopedTraceSink installInner(inner);
    ConsoleShow("inner");
    EXPECT_EQ(inner.lines().size(), 1U);
  }
  // The inner installer has gone, so this line must reach the outer sink again: leaving a scope
  // restores the sink before it.
  ConsoleShow("outer");
  ASSERT_EQ(outer.lines().size(), 1U);
  EXPECT_TRUE(outer.lines()[0].starts_with("outer - "));
}

}  // namespace
