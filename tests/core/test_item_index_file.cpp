/*
 * Checks that ItemIndexFile gives back the item rows it was given, and that it hands out rows only
 * while the index is whole and the log still starts with the bytes it covers. IndexedFolder writes
 * an enciphered log and builds the matching rows and log description by hand. The tests write the
 * index from these, some then change a file, and they read the result into other objects to
 * compare. The last test kills a process that keeps writing and reads what is left on the disk.
 */
#include "ItemFixtures.h"
#include "TempWorkingFolder.h"
#include "repository/ContainerFormat.h"
#include "repository/ItemIndexFile.h"
#include "settings/Cipher.h"

#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using Status = ItemIndexFile::Status;

namespace {

// An item log written from records (a header, then one put each) with the rows and the log's description the
// item table would hold for it.
struct IndexedFolder {
    TempWorkingFolder t;
    QString logPath = t.folders.SettingsFolder + "ClipboardContainer.stm";
    QString indexPath = t.folders.SettingsFolder + "ClipboardContainer.index";
    QByteArray plain; // the log's plain bytes
    ItemRows rows;
    IndexedLog log;

    // records must be in rising ID order, as the last one gives nextId; with no records it is 1.
    explicit IndexedFolder(const std::vector<ItemRecord>& records) {
        ContainerFormat::Header header;
        header.flags = ContainerFormat::FlagLineText;
        header.nextId = records.empty() ? 1 : records.back().ID + 1;
        header.fields.assign(ItemFields().begin(), ItemFields().end());
        plain = ContainerFormat::EncodeHeader(header);
        log.headerSize = plain.size();
        CipherState state(DefaultCipherKey());
        QByteArray scratch = plain;
        // The key runs on over everything enciphered, so the header has to pass through state
        // before the first put. The output in scratch is not used.
        state.encrypt(plain.constData(), scratch.data(), std::size_t(plain.size()));
        for (const ItemRecord& r : records) {
            const QByteArray put = ContainerFormat::EncodePut(r);
            // Offset and key are those before this put, so the row is added before the put is
            // enciphered and appended. With a header of 200 bytes and a first put of 120, the
            // first two rows get offsets 200 and 320.
            rows.append(r, ContentHash(r.TheContent), {plain.size(), quint32(put.size()), state.runningKey()});
            scratch = put;
            state.encrypt(put.constData(), scratch.data(), std::size_t(put.size()));
            plain += put;
        }
        TempWorkingFolder::WriteBytes(logPath, EncryptBytes(plain));
        log.keyAtEnd = state.runningKey();
        log.nextId = header.nextId;
        log.lineText = true;
        // Takes the path of the log, so the file has to be on the disk by now.
        EXPECT_TRUE(ItemIndexFile::DescribeLog(logPath, plain.size(), &log));
    }
    ItemIndexFile index() const { return ItemIndexFile(indexPath); }
};

std::vector<ItemRecord> TextRows(int count, int firstId = 1) {
    std::vector<ItemRecord> records;
    for (int i = 0; i < count; ++i)
        records.push_back(TextItem(QString("row %1: Grüße, € and some words to fill a caption").arg(i), firstId + i));
    return records;
}

void ExpectSameRows(const ItemRows& got, const ItemRows& want) {
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got.fields(i), want.fields(i)) << "row " << i;
        EXPECT_EQ(got.at(i).contentHash, want.at(i).contentHash) << "row " << i;
        EXPECT_EQ(got.at(i).location, want.at(i).location) << "row " << i;
    }
}

