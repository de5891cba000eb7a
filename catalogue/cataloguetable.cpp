/*
 * Keeps one catalogue table in memory: a field definition, a column row store, an edit buffer for
 * the row being inserted or edited, and a view that lists storage row numbers in the current order
 * with the filter applied. Fields are defined while the table is closed, then Load or
 * CreateDataSet opens it in Browse state. Append or Edit fills the buffer, SetFieldText or
 * CopyCatalogueRow changes it, and Post writes it into the store. The view, the sort orders, the
 * laid-out column texts and the column indexes are caches built on first use; edits and deletes
 * either patch them or drop them. Changes reach the display through DataChange, and
 * SuspendDisplay/ResumeDisplay can gather them into one refresh.
 */
#include "catalogue/cataloguetable.h"

#include <algorithm>
#include <numeric>

#include "catalogue/datapacketreader.h"
#include "catalogue/datapacketwriter.h"
#include "catalogue/filterparser.h"

TCatalogueTable::TCatalogueTable(const QString& name, QObject* parent) : QObject(parent), name_(name) {}

TCatalogueTable::~TCatalogueTable() = default;

// ---- Definition ---------------------------------------------------------------------

TTableResult TCatalogueTable::ClearFields() {
  // The definition can only change while the table is closed; an open table has to be closed
  // before its fields are redefined.
  if (Active())
    return TTableResult::Fail(TTableErrorKind::Definition,
                              QStringLiteral("Impossible de changer les champs de « %1 » : la table est ouverte.").arg(name_));
  fields_.clear();
  return TTableResult::Success();
}

TTableResult TCatalogueTable::AddField(const TFieldDef& def) {
  if (Active())
    return TTableResult::Fail(TTableErrorKind::Definition,
                              QStringLiteral("Impossible de changer les champs de « %1 » : la table est ouverte.").arg(name_));
  // Duplicates are found through FieldIndex, which ignores case, so "radio" is refused once
  // "Radio" exists.
  if (def.Name.isEmpty() || FieldIndex(def.Name) >= 0)
    return TTableResult::Fail(TTableErrorKind::Definition,
                              QStringLiteral("Nom de champ vide ou en double : « %1 ».").arg(def.Name));
  fields_.append(def);
  return TTableResult::Success();
}

