#pragma once

#include "ContainerFuzz.h"
#include "repository/ItemIndexFile.h"
#include "settings/Cipher.h"

#include <map>

// The item table's index as the fuzz targets feed it: beside it, the valid log of ContainerFuzz.
namespace IndexFuzz {

struct IndexedLogFiles {
    QString logPath;
    QString indexPath;
    ItemRows rows; // the rows of the log as the item table holds them after loading it
    IndexedLog log;
};

// Writes the valid log into the scratch folder (emptied first) and gives its rows and description.
inline IndexedLogFiles ValidLogFiles() {
    using namespace ContainerFormat;
    IndexedLogFiles files;
    QByteArray plain = ContainerFuzz::DesignedHeader(4);
    files.log.headerSize = plain.size();
    auto keyAfter = [](const QByteArray& bytes) {
        CipherState state(DefaultCipherKey());
        QByteArray scratch(bytes.size(), Qt::Uninitialized);
        state.encrypt(bytes.constData(), scratch.data(), std::size_t(bytes.size()));
        return state.runningKey();
    };
    std::map<qint32, std::pair<ItemRecord, ContentLocation>> live;
    auto put = [&](const ItemRecord& r) {
        const QByteArray record = EncodePut(r);
        live[r.ID] = {r, ContentLocation{plain.size(), quint32(record.size()), keyAfter(plain)}};
        plain += record;
    };
    for (qint32 id = 1; id <= 3; ++id)
        put(ContainerFuzz::SampleRow(id, QStringLiteral("row %1").arg(id)));
    put(ContainerFuzz::SampleRow(2, QStringLiteral("row 2 again")));
    plain += EncodeDelete(1);
    live.erase(1);
    Fuzz::Check(plain == ContainerFuzz::ValidPlainLog(), "the rows are those of the valid log");
    for (const auto& [id, row] : live)
        files.rows.append(row.first, ContentHash(row.first.TheContent), row.second);

    Fuzz::FreshFolder();
    files.logPath = Fuzz::WriteScratchFile(QStringLiteral("ClipboardContainer.stm"), EncryptBytes(plain));
    files.indexPath = Fuzz::WriteScratchFile(QStringLiteral("ClipboardContainer.index"), {});
    files.log.keyAtEnd = keyAfter(plain);
    files.log.nextId = 4;
    files.log.lineText = true;
    Fuzz::Check(ItemIndexFile::DescribeLog(files.logPath, plain.size(), &files.log), "the valid log is described");
    return files;
}

} // namespace IndexFuzz
