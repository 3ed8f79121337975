/*
 * Drives the item log through rewrite, append and load on a real file, and checks both the rows
 * that come back and what happens to the file. Each test has its own Log, so its own folder. The
 * expected bytes and record positions come from the Encode functions of ContainerFormat, which
 * lets a test cut, damage or forge a log at a chosen place. Loads meant to prove what is on disk
 * use a new ContainerFile, which knows nothing of the earlier writes.
 */
#include "ItemFixtures.h"
#include "TempWorkingFolder.h"
#include "repository/ContainerFile.h"
#include "repository/ContainerFormat.h"
#include "settings/Cipher.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ContainerFormat;

namespace {

// t has to stay declared before path, whose initialiser reads it.
struct Log {
    TempWorkingFolder t;
    QString path = t.folders.SettingsFolder + "ClipboardContainer.stm";
};

// The result points into the given vector, which must outlive it and not grow meanwhile.
std::vector<const ItemRecord*> Pointers(const std::vector<ItemRecord>& rows) {
    std::vector<const ItemRecord*> out;
    // By reference: with a copy in r, the pointers would refer to a loop variable that is gone.
    for (const auto& r : rows)
        out.push_back(&r);
    return out;
}

// IDs run from 1, so rows[i] has ID i + 1. The non-ASCII letters make a text's byte count differ
// from its character count.
std::vector<ItemRecord> SampleRows(int n) {
    std::vector<ItemRecord> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back(TextItem(QString("row %1 with some text, ümlauts and € signs").arg(i), i));
    return rows;
}

// Must equal the header that rewrite() writes, byte for byte, since tests compare whole files with
// it and take record offsets from its size.
Header DesignedHeader(qint32 nextId, quint16 flags = FlagLineText) {
    Header h;
    h.flags = flags;
    h.nextId = nextId;
    h.fields.assign(ItemFields().begin(), ItemFields().end());
    return h;
}

} // namespace

TEST(ContainerFile, AppendedFileIsAlwaysTheCipherOfItsPlainLog) {
    Log log;
    auto rows = SampleRows(3);
    ContainerFile file(log.path);
    ASSERT_TRUE(file.rewrite(Pointers(rows), 4, true, nullptr));
    ItemRecord changed = rows[1];
    changed.Group = "work";
    changed.TimesUsed = 7;
    changed.ReminderDate = QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5, 678));
    // An ID with a null record is a deletion; with a record it replaces the row of that ID or adds
    // one.
    ASSERT_TRUE(file.append({{2, &changed}, {3, nullptr}}, nullptr));

    // An append leaves the earlier records alone: row 2 stands here twice and the later one wins
    // on loading. Encrypting the whole at once must give the same bytes as a rewrite followed by
    // an append, so the cipher has to carry on where the file ended.
    const QByteArray plain = EncodeHeader(DesignedHeader(4)) + EncodePut(rows[0]) + EncodePut(rows[1]) +
                             EncodePut(rows[2]) + EncodePut(changed) + EncodeDelete(3);
    EXPECT_EQ(TempWorkingFolder::ReadBytes(log.path), EncryptBytes(plain));

    ContainerFile again(log.path);
    const auto loaded = again.load();
    EXPECT_EQ(loaded.status, ContainerLoadResult::Status::Loaded);
    // Three rows less the deleted one; the changed row keeps its place.
    ASSERT_EQ(loaded.rows.size(), 2u);
    EXPECT_EQ(*loaded.rows[0], rows[0]);
    EXPECT_EQ(*loaded.rows[1], changed);
    EXPECT_EQ(loaded.nextId, 4);
    EXPECT_TRUE(loaded.lineText);
}