// Linear search that ignores case; -1 means the field is unknown, and the callers treat it that
// way.
int TCatalogueTable::FieldIndex(const QString& name) const {
  for (int i = 0; i < fields_.size(); ++i)
    if (fields_[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// The parser takes the case flag, so an open table parses its filter again and rebuilds its view.
// A closed table only stores the flag, and ReparseFilter applies it at the next Load.
void TCatalogueTable::SetIgnoreCase(bool on) {
  if (on == ignoreCase_) return;
  ignoreCase_ = on;
  if (Active()) {
    ReparseFilter();
    InvalidateView();
    Notify(TChange::Filter);
  }
}

// ---- Life cycle ---------------------------------------------------------------------

TTableResult TCatalogueTable::CreateDataSet() {
  // Opens the table empty, with the fields defined so far.
  if (fields_.isEmpty())
    return TTableResult::Fail(TTableErrorKind::Definition, QStringLiteral("La table « %1 » n'a aucun champ.").arg(name_));
  return Load(fields_, TRowStore(fields_));
}

TTableResult TCatalogueTable::Load(const TFieldList& fields, const std::vector<TRow>& rows) {
  return Load(fields, TRowStore::FromRows(fields, rows));
}

TTableResult TCatalogueTable::Load(const TFieldList& fields, TRowStore&& rows) {
  // Every Load takes a new number from one counter shared by all tables, starting at 1.
  // CopyCatalogueRow compares this number to see whether its cached field map still fits the
  // source table, and 0 is kept to mean "no map".
  static quint64 generations = 0;
  generation_ = ++generations;
  fields_ = fields;
  rows_ = std::move(rows);
  // A file without rows gives a store without columns.
  if (rows_.ColumnCount() != size_t(fields_.size())) rows_ = TRowStore(fields_);
  rows_.shrink_to_fit();
  pending_.clear();
  // A load always leaves the table writable with no pending row; a caller that wants it read-only
  // sets that afterwards, as the loader does.
  readOnly_ = false;
  state_ = TState::Browse;
  // Indexes and the field list survive re-creation as long as their fields still exist.
  std::erase_if(indexes_, [&](const TIndexDef& d) {
    return FieldIndex(d.Field) < 0 || (!d.ThenBy.isEmpty() && FieldIndex(d.ThenBy) < 0);
  });
  if (!indexName_.isEmpty() &&
      std::none_of(indexes_.begin(), indexes_.end(), [&](const TIndexDef& d) { return d.Name == indexName_; }))
    indexName_.clear();
  // One unknown name clears the whole field list. For example, "Country;Radio" with Radio gone
  // falls back to insertion order.
  for (const QString& f : indexFieldNames_.split(u';', Qt::SkipEmptyParts))
    if (FieldIndex(f.trimmed()) < 0) indexFieldNames_.clear();
  // A filter that no longer parses is dropped, and its error is not passed on, so the load still
  // succeeds.
  ReparseFilter();
  RowsReplaced();
  // With no current row and a position hint of 0, EnsureView makes the first view row current; eof
  // is cleared only when the view has a row.
  curRow_ = -1;
  posHint_ = 0;
  EnsureView();
  eof_ = bof_ = true;
  if (!view_.empty()) eof_ = false;
  Notify(TChange::State);
  return TTableResult::Success();
}

// Maps a view position to a storage row number. For example, with the view [5, 2, 9], position 1
// gives row 2; a closed table or a position out of range gives -1.
int TCatalogueTable::ViewRowNumber(int pos) const {
  if (state_ == TState::Inactive) return -1;
  EnsureView();
  if (pos < 0 || pos >= int(view_.size())) return -1;
  return view_[size_t(pos)];
}

std::optional<TRow> TCatalogueTable::ViewRow(int pos) const {
  const int row = ViewRowNumber(pos);
  if (row < 0) return std::nullopt;
  return rows_.Row(size_t(row));
}

// A bad position or field gives an empty cell (no value), not an error.
TCell TCatalogueTable::ViewCell(int pos, int field) const {
  const int row = ViewRowNumber(pos);
  if (row < 0 || field < 0 || field >= fields_.size()) return TCell{};
  return rows_.Cell(size_t(row), size_t(field));
}

// Only the rows go: the fields, indexes, filter text and sort settings stay, so the next Load uses
// them again.
void TCatalogueTable::Close() {
  rows_.clear();
  pending_.clear();
  state_ = TState::Inactive;
  RowsReplaced();
  curRow_ = curPos_ = -1;
  eof_ = bof_ = true;
  Notify(TChange::State);
}

// Listeners are told only when the flag actually changes.
void TCatalogueTable::SetReadOnly(bool on) {
  if (on == readOnly_) return;
  readOnly_ = on;
  Notify(TChange::State);
}

TTableResult TCatalogueTable::CheckOpen() const {
  if (!Active())
    return TTableResult::Fail(TTableErrorKind::ClosedTable, QStringLiteral("La table « %1 » est fermée.").arg(name_));
  return TTableResult::Success();
}

TTableResult TCatalogueTable::CheckWritable() const {
  if (TTableResult r = CheckOpen(); !r) return r;
  if (readOnly_)
    return TTableResult::Fail(TTableErrorKind::ReadOnly,
                              QStringLiteral("La table « %1 » est en lecture seule.").arg(name_));
  return TTableResult::Success();
}

// Before a move, any pending insert or edit is posted. If the post fails (a required field is
// empty), the move fails with that error and the row stays in edit.
TTableResult TCatalogueTable::CheckBrowse() {
  if (TTableResult r = CheckOpen(); !r) return r;
  if (state_ == TState::Insert || state_ == TState::Edit) return Post();
  return TTableResult::Success();
}

// ---- Row operations -------------------------------------------------------------------

TTableResult TCatalogueTable::Append() {
  if (TTableResult r = CheckWritable(); !r) return r;
  if (TTableResult r = CheckBrowse(); !r) return r;
  // One empty cell per field; nothing reaches the store until Post.
  pending_.assign(size_t(fields_.size()), TCell{});
  state_ = TState::Insert;
  Notify(TChange::State);
  return TTableResult::Success();
}

TTableResult TCatalogueTable::Edit() {
  if (TTableResult r = CheckWritable(); !r) return r;
  // Calling Edit again while a row is already being inserted or edited keeps the values already
  // entered.
  if (state_ == TState::Insert || state_ == TState::Edit) return TTableResult::Success();
  std::optional<TRow> row = CurrentRow();
  if (!row)
    return TTableResult::Fail(TTableErrorKind::NoCurrentRow, QStringLiteral("La table « %1 » est vide.").arg(name_));
  // The buffer holds a copy of the current row; the store keeps the old values until Post.
  pending_ = std::move(*row);
  state_ = TState::Edit;
  Notify(TChange::State);
  return TTableResult::Success();
}

TTableResult TCatalogueTable::Post() {
  if (TTableResult r = CheckOpen(); !r) return r;
  if (state_ == TState::Browse) return TTableResult::Success();
  // Every required field has to hold a value. Otherwise the state stays Insert or Edit, so the
  // caller can fill the field or Cancel.
  for (int i = 0; i < fields_.size(); ++i) {
    if (fields_[i].Required && !pending_[size_t(i)].HasValue)
      return TTableResult::Fail(TTableErrorKind::RequiredField,
                                QStringLiteral("Le champ « %1 » doit avoir une valeur.").arg(fields_[i].Name));
  }
  // The view stays dirty during a load (thousands of appends): no rebuild here.
  if (!viewDirty_) posHint_ = std::max(curPos_, 0);
  if (state_ == TState::Insert) {
    rows_.Append(pending_);
    // A new row is always stored last and becomes the current row.
    curRow_ = int(rows_.size()) - 1;
    RowsReplaced();  // appends come by the thousand in a load: nothing is kept up to date
  } else {
    // An edit writes the row in place, and RowEdited patches the caches instead of dropping them.
    rows_.Set(size_t(curRow_), pending_);
    RowEdited(curRow_);
  }
  pending_.clear();
  state_ = TState::Browse;
  Notify(TChange::State);
  return TTableResult::Success();
}

TTableResult TCatalogueTable::Cancel() {
  if (TTableResult r = CheckOpen(); !r) return r;
  if (state_ == TState::Browse) return TTableResult::Success();
  pending_.clear();
  state_ = TState::Browse;
  Notify(TChange::State);
  return TTableResult::Success();
}

TTableResult TCatalogueTable::Delete() {
  if (TTableResult r = CheckWritable(); !r) return r;
  // Deleting during an insert only discards the unposted row. Deleting during an edit discards the
  // changes, then deletes the stored row.
  if (state_ == TState::Insert) return Cancel();
  if (state_ == TState::Edit) Cancel();
  EnsureView();
  if (curRow_ < 0)
    return TTableResult::Fail(TTableErrorKind::NoCurrentRow, QStringLiteral("La table « %1 » est vide.").arg(name_));
  const int deleted = curRow_;
  rows_.Erase(size_t(curRow_));
  // The view is rebuilt from this position hint, which is clamped to the shorter view. For
  // example, deleting the last of three rows (position 2) makes position 1 current.
  posHint_ = curPos_;
  curRow_ = -1;  // the row at the same position becomes current
  RowDeleted(deleted);
  EnsureView();
  eof_ = view_.empty();
  bof_ = view_.empty();
  Notify(TChange::Record);
  return TTableResult::Success();
}

// ---- Fields -----------------------------------------------------------------------------

TTableValue<int> TCatalogueTable::Column(const QString& field) const {
  // Wraps FieldIndex, adding an error that names both the field and the table.
  TTableValue<int> v;
  v.Value = FieldIndex(field);
  if (v.Value < 0)
    v.Error = TTableError{TTableErrorKind::UnknownField,
                          QStringLiteral("Champ « %1 » introuvable dans « %2 ».").arg(field, name_)};
  return v;
}

std::optional<TRow> TCatalogueTable::CurrentRow() const {
  // While a row is being inserted or edited, the current row is the buffer, so readers see values
  // that are not yet posted.
  if (state_ == TState::Insert || state_ == TState::Edit) return pending_;
  if (state_ == TState::Inactive) return std::nullopt;
  EnsureView();
  if (curRow_ < 0) return std::nullopt;
  return rows_.Row(size_t(curRow_));
}

TCell TCatalogueTable::CurrentCell(int column) const {
  // The column has to be a valid field index; the callers get it from Column.
  if (state_ == TState::Insert || state_ == TState::Edit) return pending_[size_t(column)];
  if (state_ == TState::Inactive) return TCell{};
  EnsureView();
  if (curRow_ < 0) return TCell{};
  return rows_.Cell(size_t(curRow_), size_t(column));
}

TTableResult TCatalogueTable::SetFieldText(const QString& field, const QString& text) {
  if (TTableResult r = CheckOpen(); !r) return r;
  const TTableValue<int> col = Column(field);
  if (!col.Ok()) return TTableResult{col.Error, false};
  if (state_ != TState::Insert && state_ != TState::Edit)
    return TTableResult::Fail(TTableErrorKind::NotEditing,
                              QStringLiteral("La table « %1 » n'est pas en mode édition ou insertion.").arg(name_));
  // If the conversion fails, the buffer cell keeps its previous value.
  if (TTableResult r = CellFromText(fields_[col.Value], text, pending_[size_t(col.Value)]); !r) return r;
  Notify(TChange::Record);
  return TTableResult::Success();
}

TTableResult TCatalogueTable::CellFromText(const TFieldDef& def, const QString& text, TCell& cell) {
  // Integer text is trimmed first: "" gives no value, " 12 " gives 12, and "12a" is an error.
  if (def.Type == TFieldType::Integer) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
      cell = TCell{};
    } else {
      bool ok = false;
      const int v = t.toInt(&ok);
      if (!ok)
        return TTableResult::Fail(TTableErrorKind::InvalidValue,
                                  QStringLiteral("« %1 » n'est pas une valeur entière valide pour le champ « %2 ».")
                                      .arg(text, def.Name));
      cell = TCell{QString(), v, true};
    }
  } else {
    // Only texts a catalogue file can carry are stored (see XmlSafeText).
    const QString safe = XmlSafeText(CutToWidth(text, def.Width).toString());
    cell = safe.isEmpty() ? TCell{} : TCell{safe, 0, true};
  }
  return TTableResult::Success();
}

// Searches in storage order, whatever the filter or sort, and returns a storage row number or -1.
// A case-sensitive text search compares UTF-8 bytes; the other searches build each row's text, and
// there a missing integer reads as "".
int TCatalogueTable::FindRow(const QString& field, const QString& value, Qt::CaseSensitivity cs) const {
  const int col = FieldIndex(field);
  if (col < 0) return -1;
  const bool integer = fields_[col].Type == TFieldType::Integer;
  if (!integer && cs == Qt::CaseSensitive) {
    // The stored bytes against the value's, without a text per row.
    std::string wanted;
    TRowStore::AppendUtf8(wanted, value);
    for (size_t r = 0; r < rows_.size(); ++r)
      if (rows_.Utf8(r, size_t(col)) == wanted) return int(r);
    return -1;
  }
  QString text;
  for (size_t r = 0; r < rows_.size(); ++r) {
    text.clear();
    if (integer) {
      if (rows_.HasValue(r, size_t(col))) text.setNum(rows_.Int(r, size_t(col)));
    } else {
      rows_.AppendText(r, size_t(col), text);
    }
    if (text.compare(value, cs) == 0) return int(r);
  }
  return -1;
}

// Reads by storage row number, not view position; an unknown field, a bad row or a missing value
// gives an empty string.
QString TCatalogueTable::RowText(int row, const QString& field) const {
  const int col = FieldIndex(field);
  if (col < 0 || row < 0 || size_t(row) >= rows_.size()) return QString();
  if (!rows_.HasValue(size_t(row), size_t(col))) return QString();
  return fields_[col].Type == TFieldType::Integer ? QString::number(rows_.Int(size_t(row), size_t(col)))
                                                  : rows_.Text(size_t(row), size_t(col));
}

// Changes a stored row directly, without Edit/Post and without moving the cursor, and only in
// Browse state. Every value is converted into a copy first, so one bad value leaves the row
// unchanged.
TTableResult TCatalogueTable::UpdateRow(int row, const std::vector<std::pair<QString, QString>>& values) {
  if (TTableResult r = CheckWritable(); !r) return r;
  if (state_ != TState::Browse)
    return TTableResult::Fail(TTableErrorKind::NotEditing,
                              QStringLiteral("La table « %1 » a une ligne en cours d'édition.").arg(name_));
  if (row < 0 || size_t(row) >= rows_.size())
    return TTableResult::Fail(TTableErrorKind::NoCurrentRow, QStringLiteral("La table « %1 » est vide.").arg(name_));
  TRow updated = rows_.Row(size_t(row));
  for (const auto& [field, text] : values) {
    const TTableValue<int> col = Column(field);
    if (!col.Ok()) return TTableResult{col.Error, false};
    if (TTableResult r = CellFromText(fields_[col.Value], text, updated[size_t(col.Value)]); !r) return r;
  }
  rows_.Set(size_t(row), updated);
  RowEdited(row);
  Notify(TChange::Record);
  return TTableResult::Success();
}

// The number goes through the text conversion, so on a text field it is stored as its decimal
// text.
TTableResult TCatalogueTable::SetFieldInt(const QString& field, qint32 value) {
  return SetFieldText(field, QString::number(value));
}

// A missing value is a success with an empty text; an integer is given in decimal.
TTableValue<QString> TCatalogueTable::FieldText(const QString& field) const {
  TTableValue<QString> v;
  const TTableValue<int> col = Column(field);
  if (!col.Ok()) {
    v.Error = col.Error;
    return v;
  }
  const TCell cell = CurrentCell(col.Value);
  if (!cell.HasValue) return v;
  v.Value = fields_[col.Value].Type == TFieldType::Integer ? QString::number(cell.Int) : cell.Text;
  return v;
}

// The field's text is parsed, so a text field holding "42" reads as 42. An empty value is a
// success with the value left at its default.
TTableValue<qint32> TCatalogueTable::FieldInt(const QString& field) const {
  TTableValue<qint32> v;
  const TTableValue<QString> text = FieldText(field);
  if (!text.Ok()) {
    v.Error = text.Error;
    return v;
  }
  if (text.Value.isEmpty()) return v;
  bool ok = false;
  v.Value = text.Value.trimmed().toInt(&ok);
  if (!ok)
    v.Error = TTableError{TTableErrorKind::InvalidValue,
                          QStringLiteral("« %1 » n'est pas une valeur entière valide.").arg(text.Value)};
  return v;
}

TTableValue<bool> TCatalogueTable::FieldHasValue(const QString& field) const {
  TTableValue<bool> v;
  const TTableValue<int> col = Column(field);
  if (!col.Ok()) {
    v.Error = col.Error;
    return v;
  }
  v.Value = CurrentCell(col.Value).HasValue;
  return v;
}

// ---- View and navigation ---------------------------------------------------------------

void TCatalogueTable::InvalidateOrder() {
  // A change of order always means a change of view; a filter change alone (InvalidateView) keeps
  // the order.
  orderDirty_ = true;
  viewDirty_ = true;
}

void TCatalogueTable::InvalidateView() { viewDirty_ = true; }

// Fills order_ with storage row numbers in sort order. It tries, in this order: no keys gives
// insertion order; a cached order with the same keys is reused; a cached order with the first key
// the other way round is turned; otherwise a full sort is made. Only computed orders are cached,
// at most kKeptOrders of them.
void TCatalogueTable::ComputeOrder() const {
  const std::vector<TSortKey> keys = SortKeys();
  if (keys.empty()) return SortRows(rows_, keys, order_);  // insertion order
  for (auto it = orders_.begin(); it != orders_.end(); ++it) {
    if (it->Keys != keys) continue;
    order_ = it->Order;
    // A cache hit moves to the end, so the erase at the front below always drops the order used
    // least recently.
    std::rotate(it, it + 1, orders_.end());  // most recently used last
    return;
  }
  // The opposite direction of the first key, kept: turned round, each run of rows equal on
  // the first key keeping its order (by the later keys, which do not turn).
  bool done = false;
  std::vector<TSortKey> opposite = keys;
  opposite.front().Descending = !opposite.front().Descending;
  for (const TOrderEntry& e : orders_) {
    if (e.Keys == opposite) {
      done = ReverseSortedRows(rows_, keys.front(), e.Order, order_);
      break;
    }
  }
  if (!done) {
    // Text keys are read from their columns laid out unaccented (kept for the browser's
    // contains filters).
    SortRows(rows_, keys, order_, [this](int column) { return ColumnText(column, TFold::Unaccent); });
  }
  if (orders_.size() >= kKeptOrders) orders_.erase(orders_.begin());
  orders_.push_back(TOrderEntry{keys, order_});
}

// Drops every cache built from the rows; used by Load, Close and each posted insert.
void TCatalogueTable::RowsReplaced() {
  InvalidateOrder();
  orders_.clear();
  columnIndexes_.clear();
  columnTexts_.clear();
}

QString TCatalogueTable::MappedText(int row, int column, TFold fold) const {
  return FoldText(rows_.Text(size_t(row), size_t(column)), fold);
}

// Each laid-out column text is patched in place: the row's slice is replaced and the later starts
// move by the change in length. For example, "Jazz" changed to "Blues" moves every later start by
// +1. Cached orders re-sort only this row, and column indexes are rebuilt when next needed.
void TCatalogueTable::RowEdited(int row) {
  InvalidateOrder();
  columnIndexes_.clear();  // rebuilt when a filter next needs one
  for (auto& e : columnTexts_) {
    TColumnText& t = e->Text;
    const qsizetype start = t.Starts[size_t(row)], length = t.Starts[size_t(row) + 1] - start;
    const QString mapped = MappedText(row, e->Column, e->Fold);
    t.Text.replace(start, length, mapped);
    const qsizetype delta = mapped.size() - length;
    for (size_t r = size_t(row) + 1; r < t.Starts.size(); ++r) t.Starts[r] += delta;
  }
  for (TOrderEntry& e : orders_) ResortRow(rows_, e.Keys, e.Order, row);
}

// Starts holds one entry per row plus an end entry. Deleting row 1 from [0, 4, 9, 12] removes its
// 5 characters and gives [0, 4, 7]. Cached orders drop the row too.
void TCatalogueTable::RowDeleted(int row) {
  InvalidateOrder();
  columnIndexes_.clear();
  for (auto& e : columnTexts_) {
    TColumnText& t = e->Text;
    const qsizetype start = t.Starts[size_t(row)], length = t.Starts[size_t(row) + 1] - start;
    t.Text.remove(start, length);
    t.Starts.erase(t.Starts.begin() + row);
    for (size_t r = size_t(row); r < t.Starts.size(); ++r) t.Starts[r] -= length;
  }
  for (TOrderEntry& e : orders_) RemoveRow(e.Order, row);
}

// Built on first use, once per column and fold, for text columns only (nullptr otherwise). Each
// entry lives behind its own pointer, so the returned address stays valid as more entries are
// added, until RowsReplaced clears them.
const TColumnText* TCatalogueTable::ColumnText(int column, TFold fold) const {
  if (column < 0 || column >= fields_.size() || fields_[column].Type != TFieldType::String) return nullptr;
  for (const auto& e : columnTexts_)
    if (e->Column == column && e->Fold == fold) return &e->Text;
  auto entry = std::make_unique<TColumnTextEntry>();
  entry->Column = column;
  entry->Fold = fold;
  entry->Text = LayOutColumn(rows_, column, fold);
  columnTexts_.push_back(std::move(entry));
  return &columnTexts_.back()->Text;
}

// Only integer columns and text columns with a width from 1 to kIndexedTextWidth get an index.
// Rows lists storage rows in value order, and for integers Ints holds the sorted values in the
// same order.
const TColumnIndex* TCatalogueTable::ColumnIndex(int column, TFold fold) const {
  if (column < 0 || column >= fields_.size()) return nullptr;
  const TFieldDef& def = fields_[column];
  const bool integer = def.Type == TFieldType::Integer;
  if (!integer && (def.Width <= 0 || def.Width > kIndexedTextWidth)) return nullptr;
  if (integer) fold = TFold::None;
  for (const auto& e : columnIndexes_)
    if (e->Column == column && e->Fold == fold) return &e->Index;

  auto entry = std::make_unique<TColumnIndexEntry>();
  entry->Column = column;
  entry->Fold = fold;
  std::vector<int>& order = entry->Index.Rows;
  order.resize(rows_.size());
  std::iota(order.begin(), order.end(), 0);
  const size_t col = size_t(column);
  if (integer) {
    // Values as the filter reads them: a missing value is 0.
    std::vector<std::pair<qint32, int>> keyed(rows_.size());
    for (size_t r = 0; r < rows_.size(); ++r) keyed[r] = {rows_.Int(r, col), int(r)};
    // Ties on value sort by row number, so equal values keep storage order.
    std::sort(keyed.begin(), keyed.end());
    entry->Index.Ints.resize(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i) {
      entry->Index.Ints[i] = keyed[i].first;
      order[i] = keyed[i].second;
    }
  } else {
    // A missing text sorts as the empty text, first. The texts are read laid out.
    const TColumnText* texts = ColumnText(column, TFold::None);
    auto key = [&](int r) { return ColumnView(*texts, r); };
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return CompareText(key(a), fold, key(b), fold) < 0; });
  }
  columnIndexes_.push_back(std::move(entry));
  return &columnIndexes_.back()->Index;
}

