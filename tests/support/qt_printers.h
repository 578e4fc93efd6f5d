#pragma once
// How a failing widget test shows Qt's own values: strings as their text, in quotes,
// lists as their strings, points and sizes as numbers, in place of the raw bytes the
// test framework prints for a type it does not know. The widget suite includes this
// header in every file it compiles, so every file prints a value the same way.

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* os) {
  *os << '{';
  for (qsizetype i = 0; i < texts.size(); ++i) {
    if (i > 0) *os << ", ";
    PrintTo(texts[i], os);
  }
  *os << '}';
}

inline void PrintTo(const QPoint& p, std::ostream* os) {
  *os << '(' << p.x() << ", " << p.y() << ')';
}
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << 'x' << s.height(); }
