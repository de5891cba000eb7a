/*
 * Keeps table rows column by column: an integer column as an array of values plus an array of
 * presence flags, and a text column as one UTF-8 byte string plus each row's end offset in it.
 * Rows enter as TRow through Append, FromRows or AppendAll, and leave through Row, Cell or the
 * text readers. Those readers convert between UTF-16 and UTF-8, copying a leading ASCII run unit
 * by unit and handing only the rest to Qt's stateless codecs. Set and Erase splice a row's bytes
 * in place and move every later end offset by the change in length, so Ends stays ascending and a
 * row starts where the previous one ends.
 */
#include "catalogue/rowstore.h"

#include <QStringDecoder>
#include <QStringEncoder>

// Each column's type is fixed here from its field; text columns carry no presence flag, since an
// empty text is read as no value.
TRowStore::TRowStore(const TFieldList& fields) {
  columns_.resize(size_t(fields.size()));
  for (qsizetype i = 0; i < fields.size(); ++i) columns_[size_t(i)].Integer = fields[i].Type == TFieldType::Integer;
}

TRowStore TRowStore::FromRows(const TFieldList& fields, const std::vector<TRow>& rows) {
  TRowStore store(fields);
  store.reserve(rows.size());
  for (const TRow& row : rows) store.Append(row);
  return store;
}

// For example, "Café" copies three bytes directly, then encodes "é" as two bytes, giving five
// bytes in all.
void TRowStore::AppendUtf8(std::string& bytes, QStringView text) {
  if (text.isEmpty()) return;
  const size_t at = bytes.size();
  const char16_t* units = text.utf16();
  const qsizetype n = text.size();
  qsizetype ascii = 0;
  while (ascii < n && units[ascii] < 0x80) ++ascii;
  bytes.resize(at + size_t(ascii));
  for (qsizetype i = 0; i < ascii; ++i) bytes[at + size_t(i)] = char(units[i]);
  if (ascii == n) return;  // most texts
  // Stateless: every text is whole, and a lone surrogate half becomes U+FFFD on its own.
  QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
  const size_t from = bytes.size();
  // requiredSpace is a worst-case bound, so the buffer is first grown to it and then trimmed to
  // the encoder's actual end.
  bytes.resize(from + size_t(utf8.requiredSpace(n - ascii)));
  char* end = utf8.appendToBuffer(bytes.data() + from, text.sliced(ascii));
  bytes.resize(size_t(end - bytes.data()));
}

QString TRowStore::Text(size_t row, size_t col) const {
  QString text;
  AppendText(row, col, text);
  return text;
}

// Appends after whatever `out` already holds; an integer column appends nothing.
void TRowStore::AppendText(size_t row, size_t col, QString& out) const {
  if (columns_[col].Integer) return;
  const std::string_view bytes = Utf8(row, col);
  if (bytes.empty()) return;
  const qsizetype at = out.size();
  const qsizetype n = qsizetype(bytes.size());
  qsizetype ascii = 0;
  while (ascii < n && quint8(bytes[size_t(ascii)]) < 0x80) ++ascii;
  out.resize(at + ascii);
  char16_t* units = reinterpret_cast<char16_t*>(out.data()) + at;
  for (qsizetype i = 0; i < ascii; ++i) units[i] = char16_t(quint8(bytes[size_t(i)]));
  if (ascii == n) return;  // most texts
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  const qsizetype from = out.size();
  // As in AppendUtf8: grown to the decoder's worst case, then cut back to where decoding stopped.
  out.resize(from + utf8.requiredSpace(n - ascii));
  QChar* end = utf8.appendToBuffer(out.data() + from, QByteArrayView(bytes.data() + ascii, n - ascii));
  out.resize(end - out.constData());
}

TCell TRowStore::Cell(size_t row, size_t col) const {
  const TColumn& c = columns_[col];
  // An empty text yields TCell{}, so a cell written as "" reads back without a value.
  if (c.Integer) return c.Has[row] ? TCell{QString(), c.Ints[row], true} : TCell{};
  QString text = Text(row, col);
  return text.isEmpty() ? TCell{} : TCell{std::move(text), 0, true};
}

TRow TRowStore::Row(size_t row) const {
  TRow r(columns_.size());
  for (size_t col = 0; col < columns_.size(); ++col) r[col] = Cell(row, col);
  return r;
}

