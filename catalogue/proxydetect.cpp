#include "catalogue/proxydetect.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "playback/engine/spawn.h"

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
// Started without QProcess, whose fork held the start's interface thread for several
// milliseconds (see SpawnHelper).
class TSystemProxyReader::TQuery {
 public:
  explicit TQuery(const QStringList& args) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty()) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::vector<std::string> argv{QFile::encodeName(program).toStdString()};
    for (const QString& a : args) argv.push_back(a.toStdString());
    pid_ = zengine::SpawnHelper(argv, -1, fds[1]);
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      return;
    }
    output_ = fds[0];
  }

  ~TQuery() {
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Reap(true);
    }
  }

  QString Output() {
    if (pid_ <= 0) return QString();
    // The settings' answers are a line each; more than this is no answer of theirs.
    constexpr qsizetype kMaxOutput = 64 * 1024;
    QByteArray text;
    QDeadlineTimer deadline(2000);
    bool ended = false;
    while (!deadline.hasExpired()) {
      pollfd p{output_, POLLIN, 0};
      const int ready = ::poll(&p, 1, int(std::max<qint64>(1, deadline.remainingTime())));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char buffer[4096];
      const ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended = true;
        break;
      }
      if (text.size() + n > kMaxOutput) break;
      text.append(buffer, n);
    }
    // The output closed: the program ends at once, or it is stopped at the deadline.
    int status = 0;
    while (ended && pid_ > 0 && !deadline.hasExpired()) {
      status = Reap(false);
      if (pid_ > 0) QThread::msleep(2);
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Reap(true);
      return QString();
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return QString();
    return QString::fromUtf8(text);
  }

 private:
  // The child's status once it has ended (pid_ is then cleared), or 0 while it runs.
  int Reap(bool wait) {
    int status = 0;
    pid_t done;
    do {
      done = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == pid_ || done < 0) pid_ = -1;
    return status;
  }

  pid_t pid_ = -1;
  int output_ = -1;
};

TSystemProxyReader::TSystemProxyReader() = default;
TSystemProxyReader::~TSystemProxyReader() = default;

void TSystemProxyReader::Start() {
  // The environment's proxy wins: the desktop's settings are then not asked. Nor are
  // they on a desktop that keeps its proxy elsewhere (or none at all).
  if (mode_ || !Environment("http_proxy").trimmed().isEmpty() || !Environment("HTTP_PROXY").trimmed().isEmpty() ||
      !DesktopKeepsGnomeProxy(Environment))
    return;
  mode_ = std::make_unique<TQuery>(ModeQuery());
}

QString TSystemProxyReader::Result() {
  std::unique_ptr<TQuery> mode = std::move(mode_);
  const auto gsettings = [&mode](const QStringList& args) -> QString {
    if (mode && args == ModeQuery()) return std::exchange(mode, nullptr)->Output();
    return TQuery(args).Output();
  };
  if (!DesktopKeepsGnomeProxy(Environment)) return ReadSystemProxy(Environment, nullptr);
  return ReadSystemProxy(Environment, gsettings);
}

bool DesktopKeepsGnomeProxy(const std::function<QString(const char*)>& env) {
  if (!env("GNOME_DESKTOP_SESSION_ID").isEmpty()) return true;
  // XDG_CURRENT_DESKTOP names the desktop and what it derives from ("ubuntu:GNOME").
  static const char* const kFamily[] = {"GNOME", "Unity", "Cinnamon", "X-Cinnamon", "MATE", "Budgie", "Pantheon"};
  for (const QString& name : env("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
    for (const char* member : kFamily)
      if (name.trimmed().compare(QLatin1String(member), Qt::CaseInsensitive) == 0) return true;
  return false;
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
