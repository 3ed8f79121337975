/*
 * Reads the permission bits of a file or folder tree from the disk, holds them in a hash by
 * relative path, and carries them through a small text record. A record is a header line and then
 * one line per entry: the bits in octal, a space and the encoded path, such as "644
 * sub/a%20b.txt". Measure fills the hash from the disk and Load from a record; stage writes it
 * out, save commits that at once, and apply gives the bits back with chmod. A path the hash does
 * not hold gets the bits the process would give a new entry.
 */
#include "repository/StoredModes.h"

#include "common/SafeWrite.h"
#include "repository/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <sys/stat.h>

namespace {
const QByteArray Header = "Brimora file modes 1";
constexpr quint32 PermissionBits = 0777;

// A line break or a space in a name becomes %0A or %20, so each entry stays on one line. The item
// itself has an empty path, which is written as ".".
QByteArray Encoded(const QString& path) {
    return path.isEmpty() ? QByteArray(".") : QUrl::toPercentEncoding(path, "/");
}

QString Decoded(const QByteArray& text) {
    return text == "." ? QString() : QUrl::fromPercentEncoding(text);
}

// The bits the process gives a new file or folder (its umask read without changing it, which other threads
// would notice).
quint32 NewEntryMode(bool isFolder) {
    // Read at the first call and kept, so a umask changed later is not seen.
    static const quint32 mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("Umask:")) return line.mid(6).trimmed().toUInt(nullptr, 8) & PermissionBits;
        // Serves when the status file cannot be opened or has no Umask line.
        return quint32(022);
    }();
    // With a umask of 027 a folder gets 0750 and a file 0640.
    return (isFolder ? 0777u : 0666u) & ~mask;
}

// Follows a link to its target. On failure *mode keeps its old value, so callers must look at the
// result first.
bool ModeOfPath(const QString& path, quint32* mode) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    *mode = st.st_mode & PermissionBits;
    return true;
}
} // namespace

StoredModes StoredModes::Measure(const QString& path) {
    StoredModes modes;
    quint32 mode = 0;
    // A path that stat cannot read gets no entry, and modeOf later answers for it with the
    // new-entry bits.
    if (ModeOfPath(path, &mode)) modes.m_modes.insert(QString(), mode);
    if (!QFileInfo(path).isDir()) return modes;
    for (const FolderTreeEntry& entry : ListFolderTree(path))
        if (ModeOfPath(path + '/' + entry.relativePath, &mode)) modes.m_modes.insert(entry.relativePath, mode);
    return modes;
}

QString StoredModes::RecordPath(const QString& settingsFolder, const QString& storedName) {
    return settingsFolder + QStringLiteral("FileModes/") + storedName;
}

StoredModes StoredModes::Load(const QString& settingsFolder, const QString& storedName) {
    StoredModes modes;
    QFile file(RecordPath(settingsFolder, storedName));
    if (!file.open(QIODevice::ReadOnly)) return modes;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.value(0) != Header) return modes; // not a record of this program: the new-entry bits serve
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype space = line.indexOf(' ');
        bool ok = false;
        const quint32 mode = line.left(space).toUInt(&ok, 8);
        // The text ends with a line break, so the last piece is empty and has no space; it is
        // skipped here like any malformed line.
        if (space > 0 && ok) modes.m_modes.insert(Decoded(line.mid(space + 1)), mode & PermissionBits);
    }
    return modes;
}

void StoredModes::Remove(const QString& settingsFolder, const QString& storedName) {
    // With an empty name the path would be that of the FileModes folder itself.
    if (!storedName.isEmpty()) QFile::remove(RecordPath(settingsFolder, storedName));
}

bool StoredModes::save(const QString& settingsFolder, const QString& storedName, QString* error) const {
    const std::unique_ptr<SafeWriteStream> stream = stage(settingsFolder, storedName, error);
    return stream && stream->commit(error);
}

std::unique_ptr<SafeWriteStream> StoredModes::stage(const QString& settingsFolder, const QString& storedName,
                                                    QString* error) const {
    const QString path = RecordPath(settingsFolder, storedName);
    if (!QDir().mkpath(QFileInfo(path).path())) {
        if (error) *error = QStringLiteral("Cannot create the folder %1").arg(QFileInfo(path).path());
        return nullptr;
    }
    // A QHash has no fixed order; sorting makes equal bits give an equal record.
    QStringList paths = m_modes.keys();
    std::sort(paths.begin(), paths.end());
    QByteArray text = Header + '\n';
    for (const QString& entry : paths)
        text += QByteArray::number(m_modes.value(entry), 8) + ' ' + Encoded(entry) + '\n';
    auto stream = std::make_unique<SafeWriteStream>(path);
    if (!stream->open(error)) return nullptr;
    if (!stream->write(text.constData(), text.size())) {
        stream->commit(error); // reports why the write failed, and writes nothing
        return nullptr;
    }
    return stream;
}

// A path that both hold takes the newer bits; a path found only here keeps its own.
void StoredModes::merge(const StoredModes& newer) {
    for (auto it = newer.m_modes.cbegin(); it != newer.m_modes.cend(); ++it)
        m_modes.insert(it.key(), it.value());
}

quint32 StoredModes::modeOf(const QString& relativePath, bool isFolder) const {
    const auto found = m_modes.constFind(relativePath);
    return found != m_modes.cend() ? *found : NewEntryMode(isFolder);
}

bool StoredModes::apply(const QString& path, QString* error, bool files) const {
    const auto set = [error](const QString& target, quint32 mode) {
        if (::chmod(QFile::encodeName(target).constData(), mode) == 0) return true;
        if (error) *error = QStringLiteral("Cannot set the permissions of %1: %2").arg(target, qt_error_string(errno));
        return false;
    };
    const bool folder = QFileInfo(path).isDir();
    if (folder) {
        const QList<FolderTreeEntry> entries = ListFolderTree(path); // parents before their contents
        // Backwards, "sub/x.txt" comes before "sub". Were "sub" to lose its owner's search bit
        // first, chmod could no longer reach the file in it.
        for (auto it = entries.crbegin(); it != entries.crend(); ++it)
            if ((files || it->isFolder) && !set(path + '/' + it->relativePath, modeOf(it->relativePath, it->isFolder)))
                return false;
    }
    // A single file with files false needs no change and counts as success.
    return folder || files ? set(path, modeOf(QString(), folder)) : true;
}
