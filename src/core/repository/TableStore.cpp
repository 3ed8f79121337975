#include "repository/TableStore.h"

TableStore::TableStore(ItemTable& table, ContainerFile& file, QObject* parent)
    : QObject(parent), m_table(table), m_file(file) {
    // The rows' contents are read from the log this store keeps them in.
    m_table.setContentReader([&file](qint32 id, const ContentLocation& where, QString* error) {
        return file.readContent(id, where, error);
    });
    connect(&m_table, &ItemTable::afterPost, this, &TableStore::onAfterPost);
    connect(&m_table, &ItemTable::afterDelete, this, &TableStore::onAfterDelete);
}

void TableStore::setLineText(bool on) {
    if (m_lineText != on) m_rewrite = true;
    m_lineText = on;
}

void TableStore::clearPending() {
    m_pending.clear();
    m_rewrite = false;
}

void TableStore::onAfterPost(qint32 id) {
    m_pending[id] = false;
    if (m_autoSave) save();
}

void TableStore::onAfterDelete(qint32 id) {
    m_pending[id] = true;
    if (m_autoSave) save();
}

bool TableStore::rewriteAll(QString* error) {
    // Each row's content is read from the old log as its record is written to the new one.
    std::vector<ContentLocation> written;
    QList<qint32> lost;
    QString lostWhy;
    const auto rowAt = [&](int index, ItemRecord* row, QString*) {
        QString why;
        std::optional<ItemRecord> record = m_table.record(index, &why);
        if (!record) {
            // Its record was cut from the log by something else: nothing is left to write of it.
            lost.append(m_table.idAt(index));
            lostWhy = why;
            return ContainerFile::RowStatus::Lost;
        }
        *row = std::move(*record);
        return ContainerFile::RowStatus::Made;
    };
    if (!m_file.rewrite(m_table.rowCount(), rowAt, m_table.nextId(), m_lineText, error, &written)) return false;
    m_table.setAllStored(written);
    if (!lost.isEmpty()) {
        const bool autoSave = std::exchange(m_autoSave, false);
        m_table.removeIds(lost); // the new log already leaves them out
        for (qint32 id : lost)
            m_pending.erase(id);
        m_autoSave = autoSave;
        emit saveFailed(QStringLiteral("%1 items could not be read from the item file and are lost: %2")
                            .arg(lost.size())
                            .arg(lostWhy));
    }
    // The old index no longer matches: it goes, and a new one is written at close. (Written now, it would
    // take room that a size limit which just made room did not count.)
    m_file.removeIndex();
    return true;
}

bool TableStore::writeIndex(QString* error) {
    if (hasPending() && !save(error)) return false;
    if (m_file.indexedSize() == m_file.size()) return true; // the index on disk is up to date
    if (m_table.hasHeldContents()) {
        if (error) *error = QStringLiteral("Some items are not saved yet.");
        return false;
    }
    return m_file.writeIndex(m_table.rows(), m_table.nextId(), error);
}

bool TableStore::save(QString* error) {
    QString why;
    bool ok;
    if (m_rewrite || !m_file.canAppend() || m_file.lineText() != m_lineText) {
        ok = rewriteAll(&why);
    } else if (m_pending.empty()) {
        ok = true;
    } else {
        std::vector<ContainerFile::Pending> changes;
        changes.reserve(m_pending.size());
        for (const auto& [id, deleted] : m_pending)
            changes.push_back({id, deleted});
        const auto rowOf = [this](qint32 id, ItemRecord* row, QString* error) {
            std::optional<ItemRecord> record = m_table.recordById(id, error);
            if (!record) {
                if (error && error->isEmpty()) *error = QStringLiteral("Item %1 is gone.").arg(id);
                return false;
            }
            *row = std::move(*record);
            return true;
        };
        std::vector<ContentLocation> written;
        ok = m_file.append(changes, rowOf, &written, &why);
        if (ok) {
            std::size_t next = 0;
            for (const ContainerFile::Pending& c : changes)
                if (!c.deleted && next < written.size()) m_table.setStored(c.id, written[next++]);
        }
        // A log that cannot be appended to (removed or cut by another program, or replaced) is written
        // afresh from the table, so the changes of this run are not lost with it.
        if (!ok) ok = rewriteAll(&why);
        if (ok && m_file.compactionDue(m_table.storedRecordBytes()))
            rewriteAll(nullptr); // a failed compaction leaves the longer log, which is still whole
    }
    if (ok) {
        m_pending.clear();
        m_rewrite = false;
        m_lastError.clear();
        emit fileSizeChanged();
        return true;
    }
    m_lastError = why;
    if (error) *error = why;
    emit saveFailed(why);
    return false;
}