TEST(ContainerFile, CutInsideTheLastRecordKeepsEveryEarlierRowAndIsCutOffBeforeTheNextAppend) {
    Log log;
    auto rows = SampleRows(4);
    {
        ContainerFile file(log.path);
        // The temporary vector lives until the end of the full expression, so the pointers hold
        // for the whole rewrite.
        ASSERT_TRUE(file.rewrite(Pointers({rows[0], rows[1], rows[2]}), 4, true, nullptr));
        ASSERT_TRUE(file.append({{4, &rows[3]}}, nullptr));
    }
    const QByteArray whole = TempWorkingFolder::ReadBytes(log.path);
    // Works because an encrypted record is as long as its plain form.
    const qint64 lastStart = whole.size() - EncodePut(rows[3]).size();
    ItemRecord extra = TextItem("written after the crash", 5);

    // The first cut falls exactly between two records, which is a complete log without a torn
    // tail; every later one leaves part of record 4.
    for (qint64 cut = lastStart; cut < whole.size(); ++cut) {
        TempWorkingFolder::WriteBytes(log.path, whole.left(cut));
        ContainerFile file(log.path);
        const auto loaded = file.load();
        ASSERT_EQ(loaded.status, ContainerLoadResult::Status::Loaded) << cut;
        ASSERT_EQ(loaded.rows.size(), 3u) << cut;
        EXPECT_EQ(*loaded.rows[2], rows[2]);
        EXPECT_EQ(loaded.tornTail, cut > lastStart);

        // The leftover bytes have to go before the new record is written, or the next load would
        // read it as the rest of the broken one.
        ASSERT_TRUE(file.append({{5, &extra}}, nullptr)) << cut;
        const auto reloaded = ContainerFile(log.path).load();
        // Rows 1, 2, 3 and 5: the torn row 4 is lost.
        ASSERT_EQ(reloaded.rows.size(), 4u) << cut;
        EXPECT_EQ(*reloaded.rows[3], extra);
        EXPECT_FALSE(reloaded.tornTail);
    }
}

TEST(ContainerFile, DamageInTheMiddleLoadsWhatPrecedesAndKeepsTheFileAside) {
    Log log;
    auto rows = SampleRows(5);
    ASSERT_TRUE(ContainerFile(log.path).rewrite(Pointers(rows), 6, true, nullptr));
    QByteArray bytes = TempWorkingFolder::ReadBytes(log.path);
    // The second record starts right after the header and the first record, so only rows[0] lies
    // before the damage.
    const qsizetype secondRecord = EncodeHeader(DesignedHeader(6)).size() + EncodePut(rows[0]).size();

    for (qsizetype offset : {secondRecord + 2, secondRecord + 20}) { // in the length, in the payload
        QByteArray damaged = bytes;
        // XOR with a value other than zero is sure to change the byte.
        damaged[offset] = static_cast<char>(damaged[offset] ^ 0x5A);
        TempWorkingFolder::WriteBytes(log.path, damaged);

        ContainerFile file(log.path);
        const auto loaded = file.load();
        EXPECT_EQ(loaded.status, ContainerLoadResult::Status::Damaged);
        EXPECT_TRUE(loaded.error.contains("damaged")) << loaded.error.toStdString();
        ASSERT_EQ(loaded.rows.size(), 1u);
        EXPECT_EQ(*loaded.rows[0], rows[0]);
        // Unlike a torn tail, damage with more records behind it moves the log away whole, so that
        // what follows the bad place is not lost, and this object then refuses appends.
        EXPECT_FALSE(QFileInfo::exists(log.path));
        ASSERT_FALSE(loaded.setAsidePath.isEmpty());
        EXPECT_EQ(TempWorkingFolder::ReadBytes(loaded.setAsidePath), damaged);
        EXPECT_FALSE(file.canAppend());
    }
}

TEST(ContainerFile, UnreadableHeadersAreDamageAndReadOnlyLoadsTouchNothing) {
    Log log;
    Header newer = DesignedHeader(1);
    newer.version = Version + 1;
    // One byte, too short for a header; forty bytes that decrypt to no header; and a well-formed
    // header whose version is one too high.
    const QByteArray cases[] = {QByteArray("x"), QByteArray(40, 'z'), EncryptBytes(EncodeHeader(newer))};
    for (const QByteArray& bytes : cases) {
        TempWorkingFolder::WriteBytes(log.path, bytes);
        // The read-only load reports the damage but leaves the file in place, which is why the
        // same bytes can be loaded again below.
        const auto readOnly = ContainerFile(log.path).load(true);
        EXPECT_EQ(readOnly.status, ContainerLoadResult::Status::Damaged);
        EXPECT_TRUE(readOnly.setAsidePath.isEmpty());
        EXPECT_EQ(TempWorkingFolder::ReadBytes(log.path), bytes);

        const auto loaded = ContainerFile(log.path).load();
        EXPECT_EQ(loaded.status, ContainerLoadResult::Status::Damaged);
        EXPECT_EQ(TempWorkingFolder::ReadBytes(loaded.setAsidePath), bytes);
        // The next case then starts without an earlier copy set aside.
        QFile::remove(loaded.setAsidePath);
    }
}

