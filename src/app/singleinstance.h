#pragma once

#include "cli/lockwait.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

// One running Zorvane per user. The first start holds a lock file and listens
// on a local socket that only the user may open, both named after the window
// class "wx_zorvaneCls" and the user's id; a later start finds the lock held,
// asks the running one over the socket to come to the front, handing on the
// desktop's activation token it was started with, and ends. The
// lock is the kernel's (cli/lockwait.h): one whose holder ended, however it
// ended, is free at once. The socket is a plain unix socket served from the
// event loop (no Qt Network, whose libraries would only slow the start).
// zorvane-cli holds the same lock for a moment while
// it works on the files; a start waits for it. While the window runs,
// zorvane-cli sends its commands over the socket instead.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only instance (it now holds the lock and listens);
    // false when another one runs, which has then been asked to raise its
    // window, or when the lock stayed held without a window to ask (busy()).
    bool claim();
    bool busy() const { return busy_; }
    // True when claim() took the lock; false where no lock could be made at
    // all (no writable runtime folder) and the program runs without the rule.
    bool holdsLock() const { return lock_.isLocked(); }

    // What answers a command of zorvane-cli: given the request's frame, it
    // gives the reply message to send back.
    using CommandHandler = std::function<QByteArray(const QByteArray &request)>;
    void setCommandHandler(CommandHandler handler) { commandHandler_ = std::move(handler); }

    // The lock file and the socket, in the user's runtime folder
    // (core/runtimefolder.h), as cli/protocol.h names them.
    static QString lockPath();
    static QString socketPath();

    // How long one holder of the lock that is no window (zorvane-cli, or a
    // window still starting) may keep it before a start gives up.
    static constexpr int LockWaitMs = 30000;

    // The desktop's token for activating a window, which a second start hands
    // to the running one: XDG_ACTIVATION_TOKEN (Wayland), else
    // DESKTOP_STARTUP_ID (X11); empty when the start got none.
    static QString activationToken();

signals:
    // A second start asked for the window, with its activation token (or empty).
    void raiseRequested(const QString &activationToken);

private:
    class Peer;

    void listen();
    void acceptPeers();
    void serve(int fd);
    void readFrom(Peer *peer);
    void sendRest(Peer *peer);
    void drop(Peer *peer);
    static bool askRunningInstanceToRaise();

    InstanceLock lock_;
    int listenFd_ = -1;
    QByteArray socketFile_;  // where it listens
    std::unique_ptr<QSocketNotifier> acceptNotifier_;
    QSet<Peer *> peers_;
    CommandHandler commandHandler_;
    bool busy_ = false;
};