// A selected named index takes precedence over the field list. It gives its field plus an optional
// ascending, case-sensitive second key, which is skipped if it is the same column. A list such as
// "Country; Radio" gives two ascending keys, and unknown names in it are skipped.
std::vector<TSortKey> TCatalogueTable::SortKeys() const {
  std::vector<TSortKey> keys;
  if (!indexName_.isEmpty()) {
    for (const TIndexDef& d : indexes_) {
      if (d.Name != indexName_) continue;
      const int col = FieldIndex(d.Field);
      if (col < 0) continue;
      keys.push_back(TSortKey{col, fields_[col].Type, d.Descending, d.IgnoreCase});
      const int then = d.ThenBy.isEmpty() ? -1 : FieldIndex(d.ThenBy);
      if (then >= 0 && then != col) keys.push_back(TSortKey{then, fields_[then].Type, false, false});
    }
    return keys;
  }
  for (const QString& f : indexFieldNames_.split(u';', Qt::SkipEmptyParts)) {
    const int col = FieldIndex(f.trimmed());
    if (col >= 0) keys.push_back(TSortKey{col, fields_[col].Type, false, false});
  }
  return keys;
}

// Rebuilds only what is marked dirty: the order first, then the filter. The current row stays
// current if it is still visible; otherwise the position hint is clamped. For example, if a filter
// leaves 10 rows and the hint was 40, position 9 becomes current.
void TCatalogueTable::EnsureView() const {
  if (!viewDirty_) return;
  if (orderDirty_) {
    ComputeOrder();
    orderDirty_ = false;
  }
  view_.clear();
  if (filter_) {
    // Select in storage order (or from column indexes), then list in the current order.
    filter_->Select(*this, marks_);
    // Branch-free: about half the rows pass a quality filter, which a branch mispredicts.
    view_.resize(order_.size());
    // Each row is written at slot kept, and kept only advances by its mark, so a rejected row is
    // overwritten by the next one. With order [4, 1, 7] and marks 1, 0, 1, the view is [4, 7];
    // each mark must be 0 or 1.
    size_t kept = 0;
    for (int r : order_) {
      view_[kept] = r;
      kept += marks_[size_t(r)];
    }
    view_.resize(kept);
  } else {
    view_ = order_;
  }
  viewDirty_ = false;
  curPos_ = -1;
  if (curRow_ >= 0) {
    const auto it = std::find(view_.begin(), view_.end(), curRow_);
    if (it != view_.end()) curPos_ = int(it - view_.begin());
  }
  if (curPos_ < 0) {
    curPos_ = view_.empty() ? -1 : std::clamp(posHint_, 0, int(view_.size()) - 1);
    curRow_ = curPos_ >= 0 ? view_[size_t(curPos_)] : -1;
  }
}

