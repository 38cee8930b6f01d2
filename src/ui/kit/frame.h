#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class Screen;
struct Settings;
class TopBar;
class SoftKeyBar;

// The one top-level window, the program's whole "screen": a top bar with the
// current screen's title (and its "ok" button), the soft-key bar at the
// bottom, and the open screens stacked between them, the project list lowest.
class Frame : public QWidget {
    Q_OBJECT
public:
    Frame();
    ~Frame() override;

    // The frame that exists, or nullptr.
    static Frame *instance();

    // Height of the top bar and of the soft-key bar, in pixels.
    static int barHeight();

    // The screen shown under every other one (the project list); the frame owns it.
    void setBaseScreen(Screen *screen);
    Screen *topScreen() const;
    int openScreenCount() const { return int(screens_.size()); }

    // runModal's side: puts screen on top of the stack, and takes it off again.
    void openScreen(Screen *screen);
    void closeScreen(Screen *screen);

    // Where a screen that is not floating lies: between the two bars.
    QRect screenArea() const;

    // Client size of the first start (240 x 320 design units), or the size and
    // position remembered in the settings store.
    void restoreRememberedGeometry();

    // The zoom of a first start on the primary screen: the largest step at
    // which the first start's window is at most 60 % of its available height.
    static int firstStartZoom();
    // Draws everything at `percent` (a step, see core/scale.h): the fonts are
    // made again, the window grows or shrinks by as much (within the
    // screen's room) and every screen is laid out and painted anew. Ctrl+=
    // (Ctrl++), Ctrl+- and Ctrl+0 go a step up, a step down and back to 100 %.
    void setZoom(int percent);
    void zoomBy(int steps);
    // Stores the size and position as `geometry`, into an existing settings store only.
    void rememberGeometry(Settings &settings) const;

    // The interface language changed: every open screen is sent a
    // QEvent::LanguageChange (it reaches their children and repaints them),
    // and the bars show the top screen's title and soft keys again.
    void refreshTexts();

    // "Work — Zorvane": the window's title names the screen on top (Screen::windowName).
    static QString windowTitleFor(const QString &name);

    // Brings the window, with whatever screen is open, to the front (a second start asks for it).
    void raiseWindow();

    // Both ways of ending the program end here: every open screen is told
    // (programClosing), the shutdown sequence runs once, the window hides and
    // every nested loop returns. Returns false when a screen kept the program
    // open, or when a message box is up: then the close is carried out once
    // the box is answered and its caller has acted on the answer.
    bool closeProgram();
    bool isClosing() const { return closing_; }

    // What closing runs once, after every open screen was told and before the
    // window hides: the program's shutdown sequence (settings, table, state).
    void setShutdownSequence(std::function<void()> sequence)
    {
        shutdownSequence_ = std::move(sequence);
    }

    // showMessage's side: while a box is up the frame, its bars included,
    // takes no input (a click on it brings the box to the front).
    void messageBoxOpened(QWidget *box);
    void messageBoxClosed(QWidget *box);

    // With this set (by the program's main), closing also ends the main event loop.
    void setEndsApplication(bool ends) { endsApplication_ = ends; }

signals:
    // The program is closing: every runModal() loop returns.
    void programClosing();
    // Once, when the first paint of the window is over: what the first
    // screen does not need (the window icon, the raise requests of a second
    // start) is set up from here, so it does not hold up that paint.
    void firstPainted();
    // The screen on top is another one now: a screen was opened over it, or
    // the one on top finished or went.
    void topScreenChanged();
    // The zoom is another now (setZoom): whoever keeps the setting stores it.
    void zoomChanged(int percent);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct OpenScreen {
        QPointer<Screen> screen;
        QPointer<QWidget> focusBefore;
    };

    void placeScreens();
    void applyZoomFont();
    void showTopScreen();
    void showWindowTitle();
    void noteTopScreen();
    void screenWent();
    bool blocksInput(QWidget *receiver) const;
    bool isInBars(QWidget *widget) const;
    bool isSecondClickOfOpening(QWidget *receiver, QEvent *event) const;

    TopBar *topBar_ = nullptr;
    SoftKeyBar *softKeyBar_ = nullptr;
    QWidget *shownMessageBox() const;

    std::vector<OpenScreen> screens_;
    QPointer<Screen> shownTop_;
    std::vector<QPointer<QWidget>> messageBoxes_;
    bool closeAfterMessageBox_ = false;
    QElapsedTimer topOpenedAt_;
    bool swallowNextRelease_ = false;
    bool closing_ = false;
    bool endsApplication_ = false;
    bool painted_ = false;
    std::function<void()> shutdownSequence_;
};

// The size of the program's "screen": the frame's client area (top bar
// and soft-key bar included). Falls back to the primary screen when no frame exists.
int screenWidth();
int screenHeight();
