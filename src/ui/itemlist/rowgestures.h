#pragma once

#include <QPoint>
#include <QPointF>
#include <Qt>

// A stroke shorter than this is a tap. Counted in screen pixels: on a desktop
// that scales its widgets by two, 40 screen pixels are 20 widget pixels.
inline constexpr int StrokeMinimumPixels = 40;

// What the item rows hand on of their input: the keys, strokes, selection
// changes and menu requests that act on the list. The item list's gestures
// (ItemListGestures) take them; the rows know no more of them than this.
class RowGestures {
public:
    // True: the key with these modifiers takes a step back or does it again
    // (Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y) and is used up; asked before keyDown.
    virtual bool undoKey(int key, Qt::KeyboardModifiers modifiers) = 0;
    virtual bool keyDown(int key) = 0;  // true: the key turned the page and is used up
    virtual void keyUp(int key) = 0;
    // Points in the rows' own coordinates.
    virtual void strokeStarted(QPointF point) = 0;
    virtual bool strokeEnded(QPointF point) = 0;  // true: the stroke was a tap
    virtual void selectionChanging(int row) = 0;
    virtual void itemMenuAt(QPoint globalPoint) = 0;
    virtual void itemMenuAtSelectedRow() = 0;
    virtual void pageForward() = 0;

protected:
    ~RowGestures() = default;
};
