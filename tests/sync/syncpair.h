#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <memory>

namespace synctest {

// Two Syncthing instances on this machine sharing one folder, A's data folder
// with B's, everything on 127.0.0.1: the GUI and REST ports and the sync ports,
// each peer known by its device ID at a static address. Discovery (global and
// local), relays, NAT traversal, usage and crash reporting and upgrades are
// off, so nothing leaves the machine. Each side is a "machine" of its own: its
// home, settings and runtime folder too (machineEnvironment), so a program
// started for one side finds neither the other's lock nor its settings.
class SyncPair {
public:
    enum Side { A = 0, B = 1 };

    SyncPair();
    ~SyncPair();
    SyncPair(const SyncPair &) = delete;
    SyncPair &operator=(const SyncPair &) = delete;

    // Makes the keys, writes both configurations and starts both instances,
    // then waits until they are in sync. False with the reason (why()) when
    // syncthing is not there or does not start.
    bool start();
    // Shuts both down through their REST interface (killed when they linger).
    void stop();
    const QString &why() const { return why_; }

    QString dataDir(Side side) const;
    // HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR of the side.
    QProcessEnvironment machineEnvironment(Side side) const;

    // Rescans both folders and waits until both sides agree: connected, idle,
    // nothing needed on either, the other side complete, and each side has
    // seen the other's latest index (no change still in flight), twice in a
    // row 100 ms apart. False with the reason after timeoutMs.
    bool waitInSync(int timeoutMs = 60000);
    // The folder paused on both sides and resumed: what both sides change
    // meanwhile meets "at once" when it resumes.
    bool pause();
    bool resume();
    // Rescans one side now, as its watcher would after its delay.
    void scan(Side side);

private:
    struct Instance {
        QString home;
        QString deviceId;
        int guiPort = 0;
        int syncPort = 0;
        std::unique_ptr<QProcess> process;
    };

    bool generate(Instance &instance);
    void writeConfig(Side side);
    bool launch(Side side);
    std::optional<QJsonObject> get(Side side, const QString &path, QString *error = nullptr);
    bool send(Side side, const QByteArray &verb, const QString &path, const QByteArray &body = {});
    QString syncProblem();
    bool setPaused(bool paused);

    QTemporaryDir base_;
    std::array<Instance, 2> instances_;
    QNetworkAccessManager network_;
    QString why_;
};

}  // namespace synctest
