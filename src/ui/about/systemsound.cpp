/*
 * Picks the first sound file that exists and hands it to a replacement player if one is set, else
 * to a command-line player. The file list and the player can each be replaced; both replacements
 * are process-wide and last until set again.
 */
#include "ui/about/systemsound.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A reference to one shared list, so the setter writes what confirmationSoundFiles reads.
QStringList &pinnedFiles()
{
    static QStringList files;
    return files;
}

std::function<void(const QString &)> &soundPlayer()
{
    static std::function<void(const QString &)> player;
    return player;
}

// The sound servers' own players, which read the theme's Ogg files; started
// detached, so the sound plays while the program goes on.
void startPlayer(const QString &file)
{
    for (const QString &program : {QStringLiteral("paplay"), QStringLiteral("pw-play")}) {
        const QString found = QStandardPaths::findExecutable(program);
        // A program that is found but does not start lets the next one try; once one has started,
        // its later failure goes unnoticed.
        if (!found.isEmpty() && QProcess::startDetached(found, {file}))
            return;
    }
}

}  // namespace

QStringList confirmationSoundFiles()
{
    if (!pinnedFiles().isEmpty())
        return pinnedFiles();
    const QString theme = QStringLiteral("/usr/share/sounds/freedesktop/stereo/");
    return {theme + QStringLiteral("bell.oga"), theme + QStringLiteral("complete.oga"),
            theme + QStringLiteral("message.oga")};
}

QString firstExistingFile(const QStringList &files)
{
    for (const QString &file : files) {
        // isFile also turns down a directory of that name.
        if (QFileInfo(file).isFile())
            return file;
    }
    return {};
}

void playConfirmationSound()
{
    const QString file = firstExistingFile(confirmationSoundFiles());
    if (file.isEmpty())
        return;
    if (soundPlayer())
        soundPlayer()(file);
    else
        startPlayer(file);
}

void pinConfirmationSoundFiles(const QStringList &files)
{
    pinnedFiles() = files;
}

void setSoundPlayer(std::function<void(const QString &file)> player)
{
    soundPlayer() = std::move(player);
}
