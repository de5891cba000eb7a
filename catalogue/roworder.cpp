#include "catalogue/roworder.h"

#include <algorithm>
#include <deque>
#include <numeric>

#include "catalogue/textcompare.h"

namespace {

// One row in the sort: eight UTF-16 units of its first key packed into 128 bits, so that
// nearly every comparison stays inside this array. Rows whose packed units tie are sorted
// again on the next eight units (a most-significant-digit radix sort with 128-bit digits).
struct TEntry {
  quint64 High = 0;
  quint64 Low = 0;
  int Row = 0;
};

// Units (of a text mapped by Unaccent) are stored + 1, so 0 marks the end of the text and
// a shorter text sorts before a longer one with the same start. 0xFFFF saturates (it
// cannot be stored + 1); the final comparison settles such ties.
void PackUnits(const char16_t* s, qsizetype n, qsizetype offset, TEntry& e) {
  auto unit = [&](qsizetype i) -> quint64 {
    if (i >= n) return 0;
    const quint64 u = quint64(s[i]) + 1;
    return u > 0xFFFF ? 0xFFFF : u;
  };
  quint64 high = 0, low = 0;
  for (qsizetype i = 0; i < 4; ++i) high = (high << 16) | unit(offset + i);
  for (qsizetype i = 4; i < 8; ++i) low = (low << 16) | unit(offset + i);
  e.High = high;
  e.Low = low;
}

// The levels of CollateText after the unaccented texts: lower-cased, then exact unless
// `caseInsensitive`.
int CompareAccentsAndCase(QStringView a, QStringView b, bool caseInsensitive) {
  const int folded = CompareText(a, TFold::Lower, b, TFold::Lower);
  if (folded != 0 || caseInsensitive) return folded;
  return CompareText(a, TFold::None, b, TFold::None);
}

// Rows `a` and `b` compared on `key` alone.
int CompareCells(const TRowStore& rows, int a, int b, const TSortKey& key) {
  const size_t col = size_t(key.Column);
  const bool ha = rows.HasValue(size_t(a), col), hb = rows.HasValue(size_t(b), col);
  if (!ha || !hb) return int(ha) - int(hb);
  if (key.Type == TFieldType::Integer) {
    const qint32 x = rows.Int(size_t(a), col), y = rows.Int(size_t(b), col);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (rows.SameText(size_t(a), size_t(b), col)) return 0;
  return CollateText(rows.Text(size_t(a), col), rows.Text(size_t(b), col), key.IgnoreCase);
}

using It = std::vector<TEntry>::iterator;

class TSorter {
 public:
  // `folded`: gives a text column laid out by Unaccent.
  TSorter(const TRowStore& rows, const std::vector<TSortKey>& keys, const TFoldedColumn& folded)
      : rows_(rows), keys_(keys), foldedOf_(folded) {}

  // Sorts [b, e) by the keys.
  void Run(It b, It e) {
    const TSortKey& first = keys_.front();
    if (first.Type == TFieldType::String) {
      folded_ = foldedOf_(first.Column);
      // A missing text is laid out empty, which packs as 0 too: no cell is read.
      for (It i = b; i != e; ++i) Pack(i->Row, 0, *i);
      return SortPacked(b, e, 0);
    }
    const size_t col = size_t(first.Column);
    for (It i = b; i != e; ++i) {
      const size_t r = size_t(i->Row);
      // 0: before every value
      i->High = rows_.HasValue(r, col) ? quint64(qint64(rows_.Int(r, col)) - qint64(INT32_MIN)) + 1 : 0;
      i->Low = 0;
    }
    SortPacked(b, e, 0);
  }

 private:
  // Packs the first key's unaccented text of `row` from `offset`.
  void Pack(int row, qsizetype offset, TEntry& e) const {
    const qsizetype start = folded_->Starts[size_t(row)];
    const char16_t* units = reinterpret_cast<const char16_t*>(folded_->Text.constData()) + start;
    PackUnits(units, folded_->Starts[size_t(row) + 1] - start, offset, e);
  }

  // Sorts [b, e) on the packed digit, then each run of equal digits further.
  void SortPacked(It b, It e, qsizetype offset) {
    const bool desc = keys_.front().Descending;
    std::sort(b, e, [desc](const TEntry& x, const TEntry& y) {
      if (x.High != y.High || x.Low != y.Low) {
        const bool less = x.High != y.High ? x.High < y.High : x.Low < y.Low;
        return desc ? !less : less;
      }
      return x.Row < y.Row;
    });
    for (It run = b; run != e;) {
      It end = run + 1;
      while (end != e && end->High == run->High && end->Low == run->Low) ++end;
      if (end - run > 1) {
        const bool textGoesOn = keys_.front().Type == TFieldType::String && run->High != 0 && (run->Low & 0xFFFF) != 0;
        if (textGoesOn) {
          for (It i = run; i != end; ++i) Pack(i->Row, offset + 8, *i);
          SortPacked(run, end, offset + 8);
        } else {
          SortTies(run, end);
        }
      }
      run = end;
    }
  }

  // Rows equal on the first key's unaccented text: its accents and case (only its accents
  // when the index ignores case), then the other keys, then insertion order.
  void SortTies(It b, It e) {
    const TSortKey& first = keys_.front();
    const bool text = first.Type == TFieldType::String;
    if (!text && keys_.size() == 1) return;  // already in row order
    if (text) {
      // Most runs hold one text many times (countries, genres): already in order on the
      // first key.
      const size_t col = size_t(first.Column);
      const size_t head = size_t(b->Row);
      const bool same = std::all_of(b + 1, e, [&](const TEntry& x) { return rows_.SameText(size_t(x.Row), head, col); });
      if (same && keys_.size() == 1) return;
      if (same) return SortOnOtherKeys(b, e);
    } else if (keys_.size() > 1) {
      return SortOnOtherKeys(b, e);
    }
    std::sort(b, e, [&](const TEntry& x, const TEntry& y) {
      if (text) {
        const size_t col = size_t(first.Column);
        if (rows_.HasValue(size_t(x.Row), col) && rows_.HasValue(size_t(y.Row), col) &&
            !rows_.SameText(size_t(x.Row), size_t(y.Row), col)) {
          const int r = CompareAccentsAndCase(rows_.Text(size_t(x.Row), col), rows_.Text(size_t(y.Row), col),
                                              first.IgnoreCase);
          if (r != 0) return first.Descending ? r > 0 : r < 0;
        }
      }
      return OtherKeysLess(x, y);
    });
  }

  // Rows equal on the first key (stations of one country): sorted by the later keys as
  // by a sort of their own, on packed digits, not one text comparison at a time.
  void SortOnOtherKeys(It b, It e) {
    const std::vector<TSortKey> later(keys_.begin() + 1, keys_.end());
    TSorter(rows_, later, foldedOf_).Run(b, e);
  }

  bool OtherKeysLess(const TEntry& x, const TEntry& y) const {
    for (size_t k = 1; k < keys_.size(); ++k) {
      const int r = CompareCells(rows_, x.Row, y.Row, keys_[k]);
      if (r != 0) return keys_[k].Descending ? r > 0 : r < 0;
    }
    return x.Row < y.Row;
  }

  const TRowStore& rows_;
  const std::vector<TSortKey>& keys_;
  const TFoldedColumn& foldedOf_;
  const TColumnText* folded_ = nullptr;  // the first key's, for a text key
};

}  // namespace

TColumnText LayOutColumn(const TRowStore& rows, int column, TFold fold) {
  TColumnText t;
  const size_t col = size_t(column);
  t.Starts.assign(rows.size() + 1, 0);
  if (col >= rows.ColumnCount() || rows.IntegerColumn(col)) return t;
  // A text has at most as many UTF-16 units as UTF-8 bytes. Unaccent mostly keeps the
  // length; a ligature or two per text at most lengthens it.
  const qsizetype total = qsizetype(rows.TextBytes(col));
  t.Text.reserve(fold == TFold::Unaccent ? total + total / 16 + 16 : total);
  QString scratch;
  for (size_t r = 0; r < rows.size(); ++r) {
    t.Starts[r] = t.Text.size();
    const std::string_view bytes = rows.Utf8(r, col);
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; })) {
      // ASCII (most texts): mapped unit by unit as it is widened.
      const qsizetype at = t.Text.size();
      t.Text.resize(at + qsizetype(bytes.size()));
      char16_t* out = reinterpret_cast<char16_t*>(t.Text.data()) + at;
      for (size_t i = 0; i < bytes.size(); ++i) out[i] = FoldChar(char16_t(bytes[i]), fold);
    } else if (fold == TFold::None) {
      rows.AppendText(r, col, t.Text);
    } else {
      scratch.clear();
      rows.AppendText(r, col, scratch);
      AppendFolded(t.Text, scratch, fold);
    }
  }
  t.Starts[rows.size()] = t.Text.size();
  t.Text.squeeze();
  return t;
}

