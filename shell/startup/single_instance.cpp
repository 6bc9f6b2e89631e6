#include "shell/startup/single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace shell {
namespace {
constexpr int kConnectTimeoutMs = 1000;
const QByteArray kShowRequest = "show\n";
}  // namespace

QString SingleInstanceServerName(const QString& title) {
  // The title may hold anything; the socket name gets a digest of it.
  const QByteArray digest = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  return QStringLiteral("kestr32-%1-%2").arg(static_cast<qulonglong>(::getuid())).arg(QString::fromLatin1(digest));
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}
SingleInstance::~SingleInstance() = default;

bool SingleInstance::FindRunningCopy(const QString& title) {
  QLocalSocket socket;
  socket.connectToServer(SingleInstanceServerName(title));
  const bool found = socket.waitForConnected(kConnectTimeoutMs);
  if (found) socket.disconnectFromServer();
  return found;
}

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
  if (server_) return true;
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = SingleInstanceServerName(title);
  if (!server->listen(name)) {
    // Nobody answered on that name (or we would not be here): a socket file
    // left by a copy that died.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
      delete server;
      return false;
    }
  }
  connect(server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
  server_ = server;
  return true;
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
