#pragma once

#include "core/fileio.h"

#include <QString>

// The texts of the message boxes that tell what could not be read or kept, and
// of the question before a project is deleted. Count stays last: the text
// tables are sized by it.
enum class MessageText {
    TableUnreadable,  // %1 the reason (fileProblemText), %2 the path of "proj.dat"
    TableNotSaved,
    SettingsNotStored,  // %1 the path of the settings store
    DeleteQuestion,  // %1 the project's name
    DeleteToTrash,  // added to the question where the files go to the trash
    DeleteForGood,  // added to the question where there is no trash
    // The same three for a project that has its recurring items' file too.
    DeleteWithRecurringQuestion,
    DeleteFourToTrash,
    DeleteFourForGood,
    // An item action that could not write its line: the item is left as it was.
    ItemNotArchived,
    ItemNotChanged,  // its history line could not be written
    // Archived, but neither could its history lines be written nor the
    // archive line be taken back.
    ArchivedWithoutHistory,
    Count,
};

// The text in the current language (interfaceLanguage() 1 German, 2 Italian,
// 3 French, any other English). Built in, like the refusal reasons: no
// language file is needed to tell that files cannot be read.
QString messageText(MessageText text);

// Why a file could not be read, as a short phrase for TableUnreadable; empty
// for None and Missing.
QString fileProblemText(FileProblem problem);
