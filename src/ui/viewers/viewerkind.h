#pragma once

#include "i18n/stringid.h"

#include <Qt>

// The two viewers are one design; these are the points where they differ.
enum class ViewerKind { History, Archive };

struct ViewerTraits {
    int listKind;  // the project's file shown (a ListKind)
    StringId titleText;  // after the project's name and " - "
    // The selected row whose line is wider than the row is twice as high; the
    // history viewer wraps its text there, the archive viewer keeps one line.
    bool wrapsExpandedRow;
    // The history viewer takes one row out while a row is expanded, so the
    // page still fits; the archive viewer scrolls the overflow instead.
    bool takesRowOut;
    // The page indicator: red, or in the palette's text colour; its box begins
    // this many design units left of the screen's right edge; its text centred
    // in the box or at its top.
    bool indicatorInTextColour;
    int indicatorLeftUnits;
    Qt::Alignment indicatorVertical;
};

const ViewerTraits &viewerTraits(ViewerKind kind);
