#include "repository/ItemIndexFile.h"

#include "common/SafeWrite.h"
#include "repository/ContainerFormat.h"
#include "repository/Crc32.h"
#include "settings/Cipher.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <limits>
#include <sys/mman.h>
#include <vector>

// The plain bytes of "ClipboardContainer.index":
//
//   header  "BRMINDEX", u16 version,
//           the log it was made from: i64 plain size, u16 key at end, i64 header size, i64 next ID,
//           u8 line text (0 or 1), u32 head check, u32 tail check,
//           u32 shared text count (the empty text 0 not counted), u32 row count, u64 caption bytes of every row
//   texts   the shared texts from index 1 on: varint byte count, UTF-8 (an empty one is a free slot)
//   rows    per row, in increasing ID order:
//             varint   ID minus the previous row's ID (at least 1; before the first row it is 0)
//             u8       flags: 1 protected, 2 favorite, 4 no LastUsed, 8 a ReminderDate, 16 ItemSize as a count
//                      of 1024ths of a KB (else an 8-byte double), 32 the content is not in the log
//             zigzag   ContentType
//             zigzag   LastUsed minus the previous row's LastUsed that was set (0 before the first): absent
//                      with flag 4
//             zigzag   ReminderDate, only with flag 8
//             zigzag   TimesUsed
//             varint   ItemSize * 1024 with flag 16, else u64 bits of the double
//             zigzag   WithReminder, zigzag EventType
//             varint   caption byte count (at most 65,535), the caption in UTF-8
//             varint   CopiedFrom, Group and ApplicationName: indexes into the shared texts
//             u64      content hash
//             zigzag   the record's offset minus the end of the previous row's record in the log (the log's
//                      header size before the first one): absent with flag 32 (the offset is then -1)
//             varint   the record's size, u16 the cipher's running key at its offset
//   check   u32 CRC-32 of every plain byte before it
//
// Numbers are little-endian; varints are LEB128, zigzag varints hold signed values ((v << 1) ^ (v >> 63));
// dates are the log's stored form (ContainerFormat::DateToStored). A record lies wholly inside the bytes of
// the log the index covers, after the log's header.
//
// As stored, the plain bytes are cut into segments of 64 KB, each enciphered with the log's cipher from a
// fresh CipherState(DefaultCipherKey()). The cipher is one chain of dependent steps per byte; separate
// segments let eight chains run side by side, in a third of the time of one chain.
namespace {

constexpr char Magic[8] = {'B', 'R', 'M', 'I', 'N', 'D', 'E', 'X'};
constexpr quint16 Version = 1;
constexpr qsizetype HeaderSize = 8 + 2 + 8 + 2 + 8 + 8 + 1 + 4 + 4 + 4 + 4 + 8;
constexpr qsizetype CheckSize = 4;
// The fewest bytes a row takes (every field at its shortest, the dates and the offset absent), so that a
// damaged row count cannot make the reader reserve more than the file could hold.
constexpr qsizetype MinRowBytes = 22;
// The most bytes a row takes without its caption.
constexpr qsizetype MaxRowBytes = 5 + 1 + 5 + 10 + 10 + 10 + 10 + 5 + 5 + 3 + 15 + 8 + 10 + 5 + 2;
constexpr qsizetype MaxCaptionBytes = 0xFFFF;

constexpr qint64 HeadCheckBytes = 4096;
constexpr qint64 TailCheckBytes = 65536;

namespace RowFlag {
constexpr quint8 Protected = 1;
constexpr quint8 Favorite = 2;
constexpr quint8 NoLastUsed = 4;
constexpr quint8 Reminder = 8;
constexpr quint8 SizeIn1024ths = 16;
constexpr quint8 NotInLog = 32;
constexpr quint8 All = 63;
} // namespace RowFlag

// The largest count of 1024ths stored as a varint: every such count converts to a double exactly.
constexpr quint64 MaxSize1024ths = quint64(1) << 53;

// ---- The cipher over segments ----

constexpr qsizetype SegmentSize = 1 << 16;
constexpr int Lanes = 8;
constexpr qsizetype GroupSize = SegmentSize * Lanes;

// Enciphers or deciphers in place the Lanes whole segments that follow one another at data, side by side.
template <bool Encipher> void CipherLanes(unsigned char* data) {
    const CipherKey& key = DefaultCipherKey();
    const unsigned multiplier = key.multiplier, addend = key.addend;
    std::array<unsigned, Lanes> running;
    running.fill(key.startKey);
    for (qsizetype i = 0; i < SegmentSize; ++i) {
        for (int lane = 0; lane < Lanes; ++lane) {
            unsigned char& byte = data[lane * SegmentSize + i];
            const unsigned mask = running[lane] >> 8;
            const unsigned plain = Encipher ? byte : (byte ^ mask);
            byte = static_cast<unsigned char>(Encipher ? byte ^ mask : plain);
            running[lane] = (((plain + running[lane]) & 0xFF) * multiplier + addend) & 0xFFFF;
        }
    }
}

// Enciphers or deciphers in place size bytes that start at a segment's first byte.
template <bool Encipher> void CipherSegments(char* data, qsizetype size) {
    qsizetype at = 0;
    for (; at + GroupSize <= size; at += GroupSize)
        CipherLanes<Encipher>(reinterpret_cast<unsigned char*>(data + at));
    for (; at < size; at += SegmentSize) {
        CipherState state(DefaultCipherKey());
        const auto count = static_cast<std::size_t>(std::min(SegmentSize, size - at));
        if (Encipher)
            state.encrypt(data + at, data + at, count);
        else
            state.decrypt(data + at, data + at, count);
    }
}

// ---- Writing ----

char* PutVarint(char* p, quint64 v) {
    while (v >= 0x80) {
        *p++ = static_cast<char>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<char>(v);
    return p;
}

char* PutZigzag(char* p, qint64 v) {
    return PutVarint(p, (static_cast<quint64>(v) << 1) ^ static_cast<quint64>(v >> 63));
}

template <typename T> char* PutFixed(char* p, T v) {
    qToLittleEndian(v, p);
    return p + sizeof(T);
}

// Collects the plain bytes of an index and passes them on to the file enciphered, a group of segments at a
// time: a large index is never held whole.
class PlainSink {
public:
    explicit PlainSink(SafeWriteStream* stream) : m_stream(stream) {
        m_buffer.resize(static_cast<std::size_t>(GroupSize + 2 * (MaxRowBytes + MaxCaptionBytes)));
    }
    // Where the next count bytes go; wrote() then says where they ended.
    char* room(qsizetype count) {
        const auto needed = static_cast<std::size_t>(m_used + count);
        if (needed > m_buffer.size()) m_buffer.resize(needed);
        return m_buffer.data() + m_used;
    }
    void wrote(const char* end) {
        m_used = end - m_buffer.data();
        if (m_used >= GroupSize) pass(GroupSize);
    }
    // Appends the check of every byte so far and writes what is left (a failed write is the stream's to report).
    void finish() {
        m_crc = Crc32(m_buffer.data(), static_cast<std::size_t>(m_used), m_crc);
        PutFixed<quint32>(room(CheckSize), m_crc);
        m_used += CheckSize;
        CipherSegments<true>(m_buffer.data(), m_used);
        m_stream->write(m_buffer.data(), m_used);
    }

private:
    void pass(qsizetype count) {
        m_crc = Crc32(m_buffer.data(), static_cast<std::size_t>(count), m_crc);
        CipherSegments<true>(m_buffer.data(), count);
        m_stream->write(m_buffer.data(), count);
        std::memmove(m_buffer.data(), m_buffer.data() + count, static_cast<std::size_t>(m_used - count));
        m_used -= count;
    }

    SafeWriteStream* m_stream;
    std::vector<char> m_buffer;
    qsizetype m_used = 0;
    quint32 m_crc = 0;
};

// ---- Reading ----

// Reads the plain bytes of an index file a group of segments at a time, so that a large index is never held
// whole. While the rows of one group are read, a second thread reads and deciphers the next one and goes on
// with the CRC (deciphering is a third of a read's work). Past the end, or on a value too large for its field,
// the reader fails for good and every later read gives 0.
class PlainReader {
public:
    PlainReader(QFile* file, qint64 fileSize) : m_file(file), m_fileLeft(fileSize), m_plainLeft(fileSize - CheckSize) {
        for (std::vector<char>& buffer : m_buffers)
            buffer.resize(static_cast<std::size_t>(MaxWanted + GroupSize));
        m_p = m_end = m_buffers[0].data() + MaxWanted;
        readAhead(1);
    }

    bool ok() const { return m_ok; }
    bool readFailed() const { return m_readFailed; }
    // Whether every plain byte has been read.
    bool atEnd() {
        need(1);
        return m_ok && m_p == m_end;
    }
    // Whether the plain bytes match the check after them (once every one was read).
    bool checked() const { return m_checkBytes == CheckSize && m_crc == m_check; }

    // Makes the next count bytes (at most MaxWanted) readable at once, unless the plain bytes end before.
    void need(qsizetype count) {
        if (m_end - m_p >= count || !m_ok || !m_next.valid()) return;
        const Group group = m_next.get();
        if (group.readFailed) {
            m_readFailed = true;
            fail();
            return;
        }
        // The bytes left of this group go just before the next one's.
        const qsizetype kept = m_end - m_p;
        char* const start = m_buffers[std::size_t(group.buffer)].data() + MaxWanted;
        std::memcpy(start - kept, m_p, static_cast<std::size_t>(kept));
        m_p = start - kept;
        m_end = start + group.plain;
        if (!group.last) readAhead(1 - group.buffer);
    }

    quint64 varint() {
        if (m_p < m_end && static_cast<unsigned char>(*m_p) < 0x80) return static_cast<unsigned char>(*m_p++);
        quint64 value = 0;
        for (int shift = 0; shift < 64 && m_p < m_end; shift += 7) {
            const auto byte = static_cast<unsigned char>(*m_p++);
            value |= static_cast<quint64>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return value;
        }
        return fail();
    }
    qint64 zigzag() {
        const quint64 z = varint();
        return static_cast<qint64>((z >> 1) ^ (0 - (z & 1)));
    }
    qint32 int32() {
        const qint64 v = zigzag();
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()) return qint32(fail());
        return static_cast<qint32>(v);
    }
    template <typename T> T fixed() {
        if (m_end - m_p < qsizetype(sizeof(T))) return T(fail());
        const T v = qFromLittleEndian<T>(m_p);
        m_p += sizeof(T);
        return v;
    }
    // count bytes (of those made readable), or nullptr.
    const char* bytes(quint64 count) {
        if (count > quint64(m_end - m_p)) {
            fail();
            return nullptr;
        }
        const char* at = m_p;
        m_p += count;
        return at;
    }

    // The most bytes need() is asked for: a row with the longest caption.
    static constexpr qsizetype MaxWanted = MaxRowBytes + MaxCaptionBytes;

private:
    struct Group {
        int buffer = 0;      // the buffer it is in, after MaxWanted bytes
        qsizetype plain = 0; // its plain bytes (the check's are not among them)
        bool last = false;   // the file has no more bytes
        bool readFailed = false;
    };

    // Reads the next group into a buffer on the second thread. Only that thread touches the file and the
    // check until the group is taken, and one group is read at a time.
    void readAhead(int buffer) {
        // Read on this thread when no other one can start.
        m_next = std::async(std::launch::async | std::launch::deferred, [this, buffer] {
            Group group;
            group.buffer = buffer;
            char* const at = m_buffers[std::size_t(buffer)].data() + MaxWanted;
            const qint64 count = std::min<qint64>(GroupSize, m_fileLeft);
            if (m_file->read(at, count) != count) {
                group.readFailed = group.last = true;
                return group;
            }
            m_fileLeft -= count;
            CipherSegments<false>(at, count);
            group.plain = std::min<qint64>(count, m_plainLeft);
            m_plainLeft -= group.plain;
            m_crc = Crc32(at, static_cast<std::size_t>(group.plain), m_crc);
            for (qsizetype i = group.plain; i < count; ++i) // the check's bytes, in one group or two
                m_check |= quint32(static_cast<unsigned char>(at[i])) << (8 * m_checkBytes++);
            group.last = m_fileLeft == 0;
            return group;
        });
    }

    quint64 fail() {
        m_ok = false;
        m_p = m_end;
        return 0;
    }

    // Touched by the reading thread only while it reads a group.
    QFile* m_file;
    qint64 m_fileLeft;
    qint64 m_plainLeft;
    quint32 m_crc = 0;
    quint32 m_check = 0;
    int m_checkBytes = 0;
    std::array<std::vector<char>, 2> m_buffers;

    const char* m_p;
    const char* m_end;
    bool m_ok = true;
    bool m_readFailed = false;
    std::future<Group> m_next; // last: its end waits for the reading thread, before the buffers go
};

// Asks the kernel to back a large buffer, about to be filled once, with huge pages: it then maps it in 2 MB
// steps rather than 4 KB ones, which at a million rows is a fifth of the time of a read.
void AdviseHugePages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t Page = 4096;
    if (bytes < (std::size_t(4) << 20)) return;
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + Page - 1) & ~(Page - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(Page - 1);
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE); // only advice: a refusal changes nothing
}

