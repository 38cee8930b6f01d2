#include "i18n/commandtexts.h"

#include "i18n/strings.h"

#include <array>

namespace {

constexpr std::size_t TextCount = std::size_t(CommandText::ZoomReset) + 1;

using CommandTexts = std::array<const char16_t *, TextCount>;

// One row per language in the order of interfaceLanguage(): English, German,
// Italian, French; within a row, in the order of CommandText.
constexpr std::array<CommandTexts, 4> commandTexts {{
    {u"Edit", u"Copy", u"Zoom", u"Larger", u"Smaller", u"Normal Size"},
    {u"Bearbeiten", u"Kopieren", u"Zoom", u"Größer", u"Kleiner", u"Normalgröße"},
    {u"Modifica", u"Copia", u"Zoom", u"Più grande", u"Più piccolo", u"Dimensione normale"},
    {u"Modifier", u"Copier", u"Zoom", u"Plus grand", u"Plus petit", u"Taille normale"},
}};

}  // namespace

QString commandText(CommandText text)
{
    const int language = interfaceLanguage();
    const CommandTexts &texts = commandTexts[language >= 1 && language <= 3 ? language : 0];
    return QString::fromUtf16(texts[std::size_t(text)]);
}