// Positions out of range are clamped. Only a Scroll that leaves the row unchanged is not notified,
// and Found tells whether a row is current.
TTableResult TCatalogueTable::MoveTo(int pos, TChange change) {
  EnsureView();
  const int old = curRow_;
  if (view_.empty()) {
    curPos_ = curRow_ = -1;
  } else {
    curPos_ = std::clamp(pos, 0, int(view_.size()) - 1);
    curRow_ = view_[size_t(curPos_)];
  }
  if (old != curRow_ || change != TChange::Scroll) Notify(change);
  return TTableResult::Success(curRow_ >= 0);
}

// First always sets bof; eof is set only when the view is empty.
TTableResult TCatalogueTable::First() {
  if (TTableResult r = CheckBrowse(); !r) return r;
  TTableResult r = MoveTo(0);
  bof_ = true;
  eof_ = view_.empty();
  return r;
}

TTableResult TCatalogueTable::Last() {
  if (TTableResult r = CheckBrowse(); !r) return r;
  EnsureView();
  TTableResult r = MoveTo(int(view_.size()) - 1);
  eof_ = true;
  bof_ = view_.empty();
  return r;
}

// At the last row, Next sets eof and reports Found false without moving. The loader's row loops
// stop on this.
TTableResult TCatalogueTable::Next() {
  if (TTableResult r = CheckBrowse(); !r) return r;
  EnsureView();
  bof_ = false;
  if (curPos_ + 1 >= int(view_.size())) {
    eof_ = true;
    return TTableResult::Success(false);
  }
  eof_ = false;
  return MoveTo(curPos_ + 1);
}

