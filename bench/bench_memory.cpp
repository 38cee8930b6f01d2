// Peak memory of the program itself: its window with a 100,000-line list
// (about 10 MB) opened on the item list, one item completed and the list
// written back, against a bare Qt window that draws one label, each a program
// of its own, in turns. The list may cost at most twice its file's size above
// the bare window. Beside it the item list alone (no project list, no data
// folder of its own) and, as a check from outside the program, the peak that
// /usr/bin/time reports for the same start. Medians of 5 runs of each.

#include "childprocess.h"
#include "core/projectrecord.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int Lines = 100000;
constexpr int MarkerAt = 50000;
constexpr int Runs = 5;
constexpr double Limit = 2.0;
constexpr double OutsideLimit = 0.10;

// An item with a five-digit number takes 45 + 5 + 2 = 52 units, or 104 bytes, and most items have
// one, which gives a file of about 10.4 MB.
QByteArray listFile()
{
    QString text(QChar(0xFEFF));
    for (int i = 0; i < Lines; ++i) {
        text.append(
            i == MarkerAt
                ? QStringLiteral("-----\r\n")
                : QStringLiteral("Call the garage about the winter tyres, item %1\r\n").arg(i));
    }
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(bytes) == bytes.size();
}

// The data folder's table: the one project "Long".
QByteArray oneProjectTable()
{
    ProjectRecord record;
    record.setName(u"Long");
    QByteArray one(ProjectRecordSize, '\0');
    for (int unit = 0; unit < ProjectNameUnits; ++unit) {
        one[2 * unit] = char(record.name[size_t(unit)] & 0xFF);
        one[2 * unit + 1] = char(record.name[size_t(unit)] >> 8);
    }
    return one;
}

// The peak /usr/bin/time reports for a run of program; 0 when it cannot tell.
double outsidePeakBytes(const QString &program, const QStringList &arguments,
                        const QStringList &environment, const QString &report)
{
    const childprocess::Run run =
        childprocess::run(QStringLiteral("/usr/bin/time"),
                          QStringList {QStringLiteral("-f"), QStringLiteral("%M"),
                                       QStringLiteral("-o"), report, program} +
                              arguments,
                          environment);
    QFile file(report);
    if (!run.ok || !file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toDouble() * 1024;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir home;
    const QStringList env = childprocess::homeEnvironment(home.path());
    const QByteArray bytes = listFile();
    const QString dataDir = home.path() + QStringLiteral("/data");
    const QString list = dataDir + QStringLiteral("/Long.txt");
    const QString program = childprocess::besideThis(QStringLiteral("memory_zorvane"));
    const QString label = childprocess::besideThis(QStringLiteral("coldstart_label"));
    const QString harness = childprocess::besideThis(QStringLiteral("memory_itemlist"));

    // The data directory is set up once, as on a first start, then holds the
    // one long list.
    childprocess::run(program, {QStringLiteral("--data-dir"), dataDir}, env);
    if (!write(dataDir + QStringLiteral("/proj.dat"), oneProjectTable())) {
        std::printf("the data folder could not be made\n");
        return 1;
    }
    const bool outside = QFile::exists(QStringLiteral("/usr/bin/time"));
    std::vector<double> bare, real, alone, fromOutside;
    for (int run = 0; run < Runs; ++run) {
        const childprocess::Run window = childprocess::run(label, {}, env);
        if (!write(list, bytes))
            return 1;
        const childprocess::Run started = childprocess::run(program, {}, env);
        if (!write(list, bytes))
            return 1;
        const childprocess::Run screen = childprocess::run(harness, {list}, env);
        if (!window.ok || !started.ok || !screen.ok ||
            childprocess::valueAfter(started.output, "written") <= 0 ||
            childprocess::valueAfter(screen.output, "written") <= 0) {
            std::printf("a run failed\n");
            return 1;
        }
        bare.push_back(double(window.peakKilobytes) * 1024);
        real.push_back(double(started.peakKilobytes) * 1024);
        alone.push_back(double(screen.peakKilobytes) * 1024);
        if (outside && write(list, bytes))
            fromOutside.push_back(
                outsidePeakBytes(program, {}, env, home.path() + QStringLiteral("/time.txt")));
    }
    const double bareBytes = childprocess::median(bare);
    const double realBytes = childprocess::median(real);
    const double aloneBytes = childprocess::median(alone);
    const double ratio = (realBytes - bareBytes) / double(bytes.size());
    const double aloneRatio = (aloneBytes - bareBytes) / double(bytes.size());
    std::printf("peak memory (resident), medians of %d runs, in turns\n", Runs);
    std::printf("  list file                              %8.1f MB\n", bytes.size() / 1e6);
    std::printf("  bare window with one label             %8.1f MB\n", bareBytes / 1e6);
    std::printf("  the program, list opened, edited, Done %8.1f MB\n", realBytes / 1e6);
    std::printf("  above the bare window / file           %8.2f   (at most %.1f)  %s\n", ratio,
                Limit, ratio <= Limit ? "ok" : "TOO MUCH");
    std::printf("  the item list alone, above / file      %8.2f   (no goal)\n", aloneRatio);
    std::printf("SUMMARY memory | program with 100k-line list above bare / file | %.2f | %.1f\n",
                ratio, Limit);
    if (!fromOutside.empty()) {
        const double outsideBytes = childprocess::median(fromOutside);
        const double apart = std::abs(outsideBytes - realBytes) / realBytes;
        std::printf("  /usr/bin/time for the same start       %8.1f MB  (%.1f %% apart, at most "
                    "%.0f %%)  %s\n",
                    outsideBytes / 1e6, apart * 100, OutsideLimit * 100,
                    apart <= OutsideLimit ? "ok" : "APART");
        std::printf("SUMMARY memory | program's peak apart from /usr/bin/time's | %.2f | %.2f\n",
                    apart, OutsideLimit);
    }
    return 0;
}
