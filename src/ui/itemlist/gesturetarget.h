#pragma once

#include "ui/kit/screen.h"

class Store;

// The screen the item list's gestures act on, as they see it: it shows one
// project's list of one store, brings it up to date and shows its header
// buttons' look.
// ItemListScreen is the one; the gestures need no more of it than this.
class GestureTarget : public Screen {
    Q_OBJECT
public:
    using Screen::Screen;

    // The store whose list is shown, and the record index of the project shown.
    virtual Store &store() const = 0;
    virtual int project() const = 0;

    // True when the screen was opened with a record index of the held table.
    virtual bool showsProject() const = 0;

    // Brings the rows up to date after the page state or the list has changed:
    // the page is worked out again and repainted before this returns.
    virtual void refreshListView(int project) = 0;

    // Sets a header button's look (HeaderButtonShown or HeaderButtonPressed) and repaints the band.
    virtual void setHeaderButtons(int backState, int addState) = 0;
    virtual int backButtonState() const = 0;
    virtual int addButtonState() const = 0;

    // Opens Find over the screen (the item menu's last entry); nothing by default.
    virtual void openFind() { }
};
