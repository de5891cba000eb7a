// The HTTP client against a real update server and a real proxy, the proxy text of the
// desktop, and the update descriptor.
#include <gtest/gtest.h>

#include "support/qtprint.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include "catalogue/httpclient.h"
#include "catalogue/proxydetect.h"
#include "catalogue/updatedescriptor.h"
#include "servers.h"

namespace {

using namespace CatalogueTest;

// Creates the parent directories first, so paths under a fresh temporary directory can be written.
// A failed ASSERT_TRUE inside a void helper returns only from the helper, so the calling test
// keeps running.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A missing or unreadable file reads as an empty array, so a comparison with the expected bytes
// fails instead of stopping the test.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the file read-write because setFileTime works on an open file. The tests use it to move
// the served copy's modification time clearly ahead of or behind the downloaded copy's time.
void SetMTime(const QString& path, const QDateTime& when) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Each test gets a fresh served directory (root), an empty download directory (local), a started
// server and a client. Members are destroyed in reverse order: client, server, local, then root,
// so the server stops before its directory goes.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 40000 bytes of 'r' is large enough that the slow transfer arrives in several blocks; later
    // tests compare against exactly this size and content.
    WriteFile(root.path() + "/radios.xml", QByteArray(40000, 'r'));
    WriteFile(root.path() + "/small.txt", "hello");
    ASSERT_TRUE(server.Start(root.path()));
    // Short timeouts keep the stall cases quick; the stall test expects an answer within 10
    // seconds.
    http.SetTimeouts(2000, 1500);
  }

  QTemporaryDir root;
  QTemporaryDir local;
  UpdateServer server;
  THttpClient http;
};

// A 404 or 500 answer counts as unreachable even though the connection itself worked. File
// addresses go through the same call and depend only on whether the file exists.
TEST_F(HttpClientTest, ServerReachableFollowsStatusAndTransport) {
  struct Case {
    const char* name;
    QString url;
    bool reachable;
  };
  const Case cases[] = {
      {"existing file", server.Url("small.txt"), true},
      {"missing file (404)", server.Url("missing.txt"), false},
      {"server error (500)", server.Url("status/500"), false},
      {"nobody listening", QStringLiteral("http://127.0.0.1:%1/x").arg(FreePort()), false},
      {"file address", QUrl::fromLocalFile(root.path() + "/small.txt").toString(), true},
      {"missing file address", QUrl::fromLocalFile(root.path() + "/none.txt").toString(), false},
  };
  // Streaming the case name makes a failing case identify itself.
  for (const Case& c : cases) EXPECT_EQ(http.ServerReachable(c.url), c.reachable) << c.name;
}

// The "stall/" path gets no answer from the server, so only the client's own timeout ends the
// request. The callback counts how often the client handed control back while waiting.
TEST_F(HttpClientTest, StalledServerTimesOutWithoutFreezingTheCaller) {
  int slices = 0;
  http.SetProcessEvents([&] { ++slices; });
  QElapsedTimer t;
  t.start();
  // The result is false: a timeout counts as unreachable, and it must arrive within the time limit
  // checked on the next line.
  EXPECT_FALSE(http.ServerReachable(server.Url("stall/small.txt")));
  EXPECT_LT(t.elapsed(), 10000);
  // The caller's events ran all along (every 50 ms at most).
  EXPECT_GE(slices, 10);
}

