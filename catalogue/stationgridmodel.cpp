/*
 * Shows the catalogue table as a read-only seven-column grid, in the order of kColumns. Each reset
 * maps every column to the table's field index, and data() reads cells through that map with
 * ViewCell. Any table change other than a scroll resets the whole model, and the name of the
 * playing station gets a mark in the first column.
 */
#include "catalogue/stationgridmodel.h"

#include "catalogue/cataloguetable.h"

// Each entry is a table field name, the French header title and a width; the grid's column order
// is this array's order.
const TStationGridModel::TColumn TStationGridModel::kColumns[7] = {
    {"Radio", "Radios", 192},  {"Country", "Pays", 106},     {"Genre", "Genre", 146}, {"StreamType", "Flux", 38},
    {"BitRate", "Débit", 41}, {"SampleRate", "Fréquence", 0}, {"Channels", "Canaux", 47},
};

TStationGridModel::TStationGridModel(TCatalogueTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
  connect(&table_, &TCatalogueTable::DataChange, this, [this](TCatalogueTable::TChange change) {
    // Moving the current row changes nothing the grid shows.
    if (change != TCatalogueTable::TChange::Scroll) TableChanged();
  });
  TableChanged();
}

void TStationGridModel::TableChanged() {
  beginResetModel();
  fieldOfColumn_.clear();
  // Indexes are looked up again at each reset, so a reloaded table with other fields still maps; a
  // field the table lacks gives a negative index, which data() answers with no value.
  for (const TColumn& c : kColumns) fieldOfColumn_.push_back(table_.FieldIndex(QString::fromUtf8(c.Field)));
  // An inactive table shows no rows.
  rows_ = table_.Active() ? table_.RecordCount() : 0;
  endResetModel();
}

int TStationGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TStationGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(std::size(kColumns));
}

QVariant TStationGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int field = index.column() < int(fieldOfColumn_.size()) ? fieldOfColumn_[size_t(index.column())] : -1;
  if (role == Qt::TextAlignmentRole) {
    // Numbers line up on the right, as in any grid.
    const bool number = field >= 0 && field < table_.FieldCount() && table_.Fields()[field].Type == TFieldType::Integer;
    return QVariant::fromValue(Qt::Alignment(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter));
  }
  if (role != Qt::DisplayRole) return {};
  if (field < 0 || field >= table_.FieldCount()) return {};
  const TCell cell = table_.ViewCell(index.row(), field);
  if (!cell.HasValue) return {};
  // Integer fields are shown as decimal text: a BitRate of 128 gives "128".
  if (table_.Fields()[field].Type == TFieldType::Integer) return QString::number(cell.Int);
  // Only the name column is matched, ignoring case: playing "fip" marks a row "FIP" as
  // kPlayingMark + "FIP".
  if (index.column() == 0 && !playing_.isEmpty() && cell.Text.compare(playing_, Qt::CaseInsensitive) == 0)
    return QString::fromUtf16(kPlayingMark) + cell.Text;
  return cell.Text;
}

void TStationGridModel::SetPlaying(const QString& name) {
  if (name == playing_) return;
  playing_ = name;
  // Only column 0 is refreshed, since the mark appears nowhere else.
  if (rows_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, 0), {Qt::DisplayRole});
}

QVariant TStationGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(std::size(kColumns)))
    return {};
  return QString::fromUtf8(kColumns[section].Title);
}
