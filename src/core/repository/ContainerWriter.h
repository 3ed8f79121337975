#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The two ways the item log reaches the disk. Tests replace it to simulate a full disk.
class ContainerWriter {
public:
    virtual ~ContainerWriter() = default;
    // The bytes to append, piece by piece: each call gives the next piece, an empty one ends them.
    using Pieces = std::function<QByteArray()>;
    // Appends the pieces at offset size of an existing file, first cutting off whatever lies beyond size
    // (a torn record). Fails when the file is shorter than size. On failure the file is cut back to size
    // where possible.
    virtual bool append(const QString& path, qint64 size, const Pieces& pieces, QString* error);
    // Replaces the whole file atomically with the pieces (an empty one ends them). A piece of nullopt means
    // the bytes cannot be made: nothing is replaced.
    using ReplacePieces = std::function<std::optional<QByteArray>()>;
    virtual bool replace(const QString& path, const ReplacePieces& pieces, QString* error);
};
