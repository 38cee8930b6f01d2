/*
 * Runs the program's single window: it keeps the open screens in a stack between two bars and
 * decides which of them gets input and focus. Opening or closing a screen changes the stack, and
 * showTopScreen then brings the bars, the title and the focus in line with the new top. An event
 * filter on the whole application holds input back from the screens below the top one, and from
 * the whole frame while a message box is up. A zoom change remakes the fonts before anything is
 * laid out again. Closing asks the screens first and waits for an open message box.
 */
#include "ui/kit/frame.h"

#include "core/settings.h"
#include "ui/kit/display.h"
#include "ui/kit/fonts.h"
#include "ui/kit/framebars.h"
#include "ui/kit/menustyle.h"
#include "ui/kit/screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>

#include <utility>

namespace {

// Set by the constructor and cleared by the destructor, so instance() gives nullptr before and
// after the frame's life.
Frame *theFrame = nullptr;

constexpr int FirstStartWidthUnits = 240;
constexpr int FirstStartHeightUnits = 320;

// The events the filter may swallow. Focus and paint events are not among them: eventFilter lets
// those through and reacts to them separately.
bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ToolTip:
        return true;
    default:
        return false;
    }
}

// False when either pointer is null. isAncestorOf stays inside one window, so a dialog or menu
// that has the frame as its parent does not count as within it.
bool isWithin(const QWidget *widget, const QWidget *area)
{
    return widget && area && (widget == area || area->isAncestorOf(widget));
}

}  // namespace

Frame::Frame() : topBar_(new TopBar(this)), softKeyBar_(new SoftKeyBar(this))
{
    theFrame = this;
    setObjectName(QStringLiteral("frame"));
    setWindowTitle(QStringLiteral("Zorvane"));
    // Four bar heights leave room for both bars and as much again for the screen between them.
    setMinimumSize(ScaleX(120), barHeight() * 4);
    resize(ScaleX(FirstStartWidthUnits), ScaleY(FirstStartHeightUnits));
    applyZoomFont();
    const std::pair<QKeySequence, int> zoomKeys[] = {{QKeySequence(Qt::CTRL | Qt::Key_Equal), 1},
                                                     {QKeySequence(Qt::CTRL | Qt::Key_Plus), 1},
                                                     {QKeySequence(Qt::CTRL | Qt::Key_Minus), -1},
                                                     {QKeySequence(Qt::CTRL | Qt::Key_0), 0}};
    for (const auto &[keys, steps] : zoomKeys) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // A step of 0 stands for the reset, since zoomBy(0) would leave the zoom where it is.
        connect(shortcut, &QShortcut::activated, this, [this, steps = steps] {
            if (steps == 0)
                setZoom(ZoomNormal);
            else
                zoomBy(steps);
        });
    }
    // Installed on the application, because the events to hold back go to the screens' child
    // widgets and not to the frame.
    qApp->installEventFilter(this);
}

Frame::~Frame()
{
    qApp->removeEventFilter(this);
    // The screens still open go with the frame's children: none is to tell
    // a frame that is being destroyed that it went.
    for (const OpenScreen &open : screens_) {
        if (open.screen)
            disconnect(open.screen, &QObject::destroyed, this, &Frame::screenWent);
    }
    if (theFrame == this)
        theFrame = nullptr;
}

Frame *Frame::instance()
{
    return theFrame;
}

int Frame::barHeight()
{
    return ScaleY(26);
}

void Frame::setBaseScreen(Screen *screen)
{
    screen->setParent(this);
    // Goes in at the front, the bottom of the stack, so it lies under screens that are already
    // open.
    screens_.insert(screens_.begin(), OpenScreen {screen, nullptr});
    placeScreens();
    showTopScreen();
}

Screen *Frame::topScreen() const
{
    // The entry of a deleted screen stays in the list with its pointer cleared, so the search goes
    // on to the next one below.
    for (auto it = screens_.rbegin(); it != screens_.rend(); ++it) {
        if (it->screen)
            return it->screen;
    }
    return nullptr;
}

void Frame::openScreen(Screen *screen)
{
    // The focus widget has to be read here, before showTopScreen moves the focus to the new
    // screen. setParent also hides the screen, so it is visible again only once showTopScreen has
    // run.
    screens_.push_back(OpenScreen {screen, QApplication::focusWidget()});
    screen->setParent(this);
    connect(screen, &QObject::destroyed, this, &Frame::screenWent, Qt::UniqueConnection);
    // Starts the time in which isSecondClickOfOpening looks for the rest of a double click. A
    // release still awaited for an earlier screen is forgotten, so the new one does not lose its
    // own.
    topOpenedAt_.start();
    swallowNextRelease_ = false;
    placeScreens();
    showTopScreen();
}

