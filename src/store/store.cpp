#include "store/store.h"

#include "store/listwriter.h"

QString projectKey(const QString &name)
{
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
