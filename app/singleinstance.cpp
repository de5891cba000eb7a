#include "app/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// What a second start writes; the running program answers with the same line once shown.
constexpr char kShowRequest[] = "show\n";
// Each item to open comes first, on a line of its own.
const QByteArray kOpenPrefix = QByteArrayLiteral("open ");
}  // namespace

TSingleInstance::TSingleInstance(const QString& name, const QString& folder) {
  QString dir = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
  if (dir.isEmpty()) dir = QDir::tempPath();
  path_ = QDir(dir).filePath(name + QStringLiteral(".lock"));
  lock_ = std::make_unique<QLockFile>(path_);
  // The program holds the lock for its whole run, hours on end: the lock must never be
  // taken for stale because of its age, only because its owner is gone.
  lock_->setStaleLockTime(0);
}

bool TSingleInstance::TryAcquire() {
  return lock_->tryLock(0);
}

QString TSingleInstance::ChannelPath() const {
  QString path = path_;
  if (path.endsWith(QStringLiteral(".lock"))) path.chop(5);
  return path + QStringLiteral(".sock");
}

namespace {

// The socket address of `path`; false when the path does not fit one.
bool SocketAddress(const QString& path, sockaddr_un& address) {
  const QByteArray name = QFile::encodeName(path);
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
  return true;
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

}  // namespace

TInstanceChannel::~TInstanceChannel() {
  while (!peers_.empty()) Drop(&peers_.front());
  listener_.reset();
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(QFile::encodeName(path_).constData());
  }
}

bool TInstanceChannel::Listen(const QString& path) {
  sockaddr_un address;
  if (listenFd_ >= 0 || !SocketAddress(path, address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // A socket left by a run that was killed is replaced. Only the user may connect: the
  // socket gets its owner's rights alone before it listens (and the runtime folder it
  // lives in is the user's own).
  ::unlink(address.sun_path);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return false;
  }
  listenFd_ = fd;
  path_ = path;
  listener_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  connect(listener_.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
  return true;
}

void TInstanceChannel::Accept() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;  // none waiting (EAGAIN), or a peer that went away meanwhile
    }
    if (int(peers_.size()) >= kMaxPeers) {
      ::close(fd);
      continue;
    }
    TPeer& peer = peers_.emplace_back();
    peer.Fd = fd;
    peer.Notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    TPeer* p = &peer;
    connect(peer.Notifier.get(), &QSocketNotifier::activated, this, [this, p] { Read(p); });
  }
}

void TInstanceChannel::Read(TPeer* peer) {
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::recv(peer->Fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The peer left (or failed) before its request was whole: nothing is asked.
    if (n <= 0) return Drop(peer);
    // Anything beyond one request's bounds is not ours to read.
    if (peer->Received + peer->Pending.size() + n > kMaxRequestBytes) return Drop(peer);
    peer->Pending.append(buffer, n);
  }
  for (qsizetype end; (end = peer->Pending.indexOf('\n')) >= 0;) {
    const QByteArray line = peer->Pending.left(end + 1);
    peer->Pending.remove(0, end + 1);
    peer->Received += line.size();
    if (line.startsWith(kOpenPrefix)) {
      if (peer->Items.size() >= kMaxItems) return Drop(peer);
      peer->Items.append(QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5).trimmed())));
      continue;
    }
    if (line == kShowRequest) {
      // The peer is answered and closed whatever the handlers do (they may run an event
      // loop of their own, a message box say): nothing more is read from it.
      peer->Notifier->setEnabled(false);
      const QStringList items = std::exchange(peer->Items, {});
      const int fd = std::exchange(peer->Fd, -1);
      Drop(peer);
      if (!items.isEmpty()) Q_EMIT OpenRequested(items);
      Q_EMIT ShowRequested();
      ::send(fd, kShowRequest, sizeof kShowRequest - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      ::close(fd);
      return;
    }
    return Drop(peer);  // a line of no request
  }
}

void TInstanceChannel::Drop(TPeer* peer) {
  for (auto it = peers_.begin(); it != peers_.end(); ++it) {
    if (&*it != peer) continue;
    if (it->Notifier) {
      it->Notifier->setEnabled(false);
      // The notifier may be the one whose signal runs now: it goes once that returns.
      it->Notifier.release()->deleteLater();
    }
    if (it->Fd >= 0) ::close(it->Fd);
    peers_.erase(it);
    return;
  }
}

bool TInstanceChannel::AskToShow(const QString& path, int timeoutMs) {
  return AskToOpen(path, {}, timeoutMs);
}

bool TInstanceChannel::AskToOpen(const QString& path, const QStringList& items, int timeoutMs) {
  sockaddr_un address;
  if (!SocketAddress(path, address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  const auto fail = [fd] {
    ::close(fd);
    return false;
  };
  QDeadlineTimer deadline(timeoutMs);
  // A program whose queue of waiting connections is full is retried until the deadline.
  while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EINTR) continue;
    if (errno != EAGAIN || deadline.hasExpired()) return fail();
    ::usleep(10 * 1000);
  }
  QByteArray request;
  for (const QString& item : items.mid(0, kMaxItems)) {
    QByteArray line = kOpenPrefix + item.toUtf8().toPercentEncoding() + '\n';
    if (request.size() + line.size() + 5 > kMaxRequestBytes) break;
    request += line;
  }
  request += kShowRequest;
  for (qsizetype sent = 0; sent < request.size();) {
    const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && WaitFor(fd, POLLOUT, deadline)) continue;
    if (n <= 0) return fail();
    sent += n;
  }
  // The answer tells that the window was shown.
  QByteArray answer;
  while (!answer.contains('\n') && answer.size() < 64) {
    char buffer[64];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && WaitFor(fd, POLLIN, deadline)) continue;
    if (n <= 0) return fail();
    answer.append(buffer, n);
  }
  ::close(fd);
  return answer.left(answer.indexOf('\n') + 1) == kShowRequest;
}
