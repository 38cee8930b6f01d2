#include "i18n/startertexts.h"

#include <array>

namespace {

// A language's starter items: "Home"'s four, then "Work"'s five, each short
// enough for a row of the first window's width, naming the item menu's
// entries as that language's file names them.
struct StarterTexts {
    std::array<const char16_t *, 4> home;
    std::array<const char16_t *, 5> work;
};

// German, Italian, French, in the order of interfaceLanguage().
constexpr std::array<StarterTexts, 3> starterTexts {{
    {{u"Halten: sein Menü", u"+ fügt ans Ende an", u"Nach links: nächste Seite",
      u"Nach rechts: zurück"},
     {u"Seite für Seite lesen", u"Fertig? Erledigt", u"Noch nicht? Ans Ende", u"Archiv legt es ab",
      u"F1 zeigt die Hilfe"}},
    {{u"Tieni premuto: il menu", u"+ aggiunge in fondo", u"A sinistra: pagina dopo",
      u"A destra: indietro"},
     {u"Una pagina per volta", u"Finito? Completata", u"Non ancora? In fondo",
      u"Archivio lo mette via", u"F1 mostra la guida"}},
    {{u"Appui long : son menu", u"+ en ajoute un à la fin", u"À gauche : page suivante",
      u"À droite : retour"},
     {u"Lire page par page", u"Fini ? Terminée", u"Pas encore ? À la fin", u"Archives le range",
      u"F1 affiche l’aide"}},
}};

template<std::size_t N> QStringList listOf(const std::array<const char16_t *, N> &texts)
{
    QStringList items;
    for (const char16_t *text : texts)
        items.append(QString::fromUtf16(text));
    return items;
}

}  // namespace

QStringList translatedStarterItems(int language, const QString &project)
{
    if (language < 1 || language > 3)
        return {};
    const StarterTexts &texts = starterTexts[std::size_t(language - 1)];
    if (project == QLatin1String("Home"))
        return listOf(texts.home);
    if (project == QLatin1String("Work"))
        return listOf(texts.work);
    return {};
}
