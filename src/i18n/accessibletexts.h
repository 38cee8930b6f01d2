#pragma once

#include <QString>

// What the screen reader hears of a row beyond its text, the page a list
// shows, and the buttons the screens paint in their header band; the item
// menu's entry that shows an item's whole text. Keep the
// order: the text tables are laid out by it.
enum class AccessibleText {
    Done,
    MarkedForReview,
    Marker,
    PageOf,
    ShowWholeText,
    WholeText,
    Back,
    NewProject,
    NewItem,
    EditItem,
};

// In the current language (interfaceLanguage() 1 German, 2 Italian, 3 French,
// any other English). Built in, like Find's texts: the language files hold only
// the interface texts. PageOf holds %1 (the page, from 1) and %2 (the pages).
QString accessibleText(AccessibleText text);

// "page 2 of 5" for page 1 of the last page 4, both counted from 0.
QString pageOfText(int currentPage, int lastPage);