// Mirrors Next: at the first row it sets bof and reports Found false.
TTableResult TCatalogueTable::Prior() {
  if (TTableResult r = CheckBrowse(); !r) return r;
  EnsureView();
  eof_ = false;
  if (curPos_ <= 0) {
    bof_ = true;
    return TTableResult::Success(false);
  }
  bof_ = false;
  return MoveTo(curPos_ - 1);
}

// The flags may be left over from an earlier view, so an empty view always counts as both ends.
bool TCatalogueTable::Eof() const {
  EnsureView();
  return eof_ || view_.empty();
}

bool TCatalogueTable::Bof() const {
  EnsureView();
  return bof_ || view_.empty();
}

// Found tells whether the view has any row.
TTableResult TCatalogueTable::FindFirst() {
  TTableResult r = First();
  if (r) r.Found = RecordCount() > 0;
  return r;
}

TTableResult TCatalogueTable::FindLast() {
  TTableResult r = Last();
  if (r) r.Found = RecordCount() > 0;
  return r;
}

// Unlike Next, FindNext leaves the eof and bof flags alone at the end and fails when there is no
// current position.
TTableResult TCatalogueTable::FindNext() {
  if (TTableResult r = CheckBrowse(); !r) return r;
  EnsureView();
  if (curPos_ < 0 || curPos_ + 1 >= int(view_.size())) return TTableResult::Success(false);
  eof_ = bof_ = false;
  return MoveTo(curPos_ + 1);
}

