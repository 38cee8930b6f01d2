#pragma once

#include <QString>

// The Backup screen's two targets and the About screen's tagline, the word
// before the version, its two links and the credits its first link shows (two
// paragraphs, apart by an empty line). Keep the order: the text tables are
// laid out by it.
enum class ScreenText {
    ToStorageCard,
    ToDocumentsFolder,
    Tagline,
    Version,
    Credits,
    Donate,
    CreditsText,
};

// In the current language (interfaceLanguage() 1 German, 2 Italian, 3 French,
// any other English). Built in, like the item menu's Edit and Copy: the
// language files hold only the interface texts. Version ends in the space
// (or, in French, the space and colon) the version number follows.
QString screenText(ScreenText text);
