// Writes the seed inputs of every fuzz target into <folder>/<target>/ from the program's own writers:
//   fuzz_make_seeds fuzz/corpus
#include "ContainerFuzz.h"
#include "IndexFuzz.h"
#include "browse/GridLayout.h"
#include "capture/HtmlClipboardBlock.h"
#include "repository/IconList.h"
#include "repository/ItemJson.h"
#include "repository/ZipArchive.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>

namespace {

// Builds valid, cut short and handwritten inputs in memory or in a scratch folder and stores each
// as one small file, sorted by target. main sets this root once, before any group of seeds runs,
// and Seed is its only reader. The groups pass nothing to each other. Those that need a real file
// on disk let the program's writer create it in scratch, then copy its bytes into the corpus
// through ReadAll.
QString g_root;

// A rerun overwrites seeds of the same name and leaves other files in the folder alone. A failed
// or short write is reported on stderr and the run goes on, so the exit code does not show it.
void Seed(const char* target, const char* name, const QByteArray& bytes) {
    const QString folder = g_root + QLatin1String(target) + QLatin1Char('/');
    QDir().mkpath(folder);
    QFile file(folder + QLatin1String(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

// A file that cannot be opened gives an empty array, which Seed then stores as an empty seed.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The payload of a record built by the writer (without its header and check).
QByteArray Payload(const QByteArray& record) {
    return record.mid(ContainerFormat::RecordHeaderSize,
                      record.size() - ContainerFormat::RecordHeaderSize - ContainerFormat::RecordTrailerSize);
}

// Records as RecordsFromInput reads them: operation, u16 length, payload.
QByteArray AsInputRecord(const QByteArray& record) {
    const QByteArray payload = Payload(record);
    QByteArray out(1, record[0]);
    // Low byte first: a payload of 300 bytes is written as 2C 01. Two bytes hold at most 65535, so
    // sample payloads must stay below 64 KiB.
    out.append(char(payload.size() & 0xFF)).append(char(payload.size() >> 8));
    return out + payload;
}

void ContainerSeeds() {
    using namespace ContainerFormat;
    // The first byte tells the target how to take the rest: 1 for bytes used as they are, 0 for
    // records in the form AsInputRecord gives. The count-and-char constructor is what keeps the
    // zero byte.
    const QByteArray raw(1, '\x01'), built(1, '\x00');
    const QByteArray valid = ContainerFuzz::ValidPlainLog();
    Seed("container_file", "valid", raw + valid);
    Seed("container_file", "torn-tail", raw + valid.left(valid.size() - 5));
    Header header;
    header.fields.assign(ItemFields().begin(), ItemFields().end());
    Seed("container_file", "header-only", raw + EncodeHeader(header));
    Header other;
    other.fields = {{QStringLiteral("ID"), FieldType::AutoInc, 0},
                    {QStringLiteral("caption"), FieldType::String, 40},
                    {QStringLiteral("Extra"), FieldType::Int64, 0},
                    {QStringLiteral("TheContent"), FieldType::Memo, 0}};
    QByteArray converted = EncodeHeader(other);
    // The values follow the order of other.fields: 7 is the ID and 5 goes to Extra, cast to match
    // its Int64 type.
    converted += EncodeRecord(Operation::Put, EncodeGenericPut(other.fields, {7, QStringLiteral("old caption"),
                                                                              qint64(5), QStringLiteral("x")}));
    // No record in this log puts ID 3, so this is a delete of an unknown row.
    converted += EncodeDelete(3);
    Seed("container_file", "other-fields", raw + converted);
    const QByteArray records = AsInputRecord(EncodePut(ContainerFuzz::SampleRow(1, QStringLiteral("one")))) +
                               AsInputRecord(EncodePut(ContainerFuzz::SampleRow(2, QStringLiteral("two")))) +
                               AsInputRecord(EncodeDelete(1));
    // The explicit length of 4 is needed: without it the literal would end at its first zero byte.
    Seed("container_file", "built-records", built + QByteArray("\x05\x00\x00\x00", 4) + records);

    // Unlike the container_file seeds, these hold bare records with no log header in front.
    Seed("container_append", "put", raw + EncodePut(ContainerFuzz::SampleRow(9, QStringLiteral("appended"))));
    Seed("container_append", "delete", raw + EncodeDelete(2));
    const QByteArray put = EncodePut(ContainerFuzz::SampleRow(10, QStringLiteral("cut")));
    Seed("container_append", "torn-put", raw + put.left(put.size() / 2));
    Seed("container_append", "built-records", built + records);
}

void SettingsSeeds() {
    // Plain bytes, because the target enciphers its input itself. Width, LimitItems and the empty
    // key are the ones it reads back.
    Seed("settings_file", "settings",
         EncodeSettingsText({QStringLiteral("[Main]"), QStringLiteral("Width=800"), QStringLiteral("Height=-5"),
                             QStringLiteral("LimitItems=1000"), QStringLiteral("[Groups]"), QStringLiteral("Name=Work"),
                             QStringLiteral("; a comment"), QStringLiteral("=blank")}));
    Seed("settings_file", "empty", EncodeSettingsText({}));
}

void HtmlSeeds() {
    Seed("html_block", "fragment", "<b>bold</b> and <i>italic</i>");
    Seed("html_block", "document",
         "<!DOCTYPE html>\n<html><head><title>t</title></head><body><p>x&amp;y</p></body></html>");
    QByteArray utf16("\xFF\xFE", 2);
    // Each ASCII character becomes its code and a zero byte, so '<' is 3C 00, matching the
    // little-endian mark in front. This widening holds for ASCII text only.
    for (char c : QByteArray("<p>wide</p>"))
        utf16.append(c).append('\0');
    Seed("html_block", "utf16le", utf16);
    const QString block = BuildHtmlClipboardBlock("<p>already wrapped</p>", QStringLiteral("https://example.org/a"));
    Seed("html_block", "windows-header", block.toUtf8());
    Seed("html_text", "block", block.toUtf8());
    Seed("html_text", "entities", "<html><body>a&lt;b&gt;c&quot;d&#39;e&amp;f<br>next<br />line</body></html>");
}

void JsonSeeds() {
    ItemRecord a = ContainerFuzz::SampleRow(3, QStringLiteral("first"));
    ItemRecord b = ContainerFuzz::SampleRow(8, QStringLiteral("second"));
    b.ReminderDate = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5));
    b.WithReminder = 4;
    b.Protected = true;
    Seed("item_json", "rows", ItemJson::Write({&a, &b}));
    // Written by hand to get two forms of a missing ID: null in the first row, no such key in the
    // second.
    Seed("item_json", "no-ids", "[{\"Caption\":\"a\",\"ID\":null},{\"Caption\":\"b\",\"TimesUsed\":3}]");
}

void ZipSeeds() {
    const QString scratch = Fuzz::FreshFolder();
    QDir().mkpath(scratch + QStringLiteral("tree/sub"));
    QFile one(scratch + QStringLiteral("tree/a.txt"));
    one.open(QIODevice::WriteOnly);
    one.write("some text that deflates, some text that deflates");
    // Closing flushes the text to disk; the copy below would otherwise miss what is still
    // buffered.
    one.close();
    QFile::copy(scratch + QStringLiteral("tree/a.txt"), scratch + QStringLiteral("tree/sub/b.txt"));
    QString error;
    // The archive is created beside "tree", not in it, so it cannot end up among its own entries.
    ZipArchive::ZipFolderContents(scratch + QStringLiteral("tree"), scratch + QStringLiteral("folder.zip"), &error);
    Seed("zip_extract", "folder", ReadAll(scratch + QStringLiteral("folder.zip")));
    ZipArchive::ZipFile(scratch + QStringLiteral("tree/a.txt"), scratch + QStringLiteral("file.zip"),
                        QStringLiteral("a.txt"), &error);
    Seed("zip_extract", "file", ReadAll(scratch + QStringLiteral("file.zip")));
}

void LayoutSeeds() {
    GridLayout layout = GridLayout::Designed();
    Seed("data_layout", "designed", layout.toBytes());
    layout.sorting = {{1, Qt::DescendingOrder}};
    layout.grouping = {{5, Qt::AscendingOrder}};
    // The check matters because indexing an empty column list would be undefined.
    if (!layout.columns.empty()) layout.columns[0].visible = false;
    Seed("data_layout", "sorted-grouped", layout.toBytes());
}

void IconSeeds() {
    const QString scratch = Fuzz::FreshFolder();
    IconList icons;
    // One icon is opaque and not square, the other square and fully transparent, so both scaling
    // and alpha are covered. A new QImage holds uninitialised pixels, hence the fills.
    QImage red(30, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    icons.append(red);
    QImage clear(24, 24, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    icons.append(clear);
    icons.setFilePath(scratch + QStringLiteral("Icons.stm"));
    icons.save();
    Seed("icons", "two-icons", ReadAll(icons.filePath()));
}

void IndexSeeds() {
    for (const bool empty : {false, true}) {
        IndexFuzz::IndexedLogFiles files = IndexFuzz::ValidLogFiles();
        // Only the rows go; the log description stays, giving an index with no rows beside a log
        // that has some.
        if (empty) files.rows.clear();
        ItemIndexFile(files.indexPath).write(files.rows, files.log);
        const QByteArray stored = ReadAll(files.indexPath);
        const char* name = empty ? "no-rows" : "valid";
        Seed("index_file", name, QByteArray(1, '\x01') + stored);
        // The even first byte makes the target add the check and encipher the rest, so the four
        // check bytes at the end are removed here. The names become "plain-valid" and
        // "plain-no-rows".
        Seed("index_file", (QByteArray("plain-") + name).constData(),
             QByteArray(1, '\x00') + ItemIndexFile::PlainFromStored(stored).chopped(4));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    // absolutePath drops a trailing slash, so "fuzz/corpus" and "fuzz/corpus/" both end in exactly
    // one, which Seed relies on when it appends the target.
    g_root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    ContainerSeeds();
    SettingsSeeds();
    HtmlSeeds();
    JsonSeeds();
    ZipSeeds();
    LayoutSeeds();
    IconSeeds();
    IndexSeeds();
    return 0;
}