TTableResult TCatalogueTable::FindPrior() {
  if (TTableResult r = CheckBrowse(); !r) return r;
  EnsureView();
  if (curPos_ <= 0) return TTableResult::Success(false);
  eof_ = bof_ = false;
  return MoveTo(curPos_ - 1);
}

int TCatalogueTable::RecordCount() const {
  if (!Active()) return 0;
  EnsureView();
  return int(view_.size());
}

// A 1-based position in the view: 0 when the table is closed or has no current row, and the count
// plus one during an insert.
int TCatalogueTable::RecNo() const {
  if (!Active()) return 0;
  if (state_ == TState::Insert) return RecordCount() + 1;
  EnsureView();
  return curPos_ + 1;
}

// A 1-based record number, clamped: on 10 rows, 0 goes to the first row and 1000 to the tenth.
TTableResult TCatalogueTable::SetRecNo(int recNo) {
  if (TTableResult r = CheckBrowse(); !r) return r;
  eof_ = bof_ = false;
  return MoveTo(recNo - 1);
}

// ---- Filter -------------------------------------------------------------------------------

TTableResult TCatalogueTable::ReparseFilter() {
  TFilterParser parser(fields_, ignoreCase_);
  auto parsed = parser.Parse(filterText_);
  if (!parsed.Ok()) {
    // A filter kept across a re-creation with other fields no longer applies.
    filterText_.clear();
    filter_.reset();
    return TTableResult{parsed.Error, false};
  }
  filter_ = parsed.Value;
  return TTableResult::Success();
}

