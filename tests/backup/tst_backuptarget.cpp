/*
 * Checks how the backup root is chosen from a target number, a list of storage volumes, a
 * documents path and a home path. A table of rows supplies these inputs with the expected root,
 * and one test function runs for each row. The volumes are made up by small helpers, so no real
 * card or mount is needed. Each row is checked twice: once for the root itself and once for the
 * backup folder built below it.
 */
#include "backup/backuptarget.h"

#include "support/testmain.h"

#include <vector>

using Volumes = std::vector<StorageVolume>;
// QTest::addColumn and QFETCH carry values through QVariant, so the vector type has to be known to
// Qt's meta-type system. The alias is needed as well, because the test macros take the type as a
// single name.
Q_DECLARE_METATYPE(Volumes)

namespace {

const QString Home = QStringLiteral("/home/anna");
const QString Documents = QStringLiteral("/home/anna/Dokumente");

// Gives a volume that the rows treat as usable, so a row spells out only what differs. The default
// is worked out as an int: 500 * 1024 * 1024 = 524,288,000 fits, but 2048 in place of 500 would
// overflow before the widening to qint64.
StorageVolume card(const QString &path, qint64 bytesAvailable = 500 * 1024 * 1024)
{
    return StorageVolume {path, true, false, bytesAvailable};
}

StorageVolume notReady(const QString &path)
{
    StorageVolume volume = card(path);
    volume.ready = false;
    return volume;
}

StorageVolume readOnly(const QString &path)
{
    StorageVolume volume = card(path);
    volume.readOnly = true;
    return volume;
}

}  // namespace

class TestBackupTarget : public QObject {
    Q_OBJECT

private slots:
    void backupFolderFollowsTheTargetAndTheCards_data()
    {
        QTest::addColumn<int>("backupTarget");
        QTest::addColumn<Volumes>("volumes");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("root");

        const QString sd = QStringLiteral("/media/anna/SD CARD");
        const QString stick = QStringLiteral("/run/media/anna/STICK");
        QTest::newRow("no volume: the home folder") << 0 << Volumes {} << Documents << Home;
        QTest::newRow("a card") << 0 << Volumes {card(sd)} << Documents << sd;
        QTest::newRow("a card under /run/media")
            << 0 << Volumes {card(stick)} << Documents << stick;
        // This row and the next pin the limit from both sides: free space must be greater than 2 *
        // 1024 * 1024 = 2,097,152 bytes, not equal to it.
        QTest::newRow("exactly 2,097,152 bytes free is not enough")
            << 0 << Volumes {card(sd, 2097152)} << Documents << Home;
        QTest::newRow("2,097,153 bytes free is enough")
            << 0 << Volumes {card(sd, 2097153)} << Documents << sd;
        QTest::newRow("the first usable card in the order given")
            << 0 << Volumes {card(stick), card(sd)} << Documents << stick;
        QTest::newRow("a full card is passed over for the next")
            << 0 << Volumes {card(sd, 1000), card(stick)} << Documents << stick;
        QTest::newRow("a read-only card is passed over")
            << 0 << Volumes {readOnly(sd), card(stick)} << Documents << stick;
        QTest::newRow("a card that is not ready is passed over")
            << 0 << Volumes {notReady(sd), card(stick)} << Documents << stick;
        QTest::newRow("Network is passed over by its name")
            << 0
            << Volumes {card(QStringLiteral("/media/Network")),
                        card(QStringLiteral("/media/Storage Card"))}
            << Documents << QStringLiteral("/media/Storage Card");
        QTest::newRow("bluetooth in any case is passed over")
            << 0 << Volumes {card(QStringLiteral("/media/anna/My BlueTooth Share"))} << Documents
            << Home;
        // Here "network" stands in a parent folder, not in the volume's own last folder name, so
        // the name check must not look at the whole path.
        QTest::newRow("a user named like a network does not hide the card")
            << 0 << Volumes {card(QStringLiteral("/media/networkadmin/CARD"))} << Documents
            << QStringLiteral("/media/networkadmin/CARD");
        // The last two paths guard the prefix check: "/media" has nothing below it, and
        // "/mediastore/x" begins with the same letters but lies in another folder.
        QTest::newRow("volumes not under /media are no cards")
            << 0
            << Volumes {card(QStringLiteral("/")), card(QStringLiteral("/mnt/usb")),
                        card(QStringLiteral("/home")), card(QStringLiteral("/media")),
                        card(QStringLiteral("/mediastore/x"))}
            << Documents << Home;
        QTest::newRow("documents target passes the cards by")
            << 1 << Volumes {card(sd)} << Documents << Documents;
        // A null documents path falls back to "Documents" below the home folder.
        QTest::newRow("documents target without a documents folder")
            << 1 << Volumes {} << QString() << Home + QStringLiteral("/Documents");
        QTest::newRow("any target but 1 means a card")
            << 2 << Volumes {card(sd)} << Documents << sd;
        QTest::newRow("a negative target means a card")
            << -1 << Volumes {card(sd)} << Documents << sd;
    }

    void backupFolderFollowsTheTargetAndTheCards()
    {
        QFETCH(int, backupTarget);
        QFETCH(Volumes, volumes);
        QFETCH(QString, documents);
        QFETCH(QString, root);
        const BackupPlaces places {volumes, documents, Home};
        QCOMPARE(chooseBackupRoot(backupTarget, places), root);
        QCOMPARE(backupFolderPath(backupTarget, places), root + QStringLiteral("/Zorvane_Backup"));
    }
};

ZORVANE_TEST_MAIN_GUILESS(TestBackupTarget)
#include "tst_backuptarget.moc"
