/*
 * Loads and saves the layout blob, deciphering after reading and enciphering before SafeWrite.
 */
#include "repository/DataLayoutFile.h"

#include "common/SafeWrite.h"
#include "settings/Cipher.h"

#include <QFile>

QByteArray DataLayoutFile::Read(const QString& path, bool* exists) {
    QFile file(path);
    // A file that exists but cannot be opened also counts as absent.
    const bool found = file.open(QIODevice::ReadOnly);
    if (exists) *exists = found;
    return found ? DecryptBytes(file.readAll()) : QByteArray();
}

bool DataLayoutFile::Write(const QString& path, const QByteArray& layout, QString* error) {
    return SafeWrite(path, EncryptBytes(layout), error);
}
