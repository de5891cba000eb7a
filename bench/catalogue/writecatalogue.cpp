// Writes a local tuner of synthetic stations for the start benchmarks: radios.xml with
// COUNT stations and country.xml, genre.xml and network.xml listing the names they use,
// in FOLDER (created when missing).
//
// Usage: writecatalogue FOLDER [COUNT]      (COUNT defaults to 50000)
#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdio>

#include "catalogue/catalogueschema.h"
#include "catalogue/cataloguetable.h"
#include "syntheticcatalogue.h"

namespace {

// Sorts the names and writes one row per name; for countries the Flag field is the name's first
// two letters lowercased plus ".png", so "France" gives "fr.png". The first failing append, set or
// post returns false and the table is dropped unsaved.
bool WriteNames(TCatalogueKind kind, QStringList names, const QString& path) {
  TCatalogueTable table(QStringLiteral("names"));
  if (!CreateCatalogueTable(table, kind)) return false;
  names.sort();
  for (const QString& name : names) {
    if (!table.Append() || !table.SetFieldText(QStringLiteral("Name"), name)) return false;
    if (kind == TCatalogueKind::Countries &&
        !table.SetFieldText(QStringLiteral("Flag"), name.left(2).toLower() + QStringLiteral(".png")))
      return false;
    if (!table.Post()) return false;
  }
  return bool(table.SaveToFile(path));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  bool countOk = true;
  // COUNT is optional; a non-numeric COUNT clears countOk and a negative one is refused, both
  // ending with the usage message and exit code 2.
  const int count = args.size() > 2 ? args[2].toInt(&countOk) : 50000;
  if (args.size() < 2 || !countOk || count < 0) {
    std::fprintf(stderr, "usage: writecatalogue FOLDER [COUNT]\n");
    return 2;
  }
  // The trailing slash lets the file names be appended directly.
  const QString folder = QDir(args[1]).absolutePath() + QLatin1Char('/');
  QDir().mkpath(folder);

  TCatalogueTable radios(QStringLiteral("radiosDataset"));
  TSyntheticCatalogue synthetic;
  if (!synthetic.Fill(radios, count)) {
    std::fprintf(stderr, "writecatalogue: the station table could not be filled\n");
    return 1;
  }
  // Each set gathers distinct values: the genre text is split on commas with empty parts skipped,
  // so "Rock,,Pop" adds "Rock" and "Pop", and a network is kept only when its cell has a value.
  QSet<QString> countries, genres, networks;
  for (const TRow& row : radios.Rows()) {
    countries.insert(row[3].Text);
    for (const QString& g : row[2].Text.split(u',', Qt::SkipEmptyParts)) genres.insert(g);
    if (row[4].HasValue) networks.insert(row[4].Text);
  }
  // The && chain stops at the first failed write, so the later files are not written.
  const bool ok = radios.SaveToFile(folder + QStringLiteral("radios.xml")) &&
                  WriteNames(TCatalogueKind::Countries, countries.values(), folder + QStringLiteral("country.xml")) &&
                  WriteNames(TCatalogueKind::Genres, genres.values(), folder + QStringLiteral("genre.xml")) &&
                  WriteNames(TCatalogueKind::Networks, networks.values(), folder + QStringLiteral("network.xml"));
  if (!ok) {
    std::fprintf(stderr, "writecatalogue: the files could not be written in %s\n", qPrintable(folder));
    return 1;
  }
  std::printf("%d stations written to %s\n", count, qPrintable(folder));
  return 0;
}
