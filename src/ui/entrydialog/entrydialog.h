#pragma once

#include "store/itemops.h"
#include "ui/kit/screen.h"

#include <QString>

#include <QImage>

class QLabel;
class QLineEdit;
class Store;

// Most UTF-16 code units of the entered text that are used.
inline constexpr int EntryTextLimit = 98;

// The parameter of a dialog that stores nothing: the text it takes is handed
// back (enteredText), for a screen that keeps it elsewhere (a recurring item).
inline constexpr int EntryTextOnly = -2;

// The one-line entry that floats over the current screen: a new project's
// name (parameter -1) or a new item appended to project `parameter`, of
// store, or with editLine set the new text of that line of the project's
// held list, put where it stands (editItem). It opens showing `prefill`
// (Rename and move and Edit pass the item's text).
// Opened with openScreen<EntryDialog>(store, owner, parameter); its result is
// CommandOk or CommandDone when confirmed, CommandCancel when closed with
// nothing stored.
class EntryDialog : public Screen {
    Q_OBJECT
public:
    // It floats over the frame, or without one over owner's window; what lies
    // behind it there is its backdrop, taken now, before it is shown.
    EntryDialog(Store &store, QWidget *owner, int parameter, const QString &prefill = {},
                int editLine = -1);

    bool showsOkButton() const override { return true; }
    SoftKey leftSoftKey() const override;
    bool isFloating() const override { return true; }
    void command(int id) override;

    // The dialog's rectangle and its edit, in this widget's coordinates.
    QRect dialogRect() const;
    QLineEdit *edit() const { return edit_; }
    // Why the last name was refused; empty when none was.
    QString refusal() const;
    // What confirming an edit did (NoItem until then, and for an addition).
    ItemChange itemChange() const { return change_; }
    // The text confirmed in an EntryTextOnly dialog (cut as an item is).
    QString enteredText() const { return entered_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirm(int id);
    void refuse(const QString &reason);
    void layOut();

    Store &store_;
    int parameter_;
    int editLine_ = -1;
    ItemChange change_ = ItemChange::NoItem;
    QString entered_;
    QImage backdrop_;
    QLineEdit *edit_ = nullptr;
    QLabel *reason_ = nullptr;
};
