#include "ui/settings/settingsscreen.h"

#include "core/settings.h"
#include "i18n/strings.h"
#include "store/store.h"
#include "ui/kit/display.h"
#include "ui/kit/drawingkit.h"
#include "ui/kit/fonts.h"
#include "ui/kit/frame.h"
#include "ui/settings/styletoggle.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace {

// A rectangle in design units.
struct UnitRect {
    int x, y, width, height;

    QRect scaled() const { return QRect(ScaleX(x), ScaleY(y), ScaleX(width), ScaleY(height)); }
};

// The screen was laid out in dialog units of an 8 pt dialog font, whose base
// units are 6 x 13 pixels at 96 dpi (a dialog unit is 3/2 of a design unit
// across and 13/8 down); in design units its controls lie here. The list's
// height is the closed list's, its drop-down opens below.
constexpr UnitRect LanguageLabel {3, 37, 84, 18};
constexpr UnitRect LanguageList {92, 37, 132, 0};
constexpr UnitRect BlackStyleLabel {3, 70, 84, 18};
constexpr UnitRect Toggle {92, 65, 60, 28};

// The languages offered besides English, each where a language file for it is
// found (the shipped one, or the user's own in the data directory).
struct LanguageChoice {
    QStringView name;
    int number;
};
constexpr LanguageChoice TranslatedLanguages[] = {
    {u"Deutsch", 1}, {u"Italiano", 2}, {u"Fran\u00e7ais", 3}};

bool languageFileExists(const QString &dataDir, int language)
{
    return !languageFileInUse(dataDir, language).isEmpty();
}

}  // namespace

SettingsScreen::SettingsScreen(Store &store, Settings &settings, QWidget *parent)
    : Screen(parent), store_(store), settings_(settings), font_(tahomaFont(10.5, QFont::DemiBold)),
      languages_(new QComboBox(this)), toggle_(new StyleToggle(font_, this))
{
    setObjectName(QStringLiteral("settingsScreen"));
    setAttribute(Qt::WA_OpaquePaintEvent);

    languages_->setObjectName(QStringLiteral("languageList"));
    languages_->setFont(font_);
    languages_->setAccessibleName(getString(Text::Language));
    fillLanguageList();
    const QRect list = LanguageList.scaled();
    languages_->setGeometry(list.x(), list.y(), list.width(), languages_->sizeHint().height());
    setFocusProxy(languages_);

    toggle_->setAccessibleName(getString(Text::BlackStyle));
    toggle_->setChecked(settings_.blackStyle != 0);
    QRect toggle = Toggle.scaled();
    toggle.setWidth(std::max(toggle.width(), toggle_->sizeHint().width()));
    toggle_->setGeometry(toggle);
    connect(toggle_, &StyleToggle::clicked, this, &SettingsScreen::switchStyle);
}

// English always comes first; the list is never sorted. When the language in
// use has no file any more, nothing is selected.
void SettingsScreen::fillLanguageList()
{
    languages_->clear();
    languages_->addItem(QStringLiteral("English"), 0);
    int selected = settings_.language == 0 ? 0 : -1;
    for (const LanguageChoice &choice : TranslatedLanguages) {
        if (!languageFileExists(store_.dataDir, choice.number))
            continue;
        languages_->addItem(choice.name.toString(), choice.number);
        if (settings_.language == choice.number)
            selected = languages_->count() - 1;
    }
    languages_->setCurrentIndex(selected);
}

void SettingsScreen::command(int id)
{
    if (isFinished())
        return;
    // With no entry selected the language becomes -1, which every lookup reads as English.
    if (id == CommandOk || id == CommandDone) {
        const int index = languages_->currentIndex();
        settings_.language = index < 0 ? -1 : languages_->itemData(index).toInt();
        setInterfaceLanguage(settings_.language, store_.dataDir);
    }
    Screen::command(id);
}

// The new style shows at once, on the whole screen.
void SettingsScreen::switchStyle()
{
    settings_.blackStyle = settings_.blackStyle ? 0 : 1;
    setBlackStyle(settings_.blackStyle != 0);
    toggle_->setChecked(settings_.blackStyle != 0);
    update();
    toggle_->update();
}

QString SettingsScreen::windowName() const
{
    return getString(Text::Settings);
}

void SettingsScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), windowBackground());
    paintHeaderBand(painter, width(), ::screenWidth(),
                    QStringLiteral("Zorvane %1").arg(getString(Text::Settings)), HeaderBandUnits,
                    HeaderButtonNone, HeaderButtonNone);
    painter.setFont(font_);
    painter.setPen(opaque(currentPalette().text));
    // A label too long for its place wraps to a second line below it.
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const QRect language = LanguageLabel.scaled();
    painter.drawText(language.adjusted(0, 0, 0, language.height()), flags,
                     getString(Text::Language));
    const QRect blackStyle = BlackStyleLabel.scaled();
    painter.drawText(blackStyle.adjusted(0, 0, 0, blackStyle.height()), flags,
                     getString(Text::BlackStyle));
}

// Enter is "Done" wherever the focus is (an open drop-down takes it first).
void SettingsScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        command(CommandDone);
        return;
    }
    Screen::keyPressEvent(event);
}

bool SettingsScreen::focusNextPrevChild(bool)
{
    QWidget *next = toggle_->hasFocus() ? static_cast<QWidget *>(languages_) : toggle_;
    next->setFocus(Qt::TabFocusReason);
    return true;
}
