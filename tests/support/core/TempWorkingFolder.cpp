/*
 * Lays out an application's folders inside a temporary directory and gives tests plain helpers for
 * writing and reading whole files.
 */
#include "TempWorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempWorkingFolder::TempWorkingFolder() {
    folders = Folders::ForAppFolder(m_dir.path());
    QDir().mkpath(folders.TempFolder);
    QDir().mkpath(folders.VersionsFolder);
}

void TempWorkingFolder::WriteFile(const QString& path, qint64 size) {
    WriteBytes(path, QByteArray(size, 'x'));
}

void TempWorkingFolder::WriteBytes(const QString& path, const QByteArray& bytes) {
    // QFile does not create missing parent folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray TempWorkingFolder::ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
