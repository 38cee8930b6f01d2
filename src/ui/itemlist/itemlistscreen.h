#pragma once

#include "store/diskchanges.h"
#include "ui/itemlist/gesturetarget.h"
#include "ui/kit/drawingkit.h"

#include <QString>

class ItemListGestures;
struct FoundPlace;
class ItemRows;
class Store;

// Commands of the item list besides the shared ones.
enum ItemListCommand { CommandAddItem = 124 };

// The item list screen: one project's list, a page at a time, under a header
// band with the project's name, "<" (back) and "+" (add). Opened with
// openScreen<ItemListScreen>(store, project).
class ItemListScreen : public GestureTarget {
    Q_OBJECT
public:
    // How the screen opens: as the user opens the project, or again after the
    // list could not be saved as it closed, telling the user so.
    enum class Opening { Plain, AfterFailedSave };

    ItemListScreen(Store &store, int project, QWidget *parent = nullptr);
    ItemListScreen(Store &store, int project, Opening opening, QWidget *parent = nullptr);
    ~ItemListScreen() override;

    bool showsOkButton() const override { return true; }
    SoftKey leftSoftKey() const override;
    SoftKey rightSoftKey() const override;
    void command(int id) override;
    bool programClosing() override;

    Store &store() const override { return store_; }
    int project() const override { return project_; }
    bool showsProject() const override { return showsProject_; }
    void refreshListView(int project) override;
    void setHeaderButtons(int backState, int addState) override;
    int backButtonState() const override { return backButtonState_; }
    int addButtonState() const override { return addButtonState_; }
    // Find over this list (Ctrl+F, F3, the item menu's "Find"), this project
    // first; going to a line shows it here, another project's list in its
    // place, a history or archive line in its viewer over this screen.
    void openFind() override;

    ItemRows *rows() const { return rows_; }

    // Where the list stands before changes from another machine are taken in:
    // its project's key and the selected line with its text (marks left off).
    struct Place {
        QString key;
        int line = -1;
        QString text;
    };
    Place place() const;
    // The changes were taken in (takeInChangesFromDisk): the screen shows the
    // list as it is now, with the same item selected, on its page (the line
    // of the same text nearest to where it was; the same place when it went),
    // and a project that moved to another row of the table is followed there.
    void followChanges(const Place &before, const TakenInChanges &taken);
    // The project's name, as the header shows it.
    QString title() const;
    QString windowName() const override { return title(); }

protected:
    void escapePressed() override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void open();
    void placeRows();
    void takeNewZoom();
    // Writes the list back when it changed; false when that failed (the user has been told).
    bool writeBack();
    // Writes the list back as the screen closes and lets it go; false when
    // that failed on the spot (the user has been told).
    bool closeList();
    void tellListNotSaved();
    void goToFound(const FoundPlace &place);
    bool showOtherProject(int project);

    Store &store_;
    int project_;
    Opening opening_ = Opening::Plain;
    bool opened_ = false;
    bool showsProject_ = false;
    int backButtonState_ = HeaderButtonShown;
    int addButtonState_ = HeaderButtonShown;
    ItemRows *rows_;
    ItemListGestures *gestures_;
    // The viewers' selected row at the last Up or Down release, for a
    // viewer opened from Find over this screen.
    int viewerLastKeyRow_ = -1;
    // The zoom the rows of a page were counted at.
    int zoomOfPage_ = 0;
};

// Tells the user, in a box over `screen`, that a list could not be saved.
void tellListNotSavedOver(QWidget *screen);
