/*
 * Holds the two constant sets of traits by which one viewer design serves both the history and the
 * archive, and picks the set for a kind.
 */
#include "ui/viewers/viewerkind.h"

#include "store/store.h"

namespace {

constexpr ViewerTraits HistoryTraits {.listKind = ListKindHistory,
                                      .titleText = Text::History,
                                      .wrapsExpandedRow = true,
                                      .takesRowOut = true,
                                      .indicatorInTextColour = false,
                                      .indicatorLeftUnits = 40,
                                      .indicatorVertical = Qt::AlignVCenter};

// Here the expanded row keeps one line and no row gives way for it, so the overflow is scrolled.
constexpr ViewerTraits ArchiveTraits {.listKind = ListKindArchive,
                                      .titleText = Text::Archive,
                                      .wrapsExpandedRow = false,
                                      .takesRowOut = false,
                                      .indicatorInTextColour = true,
                                      .indicatorLeftUnits = 30,
                                      .indicatorVertical = Qt::AlignTop};

}  // namespace

// The reference is to a constant that lasts as long as the program, so callers may keep it.
const ViewerTraits &viewerTraits(ViewerKind kind)
{
    return kind == ViewerKind::History ? HistoryTraits : ArchiveTraits;
}
