// A list file as the loader reads it, paged by the page model as the item list
// pages it, completed and moved, then written back. Whatever the bytes, nothing
// crashes, and writing back is idempotent: a written list, loaded and written
// back again, gives the same bytes.

#include "fuzzfolder.h"

#include "store/itemops.h"
#include "store/listtext.h"
#include "ui/pagemodel/pagemodel.h"

#include <cstdio>

namespace {

void holdOneProject(Store &store)
{
    ProjectRecord record;
    record.setName(u"Fuzz");
    store.table.projects.emplace(1, record);
    store.table.projectCount = 1;
}

// Turns pages as the item list does, the review question answered by the input.
void pageThrough(Store &store, const uint8_t *data, size_t size)
{
    const int rowsPerPage = size > 0 ? 1 + data[0] % 12 : 5;
    resetPageState(store, rowsPerPage);
    computePageData(store, 0);
    for (int turn = 0; turn < 8; ++turn) {
        for (int row = 0; row < rowsPerPage; ++row) {
            if (const std::optional<int> line = rowToLine(store, row))
                notePaintedRow(store, 0, row, *line, row == 0);
        }
        const bool answer = size > 1 + size_t(turn) && data[1 + turn] % 2 == 0;
        nextPage(store, 0, [answer] { return answer; });
        computePageData(store, 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzfolder::FreshFolder folder;
    Store &store = folder.store;
    const QString list = folder.path(QStringLiteral("Fuzz.txt"));
    fuzzfolder::writeFile(list, data, size);
    fuzzfolder::writeFile(folder.path(QStringLiteral("Fuzz_History.txt")), data, size);
    holdOneProject(store);

    // The same bytes as a history and an archive load by the same rules.
    getListData(store, 0, ListKindHistory);
    releaseListText(store);

    if (getListData(store, 0, ListKindList) > 0 || listTextHeld(store)) {
        pageThrough(store, data, size);
        // Item actions on rows, as the item list offers them: never on the
        // marker line, which shows as no row (only the page model moves it).
        if (size > 2 && listLineCount(store) > 1) {
            const auto itemLine = [&store](int at) {
                const int line = at % listLineCount(store);
                return line == store.list.markerLine ? (line + 1) % listLineCount(store) : line;
            };
            removeString(store, itemLine(data[2]), 0, data[2] & 0x80 ? 1 : 0);
            archiveListItem(store, itemLine(data[2] / 2), 0);
        }
        // Five hyphens in a done line above any other are taken as the marker
        // (as the handheld took them), and the write-back drops that line with
        // the other done lines: the next load appends a marker of its own. From
        // there on the list is written back as it is read.
        const std::optional<QString> marker = wholeListLine(store, store.list.markerLine);
        const bool markerIsDone = marker && marker->startsWith(DoneMark);
        store.list.listDirty = 1;
        if (writeListData(store, 0) != 1)
            fuzzfolder::fail("the first write-back failed");
        if (markerIsDone) {
            getListData(store, 0, ListKindList);
            store.list.listDirty = 1;
            writeListData(store, 0);
        }
    }
    const QByteArray once = fuzzfolder::readFile(list);
    if (getListData(store, 0, ListKindList) <= 0 && !listTextHeld(store))
        fuzzfolder::fail("a written list does not load");
    store.list.listDirty = 1;
    if (writeListData(store, 0) != 1)
        fuzzfolder::fail("the second write-back failed");
    const QByteArray twice = fuzzfolder::readFile(list);
    if (twice != once) {
        std::fprintf(stderr, "written once: %s\nwritten twice: %s\n", once.toHex(' ').constData(),
                     twice.toHex(' ').constData());
        fuzzfolder::fail("writing back a written list changed it");
    }
    return 0;
}
