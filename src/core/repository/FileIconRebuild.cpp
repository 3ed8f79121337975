#include "repository/FileIconRebuild.h"

#include "repository/ItemRecord.h"
#include "repository/ItemTable.h"
#include "repository/Repository.h"
#include "repository/ZipArchive.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace {

struct FileItem {
    qint32 id;
    QString caption;
};

} // namespace

FileIconRebuild::FileIconRebuild(const ItemTable& table, IconList& icons, QObject* parent)
    : QObject(parent), m_table(table), m_icons(icons) {}

FileIconRebuild::~FileIconRebuild() {
    stop();
}

void FileIconRebuild::stop() {
    // Makes a collect call that is already queued from the old run return without doing anything.
    ++m_generation;
    if (!m_reading.valid()) return;
    *m_cancelled = true;
    // The worker checks the flag between items, so this can block for one file. It must finish
    // first because it still uses this object.
    m_reading.wait();
    m_reading = {};
}

void FileIconRebuild::start(const QString& workingFolder, bool zipped, Done done) {
    stop();
    m_done = std::move(done);
    std::vector<FileItem> items;
    const ItemRows& rows = m_table.rows();
    for (int row = 0; row < rows.size(); ++row) {
        if (ContentKind::IsFileKind(rows.at(row).contentType)) items.push_back({rows.at(row).id, rows.caption(row)});
    }
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    const quint64 generation = m_generation;
    m_reading = std::async(std::launch::async, [this, items = std::move(items), workingFolder, zipped,
                                                cancelled = m_cancelled, generation] {
        QThread::currentThread()->setPriority(QThread::IdlePriority);
        std::vector<ReadIcon> read;
        // Files of a zipped folder are read from a copy in a private folder of their own.
        std::unique_ptr<QTemporaryDir> scratch;
        for (const FileItem& item : items) {
            if (*cancelled) break;
            if (!Repository::IsItemFileName(item.caption)) continue;
            const QString stored = workingFolder + item.caption;
            const QString zip = stored + QStringLiteral("-File.zip");
            if (zipped && QFileInfo::exists(zip)) {
                if (!scratch) scratch = std::make_unique<QTemporaryDir>();
                const QString copy = scratch->filePath(item.caption);
                if (!scratch->isValid() || !ZipArchive::ExtractFirstFile(zip, copy, nullptr)) continue;
                read.push_back({item.id, item.caption, IconList::ReadFileIcon(copy)});
                QFile::remove(copy);
            } else if (QFileInfo(stored).isFile()) {
                read.push_back({item.id, item.caption, IconList::ReadFileIcon(stored)});
            }
        }
        QMetaObject::invokeMethod(
            this, [this, generation] { collect(generation); }, Qt::QueuedConnection);
        return read;
    });
}

void FileIconRebuild::collect(quint64 generation) {
    if (generation != m_generation || !m_reading.valid()) return;
    const std::vector<ReadIcon> read = m_reading.get();
    m_reading = {};
    std::vector<NewIcon> icons;
    icons.reserve(read.size());
    for (const ReadIcon& item : read)
        icons.push_back({item.id, item.caption, m_icons.IconIndexFor(item.icon)});
    if (m_done) m_done(icons);
}
