// A failure that compares Qt values says what they held.
#include <gtest/gtest.h>

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

namespace {

TEST(QtPrinters, QtValuesPrintAsWhatTheyHold) {
  const struct {
    const char* name;
    // Holds the finished text by value, since PrintToString returns a temporary string.
    std::string printed;
    // Text is expected inside quotes, so an empty string shows as a pair of quotes and not as
    // nothing.
    const char* expected;
  } cases[] = {
      {"text", ::testing::PrintToString(QString("LineToLine")), "\"LineToLine\""},
      {"empty text", ::testing::PrintToString(QString()), "\"\""},
      {"non-ASCII text", ::testing::PrintToString(QString::fromUtf8("Temp. \xC2\xB0" "C")),
       "\"Temp. \xC2\xB0" "C\""},
      {"list", ::testing::PrintToString(QStringList{"DrawBar", "Draw Test"}),
       "{\"DrawBar\", \"Draw Test\"}"},
      {"empty list", ::testing::PrintToString(QStringList{}), "{}"},
      {"point", ::testing::PrintToString(QPoint(3, -4)), "(3, -4)"},
      {"size", ::testing::PrintToString(QSize(1366, 768)), "1366x768"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the name tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(c.printed, c.expected) << c.name;
}

}  // namespace