TEST(ContainerFile, AnotherFieldListIsConvertedByNameWithNewIdsInStoredOrder) {
    Log log;
    // An older table: no EventType, Group before Caption, and a field the item record does not know.
    std::vector<FieldDef> fields = {{"ID", FieldType::AutoInc, 0},        {"Group", FieldType::String, 50},
                                    {"Caption", FieldType::String, 100},  {"TheContent", FieldType::Memo, 0},
                                    {"LastUsed", FieldType::DateTime, 0}, {"Obsolete", FieldType::Int32, 0},
                                    {"timesused", FieldType::Int32, 0}};
    Header h;
    h.nextId = 40;
    h.fields = fields;
    const QDateTime when(QDate(2025, 5, 6), QTime(7, 8, 9));
    QByteArray plain = EncodeHeader(h);
    // The values follow the order of fields, so 99 belongs to Obsolete and is dropped, and the
    // last number reaches TimesUsed although the stored name is in small letters.
    plain += EncodeGenericPut(fields, {30, "g1", "third", "c,3", when, 99, 5});
    plain += EncodeGenericPut(fields, {10, "g2", "first", "c1", when, 99, 6});
    plain += EncodeGenericPut(fields, {20, "g3", "second", "c2", when, 99, 7});
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // The ID is stored lowest byte first.
    plain += EncodeRecord(Operation::Delete, QByteArray("\x0a\0\0\0", 4)); // ID 10
    TempWorkingFolder::WriteBytes(log.path, EncryptBytes(plain));

    const auto loaded = ContainerFile(log.path).load();
    EXPECT_EQ(loaded.status, ContainerLoadResult::Status::Converted);
    ASSERT_EQ(loaded.rows.size(), 2u);
    // Stored IDs 30, 10 and 20 less the deleted 10 leave 30 and 20, which become 1 and 2. The next
    // ID is therefore 3, not the header's 40.
    EXPECT_EQ(loaded.rows[0]->ID, 1);
    EXPECT_EQ(loaded.rows[0]->Caption, "third");
    EXPECT_EQ(loaded.rows[0]->Group, "g1");
    EXPECT_EQ(loaded.rows[0]->TheContent, "c,3");
    EXPECT_EQ(loaded.rows[0]->LastUsed, when);
    EXPECT_EQ(loaded.rows[0]->TimesUsed, 5);
    EXPECT_EQ(loaded.rows[0]->EventType, 0);
    EXPECT_EQ(loaded.rows[1]->ID, 2);
    EXPECT_EQ(loaded.rows[1]->Caption, "second");
    EXPECT_EQ(loaded.nextId, 3);
    EXPECT_FALSE(loaded.lineText);
}

TEST(ContainerFile, DeadBytesOutweighingLiveOnesAskForCompaction) {
    Log log;
    std::vector<ItemRecord> rows;
    for (int i = 1; i <= 200; ++i)
        rows.push_back(TextItem(QString(600, QChar('a' + i % 26)), i));
    ContainerFile file(log.path);
    ASSERT_TRUE(file.rewrite(Pointers(rows), 201, true, nullptr));
    // With no live bytes stated, all the records count as dead, so a 200th of them is one record.
    const qint64 recordSize = file.deadBytes(0) / 200; // every record has the same size
    // The caller supplies the live bytes; with all 200 rows live there is nothing to gain.
    EXPECT_FALSE(file.compactionDue(200 * recordSize));
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(file.append({{rows[i].ID, nullptr}}, nullptr));
    EXPECT_TRUE(file.compactionDue(50 * recordSize)); // 150 of 200 rows dead
    const auto loaded = ContainerFile(log.path).load();
    EXPECT_EQ(loaded.rows.size(), 50u);
}

