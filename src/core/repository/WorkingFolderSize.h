#pragma once

#include <QString>

// A running total of FolderSizeKB over the working folder, so that the size limit does not walk the
// folder for every row it considers. Counted by one walk when unknown, then kept up to date by the
// changes the repository makes; anything else that writes below the working folder calls invalidate().
class WorkingFolderSize {
public:
    void setFolder(const QString& workingFolder, const QString& containerPath);
    void invalidate() { m_knownKB = -1; }
    bool known() const { return m_knownKB >= 0; }
    // The total, walking the folder first when unknown.
    qint64 totalKB();
    void add(qint64 kb);
    // The item log changed size: replace its share of the total.
    void containerChanged();

private:
    QString m_folder;
    QString m_containerPath;
    qint64 m_knownKB = -1;
    qint64 m_containerKB = 0;
};
