#pragma once

#include <QString>
#include <QWidget>

class QMenu;

// Command numbers the screens share.
enum ScreenCommand { CommandOk = 1, CommandCancel = 2, CommandDone = 106 };

// One screen of the program: a child widget of the frame that covers the area
// between the frame's top bar and its soft-key bar (or, for a floating screen
// such as the entry dialog, the whole frame). While it is shown the screens
// below it get no input, and its opener waits in runModal().
class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget *parent = nullptr);

    // A soft key of the frame's bottom bar. A key with a menu opens it.
    struct SoftKey {
        QString text;     // empty: no key
        int command = 0;  // sent to command() when pressed
        QMenu *menu = nullptr;
        QString shortcut;  // shown in the tooltip, e.g. "Ctrl+Return"
    };

    virtual QString topBarTitle() const;                 // default "Zorvane"
    virtual bool showsOkButton() const { return false; }  // the top bar's "ok" sends CommandOk
    virtual SoftKey leftSoftKey() const { return {}; }
    virtual SoftKey rightSoftKey() const { return {}; }
    virtual bool isFloating() const { return false; }  // covers the whole frame, paints its own backdrop

    // A soft key, the "ok" button or a shortcut was used.
    virtual void command(int id);

    // Ends the screen: its runModal() returns result.
    void finish(int result);
    bool isFinished() const { return finished_; }
    int result() const { return result_; }

signals:
    void finished(int result);
    void softKeysChanged();

private:
    bool finished_ = false;
    int result_ = 0;
};

// Shows screen over the frame and waits in a nested event loop until it
// finishes (or the program is closing). Returns the screen's result.
int runModal(Screen *screen);
