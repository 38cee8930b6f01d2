#pragma once

#include "store/projecttable.h"
#include "ui/itemlist/itemlistscreen.h"
#include "ui/kit/screen.h"

#include <QString>

class DiskFollower;
struct FoundPlace;
class ProjectRowView;
class QMenu;
class Store;
struct Settings;

// Commands of the project list besides the shared ones.
enum ProjectListCommand {
    CommandOpenProject = 107,
    CommandBackup = 108,
    CommandSettings = 110,
    CommandAbout = 111,
    CommandFind = 112,
    CommandStatistics = 113,
    CommandHelp = 40001,
};

// The commands of a project row's menu.
enum ProjectRowCommand {
    RowDelete = 1,
    RowViewArchive = 2,
    RowViewHistory = 3,
    RowRecurringList = 4,
    RowStatistics = 5,
};

// The main screen: one row per project with its counters line under the
// header band "Zorvane" and its "+"; opening a project shows its item list.
// It lives from start to exit under every other screen; "Done" ends the program.
// It shows store's projects, and hands store and settings on to the screens it opens.
class ProjectListScreen : public Screen, public ProjectRows {
    Q_OBJECT
public:
    ProjectListScreen(Store &store, Settings &settings, QWidget *parent = nullptr);

    // Loads the project table, applies the daily reset and selects row 0
    // (nothing is read without a data directory).
    void initialise();

    bool showsOkButton() const override { return true; }
    SoftKey leftSoftKey() const override;
    SoftKey rightSoftKey() const override;
    void command(int id) override;
    // Writes back a list that could not be saved as its screen closed; when
    // that fails again the program stays open and the list is shown again.
    bool programClosing() override;

    // From now on the screens follow what another program (a sync engine)
    // changes in the data folder (DiskFollower); the program's start asks for
    // it once the table is loaded.
    void followChangesOnDisk();
    DiskFollower *diskFollower() const { return diskFollower_; }
    // The table was taken in afresh from its file: the rows show it, the same
    // project selected as far as it is still there.
    void followChangedTable();

    ProjectRowView *rows() const { return rows_; }
    QMenu *optionsMenu() const { return options_; }
    // The right end of the header band where a tap opens the new-project entry.
    QRect newProjectZone() const;

    // ProjectRows, for getProjectData and removeProject.
    void deleteAllRows() override;
    void insertRow(int position, int itemData) override;
    void setColumnWidth(int width) override;
    void refresh() override;
    int screenHeight() const override;
    int clientWidth() const override;
    int dpiX() const override;
    int dpiY() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void escapePressed() override;
    bool event(QEvent *event) override;

private:
    void buildOptionsMenu();
    void addShortcut(const QKeySequence &keys, int commandId);
    void post(int commandId);
    bool isOnTop() const;
    int selectedProject() const;
    void openSelectedProject();
    void openProject(int project, ItemListScreen::Opening opening);
    void closingWriteEnded(const QString &key, bool saved);
    QString unsavedListKey() const;
    void showListAgainWhenOnTop();
    void topScreenChanged();
    void postShowListAgain();
    void showListAgain();
    void newProject();
    void showRowMenu(QPoint globalPoint);
    void rowCommand(int commandId);
    void confirmAndDelete();
    void deleteSelected();
    void endProgram();
    void layOutForSize();
    void layOutAfterScreen();
    void viewArchive();
    void viewHistory();
    void openSettings();
    void openAbout();
    void openBackup();
    void openFind();
    // Every project's statistics, or (a key) one project's.
    void openStatistics(const QString &key);
    void goToFound(const FoundPlace &place);

    Store &store_;
    Settings &settings_;
    ProjectRowView *rows_;
    QMenu *options_;
    DiskFollower *diskFollower_ = nullptr;
    // The selected row of the history or archive viewer at the last Up or
    // Down key release, kept from one opening of either viewer to the next.
    int viewerLastKeyRow_ = -1;
    // The key of a list that could not be saved, to be shown again once this
    // screen is on top; empty when none waits to be shown.
    QString listToShowAgain_;
    // The user was told already, over the screen that was on top then.
    bool listToShowAgainTold_ = false;
    bool tellingListNotSaved_ = false;
};
