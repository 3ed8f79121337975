#pragma once

#include <QByteArray>
#include <QString>

// Replaces a stored file of the working folder by its archive: WorkingFolder + file name + "-File.zip",
// holding the one entry named like the file (deflate). The archive is written atomically over any of the
// same name; the file is deleted only once the archive is in place. False with the reason in error.
bool ZipItemFile(const QString& workingFolder, const QString& path, QString* error = nullptr);

// Reads the first entry of an archive into memory with its name. False when the archive cannot be read.
bool ReadFirstZipEntry(const QString& archivePath, QString* entryName, QByteArray* bytes, QString* error = nullptr);
