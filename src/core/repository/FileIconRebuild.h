#pragma once

#include "repository/IconList.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class ItemTable;

// Makes the file items' icons again from their files, for a table whose icon list was lost. The files are
// read on a worker at idle priority (a picture's thumbnail, another file's type); when all are read, their
// icons are added to the list on the owner's thread and the new icon codes are handed over.
class FileIconRebuild : public QObject {
    Q_OBJECT
public:
    struct NewIcon {
        qint32 id = 0;
        QString caption; // the item's caption when its file was read: an item changed since is left alone
        qint32 code = 0; // its new ContentType
    };
    using Done = std::function<void(const std::vector<NewIcon>&)>;

    FileIconRebuild(const ItemTable& table, IconList& icons, QObject* parent = nullptr);
    // Stops a worker still reading and waits for it.
    ~FileIconRebuild() override;

    // Reads the files of the table's file items in workingFolder (zipped: from their archives) and calls
    // done on this thread with the items whose file was there. A rebuild still running is stopped first.
    void start(const QString& workingFolder, bool zipped, Done done);
    bool running() const { return m_reading.valid(); }

private:
    struct ReadIcon {
        qint32 id = 0;
        QString caption;
        IconList::FileIcon icon;
    };
    void stop();
    void collect(quint64 generation);

    const ItemTable& m_table;
    IconList& m_icons;
    Done m_done;
    quint64 m_generation = 0;
    std::future<std::vector<ReadIcon>> m_reading;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};