void Frame::closeScreen(Screen *screen)
{
    for (auto it = screens_.begin(); it != screens_.end(); ++it) {
        if (it->screen != screen)
            continue;
        // Copied out first, because erasing the entry destroys it. The loop must also end after
        // the erase, which makes its iterator invalid.
        QPointer<QWidget> focusBefore = it->focusBefore;
        screens_.erase(it);
        disconnect(screen, &QObject::destroyed, this, &Frame::screenWent);
        screen->hide();
        showTopScreen();
        // showTopScreen has already put the focus in the new top screen; the remembered widget
        // takes it over only if it still exists and lies in that screen. Closing a screen further
        // down therefore leaves the focus alone.
        if (focusBefore && isWithin(focusBefore, topScreen()))
            focusBefore->setFocus(Qt::OtherFocusReason);
        return;
    }
}

QRect Frame::screenArea() const
{
    // With bars of 26 pixels and a window 320 high, the area starts at 26 and is 268 high. A
    // window lower than its two bars gives a height of 0, not a negative one.
    return QRect(0, barHeight(), width(), qMax(0, height() - 2 * barHeight()));
}

void Frame::placeScreens()
{
    for (const OpenScreen &open : screens_) {
        if (open.screen)
            open.screen->setGeometry(open.screen->isFloating() ? rect() : screenArea());
    }
    topBar_->setGeometry(0, 0, width(), barHeight());
    softKeyBar_->setGeometry(0, height() - barHeight(), width(), barHeight());
}

void Frame::showTopScreen()
{
    Screen *top = topScreen();
    if (top) {
        top->show();
        top->raise();
        // A screen comes through here each time it is on top again. Without the disconnect each
        // pass would add another connection, as Qt cannot recognise a repeated lambda as the same
        // one.
        disconnect(top, &Screen::softKeysChanged, this, nullptr);
        connect(top, &Screen::softKeysChanged, this, [this, top] {
            // Screens lower in the stack keep their connection, so a change in one of them must
            // not reach the bars.
            if (top == topScreen()) {
                topBar_->showScreen(top);
                softKeyBar_->showScreen(top);
                showWindowTitle();
            }
        });
        if (!isWithin(QApplication::focusWidget(), top))
            top->setFocus(Qt::OtherFocusReason);
    }
    // The bars stay above every screen, floating ones too.
    topBar_->raise();
    softKeyBar_->raise();
    topBar_->showScreen(top);
    softKeyBar_->showScreen(top);
    showWindowTitle();
    // Comes last, so that whoever hears topScreenChanged finds the bars and the title already up
    // to date.
    noteTopScreen();
}

QString Frame::windowTitleFor(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("Zorvane") : name + QStringLiteral(" \u2014 Zorvane");
}

// A desktop's task switcher tells the windows apart by their titles.
void Frame::showWindowTitle()
{
    QString name;
    // A floating screen without a name leaves the title to the screen below it: over "Work" the
    // title stays "Work — Zorvane". The first screen that does not float ends the search, even
    // when its name is empty.
    for (auto it = screens_.rbegin(); it != screens_.rend() && name.isEmpty(); ++it) {
        if (!it->screen)
            continue;
        name = it->screen->windowName();
        if (!it->screen->isFloating())
            break;
    }
    setWindowTitle(windowTitleFor(name));
}

void Frame::noteTopScreen()
{
    Screen *top = topScreen();
    if (top == shownTop_)
        return;
    // Stored before the signal, so a slot that leads back here with the same screen on top does
    // not emit it again.
    shownTop_ = top;
    emit topScreenChanged();
}

// A screen deleted while it was open leaves the one under it on top. Posted:
// the screen is still being destroyed.
void Frame::screenWent()
{
    QMetaObject::invokeMethod(this, &Frame::noteTopScreen, Qt::QueuedConnection);
}

void Frame::restoreRememberedGeometry()
{
    // Without a settings store, or with a geometry that is empty or cannot be restored, the window
    // gets the first start's size.
    if (const auto settings = openSettingsKey()) {
        const QByteArray remembered = settings->value(SettingsKey::Geometry).toByteArray();
        if (!remembered.isEmpty() && restoreGeometry(remembered))
            return;
    }
    resize(ScaleX(FirstStartWidthUnits), ScaleY(FirstStartHeightUnits));
}

int Frame::firstStartZoom()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return ZoomNormal;
    // The window's height at 100 %, whatever the zoom is now.
    const int height = mulDivRound(ScaleY(FirstStartHeightUnits), ZoomNormal, zoomPercent());
    // The leading :: picks the free function of the same name; without it the call would look up
    // this member.
    return ::firstStartZoom(height, screen->availableGeometry().height());
}