bool Fail(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
}

} // namespace

ItemIndexFile::ItemIndexFile(QString path) : m_path(std::move(path)) {}

bool ItemIndexFile::DescribeLog(const QString& logPath, qint64 plainSize, IndexedLog* log) {
    if (plainSize < 0) return false;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() < plainSize) return false;
    const qint64 headBytes = std::min(HeadCheckBytes, plainSize), tailBytes = std::min(TailCheckBytes, plainSize);
    const QByteArray head = file.read(headBytes);
    if (head.size() != headBytes || !file.seek(plainSize - tailBytes)) return false;
    const QByteArray tail = file.read(tailBytes);
    if (tail.size() != tailBytes) return false;
    log->plainSize = plainSize;
    log->headCheck = Crc32(head.constData(), static_cast<std::size_t>(head.size()));
    log->tailCheck = Crc32(tail.constData(), static_cast<std::size_t>(tail.size()));
    return true;
}

bool ItemIndexFile::write(const ItemRows& rows, const IndexedLog& log, QString* error) const {
    // Refused here rather than read back as a damaged index.
    if (log.headerSize < 0 || log.plainSize < log.headerSize || log.nextId < 1 || log.nextId > qint64(MaxItemId) + 1)
        return Fail(error, QStringLiteral("Cannot write %1: the item file's description is impossible").arg(m_path));
    for (int i = 0; i < rows.size(); ++i) {
        const ItemRows::Row& row = rows.at(i);
        if (row.id <= (i > 0 ? rows.at(i - 1).id : 0))
            return Fail(error, QStringLiteral("Cannot write %1: the rows are not in increasing ID order").arg(m_path));
        const ContentLocation& at = row.location;
        if (at.inFile() &&
            (at.offset < log.headerSize || at.offset > log.plainSize || at.size > log.plainSize - at.offset))
            return Fail(error,
                        QStringLiteral("Cannot write %1: item %2 lies outside the item file").arg(m_path).arg(row.id));
    }

    SafeWriteStream stream(m_path);
    if (!stream.open(error)) return false;
    PlainSink sink(&stream);

    qint64 captionBytes = 0;
    for (const ItemRows::Row& row : rows.m_rows)
        captionBytes += row.captionBytes;
    char* p = sink.room(HeaderSize);
    std::memcpy(p, Magic, sizeof Magic);
    p = PutFixed<quint16>(p + sizeof Magic, Version);
    p = PutFixed<qint64>(p, log.plainSize);
    p = PutFixed<quint16>(p, log.keyAtEnd);
    p = PutFixed<qint64>(p, log.headerSize);
    p = PutFixed<qint64>(p, log.nextId);
    p = PutFixed<quint8>(p, log.lineText ? 1 : 0);
    p = PutFixed<quint32>(p, log.headCheck);
    p = PutFixed<quint32>(p, log.tailCheck);
    p = PutFixed<quint32>(p, static_cast<quint32>(rows.m_texts.size() - 1));
    p = PutFixed<quint32>(p, static_cast<quint32>(rows.size()));
    sink.wrote(PutFixed<quint64>(p, static_cast<quint64>(captionBytes)));

    for (std::size_t i = 1; i < rows.m_texts.size(); ++i) {
        const QByteArray utf8 = rows.m_texts[i].toUtf8();
        p = PutVarint(sink.room(10 + utf8.size()), static_cast<quint64>(utf8.size()));
        std::memcpy(p, utf8.constData(), static_cast<std::size_t>(utf8.size()));
        sink.wrote(p + utf8.size());
    }

    qint32 previousId = 0;
    qint64 previousLastUsed = 0, previousEnd = log.headerSize;
    for (int i = 0; i < rows.size(); ++i) {
        const ItemRows::Row& row = rows.at(i);
        const QByteArrayView caption = rows.captionUtf8(i);
        const double size1024ths = row.itemSize * 1024;
        const bool sizeAsCount = size1024ths >= 0 && size1024ths < double(MaxSize1024ths) &&
                                 size1024ths == std::floor(size1024ths) && !std::signbit(row.itemSize);
        quint8 flags = 0;
        if (row.isProtected) flags |= RowFlag::Protected;
        if (row.favorite) flags |= RowFlag::Favorite;
        if (!row.lastUsed.isValid()) flags |= RowFlag::NoLastUsed;
        if (row.reminderDate.isValid()) flags |= RowFlag::Reminder;
        if (sizeAsCount) flags |= RowFlag::SizeIn1024ths;
        if (!row.location.inFile()) flags |= RowFlag::NotInLog;

        p = sink.room(MaxRowBytes + caption.size());
        p = PutVarint(p, static_cast<quint64>(row.id - previousId));
        previousId = row.id;
        p = PutFixed<quint8>(p, flags);
        p = PutZigzag(p, row.contentType);
        if (row.lastUsed.isValid()) {
            const qint64 stored = ContainerFormat::DateToStored(row.lastUsed);
            p = PutZigzag(p,
                          static_cast<qint64>(static_cast<quint64>(stored) - static_cast<quint64>(previousLastUsed)));
            previousLastUsed = stored;
        }
        if (row.reminderDate.isValid()) p = PutZigzag(p, ContainerFormat::DateToStored(row.reminderDate));
        p = PutZigzag(p, row.timesUsed);
        if (sizeAsCount) {
            p = PutVarint(p, static_cast<quint64>(size1024ths));
        } else {
            quint64 bits;
            std::memcpy(&bits, &row.itemSize, sizeof bits);
            p = PutFixed<quint64>(p, bits);
        }
        p = PutZigzag(p, row.withReminder);
        p = PutZigzag(p, row.eventType);
        p = PutVarint(p, static_cast<quint64>(caption.size()));
        std::memcpy(p, caption.data(), static_cast<std::size_t>(caption.size()));
        p += caption.size();
        p = PutVarint(p, row.copiedFrom);
        p = PutVarint(p, row.group);
        p = PutVarint(p, row.application);
        p = PutFixed<quint64>(p, row.contentHash);
        if (row.location.inFile()) {
            p = PutZigzag(p, row.location.offset - previousEnd);
            previousEnd = row.location.offset + row.location.size;
        }
        p = PutVarint(p, row.location.size);
        sink.wrote(PutFixed<quint16>(p, row.location.key));
    }
    sink.finish();
    return stream.commit(error);
}

