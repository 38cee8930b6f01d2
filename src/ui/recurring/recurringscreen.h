#pragma once

#include "store/recurring.h"
#include "ui/kit/screen.h"

#include <vector>

class QMenu;
class RecurringRows;
class Store;

// A project's recurring list: its recurring items under the header band
// "<name> - Recurring" and its "+", each with its period in words. Add,
// Change and Remove are on the "Menu" soft key, the row's context menu and
// the keys (Insert or Ctrl+N, Return or F2, Delete); the text is taken by the
// entry dialog, the period by the period picker. Each change reads the file
// afresh and saves it at once, so a change another machine made meanwhile
// stays. Opened with openScreen<RecurringScreen>(store, project); "Done",
// "ok" and Escape close it, and what fell due today is then added to the list.
class RecurringScreen : public Screen {
    Q_OBJECT
public:
    RecurringScreen(Store &store, int project, QWidget *parent = nullptr);

    bool showsOkButton() const override { return true; }
    SoftKey leftSoftKey() const override;
    SoftKey rightSoftKey() const override;
    QString windowName() const override { return title(); }
    void command(int id) override;

    QString title() const;
    // The file may have changed elsewhere (zorvane-cli): the rows show it afresh.
    void followChanges();
    RecurringRows *rows() const { return rows_; }
    QMenu *menu() const { return menu_; }
    // The right end of the header band where a tap adds an item.
    QRect addZone() const;

    enum Command { CommandAdd = 201, CommandChange = 202, CommandRemove = 203 };

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void addItem();
    void changeItem();
    void removeItem();
    void showMenu(QPoint globalPoint);
    // Reads the file afresh, applies change to it and saves it; false (and
    // the user told) when the file could not be read or written.
    template<typename Change> bool changeFile(Change &&change);
    void reload();
    void tellNotSaved();

    Store &store_;
    int project_;
    QString key_;
    RecurringRows *rows_;
    QMenu *menu_;
};

// Opens the recurring list of project `project` and, once it is closed, adds
// to the list what fell due today (a new item whose day is today), the table
// saved; true when items were added (the opener shows them).
bool openRecurringList(Store &store, int project);
