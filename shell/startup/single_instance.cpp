#include "shell/startup/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

namespace shell {
namespace {
constexpr int kConnectTimeoutMs = 1000;
const QByteArray kShowRequest = "show\n";

bool Answers(const QString& name) {
  QLocalSocket socket;
  socket.connectToServer(name);
  const bool found = socket.waitForConnected(kConnectTimeoutMs);
  if (found) socket.disconnectFromServer();
  return found;
}

// An exclusive lock on a file beside the socket, held while a name is
// claimed; the system drops it if the process dies.
class ClaimLock {
 public:
  explicit ClaimLock(const QString& name) {
    const QByteArray path = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".lock"));
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~ClaimLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  ClaimLock(const ClaimLock&) = delete;
  ClaimLock& operator=(const ClaimLock&) = delete;

 private:
  int fd_ = -1;
};
}  // namespace

QString SingleInstanceServerName(const QString& title) {
  // The title may hold anything; the socket name gets a digest of it.
  const QByteArray digest = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  return QStringLiteral("kestr32-%1-%2").arg(static_cast<qulonglong>(::getuid())).arg(QString::fromLatin1(digest));
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}
SingleInstance::~SingleInstance() = default;

bool SingleInstance::FindRunningCopy(const QString& title) { return Answers(SingleInstanceServerName(title)); }

bool SingleInstance::ShowRunningCopy(const QString& title) {
  QLocalSocket socket;
  socket.connectToServer(SingleInstanceServerName(title));
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(kShowRequest);
  const bool sent = socket.waitForBytesWritten(kConnectTimeoutMs);
  socket.disconnectFromServer();
  return sent;
}

bool SingleInstance::Listen(const QString& title) {
  const QString name = SingleInstanceServerName(title);
  if (server_ && name_ == name) return true;
  // Starts that overlap claim one at a time: each sees the server of the
  // one before it.
  ClaimLock lock(name);
  if (Answers(name)) return false;
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) {
    // Nobody answered on that name: a socket file left by a copy that died.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
      delete server;
      return false;
    }
  }
  connect(server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
  delete server_;
  server_ = server;
  name_ = name;
  return true;
}

bool SingleInstance::AnotherCopyHolds(const QString& title) {
  if (Listen(title)) return false;
  return FindRunningCopy(title);
}

bool SingleInstance::Listening() const { return server_ && server_->isListening(); }

void SingleInstance::acceptConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto readRequests = [this, socket] {
      while (socket->canReadLine()) {
        if (socket->readLine() == kShowRequest) emit showRequested();
      }
    };
    connect(socket, &QLocalSocket::readyRead, this, readRequests);
    readRequests();
  }
}

}  // namespace shell
