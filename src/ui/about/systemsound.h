#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The sound that confirms an action, such as the diagnostic log being
// switched on: the first existing file of a short list of the desktop's own
// sounds, handed to a sound player that runs on its own, so the program does
// not wait for it. No file or no player: silence.
void playConfirmationSound();

// The sound files tried, in order: the freedesktop sound theme's bell, then
// its "complete" and "message" sounds.
QStringList confirmationSoundFiles();

// The first of files that exists; empty when none does.
QString firstExistingFile(const QStringList &files);

// Seams for tests: the files tried in place of confirmationSoundFiles()
// (an empty list puts the desktop's back), and what is given each chosen
// file in place of the sound player (empty: the player again).
void pinConfirmationSoundFiles(const QStringList &files);
void setSoundPlayer(std::function<void(const QString &file)> player);
