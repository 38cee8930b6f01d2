#include "core/settings.h"

#include "core/fileio.h"
#include "core/textcut.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>

namespace {

// The 32-bit number a stored value holds: an integer, or (in a text store such
// as the INI file on Linux) text that is a plain decimal integer. Anything else
// (other text, a list, a byte array) is a value of the wrong type.
std::optional<int32_t> storedNumber(const QVariant &value)
{
    bool ok = false;
    qlonglong number = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        number = value.toLongLong(&ok);
        break;
    case QMetaType::QString:
        number = value.toString().toLongLong(&ok, 10);
        break;
    default:
        break;
    }
    // A DWORD: anything from INT32_MIN to UINT32_MAX fits in its 4 bytes.
    if (!ok || number < INT32_MIN || number > qlonglong(UINT32_MAX))
        return std::nullopt;
    return int32_t(uint32_t(number));
}

// A value that is absent or of the wrong type leaves field unchanged.
void readNumber(const QSettings &settings, QLatin1StringView key, int32_t &field)
{
    if (const auto number = storedNumber(settings.value(key)))
        field = *number;
}

// Whether the store holds value under key already: a number as the store
// reads numbers back (text in the INI file), anything else as it is.
bool holds(const QSettings &settings, QLatin1StringView key, const QVariant &value)
{
    const QVariant stored = settings.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return storedNumber(stored) == storedNumber(value);
    default:
        return stored.isValid() && stored.typeId() == value.typeId() && stored == value;
    }
}

// The data directory that InstallDir names: text only, up to its first NUL, cut
// to 259 code units.
QString installDirFrom(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return {};
    QString text = value.toString();
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return cutToUnits(text, InstallDirMaxLength);
}

using StoredValues = std::initializer_list<std::pair<QLatin1StringView, QVariant>>;

// A value as read back from the text of the store: a number comes back as its
// digits, so what is not of the type written is compared as text.
bool sameValue(const QVariant &readBack, const QVariant &written)
{
    if (readBack.typeId() == written.typeId())
        return readBack == written;
    return readBack.typeId() == QMetaType::QString && readBack.toString() == written.toString();
}

// The bytes of the store's file; nullopt when it cannot be read.
std::optional<QByteArray> storeBytes(const QString &fileName)
{
    QFile file(fileName);
    if (openRegularFile(file, QIODevice::ReadOnly) != FileProblem::None)
        return std::nullopt;
    return readRest(file);
}

// Whether the store's file holds values. Read from a copy under a name of its
// own: QSettings keeps what it last wrote for each file name, and after a write
// into its temporary file fails unnoticed it holds the new values while the
// file holds what that write left (nothing, or part of the text).
bool fileHoldsValues(const QString &fileName, StoredValues values)
{
    const std::optional<QByteArray> bytes = storeBytes(fileName);
    if (!bytes)
        return false;
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/zorvane-settings-XXXXXX.ini"));
    if (!copy.open() || !writeAll(copy, *bytes) || !copy.flush())
        return false;
    copy.close();
    const QSettings stored(copy.fileName(), QSettings::IniFormat);
    return std::all_of(values.begin(), values.end(), [&](const auto &entry) {
        return sameValue(stored.value(entry.first), entry.second);
    });
}

// A write that failed unnoticed may have put an empty or cut file in the
// store's place: the old bytes go back, by a save that keeps the file whole.
// The store may be a link (kept among the user's own files): QSettings writes
// where it leads, and so does this.
void keepOldStore(const QString &fileName, const std::optional<QByteArray> &old)
{
    if (old && storeBytes(fileName) != old)
        saveFileAtomically(fileName, *old, FinalLink::Follow);
}

}  // namespace

std::unique_ptr<QSettings> settingsStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Wendrix"), QStringLiteral("Zorvane"));
}

std::unique_ptr<QSettings> openSettingsKey()
{
    auto settings = settingsStore();
    if (!QFileInfo::exists(settings->fileName()))
        return nullptr;
    return settings;
}

void readSettings(Settings &ctx)
{
    const auto settings = openSettingsKey();
    if (!settings)
        return;
    if (!ctx.hasDataDir())
        ctx.dataDir = installDirFrom(settings->value(SettingsKey::InstallDir));
    readNumber(*settings, SettingsKey::Lang, ctx.language);
    readNumber(*settings, SettingsKey::Style, ctx.blackStyle);
    readNumber(*settings, SettingsKey::LoggingOption, ctx.loggingOption);
    readNumber(*settings, SettingsKey::CurrDay, ctx.currDay);
    readNumber(*settings, SettingsKey::Zoom, ctx.zoom);
}

bool storeSettings(Settings &held, StoredValues values)
{
    const auto settings = openSettingsKey();
    if (!settings)
        return false;
    // The store is rewritten (and synced to disk) only when a value changed.
    bool changed = false;
    for (const auto &[key, value] : values) {
        if (holds(*settings, key, value))
            continue;
        settings->setValue(key, value);
        changed = true;
    }
    if (!changed)
        return true;
    // Nothing reaches the file before sync(), so these are the bytes as they were.
    const std::optional<QByteArray> old = storeBytes(settings->fileName());
    settings->sync();
    // AccessError is the write's; a FormatError tells of what was read. A write
    // that failed without telling so is found by reading the file back.
    const bool stored = settings->status() != QSettings::AccessError &&
        fileHoldsValues(settings->fileName(), values);
    if (!stored)
        keepOldStore(settings->fileName(), old);
    if (!stored && !held.notStored)
        held.notStoredToTell = true;
    held.notStored = !stored;
    return stored;
}

void writeSettings(Settings &settings)
{
    if (settings.zoom == 0) {
        storeSettings(
            settings,
            {{SettingsKey::Lang, settings.language}, {SettingsKey::Style, settings.blackStyle}});
        return;
    }
    storeSettings(settings,
                  {{SettingsKey::Lang, settings.language},
                   {SettingsKey::Style, settings.blackStyle},
                   {SettingsKey::Zoom, settings.zoom}});
}

bool writeCurrDay(Settings &settings, int32_t day)
{
    return storeSettings(settings, {{SettingsKey::CurrDay, day}});
}
