#include "ItemFixtures.h"
#include "TempWorkingFolder.h"
#include "repository/ContainerFile.h"
#include "repository/ItemTable.h"
#include "repository/TableStore.h"
#include "settings/Cipher.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Log {
    TempWorkingFolder t;
    QString path = t.folders.SettingsFolder + "ClipboardContainer.stm";
};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The rows of the log, read whole, as the tools read them.
std::vector<ItemRecord> WholeRows(const QString& path) {
    std::vector<ItemRecord> rows;
    for (const auto& r : ContainerFile(path).load(true).rows)
        rows.push_back(*r);
    std::sort(rows.begin(), rows.end(), [](const ItemRecord& a, const ItemRecord& b) { return a.ID < b.ID; });
    return rows;
}

// The rows as the program loads them: without their contents, then each content read where it lies.
std::vector<ItemRecord> LoadedRows(ContainerFile& file, bool* fromIndex) {
    ContainerLoadResult loaded = file.load(false, ContainerFile::LoadMode::RowsOnly);
    *fromIndex = loaded.fromIndex;
    std::vector<ItemRecord> rows;
    for (int i = 0; i < loaded.storedRows.size(); ++i) {
        ItemRecord r = loaded.storedRows.fields(i);
        QString error;
        const auto content = file.readContent(r.ID, loaded.storedRows.at(i).location, &error);
        EXPECT_TRUE(content.has_value()) << error.toStdString();
        r.TheContent = content.value_or(QString());
        rows.push_back(r);
    }
    return rows;
}

} // namespace

// Whatever became of the index beside the item log, the program loads exactly the log's rows; only an index
// that matches the log is used, and the records appended after it are replayed on top of it.
TEST(ContainerIndex, EveryStateOfTheIndexLoadsExactlyTheRowsOfTheLog) {
    const auto flipByte = [](const QString& index, const QString&) {
        QByteArray bytes = ReadAll(index);
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
        WriteAll(index, bytes);
    };
    const struct {
        const char* what;
        std::function<void(const QString& index, const QString& log)> change;
        bool usesIndex;
    } cases[] = {
        {"up to date", [](const QString&, const QString&) {}, true},
        {"missing", [](const QString& index, const QString&) { QFile::remove(index); }, false},
        {"truncated", [](const QString& index, const QString&) { QFile(index).resize(QFile(index).size() / 2); },
         false},
        {"a flipped byte", flipByte, false},
        {"of another version",
         [](const QString& index, const QString&) {
             // The version follows the eight bytes of the index's name.
             QByteArray plain = DecryptBytes(ReadAll(index));
             plain[8] = char(plain[8] + 1);
             WriteAll(index, EncryptBytes(plain));
         },
         false},
        {"stale by one appended record",
         [](const QString&, const QString& log) {
             ContainerFile file(log);
             file.load(false, ContainerFile::LoadMode::RowsOnly);
             ItemRecord extra = TextItem("appended after the index", 9);
             ASSERT_TRUE(file.append({{9, &extra}, {3, nullptr}}, nullptr));
         },
         true},
        {"made for a log written afresh since",
         [](const QString&, const QString& log) {
             std::vector<ItemRecord> other{TextItem("another log", 1), TextItem("of two rows", 2)};
             ASSERT_TRUE(ContainerFile(log).rewrite({&other[0], &other[1]}, 3, true, nullptr));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        // A log of eight rows with a changed row and a deleted one, kept by the store as the program keeps it.
        {
            ItemTable table;
            ContainerFile file(log.path);
            TableStore store(table, file);
            for (int i = 1; i <= 8; ++i)
                table.append(TextItem(QString("row %1 with ümlauts, € and a line\nbreak").arg(i)));
            ItemRecord changed = *table.recordById(2);
            changed.Caption = "changed";
            changed.TheContent = "changed content\r\n";
            table.postWithContent(changed);
            table.remove(5);
            ASSERT_TRUE(store.writeIndex());
        }
        ContainerFile probe(log.path);
        c.change(probe.indexPath(), log.path);

        ContainerFile file(log.path);
        bool fromIndex = false;
        const std::vector<ItemRecord> loaded = LoadedRows(file, &fromIndex);
        EXPECT_EQ(loaded, WholeRows(log.path));
        EXPECT_EQ(fromIndex, c.usesIndex);
        // The log stays appendable where the load left it.
        ItemRecord next = TextItem("next", 20);
        ASSERT_TRUE(file.append({{20, &next}}, nullptr));
        EXPECT_EQ(WholeRows(log.path).back(), next);
    }
}
