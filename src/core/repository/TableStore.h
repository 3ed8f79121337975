#pragma once

#include "repository/ContainerFile.h"
#include "repository/ItemTable.h"

#include <QObject>
#include <map>

// Keeps the item table on disk: every post and delete of the table is saved at once (one appended record)
// while saving is attached; with saving detached (bulk changes) the changes wait for the next save.
// A save appends the waiting changes, or rewrites the log when it is missing, has too many dead bytes or
// must change its header.
class TableStore : public QObject {
    Q_OBJECT
public:
    TableStore(ItemTable& table, ContainerFile& file, QObject* parent = nullptr);

    void setAutoSave(bool on) { m_autoSave = on; }
    bool autoSave() const { return m_autoSave; }

    // The table's content is line text (mark kept in the file's header).
    bool lineText() const { return m_lineText; }
    void setLineText(bool on);
    // The next save writes the whole log afresh.
    void requestRewrite() { m_rewrite = true; }
    // Forgets waiting changes, e.g. after the table was loaded from the file.
    void clearPending();

    // SaveItemTable: writes what waits. False with the reason in error when the disk refused it; the
    // changes then stay waiting for the next save.
    bool save(QString* error = nullptr);
    // Writes the live rows as a fresh log now (drops the dead bytes). False with the reason on failure.
    bool compact(QString* error = nullptr) {
        m_rewrite = true;
        return save(error);
    }
    // Writes the index of the log (the rows without their contents), so the next start reads it instead of
    // replaying the whole log; saves what waits first. Nothing to do when the index on disk is up to date.
    bool writeIndex(QString* error = nullptr);
    bool hasPending() const { return m_rewrite || !m_pending.empty(); }
    const QString& lastError() const { return m_lastError; }

signals:
    void saveFailed(const QString& error);
    // The file's size changed (for the running size of the working folder).
    void fileSizeChanged();

private:
    void onAfterPost(qint32 id);
    void onAfterDelete(qint32 id);
    bool rewriteAll(QString* error);

    ItemTable& m_table;
    ContainerFile& m_file;
    bool m_autoSave = true;
    bool m_lineText = true;
    bool m_rewrite = false;
    std::map<qint32, bool> m_pending; // ID -> deleted
    QString m_lastError;
};
