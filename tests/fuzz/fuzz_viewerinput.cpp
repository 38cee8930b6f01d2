// A history or archive file as the viewers read it, shown a page at a time and
// paged with the viewers' keys (the input's first bytes): every row's line is
// had, none longer than a row shows, and the selection stays on the page.

#include "fuzzfolder.h"

#include "store/listtext.h"
#include "store/textfilelines.h"
#include "ui/viewers/viewerpaging.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzfolder::FreshFolder folder;
    Store &store = folder.store;
    fuzzfolder::writeFile(folder.path(QStringLiteral("Fuzz_Archive.txt")), data, size);
    ProjectRecord record;
    record.setName(u"Fuzz");
    store.table.projects.emplace(1, record);
    store.table.projectCount = 1;

    const std::optional<TextFileLines> lines = readTextFileLines(store, 0, ListKindArchive);
    if (!lines)
        fuzzfolder::fail("an archive file that exists does not read");
    const int count = lines->lineCount();
    ViewerPage page;
    page.rowsPerPage = size > 0 ? 1 + data[0] % 15 : 7;
    page.lastPage = viewerLastPage(count, page.rowsPerPage);
    int lastKeyRow = -1;
    for (size_t i = 1; i < std::min<size_t>(size, 40); ++i) {
        const auto key = ViewerKey(data[i] % 7);
        viewerKeyPressed(page, key);
        viewerKeyReleased(page, lastKeyRow, key, count);
        if (page.currentPage < 0 || page.currentPage > std::max(0, page.lastPage) ||
            page.selectedRow < 0 || page.selectedRow >= page.rowsPerPage)
            fuzzfolder::fail("the viewer left its pages");
        for (int row = 0; row < page.rowsPerPage; ++row) {
            if (lines->line(viewerLine(page, row)).size() > ListItemMaxUnits)
                fuzzfolder::fail("a row longer than a row shows");
        }
    }
    return 0;
}
