#pragma once

#include "ui/kit/screen.h"

#include <QFont>

class QComboBox;
class Store;
class StyleToggle;
struct Settings;

// The Settings screen, under the header band "Zorvane Settings": the
// interface language, chosen from the languages whose files are in the data
// directory and applied on leaving with "Done" or "ok" (never on Escape), and
// the black style, switched at once by its toggle and kept however the screen
// is left. Both stay in settings, in memory; they are stored when the program
// ends. The language files are those of store's data directory.
class SettingsScreen : public Screen {
    Q_OBJECT
public:
    QString windowName() const override;
    SettingsScreen(Store &store, Settings &settings, QWidget *parent = nullptr);

    bool showsOkButton() const override { return true; }
    SoftKey leftSoftKey() const override { return doneSoftKey(); }
    void command(int id) override;

    QComboBox *languageList() const { return languages_; }
    StyleToggle *styleToggle() const { return toggle_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Tab and Shift+Tab go between the language list and the toggle only.
    bool focusNextPrevChild(bool next) override;

private:
    void fillLanguageList();
    void switchStyle();

    Store &store_;
    Settings &settings_;
    QFont font_;
    QComboBox *languages_;
    StyleToggle *toggle_;
};
