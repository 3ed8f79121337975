/*
 * Turns the items of the working folder from plain files and folders into one zip archive each, or
 * back, so that a stop at any step can be picked up later. Convert plans the entries, keeps some
 * disk room in reserve and writes a journal; RunPhase then takes each entry through Pack or
 * Unpack, and Finish saves the setting and clears up. After an error or a cancel, Finish runs the
 * opposite phase over the same entries. The journal's existence marks a conversion as pending, and
 * Resume repeats the journalled phase from its first entry. That works because Pack and Unpack
 * read from the files in the staging folder how far an entry had come.
 */
#include "repository/ItemStorageConversion.h"

#include "common/AppFolders.h"
#include "common/SafeWrite.h"
#include "repository/ZipArchive.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The suffix follows the whole name, extension included, so chopping it gives the name back:
// "a.txt" becomes "a.txt-File.zip", and "Docs" becomes "Docs-Folder.zip".
const QString FileSuffix = QStringLiteral("-File.zip");
const QString FolderSuffix = QStringLiteral("-Folder.zip");

// Something is there, also a link that points nowhere.
bool Exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString Unslashed(const QString& path) {
    // Staging folders are written with a slash at the end. For a link to a folder that slash would
    // make the system look at the target, not at the link itself.
    return path.endsWith('/') ? path.chopped(1) : path;
}

