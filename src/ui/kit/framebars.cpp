/*
 * Draws the frame's top and bottom bars and passes clicks and shortcuts on them to the screen they
 * show. showScreen() copies the title or the soft keys out of the screen, so a later change in the
 * screen reaches a bar only through another showScreen(). The screen itself is held by a QPointer,
 * which turns null when the screen is destroyed, and a press then does nothing. In SoftKeyBar
 * clicks and shortcuts meet in press(), which opens the key's menu or sends its command.
 */
#include "ui/kit/framebars.h"

#include "ui/kit/mnemonics.h"

#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>

namespace {

QToolButton *makeBarButton(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // A click on a bar button must leave the keyboard focus with the widget that has it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

void paintBar(QWidget *bar, bool lineAtTop)
{
    QPainter painter(bar);
    const QPalette &palette = bar->palette();
    painter.fillRect(bar->rect(), palette.color(QPalette::Window));
    painter.setPen(palette.color(QPalette::Mid));
    // The last pixel row is height - 1: in a bar 40 pixels high the bottom line is drawn at y =
    // 39.
    const int y = lineAtTop ? 0 : bar->height() - 1;
    painter.drawLine(0, y, bar->width(), y);
}

}  // namespace

QString withShortcutHint(const QString &text, const QString &shortcut)
{
    if (shortcut.isEmpty())
        return text;
    QStringList shown;
    // One string may hold several shortcuts: "Done" with "Ctrl+Q; F2" becomes "Done (Ctrl+Q, F2)"
    // where native names read so.
    for (const QKeySequence &sequence : QKeySequence::listFromString(shortcut))
        shown.append(sequence.toString(QKeySequence::NativeText));
    // Both places are filled in a single arg() call, so a "%2" inside the text itself is not taken
    // for a placeholder.
    return QStringLiteral("%1 (%2)").arg(text, shown.join(QStringLiteral(", ")));
}

TopBar::TopBar(QWidget *parent)
    : QWidget(parent), ok_(makeBarButton(this, QStringLiteral("okButton")))
{
    setObjectName(QStringLiteral("topBar"));
    ok_->setText(QStringLiteral("ok"));
    ok_->hide();
    connect(ok_, &QToolButton::clicked, this, [this] {
        if (screen_)
            screen_->command(CommandOk);
    });
}

void TopBar::showScreen(Screen *screen)
{
    screen_ = screen;
    title_ = screen ? screen->topBarTitle() : QString();
    // A screen reader names the bar by its title, and the screen as its
    // header names it (a list by its project).
    setAccessibleName(title_);
    if (screen)
        screen->setAccessibleName(screen->windowName().isEmpty() ? title_ : screen->windowName());
    ok_->setVisible(screen && screen->showsOkButton());
    ok_->setToolTip(screen ? withShortcutHint(QStringLiteral("ok"), {}) : QString());
    // The title is painted by paintEvent(), not held by a label, so a new one needs a repaint.
    update();
}

void TopBar::paintEvent(QPaintEvent *)
{
    // paintBar() ends its own painter on return, before the next one begins: a widget takes one
    // active painter at a time.
    paintBar(this, false);
    QPainter painter(this);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    const int margin = height() / 4;
    QRect textArea = rect().adjusted(margin, 0, -margin, 0);
    // The title stops one margin short of the button. In a bar 400 wide and 40 high with a button
    // 60 wide, the margin is 10, the button starts at 340 and the text's right edge is 330.
    if (ok_->isVisible())
        textArea.setRight(ok_->x() - margin);
    const QString shown =
        painter.fontMetrics().elidedText(title_, Qt::ElideRight, textArea.width());
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

void TopBar::resizeEvent(QResizeEvent *)
{
    // At least one and a half times as wide as the bar is high, and wider where the button's text
    // needs it.
    const int width = qMax(ok_->sizeHint().width(), height() * 3 / 2);
    ok_->setGeometry(this->width() - width, 0, width, height());
}

SoftKeyBar::SoftKeyBar(QWidget *parent)
    : QWidget(parent), left_(makeBarButton(this, QStringLiteral("leftSoftKey"))),
      right_(makeBarButton(this, QStringLiteral("rightSoftKey")))
{
    setObjectName(QStringLiteral("softKeyBar"));
    connect(left_, &QToolButton::clicked, this, [this] { press(true); });
    connect(right_, &QToolButton::clicked, this, [this] { press(false); });
}

void SoftKeyBar::showScreen(Screen *screen)
{
    screen_ = screen;
    // A key's own shortcut may be what opened the next screen: the old
    // shortcuts are switched off now and deleted once their signal has returned.
    for (QShortcut *shortcut : shortcuts_) {
        shortcut->setEnabled(false);
        shortcut->deleteLater();
    }
    // The vector does not own the shortcuts; emptied here, it holds no pointer to one awaiting
    // deletion when bindKey() adds the new ones.
    shortcuts_.clear();
    leftKey_ = screen ? screen->leftSoftKey() : Screen::SoftKey {};
    rightKey_ = screen ? screen->rightSoftKey() : Screen::SoftKey {};
    bindKey(left_, leftKey_, true);
    bindKey(right_, rightKey_, false);
}

void SoftKeyBar::bindKey(QToolButton *button, const Screen::SoftKey &key, bool isLeft)
{
    // An empty text means the screen has no key on this side: the button is hidden and no shortcut
    // is made.
    button->setVisible(!key.text.isEmpty());
    button->setText(key.menu ? key.text + QStringLiteral(" \u25B4") : key.text);
    button->setToolTip(withShortcutHint(key.text, key.shortcut));
    // Named without the arrow that marks a key with a menu.
    button->setAccessibleName(key.text);
    if (key.text.isEmpty())
        return;
    for (const QKeySequence &sequence : QKeySequence::listFromString(key.shortcut)) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        // Captures the side, not the key, so press() looks up whatever key that side has at that
        // moment.
        connect(shortcut, &QShortcut::activated, this, [this, isLeft] { press(isLeft); });
        shortcuts_.push_back(shortcut);
    }
}

void SoftKeyBar::press(bool isLeft)
{
    if (!screen_)
        return;
    const Screen::SoftKey &key = isLeft ? leftKey_ : rightKey_;
    QToolButton *button = isLeft ? left_ : right_;
    if (key.text.isEmpty())
        return;
    if (key.menu) {
        // The menu opens upwards from the key, inside the frame where it fits.
        const QSize size = key.menu->sizeHint();
        QPoint corner = button->mapToGlobal(QPoint(0, 0));
        // The right key's menu ends flush with the key: a key at x = 200, 200 wide, with a menu
        // 120 wide, opens it at 280.
        if (!isLeft)
            corner.rx() += button->width() - size.width();
        keepMnemonics(*key.menu);
        // exec() runs an event loop in which an action may show another screen and overwrite the
        // key referred to here, so the key is not read after it.
        key.menu->exec(QPoint(corner.x(), corner.y() - size.height()));
        return;
    }
    screen_->command(key.command);
}

void SoftKeyBar::paintEvent(QPaintEvent *)
{
    paintBar(this, true);
}

void SoftKeyBar::resizeEvent(QResizeEvent *)
{
    // The right key takes the odd pixel: a width of 401 splits into 200 and 201, with no gap.
    const int half = width() / 2;
    left_->setGeometry(0, 0, half, height());
    right_->setGeometry(half, 0, width() - half, height());
}
