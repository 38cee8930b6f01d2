#include "../support/testmain.h"

class ItemOpsTest : public QObject {
    Q_OBJECT
};

ZORVANE_TEST_MAIN_GUILESS(ItemOpsTest)
#include "tst_itemops.moc"
