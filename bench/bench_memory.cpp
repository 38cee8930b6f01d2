// Peak memory: the item list with a 100,000-line list (about 10 MB) opened,
// one item completed and the list written back, against a bare Qt window that
// draws one label, each a program of its own. The list may cost at most twice
// its file's size above the bare window. Medians of 5 runs of each.

#include "childprocess.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int Lines = 100000;
constexpr int MarkerAt = 50000;
// With an odd number the median is a figure really measured: the third of the five once sorted.
constexpr int Runs = 5;
constexpr double Limit = 2.0;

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

// These entries point the child's home, settings and runtime folders at the temporary folder, so
// that it does not work with the user's own.
QStringList environment(const QString &home)
{
    QStringList entries {QStringLiteral("HOME=") + home, QStringLiteral("XDG_CONFIG_HOME=") + home,
                         QStringLiteral("XDG_RUNTIME_DIR=") + home};
    // A platform or display that is already set is left for the child to inherit; offscreen is the
    // fallback when both are unset or empty.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        entries.append(QStringLiteral("QT_QPA_PLATFORM=offscreen"));
    return entries;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir home;
    // The folder also serves as XDG_RUNTIME_DIR, which must be open to its owner alone.
    QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList env = environment(home.path());
    const QByteArray bytes = listFile();
    const QString path = home.path() + QStringLiteral("/Long.txt");

    std::vector<double> bare, list;
    for (int run = 0; run < Runs; ++run) {
        const childprocess::Run window =
            childprocess::run(childprocess::besideThis(QStringLiteral("coldstart_label")), {}, env);
        // The child changes the list and writes it back, so the file is made afresh for every run.
        // It is closed before the child starts, so that no bytes are still waiting in the buffer.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            return 1;
        file.close();
        const childprocess::Run screen = childprocess::run(
            childprocess::besideThis(QStringLiteral("memory_itemlist")), {path}, env);
        // valueAfter gives -1 when the label is missing, so this test catches a child that
        // reported nothing as well as one that left an empty file.
        if (!window.ok || !screen.ok || childprocess::valueAfter(screen.output, "written") <= 0) {
            std::printf("a run failed\n");
            return 1;
        }
        // The system counts in kilobytes; bytes are needed for the division by the file's size.
        bare.push_back(double(window.peakKilobytes) * 1024);
        list.push_back(double(screen.peakKilobytes) * 1024);
    }
    const double bareBytes = childprocess::median(bare);
    const double listBytes = childprocess::median(list);
    // Taking off the bare window leaves what the list itself costs. With 60 MB bare, 75 MB with
    // the list and a 10 MB file, the ratio is 1.5.
    const double ratio = (listBytes - bareBytes) / double(bytes.size());
    std::printf("peak memory, medians of %d runs\n", Runs);
    std::printf("  list file                        %8.1f MB\n", bytes.size() / 1e6);
    std::printf("  bare window with one label       %8.1f MB\n", bareBytes / 1e6);
    std::printf("  list opened, edited, written     %8.1f MB\n", listBytes / 1e6);
    std::printf("  above the bare window / file     %8.2f   (at most %.1f)  %s\n", ratio, Limit,
                ratio <= Limit ? "ok" : "TOO MUCH");
    return 0;
}
