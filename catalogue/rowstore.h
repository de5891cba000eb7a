// The posted rows of a table, kept by column: each integer column is one array of values,
// each text column one run of UTF-8 bytes with the end of every row's text. A station
// then costs a few hundred bytes instead of a heap block per cell (50,000 stations in
// about 10 MB rather than 40). Rows go in and out as TRow; single cells are read without
// building the row.
//
// A text cell has a value exactly when its text is not empty (an empty text written into
// a field means no value), so text columns keep no flag of their own.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/fielddef.h"

class TRowStore {
 public:
  TRowStore() = default;
  // An empty store with one column per field, of the field's type.
  explicit TRowStore(const TFieldList& fields);
  // A store of `rows`, whose cells follow `fields`.
  static TRowStore FromRows(const TFieldList& fields, const std::vector<TRow>& rows);

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  size_t ColumnCount() const { return columns_.size(); }
  bool IntegerColumn(size_t col) const { return columns_[col].Integer; }
  // The UTF-8 bytes of text column `col`, all rows: at least its length in UTF-16 units.
  size_t TextBytes(size_t col) const { return columns_[col].Bytes.size(); }

  // ---- Cells. `row` < size(), `col` < ColumnCount().
  bool HasValue(size_t row, size_t col) const {
    const TColumn& c = columns_[col];
    return c.Integer ? c.Has[row] != 0 : Start(c, row) != c.Ends[row];
  }
  // An integer cell's value; 0 when it has none.
  qint32 Int(size_t row, size_t col) const { return columns_[col].Ints[row]; }
  // A text cell's UTF-8 bytes; empty when it has no value.
  std::string_view Utf8(size_t row, size_t col) const {
    const TColumn& c = columns_[col];
    const quint32 start = Start(c, row);
    return std::string_view(c.Bytes).substr(start, c.Ends[row] - start);
  }
  // A text cell's text; empty when it has no value (an integer column gives no text).
  QString Text(size_t row, size_t col) const;
  // Appends a text cell's text to `out`, without a block of its own.
  void AppendText(size_t row, size_t col, QString& out) const;
  // Appends `text` as UTF-8 to `bytes`, as the store keeps it (to compare with Utf8).
  static void AppendUtf8(std::string& bytes, QStringView text);
  // Whether two rows hold the same text in text column `col`.
  bool SameText(size_t a, size_t b, size_t col) const { return Utf8(a, col) == Utf8(b, col); }
  TCell Cell(size_t row, size_t col) const;
  TRow Row(size_t row) const;
  TRow operator[](size_t row) const { return Row(row); }

  // ---- Changes. A row holds one cell per column.
  void Append(const TRow& row);
  // Appends every row of `other`, which has the same columns, and empties it.
  void AppendAll(TRowStore&& other);
  void Set(size_t row, const TRow& values);
  void Erase(size_t row);
  void clear();
  void reserve(size_t rows);
  void shrink_to_fit();

  // Rows one by one, built as TRow: for readers that want every cell of every row.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = TRow;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TRow;
    const_iterator(const TRowStore* store, size_t row) : store_(store), row_(row) {}
    TRow operator*() const { return store_->Row(row_); }
    const_iterator& operator++() {
      ++row_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return row_ == o.row_; }

   private:
    const TRowStore* store_;
    size_t row_;
  };
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, count_); }

 private:
  struct TColumn {
    bool Integer = false;
    std::vector<qint32> Ints;   // integer columns: the values, 0 for none
    std::vector<quint8> Has;    // integer columns: 1 where there is a value
    std::string Bytes;          // text columns: the rows' texts end to end, UTF-8
    std::vector<quint32> Ends;  // text columns: where each row's text ends in Bytes
  };
  static quint32 Start(const TColumn& c, size_t row) { return row == 0 ? 0 : c.Ends[row - 1]; }

  std::vector<TColumn> columns_;
  size_t count_ = 0;
};
