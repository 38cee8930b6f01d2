// A language file as the lookup reads it: every text id looked up, in the
// file's own reading and through getString with the language chosen.

#include "fuzzfolder.h"

#include "core/appcontext.h"
#include "i18n/languagefile.h"
#include "i18n/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString dir = fuzzfolder::freshDataDir();
    const QString path = dir + QStringLiteral("/lg_DE.txt");
    fuzzfolder::writeFile(path, data, size);
    app().language = 1;
    if (const std::optional<QString> text = readLanguageFile(path)) {
        for (StringId id = -1; id <= 44; ++id) {
            if (findLanguageEntry(*text, id).size() > LanguageEntryMaxUnits)
                fuzzfolder::fail("an entry longer than an entry may be");
        }
    }
    for (StringId id = 0; id <= 42; ++id)
        getString(id);
    formatCounters(3, 1000, 7);
    return 0;
}