void TRowStore::Append(const TRow& row) {
  for (size_t col = 0; col < columns_.size(); ++col) {
    TColumn& c = columns_[col];
    // A row shorter than the column list leaves its missing cells without a value (0, or an empty
    // text).
    const TCell* cell = col < row.size() ? &row[col] : nullptr;
    const bool has = cell && cell->HasValue;
    if (c.Integer) {
      c.Ints.push_back(has ? cell->Int : 0);
      c.Has.push_back(has ? 1 : 0);
    } else {
      if (has) AppendUtf8(c.Bytes, cell->Text);
      // The end is the running byte length; an empty text repeats the previous end, which is what
      // makes HasValue false.
      c.Ends.push_back(quint32(c.Bytes.size()));
    }
  }
  ++count_;
}

void TRowStore::AppendAll(TRowStore&& other) {
  if (other.count_ == 0) return;
  // An empty store takes the other one whole, columns included.
  if (count_ == 0) {
    *this = std::move(other);
    return;
  }
  for (size_t col = 0; col < columns_.size(); ++col) {
    TColumn& c = columns_[col];
    TColumn& o = other.columns_[col];
    if (c.Integer) {
      c.Ints.insert(c.Ints.end(), o.Ints.begin(), o.Ints.end());
      c.Has.insert(c.Has.end(), o.Has.begin(), o.Has.end());
    } else {
      // The other store's offsets count from its own Bytes: with 10 bytes already here, its ends
      // {3, 7} become {13, 17}.
      const quint32 shift = quint32(c.Bytes.size());
      c.Bytes += o.Bytes;
      c.Ends.reserve(c.Ends.size() + o.Ends.size());
      for (quint32 end : o.Ends) c.Ends.push_back(end + shift);
    }
    // Each column is reset but keeps its type, so `other` remains an empty store with the same
    // columns.
    o = TColumn{o.Integer, {}, {}, {}, {}};
  }
  count_ += other.count_;
  other.count_ = 0;
}

void TRowStore::Set(size_t row, const TRow& values) {
  for (size_t col = 0; col < columns_.size(); ++col) {
    TColumn& c = columns_[col];
    const TCell* cell = col < values.size() ? &values[col] : nullptr;
    const bool has = cell && cell->HasValue;
    if (c.Integer) {
      c.Ints[row] = has ? cell->Int : 0;
      c.Has[row] = has ? 1 : 0;
      continue;
    }
    std::string bytes;
    if (has) AppendUtf8(bytes, cell->Text);
    const quint32 start = Start(c, row), length = c.Ends[row] - start;
    // An unchanged text skips the splice and the shift of every later offset.
    if (bytes.size() == length && c.Bytes.compare(start, length, bytes) == 0) continue;
    c.Bytes.replace(start, length, bytes);
    // `delta` can be negative: replacing 5 bytes with 3 lowers every end from `row` onward by 2.
    const qint64 delta = qint64(bytes.size()) - qint64(length);
    for (size_t r = row; r < c.Ends.size(); ++r) c.Ends[r] = quint32(qint64(c.Ends[r]) + delta);
  }
}

void TRowStore::Erase(size_t row) {
  for (TColumn& c : columns_) {
    if (c.Integer) {
      c.Ints.erase(c.Ints.begin() + std::ptrdiff_t(row));
      c.Has.erase(c.Has.begin() + std::ptrdiff_t(row));
      continue;
    }
    const quint32 start = Start(c, row), length = c.Ends[row] - start;
    c.Bytes.erase(start, length);
    c.Ends.erase(c.Ends.begin() + std::ptrdiff_t(row));
    // After the erase, index `row` holds the next row, so every end from there on drops by the
    // removed length.
    for (size_t r = row; r < c.Ends.size(); ++r) c.Ends[r] -= length;
  }
  --count_;
}

void TRowStore::clear() {
  for (TColumn& c : columns_) c = TColumn{c.Integer, {}, {}, {}, {}};
  count_ = 0;
}

void TRowStore::reserve(size_t rows) {
  for (TColumn& c : columns_) {
    if (c.Integer) {
      c.Ints.reserve(rows);
      c.Has.reserve(rows);
    } else {
      // Bytes is not reserved, since its size cannot be known from the row count.
      c.Ends.reserve(rows);
    }
  }
}

void TRowStore::shrink_to_fit() {
  for (TColumn& c : columns_) {
    c.Ints.shrink_to_fit();
    c.Has.shrink_to_fit();
    c.Bytes.shrink_to_fit();
    c.Ends.shrink_to_fit();
  }
}
