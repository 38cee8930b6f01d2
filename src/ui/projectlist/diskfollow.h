#pragma once

#include "store/diskchanges.h"
#include "store/folderwatch.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class Screen;
class Store;

// Follows what another program (a sync engine bringing another machine's
// changes) does to the data folder while the window is open: a watch on the
// folder reports changed files, the changes are taken in
// (takeInChangesFromDisk), the screen on top shows them, and a notice tells
// the user. A sync engine's conflict copy, found at the start or as it
// appears, is merged into its file and goes to the desktop trash.
//
// An entry dialog, a menu or a message box that is open is never disturbed:
// its item or row means what it meant when it opened. The changes wait and
// are taken in as soon as it closes, when the project list, an item list, a
// viewer or Find (its results read again) is on top again; so do they while a
// backup copies the folder, and while any other screen is open (what it shows
// does not come from the lists).
class DiskFollower : public QObject {
    Q_OBJECT
public:
    // baseScreen is the project list, which lies under every other screen
    // and owns the follower; showTable makes its rows show the table afresh.
    DiskFollower(Store &store, Screen *baseScreen, std::function<void()> showTable);

    FolderWatch &watch() { return watch_; }
    // True while changes wait for a dialog, menu or box to close.
    bool isWaiting() const { return waiting_; }

    // Takes in whatever waits, or waits on (isWaiting) while that may not be done.
    void takeInWhenFree();

signals:
    // Changes were taken in and shown (also when nothing had changed after all).
    void followed(const TakenInChanges &taken);

private:
    void folderChanged(const QStringList &names);
    bool mayTakeInNow() const;
    void takeIn();
    QStringList mergeConflictCopies(const QStringList &names);
    QStringList conflictCopiesAmong(const QStringList &names);

    Store &store_;
    Screen *baseScreen_;
    std::function<void()> showTable_;
    FolderWatch watch_;
    QStringList changedNames_;
    bool waiting_ = false;
    bool lookAtWholeFolder_ = true;
    QTimer retry_;
    // Copies that could not be merged, told once each.
    QSet<QString> toldCopies_;
};