void Frame::zoomBy(int steps)
{
    setZoom(zoomPercent() + steps * ZoomStep);
}

void Frame::setZoom(int percent)
{
    const int before = zoomPercent();
    setZoomPercent(percent);
    // Read back, so the window grows by the zoom that took effect and not by the one asked for. If
    // the zoom did not change, nothing is laid out and no signal goes out.
    const int now = zoomPercent();
    if (now == before)
        return;
    makeFonts();
    applyZoomFont();
    setMinimumSize(ScaleX(120), barHeight() * 4);
    // A maximized or full-screen window keeps its size. Otherwise 240 x 320 going from 100 to 150
    // % becomes 360 x 480, cut to the screen's available room; the minimum size is applied last
    // and wins over that limit.
    if (!isMaximized() && !isFullScreen()) {
        QSize size(mulDivRound(width(), now, before), mulDivRound(height(), now, before));
        if (const QScreen *shownOn = screen())
            size = size.boundedTo(shownOn->availableGeometry().size());
        resize(size.expandedTo(minimumSize()));
    }
    placeScreens();
    // The screens lay out from their size; one whose size stayed (the
    // window could not grow) is laid out at the new scale all the same.
    for (QWidget *widget : {static_cast<QWidget *>(topBar_), static_cast<QWidget *>(softKeyBar_)}) {
        QResizeEvent again(widget->size(), widget->size());
        QCoreApplication::sendEvent(widget, &again);
    }
    for (const OpenScreen &open : screens_) {
        if (!open.screen)
            continue;
        QResizeEvent again(open.screen->size(), open.screen->size());
        QCoreApplication::sendEvent(open.screen, &again);
    }
    for (QWidget *widget : findChildren<QWidget *>())
        widget->update();
    update();
    emit zoomChanged(now);
}

namespace {

QFont zoomedFont(QFont font)
{
    // A QFont holds its size in points or in pixels, and the unused one reads as -1. At 150 %, 9
    // points become 13.5 and 12 pixels become 18.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * zoomPercent() / ZoomNormal);
    else if (font.pixelSize() > 0)
        font.setPixelSize(mulDivRound(font.pixelSize(), zoomPercent(), ZoomNormal));
    return font;
}

}  // namespace

// The bars and the widgets that draw with the desktop's font (buttons,
// labels) grow with the zoom too; at 100 % they keep the desktop's own.
// Menus and tooltips are windows of their own, which take their class's
// font and not the frame's: theirs grows from the desktop's by as much (a
// menu's rows with it), for every one made from now on and every menu made
// before (the Options menu), which kept the font it was made with.
void Frame::applyZoomFont()
{
    // Kept from the first call, before the lines below replace them. Scaling the current fonts
    // instead would add up: 9 points at 110 and then 120 % would give 11.88 instead of 10.8.
    static const QFont desktopMenuFont = QApplication::font("QMenu");
    static const QFont desktopToolTipFont = QToolTip::font();
    const QFont menuFont = zoomedFont(desktopMenuFont);
    QApplication::setFont(menuFont, "QMenu");
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(widget))
            menu->setFont(menuFont);
    }
    QToolTip::setFont(zoomedFont(desktopToolTipFont));
    // An empty QFont takes back the frame's own setting, so it follows the application's font
    // again.
    setFont(zoomPercent() == ZoomNormal ? QFont() : zoomedFont(QApplication::font()));
}

void Frame::rememberGeometry(Settings &settings) const
{
    storeSettings(settings, {{SettingsKey::Geometry, saveGeometry()}});
}

void Frame::refreshTexts()
{
    for (const OpenScreen &open : screens_) {
        if (!open.screen)
            continue;
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(open.screen, &change);
    }
    topBar_->showScreen(topScreen());
    softKeyBar_->showScreen(topScreen());
    showWindowTitle();
}

void Frame::raiseWindow()
{
    if (closing_)
        return;
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    // Brought forward after the frame, which would otherwise cover the box or dialog that is
    // waiting for an answer.
    QWidget *inFront = shownMessageBox();
    if (!inFront)
        inFront = QApplication::activeModalWidget();
    if (inFront) {
        inFront->raise();
        inFront->activateWindow();
    }
}

void Frame::messageBoxOpened(QWidget *box)
{
    messageBoxes_.emplace_back(box);
}

void Frame::messageBoxClosed(QWidget *box)
{
    // Also drops the entries of boxes that were deleted in the meantime. A close that was put off
    // waits until no box is left.
    std::erase_if(messageBoxes_,
                  [box](const QPointer<QWidget> &open) { return !open || open == box; });
    if (shownMessageBox() || !closeAfterMessageBox_)
        return;
    closeAfterMessageBox_ = false;
    // Posted: the box's caller acts on the answer first (marks the items,
    // deletes the project), and the close then saves that too.
    QMetaObject::invokeMethod(
        this, [this] { closeProgram(); }, Qt::QueuedConnection);
}