// A content of several slices is written piece by piece; what is read back is the text as whole-text
// UTF-8 gives it, whatever falls on a slice's edge: a surrogate pair, a lone surrogate, multi-byte letters.
TEST(ContainerFile, ARecordOfManySlicesIsReadBackAsOneText) {
    Log log;
    auto rows = SampleRows(2);
    const qsizetype slice = PutRecordPieces::SliceChars;
    // Two full slices and a third of ten characters, with the last index at slice * 2 + 9.
    QString big(slice * 2 + 10, u'ä');
    big[slice - 1] = QChar(0xD83D); // a pair across the first slice's edge
    big[slice] = QChar(0xDE00);
    big[slice * 2 - 1] = QChar(0xD800); // a lone high surrogate at the second edge
    big[slice * 2 + 9] = QChar(0xDC00); // and a lone low one at the very end
    rows[1].TheContent = big;
    {
        ContainerFile file(log.path);
        ASSERT_TRUE(file.rewrite(Pointers({rows[0]}), 2, true, nullptr));
        ASSERT_TRUE(file.load().status == ContainerLoadResult::Status::Loaded);
        ASSERT_TRUE(file.append({{rows[1].ID, &rows[1]}}, nullptr));
        // The size the object keeps for itself must follow the real file through the append.
        EXPECT_EQ(QFileInfo(log.path).size(), file.size());
    }
    const auto loaded = ContainerFile(log.path).load(true);
    ASSERT_EQ(loaded.status, ContainerLoadResult::Status::Loaded) << loaded.error.toStdString();
    ASSERT_EQ(loaded.rows.size(), 2u);
    // A lone surrogate has no UTF-8 form and is replaced on the way, so big itself would not
    // compare equal.
    EXPECT_EQ(loaded.rows[1]->TheContent, QString::fromUtf8(big.toUtf8()));
    // Encoding each slice by itself would have split this pair into two lone halves.
    EXPECT_EQ(loaded.rows[1]->TheContent.mid(slice - 1, 2), QString::fromUtf8("\U0001F600"));
    ItemRecord expected = rows[1];
    expected.TheContent = QString::fromUtf8(big.toUtf8());
    EXPECT_EQ(*loaded.rows[1], expected);
    // The record's size is known before its pieces are made (the writer's bookkeeping relies on it).
    PutRecordPieces pieces(rows[1]);
    // An empty piece marks the end.
    qsizetype joined = 0;
    for (QByteArray piece = pieces.next(); !piece.isEmpty(); piece = pieces.next())
        joined += piece.size();
    EXPECT_EQ(joined, pieces.size());
}

TEST(ContainerFile, ALogOfNoRowsShorterThanTheFirstLookLoadsAndTakesAppends) {
    Log log;
    ContainerFile file(log.path);
    // The file holds a header and no records, so the next ID can come only from the header.
    ASSERT_TRUE(file.rewrite({}, 7, true, nullptr));
    for (const auto mode : {ContainerFile::LoadMode::WithContent, ContainerFile::LoadMode::RowsOnly}) {
        ContainerFile again(log.path);
        const auto loaded = again.load(false, mode);
        EXPECT_EQ(loaded.status, ContainerLoadResult::Status::Loaded) << loaded.error.toStdString();
        EXPECT_EQ(loaded.nextId, 7);
        EXPECT_TRUE(again.canAppend());
    }
    const ItemRecord row = TextItem("after an empty table", 7);
    ContainerFile again(log.path);
    // This object did not write the log, so it loads it first to learn where the records end.
    again.load();
    ASSERT_TRUE(again.append({{7, &row}}, nullptr));
    const auto reloaded = ContainerFile(log.path).load(true);
    ASSERT_EQ(reloaded.rows.size(), 1u);
    EXPECT_EQ(*reloaded.rows[0], row);
}
