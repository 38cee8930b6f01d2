#include "store/listwriteback.h"

#include <QMetaObject>

void setListWritesInBackground(Store &store, bool on)
{
    if (!on)
        finishListWrites(store);
    store.writer().inBackground = on;
}

bool listWritesInBackground(Store &store)
{
    return store.writer().inBackground;
}

void startListWrite(Store &store, const QString &path, KeptText text, const QString &key)
{
    store.writer().start(ListWrite {path, std::move(text), key});
}

void startClosingListWrite(Store &store, const QString &path, KeptText text, const QString &key,
                           KeptText base, FileIdentity baseIdentity)
{
    // Told on the writer thread; the outcome is taken in on the store's own
    // thread, where the held text lives (and not at all once the store is gone).
    store.writer().start(
        ListWrite {path, std::move(text), key, std::move(base), baseIdentity}, [&store] {
            QMetaObject::invokeMethod(
                &store, [&store] { finishListWrites(store); }, Qt::QueuedConnection);
        });
}

bool listWritesUnsettled(Store &store)
{
    return store.writer().unsettled();
}