QWidget *Frame::shownMessageBox() const
{
    for (auto it = messageBoxes_.rbegin(); it != messageBoxes_.rend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

bool Frame::closeProgram()
{
    if (closing_)
        return true;
    if (shownMessageBox()) {
        closeAfterMessageBox_ = true;
        return false;
    }
    // Asked from the top down. The first refusal stops the close, though the screens above it have
    // been asked by then.
    for (auto it = screens_.rbegin(); it != screens_.rend(); ++it) {
        if (it->screen && !it->screen->programClosing())
            return false;
    }
    // Set before the shutdown sequence, so a second call made from within it returns at once and
    // the sequence runs only once.
    closing_ = true;
    if (shutdownSequence_)
        shutdownSequence_();
    hide();
    emit programClosing();
    if (endsApplication_)
        QCoreApplication::exit(0);
    return true;
}

void Frame::closeEvent(QCloseEvent *event)
{
    if (closeProgram())
        event->accept();
    else
        event->ignore();
}

void Frame::resizeEvent(QResizeEvent *)
{
    placeScreens();
}

bool Frame::isInBars(QWidget *widget) const
{
    return isWithin(widget, topBar_) || isWithin(widget, softKeyBar_);
}

// Widgets outside the frame are never blocked. Within it a message box blocks everything;
// otherwise the frame itself, the bars and the top screen take input, and the screens below do
// not.
bool Frame::blocksInput(QWidget *receiver) const
{
    if (!isWithin(receiver, this))
        return false;
    if (shownMessageBox())
        return true;
    if (receiver == this || isInBars(receiver))
        return false;
    return !isWithin(receiver, topScreen());
}

bool Frame::isSecondClickOfOpening(QWidget *receiver, QEvent *event) const
{
    if (!topOpenedAt_.isValid() || topOpenedAt_.elapsed() >= QApplication::doubleClickInterval() ||
        !isWithin(receiver, topScreen()))
        return false;
    // Qt marks the second press as the one that created a double click and sends the double click
    // event after it, so both have to be caught.
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    return event->type() == QEvent::MouseButtonPress &&
        (static_cast<QMouseEvent *>(event)->flags() & Qt::MouseEventCreatedDoubleClick);
}

bool Frame::eventFilter(QObject *watched, QEvent *event)
{
    if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        isWithin(static_cast<QWidget *>(watched), this)) {
        painted_ = true;
        // Queued: it runs once this paint and the flush of the window are over.
        QMetaObject::invokeMethod(this, &Frame::firstPainted, Qt::QueuedConnection);
    }
    // Polish reaches a menu before it is first shown, in time for the style to count in its
    // layout.
    if (event->type() == QEvent::Polish && qobject_cast<QMenu *>(watched))
        useZoomedMenuStyle(static_cast<QWidget *>(watched));
    // With one screen and no box there is nothing to hold back, so most events leave here.
    if ((screens_.size() < 2 && !shownMessageBox()) || !watched->isWidgetType())
        return false;
    auto *receiver = static_cast<QWidget *>(watched);
    if (QWidget *box = shownMessageBox()) {
        if (event->type() == QEvent::MouseButtonPress && isWithin(receiver, this)) {
            box->raise();
            box->activateWindow();
        }
        return isInputEvent(event->type()) && blocksInput(receiver);
    }
    if (event->type() == QEvent::FocusIn && blocksInput(receiver)) {
        // The focus event itself is let through, and the focus goes back to the top screen once it
        // has been handled.
        QTimer::singleShot(0, this, [this] {
            if (Screen *top = topScreen())
                top->setFocus(Qt::OtherFocusReason);
        });
        return false;
    }
    if (!isInputEvent(event->type()))
        return false;
    if (blocksInput(receiver))
        return true;
    // The second click of the double click that opened the top screen belongs
    // to the screen below: it must not act on the new one.
    if (isSecondClickOfOpening(receiver, event)) {
        // The release that belongs to this press is swallowed too, or the new screen would get a
        // release without a press.
        swallowNextRelease_ = true;
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && swallowNextRelease_) {
        swallowNextRelease_ = false;
        return true;
    }
    return false;
}

int screenWidth()
{
    if (Frame *frame = Frame::instance())
        return frame->width();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size().width() : 0;
}

int screenHeight()
{
    if (Frame *frame = Frame::instance())
        return frame->height();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size().height() : 0;
}
