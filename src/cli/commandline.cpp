/*
 * Turns the words after the program's name into a CommandLine, which carries either a request to
 * run or, in its immediate reply, a text or usage error to give back at once. Parser reads the
 * words once from left to right: options fill its request and flags as they are met, and the words
 * left over are checked only after the last one, by rules that depend on the command. The command
 * has to come before its own options, since whether an option is accepted is asked of the command
 * found so far. No task data is changed here; the project names for completion are the one answer
 * read from the data folder.
 */
#include "cli/commandline.h"

#include "core/clock.h"
#include "core/datapaths.h"
#include "core/settings.h"
#include "core/version.h"
#include "store/projectfiles.h"
#include "store/projecttable.h"
#include "store/recurring.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace {

// One command as typed. The command value is only the starting point of the request: withArguments
// turns Archive into ShowArchive, and recurringRequest turns RecurringList into Recurring, once
// the words after the command are known.
struct CommandSyntax {
    const char *name;
    Command command;
    const char *usage;  // what follows the command's name
};

// The size is written out, so a new row needs it raised too: a row too many does not compile,
// while a size too large would leave entries with a null name for syntaxOf to compare. The help
// text is separate and has to be changed by hand along with a row.
constexpr std::array<CommandSyntax, 15> Commands {{
    {"projects", Command::Projects, "[--json]"},
    {"list", Command::List, "PROJECT [--backlog | --active] [--page N] [--json]"},
    {"add", Command::Add, "PROJECT TEXT..."},
    {"done", Command::Done, "PROJECT ITEM..."},
    {"move-to-end", Command::MoveToEnd, "PROJECT ITEM..."},
    {"archive", Command::Archive, "PROJECT [ITEM... | --json]"},
    {"history", Command::History, "PROJECT [--since DATE] [--json]"},
    {"export", Command::Export, "PROJECT [--format text|csv|json]"},
    {"import", Command::Import, "PROJECT FILE [--format text|csv]"},
    {"new-project", Command::NewProject, "NAME..."},
    {"backup", Command::Backup, "[--to DIR]"},
    {"restore", Command::Restore, "DIR --yes"},
    {"find", Command::Find, "TEXT... [--project PROJECT] [--lists-only] [--json]"},
    {"stats", Command::Stats, "[PROJECT] [--by day|week] [--csv | --json]"},
    {"recurring", Command::RecurringList,
     "PROJECT [add PERIOD TEXT... | remove N | list] [--json]"},
}};

// The name must match in full and in case, so "List" or "proj" finds nothing. The pointer refers
// to the constant table and stays valid for the whole run, which is why Parser can keep it; null
// means no such command.
const CommandSyntax *syntaxOf(const QString &name)
{
    for (const CommandSyntax &syntax : Commands)
        if (name == QLatin1String(syntax.name))
            return &syntax;
    return nullptr;
}

// A null syntax stands for "no command known yet" and gives the general line, so errors found
// before or at the command word can use the same path as later ones.
QString usageLine(const CommandSyntax *syntax)
{
    if (!syntax)
        return QStringLiteral("usage: zorvane-cli [--data-dir DIR] COMMAND [ARGUMENTS]");
    return QStringLiteral("usage: zorvane-cli %1 %2")
        .arg(QLatin1String(syntax->name), QLatin1String(syntax->usage))
        .trimmed();
}

// Builds the whole reply for a wrong command line: the problem, the usage of the command concerned
// and a pointer to the help, on standard error. The problem is joined with + rather than put in
// through arg(), so a "%1" the user typed in it is left as it is. The request stays at its
// defaults.
CommandLine usageError(const QString &problem, const CommandSyntax *syntax)
{
    CommandLine line;
    line.immediate.exitCode = ExitUsage;
    line.immediate.err =
        (QStringLiteral("zorvane-cli: ") + problem + QLatin1Char('\n') + usageLine(syntax) +
         QStringLiteral("\nTry 'zorvane-cli --help' for more.\n"))
            .toUtf8();
    return line;
}

// For the answers that need no command run: help, version and project names. Only the output is
// set, the exit code stays as Reply has it by default.
CommandLine answered(const QString &text)
{
    CommandLine line;
    line.immediate.out = text.toUtf8();
    return line;
}

