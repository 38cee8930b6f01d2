#pragma once

#include "ui/kit/screen.h"
#include "ui/viewers/viewerkind.h"

class ViewerRows;

// The history or archive viewer: a project's history or archive file, read
// only, a page at a time under the header band "<name> - History" (or
// "- Archive"; "none" without a project). "Done", "ok", Enter and Escape close
// it. Opened with openScreen<ViewerScreen>(ViewerKind::History, project).
// Nothing it does changes a file, the held list text or the project table.
class ViewerScreen : public Screen {
    Q_OBJECT
public:
    ViewerScreen(ViewerKind kind, int project, QWidget *parent = nullptr);

    bool showsOkButton() const override { return true; }
    SoftKey leftSoftKey() const override;

    QString title() const;
    ViewerRows *rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    const ViewerTraits &traits_;
    int project_;
    ViewerRows *rows_;
};
