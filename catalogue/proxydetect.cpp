#include "catalogue/proxydetect.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cstdlib>
#include <utility>

QString ProxyTextFromUrl(const QString& url) {
  QString text = url.trimmed();
  const int scheme = text.indexOf(QStringLiteral("://"));
  if (scheme >= 0) text = text.mid(scheme + 3);
  // Credentials in the URL belong to the proxy's login, not to its address.
  const int at = text.lastIndexOf(QLatin1Char('@'));
  if (at >= 0) text = text.mid(at + 1);
  while (text.endsWith(QLatin1Char('/'))) text.chop(1);
  return text;
}

QString ReadSystemProxy(const std::function<QString(const char*)>& env,
                        const std::function<QString(const QStringList&)>& gsettings) {
  for (const char* name : {"http_proxy", "HTTP_PROXY"}) {
    const QString value = env(name).trimmed();
    if (!value.isEmpty()) return ProxyTextFromUrl(value);
  }
  if (!gsettings) return QString();
  const QString mode = gsettings({QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy"),
                                  QStringLiteral("mode")})
                           .trimmed();
  if (mode != QLatin1String("'manual'")) return QString();
  QString host = gsettings({QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy.http"),
                            QStringLiteral("host")})
                     .trimmed();
  const QString port = gsettings({QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy.http"),
                                  QStringLiteral("port")})
                           .trimmed();
  if (host.size() >= 2 && host.startsWith(QLatin1Char('\'')) && host.endsWith(QLatin1Char('\'')))
    host = host.mid(1, host.size() - 2);
  if (host.isEmpty()) return QString();
  return host + QLatin1Char(':') + port;
}

namespace {

QString Environment(const char* name) { return QString::fromLocal8Bit(std::getenv(name)); }

const QStringList& ModeQuery() {
  static const QStringList args = {QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy"),
                                   QStringLiteral("mode")};
  return args;
}

}  // namespace

// One gsettings run: started, then its output read once it ends (two seconds at most).
class TSystemProxyReader::TQuery {
 public:
  explicit TQuery(const QStringList& args) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty()) return;
    process_.start(program, args);
    started_ = true;
  }
  ~TQuery() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(500);
    }
  }
  QString Output() {
    if (!started_) return QString();
    if (!process_.waitForFinished(2000)) {
      process_.kill();
      process_.waitForFinished(500);
      return QString();
    }
    if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0) return QString();
    return QString::fromUtf8(process_.readAllStandardOutput());
  }

 private:
  QProcess process_;
  bool started_ = false;
};

TSystemProxyReader::TSystemProxyReader() = default;
TSystemProxyReader::~TSystemProxyReader() = default;

void TSystemProxyReader::Start() {
  // The environment's proxy wins: the desktop's settings are then not asked.
  if (mode_ || !Environment("http_proxy").trimmed().isEmpty() || !Environment("HTTP_PROXY").trimmed().isEmpty())
    return;
  mode_ = std::make_unique<TQuery>(ModeQuery());
}

QString TSystemProxyReader::Result() {
  std::unique_ptr<TQuery> mode = std::move(mode_);
  const auto gsettings = [&mode](const QStringList& args) -> QString {
    if (mode && args == ModeQuery()) return std::exchange(mode, nullptr)->Output();
    return TQuery(args).Output();
  };
  return ReadSystemProxy(Environment, gsettings);
}

QString ReadSystemProxy() {
  TSystemProxyReader reader;
  return reader.Result();
}

TDetectedProxy DetectProxy(const QString& scheme, const QString& list) {
  TDetectedProxy result;
  QString l = list;
  if (l.isEmpty()) return result;
  // The label must start an entry, so "https=" does not match a search for "http=".
  const QString label = scheme + QLatin1Char('=');
  int at = -1;
  for (int from = 0; (from = l.indexOf(label, from)) >= 0; ++from) {
    if (from == 0 || l.at(from - 1) == QLatin1Char(';') || l.at(from - 1) == QLatin1Char(' ')) {
      at = from;
      break;
    }
  }
  if (at >= 0) {
    l = l.mid(at + label.size());
    const int semi = l.indexOf(QLatin1Char(';'));
    if (semi >= 0) l = l.left(semi);
  }
  const int colon = l.indexOf(QLatin1Char(':'));
  if (colon < 0) return result;
  result.Host = l.left(colon);
  bool ok = false;
  const int port = l.mid(colon + 1).toInt(&ok);
  result.Port = ok && port >= 1 && port <= 65535 ? port : 0;
  return result;
}
