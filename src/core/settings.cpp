#include "core/settings.h"

#include "core/appcontext.h"

#include <QFileInfo>

namespace {

QSettings::Format settingsFormat()
{
    return QSettings::NativeFormat;
}

// A value that is absent or does not convert to a 32-bit integer leaves field unchanged.
void readNumber(const QSettings &settings, const char *key, int32_t &field)
{
    const QVariant value = settings.value(QLatin1String(key));
    if (!value.isValid())
        return;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (ok && number >= INT32_MIN && number <= UINT32_MAX)
        field = int32_t(uint32_t(number));
}

}  // namespace

std::unique_ptr<QSettings> openSettingsKey()
{
    auto settings =
        std::make_unique<QSettings>(settingsFormat(), QSettings::UserScope,
                                    QStringLiteral("Wendrix"), QStringLiteral("Zorvane"));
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
    if (!ctx.hasDataDir()) {
        const QVariant installDir = settings->value(QStringLiteral("InstallDir"));
        if (installDir.typeId() == QMetaType::QString || installDir.canConvert<QString>())
            ctx.dataDir = installDir.toString().left(InstallDirMaxLength);
    }
    readNumber(*settings, "lang", ctx.language);
    readNumber(*settings, "style", ctx.blackStyle);
    readNumber(*settings, "loggingOption", ctx.loggingOption);
    readNumber(*settings, "currDay", ctx.currDay);
}

void writeSettings()
{
    const auto settings = openSettingsKey();
    if (!settings)
        return;
    settings->setValue(QStringLiteral("lang"), app().language);
    settings->setValue(QStringLiteral("style"), app().blackStyle);
    settings->sync();
}