// The new text is parsed before anything changes, so a bad filter leaves the old one in force. On
// an open table a pending edit is posted, and the cursor goes to the first row of the filtered
// view.
TTableResult TCatalogueTable::SetFilter(const QString& text) {
  if (fields_.isEmpty() && !Active()) {
    // Never created yet (no catalogue could be loaded): keep the text for the creation.
    filterText_ = text;
    filter_.reset();
    return TTableResult::Success();
  }
  TFilterParser parser(fields_, ignoreCase_);
  auto parsed = parser.Parse(text);
  if (!parsed.Ok()) return TTableResult{parsed.Error, false};
  if (Active()) {
    if (TTableResult r = CheckBrowse(); !r) return r;
  }
  filterText_ = text;
  filter_ = parsed.Value;
  InvalidateView();
  if (!Active()) return TTableResult::Success();
  eof_ = false;
  bof_ = true;
  curRow_ = -1;
  posHint_ = 0;
  return MoveTo(0, TChange::Filter);
}

// ---- Order --------------------------------------------------------------------------------

TTableResult TCatalogueTable::SortByFields(const QString& fieldList) {
  // Every name is checked before anything changes, so one unknown field leaves the order as it
  // was.
  for (const QString& f : fieldList.split(u';', Qt::SkipEmptyParts)) {
    if (FieldIndex(f.trimmed()) < 0) {
      const TTableValue<int> col = Column(f.trimmed());
      return TTableResult{col.Error, false};
    }
  }
  if (Active()) {
    if (TTableResult r = CheckBrowse(); !r) return r;
  }
  // A field list replaces any selected named index.
  indexFieldNames_ = fieldList;
  indexName_.clear();
  InvalidateOrder();
  if (Active()) Notify(TChange::Refresh);
  return TTableResult::Success();
}

// Only defines the index; SetIndexName selects it. Index names are compared with case, unlike
// field names.
TTableResult TCatalogueTable::AddIndex(const QString& name, const QString& field, bool descending, bool ignoreCase,
                                      const QString& thenBy) {
  if (FieldIndex(field) < 0) {
    const TTableValue<int> col = Column(field);
    return TTableResult{col.Error, false};
  }
  if (!thenBy.isEmpty() && FieldIndex(thenBy) < 0) {
    const TTableValue<int> col = Column(thenBy);
    return TTableResult{col.Error, false};
  }
  if (name.isEmpty() || std::any_of(indexes_.begin(), indexes_.end(), [&](const TIndexDef& d) { return d.Name == name; }))
    return TTableResult::Fail(TTableErrorKind::Definition, QStringLiteral("Nom d'index vide ou en double : « %1 ».").arg(name));
  indexes_.push_back(TIndexDef{name, field, descending, ignoreCase, thenBy});
  return TTableResult::Success();
}

QStringList TCatalogueTable::IndexNames() const {
  QStringList names;
  for (const TIndexDef& d : indexes_) names << d.Name;
  return names;
}

TTableResult TCatalogueTable::SetIndexName(const QString& name) {
  if (!name.isEmpty() &&
      std::none_of(indexes_.begin(), indexes_.end(), [&](const TIndexDef& d) { return d.Name == name; }))
    return TTableResult::Fail(TTableErrorKind::UnknownIndex, QStringLiteral("Index « %1 » introuvable.").arg(name));
  if (Active()) {
    if (TTableResult r = CheckBrowse(); !r) return r;
  }
  // This does nothing only when the same named index is already selected, or when neither a name
  // nor a field list is set. SetIndexName("") with a field list active clears the list, which
  // gives insertion order.
  if (name == indexName_ && (name.isEmpty() ? indexFieldNames_.isEmpty() : true)) return TTableResult::Success();
  indexName_ = name;
  indexFieldNames_.clear();
  InvalidateOrder();
  if (Active()) Notify(TChange::Refresh);
  return TTableResult::Success();
}

