/*
 * Shows a catalogue table as an editable Qt table: one row per record, plus one more row after the
 * last while the table is in Insert state. Each view row r is table record r + 1. Every change
 * goes through the table's Edit/SetFieldText/Post/Cancel calls, then resets the whole model.
 * Failures go to the ShowError hook when set.
 */
#include "catalogue/listtablemodel.h"

#include "catalogue/cataloguetable.h"

TListTableModel::TListTableModel(TCatalogueTable& table, QList<TColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns)) {}

bool TListTableModel::HasPending() const {
  return table_.State() == TCatalogueTable::TState::Insert;
}

int TListTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !table_.Active()) return 0;
  // For example, 3 records with an insert under way give 4 rows, and the new record is row 3.
  return table_.RecordCount() + (HasPending() ? 1 : 0);
}

int TListTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TListTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const QString& field = columns_[index.column()].Field;
  // The pending row is not yet a record, so its value comes from the table's current field text
  // rather than from ViewCell.
  if (HasPending() && index.row() == table_.RecordCount()) return table_.FieldText(field).Value;
  const int f = table_.FieldIndex(field);
  if (f < 0) return {};
  return table_.ViewCell(index.row(), f).Text;
}

Qt::ItemFlags TListTableModel::flags(const QModelIndex& index) const {
  return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant TListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.size()) return {};
  return columns_[section].Title;
}

bool TListTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  return SetText(index.row(), columns_[index.column()].Field, value.toString());
}

bool TListTableModel::PendingComplete() const {
  for (const TFieldDef& f : table_.Fields()) {
    // An empty required field keeps the new row pending instead of posting it.
    if (f.Required && table_.FieldText(f.Name).Value.isEmpty()) return false;
  }
  return true;
}

void TListTableModel::Reset() {
  beginResetModel();
  endResetModel();
}

bool TListTableModel::SetText(int row, const QString& field, const QString& text) {
  const auto fail = [this](const TTableResult& r) {
    if (ShowError) ShowError(r.Error->Text());
    return false;
  };
  if (HasPending() && row == table_.RecordCount()) {
    if (TTableResult r = table_.SetFieldText(field, text); !r) return fail(r);
    // The new row joins the table once it can: the user fills its fields one by one.
    if (PendingComplete()) {
      if (TTableResult r = table_.Post(); !r) return fail(r);
    }
    Reset();
    return true;
  }
  // Editing another row first posts the pending row. If that post fails, for example because a
  // required field is still empty, the edit is refused.
  if (HasPending() && !PostPending()) return false;
  if (row < 0 || row >= table_.RecordCount()) return false;
  // Records are numbered from 1, so row 0 is record 1.
  table_.SetRecNo(row + 1);
  TTableResult r = table_.Edit();
  if (r) r = table_.SetFieldText(field, text);
  if (r) r = table_.Post();
  if (!r) {
    // Cancel ends the failed edit so that the table is no longer in Edit state before the model
    // resets.
    table_.Cancel();
    Reset();
    return fail(r);
  }
  Reset();
  return true;
}

bool TListTableModel::AddRow() {
  if (HasPending() && !PostPending()) return false;
  if (TTableResult r = table_.Append(); !r) {
    if (ShowError) ShowError(r.Error->Text());
    return false;
  }
  Reset();
  return true;
}

bool TListTableModel::DeleteRow(int row) {
  if (HasPending() && row == table_.RecordCount()) {
    table_.Cancel();
    Reset();
    return true;
  }
  // A pending new row is dropped, not posted, before another row is deleted.
  if (HasPending()) table_.Cancel();
  if (row < 0 || row >= table_.RecordCount()) return false;
  table_.SetRecNo(row + 1);
  TTableResult r = table_.Delete();
  Reset();
  if (!r && ShowError) ShowError(r.Error->Text());
  return bool(r);
}

bool TListTableModel::PostPending() {
  if (!HasPending()) return true;
  if (TTableResult r = table_.Post(); !r) {
    if (ShowError) ShowError(r.Error->Text());
    return false;
  }
  Reset();
  return true;
}