ItemIndexFile::Status ItemIndexFile::read(const QString& logPath, ItemRows* rows, IndexedLog* log, QString* why) const {
    rows->clear();
    *log = IndexedLog();
    auto fail = [&](Status status, const QString& text) {
        if (why) *why = text;
        return status;
    };

    QFile file(m_path);
    if (!file.exists()) return fail(Status::Missing, QStringLiteral("There is no index"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(Status::Damaged, QStringLiteral("The index cannot be read: %1").arg(file.errorString()));
    const qint64 size = file.size();
    if (size < HeaderSize + CheckSize) return fail(Status::Damaged, QStringLiteral("The index is cut short"));

    ItemRows loaded;
    IndexedLog described;
    QString wrong;
    if (!Decode(&file, size, &loaded, &described, &wrong)) return fail(Status::Damaged, wrong);
    file.close();

    IndexedLog now;
    if (!DescribeLog(logPath, described.plainSize, &now))
        return fail(Status::Stale, QStringLiteral("The item file is shorter than the index says"));
    if (now.headCheck != described.headCheck || now.tailCheck != described.tailCheck)
        return fail(Status::Stale, QStringLiteral("The item file was written again since the index"));

    *rows = std::move(loaded);
    *log = described;
    return Status::Loaded;
}

bool ItemIndexFile::Decode(QFile* file, qint64 size, ItemRows* rows, IndexedLog* log, QString* why) {
    PlainReader in(file, size);
    auto damaged = [&](const QString& text) {
        return Fail(why,
                    in.readFailed() ? QStringLiteral("The index cannot be read: %1").arg(file->errorString()) : text);
    };
    in.need(HeaderSize);
    const char* magic = in.bytes(sizeof Magic);
    if (!magic || std::memcmp(magic, Magic, sizeof Magic) != 0) return damaged(QStringLiteral("Not an index"));
    const quint16 version = in.fixed<quint16>();
    if (version != Version) return damaged(QStringLiteral("The index is of another version (%1)").arg(version));
    log->plainSize = in.fixed<qint64>();
    log->keyAtEnd = in.fixed<quint16>();
    log->headerSize = in.fixed<qint64>();
    log->nextId = in.fixed<qint64>();
    const quint8 lineText = in.fixed<quint8>();
    log->lineText = lineText != 0;
    log->headCheck = in.fixed<quint32>();
    log->tailCheck = in.fixed<quint32>();
    const quint32 textCount = in.fixed<quint32>();
    const quint32 rowCount = in.fixed<quint32>();
    const quint64 captionBytes = in.fixed<quint64>();
    if (!in.ok() || log->headerSize < 0 || log->plainSize < log->headerSize || log->nextId < 1 ||
        log->nextId > qint64(MaxItemId) + 1 || lineText > 1)
        return damaged(QStringLiteral("The index's header holds an impossible value"));
    if (textCount > quint64(size) || rowCount > quint64(size / MinRowBytes) || captionBytes > quint64(size))
        return damaged(QStringLiteral("The index is shorter than its counts say"));

    // The shared texts, each once.
    rows->m_texts.resize(std::size_t(textCount) + 1);
    rows->m_textUses.assign(std::size_t(textCount) + 1, 0);
    rows->m_textIndex.reserve(qsizetype(textCount));
    for (std::size_t i = 1; i <= textCount; ++i) {
        in.need(PlainReader::MaxWanted);
        const quint64 length = in.varint();
        const char* utf8 = in.bytes(length);
        if (!utf8) return damaged(QStringLiteral("The index is cut short in its texts"));
        if (length == 0) continue; // a free slot
        QString text = QString::fromUtf8(utf8, qsizetype(length));
        if (rows->m_textIndex.contains(text)) return damaged(QStringLiteral("The index holds a text twice"));
        rows->m_textIndex.insert(text, quint32(i));
        rows->m_texts[i] = std::move(text);
    }

    rows->m_captions = QByteArray(qsizetype(captionBytes), Qt::Uninitialized);
    char* captions = rows->m_captions.data();
    AdviseHugePages(captions, captionBytes);
    rows->m_rows.reserve(rowCount);
    AdviseHugePages(rows->m_rows.data(), rows->m_rows.capacity() * sizeof(ItemRows::Row));
    quint64 captionAt = 0;
    qint32 previousId = 0;
    qint64 previousLastUsed = 0, previousEnd = log->headerSize;
    QDateTime lastUsed;
    for (quint32 n = 0; n < rowCount; ++n) {
        in.need(PlainReader::MaxWanted);
        ItemRows::Row& row = rows->m_rows.emplace_back();
        const quint64 idStep = in.varint();
        if (idStep == 0 || idStep > quint64(MaxItemId - previousId))
            return damaged(QStringLiteral("The index's rows are not in increasing ID order"));
        row.id = previousId + qint32(idStep);
        previousId = row.id;
        const quint8 flags = in.fixed<quint8>();
        if (flags & ~RowFlag::All) return damaged(QStringLiteral("A row of the index has unknown flags"));
        row.isProtected = flags & RowFlag::Protected;
        row.favorite = flags & RowFlag::Favorite;
        row.contentType = in.int32();
        if (!(flags & RowFlag::NoLastUsed)) {
            const quint64 step = static_cast<quint64>(in.zigzag());
            // Rows added together share their date: it is made once.
            if (step != 0 || !lastUsed.isValid()) {
                previousLastUsed = static_cast<qint64>(static_cast<quint64>(previousLastUsed) + step);
                lastUsed = ContainerFormat::DateFromStored(previousLastUsed);
            }
            row.lastUsed = lastUsed;
        }
        if (flags & RowFlag::Reminder) row.reminderDate = ContainerFormat::DateFromStored(in.zigzag());
        row.timesUsed = in.zigzag();
        if (flags & RowFlag::SizeIn1024ths) {
            const quint64 count = in.varint();
            if (count >= MaxSize1024ths) return damaged(QStringLiteral("A row of the index has an impossible size"));
            row.itemSize = double(count) / 1024;
        } else {
            const quint64 bits = in.fixed<quint64>();
            std::memcpy(&row.itemSize, &bits, sizeof bits);
        }
        row.withReminder = in.int32();
        row.eventType = in.int32();
        const quint64 length = in.varint();
        if (length > quint64(MaxCaptionBytes) || length > captionBytes - captionAt)
            return damaged(QStringLiteral("A caption of the index runs past its bytes"));
        const char* caption = in.bytes(length);
        if (!caption) break;
        std::memcpy(captions + captionAt, caption, std::size_t(length));
        row.captionAt = quint32(captionAt);
        row.captionBytes = quint16(length);
        captionAt += length;
        for (quint32* text : {&row.copiedFrom, &row.group, &row.application}) {
            const quint64 index = in.varint();
            if (index > textCount || (index != 0 && rows->m_texts[std::size_t(index)].isEmpty()))
                return damaged(QStringLiteral("A row of the index names a text it does not hold"));
            *text = quint32(index);
            ++rows->m_textUses[std::size_t(index)];
        }
        row.contentHash = in.fixed<quint64>();
        if (!(flags & RowFlag::NotInLog)) {
            const qint64 step = in.zigzag();
            // Compared before adding: a damaged step must not overflow.
            if (step < log->headerSize - previousEnd || step > log->plainSize - previousEnd)
                return damaged(QStringLiteral("A row of the index lies outside the item file"));
            row.location.offset = previousEnd + step;
        }
        const quint64 recordSize = in.varint();
        row.location.key = in.fixed<quint16>();
        if (!in.ok()) break;
        if (recordSize > quint64(std::numeric_limits<quint32>::max()) ||
            (row.location.inFile() && qint64(recordSize) > log->plainSize - row.location.offset))
            return damaged(QStringLiteral("A row of the index lies outside the item file"));
        row.location.size = quint32(recordSize);
        if (row.location.inFile()) previousEnd = row.location.offset + row.location.size;
    }
    if (!in.ok()) return damaged(QStringLiteral("The index is cut short"));
    if (!in.atEnd() || captionAt != captionBytes)
        return damaged(QStringLiteral("The index's length does not match its counts"));
    if (!in.checked()) return damaged(QStringLiteral("The index fails its checksum"));

    // A text no row uses is a free slot (the rows drop a text with its last use).
    for (std::size_t i = 1; i < rows->m_texts.size(); ++i) {
        if (rows->m_textUses[i] > 0) continue;
        if (!rows->m_texts[i].isEmpty()) rows->m_textIndex.remove(rows->m_texts[i]);
        rows->m_texts[i] = QString();
        rows->m_freeTexts.push_back(quint32(i));
    }
    return true;
}

bool ItemIndexFile::remove() const {
    return QFile::remove(m_path) || !QFileInfo::exists(m_path);
}

QByteArray ItemIndexFile::StoredFromPlain(QByteArray plain) {
    const quint32 crc = Crc32(plain.constData(), static_cast<std::size_t>(plain.size()));
    char check[CheckSize];
    qToLittleEndian(crc, check);
    plain.append(check, CheckSize);
    CipherSegments<true>(plain.data(), plain.size());
    return plain;
}

QByteArray ItemIndexFile::PlainFromStored(QByteArray stored) {
    CipherSegments<false>(stored.data(), stored.size());
    return stored;
}
