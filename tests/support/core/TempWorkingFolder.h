#pragma once

#include "common/Folders.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary application folder with its data folders created, as start-up leaves them.
class TempWorkingFolder {
public:
    TempWorkingFolder();
    bool isValid() const { return m_dir.isValid(); }
    Folders folders;
    QString appFolder() const { return folders.AppFolder; }

    // Writes a file below the working folder (parents created) with size bytes.
    static void WriteFile(const QString& path, qint64 size);
    static void WriteBytes(const QString& path, const QByteArray& bytes);
    static QByteArray ReadBytes(const QString& path);

private:
    QTemporaryDir m_dir;
};