// Kills the child process when the test ends, whatever way it ends.
struct ChildProcess {
    pid_t pid = -1;
    ~ChildProcess() {
        // kill takes 0 for the caller's own process group and -1 for every process it may signal,
        // so a pid that names no child must not get that far.
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // Kills it now; true when it died of the kill.
    bool kill9() {
        kill(pid, SIGKILL);
        int status = 0;
        // pid is cleared as the child is reaped, so the destructor cannot signal a number the
        // system may have given to another process.
        waitpid(std::exchange(pid, -1), &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
};

void FlipByte(const QString& path, qint64 at) {
    QByteArray bytes = TempWorkingFolder::ReadBytes(path);
    // Turns one bit over, so the byte differs whatever it was and the length stays: 'a' (0x61)
    // becomes 'A' (0x41).
    bytes[at] = char(bytes[at] ^ 0x20);
    TempWorkingFolder::WriteBytes(path, bytes);
}

} // namespace

TEST(ItemIndexFile, ReadsBackEveryFieldOfEveryRowAndWhatItKnowsOfTheLog) {
    std::vector<ItemRecord> records = TextRows(3);
    ItemRecord& odd = records[0];
    odd.Caption = "Caption: ÄÖÜ ß 東京 😀 — “quoted”";
    odd.LastUsed = QDateTime();
    odd.ReminderDate = QDateTime(QDate(2027, 2, 3), QTime(4, 5, 6, 789));
    odd.CopiedFrom = "";
    odd.Group = "Arbeit — Büro";
    odd.ApplicationName = "";
    odd.ContentType = ContentKind::FirstOwnIcon + 12;
    odd.Protected = true;
    odd.Favorite = true;
    odd.TimesUsed = 1'234'567'890'123;
    odd.ItemSize = 0.1; // not a whole count of bytes
    odd.WithReminder = 4;
    odd.EventType = 3;
    records[1].Caption = "";
    records[1].Group = "Arbeit — Büro"; // shared with the first row
    records[1].LastUsed = QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999));
    records[2].ID = 70'000;
    records.push_back(TextItem("an item deleted later", 70'001));
    records.back().CopiedFrom = "a window title used once";
    records.push_back(TextItem("the last one", MaxItemId - 1));
    IndexedFolder f(records);
    // Leave a free text slot and a replaced caption behind, as a running table does.
    f.rows.erase(3, 3);
    ItemRecord changed = f.rows.fields(1);
    changed.Caption = "a caption given later";
    f.rows.assign(1, changed);
    f.rows.setLocation(2, ContentLocation()); // not in the log yet

    QString error;
    ASSERT_TRUE(f.index().write(f.rows, f.log, &error)) << error.toStdString();
    ItemRows rows;
    IndexedLog log;
    ASSERT_EQ(f.index().read(f.logPath, &rows, &log, &error), Status::Loaded) << error.toStdString();
    ExpectSameRows(rows, f.rows);
    EXPECT_EQ(log, f.log);

    // The rows read go on working as the table changes them: shared texts, free slots and captions.
    for (ItemRows* r : {&rows, &f.rows}) {
        r->append(TextItem("added after the start", MaxItemId), 7, ContentLocation());
        // Row 1 shares the old group with row 0 and must keep it when row 0 gets another.
        ItemRecord regrouped = r->fields(0);
        regrouped.Group = "a new group";
        regrouped.CopiedFrom = "Editor";
        r->assign(0, regrouped);
    }
    ExpectSameRows(rows, f.rows);

    const QByteArray stored = TempWorkingFolder::ReadBytes(f.indexPath);
    EXPECT_FALSE(stored.contains(QByteArray("a caption given later"))) << "captions are enciphered";
}

TEST(ItemIndexFile, ReadsBackALargeTableAcrossManySegmentsOfTheFile) {
    std::vector<ItemRecord> records = TextRows(20'000, 5);
    // Every seventh row, 2,858 in all, gets 200 characters of three bytes each in UTF-8, so 600
    // bytes where the other captions are far shorter.
    for (std::size_t i = 0; i < records.size(); i += 7)
        records[i].Caption = QString(200, QChar(0x4E00 + int(i % 500))); // long captions
    IndexedFolder f(records);
    ASSERT_TRUE(f.index().write(f.rows, f.log));
    ASSERT_GT(QFile(f.indexPath).size(), 20 * 65'536) << "the test should span several groups of segments";
    ItemRows rows;
    IndexedLog log;
    ASSERT_EQ(f.index().read(f.logPath, &rows, &log), Status::Loaded);
    ExpectSameRows(rows, f.rows);
    EXPECT_EQ(log, f.log);
}

TEST(ItemIndexFile, ReadsOnlyAnIndexThatIsWholeAndCoversTheLogAsItIs) {
    struct Case {
        const char* what;
        void (*change)(IndexedFolder&);
        Status expected;
    };
    const Case cases[] = {
        {"no index", [](IndexedFolder& f) { ASSERT_TRUE(f.index().remove()); }, Status::Missing},
        {"the log grew by one appended record",
         [](IndexedFolder& f) {
             // The key depends on what comes before, so the longer log begins with the same stored
             // bytes. The index stays good for the part it covers, and the added record is not
             // among the rows read.
             const QByteArray put = ContainerFormat::EncodePut(TextItem("copied after the index", 500));
             TempWorkingFolder::WriteBytes(f.logPath, EncryptBytes(f.plain + put));
         },
         Status::Loaded},
        {"the log cut by one byte",
         [](IndexedFolder& f) { TempWorkingFolder::WriteBytes(f.logPath, EncryptBytes(f.plain.chopped(1))); },
         Status::Stale},
        {"the log gone", [](IndexedFolder& f) { ASSERT_TRUE(QFile::remove(f.logPath)); }, Status::Stale},
        {"the log rewritten with other bytes of the same length",
         [](IndexedFolder& f) {
             // Equal length, so the size says nothing. This change lies in the second record, near
             // the start; the next case changes the very end.
             QByteArray other = f.plain;
             other.replace("row 1:", "ROW 1:");
             ASSERT_EQ(other.size(), f.plain.size());
             TempWorkingFolder::WriteBytes(f.logPath, EncryptBytes(other));
         },
         Status::Stale},
        {"the last byte the index covers changed", [](IndexedFolder& f) { FlipByte(f.logPath, f.plain.size() - 1); },
         Status::Stale},
        {"the index empty", [](IndexedFolder& f) { TempWorkingFolder::WriteBytes(f.indexPath, {}); }, Status::Damaged},
        {"the index cut by one byte",
         [](IndexedFolder& f) {
             TempWorkingFolder::WriteBytes(f.indexPath, TempWorkingFolder::ReadBytes(f.indexPath).chopped(1));
         },
         Status::Damaged},
        {"a byte of the index flipped", [](IndexedFolder& f) { FlipByte(f.indexPath, QFile(f.indexPath).size() / 2); },
         Status::Damaged},
        {"the index of another version",
         [](IndexedFolder& f) {
             // The last 4 bytes are the checksum, taken off here and made anew by StoredFromPlain,
             // so the changed version itself has to be noticed and not a wrong checksum.
             QByteArray plain = ItemIndexFile::PlainFromStored(TempWorkingFolder::ReadBytes(f.indexPath)).chopped(4);
             plain[8] = 2;
             TempWorkingFolder::WriteBytes(f.indexPath, ItemIndexFile::StoredFromPlain(plain));
         },
         Status::Damaged},
        {"the index's last rows cut off, its checksum made again",
         [](IndexedFolder& f) {
             const QByteArray plain = ItemIndexFile::PlainFromStored(TempWorkingFolder::ReadBytes(f.indexPath));
             // Takes off the 4 bytes of checksum and 100 bytes before them. The new checksum fits
             // the shorter content, so the loss has to be found from the content.
             TempWorkingFolder::WriteBytes(f.indexPath, ItemIndexFile::StoredFromPlain(plain.chopped(4 + 100)));
         },
         Status::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IndexedFolder f(TextRows(100)); // a log longer than the checked head and tail
        ASSERT_GT(f.plain.size(), 4096);
        ASSERT_TRUE(f.index().write(f.rows, f.log));
        c.change(f);
        ItemRows rows;
        // Old rows, and a nextId below, show whether read clears what it was handed: a refused
        // index must leave both outputs empty.
        rows.append(TextItem("left from before", 1), 1, {});
        IndexedLog log;
        log.nextId = 99;
        QString why;
        EXPECT_EQ(f.index().read(f.logPath, &rows, &log, &why), c.expected) << why.toStdString();
        if (c.expected == Status::Loaded) {
            ExpectSameRows(rows, f.rows);
            EXPECT_EQ(log, f.log);
        } else {
            EXPECT_TRUE(rows.empty());
            EXPECT_EQ(log, IndexedLog());
            EXPECT_FALSE(why.isEmpty());
        }
    }
}

TEST(ItemIndexFile, RefusesToWriteRowsItCouldNotReadBack) {
    struct Case {
        const char* what;
        void (*change)(IndexedFolder&);
    };
    // The rules broken here: IDs rise from row to row, and a stored put lies between headerSize
    // and plainSize. The last put ends exactly at plainSize, so lowering that by 1 leaves it one
    // byte past the end.
    const Case cases[] = {
        {"rows out of ID order", [](IndexedFolder& f) { f.rows.append(TextItem("older", 2), 1, {}); }},
        {"a row past the end of the log", [](IndexedFolder& f) { f.log.plainSize -= 1; }},
        {"a row inside the log's header",
         [](IndexedFolder& f) {
             f.rows.setLocation(0, {10, 20, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IndexedFolder f(TextRows(3));
        c.change(f);
        QString error;
        EXPECT_FALSE(f.index().write(f.rows, f.log, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(f.indexPath));
    }
}

// The index is written whole or not at all: killed at any moment of a write, what is on the disk is either no
// index or one that reads back exactly the rows of a finished write.
TEST(ItemIndexFile, AKillDuringAWriteLeavesNoIndexOrAWholeOne) {
    IndexedFolder f(TextRows(100'000));
    ItemRows fewer = f.rows;
    // One row less, so the number of rows read tells which of the two tables was written.
    fewer.erase(0, 0);
    const ItemRows* written[] = {&f.rows, &fewer};

    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // An index left by the round before would read as whole and hide a failed write.
        f.index().remove();
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        ChildProcess child{fork()};
        ASSERT_GE(child.pid, 0);
        // The child loops until it is killed, so it never reaches the checks below or the
        // destructors of its copies of f and the rest.
        if (child.pid == 0) {
            close(ready[0]);
            for (int n = 0;; ++n) {
                if (n < 2) (void)::write(ready[1], "w", 1); // about to start a write
                f.index().write(*written[n % 2], f.log);
            }
        }
        // With the parent's copy of the write end closed, read returns 0 if the child dies early
        // instead of waiting forever.
        close(ready[1]);
        // Later each round: in the first write, in the second, between them and after.
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        if (round >= 4) {
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        }
        // Rounds 0 to 3 count from the start of the first write, 4 to 7 from the second, and wait
        // 0, 15, 30 or 45 ms: round 6 kills about 30 ms after the second write was announced.
        usleep(useconds_t((round % 4) * 15'000));
        close(ready[0]);
        ASSERT_TRUE(child.kill9());

        ItemRows rows;
        IndexedLog log;
        QString why;
        const Status read = f.index().read(f.logPath, &rows, &log, &why);
        // The log is not touched by the child, so Stale or Damaged would mean that an unfinished
        // file had taken the place of the index.
        ASSERT_TRUE(read == Status::Missing || read == Status::Loaded) << why.toStdString();
        if (read == Status::Loaded) ExpectSameRows(rows, rows.size() == f.rows.size() ? f.rows : fewer);
    }
}
