/*
 * Turns a version.xml file into a TUpdateDescriptor. ReadUpdateDescriptor checks the file's size
 * and passes its bytes to ParseUpdateDescriptor, which fills in the download address, the tuners
 * and the packed server version. On any failure it sets Error instead and leaves Ok false.
 */
#include "catalogue/updatedescriptor.h"

#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>

#include "common/boundedread.h"

namespace {

// 1 MiB: a larger file is refused before reading, and the read itself stops there.
constexpr qint64 kMaxDescriptorBytes = 1 << 20;

// The text of the current element, children's text included; the reader ends on its end.
QString ElementText(QXmlStreamReader& xml) {
  return xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
}

}  // namespace

TUpdateDescriptor ParseUpdateDescriptor(const QByteArray& bytes) {
  TUpdateDescriptor d;
  QXmlStreamReader xml(bytes);
  QString major, minor, release;
  // The first element must be CurrentVersion. An empty or malformed document reports the reader's
  // error; any other root reports that no version is described.
  if (!xml.readNextStartElement() || xml.name() != QLatin1String("CurrentVersion")) {
    d.Error = xml.hasError() ? QStringLiteral("version.xml illisible : %1").arg(xml.errorString())
                             : QStringLiteral("version.xml ne décrit aucune version");
    return d;
  }
  while (xml.readNextStartElement()) {
    const auto name = xml.name();
    if (name == QLatin1String("Major")) {
      major = ElementText(xml);
    } else if (name == QLatin1String("Minor")) {
      minor = ElementText(xml);
    } else if (name == QLatin1String("Release")) {
      release = ElementText(xml);
    } else if (name == QLatin1String("DownloadUrl")) {
      d.DownloadUrl = ElementText(xml);
    } else if (name == QLatin1String("Tuner")) {
      // Each child of Tuner gives one address, whatever the child is named; blank ones are
      // dropped.
      while (xml.readNextStartElement()) {
        const QString address = ElementText(xml);
        if (!address.isEmpty()) d.Tuners.append(address);
      }
    } else {
      // Skipping the whole element, children included, keeps the loop on the children of
      // CurrentVersion.
      xml.skipCurrentElement();
    }
  }
  if (xml.hasError()) {
    d.Error = QStringLiteral("version.xml illisible : %1").arg(xml.errorString());
    // A failed descriptor carries no tuners, not even those read before the error.
    d.Tuners.clear();
    return d;
  }
  bool okMajor = false, okMinor = false, okRelease = false;
  const int ma = major.toInt(&okMajor), mi = minor.toInt(&okMinor), re = release.toInt(&okRelease);
  // A missing or non-numeric part fails toInt, so a document with no Release element also lands
  // here.
  if (!okMajor || !okMinor || !okRelease || ma < 0 || mi < 0 || re < 0 || ma > 99999 || mi > 9999 || re > 9999) {
    d.Error = QStringLiteral("version.xml : numéro de version invalide (%1.%2.%3)").arg(major, minor, release);
    d.Tuners.clear();
    return d;
  }
  d.ServerVersion = ProgramVersionNumber(ma, mi, re);
  d.Ok = true;
  return d;
}

TUpdateDescriptor ReadUpdateDescriptor(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    TUpdateDescriptor d;
    d.Error = QStringLiteral("version.xml introuvable (%1)").arg(path);
    return d;
  }
  if (f.size() > kMaxDescriptorBytes) {
    TUpdateDescriptor d;
    d.Error = QStringLiteral("version.xml trop volumineux (%1 octets)").arg(f.size());
    return d;
  }
  return ParseUpdateDescriptor(ReadAtMost(f, kMaxDescriptorBytes));
}

int ProgramVersionNumber(int major, int minor, int release) {
  // For example, 2.5.3 gives 20000 + 500 + 3 = 20503.
  return major * 10000 + minor * 100 + release;
}

QString ResolveTunerAddress(const QString& serverBase, const QString& tuner) {
  const QUrl given(tuner);
  // A tuner with no scheme is relative and resolves against serverBase; one with a scheme is kept
  // as written. The slash is added only when it is missing.
  QString address = given.scheme().isEmpty() ? QUrl(serverBase).resolved(given).toString() : tuner;
  if (!address.endsWith(QLatin1Char('/'))) address += QLatin1Char('/');
  return address;
}
