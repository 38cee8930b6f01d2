#pragma once

#include "store/diskchanges.h"
#include "store/search.h"
#include "ui/kit/screen.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

class FindRows;
class QLineEdit;
class Store;

// Where a found line lies, as Find hands it to the screen it was opened from:
// that screen opens the project's item list at the page that shows the line,
// with its row selected, or the history or archive viewer at its page.
struct FoundPlace {
    int kind = ListKindList;  // a ListKind
    QString key;  // the project's key
    int line = -1;
};

// Find: a field under the header band "Find", and under it every line of the
// lists, archives and histories that holds what is typed, searched again as
// the user types. The field keeps the keyboard focus; Up, Down, Page Up and
// Page Down move through the found lines, Enter or a click goes to one,
// Escape goes back. The files are read on a thread of their own once there is
// something to find: the field takes every key meanwhile, a line says how far
// the reading is once it lasts beyond a frame, and the rows come when it is
// done; leaving Find stops it. Opened over the project list, or over an item list whose
// project then comes first: openScreen is not used, since the opener reads
// chosen() once runModal returns.
class FindScreen : public Screen {
    Q_OBJECT
public:
    QString windowName() const override;
    FindScreen(Store &store, Screen *opener, const QString &firstKey = {},
               QWidget *parent = nullptr);
    ~FindScreen() override;

    bool showsOkButton() const override { return true; }
    SoftKey leftSoftKey() const override;
    void command(int id) override;

    // The screen Find was opened over.
    Screen *opener() const { return opener_; }
    // The line the user went to; nullopt when Find was left without one.
    const std::optional<FoundPlace> &chosen() const { return chosen_; }

    // Changes were taken in from disk (the names of the files that changed,
    // and what the store took in): what was read of them is read again and
    // the search made afresh.
    void followChanges(const QStringList &changedNames, const TakenInChanges &taken);

    QLineEdit *field() const { return field_; }
    FindRows *rows() const { return rows_; }
    const Finder &finder() const { return finder_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void search();
    void go(int row);
    void takeRead();
    void showReading();

    Store &store_;
    Screen *opener_;
    Finder finder_;
    QLineEdit *field_;
    FindRows *rows_;
    std::optional<FoundPlace> chosen_;
    QTimer readingTimer_;
};
