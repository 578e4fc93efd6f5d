#pragma once
// The editor's detail grid as its tests read it: a row is found by the caption in
// its first column.

#include <gtest/gtest.h>

#include <QString>
#include <QTableWidget>

namespace lv_test {

// The row whose caption is `label`; a test failure (and row 0) when there is none.
inline int gridRowLabelled(const QTableWidget* grid, const char* label) {
  for (int r = 0; grid != nullptr && r < grid->rowCount(); ++r)
    if (grid->item(r, 0)->text() == QString::fromUtf8(label)) return r;
  ADD_FAILURE() << "no row " << label;
  return 0;
}

}  // namespace lv_test
