// A language file as the lookup reads it: every text id looked up in the
// file's text, and a few through getString with the language chosen.

#include "fuzzfolder.h"

#include "i18n/languagefile.h"
#include "i18n/strings.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fuzzfolder::FreshFolder folder;
    const QString path = folder.path(QStringLiteral("lg_DE.txt"));
    fuzzfolder::writeFile(path, data, size);
    setInterfaceLanguage(1, folder.dir);
    if (const std::optional<QString> text = readLanguageFile(path)) {
        for (StringId id = -1; id <= 44; ++id) {
            if (findLanguageEntry(*text, id).size() > LanguageEntryMaxUnits)
                fuzzfolder::fail("an entry longer than an entry may be");
        }
    }
    // getString reads the file anew each time: a few ids, picked by the input.
    for (size_t i = 0; i < std::min<size_t>(size, 3); ++i)
        getString(StringId(data[i] % 44));
    formatCounters(3, 1000, 7);
    return 0;
}
