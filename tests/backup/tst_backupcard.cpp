/*
 * Checks where a backup goes and what it leaves there, using a volume that is really mounted,
 * filled up or read-only. The volume is mounted once for the suite, while each test gets a new
 * data folder and an emptied card. The tests that choose a place first take a snapshot of the
 * system's places, so the card must be in the wanted state before that.
 */
#include "backup/backupengine.h"

#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

using namespace testsupport;

// A real card: a small tmpfs mounted under /media/, read through the system's
// own volume list. Mounting needs root, so elsewhere the suite is skipped.
class TestBackupCard : public QObject {
    Q_OBJECT

    QString card;
    // Set only after mount() succeeded, so that cleanupTestCase unmounts nothing else.
    bool mounted = false;
    std::optional<DataDirFixture> data;

    // Changes the flags of the mounted card and keeps its files. The flags replace the earlier
    // ones, so remount(0) makes a read-only card writable again.
    bool remount(unsigned long flags)
    {
        return ::mount(nullptr, QFile::encodeName(card).constData(), nullptr, MS_REMOUNT | flags,
                       "size=4m") == 0;
    }

    // The system's places, with only the test's card among the cards: a card
    // the machine itself has mounted must not take its place.
    BackupPlaces placesWithTheTestCard()
    {
        BackupPlaces places = systemBackupPlaces();
        // Volumes outside the two card folders stay in the list: "/" is kept, "/media/usb" goes.
        std::erase_if(places.volumes, [this](const StorageVolume &v) {
            return v.mountPath != card &&
                (v.mountPath.startsWith(u"/media/") || v.mountPath.startsWith(u"/run/media/"));
        });
        return places;
    }

    // Empty when the volume list does not show the card, so callers check the result before
    // reading its fields.
    std::optional<StorageVolume> testCard(const BackupPlaces &places)
    {
        for (const StorageVolume &volume : places.volumes) {
            if (volume.mountPath == card)
                return volume;
        }
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("Mounting a tmpfs card under /media/ needs root, and this run is not root.");
        // The process id keeps two runs at the same time from sharing a mount point.
        card = QStringLiteral("/media/zorvane-test-card-%1").arg(::getpid());
        QVERIFY(QDir().mkpath(card));
        if (::mount("tmpfs", QFile::encodeName(card).constData(), "tmpfs", 0, "size=4m") != 0) {
            // Read before the rmdir below, which may overwrite errno.
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            QDir().rmdir(card);
            QSKIP(qPrintable("A tmpfs cannot be mounted under /media/ here: " + why));
        }
        mounted = true;
    }

    void cleanupTestCase()
    {
        // Unmounting comes first, as a mount point in use cannot be removed. MNT_DETACH lets it
        // succeed even while a file on the card is still open.
        if (mounted)
            ::umount2(QFile::encodeName(card).constData(), MNT_DETACH);
        if (!card.isEmpty())
            QDir().rmdir(card);
    }

    void init()
    {
        data.emplace();
        // The table lists Big as well, but only the full card test writes a Big.txt.
        writeBytes(data->path("proj.dat"), projectTableOf({"Home", "Big"}));
        writeBytes(data->path("Home.txt"), "home");
    }

    // This empties the card but leaves it mounted: the folder itself is a busy mount point, so the
    // system refuses to remove it.
    void cleanup() { QDir(card).removeRecursively(); }

    void aMountedCardIsChosenAndTakesTheBackup()
    {
        const BackupPlaces places = placesWithTheTestCard();
        const std::optional<StorageVolume> volume = testCard(places);
        QVERIFY(volume);
        QVERIFY(volume->ready);
        QVERIFY(!volume->readOnly);
        QVERIFY(volume->bytesAvailable > 3 * 1024 * 1024);

        const BackupResult result = backupData(data->store, 0, BackupDirection::Backup, places);
        QCOMPARE(result.folder, card + QStringLiteral("/Zorvane_Backup"));
        QVERIFY(result.complete());
        QCOMPARE(readBytes(result.folder + QStringLiteral("/Home.txt")), QByteArray("home"));
    }

    void aCardWithTwoMegabytesOrLessFreeIsPassedOver()
    {
        // 2.5 MiB of the card's 4 MiB are taken, which leaves at most 1.5 MiB free.
        writeBytes(card + QStringLiteral("/filler"), QByteArray(2 * 1024 * 1024 + 512 * 1024, 'f'));
        const BackupPlaces places = placesWithTheTestCard();
        QVERIFY(testCard(places));
        QVERIFY(testCard(places)->bytesAvailable <= CardMinimumFreeBytes);
        QCOMPARE(chooseBackupRoot(0, places), places.homeFolder);
    }

    void aReadOnlyCardIsPassedOver()
    {
        QVERIFY(remount(MS_RDONLY));
        const BackupPlaces places = placesWithTheTestCard();
        // The snapshot above already holds the read-only state. The card is made writable before
        // the checks, since a failing one returns at once and would leave it read-only for the
        // next test.
        QVERIFY(remount(0));
        QVERIFY(testCard(places));
        QVERIFY(testCard(places)->readOnly);
        QCOMPARE(chooseBackupRoot(0, places), places.homeFolder);
    }

    void aFullCardFailsTheBackupAndKeepsTheOldOne()
    {
        const QString folder = card + QStringLiteral("/Zorvane_Backup");
        QVERIFY(QDir().mkpath(folder));
        writeBytes(folder + QStringLiteral("/Big.txt"), "old copy");
        // 5 MiB cannot fit on a 4 MiB card, so this copy must run out of space.
        writeBytes(data->path("Big.txt"), QByteArray(5 * 1024 * 1024, 'b'));

        const BackupResult result = backupToFolder(data->store, folder);
        // Home.txt would fit, yet it does not count as copied: one failed file keeps the whole set
        // from being put in place.
        QCOMPARE(result.filesCopied, 0);
        QCOMPARE(result.failedFiles, QStringList {"Big.txt"});
        QVERIFY(result.nothingChanged);
        // Hidden files are listed too, so a leftover partial copy would show up here.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"Big.txt"}));
        QCOMPARE(readBytes(folder + QStringLiteral("/Big.txt")), QByteArray("old copy"));
        // The space the failed copy took is given back.
        const std::optional<StorageVolume> volume = testCard(placesWithTheTestCard());
        QVERIFY(volume);
        QVERIFY(volume->bytesAvailable > 3 * 1024 * 1024);
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestBackupCard)
#include "tst_backupcard.moc"