// The steps run in order, and each one depends on the target left by the previous step.
TEST_F(HttpClientTest, DownloadIfNewerComparesDatesAndReplacesWhole) {
  const QString target = local.path() + "/radios.xml";
  // Missing target, server sends a date: fetched.
  EXPECT_TRUE(http.DownloadIfNewer(server.Url("radios.xml"), target));
  // The first fetch must reproduce the served bytes exactly.
  EXPECT_EQ(ReadFile(target), ReadFile(root.path() + "/radios.xml"));

  // Same date again: the local copy is as new, nothing fetched.
  EXPECT_FALSE(http.DownloadIfNewer(server.Url("radios.xml"), target));

  // The server's copy becomes newer than ours: fetched; older: not.
  WriteFile(root.path() + "/radios.xml", QByteArray(1000, 'n'));
  // Two minutes ahead makes the server date strictly later than the local copy's, even when times
  // are compared in whole seconds.
  SetMTime(root.path() + "/radios.xml", QDateTime::currentDateTime().addSecs(120));
  // The newer date causes a fetch, and the whole body replaces the old copy.
  EXPECT_TRUE(http.DownloadIfNewer(server.Url("radios.xml"), target));
  EXPECT_EQ(ReadFile(target), QByteArray(1000, 'n'));
  WriteFile(root.path() + "/radios.xml", QByteArray(10, 'o'));
  // Thirty days back makes the server copy older, so it is not fetched even though its bytes
  // differ.
  SetMTime(root.path() + "/radios.xml", QDateTime::currentDateTime().addDays(-30));
  EXPECT_FALSE(http.DownloadIfNewer(server.Url("radios.xml"), target));
  // The target still holds the 1000 'n' bytes, which shows the older copy did not overwrite it.
  EXPECT_EQ(ReadFile(target), QByteArray(1000, 'n'));

  // No date from the server: never fetched, even when the target is missing.
  EXPECT_FALSE(http.DownloadIfNewer(server.Url("nodate/small.txt"), local.path() + "/small.txt"));
  // With no date to compare, no target file is created at all.
  EXPECT_FALSE(QFile::exists(local.path() + "/small.txt"));

  // A body cut in the middle, an error status, a stalled server: the old copy stays whole
  // and no temporary file is left beside it.
  EXPECT_FALSE(http.DownloadIfNewer(server.Url("half/small.txt"), target));
  // An error status is a failure too, and the target must stay as it was.
  EXPECT_FALSE(http.DownloadIfNewer(server.Url("status/404"), target));
  EXPECT_FALSE(http.DownloadIfNewer(server.Url("stall/radios.xml"), target));
  EXPECT_EQ(ReadFile(target), QByteArray(1000, 'n'));
  // Listing hidden files as well proves that the target is the only file left beside the download,
  // with no partial or temporary file.
  EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"radios.xml"});
}

// A file address behaves like a web server: its modification time acts as the date.
TEST_F(HttpClientTest, FileAddressesCarryDatesToo) {
  const QString target = local.path() + "/small.txt";
  const QString url = QUrl::fromLocalFile(root.path() + "/small.txt").toString();
  EXPECT_TRUE(http.DownloadIfNewer(url, target));
  EXPECT_EQ(ReadFile(target), "hello");
  // A second call with the same date fetches nothing.
  EXPECT_FALSE(http.DownloadIfNewer(url, target));
  // A newer file replaces the copy, as a newer file on a web server does.
  SetMTime(root.path() + "/small.txt", QDateTime::currentDateTime().addSecs(3600));
  WriteFile(root.path() + "/small.txt", "hello again");
  // Writing the file resets its time to now. Setting it an hour ahead again makes it newer than
  // the copy fetched moments earlier.
  SetMTime(root.path() + "/small.txt", QDateTime::currentDateTime().addSecs(3600));
  EXPECT_TRUE(http.DownloadIfNewer(url, target));
  EXPECT_EQ(ReadFile(target), "hello again");
}

