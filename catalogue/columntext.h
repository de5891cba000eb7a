// One text column of a table laid end to end, mapped by a case mapping: substring searches
// and sorts then read contiguous memory instead of one allocation per row.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Row r is Text[Starts[r] .. Starts[r + 1]); a missing value is empty.
struct TColumnText {
  QString Text;
  std::vector<qsizetype> Starts;  // one per row, plus the end
};

// Row `row`'s text in `column`.
inline QStringView ColumnView(const TColumnText& column, int row) {
  const qsizetype start = column.Starts[size_t(row)];
  return QStringView(column.Text).sliced(start, column.Starts[size_t(row) + 1] - start);
}
