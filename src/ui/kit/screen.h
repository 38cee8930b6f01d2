#pragma once

#include <QString>
#include <QWidget>

class QMenu;

// Command numbers the screens share.
enum ScreenCommand { CommandOk = 1, CommandCancel = 2, CommandDone = 106 };

// One screen of the program: a child widget of the frame that covers the area
// between the frame's top bar and its soft-key bar (or, for a floating screen
// such as the entry dialog, the whole frame; the two bars stay above it and
// show its title and soft keys). While it is shown the screens below it get no
// input, and its opener waits in runModal() or openScreen() (ui/kit/modal.h).
class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget *parent = nullptr);

    // A soft key of the frame's bottom bar. A key with a menu opens it.
    struct SoftKey {
        QString text;  // empty: no key
        int command = 0;  // sent to command() when pressed
        QMenu *menu = nullptr;
        // Shown in the tooltip and bound while the screen is on top, e.g.
        // "Ctrl+Return"; several are separated by "; " ("Alt+O; F10").
        QString shortcut;
    };

    virtual QString topBarTitle() const;  // default "Zorvane"
    // What the window's title names while the screen is on top, as its header
    // names it ("Work" gives "Work — Zorvane"); empty: the screen under it
    // is named for a floating screen, "Zorvane" alone for another.
    virtual QString windowName() const { return {}; }
    virtual bool showsOkButton() const { return false; }  // the top bar's "ok" sends CommandOk
    virtual SoftKey leftSoftKey() const { return {}; }
    virtual SoftKey rightSoftKey() const { return {}; }
    // A floating screen covers the whole frame and paints its own backdrop.
    virtual bool isFloating() const { return false; }

    // The "Done" soft key (text 2, CommandDone) with the screen's shortcuts for it.
    static SoftKey doneSoftKey(const QString &shortcut = QString());

    // A soft key, the "ok" button, Escape or a shortcut was used. By default
    // CommandOk, CommandCancel and CommandDone finish the screen with the
    // command as its result, and other commands do nothing.
    virtual void command(int id);

    // The program is closing (the window was closed) while this screen is
    // open; called for every open screen, the topmost first, before the
    // shutdown sequence. A screen that holds unsaved work saves it here. It
    // returns false only when that work could not be saved and the program
    // should stay open (after telling the user why).
    virtual bool programClosing() { return true; }

    // Ends the screen: its runModal() returns result.
    void finish(int result);
    bool isFinished() const { return finished_; }
    int result() const { return result_; }

signals:
    void finished(int result);
    // Title, "ok" button or soft keys changed: the frame shows them anew.
    void softKeysChanged();

protected:
    // Escape (with any modifiers) that no widget of the screen had a use for.
    // By default it cancels the screen: command(CommandCancel).
    virtual void escapePressed();
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool finished_ = false;
    int result_ = 0;
};
