#include "repository/TableStore.h"

TableStore::TableStore(ItemTable& table, ContainerFile& file, QObject* parent)
    : QObject(parent), m_table(table), m_file(file) {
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
    std::vector<const ItemRecord*> rows;
    rows.reserve(static_cast<std::size_t>(m_table.rowCount()));
    for (int i = 0; i < m_table.rowCount(); ++i)
        rows.push_back(&m_table.row(i));
    return m_file.rewrite(rows, m_table.nextId(), m_lineText, error);
}

bool TableStore::save(QString* error) {
    QString why;
    bool ok;
    if (m_rewrite || !m_file.canAppend() || m_file.lineText() != m_lineText) {
        ok = rewriteAll(&why);
    } else if (m_pending.empty()) {
        ok = true;
    } else {
        std::vector<ContainerFile::Change> changes;
        changes.reserve(m_pending.size());
        for (const auto& [id, deleted] : m_pending)
            changes.push_back({id, deleted ? nullptr : m_table.findById(id)});
        ok = m_file.append(changes, &why);
        // A log that cannot be appended to (removed or cut by another program, or replaced) is written
        // afresh from the table, so the changes of this run are not lost with it.
        if (!ok) ok = rewriteAll(&why);
        if (ok && m_file.compactionDue())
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
