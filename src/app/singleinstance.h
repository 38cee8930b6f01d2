#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>

// One running Zorvane per user. The first start holds a lock on a lock file and
// listens on a local socket that only the user may open, both named after the
// window class "wx_zorvaneCls" and the user's id; a later start finds the lock
// held, asks the running one over the socket to come to the front, and ends.
// The lock is the system's (flock): nothing is written to take it, and it ends
// with the process that holds it, so a file left by a crashed instance is
// simply locked again.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only instance (it now holds the lock); false when
    // another one runs, which has then been asked to raise its window.
    bool claim();
    // Listens for the raise requests of later starts (after claim() returned
    // true). A later start that comes before keeps trying for a while.
    void listen();

    // The folder and base name the lock file and the socket are named from.
    static QString baseName();
    static QString lockPath();
    static QString socketPath();

signals:
    void raiseRequested();

private:
    static bool askRunningInstanceToRaise();

    int lockFile_ = -1;
    std::unique_ptr<QLocalServer> server_;
};
