#pragma once

#include "ui/kit/screen.h"
#include "ui/viewers/viewerkind.h"

class Store;
class ViewerRows;

// The history or archive viewer: a project's history or archive file, read
// only, a page at a time under the header band "<name> - History" (or
// "- Archive"; "none" without a project). "Done", "ok", Enter and Escape close
// it. Opened with openScreen<ViewerScreen>(store, lastKeyRow, ViewerKind::History,
// project), lastKeyRow being the opener's, kept across openings (ViewerRows).
// Nothing it does changes a file, the held list text or the project table.
class ViewerScreen : public Screen {
    Q_OBJECT
public:
    ViewerScreen(Store &store, int &lastKeyRow, ViewerKind kind, int project,
                 QWidget *parent = nullptr);

    bool showsOkButton() const override { return true; }
    SoftKey leftSoftKey() const override;

    QString title() const;
    QString windowName() const override { return title(); }
    // The file shown, by its name in the data folder; empty without a project.
    QString fileName() const;
    // Files of the data folder changed (by name) and the table may have been
    // taken in afresh: the project is followed to its row, and its file is
    // read again when it is among them.
    void followChanges(const QStringList &changedNames);
    ViewerRows *rows() const { return rows_; }
    // Opens at the page that holds line `line` of the file, its row selected.
    void showLine(int line);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    const ViewerTraits &traits_;
    Store &store_;
    int project_;
    QString key_;
    ViewerRows *rows_;
};
