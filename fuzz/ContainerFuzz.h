#pragma once

#include "FuzzSupport.h"
#include "repository/ContainerFile.h"
#include "repository/ContainerFormat.h"

#include <algorithm>

// The item log as the fuzz targets feed it: the input is the plain log (the harness enciphers it, so the
// mutations reach the parser rather than the cipher).
namespace ContainerFuzz {

inline ItemRecord SampleRow(qint32 id, const QString& caption) {
    ItemRecord r;
    r.ID = id;
    r.Caption = caption;
    r.TheContent = caption + QStringLiteral("\r\nsecond line");
    r.LastUsed = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    r.CopiedFrom = QStringLiteral("https://example.org/");
    r.Group = QStringLiteral("Work");
    r.ApplicationName = QStringLiteral("editor");
    r.ItemSize = 1.5;
    return r;
}

// A valid log: a header, three puts, a replacing put and a delete.
inline QByteArray ValidPlainLog() {
    using namespace ContainerFormat;
    Header header;
    header.flags = FlagLineText;
    header.nextId = 4;
    header.fields.assign(ItemFields().begin(), ItemFields().end());
    QByteArray plain = EncodeHeader(header);
    for (qint32 id = 1; id <= 3; ++id)
        plain += EncodePut(SampleRow(id, QStringLiteral("row %1").arg(id)));
    plain += EncodePut(SampleRow(2, QStringLiteral("row 2 again")));
    plain += EncodeDelete(1);
    return plain;
}

// Record bytes from fuzz input. Odd first byte: the rest is taken as it is (damaged checks, torn records).
// Even first byte: the rest is cut into records whose checks are computed here, so that the mutations reach
// the payload decoder: per record an operation byte, a u16 payload length (cut to what is left) and the
// payload; a last byte of 0xEE tears the final record in half.
inline QByteArray RecordsFromInput(const QByteArray& input) {
    if (input.isEmpty() || (static_cast<unsigned char>(input[0]) & 1)) return input.mid(1);
    QByteArray out;
    qsizetype pos = 1;
    while (pos + 3 <= input.size()) {
        const auto op = static_cast<ContainerFormat::Operation>(static_cast<unsigned char>(input[pos]));
        const qsizetype wanted =
            static_cast<unsigned char>(input[pos + 1]) | (static_cast<unsigned char>(input[pos + 2]) << 8);
        pos += 3;
        const qsizetype length = std::min(wanted, input.size() - pos);
        out += ContainerFormat::EncodeRecord(op, input.mid(pos, length));
        pos += length;
    }
    if (input.endsWith('\xEE') && out.size() > 1) out.chop(out.size() / 2);
    return out;
}

// A valid header of the designed field list, with the next ID given.
inline QByteArray DesignedHeader(qint32 nextId) {
    ContainerFormat::Header header;
    header.flags = ContainerFormat::FlagLineText;
    header.nextId = nextId;
    header.fields.assign(ItemFields().begin(), ItemFields().end());
    return ContainerFormat::EncodeHeader(header);
}

// Loads the log as the program does at start; when it can be appended to, appends a row and checks that a
// second load gives back every row plus that one; then compacts the rows and checks nothing is lost.
inline void LoadAppendReload(const QByteArray& plain) {
    const QString folder = Fuzz::FreshFolder();
    const QString path = Fuzz::WriteScratchFile(QStringLiteral("ClipboardContainer.stm"), EncryptBytes(plain));
    ContainerFile file(path);
    const ContainerLoadResult first = file.load(false);
    if (first.status == ContainerLoadResult::Status::Damaged) return;

    if (file.canAppend()) {
        const ItemRecord added = SampleRow(first.nextId, QStringLiteral("added"));
        QString error;
        Fuzz::Check(file.append({{added.ID, &added}}, &error), "append to a loaded log");
        const ContainerLoadResult second = ContainerFile(path).load(true);
        Fuzz::Check(second.status == ContainerLoadResult::Status::Loaded, "a log appended to loads again");
        Fuzz::Check(second.rows.size() == first.rows.size() + 1, "an appended row adds one row");
        Fuzz::Check(std::any_of(second.rows.begin(), second.rows.end(),
                                [&](const auto& r) { return r->ID == added.ID && r->Caption == added.Caption; }),
                    "the appended row is read back");
    }

    std::vector<const ItemRecord*> rows;
    for (const auto& r : first.rows)
        rows.push_back(r.get());
    QString error;
    Fuzz::Check(file.rewrite(rows, first.nextId, first.lineText, &error), "compaction writes");
    const ContainerLoadResult third = ContainerFile(path).load(true);
    Fuzz::Check(third.status == ContainerLoadResult::Status::Loaded, "a compacted log loads");
    Fuzz::Check(third.rows.size() == first.rows.size(), "compaction keeps every row");
}

} // namespace ContainerFuzz