// ---- Display ------------------------------------------------------------------------------

void TCatalogueTable::SuspendDisplay() { ++suspend_; }

// The suspensions nest. Only the outermost resume emits, as a single Refresh, and only if a change
// was held back; a resume with no suspension is ignored.
void TCatalogueTable::ResumeDisplay() {
  if (suspend_ == 0) return;
  if (--suspend_ == 0 && heldBack_) {
    heldBack_ = false;
    Q_EMIT DataChange(TChange::Refresh);
  }
}

// While display is suspended, changes of every kind are gathered into one pending Refresh.
void TCatalogueTable::Notify(TChange change) {
  if (suspend_ > 0) {
    heldBack_ = true;
    return;
  }
  Q_EMIT DataChange(change);
}

// ---- Files --------------------------------------------------------------------------------

TTableResult TCatalogueTable::SaveToFile(const QString& path) const {
  // Writes every stored row in storage order, whatever the filter or sort; a row not yet posted is
  // not written.
  if (TTableResult r = CheckOpen(); !r) return r;
  return WriteDataPacketFile(path, fields_, rows_);
}

// A read that fails leaves the table's contents as they were.
TTableResult TCatalogueTable::LoadFromFile(const QString& path) {
  TTableValue<TDataPacket> packet = ReadDataPacketFile(path);
  if (!packet.Ok()) return TTableResult{packet.Error, false};
  return Load(packet.Value.Fields, std::move(packet.Value.Rows));
}

// Copies the source table's current row into the buffer, field by field, matching names. The map
// from this table's fields to source columns is built once per source load: -1 leaves a field
// empty, -2 fills a placeholder, and any other value is a source column.
TTableResult TCatalogueTable::CopyCatalogueRow(const TCatalogueTable& scratch) {
  if (TTableResult r = CheckOpen(); !r) return r;
  if (state_ != TState::Insert && state_ != TState::Edit)
    return TTableResult::Fail(TTableErrorKind::NotEditing,
                              QStringLiteral("La table « %1 » n'est pas en mode édition ou insertion.").arg(name_));
  if (copyFrom_ != scratch.generation_ || copyMap_.size() != size_t(fields_.size())) {
    // Resolve the names once per scratch table, not once per row.
    static const QStringList streamFields = {QStringLiteral("StreamType"), QStringLiteral("BitRate"),
                                             QStringLiteral("SampleRate"), QStringLiteral("Channels")};
    // The stream fields are handled specially only in a table that has both Radio and StreamType.
    const bool station = FieldIndex(QStringLiteral("Radio")) >= 0 && FieldIndex(QStringLiteral("StreamType")) >= 0;
    copyMap_.assign(size_t(fields_.size()), -1);
    for (int i = 0; i < fields_.size(); ++i) {
      const bool stream = station && streamFields.contains(fields_[i].Name, Qt::CaseInsensitive);
      // A 7-field source gets "0" in integer stream fields and "N/A" in text ones. A source with a
      // count other than 7 or 11 leaves them empty. Every other field must exist in the source.
      if (stream && scratch.FieldCount() == 7) {
        copyMap_[size_t(i)] = -2;  // the older catalogue form, without stream information
        continue;
      }
      if (stream && scratch.FieldCount() != 11) continue;  // any other form: no value
      copyMap_[size_t(i)] = scratch.FieldIndex(fields_[i].Name);
      if (copyMap_[size_t(i)] < 0) {
        // Clearing the generation makes the next call resolve the map again.
        copyFrom_ = 0;
        return TTableResult::Fail(TTableErrorKind::UnknownField,
                                  QStringLiteral("Champ « %1 » introuvable dans le fichier.").arg(fields_[i].Name));
      }
    }
    copyFrom_ = scratch.generation_;
  }
  // A source without a current row gives empty values, apart from the placeholders.
  const std::optional<TRow> source = scratch.CurrentRow();
  for (int i = 0; i < fields_.size(); ++i) {
    const int from = copyMap_[size_t(i)];
    if (from == -1) continue;
    QString text;
    if (from == -2) {
      text = fields_[i].Type == TFieldType::Integer ? QStringLiteral("0") : QStringLiteral("N/A");
    } else if (source) {
      const TCell& cell = (*source)[size_t(from)];
      // A value of the same type is copied as a cell and is cleaned again only when the width cut
      // shortened it. A value of another type goes through SetFieldText to be converted; for
      // example, a text "128" becomes the integer 128, and a non-numeric text stops the copy with
      // an error.
      if (cell.HasValue && scratch.fields_[from].Type == fields_[i].Type) {
        // Same type: share the text, cut to this table's width.
        TCell copy = cell;
        const QStringView cut = CutToWidth(copy.Text, fields_[i].Width);
        if (cut.size() < copy.Text.size()) {
          copy.Text = XmlSafeText(cut.toString());
          copy.HasValue = !copy.Text.isEmpty();
        }
        pending_[size_t(i)] = std::move(copy);
        continue;
      }
      if (cell.HasValue)
        text = scratch.fields_[from].Type == TFieldType::Integer ? QString::number(cell.Int) : cell.Text;
    }
    if (TTableResult r = SetFieldText(fields_[i].Name, text); !r) return r;
  }
  Notify(TChange::Record);
  return TTableResult::Success();
}
