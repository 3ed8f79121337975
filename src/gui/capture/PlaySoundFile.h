#pragma once

#include <QString>

class QObject;

// Plays the sound file through a player owned by owner, which frees itself when the sound has ended or
// failed. Nothing happens for a missing file. Unlike a blocking player it returns at once, so clipboard
// changes are not held up by the sound.
void PlaySoundFile(const QString& path, QObject* owner);