// Files of this computer are read without libcurl; they answer as libcurl's file://
// did: the date, the bytes with their progress, and failures for what is no readable file.
TEST_F(HttpClientTest, FileAddressesAnswerLikeAServer) {
  const QString radios = QUrl::fromLocalFile(root.path() + "/radios.xml").toString();
  // A HEAD request on a file address reports success.
  const THttpResult head = http.Head(radios);
  EXPECT_TRUE(head.Ok) << head.Error.toStdString();
  // A file address has no HTTP status, so the status stays 0.
  EXPECT_EQ(head.Status, 0);
  // The reported file time is the file's modification time in whole seconds since the epoch.
  EXPECT_EQ(head.FileTime, QFileInfo(root.path() + "/radios.xml").lastModified().toSecsSinceEpoch());

  qint64 expected = -1, last = -1;
  // Two callbacks: the first receives the expected length, the second the number of bytes received
  // so far. The test keeps the last value each one saw.
  http.SetProgress({[&](qint64 e) { expected = e; }, [&](qint64 r) { last = r; }});
  QByteArray body;
  // The Get call must return the whole file, and both callbacks must end at its full 40000-byte
  // size.
  EXPECT_TRUE(http.Get(radios, body).Ok);
  EXPECT_EQ(body, QByteArray(40000, 'r'));
  EXPECT_EQ(expected, 40000);
  EXPECT_EQ(last, 40000);

  // A limit of 1000 bytes is below the 40000-byte file, so the read must fail, with the error text
  // containing the phrase checked below.
  http.SetMaxBodyBytes(1000);
  const THttpResult big = http.Get(radios, body);
  EXPECT_FALSE(big.Ok);
  EXPECT_TRUE(big.Error.contains("trop volumineuse")) << big.Error.toStdString();
  // The limit is set back to 0 before the remaining checks.
  http.SetMaxBodyBytes(0);

  // Three addresses that are not a readable local file: a missing file, a directory, and a file
  // address naming another host.
  for (const QString& missing : {QUrl::fromLocalFile(root.path() + "/absent.xml").toString(),
                                 QUrl::fromLocalFile(root.path()).toString(), QStringLiteral("file://elsewhere/etc/hostname")}) {
    EXPECT_FALSE(http.ServerReachable(missing)) << missing.toStdString();
    EXPECT_FALSE(http.DownloadIfNewer(missing, local.path() + "/absent.xml")) << missing.toStdString();
  }
  // Failed downloads create neither the target nor any other entry in the download directory.
  EXPECT_FALSE(QFileInfo::exists(local.path() + "/absent.xml"));
  EXPECT_EQ(QDir(local.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The "slow/" path delivers the body in pieces. More than two progress blocks and more than five
// event slices show that reporting and event handling continue during the transfer.
TEST_F(HttpClientTest, ProgressReportsLengthThenBytes) {
  qint64 expected = -1, last = -1;
  int blocks = 0, events = 0;
  http.SetProgress({[&](qint64 e) { expected = e; }, [&](qint64 r) {
                      last = r;
                      ++blocks;
                    }});
  http.SetProcessEvents([&] { ++events; });
  // GetToFile writes the body to got.xml and reports the same progress as a plain Get.
  const THttpResult r = http.GetToFile(server.Url("slow/radios.xml"), local.path() + "/got.xml");
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  EXPECT_EQ(expected, 40000);
  EXPECT_EQ(last, 40000);
  EXPECT_GT(blocks, 2);
  EXPECT_GT(events, 5);
}

// A hand-written listener records each raw request so the headers the client sends can be
// inspected.
TEST_F(HttpClientTest, UserAgentAndCookiesReachTheServer) {
  // A server that records the request and sets a cookie on the first answer.
  QTcpServer listener;
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
  QList<QByteArray> requests;
  // Drains every pending connection, since one signal can stand for several connections.
  QObject::connect(&listener, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* s = listener.nextPendingConnection()) {
      // Treats the first chunk read as the whole request. It answers with an empty body, sets a
      // cookie and closes the connection, so the client stops waiting.
      QObject::connect(s, &QTcpSocket::readyRead, s, [s, &requests] {
        requests.append(s->readAll());
        s->write("HTTP/1.1 200 OK\r\nSet-Cookie: session=42; Path=/\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        s->flush();
        s->disconnectFromHost();
      });
    }
  });
  // The listener's signals fire only when this thread processes events. While the client waits,
  // that happens only through this callback.
  http.SetProcessEvents([] { QCoreApplication::processEvents(); });
  const QString url = QStringLiteral("http://127.0.0.1:%1/a").arg(listener.serverPort());
  // The first request uses the client's default user agent.
  EXPECT_TRUE(http.ServerReachable(url));
  http.SetUserAgent(QString::fromLatin1(THttpClient::kPlaylistUserAgent));
  EXPECT_TRUE(http.ServerReachable(url));
  // Exactly two requests arrived: one per reachability check.
  ASSERT_EQ(requests.size(), 2);
  EXPECT_TRUE(requests[0].contains("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"));
  EXPECT_TRUE(requests[0].contains("Accept: text/html, */*\r\n"));
  EXPECT_TRUE(requests[1].contains("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)\r\n"));
  // The cookie set by the first answer comes back on the second request, so the client keeps
  // cookies between requests.
  EXPECT_TRUE(requests[1].contains("Cookie: session=42"));
}

TEST_F(HttpClientTest, ProxyWithBasicAuthentication) {
  // The proxy accepts only these credentials; the cases vary what the client sends.
  TinyProxy proxy;
  ASSERT_TRUE(proxy.Start("zuser", "zsecret"));
  struct Case {
    const char* name;
    QString user, password;
    bool reachable;
  };
  const Case cases[] = {
      {"right credentials", "zuser", "zsecret", true},
      {"wrong password", "zuser", "nope", false},
      {"no credentials", "", "", false},
  };
  for (const Case& c : cases) {
    // A new client for each case, so neither the proxy settings nor the cookies of one case carry
    // over into the next.
    THttpClient client;
    client.SetTimeouts(3000, 3000);
    client.SetProxy({QStringLiteral("127.0.0.1"), proxy.Port(), c.user, c.password});
    EXPECT_EQ(client.ServerReachable(server.Url("small.txt")), c.reachable) << c.name;
  }
}

// Without a matching "http=" entry, the whole text is split at its first colon. For
// "ftp=f.lan:21;socks=s.lan:1080" that gives the host "ftp=f.lan" and the remainder
// "21;socks=s.lan:1080", which is not a number, so the port is 0.
TEST(ProxyDetect, ListTexts) {
  struct Case {
    const char* name;
    const char* list;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"single entry", "proxy.lan:3128", "proxy.lan", 3128},
      {"labelled entry first", "http=web.lan:8080;https=tls.lan:8443", "web.lan", 8080},
      {"labelled entry after another", "https=tls.lan:8443;http=web.lan:8080", "web.lan", 8080},
      {"https label alone does not match http", "https=tls.lan:8443", "https=tls.lan", 8443},
      {"entries without the label", "ftp=f.lan:21;socks=s.lan:1080", "ftp=f.lan", 0},
      {"no colon", "proxy.lan", "", 0},
      {"empty", "", "", 0},
      {"port not a number", "proxy.lan:abc", "proxy.lan", 0},
      {"port out of range", "proxy.lan:99999999999", "proxy.lan", 0},
  };
  for (const Case& c : cases) {
    const TDetectedProxy p = DetectProxy(QStringLiteral("http"), QString::fromUtf8(c.list));
    EXPECT_EQ(p.Host.toStdString(), c.host) << c.name;
    EXPECT_EQ(p.Port, c.port) << c.name;
  }
}

// The environment and the desktop query are passed in as functions, so each case controls what the
// reader sees. The expected values show that the scheme, the credentials and the trailing slash
// are removed, and that the quotes around desktop values are dropped.
TEST(ProxyDetect, SystemProxyFromEnvironmentAndDesktop) {
  struct Case {
    const char* name;
    const char* httpProxy;
    const char* upperProxy;
    const char* gnomeMode;
    const char* expected;
  };
  const Case cases[] = {
      {"URL with scheme and slash", "http://proxy.lan:3128/", "", "", "proxy.lan:3128"},
      {"URL with credentials", "http://me:pw@proxy.lan:3128", "", "", "proxy.lan:3128"},
      {"bare host and port", "proxy.lan:8080", "", "", "proxy.lan:8080"},
      {"upper-case variable", "", "http://up.lan:81/", "", "up.lan:81"},
      {"desktop manual mode", "", "", "'manual'", "desk.lan:3129"},
      {"desktop without proxy", "", "", "'none'", ""},
      {"nothing anywhere", "", "", "", ""},
  };
  for (const Case& c : cases) {
    // http_proxy maps to the case's lower-case value; any other name maps to the upper-case value.
    const auto env = [&](const char* name) {
      return QString::fromUtf8(QByteArray(name) == "http_proxy" ? c.httpProxy : c.upperProxy);
    };
    const auto gsettings = [&](const QStringList& args) -> QString {
      // The third argument is the key asked for. value() returns an empty string when there are
      // fewer arguments.
      if (args.value(2) == "mode") return QString::fromUtf8(c.gnomeMode) + "\n";
      if (args.value(2) == "host") return "'desk.lan'\n";
      if (args.value(2) == "port") return "3129\n";
      return {};
    };
    EXPECT_EQ(ReadSystemProxy(env, gsettings).toStdString(), c.expected) << c.name;
  }
}

// Which desktops keep their proxy in the GNOME settings.
TEST(ProxyDetect, TheGnomeFamilyKeepsItsProxyInItsSettings) {
  const struct {
    const char* current;
    const char* sessionId;
    bool expected;
  } cases[] = {
      {"GNOME", "", true},         {"ubuntu:GNOME", "", true}, {"X-Cinnamon", "", true}, {"MATE", "", true},
      {"Budgie:GNOME", "", true},  {"Pantheon", "", true},     {"unity", "", true},      {"", "this-is-deprecated", true},
      {"KDE", "", false},          {"XFCE", "", false},        {"LXQt", "", false},      {"", "", false},
      {"GNOMEish:Other", "", false},
  };
  // "GNOMEish:Other" is rejected, so a colon-separated desktop name matches only whole components.
  // Any non-empty session id is enough on its own.
  for (const auto& c : cases) {
    const auto env = [&](const char* name) {
      return QString::fromUtf8(QByteArray(name) == "XDG_CURRENT_DESKTOP" ? c.current
                               : QByteArray(name) == "GNOME_DESKTOP_SESSION_ID" ? c.sessionId
                                                                               : "");
    };
    EXPECT_EQ(DesktopKeepsGnomeProxy(env), c.expected) << c.current << " / " << c.sessionId;
  }
}

// The desktop's proxy mode is asked for as the program starts and read later: the query
// runs (the real program, here a stand-in gsettings on PATH) before the result is asked
// for; the host and port follow; with the environment's proxy no query runs at all.
TEST(ProxyDetect, TheDesktopIsAskedAheadAndReadLater) {
  QTemporaryDir bin;
  const QString log = bin.filePath("calls");
  QFile script(bin.filePath("gsettings"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The script stands in for gsettings: it appends the key asked for (its third argument) to the
  // log, then prints the same answers as the stub in the previous test.
  script.write(("#!/bin/sh\necho \"$3\" >> '" + log + "'\n"
                "case \"$3\" in mode) echo \"'manual'\";; host) echo \"'desk.lan'\";; port) echo 3129;; esac\n")
                   .toUtf8());
  script.close();
  script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Saving the variables with isNull kept distinct from empty lets the end of the test restore a
  // variable that was unset as unset.
  const QByteArray path = qgetenv("PATH"), httpProxy = qgetenv("http_proxy"), upper = qgetenv("HTTP_PROXY");
  const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
  qputenv("PATH", bin.path().toUtf8() + ":" + path);
  qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  // With no proxy in the environment, the reader has to ask the desktop.
  qunsetenv("http_proxy");
  qunsetenv("HTTP_PROXY");
  const auto calls = [&] {
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
  };
  {
    TSystemProxyReader reader;
    reader.Start();
    QElapsedTimer waited;
    waited.start();
    while (calls().isEmpty() && waited.elapsed() < 10000) QThread::msleep(10);
    EXPECT_EQ(calls(), QStringList{"mode"}) << "the mode is asked for before the result is";
    EXPECT_EQ(reader.Result(), "desk.lan:3129");
    // Host and port are asked for only after Result is called.
    EXPECT_EQ(calls(), (QStringList{"mode", "host", "port"}));
  }
  // Removing the log means the following blocks start with no calls recorded.
  QFile::remove(log);
  qputenv("http_proxy", "http://env.lan:3128/");
  {
    TSystemProxyReader reader;
    reader.Start();
    // A proxy in the environment wins, and no desktop query runs.
    EXPECT_EQ(reader.Result(), "env.lan:3128");
    EXPECT_TRUE(calls().isEmpty());
  }
  // A desktop outside the GNOME family keeps its proxy elsewhere: nothing is run.
  qunsetenv("http_proxy");
  qputenv("XDG_CURRENT_DESKTOP", "KDE");
  {
    TSystemProxyReader reader;
    reader.Start();
    EXPECT_EQ(reader.Result(), QString());
    EXPECT_TRUE(calls().isEmpty());
  }
  // Puts back the saved environment so later tests see the original variables.
  qputenv("PATH", path);
  if (desktop.isNull()) qunsetenv("XDG_CURRENT_DESKTOP"); else qputenv("XDG_CURRENT_DESKTOP", desktop);
  if (httpProxy.isNull()) qunsetenv("http_proxy"); else qputenv("http_proxy", httpProxy);
  if (upper.isNull()) qunsetenv("HTTP_PROXY"); else qputenv("HTTP_PROXY", upper);
}

// A desktop query that fails, floods or never ends gives no proxy and leaves no process.
TEST(ProxyDetect, ABrokenDesktopQueryGivesNoProxy) {
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"fails", "echo \"'manual'\"; exit 1"},
      {"floods", "yes \"'manual'\""},
      {"hangs", "exec sleep 30"},
  };
  const QByteArray path = qgetenv("PATH"), httpProxy = qgetenv("http_proxy"), upper = qgetenv("HTTP_PROXY");
  const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  qunsetenv("http_proxy");
  qunsetenv("HTTP_PROXY");
  for (const auto& c : cases) {
    QTemporaryDir bin;
    QFile script(bin.filePath("gsettings"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Each script first logs its own process id ($$). "exec sleep 30" keeps that id, so the logged
    // id is the sleeping process.
    script.write(QByteArray("#!/bin/sh\necho $$ >> '") + bin.filePath("pids").toUtf8() + "'\n" + c.script + "\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", bin.path().toUtf8() + ":" + path);
    QElapsedTimer took;
    took.start();
    {
      TSystemProxyReader reader;
      reader.Start();
      EXPECT_EQ(reader.Result(), QString()) << c.name;
    }
    // The hanging script would sleep for 30 seconds, so finishing in under 10 shows the query was
    // cut short.
    EXPECT_LT(took.elapsed(), 10000) << c.name;
    QFile pids(bin.filePath("pids"));
    ASSERT_TRUE(pids.open(QIODevice::ReadOnly)) << c.name;
    for (const QByteArray& pid : pids.readAll().split('\n')) {
      if (pid.isEmpty()) continue;
      // On Linux, a live process has a directory under /proc, so its absence means the process has
      // ended.
      EXPECT_FALSE(QFileInfo::exists("/proc/" + QString::fromLatin1(pid))) << c.name << ": process " << pid.constData() << " left";
    }
  }
  qputenv("PATH", path);
  if (desktop.isNull()) qunsetenv("XDG_CURRENT_DESKTOP"); else qputenv("XDG_CURRENT_DESKTOP", desktop);
  if (httpProxy.isNull()) qunsetenv("http_proxy"); else qputenv("http_proxy", httpProxy);
  if (upper.isNull()) qunsetenv("HTTP_PROXY"); else qputenv("HTTP_PROXY", upper);
}

TEST(UpdateDescriptor, Parsing) {
  struct Case {
    const char* name;
    const char* xml;
    bool ok;
    int version;
    int tuners;
  };
  const Case cases[] = {
      {"newer version with two tuners",
       "<CurrentVersion><Major>2</Major><Minor>1</Minor><Release>2</Release><DownloadUrl>http://d/</DownloadUrl>"
       "<Tuner><A>http://a/</A><B x='1'>http://b/</B></Tuner></CurrentVersion>",
       true, 20102, 2},
      {"same version", "<CurrentVersion><Major>2</Major><Minor>1</Minor><Release>1</Release></CurrentVersion>", true,
       20101, 0},
      {"tuner list without children",
       "<CurrentVersion><Major>1</Major><Minor>0</Minor><Release>0</Release><Tuner/></CurrentVersion>", true, 10000, 0},
      {"not XML", "this is not xml <", false, 0, 0},
      {"Major not an integer", "<CurrentVersion><Major>two</Major><Minor>1</Minor><Release>1</Release></CurrentVersion>",
       false, 0, 0},
      {"another document", "<html><body/></html>", false, 0, 0},
      {"truncated", "<CurrentVersion><Major>2</Major><Tuner><A>http://a/</A>", false, 0, 0},
  };
  for (const Case& c : cases) {
    // A failed parse leaves the version at 0 and the tuner list empty.
    const TUpdateDescriptor d = ParseUpdateDescriptor(QByteArray(c.xml));
    EXPECT_EQ(d.Ok, c.ok) << c.name;
    EXPECT_EQ(d.ServerVersion, c.version) << c.name;
    // Tuners counts the child elements of Tuner; attributes such as x='1' do not stop a child from
    // counting.
    EXPECT_EQ(d.Tuners.size(), c.tuners) << c.name;
    if (!c.ok) {
      EXPECT_FALSE(d.Error.isEmpty()) << c.name;
    }
  }
  EXPECT_LT(ProgramVersionNumber(2, 1, 1), ProgramVersionNumber(2, 1, 2));
  // The version number is Major*10000 + Minor*100 + Release; 2, 1, 1 gives 20101.
  EXPECT_EQ(ProgramVersionNumber(2, 1, 1), 20101);
}

TEST(UpdateDescriptor, TunerAddressesResolveAgainstTheServer) {
  EXPECT_EQ(ResolveTunerAddress("file:///opt/z/server/", "catalogue/"), "file:///opt/z/server/catalogue/");
  // A relative tuner address is appended to the server base and gains a trailing slash ("cat"
  // becomes "cat/"). An absolute address is kept as it is.
  EXPECT_EQ(ResolveTunerAddress("http://h/srv/", "cat"), "http://h/srv/cat/");
  EXPECT_EQ(ResolveTunerAddress("file:///opt/z/server/", "https://other/t/"), "https://other/t/");
}

}  // namespace
