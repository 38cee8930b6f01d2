/*
 * Chooses the letters that open menu entries from the keyboard and writes them into the entries'
 * texts. keepMnemonics() puts one shared event filter on a menu; at each Show event the filter
 * passes the texts of all entries but separators through withMnemonics() and sets those that
 * changed.
 */
#include "ui/kit/mnemonics.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QSet>

namespace {

// Where the mark of a text's own mnemonic stands, -1 when it has none.
qsizetype mnemonicMark(const QString &text)
{
    // Stops one short of the end, since a final "&" has no letter to mark. In "A&&B&C" the pair is
    // skipped and the result is 4.
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != u'&')
            continue;
        if (text[at + 1] != u'&')
            return at;
        ++at;  // "&&" is the "&" itself
    }
    return -1;
}

// Gives the entries their mnemonics as the menu shows: by then every
// aboutToShow handler has named the entries in the current language.
class MnemonicKeeper : public QObject {
public:
    static MnemonicKeeper &instance()
    {
        static MnemonicKeeper keeper;
        return keeper;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *menu = qobject_cast<QMenu *>(watched))
                giveMnemonics(*menu);
        }
        // The event is passed on, so the menu still handles its own showing.
        return false;
    }

private:
    static void giveMnemonics(QMenu &menu)
    {
        QList<QAction *> entries;
        QStringList texts;
        for (QAction *action : menu.actions()) {
            if (action->isSeparator())
                continue;
            entries.append(action);
            texts.append(action->text());
        }
        const QStringList marked = withMnemonics(texts);
        for (qsizetype at = 0; at < entries.size(); ++at) {
            // A letter given here is part of the text at the next show, where it counts as the
            // entry's own.
            if (marked[at] != texts[at])
                entries[at]->setText(marked[at]);
        }
    }
};

}  // namespace

QStringList withMnemonics(const QStringList &texts)
{
    QSet<QString> taken;
    const auto letterAt = [](const QString &text, qsizetype at) {
        // Folded, so that "S" and "s" count as the same letter.
        return text.mid(at, 1).toCaseFolded();
    };
    QStringList marked = texts;
    QList<bool> done(texts.size(), false);
    // First the letters the texts name themselves, in their order.
    for (qsizetype index = 0; index < texts.size(); ++index) {
        const qsizetype mark = mnemonicMark(texts[index]);
        // An entry whose letter is already taken falls through to the second pass, which looks for
        // another.
        if (mark < 0 || taken.contains(letterAt(texts[index], mark + 1)))
            continue;
        taken.insert(letterAt(texts[index], mark + 1));
        done[index] = true;
    }
    for (qsizetype index = 0; index < texts.size(); ++index) {
        if (done[index])
            continue;
        const QString plain = withoutMnemonic(texts[index]);
        qsizetype chosen = -1;
        // With "Save" and "Save As", both unmarked, the first takes S; the second finds S taken
        // and gets the A of its next word: "Save &As". Once a letter is chosen, the round over all
        // letters does nothing.
        for (const bool wordStartsOnly : {true, false}) {
            for (qsizetype at = 0; at < plain.size() && chosen < 0; ++at) {
                if (!plain[at].isLetterOrNumber() || taken.contains(letterAt(plain, at)))
                    continue;
                const bool wordStart = at == 0 || !plain[at - 1].isLetterOrNumber();
                if (wordStart || !wordStartsOnly)
                    chosen = at;
            }
        }
        if (chosen < 0) {
            marked[index] = texts[index];
            continue;
        }
        taken.insert(letterAt(plain, chosen));
        QString text = plain;
        text.replace(u'&', QStringLiteral("&&"));
        // The same place in the text with every "&" doubled.
        const qsizetype before = plain.left(chosen).count(u'&');
        marked[index] = text.insert(chosen + before, u'&');
    }
    return marked;
}

QString withoutMnemonic(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        // Drops a mark and keeps what follows it, so "&&" leaves one "&"; a lone "&" at the end
        // stays.
        if (text[at] == u'&' && at + 1 < text.size())
            ++at;
        plain.append(text[at]);
    }
    return plain;
}

void keepMnemonics(QMenu &menu)
{
    // Repeated calls, as from each press of a soft key with a menu, still leave the filter
    // installed once.
    menu.removeEventFilter(&MnemonicKeeper::instance());
    menu.installEventFilter(&MnemonicKeeper::instance());
}
