#pragma once

#include "repository/ContainerWriter.h"
#include "repository/ItemRecord.h"

#include <QDateTime>
#include <QString>

// A text item as AddItem would store it, with a fixed date.
ItemRecord TextItem(const QString& text, qint32 id = 0, QDateTime lastUsed = {});

// A writer that fails like a full disk: an append writes only the first allowedBytes of what it is
// given (then fails), a replace fails outright. With allowedBytes < 0 it behaves normally. Counts appends.
class FailingWriter : public ContainerWriter {
public:
    qint64 allowedBytes = -1;
    int appends = 0;
    bool append(const QString& path, qint64 size, const Pieces& pieces, QString* error) override;
    bool replace(const QString& path, const ReplacePieces& pieces, QString* error) override;
};
