#pragma once

#include "ui/itemlist/rowgestures.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

class GestureTarget;
class ItemRows;

// What a stroke in the list does, from the pen's travel in screen pixels:
// strokes of 40 screen pixels or less are taps, whatever the dpi; longer ones
// are logged, and a mainly horizontal one beyond ScaleX(35) turns the page (to
// the left) or goes back (to the right). ScaleX(35) is a length in widget
// pixels, each pixelRatio screen pixels (2 where the desktop scales by two).
enum class StrokeEffect { Tap, Nothing, PageForward, Back };
StrokeEffect strokeEffect(int dx, int dy, qreal pixelRatio = 1);

// What a key press does to the undo steps: Ctrl+Z takes the last step back,
// Ctrl+Shift+Z and Ctrl+Y do it again.
enum class UndoKey { None, Undo, Redo };
UndoKey undoKeyOf(int key, Qt::KeyboardModifiers modifiers);

// The header band's button zones, by x on the screen.
bool inBackButtonZone(int x);
bool inAddButtonZone(int x, int screenWidth);

// Everything the user does on the item list besides looking at it: the page
// turns, going back, the header buttons' pressed look, the item menu and Add.
// The rows and the screen hand it their input.
class ItemListGestures : public QObject, public RowGestures {
    Q_OBJECT
public:
    ItemListGestures(GestureTarget *screen, ItemRows *rows);

    // From the rows.
    bool undoKey(int key, Qt::KeyboardModifiers modifiers) override;
    bool keyDown(int key) override;
    void keyUp(int key) override;
    void strokeStarted(QPointF point) override;
    bool strokeEnded(QPointF point) override;
    void selectionChanging(int row) override;
    void itemMenuAt(QPoint globalPoint) override;
    void itemMenuAtSelectedRow() override;
    void pageForward() override;

    // From the screen.
    void headerPressed(int x);
    void headerReleased(int x);
    void addItem();
    void goBack();
    // Takes the last item action or addition back, or does the last one taken
    // back again, and shows its item.
    void undoLast();
    void redoLast();
    // Edit and Copy on the selected item (F2 and Ctrl+C, the item menu).
    void editSelected();
    void copySelected();

    // The key of the last key press in the list; kept across openings of the screen.
    static int lastListKey();

private:
    void endPressedLook();
    void selectFirstRow();

    GestureTarget *screen_;
    ItemRows *rows_;
    QTimer pressTimer_;
    QTimer firstRowTimer_;
    QPoint screenPixels(QPointF point) const;

    QPoint gestureStart_;  // in screen pixels
};
