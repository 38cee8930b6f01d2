#include "app/singleinstance.h"

#include "core/runtimefolder.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace {

constexpr char RaiseRequest[] = "raise\n";

// How long a second start keeps trying to reach a first one that holds the
// lock but is not listening yet (it is starting).
constexpr int ReachTimeoutMs = 3000;

}  // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent), lock_(lockPath())
{
    // Only a lock whose owner no longer runs is stale, however old it is.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

QString SingleInstance::baseName()
{
    return QStringLiteral("wx_zorvaneCls-%1").arg(::getuid());
}

QString SingleInstance::lockPath()
{
    return runtimeFolder() + QLatin1Char('/') + baseName() + QStringLiteral(".lock");
}

QString SingleInstance::socketPath()
{
    QString path = lockPath();
    path.chop(int(qstrlen(".lock")));
    return path + QStringLiteral(".socket");
}

bool SingleInstance::claim()
{
    if (lock_.tryLock(0)) {
        listen();
        return true;
    }
    if (lock_.error() == QLockFile::LockFailedError) {
        askRunningInstanceToRaise();
        return false;
    }
    // The lock cannot be made at all (no writable runtime folder): run
    // without the rule rather than not at all.
    return true;
}

void SingleInstance::listen()
{
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file still there was left by a crash.
    QLocalServer::removeServer(socketPath());
    if (!server_->listen(socketPath()))
        return;
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = server_->nextPendingConnection()) {
            const auto readRequest = [this, peer] {
                if (peer->readAll().contains("raise"))
                    emit raiseRequested();
            };
            connect(peer, &QLocalSocket::readyRead, this, readRequest);
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            readRequest();
        }
    });
}

bool SingleInstance::askRunningInstanceToRaise()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ReachTimeoutMs) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(500)) {
            socket.write(RaiseRequest);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return sent;
        }
        QThread::msleep(100);
    }
    return false;
}
