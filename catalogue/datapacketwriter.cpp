#include "catalogue/datapacketwriter.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

QString XmlSafeText(const QString& text) {
  auto allowed = [&](qsizetype i) {
    const char16_t c = text[i].unicode();
    if (c < 0x20) return c == u'\t' || c == u'\n' || c == u'\r';
    if (c == 0xFFFE || c == 0xFFFF) return false;
    if (QChar::isHighSurrogate(c)) return i + 1 < text.size() && text[i + 1].isLowSurrogate();
    if (QChar::isLowSurrogate(c)) return i > 0 && text[i - 1].isHighSurrogate();
    return true;
  };
  qsizetype i = 0;
  while (i < text.size() && allowed(i)) ++i;
  if (i == text.size()) return text;  // the usual case: shared, not copied
  QString safe = text.left(i);
  for (; i < text.size(); ++i)
    if (allowed(i)) safe += text[i];
  return safe;
}

namespace {

// Gathers the writer's many small writes (a name, a quote, a value...) into blocks for the
// device: each goes through the device's own buffering otherwise, which costs more than
// the text itself in a large catalogue.
class TBlockDevice : public QIODevice {
 public:
  explicit TBlockDevice(QIODevice& target) : target_(target) {
    block_.reserve(kBlock);
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }
  // Hands the rest to the device; false when a block could not be written.
  bool Finish() { return Flush() && ok_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    block_.append(data, qsizetype(size));
    if (block_.size() >= kBlock) Flush();
    return ok_ ? size : -1;
  }

 private:
  static constexpr qsizetype kBlock = 256 * 1024;
  bool Flush() {
    if (!block_.isEmpty() && ok_) ok_ = target_.write(block_) == block_.size();
    block_.resize(0);
    return ok_;
  }
  QIODevice& target_;
  QByteArray block_;
  bool ok_ = true;
};

}  // namespace

bool WriteDataPacket(QIODevice& device, const TFieldList& fields, const TRowStore& rows) {
  TBlockDevice blocks(device);
  QXmlStreamWriter xml(&blocks);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(1);
  xml.writeStartDocument(QStringLiteral("1.0"), true);
  xml.writeStartElement(QStringLiteral("DATAPACKET"));
  xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
  xml.writeStartElement(QStringLiteral("METADATA"));
  xml.writeStartElement(QStringLiteral("FIELDS"));
  for (const TFieldDef& f : fields) {
    xml.writeEmptyElement(QStringLiteral("FIELD"));
    xml.writeAttribute(QStringLiteral("attrname"), f.Name);
    if (f.Type == TFieldType::Integer) {
      xml.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("i4"));
    } else {
      xml.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("string"));
      xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.Width));
    }
    if (f.Required) xml.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
  }
  xml.writeEndElement();  // FIELDS
  xml.writeEmptyElement(QStringLiteral("PARAMS"));
  xml.writeEndElement();  // METADATA
  xml.writeStartElement(QStringLiteral("ROWDATA"));
  QString text;
  for (size_t r = 0; r < rows.size(); ++r) {
    xml.writeEmptyElement(QStringLiteral("ROW"));
    for (int i = 0; i < fields.size() && size_t(i) < rows.ColumnCount(); ++i) {
      if (!rows.HasValue(r, size_t(i))) continue;
      text.resize(0);  // keeps its block for the next value
      if (fields[i].Type == TFieldType::Integer) {
        text.setNum(rows.Int(r, size_t(i)));
      } else {
        rows.AppendText(r, size_t(i), text);
      }
      xml.writeAttribute(fields[i].Name, text);
    }
  }
  xml.writeEndElement();  // ROWDATA
  xml.writeEndElement();  // DATAPACKET
  xml.writeEndDocument();
  return blocks.Finish() && !xml.hasError();
}

TTableResult WriteDataPacketFile(const QString& path, const TFieldList& fields, const TRowStore& rows) {
  // QSaveFile writes "<path>.XXXXXX" beside the target, syncs it and renames it over the
  // target on commit; until then the old file stays whole, even if the process dies.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return TTableResult::Fail(TTableErrorKind::FileError,
                              QStringLiteral("Impossible de créer le fichier « %1 » : %2").arg(path, file.errorString()));
  if (!WriteDataPacket(file, fields, rows)) {
    // A disk that refuses the bytes, or a text Qt leaves out because it cannot be written:
    // never replace the file with such a copy.
    const bool diskError = file.error() != QFileDevice::NoError;
    const QString reason = file.errorString();
    file.cancelWriting();
    return TTableResult::Fail(TTableErrorKind::FileError,
                              diskError ? QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(path, reason)
                                        : QStringLiteral("Impossible d'écrire le fichier « %1 » : caractère interdit.").arg(path));
  }
  if (file.error() != QFileDevice::NoError || !file.commit())
    return TTableResult::Fail(TTableErrorKind::FileError,
                              QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(path, file.errorString()));
  return TTableResult::Success();
}