void SortRows(const TRowStore& rows, const std::vector<TSortKey>& keys, std::vector<int>& order,
              const TFoldedColumn& folded) {
  order.resize(rows.size());
  std::iota(order.begin(), order.end(), 0);
  if (keys.empty()) return;
  std::vector<TEntry> entries(rows.size());
  for (size_t r = 0; r < rows.size(); ++r) entries[r].Row = int(r);
  // Columns laid out here when the caller keeps none (or one of another length).
  std::deque<std::pair<int, TColumnText>> own;
  const TFoldedColumn columnOf = [&](int column) -> const TColumnText* {
    if (folded) {
      const TColumnText* kept = folded(column);
      if (kept && kept->Starts.size() == rows.size() + 1) return kept;
    }
    for (const auto& [c, t] : own)
      if (c == column) return &t;
    own.emplace_back(column, LayOutColumn(rows, column, TFold::Unaccent));
    return &own.back().second;
  };
  TSorter(rows, keys, columnOf).Run(entries.begin(), entries.end());
  for (size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].Row;
}

bool ReverseSortedRows(const TRowStore& rows, const TSortKey& key, const std::vector<int>& sorted,
                       std::vector<int>& order) {
  if (key.Type == TFieldType::String && key.IgnoreCase) return false;
  // Rows with equal values keep insertion order in both directions: reverse the whole
  // order, then each run of equal values back.
  const size_t col = size_t(key.Column);
  auto same = [&](int a, int b) {
    if (key.Type != TFieldType::Integer) return rows.SameText(size_t(a), size_t(b), col);
    return rows.HasValue(size_t(a), col) == rows.HasValue(size_t(b), col) &&
           rows.Int(size_t(a), col) == rows.Int(size_t(b), col);
  };
  order.assign(sorted.rbegin(), sorted.rend());
  for (size_t run = 0; run < order.size();) {
    size_t end = run + 1;
    while (end < order.size() && same(order[run], order[end])) ++end;
    std::reverse(order.begin() + std::ptrdiff_t(run), order.begin() + std::ptrdiff_t(end));
    run = end;
  }
  return true;
}

