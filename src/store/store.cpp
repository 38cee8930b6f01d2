/*
 * Turns project names into keys, finds records by row or key, and works out where a project's list
 * stands. Rows index the table directly, while a key is looked up by scanning it, so a key still
 * finds its project after rows shift. The state of a list is put together from three places: the
 * failed writes that wait, the writer thread and the held text.
 */
#include "store/store.h"

#include "store/listwriter.h"

#include <algorithm>

QString projectKey(const QString &name)
{
    // Composing first makes an accented letter equal whether it was stored as one code point or as
    // letter plus accent.
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

Store::Store(QString dataDir, QObject *parent)
    : QObject(parent), dataDir(std::move(dataDir)), writer_(std::make_unique<ListWriter>()),
      listsWaiting_(std::make_unique<std::vector<ListWrite>>())
{ }

Store::~Store()
{
    // The writer thread ends after the last queued write, before the text
    // its pieces share goes.
    writer_.reset();
}

ProjectRecord *Store::projectRecord(int project)
{
    // The count is kept apart from the vector, so both bounds are checked. The pointer returned
    // lasts only until the vector reallocates or is replaced.
    if (!table.projects || project < 0 || project >= table.projectCount ||
        size_t(project) >= table.projects->size())
        return nullptr;
    return &(*table.projects)[size_t(project)];
}

const ProjectRecord *Store::projectRecord(int project) const
{
    return const_cast<Store *>(this)->projectRecord(project);
}

int Store::projectIndexOf(const QString &key) const
{
    if (key.isEmpty() || !table.projects)
        return NoProject;
    for (int project = 0; project < table.projectCount; ++project) {
        const ProjectRecord *record = projectRecord(project);
        if (record && !record->isDeleted() && projectKey(record->nameString()) == key)
            return project;
    }
    return NoProject;
}

QString Store::keyOf(int project) const
{
    const ProjectRecord *record = projectRecord(project);
    return record && !record->isDeleted() ? projectKey(record->nameString()) : QString();
}

ListState Store::listState(const QString &key) const
{
    // keyOf gives an empty key for no project, which thus reads as Closed.
    if (key.isEmpty())
        return ListState::Closed;
    const auto waiting = std::find_if(listsWaiting_->begin(), listsWaiting_->end(),
                                      [&key](const ListWrite &write) { return write.key == key; });
    if (waiting != listsWaiting_->end())
        return ListState::WaitingToBeSaved;
    if (writer_->handles(key))
        return ListState::BeingWritten;
    if (!list.listText || list.textKind != ListKindList || list.textKey != key)
        return ListState::Closed;
    return list.listDirty ? ListState::Changed : ListState::Open;
}

ListWriter &Store::writer()
{
    return *writer_;
}

std::vector<ListWrite> &Store::listsWaitingToBeSaved()
{
    return *listsWaiting_;
}

const std::vector<ListWrite> &Store::listsWaitingToBeSaved() const
{
    return *listsWaiting_;
}
