/*
 * Starts a sound through a media player made for that one call, so several sounds can overlap,
 * each with its own player and audio output.
 */
#include "capture/PlaySoundFile.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

void PlaySoundFile(const QString& path, QObject* owner) {
    if (!QFileInfo(path).isFile()) return;
    auto* player = new QMediaPlayer(owner);
    player->setObjectName(QStringLiteral("soundPlayer"));
    auto* output = new QAudioOutput(player);
    player->setAudioOutput(output);
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [player](QMediaPlayer::MediaStatus status) {
        // The player is still emitting this signal, so it is deleted later from the event loop;
        // its child, the audio output, goes with it.
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) player->deleteLater();
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player, [player] { player->deleteLater(); });
    player->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    player->play();
}
