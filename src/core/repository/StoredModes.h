#pragma once

#include <QHash>
#include <QString>
#include <memory>

class SafeWriteStream;

// The permission bits a copied file or folder had where it came from. A stored copy is its owner's only
// (files 0600, folders 0700), so the bits it had are recorded apart from it: in the settings folder's
// "FileModes" folder, one record per stored name. The record outlives a restart and does not depend on
// whether the copy is kept plain or zipped; the copies handed to other programs get these bits back.
class StoredModes {
public:
    // The bits of a file, or of a folder and every entry of its tree (the entries a stored copy holds).
    static StoredModes Measure(const QString& path);
    // The record of a stored name; empty when there is none (an item stored before the bits were kept, a
    // picture the program made), and then every entry gets the bits a new file or folder gets.
    static StoredModes Load(const QString& settingsFolder, const QString& storedName);
    static void Remove(const QString& settingsFolder, const QString& storedName);
    static QString RecordPath(const QString& settingsFolder, const QString& storedName);

    bool save(const QString& settingsFolder, const QString& storedName, QString* error) const;
    // The record written beside its place: committing the stream puts it there (once the copy it describes
    // is in place); a stream dropped without a commit leaves the earlier record as it was. Null on failure.
    std::unique_ptr<SafeWriteStream> stage(const QString& settingsFolder, const QString& storedName,
                                           QString* error) const;
    // The entries of newer on top of these (a folder copied again onto its stored copy).
    void merge(const StoredModes& newer);
    // The bits of an entry: "" is the item itself, "sub/x.txt" an entry below a folder item.
    quint32 modeOf(const QString& relativePath, bool isFolder) const;
    // Gives the file or the folder tree at path these bits, the folders after what they hold, so that a
    // folder that may not be written is filled first; without files, the folders only (the files were given
    // theirs as they were copied). False with the first failure.
    bool apply(const QString& path, QString* error, bool files = true) const;
    bool isEmpty() const { return m_modes.isEmpty(); }

private:
    QHash<QString, quint32> m_modes; // by relative path; "" the item itself
};
