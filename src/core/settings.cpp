#include "core/settings.h"

#include "core/appcontext.h"
#include "core/textcut.h"

#include <QFileInfo>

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

void readSettings()
{
    const auto settings = openSettingsKey();
    if (!settings)
        return;
    AppContext &ctx = app();
    if (!ctx.hasDataDir())
        ctx.dataDir = installDirFrom(settings->value(SettingsKey::InstallDir));
    readNumber(*settings, SettingsKey::Lang, ctx.language);
    readNumber(*settings, SettingsKey::Style, ctx.blackStyle);
    readNumber(*settings, SettingsKey::LoggingOption, ctx.loggingOption);
    readNumber(*settings, SettingsKey::CurrDay, ctx.currDay);
}

bool storeSettings(std::initializer_list<std::pair<QLatin1StringView, QVariant>> values)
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
    settings->sync();
    // AccessError is the write's; a FormatError tells of what was read.
    const bool stored = settings->status() != QSettings::AccessError;
    StoreTrouble &trouble = app().trouble;
    if (!stored && !trouble.settingsNotStored)
        trouble.settingsNotStoredToTell = true;
    trouble.settingsNotStored = !stored;
    return stored;
}

void writeSettings()
{
    storeSettings({{SettingsKey::Lang, app().language}, {SettingsKey::Style, app().blackStyle}});
}

bool writeCurrDay(int32_t day)
{
    return storeSettings({{SettingsKey::CurrDay, day}});
}
