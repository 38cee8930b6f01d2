// One interface-text lookup: English from the table, and translated, which reads
// the language file anew every time.

#include "i18n/strings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Lookups = 2000;

// Times the whole loop and divides once, so the clock's own cost is spread over all lookups:
// 10,000,000 ns in total gives 10,000 us, or 5 us each over 2000.
double microsecondsPerLookup(StringId id)
{
    QElapsedTimer timer;
    timer.start();
    // Volatile makes every addition a real read and write, so the compiler cannot drop the sum as
    // unused.
    volatile qsizetype total = 0;
    for (int i = 0; i < Lookups; ++i)
        total = total + getString(id).size();
    return double(timer.nsecsElapsed()) / 1e3 / Lookups;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    QFile::copy(QStringLiteral(ZORVANE_SOURCE_DIR "/data/lg_DE.txt"),
                dir.path() + QStringLiteral("/lg_DE.txt"));

    setInterfaceLanguage(0, dir.path());
    std::printf("English lookup:                    %8.2f us\n",
                microsecondsPerLookup(Text::ReviewQuestion));
    // The language is state shared by all lookups, so this switch must come after the English
    // timing and holds for the three German ones below.
    setInterfaceLanguage(1, dir.path());
    std::printf("German lookup, first entry:        %8.2f us\n", microsecondsPerLookup(Text::Ok));
    std::printf("German lookup, last entry:         %8.2f us\n", microsecondsPerLookup(Text::Add));
    std::printf("German lookup, entry not in file:  %8.2f us\n", microsecondsPerLookup(12));
    return 0;
}