bool RowLess(const TRowStore& rows, const std::vector<TSortKey>& keys, int a, int b) {
  if (!keys.empty()) {
    // The first key as SortRows packs it: a missing value and the empty text first, then
    // values (texts as CollateText orders them, but for the exact level when the index
    // ignores case).
    const TSortKey& first = keys.front();
    const size_t col = size_t(first.Column);
    const bool hx = rows.HasValue(size_t(a), col), hy = rows.HasValue(size_t(b), col);
    int c = 0;
    if (first.Type == TFieldType::Integer) {
      const qint32 x = rows.Int(size_t(a), col), y = rows.Int(size_t(b), col);
      if (hx != hy) c = hx ? 1 : -1;
      else if (hx) c = x < y ? -1 : (x > y ? 1 : 0);
    } else {
      const QString tx = rows.Text(size_t(a), col), ty = rows.Text(size_t(b), col);
      c = CompareUnaccented(tx, ty);
      if (c == 0 && hx && hy) c = CompareAccentsAndCase(tx, ty, first.IgnoreCase);
    }
    if (c != 0) return first.Descending ? c > 0 : c < 0;
    for (size_t k = 1; k < keys.size(); ++k) {
      const int r = CompareCells(rows, a, b, keys[k]);
      if (r != 0) return keys[k].Descending ? r > 0 : r < 0;
    }
  }
  return a < b;
}

void ResortRow(const TRowStore& rows, const std::vector<TSortKey>& keys, std::vector<int>& order, int row) {
  const auto at = std::find(order.begin(), order.end(), row);
  if (at != order.end()) order.erase(at);
  const auto place = std::lower_bound(order.begin(), order.end(), row,
                                      [&](int a, int b) { return RowLess(rows, keys, a, b); });
  order.insert(place, row);
}

void RemoveRow(std::vector<int>& order, int row) {
  std::erase(order, row);
  for (int& r : order)
    if (r > row) --r;
}
