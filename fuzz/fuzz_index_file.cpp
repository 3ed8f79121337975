// The item table's index "ClipboardContainer.index", read beside a small valid log: odd first byte, the rest
// is the index file as stored; even first byte, the rest is its plain bytes, given their check and enciphered
// here so that the mutations reach the reader of the rows. An index read leaves nothing on failure, names only
// records inside the log, and written again reads back the same.
#include "IndexFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::Bytes(data, size);
    IndexFuzz::IndexedLogFiles files = IndexFuzz::ValidLogFiles();
    const QByteArray rest = input.mid(1);
    Fuzz::WriteScratchFile(QStringLiteral("ClipboardContainer.index"),
                           input.isEmpty() || (data[0] & 1) ? rest : ItemIndexFile::StoredFromPlain(rest));

    const ItemIndexFile index(files.indexPath);
    ItemRows rows;
    IndexedLog log;
    QString why;
    if (index.read(files.logPath, &rows, &log, &why) != ItemIndexFile::Status::Loaded) {
        Fuzz::Check(rows.empty() && log == IndexedLog(), "nothing is left of an index not loaded");
        Fuzz::Check(!why.isEmpty(), "an index not loaded says why");
        return 0;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const ContentLocation& at = rows.at(i).location;
        Fuzz::Check(!at.inFile() || (at.offset >= log.headerSize && at.offset + at.size <= log.plainSize),
                    "a row's content lies inside the log");
        Fuzz::Check(i == 0 || rows.at(i - 1).id < rows.at(i).id, "rows are in ID order");
        (void)rows.fields(i);
    }
    QString error;
    Fuzz::Check(index.write(rows, log, &error), "an index read is written again");
    ItemRows again;
    IndexedLog againLog;
    Fuzz::Check(index.read(files.logPath, &again, &againLog) == ItemIndexFile::Status::Loaded, "and reads back");
    Fuzz::Check(again.size() == rows.size() && againLog == log, "the same rows and log");
    for (int i = 0; i < rows.size(); ++i)
        Fuzz::Check(again.fields(i) == rows.fields(i) && again.at(i).contentHash == rows.at(i).contentHash &&
                        again.at(i).location == rows.at(i).location,
                    "every field of every row");
    return 0;
}