// rename(2): atomic, replaces a file of the target name; both paths lie on the working folder's disk.
bool MoveTo(const QString& from, const QString& to, QString* error) {
    // rename cannot put a folder over one that holds something, so Unpack first clears the name it
    // wants to use.
    if (std::rename(QFile::encodeName(Unslashed(from)).constData(), QFile::encodeName(Unslashed(to)).constData()) == 0)
        return true;
    if (error)
        *error = QStringLiteral("Cannot move %1 to %2: %3")
                     .arg(Unslashed(from), Unslashed(to), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool RemovePath(const QString& path) {
    const QFileInfo info(Unslashed(path));
    // A link to a folder fails this test and is removed as a file below, which leaves its target
    // alone. A path where nothing lies counts as removed, so clean-up can be repeated.
    if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
    if (!info.exists() && !info.isSymLink()) return true;
    return QFile::remove(Unslashed(path));
}

QString Cancelled() {
    // A cancel travels through the same error strings as a failure and is recognised by comparing
    // with this text. Whoever passes it on must leave it unchanged; wrapped in another message it
    // would count as a failure.
    return QStringLiteral("Cancelled");
}

// Writes a tree's folders (their entries) to the disk; its files were flushed as they were written.
bool SyncTree(const QString& path, QString* error) {
    const QFileInfo info(Unslashed(path));
    if (!info.isDir() || info.isSymLink()) return true;
    for (const FolderTreeEntry& entry : ListFolderTree(path))
        if (entry.isFolder && !SyncPath(WithSlash(path) + entry.relativePath, error)) return false;
    // The folder itself comes last, after the folders below it.
    return SyncPath(Unslashed(path), error);
}

bool MakeFolder(const QString& folder, QString* error) {
    if (MakeOwnerOnlyFolder(folder)) return true;
    if (error) *error = QStringLiteral("Cannot create the folder %1").arg(folder);
    return false;
}

} // namespace

bool ItemStorageConversion::IsItemArchiveName(const QString& name) {
    // A name that is nothing but the suffix is no archive name, since chopping it would leave an
    // item without a name.
    return (name.endsWith(FileSuffix) && name.size() > FileSuffix.size()) ||
           (name.endsWith(FolderSuffix) && name.size() > FolderSuffix.size());
}

bool ItemStorageConversion::IsItemArchive(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // The cheap tests on name and file type come first; the zip is opened for names that pass
    // them. "a.txt-File.zip" must then hold exactly the entry "a.txt", while a folder archive may
    // hold anything or nothing.
    if (!IsItemArchiveName(name) || !QFileInfo(path).isFile()) return false;
    QStringList entries;
    if (!ZipArchive::EntryNames(path, &entries, nullptr)) return false;
    // A file item's archive holds the one file named like the item.
    return name.endsWith(FolderSuffix) || entries == QStringList{name.chopped(FileSuffix.size())};
}

ItemStorageConversion::FolderForm ItemStorageConversion::FormOf(const Folders& folders) {
    FolderForm form;
    const QDir dir(folders.WorkingFolder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // The settings folder can lie inside the working folder and is no item. A zip that merely
        // has an archive's name but not its content counts as plain.
        if (IsLeftoverName(info.fileName()) || WithSlash(info.absoluteFilePath()) == folders.SettingsFolder) continue;
        if (info.isFile() && IsItemArchive(info.absoluteFilePath()))
            ++form.archives;
        else
            ++form.plain;
    }
    return form;
}

ItemStorageConversion::ItemStorageConversion(const Folders& folders)
    : m_folders(folders), m_staging(StagingFolder(folders)) {}

QString ItemStorageConversion::JournalPath(const Folders& folders) {
    return folders.SettingsFolder + QStringLiteral("ItemStorageConversion.json");
}

QString ItemStorageConversion::StagingFolder(const Folders& folders) {
    // Being inside the settings folder, which Plan and FormOf pass over, staged files are not
    // taken for items.
    return folders.SettingsFolder + QStringLiteral("Converting/");
}

bool ItemStorageConversion::Pending(const Folders& folders) {
    // Convert creates the journal before it touches an item, and Finish deletes it as its last
    // change on disk.
    return QFileInfo::exists(JournalPath(folders));
}

bool ItemStorageConversion::WriteReserve(QString* error) const {
    QFile reserve(Staged(ReserveName()));
    const QByteArray block(64 * 1024, '\0');
    bool ok = reserve.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Real blocks of zeros are written, because a file that is merely given a size may take no
    // room on the disk. The size is rounded up to whole 64 KB blocks.
    for (qint64 written = 0; ok && written < ReserveBytes; written += block.size())
        ok = reserve.write(block) == block.size();
    ok = ok && reserve.flush();
    reserve.close();
    if (!ok)
        *error = QStringLiteral("There is not enough room on the disk of %1 to convert the items safely. Nothing was "
                                "changed.")
                     .arg(m_folders.WorkingFolder);
    return ok;
}

void ItemStorageConversion::Step(const QString& name) {
    // Called between changes on disk, so that a hook can act at each point where a run might stop.
    // Without a hook it does nothing.
    if (m_hook) m_hook(name);
}

// Changes nothing on disk. The list must come in empty, as the name check at the end uses
// positions in it to tell the owners of names apart.
bool ItemStorageConversion::Plan(bool zip, QList<Entry>* entries, QString* error) const {
    const QDir dir(m_folders.WorkingFolder);
    QFileInfoList files;
    for (const QFileInfo& f :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (!IsLeftoverName(f.fileName())) files.append(f);
    QStringList kept; // names left as they are, which no converted item may take
    if (zip) {
        for (const QFileInfo& f : files) {
            // An archive of ours is zipped already: never wrapped again.
            if (IsItemArchive(f.absoluteFilePath())) {
                kept.append(f.fileName());
                continue;
            }
            // "photo.png" gives the archive "photo.png-File.zip". A foreign zip called
            // "x-File.zip" that failed the content test is an item like any other and becomes
            // "x-File.zip-File.zip".
            entries->append({f.fileName() + FileSuffix, false, {f.fileName()}});
        }
        const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& d : folders) {
            // A link to a folder is left as it is, and so is the settings folder.
            if (d.isSymLink() || WithSlash(d.absoluteFilePath()) == m_folders.SettingsFolder) continue;
            if (IsLeftoverName(d.fileName())) continue;
            entries->append({d.fileName() + FolderSuffix, true, {d.fileName()}});
        }
    } else {
        // Every archive is read before anything changes: one that cannot be read stops the conversion here.
        // A file not named like an archive of ours is an item kept plain already.
        for (const QFileInfo& f : files) {
            const QString name = f.fileName();
            if (!IsItemArchiveName(name)) {
                kept.append(name);
                continue;
            }
            QStringList names;
            QString why;
            if (!ZipArchive::EntryNames(f.absoluteFilePath(), &names, &why)) {
                *error = QStringLiteral("%1 is not a zip archive, so the items cannot be unzipped (%2). Nothing was "
                                        "changed.")
                             .arg(f.absoluteFilePath(), why);
                return false;
            }
            if (name.endsWith(FolderSuffix)) {
                // A folder's archive holds its contents without the folder's own name, so the name
                // is taken from the archive's: "Docs-Folder.zip" gives "Docs".
                entries->append({name, true, {name.chopped(FolderSuffix.size())}});
                continue;
            }
            QStringList top;
            for (const QString& entry : names) {
                if (!ZipArchive::IsSafeEntryName(entry)) {
                    *error = QStringLiteral("The archive %1 holds the entry \"%2\", which would be written outside the "
                                            "data folder. Nothing was changed.")
                                 .arg(f.absoluteFilePath(), entry);
                    return false;
                }
                // Collects the names that will appear directly in the working folder, each once:
                // "a/b.txt", "a\c.txt" and "./d.txt" give "a" and "d.txt".
                const QString first = QDir::cleanPath(QString(entry).replace('\\', '/')).section('/', 0, 0);
                if (!first.isEmpty() && first != QLatin1String(".") && !top.contains(first)) top.append(first);
            }
            entries->append({name, false, top});
        }
    }
    // Two items that would take the same name would overwrite one another: refuse before anything changes.
    QHash<QString, int> owner;
    for (const QString& name : kept)
        owner.insert(name, -1);
    for (int i = 0; i < entries->size(); ++i) {
        const Entry& e = entries->at(i);
        // An entry claims both its plain names and its archive name, since both are used in the
        // course of a run. With "a.txt" and "a.txt-File.zip" side by side, either direction is
        // refused here. A name met twice within one entry is no clash.
        QStringList names = e.plain;
        names.append(e.archive);
        for (const QString& n : names) {
            const auto found = owner.constFind(n);
            if (found != owner.constEnd() && found.value() != i) {
                const QString other = found.value() < 0 ? n : entries->at(found.value()).archive;
                *error = QStringLiteral("The data folder holds both \"%1\" and \"%2\", which would take the same name "
                                        "\"%3\". Rename or remove one of them. Nothing was changed.")
                             .arg(other, e.archive, n);
                return false;
            }
            owner.insert(n, i);
        }
    }
    return true;
}

bool ItemStorageConversion::WriteJournal(const Journal& journal, QString* error) const {
    QJsonArray entries;
    // The order must survive in the journal: the names in the staging folder, such as "packed-3/",
    // are built from an entry's position.
    for (const Entry& e : journal.entries)
        entries.append(QJsonObject{{QStringLiteral("archive"), e.archive},
                                   {QStringLiteral("folder"), e.folder},
                                   {QStringLiteral("plain"), QJsonArray::fromStringList(e.plain)}});
    const QJsonObject root{{QStringLiteral("zip"), journal.zip},
                           {QStringLiteral("forward"), journal.forward},
                           {QStringLiteral("error"), journal.error},
                           {QStringLiteral("entries"), entries}};
    return SafeWrite(JournalPath(m_folders), QJsonDocument(root).toJson(QJsonDocument::Compact), error);
}

bool ItemStorageConversion::ReadJournal(Journal* journal, QString* error) const {
    QFile file(JournalPath(m_folders));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    const QJsonObject root = doc.object();
    // Text that is not valid JSON gives a null document and ends here too.
    if (doc.isNull() || !root.value(QStringLiteral("entries")).isArray()) {
        *error = QStringLiteral("The conversion journal %1 is damaged; the data folder may hold zipped and plain "
                                "items side by side.")
                     .arg(file.fileName());
        return false;
    }
    journal->zip = root.value(QStringLiteral("zip")).toBool();
    // A journal without this key is read as one still going forward.
    journal->forward = root.value(QStringLiteral("forward")).toBool(true);
    journal->error = root.value(QStringLiteral("error")).toString();
    for (const QJsonValue& v : root.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject o = v.toObject();
        Entry e{o.value(QStringLiteral("archive")).toString(), o.value(QStringLiteral("folder")).toBool(), {}};
        for (const QJsonValue& p : o.value(QStringLiteral("plain")).toArray())
            e.plain.append(p.toString());
        // Names come from the journal on disk: only plain names inside the working folder are acted on.
        const auto safe = [](const QString& n) { return !n.isEmpty() && !n.contains('/') && n != ".." && n != "."; };
        if (!safe(e.archive) || !std::all_of(e.plain.cbegin(), e.plain.cend(), safe)) {
            *error = QStringLiteral("The conversion journal %1 is damaged.").arg(file.fileName());
            return false;
        }
        journal->entries.append(e);
    }
    return true;
}

ItemStorageConversion::Result ItemStorageConversion::Convert(bool zip, const Progress& progress) {
    Result result;
    // Until the conversion succeeds, the folder is reported in its former form.
    result.zipped = !zip;
    if (Pending(m_folders)) {
        result.outcome = Outcome::Failed;
        result.error = QStringLiteral("An earlier conversion of this data folder has not finished yet.");
        return result;
    }
    Journal journal;
    journal.zip = zip;
    // Planning comes before anything is written, so a refusal needs no clearing up.
    if (!Plan(zip, &journal.entries, &result.error)) {
        result.outcome = Outcome::Failed;
        return result;
    }
    RemovePath(m_staging); // leftovers of an earlier run that ended
    if (!MakeFolder(m_staging, &result.error)) {
        result.outcome = Outcome::Failed;
        return result;
    }
    // The reserve comes before the journal, so a disk without enough room is found while no item
    // has been touched. On failure the journal is removed as well: a leftover one would make
    // Pending true and block each later conversion.
    if (!WriteReserve(&result.error) || !WriteJournal(journal, &result.error)) {
        RemovePath(m_staging);
        QFile::remove(JournalPath(m_folders));
        result.outcome = Outcome::Failed;
        return result;
    }
    Step(QStringLiteral("journal"));
    bool cancelled = false;
    QString error;
    // The return value can be ignored because Finish goes by the error text and the cancel flag. A
    // failing phase must therefore set a text.
    RunPhase(journal, progress, &cancelled, &error);
    return Finish(journal, progress, cancelled, error);
}

ItemStorageConversion::Result ItemStorageConversion::Resume(const Progress& progress) {
    Result result;
    Journal journal;
    if (!Pending(m_folders)) {
        IniObject settings;
        settings.setLines(ReadSettingsFile(m_folders.SettingsFile(), false).lines);
        // With nothing pending, the setting is the answer to which form the folder has.
        result.zipped = Read(settings, Keys::ZipFolder);
        return result;
    }
    if (!ReadJournal(&journal, &result.error)) {
        // An unreadable journal stays where it is, and no item is moved on the strength of it.
        result.outcome = Outcome::Unfinished;
        return result;
    }
    // The staging folder may be gone already, if the last run stopped after deleting it but before
    // deleting the journal. The entries are then all done, and the phase finds nothing to move.
    MakeOwnerOnlyFolder(m_staging);
    // A resumed conversion cannot be cancelled: it ends in one form or the other.
    const Progress report = [&progress](int done, int total, const QString& name) {
        if (progress) progress(done, total, name);
        return true;
    };
    QString error;
    RunPhase(journal, report, nullptr, &error);
    return Finish(journal, report, false, error);
}

// Takes the journal by value because it may turn it round. There are three ways in: a forward
// phase that succeeded, one that stopped and must be undone, and a resumed rollback. For a zip
// conversion the folder ends as zipped in the first case and plain in the other two.
ItemStorageConversion::Result ItemStorageConversion::Finish(Journal journal, const Progress& progress, bool cancelled,
                                                            QString error) {
    // The room kept back lets the journal of a rollback and the setting be written on a disk that filled.
    QFile::remove(Staged(ReserveName()));
    Result result;
    if (error.isEmpty() && journal.forward) {
        result.zipped = journal.zip;
    } else {
        if (journal.forward) {
            // Stopped on the way: every item goes back to its former form.
            journal.forward = false;
            // An empty error in the journal means that the user cancelled, so a rollback finished
            // after a restart still reports the right outcome.
            journal.error = cancelled ? QString() : error;
            QString why;
            // The new direction must be on disk before the first item goes back. Otherwise a
            // restart would follow the old journal and convert again what was just undone.
            if (!WriteJournal(journal, &why)) {
                result.outcome = Outcome::Unfinished;
                result.error = error + QLatin1Char(' ') + why;
                result.zipped = journal.zip;
                return result;
            }
            Step(QStringLiteral("rollback"));
            QString backError;
            RunPhase(journal, progress, nullptr, &backError);
            if (!backError.isEmpty()) {
                // Journal and staging folder stay as they are, and Resume starts the rollback
                // again from them.
                result.outcome = Outcome::Unfinished;
                result.zipped = journal.zip;
                result.error = QStringLiteral("%1 Undoing the conversion failed too: %2 It will be tried again at the "
                                              "next start.")
                                   .arg(cancelled ? QStringLiteral("The conversion was cancelled.") : error, backError);
                return result;
            }
        } else if (!error.isEmpty()) {
            result.outcome = Outcome::Unfinished;
            result.zipped = journal.zip;
            result.error = QStringLiteral("Undoing the conversion failed: %1 It will be tried again at the next start.")
                               .arg(error);
            return result;
        }
        result.zipped = !journal.zip;
        // In a resumed rollback the cancel flag is false, so the error kept in the journal
        // decides.
        result.outcome = cancelled || journal.error.isEmpty() ? Outcome::Cancelled : Outcome::Failed;
        result.error = journal.error;
    }
    // The settings file says what the folder holds before the journal goes: while it cannot be written, the
    // journal stays, and the next start writes it.
    QString why;
    if (!WriteZipFolderSetting(m_folders, result.zipped, &why)) {
        const QString kept = QStringLiteral("The setting \"Zip items\" could not be saved (%1); Brimora saves it at "
                                            "the next start.")
                                 .arg(why);
        result.error = result.error.isEmpty() ? kept : result.error + QLatin1Char(' ') + kept;
        // The items are already in their final form. When Resume runs the phase again it passes
        // over them and comes back here to save the setting.
        return result;
    }
    Step(QStringLiteral("setting"));
    // Replaced files that cannot be deleted add to the message but do not keep the conversion
    // open.
    if (!RemovePath(m_staging)) {
        const QString left = QStringLiteral("Some files that the conversion replaced could not be deleted; they are "
                                            "in %1.")
                                 .arg(m_staging);
        result.error = result.error.isEmpty() ? left : result.error + QLatin1Char(' ') + left;
    }
    QFile::remove(JournalPath(m_folders));
    Step(QStringLiteral("ended"));
    return result;
}

bool ItemStorageConversion::RunPhase(const Journal& journal, const Progress& progress, bool* cancelled,
                                     QString* error) {
    // Going forward to zip packs, and so does undoing an unzip; the other two combinations unpack.
    // With zip false and forward false, both sides are equal and the items are packed again.
    const bool pack = journal.zip == journal.forward;
    const int total = int(journal.entries.size());
    // A rollback or a resumed run passes no cancel flag, and whatever progress returns is then
    // ignored.
    const bool mayCancel = journal.forward && cancelled;
    for (int i = 0; i < total; ++i) {
        const Entry& entry = journal.entries.at(i);
        const QString name = entry.folder && !pack ? entry.plain.value(0) : entry.archive;
        const auto stop = [&] {
            // Also called while an item is being zipped or compared, so progress can see the same
            // i many times.
            const bool go = !progress || progress(i, total, name);
            return mayCancel && !go;
        };
        if (stop()) {
            *cancelled = true;
            *error = Cancelled();
            return false;
        }
        const bool ok = pack ? Pack(i, entry, stop, error) : Unpack(i, entry, stop, error);
        if (!ok) {
            // The stop can come from within an item; Pack or Unpack has then cleared up and handed
            // on the cancel text.
            if (mayCancel && *error == Cancelled()) *cancelled = true;
            return false;
        }
    }
    if (progress) progress(total, total, {});
    return true;
}

bool ItemStorageConversion::Pack(int index, const Entry& entry, const std::function<bool()>& stop, QString* error) {
    const QString& wf = m_folders.WorkingFolder;
    const QString staged = Staged(QString::number(index) + QStringLiteral(".zip"));
    const QString packed = Staged(QStringLiteral("packed-%1/").arg(index));
    // Read before the staged zip is deleted further down, since its presence decides how an
    // interrupted entry is continued.
    const bool stagedThere = QFileInfo::exists(staged);
    // The folder packed-N is made once the zip has been verified. With it there and the zip gone
    // from staging, the archive has reached its place. With both there, the run stopped while
    // originals were being moved: if "a.txt" lies in packed-0 beside 0.zip, it goes back and the
    // zip is made again.
    if (QFileInfo(packed).isDir()) {
        if (!stagedThere) {
            // The archive was moved into place: only the originals set aside are left to delete.
            RemovePath(packed);
            RemovePath(Staged(QStringLiteral("replaced-%1/").arg(index)));
            return true;
        }
        // Stopped while the originals were being set aside: put them back and start again.
        for (const QString& n :
             QDir(packed).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            // A name that is taken in the working folder is not overwritten.
            if (!Exists(wf + n) && !MoveTo(packed + n, wf + n, error)) return false;
        }
        RemovePath(packed);
    }
    // A zip left here by a stopped run may be incomplete and is never continued.
    RemovePath(staged);
    QStringList present;
    for (const QString& n : entry.plain)
        if (Exists(wf + n)) present.append(n);
    if (present.isEmpty()) return true; // packed already, or the item's file is gone
    const ByteProgress bytes = [&stop](qint64, QString* why) {
        if (!stop()) return true;
        *why = Cancelled();
        return false;
    };
    // A folder item is zipped from inside, with no list of names. A file item is zipped from the
    // working folder with its names listed. The comparison below needs the same pair to look at
    // the same files.
    const QString root = entry.folder ? wf + entry.plain.first() : wf;
    const QStringList top = entry.folder ? QStringList() : present;
    QString why;
    const auto failed = [&] {
        RemovePath(staged);
        *error = why == Cancelled() ? why : QStringLiteral("Cannot zip %1: %2").arg(wf + entry.plain.first(), why);
        return false;
    };
    const bool written = entry.folder ? ZipArchive::ZipFolderContents(root, staged, &why, bytes)
                                      : ZipArchive::ZipEntries(root, top, staged, &why, bytes);
    if (!written) return failed();
    Step(QStringLiteral("pack:staged"));
    // Read back and compared with the originals before any of them is touched.
    if (!ZipArchive::SameContent(staged, root, top, &why, bytes)) return failed();
    Step(QStringLiteral("pack:verified"));
    // From here on a restart must reckon with moved originals, and this folder's existence is what
    // tells it so.
    if (!MakeFolder(packed, error)) {
        RemovePath(staged);
        return false;
    }
    for (int k = 0; k < present.size(); ++k) {
        if (!MoveTo(wf + present.at(k), packed + present.at(k), error)) {
            // If the third move fails, k is 2 and the items 0 and 1 go back.
            for (int j = 0; j < k; ++j)
                MoveTo(packed + present.at(j), wf + present.at(j), nullptr);
            RemovePath(packed);
            RemovePath(staged);
            return false;
        }
        Step(QStringLiteral("pack:set-aside"));
    }
    // The archive's name is on the disk before the originals go: a power cut leaves one or the other.
    QString unsynced;
    // This rename is the turning point: before it a restart restores the originals, after it a
    // restart deletes them.
    const bool placed = MoveTo(staged, wf + entry.archive, error);
    if (!placed || !SyncPath(Unslashed(wf), &unsynced)) {
        // The archive returns to staging before the originals go back. If the run stops in
        // between, zip and packed folder are both there, which a restart reads as a case for
        // restoring.
        if (placed) {
            *error = QStringLiteral("Cannot zip %1: %2").arg(wf + entry.plain.first(), unsynced);
            MoveTo(wf + entry.archive, staged, nullptr);
        }
        for (const QString& n : present)
            MoveTo(packed + n, wf + n, nullptr);
        RemovePath(packed);
        RemovePath(staged);
        return false;
    }
    Step(QStringLiteral("pack:placed"));
    RemovePath(packed); // a failure leaves the originals in the staging folder, reported at the end
    // May be left from an Unpack of the same entry which this phase undoes.
    RemovePath(Staged(QStringLiteral("replaced-%1/").arg(index)));
    Step(QStringLiteral("pack:cleaned"));
    return true;
}

bool ItemStorageConversion::Unpack(int index, const Entry& entry, const std::function<bool()>& stop, QString* error) {
    const QString& wf = m_folders.WorkingFolder;
    const QString archiveDir = Staged(QStringLiteral("archive-%1/").arg(index));
    const QString unpacked = Staged(QStringLiteral("unpack-%1/").arg(index));
    const QString replaced = Staged(QStringLiteral("replaced-%1/").arg(index));
    QString source = wf + entry.archive;
    // The archive's place shows how far an earlier run came. In the working folder, nothing has
    // been placed yet; in archive-N, placing had begun and is repeated from there; in neither, the
    // entry is finished.
    const bool inPlace = Exists(source);
    // An earlier extraction may be partial, so it is thrown away and made again.
    RemovePath(unpacked);
    if (inPlace) {
        RemovePath(archiveDir);
        RemovePath(replaced);
    } else {
        source = archiveDir + entry.archive;
        if (!QFileInfo::exists(source)) {
            // Unpacked already (or the item is gone): only what was set aside is left to delete.
            RemovePath(archiveDir);
            RemovePath(replaced);
            RemovePath(Staged(QStringLiteral("packed-%1/").arg(index)));
            return true;
        }
    }
    QString why;
    const auto failed = [&] {
        RemovePath(unpacked);
        *error = why == Cancelled() ? why : QStringLiteral("Cannot unzip %1: %2").arg(source, why);
        return false;
    };
    const ByteProgress bytes = [&stop](qint64, QString* w) {
        if (!stop()) return true;
        *w = Cancelled();
        return false;
    };
    // Extraction gets no progress callback, so a cancel during it takes effect in the comparison
    // below.
    if (!ZipArchive::ExtractAll(source, unpacked, &why)) return failed();
    // An archive without entries still gives its (empty) folder; what was extracted is on the disk before
    // the archive is set aside.
    if (!MakeFolder(unpacked, &why) || !SyncTree(unpacked, &why)) return failed();
    Step(QStringLiteral("unpack:staged"));
    // Read back and compared with the archive before the archive is touched.
    if (!ZipArchive::SameContent(source, unpacked, {}, &why, bytes)) return failed();
    Step(QStringLiteral("unpack:verified"));
    // On a repeated run the archive already lies in archive-N and source points there.
    if (inPlace) {
        if (!MakeOwnerOnlyFolder(archiveDir) || !MoveTo(source, archiveDir + entry.archive, error)) {
            // MoveTo sets its own message, so an empty one means that the folder could not be
            // made. This relies on the error being empty on entry.
            if (error->isEmpty()) *error = QStringLiteral("Cannot create the folder %1").arg(archiveDir);
            RemovePath(unpacked);
            return false;
        }
        source = archiveDir + entry.archive;
        Step(QStringLiteral("unpack:archive-set-aside"));
    }
    // A folder item is placed as a whole under its one name. For a file item the names are those
    // actually extracted, not those in the journal.
    const QStringList names =
        entry.folder ? QStringList{entry.plain.first()}
                     : QDir(unpacked).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const auto undo = [&] {
        // The archive goes back into place; what was placed from it is a copy of its content.
        MoveTo(source, wf + entry.archive, nullptr);
        RemovePath(unpacked);
        return false;
    };
    for (const QString& n : names) {
        if (Exists(wf + n)) {
            // What lies there already is an older copy of the same item: set aside, deleted at the end.
            if (!MakeOwnerOnlyFolder(replaced)) return undo();
            // If replaced-N already holds this name, it was set aside by a stopped run. What lies
            // in the working folder now was then placed by that run and can be deleted, so the
            // copy set aside is not overwritten.
            if (Exists(replaced + n) ? !RemovePath(wf + n) : !MoveTo(wf + n, replaced + n, error)) {
                if (error->isEmpty()) *error = QStringLiteral("Cannot replace %1").arg(wf + n);
                return undo();
            }
        }
        // For a folder item the extraction folder itself is renamed: "unpack-3/" becomes "Docs".
        if (!MoveTo(entry.folder ? unpacked : unpacked + n, wf + n, error)) return undo();
        Step(QStringLiteral("unpack:placed-one"));
    }
    // The unpacked names are on the disk before the archive goes.
    if (!SyncPath(Unslashed(wf), &why)) {
        *error = QStringLiteral("Cannot unzip %1: %2").arg(source, why);
        // The placed copies go first, then the archive returns, so the entry ends in its zipped
        // form alone.
        for (const QString& n : names)
            RemovePath(wf + n);
        return undo();
    }
    // Once the archive is gone a restart takes the entry as finished and deletes the remaining
    // folders itself, so this deletion must come before the others.
    RemovePath(archiveDir);
    Step(QStringLiteral("unpack:archive-deleted"));
    RemovePath(replaced);
    RemovePath(unpacked);
    // Left over if this phase undoes a Pack whose originals could not be deleted.
    RemovePath(Staged(QStringLiteral("packed-%1/").arg(index)));
    return true;
}

std::optional<ItemStorageFormNotice> NoticeItemStorageForm(const ItemStorageConversion::FolderForm& form,
                                                           bool zipFolderSetting) {
    const bool mixed = form.archives > 0 && form.plain > 0;
    // Wrong means that all items have the form the setting does not name. With the setting on, 0
    // archives and 5 plain items are wrong, 5 archives and 0 plain are right. An empty folder is
    // neither wrong nor mixed.
    const bool wrong = zipFolderSetting ? form.archives == 0 && form.plain > 0 : form.archives > 0 && form.plain == 0;
    if (!mixed && !wrong) return std::nullopt;
    ItemStorageFormNotice notice;
    if (mixed) {
        // In a mixed folder the setting is taken as the wish, and the offer is to bring the other
        // items into line with it.
        notice.offerZip = zipFolderSetting;
        notice.question = QStringLiteral("The data folder holds %1 zipped and %2 plain items side by side; each can "
                                         "still be reached. %3 the other items now, as \"Zip items\" says?")
                              .arg(form.archives)
                              .arg(form.plain)
                              .arg(zipFolderSetting ? QStringLiteral("Zip") : QStringLiteral("Unzip"));
        return notice;
    }
    notice.changeSetting = true;
    // Here the setting is to follow the items, while the offer goes the other way: with the
    // setting on and all items plain, zippedNow is false and offerZip is true.
    notice.zippedNow = !zipFolderSetting;
    notice.offerZip = zipFolderSetting;
    notice.question =
        QStringLiteral("The items of the data folder are stored %1, although \"Zip items\" was %2 (the settings "
                       "file may have been reset). \"Zip items\" is now %3, so that every item can be reached. %4 "
                       "the items now?")
            .arg(notice.zippedNow ? QStringLiteral("zipped") : QStringLiteral("plain"),
                 zipFolderSetting ? QStringLiteral("on") : QStringLiteral("off"),
                 notice.zippedNow ? QStringLiteral("on") : QStringLiteral("off"),
                 notice.offerZip ? QStringLiteral("Zip") : QStringLiteral("Unzip"));
    return notice;
}

bool WriteZipFolderSetting(const Folders& folders, bool zipped, QString* error) {
    IniObject settings;
    const SettingsReadResult read = ReadSettingsFile(folders.SettingsFile(), false);
    if (!read.error.isEmpty()) {
        // A damaged settings file is left for the start-up to set aside; the value is written by the next save.
        if (error) *error = read.error;
        return false;
    }
    settings.setLines(read.lines);
    // Nothing is written if the file already says so. A missing file is written even when the
    // default would match, so that the folder's form is on record.
    if (read.existed && Read(settings, Keys::ZipFolder) == zipped) return true;
    // The lines read above stay in the object, so the other settings are saved along with this
    // one.
    Write(settings, Keys::ZipFolder, zipped);
    return SaveSettings(folders.SettingsFolder, settings, error);
}
