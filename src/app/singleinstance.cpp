#include "app/singleinstance.h"

#include "cli/protocol.h"

#include <QLocalSocket>

#include <memory>

namespace {

// How long a start tries to reach a window that holds the lock, each time.
constexpr int ReachTimeoutMs = 250;

// A request larger than this is no request of zorvane-cli's.
constexpr qint64 MaxRequestBytes = qint64(256) << 20;

}  // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent), lock_(lockPath()) { }

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

QString SingleInstance::lockPath()
{
    return instanceLockPath();
}

QString SingleInstance::socketPath()
{
    return instanceSocketPath();
}

bool SingleInstance::claim()
{
    LockWait wait(LockWaitMs);
    for (;;) {
        const InstanceLock::Outcome outcome = lock_.tryLock();
        if (outcome == InstanceLock::Outcome::Taken) {
            listen();
            return true;
        }
        // The lock cannot be made at all (no writable runtime folder): run
        // without the rule rather than not at all.
        if (outcome == InstanceLock::Outcome::Unavailable)
            return true;
        // Held: by a running window, which is asked to come to the front, or by
        // a window that is starting or zorvane-cli at work, which is waited for.
        if (askRunningInstanceToRaise())
            return false;
        if (!wait.keepWaiting(lock_)) {
            busy_ = true;
            return false;
        }
        wait.pause();
    }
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
        while (QLocalSocket *peer = server_->nextPendingConnection())
            serve(peer);
    });
}

// A peer sends either the raise request of a second start or one command of
// zorvane-cli, which is answered and the connection closed.
void SingleInstance::serve(QLocalSocket *peer)
{
    auto received = std::make_shared<QByteArray>();
    const auto readRequest = [this, peer, received] {
        received->append(peer->readAll());
        const QByteArray tag(CommandTag);
        if (received->startsWith(tag)) {
            QByteArray frame = received->mid(tag.size());
            if (frameTooLarge(frame, MaxRequestBytes)) {
                peer->abort();
                return;
            }
            const std::optional<QByteArray> request = takeFrame(frame);
            if (!request)
                return;
            received->clear();
            if (commandHandler_)
                peer->write(commandHandler_(*request));
            peer->disconnectFromServer();
            return;
        }
        const QByteArray raise(RaiseRequest);
        if (!received->contains(raise) &&
            (tag.startsWith(*received) || raise.startsWith(*received)))
            return;  // the rest is still on its way
        if (received->contains(raise))
            emit raiseRequested();
        received->clear();
    };
    connect(peer, &QLocalSocket::readyRead, this, readRequest);
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    readRequest();
}

bool SingleInstance::askRunningInstanceToRaise()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(ReachTimeoutMs))
        return false;
    socket.write(RaiseRequest);
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return sent;
}