// The two words are matched in lower case only; anything else has to be an ISO date that exists,
// so 2023-02-29 gives nullopt and --since refuses it. A date in the future is let through.
std::optional<QDate> dateFrom(const QString &text)
{
    // The clock is read once, so both words are worked out from the same day even when midnight
    // passes meanwhile.
    const QDate today = localNow().date();
    if (text == u"today")
        return today;
    if (text == u"yesterday")
        return today.addDays(-1);
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The names of the data folder's projects (--data-dir as given, else
// InstallDir), one a line, for a shell's completion. Read from the files
// without the lock, as proj.dat is replaced in one step; without proj.dat the
// starter projects whose lists are there. Nothing for a folder that is not set
// up, and nothing is ever written.
QString projectNamesForCompletion(const QString &givenDir)
{
    Settings settings;
    if (!givenDir.isEmpty())
        settings.dataDir = QDir::cleanPath(QDir(givenDir).absolutePath());
    readSettings(settings);
    Store store(settings.dataDir);
    // An empty answer rather than an error, since a shell completing a word can do nothing with a
    // message.
    if (!store.hasDataDir() || !QFileInfo(store.dataDir).isDir())
        return {};
    // Kept for the loop below, where the table in memory no longer tells whether it came from
    // proj.dat or holds the starter projects.
    const bool tableOnDisk = QFileInfo::exists(dataFilePath(store.dataDir, ProjectTableFileName));
    getProjectData(store, nullptr);
    QString names;
    // The index goes to both the record and its list file's path, so deleted records are skipped
    // in place and the others keep their numbers.
    for (int i = 0; i < store.table.projectCount; ++i) {
        const ProjectRecord *record = store.projectRecord(i);
        if (record->isDeleted() ||
            (!tableOnDisk && !QFileInfo::exists(projectFilePath(store, i, ListSuffix))))
            continue;
        names += record->nameString() + QLatin1Char('\n');
    }
    return names;
}

// A period as the command line gives it: day, week:mon,wed (the weekdays'
// English names or their first three letters), month:DAY, days:N, or the
// file's own code (d, w13, m31, n10).
std::optional<RecurringPeriod> periodFromArgument(const QString &argument)
{
    static const QStringList weekdays {QStringLiteral("monday"),    QStringLiteral("tuesday"),
                                       QStringLiteral("wednesday"), QStringLiteral("thursday"),
                                       QStringLiteral("friday"),    QStringLiteral("saturday"),
                                       QStringLiteral("sunday")};
    // Lowering the case here makes "Week:Mon" and the file's codes ("W13") work too, as each
    // comparison below is with lower case letters.
    const QString given = argument.trimmed().toLower();
    if (given == u"day" || given == u"daily")
        return RecurringPeriod {};
    // Without a colon the index is -1 and left(-1) gives the whole text as the kind. The colon > 0
    // tests below keep such a word, a bare "week" for one, out of the week, month and days
    // branches, and it is tried as a file code instead.
    const qsizetype colon = given.indexOf(u':');
    const QString kind = given.left(colon);
    const QString value = colon < 0 ? QString() : given.mid(colon + 1);
    if (colon > 0 && kind == u"week") {
        RecurringPeriod period;
        period.every = RecurringEvery::Week;
        // Empty parts are skipped, so "mon,,wed" reads as "mon,wed". "week:" alone leaves no name
        // at all, and the test after the loop refuses it.
        for (const QString &name : value.split(u',', Qt::SkipEmptyParts)) {
            const QString day = name.trimmed();
            qsizetype found = -1;
            // A day may be cut anywhere from its third letter on ("thu", "thurs", "thursday").
            // Three letters are enough to tell the seven names apart, so at most one matches; with
            // fewer the loop does not run and the period is refused, as "t" or "s" could mean two
            // days.
            for (qsizetype i = 0; i < weekdays.size() && day.size() >= 3; ++i) {
                if (weekdays[i].startsWith(day))
                    found = i;
            }
            if (found < 0)
                return std::nullopt;
            // Bit 0 is Monday and bit 6 Sunday, following the order of the weekdays list:
            // "mon,wed" sets bits 0 and 2, which makes 5. Or-ing makes a day named twice count
            // once.
            period.weekdays |= uint8_t(1u << found);
        }
        // No bit set means no day was named; such a period would never fall due.
        return period.weekdays ? std::optional<RecurringPeriod>(period) : std::nullopt;
    }
    // Rewritten to the file's own form, "month:15" to "m15" and "days:10" to "n10", so that the
    // number is judged in one place, by recurringPeriodFromCode, whichever way it was typed.
    if (colon > 0 && (kind == u"month" || kind == u"days"))
        return recurringPeriodFromCode(QString(kind == u"month" ? u'm' : u'n') + value);
    return recurringPeriodFromCode(given);
}

// A folder named on the command line, as the window (whose working folder is
// another) finds it too.
QString absoluteFolder(const QString &given)
{
    // Resolved against this process's working folder and cleaned of "." and ".." parts. Whether
    // the folder exists is not looked at here; restore checks that when it runs.
    return QDir::cleanPath(QDir(given).absolutePath());
}

// The options each command takes, and what a value of theirs means.
class Parser {
public:
    // Keeps a reference to the list, so the list must outlive the parser. A parser serves one
    // command line: parse() does not reset the flags and the request the options filled.
    explicit Parser(const QStringList &arguments) : arguments_(arguments) { }

    // The first word that is no option is the command, the later ones are its arguments, and
    // options may stand between them. An error ends the pass at the word that caused it, so a
    // wrong option is told even when --help was given too.
    CommandLine parse()
    {
        QStringList positional;
        bool optionsEnded = false;
        for (index_ = 0; index_ < arguments_.size(); ++index_) {
            const QString &argument = arguments_[index_];
            // A lone "-" counts as a word because import takes it for standard input. After "--"
            // everything is a word, so "add Work -- -5 degrees" enters an item that begins with a
            // dash.
            if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
                // Once help is asked for, further words are no longer looked up as commands: "help
                // list" prints the help instead of going on with list.
                if (!syntax_ && !helpAsked_) {
                    // Tested only where the command is expected, so "add Work help" still adds an
                    // item with that text.
                    if (argument == u"help") {
                        helpAsked_ = true;
                        continue;
                    }
                    syntax_ = syntaxOf(argument);
                    if (!syntax_)
                        return usageError(QStringLiteral("unknown command \"%1\"").arg(argument),
                                          nullptr);
                    continue;
                }
                positional.append(argument);
            } else if (argument == u"--") {
                optionsEnded = true;
            } else if (!option(argument)) {
                // option() returns false in two cases: refuse() has left a message of its own in
                // error_, or nobody knows the option. An option that belongs to another command
                // counts as unknown, and the usage line then shows what this command takes.
                return error_
                    ? *error_
                    : usageError(QStringLiteral("unknown option %1").arg(argument), syntax_);
            }
        }
        // These answers come after the whole pass and before any check of the command's arguments,
        // so "done --help" gives help and not a complaint about the missing project. When several
        // are asked for, help goes before the names and the names before the version.
        if (helpAsked_)
            return answered(helpText());
        // As the pass is over, --data-dir counts here whether it stood before or after
        // --complete-projects.
        if (completionAsked_)
            return answered(projectNamesForCompletion(dataDir_));
        if (versionAsked_)
            return answered(
                QStringLiteral("zorvane-cli %1\n").arg(QLatin1String(ZorvaneVersionText)));
        if (!syntax_)
            return usageError(QStringLiteral("no command given"), nullptr);
        // From here on syntax_ is set, which withArguments relies on.
        return withArguments(positional);
    }

private:
    // Takes --name VALUE or --name=VALUE; false when it is none of the known options.
    bool option(const QString &argument)
    {
        // Split at the first equals sign only, so "--to=/mnt/a=b" names the folder "/mnt/a=b".
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        if (name == u"--help" || name == u"-h") {
            helpAsked_ = true;
            // A switch takes no value, so "--help=x" is told as an unknown option. The flag is set
            // by then, but does no harm: parse returns the error before it looks at the flags.
            return equals < 0;
        }
        if (name == u"--version") {
            versionAsked_ = true;
            return equals < 0;
        }
        // For the shell completions: the project names, one a line.
        if (name == u"--complete-projects") {
            completionAsked_ = true;
            return equals < 0;
        }
        if (name == u"--json") {
            // Without a command yet, accepts() would be false for every one and the option would
            // be called unknown; the order is the real problem, so it is told instead.
            if (!syntax_)
                return refuse(QStringLiteral("--json goes after the command"));
            // The comparison is with the table's command, so archive and recurring are let through
            // here in all their forms. The forms that change something are refused later, when the
            // words are known: in withArguments for archive with items, in recurringRequest for
            // add and remove.
            if (equals >= 0 ||
                !(accepts(Command::Projects) || accepts(Command::List) ||
                  accepts(Command::History) || accepts(Command::Archive) ||
                  accepts(Command::Find) || accepts(Command::Stats) ||
                  accepts(Command::RecurringList)))
                return false;
            // Whichever of the two comes second is refused, so withArguments never finds both
            // flags set.
            if (csvAsked_)
                return refuse(QStringLiteral("--csv and --json exclude each other"));
            jsonAsked_ = true;
            return true;
        }
        if (name == u"--csv") {
            if (!syntax_)
                return refuse(QStringLiteral("--csv goes after the command"));
            if (!accepts(Command::Stats) || equals >= 0)
                return false;
            if (jsonAsked_)
                return refuse(QStringLiteral("--csv and --json exclude each other"));
            csvAsked_ = true;
            return true;
        }
        if (name == u"--backlog" || name == u"--active") {
            if (!syntax_)
                return refuse(QStringLiteral("%1 goes after the command").arg(name));
            if (!accepts(Command::List) || equals >= 0)
                return false;
            const ListPart part = name == u"--backlog" ? ListPart::Backlog : ListPart::Active;
            // Repeating the same option is harmless; only the other part is a contradiction.
            // ListPart::Whole means neither was given yet.
            if (request_.part != ListPart::Whole && request_.part != part)
                return refuse(QStringLiteral("--backlog and --active exclude each other"));
            request_.part = part;
            return true;
        }
        if (name == u"--lists-only") {
            if (!syntax_)
                return refuse(QStringLiteral("--lists-only goes after the command"));
            if (!accepts(Command::Find) || equals >= 0)
                return false;
            request_.listsOnly = true;
            return true;
        }
        // A restore replaces the data: it is asked for in so many words.
        if (name == u"--yes") {
            if (!syntax_)
                return refuse(QStringLiteral("--yes goes after the command"));
            if (!accepts(Command::Restore) || equals >= 0)
                return false;
            // Only noted here. Whether it was given is checked in withArguments, as --yes may come
            // before or after the folder.
            restoreConfirmed_ = true;
            return true;
        }
        const bool known = name == u"--data-dir" || name == u"--page" || name == u"--since" ||
            name == u"--format" || name == u"--to" || name == u"--project" || name == u"--by";
        // Has to come before a value is taken, or an unknown option would swallow the word after
        // it and the error could turn into "needs a value".
        if (!known)
            return false;
        // --data-dir is the one option with a value that may stand before the command, as it
        // belongs to no command in particular.
        if (!syntax_ && name != u"--data-dir")
            return refuse(QStringLiteral("%1 goes after the command").arg(name));
        QString value;
        if (equals >= 0) {
            // "--to=" gives an empty value here and not a missing one; optionValue refuses it with
            // the message for that option.
            value = argument.mid(equals + 1);
        } else if (index_ + 1 < arguments_.size()) {
            // Steps index_ on, so that parse does not read the value again as a word. The next
            // word is taken whatever it looks like: in "--page --json" the value is "--json",
            // which is then refused as no number.
            value = arguments_[++index_];
        } else {
            return refuse(QStringLiteral("%1 needs a value").arg(name));
        }
        return optionValue(name, value);
    }

    // Each branch asks first whether the command takes the option, so "add Work --page x" is told
    // as an unknown option and not as a bad page number. An option given twice keeps its last
    // value.
    bool optionValue(const QString &name, const QString &value)
    {
        if (name == u"--data-dir") {
            if (value.isEmpty())
                return refuse(QStringLiteral("--data-dir needs a folder"));
            // Kept as typed, unlike the folder of --to, which is made absolute at once.
            dataDir_ = value;
            return true;
        }
        if (name == u"--to") {
            if (!accepts(Command::Backup))
                return false;
            if (value.isEmpty())
                return refuse(QStringLiteral("--to needs a folder"));
            request_.folder = absoluteFolder(value);
            return true;
        }
        if (name == u"--project") {
            if (!accepts(Command::Find))
                return false;
            if (value.isEmpty())
                return refuse(QStringLiteral("--project needs a project's name"));
            request_.project = value;
            return true;
        }
        if (name == u"--by") {
            if (!accepts(Command::Stats))
                return false;
            if (value != u"day" && value != u"week")
                return refuse(QStringLiteral("--by takes day or week"));
            // Set both ways, so a later --by day takes back an earlier --by week.
            request_.byWeek = value == u"week";
            return true;
        }
        if (name == u"--page") {
            bool ok = false;
            const int page = value.toInt(&ok);
            if (!accepts(Command::List))
                return false;
            // toInt also clears ok for a number too large for an int, so that gets the same
            // message as text, zero or a negative number.
            if (!ok || page < 1)
                return refuse(QStringLiteral("--page takes a number from 1"));
            request_.page = page;
            return true;
        }
        if (name == u"--since") {
            if (!accepts(Command::History))
                return false;
            const std::optional<QDate> date = dateFrom(value);
            if (!date)
                return refuse(
                    QStringLiteral("--since takes a date as YYYY-MM-DD, today or yesterday"));
            request_.since = *date;
            return true;
        }
        // --format
        const bool forImport = accepts(Command::Import);
        if (!accepts(Command::Export) && !forImport)
            return false;
        if (value == u"text")
            request_.format = ExportFormat::Text;
        else if (value == u"csv")
            request_.format = ExportFormat::Csv;
        else if (value == u"json" && !forImport)
            request_.format = ExportFormat::Json;
        else
            return refuse(forImport ? QStringLiteral("--format takes text or csv")
                                    : QStringLiteral("--format takes text, csv or json"));
        // Tells import that the format was chosen, so the file's ending no longer decides:
        // "--format text" reads items.csv as plain lines.
        formatGiven_ = true;
        return true;
    }

    // An option the command does not take is unknown to it.
    bool accepts(Command command) const { return syntax_ && syntax_->command == command; }

    // recurring PROJECT [list], add PERIOD TEXT... or remove N; what is wrong, if anything.
    std::optional<QString> recurringRequest(const QStringList &positional)
    {
        // Returns the problem as text and nullopt when all is well, so a set result means failure.
        // The words are checked in the order they are typed, so the first one missing or wrong is
        // the one named. The request may be half filled by then, but the caller drops it.
        if (positional.isEmpty())
            return QStringLiteral("the project is missing");
        request_.project = positional.front();
        // "recurring Work" alone means the same as "recurring Work list".
        const QString action = positional.value(1, QStringLiteral("list"));
        if (action == u"list") {
            if (positional.size() > 2)
                return QStringLiteral("list takes nothing more");
            return std::nullopt;
        }
        // Checked before the action itself: past this point the action is one that changes
        // something, or an unknown one.
        if (jsonAsked_)
            return QStringLiteral("--json goes with list");
        // withArguments has set RecurringList, the table's command. It stays for list and changes
        // here for add and remove.
        request_.command = Command::Recurring;
        if (action == u"add") {
            if (positional.size() < 3)
                return QStringLiteral("the period is missing");
            const std::optional<RecurringPeriod> period = periodFromArgument(positional[2]);
            if (!period)
                return QStringLiteral("\"%1\" is no period: give day, week:mon,thu, month:DAY "
                                      "(1 to 31, 31 the last day) or days:N")
                    .arg(positional[2]);
            if (positional.size() < 4)
                return QStringLiteral("the item's text is missing");
            // The period goes on in the file's code, however it was typed: "add week:mon,wed water
            // plants" becomes the words "add", "w13", "water", "plants". Whoever runs the request
            // needs to know only that one form.
            request_.words = QStringList {action, recurringPeriodCode(*period)} + positional.mid(3);
            return std::nullopt;
        }
        if (action == u"remove") {
            bool ok = false;
            const int number = positional.value(2).toInt(&ok);
            // A missing number arrives as an empty string and fails toInt, so value(2) needs no
            // size check before it. Whether an item with this number exists is not known here, as
            // no list is read.
            if (positional.size() != 3 || !ok || number < 1)
                return QStringLiteral("remove takes the number of one recurring item, as list "
                                      "shows it");
            // Written out again from the number, so "03" goes on as "3".
            request_.words = QStringList {action, QString::number(number)};
            return std::nullopt;
        }
        return QStringLiteral("\"%1\" is no action of recurring: add, remove or list").arg(action);
    }

    // Returns false so that an option's branch can end with it in one step. The message carries
    // the usage of the command found so far, or the general line when there is none yet.
    bool refuse(const QString &problem)
    {
        error_ = usageError(problem, syntax_);
        return false;
    }

    // Checks the words against the command and completes the request the options began. It needs
    // syntax_ set, and a line is returned with a request only when each check of its case has
    // passed.
    CommandLine withArguments(const QStringList &positional)
    {
        // Set before the switch, because the archive and recurring cases replace it.
        request_.command = syntax_->command;
        CommandLine line;
        line.dataDir = dataDir_;
        switch (syntax_->command) {
        case Command::Projects:
            if (!positional.isEmpty())
                return usageError(QStringLiteral("projects takes no arguments"), syntax_);
            break;
        case Command::ShowArchive:
            break;
        case Command::Backup:
            if (!positional.isEmpty())
                return usageError(QStringLiteral("backup takes no arguments (the folder goes "
                                                 "after --to)"),
                                  syntax_);
            break;
        case Command::Restore:
            // The count is checked before --yes, as the message about --yes names the folder and
            // needs it to be there.
            if (positional.size() != 1)
                return usageError(positional.isEmpty()
                                      ? QStringLiteral("the backup folder is missing")
                                      : QStringLiteral("only one backup folder is taken"),
                                  syntax_);
            if (!restoreConfirmed_)
                return usageError(
                    QStringLiteral("restore replaces the data files with those of %1; give "
                                   "--yes to go ahead")
                        .arg(positional.front()),
                    syntax_);
            request_.folder = absoluteFolder(positional.front());
            break;
        case Command::Find:
            // Joined and trimmed only for this test, so that words that are all empty or blank are
            // refused. The words themselves go on as typed, with a phrase given as one argument
            // still in one piece.
            if (positional.join(QString()).trimmed().isEmpty())
                return usageError(QStringLiteral("the text to find is missing"), syntax_);
            request_.words = positional;
            break;
        case Command::Recurring:
        case Command::RecurringList:
            if (auto problem = recurringRequest(positional))
                return usageError(*problem, syntax_);
            break;
        case Command::Stats:
            if (positional.size() > 1)
                return usageError(QStringLiteral("only one project is taken"), syntax_);
            // value(0) is an empty string when no project was named, which stands for all
            // projects.
            request_.project = positional.value(0);
            break;
        case Command::NewProject:
            if (positional.isEmpty())
                return usageError(QStringLiteral("the project's name is missing"), syntax_);
            request_.words = positional;
            break;
        case Command::List:
        case Command::History:
        case Command::Export:
            if (positional.size() != 1)
                return usageError(positional.isEmpty()
                                      ? QStringLiteral("the project is missing")
                                      : QStringLiteral("only one project is taken"),
                                  syntax_);
            request_.project = positional.front();
            break;
        case Command::Import:
            if (positional.size() != 2)
                return usageError(QStringLiteral("a project and a file are needed"), syntax_);
            request_.project = positional.front();
            // Goes into the command line and not into the request, and stays as typed, so "-" can
            // still be told from a file name.
            line.importFile = positional.back();
            // Without --format the ending decides, in either case: "items.CSV" is read as CSV,
            // while "items.txt", a name without an ending and "-" are read as text.
            if (!formatGiven_)
                request_.format =
                    QFileInfo(line.importFile).suffix().compare(u"csv", Qt::CaseInsensitive) == 0
                    ? ExportFormat::Csv
                    : ExportFormat::Text;
            break;
        case Command::Archive:
            // Without items it shows the archive, as history shows the history.
            if (positional.size() == 1) {
                // Only the request changes. syntax_ still points to the archive row, so an error
                // would show archive's usage.
                request_.command = Command::ShowArchive;
                request_.project = positional.front();
                break;
            }
            // With no words at all this is passed over, so that "archive --json" is told that the
            // project is missing.
            if (jsonAsked_ && !positional.isEmpty())
                return usageError(
                    QStringLiteral(
                        "--json goes with archive PROJECT alone, which shows the archive"),
                    syntax_);
            // Archive arrives here with no words or with at least two, since one was dealt with
            // above. The check below therefore refuses only the empty case for it, and items are
            // taken as done takes them.
            [[fallthrough]];
        case Command::Add:
        case Command::Done:
        case Command::MoveToEnd:
            if (positional.size() < 2)
                return usageError(positional.isEmpty() ? QStringLiteral("the project is missing")
                                      : syntax_->command == Command::Add
                                      ? QStringLiteral("the item's text is missing")
                                      : QStringLiteral("the item is missing"),
                                  syntax_);
            request_.project = positional.front();
            // Passed on unread: for "done Work 3 5" the project is "Work" and the words are "3"
            // and "5". Telling numbers from text needs the list, which is not open here.
            request_.words = positional.mid(1);
            break;
        }
        // The commands that take --json or --csv do not take --format, so neither line overwrites
        // a format the user chose that way.
        if (jsonAsked_)
            request_.format = ExportFormat::Json;
        if (csvAsked_)
            request_.format = ExportFormat::Csv;
        line.request = request_;
        return line;
    }

    const QStringList &arguments_;
    // A member and not a local of parse, because option() moves it on when it takes the next word
    // as a value.
    qsizetype index_ = 0;
    // Null until the command word is met; accepts() and the "goes after the command" messages
    // depend on that.
    const CommandSyntax *syntax_ = nullptr;
    Request request_;
    QString dataDir_;
    // Set by refuse() alone. Empty after option() returned false means that the option is unknown.
    std::optional<CommandLine> error_;
    bool helpAsked_ = false;
    bool versionAsked_ = false;
    bool completionAsked_ = false;
    bool formatGiven_ = false;
    bool jsonAsked_ = false;
    bool csvAsked_ = false;
    bool restoreConfirmed_ = false;
};

}  // namespace

