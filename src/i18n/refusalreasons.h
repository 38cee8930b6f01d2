#pragma once

#include <QString>

// Why the entry dialog refuses a new project's name, or could not create it.
// NotCreated stays last: the text tables are sized by it.
enum class RefusalReason {
    InvalidCharacter,
    BadEnding,
    Reserved,
    AlreadyExists,
    InvisibleCharacter,
    LeadingBlank,
    NotCreated,
};

// The one-line reason in the current language (interfaceLanguage() 1 German,
// 2 Italian, 3 French, any other English). These texts are built in, in every
// language: the language files hold only the interface texts, so no data
// directory or file is needed.
QString refusalText(RefusalReason reason);
