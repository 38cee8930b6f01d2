#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

// One running Zorvane per user. The first start holds a lock file and listens
// on a local socket that only the user may open, both named after the window
// class "wx_zorvaneCls" and the user's id; a later start finds the lock held,
// asks the running one over the socket to come to the front, and ends. A lock
// left behind by a crashed instance is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only instance (it now holds the lock and listens);
    // false when another one runs, which has then been asked to raise its window.
    bool claim();

    // The base name of the lock file and the socket, and their paths in the
    // user's runtime folder (core/runtimefolder.h).
    static QString baseName();
    static QString lockPath();
    static QString socketPath();

signals:
    void raiseRequested();

private:
    void listen();
    static bool askRunningInstanceToRaise();

    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
};
