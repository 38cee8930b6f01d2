#include "app/singleinstance.h"

#include "cli/protocol.h"

#include <QLocalSocket>

#include <memory>

namespace {

// How long a start tries to reach a window that holds the lock, each time.
constexpr int ReachTimeoutMs = 250;

// A request larger than this is no request of zorvane-cli's.
constexpr qint64 MaxRequestBytes = qint64(256) << 20;

// After the raise request, a second start sends the desktop's activation token
// on a line of its own ("token " and the token, possibly empty). A raise that
// comes without one (from an earlier version) is taken as it is.
constexpr char TokenLinePrefix[] = "token ";
// Tokens are short printable ASCII (a Wayland compositor's, or an X11 startup
// id); a longer or stranger line is no token.
constexpr qsizetype MaxTokenUnits = 512;

QString tokenOf(const QByteArray &line)
{
    const QByteArray prefix(TokenLinePrefix);
    if (!line.startsWith(prefix) || line.size() - prefix.size() > MaxTokenUnits)
        return {};
    const QByteArray token = line.mid(prefix.size());
    for (const char c : token) {
        if (c <= ' ' || c > '~')
            return {};
    }
    return QString::fromLatin1(token);
}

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
        if (!received->startsWith(raise)) {
            if (tag.startsWith(*received) || raise.startsWith(*received))
                return;  // the rest is still on its way
            received->clear();
            return;
        }
        const QByteArray rest = received->mid(raise.size());
        const qsizetype lineEnd = rest.indexOf('\n');
        const bool peerGone = peer->state() != QLocalSocket::ConnectedState;
        // The token line is on its way while the peer is there, and not too long.
        if (lineEnd < 0 && !peerGone &&
            rest.size() <= MaxTokenUnits + qsizetype(sizeof TokenLinePrefix))
            return;
        received->clear();
        emit raiseRequested(lineEnd < 0 ? QString() : tokenOf(rest.left(lineEnd)));
    };
    connect(peer, &QLocalSocket::readyRead, this, readRequest);
    // A raise from an earlier version sends no token line and closes.
    connect(peer, &QLocalSocket::disconnected, this, readRequest);
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    readRequest();
}

QString SingleInstance::activationToken()
{
    // The Wayland compositor's token, else the X11 startup id, as the desktop
    // set it for this start.
    QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (token.isEmpty())
        token = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    return token;
}

bool SingleInstance::askRunningInstanceToRaise()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(ReachTimeoutMs))
        return false;
    socket.write(QByteArray(RaiseRequest) + TokenLinePrefix + activationToken().toLatin1() + '\n');
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return sent;
}