// The list must not include the program's own name: reading starts at its first entry, and the
// name would be taken for the command.
CommandLine parseCommandLine(const QStringList &arguments)
{
    return Parser(arguments).parse();
}

QString helpText()
{
    // The text starts right after the opening bracket and ends with a newline, so it prints
    // without a blank line in front and leaves the prompt on a line of its own. Limits such as 98
    // characters or 20 lines a page are plain text here and do not follow the code that applies
    // them.
    return QStringLiteral(
        R"(Usage: zorvane-cli [--data-dir DIR] COMMAND [ARGUMENTS]

Works on Zorvane's task lists from the command line. While the Zorvane window
runs, every command goes through it, and the window shows a change at once;
otherwise zorvane-cli works on the files itself, holding the lock the window
takes, so there is one writer at a time.

Commands:
  projects [--json]  every project with its counters, as the project list
                     shows them
  list PROJECT [--backlog | --active] [--page N] [--json]
                     the items, numbered from 1: "x" marks a done item, "±" an
                     item marked for review, and "-----" the marker line
                     between the backlog (above) and the active part (below);
                     --backlog and --active show one part, --page N the N-th
                     page of 20 lines (the marker line counts as one), of
                     which only the lines up to it are read
  add PROJECT TEXT...
                     appends an item at the end of the list: the words joined
                     by blanks, cut to 98 characters as the entry dialog cuts
  done PROJECT ITEM...
                     completes the items (strikes them through)
  move-to-end PROJECT ITEM...
                     completes the items and enters them again at the end
  archive PROJECT ITEM...
                     copies the items into the archive and completes them
  archive PROJECT [--json]
                     the project's archive, one item a line, the oldest first
  history PROJECT [--since DATE] [--json]
                     the project's history, every line or those from DATE on
                     (YYYY-MM-DD, today or yesterday)
  export PROJECT [--format text|csv|json]
                     writes the items to standard output: text (the default)
                     gives the open items one a line; csv (RFC 4180) and json
                     give every item with its number, part, state and text
  import PROJECT FILE [--format text|csv]
                     appends the items of FILE ("-" reads standard input), one
                     item a line, or CSV: the column "text" when the first row
                     names it (rows whose state is done are left out), else the
                     first column; a FILE ending in .csv is read as CSV
  new-project NAME...
                     creates a project; a name the window refuses is refused
  backup [--to DIR]  copies the data files into the backup folder DIR, as the
                     window's Backup does; without --to, into the folder the
                     Backup screen chooses first: Zorvane_Backup on the first
                     storage card with room, else in the home folder
  restore DIR --yes  replaces the data files with those of the backup folder
                     DIR (all of them or none), as the window's Restore does;
                     the replaced files are kept in restore-kept/ of the data
                     directory. Without --yes nothing is done. While the
                     window shows a list, history or archive it is refused:
                     close that first
  find TEXT... [--project PROJECT] [--lists-only] [--json]
                     the lines of every list, archive and history that hold
                     all the words, in any order ("a phrase" in quotes as it
                     stands), ignoring case and accents (an accent typed finds
                     only that accent), as the window's Find finds them: the
                     lists' items numbered as list numbers them, then the
                     archives' lines, then the histories' (newest first).
                     Exit status 1 when nothing is found
  stats [PROJECT] [--by day|week] [--csv | --json]
                     completions per day for the last 30 days (today last),
                     or --by week per week for the last 26 (weeks from Monday
                     to Sunday, this one last), of every project or of
                     PROJECT, counted from the histories as the window's
                     Statistics counts them (an undone completion is left
                     out), then the open, completed and archived totals;
                     --csv gives the days or weeks alone as CSV
  recurring PROJECT [list] [--json]
                     the project's recurring items, numbered, each with its
                     period and the day it was last added to the list
  recurring PROJECT add PERIOD TEXT...
                     a new recurring item; PERIOD is day, week:mon,wed (the
                     weekdays' names or first three letters), month:DAY (1 to
                     31; 31 is the month's last day, as is a day the month
                     lacks) or days:N. It is added to the list once on every
                     day it falls due: at the window's first start that day,
                     when the day changes while it runs, and at once when
                     today is one of its days
  recurring PROJECT remove N
                     removes recurring item N, as list numbers them
  help               this help

ITEM is an item's number as list shows it, or words that match the text of
exactly one open item, ignoring case ("done Work call bank"). Numbers stay
what they are through completions and additions until the list is written
back: when the window's item list closes, or when zorvane-cli completes items
of a list the window does not show. A number from a listing made before that
is refused; several items of one listing are named in one command
("done Work 3 5 8").

With --json, projects, list, history, archive, find, stats and recurring print
one JSON document (UTF-8) instead of text. Its fields are kept as they are, for scripts:
  projects  {"projects": [{"name", "open", "completed", "completedToday"}]}
  list      {"project", "items": [{"number", "part" (backlog or active:
            the marker line lies between the two), "state" (open, review or
            done), "text"}]}, with "page" for --page: the items the text
            would show
  history   {"project", "entries": [{"date" (YYYY-MM-DD, the year counted
            back from today), "time" (HH:MM), "action" (completed,
            moved-to-end or archived), "text"}]}; null for what a line does
            not say (a line without a time stamp, an unknown mark)
  archive   {"project", "items": [{"number" (from 1, the oldest), "text"}]}
  find      {"found": [{"project", "in" (list, archive or history), "text",
            and for a list's item "number", "part", "state" as list gives
            them}]}
  stats     {"project" (null for every project), "by" (day or week),
            "today", "bars": [{"start" (YYYY-MM-DD: the day, or the week's
            Monday), "week" (YYYY-Www, for --by week), "completed"}],
            "open", "completed", "archived"}
  recurring {"project", "recurring": [{"number", "period" (d, w and the
            weekdays' digits 1 Monday to 7 Sunday, m and the day, n and the
            days), "every" (the period in words), "lastAdded" (YYYY-MM-DD),
            "text"}]}
export --format json gives every item as list does.

backup and restore print the message the window's box shows ("Backup
finished.", "Restore finished.", where the files went); a command that works
on the files itself first finishes or undoes a restore that was cut off, and
says which on standard error.

Options:
  --data-dir DIR     the data directory to work on (by default the one Zorvane
                     uses: InstallDir in its settings)
  -h, --help         this help
  --version          the version

Exit status:
  0  the command succeeded, and all of its change is stored
  1  nothing was changed; standard error says why
  2  the command line is wrong; nothing was changed
  3  the change was made, but not all of it was stored (the counters in
     proj.dat, say, or some files of a backup), or its report could not be
     written to standard output,
     or the window took it and gave no answer (it may have made it);
     standard error says what is stored and what is not. Do not run the
     command again: that would make the change twice.
)");
}
