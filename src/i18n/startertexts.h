#pragma once

#include <QString>
#include <QStringList>

// The items the starter lists "Home" and "Work" of a new data folder begin
// with, in `language` (1 German, 2 Italian, 3 French): as many as the
// English ones (store/projecttable.h), so the default table's counts hold.
// Empty for English and any other language: the store's own English ones
// are taken then. Only a new folder gets them; what a folder holds stays.
QStringList translatedStarterItems(int language, const QString &project);
