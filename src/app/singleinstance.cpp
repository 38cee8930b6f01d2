#include "app/singleinstance.h"

#include "cli/protocol.h"
#include "core/descriptor.h"
#include "core/localsocket.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// How long a start tries to reach a window that holds the lock, each time.
constexpr int ReachTimeoutMs = 250;
// How long it may take to hand the raise request over.
constexpr int SendTimeoutMs = 1000;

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

// Whether the peer runs as this user. The socket file already lets no one
// else open it; this holds where its folder is not the user's alone.
bool peerIsThisUser(int fd)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
        credentials.uid == ::geteuid();
}

}  // namespace

// One connection: what came in so far, and the reply still to be sent.
class SingleInstance::Peer {
public:
    explicit Peer(int fd)
        : fd(fd), reader(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)),
          writer(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write))
    {
        writer->setEnabled(false);
    }
    ~Peer()
    {
        // The notifiers go before the descriptor they watch.
        reader.reset();
        writer.reset();
        ::close(fd);
    }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    const int fd;
    std::unique_ptr<QSocketNotifier> reader;
    std::unique_ptr<QSocketNotifier> writer;
    QByteArray received;
    QByteArray reply;
    qsizetype sent = 0;
    bool gone = false;  // the peer closed its end
    bool dropped = false;  // closed on this side, to be deleted
};

SingleInstance::SingleInstance(QObject *parent) : QObject(parent), lock_(lockPath()) { }

SingleInstance::~SingleInstance()
{
    acceptNotifier_.reset();
    for (Peer *peer : std::as_const(peers_))
        delete peer;
    // The socket file goes with the server, while the lock is still held, so
    // no start finds a socket without a window behind it.
    if (listenFd_ >= 0) {
        ::unlink(socketFile_.constData());
        ::close(listenFd_);
    }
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
    // Made under a name of its own and given its final name only once no one
    // but the user may open it. We hold the lock, so a socket file still there
    // was left by a crash, and is replaced.
    // Where the longer name does not fit an address, it is made in place.
    const QByteArray finalName = QFile::encodeName(socketPath());
    QByteArray madeName = finalName + ".new." + QByteArray::number(qint64(::getpid()));
    std::optional<sockaddr_un> madeAt = localSocketAddress(QFile::decodeName(madeName));
    if (!madeAt) {
        madeName = finalName;
        madeAt = localSocketAddress(socketPath());
    }
    if (!madeAt)
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    ::unlink(madeName.constData());
    const bool listening =
        ::bind(fd, reinterpret_cast<const sockaddr *>(&*madeAt), sizeof *madeAt) == 0 &&
        ::chmod(madeName.constData(), S_IRWXU) == 0 && ::listen(fd, SOMAXCONN) == 0 &&
        (madeName == finalName || ::rename(madeName.constData(), finalName.constData()) == 0);
    if (!listening) {
        ::unlink(madeName.constData());
        ::close(fd);
        return;
    }
    listenFd_ = fd;
    socketFile_ = finalName;
    acceptNotifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
    connect(acceptNotifier_.get(), &QSocketNotifier::activated, this, &SingleInstance::acceptPeers);
}

void SingleInstance::acceptPeers()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;  // none waiting (or out of descriptors, tried again at the next one)
        }
        if (!peerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        serve(fd);
    }
}

// A peer sends either the raise request of a second start or one command of
// zorvane-cli, which is answered and the connection closed.
void SingleInstance::serve(int fd)
{
    auto *peer = new Peer(fd);
    peers_.insert(peer);
    connect(peer->reader.get(), &QSocketNotifier::activated, this,
            [this, peer] { readFrom(peer); });
    connect(peer->writer.get(), &QSocketNotifier::activated, this,
            [this, peer] { sendRest(peer); });
    readFrom(peer);
}

void SingleInstance::readFrom(Peer *peer)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(peer->fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            peer->received.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            peer->gone = true;
        break;
    }
    QByteArray &received = peer->received;
    const QByteArray tag(CommandTag);
    if (received.startsWith(tag)) {
        QByteArray frame = received.mid(tag.size());
        if (frameTooLarge(frame, MaxRequestBytes)) {
            drop(peer);
            return;
        }
        const std::optional<QByteArray> request = takeFrame(frame);
        if (!request) {
            if (peer->gone)
                drop(peer);
            return;
        }
        received.clear();
        // One command per connection: nothing more is read from it. A request
        // that came whole is carried out even when its sender has gone, as
        // its reply is kept for it to ask again (cli/replyjournal.h).
        peer->reader->setEnabled(false);
        if (!commandHandler_) {
            drop(peer);
            return;
        }
        peer->reply = commandHandler_(*request);
        sendRest(peer);
        return;
    }
    const QByteArray raise(RaiseRequest);
    if (!received.startsWith(raise)) {
        if (!peer->gone && (tag.startsWith(received) || raise.startsWith(received)))
            return;  // the rest is still on its way
        received.clear();
        if (peer->gone)
            drop(peer);
        return;
    }
    const QByteArray rest = received.mid(raise.size());
    const qsizetype lineEnd = rest.indexOf('\n');
    // The token line is on its way while the peer is there, and not too long.
    if (lineEnd < 0 && !peer->gone &&
        rest.size() <= MaxTokenUnits + qsizetype(sizeof TokenLinePrefix))
        return;
    received.clear();
    const QString token = lineEnd < 0 ? QString() : tokenOf(rest.left(lineEnd));
    drop(peer);
    emit raiseRequested(token);
}

void SingleInstance::sendRest(Peer *peer)
{
    while (peer->sent < peer->reply.size()) {
        const ssize_t n = ::send(peer->fd, peer->reply.constData() + peer->sent,
                                 size_t(peer->reply.size() - peer->sent), MSG_NOSIGNAL);
        if (n > 0) {
            peer->sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The peer reads slower than the reply comes: the rest when it has room.
            peer->writer->setEnabled(true);
            return;
        }
        break;  // the peer went away before its answer
    }
    drop(peer);
}

// Closes the connection; the peer object goes once the notifier that may be
// delivering to it now is done (or with this object, whichever comes first).
void SingleInstance::drop(Peer *peer)
{
    if (peer->dropped)
        return;
    peer->dropped = true;
    peer->reader->setEnabled(false);
    peer->writer->setEnabled(false);
    ::shutdown(peer->fd, SHUT_RDWR);
    QMetaObject::invokeMethod(
        this,
        [this, peer] {
            if (peers_.remove(peer))
                delete peer;
        },
        Qt::QueuedConnection);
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
    const std::optional<sockaddr_un> address = localSocketAddress(socketPath());
    if (!address)
        return false;
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return false;
    // A full queue of waiting connections makes connect wait, up to the send timeout.
    setSocketTimeout(socket.get(), SO_SNDTIMEO, ReachTimeoutMs);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address) !=
        0)
        return false;
    setSocketTimeout(socket.get(), SO_SNDTIMEO, SendTimeoutMs);
    const QByteArray message =
        QByteArray(RaiseRequest) + TokenLinePrefix + activationToken().toLatin1() + '\n';
    return sendAll(socket.get(), message);
}
